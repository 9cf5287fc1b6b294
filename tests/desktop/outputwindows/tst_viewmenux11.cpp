// The View menu on a real X server with a window manager (openbox) and two RandR monitors:
// Always on Top becomes the window manager's above state (read back with xprop), a move onto
// the controller's monitor clears it first, None hides the window until a display is chosen, and
// a monitor that goes away is labelled 0 and left for the first screen.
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

namespace {

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool hasAboveState(QWidget* window)
{
    return runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                             QStringLiteral("_NET_WM_STATE")})
        .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

bool isMappedOnX(QWidget* window)
{
    return runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())})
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
        QWidget controllerWindow;
        auto* menuBar = new QMenuBar(&controllerWindow);
        controllerWindow.setGeometry(left->geometry().adjusted(100, 100, -100, -100));
        controllerWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&controllerWindow, 30000));
        QWidget programWindow(nullptr, Qt::FramelessWindowHint);
        plovis::ViewMenuController controller(menuBar, &programWindow, &controllerWindow);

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
        connect(qApp, &QGuiApplication::screenRemoved, this, [&](QScreen* removed) {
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
};

PLOVIS_TEST_MAIN(TestViewMenuX11)

#include "tst_viewmenux11.moc"
