/*
 * Detects a blocked GUI thread and records what each captured thread was doing. A timer in the GUI
 * event loop stores the current steady time, and a watcher thread compares that time with the
 * clock; when the gap reaches the threshold it captures the stacks, logs them and saves a dump.
 * The two threads share one state object, in which the heartbeat and the stop flag are atomic and
 * the settings are filled in before the watcher starts. Start and stop belong on the GUI thread,
 * since the global pointer has no lock.
 */
#include "guistallwatchdog.h"

#include "platform/files/filereplacement.h"
#include "platform/modules/modules.h"
#include "platform/threadstacks/threadstacks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

constexpr int kHeartbeatIntervalMs = 250;
// With a threshold of 8000 ms a stall is noticed roughly 8000 to 8500 ms after the last heartbeat,
// depending on where the check falls.
constexpr int kCheckIntervalMs = 500;
// Spans eight heartbeats, so a few late timer ticks do not count as a stall.
constexpr int kMinimumThresholdMs = 2000;
constexpr int kMaxFrames = 48;
constexpr int kThreadAnswerTimeoutMs = 200;
constexpr int kDumpsKept = 5;

using plovis::platform::CapturedThread;
using plovis::platform::StackFrame;

struct GuiStallWatchdog
{
    std::atomic<qint64> heartbeatMs{0}; // steady clock; 0 until the first heartbeat
    std::atomic<bool> stopRequested{false};
    // Held by the watcher except while it waits or reports; it pairs the stop flag with the
    // wake-up and does not guard the heartbeat.
    std::mutex mutex;
    std::condition_variable wake;
    std::thread watcher;
    QPointer<QTimer> heartbeatTimer; // the application owns it; it may go first
    std::uint32_t guiThreadId = 0;
    QString dumpFolder;
    int thresholdMs = 8000;
    bool symbolsReady = false;
    std::uint32_t watcherThreadId = 0; // written and read by the watcher only
    std::unique_ptr<plovis::platform::ThreadStackSampler> sampler;
};

// Touched on the GUI thread only.
GuiStallWatchdog* g_watchdog = nullptr;

