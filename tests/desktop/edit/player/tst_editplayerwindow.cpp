// The EDIT player on a real X server (run under xvfb-run; skipped offscreen): autovideosink
// draws into the video window it is handed through the bus sync handler, and the capture reads
// the frame that its inner sink shows.

#include "edit/player/editplayer.h"
#include "colourclip.h"

#include "support/mediagenerator.h"
#include "support/testmain.h"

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

} // namespace

class EditPlayerWindowTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QString colours_;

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
            QSKIP("needs an X server: runs under xvfb-run");
        plovis::test::ensureGStreamer();
        QVERIFY(folder_.isValid());
        colours_ = folder_.filePath(QStringLiteral("colours.mkv"));
        QString error;
        QVERIFY2(plovis::test::generateColourClip(colours_, &error), qPrintable(error));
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
};

PLOVIS_TEST_MAIN(EditPlayerWindowTest)
#include "tst_editplayerwindow.moc"
