#pragma once

// The controller's macro side: the one macro runner of the program with its clocks (the playlist
// panel's network clock while it exists, else system time; the runner's own monotonic timer),
// the playout controller's answers relayed to it by the macro bindings, the macro status bar
// "macroStatusBar" with its stop button, and the refusal of playlist restores while a macro
// runs. Nothing here starts a macro: only the macro editor does. Owned by MainController::Impl.
// GUI thread only.

#include "macros/macrorunner.h"

#include <QObject>
#include <QPointer>

class MacroBindings;
class ControllerOperations;
class PlaylistModel;
class PlaylistPanel;
class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;
class UserInfoCenter;

namespace plovis {
class UiLanguageManager;
}

class MacroControl : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        QPointer<QWidget> controllerWindow;
        PlaylistModel* model = nullptr;             // required
        ControllerOperations* operations = nullptr; // required
        UserInfoCenter* userInfoCenter = nullptr;
        QPointer<PlaylistPanel> playlistPanel;
        MacroBindings* bindings = nullptr;          // the relays of the playout controller's answers
        plovis::UiLanguageManager* languageManager = nullptr;
        // Tests: clocks that stand in for the program's own; the program leaves both empty.
        MacroClockHooks clockHooks;
    };

    // The runner is created with `runnerParent` as its parent, so it lives as long as that.
    MacroControl(Services services, QObject* runnerParent, QObject* parent = nullptr);

    MacroRunner* runner() const { return runner_; }
    PlaylistModel* model() const { return services_.model; }
    ControllerOperations* operations() const { return services_.operations; }
    // Test seam: the controller's macro side while one exists (the process tests' driver starts a
    // macro through it, as the macro editor will).
    static MacroControl* currentForTests();

    // The bar with its label and stop button, added to `layout`; hidden while no macro is active.
    void buildMacroStatusBar(QBoxLayout* layout);
    void updateMacroStatusBar();
    // True, after a "MACRO" warning, while a macro is active.
    bool refuseWhileMacroRuns();
    // Stops the runner; safe to repeat (shutdown, teardown, destruction).
    void stopMacros();

private:
    bool japanese() const;
    void onStateChanged();

    Services services_;
    MacroRunner* runner_ = nullptr;
    QPointer<QWidget> macroStatusBar;
    QPointer<QLabel> macroStatusLabel;
    QPointer<QPushButton> macroStopButton;
};
