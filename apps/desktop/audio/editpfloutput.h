#pragma once

// Makes the EDIT preview audible on the PFL device: runs orvane-pfl-output on the feed's section
// with the chosen device, this process's id and the routing's PFL channel offset, switches
// listening through the section's control fields, watches the program's state and heartbeat every
// 100 ms, restarts it on a device change and reports its situation as a translated state text.
//
// The program is bound to this process: it is killed when the thread that started it (the GUI
// thread) ends (PR_SET_PDEATHSIG), its data size is limited to 256 MiB, and it also ends by itself
// when this process ends (it watches the id it is given). It runs in a process group of its own,
// out of reach of the terminal's Ctrl+C and hang-up, which this process handles itself.
//
// GUI thread only: the public calls, the poll and the process signals.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace plovis {

class EditPflFeed;

class EditPflOutput : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 100;
    static constexpr std::int64_t kStartTimeoutNs = 5000000000;
    static constexpr std::int64_t kHeartbeatTimeoutNs = 2000000000;
    static constexpr std::int64_t kStopKillDelayNs = 1500000000;
    static constexpr std::uint64_t kMemoryLimitBytes = 268435456;

    // programPath: the PFL program; empty means "orvane-pfl-output" in the application's folder.
    explicit EditPflOutput(std::shared_ptr<EditPflFeed> feed, QObject* parent = nullptr,
                           const QString& programPath = QString());
    ~EditPflOutput() override;

    void setDeviceId(const QString& id);
    QString deviceId() const;
    void setEnabled(bool on);
    void restart();
    void shutdown();

    bool isShutDown() const;
    bool canListen() const;
    bool isListening() const;
    QString stateText() const;
    // The text ID behind stateText.
    QString stateKey() const;
    // Whether a PFL program is running or starting.
    bool isProgramRunning() const;
    // The running program's process id, 0 when none.
    qint64 programProcessId() const;

    // Replaces the monotonic clock of the poll's time limits (tests).
    void setClockForTesting(std::function<std::int64_t()> clock);
    // Runs one poll now (tests; the timer does the same every 100 ms).
    void pollNowForTesting();

signals:
    void stateChanged();
    void outputError(const QString& message);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace plovis
