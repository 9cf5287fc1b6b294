#pragma once

// A PulseAudio daemon of the test process's own, with two null sinks, so audio tests play to
// real sound-server devices without touching the machine's audio. Each instance runs its own
// daemon in its own runtime folder with its own socket (nothing is autospawned, nothing is
// shared between test processes run in parallel) and kills it when destroyed; the daemon also
// dies with the test process if that crashes.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace plovis::test {

class PrivatePulseServer
{
public:
    // The two null sinks: float stereo at 48000 Hz; the first one is the server's default.
    static constexpr const char* kSinkA = "orvane_null_a";
    static constexpr const char* kSinkB = "orvane_null_b";
    static constexpr const char* kSinkAName = "Orvane Null A";
    static constexpr const char* kSinkBName = "Orvane Null B";

    PrivatePulseServer();
    ~PrivatePulseServer();
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    // Starts the daemon and waits (up to 30 s) until it answers. False with a reason in *error
    // when pulseaudio is missing or does not come up.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;
    // The sound server dies (SIGKILL) and later comes back on the same socket with the same
    // sinks, as when the user's server crashes and is restarted: kill() ends the daemon and
    // keeps its folder; restart() starts a new one there and waits as start() does.
    void kill();
    bool restart(QString* error = nullptr);

    // "unix:<socket>", for PULSE_SERVER or a "server" property.
    QString serverAddress() const;
    // Points this process (and the children it starts later) at the daemon: PULSE_SERVER.
    void exportToEnvironment() const;

    // Runs pactl against the daemon; its standard output, or a null array when it failed.
    QByteArray pactl(const QStringList& arguments, int timeoutMs = 10000) const;

private:
    bool launch(QString* error);
    void endDaemon();

    std::unique_ptr<QTemporaryDir> folder;
    QProcess daemon;
};

// Records a sink's monitor (float stereo at 48000 Hz) through parec while it runs.
class PulseMonitorRecorder
{
public:
    explicit PulseMonitorRecorder(const PrivatePulseServer& server);
    ~PulseMonitorRecorder();

    // channels above 0: that many of the sink's channels, taken by number whatever their
    // positions, instead of the stereo.
    bool start(const QString& sinkName, QString* error = nullptr, int channels = 0);
    // The interleaved float samples taken so far, the recording going on.
    QByteArray recordedSoFar() const;
    // Ends the recording; the interleaved float samples taken.
    QByteArray stop();

private:
    QString address;
    QTemporaryDir output;
    QProcess recorder;
};

// Records the sink's monitor in takes of 1.5 s (with the event loop running) until one holds
// half a second of sound at levelDb (within 1.5 dB, left channel), or timeoutMs have passed.
// False with what was heard last in *why.
bool waitForTone(const PrivatePulseServer& server, const QString& sinkName, double levelDb, int timeoutMs,
                 QString* why);

// As waitForTone, but for half a second of sound that is mostly a sine of hz (left channel): the
// sine's amplitude at hz is at least 80 % of what the sound's RMS level gives for a pure sine.
bool waitForToneAt(const PrivatePulseServer& server, const QString& sinkName, double hz, int timeoutMs,
                   QString* why);
// The amplitude of the hz component (a Goertzel filter over the whole span) of one channel of
// interleaved float samples at 48000 Hz.
double toneAmplitude(const QByteArray& interleavedFloat, int channels, int channel, double hz);
// RMS level in dBFS of interleaved float samples of one channel, skipping the first skipFrames.
double rmsDbfs(const QByteArray& interleavedFloat, int channels, int channel, int skipFrames = 0);

} // namespace plovis::test
