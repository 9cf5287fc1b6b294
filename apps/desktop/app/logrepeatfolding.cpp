#include "logrepeatfolding.h"

#include <QStringView>

#include <algorithm>

namespace {

// The leading tag of a message: its first word, up to a space, "=" or ":".
QStringView leadingTag(const QString& message)
{
    qsizetype end = 0;
    while (end < message.size() && message.at(end) != QLatin1Char(' ') && message.at(end) != QLatin1Char('=')
           && message.at(end) != QLatin1Char(':'))
        ++end;
    return QStringView(message).left(end);
}

// Tags of the program's own trail: the controller's diagnostics records (clips, states, menu
// commands, settings, the debug snapshot and its output line), the operations' request and
// result records, the operator's notices, the macro runner's lines and the stall reports (one
// record per thread, all in a moment).
bool isTrailTag(QStringView tag)
{
    static const QStringList tags{
        QStringLiteral("ITEM"),   QStringLiteral("STATE"),  QStringLiteral("MENU"),      QStringLiteral("SETTINGS"),
        QStringLiteral("DEBUG"),  QStringLiteral("OUTPUT"), QStringLiteral("OP"),        QStringLiteral("NOTICE"),
        QStringLiteral("MACRO"),  QStringLiteral("GUI_STALL"), QStringLiteral("PROGRAM_STALL")};
    return std::any_of(tags.begin(), tags.end(), [&](const QString& t) { return tag == t; });
}

} // namespace

bool LogRepeatFolding::Table::admit(const QString& key, qint64 nowMs, const LogRecordFields& record,
                                    QList<Summary>& out)
{
    auto it = windows.find(key);
    if (it != windows.end() && nowMs - it->windowStartMs >= kWindowMs) {
        if (it->folded.count > 0)
            out.append(it->folded);
        *it = Window{nowMs, 0, 0, {}};
    }
    if (it == windows.end()) {
        if (windows.size() >= kMaxShapes)
            takeEnded(nowMs, out);
        if (windows.size() >= kMaxShapes) {
            auto oldest = windows.begin();
            for (auto candidate = windows.begin(); candidate != windows.end(); ++candidate) {
                if (candidate->windowStartMs < oldest->windowStartMs)
                    oldest = candidate;
            }
            if (oldest->folded.count > 0)
                out.append(oldest->folded);
            windows.erase(oldest);
        }
        it = windows.insert(key, Window{nowMs, 0, 0, {}});
    }
    if (it->written < limit && (characterLimit == 0 || it->characters < characterLimit)) {
        ++it->written;
        it->characters += record.message.size();
        return true;
    }
    if (it->folded.count == 0) {
        it->folded.since = record.time;
        if (byOrigin)
            it->folded.origin = key;
    }
    ++it->folded.count;
    it->folded.last = record;
    return false;
}

void LogRepeatFolding::Table::takeEnded(qint64 nowMs, QList<Summary>& out)
{
    for (auto it = windows.begin(); it != windows.end();) {
        if (nowMs - it->windowStartMs < kWindowMs) {
            ++it;
            continue;
        }
        if (it->folded.count > 0)
            out.append(it->folded);
        it = windows.erase(it);
    }
}

qint64 LogRepeatFolding::Table::nextDueMs() const
{
    qint64 due = kNothingDue;
    for (const Window& window : windows) {
        if (window.folded.count > 0)
            due = std::min(due, window.windowStartMs + kWindowMs);
    }
    return due;
}

LogRepeatFolding::Admission LogRepeatFolding::admit(const QString& shape, const QString& origin, qint64 nowMs,
                                                    const LogRecordFields& record)
{
    Admission admission;
    // A record folded with its like does not count against its origin: the origin's budget is
    // for the records that are written.
    admission.write = shapes_.admit(shape, nowMs, record, admission.summaries);
    if (admission.write && !origin.isEmpty())
        admission.write = origins_.admit(origin, nowMs, record, admission.summaries);
    return admission;
}

QList<LogRepeatFolding::Summary> LogRepeatFolding::takeEnded(qint64 nowMs)
{
    QList<Summary> ended;
    shapes_.takeEnded(nowMs, ended);
    origins_.takeEnded(nowMs, ended);
    return ended;
}

QList<LogRepeatFolding::Summary> LogRepeatFolding::takeAll()
{
    return takeEnded(std::numeric_limits<qint64>::max() / 2);
}

qint64 LogRepeatFolding::nextSummaryDueMs() const
{
    return std::min(shapes_.nextDueMs(), origins_.nextDueMs());
}

bool LogRepeatFolding::isFoldable(const QString& level, const QString& source, const QString& message)
{
    if (level == QLatin1String("DEBUG") || source == QLatin1String("SYSTEM") || source == QLatin1String("STARTUP")
        || source == QLatin1String("LOGGER"))
        return false;
    // The GStreamer and GLib routes carry only what the media framework says.
    if (source.startsWith(QLatin1String("GST/")) || source == QLatin1String("GLib"))
        return true;
    if (message.startsWith(QLatin1String("SYNC MULTI ")))
        return false;
    return !isTrailTag(leadingTag(message));
}

QString LogRepeatFolding::originOf(const QString& source, const QString& message)
{
    if (source.startsWith(QLatin1String("GST/")))
        return QStringLiteral("GST");
    if (source == QLatin1String("GLib"))
        return source;
    const QStringView tag = leadingTag(message);
    const bool upperTag = !tag.isEmpty() && std::all_of(tag.begin(), tag.end(), [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('_');
    });
    // The program tags what a device or a peer sets off ("STREAMDECK", "MIDI", "SYNC"); an
    // untagged message has no origin of its own to bound.
    return upperTag ? tag.toString() : QString();
}

QString LogRepeatFolding::shapeOf(const QString& level, const QString& source, const QString& message)
{
    QString shape;
    shape.reserve(level.size() + source.size() + message.size() + 2);
    shape.append(level).append(QChar(0x1f)).append(source).append(QChar(0x1f));
    bool inDigits = false;
    for (const QChar c : message) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digit)
            shape.append(c);
        else if (!inDigits)
            shape.append(QLatin1Char('#'));
        inDigits = digit;
    }
    return shape;
}

QString LogRepeatFolding::summaryMessage(const Summary& summary, qsizetype limit)
{
    const QString tail = summary.origin.isEmpty()
        ? QStringLiteral(" [%1 more like this since %2]").arg(summary.count).arg(summary.since)
        : QStringLiteral(" [%1 more from %2 since %3]").arg(summary.count).arg(summary.origin, summary.since);
    QString message = summary.last.message.left(std::max<qsizetype>(0, limit - tail.size()));
    if (!message.isEmpty() && message.back().isHighSurrogate())
        message.chop(1);
    return message + tail;
}
