/*
 * Decides which content a session starts with and runs the project launcher dialog. A single-shot
 * timer leads to decideStartupProject, which gathers the inputs for chooseProjectStartupMode and
 * either queues itself again while the other PC's role is open or acts once on the answer. Each
 * final branch releases the project-send hold or hands a restore number to the session. The
 * launcher also serves later requests; its start-up flag skips the sync, unsaved-project and ON
 * AIR checks.
 */
#include "controller/startupprojectchoice.h"

#include "controller/controllerlog.h"
#include "controller/projectsession.h"

#include "app/projectfolders.h"
#include "app/widgets/projectlauncherdialog.h"
#include "platform/files/regularfiles.h"
#include "hostservices/widgets/powerresumemonitor.h"
#include "sync/runtime/syncruntime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

constexpr int kStartupDecisionDelayMs = 400;
constexpr qint64 kPeerWaitLimitMs = 3000;

bool namesExistingFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString startupProjectPath()
{
    return QCoreApplication::instance()
        ? QCoreApplication::instance()->property("orvaneStartupProject").toString()
        : QString();
}

} // namespace

StartupProjectChoice::StartupProjectChoice(Services services)
    : services(std::move(services))
{
}

StartupProjectChoice::~StartupProjectChoice() = default;

void StartupProjectChoice::scheduleStartupDecision()
{
    // With this as context object, the pending call is dropped if the object dies first. The
    // elapsed timer starts only after the display-scale check, so time spent in that dialog does
    // not use up the wait for the peer.
    QTimer::singleShot(kStartupDecisionDelayMs, this, [this] {
        // The display-scale check first: the choice waits until its dialog is closed.
        plovis::showDisplayScaleRecommendation(services.controllerWindow);
        QElapsedTimer sinceFirstAttempt;
        sinceFirstAttempt.start();
        decideStartupProject(sinceFirstAttempt);
    });
}

void StartupProjectChoice::decideStartupProject(const QElapsedTimer& sinceFirstAttempt)
{
    if (isShuttingDown() || !services.projects)
        return;
    const QString givenProject = startupProjectPath();
    const QString lastProject = lastProjectPath();
    ProjectStartupInputs inputs;
    // This method runs again every 100 ms while it waits. The exchange in the next condition
    // stands last, so the flag is set only when a report is really made, and the operator gets it
    // once.
    inputs.givenProjectExists = namesExistingFile(givenProject);
    // A FIFO or a device is never opened; the operator learns why before the choice that follows.
    if (!givenProject.isEmpty() && !inputs.givenProjectExists && !plovis::platform::isMissingPath(givenProject)
        && !std::exchange(notRegularReported, true))
        services.projects->reportNotRegularProject(givenProject);
    plovis::sync::SyncRuntime* sync = services.projects->syncRuntime();
    // Without a sync runtime (or with the link disabled) sync counts as off.
    inputs.syncEnabled = sync && sync->isEnabled();
    // Starting values for a session without a sync runtime: the peer counts as decided and not
    // leading, so there is no role to wait for.
    inputs.peerDecided = true;
    inputs.peerLeads = false;
    if (sync)
        sync->startupRole(&inputs.peerDecided, &inputs.peerLeads);
    inputs.elapsedMs = sinceFirstAttempt.elapsed();
    inputs.waitLimitMs = kPeerWaitLimitMs;
    inputs.lastProjectExists = namesExistingFile(lastProject);
    const ProjectStartupMode mode = chooseProjectStartupMode(inputs);

    if (mode == ProjectStartupMode::WaitForPeer) {
        // The copy keeps the first attempt's start, so elapsedMs grows from pass to pass (about 0,
        // 100, 200 ms) towards the limit of 3000. It is captured by value because the referenced
        // timer is gone when the next pass runs.
        QElapsedTimer timer = sinceFirstAttempt;
        QTimer::singleShot(100, this, [this, timer] { decideStartupProject(timer); });
        return;
    }
    if (inputs.syncEnabled) {
        qCInfo(lcController).noquote() << "SYNC startup:" << projectStartupModeName(int(mode)) << "after"
                                       << inputs.elapsedMs << "ms (peer decided:"
                                       << (inputs.peerDecided ? "true" : "false")
                                       << "peer leads:" << (inputs.peerLeads ? "true" : "false") << ")";
    }
    switch (mode) {
    case ProjectStartupMode::WaitForPeer:
        return;
    case ProjectStartupMode::OpenGivenProject:
    case ProjectStartupMode::OpenLastProject: {
        // The counter shows whether openProject requested a restore. With 4 before and 4 after
        // there is none to follow, so the hold is released here; with 5 after, the session is
        // given 5 and the hold is left to it.
        const quint64 before = services.projects->restoreRequestCounter();
        services.projects->openProject(mode == ProjectStartupMode::OpenGivenProject ? givenProject : lastProject);
        const quint64 after = services.projects->restoreRequestCounter();
        if (after == before)
            services.projects->releaseProjectSendHold();
        else
            services.projects->setStartupRestoreSequence(after);
        return;
    }
    case ProjectStartupMode::TakeLeaderProject:
        // The leader's project arrives over the sync link.
        services.projects->releaseProjectSendHold();
        return;
    case ProjectStartupMode::ShowProjectList:
        // Released before the dialog opens: exec returns only when the operator has answered, and
        // the hold would last as long.
        services.projects->releaseProjectSendHold();
        showProjectLauncher(true);
        return;
    }
}

void StartupProjectChoice::showProjectLauncher(bool atStartup)
{
    if (isShuttingDown() || !services.controllerWindow || !services.projects)
        return;
    // The sync refusal is asked first, so the operator is not questioned about unsaved work for a
    // change that is refused anyway.
    if (!atStartup
        && (services.projects->syncRefusesProjectChange() || !services.projects->confirmUnsavedProject()))
        return;
    // On the heap and guarded: the window (its parent) may be closed while the dialog runs its
    // own event loop, and would then delete it.
    QPointer<plovis::ProjectLauncherDialog> dialog = new plovis::ProjectLauncherDialog(services.controllerWindow, atStartup);
    dialog->exec();
    if (!dialog)
        return;
    // The answers are copied out before the dialog is deleted. Shutdown is checked again
    // afterwards because it may have begun inside the dialog's event loop.
    const int choice = dialog->choice();
    const QString path = dialog->projectPath();
    const QString name = dialog->requestedName();
    const bool audioOnly = dialog->requestedAudioOnly();
    delete dialog.data();
    if (isShuttingDown())
        return;
    switch (choice) {
    case plovis::ProjectLauncherDialog::OpenProject:
        services.projects->openProject(path);
        break;
    case plovis::ProjectLauncherDialog::NewProject:
        if (atStartup || !services.projects->refuseNewProjectWhileOnAir())
            services.projects->createProjectFile(name, audioOnly);
        break;
    default:
        break;
    }
}
