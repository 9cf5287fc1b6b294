// plovisloudness: the reference sine, window filling, resets, broken samples, and agreement
// with libebur128 on varied material.

#include "support/testmain.h"

#include "audiotestbuffers.h"
#include "gst/audio/audio_loudness.h"
#include "gst/audio/kernels/loudnessmeter.h"

#include <ebur128.h>
#include <gst/check/gstharness.h>

#include <QtTest>

#include <limits>
#include <random>

using namespace plovis::test;

// Measures momentary loudness in two ways: through the element in a harness, by its "momentary"
// property, and directly on LoudnessMeter. Generated stereo at 48 kHz is fed in, and the reading
// is held against computed levels, libebur128 or PlainMeter, a simple reimplementation kept here.
// The meter works in 4800-frame blocks (100 ms) and a window of four, so most frame counts below
// are chosen around those sizes. Rows that pin a build of the filter change a setting that
// outlives them, and cleanup() restores it after every test.
class TestAudioLoudness : public QObject
{
    Q_OBJECT

private:
    GstHarness* makeHarness()
    {
        GstHarness* h = gst_harness_new("plovisloudness");
        GstCaps* caps = floatCaps(2);
        // The harness takes ownership of both caps arguments, so the one object needs a second
        // reference.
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
        // The last buffer is cut to what remains, and passing the frames already done as the start
        // keeps the sine's phase running across buffers. 48000 frames make 50 buffers.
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
        // The fixed seed gives the same noise on every run, so a failure can be repeated.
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
            // The phase 50t + 2000t² has the slope 50 + 4000t, so the tone climbs from 50 Hz to
            // 12050 Hz over three seconds.
            case Material::Sweep: l = r = float(0.2 * std::sin(2 * M_PI * (50.0 * t + 2000.0 * t * t))); break;
            case Material::Unbalanced:
                l = float(0.4 * std::sin(2 * M_PI * 440.0 * t));
                r = noise(random) * 0.2f;
                break;
            case Material::Bursts:
                // Silence and tone alternate every 200 ms, starting with silence, so a full 400 ms
                // window holds 200 ms of tone wherever it lies.
                l = r = (int(t * 5.0) % 2) ? float(0.5 * std::sin(2 * M_PI * 1500.0 * t)) : 0.0f;
                break;
            }
            samples[2 * f] = l;
            samples[2 * f + 1] = r;
        }
        return samples;
    }

    // The meter as plainly written: transposed direct form II, one frame at a time, sums in
    // frame order. The optimised kernel must read what this reads.
    struct PlainMeter
    {
        struct Biquad
        {
            double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
            double run(double x)
            {
                // The output comes first because both state updates use it, and z1 must take the
                // old z2 before z2 is overwritten.
                const double y = b0 * x + z1;
                z1 = b1 * x - a1 * y + z2;
                z2 = b2 * x - a2 * y;
                return y;
            }
        };
        // Each channel has its own copy of both stages: the coefficients are equal, but z1 and z2
        // carry one channel's history.
        Biquad stage1[2] = {{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585},
                            {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585}};
        // The numerator 1, -2, 1 adds up to zero, so this stage removes any constant offset.
        Biquad stage2[2] = {{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621},
                            {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621}};
        double sums[2] = {0, 0};
        int count = 0;
        // Mean squares of the latest four blocks, per channel; next is the slot to overwrite, and
        // completed stops at 4.
        double ring[4][2] = {};
        int completed = 0, next = 0;
        double momentary = -70.0;

        // Returns true if at least one block ended within these frames. A null pointer stands for
        // silence, which still runs through the filters so that their tails decay and the block
        // count advances.
        bool feed(const float* stereo, std::size_t frames)
        {
            bool changed = false;
            for (std::size_t f = 0; f < frames; ++f) {
                for (int c = 0; c < 2; ++c) {
                    const double x = stereo ? double(stereo[2 * f + std::size_t(c)]) : 0.0;
                    const double w = stage2[c].run(stage1[c].run(x));
                    sums[c] += w * w;
                }
                // The count survives between calls, so a block may begin in one buffer and end in
                // another.
                if (++count == 4800) {
                    ring[next][0] = sums[0] / 4800;
                    ring[next][1] = sums[1] / 4800;
                    next = (next + 1) % 4;
                    completed = std::min(completed + 1, 4);
                    sums[0] = sums[1] = 0;
                    count = 0;
                    double sum = 0;
                    for (int i = 0; i < completed; ++i)
                        sum += ring[i][0] + ring[i][1];
                    // The divisor stays four while the window fills, so absent blocks weigh as
                    // silence: a single block reads 10·log10(0.25), about 6 dB, under the full
                    // level.
                    const double s = 0.25 * sum;
                    // Testing for zero keeps log10 away from digital silence, and the maximum
                    // holds very quiet signals at the same -70 floor.
                    momentary = s > 0 ? std::max(10 * std::log10(s) - 0.691, -70.0) : -70.0;
                    changed = true;
                }
            }
            return changed;
        }
    };

    enum class Programme { RandomLevels, Speech, Music, QuietAndLoud };

    // The filter's builds: each test row pins one; one the CPU cannot run is skipped.
    static std::vector<std::pair<LoudnessKernelPath, const char*>> paths()
    {
        return {{LoudnessKernelPath::Avx512, "AVX-512"}, {LoudnessKernelPath::Avx2, "AVX2"},
                {LoudnessKernelPath::Sse2, "SSE2"}};
    }

    static void addPathRows()
    {
        QTest::addColumn<int>("path");
        for (const auto& [path, name] : paths())
            QTest::newRow(name) << int(path);
    }

    static void pinPath()
    {
        QFETCH(int, path);
        if (!forceLoudnessKernelPath(LoudnessKernelPath(path)))
            QSKIP("this CPU cannot run that build of the filter");
        // Confirms that the meter reports the build that was asked for, so a row cannot quietly
        // measure another one.
        QCOMPARE(int(loudnessKernelPath()), path);
    }

    // Programme-like material of a few seconds: speech-like bursts, chords with moving levels,
    // passages near the floor next to full-scale ones; or random samples at random levels.
    static std::vector<float> programme(Programme kind, std::size_t frames, std::uint32_t seed)
    {
        std::vector<float> samples(frames * 2);
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        std::normal_distribution<double> noise(0.0, 1.0);
        double level = 0.1, pink = 0.0;
        for (std::size_t f = 0; f < frames; ++f) {
            const double t = double(f) / 48000.0;
            double l = 0, r = 0;
            switch (kind) {
            case Programme::RandomLevels:
                // A new level every 50 ms changes the loudness inside a block as well as between
                // blocks. The exponent spans 1 down to 0.0001; a draw of -0.5 gives 0.01.
                if (f % 2400 == 0)
                    level = std::pow(10.0, -4.0 * std::abs(uniform(random)));
                l = level * uniform(random);
                r = level * uniform(random);
                break;
            case Programme::Speech: {
                // Syllables of 150-250 ms: a buzz with formant-like tones under an envelope.
                const double syllable = std::fmod(t, 0.2);
                // The half sine starts and ends each 200 ms syllable at zero, so syllables join
                // without a jump. The second factor gives 1.3 s of speech and then 0.4 s of exact
                // silence in every 1.7 s.
                const double envelope = std::sin(M_PI * syllable / 0.2) * (std::fmod(t, 1.7) < 1.3 ? 0.5 : 0.0);
                // A one-pole low-pass: pink keeps its value from frame to frame, which is why it
                // is declared outside the loop.
                pink = 0.97 * pink + 0.03 * noise(random);
                const double voice = 0.5 * std::sin(2 * M_PI * 130 * t) + 0.3 * std::sin(2 * M_PI * 700 * t)
                    + 0.2 * std::sin(2 * M_PI * 2400 * t);
                l = r = envelope * (voice + 0.3 * pink);
                break;
            }
            case Programme::Music:
                // The level swings between 0.1 and 0.7, at 0.5 Hz here and 0.4 Hz on the right, so
                // the channels drift apart.
                l = (0.4 + 0.3 * std::sin(2 * M_PI * 0.5 * t))
                    * (0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 277.2 * t)
                       + 0.2 * std::sin(2 * M_PI * 329.6 * t) + 0.05 * noise(random));
                r = (0.4 + 0.3 * std::cos(2 * M_PI * 0.4 * t))
                    * (0.3 * std::sin(2 * M_PI * 110 * t) + 0.2 * std::sin(2 * M_PI * 440 * t) + 0.05 * noise(random));
                break;
            case Programme::QuietAndLoud:
                // Thirds of a second take turns at 1e-5, full scale and digital silence, so the
                // filter's tail after a loud passage is measured too.
                level = (int(t * 3) % 3 == 0) ? 1e-5 : (int(t * 3) % 3 == 1 ? 1.0 : 0.0);
                l = level * std::sin(2 * M_PI * 50 * t);
                r = level * uniform(random);
                break;
            }
            // The normal noise has no upper bound, so the sum is held to full scale before it is
            // stored.
            samples[2 * f] = float(std::clamp(l, -1.0, 1.0));
            samples[2 * f + 1] = float(std::clamp(r, -1.0, 1.0));
        }
        return samples;
    }

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(registerLoudnessElement());
    }

    // Every test leaves the meters on the CPU's best build of the filter.
    void cleanup() { QVERIFY(forceLoudnessKernelPath(LoudnessKernelPath::Best)); }

    void referenceSineReadsMinus20_data()
    {
        QTest::addColumn<int>("onlyChannel");
        QTest::addColumn<double>("expected");
        // A sine of peak 0.1 has a mean square of 0.005. Two channels add up to 0.01, or -20 dB,
        // and one alone gives -23.01.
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
        // A quarter of the window filled gives about -26.02, and half of it -23.01.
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
        // 3840 frames, or four whole buffers, stop 960 short of the first block, so no reading has
        // been made yet.
        pushSine(h, 4799 - 959, 0.1);
        QCOMPARE(momentary(h), -70.0);
        gst_harness_teardown(h);

        h = makeHarness();
        for (int i = 0; i < 10; ++i) {
            // The samples are loud on purpose: the flag alone must make them count as silence. Ten
            // buffers of 960 frames complete two blocks, so readings really are taken.
            GstBuffer* gap = floatBuffer(std::vector<float>(1920, 0.9f), 0);
            GST_BUFFER_FLAG_SET(gap, GST_BUFFER_FLAG_GAP);
            gst_buffer_unref(gst_harness_push_and_pull(h, gap));
        }
        QCOMPARE(momentary(h), -70.0);
        gst_harness_teardown(h);

        LoudnessMeter meter;
        // Peak 1e-6 lies near -120, quiet but not zero, so it is the floor and not the zero case
        // that gives -70.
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
        // Without a reading well above the floor first, the -70 after the event would prove
        // nothing.
        QVERIFY(momentary(h) > -21.0);
        if (flush) {
            gst_harness_push_event(h, gst_event_new_flush_start());
            gst_harness_push_event(h, gst_event_new_flush_stop(TRUE));
        } else {
            gst_harness_push_event(h, gst_event_new_stream_start("next"));
        }
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        // A flush drops the old segment and a new stream needs its own, so one is sent before the
        // reading is checked.
        gst_harness_push_event(h, gst_event_new_segment(&segment));
        QCOMPARE(momentary(h), -70.0);
        gst_harness_push_event(h, gst_event_new_eos());  // EOS keeps the meter
        gst_harness_teardown(h);
    }

    void nonFiniteSamplesDoNotStickTheMeter_data() { addPathRows(); }

    void nonFiniteSamplesDoNotStickTheMeter()
    {
        pinPath();
        LoudnessMeter meter;
        std::vector<float> broken = sineFrames(4800, 2, 997.0, 0.1);
        // Samples are interleaved, so 10 and 11 are the two channels of frame 5. The filter feeds
        // its output back, so a NaN that got in would stay in its state for good.
        broken[10] = std::numeric_limits<float>::quiet_NaN();
        broken[11] = std::numeric_limits<float>::infinity();
        meter.feed(broken.data(), 4800);
        // Four clean blocks push the broken one out of the window; after that only spoilt filter
        // state could still disturb the reading.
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
            // The meter stops at -70 while libebur128 goes on down to minus infinity, so near the
            // floor the two are not comparable.
            if (expected < -69.0)
                continue;
            QVERIFY2(std::fabs(meter.momentaryLufs() - expected) < 0.1,
                     qPrintable(QStringLiteral("block %1: %2 vs %3").arg(block).arg(meter.momentaryLufs()).arg(expected)));
            ++compared;
        }
        // Three seconds hold 30 blocks, 27 of them with a full window; this fails if too many were
        // skipped as quiet.
        QVERIFY(compared > 10);
        ebur128_destroy(&reference);
    }

    // Buffers of random sizes (also odd ones and ones that end inside a block) and GAP
    // silence in between: every reading equals the plainly written meter's, on every build of
    // the filter this CPU runs.
    void readingsMatchThePlainFilter_data()
    {
        QTest::addColumn<int>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<uint>("seed");
        QTest::addColumn<int>("largestBuffer");
        for (const auto& [path, name] : paths()) {
            // The name is copied by an init-capture because C++17 lambdas cannot capture a
            // structured binding directly. Returning the row lets the caller stream its columns.
            const auto row = [name = name](const char* what) -> QTestData& {
                return QTest::addRow("%s, %s", name, what);
            };
            const int p = int(path);
            // Qt Test checks streamed types against the columns, hence the casts to int and the
            // unsigned seeds.
            row("random levels") << p << int(Programme::RandomLevels) << 1u << 2500;
            row("random levels, other seed") << p << int(Programme::RandomLevels) << 2u << 2500;
            row("speech") << p << int(Programme::Speech) << 3u << 2500;
            row("music") << p << int(Programme::Music) << 4u << 2500;
            row("quiet and loud") << p << int(Programme::QuietAndLoud) << 5u << 2500;
            // Runs shorter than the filter's pipeline (a few steps of four frames) and ones
            // that leave odd frames over.
            row("music, short buffers") << p << int(Programme::Music) << 6u << 40;
        }
    }

    void readingsMatchThePlainFilter()
    {
        pinPath();
        QFETCH(int, kind);
        QFETCH(uint, seed);
        QFETCH(int, largestBuffer);
        const std::size_t frames = 48000 * 6;
        const std::vector<float> samples = programme(Programme(kind), frames, seed);
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> size(1, largestBuffer);
        LoudnessMeter meter;
        PlainMeter plain;
        int readings = 0;
        double worst = 0.0;
        for (std::size_t done = 0; done < frames;) {
            // Capped at what remains, so the last run ends exactly on the final frame.
            const std::size_t run = std::min(frames - done, std::size_t(size(random)));
            // About one run in 17 becomes silence. The material under it is skipped, not
            // postponed, since done advances either way.
            const bool silence = random() % 17 == 0;
            const bool changed = silence ? meter.feedSilence(run) : meter.feed(samples.data() + 2 * done, run);
            // Both meters must finish their blocks in the same run, not merely agree on the value.
            QCOMPARE(changed, plain.feed(silence ? nullptr : samples.data() + 2 * done, run));
            worst = std::max(worst, std::fabs(meter.momentaryLufs() - plain.momentary));
            // The tolerance leaves room for rounding from a different order of additions, and for
            // little else.
            QVERIFY2(std::fabs(meter.momentaryLufs() - plain.momentary) <= 1e-9,
                     qPrintable(QStringLiteral("after %1 frames: %2 vs %3").arg(done + run)
                                    .arg(meter.momentaryLufs(), 0, 'g', 17).arg(plain.momentary, 0, 'g', 17)));
            readings += changed ? 1 : 0;
            done += run;
        }
        // Six seconds hold 60 blocks, and no run is longer than 2500 frames, so a run can end at
        // most one block and each is counted.
        QVERIFY(readings >= 55);
        qInfo("largest difference %.3g LU over %d readings", worst, readings);
    }

    void readMomentaryLoudnessByName()
    {
        GstElement* pipeline =
            gst_parse_launch("bin ( audiotestsrc ! plovisloudness name=edit-loudness ! fakesink )", nullptr);
        QVERIFY(pipeline);
        // The pipeline is never started, so the element that is found still has its initial
        // reading. An unknown name and a null pipeline must give that same floor.
        QCOMPARE(readMomentaryLoudness(pipeline, "edit-loudness"), -70.0);
        QCOMPARE(readMomentaryLoudness(pipeline, "missing"), -70.0);
        QCOMPARE(readMomentaryLoudness(nullptr, "edit-loudness"), -70.0);
        gst_object_unref(pipeline);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAudioLoudness)
#include "tst_audioloudness.moc"
