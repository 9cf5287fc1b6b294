#include "outputwindows/widgets/viewmenucontroller.h"

#include "app/settingsstore.h"
#include "app/widgets/programwindows.h"
#include "multioutput/widgets/screendisplayname.h"
#include "operations/controlleroperations.h"
#include "outputwindows/widgets/videooutputcontrols.h"
#include "outputwindows/widgets/viewmenuextraoutputs.h"
#include "outputwindows/widgets/windowtopmost.h"
#include "settings/videooutputsettings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <QWindow>

namespace plovis {

namespace {

QMenu* addSubmenu(QMenu* parent, const char* objectName)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QLatin1String(objectName));
    parent->addMenu(menu);
    return menu;
}

QAction* addAction(QMenu* menu, const char* objectName, bool checkable)
{
    auto* action = menu->addAction(QString());
    action->setObjectName(QLatin1String(objectName));
    action->setCheckable(checkable);
    return action;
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

QString plainMenuText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

// An action may be emitting triggered() when its menu is rebuilt: it goes on the next turn.
void clearMenuLater(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        if (action->parent() == menu)
            action->deleteLater();
    }
    for (QActionGroup* group : menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly))
        group->deleteLater();
}

ViewMenuController::ViewMenuController(QMenuBar* menuBar, QWidget* programOutputWindow_, QWidget* controllerWindow_,
                                       QObject* parent)
    : QObject(parent)
    , programOutputWindow(programOutputWindow_)
    , controllerWindow(controllerWindow_)
    , displayTargetGroup(new QActionGroup(this))
    , extraOutputs(new ViewMenuExtraOutputs(hooks, controllerWindow_, [this] { raiseControllerWindow(); }, this))
{
    displayTargetGroup->setExclusive(true);
    if (!menuBar)
        return;

    viewMenu = new QMenu(menuBar);
    viewMenu->setObjectName(QStringLiteral("viewMenu"));
    menuBar->addMenu(viewMenu);
    programWindowMenu = addSubmenu(viewMenu, "programWindowMenu");
    programAlwaysOnTopAction = addAction(programWindowMenu, "programAlwaysOnTopAction", true);
    programMinimizeAction = addAction(programWindowMenu, "programMinimizeAction", false);
    programSeparator = programWindowMenu->addSeparator();
    displayTargetMenu = addSubmenu(programWindowMenu, "displayTargetMenu");
    programScalingMenu = addSubmenu(programWindowMenu, "programScalingMenu");
    controllerWindowMenu = addSubmenu(viewMenu, "controllerWindowMenu");
    controllerFullScreenAction = addAction(controllerWindowMenu, "controllerFullScreenAction", true);

    connect(programAlwaysOnTopAction, &QAction::toggled, this, &ViewMenuController::setProgramAlwaysOnTop);
    connect(programMinimizeAction, &QAction::triggered, this, &ViewMenuController::minimizeProgramOutput);
    connect(controllerFullScreenAction, &QAction::toggled, this, &ViewMenuController::setControllerFullScreen);
    connect(programWindowMenu, &QMenu::aboutToShow, this, [this] {
        rebuildFullscreenMenu();
        syncViewState();
    });
    connect(programScalingMenu, &QMenu::aboutToShow, this, &ViewMenuController::rebuildScalingMenu);
    connect(controllerWindowMenu, &QMenu::aboutToShow, this, &ViewMenuController::syncViewState);
    connect(displayTargetMenu, &QMenu::aboutToShow, this, &ViewMenuController::rebuildDisplayTargetMenu);
    const auto screensChanged = [this] {
        rebuildDisplayTargetMenu();
        syncViewState();
    };
    connect(qApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qApp, &QGuiApplication::screenRemoved, this, screensChanged);
    // A display that comes back is used on the next turn, once the toolkit has finished adding it.
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* added) {
        QMetaObject::invokeMethod(
            this, [this, guarded = QPointer<QScreen>(added)] { returnOutputToScreen(guarded); }, Qt::QueuedConnection);
    });

    for (QWidget* window : {programOutputWindow.data(), controllerWindow.data()}) {
        if (!window)
            continue;
        window->installEventFilter(this);
        window->winId();
        if (QWindow* handle = window->windowHandle())
            connect(handle, &QWindow::screenChanged, this, &ViewMenuController::followWindowScreens);
    }
    if (QScreen* screen = screenOfWidget(programOutputWindow)) {
        output1ScreenName = screen->name();
        outputScreenGeometry = connect(screen, &QScreen::geometryChanged, this, &ViewMenuController::fitOutputToItsScreen);
    }

    outputDisabledListenerId = subscribeExternalOutputDisabled([this](bool none) { setOutput1DisplayNone(none); });
    {
        const auto settings = openSettingsFile();
        setOutput1DisplayNone(readExternalOutputDisabled(*settings));
    }
    retranslate();
    rebuildDisplayTargetMenu();
    syncViewState();
}

