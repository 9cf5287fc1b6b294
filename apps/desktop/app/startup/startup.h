#pragma once

// The whole start-up, event loop and teardown of the controller program; returns the exit code.
// Constructs the application object itself, so it is called once per process from main.
// Start-up does not know the composition root: compose builds it once both top-level windows
// exist (main passes the controller room's composeMainController), and start-up destroys it
// after the event loop, before the program window.

#include <functional>
#include <memory>

class QWidget;
namespace plovis {
class UiLanguageManager;
}

// The composition root as start-up sees it.
class StartupRoot
{
public:
    virtual ~StartupRoot() = default;
    // False when the program video engine did not start: start-up hides the program window.
    virtual bool isProgramBackendStarted() const = 0;
};

// What start-up hands the composition root; the windows and the language manager stay owned by
// start-up and outlive the root.
struct StartupWindows
{
    QWidget* programWindow = nullptr;
    QWidget* controllerWindow = nullptr;
    bool programOutput4k = false;
    plovis::UiLanguageManager* languageManager = nullptr;
};

using StartupComposer = std::function<std::unique_ptr<StartupRoot>(const StartupWindows& windows)>;

int runApplication(int& argc, char** argv, const StartupComposer& compose);
