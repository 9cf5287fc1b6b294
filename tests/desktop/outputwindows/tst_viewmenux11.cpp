// The View menu on a real X server with a window manager (openbox) and two RandR monitors:
// Always on Top becomes the window manager's above state (read back with xprop), a move onto
// the controller's monitor clears it first, None hides the window until a display is chosen, and
// a monitor that goes away is labelled 0 and left for the first screen. Output 1 keeps its
// monitor: it waits hidden while the monitor is gone, and covers it again, in whatever mode,
// when it comes back.
// Run through run_under_openbox.sh; skipped elsewhere.

#include "app/settingsstore.h"
#include "multioutput/widgets/screendisplayname.h"
#include "outputwindows/widgets/viewmenucontroller.h"
#include "outputwindows/widgets/windowtopmost.h"

#include "support/testmain.h"

#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <optional>

namespace {

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The toolkit's window now: it may have made the native window anew (a monitor that came back),
// and QWidget::winId keeps the first one.
QString nativeId(QWidget* window)
{
    return QString::number(window->windowHandle() ? window->windowHandle()->winId() : window->winId());
}

bool hasAboveState(QWidget* window)
{
    return runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), nativeId(window),
                                             QStringLiteral("_NET_WM_STATE")})
        .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

bool isMappedOnX(QWidget* window)
{
    return runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), nativeId(window)})
        .contains(QStringLiteral("IsViewable"));
}

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

bool setMonitor(const QString& name, const QString& geometry)
{
    return QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), name, geometry, QStringLiteral("none")}) == 0;
}

void deleteMonitor(const QString& name)
{
    if (screenNamed(name))
        QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), name});
}

// The controller window on the given monitor, the program window and the View menu over both.
struct Windows
{
    explicit Windows(QScreen* controllerScreen)
    {
        controllerWindow.setGeometry(controllerScreen->geometry().adjusted(100, 100, -100, -100));
        controllerWindow.show();
        controllerExposed = QTest::qWaitForWindowExposed(&controllerWindow, 30000);
        controller.emplace(menuBar, &programWindow, &controllerWindow);
    }

    QWidget controllerWindow;
    QMenuBar* menuBar = new QMenuBar(&controllerWindow);
    QWidget programWindow{nullptr, Qt::FramelessWindowHint};
    std::optional<plovis::ViewMenuController> controller;
    bool controllerExposed = false;
};

} // namespace