qint64 steadyNowMs()
{
    // A steady clock keeps a change of the system time from looking like a stall or hiding one.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void guiStallHeartbeat(GuiStallWatchdog* state)
{
    // Relaxed order is enough because the number is used alone and announces no other data.
    state->heartbeatMs.store(steadyNowMs(), std::memory_order_relaxed);
}

QString describeStackAddress(GuiStallWatchdog* state, const StackFrame& frame)
{
    return state->sampler->describeFrame(frame);
}

void pruneOldDumps(const QDir& folder)
{
    // QDir::Time lists the newest first, so the loop below removes from index 4 on: of seven dumps
    // the three oldest go, and the new one makes five.
    const QFileInfoList dumps = folder.entryInfoList({QStringLiteral("orvane-stall-*.dmp")},
                                                     QDir::Files | QDir::NoSymLinks, QDir::Time);
    // Keep room for the one about to be written.
    for (qsizetype i = kDumpsKept - 1; i < dumps.size(); ++i)
        QFile::remove(dumps.at(i).absoluteFilePath());
}

void writeStallDump(GuiStallWatchdog* state, const plovis::platform::ThreadDump& dump)
{
    QDir folder(state->dumpFolder);
    // An empty folder means log output only; without this test QDir would take it as the working
    // directory.
    if (state->dumpFolder.isEmpty() || !folder.mkpath(QStringLiteral(".")))
        return;
    pruneOldDumps(folder);
    const QString path = folder.absoluteFilePath(
        QStringLiteral("orvane-stall-%1.dmp").arg(dump.time.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray text = plovis::platform::formatThreadDump(dump);
    // After a short write the commit is skipped, and QSaveFile then discards its temporary file,
    // so no partial dump appears under the final name.
    const bool written = file.write(text) == text.size() && plovis::platform::commitSaveFile(file, nullptr);
    qWarning().noquote() << QStringLiteral("GUI_STALL dump ") + (written ? QDir::fromNativeSeparators(path) : QStringLiteral("failed"));
}

void reportGuiStall(GuiStallWatchdog* state, qint64 ageMs)
{
    qWarning().noquote() << QStringLiteral("GUI_STALL GUI thread not responding for %1 ms").arg(ageMs);

    // Registers and stack copies first, while nothing else is going on; symbols afterwards.
    plovis::platform::ThreadCaptureResult captured =
        state->sampler->captureThreads(state->watcherThreadId, kThreadAnswerTimeoutMs);
    // The call stands first so that symbols are prepared again for every report; once true, the
    // flag stays true.
    state->symbolsReady = state->sampler->prepareSymbols() || state->symbolsReady;

    QList<CapturedThread>& threads = captured.threads;
    // Moves the GUI thread to the front and keeps the others in capture order: 12, 7 (GUI), 9
    // becomes 7, 12, 9.
    std::stable_partition(threads.begin(), threads.end(), [state](const CapturedThread& thread) {
        return thread.threadId == state->guiThreadId;
    });

    plovis::platform::ThreadDump dump;
    dump.processId = QCoreApplication::applicationPid();
    dump.time = QDateTime::currentDateTime();
    dump.stalledMs = ageMs;
    dump.guiThreadId = state->guiThreadId;
    for (CapturedThread& thread : threads) {
        plovis::platform::ThreadDump::Thread record;
        record.threadId = thread.threadId;
        record.name = thread.name;
        record.gui = thread.threadId == state->guiThreadId;
        record.registers = thread.registers;
        record.frames = state->sampler->unwindThread(thread, kMaxFrames);
        thread.stack.clear();
        QStringList lines;
        for (const StackFrame& frame : std::as_const(record.frames)) {
            record.frameTexts.append(describeStackAddress(state, frame));
            lines.append(QStringLiteral("  ") + record.frameTexts.constLast());
        }
        // The frame lines are filled in last, so a percent sign and digit inside a symbol name
        // cannot be taken for a marker.
        qWarning().noquote() << QStringLiteral("GUI_STALL thread %1%2\n%3")
                                    .arg(record.threadId)
                                    .arg(record.gui ? QStringLiteral(" (GUI)") : QString())
                                    .arg(lines.join(u'\n'));
        dump.threads.append(std::move(record));
    }
    dump.modules = state->sampler->moduleMap();
    writeStallDump(state, dump);
}

void guiStallWatcherLoop(GuiStallWatchdog* state)
{
    state->watcherThreadId = plovis::platform::currentOsThreadId();
    std::unique_lock lock(state->mutex);
    // A stop may come before this thread first gets the mutex; its notification is then already
    // past, and waiting would cost a whole interval.
    if (state->stopRequested.load())
        return;
    bool reported = false;
    for (;;) {
        // Timeout, notification and spurious wake-up need no telling apart, because each pass
        // checks the flag and the age anew.
        state->wake.wait_for(lock, std::chrono::milliseconds(kCheckIntervalMs));
        if (state->stopRequested.load())
            return;
        const qint64 last = state->heartbeatMs.load(std::memory_order_relaxed);
        // Until the event loop delivers the first heartbeat there is nothing to measure, so a slow
        // start-up is not reported.
        if (last != 0) {
            const qint64 age = steadyNowMs() - last;
            if (age < state->thresholdMs) {
                // A fresh heartbeat arms the next report. One freeze of 20 s therefore gives a
                // single report, and a second freeze after recovery gives another.
                reported = false;
            } else if (!reported) {
                // Stop must be able to set its flag and wake us while the report runs.
                lock.unlock();
                reportGuiStall(state, age);
                lock.lock();
                reported = true;
            }
        }
        // A notification sent during the report found nobody waiting, so the flag is read again
        // before the next wait.
        if (state->stopRequested.load())
            return;
    }
}

} // namespace

void startGuiStallWatchdog(const QString& dumpFolder, int thresholdMs)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (g_watchdog || !application)
        return;
    auto state = std::make_unique<GuiStallWatchdog>();
    state->dumpFolder = dumpFolder;
    state->thresholdMs = std::max(thresholdMs, kMinimumThresholdMs);
    // The calling thread is recorded as the GUI thread, which is why the start must be made there.
    state->guiThreadId = plovis::platform::currentOsThreadId();
    state->sampler = plovis::platform::createThreadStackSampler();

    auto* timer = new QTimer(application);
    timer->setInterval(kHeartbeatIntervalMs);
    // The timer and the watcher both keep this plain pointer, so the state may be freed only when
    // both are gone.
    GuiStallWatchdog* raw = state.get();
    QObject::connect(timer, &QTimer::timeout, timer, [raw] { guiStallHeartbeat(raw); }, Qt::DirectConnection);
    state->heartbeatTimer = timer;
    timer->start();

    try {
        // Everything the watcher reads without a lock must be set before this line; starting the
        // thread makes those writes visible to it.
        state->watcher = std::thread(guiStallWatcherLoop, raw);
    } catch (const std::system_error& error) {
        // The timer must go before the return, which frees the state its callback writes to.
        delete state->heartbeatTimer.data();
        qWarning().noquote() << QStringLiteral("GUI_STALL watchdog off, watcher thread not started: %1")
                                    .arg(QString::fromLocal8Bit(error.what()));
        return;
    }
    // From here the global pointer owns the state, and stopGuiStallWatchdog deletes it.
    g_watchdog = state.release();
    qInfo().noquote() << QStringLiteral("GUI_STALL watchdog on, threshold ms= %1").arg(g_watchdog->thresholdMs);
}

void stopGuiStallWatchdog()
{
    GuiStallWatchdog* state = g_watchdog;
    if (!state)
        return;
    g_watchdog = nullptr;
    {
        // Setting the flag under the mutex keeps it from falling between the watcher's check and
        // its wait, where the notification would be lost.
        std::lock_guard lock(state->mutex);
        state->stopRequested.store(true);
    }
    state->wake.notify_all();
    if (state->watcher.joinable())
        state->watcher.join();
    // Null if the application has already deleted the timer, and deleting null does nothing.
    delete state->heartbeatTimer.data();
    // The sampler releases its symbol session with the state.
    delete state;
}
