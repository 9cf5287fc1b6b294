#pragma once

// The process-wide shutdown deadline: once armed, a detached thread ends the whole process with
// exit code 124 when the deadline passes, whatever the GUI thread is doing. Armed at most once
// per process; later calls keep the first deadline. Any thread.

#include <QtGlobal>

inline constexpr quint64 kShutdownDeadlineMs = 30000;
inline constexpr int kShutdownDeadlineExitCode = 124;

// Arms the deadline with this many milliseconds from now on the steady clock. When the thread
// cannot be started the process ends at once with 124.
void startShutdownDeadline(quint64 milliseconds);

// True once startShutdownDeadline has run in this process.
bool isShutdownDeadlineArmed();

// Test seam: when non-zero, every later startShutdownDeadline uses this many milliseconds instead
// of the one it is given. Set before anything arms the deadline.
void setShutdownDeadlineOverrideMs(quint64 milliseconds);
