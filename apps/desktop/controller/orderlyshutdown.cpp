#include "controller/orderlyshutdown.h"

#include "controller/controllerlog.h"
#include "controller/shutdowndeadline.h"

#include "app/applog.h"
#include "app/backgroundioqueue.h"
#include "app/widgets/dialogstylesheet.h"
#include "media/mediathumbnailer.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QScopeGuard>
#include <QWidget>

#include <utility>

namespace {

constexpr int kShutdownPollIntervalMs = 25;

std::function<bool()>& extraIdleCheck()
{
    static std::function<bool()> check;
    return check;
}

} // namespace

void setShutdownIdleCheckForTests(std::function<bool()> isIdle)
{
    extraIdleCheck() = std::move(isIdle);
}

OrderlyShutdown::OrderlyShutdown(Services services)
    : services(std::move(services))
{
}

OrderlyShutdown::~OrderlyShutdown() = default;

bool OrderlyShutdown::confirmQuitWhileOnAir()
{
    QMessageBox box(QMessageBox::Warning, qtTrId("quit.on_air.title"), qtTrId("quit.on_air.question"),
                    QMessageBox::Yes | QMessageBox::No, services.controllerWindow);
    box.setTextFormat(Qt::PlainText);
    const QString detail = qtTrId("quit.on_air.detail");
    if (!detail.isEmpty())
        box.setInformativeText(detail);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    applyDialogStyleSheet(&box);
    return box.exec() == QMessageBox::Yes;
}

bool OrderlyShutdown::confirmClose()
{
    if (shutdownStarted || shutdownComplete)
        return true;
    closePending = true;
    const auto clearPending = qScopeGuard([this] { closePending = false; });
    if (services.playlistModel && services.playlistModel->onAirItemId() != 0 && !confirmQuitWhileOnAir())
        return false;
    return !services.confirmUnsavedProject || services.confirmUnsavedProject();
}

bool OrderlyShutdown::handleClose(QCloseEvent* event)
{
    if (closePending) {
        // A second close while the questions are open: the first one decides.
        event->ignore();
        return true;
    }
    if (shutdownComplete)
        return false;
    event->ignore();
    if (confirmClose())
        beginShutdown();
    return true;
}

void OrderlyShutdown::beginShutdown()
{
    if (shutdownStarted)
        return;
    startShutdownDeadline(kShutdownDeadlineMs);
    shutdownStarted = true;
    qCInfo(lcController, "SHUTDOWN begin");
    if (stopSync)
        stopSync();
    if (stopMidi)
        stopMidi();
    if (stopStreamDeck)
        stopStreamDeck();
    if (stopMacros)
        stopMacros();
    if (services.shutdownAudioOutputs)
        services.shutdownAudioOutputs();
    if (services.abandonPendingRestore)
        services.abandonPendingRestore();
    if (services.operations)
        services.operations->setEnabled(false);
    if (services.controllerWindow)
        services.controllerWindow->setEnabled(false);
    if (services.shutdownImports)
        services.shutdownImports();
    if (services.playlistModel)
        services.playlistModel->suspendMediaAvailabilityChecks();
    if (services.controllerWindow) {
        for (MediaThumbnailer* thumbnailer : services.controllerWindow->findChildren<MediaThumbnailer*>()) {
            shutdownThumbnailers.append(thumbnailer);
            thumbnailer->shutdown();
        }
    }
    if (stopPreviewGuides)
        stopPreviewGuides();
    if (stopPreviewOutput)
        stopPreviewOutput();
    // Before the network video: the extra outputs may feed NDI senders.
    if (stopExtraOutputs)
        stopExtraOutputs();
    if (stopNetworkVideo)
        stopNetworkVideo();
    if (services.shutdownSwitcher)
        services.shutdownSwitcher();
    if (services.savePreviousSession)
        services.savePreviousSession();

    shutdownPollTimer.setInterval(kShutdownPollIntervalMs);
    connect(&shutdownPollTimer, &QTimer::timeout, this, &OrderlyShutdown::pollShutdown);
    shutdownPollTimer.start();
}

bool OrderlyShutdown::workersIdle()
{
    if (services.isPlayoutShutdownConfirmed && !services.isPlayoutShutdownConfirmed())
        return false;
    if (services.shutdownPlayout && !playoutStopLogged) {
        playoutStopLogged = true;
        qCInfo(lcController, "SHUTDOWN playout stopped");
    }
    if (services.isEditSessionShutDown && !services.isEditSessionShutDown())
        return false;
    if (services.shutdownEditSession && !editStopLogged) {
        editStopLogged = true;
        qCInfo(lcController, "SHUTDOWN EDIT session stopped");
    }
    if (services.isAudioDeviceListIdle && !services.isAudioDeviceListIdle())
        return false;
    if (services.isImportQueueIdle && !services.isImportQueueIdle())
        return false;
    if (isNetworkVideoWorkerFinished && !isNetworkVideoWorkerFinished())
        return false;
    if (isNetworkVideoWorkerFinished && !networkVideoStopLogged) {
        networkVideoStopLogged = true;
        qCInfo(lcController, "SHUTDOWN network video stopped");
    }
    if (services.isSwitcherWorkerStopped && !services.isSwitcherWorkerStopped())
        return false;
    if (services.playlistModel && !services.playlistModel->isMediaAvailabilityIdle())
        return false;
    if (services.ioQueue && !services.ioQueue->isIdle())
        return false;
    for (const QPointer<MediaThumbnailer>& thumbnailer : std::as_const(shutdownThumbnailers)) {
        if (thumbnailer && !thumbnailer->isIdle())
            return false;
    }
    if (const std::function<bool()>& check = extraIdleCheck(); check && !check())
        return false;
    return true;
}

void OrderlyShutdown::pollShutdown()
{
    if (services.ioQueue)
        services.ioQueue->stopAccepting();
    if (!shutdownServicesStopped) {
        shutdownServicesStopped = true;
        if (services.shutdownPlayout)
            services.shutdownPlayout();
        if (services.shutdownEditSession)
            services.shutdownEditSession();
    }
    if (!workersIdle())
        return;
    if (writeFinalRecords) {
        const std::function<void()> write = std::exchange(writeFinalRecords, {});
        write();
    }
    finishLogging();
    if (!logWriterStopped())
        return;
    shutdownPollTimer.stop();
    shutdownComplete = true;
    // After the log was finished: a failure to start reaches only the default message output.
    if (relaunchRequested && relaunchProgram)
        relaunchProgram();
    if (services.programWindow)
        services.programWindow->hide();
    if (services.controllerWindow)
        services.controllerWindow->close();
}

void OrderlyShutdown::prepareTeardown()
{
    startShutdownDeadline(kShutdownDeadlineMs);
    if (stopMacros)
        stopMacros();
    if (stopSync)
        stopSync();
    if (services.operations)
        services.operations->setEnabled(false);
    if (stopMidi)
        stopMidi();
    if (stopStreamDeck)
        stopStreamDeck();
    if (services.shutdownAudioOutputs)
        services.shutdownAudioOutputs();
    if (stopPreviewGuides)
        stopPreviewGuides();
    if (stopPreviewOutput)
        stopPreviewOutput();
    if (stopExtraOutputs)
        stopExtraOutputs();
    if (services.shutdownPlayout)
        services.shutdownPlayout();
    if (services.finalShutdownEditSession)
        services.finalShutdownEditSession();
    if (stopNetworkVideo)
        stopNetworkVideo();
    if (services.shutdownSwitcher)
        services.shutdownSwitcher();
}
