// Overlay slots and the preview compositor: overlay blend, dirty-rectangle uploads, removed
// images and rebuilds after a frame size change.

#include "video/previewoutputcompositor.h"

#include "support/testmain.h"

#include <QtTest>

#include <cstring>

using plovis::platform::GpuDevice;
using plovis::platform::GpuTexture;

namespace {

void fill(GpuTexture& texture, std::uint32_t pixel)
{
    for (int y = 0; y < texture.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(texture.row(y));
        std::fill(row, row + texture.width(), pixel);
    }
}

std::uint32_t at(const GpuTexture& texture, int x, int y)
{
    return reinterpret_cast<const std::uint32_t*>(texture.row(y))[x];
}

// QRect's bottom() and right() are the last row and column inside the rectangle, hence <=. The
// rectangle must lie within the image, because nothing is clipped here.
void paint(PreviewOverlayImage& image, const QRect& rect, std::uint32_t premultiplied)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            std::memcpy(image.scanLine(y) + x * 4, &premultiplied, 4);
}

// What the controller does on the GUI thread: paint under the lock and unite the dirty region.
void publish(int slot, const std::function<void(PreviewOverlayImage&)>& painter, const QRect& changed)
{
    PreviewOverlaySlot& target = previewOverlaySlot(slot);
    QMutexLocker lock(&target.mutex);
    // The image is made once and then painted on, so earlier content stays until clearSlot() drops
    // it.
    if (target.image.isNull())
        target.image = PreviewOverlayImage::create(64, 36);
    painter(target.image);
    // Uniting keeps a region that no compositor has fetched yet. An empty rectangle adds nothing,
    // which lets a test change pixels without announcing them.
    target.dirtyRect |= changed;
    target.hasImage = true;
}

// Slots outlive the compositors that read them, so what one test publishes would still be there in
// the next one.
void clearSlot(int slot)
{
    PreviewOverlaySlot& target = previewOverlaySlot(slot);
    QMutexLocker lock(&target.mutex);
    target.image = PreviewOverlayImage();
    target.dirtyRect = QRect();
    target.hasImage = false;
}

constexpr std::uint32_t kFrame = 0xff204080;        // a r0x20 g0x40 b0x80, opaque
constexpr std::uint32_t kHalfRed = 0x80800000;      // premultiplied red at alpha 0x80
constexpr std::uint32_t kWhite = 0xffffffff;

// The expected blend: overlay + frame * (255 - alpha) / 255, where + 127 rounds to nearest. Red is
// 128 + (32 * 127 + 127) / 255 = 128 + 16 = 0x90, green is 32 = 0x20 and blue is 64 = 0x40,
// together 0xff902040. The overlay's colour is premultiplied, so it is not scaled by alpha again.
std::uint32_t halfRedOverFrame()
{
    auto channel = [](unsigned overlay, unsigned frame) { return overlay + (frame * (255 - 0x80) + 127) / 255; };
    return 0xff000000u | channel(0x80, 0x20) << 16 | channel(0, 0x40) << 8 | channel(0, 0x80);
}

} // namespace

class TestPreviewOutputCompositor : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<GpuDevice> device_;