class TestViewMenuX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !screenNamed(QStringLiteral("RIGHT")))
            QSKIP("needs the X server of run_under_openbox.sh");
        QFile::remove(settingsFilePath());
    }

    void aboveStateFollowsTheMenu()
    {
        QScreen* left = screenNamed(QStringLiteral("LEFT"));
        QScreen* right = screenNamed(QStringLiteral("RIGHT"));
        QVERIFY(left && right);
        Windows windows(left);
        QVERIFY(windows.controllerExposed);
        QWidget& programWindow = windows.programWindow;
        plovis::ViewMenuController& controller = *windows.controller;

        controller.saveOutput1Display(right);
        QVERIFY(QTest::qWaitForWindowExposed(&programWindow, 30000));
        QTRY_COMPARE_WITH_TIMEOUT(plovis::screenOfWidget(&programWindow), right, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(programWindow.frameGeometry().topLeft(), right->geometry().topLeft(), 30000);
        QVERIFY(controller.canKeepProgramOnTop());

        controller.alwaysOnTopAction()->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(hasAboveState(&programWindow), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(plovis::isWindowTopmost(&programWindow), 30000);
        controller.syncViewState();
        QVERIFY(controller.alwaysOnTopAction()->isChecked());

        // Onto the controller's monitor: the above state goes first.
        controller.saveOutput1Display(left);
        QTRY_COMPARE_WITH_TIMEOUT(plovis::screenOfWidget(&programWindow), left, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!hasAboveState(&programWindow), 30000);
        QVERIFY(!controller.alwaysOnTopAction()->isEnabled());

        // None hides the window on the X server; a display shows it again.
        controller.saveOutput1Display(nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!isMappedOnX(&programWindow), 30000);
        controller.saveOutput1Display(right);
        QTRY_VERIFY_WITH_TIMEOUT(isMappedOnX(&programWindow), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(plovis::screenOfWidget(&programWindow), right, 30000);

        // The program window's monitor goes away: while the toolkit reports it removed, it is no
        // longer listed, so it is labelled with the number 0 and the next display is the first.
        // A third monitor first, so that two remain to move between.
        QCOMPARE(QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("EXTRA"),
                                                              QStringLiteral("960/254x540/143+0+540"), QStringLiteral("none")}),
                 0);
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 3, 30000);
        QString removedLabel;
        QString movedTo;
        connect(qApp, &QGuiApplication::screenRemoved, &controller, [&](QScreen* removed) {
            removedLabel = plovis::displayName(removed);
            controller.moveOutputToNextDisplay();
            QScreen* now = plovis::screenOfWidget(&programWindow);
            movedTo = now ? now->name() : QString();
        });
        QCOMPARE(QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("RIGHT")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!removedLabel.isEmpty(), 30000);
        QCOMPARE(removedLabel, QStringLiteral("0: RIGHT (1920x1080)"));
        QCOMPARE(movedTo, QGuiApplication::screens().first()->name());
    }

    // The program window's monitor is unplugged and plugged in again, twice.
    void outputWaitsForItsMonitor()
    {
        deleteMonitor(QStringLiteral("EXTRA"));
        if (!screenNamed(QStringLiteral("RIGHT")))
            QVERIFY(setMonitor(QStringLiteral("RIGHT"), QStringLiteral("1920/508x1080/286+1920+0")));
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::screens().size() == 2 && screenNamed(QStringLiteral("RIGHT")), 30000);
        QScreen* left = screenNamed(QStringLiteral("LEFT"));
        QVERIFY(left);

        Windows windows(left);
        QVERIFY(windows.controllerExposed);
        QWidget& controllerWindow = windows.controllerWindow;
        QWidget& programWindow = windows.programWindow;
        plovis::ViewMenuController& controller = *windows.controller;
        controller.saveOutput1Display(screenNamed(QStringLiteral("RIGHT")));
        QVERIFY(QTest::qWaitForWindowExposed(&programWindow, 30000));
        QTRY_COMPARE_WITH_TIMEOUT(plovis::screenOfWidget(&programWindow), screenNamed(QStringLiteral("RIGHT")), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(programWindow.frameGeometry(), QRect(1920, 0, 1920, 1080), 30000);

        // Gone: the toolkit puts the window on the controller's monitor, where it would cover the
        // controller; it waits hidden instead.
        deleteMonitor(QStringLiteral("RIGHT"));
        QTRY_VERIFY_WITH_TIMEOUT(!programWindow.isVisible(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!isMappedOnX(&programWindow), 30000);
        QVERIFY(isMappedOnX(&controllerWindow));

        // Back: the window covers it again.
        QVERIFY(setMonitor(QStringLiteral("RIGHT"), QStringLiteral("1920/508x1080/286+1920+0")));
        QTRY_VERIFY_WITH_TIMEOUT(isMappedOnX(&programWindow), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(plovis::screenOfWidget(&programWindow), screenNamed(QStringLiteral("RIGHT")), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(programWindow.frameGeometry(), QRect(1920, 0, 1920, 1080), 30000);

        // Back in another mode (a projector plugged in again at 720p): the window covers that.
        deleteMonitor(QStringLiteral("RIGHT"));
        QTRY_VERIFY_WITH_TIMEOUT(!isMappedOnX(&programWindow), 30000);
        QVERIFY(setMonitor(QStringLiteral("RIGHT"), QStringLiteral("1280/339x720/190+1920+0")));
        QTRY_VERIFY_WITH_TIMEOUT(isMappedOnX(&programWindow), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(programWindow.frameGeometry(), QRect(1920, 0, 1280, 720), 30000);
        QCOMPARE(plovis::screenOfWidget(&programWindow)->name(), QStringLiteral("RIGHT"));

        // Placed on the controller's monitor on purpose, it stays there while another one comes and goes.
        controller.saveOutput1Display(left);
        QTRY_COMPARE_WITH_TIMEOUT(programWindow.frameGeometry(), left->geometry(), 30000);
        deleteMonitor(QStringLiteral("RIGHT"));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 1, 30000);
        QVERIFY(setMonitor(QStringLiteral("RIGHT"), QStringLiteral("1920/508x1080/286+1920+0")));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 2, 30000);
        QTest::qWait(500);
        QVERIFY(programWindow.isVisible());
        QCOMPARE(plovis::screenOfWidget(&programWindow), left);
        QCOMPARE(programWindow.frameGeometry(), left->geometry());
    }
};

PLOVIS_TEST_MAIN(TestViewMenuX11)

#include "tst_viewmenux11.moc"
