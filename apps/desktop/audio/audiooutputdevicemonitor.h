#pragma once

// AudioOutputDeviceMonitor: the list of audio render devices and the system's default device,
// learnt by running `orvane-pfl-output --list` (never by enumerating devices in this process).
// Each run is bounded to 3000 ms and its output to 1 MiB; the last accepted answer is kept.
// Owners that do not want the default one-second polling call setPollInterval(0) right after
// construction. GUI thread (the thread that owns the monitor); at most one run at a time.

#include "audio/audiooutputdevice.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QProcess;
class QTimer;

class AudioOutputDeviceMonitor : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMinimumPollIntervalMs = 1000;
    static constexpr int kListTimeoutMs = 3000;
    static constexpr qsizetype kMaxListOutputBytes = 1024 * 1024;

    // Starts polling every 1000 ms and the first run at once. listProgram: the list program
    // to run; empty means "orvane-pfl-output" beside this program's executable.
    explicit AudioOutputDeviceMonitor(QObject* parent = nullptr, const QString& listProgram = QString());
    ~AudioOutputDeviceMonitor() override;

    // Starts one run unless one is running or the monitor is shut down (dropped, not queued).
    void refresh();
    // 0 or less stops polling; otherwise polls every max(ms, 1000) ms from now.
    void setPollInterval(int ms);
    // Final: stops polling, kills a running list program; no signal follows.
    void shutdown();

    QList<AudioOutputDevice> devices() const { return deviceList; }
    QString defaultDeviceId() const { return defaultId; }
    bool isIdle() const;
    // The running poll interval; 0 while polling is stopped.
    int pollIntervalMs() const;

signals:
    // The accepted list or default id differs from the previous accepted answer (always on
    // the first accepted answer).
    void devicesChanged();
    // One run ended: true when its answer was accepted.
    void refreshed(bool success);

private:
    void handleListOutput();
    void handleListError(int error);
    void handleListFinished(int exitCode, int exitStatus);

    QProcess* process = nullptr;
    QTimer* pollTimer = nullptr;
    QTimer* killTimer = nullptr;
    QList<AudioOutputDevice> deviceList;
    QString defaultId;
    bool loaded = false;
    bool shutDown = false;
    QString programPath;
    QByteArray output;          // standard output of the running list program
    bool outputTooLarge = false;
};
