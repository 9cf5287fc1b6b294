#pragma once

// MainControllerRoot: the composition root as start-up runs it, a StartupRoot over the one
// MainController. main (and the start-up and process-test drivers) hand compose to
// runApplication, which calls it once both top-level windows exist and destroys the root after
// the event loop. GUI thread only.

#include "app/startup/startup.h"

#include <memory>

class MainController;

class MainControllerRoot final : public StartupRoot
{
public:
    explicit MainControllerRoot(const StartupWindows& windows);
    ~MainControllerRoot() override;
    MainControllerRoot(const MainControllerRoot&) = delete;
    MainControllerRoot& operator=(const MainControllerRoot&) = delete;

    bool isProgramBackendStarted() const override;

    // The composer for runApplication.
    static std::unique_ptr<StartupRoot> compose(const StartupWindows& windows);

private:
    std::unique_ptr<MainController> controller;
};
