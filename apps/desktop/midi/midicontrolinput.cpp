/*
 * Two timers drive everything here. The status check closes unwanted or broken ports and asks for
 * a device listing; the faster drain opens the wanted port from that listing and dispatches what
 * its thread has queued. Each message passes through the binding state, which turns a stream of
 * values into presses and changes, and then reaches the button handler or the volume operations.
 * Slots and handlers called on the way may delete the owner, reload the settings or shut down, so
 * callers check a guard pointer, the generation counter and the closing flag before going on.
 */
#include "midi/midicontrolinput.h"

#include "app/settingsstore.h"
#include "midi/midibytepacker.h"
#include "midi/midicontrolconfig.h"
#include "midi/midiinputqueues.h"
#include "midi/midivolumemapping.h"
#include "operations/catalog/controlleractioncatalog.h"
#include "operations/controlleroperations.h"
#include "operations/inputactionbound.h"
#include "platform/midi/midiports.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

namespace plovis {

// The id pairs the name with the number of earlier ports of that name: two ports called "Pad"
// become ["Pad",0] and ["Pad",1]. It therefore follows the listing order, and swapping two equal
// ports swaps their ids. Runs on the discovery's worker, so it must not touch the input object.
std::vector<MidiInputDevice> enumerateMidiDevices()
{
    QElapsedTimer elapsed;
    elapsed.start();
    const QStringList names = platform::midiBackend().inputPortNames();
    std::vector<MidiInputDevice> devices;
    devices.reserve(static_cast<std::size_t>(names.size()));
    for (qsizetype index = 0; index < names.size(); ++index) {
        const QString& name = names.at(index);
        int occurrence = 0;
        for (const MidiInputDevice& earlier : devices)
            occurrence += earlier.name == name;
        const QString id = QString::fromUtf8(QJsonDocument(QJsonArray{name, occurrence}).toJson(QJsonDocument::Compact));
        devices.push_back({id, name, static_cast<std::uint32_t>(index)});
    }
    if (elapsed.elapsed() >= 250)
        qInfo().noquote() << "MIDI device enumeration elapsedMs=" << elapsed.elapsed() << "count=" << devices.size();
    return devices;
}

// ---- the input -------------------------------------------------------------------------------

namespace {

// Remembers which inputs are down and the last value of each volume input, both under the text of
// midiBindingKey. It belongs to one open port and is replaced when that port closes.
struct MidiBindingState {
    QSet<QString> heldKeys;
    QHash<QString, int> lastValues;

    // Used after an overflow: a lost release would leave its key held and swallow the next press.
    // Relies on keys that begin with the type and a slash.
    void forgetHeldKeys(const QString& type)
    {
        const QString prefix = type + QLatin1Char('/');
        for (auto it = heldKeys.begin(); it != heldKeys.end();) {
            if (it->startsWith(prefix))
                it = heldKeys.erase(it);
            else
                ++it;
        }
    }

