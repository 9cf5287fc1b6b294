// plovisloudness: the reference sine, window filling, resets, broken samples, and agreement
// with libebur128 on varied material.

#include "support/testmain.h"

#include "audiotestbuffers.h"
#include "gst/audio/audio_loudness.h"
#include "gst/audio/kernels/loudnesskernel.h"

#include <ebur128.h>
#include <gst/check/gstharness.h>

#include <QtTest>

#include <limits>
#include <random>

using namespace plovis::test;

class TestAudioLoudness : public QObject
{
    Q_OBJECT

private:
    GstHarness* makeHarness()
    {
        GstHarness* h = gst_harness_new("plovisloudness");
        GstCaps* caps = floatCaps(2);
        gst_harness_set_caps(h, gst_caps_ref(caps), caps);
        return h;
    }

    static double momentary(GstHarness* h)
    {
        double value = 0.0;
        g_object_get(h->element, "momentary", &value, nullptr);
        return value;
    }

    // Pushes `frames` frames of the 997 Hz reference in 960-frame buffers.
    static void pushSine(GstHarness* h, std::size_t frames, double peak, int onlyChannel = -1)
    {
        for (std::size_t done = 0; done < frames; done += 960) {
            GstBuffer* out = gst_harness_push_and_pull(
                h, floatBuffer(sineFrames(std::min<std::size_t>(960, frames - done), 2, 997.0, peak, done, onlyChannel), 0));
            gst_buffer_unref(out);
        }
    }

    enum class Material { WhiteNoise, LowSine, HighSine, Sweep, Unbalanced, Bursts };

