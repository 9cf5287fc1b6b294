#pragma once

// A date-time edit that shows and returns wall-clock time in a zone of its own choosing.
//
// Qt 6.4's QDateTimeEdit converts every value to the machine's local time, so a scheduled time
// of the controller's clock (which may run in another configured zone) would be shown and stored
// in the machine's zone. This edit keeps the zone beside the fields: it shows the wall-clock
// fields of the value in that zone and reads them back in it. GUI thread only.

#include <QDateTime>
#include <QDateTimeEdit>
#include <QTimeZone>

class ZonedDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT

public:
    // Shows `at` in the value's own zone (QDateTime::timeZone: the machine's for local time).
    explicit ZonedDateTimeEdit(const QDateTime& at, QWidget* parent = nullptr);

    QTimeZone zone() const { return zone_; }
    // The shown fields read in the edit's zone; a time the zone skips reads as that much after
    // the clocks went forward, a time it shows twice as the pass of the value last shown.
    QDateTime zonedDateTime() const;
    // Shows `at` and takes its zone as the edit's zone.
    void setZonedDateTime(const QDateTime& at);

signals:
    // Emitted for every change of the shown value, by the operator or by setZonedDateTime.
    void zonedDateTimeChanged(const QDateTime& at);

private:
    QTimeZone zone_;
    // Offset from UTC of the value last shown: picks the pass of a time the zone shows twice.
    int offsetSecs_ = 0;
};