    // Returns the action to run, or an empty string. The state is updated even when mayAct is
    // false, so a button pressed while actions are blocked does not fire from a repeated value
    // once they are allowed again.
    QString resolve(const MidiMessage& message, const QJsonObject& bindings, bool mayAct)
    {
        if (message.type.isEmpty())
            return {};
        const QString key = midiBindingKey(message.type, message.channel, message.number);
        // A controller counts as down from 64 up: the values 10, 70, 90, 20, 80 give presses at 70
        // and 80 only.
        const bool down = message.type == QLatin1String("note") ? message.pressed : message.value >= 64;
        bool press = false;
        if (down) {
            press = !heldKeys.contains(key);
            heldKeys.insert(key);
        } else {
            heldKeys.remove(key);
        }
        // The first match decides. The settings check refuses two bindings on one input, so there
        // is no second one to look for.
        for (auto it = bindings.begin(); it != bindings.end(); ++it) {
            const QJsonObject binding = it.value().toObject();
            if (binding.value(QLatin1String("type")).toString() != message.type
                || binding.value(QLatin1String("channel")).toInt() != message.channel
                || binding.value(QLatin1String("number")).toInt() != message.number)
                continue;
            if (!isVolumeActionId(it.key()))
                return mayAct && press ? it.key() : QString();
            // A volume input without a remembered value counts as changed, so its first message is
            // passed on.
            const auto last = lastValues.constFind(key);
            // A control that moved and came back within one drain period still changed.
            const bool changed = last == lastValues.constEnd() || *last != message.value
                                 || (message.rangeMinimum >= 0 && message.rangeMinimum != message.rangeMaximum);
            // Stored before the mayAct test: a fader value seen under a modal dialog is not new
            // when it is repeated afterwards.
            lastValues.insert(key, message.value);
            if (!mayAct)
                return {};
            // In a relative mode equal values are separate steps, so a repeat must run too. A
            // binding without a mode counts as absolute.
            const bool relative =
                binding.value(QLatin1String("mode")).toString(QStringLiteral("absolute")) != QLatin1String("absolute");
            return changed || relative ? it.key() : QString();
        }
        return {};
    }
};

// The last return takes every other id, so call this only after isVolumeActionId has accepted the
// id.
ControllerOperations::Action volumeActionOf(const QString& id)
{
    if (id == QLatin1String("SetMasterVolume"))
        return ControllerOperations::Action::SetMasterVolume;
    if (id == QLatin1String("SetItemVolume"))
        return ControllerOperations::Action::SetItemVolume;
    return ControllerOperations::Action::SetEditVolume;
}

// Milliseconds since the first call; the static timer is started once and shared by all inputs.
qint64 steadyMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

} // namespace

struct MidiControlInput::Impl {
    Impl(MidiControlInput* owner, ControllerOperations* operations, ButtonHandler buttonHandler)
        : owner(owner), operations(operations), buttonHandler(std::move(buttonHandler)),
          discovery(&enumerateMidiDevices)
    {
    }

    // The port's handler holds a bare pointer to queues. As the first member, handle would be
    // destroyed after queues, so closeDevice must reset it before Impl goes.
    std::unique_ptr<platform::MidiInput> handle;
    MidiControlInput* owner;
    // Becomes null when the operations object is destroyed; dispatch then only reports and logs.
    QPointer<ControllerOperations> operations;
    ButtonHandler buttonHandler;
    VolumeProvider volumeProvider;
    QTimer drainTimer;
    QTimer statusTimer;
    std::function<qint64()> clock = &steadyMs;
    // Button actions only: volume moves are continuous and coalesced by the operations.
    InputActionBound buttonBound{QStringLiteral("MIDI device")};
    // Empty until the first log of that type, so the first message is logged whatever the clock
    // reads.
    std::optional<qint64> ccLogAt;
    std::optional<qint64> noteLogAt;
    std::optional<qint64> trafficAt;
    std::uint64_t receivedCount = 0;
    std::uint64_t dispatchedCount = 0;
    QJsonObject config = defaultMidiControlConfig();
    MidiBindingState bindingState;
    MidiPickupStates pickupStates;
    // Kept when settings mode ends, so the next visit starts with the last selection.
    QString settingsModeDeviceId;
    QString openDeviceId;
    QString statusTextId = QStringLiteral("midi.disabled");
    QString statusDetail;
    std::uint32_t openDeviceIndex = 0;
    bool settingsMode = false;
    bool closing = false;
    // Raised by a reload, a settings mode or settings device change and shutdown. Work that began
    // under an older number stops instead of acting on outdated bindings.
    std::uint64_t generation = 0;
    MidiInputQueues queues;
    MidiQueueSnapshot snapshot;  // reused by every drain: no allocation per take
    MidiDeviceDiscovery discovery;

    bool enabled() const { return config.value(QLatin1String("enabled")).toBool(false); }

    // Empty means that no port should be open. Settings mode ignores the enabled flag, so a device
    // can be tried while MIDI control is off.
    QString desiredDeviceId() const
    {
        if (settingsMode)
            return settingsModeDeviceId;
        return enabled() ? config.value(QLatin1String("device")).toString() : QString();
    }

