// The View menu controller offscreen on three named screens (the second at 150 % with a logical
// 2560 x 1440), with simulated monitor names and a simulated window manager: the screen labels,
// the menu tree, NextOutputDisplay, the topmost rules, hide and show, the multi-output
// regrouping and the video output controls. A second run on one screen checks the refusals
// that need a lone screen.

#include "multioutput/widgets/screendisplayname.h"
#include "operations/controlleroperations.h"
#include "outputwindows/widgets/viewmenucontroller.h"
#include "outputwindows/widgets/windowtopmost.h"
#include "platform/monitors/monitors.h"
#include "platform/windows/windowstate.h"
#include "settings/videooutputsettings.h"

#include "support/logcapture.h"
#include "support/userfolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QWindow>

#include <memory>

using plovis::ViewMenuController;
using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

namespace {

// Looked up again on each call, so a test can point later reads and writes at another file by
// changing the application property. It needs a live QApplication, which main() has before any
// test runs.
QString settingsPath()
{
    return qApp->property("plovis.settingsFile").toString();
}

// Writes one value through to the ini file. Tests call it before building a Rig, so that the value
// is already stored when the controller reads its settings; init() deletes the file again before
// the next test function or data row.
void writeSetting(const QString& key, const QVariant& value)
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

// Flattens one menu level into names, so that order and separators can be compared in a single
// check. An entry that opens a submenu is listed under the submenu's own object name, not that of
// its action.
QStringList objectNames(const QList<QAction*>& actions)
{
    QStringList names;
    for (QAction* action : actions) {
        // Tested first so that a separator gives "-" whatever its object name is.
        if (action->isSeparator())
            names << QStringLiteral("-");
        else if (QMenu* menu = action->menu())
            names << menu->objectName();
        else
            names << action->objectName();
    }
    return names;
}

// Two top-level windows and the controller on a menu bar, as the main controller has them.
struct Rig
{
    QWidget controllerWindow;
    // Owned by controllerWindow through the Qt parent, so it is not deleted here. controllerWindow
    // must stay declared above it because members are built in declaration order.
    QMenuBar* menuBar = new QMenuBar(&controllerWindow);
    // A top-level window without a frame, so its geometry can match a screen's geometry exactly,
    // as the cycling test expects.
    QWidget programWindow{nullptr, Qt::FramelessWindowHint};
    ControllerOperations operations;
    // Declared last, so it is destroyed first, while the menu bar, both windows and the operations
    // it was given still exist.
    std::unique_ptr<ViewMenuController> controller;

    // Puts the controller window on the first screen, 50 pixels in from each edge: 1920 x 1080
    // becomes 1820 x 980 at (50, 50). The topmost tests count on this, since index 0 is then the
    // shared screen and 1 or 2 a different one. The program window is not shown here; tests place
    // it with moveProgramOutputToScreen(). Without bindOperations(), operations.execute() would
    // have no link to this controller.
    Rig()
    {
        controllerWindow.setObjectName(QStringLiteral("controllerWindow"));
        programWindow.setObjectName(QStringLiteral("programVideoWindow"));
        controllerWindow.setGeometry(QGuiApplication::screens().first()->geometry().adjusted(50, 50, -50, -50));
        controllerWindow.show();
        controller = std::make_unique<ViewMenuController>(menuBar, &programWindow, &controllerWindow);
        controller->bindOperations(&operations);
    }

    // The screen is worked out from the window at each call. Tests poll it with QTRY_COMPARE after
    // a move, because the window system may report the new screen only once events have run.
    QScreen* outputScreen() { return plovis::screenOfWidget(&programWindow); }
    // Null until Qt has created the native window, so use it as a key into the simulated states
    // only after the window has been shown or moved to a screen.
    QWindow* programHandle() { return programWindow.windowHandle(); }
};

} // namespace

class TestViewMenuController : public QObject
{
    Q_OBJECT