ViewMenuController::~ViewMenuController()
{
    unsubscribeExternalOutputDisabled(outputDisabledListenerId);
}

void ViewMenuController::bindOperations(ControllerOperations* operations)
{
    if (!operations)
        return;
    using Action = ControllerOperations::Action;
    using Status = ControllerOperations::Status;
    operations->setGuard<>(Action::NextOutputDisplay, this, [this] {
        if (displayChangeBlocked && displayChangeBlocked())
            return Status::Rejected;
        if (!programOutputWindow || isOutput1Hidden() || QGuiApplication::screens().size() < 2)
            return Status::Rejected;
        return Status::Invoked;
    });
    operations->bindMember(Action::NextOutputDisplay, this, &ViewMenuController::moveOutputToNextDisplay);
}

void ViewMenuController::setHooks(ViewMenuHooks newHooks)
{
    hooks = std::move(newHooks);
}

void ViewMenuController::reloadOutputDisplaySetting()
{
    const auto settings = openSettingsFile();
    setOutput1DisplayNone(readExternalOutputDisabled(*settings));
}

void ViewMenuController::retranslate()
{
    if (!viewMenu)
        return;
    viewMenu->setTitle(qtTrId("menu.view"));
    programWindowMenu->setTitle(qtTrId("menu.view.fullscreen"));
    displayTargetMenu->setTitle(qtTrId("menu.view.fullscreen.display_target_window"));
    programScalingMenu->setTitle(qtTrId("settings.video_output.scaling"));
    controllerWindowMenu->setTitle(qtTrId("menu.view.controller"));
    programAlwaysOnTopAction->setText(qtTrId("menu.view.fullscreen.always_on_top"));
    programMinimizeAction->setText(qtTrId("menu.view.fullscreen.minimize"));
    controllerFullScreenAction->setText(qtTrId("menu.view.controller.fullscreen"));
    if (output1Menu)
        output1Menu->setTitle(qtTrId("multi_output.output_title").arg(1));
}

QWidget* ViewMenuController::createVideoOutputControls(QWidget* parent)
{
    return new VideoOutputControls(this, parent);
}

bool ViewMenuController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange
        && (watched == programOutputWindow.data() || watched == controllerWindow.data()))
        syncViewState();
    return QObject::eventFilter(watched, event);
}

bool ViewMenuController::canKeepProgramOnTop() const
{
    if (QGuiApplication::screens().size() < 2 || !programOutputWindow || isOutput1Hidden() || !controllerWindow)
        return false;
    QScreen* outputScreen = screenOfWidget(programOutputWindow);
    QScreen* controllerScreen = screenOfWidget(controllerWindow);
    return outputScreen && controllerScreen && outputScreen != controllerScreen;
}

