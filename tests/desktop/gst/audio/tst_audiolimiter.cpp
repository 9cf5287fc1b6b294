// plovisaudiolimiter: ceiling, gain reduction and its hold, bypass, GAP, broken samples.

#include "support/testmain.h"

#include "audiotestbuffers.h"
#include "gst/audio/audio_effects.h"
#include "gst/audio/kernels/peaklimiterkernel.h"

#include <gst/check/gstharness.h>

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace plovis::test;

class TestAudioLimiter : public QObject
{
    Q_OBJECT

private:
    GstHarness* makeHarness()
    {
        GstHarness* h = gst_harness_new("plovisaudiolimiter");
        GstCaps* caps = floatCaps(2);
        gst_harness_set_caps(h, gst_caps_ref(caps), caps);
        return h;
    }

    static double gainReduction(GstHarness* h)
    {
        double reduction = -1.0;
        g_object_get(h->element, "gain-reduction", &reduction, nullptr);
        return reduction;
    }

    static float peakOf(const std::vector<float>& samples)
    {
        float peak = 0.0f;
        for (float s : samples)
            peak = std::max(peak, std::fabs(s));
        return peak;
    }

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(registerAudioLimiterElement());
    }

    void fullScaleSinePeaksAtCeiling_data()
    {
        QTest::addColumn<double>("ceilingDb");
        QTest::newRow("-1 dBFS") << -1.0;
        QTest::newRow("-6 dBFS") << -6.0;
        QTest::newRow("-12 dBFS") << -12.0;
    }

    void fullScaleSinePeaksAtCeiling()
    {
        QFETCH(double, ceilingDb);
        GstHarness* h = makeHarness();
        g_object_set(h->element, "ceiling", ceilingDb, nullptr);
        const float ceiling = float(std::pow(10.0, ceilingDb / 20.0));
        float peak = 0.0f;
        for (int i = 0; i < 50; ++i) {  // 1 s of 1 kHz at full scale
            GstBuffer* out = gst_harness_push_and_pull(h, floatBuffer(sineFrames(960, 2, 1000.0, 1.0, 960 * i), 0));
            peak = std::max(peak, peakOf(floatSamples(out)));
            gst_buffer_unref(out);
        }
        QVERIFY2(peak <= ceiling * (1.0f + 1e-6f), qPrintable(QString::number(peak, 'g', 9)));
        QVERIFY(peak >= ceiling * (1.0f - 1e-4f));
        QVERIFY(std::fabs(gainReduction(h) + ceilingDb) < 0.01);
        gst_harness_teardown(h);
    }

    void heldReductionFallsTwentyDbPerSecond()
    {
        GstHarness* h = makeHarness();
        gst_buffer_unref(gst_harness_push_and_pull(h, floatBuffer(std::vector<float>(9600, 4.0f), 0)));
        const double held = gainReduction(h);  // 4.0 at -1 dBFS: about 13.04 dB
        QVERIFY(std::fabs(held - (20.0 * std::log10(4.0) + 1.0)) < 0.01);
        // Half a second of silence: 0.4 dB lower per 20 ms buffer. The first silent buffer still
        // starts at the deepest gain (the release only begins there), so it holds the peak.
        for (int i = 0; i < 25; ++i)
            gst_buffer_unref(gst_harness_push_and_pull(h, floatBuffer(std::vector<float>(1920, 0.0f), 0)));
        QVERIFY2(std::fabs(gainReduction(h) - (held - 24 * 0.4)) < 0.01, qPrintable(QStringLiteral("%1 %2").arg(held).arg(gainReduction(h))));
        gst_harness_teardown(h);
    }

    void releaseRecoversWithTimeConstant()
    {
        std::vector<float> loud(2, 2.0f);
        PeakLimiterResult result = runPeakLimiter(loud.data(), 1, 1.0, 1.0);
        QCOMPARE(result.gain, 0.5);
        std::vector<float> quiet(2 * 7200, 0.1f);
        result = runPeakLimiter(quiet.data(), 7200, result.gain, 1.0);
        // One time constant: the remaining reduction is 1/e of where it started.
        QVERIFY(std::fabs((1.0 - result.gain) - 0.5 * std::exp(-1.0)) < 1e-4);
    }

    void spikeScalesBothChannels()
    {
        std::vector<float> frame = {2.0f, 0.5f};
        const double c = std::pow(10.0, -1.0 / 20.0);
        runPeakLimiter(frame.data(), 1, 1.0, c);
        QCOMPARE(frame[0], float(2.0 * (c / 2.0)));
        QCOMPARE(frame[1], float(0.5 * (c / 2.0)));
    }

    // A quiet buffer at rest passes untouched; one sample anywhere in it that is over the
    // ceiling (if only by the rounding of the ceiling to float) or not finite is still limited
    // or zeroed in its own frame, and no frame before it changes.
    void oneSampleOverOrBrokenIsCaughtInItsFrame_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<float>("sample");
        QTest::addColumn<double>("ceilingDb");
        // -1.4 dBFS is one of the ceilings whose nearest float lies above it.
        const double c14 = std::pow(10.0, -1.4 / 20.0);
        QVERIFY(double(float(c14)) > c14);
        QTest::newRow("last frame, 1.5") << 959 << 1.5f << -1.0;
        QTest::newRow("first frame, -1.2") << 0 << -1.2f << -1.0;
        QTest::newRow("the ceiling rounded up to float") << 480 << float(c14) << -1.4;
        QTest::newRow("NaN") << 300 << std::numeric_limits<float>::quiet_NaN() << -1.0;
        QTest::newRow("infinity") << 700 << -std::numeric_limits<float>::infinity() << -1.0;
    }

    void oneSampleOverOrBrokenIsCaughtInItsFrame()
    {
        QFETCH(int, frame);
        QFETCH(float, sample);
        QFETCH(double, ceilingDb);
        const double c = std::pow(10.0, ceilingDb / 20.0);
        // The frame's own peak sets its gain; a broken sample is written as 0.
        const float expected =
            std::isfinite(sample) ? float(double(sample) * (c / std::fabs(double(sample)))) : 0.0f;
        const std::vector<float> quiet = sineFrames(960, 2, 440.0, 0.5);
        std::vector<float> samples = quiet;
        samples[std::size_t(frame) * 2] = sample;
        const PeakLimiterResult result = runPeakLimiter(samples.data(), 960, 1.0, c);
        QVERIFY(std::memcmp(samples.data(), quiet.data(), std::size_t(frame) * 2 * sizeof(float)) == 0);
        QCOMPARE(samples[std::size_t(frame) * 2], expected);
        QCOMPARE(result.deepestGain < 1.0, std::isfinite(sample));

        // Under the ceiling throughout: the buffer is as it came and the gain stays at rest.
        std::vector<float> untouched = quiet;
        const PeakLimiterResult rest = runPeakLimiter(untouched.data(), 960, 1.0, c);
        QVERIFY(untouched == quiet);
        QCOMPARE(rest.gain, 1.0);
        QCOMPARE(rest.deepestGain, 1.0);
    }

    void bypassAndQuietSignalsPassBitExact_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("gap");
        QTest::addColumn<double>("peak");
        QTest::newRow("disabled, loud") << false << false << 1.5;
        QTest::newRow("GAP buffer, loud") << true << true << 1.5;
        QTest::newRow("enabled, below ceiling") << true << false << 0.5;
    }

    void bypassAndQuietSignalsPassBitExact()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, gap);
        QFETCH(double, peak);
        GstHarness* h = makeHarness();
        g_object_set(h->element, "enabled", enabled, nullptr);
        const std::vector<float> input = sineFrames(4800, 2, 440.0, peak);
        GstBuffer* in = floatBuffer(input, 0);
        if (gap)
            GST_BUFFER_FLAG_SET(in, GST_BUFFER_FLAG_GAP);
        GstBuffer* out = gst_harness_push_and_pull(h, in);
        QVERIFY(floatSamples(out) == input);
        QCOMPARE(GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_GAP), gap);
        QCOMPARE(gainReduction(h), 0.0);
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    void ceilingIsClamped_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::newRow("above 0") << 3.0 << 0.0;
        QTest::newRow("below -12") << -20.0 << -12.0;
        QTest::newRow("inside") << -3.5 << -3.5;
        QTest::newRow("NaN takes the lower bound") << std::numeric_limits<double>::quiet_NaN() << -12.0;
    }

    void ceilingIsClamped()
    {
        QFETCH(double, value);
        QFETCH(double, stored);
        GstElement* limiter = gst_element_factory_make("plovisaudiolimiter", nullptr);
        g_object_set(limiter, "ceiling", value, nullptr);
        double ceiling = 1.0;
        g_object_get(limiter, "ceiling", &ceiling, nullptr);
        QCOMPARE(ceiling, stored);
        gst_object_unref(limiter);
    }

    // Broken samples must neither pass the ceiling nor mute what follows through a zero gain.
    void nonFiniteSamplesStayUnderCeiling_data()
    {
        QTest::addColumn<float>("bad");
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("+inf") << std::numeric_limits<float>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<float>::infinity();
    }

    void nonFiniteSamplesStayUnderCeiling()
    {
        QFETCH(float, bad);
        GstHarness* h = makeHarness();
        std::vector<float> input = sineFrames(960, 2, 1000.0, 0.5);
        input[100] = bad;
        input[301] = bad;
        GstBuffer* out = gst_harness_push_and_pull(h, floatBuffer(input, 0));
        const std::vector<float> got = floatSamples(out);
        const float ceiling = float(std::pow(10.0, -1.0 / 20.0));
        for (std::size_t i = 0; i < got.size(); ++i) {
            QVERIFY(std::isfinite(got[i]));
            QVERIFY(std::fabs(got[i]) <= ceiling);
        }
        QCOMPARE(got[100], 0.0f);
        QCOMPARE(got[102], input[102]);  // the gain was never pulled down
        QCOMPARE(gainReduction(h), 0.0);
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAudioLimiter)
#include "tst_audiolimiter.moc"
