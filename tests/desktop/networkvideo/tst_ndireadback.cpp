// The NDI readback on the CPU device: which staging slot each frame goes to, when a picture is
// handed on (one call late, later while the device is still drawing, never twice), what makes
// it allocate again or go idle, and which sources it skips without a word. The NDI generations
// are set by hand; no sender runs.

#include "networkvideo/ndireadback.h"
#include "networkvideo/previewndistate.h"
#include "networkvideo/programndistate.h"
#include "support/testmain.h"

#include <QHash>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

using plovis::platform::GpuCreationStep;
using plovis::platform::GpuDevice;
using plovis::platform::GpuFormat;
using plovis::platform::GpuTexture;
using plovis::platform::GpuTextureView;
using plovis::platform::GpuViewDimension;

namespace {

// Program generation with the given sender mask, or the preview generation, made active by hand.
struct ActiveGeneration
{
    explicit ActiveGeneration(std::uint32_t programMask, bool preview = false) { reset(programMask, preview); }
    ~ActiveGeneration() { reset(0, false); }
    void setMask(std::uint32_t mask) { programNdiState().activeMask.store(mask); }

    static void reset(std::uint32_t programMask, bool preview)
    {
        ProgramNdiState& program = programNdiState();
        {
            std::lock_guard lock(program.mutex);
            program.senderSlots.fill(NdiFrameSlot{});
            program.lastError.clear();
            program.activeMask.store(programMask);
            program.activeGeneration.store(programMask ? program.settingsGeneration.load() : 0);
        }
        PreviewNdiState& previewState = previewNdiState();
        std::lock_guard lock(previewState.mutex);
        previewState.frame.clear();
        previewState.generation = 0;
        previewState.status.lastError.clear();
        previewState.activeGeneration.store(preview ? previewState.settingsGeneration.load() : 0);
    }
};

// The picture last handed on to the program sender slots (or the preview slot), taken out: the
// value of its first byte, -1 when none came.
int takeDelivered(bool preview = false, int* width = nullptr)
{
    QByteArray frame;
    int w = 0;
    if (preview) {
        PreviewNdiState& state = previewNdiState();
        std::lock_guard lock(state.mutex);
        frame = std::exchange(state.frame, QByteArray());
        w = state.width;
        state.generation = 0;
    } else {
        ProgramNdiState& state = programNdiState();
        std::lock_guard lock(state.mutex);
        for (NdiFrameSlot& slot : state.senderSlots) {
            if (slot.generation == 0)
                continue;
            if (frame.isEmpty())
                frame = slot.frame;
            w = slot.width;
            slot = NdiFrameSlot{};
        }
    }
    if (width)
        *width = w;
    return frame.isEmpty() ? -1 : std::uint8_t(frame.at(0));
}

// The composite and layer pictures waiting in the composite and alpha sender slots, taken out
// as a sender takes them; empty arrays when none came.
std::pair<QByteArray, QByteArray> takePictures()
{
    ProgramNdiState& state = programNdiState();
    std::lock_guard lock(state.mutex);
    std::pair<QByteArray, QByteArray> pictures{state.senderSlots[0].frame, state.senderSlots[2].layer};
    state.senderSlots.fill(NdiFrameSlot{});
    return pictures;
}

QString programError()
{
    ProgramNdiState& state = programNdiState();
    std::lock_guard lock(state.mutex);
    return state.lastError;
}

void fill(GpuTexture& texture, int value)
{
    for (int y = 0; y < texture.height(); ++y)
        std::memset(texture.row(y), value, std::size_t(texture.width()) * 4);
}

GpuTextureView view(GpuTexture* texture)
{
    GpuTextureView result;
    result.texture = texture;
    return result;
}

// The slot that took the last call's frame, -1 when it was not captured.
int capturedSlot(const NdiReadback& readback, std::int64_t sequenceBefore)
{
    if (readback.sequence == sequenceBefore)
        return -1;
    for (int index = 0; index < 3; ++index) {
        if (readback.stagingSlots[std::size_t(index)].generation != 0
            && readback.stagingSlots[std::size_t(index)].sequence == readback.sequence)
            return index;
    }
    return -2;
}

// One call as at the program's frame rate: the slots copied by earlier calls are made as young as
// a frame, because a loaded machine can leave more than the 200 ms a picture may age between two
// calls here, and only the stale-slot row is about age.
void readbackInTime(NdiReadback& readback, const GpuTextureView& composite, const GpuTextureView& layer,
                    std::int64_t timecode)
{
    const std::int64_t now = ndiSteadyNowNs();
    for (NdiStagingSlot& slot : readback.stagingSlots) {
        if (slot.generation != 0)
            slot.copiedAt = std::max(slot.copiedAt, now - 16'000'000);
    }
    readbackForNdi(readback, composite, layer, timecode);
}

bool holdsNothing(const NdiReadback& readback)
{
    for (const NdiStagingSlot& slot : readback.stagingSlots) {
        if (slot.composite || slot.layer || slot.generation != 0)
            return false;
    }
    return !readback.device && readback.width == 0 && readback.height == 0 && readback.needMask == 0;
}

} // namespace