    // Only a real change is logged and signalled, which lets the periodic check call this freely.
    // Directly connected slots run inside the emit, so a caller that goes on must allow for the
    // owner being deleted.
    void setStatus(const QString& textId, const QString& detail)
    {
        if (textId == statusTextId && detail == statusDetail)
            return;
        statusTextId = textId;
        statusDetail = detail;
        qInfo().noquote() << "MIDI connection" << textId << detail;
        emit owner->connectionChanged();
    }

    // Empties the queues without running anything, but still replays the messages so that held
    // keys follow them. If a release were simply thrown away, its key would stay held and the next
    // press would be ignored. With no bindings passed, lastValues stays as it is.
    void discardQueued()
    {
        takeQueuedMidi(queues, snapshot);
        if (snapshot.noteOverflow)
            bindingState.forgetHeldKeys(QStringLiteral("note"));
        if (snapshot.buttonOverflow || snapshot.relativeOverflow)
            bindingState.forgetHeldKeys(QStringLiteral("cc"));
        const QJsonObject none;
        const auto see = [&](MidiPacked packed) { bindingState.resolve(decodeMidiMessage(packed), none, false); };
        for (int i = 0; i < snapshot.noteCount; ++i)
            see(snapshot.notes[static_cast<std::size_t>(i)]);
        for (int i = 0; i < snapshot.buttonCount; ++i)
            see(snapshot.buttons[static_cast<std::size_t>(i)]);
        for (int i = 0; i < snapshot.relativeCount; ++i)
            see(snapshot.relatives[static_cast<std::size_t>(i)]);
        for (int i = 0; i < snapshot.absoluteCount; ++i)
            see(snapshot.absolutes[static_cast<std::size_t>(i)].message);
    }

    // Returns early when nothing is open, which keeps the binding state. Otherwise the order
    // matters: once the handle is gone nothing more can be queued, so the discard leaves the
    // queues empty and the next port starts with no old messages or held keys.
    void closeDevice()
    {
        if (!handle && openDeviceId.isEmpty())
            return;
        handle.reset();  // stops the port's thread: no queueing after this
        openDeviceId.clear();
        discardQueued();
        bindingState = MidiBindingState{};
        pickupStates.clear();
    }

    // Takes a fresh listing and brings the open port into line with it. The wanted id is read now,
    // not when the search began, because the selection may have changed meanwhile. A failed open
    // is tried again with a later listing, since each status check asks for one while a device is
    // wanted.
    void openDevice(const std::vector<MidiInputDevice>& devices)
    {
        const QString wanted = desiredDeviceId();
        if (closing || wanted.isEmpty())
            return;
        const auto found = std::find_if(devices.begin(), devices.end(),
                                        [&](const MidiInputDevice& device) { return device.id == wanted; });
        if (found == devices.end()) {
            closeDevice();
            setStatus(QStringLiteral("midi.disconnected"), {});
            return;
        }
        // The same id at another index means the ports have shifted, so the port is opened again.
        // An unchanged one is left running with its held keys.
        if (handle && openDeviceId == wanted && found->deviceIndex == openDeviceIndex)
            return;
        closeDevice();
        // Starts as a failure, so success has to be reported by the backend.
        int result = platform::MidiFailed;
        // The packer lives in the handler, on the port's own thread.
        auto port = platform::midiBackend().openInput(
            static_cast<int>(found->deviceIndex),
            [queues = &queues, packer = MidiBytePacker()](const QByteArray& bytes) mutable {
                packer.feed(reinterpret_cast<const unsigned char*>(bytes.constData()),
                            static_cast<std::size_t>(bytes.size()),
                            [queues](MidiPacked packed) { queueMidiMessage(*queues, packed); });
            },
            &result);
        if (!port || result != platform::MidiOk) {
            closeDevice();
            QString text = platform::midiResultText(result);
            if (text.isEmpty())
                text = QStringLiteral("error %1").arg(result);
            setStatus(QStringLiteral("midi.open_failed"), text);
            return;
        }
        handle = std::move(port);
        openDeviceId = wanted;
        openDeviceIndex = found->deviceIndex;
        setStatus(QStringLiteral("midi.connected"), {});
    }

