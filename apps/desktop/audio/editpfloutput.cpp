/*
 * Runs the PFL program as a child process and steers it through control fields in a shared block,
 * with the process's own signals reporting its end. The public setters record the wanted device
 * and the enabled flag, then go through startProcess and stopProcess; the timer's poll and
 * onFinished carry the state on from there. A running child is not replaced directly: it is asked
 * to stop, and onFinished starts the successor. After shutdown nothing is started again.
 */
#include "editpfloutput.h"

#include "audioroutingconfig.h"

#include "libs/pfl-ring/editpflfeed.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace plovis {

namespace {

// These literals are message ids, translated by qtTrId only when a text is asked for. They live as
// long as the program, so stateKey may hold a bare pointer to one.
const char* const kNoDevice = QT_TRID_NOOP("edit.pfl.no_device");
const char* const kOff = QT_TRID_NOOP("edit.pfl.off");
const char* const kOn = QT_TRID_NOOP("edit.pfl.on");
const char* const kOpening = QT_TRID_NOOP("edit.pfl.opening");
const char* const kHelperMissing = QT_TRID_NOOP("edit.pfl.helper_missing");
const char* const kFailed = QT_TRID_NOOP("edit.pfl.failed");

QString defaultProgramPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvane-pfl-output"));
}

} // namespace

struct EditPflOutput::Impl
{
    EditPflOutput* owner = nullptr;
    std::shared_ptr<EditPflFeed> feed;
    QProcess* process = nullptr;
    QTimer* pollTimer = nullptr;
    QString deviceId;
    const char* stateKey = kNoDevice;
    bool enabled = false;
    // Set by poll once the child reports Running; cleared at every start, stop and failure.
    bool ready = false;
    // Set while a running child has been asked to end; onFinished uses it to tell an expected exit
    // from a failure.
    bool stopRequested = false;
    bool restartPending = false;
    bool shutDown = false;
    std::int64_t startTimeNs = 0;
    std::int64_t stopRequestTimeNs = 0;
    QString programPath;
    std::function<std::int64_t()> clock = monotonicNanoseconds;

    // Null both without a feed and with a feed that has no block, so feedOpen covers the two
    // cases.
    PflSharedBlock* block() const { return feed ? feed->block() : nullptr; }
    bool feedOpen() const { return block() != nullptr; }
    // Counts a child that is still starting, too.
    bool running() const { return process->state() != QProcess::NotRunning; }

    void setListen(bool on)
    {
        if (PflSharedBlock* b = block())
            pflExchange(b->listen, std::uint32_t(on ? 1 : 0));
    }

    void bumpGeneration()
    {
        if (feed)
            feed->bumpGeneration();
    }

    // False while an enabled child is still opening (enabled, running, not ready) and while a stop
    // is under way.
    bool canListen() const
    {
        return !shutDown && feedOpen() && !deviceId.isEmpty() && !stopRequested
            && (!enabled || ready || !running());
    }

    bool isListening() const { return enabled && ready && !stopRequested; }

    // Clearing enabled means a failure is not retried by itself: startProcess refuses until
    // setEnabled turns listening on again.
    void fail(const char* key)
    {
        enabled = false;
        ready = false;
        stateKey = key;
        if (feedOpen()) {
            setListen(false);
            bumpGeneration();
        }
        emit owner->stateChanged();
        emit owner->outputError(qtTrId(key));
    }

    void startProcess()
    {
        // The enabled check also makes a pending restart lapse when listening was switched off
        // before the old child ended.
        if (shutDown || deviceId.isEmpty() || !enabled || !feedOpen() || running())
            return;
        if (!QFileInfo(programPath).isFile()) {
            fail(kHelperMissing);
            return;
        }
        PflSharedBlock& b = *block();
        // The block must be reset before the child starts. Moving the consumer index up to the
        // producer index drops audio left unread; a leftover stop request would end the new child,
        // and a leftover Failed state would make the next poll give it up.
        pflExchange(b.consumerIndex, pflLoad(b.producerIndex));
        pflExchange(b.stopRequest, std::uint32_t(0));
        pflExchange(b.listen, std::uint32_t(0));
        pflExchange(b.state, std::uint32_t(PflState::Starting));
        pflExchange(b.hresult, std::int32_t(0));
        pflExchange(b.heartbeatNs, std::int64_t(0));
        bumpGeneration();

        startTimeNs = clock();
        ready = false;
        stateKey = kOpening;
        qInfo() << "PFL starting device=" << deviceId;
        // The channel offset is read anew at each start, so a changed routing reaches the program
        // only through a restart.
        const QStringList arguments{feed->sectionName(), deviceId, QString::number(QCoreApplication::applicationPid()),
                                    QString::number(loadAudioRouting().pflChannelOffset)};
        process->start(programPath, arguments, QIODevice::ReadWrite);
        emit owner->stateChanged();
    }

