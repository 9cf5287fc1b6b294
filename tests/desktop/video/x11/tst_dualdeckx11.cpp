// The dual-deck engine on an X server (xvfb-run), as an operator would run it: CUE clip A,
// TAKE, CUE clip B, TAKE with a crossfade. Screenshots of the program window before, during
// and after the crossfade (tests/artifacts/) show A, the mix, and B. Then a DSK logo (a
// transparent PNG) over a clip, and the same with FTB at half.

#include "support/coverwindow.h"
#include "support/mediagenerator.h"
#include "support/testmain.h"

#include "video/dskplayback.h"
#include "video/dualdeckbackend.h"
#include "video/dualdeckengine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <gst/gst.h>

namespace {

constexpr int kWait = 30000;

// A clip of one colour (a videotestsrc pattern constant), H.264 in Matroska, with sound; the
// path goes in as the sink's property.
bool makeColourClip(const QString& path, const char* pattern)
{
    const QString description =
        QStringLiteral("videotestsrc num-buffers=150 %1 ! video/x-raw,format=I420,width=640,height=360,framerate=25/1 ! "
                       "x264enc speed-preset=ultrafast tune=zerolatency key-int-max=10 ! h264parse ! queue ! "
                       "matroskamux name=mux ! filesink name=out "
                       "audiotestsrc num-buffers=282 samplesperbuffer=1024 volume=0.2 ! audioconvert ! vorbisenc ! "
                       "queue ! mux.")
            .arg(QString::fromLatin1(pattern));
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
    if (!pipeline)
        return false;
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(out, "location", path.toUtf8().constData(), nullptr);
    gst_object_unref(out);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

bool waitForCue(DualDeckBackend& backend)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWait) {
        backend.reportGpuOutputError();
        if (backend.cueStatus() == int(DeckCueState::Ready))
            return true;
        if (backend.cueStatus() == int(DeckCueState::Failed))
            return false;
        QTest::qWait(20);
    }
    return false;
}

bool near(QRgb pixel, int r, int g, int b, int tolerance = 24)
{
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance
        && std::abs(qBlue(pixel) - b) <= tolerance;
}

} // namespace

