#include "zoneddatetimeedit.h"

#include <algorithm>

namespace {

// The edit holds the wall-clock fields as UTC, which has no gaps or repeated hours, so every
// field value of the zone can be shown and typed.
QDateTime fieldsOf(const QDateTime& at)
{
    return QDateTime(at.date(), at.time(), QTimeZone::utc());
}

// Reads wall-clock fields in `zone`, where Qt 6.4 alone falls short on the nights its clocks change.
// A time the zone skips going forward has no value there, and a scheduled time typed for that
// night would be dropped: it is read with the offset in force before the change, so it lands as
// far after the change as it lies inside the skipped span. A time the zone shows twice going back
// reads as the one with `preferredOffsetSecs` (the offset of the value the edit showed), so an
// edit of one field does not move the step to the other pass by the length of the change.
QDateTime inZone(const QDate& date, const QTime& time, const QTimeZone& zone, int preferredOffsetSecs)
{
    const QDateTime at(date, time, zone);
    if (!date.isValid() || !time.isValid() || !zone.isValid())
        return at;
    const QDateTime fields(date, time, QTimeZone::utc());
    const qint64 fieldsMs = fields.toMSecsSinceEpoch();
    const qint64 preferredMs = qint64(preferredOffsetSecs) * 1000;
    // Offsets from UTC stay within a day, so a change that touches these fields lies in this span.
    const QTimeZone::OffsetDataList changes = zone.transitions(fields.addDays(-1), fields.addDays(1));
    for (const QTimeZone::OffsetData& change : changes) {
        if (!change.atUtc.isValid())
            continue;
        const qint64 changeMs = change.atUtc.toMSecsSinceEpoch();
        const qint64 beforeMs = qint64(zone.offsetFromUtc(change.atUtc.addMSecs(-1))) * 1000;
        const qint64 afterMs = qint64(change.offsetFromUtc) * 1000;
        const qint64 spanStart = changeMs + std::min(beforeMs, afterMs);
        const qint64 spanEnd = changeMs + std::max(beforeMs, afterMs);
        if (fieldsMs < spanStart || fieldsMs >= spanEnd)
            continue;
        if (afterMs > beforeMs)
            return QDateTime::fromMSecsSinceEpoch(fieldsMs - beforeMs, zone);
        if (preferredMs == beforeMs || preferredMs == afterMs)
            return QDateTime::fromMSecsSinceEpoch(fieldsMs - preferredMs, zone);
    }
    return at;
}

} // namespace

ZonedDateTimeEdit::ZonedDateTimeEdit(const QDateTime& at, QWidget* parent)
    : QDateTimeEdit(parent)
    , zone_(at.timeZone())
    , offsetSecs_(at.offsetFromUtc())
{
    setTimeSpec(Qt::UTC);
    setDateTime(fieldsOf(at));
    connect(this, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime&) { emit zonedDateTimeChanged(zonedDateTime()); });
}

QDateTime ZonedDateTimeEdit::zonedDateTime() const
{
    const QDateTime fields = dateTime();
    return inZone(fields.date(), fields.time(), zone_, offsetSecs_);
}

void ZonedDateTimeEdit::setZonedDateTime(const QDateTime& at)
{
    zone_ = at.timeZone();
    offsetSecs_ = at.offsetFromUtc();
    setDateTime(fieldsOf(at));
}
