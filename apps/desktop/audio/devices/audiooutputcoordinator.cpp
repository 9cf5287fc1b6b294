/*
 * Decides what happens to the ON AIR and PFL outputs when a device fails, the default changes or
 * the user asks for PFL. Errors and requests are not acted on at once: they are parked in optional
 * members, a new device list is requested, and checkOutputs takes them all together and judges
 * them against that list. The follower deals with lost or changed default devices, the watcher
 * reports default changes, and the monitor supplies the list. Effects go out through the optional
 * functions in `outside`, each tested before its call. After shutdown() the flag shutDown makes
 * the handlers return early.
 */
#include "audio/devices/audiooutputcoordinator.h"

#include "audio/audiooutputdevice.h"
#include "audio/devicesinkpin.h"
#include "playlist/playlistmodel.h"

#include <QDebug>
#include <QTimer>

#include <utility>

namespace {

// Compared with the status as an untranslated text id, so it does not depend on the interface
// language.
const QString kFailedStatusText = QStringLiteral("settings.output.failed");

// The prefix keeps the outputs apart when both use one device: id "Hw1" gives "PROGRAM:hw1" and
// "PFL:hw1".
QString problemKey(const char* output, const QString& id)
{
    return QLatin1String(output) + QLatin1Char(':') + id.toLower();
}

} // namespace

AudioOutputCoordinator::AudioOutputCoordinator(Outside calls, QObject* parent, Options options)
    : QObject(parent)
    , outside(std::move(calls))
    , schedule(std::move(options.schedule))
{
    monitor = new AudioOutputDeviceMonitor(this, options.listProgram);
    follower = new ProgramAudioDeviceFollower(this, std::move(options.clock));
    watcher = new DefaultAudioDeviceWatcher(this, std::move(options.notifications));
    if (!schedule) {
        // With `this` as context, Qt drops the task if the coordinator is destroyed first. A
        // supplied scheduler gives no such promise, hence the QPointers in the scheduled tasks.
        schedule = [this](int delayMs, std::function<void()> task) { QTimer::singleShot(delayMs, this, std::move(task)); };
    }
    // The monitor's constructor has already begun one run; this ends the polling, so later runs
    // come from refresh() calls.
    monitor->setPollInterval(0);
    connectFollower();
    watcher->start();
}

AudioOutputCoordinator::~AudioOutputCoordinator() = default;

void AudioOutputCoordinator::connectFollower()
{
    connect(follower, &ProgramAudioDeviceFollower::reopenRequested, this, [this] {
        if (!shutDown && outside.refreshProgramAudioOutput)
            outside.refreshProgramAudioOutput();
    });
    connect(follower, &ProgramAudioDeviceFollower::switchedToDefault, this,
            [this](const QString& deviceName, bool sameDevice) {
                if (shutDown)
                    return;
                warn((sameDevice ? LocalizedText("audio.output.default_reopened")
                                 : LocalizedText("audio.output.default_followed"))
                         .arg(deviceName));
            });
    connect(follower, &ProgramAudioDeviceFollower::restartRecommended, this, [this](bool followed) {
        if (!shutDown)
            emit programAudioDeviceChanged(followed);
    });
    connect(watcher, &DefaultAudioDeviceWatcher::defaultRenderDeviceChanged, this, [this](const QString& deviceId) {
        if (shutDown)
            return;
        // The follower hears of the new default before the list is asked for, so it already knows
        // about the change when that list is judged.
        follower->handleDefaultDeviceChanged(deviceId, currentProgramOutputSettings());
        monitor->refresh();
    });
}

void AudioOutputCoordinator::connectPlaylistModel(PlaylistModel* model)
{
    // A shut-down monitor ignores the request itself.
    if (model)
        connect(model, &PlaylistModel::mediaAvailabilityCheckRequested, monitor, &AudioOutputDeviceMonitor::refresh);
}

void AudioOutputCoordinator::reloadSavedOutputs()
{
    // Switches PFL off and drops open requests first, because they were made for the previous
    // devices.
    clearPendingPflState();
    if (outside.setProgramAudioDevice)
        outside.setProgramAudioDevice(programOutputDeviceId());
    if (outside.setPflDeviceId)
        outside.setPflDeviceId(editPflOutputDeviceId());
    monitor->refresh();
}