class TestNdiReadback : public QObject
{
    Q_OBJECT

    std::shared_ptr<GpuDevice> device_;
    std::shared_ptr<GpuDevice> otherDevice_;

private slots:
    void initTestCase()
    {
        device_ = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        otherDevice_ = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        QVERIFY(device_ && otherDevice_);
    }

    // Frame n is filled with n + 1. Before each call the device fails the given number of maps
    // and then answers "still drawing" for the given number; after it, the picture handed on (its fill, -1 none) and the slot
    // the frame went to (-1 not captured).
    void slotsAndDelivery_data()
    {
        QTest::addColumn<QList<int>>("failing");
        QTest::addColumn<QList<int>>("stillDrawing");
        QTest::addColumn<QList<int>>("delivered");
        QTest::addColumn<QList<int>>("captured");
        QTest::addColumn<QList<int>>("lastDelivered");
        QTest::newRow("fast device reuses slot 0")
            << QList<int>{0, 0, 0, 0} << QList<int>{0, 0, 0, 0} << QList<int>{-1, 1, 2, 3} << QList<int>{0, 0, 0, 0}
            << QList<int>{0, 1, 2, 3};
        // Calls 2..4 find every pending slot still drawing: the fourth frame finds no free slot;
        // the fifth call delivers all three (the newest is what waits in the sender slot) and
        // the sixth only the frame the fifth captured.
        QTest::newRow("three still-drawing calls")
            << QList<int>{0, 0, 0, 0, 0, 0} << QList<int>{0, 1, 2, 3, 0, 0} << QList<int>{-1, -1, -1, -1, 3, 5} << QList<int>{0, 1, 2, -1, 0, 0}
            << QList<int>{0, 0, 0, 0, 3, 4};
        QTest::newRow("one slow map delays one picture")
            << QList<int>{0, 0, 0, 0} << QList<int>{0, 1, 0, 0} << QList<int>{-1, -1, 2, 3} << QList<int>{0, 1, 0, 0}
            << QList<int>{0, 0, 2, 3};
        // Slot 0 fails and takes the third frame while slot 1 (the second) is still drawing:
        // once both map, slot 0's newer picture goes and slot 1's older one is dropped.
        QTest::newRow("an older slot after a newer one")
            << QList<int>{0, 0, 1, 0} << QList<int>{0, 1, 1, 0} << QList<int>{-1, -1, -1, 3} << QList<int>{0, 1, 0, 0}
            << QList<int>{0, 0, 0, 3};
    }
    void slotsAndDelivery()
    {
        QFETCH(QList<int>, failing);
        QFETCH(QList<int>, stillDrawing);
        QFETCH(QList<int>, delivered);
        QFETCH(QList<int>, captured);
        QFETCH(QList<int>, lastDelivered);
        ActiveGeneration generation(1);
        auto readback = createNdiReadback(NdiReadbackSource::Program);
        // An odd width: the staging row pitch is wider than a row of the picture.
        auto composite = device_->createTexture(101, 7);
        QVERIFY(composite);
        for (qsizetype call = 0; call < stillDrawing.size(); ++call) {
            fill(*composite, int(call) + 1);
            device_->simulateMapFailures(failing[call]);
            device_->simulateStillDrawing(stillDrawing[call]);
            const std::int64_t before = readback->sequence;
            readbackInTime(*readback, view(composite.get()), GpuTextureView{}, 1000 + call);
            int width = 0;
            QCOMPARE(takeDelivered(false, &width), delivered[call]);
            if (delivered[call] >= 0)
                QCOMPARE(width, 101);
            QCOMPARE(capturedSlot(*readback, before), captured[call]);
            QCOMPARE(readback->lastDelivered, std::int64_t(lastDelivered[call]));
        }
        device_->simulateStillDrawing(0);
        QCOMPARE(programError().isEmpty(), !failing.contains(1));
    }

