/*
 * Keeps one entry per listed Stream Deck, draws its keys and display, and turns its input reports
 * into calls of the callbacks. Settings start or stop the backend; its device lists open and
 * remove entries, and each device's signals find their entry again by path. A timer redraws the
 * connected panels and applies dial ticks that had to wait. The callbacks can remove panels while
 * a report is still being handled, so code that goes on after one must look the entry up again by
 * path and serial. After stop() the controller stays stopped.
 */
#include "streamdeck/streamdeckcontroller.h"

#include "app/settingsstore.h"
#include "streamdeck/streamdeckconfig.h"
#include "streamdeck/streamdeckimages.h"
#include "operations/inputactionbound.h"

#include <QJsonArray>
#include <QMap>
#include <QMetaObject>
#include <QScopedValueRollback>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <limits>
#include <optional>

namespace plovis {

using streamDeck::DeckPageInfo;
using streamDeck::DeckState;
using streamDeck::Device;
using streamDeck::DeviceInfo;

// One device from the start of its opening until its removal, owned by the panels map. It exists
// before the device is usable: connected turns true only when the opened signal arrives, and
// drawing and input wait for that.
struct StreamDeckController::PanelEntry
{
    PanelEntry(std::unique_ptr<Device> d, const StreamDeckFamily& family, quint64 s)
        : device(std::move(d)), inputState(family), serial(s)
    {
        // Reads the member and not d, which has already been moved from.
        inputBound.setName(QStringLiteral("STREAMDECK ") + device->info().modelName);
    }

