#pragma once

// The Edit menu of the controller window's menu bar: nine entries, each a request through
// ControllerOperations with the source "Menu". Object names are "editMenu" + the action
// catalogue ID (the keyboard shortcuts find them by it and show their keys behind a tab); the
// text ID sits in the property "editTextId", so a language change sets the text again. The four
// End Mode entries carry their mode in "editEndMode" and, with Toggle Fade Out, are checked
// from the EDIT clip's effective settings each time the menu is about to show.
//
// Owned by MainController::Impl; the menu and entries are children of the menu bar. GUI thread.

#include "playlist/playlisttypes.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <optional>

class ControllerOperations;
class QAction;
class QMenu;
class QMenuBar;

class EditMenus : public QObject
{
public:
    struct Services
    {
        QPointer<QMenuBar> menuBar;
        ControllerOperations* operations = nullptr;
        // The EDIT clip's stored settings with the staged changes merged; empty without a clip.
        std::function<std::optional<PlaylistItemSettings>()> effectiveSettings;
    };

    explicit EditMenus(Services services);
    ~EditMenus() override;

    void buildEditMenu();
    // The check marks from the effective settings (run as the menu is about to show).
    void refreshEditMenuChecks();
    void retranslate();

    QMenu* editMenu() const { return editMenu_; }

private:
    QAction* addEditMenuAction(const char* id, int action, const QVariantList& arguments);
    QAction* addEditEndModeAction(const char* id, PlaylistEndMode mode);

    Services services;
    QPointer<QMenu> editMenu_;
};