    // The composite and the layer arrive together, byte for byte, with the frame's timecode.
    void compositeAndLayerTogether()
    {
        ActiveGeneration generation(1 | 8);
        auto readback = createNdiReadback(NdiReadbackSource::Program);
        auto composite = device_->createTexture(33, 5);
        auto layer = device_->createTexture(33, 5);
        fill(*composite, 10);
        fill(*layer, 20);
        layer->row(4)[33 * 4 - 1] = char(77);
        readbackInTime(*readback, view(composite.get()), view(layer.get()), 4242);
        readbackInTime(*readback, view(composite.get()), view(layer.get()), 4343);
        ProgramNdiState& state = programNdiState();
        std::lock_guard lock(state.mutex);
        const NdiFrameSlot& slot = state.senderSlots[0];
        QCOMPARE(slot.timecode, std::int64_t(4242));
        QCOMPARE(slot.frame, QByteArray(33 * 5 * 4, char(10)));
        QByteArray expectedLayer(33 * 5 * 4, char(20));
        expectedLayer[expectedLayer.size() - 1] = char(77);
        QCOMPARE(slot.layer, expectedLayer);
        QCOMPARE(state.senderSlots[2].layer, expectedLayer);  // the alpha sender's slot
    }

    // A picture is handed on in the memory its frame was copied into, not copied out once more;
    // that memory is filled again only once every sender has let go of it, never while one still
    // holds it, and once they all have, the pictures come in memory used before.
    void handsOnWithoutCopyingOut()
    {
        ActiveGeneration generation(1 | 8);
        auto readback = createNdiReadback(NdiReadbackSource::Program);
        auto composite = device_->createTexture(40, 6);
        auto layer = device_->createTexture(40, 6);
        QVERIFY(composite && layer);
        QHash<std::int64_t, std::pair<const std::uint8_t*, const std::uint8_t*>> copiedInto;  // by sequence
        QList<std::pair<QByteArray, int>> held;  // pictures a slow sender keeps, with their fill
        QSet<const char*> used;
        for (int call = 0; call < 16; ++call) {
            fill(*composite, call + 1);
            fill(*layer, 101 + call);
            const std::int64_t deliveredBefore = readback->lastDelivered;
            readbackForNdi(*readback, view(composite.get()), view(layer.get()), 0);
            for (const NdiStagingSlot& slot : readback->stagingSlots) {
                if (slot.generation != 0 && slot.sequence == readback->sequence)
                    copiedInto.insert(slot.sequence, {slot.composite->data(), slot.layer->data()});
            }
            const auto [frame, layerPicture] = takePictures();
            if (readback->lastDelivered == deliveredBefore)
                continue;
            // Frame n is filled with n + 1 and handed on a call later.
            QCOMPARE(std::uint8_t(frame.at(0)), std::uint8_t(call));
            QVERIFY(copiedInto.contains(readback->lastDelivered));
            QCOMPARE(reinterpret_cast<const std::uint8_t*>(frame.constData()),
                     copiedInto.value(readback->lastDelivered).first);
            QCOMPARE(reinterpret_cast<const std::uint8_t*>(layerPicture.constData()),
                     copiedInto.value(readback->lastDelivered).second);
            const bool released = call >= 12;
            if (released) {
                held.clear();
                // The staging and spare arrays suffice: no fresh memory once nobody holds any.
                if (call >= 14) {
                    QVERIFY(used.contains(frame.constData()));
                    QVERIFY(used.contains(layerPicture.constData()));
                }
            } else if (call % 3 != 0) {
                held.append({frame, call});
                held.append({layerPicture, 100 + call});
            }
            used.insert(frame.constData());
            used.insert(layerPicture.constData());
            for (const auto& [picture, value] : held)
                QVERIFY2(picture == QByteArray(40 * 6 * 4, char(value)), "a held picture was written over");
        }
    }

