#pragma once

// The GUI-thread coordinator of Stream Deck control: owns the backend, opens every panel it
// lists (each served on its own, with its family's layout and its own page), turns key, dial and
// touch input into page changes and the program's actions, and redraws the keys every 125 ms
// from the program's state, sending only the images that changed. It knows the program only
// through the four callbacks. GUI thread only.

#include "streamdeck/streamdeckdevice.h"
#include "streamdeck/streamdeckreports.h"
#include "streamdeck/streamdecktiles.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace plovis {

struct StreamDeckCallbacks
{
    std::function<streamDeck::DeckState()> deckState;
    std::function<void(const QString& actionId)> triggerAction;
    std::function<void(const QString& dialActionId, int ticks)> adjustVolume;
    std::function<void(const QString& dialActionId)> resetVolume;
};

class StreamDeckController : public QObject
{
    Q_OBJECT

public:
    struct Status
    {
        bool enabled = false;
        bool elgatoSoftwareRunning = false;
        QList<streamDeck::DeviceInfo> devices; // connected panels, in path order
        QStringList errors;                    // last open failure per panel, in no order
    };

    // Takes the backend over (may be null: nothing is ever opened); it is not started here.
    StreamDeckController(std::unique_ptr<streamDeck::Backend> backend, StreamDeckCallbacks callbacks,
                         QObject* parent = nullptr);
    ~StreamDeckController() override;

    // Reads "streamDeck/control" and applies it: on starts the backend, off closes every panel
    // with the reset at close and stops the backend. Nothing after stop.
    void reloadSettings();
    // For good: the timer, the backend and every panel; only the first call acts.
    void stop();

    Status status() const;
    // The family of the first connected panel in path order.
    std::optional<int> connectedFamily() const;
    streamDeck::DeckState currentDeckState() const;
    // Tests: the monotonic milliseconds the input bound is counted on.
    void setClockForTesting(std::function<qint64()> clock);

signals:
    void statusChanged();

private:
    struct PanelEntry;

    void onDevicesEnumerated(const QList<streamDeck::DeviceInfo>& devices, bool elgatoSoftwareRunning);
    void openDevice(const streamDeck::DeviceInfo& info);
    void onDeviceOpened(const QString& path);
    void onDeviceOpenFailed(const QString& path, const QString& detail);
    void onDeviceDisconnected(const QString& path, const QString& detail);
    void onInputReport(const QString& path, const QByteArray& report);
    void schedulePanelRemoval(const QString& path);
    void removePanel(const QString& path, bool resetAtClose);
    void removeAllPanels(bool resetAtClose);
    void releaseDevice(std::unique_ptr<streamDeck::Device> device, bool resetAtClose);
    void updateRefreshTimer();
    void refresh();
    void renderPanel(PanelEntry& entry, const streamDeck::DeckState& state);
    void handleInputReport(PanelEntry& entry, const QByteArray& report);
    void handleKeyPress(PanelEntry& entry, int key);
    // The input bound (InputActionBound) of the panel's presses, pushes and touches; dial turns
    // are continuous, and summed instead (turnDial).
    bool admitInput(PanelEntry& entry);
    void turnDial(PanelEntry& entry, int dial, const QString& id, int ticks);
    void applyDueDialTurns();
    qint64 nowMs() const;
    void changePage(PanelEntry& entry, int step);
    bool stillPresent(const QString& path, quint64 serial) const;
    PanelEntry* entryFor(const QString& path) const;
    static QStringList currentPageActions(const PanelEntry& entry);
    static QStringList dialActions(const PanelEntry& entry);

    std::unique_ptr<streamDeck::Backend> backend;
    StreamDeckCallbacks callbacks;
    QJsonObject config;
    bool enabled = false;
    bool backendRunning = false;
    bool stopped = false;
    bool elgatoSoftwareRunning = false;
    int brightness = 70;
    std::map<QString, std::unique_ptr<PanelEntry>> panels;
    QHash<QString, QString> openErrors;
    QTimer refreshTimer;
    QElapsedTimer inputClock;
    std::function<qint64()> clockForTesting;
    // Entries are told apart by serial: a new entry may sit at the address of a removed one.
    quint64 nextSerial = 1;
    // The device whose signal is being handled: removed then, it is closed at once but deleted
    // only on the next event-loop turn, since deleting it inside its own emission would pull
    // the object out from under the signal.
    const streamDeck::Device* emittingDevice = nullptr;
};

} // namespace plovis