void AudioOutputCoordinator::setProgramOutputDevice(const QString& id)
{
    clearPendingPflState();
    if (outside.setProgramAudioDevice)
        outside.setProgramAudioDevice(id);
    // The id is passed on and announced but not written to the settings here, while checkOutputs
    // works with the saved id.
    announceOutputSelection(true, id);
}

void AudioOutputCoordinator::setEditPflOutputDevice(const QString& id)
{
    clearPendingPflState();
    if (outside.setPflDeviceId)
        outside.setPflDeviceId(id);
    announceOutputSelection(false, id);
    monitor->refresh();
}

void AudioOutputCoordinator::shutdown()
{
    // Set before anything is stopped, so that signals and scheduled tasks arriving from now on
    // find it. The PFL cleanup below still calls into `outside`, whose functions must therefore
    // remain callable at this point.
    shutDown = true;
    clearPendingPflState();
    watcher->stop();
    monitor->shutdown();
}

bool AudioOutputCoordinator::isDeviceListIdle() const
{
    return monitor->isIdle();
}

ProgramOutputSettings AudioOutputCoordinator::currentProgramOutputSettings() const
{
    return {programOutputDeviceId(), followDefaultDevice()};
}

void AudioOutputCoordinator::setPflEnabled(bool enabled)
{
    if (outside.setPflEnabled)
        outside.setPflEnabled(enabled);
}

QString AudioOutputCoordinator::currentProgramDevice() const
{
    return outside.programAudioDevice ? outside.programAudioDevice() : QString();
}

void AudioOutputCoordinator::warn(const LocalizedText& text, const QString& detail)
{
    if (outside.systemWarning)
        outside.systemWarning(text, detail);
}

void AudioOutputCoordinator::fail(const LocalizedText& text, const QString& detail)
{
    if (outside.systemError)
        outside.systemError(text, detail);
}

void AudioOutputCoordinator::handleProgramAudioOutputError(const QString& detail)
{
    if (shutDown)
        return;
    programError = detail;
    // Remembered now because the device in use may be another one by the time the list arrives;
    // checkOutputs looks this id up to tell a vanished device from other failures.
    lastProgramDevice = currentProgramDevice();
    follower->handleDeviceLost(detail, lastProgramDevice, currentProgramOutputSettings());
    monitor->refresh();
}

void AudioOutputCoordinator::handlePflOutputError(const QString& message)
{
    if (shutDown)
        return;
    pflError = message;
    // If a run is already active the monitor drops this request, and the answer of that run serves
    // the parked error.
    monitor->refresh();
}

void AudioOutputCoordinator::reportFailedList(const std::optional<QString>& takenPflError,
                                              const std::optional<QString>& takenProgramError,
                                              const std::optional<QString>& takenPflRequest)
{
    follower->handleDeviceListFailed();
    if (takenPflError)
        warn(LocalizedText::fromLiteral(*takenPflError));
    if (takenProgramError)
        warn(LocalizedText("audio.output.unavailable"), *takenProgramError);
    // Without a list the chosen PFL device cannot be checked, so a waiting request ends with PFL
    // off and an error instead of staying open.
    if (takenPflRequest) {
        setPflEnabled(false);
        fail(LocalizedText("audio.outputs.check_failed"));
    }
}

