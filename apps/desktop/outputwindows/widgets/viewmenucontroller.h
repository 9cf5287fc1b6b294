#pragma once

// The View menu of the controller window and what it does to the two top-level windows: where
// the ON AIR program output window (output 1) is shown, keeping it on top, minimising it, its
// aspect ratio, hiding it for "None" or while all outputs are suppressed, and full screen for
// the controller window. In the multi-output mode the Fullscreen submenu also reaches the extra
// output decks through ViewMenuHooks. Binds NextOutputDisplay and writes the "video/" output keys.
//
// Created by the main controller after its other menus, parented to it; the windows and the
// menu bar outlive it (guarded pointers). GUI thread only.

#include "outputwindows/widgets/viewmenuhooks.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class ControllerOperations;
class QActionGroup;
class QMenuBar;
class QScreen;

namespace plovis {

// Removes every action of the menu and deletes the menu's own ones (and its action groups) on
// the next event-loop turn.
void clearMenuLater(QMenu* menu);
// Plain text (a monitor's name from its EDID) as a menu item text: "&" doubled, no mnemonic.
QString plainMenuText(QString text);

class ViewMenuExtraOutputs;

class ViewMenuController : public QObject
{
    Q_OBJECT

public:
    // Without a menu bar nothing is built, watched or subscribed.
    ViewMenuController(QMenuBar* menuBar, QWidget* programOutputWindow, QWidget* controllerWindow,
                       QObject* parent = nullptr);
    ~ViewMenuController() override;

    // Binds NextOutputDisplay (guard, argument check and handler) with this object as context.
    void bindOperations(ControllerOperations* operations);
    void setHooks(ViewMenuHooks hooks);
    // While suppressed (an audio-only project) output 1 is hidden and the Fullscreen menu disabled.
    void setOutputsSuppressed(bool suppressed);
    // Applies "video/externalOutputDisabled" as stored now (after a settings import).
    void reloadOutputDisplaySetting();
    void retranslate();
    // The video output controls of the settings dialog; the widget belongs to parent.
    QWidget* createVideoOutputControls(QWidget* parent);

    // The operations the menus and the video output controls share.
    void setOutput1DisplayNone(bool none);
    void saveOutput1Display(QScreen* screen);  // null: None
    void moveProgramOutputToScreen(QScreen* screen);
    void moveOutputToNextDisplay();
    void setProgramAlwaysOnTop(bool on);
    void minimizeProgramOutput();
    void setControllerFullScreen(bool on);
    void raiseControllerWindow();
    bool canKeepProgramOnTop() const;
    void syncViewState();
    void setProgramOutputHidden(bool hidden);
    void rebuildDisplayTargetMenu();
    void rebuildScalingMenu();
    void rebuildFullscreenMenu();
    // One extra output deck's submenu (ViewMenuExtraOutputs).
    void fillExtraOutputMenu(QMenu* menu, int index);

    bool outputsAreSuppressed() const { return outputsSuppressed; }
    bool isOutput1DisplayNone() const { return output1DisplayNone; }
    QWidget* programWindow() const { return programOutputWindow; }
    QWidget* controllerWindowWidget() const { return controllerWindow; }

    // Asked before NextOutputDisplay moves the window; true refuses (it reports why itself).
    std::function<bool()> displayChangeBlocked;

    // The View menu's items, for the video output controls (their texts) and tests.
    QMenu* viewMenuObject() const { return viewMenu; }
    QMenu* fullscreenMenu() const { return programWindowMenu; }
    QMenu* controllerMenu() const { return controllerWindowMenu; }
    QMenu* displayTargetMenuObject() const { return displayTargetMenu; }
    QMenu* scalingMenu() const { return programScalingMenu; }
    QAction* alwaysOnTopAction() const { return programAlwaysOnTopAction; }
    QAction* minimizeAction() const { return programMinimizeAction; }
    QAction* controllerFullScreenActionObject() const { return controllerFullScreenAction; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isOutput1Hidden() const { return outputsSuppressed || output1DisplayNone; }
    bool isOutput1Shown() const;
    void placeOnScreen(QScreen* screen);
    // Output 1 keeps the display it was placed on when displays come, go or change their mode.
    void followWindowScreens();
    void hideOutputUntilItsScreenReturns();
    void fitOutputToItsScreen();
    void returnOutputToScreen(QScreen* added);

    QPointer<QWidget> programOutputWindow;
    QPointer<QWidget> controllerWindow;
    QPointer<QMenu> viewMenu;
    QPointer<QMenu> programWindowMenu;
    QPointer<QMenu> displayTargetMenu;
    QPointer<QMenu> controllerWindowMenu;
    QPointer<QAction> programAlwaysOnTopAction;
    QPointer<QAction> programMinimizeAction;
    QPointer<QAction> controllerFullScreenAction;
    QPointer<QMenu> programScalingMenu;
    QPointer<QMenu> output1Menu;
    QPointer<QAction> programSeparator;
    ViewMenuHooks hooks;
    bool outputsSuppressed = false;
    bool output1DisplayNone = false;
    int outputDisabledListenerId = 0;
    bool showWhenOutputEnabled = false;
    bool restoreMinimized = false;
    bool restoreTopmost = false;
    QActionGroup* displayTargetGroup = nullptr;
    QString output1ScreenName;  // the display output 1 was last placed on
    bool outputAwaitsItsScreen = false;  // hidden because that display went away
    QMetaObject::Connection outputScreenGeometry;
    ViewMenuExtraOutputs* extraOutputs = nullptr;
};

} // namespace plovis
