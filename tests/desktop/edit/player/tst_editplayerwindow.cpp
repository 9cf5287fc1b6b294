// The EDIT player on a real X server (run under xvfb-run; skipped offscreen): autovideosink
// draws into the video window it is handed through the bus sync handler, and the capture reads
// the frame that its inner sink shows.

#include "edit/player/editplayer.h"
#include "colourclip.h"

#include "support/coverwindow.h"
#include "support/mediagenerator.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

constexpr int kWaitMs = 30000;

bool isColour(const QColor& seen, const QColor& wanted)
{
    return qAbs(seen.red() - wanted.red()) < 40 && qAbs(seen.green() - wanted.green()) < 40
        && qAbs(seen.blue() - wanted.blue()) < 40;
}

// The video window as the EDIT panel makes it: native, black, painted by Qt.
void showAsEditVideoWindow(QWidget& window)
{
    window.setAttribute(Qt::WA_NativeWindow);
    window.setAutoFillBackground(true);
    QPalette black = window.palette();
    black.setColor(QPalette::Window, Qt::black);
    window.setPalette(black);
    window.setGeometry(1400, 900, 590, 331);
    window.show();
}

} // namespace

class EditPlayerWindowTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QString colours_;
    QString bars_;

    bool pollUntil(EditPlayer& player, const std::function<bool()>& condition)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < kWaitMs) {
            player.poll();
            if (condition())
                return true;
            QTest::qWait(10);
        }
        return condition();
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QFAIL("needs an X server: CTest runs it as tst_editplayerwindow_xvfb under xvfb-run");
        plovis::test::ensureGStreamer();
        QVERIFY(folder_.isValid());
        colours_ = folder_.filePath(QStringLiteral("colours.mkv"));
        QString error;
        QVERIFY2(plovis::test::generateColourClip(colours_, &error), qPrintable(error));
        // Seven 75 % bars over the whole height of a 1280x720 picture.
        bars_ = folder_.filePath(QStringLiteral("bars.mkv"));
        QVERIFY2(plovis::test::runPipelineDescription(
                     QStringLiteral("videotestsrc num-buffers=25 pattern=smpte75"
                                    " ! video/x-raw,width=1280,height=720,framerate=25/1 ! videoconvert"
                                    " ! %2 ! matroskamux ! filesink location=\"%1\"")
                         .arg(bars_, plovis::test::h264EncoderDescription()),
                     {}, &error),
                 qPrintable(error));
    }

    void theWindowShowsTheSoughtFrame_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("red second") << qint64(400) << QColor(Qt::red);
        QTest::newRow("blue second") << qint64(1500) << QColor(Qt::blue);
    }

    void theWindowShowsTheSoughtFrame()
    {
        QFETCH(qint64, positionMs);
        QFETCH(QColor, colour);
        QWidget window;
        // The sink draws into the native window; Qt must not paint over it.
        window.setAttribute(Qt::WA_NativeWindow);
        window.setAttribute(Qt::WA_PaintOnScreen);
        window.setAttribute(Qt::WA_NoSystemBackground);
        // Away from the top left corner, where a sink that opened a window of its own would
        // draw (no window manager: windows overlap and a grab would see it).
        window.setGeometry(1400, 900, 640, 360);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        EditPlayer player(&window);
        QVERIFY(player.load(colours_));
        // No setWindowHandle: the sink asks for the window when it starts, on the bus.
        QVERIFY(pollUntil(player, [&] { return player.isReady(); }));
        QVERIFY(player.seekAccurate(positionMs));
        QVERIFY(pollUntil(player, [&] {
            const auto capture = player.captureFrame();
            const QImage image = capture ? capture() : QImage();
            return !image.isNull() && isColour(image.pixelColor(960, 540), colour);
        }));
        QScreen* screen = window.screen();
        QVERIFY(screen);
        QVERIFY(pollUntil(player, [&] {
            const QImage shown = screen->grabWindow(window.winId()).toImage();
            return !shown.isNull() && isColour(shown.pixelColor(shown.width() / 2, shown.height() / 2), colour);
        }));
        player.shutdown();
        QVERIFY(pollUntil(player, [&] { return player.isShutdownComplete(); }));
    }

    // The video window as the EDIT panel makes it (native, black, painted by Qt) and not of the
    // clip's shape: with Fit every bar of a 1280x720 clip is seen, the picture fitted into the
    // window; after a window over it goes away the paused frame is shown again.
    void theWindowShowsTheWholeFrameFittedAndAgainWhenUncovered()
    {
        QWidget window;
        showAsEditVideoWindow(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        EditPlayer player(&window);
        player.setWindowHandle();
        QVERIFY(player.load(bars_));
        QVERIFY(pollUntil(player, [&] { return player.isReady(); }));
        QVERIFY(player.seekAccurate(400));
        QScreen* screen = window.screen();
        QVERIFY(screen);
        const QList<QColor> bars{QColor(191, 191, 191), QColor(191, 191, 0), QColor(0, 191, 191), QColor(0, 191, 0),
                                 QColor(191, 0, 191),   QColor(191, 0, 0),   QColor(0, 0, 191)};
        auto allBars = [&](const QImage& image) {
            if (image.isNull())
                return false;
            for (int bar = 0; bar < bars.size(); ++bar) {
                const int x = int((bar + 0.5) * image.width() / bars.size());
                if (!isColour(image.pixelColor(x, image.height() / 2), bars.at(bar)))
                    return false;
            }
            return true;
        };
        // The frame capture keeps the whole frame (as before: the 1280x720 sample, scaled).
        QVERIFY(pollUntil(player, [&] {
            const auto capture = player.captureFrame();
            return capture && allBars(capture());
        }));
        // The picture is 590x332 fitted into 590x331: full width, the bars' centres at x.
        QImage shown;
        auto showsAllBars = [&] {
            shown = screen->grabWindow(window.winId()).toImage();
            return allBars(shown);
        };
        const bool fitted = pollUntil(player, showsAllBars);
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QDir().mkpath(folder);
        shown.save(folder + QStringLiteral("/edit-monitor-bars-fit.png"));
        QVERIFY2(fitted, "the EDIT window does not show all seven bars");

        const auto cover = plovis::test::showCoverWindow(QRect(1350, 850, 400, 300));
        QVERIFY(cover);
        QVERIFY(pollUntil(player, [&] {
            return isColour(screen->grabWindow(0).toImage().pixelColor(1450, 1000), Qt::white);
        }));
        cover->hide();
        const bool repainted = pollUntil(player, showsAllBars);
        shown.save(folder + QStringLiteral("/edit-monitor-bars-uncovered.png"));
        QVERIFY2(repainted, "the uncovered EDIT window does not show the paused frame again");

        // Unloaded, the window keeps no stale picture.
        player.unload();  // the stop runs on a worker
        QVERIFY(pollUntil(player, [&] {
            const QImage image = screen->grabWindow(window.winId()).toImage();
            return !player.isBusy() && !image.isNull()
                && isColour(image.pixelColor(image.width() / 2, image.height() / 2), Qt::black);
        }));

        player.shutdown();
        QVERIFY(pollUntil(player, [&] { return player.isShutdownComplete(); }));
    }

    // Without a clip, before the first and after an unload, the video window shows its own black
    // again whenever it is uncovered: a closed menu or dialog over it leaves nothing behind.
    void anEmptyWindowPaintsItsBlackOnEveryExpose()
    {
        QWidget window;
        showAsEditVideoWindow(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        EditPlayer player(&window);
        player.setWindowHandle();
        QScreen* screen = window.screen();
        QVERIFY(screen);
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QDir().mkpath(folder);
        auto uncoveredIsBlack = [&](const QString& picture) {
            auto cover = plovis::test::showCoverWindow(QRect(1350, 850, 400, 300));
            if (!cover || !pollUntil(player, [&] {
                    return isColour(screen->grabWindow(0).toImage().pixelColor(1450, 1000), Qt::white);
                }))
                return false;
            cover->hide();
            QImage shown;
            const bool repainted = pollUntil(player, [&] {
                shown = screen->grabWindow(window.winId()).toImage();
                return !shown.isNull() && isColour(shown.pixelColor(50, 100), Qt::black);
            });
            shown.save(folder + QLatin1Char('/') + picture);
            return repainted;
        };
        QVERIFY2(uncoveredIsBlack(QStringLiteral("edit-monitor-empty-uncovered.png")), "the empty EDIT window keeps the cover");

        QVERIFY(player.load(bars_));
        QVERIFY(pollUntil(player, [&] { return player.isReady(); }));
        player.unload();
        QVERIFY(pollUntil(player, [&] { return !player.isBusy(); }));
        QVERIFY2(uncoveredIsBlack(QStringLiteral("edit-monitor-unloaded-uncovered.png")),
                 "the EDIT window keeps the cover after an unload");

        player.shutdown();
        QVERIFY(pollUntil(player, [&] { return player.isShutdownComplete(); }));
    }
};

PLOVIS_TEST_MAIN(EditPlayerWindowTest)
#include "tst_editplayerwindow.moc"