void ViewMenuController::syncViewState()
{
    if (!canKeepProgramOnTop() && isWindowTopmost(programOutputWindow)) {
        if (setWindowTopmost(programOutputWindow, false))
            raiseControllerWindow();
    }
    if (programAlwaysOnTopAction) {
        const QSignalBlocker blocker(programAlwaysOnTopAction);
        programAlwaysOnTopAction->setChecked(isWindowTopmost(programOutputWindow));
        programAlwaysOnTopAction->setEnabled(canKeepProgramOnTop());
    }
    if (controllerFullScreenAction) {
        const QSignalBlocker blocker(controllerFullScreenAction);
        controllerFullScreenAction->setChecked(controllerWindow && controllerWindow->isFullScreen());
    }
}

void ViewMenuController::setProgramAlwaysOnTop(bool on)
{
    if (!setWindowTopmost(programOutputWindow, on && canKeepProgramOnTop()))
        qWarning("Could not change the ON AIR window always-on-top state.");
    syncViewState();
}

void ViewMenuController::minimizeProgramOutput()
{
    if (programOutputWindow && !isOutput1Hidden())
        programOutputWindow->showMinimized();
}

void ViewMenuController::setControllerFullScreen(bool on)
{
    if (!controllerWindow)
        return;
    if (on)
        controllerWindow->showFullScreen();
    else
        controllerWindow->showNormal();
}

void ViewMenuController::raiseControllerWindow()
{
    if (!controllerWindow || !controllerWindow->isVisible())
        return;
    controllerWindow->raise();
    QWidget* active = QApplication::activeModalWidget();
    if (!active)
        active = controllerWindow;
    active->raise();
    active->activateWindow();
}

bool ViewMenuController::isOutput1Shown() const
{
    return programOutputWindow && !isOutput1Hidden() && programOutputWindow->isVisible()
        && !programOutputWindow->isMinimized();
}

void ViewMenuController::followWindowScreens()
{
    QObject::disconnect(outputScreenGeometry);
    QScreen* outputScreen = screenOfWidget(programOutputWindow);
    if (outputScreen)
        outputScreenGeometry =
            connect(outputScreen, &QScreen::geometryChanged, this, &ViewMenuController::fitOutputToItsScreen);
    // Output 1's display went away (a cable pulled): the system has put the window on another
    // display, where it would cover the controller or another picture. It waits, hidden, for its
    // own display: raising the controller is not enough, as window managers keep an undecorated
    // window the size of a monitor above others. The hide waits for the toolkit to finish moving
    // its windows.
    if (outputScreen && isOutput1Shown() && !output1ScreenName.isEmpty() && outputScreen->name() != output1ScreenName
        && !screenNamed(output1ScreenName)) {
        QMetaObject::invokeMethod(this, &ViewMenuController::hideOutputUntilItsScreenReturns, Qt::QueuedConnection);
    }
    syncViewState();
}

void ViewMenuController::hideOutputUntilItsScreenReturns()
{
    if (!isOutput1Shown() || output1ScreenName.isEmpty() || screenNamed(output1ScreenName))
        return;
    outputAwaitsItsScreen = true;
    if (isWindowTopmost(programOutputWindow))
        setWindowTopmost(programOutputWindow, false);
    qInfo("VIDEO OUTPUT output1 display disconnected; the window waits for it");
    programOutputWindow->hide();
    syncViewState();
}

// A new mode of output 1's display (another resolution, or a projector that came back with
// another one): the window covers the display again, as a move onto it would place it.
void ViewMenuController::fitOutputToItsScreen()
{
    QScreen* screen = screenOfWidget(programOutputWindow);
    if (!screen || !isOutput1Shown() || screen->name() != output1ScreenName)
        return;
    if (programOutputWindow->geometry() != screen->geometry())
        placeOnScreen(screen);
}

// Output 1's display is back: the window returns onto it.
void ViewMenuController::returnOutputToScreen(QScreen* added)
{
    if (!added || !outputAwaitsItsScreen || !programOutputWindow || isOutput1Hidden()
        || added->name() != output1ScreenName)
        return;
    qInfo("VIDEO OUTPUT output1 display connected again");
    moveProgramOutputToScreen(added);
}

