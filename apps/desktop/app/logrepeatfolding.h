#pragma once

// Records repeated at a high rate cost little log: of the records of one shape (level, source and
// the message with every run of digits taken as one) at most kRecordsPerWindow are written in a
// window of kWindowMs; the others are folded into one summary record, the last folded record's
// message followed by "[N more like this since T]" (T the time of the first folded one), written
// when the shape's window has ended. So a flood from any source (a panel's keys, a peer's
// packets, a stream's errors) writes a few lines a second instead of pushing the earlier show's
// log files out of the ten kept, as the sync link's reject lines already are bounded.
// Not thread-safe: the application log calls it under its mutex.

#include <QHash>
#include <QList>
#include <QString>

struct LogRecordFields
{
    QString time;
    QString level;
    QString source;
    QString message;
    QString thread;
};

class LogRepeatFolding
{
public:
    static constexpr qint64 kWindowMs = 1000;
    static constexpr int kRecordsPerWindow = 20;
    static constexpr int kMaxShapes = 256;

    struct Summary
    {
        LogRecordFields last; // the last folded record
        qint64 count = 0;     // records folded in the window
        QString since;        // time text of the first of them
    };

    struct Admission
    {
        bool write = true;
        QList<Summary> summaries; // to be written before the record (ended windows, forgotten shapes)
    };

    // One record of `shape` at nowMs (a steady clock).
    Admission admit(const QString& shape, qint64 nowMs, const LogRecordFields& record);
    // The summaries of windows that have ended by nowMs; their shapes are forgotten.
    QList<Summary> takeEnded(qint64 nowMs);
    // Every summary still held, at the end of the log.
    QList<Summary> takeAll();

    // Level, source and message, with each run of decimal digits in the message replaced by "#".
    static QString shapeOf(const QString& level, const QString& source, const QString& message);
    // The summary's message, cut so that its count survives a message of any length.
    static QString summaryMessage(const Summary& summary, qsizetype limit);

private:
    struct Shape
    {
        qint64 windowStartMs = 0;
        int written = 0;
        Summary folded;
    };

    QHash<QString, Shape> shapes_;
};