void AudioOutputCoordinator::checkOutputs(bool success)
{
    if (shutDown)
        return;
    // Each parked item is taken exactly once, even when the list failed. Anything that the
    // callbacks below park again belongs to the next answer.
    const std::optional<QString> takenPflError = std::exchange(pflError, std::nullopt);
    const std::optional<QString> takenProgramError = std::exchange(programError, std::nullopt);
    const std::optional<QString> takenPflRequest = std::exchange(pflRequest, std::nullopt);
    const std::optional<PflSameDeviceCombination> takenAccepted = std::exchange(acceptedCombination, std::nullopt);
    if (!success) {
        reportFailedList(takenPflError, takenProgramError, takenPflRequest);
        // A lost ON AIR output whose sound server lists nothing (it went away): its error was
        // shown just now; ask again until the server answers, then reopen.
        if (takenProgramError && !waitingForServer) {
            waitingForServer = true;
            qWarning().noquote() << "AUDIO_DEVICE the sound server does not answer; ON AIR audio waits for it";
        }
        // Runs on each failed answer while waiting, so the retries go on until a list is accepted.
        if (waitingForServer)
            retryListLater();
        return;
    }
    const bool serverAnswersAgain = std::exchange(waitingForServer, false);
    if (serverAnswersAgain) {
        // The watcher's connection died with the server and is not made again by itself.
        watcher->stop();
        watcher->start();
    }

    QString programId = programOutputDeviceId();
    const QString pflId = editPflOutputDeviceId();
    const QList<AudioOutputDevice> devices = monitor->devices();
    const QString defaultId = monitor->defaultDeviceId();

    // The sound server moved the ON AIR stream off its chosen device while the device is listed:
    // moved by hand in the desktop's mixer, or reported only once the device was back (PipeWire
    // tells a paused stream when it runs again). It opens there again rather than staying
    // silent; a second move soon after is reported as a failure, so a server that insists does
    // not make a loop of it.
    const bool movedOffListedDevice = takenProgramError && isDeviceMovedError(*takenProgramError)
        && !programId.isEmpty() && !findMissingAudioDevices(devices, defaultId, programId, QString()).programMissing;
    // The timer is invalid before the first return, so a first move is always undone. A repeat
    // within kMovedBackRepeatMs takes the ordinary failure path below.
    const bool returnToMovedDevice =
        movedOffListedDevice && !(sinceMovedBack.isValid() && sinceMovedBack.elapsed() < kMovedBackRepeatMs);
    // Done before the follower sees the new list, since the reopening near the end of this method
    // takes care of this loss.
    if (returnToMovedDevice)
        follower->dismissLoss();

    const bool followerHandled =
        follower->handleDevicesRefreshed(devices, defaultId, {programId, followDefaultDevice()});
    // While the follower has unfinished work the list is asked for again later, which gives it
    // another chance to act on fresh devices.
    if (follower->state() != ProgramAudioDeviceFollower::Idle) {
        QPointer<AudioOutputDeviceMonitor> list(monitor);
        schedule(kFollowerRetryMs, [list] {
            if (list)
                list->refresh();
        });
    }

    const MissingAudioDevices missing = findMissingAudioDevices(devices, defaultId, programId, pflId);
    bool programMissing = missing.programMissing;
    // An empty PFL id is a valid setting and becomes a problem only when somebody is waiting for
    // PFL to start.
    const bool pflProblem = missing.pflMissing || (takenPflRequest && pflId.isEmpty());
    bool failedDeviceMissing =
        takenProgramError && findMissingAudioDevices(devices, defaultId, lastProgramDevice, QString()).programMissing;
    // An empty program id makes the lookup test the default itself, so this is true when no
    // default is known or it is not listed.
    const bool noDefault = findMissingAudioDevices(devices, defaultId, QString(), QString()).programMissing;

    bool fallbackApplied = false;
    // The write stands last in the condition, so the saved device is cleared only if all other
    // tests pass, and a failed write means no fallback. Without a usable default the saved choice
    // is kept.
    if (useDefaultWhenMissing() && !noDefault && (programMissing || failedDeviceMissing)
        && setProgramOutputDeviceId(QString())) {
        programId.clear();
        if (outside.setProgramAudioDevice)
            outside.setProgramAudioDevice(QString());
        // The fallback has solved the problem, so both flags are cleared to keep the
        // missing-device report below from following the success message.
        programMissing = false;
        failedDeviceMissing = false;
        fallbackApplied = true;
        if (outside.showSuccess) {
            outside.showSuccess(QStringLiteral("PROGRAM"),
                                LocalizedText("audio.output.fallback_applied").arg(qtTrId("info.source.program")),
                                QString());
        }
        emit savedAudioOutputsChanged();
    }

    // Read after the fallback, which may have changed it. The saved device and the one in use can
    // differ, so PFL is compared with both.
    const QString currentDevice = currentProgramDevice();
    const bool samePfl =
        sameAudioDevice(programId, pflId, defaultId) || sameAudioDevice(currentDevice, pflId, defaultId);
    if (fallbackApplied && samePfl)
        setPflEnabled(false);

    const QString programKey = problemKey("PROGRAM", programId);
    const QString pflKey = problemKey("PFL", pflId);
    // The key is still there from the previous answer, so the device was missing then and is back
    // now: it is selected again.
    if (!programMissing && reportedProblems.contains(programKey) && outside.setProgramAudioDevice)
        outside.setProgramAudioDevice(programId);
    const bool pflRequestForSaved = takenPflRequest && *takenPflRequest == pflId;
    // A missing device is reported once, not on every list. The set is rebuilt below from the
    // current problems, so a device that returns and vanishes again is reported anew. A device
    // that has just failed, or a PFL request for the saved id, is reported regardless.
    const bool reportProgram = failedDeviceMissing || (programMissing && !reportedProblems.contains(programKey));
    const bool reportPfl = pflProblem && (!reportedProblems.contains(pflKey) || pflRequestForSaved);
    reportedProblems.clear();
    if (programMissing)
        reportedProblems.insert(programKey);
    if (pflProblem)
        reportedProblems.insert(pflKey);

    if (reportProgram || reportPfl) {
        LocalizedText text;
        if (reportProgram && reportPfl)
            text = LocalizedText("startup.audio_outputs_missing");
        else if (reportProgram)
            text = LocalizedText("startup.program_output_missing");
        else if (pflId.isEmpty())
            text = LocalizedText("edit.pfl.device_not_configured");
        else
            text = LocalizedText("startup.pfl_output_missing");
        // A PFL problem is an error when the user is waiting for PFL or it has just broken down,
        // otherwise a warning.
        if (reportPfl && (takenPflRequest || takenPflError))
            fail(text);
        else
            warn(text);
    }

    if (pflRequestForSaved) {
        // Consent holds for exactly these four ids. If the default changes from "A" to "B" after
        // the user agreed, the combinations differ, and a PFL that still shares the ON AIR device
        // is asked about again.
        const PflSameDeviceCombination combination{pflId, programId, currentDevice, defaultId};
        if (pflProblem) {
            setPflEnabled(false);
        } else if (samePfl && !(takenAccepted && *takenAccepted == combination)) {
            setPflEnabled(false);
            // Stored before the question is asked, so that a decision given during the call
            // already finds it.
            pendingConfirmation = combination;
            if (outside.askPflSameDevice)
                outside.askPflSameDevice();
        } else {
            setPflEnabled(true);
        }
    }

    // A missing PFL device was dealt with above; this passes on errors from a device that is still
    // listed.
    if (takenPflError && !pflProblem)
        warn(LocalizedText::fromLiteral(*takenPflError));

    // The server is back: the output opens again on the device in effect (the selected one, or
    // the default), unless that device is no longer listed (reported above).
    if (serverAnswersAgain && !programMissing && !failedDeviceMissing && !followerHandled
        && !(outside.isProgramAudioOutputOpen && outside.isProgramAudioOutputOpen())) {
        qInfo().noquote() << "AUDIO_DEVICE the sound server answers again; reopening the ON AIR audio output";
        if (outside.refreshProgramAudioOutput)
            outside.refreshProgramAudioOutput();
    }

    if (returnToMovedDevice) {
        sinceMovedBack.start();
        qInfo().noquote() << "AUDIO_DEVICE the ON AIR audio device" << programId
                          << "is listed; reopening the ON AIR audio output on it";
        if (outside.refreshProgramAudioOutput)
            outside.refreshProgramAudioOutput();
        // Forgets the last failure, so that a reopening that fails is reported again. Returning
        // here also skips the "unavailable" warning for a move that is being undone.
        lastFailureKey.clear();
        return;
    }

    const bool outputFailed = !(outside.isProgramAudioOutputOpen && outside.isProgramAudioOutputOpen())
        && outside.programAudioOutputStatusText && outside.programAudioOutputStatusText() == kFailedStatusText;
    // The suffix keeps the key non-empty for the default device too: an empty id gives ":failed",
    // while an output that has not failed gives an empty key.
    const QString failureKey = outputFailed ? programId.toLower() + QStringLiteral(":failed") : QString();
    // Warns for a fresh error, or once per device for a failed status. Cases already handled or
    // reported above are left out, and an output that recovers resets the key, so its next failure
    // warns again.
    if (!programMissing && !failedDeviceMissing && !fallbackApplied && !followerHandled
        && (takenProgramError || (!failureKey.isEmpty() && failureKey != lastFailureKey))) {
        warn(LocalizedText("audio.output.unavailable"), takenProgramError.value_or(QString()));
    }
    lastFailureKey = failureKey;
}

