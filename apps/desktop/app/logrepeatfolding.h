#pragma once

// Floods from outside the program (GStreamer, control surfaces, peers, refused datagrams) cost
// little log: of the records of one shape (level, source and the message with every run of
// digits taken as one) at most kRecordsPerWindow are written in a window of kWindowMs, and of
// all the records of one origin (an outside source as a whole: a message tag such as
// "STREAMDECK", or a GStreamer source) at most kOriginRecordsPerWindow, holding together no more
// than about kOriginCharactersPerWindow characters (a child program's output comes in chunks cut
// at the message limit, 8192 characters each). The others are folded into
// one summary per shape or origin, the last folded record's message followed by
// "[N more like this since T]" or "[N more from O since T]" (T the time of the first folded one),
// written once the window has ended. So a flood writes a few lines a second instead of pushing
// the earlier shows' log files out of the ten kept.
//
// The program's own trail is never folded: the controller's diagnostics records, the operations'
// request and result records, the operator's notices, the macro runner's lines, the log's own and
// the start-up records, and DEBUG records (debug mode is asked for to see everything).
// Not thread-safe: the application log calls it under its mutex.

#include <QHash>
#include <QList>
#include <QString>

#include <limits>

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
    static constexpr int kOriginRecordsPerWindow = 60;
    // What 60 records of ordinary length come to; a record is written while the window holds
    // fewer, so one longer than this still gets through alone.
    static constexpr qsizetype kOriginCharactersPerWindow = 16384;
    static constexpr int kMaxShapes = 256;
    static constexpr qint64 kNothingDue = std::numeric_limits<qint64>::max();

    struct Summary
    {
        LogRecordFields last; // the last folded record
        qint64 count = 0;     // records folded in the window
        QString since;        // time text of the first of them
        QString origin;       // empty: records of one shape; else the origin folded as a whole
    };

    struct Admission
    {
        bool write = true;
        QList<Summary> summaries; // to be written before the record (ended windows, forgotten shapes)
    };

    // One record of `shape` at nowMs (a steady clock); an empty origin has no bound of its own.
    Admission admit(const QString& shape, const QString& origin, qint64 nowMs, const LogRecordFields& record);
    Admission admit(const QString& shape, qint64 nowMs, const LogRecordFields& record)
    {
        return admit(shape, QString(), nowMs, record);
    }
    // The summaries of windows that have ended by nowMs; their shapes and origins are forgotten.
    QList<Summary> takeEnded(qint64 nowMs);
    // Every summary still held, at the end of the log.
    QList<Summary> takeAll();
    // When the first window holding folded records ends; kNothingDue when none does.
    qint64 nextSummaryDueMs() const;

    // False for the program's own trail (see above), which is written whole.
    static bool isFoldable(const QString& level, const QString& source, const QString& message);
    // The outside source a record comes from as a whole: "GST" for every GStreamer source,
    // "GLib", or the upper-case tag that leads the message ("STREAMDECK"); empty for an
    // untagged message, which has no bound of its own.
    static QString originOf(const QString& source, const QString& message);
    // Level, source and message, with each run of decimal digits in the message replaced by "#".
    static QString shapeOf(const QString& level, const QString& source, const QString& message);
    // The summary's message, cut so that its count survives a message of any length, never
    // between the two halves of a surrogate pair.
    static QString summaryMessage(const Summary& summary, qsizetype limit);

private:
    struct Window
    {
        qint64 windowStartMs = 0;
        int written = 0;
        qsizetype characters = 0; // of the written records' messages
        Summary folded;
    };

    // Windows of one kind of key (shapes or origins), each letting `limit` records a window through.
    struct Table
    {
        int limit = 0;
        qsizetype characterLimit = 0; // 0: records are counted only
        bool byOrigin = false; // the summaries name their key as the origin
        QHash<QString, Window> windows;

        // False when the record is folded; summaries of ended or forgotten windows go to `out`.
        bool admit(const QString& key, qint64 nowMs, const LogRecordFields& record, QList<Summary>& out);
        void takeEnded(qint64 nowMs, QList<Summary>& out);
        qint64 nextDueMs() const;
    };

    Table shapes_{kRecordsPerWindow, 0, false, {}};
    Table origins_{kOriginRecordsPerWindow, kOriginCharactersPerWindow, true, {}};
};
