#include "zoneddatetimeedit.h"

namespace {

// The edit holds the wall-clock fields as UTC, which has no gaps or repeated hours, so every
// field value of the zone can be shown and typed.
QDateTime fieldsOf(const QDateTime& at)
{
    return QDateTime(at.date(), at.time(), QTimeZone::utc());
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
    return QDateTime(fields.date(), fields.time(), zone_);
}

void ZonedDateTimeEdit::setZonedDateTime(const QDateTime& at)
{
    zone_ = at.timeZone();
    setDateTime(fieldsOf(at));
}
