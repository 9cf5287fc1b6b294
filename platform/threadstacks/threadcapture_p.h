#pragma once

// Inside the Linux sampler: the signal-based capture, and the libdw unwinder and symboliser
// (dwarfsymbols_p.h).

#include "dwarfsymbols_p.h"
#include "threadstacks.h"

namespace plovis::platform {

// Asks every listed thread but excludedThreadId for its registers and stack, one at a time.
ThreadCaptureResult captureProcessThreads(std::uint32_t excludedThreadId, int perThreadTimeoutMs);

// Frames from the copied stack by the frame-pointer chain; used when CFI unwinding fails.
QList<StackFrame> walkFramePointers(const CapturedThread& thread, int maxFrames);

} // namespace plovis::platform