    std::unique_ptr<Device> device;
    StreamDeckInputState inputState;
    QJsonObject layout;
    // Counted from 0; the log lines show it plus one.
    int page = 0;
    bool connected = false;
    // The image last handed to the device for each key, kept unencoded so that a newly drawn tile
    // can be compared before it is encoded.
    QHash<int, QImage> sentKeyImages;
    QImage sentLcdImage;
    // Tells this entry from a later one under the same path, as when a device is unplugged and
    // plugged in again.
    quint64 serial;
    // What the images on the panel were drawn from, once every one of them was sent: the tiles
    // are pure functions of these, so a refresh with the same inputs draws nothing.
    struct DrawnFrom {
        DeckState state;
        DeckPageInfo page;
        QStringList actions;
        QStringList dials;
        bool operator==(const DrawnFrom&) const = default;
    };
    std::optional<DrawnFrom> drawnFrom;
    // Presses, pushes and touches: only a few a second become actions.
    InputActionBound inputBound;
    // Per dial index: ticks not applied yet, and when the dial's last step was applied.
    struct DialTurns {
        // Wider than the int ticks of one event, so that a long sum does not overflow; takeTicks
        // brings it back into int range.
        qint64 pendingTicks = 0;
        // Empty until the first step, which makes a dial's first turn take effect at once.
        std::optional<qint64> appliedAtMs;
    };
    QMap<int, DialTurns> dialTurns;
};

namespace {

// Eight refreshes a second. This also bounds how long summed dial ticks wait beyond their step
// interval.
constexpr int kRefreshIntervalMs = 125;
// Horizontal distance in the x units of the touch report. A drag from 200 to 260 changes the page,
// one from 200 to 259 does nothing.
constexpr int kDragPageDistance = 60;
// A dial's turns become at most one volume step every kDialStepIntervalMs: each step is an
// operation with its log lines, and a flooding dial would otherwise roll the log over within
// minutes. Turns in between are summed, as a panel that reports less often sums its ticks, so
// none is lost.
constexpr qint64 kDialStepIntervalMs = 100;

// Gives 0 when "pages" is missing or no array, which the callers have to allow for.
int pageCount(const QJsonObject& layout)
{
    return int(layout.value(QStringLiteral("pages")).toArray().size());
}

} // namespace

// Opens nothing yet: the backend starts with the first reloadSettings that finds control enabled.
// A null backend is accepted and simply never yields a device.
StreamDeckController::StreamDeckController(std::unique_ptr<streamDeck::Backend> backend_, StreamDeckCallbacks callbacks_,
                                           QObject* parent)
    : QObject(parent)
    , backend(std::move(backend_))
    , callbacks(std::move(callbacks_))
    , config(defaultStreamDeckConfig())
{
    inputClock.start();
    refreshTimer.setInterval(kRefreshIntervalMs);
    connect(&refreshTimer, &QTimer::timeout, this, &StreamDeckController::refresh);
    if (backend)
        connect(backend.get(), &streamDeck::Backend::devicesEnumerated, this, &StreamDeckController::onDevicesEnumerated);
}

StreamDeckController::~StreamDeckController()
{
    stop();
}

// Can be called repeatedly. While control stays enabled, open panels are kept and only get their
// new layout, page limit and brightness; the backend is not started twice.
void StreamDeckController::reloadSettings()
{
    if (stopped)
        return;
    {
        // The inner block destroys the settings object before the devices are dealt with.
        const std::unique_ptr<QSettings> store = openSettingsFile();
        config = readStreamDeckConfig(*store);
    }
    enabled = config.value(QStringLiteral("enabled")).toBool(false);
    brightness = config.value(QStringLiteral("brightness")).toInt(70);
    qInfo("STREAMDECK settings enabled=%d brightness=%d", enabled ? 1 : 0, brightness);
    if (enabled) {
        for (auto& [path, entry] : panels) {
            entry->layout = streamDeckLayoutFor(config, entry->device->info().family);
            // A panel on page index 3 whose new layout has 2 pages moves to index 1. The inner max
            // keeps the upper bound at 0 for a layout without pages, since clamp needs its bounds
            // in order.
            entry->page = std::clamp(entry->page, 0, std::max(0, pageCount(entry->layout) - 1));
            // A panel still opening gets the current brightness in onDeviceOpened.
            if (entry->connected)
                entry->device->setBrightness(brightness);
        }
        if (backend && !backendRunning) {
            backend->start();
            backendRunning = true;
        }
        refresh();
    } else {
        // The backend stops before the panels go. A device list that still arrives is ignored,
        // because enabled is already false.
        if (backend && backendRunning) {
            backend->stop();
            backendRunning = false;
        }
        removeAllPanels(true);
        openErrors.clear();
        elgatoSoftwareRunning = false;
        updateRefreshTimer();
    }
    emit statusChanged();
}

void StreamDeckController::stop()
{
    if (stopped)
        return;
    // Set before anything is torn down, so that calls arriving meanwhile return early. It also
    // makes a second stop(), such as the destructor's, do nothing.
    stopped = true;
    refreshTimer.stop();
    if (backend && backendRunning) {
        backend->stop();
        backendRunning = false;
    }
    removeAllPanels(true);
    qInfo("STREAMDECK stopped");
}

StreamDeckController::Status StreamDeckController::status() const
{
    Status result;
    result.enabled = enabled;
    result.elgatoSoftwareRunning = elgatoSoftwareRunning;
    // Panels that are still opening or have failed are left out; a failure shows up in the errors,
    // which are kept apart from the entries.
    for (const auto& [path, entry] : panels) {
        if (entry->connected)
            result.devices.append(entry->device->info());
    }
    result.errors = openErrors.values();
    return result;
}

// With several panels connected, the first in the map's order decides.
std::optional<int> StreamDeckController::connectedFamily() const
{
    for (const auto& [path, entry] : panels) {
        if (entry->connected)
            return entry->device->info().family;
    }
    return std::nullopt;
}

DeckState StreamDeckController::currentDeckState() const
{
    return callbacks.deckState ? callbacks.deckState() : DeckState{};
}

// Compares the list with the entries: paths without an entry are opened, entries without a listed
// path are removed. As a failed device loses its entry, the next list that still names it tries to
// open it again.
void StreamDeckController::onDevicesEnumerated(const QList<DeviceInfo>& devices, bool elgatoRunning)
{
    if (stopped || !enabled)
        return;
    bool changed = false;
    // Logged only when the state flips, so repeated lists do not repeat the warning.
    if (elgatoRunning != elgatoSoftwareRunning) {
        elgatoSoftwareRunning = elgatoRunning;
        changed = true;
        if (elgatoRunning)
            qWarning("STREAMDECK the Elgato Stream Deck software (StreamDeck.exe) is running; quit it so that only "
                     "Orvane controls the device");
        else
            qInfo("STREAMDECK the Elgato Stream Deck software is no longer running");
    }
    QSet<QString> listed;
    for (const DeviceInfo& info : devices) {
        listed.insert(info.path);
        if (!panels.count(info.path)) {
            openDevice(info);
            changed = true;
        }
    }
    // Collected first and removed afterwards, because removePanel erases from the map that this
    // loop walks.
    QStringList gone;
    for (const auto& [path, entry] : panels) {
        if (!listed.contains(path))
            gone.append(path);
    }
    for (const QString& path : std::as_const(gone)) {
        if (PanelEntry* entry = entryFor(path)) {
            qInfo("STREAMDECK device removed: %s", qUtf8Printable(entry->device->info().modelName));
            removePanel(path, false);
            changed = true;
        }
    }
    // Errors outlive the failed entry so that the status can still show them. They end when the
    // path is no longer listed, or in onDeviceOpened when an attempt succeeds.
    for (auto it = openErrors.begin(); it != openErrors.end();) {
        if (!listed.contains(it.key())) {
            it = openErrors.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed)
        emit statusChanged();
}

void StreamDeckController::openDevice(const DeviceInfo& info)
{
    if (!backend)
        return;
    std::unique_ptr<Device> device = backend->createDevice(info);
    if (!device)
        return;
    const QString path = info.path;
    auto entry = std::make_unique<PanelEntry>(std::move(device), streamDeckFamily(info.family), nextSerial++);
    entry->layout = streamDeckLayoutFor(config, info.family);
    Device* raw = entry->device.get();
    // The handlers capture the path and not the entry, so a signal that comes after the removal
    // finds nothing and returns.
    connect(raw, &Device::opened, this, [this, path] { onDeviceOpened(path); });
    connect(raw, &Device::openFailed, this, [this, path](const QString& detail) { onDeviceOpenFailed(path, detail); });
    connect(raw, &Device::inputReport, this, [this, path](const QByteArray& report) { onInputReport(path, report); });
    connect(raw, &Device::disconnected, this,
            [this, path](const QString& detail) { onDeviceDisconnected(path, detail); });
    qInfo("STREAMDECK opening %s", qUtf8Printable(info.modelName));
    // Stored before open(), since a signal emitted during that call can only find its entry once
    // it is in the map.
    panels[path] = std::move(entry);
    raw->open();
}

StreamDeckController::PanelEntry* StreamDeckController::entryFor(const QString& path) const
{
    const auto it = panels.find(path);
    return it == panels.end() ? nullptr : it->second.get();
}

// Looking up the path alone is not enough: if serial 4 was removed and serial 5 now uses its path,
// a caller holding 4 must get false.
bool StreamDeckController::stillPresent(const QString& path, quint64 serial) const
{
    const PanelEntry* entry = entryFor(path);
    return entry && entry->serial == serial;
}

void StreamDeckController::onDeviceOpened(const QString& path)
{
    PanelEntry* entry = entryFor(path);
    if (!entry)
        return;
    entry->connected = true;
    // What the panel shows after opening is not known, so everything remembered as sent is dropped
    // and the next drawing sends each key and the display again. The input state starts afresh
    // too, so no key counts as held from before.
    entry->sentKeyImages.clear();
    entry->sentLcdImage = QImage();
    entry->drawnFrom.reset();
    entry->inputState.reset();
    openErrors.remove(path);
    const DeviceInfo& info = entry->device->info();
    qInfo("STREAMDECK connected %s (PID 0x%04x)", qUtf8Printable(info.modelName), unsigned(info.productId));
    entry->device->setBrightness(brightness);
    renderPanel(*entry, currentDeckState());
    updateRefreshTimer();
    emit statusChanged();
}

void StreamDeckController::onDeviceOpenFailed(const QString& path, const QString& detail)
{
    PanelEntry* entry = entryFor(path);
    if (!entry)
        return;
    const QString text = QStringLiteral("%1: %2").arg(entry->device->info().modelName, detail);
    // The same failure recurs with each new attempt, so it is logged only when its text differs
    // from the last one for this path.
    const auto known = openErrors.constFind(path);
    if (known == openErrors.constEnd() || *known != text)
        qWarning("STREAMDECK open failed %s", qUtf8Printable(text));
    openErrors.insert(path, text);
    // The removal is queued because this runs inside the device's own signal, and removing the
    // entry now would delete the sender.
    schedulePanelRemoval(path);
    emit statusChanged();
}

void StreamDeckController::onDeviceDisconnected(const QString& path, const QString& detail)
{
    PanelEntry* entry = entryFor(path);
    if (!entry)
        return;
    qWarning("STREAMDECK disconnected %s %s", qUtf8Printable(entry->device->info().modelName), qUtf8Printable(detail));
    schedulePanelRemoval(path);
}

void StreamDeckController::onInputReport(const QString& path, const QByteArray& report)
{
    PanelEntry* entry = entryFor(path);
    if (!entry || !entry->connected)
        return;
    // Marks the device whose signal is being handled, so that releaseDevice does not delete it if
    // an action removes this panel. The previous value returns on every way out.
    const QScopedValueRollback<const Device*> emitting(emittingDevice, entry->device.get());
    handleInputReport(*entry, report);
}

void StreamDeckController::schedulePanelRemoval(const QString& path)
{
    // Taken now, while the entry is the one that failed; the queued call compares it later.
    const quint64 serial = entryFor(path) ? entryFor(path)->serial : 0;
    QMetaObject::invokeMethod(
        this,
        [this, path, serial] {
            // A new entry under the same path is not the one that failed.
            if (!stillPresent(path, serial))
                return;
            removePanel(path, false);
            emit statusChanged();
        },
        Qt::QueuedConnection);
}

void StreamDeckController::removePanel(const QString& path, bool resetAtClose)
{
    const auto it = panels.find(path);
    if (it == panels.end())
        return;
    // Taken out of the map before the device is closed, so lookups during the close no longer find
    // it. The entry is freed on return, and references to it held by callers become invalid.
    std::unique_ptr<PanelEntry> entry = std::move(it->second);
    panels.erase(it);
    releaseDevice(std::move(entry->device), resetAtClose);
    updateRefreshTimer();
}

void StreamDeckController::releaseDevice(std::unique_ptr<Device> device, bool resetAtClose)
{
    // Cut off first, so that signals emitted while closing do not reach the handlers here.
    disconnect(device.get(), nullptr, this, nullptr);
    device->close(resetAtClose);
    // This device is further up the call stack, emitting the report that led here. Its deletion
    // waits for the event loop; any other device is deleted when the pointer goes out of scope.
    if (device.get() == emittingDevice)
        device.release()->deleteLater();
}

void StreamDeckController::removeAllPanels(bool resetAtClose)
{
    // Every device is told to stop before the first is waited for, so their ends overlap.
    for (auto& [path, entry] : panels)
        entry->device->requestClose(resetAtClose);
    // A copy of the paths, because each removePanel erases from the map.
    QStringList paths;
    for (const auto& [path, entry] : panels)
        paths.append(path);
    for (const QString& path : std::as_const(paths))
        removePanel(path, resetAtClose);
}

void StreamDeckController::updateRefreshTimer()
{
    const bool anyConnected = std::any_of(panels.begin(), panels.end(), [](const auto& pair) { return pair.second->connected; });
    if (anyConnected && !stopped) {
        // Starting an active QTimer restarts its interval, so frequent calls could keep putting
        // off the next refresh.
        if (!refreshTimer.isActive())
            refreshTimer.start();
    } else {
        refreshTimer.stop();
    }
}

void StreamDeckController::refresh()
{
    if (stopped || panels.empty())
        return;
    if (std::none_of(panels.begin(), panels.end(), [](const auto& pair) { return pair.second->connected; }))
        return;
    // Goes before the state is read, so the tiles can already show the changed volume. Its
    // callbacks may remove panels, which is why the loop over them starts only afterwards.
    applyDueDialTurns();
    // Read once, so all panels are drawn from the same state.
    const DeckState state = currentDeckState();
    for (auto& [path, entry] : panels) {
        if (entry->connected)
            renderPanel(*entry, state);
    }
}

// May return fewer ids than the panel has keys, or none without pages; the callers treat a missing
// id as "None".
QStringList StreamDeckController::currentPageActions(const PanelEntry& entry)
{
    const QJsonArray pages = entry.layout.value(QStringLiteral("pages")).toArray();
    if (pages.isEmpty())
        return {};
    const QJsonArray page = pages.at(std::clamp(entry.page, 0, int(pages.size()) - 1)).toArray();
    QStringList actions;
    for (const QJsonValue& value : page)
        actions.append(value.toString());
    return actions;
}

QStringList StreamDeckController::dialActions(const PanelEntry& entry)
{
    QStringList actions;
    for (const QJsonValue& value : entry.layout.value(QStringLiteral("dials")).toArray())
        actions.append(value.toString());
    return actions;
}

// Skips work at two levels: equal inputs draw nothing at all, and a tile equal to the one last
// sent is neither encoded nor sent. A page change therefore sends only the keys that look
// different.
void StreamDeckController::renderPanel(PanelEntry& entry, const DeckState& state)
{
    const StreamDeckFamily& family = streamDeckFamily(entry.device->info().family);
    const QStringList actions = currentPageActions(entry);
    const DeckPageInfo page{entry.page, pageCount(entry.layout)};
    PanelEntry::DrawnFrom inputs{state, page, actions, family.lcdSize.isEmpty() ? QStringList() : dialActions(entry)};
    if (entry.drawnFrom == inputs)
        return;
    // Cleared before sending, and set again only when every image went out, so a partial update is
    // not taken for a complete one.
    entry.drawnFrom.reset();
    bool keysSent = true;
    for (int key = 0; key < family.keyCount; ++key) {
        const QString id = key < actions.size() ? actions.at(key) : QStringLiteral("None");
        const QImage image = streamDeck::renderKeyTile(id, state, page, family.keyImageSize);
        const auto sent = entry.sentKeyImages.constFind(key);
        if (sent != entry.sentKeyImages.constEnd() && *sent == image)
            continue;
        const QByteArray bytes = encodeKeyImage(family, image);
        if (bytes.isEmpty()) {
            keysSent = false;
            continue;
        }
        entry.device->setKeyImage(key, bytes);
        entry.sentKeyImages.insert(key, image);
    }
    // A key whose image could not be sent is drawn again at the next refresh.
    if (family.lcdSize.isEmpty()) {
        if (keysSent)
            entry.drawnFrom = std::move(inputs);
        return;
    }
    // Family 4 shows what its dials do; the other families with a display get the general
    // information image.
    const QImage image = family.number == 4 ? streamDeck::renderTouchStrip(inputs.dials, state, family.lcdSize)
                                            : streamDeck::renderInfoLcd(state, family.lcdSize);
    if (image != entry.sentLcdImage) {
        const QByteArray bytes = encodeLcdImage(family, image);
        // Leaving drawnFrom empty makes the next refresh try the display again, while keys already
        // sent are skipped by their stored images.
        if (bytes.isEmpty())
            return;
        entry.device->setLcdImage(bytes, QRect(QPoint(0, 0), family.lcdSize));
        entry.sentLcdImage = image;
    }
    if (keysSent)
        entry.drawnFrom = std::move(inputs);
}

void StreamDeckController::setClockForTesting(std::function<qint64()> clock)
{
    clockForTesting = std::move(clock);
}

// Both the input bound and the dial steps use this one clock, so a test can drive them together.
// An empty test function falls back to the running clock.
qint64 StreamDeckController::nowMs() const
{
    return clockForTesting ? clockForTesting() : inputClock.elapsed();
}

bool StreamDeckController::admitInput(PanelEntry& entry)
{
    return entry.inputBound.admit(nowMs());
}

// Handles all events of one report in order, then redraws once, so a page change shows without
// waiting for the timer.
void StreamDeckController::handleInputReport(PanelEntry& entry, const QByteArray& report)
{
    const StreamDeckFamily& family = streamDeckFamily(entry.device->info().family);
    // Path and serial are copied because an action may free the entry, and they are then needed to
    // find that out.
    const QString path = entry.device->info().path;
    const quint64 serial = entry.serial;
    const QStringList dials = dialActions(entry);
    const QList<StreamDeckEvent> events = decodeStreamDeckInput(entry.inputState, report);
    for (const StreamDeckEvent& event : events) {
        // An earlier event's action may have removed this entry (and freed it).
        if (!stillPresent(path, serial))
            return;
        const QString dialId = event.index >= 0 && event.index < dials.size() ? dials.at(event.index)
                                                                               : QStringLiteral("None");
        // Releases do nothing here and dial turns have their own limit, so neither is put to the
        // input bound.
        const bool actsOnItsOwn = event.type != StreamDeckEventType::KeyUp && event.type != StreamDeckEventType::DialUp
                                  && event.type != StreamDeckEventType::DialTurn;
        if (actsOnItsOwn && !admitInput(entry))
            continue;
        switch (event.type) {
        case StreamDeckEventType::KeyDown:
            if (event.index < family.keyCount) {
                handleKeyPress(entry, event.index);
            } else {
                qInfo("STREAMDECK touch key %d", event.index - family.keyCount);
                // Indexes from the key count upwards are touch keys: with 8 keys, index 8 goes a
                // page back and a higher one goes forward.
                changePage(entry, event.index == family.keyCount ? -1 : 1);
            }
            break;
        case StreamDeckEventType::DialTurn:
            // The callback is tested here because turnDial calls it without a test of its own.
            // Ticks of an unassigned dial are not stored.
            if (dialId != QLatin1String("None") && callbacks.adjustVolume)
                turnDial(entry, event.index, dialId, event.value);
            break;
        case StreamDeckEventType::DialDown:
            qInfo("STREAMDECK dial %d push %s", event.index, qUtf8Printable(dialId));
            if (dialId != QLatin1String("None") && callbacks.resetVolume)
                callbacks.resetVolume(dialId);
            break;
        case StreamDeckEventType::TouchShort:
        case StreamDeckEventType::TouchLong:
            qInfo("STREAMDECK %s", qUtf8Printable(describeStreamDeckEvent(event)));
            break;
        case StreamDeckEventType::TouchDrag:
            // A drag to the right goes back and one to the left goes forward: from 100 to 160 is
            // the previous page, from 160 to 100 the next.
            if (event.x2 - event.x >= kDragPageDistance)
                changePage(entry, -1);
            else if (event.x - event.x2 >= kDragPageDistance)
                changePage(entry, 1);
            break;
        case StreamDeckEventType::KeyUp:
        case StreamDeckEventType::DialUp:
            break;
        }
    }
    if (stillPresent(path, serial))
        refresh();
}

namespace {

// After a step at 1000 ms, 1099 is too early and 1100 is due. A time before the last step also
// counts as due, so a clock that jumps back cannot hold the ticks up.
bool dialStepDue(const std::optional<qint64>& appliedAtMs, qint64 nowMs)
{
    return !appliedAtMs || nowMs < *appliedAtMs || nowMs - *appliedAtMs >= kDialStepIntervalMs;
}

// Empties the sum and returns it limited to the int range; whatever lies beyond that range is
// dropped.
int takeTicks(qint64& pending)
{
    const int ticks = int(std::clamp<qint64>(pending, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    pending = 0;
    return ticks;
}

} // namespace

// With one tick at 0 ms, two at 40 ms and three at 80 ms, the first is applied at once and the
// other five go out as one step from 100 ms on, by the next turn or refresh.
void StreamDeckController::turnDial(PanelEntry& entry, int dial, const QString& id, int ticks)
{
    PanelEntry::DialTurns& turns = entry.dialTurns[dial];
    turns.pendingTicks += ticks;
    const qint64 now = nowMs();
    if (!dialStepDue(turns.appliedAtMs, now))
        return;
    turns.appliedAtMs = now;
    // Time and sum are settled before the callback, which may free the entry that turns belongs
    // to. Opposite ticks can cancel out to 0, and then there is nothing to call.
    const int steps = takeTicks(turns.pendingTicks);
    if (steps != 0)
        callbacks.adjustVolume(id, steps);
}

// Ticks summed while a dial turned faster than its steps: applied once their step is due, on the
// refresh after the last turn at the latest.
void StreamDeckController::applyDueDialTurns()
{
    // Only paths and serials are collected here, since the callbacks below may change the map
    // while it would be walked.
    QList<QPair<QString, quint64>> waiting;
    for (const auto& [path, entry] : panels) {
        for (const PanelEntry::DialTurns& turns : std::as_const(entry->dialTurns)) {
            if (entry->connected && turns.pendingTicks != 0) {
                waiting.append({path, entry->serial});
                break;
            }
        }
    }
    for (const auto& [path, serial] : std::as_const(waiting)) {
        if (!stillPresent(path, serial))
            continue;
        // keys() returns a separate list, so the loop does not depend on the map staying alive.
        for (int dial : entryFor(path)->dialTurns.keys()) {
            // A step's action may have removed the panel.
            if (!stillPresent(path, serial))
                break;
            PanelEntry& entry = *entryFor(path);
            PanelEntry::DialTurns& turns = entry.dialTurns[dial];
            const qint64 now = nowMs();
            if (turns.pendingTicks == 0 || !dialStepDue(turns.appliedAtMs, now))
                continue;
            // The dial's present assignment counts, not the one when it was turned. If that is now
            // "None", the ticks are taken and dropped.
            const QString id = dialActions(entry).value(dial, QStringLiteral("None"));
            turns.appliedAtMs = now;
            const int steps = takeTicks(turns.pendingTicks);
            if (id != QLatin1String("None") && callbacks.adjustVolume)
                callbacks.adjustVolume(id, steps);
        }
    }
}

// Nothing may use the entry after triggerAction, since the action can remove this panel. A key
// without an action is still logged.
void StreamDeckController::handleKeyPress(PanelEntry& entry, int key)
{
    const QStringList actions = currentPageActions(entry);
    const QString id = key < actions.size() ? actions.at(key) : QStringLiteral("None");
    qInfo("STREAMDECK key %d page %d %s", key, entry.page + 1, qUtf8Printable(id));
    if (id == QLatin1String("None"))
        return;
    if (id == QLatin1String("PageNext"))
        changePage(entry, 1);
    else if (id == QLatin1String("PagePrevious"))
        changePage(entry, -1);
    else if (callbacks.triggerAction)
        callbacks.triggerAction(id);
}

void StreamDeckController::changePage(PanelEntry& entry, int step)
{
    const int count = pageCount(entry.layout);
    if (count <= 1)
        return;
    // Adding the count keeps the remainder from going negative: on page 0 of 3, a step of -1 gives
    // (3 + 0 - 1) % 3 = 2, the last page. Drawing is left to the refresh at the end of the report.
    entry.page = (count + entry.page + step) % count;
    qInfo("STREAMDECK page %d/%d", entry.page + 1, count);
}

} // namespace plovis
