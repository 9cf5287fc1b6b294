#include "logrepeatfolding.h"

#include <algorithm>
#include <limits>

LogRepeatFolding::Admission LogRepeatFolding::admit(const QString& shape, qint64 nowMs, const LogRecordFields& record)
{
    Admission admission;
    auto it = shapes_.find(shape);
    if (it != shapes_.end() && nowMs - it->windowStartMs >= kWindowMs) {
        if (it->folded.count > 0)
            admission.summaries.append(it->folded);
        *it = Shape{nowMs, 0, {}};
    }
    if (it == shapes_.end()) {
        if (shapes_.size() >= kMaxShapes)
            admission.summaries.append(takeEnded(nowMs));
        if (shapes_.size() >= kMaxShapes) {
            auto oldest = shapes_.begin();
            for (auto candidate = shapes_.begin(); candidate != shapes_.end(); ++candidate) {
                if (candidate->windowStartMs < oldest->windowStartMs)
                    oldest = candidate;
            }
            if (oldest->folded.count > 0)
                admission.summaries.append(oldest->folded);
            shapes_.erase(oldest);
        }
        it = shapes_.insert(shape, Shape{nowMs, 0, {}});
    }
    if (it->written < kRecordsPerWindow) {
        ++it->written;
        return admission;
    }
    if (it->folded.count == 0)
        it->folded.since = record.time;
    ++it->folded.count;
    it->folded.last = record;
    admission.write = false;
    return admission;
}

QList<LogRepeatFolding::Summary> LogRepeatFolding::takeEnded(qint64 nowMs)
{
    QList<Summary> ended;
    for (auto it = shapes_.begin(); it != shapes_.end();) {
        if (nowMs - it->windowStartMs < kWindowMs) {
            ++it;
            continue;
        }
        if (it->folded.count > 0)
            ended.append(it->folded);
        it = shapes_.erase(it);
    }
    return ended;
}

QList<LogRepeatFolding::Summary> LogRepeatFolding::takeAll()
{
    return takeEnded(std::numeric_limits<qint64>::max() / 2);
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
    const QString tail = QStringLiteral(" [%1 more like this since %2]").arg(summary.count).arg(summary.since);
    QString message = summary.last.message.left(std::max<qsizetype>(0, limit - tail.size()));
    if (!message.isEmpty() && message.back().isHighSurrogate())
        message.chop(1);
    return message + tail;
}
