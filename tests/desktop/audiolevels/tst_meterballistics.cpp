#include "audiolevels/stereometerballistics.h"

#include "support/testmain.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr qint64 kMs = 1000000;

LevelDisplaySettings unit(int meterUnit, int alignment = 0)
{
    LevelDisplaySettings settings;
    settings.unit = meterUnit;
    settings.alignment = alignment;
    return settings;
}

} // namespace

class TestMeterBallistics : public QObject
{
    Q_OBJECT

private:
    StereoMeterBallistics meter;
    qint64 now = 0;
    LevelDisplaySettings settings;

    StereoMeterBallistics::Step feed(double peak, bool clip = false, double rms = -60.0)
    {
        return meter.setLevels(now, settings, peak, peak, clip, rms, rms);
    }

private slots:
    void init()
    {
        meter.reset();
        now = 5000 * kMs;
        settings = unit(0);
    }

    void barsFallAt72DbPerSecond()
    {
        QVERIFY(!feed(-6.0).animating);
        QCOMPARE(meter.leftLevel(), -6.0);
        now += 100 * kMs;
        // The display was at rest: the first quiet call holds the bars and starts the fall.
        QVERIFY(feed(-60.0).animating);
        QCOMPARE(meter.leftLevel(), -6.0);
        now += 250 * kMs;
        QVERIFY(feed(-60.0).animating);
        QCOMPARE(meter.leftLevel(), -6.0 - 72.0 * 0.25);
        now += 400 * kMs;
        QVERIFY(feed(-60.0).animating);
        QCOMPARE(meter.rightLevel(), -6.0 - 72.0 * 0.65);
        now += 200 * kMs;
        QVERIFY(!feed(-60.0).animating);
        QCOMPARE(meter.leftLevel(), -60.0);
    }

    void aRisingPeakShowsAtOnce()
    {
        feed(-40.0);
        now += 10 * kMs;
        const StereoMeterBallistics::Step step = feed(-3.0);
        QCOMPARE(meter.leftLevel(), -3.0);
        QVERIFY(step.repaint);
        QVERIFY(!step.animating);
    }

    void repaintOnlyForVisibleChanges()
    {
        feed(-20.0);
        now += 10 * kMs;
        QVERIFY(!feed(-20.1).repaint); // 0.1 dB: neither bar nor hold moved enough
        now += 10 * kMs;
        QVERIFY(feed(-19.7).repaint);
    }

    void peakHoldsLastOneAndAHalfSeconds()
    {
        feed(-3.0);
        now += 1000 * kMs;
        feed(-30.0);
        QCOMPARE(meter.leftPeakHold(), -3.0);
        QCOMPARE(meter.maxHoldLevel(), -3.0);
        now += 500 * kMs; // 1500 ms: still held
        feed(-30.0);
        QCOMPARE(meter.leftPeakHold(), -3.0);
        now += 1 * kMs; // 1501 ms: takes the current peak even though it is lower
        feed(-30.0);
        QCOMPARE(meter.leftPeakHold(), -30.0);
        QCOMPARE(meter.rightPeakHold(), -30.0);
        QCOMPARE(meter.maxHoldLevel(), -30.0);
    }

    void aHigherPeakReplacesTheHold()
    {
        feed(-20.0);
        now += 100 * kMs;
        feed(-10.0);
        QCOMPARE(meter.leftPeakHold(), -10.0);
        now += 1400 * kMs; // the hold clock restarted with the higher peak
        feed(-50.0);
        QCOMPARE(meter.leftPeakHold(), -10.0);
    }

    void clipLightsTheLampFor500Ms()
    {
        const StereoMeterBallistics::Step lit = feed(-1.0, true);
        QVERIFY(meter.lampLit());
        QVERIFY(lit.animating);
        QVERIFY(lit.repaint);
        now += 499 * kMs;
        QVERIFY(feed(-1.0).animating);
        QVERIFY(meter.lampLit());
        now += 1 * kMs;
        const StereoMeterBallistics::Step dark = feed(-1.0);
        QVERIFY(!meter.lampLit());
        QVERIFY(dark.repaint);
        QVERIFY(!dark.animating);
    }