    // Only asks the child to end; poll kills it if it lingers. Without a running child the restart
    // happens right here, otherwise onFinished does it. Each call replaces the earlier restart
    // wish and begins the kill delay anew.
    void stopProcess(bool restartAfter)
    {
        restartPending = restartAfter;
        ready = false;
        if (PflSharedBlock* b = block()) {
            pflExchange(b->listen, std::uint32_t(0));
            pflExchange(b->stopRequest, std::uint32_t(1));
            bumpGeneration();
        }
        if (running()) {
            stopRequested = true;
            stopRequestTimeNs = clock();
        } else if (restartPending) {
            restartPending = false;
            startProcess();
        }
    }

    void poll()
    {
        if (shutDown || !feedOpen() || !running())
            return;
        const std::int64_t now = clock();
        // While stopping, state and heartbeat no longer count, only the delay does: a stop asked
        // for at 10.0 s leads to a kill at the first poll after 11.5 s.
        if (stopRequested) {
            if (now - stopRequestTimeNs > kStopKillDelayNs)
                process->kill();
            return;
        }
        PflSharedBlock& b = *block();
        const std::uint32_t state = pflLoad(b.state);
        if (state == std::uint32_t(PflState::Failed)) {
            qWarning().nospace() << "PFL failed HRESULT= " << Qt::hex << quint32(pflLoad(b.hresult)) << Qt::dec
                                 << " device= " << deviceId;
            // stopProcess after fail marks the exit as expected, so onFinished does not report the
            // same failure a second time.
            fail(kFailed);
            stopProcess(false);
            return;
        }
        // Returning here keeps the 2 s heartbeat limit away from a device that is slow to open:
        // one that takes 4 s is still within the 5 s start limit.
        if (state == std::uint32_t(PflState::Starting)) {
            if (now - startTimeNs > kStartTimeoutNs) {
                fail(kFailed);
                stopProcess(false);
            }
            return;
        }
        const std::int64_t heartbeat = pflLoad(b.heartbeatNs);
        // Until the first heartbeat the start time stands in for it. Heartbeats are compared with
        // clock(), so both must be on the same time base.
        if (now - (heartbeat != 0 ? heartbeat : startTimeNs) > kHeartbeatTimeoutNs) {
            fail(kFailed);
            stopProcess(false);
            return;
        }
        // Passed once per child. startProcess left listen at 0, and listening may have been
        // switched off during opening, so the current enabled value decides.
        if (state == std::uint32_t(PflState::Running) && !ready) {
            qInfo() << "PFL ready device=" << deviceId;
            ready = true;
            setListen(enabled);
            stateKey = enabled ? kOn : kOff;
            emit owner->stateChanged();
        }
    }

    // An exit nobody asked for is a failure even with exit code 0. stopRequested is cleared before
    // a restart so that the new child does not count as stopping.
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus)
    {
        qInfo() << "PFL process finished" << exitCode << exitStatus;
        const bool wasStopping = stopRequested;
        stopRequested = false;
        if (!wasStopping && !shutDown)
            fail(kFailed);
        if (shutDown)
            return;
        if (restartPending) {
            restartPending = false;
            startProcess();
        } else if (wasStopping) {
            emit owner->stateChanged();
        }
    }

    void onErrorOccurred(QProcess::ProcessError error)
    {
        // QProcess emits no finished signal for a failed start, so it is reported here; a crash
        // arrives through onFinished.
        if (error == QProcess::FailedToStart && !shutDown)
            fail(kFailed);
    }
};

namespace {

// The child's tie to this process, set between fork and exec (async-signal-safe calls only): it
// is killed when the starting thread ends, ends at once when that already happened, and may
// hold at most 256 MiB of private data. It gets a process group of its own: Ctrl+C or a closing
// terminal signal the whole foreground group, and would end it ahead of this process's orderly
// shutdown, which then reported a PFL failure.
void bindToParent(QProcess* process)
{
    // Taken before the fork, so the child can compare it with getppid and notice a parent that has
    // already gone.
    const pid_t parent = getpid();
    process->setChildProcessModifier([parent] {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        if (setpgid(0, 0) != 0)
            _exit(127);
        // Soft and hard limit are equal, so an unprivileged program cannot raise its limit again;
        // the limit survives exec.
        const rlimit limit{EditPflOutput::kMemoryLimitBytes, EditPflOutput::kMemoryLimitBytes};
        if (setrlimit(RLIMIT_DATA, &limit) != 0)
            _exit(127);
    });
}

} // namespace