void AudioOutputCoordinator::retryListLater()
{
    // At most one retry is pending, however many failed answers arrive in the meantime.
    if (serverRetryScheduled)
        return;
    serverRetryScheduled = true;
    QPointer<AudioOutputCoordinator> self(this);
    schedule(kServerRetryMs, [self] {
        if (!self)
            return;
        // Cleared before the refresh, so that its failure can schedule the next retry.
        self->serverRetryScheduled = false;
        if (!self->shutDown && self->waitingForServer)
            self->monitor->refresh();
    });
}

void AudioOutputCoordinator::handlePflRequested(bool enabled)
{
    if (shutDown)
        return;
    qInfo().noquote() << "OP PFL source=UI enabled=" << (enabled ? "true" : "false");
    if (!enabled) {
        clearPendingPflState();
        return;
    }
    // PFL stays off until checkOutputs has seen the device in a current list; asking for it does
    // not switch it on directly.
    setPflEnabled(false);
    // While the same-device question is open, its answer decides, so a repeated request is
    // dropped.
    if (pendingConfirmation)
        return;
    pflRequest.reset();
    acceptedCombination.reset();
    const QString pflId = editPflOutputDeviceId();
    if (pflId.isEmpty()) {
        setPflEnabled(false);
        fail(LocalizedText("edit.pfl.device_not_configured"));
        return;
    }
    pflRequest = pflId;
    monitor->refresh();
}