private slots:
    void initTestCase() { device_ = GpuDevice::create(plovis::platform::kCpuCompositorLuid); }

    // Qt Test runs this before each test function, so each one starts with both slots empty.
    void init()
    {
        clearSlot(0);
        clearSlot(1);
    }

    void slotsAndFlags()
    {
        QCOMPARE(&previewOverlaySlot(1), &previewOverlaySlot(1));
        // Looking up a slot that does not exist falls back to slot 0, whereas consuming from one,
        // as in the next check, reports busy.
        QCOMPARE(&previewOverlaySlot(7), &previewOverlaySlot(0));
        QCOMPARE(consumePreviewOverlay(2, nullptr), int(PreviewOverlayBusy));
        QCOMPARE(consumePreviewOverlay(0, nullptr), int(PreviewOverlayNoImage));
        setNdiGuidesEnabled(true);
        QVERIFY(ndiGuidesEnabled());
        // The flag is global, so it is switched off again for the tests that follow.
        setNdiGuidesEnabled(false);
        QVERIFY(!ndiGuidesEnabled());
        QVERIFY(PreviewOverlayImage::create(0, 10).isNull());
        PreviewOverlayImage shortLines = PreviewOverlayImage::create(64, 36);
        QVERIFY(!shortLines.isNull());
        shortLines.bytesPerLine = 0;  // the pixels would "hold" every line of zero bytes
        QVERIFY(shortLines.isNull());
    }

    void withoutImageTheFrameItselfIsReturned()
    {
        plovis::PreviewOutputCompositor compositor;
        auto frame = device_->createTexture(64, 36);
        // Without an overlay the same pointer comes back, so no copy is made.
        QCOMPARE(compositor.apply(frame.get(), 0), frame.get());
        QCOMPARE(compositor.apply(frame.get(), 5), frame.get());
        QCOMPARE(compositor.apply(nullptr, 0), nullptr);
    }

    void overlayIsDrawnOverACopy()
    {
        plovis::PreviewOutputCompositor compositor;
        auto frame = device_->createTexture(64, 36);
        fill(*frame, kFrame);
        publish(1, [](PreviewOverlayImage& image) { paint(image, QRect(10, 10, 8, 8), kHalfRed); }, QRect(10, 10, 8, 8));
        GpuTexture* picture = compositor.apply(frame.get(), 1);
        QVERIFY(picture && picture != frame.get());
        QCOMPARE(compositor.lastUploadRegion(1), QRect(0, 0, 64, 36));  // the first upload is whole
        // The painted square covers 10 to 17 in both directions: (12, 12) is inside it and (9, 12)
        // is the first column to its left.
        QCOMPARE(at(*picture, 12, 12), halfRedOverFrame());
        QCOMPARE(at(*picture, 9, 12), kFrame);
        QCOMPARE(at(*frame, 12, 12), kFrame);  // the frame itself is untouched
        // Fetching the overlay empties the dirty region; otherwise the same pixels would be
        // uploaded again on the next call.
        QCOMPARE(previewOverlaySlot(1).dirtyRect, QRect());
    }

    void onlyTheDirtyRectangleIsUploaded()
    {
        plovis::PreviewOutputCompositor compositor;
        auto frame = device_->createTexture(64, 36);
        fill(*frame, kFrame);
        // This uses up the first upload, which is always whole. Only after it can a dirty
        // rectangle limit what is copied.
        publish(0, [](PreviewOverlayImage&) {}, QRect());
        QVERIFY(compositor.apply(frame.get(), 0) != frame.get());
        // A change inside the dirty rectangle arrives; one outside it does not.
        publish(0, [](PreviewOverlayImage& image) {
            paint(image, QRect(20, 20, 4, 4), kWhite);
            // Painted but left out of the published rectangle, so the compositor's copy must not
            // show it.
            paint(image, QRect(40, 5, 2, 2), kWhite);
        }, QRect(20, 20, 4, 4));
        GpuTexture* picture = compositor.apply(frame.get(), 0);
        QCOMPARE(compositor.lastUploadRegion(0), QRect(20, 20, 4, 4));
        QCOMPARE(at(*picture, 21, 21), kWhite);
        QCOMPARE(at(*picture, 40, 5), kFrame);
        // Nothing new: nothing uploaded, the last overlay stands.
        picture = compositor.apply(frame.get(), 0);
        QCOMPARE(compositor.lastUploadRegion(0), QRect());
        QCOMPARE(at(*picture, 21, 21), kWhite);
        // A busy slot keeps the last upload too.
        {
            // The lock is held by the very thread that calls apply(), so apply() may only try for
            // it; waiting would hang here.
            QMutexLocker lock(&previewOverlaySlot(0).mutex);
            picture = compositor.apply(frame.get(), 0);
        }
        QCOMPARE(at(*picture, 21, 21), kWhite);
        // Four calls with one frame size and one device share a single build of the slot's
        // resources.
        QCOMPARE(compositor.slotRebuildCount(0), 1);
    }

    void removedImageMakesTheNextUploadWhole()
    {
        plovis::PreviewOutputCompositor compositor;
        auto frame = device_->createTexture(64, 36);
        publish(0, [](PreviewOverlayImage&) {}, QRect(0, 0, 1, 1));
        QVERIFY(compositor.apply(frame.get(), 0) != frame.get());
        {
            QMutexLocker lock(&previewOverlaySlot(0).mutex);
            // Only the flag is cleared; the image itself stays in place. The flag alone decides
            // whether there is an overlay.
            previewOverlaySlot(0).hasImage = false;
        }
        QCOMPARE(compositor.apply(frame.get(), 0), frame.get());
        publish(0, [](PreviewOverlayImage&) {}, QRect(3, 3, 1, 1));
        QVERIFY(compositor.apply(frame.get(), 0) != frame.get());
        // Only one pixel was announced, but changes from the time without an image may have been
        // missed, so the whole overlay is fetched again.
        QCOMPARE(compositor.lastUploadRegion(0), QRect(0, 0, 64, 36));
    }

    void frameSizeChangeRebuildsTheSlot()
    {
        plovis::PreviewOutputCompositor compositor;
        auto small = device_->createTexture(64, 36), large = device_->createTexture(128, 72);
        fill(*small, kFrame);
        fill(*large, kFrame);
        // The dirty region is left empty on purpose: the uploads after a build have to be whole
        // without being told.
        publish(0, [](PreviewOverlayImage& image) { paint(image, QRect(0, 0, 64, 36), kHalfRed); }, QRect());
        QVERIFY(compositor.apply(small.get(), 0) != small.get());
        QCOMPARE(compositor.slotRebuildCount(0), 1);
        // While the slot is busy and the sizes differ, the frame itself goes out.
        {
            QMutexLocker lock(&previewOverlaySlot(0).mutex);
            // What was built for 64x36 cannot serve a 128x72 frame, and a rebuild needs the slot,
            // so the overlay is left out for this frame.
            QCOMPARE(compositor.apply(large.get(), 0), large.get());
        }
        GpuTexture* picture = compositor.apply(large.get(), 0);
        QVERIFY(picture != large.get());
        QCOMPARE(picture->width(), 128);
        QCOMPARE(compositor.slotRebuildCount(0), 2);
        // The region is counted in overlay pixels, so it stays 64x36 although the frame is now
        // 128x72.
        QCOMPARE(compositor.lastUploadRegion(0), QRect(0, 0, 64, 36));
        // The 64x36 overlay covers the whole 128x72 frame.
        QCOMPARE(at(*picture, 127, 71), halfRedOverFrame());
        // A frame of another device rebuilds again.
        auto otherDevice = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        // The same size as the frame before, so only the change of device can cause the third
        // build.
        auto other = otherDevice->createTexture(128, 72);
        publish(0, [](PreviewOverlayImage&) {}, QRect());
        QVERIFY(compositor.apply(other.get(), 0) != other.get());
        QCOMPARE(compositor.slotRebuildCount(0), 3);  // made again on the new device
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestPreviewOutputCompositor)
#include "tst_previewoutputcompositor.moc"