    plovis::platform::SimulatedWindowStates windows;
    // Both simulated backends are registered by address, so they are members of the test object
    // and stay alive from initTestCase() until cleanupTestCase() unregisters them.
    plovis::platform::SimulatedMonitors monitors;

private slots:
    // The tests index screens 0 to 2 without checking. A failure here makes Qt Test skip the test
    // functions, so a wrong screen setup shows up as one clear error.
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::screens().size(), 3);
        plovis::platform::setWindowStateBackend(&windows);
        plovis::platform::setMonitorBackend(&monitors);
    }

    // Takes the addresses of the two members out of the platform layer before this object is
    // destroyed.
    void cleanupTestCase()
    {
        plovis::platform::setWindowStateBackend(nullptr);
        plovis::platform::setMonitorBackend(nullptr);
    }

    // Qt Test calls this before each test function and before each data row, so no row sees the
    // settings, topmost states or monitor details left by the one before.
    void init()
    {
        QFile::remove(settingsPath());
        windows.above.clear();
        windows.failingWindows.clear();
        // The two names match the second and third screens of the file written in main(). The
        // first screen, Alpha, is left out, so its label has to come from the screen itself.
        monitors.deviceNames = {QStringLiteral("DP-2"), QStringLiteral("eDP-1")};
        monitors.details.clear();
        // The spaces around the name are deliberate: the expected labels have none, so
        // displayName() must trim what the monitor reports.
        monitors.details.insert(QStringLiteral("DP-2"), {QStringLiteral("  DELL U2720Q "), false, true});
        monitors.details.insert(QStringLiteral("eDP-1"), {QString(), true, true});
        monitors.queryFails = false;
        // Setting an invalid QVariant removes a dynamic property, which gives the "unset" case of
        // the resolution test.
        qApp->setProperty("video.startupProgramOutput4k", QVariant());
    }

    // The screen column counts from 0 while the number in the label counts from 1. Sizes are
    // physical pixels: the second screen is 2560 x 1440 at a ratio of 1.5, hence 3840x2160. The
    // rows also fix the order of fallbacks: friendly name, built-in panel, then "Display" with the
    // number, which is also used when the query fails although a friendly name is there.
    void labels_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<bool>("queryFails");
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<QString>("label");
        QTest::newRow("primary, own name") << 0 << false << false << QStringLiteral("1: Alpha (1920x1080) [Main]");
        QTest::newRow("friendly name, physical size") << 1 << false << false << QStringLiteral("2: DELL U2720Q (3840x2160)");
        QTest::newRow("built-in panel") << 2 << false << true << QStringLiteral("3: Built-in display (1280x800)");
        QTest::newRow("nothing known") << 2 << false << false << QStringLiteral("3: Display 3 (1280x800)");
        QTest::newRow("query fails") << 1 << true << false << QStringLiteral("2: Display 2 (3840x2160)");
    }

    void labels()
    {
        QFETCH(int, screen);
        QFETCH(bool, queryFails);
        QFETCH(bool, builtIn);
        QFETCH(QString, label);
        monitors.queryFails = queryFails;
        // Overrides the details that init() set for the third screen, so the same monitor without
        // a name serves both the built-in row and the "nothing known" row.
        monitors.details[QStringLiteral("eDP-1")].builtIn = builtIn;
        QCOMPARE(plovis::displayName(QGuiApplication::screens().at(screen)), label);
        QVERIFY(plovis::displayName(nullptr).isEmpty());
        // Counts the marker over all the screens, so a second main screen, or none, fails in every
        // row and not just in the row for the primary.
        int mains = 0;
        for (QScreen* each : QGuiApplication::screens())
            mains += plovis::displayName(each).count(QStringLiteral("[Main]"));
        QCOMPARE(mains, 1);
    }

    // The monitor's name is outside text: shown as it is, "&" doubled only in menus.
    void monitorNamesArePlainText()
    {
        // Each part of the name catches a different slip: "&" would become a menu mnemonic, the
        // tag could be rendered as rich text, and "%3" would be replaced if the name were put into
        // a string that later goes through another arg() call.
        monitors.details[QStringLiteral("DP-2")].friendlyName = QStringLiteral("A&B <b>%3</b>");
        QCOMPARE(plovis::displayName(QGuiApplication::screens().at(1)), QStringLiteral("2: A&B <b>%3</b> (3840x2160)"));
        Rig rig;
        rig.controller->rebuildDisplayTargetMenu();
        const QList<QAction*> items = rig.controller->displayTargetMenuObject()->actions();
        // The None entry comes first, then one entry per screen, so a screen's item sits at its
        // index plus one: item 2 is the second screen.
        QCOMPARE(items.size(), 4);
        QCOMPARE(items.at(2)->text(), QStringLiteral("2: A&&B <b>%3</b> (3840x2160)"));
    }

    void menuTree()
    {
        Rig rig;
        // Found by object name below the menu bar, which shows that the controller's constructor
        // attached the menu to the bar it was given.
        QMenu* view = rig.menuBar->findChild<QMenu*>(QStringLiteral("viewMenu"));
        QVERIFY(view);
        QCOMPARE(view->title(), QStringLiteral("&View"));
        QCOMPARE(objectNames(view->actions()),
                 QStringList({QStringLiteral("programWindowMenu"), QStringLiteral("controllerWindowMenu")}));
        QCOMPARE(objectNames(rig.controller->fullscreenMenu()->actions()),
                 QStringList({QStringLiteral("programAlwaysOnTopAction"), QStringLiteral("programMinimizeAction"),
                              QStringLiteral("-"), QStringLiteral("displayTargetMenu"),
                              QStringLiteral("programScalingMenu")}));
        QCOMPARE(objectNames(rig.controller->controllerMenu()->actions()),
                 QStringList({QStringLiteral("controllerFullScreenAction")}));
        // The screen entries share one object name, so other tests tell them apart by position.
        QCOMPARE(objectNames(rig.controller->displayTargetMenuObject()->actions()),
                 QStringList({QStringLiteral("displayTargetNoneAction"), QStringLiteral("displayTargetAction"),
                              QStringLiteral("displayTargetAction"), QStringLiteral("displayTargetAction")}));
        // The scaling entries are read after an explicit rebuild, here and in the other tests, as
        // they would be after the menu is opened.
        rig.controller->rebuildScalingMenu();
        QCOMPARE(objectNames(rig.controller->scalingMenu()->actions()),
                 QStringList({QStringLiteral("programScalingStretchAction"), QStringLiteral("programScalingFitAction")}));
        // Visible texts are compared in English, which relies on the translator installed in
        // main().
        QCOMPARE(rig.controller->alwaysOnTopAction()->text(), QStringLiteral("Always on Top"));
        QCOMPARE(rig.controller->displayTargetMenuObject()->title(), QStringLiteral("Display Destination Window"));
        QCOMPARE(rig.controller->scalingMenu()->title(), QStringLiteral("Fullscreen aspect ratio"));
    }

    // Starts from the first screen, so the three calls go 0 to 1, 1 to 2 and 2 back to 0; the last
    // one proves the wrap-around. After each step the window must be visible and cover the whole
    // screen.
    void nextOutputDisplayCycles()
    {
        Rig rig;
        const QList<QScreen*> screens = QGuiApplication::screens();
        rig.controller->moveProgramOutputToScreen(screens.at(0));
        QTRY_COMPARE(rig.outputScreen(), screens.at(0));
        for (int step : {1, 2, 0}) {
            QCOMPARE(rig.operations.execute(Action::NextOutputDisplay, {}).status, Status::Invoked);
            QTRY_COMPARE(rig.outputScreen(), screens.at(step));
            QCOMPARE(rig.programWindow.geometry(), screens.at(step)->geometry());
            QVERIFY(rig.programWindow.isVisible());
        }
        // The operation takes no arguments, and a surplus one is reported as InvalidArguments, not
        // ignored.
        QCOMPARE(rig.operations.execute(Action::NextOutputDisplay, {QVariant(1)}).status, Status::InvalidArguments);
        // No setting is written.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        QVERIFY(!settings.contains(QStringLiteral("video/externalOutputDisabled")));
    }

    // Each row sets up one cause alone, so a rejection can be traced to that cause.
    void nextOutputDisplayRefusals_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("suppressed") << QStringLiteral("suppressed");
        QTest::newRow("display None") << QStringLiteral("none");
        QTest::newRow("ON AIR") << QStringLiteral("onAir");
    }

    void nextOutputDisplayRefusals()
    {
        QFETCH(QString, cause);
        Rig rig;
        rig.controller->moveProgramOutputToScreen(QGuiApplication::screens().at(1));
        QTRY_COMPARE(rig.outputScreen(), QGuiApplication::screens().at(1));
        int asked = 0;
        // Counts its calls as well as answering. It returns true in the "onAir" row alone; in the
        // other two rows the refusal has to come from the hidden output.
        rig.controller->displayChangeBlocked = [&] {
            ++asked;
            return cause == QLatin1String("onAir");
        };
        if (cause == QLatin1String("suppressed"))
            rig.controller->setOutputsSuppressed(true);
        else if (cause == QLatin1String("none"))
            rig.controller->setOutput1DisplayNone(true);
        QCOMPARE(rig.operations.execute(Action::NextOutputDisplay, {}).status, Status::Rejected);
        // Exactly one call in all three rows: the callback is consulted even when the output is
        // suppressed or set to None.
        QCOMPARE(asked, 1);
        QCOMPARE(rig.outputScreen(), QGuiApplication::screens().at(1));
        if (cause == QLatin1String("onAir")) {
            // The menu still moves the window while ON AIR.
            rig.controller->saveOutput1Display(QGuiApplication::screens().at(2));
            QTRY_COMPARE(rig.outputScreen(), QGuiApplication::screens().at(2));
        } else {
            // Minimise and moves do nothing while hidden.
            rig.controller->minimizeProgramOutput();
            rig.controller->moveProgramOutputToScreen(QGuiApplication::screens().at(2));
            QVERIFY(!rig.programWindow.isMinimized());
            QVERIFY(!rig.programWindow.isVisible());
        }
    }

    // Always on Top only while the two windows are on different screens; a left-over topmost
    // state is dropped and the controller raised as soon as they share one.
    void topmostRules()
    {
        Rig rig;
        const QList<QScreen*> screens = QGuiApplication::screens();
        rig.controller->moveProgramOutputToScreen(screens.at(1));
        QTRY_COMPARE(rig.outputScreen(), screens.at(1));
        // The controller is on screen 0 and the program window on screen 1, so the rule allows
        // topmost here.
        QVERIFY(rig.controller->canKeepProgramOnTop());
        rig.controller->alwaysOnTopAction()->setChecked(true);
        QVERIFY(windows.isAbove(rig.programHandle()));
        // A sync must leave a permitted topmost state alone; the next checks would fail if it
        // cleared the state regardless of the screens.
        rig.controller->syncViewState();
        QVERIFY(rig.controller->alwaysOnTopAction()->isChecked());
        QVERIFY(rig.controller->alwaysOnTopAction()->isEnabled());

        // Onto the controller's screen: topmost cleared first.
        rig.controller->moveProgramOutputToScreen(screens.at(0));
        QTRY_COMPARE(rig.outputScreen(), screens.at(0));
        QVERIFY(!windows.isAbove(rig.programHandle()));
        QVERIFY(!rig.controller->alwaysOnTopAction()->isEnabled());
        QVERIFY(!rig.controller->alwaysOnTopAction()->isChecked());

        // A topmost state set behind the menu's back is cleared at the next sync.
        windows.above.insert(rig.programHandle(), true);
        rig.controller->syncViewState();
        QVERIFY(!windows.isAbove(rig.programHandle()));

        // A move that cannot drop topmost first is refused.
        windows.above.insert(rig.programHandle(), true);
        // The windows must be on different screens again before topmost can be requested, so this
        // move comes before setProgramAlwaysOnTop().
        rig.controller->moveProgramOutputToScreen(screens.at(2));
        QTRY_COMPARE(rig.outputScreen(), screens.at(2));
        rig.controller->setProgramAlwaysOnTop(true);
        // From here on, changing this window's state fails while it is still reported as topmost.
        // That makes the following move unable to meet its condition, and the window has to stay
        // on the third screen.
        windows.failingWindows.insert(rig.programHandle());
        plovis::test::LogCapture log;
        rig.controller->moveProgramOutputToScreen(screens.at(0));
        QVERIFY(log.contains(QStringLiteral("Could not safely move the ON AIR window onto the Controller display.")));
        QCOMPARE(rig.outputScreen(), screens.at(2));
        // Unchecking asks for a change that fails, so the action must go back to checked to agree
        // with the window.
        rig.controller->alwaysOnTopAction()->setChecked(false);
        QVERIFY(log.contains(QStringLiteral("Could not change the ON AIR window always-on-top state.")));
        QVERIFY(rig.controller->alwaysOnTopAction()->isChecked());  // read back from the window
    }

    // Hidden by either cause, shown again only when neither holds, minimised or topmost as before.
    void hideAndShowRestore_data()
    {
        // The two flags describe the window before it is hidden and are also the values expected
        // after it is shown again.
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<bool>("topmost");
        QTest::newRow("topmost") << false << true;
        QTest::newRow("minimised") << true << false;
        QTest::newRow("plain") << false << false;
    }

    // Overlaps the two causes: None on, suppressed on, None off, suppressed off. The window must
    // stay hidden through the third step, because one cause still holds, and come back at the
    // fourth in the state it had at first.
    void hideAndShowRestore()
    {
        QFETCH(bool, minimized);
        QFETCH(bool, topmost);
        Rig rig;
        rig.controller->moveProgramOutputToScreen(QGuiApplication::screens().at(1));
        QTRY_COMPARE(rig.outputScreen(), QGuiApplication::screens().at(1));
        if (topmost)
            rig.controller->setProgramAlwaysOnTop(true);
        if (minimized)
            rig.programWindow.showMinimized();
        // Waits until the window has reached the starting state, since that is the state the
        // controller must remember when it hides the window.
        QTRY_COMPARE(rig.programWindow.isMinimized(), minimized);

        plovis::test::LogCapture log;
        rig.controller->setOutput1DisplayNone(true);
        QVERIFY(log.contains(QStringLiteral("VIDEO OUTPUT output1 display= none")));
        QVERIFY(!rig.programWindow.isVisible());
        // Topmost is dropped while the window is hidden, so the final check proves that it was
        // remembered and applied again, not just left in place.
        QVERIFY(!windows.isAbove(rig.programHandle()));
        rig.controller->setOutputsSuppressed(true);
        QVERIFY(!rig.controller->fullscreenMenu()->menuAction()->isEnabled());
        rig.controller->setOutput1DisplayNone(false);
        QVERIFY(log.contains(QStringLiteral("VIDEO OUTPUT output1 display= screen")));
        QVERIFY(!rig.programWindow.isVisible());  // still suppressed
        rig.controller->setOutputsSuppressed(false);
        QVERIFY(rig.controller->fullscreenMenu()->menuAction()->isEnabled());
        // Accepts either form of being shown; the two comparisons that follow decide which one it
        // has to be.
        QTRY_VERIFY(rig.programWindow.isVisible() || rig.programWindow.isMinimized());
        QCOMPARE(rig.programWindow.isMinimized(), minimized);
        QCOMPARE(windows.isAbove(rig.programHandle()), topmost);
    }

    // Start-up left the window hidden for None: choosing a display later shows it there.
    void noneThenDisplayShowsTheWindow()
    {
        // Stored before the Rig exists, so the controller already reports None when it is first
        // asked.
        writeSetting(QStringLiteral("video/externalOutputDisabled"), true);
        Rig rig;
        // Plays the part of start-up, which leaves this mark on a window it did not show. The mark
        // must be gone after the hide below; otherwise two records of whether to show the window
        // would exist side by side.
        rig.programWindow.setProperty("orvaneShowWhenOutputEnabled", true);
        QVERIFY(rig.controller->isOutput1DisplayNone());
        rig.controller->reloadOutputDisplaySetting();
        rig.controller->setProgramOutputHidden(true);
        QVERIFY(!rig.programWindow.property("orvaneShowWhenOutputEnabled").isValid());
        QCOMPARE(rig.controller->displayTargetMenuObject()->actions().first()->isChecked(), true);
        // Item 0 is None, so item 3 is the third screen. A single choice has to end None, show the
        // window and move it.
        rig.controller->displayTargetMenuObject()->actions().at(3)->trigger();
        QTRY_VERIFY(rig.programWindow.isVisible());
        QTRY_COMPARE(rig.outputScreen(), QGuiApplication::screens().at(2));
        QVERIFY(!rig.controller->isOutput1DisplayNone());
        rig.controller->displayTargetMenuObject()->actions().first()->trigger();
        QTRY_VERIFY(!rig.programWindow.isVisible());
        // Opened after the last choice, so it reads what choosing None has just stored.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("video/externalOutputDisabled")).toBool(), true);
    }

    // A store that cannot be written: nothing changes, the warnings are logged.
    void unwritableSettings()
    {
        QTemporaryDir folder;
        // An ordinary file takes the place of a folder. A path below it, blocker/user.ini, cannot
        // be created, so saving fails on any platform without changing permissions.
        QFile blocker(folder.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString previous = settingsPath();
        qApp->setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("blocker/user.ini")));
        {
            Rig rig;
            // Puts the window on a display first, so that the check for visibility after the
            // failed save means something.
            rig.controller->moveProgramOutputToScreen(QGuiApplication::screens().at(1));
            plovis::test::LogCapture log;
            // A null screen stands for None. As the choice cannot be saved, the window must not be
            // hidden either.
            rig.controller->saveOutput1Display(nullptr);
            QVERIFY(log.contains(QStringLiteral("Could not save the output 1 display.")));
            QVERIFY(rig.programWindow.isVisible());
            rig.controller->rebuildScalingMenu();
            rig.controller->scalingMenu()->actions().at(1)->trigger();
            QVERIFY(log.contains(QStringLiteral("Could not save the fullscreen aspect ratio.")));
            // Rebuilt so that the check mark comes from the store again: Fit was triggered but not
            // saved, so the first entry, Stretch, must be the checked one.
            rig.controller->rebuildScalingMenu();
            QVERIFY(rig.controller->scalingMenu()->actions().at(0)->isChecked());
        }
        // The property belongs to the whole application, so the usual path is put back for the
        // tests that follow. The Rig has already gone at the end of the inner block.
        qApp->setProperty("plovis.settingsFile", previous);
    }

    // Choosing the stored aspect ratio writes it again, which re-lays out the program picture.
    void scalingMenuWritesAndNotifies()
    {
        Rig rig;
        QList<plovis::ProgramFullscreenScaling> heard;
        // The callback writes to a local list by reference, so it has to be unsubscribed before
        // this function returns.
        const int id = plovis::programFullscreenScalingListeners().subscribe([&](auto mode) { heard << mode; });
        rig.controller->rebuildScalingMenu();
        rig.controller->scalingMenu()->actions().at(1)->trigger();
        rig.controller->rebuildScalingMenu();
        QTRY_VERIFY(rig.controller->scalingMenu()->actions().at(1)->isChecked());
        rig.controller->scalingMenu()->actions().at(1)->trigger();
        plovis::programFullscreenScalingListeners().unsubscribe(id);
        // Two triggers of the same entry must give two notifications, Fit and Fit. A shortcut that
        // skips an unchanged value would leave just one.
        QCOMPARE(heard, QList<plovis::ProgramFullscreenScaling>(2, plovis::ProgramFullscreenScaling::Fit));
    }

    // Switching the multi-output mode between openings moves output 1's five items into
    // "Output 1" and back without losing or doubling one.
    void multiOutputRegrouping()
    {
        Rig rig;
        // The hook reads this variable by reference, so changing it and rebuilding acts like a
        // settings change between two openings of the menu.
        bool multi = false;
        plovis::ViewMenuHooks hooks;
        hooks.multiOutputActive = [&] { return multi; };
        hooks.outputEnabled = [](int index) { return index == 0; };
        hooks.outputSummary = [](int index) { return index == 0 ? QStringLiteral("Screen 2") : QString(); };
        rig.controller->setHooks(hooks);
        QMenu* fullscreen = rig.controller->fullscreenMenu();
        // The direct layout is recorded once, before any regrouping, and both layouts are measured
        // against it in each round.
        const QStringList direct = objectNames(fullscreen->actions());
        // The second round matters: an entry lost or added twice on the way back would show when
        // the move is repeated.
        for (int round = 0; round < 2; ++round) {
            multi = true;
            rig.controller->rebuildFullscreenMenu();
            QCOMPARE(objectNames(fullscreen->actions()),
                     QStringList({QStringLiteral("fullscreenOutput1Menu"), QStringLiteral("fullscreenOutput2Menu"),
                                  QStringLiteral("fullscreenOutput3Menu")}));
            QMenu* output1 = fullscreen->findChild<QMenu*>(QStringLiteral("fullscreenOutput1Menu"));
            QCOMPARE(objectNames(output1->actions()), direct);
            QCOMPARE(output1->title(), QStringLiteral("Output 1"));
            // Hook index 0 means output 2 and index 1 means output 3, because output 1 is not
            // counted. Output 2 is enabled and has a summary, which appears in brackets; output 3
            // has an empty one and shows its plain name.
            QCOMPARE(fullscreen->actions().at(1)->text(), QStringLiteral("Output 2 (Screen 2)"));
            QCOMPARE(fullscreen->actions().at(2)->text(), QStringLiteral("Output 3"));
            multi = false;
            rig.controller->rebuildFullscreenMenu();
            QCOMPARE(objectNames(fullscreen->actions()), direct);
            // The entries are moved, not copied, so the submenu must be empty once they are back
            // in the parent menu.
            QVERIFY(output1->actions().isEmpty());
        }
    }

    void extraOutputMenus_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("onDisplay");
        // The text of the single disabled entry that is expected, or an empty string when the full
        // menu should appear. In the first row the output is off but also on a display, so being
        // off takes precedence.
        QTest::addColumn<QString>("only");
        QTest::newRow("switched off") << false << true << QStringLiteral("Off (turn it on in Settings > Multi-Output)");
        QTest::newRow("NDI only") << true << false << QStringLiteral("Not shown on a display (NDI)");
        QTest::newRow("on a display") << true << true << QString();
    }

    void extraOutputMenus()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, onDisplay);
        QFETCH(QString, only);
        Rig rig;
        QWidget deckWindow(nullptr, Qt::FramelessWindowHint);
        // Placed on the controller's screen on purpose, because that is the case in which topmost
        // is not allowed.
        deckWindow.setGeometry(QGuiApplication::screens().at(0)->geometry());
        deckWindow.show();
        // The simulated topmost states are keyed by native window, so the handle must exist before
        // it is used below.
        QTRY_VERIFY(deckWindow.windowHandle());
        // This value means that no display is assigned, which is why the None entry is expected to
        // be checked later on.
        QString assigned = QStringLiteral("*none*");
        plovis::ViewMenuHooks hooks;
        hooks.outputEnabled = [&](int) { return enabled; };
        hooks.outputOnDisplay = [&](int) { return onDisplay; };
        hooks.outputScreenName = [&](int) { return assigned; };
        hooks.setOutputScreenName = [&](int, const QString& name) { assigned = name; };
        hooks.outputWindow = [&](int) { return &deckWindow; };
        rig.controller->setHooks(hooks);
        QMenu menu;
        rig.controller->fillExtraOutputMenu(&menu, 0);
        if (!only.isEmpty()) {
            QCOMPARE(menu.actions().size(), 1);
            QCOMPARE(menu.actions().first()->text(), only);
            QVERIFY(!menu.actions().first()->isEnabled());
            return;
        }
        // On the controller's screen: Always on Top offered disabled.
        QCOMPARE(menu.actions().size(), 5);
        QVERIFY(!menu.actions().at(0)->isEnabled());
        QMenu* displays = menu.actions().at(3)->menu();
        QVERIFY(displays->actions().at(0)->isChecked());
        // Assigning it to the controller's display drops its topmost state first.
        windows.above.insert(deckWindow.windowHandle(), true);
        // Entry 1 is the first screen. The hook receives the screen's own name, "Alpha", and not
        // the numbered label shown in the menu.
        displays->actions().at(1)->trigger();
        QCOMPARE(assigned, QGuiApplication::screens().at(0)->name());
        QVERIFY(!windows.isAbove(deckWindow.windowHandle()));
    }

    // "startup" is the resolution the run began with, invalid if not yet known; "stored4k" is the
    // saved choice; "choose" is the combo index to pick, or -1 to leave it alone. The restart hint
    // is expected exactly when the running and the saved resolution differ after the choice.
    void videoOutputControlsResolution_data()
    {
        QTest::addColumn<QVariant>("startup");
        QTest::addColumn<bool>("stored4k");
        QTest::addColumn<int>("choose");
        QTest::addColumn<QString>("status");
        QTest::newRow("1080p run, 4K chosen") << QVariant(false) << false << 1
                                              << QStringLiteral("Current output: 1080p (1920 x 1080). Restart Orvane to apply the saved resolution.");
        QTest::newRow("1080p run, back to 1080p") << QVariant(false) << true << 0
                                                  << QStringLiteral("Current output: 1080p (1920 x 1080)");
        QTest::newRow("4K by option, 1080p stored") << QVariant(true) << false << -1
                                                    << QStringLiteral("Current output: 4K (3840 x 2160). Restart Orvane to apply the saved resolution.");
        QTest::newRow("unset: read from the settings") << QVariant() << true << -1
                                                       << QStringLiteral("Current output: 4K (3840 x 2160)");
    }

    void videoOutputControlsResolution()
    {
        QFETCH(QVariant, startup);
        QFETCH(bool, stored4k);
        QFETCH(int, choose);
        QFETCH(QString, status);
        qApp->setProperty("video.startupProgramOutput4k", startup);
        // Must come before the controls are created, as they start from the stored value.
        writeSetting(QStringLiteral("video/programOutput4k"), stored4k);
        Rig rig;
        QWidget page;
        QWidget* controls = rig.controller->createVideoOutputControls(&page);
        QCOMPARE(controls->objectName(), QStringLiteral("videoOutputControls"));
        auto* combo = controls->findChild<QComboBox*>(QStringLiteral("videoOutputResolutionComboBox"));
        if (choose >= 0)
            combo->setCurrentIndex(choose);
        // Index 0 is 1080p and index 1 is 4K, so the stored flag converts directly to the expected
        // index when nothing was chosen.
        QCOMPARE(combo->currentIndex(), choose >= 0 ? choose : int(stored4k));
        QCOMPARE(controls->findChild<QLabel*>(QStringLiteral("videoOutputResolutionStatus"))->text(), status);
        // Choosing a resolution must not alter the record of what is running: a 1080p run with 4K
        // chosen still reads false. In the unset row the property has to be filled in from the
        // stored value, true here, since an absent property would read as false.
        QCOMPARE(qApp->property("video.startupProgramOutput4k").toBool(), startup.isValid() ? startup.toBool() : stored4k);
    }

    void videoOutputControlsFollowTheWindows()
    {
        Rig rig;
        const QList<QScreen*> screens = QGuiApplication::screens();
        rig.controller->moveProgramOutputToScreen(screens.at(0));
        QWidget page;
        QWidget* controls = rig.controller->createVideoOutputControls(&page);
        page.show();
        auto* display = controls->findChild<QComboBox*>(QStringLiteral("videoOutputDisplayComboBox"));
        auto* onTop = controls->findChild<QCheckBox*>(QStringLiteral("videoOutputAlwaysOnTopCheckBox"));
        auto* fullScreen = controls->findChild<QCheckBox*>(QStringLiteral("videoOutputControllerFullScreenCheckBox"));
        QVERIFY(controls->findChild<QWidget*>(QStringLiteral("videoOutputProgramGroup")));
        QCOMPARE(display->count(), 4);
        QCOMPARE(display->itemText(0), QStringLiteral("None (Controller only)"));
        QCOMPARE(display->itemText(2), QStringLiteral("2: DELL U2720Q (3840x2160)"));
        // As in the menu, None takes index 0, so the first screen is at index 1.
        QTRY_COMPARE(display->currentIndex(), 1);
        // Same display as the controller: Always on Top disabled and unchecked.
        QVERIFY(!onTop->isEnabled());
        QVERIFY(!onTop->isChecked());

        // Moved by the operation while the page is open: the combo follows.
        QCOMPARE(rig.operations.execute(Action::NextOutputDisplay, {}).status, Status::Invoked);
        QTRY_COMPARE(display->currentIndex(), 2);
        QTRY_VERIFY(onTop->isEnabled());

        // A monitor name change (the same screens) relabels the list.
        monitors.details[QStringLiteral("DP-2")].friendlyName = QStringLiteral("Other");
        QTRY_COMPARE(display->itemText(2), QStringLiteral("2: Other (3840x2160)"));

        // None hides the window and selects item 0; a display shows and moves it.
        display->setCurrentIndex(0);
        // QComboBox emits activated() for a user's choice, not for setCurrentIndex(), so the test
        // sends the signal itself after setting the index.
        emit display->activated(0);
        QTRY_VERIFY(!rig.programWindow.isVisible());
        QCOMPARE(display->currentIndex(), 0);
        display->setCurrentIndex(3);
        emit display->activated(3);
        QTRY_VERIFY(rig.programWindow.isVisible());
        QTRY_COMPARE(rig.outputScreen(), screens.at(2));
        QCOMPARE(display->currentIndex(), 3);

        // Full screen of the controller window by other means shows within a refresh.
        rig.controllerWindow.showFullScreen();
        QTRY_VERIFY(fullScreen->isChecked());
        // The check box works in both directions: it followed the window above, and clearing it
        // now has to take the window out of full screen.
        fullScreen->setChecked(false);
        QTRY_VERIFY(!rig.controllerWindow.isFullScreen());
    }

    // A language change of the menus reaches the controls through the menus' changed signals.
    void retranslateReachesTheControls()
    {
        Rig rig;
        QWidget page;
        QWidget* controls = rig.controller->createVideoOutputControls(&page);
        auto* onTop = controls->findChild<QCheckBox*>(QStringLiteral("videoOutputAlwaysOnTopCheckBox"));
        QTranslator japanese;
        QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        // Qt searches the translator installed last first, so Japanese takes precedence over the
        // English one from main() until it is removed.
        QCoreApplication::installTranslator(&japanese);
        rig.controller->retranslate();
        const QString title = rig.controller->viewMenuObject()->title();
        const QString onTopText = onTop->text();
        // Both texts are copied before this and compared after it. A failing QCOMPARE returns at
        // once, so comparing earlier could leave Japanese installed.
        QCoreApplication::removeTranslator(&japanese);
        QCOMPARE(title, QStringLiteral("表示(&V)"));
        QCOMPARE(onTopText, QStringLiteral("常に手前に表示"));
    }

    void videoOutputControlsScaling()
    {
        Rig rig;
        QWidget page;
        QWidget* controls = rig.controller->createVideoOutputControls(&page);
        auto* scaling = controls->findChild<QComboBox*>(QStringLiteral("videoOutputFullscreenScalingComboBox"));
        auto* error = controls->findChild<QLabel*>(QStringLiteral("videoOutputFullscreenScalingStatus"));
        QCOMPARE(scaling->itemText(1), QStringLiteral("Keep 16:9 (black bars)"));
        // isHidden() is used because the page itself is not shown: isVisible() would be false for
        // the label in either case.
        QVERIFY(error->isHidden());
        // Unlike the display list, this one saves on a plain index change, so no activated()
        // signal has to be sent.
        scaling->setCurrentIndex(1);
        QSettings settings(settingsPath(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("video/programFullscreenScaling")).toString(), QStringLiteral("fit"));

        QTemporaryDir folder;
        QFile blocker(folder.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString previous = settingsPath();
        // The controls already exist when the path changes, so they have to look up the settings
        // file at the time of saving.
        qApp->setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("blocker/user.ini")));
        scaling->setCurrentIndex(0);
        QVERIFY(!error->isHidden());
        QCOMPARE(error->text(), QStringLiteral("Could not save the fullscreen aspect ratio."));
        QCOMPARE(scaling->currentIndex(), 0);  // the unwritable store reads as the default
        auto* resolution = controls->findChild<QComboBox*>(QStringLiteral("videoOutputResolutionComboBox"));
        resolution->setCurrentIndex(1);
        // The failed save puts the selection back to 1080p, so the list does not show a choice
        // that was not stored; the status label gives the reason.
        QCOMPARE(resolution->currentIndex(), 0);
        QCOMPARE(controls->findChild<QLabel*>(QStringLiteral("videoOutputResolutionStatus"))->text(),
                 QStringLiteral("Could not save the output resolution."));
        qApp->setProperty("plovis.settingsFile", previous);
    }
};

