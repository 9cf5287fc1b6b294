#pragma once

// The start-up project choice and the project launcher. 400 ms after the controller is built,
// the content to start with is decided once: the project named with "--open-project" (the
// application property "orvaneStartupProject"), else the project list. A missing file counts as
// no project. The same launcher serves File > Open Project… at any later time. With the sync
// link on, the choice waits up to 3000 ms for the other PC's role and takes the leader's project
// when this PC follows; the decision releases the project-send hold. Without a sync runtime, or
// with the link disabled, sync counts as off.
//
// Created by MainController::Impl after the project session, which outlives it. GUI thread.

#include <QObject>
#include <QPointer>

#include <functional>

class ProjectSession;
class QElapsedTimer;
class QWidget;

class StartupProjectChoice : public QObject
{
public:
    struct Services
    {
        QPointer<QWidget> controllerWindow;
        ProjectSession* projects = nullptr;
        std::function<bool()> shutdownStarted;
    };

    explicit StartupProjectChoice(Services services);
    ~StartupProjectChoice() override;

    // Queues the start-up decision for 400 ms from now (once, from the constructor's step).
    void scheduleStartupDecision();
    void decideStartupProject(const QElapsedTimer& sinceFirstAttempt);
    // atStartup: shown by the start-up rule rather than by File > Open Project….
    void showProjectLauncher(bool atStartup);

private:
    bool isShuttingDown() const { return services.shutdownStarted && services.shutdownStarted(); }

    Services services;
    bool notRegularReported = false;
};