    void vuLightsTheLampAbovePermittedMaximum_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<double>("peak");
        QTest::addColumn<bool>("lit");
        QTest::newRow("SMPTE -10 is allowed") << 0 << -10.0 << false;
        QTest::newRow("SMPTE -9.9 clips") << 0 << -9.9 << true;
        QTest::newRow("EBU -9.5 is allowed") << 1 << -9.5 << false;
        QTest::newRow("EBU -8.9 clips") << 1 << -8.9 << true;
    }

    void vuLightsTheLampAbovePermittedMaximum()
    {
        QFETCH(int, alignment);
        QFETCH(double, peak);
        QFETCH(bool, lit);
        settings = unit(6, alignment);
        feed(peak);
        QCOMPARE(meter.lampLit(), lit);
        settings = unit(0, alignment); // outside VU the same peak never lights it
        meter.reset();
        feed(peak);
        QVERIFY(!meter.lampLit());
    }

    void vuNeedleRiseOvershootAndSettle()
    {
        settings = unit(6);
        const double rms = -20.0;
        const double target = std::pow(10.0, rms / 20.0);
        feed(-20.0, false, rms); // starts the VU clock
        qint64 elapsedMs = 0;
        qint64 reached99 = -1;
        qint64 settledAt = -1;
        double highest = 0.0;
        while (elapsedMs < 2000) {
            now += 16 * kMs;
            elapsedMs += 16;
            const StereoMeterBallistics::Step step = feed(-20.0, false, rms);
            highest = std::max(highest, meter.vuLeft());
            if (reached99 < 0 && meter.vuLeft() >= 0.99 * target)
                reached99 = elapsedMs;
            if (!step.animating) {
                settledAt = elapsedMs;
                break;
            }
        }
        QVERIFY2(reached99 >= 270 && reached99 <= 330, qPrintable(QString::number(reached99)));
        const double overshoot = highest / target - 1.0;
        QVERIFY2(overshoot > 0.008 && overshoot < 0.014, qPrintable(QString::number(overshoot)));
        QVERIFY2(settledAt >= 590 && settledAt <= 670, qPrintable(QString::number(settledAt)));
        QCOMPARE(meter.vuLeft(), target);
        QCOMPARE(meter.vuLeftVelocity(), 0.0);
        // At the reference level the needle reads 0 VU.
        QVERIFY(std::abs(meterDb(meter.vuLeft()) - settings.referenceDbfs()) < 1e-9);
    }

    void vuStepsAreCappedAtAQuarterSecond()
    {
        settings = unit(6);
        feed(-20.0, false, -20.0);
        now += 10000 * kMs; // a stalled caller: the needle moves as if 0.25 s had passed
        feed(-20.0, false, -20.0);
        StereoMeterBallistics reference;
        reference.setLevels(0, settings, -20.0, -20.0, false, -20.0, -20.0);
        reference.setLevels(250 * kMs, settings, -20.0, -20.0, false, -20.0, -20.0);
        QCOMPARE(meter.vuLeft(), reference.vuLeft());
    }

    void vuStateIsUntouchedInOtherUnits()
    {
        settings = unit(6);
        feed(-20.0, false, -20.0);
        now += 100 * kMs;
        feed(-20.0, false, -20.0);
        const double position = meter.vuLeft();
        settings = unit(1);
        now += 100 * kMs;
        feed(-20.0, false, -6.0);
        QCOMPARE(meter.vuLeft(), position);
        QVERIFY(meter.vuLeftTarget() < 0.2);
    }

    void resetReportsWhetherAnythingWasShown()
    {
        QVERIFY(!meter.reset());
        feed(-12.0);
        QVERIFY(meter.reset());
        QCOMPARE(meter.leftLevel(), -60.0);
        QCOMPARE(meter.maxHoldLevel(), -60.0);
        // After a reset the bars take the next peaks directly.
        feed(-30.0);
        QCOMPARE(meter.leftLevel(), -30.0);
        now += 100 * kMs;
        feed(-60.0, true);
        QVERIFY(meter.reset()); // the lamp alone counts
    }

    void badInputCountsAsSilence()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        meter.setLevels(now, settings, nan, -std::numeric_limits<double>::infinity(), false, nan, nan);
        QCOMPARE(meter.leftLevel(), -60.0);
        QCOMPARE(meter.rightLevel(), -60.0);
        settings = unit(6);
        now += 16 * kMs;
        meter.setLevels(now, settings, std::numeric_limits<double>::infinity(), nan, false, nan,
                        std::numeric_limits<double>::infinity());
        QVERIFY(std::isfinite(meter.leftLevel()));
        QVERIFY(std::isfinite(meter.vuRight()));
        QVERIFY(std::isfinite(meter.vuLeft()));
    }

    void conversions()
    {
        QCOMPARE(meterLinear(-60.0), 0.0);
        QCOMPARE(meterLinear(0.0), 1.0);
        QCOMPARE(meterDb(0.0), -60.0);
        QCOMPARE(meterDb(-1.0), -60.0);
        QCOMPARE(meterDb(1e-9), -60.0);
        QCOMPARE(meterDb(1.0), 0.0);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestMeterBallistics)
#include "tst_meterballistics.moc"