    // What changes between two calls; the picture in flight is dropped, the staging textures are
    // made again and the first new picture comes one call after the change.
    void reallocation_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("1080p to 2160p") << "size";
        QTest::newRow("a fill sender joins") << "need";
        QTest::newRow("another device") << "device";
    }
    void reallocation()
    {
        QFETCH(QString, change);
        ActiveGeneration generation(1);
        auto readback = createNdiReadback(NdiReadbackSource::Program);
        auto first = device_->createTexture(1920, 1080);
        fill(*first, 1);
        readbackInTime(*readback, view(first.get()), GpuTextureView{}, 0);
        readbackInTime(*readback, view(first.get()), GpuTextureView{}, 0);
        QCOMPARE(takeDelivered(), 1);
        const auto firstStaging = readback->stagingSlots[0].composite;

        std::shared_ptr<GpuTexture> second;
        std::shared_ptr<GpuTexture> layer;
        int width = 1920;
        if (change == "size") {
            second = device_->createTexture(3840, 2160);
            width = 3840;
        } else if (change == "need") {
            second = device_->createTexture(1920, 1080);
            layer = device_->createTexture(1920, 1080);
            generation.setMask(1 | 2);
        } else {
            second = otherDevice_->createTexture(1920, 1080);
        }
        QVERIFY(second);
        fill(*second, 2);
        readbackInTime(*readback, view(second.get()), view(layer.get()), 0);
        QCOMPARE(takeDelivered(), -1);
        QVERIFY(readback->stagingSlots[0].composite != firstStaging);
        QCOMPARE(readback->width, width);
        QCOMPARE(readback->stagingSlots[0].layer != nullptr, change == "need");
        QCOMPARE(readback->device.get(), second->device());
        readbackInTime(*readback, view(second.get()), view(layer.get()), 0);
        int deliveredWidth = 0;
        QCOMPARE(takeDelivered(false, &deliveredWidth), 2);
        QCOMPARE(deliveredWidth, width);
    }

    // Sources the readback cannot copy: skipped every time, nothing allocated, no message.
    void unsupportedSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("delivers");
        QTest::newRow("plain 2D") << "plain" << true;
        QTest::newRow("array of one slice") << "array" << true;
        QTest::newRow("RGBA") << "rgba" << false;
        QTest::newRow("four samples") << "samples" << false;
        QTest::newRow("mip slice 1") << "mip" << false;
        QTest::newRow("array slice 1") << "slice" << false;
        QTest::newRow("array of two slices") << "twoSlices" << false;
        QTest::newRow("other view dimension") << "other" << false;
        QTest::newRow("layer missing") << "noLayer" << false;
        QTest::newRow("layer of another size") << "layerSize" << false;
        QTest::newRow("layer of another device") << "layerDevice" << false;
    }
    void unsupportedSources()
    {
        QFETCH(QString, source);
        QFETCH(bool, delivers);
        ActiveGeneration generation(1 | 4);
        auto readback = createNdiReadback(NdiReadbackSource::Program);
        auto composite = device_->createTexture(64, 36, source == "rgba" ? GpuFormat::Rgba8 : GpuFormat::Bgra8);
        auto layer = source == "layerSize"     ? device_->createTexture(64, 35)
                     : source == "layerDevice" ? otherDevice_->createTexture(64, 36)
                                               : device_->createTexture(64, 36);
        fill(*composite, 9);
        GpuTextureView compositeView = view(composite.get());
        if (source == "array" || source == "slice" || source == "twoSlices")
            compositeView.dimension = GpuViewDimension::Texture2DArray;
        compositeView.firstArraySlice = source == "slice" ? 1 : 0;
        compositeView.arraySize = source == "twoSlices" ? 2 : 1;
        compositeView.sampleCount = source == "samples" ? 4 : 1;
        compositeView.mipSlice = source == "mip" ? 1 : 0;
        if (source == "other")
            compositeView.dimension = GpuViewDimension::Other;
        const GpuTextureView layerView = view(source == "noLayer" ? nullptr : layer.get());
        for (int call = 0; call < 3; ++call)
            readbackInTime(*readback, compositeView, layerView, 0);
        QCOMPARE(takeDelivered(), delivers ? 9 : -1);
        QCOMPARE(holdsNothing(*readback), !delivers);
        QVERIFY(programError().isEmpty());
    }

    // What sends an allocated readback back to idle on the next frame.
    void goesIdle_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("last sender gone (mask 0)") << "mask";
        QTest::newRow("generation 0") << "generation";
        QTest::newRow("no composite view") << "view";
    }
    void goesIdle()
    {
        QFETCH(QString, cause);
        ActiveGeneration generation(1 | 2);
        auto readback = createNdiReadback(NdiReadbackSource::Program);
        auto composite = device_->createTexture(64, 36);
        auto layer = device_->createTexture(64, 36);
        readbackInTime(*readback, view(composite.get()), view(layer.get()), 0);
        QVERIFY(readback->stagingSlots[2].layer && readback->stagingSlots[2].composite);
        if (cause == "mask")
            generation.setMask(0);
        else if (cause == "generation")
            programNdiState().activeGeneration.store(0);
        readbackInTime(*readback, view(cause == "view" ? nullptr : composite.get()), view(layer.get()), 0);
        QVERIFY(holdsNothing(*readback));
        QCOMPARE(readback->sequence, std::int64_t(1));  // never reset
    }

    // The preview readback copies the preview picture alone, whatever layer it is offered.
    void previewHasNoLayer()
    {
        ActiveGeneration generation(1 | 2 | 4 | 8, true);
        auto readback = createNdiReadback(NdiReadbackSource::Preview);
        auto picture = device_->createTexture(48, 27);
        auto layer = device_->createTexture(48, 27);
        fill(*picture, 5);
        readbackInTime(*readback, view(picture.get()), view(layer.get()), 0);
        readbackInTime(*readback, view(picture.get()), view(layer.get()), 0);
        for (const NdiStagingSlot& slot : readback->stagingSlots) {
            QVERIFY(slot.composite);
            QVERIFY(!slot.layer);
        }
        QCOMPARE(readback->needMask, 1);
        int width = 0;
        QCOMPARE(takeDelivered(true, &width), 5);
        QCOMPARE(width, 48);
        QCOMPARE(takeDelivered(), -1);  // nothing reached the program senders
    }

    // A failed allocation is reported and tried again on the next frame; a failed map drops
    // that slot's picture; a slot older than 200 ms is dropped unseen.
    void failures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("secondCall");  // the picture handed on by the second call
        QTest::newRow("allocation") << "allocation" << "NDI output: GPU readback allocation failed." << -1;
        QTest::newRow("map") << "map" << "NDI output: GPU readback failed." << -1;
        QTest::newRow("stale slot") << "stale" << QString() << -1;
    }
    void failures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        QFETCH(int, secondCall);
        ActiveGeneration generation(1);
        auto readback = createNdiReadback(NdiReadbackSource::Program);
        auto composite = device_->createTexture(64, 36);
        fill(*composite, 1);
        plovis::platform::setGpuCreationFault(GpuCreationStep::Texture, fault == "allocation");
        readbackInTime(*readback, view(composite.get()), GpuTextureView{}, 0);
        plovis::platform::setGpuCreationFault(GpuCreationStep::Texture, false);
        if (fault == "allocation") {
            QCOMPARE(readback->width, 0);
            QCOMPARE(readback->sequence, std::int64_t(0));
        }
        if (fault == "map")
            device_->simulateMapFailures(1);
        if (fault == "stale")
            readback->stagingSlots[0].copiedAt -= 300'000'000;
        fill(*composite, 2);
        readbackForNdi(*readback, view(composite.get()), GpuTextureView{}, 0);
        QCOMPARE(takeDelivered(), secondCall);
        QCOMPARE(programError(), error);
        // Afterwards it runs normally: the second frame comes with the third call.
        fill(*composite, 3);
        readbackInTime(*readback, view(composite.get()), GpuTextureView{}, 0);
        QCOMPARE(takeDelivered(), 2);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestNdiReadback)
#include "tst_ndireadback.moc"
