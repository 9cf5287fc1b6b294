// The clamp of levels and outside numbers: NaN maps to the lower bound.

#include "app/levelclamp.h"

#include "support/testmain.h"

#include <QtTest>

#include <limits>

// Both tests build their inputs and expected values from constants, so the class holds no fields.
class TestLevelClamp : public QObject
{
    Q_OBJECT

private slots:
    void unitLevels_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("expected");
        QTest::newRow("inside") << 0.25f << 0.25f;
        QTest::newRow("below") << -3.0f << 0.0f;
        QTest::newRow("above") << 1.5f << 1.0f;
        // A NaN fails both "below low" and "above high", so a clamp of just those two comparisons
        // would return it unchanged.
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0.0f;
        QTest::newRow("-inf") << -std::numeric_limits<float>::infinity() << 0.0f;
        QTest::newRow("+inf") << std::numeric_limits<float>::infinity() << 1.0f;
    }

    void unitLevels()
    {
        QFETCH(float, value);
        QFETCH(float, expected);
        QCOMPARE(clampUnit(value), expected);
        // Widening a float to double is exact, so the same rows serve both argument types.
        QCOMPARE(clampUnit(double(value)), double(expected));
    }

    void ranges()
    {
        // The lower bound is -60 here, so a NaN mapped to plain zero would fail.
        QCOMPARE(clampOrLow(std::numeric_limits<double>::quiet_NaN(), -60.0, 0.0), -60.0);
        QCOMPARE(clampOrLow(7, 0, 5), 5);
        QCOMPARE(clampOrLow(-7, 0, 5), 0);
        // Evaluated by the compiler: the build stops if clampOrLow can no longer be used in a
        // constant expression.
        static_assert(clampOrLow(3, 0, 5) == 3);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestLevelClamp)
#include "tst_levelclamp.moc"
