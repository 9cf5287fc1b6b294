#pragma once

// The keyboard front end of the controller window. Every catalog action with a keyboard
// meaning gets a handler that requests one ControllerOperations action and a window-context
// QShortcut keyed from the stored bindings; the keys are also shown after a tab in the
// matching menu entries and in the EDIT, ON AIR, PLAY and PAUSE tooltips. Shortcuts go quiet
// while a text input has the focus; OFF AIR from the keyboard needs a second press within a
// second while a clip is ON AIR. MIDI and Stream Deck run the same handlers by id (trigger).
// Also owns the volume keys (ControllerVolumeInput).
//
// Created by the main controller after its panels and menus exist and deleted before them.
// GUI thread only.

#include <QString>

#include <memory>

class ControllerOperations;
class PlaylistShortcutView;
class ProgramShortcutView;
class QAction;
class QWidget;

namespace plovis {
class ViewMenuController;
}

class ControllerShortcuts
{
public:
    // Every pointer may be null; window is the controller window, the two actions are the File
    // menu's Add Files and Exit entries. viewMenu is accepted and not used. playlistPanel and
    // programPanel are QObjects (the playlist and ON AIR panels); the shortcuts stop using each
    // once it is gone.
    ControllerShortcuts(QWidget* window, PlaylistShortcutView* playlistPanel, ProgramShortcutView* programPanel,
                        ControllerOperations* operations, QAction* addFilesAction, QAction* exitAction,
                        plovis::ViewMenuController* viewMenu);
    ~ControllerShortcuts();
    ControllerShortcuts(const ControllerShortcuts&) = delete;
    ControllerShortcuts& operator=(const ControllerShortcuts&) = delete;

    // Reads the stored bindings again and rekeys the shortcuts, menu labels and tooltips.
    void reloadBindings();

    // Runs the handler of a catalog or fixed action id with the given source (a static text);
    // false when the id has no handler. True says nothing about the request's status.
    bool trigger(const QString& actionId, const char* source);

    class Impl;

private:
    std::unique_ptr<Impl> impl;
};
