/*
 * Pins down the fader law, which links three scales: an integer value in tenths of a dB from -960
 * (off) to 60, a travel from 0 to 1, and a linear gain. Tables check each conversion at its limits
 * and with invalid input, and a loop then checks that value and travel invert each other. The text
 * form and the strip meter's travel are tested against the same scale.
 */
#include "audiolevels/faderlaw.h"

#include "support/testmain.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestFaderLaw : public QObject
{
    Q_OBJECT

private slots:
    // Up to 0 dB the travel is 0.8 * 10^(value / 800); above it the rise is linear, 0.1 for each 3
    // dB. Off is a special case: the curve would give about 0.0505 at -960, but the travel drops
    // to 0.
    void travelOfValues_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("travel");
        QTest::newRow("off") << -960 << 0.0;
        QTest::newRow("below off") << -2000 << 0.0;
        QTest::newRow("one above off") << -959 << 0.0506;
        QTest::newRow("-40 dB") << -400 << 0.8 * std::pow(10.0, -0.5);
        QTest::newRow("-6 dB") << -60 << 0.8 * std::pow(10.0, -60 / 800.0);
        QTest::newRow("0 dB") << 0 << 0.8;
        QTest::newRow("+3 dB") << 30 << 0.9;
        QTest::newRow("+6 dB") << 60 << 1.0;
        QTest::newRow("beyond top") << 90 << 1.0;
    }

    void travelOfValues()
    {
        QFETCH(int, value);
        QFETCH(double, travel);
        // The tolerance is about a third of the smallest step, some 0.00015 between neighbouring
        // values near the bottom, so a result that is off by one value fails.
        QVERIFY2(std::abs(faderTravelForValue(value) - travel) < 5e-5,
                 qPrintable(QString::number(faderTravelForValue(value), 'g', 12)));
    }

    // Example for half travel: 800 * log10(0.5 / 0.8) = -163.3, rounded to -163. Travel out of
    // range is clamped, infinity included, while NaN means off.
    void valuesOfTravel_data()
    {
        QTest::addColumn<double>("travel");
        QTest::addColumn<int>("value");
        QTest::newRow("bottom") << 0.0 << -960;
        QTest::newRow("below bottom") << -0.5 << -960;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << -960;
        // The edge lies near 0.0505: 0.0504 works out at -960.5 and gives off, 0.0506 at -959.2
        // and gives -959.
        QTest::newRow("just below the off edge") << 0.0504 << -960;
        QTest::newRow("just above the off edge") << 0.0506 << -959;
        QTest::newRow("half") << 0.5 << -163;
        QTest::newRow("zero dB") << 0.8 << 0;
        QTest::newRow("0.9") << 0.9 << 30;
        QTest::newRow("top") << 1.0 << 60;
        QTest::newRow("above top") << 7.0 << 60;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 60;
    }

    void valuesOfTravel()
    {
        QFETCH(double, travel);
        QFETCH(int, value);
        QCOMPARE(faderValueForTravel(travel), value);
    }

    void everyValueSurvivesTheRoundTrip()
    {
        // The law's two directions agree on every fader value the travel can resolve.
        for (int value = -959; value <= 60; ++value)
            QCOMPARE(faderValueForTravel(faderTravelForValue(value)), value);
    }

    // The value is 200 * log10(gain), so 0.5 gives -60.2 and thus -60, and 4 gives 120.4, clamped
    // to 60.
    void gains_data()
    {
        QTest::addColumn<double>("gain");
        QTest::addColumn<int>("value");
        QTest::newRow("unity") << 1.0 << 0;
        QTest::newRow("half") << 0.5 << -60;
        QTest::newRow("zero") << 0.0 << -960;
        QTest::newRow("negative") << -1.0 << -960;
        QTest::newRow("four clamps to +6") << 4.0 << 60;
        QTest::newRow("tiny clamps to off") << 1e-300 << -960;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << -960;
        // Unlike travel, an infinite gain counts as invalid and gives off, whereas the largest
        // finite gain is clamped to the top.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << -960;
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << 60;
    }

    void gains()
    {
        QFETCH(double, gain);
        QFETCH(int, value);
        QCOMPARE(faderValueForGain(gain), value);
    }

    void gainOfValues()
    {
        // Off must be true silence; the formula alone would leave a gain of about 0.000016.
        QCOMPARE(faderGainForValue(-960), 0.0);
        QCOMPARE(faderGainForValue(0), 1.0);
        QVERIFY(std::abs(faderGainForValue(-60) - 0.501187) < 1e-6);
        QVERIFY(std::abs(faderGainForValue(60) - 1.995262) < 1e-6);
    }

    void texts_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // Zero carries a plus sign here, unlike in the meter's reading.
        QTest::newRow("zero") << 0 << "+0.00";
        QTest::newRow("top") << 60 << "+6.00";
        QTest::newRow("-12.5") << -125 << "-12.50";
        QTest::newRow("-0.1") << -1 << "-0.10";
        // Off uses the typographic minus and the infinity sign, while other negative values use
        // the plain hyphen.
        QTest::newRow("off") << -960 << QStringLiteral("\u2212\u221E");
        QTest::newRow("one above off") << -959 << "-95.90";
    }

    void texts()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(formatFaderDb(value), text);
    }

    void stripMeterFollowsTheFaderLaw()
    {
        // The input is in dB, not tenths. The meter's floor is -60, where the fader law by itself
        // would still give a travel of about 0.14.
        QCOMPARE(stripMeterTravel(-60.0), 0.0);
        QCOMPARE(stripMeterTravel(-100.0), 0.0);
        QCOMPARE(stripMeterTravel(std::numeric_limits<double>::quiet_NaN()), 0.0);
        QCOMPARE(stripMeterTravel(0.0), 0.8);
        QCOMPARE(stripMeterTravel(12.0), 1.0);
        // -16.34 dB is -163.4 tenths and is rounded to -163 before the law is applied.
        QCOMPARE(stripMeterTravel(-16.34), faderTravelForValue(-163));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestFaderLaw)
#include "tst_faderlaw.moc"