// The frameless window covers the screen without entering the full-screen state.
void ViewMenuController::placeOnScreen(QScreen* screen)
{
    const QRect geometry = screen->geometry();
    programOutputWindow->winId();
    if (QWindow* handle = programOutputWindow->windowHandle()) {
        handle->setScreen(screen);
        handle->setGeometry(geometry);
    }
    programOutputWindow->setGeometry(geometry);
}

void ViewMenuController::moveProgramOutputToScreen(QScreen* screen)
{
    if (!programOutputWindow || !screen || isOutput1Hidden())
        return;
    const bool ontoController = screen == screenOfWidget(controllerWindow);
    if (ontoController && isWindowTopmost(programOutputWindow) && !setWindowTopmost(programOutputWindow, false)) {
        qWarning("Could not safely move the ON AIR window onto the Controller display.");
        return;
    }
    if (programOutputWindow->isMinimized())
        programOutputWindow->showNormal();
    output1ScreenName = screen->name();
    outputAwaitsItsScreen = false;
    const QPointer<QScreen> target(screen);
    placeOnScreen(screen);
    programOutputWindow->show();
    if (target && programOutputWindow)
        placeOnScreen(target);
    if (programOutputWindow)
        programOutputWindow->raise();
    syncViewState();
    if (ontoController)
        raiseControllerWindow();
}

void ViewMenuController::moveOutputToNextDisplay()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!programOutputWindow || isOutput1Hidden() || screens.size() < 2)
        return;
    const qsizetype index = screens.indexOf(screenOfWidget(programOutputWindow));
    moveProgramOutputToScreen(screens.at((index + 1) % screens.size()));
}

void ViewMenuController::setOutput1DisplayNone(bool none)
{
    if (none == output1DisplayNone)
        return;
    const bool wasHidden = isOutput1Hidden();
    output1DisplayNone = none;
    qInfo("VIDEO OUTPUT output1 display= %s", none ? "none" : "screen");
    if (wasHidden != isOutput1Hidden())
        setProgramOutputHidden(isOutput1Hidden());
    rebuildDisplayTargetMenu();
    syncViewState();
}

void ViewMenuController::setOutputsSuppressed(bool suppressed)
{
    if (suppressed == outputsSuppressed)
        return;
    const bool wasHidden = isOutput1Hidden();
    outputsSuppressed = suppressed;
    if (programWindowMenu)
        programWindowMenu->menuAction()->setEnabled(!suppressed);
    if (wasHidden != isOutput1Hidden())
        setProgramOutputHidden(isOutput1Hidden());
    syncViewState();
}

void ViewMenuController::setProgramOutputHidden(bool hidden)
{
    if (hidden) {
        if (!programOutputWindow)
            return;
        static constexpr char kShowLater[] = "orvaneShowWhenOutputEnabled";
        showWhenOutputEnabled = programOutputWindow->isVisible() || programOutputWindow->property(kShowLater).toBool();
        programOutputWindow->setProperty(kShowLater, QVariant());
        restoreMinimized = programOutputWindow->isMinimized();
        restoreTopmost = isWindowTopmost(programOutputWindow);
        if (restoreTopmost)
            setWindowTopmost(programOutputWindow, false);
        programOutputWindow->hide();
        return;
    }
    if (programOutputWindow && showWhenOutputEnabled) {
        if (restoreMinimized) {
            programOutputWindow->showMinimized();
        } else {
            programOutputWindow->show();
            programOutputWindow->raise();
            if (restoreTopmost)
                setProgramAlwaysOnTop(true);
            if (screenOfWidget(programOutputWindow) == screenOfWidget(controllerWindow))
                raiseControllerWindow();
        }
    }
    if (outputAwaitsItsScreen)
        returnOutputToScreen(screenNamed(output1ScreenName));
    syncViewState();
}

void ViewMenuController::saveOutput1Display(QScreen* screen)
{
    const QPointer<QScreen> target(screen);
    bool stored = false;
    {
        const auto settings = openSettingsFile();
        stored = saveExternalOutputDisabled(*settings, screen == nullptr);
    }
    if (!stored) {
        qWarning("Could not save the output 1 display.");
        return;
    }
    if (target)
        moveProgramOutputToScreen(target);
}

