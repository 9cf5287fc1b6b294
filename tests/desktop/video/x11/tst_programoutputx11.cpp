// The compositor at 1920x1080/60 on an X server (xvfb-run): the start line, presents to the
// program window through shared-memory images, the monitor at 960x540, PROGRAM_FPS, a
// screenshot of the program window showing the composed layers (written to
// tests/artifacts/), and a hidden program window that still lets the engine start.

#include "programtestsupport.h"

#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/testmain.h"

#include "video/programgpuoutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryFile>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

using plovis::test::TestDeckSource;

namespace {

constexpr int kWait = 30000;

// What the process writes to standard output while it lives.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        file_.open();
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        dup2(file_.handle(), STDOUT_FILENO);
    }
    ~StdoutCapture() { restore(); }
    QString text()
    {
        restore();
        QFile read(file_.fileName());
        read.open(QIODevice::ReadOnly);
        return QString::fromUtf8(read.readAll());
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

QString artifactsFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(folder);
    return folder;
}

bool nearColor(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

class ProgramOutputX11Test : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        plovis::test::ensureGStreamer();
    }

    void composesAndPresentsAt1080p60()
    {
        plovis::test::LogCapture log;
        auto program = plovis::test::makeNativeWindow(1920, 1080);
        program->setFlags(Qt::FramelessWindowHint);
        program->setPosition(0, 0);
        program->show();
        auto monitor = plovis::test::makeNativeWindow(960, 540);
        monitor->setFlags(Qt::FramelessWindowHint);
        monitor->setPosition(1920, 0);
        monitor->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.get()));
        QVERIFY(QTest::qWaitForWindowExposed(monitor.get()));

        auto output = ProgramGpuOutput::create(program->winId(), monitor->winId(), 1920, 1080);
        {
            StdoutCapture out;
            QVERIFY(output->start());
            const QString started = out.text();
            QVERIFY2(started.contains(QStringLiteral("Program GPU compositor started: 1920x1080/60, display refresh=")),
                     qPrintable(started));
        }
        // Deck A: colour bars, 4:3 and so letterboxed over the background; DSK 1: a ball on a
        // transparent ground, fitted over the whole picture.
        TestDeckSource deck("pattern=smpte", 1440, 1080, 1920, 1080);
        TestDeckSource dsk("pattern=ball background-color=0x00000000 foreground-color=0xffffff00", 640, 360, 640, 360);
        QVERIFY(deck.isValid() && dsk.isValid());
        QVERIFY(output->attachDeck(0, deck.pipeline(), deck.sink()));
        QVERIFY(output->attachDsk(0, dsk.pipeline(), dsk.sink()));
        QVERIFY(deck.play() && dsk.play());
        output->setBackgroundColor(0x2040a0);
        QVERIFY(output->setDeckMix(0, 1.0f, -1, 0.0f));
        QVERIFY(output->setDskMix(0, 1.0f, -1, 0.0f));
        QTRY_VERIFY_WITH_TIMEOUT(output->hasDeckFrame(0) && output->hasDskFrame(0), kWait);

        GstElement* monitorSink = gst_bin_get_by_name(GST_BIN(output->pipeline()), "program-gpu-monitor-sink");
        QVERIFY(monitorSink);
        auto monitorPresented = [&] {
            guint64 presented = 0;
            g_object_get(monitorSink, "presented", &presented, nullptr);
            return presented;
        };
        QTRY_VERIFY_WITH_TIMEOUT(monitorPresented() > 0, kWait);
        gst_object_unref(monitorSink);

        // Let a few seconds of programme pass, then the frame-rate line is due.
        QElapsedTimer clock;
        clock.start();
        const std::uint64_t presentsBefore = output->presentCount();
        QTest::qWait(5200);
        QString error;
        QVERIFY(!output->fatalErrorText(&error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(log.contains(QStringLiteral("PROGRAM_FPS interval=")));
        QVERIFY(output->presentCount() > presentsBefore);

        // The screenshot: bars in the middle, the background in the side bars.
        QTRY_VERIFY_WITH_TIMEOUT(output->presentedPositionMs(0) >= 0, kWait);
        QTest::qWait(200);
        const QImage shot = program->screen()->grabWindow(program->winId()).toImage();
        QVERIFY(shot.save(artifactsFolder() + QStringLiteral("/program-output-x11.png")));
        const QImage monitorShot = monitor->screen()->grabWindow(monitor->winId()).toImage();
        QVERIFY(monitorShot.save(artifactsFolder() + QStringLiteral("/program-monitor-x11.png")));
        QCOMPARE(shot.size(), QSize(1920, 1080));
        QVERIFY(nearColor(shot.pixel(60, 900), qRgb(0x20, 0x40, 0xa0), 4));   // left side bar
        QVERIFY(nearColor(shot.pixel(1860, 900), qRgb(0x20, 0x40, 0xa0), 4));  // right side bar
        const QRgb firstBar = shot.pixel(300, 300), secondBar = shot.pixel(560, 300);
        QVERIFY(qRed(firstBar) > 180 && nearColor(firstBar, qRgb(qRed(firstBar), qRed(firstBar), qRed(firstBar)), 8));
        QVERIFY(qRed(secondBar) > 180 && qGreen(secondBar) > 180 && qBlue(secondBar) < 40);  // yellow
        QVERIFY(!nearColor(monitorShot.pixel(480, 100), qRgb(0, 0, 0), 8));     // the monitor shows the programme
        qInfo().noquote() << "program presents" << output->presentCount() << "missed" << output->missedPresentCount();

        deck.stop();
        dsk.stop();
        QVERIFY(output->stop());
    }

    void aHiddenProgramWindowStillLetsTheEngineStart()
    {
        // The program window exists (native handle) but is never shown, as with
        // "video/externalOutputDisabled": presents to an unmapped window count as presented.
        auto program = plovis::test::makeNativeWindow(1920, 1080, false);
        auto monitor = plovis::test::makeNativeWindow(960, 540, false);
        auto output = ProgramGpuOutput::create(program->winId(), monitor->winId(), 1920, 1080);
        QVERIFY(output->start());
        QVERIFY(output->presentCount() > 0);
        QVERIFY(output->isHealthy());
        QVERIFY(output->stop());
    }
};

PLOVIS_TEST_GUI_MAIN(ProgramOutputX11Test)
#include "tst_programoutputx11.moc"
