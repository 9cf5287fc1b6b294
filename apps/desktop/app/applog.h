#pragma once

// The application log: one JSON-lines file per run, split into parts of at most 10 MiB in
// the per-user "logs" folder (the ten newest files are kept), fed by every thread through
// writeLogRecord and written by one writer thread. Qt's logging calls are routed in while the
// log runs; GStreamer and GLib output is routed in by installGStreamerLogRedirect
// (gstlogrouting.h). Every function may be called from any thread unless said otherwise.

#include <QString>
#include <QStringList>

// Starts the log in the folder (empty: "logs" below the writable local application data
// location), installs the Qt message handler and writes the banner and the start-up
// diagnostics. Call once, after the application name and the settings-file property are
// set; a call while the writer still runs is ignored. After shutdownLogging it starts a new run.
void initLogging(const QString& folder = QString());

// Formats one record on the calling thread and queues it; never waits for the disk.
// "DEBUG" records are dropped unless debug mode is on; records are dropped silently when
// the log does not run, and counted (drop notice) while the queue holds 4096 lines.
void writeLogRecord(const QString& level, const QString& source, const QString& message);

// Writes "Shutdown complete", removes every log hook and tells the writer to finish.
// Later calls do nothing. Returns at once; logWriterStopped() turns true when the file is closed.
void finishLogging();

// finishLogging, then waits for the writer to end and stops accepting records. Safe to repeat.
void shutdownLogging();

// True before initLogging, and once the writer has closed its file or failed to start.
bool logWriterStopped();

// The newest write failure of this run (folder, open, write or flush); empty when none.
QString lastLogWriteError();

// The log folder chosen by initLogging.
QString currentLogDirectory();

// The JSON texts of the newest records (at most 2000), oldest first.
QStringList recentLogRecords();

// Debug mode lets "DEBUG" records through and raises GStreamer's thresholds for the
// categories of playout. Off at every initLogging; never stored. setDebugMode runs on the GUI thread.
bool isDebugMode();
void setDebugMode(bool enabled);

// Writes the "STARTUP" diagnostics records of a phase ("before-settings-initialization" adds
// the process record; every phase logs the settings file, every settings value with secrets
// redacted, and the loaded modules).
void logStartupDiagnostics(const QString& phase);

// True when a settings value under this key must never reach the log (every record that shows
// settings writes "<redacted>" in its place).
bool isSecretSettingsKey(const QString& key);