    // Called by the timer and directly after each change of settings or selection. It closes ports
    // itself but leaves opening to the drain, which receives the listing.
    void checkStatus()
    {
        const QString wanted = desiredDeviceId();
        if (closing || wanted.isEmpty()) {
            closeDevice();
            // Nothing can be queued or listed now: the drain would only wake the GUI thread.
            drainTimer.stop();
            setStatus(settingsMode ? QStringLiteral("midi.select_device") : QStringLiteral("midi.disabled"), {});
            return;
        }
        if (!drainTimer.isActive()) {
            // A listing taken while no device was wanted may be stale.
            discovery.takeResult();
            drainTimer.start();
        }
        // Closed at once, without waiting for a listing, so the old device cannot deliver under
        // the new selection.
        if (!openDeviceId.isEmpty() && openDeviceId != wanted)
            closeDevice();
        // A port whose link broke delivers nothing more: say so, and open it again when found.
        if (handle && handle->linkLost()) {
            closeDevice();
            setStatus(QStringLiteral("midi.disconnected"), QStringLiteral("input link lost"));
        }
        // Asked for even while a port is open: a later listing without the device is how its
        // removal is noticed. The call does nothing while a worker runs or a result waits.
        discovery.start();
        // Only the idle texts turn into searching; otherwise each check would overwrite a
        // connected, failed or disconnected status.
        if (statusTextId == QLatin1String("midi.disabled") || statusTextId == QLatin1String("midi.select_device"))
            setStatus(QStringLiteral("midi.searching"), {});
    }

    // Tells the queueing side how to treat each controller under the current config. Must follow
    // every change of config, or messages would be sorted by the old bindings.
    void rebuildBindingIndex() { installMidiControllerKinds(queues, midiControllerKinds(config)); }

    // Notes and controllers are throttled apart, so a moving fader cannot hide a note. Controller
    // messages at 0, 400 and 1000 ms log the first and the third.
    void logDispatch(const MidiMessage& message, const QString& actionId, const char* result)
    {
        const bool note = message.type == QLatin1String("note");
        std::optional<qint64>& last = note ? noteLogAt : ccLogAt;
        const qint64 now = clock();
        if (last && now - *last < (note ? 50 : 1000))
            return;
        last = now;
        qInfo().noquote() << "MIDI input" << message.type << "channel=" << message.channel << "number="
                          << message.number << "value=" << message.value << "action=" << actionId << "result="
                          << result;
    }

    // Resolves first and reports second, so the binding state is current before a slot can
    // interfere. The id is then used only if the owner still lives and the generation is
    // unchanged.
    void dispatch(const MidiMessage& message)
    {
        if (closing || message.type.isEmpty())
            return;
        const QPointer<MidiControlInput> alive(owner);
        const std::uint64_t started = generation;
        const bool modal = QApplication::activeModalWidget() != nullptr;
        const bool on = enabled();
        const bool mayAct = !settingsMode && !modal && on;
        const QJsonObject bindings = config.value(QLatin1String("bindings")).toObject();
        const QString actionId = bindingState.resolve(message, bindings, mayAct);
        emit owner->received(message.type, message.channel, message.number, message.value, message.pressed);
        if (!alive || generation != started || closing)
            return;
        if (actionId.isEmpty() || !operations) {
            logDispatch(message, actionId,
                        settingsMode ? "settings" : modal ? "modal" : on ? "unassigned-or-repeat" : "disabled");
            return;
        }
        if (isVolumeActionId(actionId)) {
            if (!volumeProvider) {
                logDispatch(message, actionId, "no-volume-provider");
                return;
            }
            const int current = volumeProvider(actionId);
            // No level means that the control has not yet picked up the current volume, so nothing
            // is executed.
            const std::optional<int> level =
                midiValueToVolume(pickupStates, actionId, message.value, bindings.value(actionId).toObject(), current,
                                  message.rangeMinimum, message.rangeMaximum);
            if (!level) {
                logDispatch(message, actionId, "pickup-wait");
                return;
            }
            const ControllerOperations::Result outcome =
                operations->executeFrom("MIDI", volumeActionOf(actionId), *level);
            if (!alive)
                return;
            if (outcome.status == ControllerOperations::Status::Invoked) {
                logDispatch(message, actionId, "invoked");
            } else {
                logDispatch(message, actionId, "unavailable");
                // The level was not applied, so the pickup state built on it is dropped.
                pickupStates.remove(actionId);
            }
            return;
        }
        const ButtonHandler handler = buttonHandler;  // survives a handler that replaces itself
        // Counted only when there is a handler to protect; a refused press is dropped, not
        // delayed.
        if (handler && !buttonBound.admit(clock())) {
            logDispatch(message, actionId, "flood");
            return;
        }
        logDispatch(message, actionId, handler ? "button" : "no-button-handler");
        // Must stay the last step: the handler may delete the owner, and with it this Impl.
        if (handler)
            handler(actionId);
    }

