#pragma once

// The one object through which the program uses an external switcher. It follows the playout
// (the program input on every TAKE, fade to black with FTB), runs a TAKE under the source
// "Switcher" when the switcher puts the configured input on program, takes part in the
// two-machine redundancy and feeds the check recorder. Lives on the GUI thread; the switcher is
// reached only through the worker's device proxy, whose calls return at once. A generation
// counter discards signals of a device that has been replaced.

#include "switcher/switchercheckrecorder.h"
#include "switcher/switchercontrolsettings.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ControllerOperations;

namespace plovis {

class SwitcherDevice;
class SwitcherWorker;

enum class SwitcherRedundancyRole : qint32 { None = 0, Primary = 1, Secondary = 2 };

class SwitcherController : public QObject
{
    Q_OBJECT

public:
    // playout: the object whose onAirChanged(bool) and ftbChanged(bool) drive the follows (may be null).
    explicit SwitcherController(QObject* playout, QObject* parent = nullptr);
    ~SwitcherController() override;

    static SwitcherControlSettings loadSettings();
    static bool saveSettings(const SwitcherControlSettings& settings);

    void setControllerOperations(ControllerOperations* operations);
    void applySettings(SwitcherControlSettings settings);
    // Once: stops a check recording, drops the device and asks the worker to stop (no wait).
    void shutdown();
    void reconnect();
    bool startCheckRecording();
    void stopCheckRecording();
    SwitcherCheckRecorder& checkRecorder() { return recorder; }
    SwitcherControlSettings settings() const { return current; }
    void setRedundancyRole(SwitcherRedundancyRole role, int primaryInput, int secondaryInput);
    SwitcherRedundancyRole redundancyRole() const { return role; }
    void setFollowingPeer(bool following) { followingPeer = following; }
    bool requestRedundancyInput(int input);
    bool isReady() const { return ready; }
    QString statusDetail() const { return detail; }
    // True when no worker was ever made or its thread has ended; the shutdown poll waits for it.
    bool isWorkerStopped() const;

    // Milliseconds of std::chrono::steady_clock; tests inject their own clock. Empty restores
    // the real one.
    void setClockForTesting(std::function<qint64()> clock);

signals:
    void connectionStateChanged(bool ready, QString detail);
    void remoteTakeRequested();

public slots:
    void handleProgramOnAirChanged(bool onAir);
    void handleProgramFtbChanged(bool active);
    void handleSwitcherProgramInputChanged(int sourceNumber);

private:
    void updateControlState();
    void reportError(const QString& detail);
    void setConnectionState(bool ready, const QString& detail);
    void dropDevice();
    int effectiveSourceNumber() const;
    bool released() const;
    bool standingAside() const;
    bool fadeFollowingAllowed() const;
    qint64 now() const;

    QPointer<ControllerOperations> operations;
    QObject* playout = nullptr;
    SwitcherControlSettings current;
    SwitcherDevice* device = nullptr;
    quint64 generation = 0;
    bool executingRemoteTake = false;
    bool followingPeer = false;
    SwitcherRedundancyRole role = SwitcherRedundancyRole::None;
    int primaryInput = 0;
    int secondaryInput = 0;
    int pendingRedundancyInput = 0;
    qint64 pendingRedundancySince = 0;
    bool ready = false;
    QString detail;
    std::shared_ptr<SwitcherWorker> worker;
    bool shutDown = false;
    SwitcherCheckRecorder recorder;
    std::function<qint64()> clock;
};

} // namespace plovis
