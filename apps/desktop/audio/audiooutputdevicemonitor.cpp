#include "audio/audiooutputdevicemonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

AudioOutputDeviceMonitor::AudioOutputDeviceMonitor(QObject* parent, const QString& listProgram)
    : QObject(parent)
    , process(new QProcess(this))
    , pollTimer(new QTimer(this))
    , killTimer(new QTimer(this))
    , programPath(listProgram.isEmpty()
                      ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvane-pfl-output"))
                      : listProgram)
{
    process->setStandardErrorFile(QProcess::nullDevice(), QIODevice::Truncate);
    // The run's time limit is this process's to enforce: a listing stuck on the sound server
    // would outlive a controller that crashed. Set between fork and exec (async-signal-safe).
    const pid_t controller = getpid();
    process->setChildProcessModifier([controller] {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != controller)
            _exit(127);
    });
    pollTimer->setInterval(kMinimumPollIntervalMs);
    killTimer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the bound is 3000 ms.
    killTimer->setTimerType(Qt::PreciseTimer);
    killTimer->setInterval(kListTimeoutMs);
    connect(process, &QProcess::readyReadStandardOutput, this, &AudioOutputDeviceMonitor::handleListOutput);
    connect(process, &QProcess::errorOccurred, this,
            [this](QProcess::ProcessError error) { handleListError(int(error)); });
    connect(process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus exitStatus) {
        handleListFinished(exitCode, int(exitStatus));
    });
    connect(pollTimer, &QTimer::timeout, this, &AudioOutputDeviceMonitor::refresh);
    connect(killTimer, &QTimer::timeout, process, &QProcess::kill);
    pollTimer->start();
    refresh();
}

AudioOutputDeviceMonitor::~AudioOutputDeviceMonitor()
{
    disconnect(process, nullptr, this, nullptr);
    if (process->state() != QProcess::NotRunning)
        process->kill();
}

void AudioOutputDeviceMonitor::refresh()
{
    if (shutDown || process->state() != QProcess::NotRunning)
        return;
    output.clear();
    outputTooLarge = false;
    killTimer->start();
    process->start(programPath, {QStringLiteral("--list")}, QIODevice::ReadWrite);
}

void AudioOutputDeviceMonitor::setPollInterval(int ms)
{
    if (ms <= 0) {
        pollTimer->stop();
        return;
    }
    pollTimer->setInterval(ms <= kMinimumPollIntervalMs ? kMinimumPollIntervalMs : ms);
    pollTimer->start();
}

void AudioOutputDeviceMonitor::shutdown()
{
    shutDown = true;
    pollTimer->stop();
    killTimer->stop();
    if (process->state() != QProcess::NotRunning)
        process->kill();
}

bool AudioOutputDeviceMonitor::isIdle() const
{
    return process->state() == QProcess::NotRunning;
}

int AudioOutputDeviceMonitor::pollIntervalMs() const
{
    return pollTimer->isActive() ? pollTimer->interval() : 0;
}

void AudioOutputDeviceMonitor::handleListOutput()
{
    const QByteArray chunk = process->readAllStandardOutput();
    if (outputTooLarge)
        return;
    // A runaway list program must not fill the controller's memory: its answer is refused.
    if (output.size() + chunk.size() > kMaxListOutputBytes) {
        outputTooLarge = true;
        output.clear();
        process->kill();
        return;
    }
    output.append(chunk);
}

void AudioOutputDeviceMonitor::handleListError(int error)
{
    if (error != int(QProcess::FailedToStart) || shutDown)
        return;
    killTimer->stop();
    emit refreshed(false);
}

void AudioOutputDeviceMonitor::handleListFinished(int exitCode, int exitStatus)
{
    killTimer->stop();
    if (shutDown)
        return;
    handleListOutput();
    // A program ended by a signal (killed after the time-out) has no meaningful exit code
    // here, so a crash counts as a failed run whatever the code reads.
    AudioOutputDeviceListAnswer answer;
    const bool accepted = exitCode == 0 && exitStatus == int(QProcess::NormalExit) && !outputTooLarge
        && parseAudioOutputDeviceList(output, &answer);
    output.clear();
    if (!accepted) {
        emit refreshed(false);
        return;
    }
    if (loaded && answer.devices == deviceList && answer.defaultId == defaultId) {
        emit refreshed(true);
        return;
    }
    deviceList = answer.devices;
    defaultId = answer.defaultId;
    loaded = true;
    emit devicesChanged();
    emit refreshed(true);
}
