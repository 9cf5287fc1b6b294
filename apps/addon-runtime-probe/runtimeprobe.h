#pragma once

// orvane-addon-runtime-probe: loads one add-on library in this process, checks its function
// table and the runtime it wraps, and prints one compact JSON object {"detail","status"}. The
// controller starts it as a child so that a crash or a hang inside the add-on or its runtime
// ends or blocks only the probe. Single-threaded; reads no settings, writes no files.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plovis {

struct RuntimeProbeResult
{
    QString status;
    QString detail;
};

// The compact JSON of a result: members in key order, no spaces, no line end.
QByteArray runtimeProbeJson(const RuntimeProbeResult& result);

// Writes runtimeProbeJson to standard output and flushes it.
void printProbeStatus(const RuntimeProbeResult& result);

// The check for the arguments after the program path; empty status when the command line is
// not "--kind" "network-video" "--addon-file" <path>.
RuntimeProbeResult probeAddon(const QStringList& arguments, bool* commandLineValid);

// The whole program after the core application exists: 0 with one result printed, 1 with
// nothing printed for a rejected command line.
int runtimeProbeMain(const QStringList& arguments);

} // namespace plovis