class DualDeckX11Test : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QString clipA_, clipB_, logo_;

    // The program window at 1920x1080 and the monitor beside it, both shown.
    static bool showOutputWindows(QWidget& program, QWidget& monitor)
    {
        program.setWindowFlags(Qt::FramelessWindowHint);
        program.setGeometry(0, 0, 1920, 1080);
        monitor.setWindowFlags(Qt::FramelessWindowHint);
        monitor.setGeometry(1920, 0, 960, 540);
        program.show();
        monitor.show();
        return QTest::qWaitForWindowExposed(&program) && QTest::qWaitForWindowExposed(&monitor);
    }

    // The output once its middle shows the expected colour (or as it stands after kWait): a
    // loaded machine can take far longer than a few frames to present a change.
    QImage shot(QWidget* output, const QString& name, QRgb middle)
    {
        QImage image;
        QElapsedTimer clock;
        clock.start();
        do {
            QTest::qWait(50);
            image = output->screen()->grabWindow(output->winId()).toImage();
        } while (!near(image.pixel(960, 540), qRed(middle), qGreen(middle), qBlue(middle)) && clock.elapsed() < kWait);
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QDir().mkpath(folder);
        image.save(folder + QStringLiteral("/dualdeck-") + name + QStringLiteral(".png"));
        return image;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        plovis::test::ensureGStreamer();
        QVERIFY(folder_.isValid());
        clipA_ = folder_.filePath(QStringLiteral("red.mkv"));
        clipB_ = folder_.filePath(QStringLiteral("blue.mkv"));
        QVERIFY(makeColourClip(clipA_, "pattern=red"));
        QVERIFY(makeColourClip(clipB_, "pattern=blue"));
        // The logo: a yellow disc with a white ring on a clear 320x180 square, centred.
        logo_ = folder_.filePath(QStringLiteral("logo.png"));
        QImage logo(320, 180, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 8));
        painter.setBrush(QColor(255, 255, 0));
        painter.drawEllipse(QRect(110, 40, 100, 100));
        painter.end();
        QVERIFY(logo.save(logo_));
    }

    void dskLogoOverAClipAndFadeToBlack()
    {
        QWidget program, monitor;
        QVERIFY(showOutputWindows(program, monitor));
        auto backend = DualDeckEngine::createBackend(&program, &monitor, false);
        QVERIFY(backend->isStarted());
        auto* output = program.findChild<QWidget*>(QStringLiteral("program-gpu-output"));
        QVERIFY(output);

        DeckCueRequest cue;
        cue.filePath = clipB_;
        QVERIFY(backend->cueFile(cue));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        QVERIFY(backend->playOnAir());
        QVERIFY(backend->cueDsk(logo_, 0, -1));
        QElapsedTimer clock;
        clock.start();
        while (backend->dskCueStatus() == int(DskDeckState::Preparing) && clock.elapsed() < kWait) {
            backend->reportGpuOutputError();
            QTest::qWait(20);
        }
        QCOMPARE(backend->dskCueStatus(), int(DskDeckState::Ready));
        QVERIFY(backend->takeDsk(true, false, 1.0f));

        // The logo is fitted (320x180 to 1920x1080, x6): the disc in the middle, the clip around.
        const QImage logo = shot(output, QStringLiteral("dsk-logo"), qRgb(255, 255, 0));
        QVERIFY(near(logo.pixel(960, 540), 255, 255, 0));
        QVERIFY(near(logo.pixel(200, 200), 0, 0, 255));
        QVERIFY(near(logo.pixel(960, 540 - 6 * 50 + 12), 255, 255, 255, 40));  // the ring

        backend->setFtbCoverage(0.5);
        const QImage half = shot(output, QStringLiteral("dsk-logo-ftb-half"), qRgb(128, 128, 0));
        QVERIFY(near(half.pixel(960, 540), 128, 128, 0));
        QVERIFY(near(half.pixel(200, 200), 0, 0, 128));

        QVERIFY(backend->clearDsk());
        backend->stop();
        clock.restart();
        while (!backend->isShutdownConfirmed() && clock.elapsed() < kWait)
            QTest::qWait(25);
        QVERIFY(backend->isShutdownConfirmed());
    }

    // A paused clip ON AIR publishes no new frames; a window laid over the program output and
    // taken away again must not leave it black: the uncovered output shows the still again.
    void anUncoveredProgramWindowShowsThePausedFrameAgain()
    {
        QWidget program, monitor;
        QVERIFY(showOutputWindows(program, monitor));
        auto backend = DualDeckEngine::createBackend(&program, &monitor, false);
        QVERIFY(backend->isStarted());
        auto* output = program.findChild<QWidget*>(QStringLiteral("program-gpu-output"));
        QVERIFY(output);

        DeckCueRequest cue;
        cue.filePath = clipA_;
        QVERIFY(backend->cueFile(cue));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        QVERIFY(backend->playOnAir());
        QVERIFY(near(shot(output, QStringLiteral("still-before-cover"), qRgb(255, 0, 0)).pixel(960, 540), 255, 0, 0));
        QVERIFY(backend->pauseOnAir());
        QTest::qWait(500);  // the still settles: the compositor repeats it and publishes nothing

        const auto cover = plovis::test::showCoverWindow(QRect(400, 200, 1200, 700));
        QVERIFY(cover);
        QTRY_VERIFY_WITH_TIMEOUT(near(output->screen()->grabWindow(0).toImage().pixel(960, 540), 255, 255, 255), kWait);
        cover->hide();
        const QImage uncovered = shot(output, QStringLiteral("still-uncovered"), qRgb(255, 0, 0));
        QVERIFY2(near(uncovered.pixel(960, 540), 255, 0, 0), qPrintable(QColor(uncovered.pixel(960, 540)).name()));
        QVERIFY(near(uncovered.pixel(200, 200), 255, 0, 0));  // never covered

        backend->stop();
        QElapsedTimer clock;
        clock.start();
        while (!backend->isShutdownConfirmed() && clock.elapsed() < kWait)
            QTest::qWait(25);
        QVERIFY(backend->isShutdownConfirmed());
    }

    void cueTakeCueCrossfade()
    {
        QWidget program, monitor;
        QVERIFY(showOutputWindows(program, monitor));
        auto backend = DualDeckEngine::createBackend(&program, &monitor, false);
        QVERIFY(backend->isStarted());
        auto* output = program.findChild<QWidget*>(QStringLiteral("program-gpu-output"));
        QVERIFY(output);

        DeckCueRequest cue;
        cue.filePath = clipA_;
        QVERIFY(backend->cueFile(cue));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        QVERIFY(backend->playOnAir());
        const QImage before = shot(output, QStringLiteral("before"), qRgb(255, 0, 0));
        QVERIFY(near(before.pixel(960, 540), 255, 0, 0));

        cue.filePath = clipB_;
        QVERIFY(backend->cueFile(cue));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(true, 1.0f, nullptr));
        QVERIFY(backend->isCrossfading());
        QVERIFY(backend->playOnAir());
        QVERIFY(backend->setCrossfadeMix(0.5f));
        const QImage during = shot(output, QStringLiteral("during"), qRgb(64, 0, 128));
        // B at 0.5 over A at 0.5 over black: blue 0.5, red 0.5 x (1 - 0.5).
        QVERIFY(near(during.pixel(960, 540), 64, 0, 128));

        QVERIFY(backend->setCrossfadeMix(1.0f));
        const QImage after = shot(output, QStringLiteral("after"), qRgb(0, 0, 255));
        QVERIFY(near(after.pixel(960, 540), 0, 0, 255));
        QCOMPARE(backend->onAirDeckIndex(), 1);

        backend->stop();
        QElapsedTimer clock;
        clock.start();
        while (!backend->isShutdownConfirmed() && clock.elapsed() < kWait)
            QTest::qWait(25);
        QVERIFY(backend->isShutdownConfirmed());
    }
};

PLOVIS_TEST_MAIN(DualDeckX11Test)
#include "tst_dualdeckx11.moc"