void AudioOutputCoordinator::handlePflSameDeviceDecision(bool accepted)
{
    const std::optional<PflSameDeviceCombination> taken = std::exchange(pendingConfirmation, std::nullopt);
    // A decision counts only while its question is still pending and the saved PFL device is the
    // one it was asked about.
    const bool yes = accepted && !shutDown && taken && editPflOutputDeviceId() == taken->pflDeviceId;
    if (!yes) {
        setPflEnabled(false);
        return;
    }
    // Agreement does not enable PFL here: the request goes through a new list, and checkOutputs
    // accepts it if the combination is unchanged.
    acceptedCombination = taken;
    pflRequest = taken->pflDeviceId;
    monitor->refresh();
}

// The pending combination is cleared before the question is withdrawn, so a decision triggered by
// the withdrawal finds nothing and counts as a refusal.
void AudioOutputCoordinator::clearPendingPflState()
{
    pflRequest.reset();
    pendingConfirmation.reset();
    acceptedCombination.reset();
    if (outside.withdrawQuestion)
        outside.withdrawQuestion();
    setPflEnabled(false);
}

void AudioOutputCoordinator::announceOutputSelection(bool isProgram, const QString& id)
{
    QString displayName;
    // An empty id means the default for ON AIR but no device for PFL, so the output has to be
    // tested together with the id.
    if ((isProgram && id.isEmpty()) || id == kSystemDefaultAudioDeviceId) {
        displayName = qtTrId("settings.output.default");
    } else if (id.isEmpty()) {
        displayName = qtTrId("settings.output.none");
    } else {
        // The id itself is shown when the last accepted list does not contain the device, for
        // example while it is unplugged.
        displayName = id;
        for (const AudioOutputDevice& device : monitor->devices()) {
            if (device.id == id) {
                displayName = device.name;
                break;
            }
        }
    }
    if (outside.showSuccess) {
        outside.showSuccess(isProgram ? QStringLiteral("PROGRAM") : QStringLiteral("EDIT"),
                            LocalizedText("audio.output.selection_changed")
                                .arg(isProgram ? QStringLiteral("Program") : QStringLiteral("PFL"))
                                .arg(displayName),
                            QString());
    }
}
