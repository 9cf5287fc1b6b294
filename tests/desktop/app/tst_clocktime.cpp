// Milliseconds to GStreamer time: document points beyond 64-bit nanoseconds stay past the end.

#include "app/clocktime.h"

#include "support/testmain.h"

#include <QtTest>

#include <limits>

class TestClockTime : public QObject
{
    Q_OBJECT

private slots:
    void fromMs_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<qint64>("expectedNs");
        // The largest whole millisecond count whose nanoseconds fit in a signed 64-bit integer:
        // 9223372036854.
        const qint64 reach = std::numeric_limits<qint64>::max() / 1000000;
        QTest::newRow("zero") << qint64(0) << qint64(0);
        QTest::newRow("an hour") << qint64(3600000) << qint64(3600000) * 1000000;
        QTest::newRow("negative") << qint64(-40) << qint64(0);
        QTest::newRow("at the reach") << reach << reach * 1000000;
        // One millisecond more would overflow, so the result stays at the nanoseconds of the
        // reach.
        QTest::newRow("one past the reach") << reach + 1 << reach * 1000000;
        // 2^53 - 1 is 9007199254740991 ms, far above the reach, so it is clamped as well.
        QTest::newRow("largest document point") << (qint64(1) << 53) - 1 << reach * 1000000;
        QTest::newRow("largest integer") << std::numeric_limits<qint64>::max() << reach * 1000000;
    }

    void fromMs()
    {
        QFETCH(qint64, ms);
        QFETCH(qint64, expectedNs);
        QCOMPARE(qint64(clockTimeFromMs(ms)), expectedNs);
        // GStreamer's invalid time is the all-ones value, which a signed -1 would turn into.
        QVERIFY(GST_CLOCK_TIME_IS_VALID(GstClockTime(clockTimeFromMs(ms))));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestClockTime)
#include "tst_clocktime.moc"
