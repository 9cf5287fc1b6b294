/*
 * Works in two steps: a default change or a device loss is only recorded, with an early reopen
 * request for a change, and the next device list decides what came of it. That list ends in a move
 * to the default device, a restart recommendation or, for a change the list does not show yet,
 * more waiting. While idle, a list merely updates the known devices and default. Time windows keep
 * a device that fails again and again from causing endless reopens and messages.
 */
#include "audio/devices/programaudiodevicefollower.h"

#include <QDebug>

#include <chrono>

namespace {

qint64 steadyClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool listHasId(const QList<AudioOutputDevice>& list, const QString& id)
{
    for (const AudioOutputDevice& device : list) {
        if (device.id == id)
            return true;
    }
    return false;
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

ProgramAudioDeviceFollower::ProgramAudioDeviceFollower(QObject* parent, Clock clockMs)
    : QObject(parent)
    , clock(clockMs ? std::move(clockMs) : Clock(&steadyClockMs))
{
}

// Names come from the last list, so a device that was announced but not listed yet shows as its
// id.
QString ProgramAudioDeviceFollower::deviceLabel(const QString& id) const
{
    if (id.isEmpty())
        return QStringLiteral("(none)");
    for (const AudioOutputDevice& device : devices) {
        if (device.id == id)
            return device.name;
    }
    return id;
}

bool ProgramAudioDeviceFollower::withinRepeatWindow(const std::optional<qint64>& startMs) const
{
    return startMs && clock() - *startMs < kRepeatWindowMs;
}

void ProgramAudioDeviceFollower::handleDefaultDeviceChanged(const QString& newDefaultId,
                                                            const ProgramOutputSettings& settings)
{
    qInfo().noquote() << "AUDIO_DEVICE Windows default changed old=" << deviceLabel(knownDefault) << knownDefault
                      << "new=" << deviceLabel(newDefaultId) << newDefaultId;
    if (!settings.programDeviceId.isEmpty()) {
        qInfo().noquote() << "AUDIO_DEVICE ON AIR uses a selected device; it stays on"
                          << deviceLabel(settings.programDeviceId);
        return;
    }
    if (!settings.followDefault) {
        qInfo("AUDIO_DEVICE following the default device is off; ON AIR audio is not moved");
        return;
    }
    // Kept from the first change only: with A to B to C before a list settles it, the old device
    // is still A.
    if (state_ == Idle)
        defaultBeforeChange = knownDefault;
    // A loss outranks a change of default, so the next list handles it as a loss, but the reopen
    // requested below counts for it.
    if (state_ != DeviceLost)
        state_ = DefaultChanged;
    notifiedDefault = newDefaultId;
    waitCount = 0;
    if (!newDefaultId.isEmpty()) {
        reopenPending = true;
        emit reopenRequested();
    }
}

void ProgramAudioDeviceFollower::handleDeviceLost(const QString& reason, const QString& lostDevice,
                                                  const ProgramOutputSettings& settings)
{
    const QString place = lostDevice.isEmpty() ? QStringLiteral("Windows default ") + quoted(deviceLabel(knownDefault))
                                               : quoted(deviceLabel(lostDevice));
    const char* mode = settings.isFollowMode() ? "yes" : (settings.programDeviceId.isEmpty() ? "off" : "selected-device");
    qWarning().noquote() << "AUDIO_DEVICE lost device=" << place << "reason=" << reason << "follow=" << mode;
    state_ = DeviceLost;
    lostReason = reason;
    // A reopen requested before this failure no longer counts; the next list has to request a new
    // one.
    reopenPending = false;
}

// Returns true only when ON AIR audio counts as moved to the listed default device.
bool ProgramAudioDeviceFollower::handleDevicesRefreshed(const QList<AudioOutputDevice>& list,
                                                        const QString& defaultId,
                                                        const ProgramOutputSettings& settings)
{
    const QString previousDefault = knownDefault;
    const QList<AudioOutputDevice> previousDevices = devices;
    devices = list;
    knownDefault = defaultId;

    if (state_ == Idle)
        return false;
    // The list may lag behind the notification. Until it shows the notified default the change
    // stays pending, but after kMaxListsAwaitingDefault such lists the default actually listed is
    // used.
    if (state_ == DefaultChanged && defaultId != notifiedDefault) {
        ++waitCount;
        if (waitCount < kMaxListsAwaitingDefault)
            return false;
    }

    const State handled = state_;
    const bool hadReopen = reopenPending;
    // Cleared before any signal goes out, so an event reported from a connected slot is not
    // overwritten here.
    state_ = Idle;
    reopenPending = false;

    // For a change, lists received while waiting may already have replaced the known default,
    // hence the separately saved id.
    const QString oldId = handled == DefaultChanged ? defaultBeforeChange : previousDefault;
    QString oldLabel = oldId;
    // Searches the previous list, because a removed device has no name in the new one.
    for (const AudioOutputDevice& device : previousDevices) {
        if (device.id == oldId)
            oldLabel = device.name; // the last entry with that id
    }

    // The settings may have changed since the event was recorded, so they are checked again.
    if (!settings.isFollowMode()) {
        if (handled == DeviceLost)
            emit restartRecommended(false);
        return false;
    }
    if (defaultId.isEmpty() || !listHasId(list, defaultId)) {
        qWarning().noquote() << "AUDIO_DEVICE no Windows default device; ON AIR audio is unavailable"
                             << "old=" << oldLabel;
        emit restartRecommended(false);
        return false;
    }
    // A loss on device D reopens D once; another loss on D within the window ends in a restart
    // recommendation, while a new default E is tried at once. A refused attempt does not renew the
    // window.
    if (handled == DeviceLost && !hadReopen) {
        if (withinRepeatWindow(reopenStartMs) && lastReopenDefault == defaultId) {
            qWarning().noquote() << "AUDIO_DEVICE the default device failed again after a reopen; ON AIR audio is "
                                    "unavailable"
                                 << deviceLabel(defaultId);
            emit restartRecommended(false);
            return false;
        }
        lastReopenDefault = defaultId;
        reopenStartMs = clock();
        emit reopenRequested();
    }

    const bool sameDevice = oldId == defaultId;
    const bool oldRemoved = !oldId.isEmpty() && !listHasId(list, oldId);
    const QString cause = handled == DeviceLost ? QStringLiteral("device error: ") + lostReason
                                                : QStringLiteral("Windows default device changed");
    qWarning().noquote() << "AUDIO_DEVICE ON AIR audio moved old=" << oldLabel << oldId << "new="
                         << deviceLabel(defaultId) << defaultId << "reason=" << cause << "oldRemoved="
                         << (oldRemoved ? "true" : "false");

    // Only losses are silenced, and the move still returns true.
    const bool repeatedAnnouncement =
        handled == DeviceLost && withinRepeatWindow(announceStartMs) && lastAnnouncedDefault == defaultId;
    if (!repeatedAnnouncement) {
        lastAnnouncedDefault = defaultId;
        announceStartMs = clock();
        emit switchedToDefault(deviceLabel(defaultId), sameDevice);
        // If the old device is still listed after a plain change of default, the move is announced
        // without recommending a restart.
        if (handled == DeviceLost || oldRemoved)
            emit restartRecommended(true);
    }
    return true;
}

// A pending change of default is kept.
void ProgramAudioDeviceFollower::dismissLoss()
{
    if (state_ == DeviceLost)
        state_ = Idle;
}

// The known devices and default stay as they were. A pending change is dropped without a signal, a
// loss recommends a restart.
void ProgramAudioDeviceFollower::handleDeviceListFailed()
{
    if (state_ == DeviceLost)
        emit restartRecommended(false);
    state_ = Idle;
    reopenPending = false;
}
