// The output keystone: identity copy, outside colours per target, unusable homographies and the
// crosshatch pattern.

#include "video/outputkeystonerenderer.h"

#include "support/testmain.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <random>

using plovis::platform::GpuDevice;
using plovis::platform::GpuTexture;

namespace {

// The pixel as a 32-bit value with alpha in the top byte. Neither index is checked against the
// texture's size.
std::uint32_t at(const GpuTexture& texture, int x, int y)
{
    return reinterpret_cast<const std::uint32_t*>(texture.row(y))[x];
}

// Compares only the width * 4 picture bytes of each row, so padding at a row's end cannot cause a
// mismatch. The size is taken from a alone: b must be at least as large.
bool sameBytes(const GpuTexture& a, const GpuTexture& b)
{
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

} // namespace

class TestOutputKeystoneRenderer : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<GpuDevice> device_;
    std::shared_ptr<GpuTexture> source_;

private slots:
    void initTestCase()
    {
        device_ = GpuDevice::create(plovis::platform::kCpuCompositorLuid);
        source_ = device_->createTexture(160, 90);
        // The fixed seed gives the same noise on every run. Alpha is forced to 0xff, so a
        // transparent pixel in an output cannot be a copied source pixel.
        std::mt19937 random(3);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 160; ++x)
                reinterpret_cast<std::uint32_t*>(source_->row(y))[x] = std::uint32_t(random()) | 0xff000000u;
    }

    void offPassesTheInputThrough()
    {
        OutputKeystoneRenderer renderer;
        QCOMPARE(renderer.apply(source_.get(), 0), source_.get());
        renderer.setKeystone(kIdentityHomography, true);
        QCOMPARE(renderer.apply(nullptr, 0), nullptr);
    }

    void identityKeystoneIsACopy()
    {
        OutputKeystoneRenderer renderer;
        renderer.setKeystone(kIdentityHomography, true);
        GpuTexture* out = renderer.apply(source_.get(), 0);
        QVERIFY(out && out != source_.get());
        QVERIFY(sameBytes(*out, *source_));
        // A near-identity matrix goes through the sampling kernel and still reproduces it.
        renderer.setKeystone({1, 0, 0, 0, 1, 0, 0, 0, 1.0000001f}, true);
        out = renderer.apply(source_.get(), 0);
        QVERIFY(sameBytes(*out, *source_));
    }

    void outsideTheSource_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<uint>("outside");
        QTest::newRow("program composite") << 0 << 0xff000000u;
        QTest::newRow("alpha picture") << 1 << 0u;
    }

    void outsideTheSource()
    {
        QFETCH(int, target);
        QFETCH(uint, outside);
        OutputKeystoneRenderer renderer;
        // The source fills the middle half of the output.
        renderer.setKeystone({2, 0, -0.5f, 0, 2, -0.5f, 0, 0, 1}, true);
        // The matrix leads from output to source in 0..1 coordinates: u = 2x - 0.5, so x = 0.25
        // gives 0 and x = 0.75 gives 1. Pixel 2 of 160 lies at about 0.016 and gives -0.47; pixel
        // 159 lies at about 0.997 and gives 1.49.
        GpuTexture* out = renderer.apply(source_.get(), target);
        QVERIFY(out != source_.get());
        QCOMPARE(at(*out, 2, 2), std::uint32_t(outside));
        QCOMPARE(at(*out, 159, 89), std::uint32_t(outside));
        // The source is noise, so only alpha is compared. For the alpha picture, whose outside is
        // 0, this shows that the source was drawn here.
        QCOMPARE(at(*out, 80, 45) >> 24, 0xffu);
        // A non-positive w puts every pixel outside.
        renderer.setKeystone({1, 0, 0, 0, 1, 0, 0, 0, -1}, true);
        out = renderer.apply(source_.get(), target);
        QCOMPARE(at(*out, 80, 45), std::uint32_t(outside));
        renderer.setKeystone({1, 0, 0, 0, 1, 0, 0, 0, 0}, true);
        // A w of 0 leaves nothing to divide by, yet the pixel must still get the outside colour.
        out = renderer.apply(source_.get(), target);
        QCOMPARE(at(*out, 10, 10), std::uint32_t(outside));
    }

    void unusableMatrixNeverReachesTheKernel()
    {
        OutputKeystoneRenderer renderer;
        // The keystone is switched on, so getting the source pointer back shows that the matrix
        // was turned down. One bad element, first or last, is enough.
        renderer.setKeystone({std::nanf(""), 0, 0, 0, 1, 0, 0, 0, 1}, true);
        QCOMPARE(renderer.apply(source_.get(), 0), source_.get());
        renderer.setKeystone({1, 0, 0, 0, 1, 0, 0, 0, INFINITY}, true);
        QCOMPARE(renderer.apply(source_.get(), 1), source_.get());
    }

    void patternShowsWithKeystoneOff()
    {
        OutputKeystoneRenderer renderer;
        renderer.setTestPattern(true);
        GpuTexture* out = renderer.apply(source_.get(), 0);
        QVERIFY(out != source_.get());
        int white = 0;
        for (int y = 0; y < out->height(); ++y)
            for (int x = 0; x < out->width(); ++x) {
                const std::uint32_t pixel = at(*out, x, y);
                // Noise from the source would fail here almost at once, so the pattern has to
                // replace the whole picture, not lie over it.
                QVERIFY(pixel == 0xffffffffu || pixel == 0xff000000u);
                white += pixel == 0xffffffffu;
            }
        QVERIFY(white > 0);
        QVERIFY(crosshatchAt(0.5, 0.3));          // centre cross
        QVERIFY(crosshatchAt(3.0 / 16.0, 0.31));  // grid line
        // x = 0.3 lies between the sixteenths 4/16 = 0.25 and 5/16 = 0.3125, clear of both lines.
        QVERIFY(!crosshatchAt(0.3, 0.3));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestOutputKeystoneRenderer)
#include "tst_outputkeystonerenderer.moc"
