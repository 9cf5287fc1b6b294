#pragma once

// Call stacks of every thread of this process, taken from inside the process while it runs, and
// the stall dump file that records them. Linux backing: the task list in /proc/self/task; a
// private real-time signal sent to one thread at a time with tgkill, whose handler copies the
// interrupted registers and a window of the thread's stack into a preallocated slot and posts a
// semaphore; the stacks are unwound afterwards from those copies and symbolised with libdw
// (elfutils). The format of the dump file is described in README.md beside this header.
//
// A ThreadStackSampler is used by one thread at a time (the stall watcher). Captured threads
// are interrupted only for the copy; a thread that does not answer within the bounded wait is
// skipped. Tests replace the sampler through setThreadStackSamplerFactory.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace plovis::platform {

struct StackRegister
{
    QString name;        // "rip", "rsp", ... as the architecture names them
    std::uint64_t value = 0;
};

struct StackFrame
{
    std::uint64_t address = 0; // program counter of the frame
    // True for the interrupted frame itself; false for return addresses, whose call
    // instruction lies just before the address.
    bool activation = false;
};

// One thread as the sampler saw it. Before unwinding, stack holds the copied bytes starting
// at stackAddress; unwindThread fills frames and may drop the copy.
struct CapturedThread
{
    std::uint32_t threadId = 0;
    QString name;                 // the kernel's thread name (comm), may be empty
    QList<StackRegister> registers;      // as the architecture names them, for the dump
    QList<std::uint64_t> unwindRegisters; // DWARF numbering from 0, for the unwinder
    std::uint64_t programCounter = 0;
    std::uint64_t stackPointer = 0;
    std::uint64_t framePointer = 0;
    std::uint64_t stackAddress = 0;
    QByteArray stack;
    QList<StackFrame> frames;     // innermost first
};

struct ThreadCaptureResult
{
    bool listed = false;          // false when the task list could not be read
    QList<CapturedThread> threads; // in task-list order; threads that did not answer are absent
    int skippedThreads = 0;       // listed threads that did not answer in time
};

struct LoadedModuleRange
{
    QString path;
    std::uint64_t start = 0;
    std::uint64_t end = 0;        // one past the last byte
};

class ThreadStackSampler
{
public:
    virtual ~ThreadStackSampler() = default;

    // Copies registers and stack of every thread of the process except excludedThreadId.
    // Waits at most perThreadTimeoutMs for each thread.
    virtual ThreadCaptureResult captureThreads(std::uint32_t excludedThreadId, int perThreadTimeoutMs) = 0;

    // Loads the module list and symbol tables the first time, and on later calls only adds the
    // modules loaded since. False when no symbols are available (frames are then described by
    // module and offset, or by address).
    virtual bool prepareSymbols() = 0;

    // Unwinds a captured thread into at most maxFrames frames, innermost first.
    virtual QList<StackFrame> unwindThread(const CapturedThread& thread, int maxFrames) = 0;

    // "module!symbol+0xdisp (file:line)", "module!symbol+0xdisp", "module+0xoffset" or
    // "?+0xaddress".
    virtual QString describeFrame(const StackFrame& frame) = 0;

    // The modules mapped into the process, as last prepared.
    virtual QList<LoadedModuleRange> moduleMap() = 0;
};

// The sampler of this platform, or the one a test installed.
std::unique_ptr<ThreadStackSampler> createThreadStackSampler();

// Replaces createThreadStackSampler process-wide (tests); nullptr restores the real one.
using ThreadStackSamplerFactory = std::unique_ptr<ThreadStackSampler> (*)();
void setThreadStackSamplerFactory(ThreadStackSamplerFactory factory);

// The threads of this process from the task list, in list order; empty and ok false on failure.
QList<std::uint32_t> listProcessThreads(bool* ok = nullptr);

// Everything a stall dump records.
struct ThreadDump
{
    qint64 processId = 0;
    QDateTime time;               // local time of the dump
    qint64 stalledMs = 0;         // how long the GUI thread had not answered
    std::uint32_t guiThreadId = 0;
    struct Thread
    {
        std::uint32_t threadId = 0;
        QString name;
        bool gui = false;
        QList<StackRegister> registers;
        QList<StackFrame> frames;
        QStringList frameTexts;   // describeFrame of each frame, same order
    };
    QList<Thread> threads;
    QList<LoadedModuleRange> modules;
};

// The dump as the documented JSON text (format "orvane-stall-dump", version 1).
QByteArray formatThreadDump(const ThreadDump& dump);

} // namespace plovis::platform
