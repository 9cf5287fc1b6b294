// The Linux display look-ups of the GPU facility: windows, monitors and refresh rates come from
// Qt's screens, and every screen is an output of the CPU compositor.

#include "platform/gpu/gpu.h"

#include "support/testmain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtTest>

using namespace plovis::platform;

class TestGpuDisplay : public QObject
{
    Q_OBJECT

private slots:
    // Holds a look-up to the window's own screen, and refuses both the zero handle and a number
    // near a real window id.
    void windowsMapToTheirScreen()
    {
        QWindow window;
        window.resize(320, 180);
        // Makes the native window without showing it, so that winId() names something the look-up
        // can find.
        window.create();
        const auto display = gpuSystem().displayForWindow(quintptr(window.winId()));
        QVERIFY(display);
        // The monitor handle is the QScreen's address as an integer, so it is compared by identity
        // and means nothing once that screen is gone.
        QCOMPARE(display->monitor, reinterpret_cast<quintptr>(window.screen()));
        QCOMPARE(display->deviceName, window.screen()->name());
        QVERIFY(!gpuSystem().displayForWindow(0));
        QVERIFY(!gpuSystem().displayForWindow(quintptr(window.winId()) + 12345));
    }

    void screensAreCompositorOutputs()
    {
        const auto adapters = gpuSystem().enumerateAdapters();
        // An empty list must stop the test here, because first() below needs an element.
        QVERIFY(adapters && !adapters->isEmpty());
        const GpuAdapterDescription& compositor = adapters->first();
        QCOMPARE(compositor.luid, kCpuCompositorLuid);
        QVERIFY(!compositor.software);
        QCOMPARE(compositor.outputs.size(), QGuiApplication::screens().size());
        QScreen* primary = QGuiApplication::primaryScreen();
        QCOMPARE(compositor.outputs.first().monitor, reinterpret_cast<quintptr>(QGuiApplication::screens().first()));
        std::uint32_t numerator = 0, denominator = 0;
        // The upper-cased name shows that the look-up ignores case.
        const bool known = gpuSystem().refreshRate(primary->name().toUpper(), &numerator, &denominator);
        QCOMPARE(known, primary->refreshRate() > 0);
        // The rate is a fraction, such as 60000/1001 for 59.94 Hz. For an unknown rate the
        // denominator may still be 0, so nothing is divided.
        if (known)
            QVERIFY(std::abs(double(numerator) / denominator - primary->refreshRate()) < 0.01);
        QVERIFY(!gpuSystem().refreshRate(QStringLiteral("no such screen"), &numerator, &denominator));
        QVERIFY(!gpuSystem().adapterByPreference(GpuPreference::HighPerformance));
    }
};

PLOVIS_TEST_GUI_MAIN(TestGpuDisplay)
#include "tst_gpudisplay.moc"