// One screen: Always on Top disabled and cleared, NextOutputDisplay refused, the list holds None
// and the one screen.
class TestViewMenuOneScreen : public QObject
{
    Q_OBJECT

    plovis::platform::SimulatedWindowStates windows;

private slots:
    // Needs the run with one screen; with three screens, the refusals tested below would not
    // occur.
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::screens().size(), 1);
        plovis::platform::setWindowStateBackend(&windows);
    }

    void cleanupTestCase() { plovis::platform::setWindowStateBackend(nullptr); }

    // With one screen the two windows cannot be apart, so a topmost state set directly on the
    // window must be cleared by the sync. NextOutputDisplay has no other screen to go to and is
    // rejected.
    void loneScreen()
    {
        Rig rig;
        rig.controller->moveProgramOutputToScreen(QGuiApplication::primaryScreen());
        windows.above.insert(rig.programHandle(), true);
        rig.controller->syncViewState();
        QVERIFY(!windows.isAbove(rig.programHandle()));
        QVERIFY(!rig.controller->alwaysOnTopAction()->isEnabled());
        QCOMPARE(rig.operations.execute(Action::NextOutputDisplay, {}).status, Status::Rejected);
        // None and the single screen.
        QCOMPARE(rig.controller->displayTargetMenuObject()->actions().size(), 2);
    }
};