    static std::vector<float> material(Material kind, std::size_t frames)
    {
        std::vector<float> samples(frames * 2);
        std::mt19937 random(7);
        std::normal_distribution<float> noise(0.0f, 0.1f);
        for (std::size_t f = 0; f < frames; ++f) {
            const double t = double(f) / 48000.0;
            float l = 0.0f;
            float r = 0.0f;
            switch (kind) {
            case Material::WhiteNoise: l = noise(random); r = noise(random); break;
            case Material::LowSine: l = r = float(0.3 * std::sin(2 * M_PI * 60.0 * t)); break;
            case Material::HighSine: l = r = float(0.05 * std::sin(2 * M_PI * 9000.0 * t)); break;
            case Material::Sweep: l = r = float(0.2 * std::sin(2 * M_PI * (50.0 * t + 2000.0 * t * t))); break;
            case Material::Unbalanced:
                l = float(0.4 * std::sin(2 * M_PI * 440.0 * t));
                r = noise(random) * 0.2f;
                break;
            case Material::Bursts:
                l = r = (int(t * 5.0) % 2) ? float(0.5 * std::sin(2 * M_PI * 1500.0 * t)) : 0.0f;
                break;
            }
            samples[2 * f] = l;
            samples[2 * f + 1] = r;
        }
        return samples;
    }

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(registerLoudnessElement());
    }

    void referenceSineReadsMinus20_data()
    {
        QTest::addColumn<int>("onlyChannel");
        QTest::addColumn<double>("expected");
        QTest::newRow("both channels") << -1 << -20.0;
        QTest::newRow("left only") << 0 << -23.0;
    }

    void referenceSineReadsMinus20()
    {
        QFETCH(int, onlyChannel);
        QFETCH(double, expected);
        GstHarness* h = makeHarness();
        pushSine(h, 48000, 0.1, onlyChannel);
        QVERIFY2(std::fabs(momentary(h) - expected) < 0.1, qPrintable(QString::number(momentary(h))));
        gst_harness_teardown(h);
    }

    void windowFillsBlockByBlock_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::addColumn<double>("expected");
        QTest::newRow("100 ms: one block of four") << 1 << -20.0 + 10.0 * std::log10(0.25);
        QTest::newRow("200 ms") << 2 << -20.0 + 10.0 * std::log10(0.5);
        QTest::newRow("400 ms: full") << 4 << -20.0;
    }

    void windowFillsBlockByBlock()
    {
        QFETCH(int, blocks);
        QFETCH(double, expected);
        GstHarness* h = makeHarness();
        pushSine(h, std::size_t(blocks) * 4800, 0.1);
        // The filter's settling in the first milliseconds costs a little.
        QVERIFY2(std::fabs(momentary(h) - expected) < 0.15, qPrintable(QString::number(momentary(h))));
        gst_harness_teardown(h);
    }

    void silenceAndShortInputReadFloor()
    {
        GstHarness* h = makeHarness();
        pushSine(h, 4799 - 959, 0.1);
        QCOMPARE(momentary(h), -70.0);
        gst_harness_teardown(h);

        h = makeHarness();
        for (int i = 0; i < 10; ++i) {
            GstBuffer* gap = floatBuffer(std::vector<float>(1920, 0.9f), 0);
            GST_BUFFER_FLAG_SET(gap, GST_BUFFER_FLAG_GAP);
            gst_buffer_unref(gst_harness_push_and_pull(h, gap));
        }
        QCOMPARE(momentary(h), -70.0);
        gst_harness_teardown(h);

        LoudnessMeter meter;
        const std::vector<float> quiet = sineFrames(19200, 2, 997.0, 1e-6);
        meter.feed(quiet.data(), 19200);
        QCOMPARE(meter.momentaryLufs(), -70.0);
    }

    void flushAndStreamStartReset_data()
    {
        QTest::addColumn<bool>("flush");
        QTest::newRow("FLUSH_STOP") << true;
        QTest::newRow("STREAM_START") << false;
    }

    void flushAndStreamStartReset()
    {
        QFETCH(bool, flush);
        GstHarness* h = makeHarness();
        pushSine(h, 19200, 0.1);
        QVERIFY(momentary(h) > -21.0);
        if (flush) {
            gst_harness_push_event(h, gst_event_new_flush_start());
            gst_harness_push_event(h, gst_event_new_flush_stop(TRUE));
        } else {
            gst_harness_push_event(h, gst_event_new_stream_start("next"));
        }
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        gst_harness_push_event(h, gst_event_new_segment(&segment));
        QCOMPARE(momentary(h), -70.0);
        gst_harness_push_event(h, gst_event_new_eos());  // EOS keeps the meter
        gst_harness_teardown(h);
    }

    void nonFiniteSamplesDoNotStickTheMeter()
    {
        LoudnessMeter meter;
        std::vector<float> broken = sineFrames(4800, 2, 997.0, 0.1);
        broken[10] = std::numeric_limits<float>::quiet_NaN();
        broken[11] = std::numeric_limits<float>::infinity();
        meter.feed(broken.data(), 4800);
        const std::vector<float> clean = sineFrames(19200, 2, 997.0, 0.1, 4800);
        meter.feed(clean.data(), 19200);
        QVERIFY(std::isfinite(meter.momentaryLufs()));
        QVERIFY(std::fabs(meter.momentaryLufs() + 20.0) < 0.1);
    }

    void agreesWithLibebur128_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("white noise") << int(Material::WhiteNoise);
        QTest::newRow("60 Hz sine") << int(Material::LowSine);
        QTest::newRow("9 kHz sine") << int(Material::HighSine);
        QTest::newRow("sweep") << int(Material::Sweep);
        QTest::newRow("unbalanced channels") << int(Material::Unbalanced);
        QTest::newRow("bursts") << int(Material::Bursts);
    }

    void agreesWithLibebur128()
    {
        QFETCH(int, kind);
        const std::size_t frames = 48000 * 3;
        const std::vector<float> samples = material(Material(kind), frames);
        ebur128_state* reference = ebur128_init(2, 48000, EBUR128_MODE_M);
        QVERIFY(reference);
        LoudnessMeter meter;
        int compared = 0;
        // Compare at every 100 ms block once the 400 ms window is full.
        for (std::size_t block = 0; block < frames / 4800; ++block) {
            const float* data = samples.data() + block * 4800 * 2;
            ebur128_add_frames_float(reference, data, 4800);
            meter.feed(data, 4800);
            if (block < 3)
                continue;
            double expected = 0.0;
            QCOMPARE(ebur128_loudness_momentary(reference, &expected), EBUR128_SUCCESS);
            if (expected < -69.0)
                continue;
            QVERIFY2(std::fabs(meter.momentaryLufs() - expected) < 0.1,
                     qPrintable(QStringLiteral("block %1: %2 vs %3").arg(block).arg(meter.momentaryLufs()).arg(expected)));
            ++compared;
        }
        QVERIFY(compared > 10);
        ebur128_destroy(&reference);
    }

    void readMomentaryLoudnessByName()
    {
        GstElement* pipeline =
            gst_parse_launch("bin ( audiotestsrc ! plovisloudness name=edit-loudness ! fakesink )", nullptr);
        QVERIFY(pipeline);
        QCOMPARE(readMomentaryLoudness(pipeline, "edit-loudness"), -70.0);
        QCOMPARE(readMomentaryLoudness(pipeline, "missing"), -70.0);
        QCOMPARE(readMomentaryLoudness(nullptr, "edit-loudness"), -70.0);
        gst_object_unref(pipeline);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAudioLoudness)
#include "tst_audioloudness.moc"