EditPflOutput::EditPflOutput(std::shared_ptr<EditPflFeed> feed, QObject* parent, const QString& programPath)
    : QObject(parent), d(std::make_unique<Impl>())
{
    d->owner = this;
    d->feed = std::move(feed);
    d->programPath = programPath.isEmpty() ? defaultProgramPath() : programPath;
    d->process = new QProcess(this);
    bindToParent(d->process);
    d->pollTimer = new QTimer(this);
    d->pollTimer->setInterval(kPollIntervalMs);

    // The tie to this process is made in the child before the program runs (bindToParent): a
    // child that could not be bound ends at once, which the finished handler reports.
    connect(d->process, &QProcess::readyReadStandardOutput, this, [this] {
        qInfo().noquote() << "PFL stdout" << QString::fromUtf8(d->process->readAllStandardOutput());
    });
    connect(d->process, &QProcess::readyReadStandardError, this, [this] {
        qWarning().noquote() << "PFL stderr" << QString::fromUtf8(d->process->readAllStandardError());
    });
    connect(d->process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { d->onFinished(exitCode, status); });
    connect(d->process, &QProcess::errorOccurred, this,
            [this](QProcess::ProcessError error) { d->onErrorOccurred(error); });
    connect(d->pollTimer, &QTimer::timeout, this, [this] { d->poll(); });
    d->pollTimer->start();
    if (!d->feedOpen())
        qWarning() << "PFL section could not be set up; PFL stays unavailable";
}

EditPflOutput::~EditPflOutput()
{
    shutdown();
    // The process and the timer are QObject children and outlive d, which their handlers use.
    // Disconnecting first also keeps waitForFinished from calling onFinished during destruction.
    d->process->disconnect(this);
    d->pollTimer->disconnect(this);
    // Nothing may outlive this object: a program still running is ended now.
    if (d->process->state() != QProcess::NotRunning) {
        d->process->kill();
        d->process->waitForFinished(3000);
    }
}

void EditPflOutput::setDeviceId(const QString& id)
{
    if (d->shutDown || id == d->deviceId)
        return;
    // Device id and state key are set before stopProcess, which may start a child at once and then
    // set a newer key.
    d->deviceId = id;
    if (id.isEmpty())
        d->enabled = false;
    d->stateKey = id.isEmpty() ? kNoDevice : kOff;
    d->stopProcess(d->enabled);
    emit stateChanged();
}

QString EditPflOutput::deviceId() const
{
    return d->deviceId;
}

void EditPflOutput::setEnabled(bool on)
{
    if (d->shutDown)
        return;
    // canListen is false during a stop and would drop the request, so it is kept for onFinished to
    // carry out.
    if (on && d->stopRequested && !d->deviceId.isEmpty() && d->feedOpen()) {
        d->enabled = true;
        d->restartPending = true;
        emit stateChanged();
        return;
    }
    d->enabled = on && d->canListen();
    d->bumpGeneration();
    if (d->feedOpen())
        d->setListen(d->isListening());
    // A ready child keeps running when listening is off, so switching on again needs only the
    // listen field. If a child is still opening, startProcess returns and poll turns listening on
    // later.
    if (d->enabled && !d->ready && !d->stopRequested) {
        d->startProcess();
        return;
    }
    d->stateKey = d->canListen() ? (d->isListening() ? kOn : kOff) : kNoDevice;
    emit stateChanged();
}

void EditPflOutput::restart()
{
    if (d->shutDown || d->deviceId.isEmpty())
        return;
    d->stopProcess(d->enabled);
    emit stateChanged();
}

void EditPflOutput::shutdown()
{
    if (d->shutDown)
        return;
    // Set before stopProcess so that the child's exit is neither reported as a failure nor
    // answered with a restart.
    d->shutDown = true;
    d->enabled = false;
    d->stopProcess(false);
    d->pollTimer->stop();
    // The program ends by itself on the stop request, so a quit reads as the orderly end it is;
    // one that has not ended when the stop delay is over is killed, as during a device change.
    // The owner's shutdown poll waits for isShutDown either way.
    if (d->running()) {
        // The poll that would kill a lingering child is stopped, so this timer takes over after
        // 1500 ms. With the process as context, it lapses if the process object is deleted first.
        QTimer::singleShot(int(kStopKillDelayNs / 1000000), d->process, [process = d->process] {
            if (process->state() != QProcess::NotRunning)
                process->kill();
        });
    }
}

bool EditPflOutput::isShutDown() const
{
    return d->shutDown && !d->running();
}

bool EditPflOutput::canListen() const
{
    return d->canListen();
}

bool EditPflOutput::isListening() const
{
    return d->isListening();
}

QString EditPflOutput::stateText() const
{
    return qtTrId(d->stateKey);
}

QString EditPflOutput::stateKey() const
{
    return QString::fromLatin1(d->stateKey);
}

bool EditPflOutput::isProgramRunning() const
{
    return d->running();
}

qint64 EditPflOutput::programProcessId() const
{
    return d->running() ? d->process->processId() : 0;
}

void EditPflOutput::setClockForTesting(std::function<std::int64_t()> clock)
{
    // An empty function brings the monotonic clock back, so clock can be called without a check.
    d->clock = clock ? std::move(clock) : std::function<std::int64_t()>(monotonicNanoseconds);
}

void EditPflOutput::pollNowForTesting()
{
    d->poll();
}

} // namespace plovis
