// The date-time edit of scheduled macro times: wall-clock fields read in the edit's zone,
// also on the nights when that zone's clocks change.

#include "macros/widgets/zoneddatetimeedit.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QTimeZone>
#include <QtTest>

class TestZonedDateTimeEdit : public QObject
{
    Q_OBJECT

private slots:
    void typedFieldsReadInTheZone_data();
    void typedFieldsReadInTheZone();
};

void TestZonedDateTimeEdit::typedFieldsReadInTheZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDateTime>("shown");
    QTest::addColumn<QTime>("typed");
    QTest::addColumn<QDateTime>("expected");

    const auto utc = [](int y, int mo, int d, int h, int mi, int s = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
    };
    const QDateTime none;
    // Berlin goes from 02:00 CET to 03:00 CEST on 29 March 2026.
    QTest::newRow("before the skip") << QByteArray("Europe/Berlin") << QDate(2026, 3, 29) << none << QTime(1, 59, 59)
                                     << utc(2026, 3, 29, 0, 59, 59);
    QTest::newRow("first skipped second") << QByteArray("Europe/Berlin") << QDate(2026, 3, 29) << none << QTime(2, 0)
                                          << utc(2026, 3, 29, 1, 0);
    QTest::newRow("inside the skip") << QByteArray("Europe/Berlin") << QDate(2026, 3, 29) << none << QTime(2, 30)
                                     << utc(2026, 3, 29, 1, 30);
    QTest::newRow("after the skip") << QByteArray("Europe/Berlin") << QDate(2026, 3, 29) << none << QTime(3, 30)
                                    << utc(2026, 3, 29, 1, 30);
    QTest::newRow("skip west of UTC") << QByteArray("America/New_York") << QDate(2026, 3, 8) << none << QTime(2, 45)
                                      << utc(2026, 3, 8, 7, 45);
    // Lord Howe Island moves its clocks by half an hour, from 02:00 +10:30 to 02:30 +11:00.
    QTest::newRow("half-hour skip") << QByteArray("Australia/Lord_Howe") << QDate(2026, 10, 4) << none << QTime(2, 15)
                                    << utc(2026, 10, 3, 15, 45);
    // Berlin goes back from 03:00 CEST to 02:00 CET on 25 October 2026; 02:00 to 03:00 comes twice.
    QTest::newRow("first pass kept") << QByteArray("Europe/Berlin") << QDate(2026, 10, 25)
                                     << utc(2026, 10, 25, 0, 30) << QTime(2, 45) << utc(2026, 10, 25, 0, 45);
    QTest::newRow("second pass kept") << QByteArray("Europe/Berlin") << QDate(2026, 10, 25)
                                      << utc(2026, 10, 25, 1, 30) << QTime(2, 45) << utc(2026, 10, 25, 1, 45);
    QTest::newRow("first pass from the day before") << QByteArray("Europe/Berlin") << QDate(2026, 10, 25)
                                                    << utc(2026, 10, 24, 10, 0) << QTime(2, 15)
                                                    << utc(2026, 10, 25, 0, 15);
    QTest::newRow("after the repeat") << QByteArray("Europe/Berlin") << QDate(2026, 10, 25)
                                      << utc(2026, 10, 25, 0, 30) << QTime(3, 0) << utc(2026, 10, 25, 2, 0);
    QTest::newRow("ordinary day") << QByteArray("Europe/Berlin") << QDate(2026, 6, 1) << none << QTime(12, 0)
                                  << utc(2026, 6, 1, 10, 0);
}

// A time that the zone skips when its clocks go forward is not lost: it reads with the offset
// before the change, the instant a clock still on the old time would show it. A time it shows
// twice when they go back stays on the pass of the value the edit showed.
void TestZonedDateTimeEdit::typedFieldsReadInTheZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(QDateTime, shown);
    QFETCH(QTime, typed);
    QFETCH(QDateTime, expected);
    const QTimeZone tz(zone);
    QVERIFY2(tz.isValid(), zone.constData());

    ZonedDateTimeEdit edit(shown.isValid() ? shown.toTimeZone(tz) : QDateTime(date.addDays(-7), QTime(12, 0), tz));
    QSignalSpy changed(&edit, &ZonedDateTimeEdit::zonedDateTimeChanged);
    edit.setDate(date);
    edit.setTime(typed);

    const QDateTime read = edit.zonedDateTime();
    QVERIFY2(read.isValid(), qPrintable(typed.toString()));
    QCOMPARE(read.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    QCOMPARE(read.timeZone(), tz);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.constLast().at(0).value<QDateTime>().toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
}

PLOVIS_TEST_MAIN(TestZonedDateTimeEdit)
#include "tst_zoneddatetimeedit.moc"
