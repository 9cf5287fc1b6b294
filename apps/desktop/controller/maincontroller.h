#pragma once

#include <QtGlobal>

#include <memory>

class PlaylistModel;
class QWidget;
namespace plovis {
class UiLanguageManager;
}

// The controller's composition root. Created by start-up after both top-level windows exist;
// the windows and the language manager stay owned by the caller and must outlive it.
// GUI thread only.
class MainController
{
public:
    MainController(QWidget* programVideoWindow, QWidget* controllerWindow, bool programOutput4k,
                   plovis::UiLanguageManager* languageManager);
    ~MainController();
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    // True once a program playout controller exists and its deck backend started.
    bool isProgramBackendStarted() const;

    // The one playlist model of the program (tests and diagnostics read it; never null).
    PlaylistModel* playlistModel() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};
