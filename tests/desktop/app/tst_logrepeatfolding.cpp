// Folding of records repeated at a high rate, on a clock the test sets: the first records of a
// shape in each window are written, the rest counted into one summary that leads the next
// window or is taken once the window has ended; shapes ignore numbers, not letters, levels or
// sources; the table of shapes stays bounded without losing a count.

#include "app/logrepeatfolding.h"

#include "support/testmain.h"

#include <QtTest>

namespace {

LogRecordFields record(const QString& message, const QString& time = QStringLiteral("T"))
{
    return {time, QStringLiteral("INFO"), QStringLiteral("default"), message, QStringLiteral("1")};
}

QString shape(const QString& message)
{
    return LogRepeatFolding::shapeOf(QStringLiteral("INFO"), QStringLiteral("default"), message);
}

} // namespace

class TestLogRepeatFolding : public QObject
{
    Q_OBJECT

private slots:
    void shapesIgnoreNumbersOnly_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("ids and times") << "OP request id=12 at 10:00:01.250" << "OP request id=9981 at 10:00:07.001" << true;
        QTest::newRow("keys") << "STREAMDECK key 3 page 1" << "STREAMDECK key 14 page 2" << true;
        QTest::newRow("other words") << "STREAMDECK key 3 page 1 Take" << "STREAMDECK key 3 page 1 OffAir" << false;
        QTest::newRow("a number against none") << "fill 1" << "fill " << false;
        QTest::newRow("letters") << "fill a" << "fill b" << false;
    }

    void shapesIgnoreNumbersOnly()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(shape(a) == shape(b), same);
    }

    void levelAndSourceAreOfTheShape()
    {
        const QString message = QStringLiteral("GST_BUS error 5");
        QVERIFY(LogRepeatFolding::shapeOf(QStringLiteral("WARN"), QStringLiteral("a"), message)
                != LogRepeatFolding::shapeOf(QStringLiteral("ERROR"), QStringLiteral("a"), message));
        QVERIFY(LogRepeatFolding::shapeOf(QStringLiteral("WARN"), QStringLiteral("a"), message)
                != LogRepeatFolding::shapeOf(QStringLiteral("WARN"), QStringLiteral("b"), message));
    }

    void aBurstIsWrittenThenCounted()
    {
        LogRepeatFolding folding;
        const QString key = shape(QStringLiteral("key 1"));
        int written = 0;
        for (int i = 0; i < 50; ++i) {
            const LogRepeatFolding::Admission admission =
                folding.admit(key, 1000 + i, record(QStringLiteral("key %1").arg(i), QStringLiteral("t%1").arg(i)));
            QVERIFY(admission.summaries.isEmpty());
            written += admission.write;
        }
        QCOMPARE(written, LogRepeatFolding::kRecordsPerWindow);
        // Within the window nothing has ended yet.
        QVERIFY(folding.takeEnded(1000 + LogRepeatFolding::kWindowMs - 1).isEmpty());
        // The next record of the shape after the window: the summary first, then it is written.
        const LogRepeatFolding::Admission next =
            folding.admit(key, 1000 + LogRepeatFolding::kWindowMs, record(QStringLiteral("key 50")));
        QVERIFY(next.write);
        QCOMPARE(next.summaries.size(), 1);
        QCOMPARE(next.summaries.first().count, qint64(50 - LogRepeatFolding::kRecordsPerWindow));
        QCOMPARE(next.summaries.first().since, QStringLiteral("t%1").arg(LogRepeatFolding::kRecordsPerWindow));
        QCOMPARE(next.summaries.first().last.message, QStringLiteral("key 49"));
        QCOMPARE(LogRepeatFolding::summaryMessage(next.summaries.first(), 8192),
                 QStringLiteral("key 49 [30 more like this since t20]"));
    }

    void aFloodThatStopsIsCountedWhenItsWindowEnds()
    {
        LogRepeatFolding folding;
        const QString key = shape(QStringLiteral("key 1"));
        for (int i = 0; i < LogRepeatFolding::kRecordsPerWindow + 3; ++i)
            folding.admit(key, 0, record(QStringLiteral("key 1")));
        const QList<LogRepeatFolding::Summary> ended = folding.takeEnded(LogRepeatFolding::kWindowMs);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().count, qint64(3));
        QVERIFY(folding.takeAll().isEmpty());
        // Forgotten: the shape starts afresh.
        QVERIFY(folding.admit(key, LogRepeatFolding::kWindowMs + 1, record(QStringLiteral("key 1"))).write);
    }

    void theEndOfTheLogTakesEveryCount()
    {
        LogRepeatFolding folding;
        for (const char* message : {"a 1", "b 1"}) {
            for (int i = 0; i < LogRepeatFolding::kRecordsPerWindow + 2; ++i)
                folding.admit(shape(QLatin1String(message)), 5, record(QLatin1String(message)));
        }
        const QList<LogRepeatFolding::Summary> all = folding.takeAll();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).count + all.at(1).count, qint64(4));
    }

    void manyShapesStayBoundedAndKeepTheirCounts()
    {
        LogRepeatFolding folding;
        qint64 folded = 0, written = 0, counted = 0;
        const int shapes = LogRepeatFolding::kMaxShapes * 3;
        for (int s = 0; s < shapes; ++s) {
            QString letters;
            for (int n = s; n > 0 || letters.isEmpty(); n /= 26)
                letters.prepend(QChar(u'a' + n % 26));
            for (int i = 0; i < LogRepeatFolding::kRecordsPerWindow + 1; ++i) {
                const LogRepeatFolding::Admission admission = folding.admit(shape(letters), 10, record(letters));
                written += admission.write;
                folded += !admission.write;
                for (const LogRepeatFolding::Summary& summary : admission.summaries)
                    counted += summary.count;
            }
        }
        for (const LogRepeatFolding::Summary& summary : folding.takeAll())
            counted += summary.count;
        QCOMPARE(folded, qint64(shapes));
        QCOMPARE(counted, folded);
        QCOMPARE(written, qint64(shapes) * LogRepeatFolding::kRecordsPerWindow);
    }

    void theCountSurvivesALongMessage()
    {
        LogRepeatFolding::Summary summary;
        summary.last = record(QString(9000, QLatin1Char('m')));
        summary.count = 7;
        summary.since = QStringLiteral("S");
        const QString message = LogRepeatFolding::summaryMessage(summary, 8192);
        QCOMPARE(message.size(), 8192);
        QVERIFY(message.endsWith(QStringLiteral("m [7 more like this since S]")));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestLogRepeatFolding)
#include "tst_logrepeatfolding.moc"
