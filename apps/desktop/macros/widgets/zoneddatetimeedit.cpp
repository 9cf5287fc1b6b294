#include "zoneddatetimeedit.h"

namespace {

// The edit holds the wall-clock fields as UTC, which has no gaps or repeated hours, so every
// field value of the zone can be shown and typed.
QDateTime fieldsOf(const QDateTime& at)
{
    return QDateTime(at.date(), at.time(), QTimeZone::utc());
}

// Qt 6.4 gives no valid value for a wall-clock time that the zone skips when its clocks go
// forward, and a scheduled time typed for that night would be dropped. Such a time is read
// with the offset in force before the change, so it lands as far after the change as it lies
// inside the skipped span.
QDateTime inZone(const QDate& date, const QTime& time, const QTimeZone& zone)
{
    const QDateTime at(date, time, zone);
    if (at.isValid() || !date.isValid() || !time.isValid() || !zone.isValid())
        return at;
    const QDateTime fields(date, time, QTimeZone::utc());
    const qint64 fieldsMs = fields.toMSecsSinceEpoch();
    // Offsets from UTC stay within a day, so the change that opened the gap lies in this span.
    const QTimeZone::OffsetDataList changes = zone.transitions(fields.addDays(-1), fields.addDays(1));
    for (const QTimeZone::OffsetData& change : changes) {
        if (!change.atUtc.isValid())
            continue;
        const qint64 changeMs = change.atUtc.toMSecsSinceEpoch();
        const qint64 beforeMs = qint64(zone.offsetFromUtc(change.atUtc.addMSecs(-1))) * 1000;
        const qint64 afterMs = qint64(change.offsetFromUtc) * 1000;
        if (fieldsMs >= changeMs + beforeMs && fieldsMs < changeMs + afterMs)
            return QDateTime::fromMSecsSinceEpoch(fieldsMs - beforeMs, zone);
    }
    return at;
}

} // namespace

ZonedDateTimeEdit::ZonedDateTimeEdit(const QDateTime& at, QWidget* parent)
    : QDateTimeEdit(parent)
    , zone_(at.timeZone())
{
    setTimeSpec(Qt::UTC);
    setDateTime(fieldsOf(at));
    connect(this, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime&) { emit zonedDateTimeChanged(zonedDateTime()); });
}

QDateTime ZonedDateTimeEdit::zonedDateTime() const
{
    const QDateTime fields = dateTime();
    return inZone(fields.date(), fields.time(), zone_);
}

void ZonedDateTimeEdit::setZonedDateTime(const QDateTime& at)
{
    zone_ = at.timeZone();
    setDateTime(fieldsOf(at));
}