    // Opens from a waiting listing first, then takes the queues in one go. An overflowed queue
    // arrives empty, so its held keys are forgotten and the status says so.
    void drain()
    {
        const QPointer<MidiControlInput> alive(owner);
        if (std::optional<std::vector<MidiInputDevice>> devices = discovery.takeResult())
            openDevice(*devices);
        if (!alive)
            return;
        takeQueuedMidi(queues, snapshot);
        const bool overflow = snapshot.noteOverflow || snapshot.buttonOverflow || snapshot.relativeOverflow;
        if (snapshot.noteOverflow)
            bindingState.forgetHeldKeys(QStringLiteral("note"));
        if (snapshot.buttonOverflow || snapshot.relativeOverflow)
            bindingState.forgetHeldKeys(QStringLiteral("cc"));
        if (overflow)
            setStatus(QStringLiteral("midi.overflow"), {});
        if (!alive)
            return;
        // Received counts accepted messages, dispatched counts what the queues handed over: 40
        // moves of one absolute fader between two drains add 40 and 1.
        receivedCount += snapshot.received;
        dispatchedCount += static_cast<std::uint64_t>(snapshot.noteCount + snapshot.buttonCount
                                                      + snapshot.relativeCount + snapshot.absoluteCount);
        const qint64 now = clock();
        if (!trafficAt)
            trafficAt = now;
        // The window restarts only when a line is written, so after a quiet minute the interval
        // includes that minute.
        if (receivedCount != 0 && now - *trafficAt >= 1000) {
            qInfo().noquote() << "MIDI_TRAFFIC received=" << receivedCount << "dispatched=" << dispatchedCount
                              << "intervalMs=" << now - *trafficAt;
            receivedCount = dispatchedCount = 0;
            trafficAt = now;
        }
        if (snapshot.noteCount + snapshot.buttonCount + snapshot.relativeCount + snapshot.absoluteCount == 0)
            return;
        // A dispatch may run a nested event loop with further drains: work from a copy.
        const auto taken = std::make_unique<MidiQueueSnapshot>(snapshot);
        const std::uint64_t started = generation;
        // The guard pointer is tested first because the other two values live in this object.
        const auto keepGoing = [&] { return alive && generation == started && !closing; };
        // A range of -1 means none. Absolute controllers carry the lowest and highest value since
        // the last take: 60, 90, 60 arrives as 60 with range 60 to 90.
        const auto run = [&](MidiPacked packed, int low, int high) {
            MidiMessage message = decodeMidiMessage(packed);
            message.rangeMinimum = low;
            message.rangeMaximum = high;
            dispatch(message);
        };
        // Arrival order holds within notes, buttons and relatives, not between the groups.
        for (int i = 0; i < taken->noteCount && keepGoing(); ++i)
            run(taken->notes[static_cast<std::size_t>(i)], -1, -1);
        for (int i = 0; i < taken->buttonCount && keepGoing(); ++i)
            run(taken->buttons[static_cast<std::size_t>(i)], -1, -1);
        for (int i = 0; i < taken->relativeCount && keepGoing(); ++i)
            run(taken->relatives[static_cast<std::size_t>(i)], -1, -1);
        for (int i = 0; i < taken->absoluteCount && keepGoing(); ++i) {
            const MidiAbsoluteEntry& entry = taken->absolutes[static_cast<std::size_t>(i)];
            run(entry.message, static_cast<int>(entry.lowest), static_cast<int>(entry.highest));
        }
    }