// Written out instead of using QTEST_MAIN because the screen description and the platform variable
// must be in place before QApplication is constructed. The set of screens is then fixed for the
// process, so the three-screen and one-screen tests need separate runs.
int main(int argc, char** argv)
{
    // Called before anything else, so that the files made below go into the test's own folder.
    const QString home = plovis::test::isolateUserFolders();
    // An unset variable or one that is not a number reads as 0, which selects the three-screen
    // run.
    const bool oneScreen = qEnvironmentVariableIntValue("ORVANE_TEST_ONE_SCREEN") == 1;
    const QString config = QDir(home).filePath(QStringLiteral("offscreen-screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    if (oneScreen) {
        file.write(R"({"screens":[{"name":"Alpha","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    } else {
        // Sizes and positions are logical, with the screens side by side: the second starts at
        // 1920 and the third at 1920 + 2560 = 4480. The names of the last two match the simulated
        // monitors.
        file.write(R"({"screens":[)"
                   R"({"name":"Alpha","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},)"
                   R"({"name":"DP-2","x":1920,"y":0,"width":2560,"height":1440,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1.5},)"
                   R"({"name":"eDP-1","x":4480,"y":0,"width":1280,"height":800,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    }
    // Closed here so that the contents are on disk when the offscreen plugin reads the file during
    // QApplication's construction.
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // settingsPath() reads this property, so it has to be set before any test runs.
    app.setProperty("plovis.settingsFile", QDir(home).filePath(QStringLiteral("user.ini")));
    QTranslator english;
    if (!english.load(QStringLiteral(":/i18n/plovis_en.qm")))
        return 1;
    // Stays installed for the whole run, since the translator lives until main() returns; the
    // tests compare against its English texts.
    QCoreApplication::installTranslator(&english);
    QTEST_SET_MAIN_SOURCE_PATH
    if (oneScreen) {
        TestViewMenuOneScreen test;
        return QTest::qExec(&test, argc, argv);
    }
    TestViewMenuController test;
    // The number of failed tests becomes the exit code, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewmenucontroller.moc"
