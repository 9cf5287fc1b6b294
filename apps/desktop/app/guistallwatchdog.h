#pragma once

// GUI stall watchdog: a 250 ms heartbeat timer on the GUI thread and a watcher thread that looks
// at it every 500 ms. When the heartbeat is older than the threshold, the watcher writes one
// report through Qt's warnings (how long the GUI thread has been blocked, then the stack of every
// thread, the GUI thread first) and a stall dump "orvane-stall-<yyyyMMdd-HHmmss>.dmp" into the
// dump folder, keeping the five newest dumps. A later stall is reported again once a fresh
// heartbeat has been seen. At most one watchdog runs per process.

#include <QString>

// Starts the watchdog; call on the GUI thread once the application object exists. A start while
// one runs, or without an application object, does nothing. Thresholds below 2000 ms are raised
// to 2000. When the watcher thread cannot be started, a warning is written and the program runs
// without the watchdog.
void startGuiStallWatchdog(const QString& dumpFolder, int thresholdMs = 8000);

// Stops the watchdog on the GUI thread, waiting for a report in progress. Nothing when none runs.
void stopGuiStallWatchdog();
