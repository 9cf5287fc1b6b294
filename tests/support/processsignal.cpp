/*
 * Calls kill() only with a positive pid and a QProcess state other than NotRunning; a starting
 * process passes too.
 */
#include "processsignal.h"

#include <QProcess>

#include <csignal>
#include <sys/types.h>

namespace plovis::test {

bool signalIfRunning(const QProcess& process, int signal)
{
    const qint64 pid = process.processId();
    if (pid <= 0 || process.state() == QProcess::NotRunning)
        return false;
    return ::kill(pid_t(pid), signal) == 0;
}

} // namespace plovis::test
