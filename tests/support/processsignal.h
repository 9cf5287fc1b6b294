#pragma once

// Signals for child processes a test started.

class QProcess;

namespace plovis::test {

// Sends `signal` to the process while it runs; false when it has ended or the signal failed. An
// ended QProcess reports pid 0, and kill(0) would signal the test's whole process group (CTest
// and the shell above it included).
bool signalIfRunning(const QProcess& process, int signal);

} // namespace plovis::test
