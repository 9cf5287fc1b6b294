// The keystone pass of the extra outputs on plain frames: blank, fade, the test picture and the
// fit mapping of the frame into a window of another aspect.

#include "multioutput/widgets/auxkeystoneshader.h"

#include "support/testmain.h"

using plovis::AuxKeystoneShader;
using plovis::AuxKeystoneUniforms;
using plovis::platform::GpuDevice;
using plovis::platform::GpuTexture;

namespace {

std::shared_ptr<GpuTexture> filledFrame(const std::shared_ptr<GpuDevice>& device, std::uint32_t bgra)
{
    auto frame = device->createTexture(64, 36);
    for (int y = 0; y < frame->height(); ++y)
        std::fill_n(reinterpret_cast<std::uint32_t*>(frame->row(y)), frame->width(), bgra);
    return frame;
}

std::uint32_t pixel(const GpuTexture& frame, int x, int y)
{
    return reinterpret_cast<const std::uint32_t*>(frame.row(y))[x];
}

} // namespace

class TestAuxOutputKeystone : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        QVERIFY(device);
    }

    void identityPassesThePicture()
    {
        auto frame = filledFrame(device, 0xff4080c0u);
        AuxKeystoneShader shader;
        shader.draw(*frame);
        QCOMPARE(pixel(*frame, 10, 10), 0xff4080c0u);
    }

    void blankIsOpaqueBlack()
    {
        auto frame = filledFrame(device, 0xff4080c0u);
        AuxKeystoneShader shader;
        AuxKeystoneUniforms u;
        u.blank = true;
        u.fade = 0.5f;
        shader.setUniforms(u);
        shader.draw(*frame);
        QCOMPARE(pixel(*frame, 0, 0), 0xff000000u);
        QCOMPARE(pixel(*frame, 63, 35), 0xff000000u);
    }

    void fadeScalesColoursOnly()
    {
        auto frame = filledFrame(device, 0xff4080c0u);
        AuxKeystoneShader shader;
        AuxKeystoneUniforms u;
        u.fade = 0.5f;
        shader.setUniforms(u);
        shader.draw(*frame);
        QCOMPARE(pixel(*frame, 5, 5), 0xff204060u);
    }

    void hatchDrawsTheTestPicture()
    {
        auto frame = filledFrame(device, 0xff4080c0u);
        AuxKeystoneShader shader;
        AuxKeystoneUniforms u;
        u.hatch = true;
        shader.setUniforms(u);
        shader.draw(*frame);
        bool changed = false;
        for (int y = 0; y < frame->height() && !changed; ++y)
            for (int x = 0; x < frame->width() && !changed; ++x)
                changed = pixel(*frame, x, y) != 0xff4080c0u;
        QVERIFY(changed);
    }

    void fitLetterboxesIntoANarrowerWindow()
    {
        // 4:3 window: the 16:9 picture fills the width and 75 % of the height.
        const KeystoneHomography h = plovis::fitKeystoneHomography(kIdentityKeystoneHomography, 4.0 / 3.0);
        const auto map = [&](double x, double y) {
            const double w = h[6] * x + h[7] * y + h[8];
            return QPointF((h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w);
        };
        QVERIFY(qAbs(map(0.5, 0.5).x() - 0.5) < 1e-6 && qAbs(map(0.5, 0.5).y() - 0.5) < 1e-6);
        QVERIFY(qAbs(map(0.0, 0.125).y()) < 1e-6);
        QVERIFY(qAbs(map(1.0, 0.875).y() - 1.0) < 1e-6);
        QVERIFY(map(0.5, 0.05).y() < 0.0);  // bar above the picture
        // The frame's own aspect changes nothing.
        QCOMPARE(plovis::fitKeystoneHomography(kIdentityKeystoneHomography, 16.0 / 9.0), kIdentityKeystoneHomography);
    }

private:
    std::shared_ptr<GpuDevice> device;
};

PLOVIS_TEST_GUILESS_MAIN(TestAuxOutputKeystone)
#include "tst_auxkeystoneshader.moc"
