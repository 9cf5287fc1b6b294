#pragma once

// Inside the Linux sampler: the signal-based capture and the libdw unwinder and symboliser.

#include "threadstacks.h"

#include <memory>

namespace plovis::platform {

// Asks every listed thread but excludedThreadId for its registers and stack, one at a time.
ThreadCaptureResult captureProcessThreads(std::uint32_t excludedThreadId, int perThreadTimeoutMs);

// Frames from the copied stack by the frame-pointer chain; used when CFI unwinding fails.
QList<StackFrame> walkFramePointers(const CapturedThread& thread, int maxFrames);

// Owns one libdw session for this process. Used by one thread at a time.
class DwarfSymbols
{
public:
    DwarfSymbols();
    ~DwarfSymbols();
    DwarfSymbols(const DwarfSymbols&) = delete;
    DwarfSymbols& operator=(const DwarfSymbols&) = delete;

    bool prepare();
    bool ready() const;
    QList<StackFrame> unwind(const CapturedThread& thread, int maxFrames);
    QString describe(const StackFrame& frame);
    QList<LoadedModuleRange> modules();

    struct Session;

private:
    std::unique_ptr<Session> m_session;
};

} // namespace plovis::platform