    // Swaps the config while a port may stay open. The generation is raised first to stop a
    // running batch, and messages queued so far are discarded under the old bindings.
    void reload()
    {
        const QString previousDevice = openDeviceId;
        config = loadMidiControlSettings(*openSettingsFile());
        const QStringList actions = config.value(QLatin1String("bindings")).toObject().keys();
        qInfo().noquote() << "MIDI settings enabled=" << (enabled() ? "true" : "false")
                          << "device=" << config.value(QLatin1String("device")).toString()
                          << "actions=" << (QStringLiteral("QList(") + actions.join(QStringLiteral(", ")) + u')');
        ++generation;
        discardQueued();
        // Copied because the status check below may close the port, which clears the state.
        // Installing the kinds also makes the queues pass a held button's next value again; only
        // its held key keeps that from being a second press.
        const QSet<QString> held = bindingState.heldKeys;
        rebuildBindingIndex();
        pickupStates.clear();
        checkStatus();
        if (openDeviceId == previousDevice) {
            bindingState.heldKeys = held;
            // The next value of each volume input then counts as changed under the new bindings.
            bindingState.lastValues.clear();
        }
    }
};

MidiControlInput::MidiControlInput(ControllerOperations* operations, ButtonHandler buttonHandler, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, operations, std::move(buttonHandler)))
{
    // The drain runs while a device is wanted (the status check starts and stops it).
    d->drainTimer.setParent(this);
    // The timer is both a member of Impl and a child of this object. Impl is destroyed before the
    // QObject base, so the timer leaves the child list in time and is not deleted twice.
    d->drainTimer.setObjectName(QStringLiteral("midiDrainTimer"));
    d->drainTimer.setInterval(10);
    d->statusTimer.setInterval(1500);
    connect(&d->drainTimer, &QTimer::timeout, this, [this] { d->drain(); });
    connect(&d->statusTimer, &QTimer::timeout, this, [this] { d->checkStatus(); });
    d->statusTimer.start();
    // Runs the first status check at once instead of after 1500 ms. Nobody can be connected yet,
    // so a new owner has to read the status itself.
    reloadSettings();
}

MidiControlInput::~MidiControlInput()
{
    // Stops the port's thread while the queues it writes to still exist.
    d->closeDevice();
}

void MidiControlInput::reloadSettings()
{
    d->reload();
}

// Leaving reloads the stored settings, which also raises the generation and checks the device. The
// flag is set before that because the wanted device depends on it.
void MidiControlInput::setSettingsMode(bool on)
{
    if (on == d->settingsMode)
        return;
    d->settingsMode = on;
    if (!on) {
        reloadSettings();
        return;
    }
    if (d->settingsModeDeviceId.isEmpty())
        d->settingsModeDeviceId = d->config.value(QLatin1String("device")).toString();
    ++d->generation;
    d->discardQueued();
    d->pickupStates.clear();
    d->checkStatus();
}

void MidiControlInput::setVolumeProvider(VolumeProvider provider)
{
    d->volumeProvider = std::move(provider);
}

// Outside settings mode this only prepares the next visit, though a running batch is still cut
// short.
void MidiControlInput::setSettingsDevice(const QString& deviceId)
{
    if (deviceId == d->settingsModeDeviceId)
        return;
    d->settingsModeDeviceId = deviceId;
    ++d->generation;
    d->checkStatus();
}

// The closing flag is never cleared and is set first, so later checks can only close. The status
// keeps its last text here.
void MidiControlInput::shutdown()
{
    d->closing = true;
    ++d->generation;
    d->drainTimer.stop();
    d->statusTimer.stop();
    d->closeDevice();
}

QString MidiControlInput::statusTextId() const
{
    return d->statusTextId;
}

QString MidiControlInput::statusDetail() const
{
    return d->statusDetail;
}

// An empty function restores the built-in clock. The button limit reads this clock too, and stored
// times are not reset: one that starts behind them holds back log lines until it catches up.
void MidiControlInput::setClock(std::function<qint64()> nowMs)
{
    d->clock = nowMs ? std::move(nowMs) : std::function<qint64()>(&steadyMs);
}

} // namespace plovis
