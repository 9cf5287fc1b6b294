// Frame gaps between consecutive deck samples.

#include "support/testmain.h"

#include "video/programinputslot.h"

#include <QtTest>

class ProgramInputSlotTest : public QObject
{
    Q_OBJECT

private slots:
    void frameGaps_data()
    {
        QTest::addColumn<quint64>("stepMs");
        QTest::addColumn<quint64>("durationMs");
        QTest::addColumn<quint64>("gaps");
        QTest::newRow("25 fps, one frame") << quint64(40) << quint64(40) << quint64(0);
        QTest::newRow("25 fps, 60 ms: not above 1.5 frames") << quint64(60) << quint64(40) << quint64(0);
        QTest::newRow("25 fps, 61 ms") << quint64(61) << quint64(40) << quint64(1);
        QTest::newRow("25 fps, 80 ms") << quint64(80) << quint64(40) << quint64(1);
        QTest::newRow("25 fps, 100 ms") << quint64(100) << quint64(40) << quint64(2);
        QTest::newRow("25 fps, 2 s") << quint64(2000) << quint64(40) << quint64(49);
        QTest::newRow("25 fps, 3 s: a jump, not a gap") << quint64(3000) << quint64(40) << quint64(0);
        QTest::newRow("unknown duration") << quint64(500) << quint64(0) << quint64(0);
    }

    void frameGaps()
    {
        QFETCH(quint64, stepMs);
        QFETCH(quint64, durationMs);
        QFETCH(quint64, gaps);
        QCOMPARE(quint64(frameGapsForStep(stepMs * 1000000, durationMs * 1000000)), gaps);
    }
};

PLOVIS_TEST_GUILESS_MAIN(ProgramInputSlotTest)
#include "tst_programinputslot.moc"
