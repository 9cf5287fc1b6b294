#pragma once

// The File and Help menus of the controller window's menu bar. Every title and fixed entry
// text comes from a text ID and is set again by retranslateMenus on a language change. Project
// entries call the project session and the launcher directly; Add File, Settings and Exit are
// requests through ControllerOperations with the source "Menu", so keys, panels, MIDI and the
// Stream Deck reach the same handlers. Entries of subsystems this build does not have report
// that they are unavailable and change nothing.
//
// Created by MainController::Impl with the menu bar; the menus and entries are children of the
// menu bar and die with the controller window. GUI thread only.

#include <QObject>
#include <QPointer>

#include <functional>

class BackgroundIoQueue;
class ControllerOperations;
class ProjectSession;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class StartupProjectChoice;
class UserInfoCenter;

namespace plovis {
class AboutWindow;
class UiLanguageManager;
} // namespace plovis

class ControllerMenus : public QObject
{
public:
    struct Services
    {
        QPointer<QMenuBar> menuBar;
        QPointer<QWidget> controllerWindow;
        ControllerOperations* operations = nullptr;
        UserInfoCenter* userInfoCenter = nullptr;
        ProjectSession* projects = nullptr;
        StartupProjectChoice* launcher = nullptr;
        plovis::UiLanguageManager* languageManager = nullptr;
        BackgroundIoQueue* ioQueue = nullptr;
        std::function<void()> updateWindowTitle;
        // Export Playlist and Import Playlist; empty: reported as unavailable.
        std::function<void()> exportPlaylist;
        std::function<void()> importPlaylist;
        // Export Settings and Import Settings; empty: reported as unavailable.
        std::function<void()> exportSettings;
        std::function<void()> importSettings;
    };

    explicit ControllerMenus(Services services);
    ~ControllerMenus() override;

    // The File menu and its entries (first in the bar).
    void buildFileMenu();
    // The Help menu with the log viewer, the manual and About (last in the bar).
    void buildHelpMenu();
    void retranslateMenus();

    void openUserManual();
    void showAboutWindow();

    QAction* addFileAction() const { return addFileAction_; }
    QAction* exitAction() const { return exitAction_; }
    QAction* settingsEntry() const { return settingsAction; }
    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* helpMenu() const { return helpMenu_; }

private:
    QAction* addEntry(const char* objectName, const std::function<void()>& effect);
    // An entry that runs that service, or reports itself unavailable while the service is empty.
    QAction* addServiceEntry(const char* objectName, std::function<void()> Services::*request);
    void requestFromMenu(int action);
    void reportUnavailable(QAction* entry);

    Services services;
    QPointer<QMenu> fileMenu_;
    QPointer<QAction> newProjectAction, openProjectAction, saveProjectAction, saveProjectAsAction,
        projectFolderAction;
    QPointer<QMenu> helpMenu_;
    QPointer<QAction> manualAction, aboutAction;
    QPointer<plovis::AboutWindow> aboutWindow;
    QPointer<QAction> addFileAction_, exportPlaylistAction, importPlaylistAction, restorePreviousSessionAction,
        settingsAction, exportSettingsAction, importSettingsAction, exitAction_;
};
