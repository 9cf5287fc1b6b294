#pragma once

// Internals of the application log shared by applog.cpp, gstlogrouting.cpp and the tests.

#include "logrepeatfolding.h"

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <glib.h>

class QJsonObject;

struct LoggerState
{
    std::mutex mutex;
    std::condition_variable wake; // wakes the writer
    std::deque<QByteArray> lineQueue; // locked; complete lines ending in LF
    QStringList recentRecords; // locked; oldest first, at most kRecentRecordLimit
    QString logFolder; // set by initLogging before the writer starts
    QString baseName;
    QString lastWriteError; // locked
    std::thread writerThread;
    std::atomic<bool> writerStopped{true};
    bool finished = false;
    bool accepting = false; // locked
    bool stopping = false; // locked
    bool hooksInstalled = false;
    bool defaultOutputRemoved = false;
    std::uint64_t droppedCount = 0; // locked
    LogRepeatFolding repeats; // locked; records of one shape or origin beyond a few a second are counted
    std::atomic<bool> debugMode{false};
    QtMessageHandler previousQtHandler = nullptr;
    GPrintFunc previousGlibPrintHandler = nullptr;
    GPrintFunc previousGlibPrintErrHandler = nullptr;

    // Not part of the record flow: progress counters that let a fatal message wait until
    // its record is on disk, and the test switches.
    std::condition_variable progress; // signalled after each batch
    std::uint64_t queuedLineCount = 0; // locked; lines queued this run
    std::uint64_t handledLineCount = 0; // locked; lines the writer has taken and handled
    std::thread::id writerThreadId;
    bool writerPaused = false; // locked; tests only
    bool failWriterStart = false; // tests only
};

inline constexpr int kLogQueueLimit = 4096;
inline constexpr int kRecentRecordLimit = 2000;
inline constexpr qint64 kLogPartSizeLimit = 10485760;
inline constexpr int kLogMessageLimit = 8192;
inline constexpr int kLogFilesKept = 10;

LoggerState& appLogger();

// One complete record line (JSON + LF) as writeLogRecord would queue it.
QByteArray formatLogRecordLine(const QString& level, const QString& source, const QString& message);

// Adds "phase" and writes the object as one "STARTUP" record.
void logStartupRecord(const QString& phase, QJsonObject object);

// GStreamer and GLib side of finishLogging (gstlogrouting.cpp): the GStreamer log function
// and default output, then, after the Qt handler is back, the GLib print handlers.
void removeGStreamerLogFunctions();
void restoreGLibPrintHandlers();

// Test switches. While paused the writer takes nothing from the queue (a stop still wins).
void setLogWriterPausedForTesting(bool paused);
int queuedLogLineCountForTesting();
// Waits until the writer has handled every line queued so far; false on time-out.
bool waitForLogWriterForTesting(int timeoutMs);
// Makes the next initLogging behave as if the writer thread could not be created.
void failNextLogWriterStartForTesting();
// The clock (steady milliseconds) of the repeat folding's windows; empty: the steady clock. Set
// only while no log runs.
void setLogFoldingClockForTesting(std::function<qint64()> clock);