void ViewMenuController::rebuildDisplayTargetMenu()
{
    if (!displayTargetMenu)
        return;
    for (QAction* action : displayTargetGroup->actions())
        displayTargetGroup->removeAction(action);
    clearMenuLater(displayTargetMenu);
    const QList<QScreen*> screens = QGuiApplication::screens();
    displayTargetMenu->setEnabled(!screens.isEmpty());
    QScreen* current = output1DisplayNone ? nullptr : screenOfWidget(programOutputWindow);

    QAction* none = addAction(displayTargetMenu, "displayTargetNoneAction", true);
    none->setText(qtTrId("settings.video_output.display_none"));
    none->setChecked(output1DisplayNone);
    displayTargetGroup->addAction(none);
    connect(none, &QAction::triggered, this, [this] { saveOutput1Display(nullptr); });
    for (QScreen* screen : screens) {
        QAction* action = addAction(displayTargetMenu, "displayTargetAction", true);
        action->setText(plainMenuText(displayName(screen)));
        action->setChecked(screen == current);
        displayTargetGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, guarded = QPointer<QScreen>(screen)] {
            if (guarded)
                saveOutput1Display(guarded);
        });
    }
}

void ViewMenuController::rebuildScalingMenu()
{
    if (!programScalingMenu)
        return;
    clearMenuLater(programScalingMenu);
    ProgramFullscreenScaling stored = ProgramFullscreenScaling::Stretch;
    {
        const auto settings = openSettingsFile();
        stored = readProgramFullscreenScaling(*settings);
    }
    auto* group = new QActionGroup(programScalingMenu);
    group->setExclusive(true);
    const std::pair<const char*, ProgramFullscreenScaling> items[] = {
        {"programScalingStretchAction", ProgramFullscreenScaling::Stretch},
        {"programScalingFitAction", ProgramFullscreenScaling::Fit}};
    for (const auto& [objectName, mode] : items) {
        QAction* action = addAction(programScalingMenu, objectName, true);
        action->setText(qtTrId(mode == ProgramFullscreenScaling::Fit ? "settings.video_output.scaling_fit"
                                                                     : "settings.video_output.scaling_stretch"));
        action->setChecked(mode == stored);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [mode] {
            const auto settings = openSettingsFile();
            if (!saveProgramFullscreenScaling(*settings, mode))
                qWarning("Could not save the fullscreen aspect ratio.");
        });
    }
}

void ViewMenuController::rebuildFullscreenMenu()
{
    if (!programWindowMenu || !displayTargetMenu || !programScalingMenu)
        return;
    const bool multiOutput = hooks.multiOutputActive && hooks.multiOutputActive();
    const QList<QAction*> output1Items = {programAlwaysOnTopAction, programMinimizeAction, programSeparator,
                                          displayTargetMenu->menuAction(), programScalingMenu->menuAction()};
    for (QAction* item : output1Items) {
        programWindowMenu->removeAction(item);
        if (output1Menu)
            output1Menu->removeAction(item);
    }
    extraOutputs->removeMenus(programWindowMenu);
    if (output1Menu)
        programWindowMenu->removeAction(output1Menu->menuAction());

    if (multiOutput) {
        if (!output1Menu) {
            output1Menu = new QMenu(programWindowMenu);
            output1Menu->setObjectName(QStringLiteral("fullscreenOutput1Menu"));
        }
        output1Menu->setTitle(qtTrId("multi_output.output_title").arg(1));
        programWindowMenu->addMenu(output1Menu);
        output1Menu->addActions(output1Items);
        extraOutputs->addMenus(programWindowMenu);
    } else {
        programWindowMenu->addActions(output1Items);
    }
    rebuildScalingMenu();
}

void ViewMenuController::fillExtraOutputMenu(QMenu* menu, int index)
{
    extraOutputs->fillMenu(menu, index);
}

} // namespace plovis
