#include "controller/maincontrollerroot.h"

#include "controller/maincontroller.h"

MainControllerRoot::MainControllerRoot(const StartupWindows& windows)
    : controller(std::make_unique<MainController>(windows.programWindow, windows.controllerWindow,
                                                  windows.programOutput4k, windows.languageManager))
{
}

MainControllerRoot::~MainControllerRoot() = default;

bool MainControllerRoot::isProgramBackendStarted() const
{
    return controller->isProgramBackendStarted();
}

std::unique_ptr<StartupRoot> MainControllerRoot::compose(const StartupWindows& windows)
{
    return std::make_unique<MainControllerRoot>(windows);
}
