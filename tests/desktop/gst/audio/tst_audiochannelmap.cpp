// plovischannelmap: pad mode, matrix mode, gains texts, delay line, GAP, caps and sizes, and
// the helpers of the unit (texts, level peaks).

#include "support/testmain.h"

#include "audiotestbuffers.h"
#include "gst/audio/audio_channel_map.h"
#include "gst/audio/kernels/channelmapkernel.h"

#include <gst/check/gstharness.h>

#include <QtTest>

#include <cstring>
#include <limits>
#include <random>

using namespace plovis::test;

// The kernel without a delay writes the same bits as frame-by-frame routing through a delay
// line, only shifted by the delay; both report silence alike.
void compareWithFrameRouting(const ChannelMapPlan& plan, const std::vector<float>& input, std::size_t count)
{
    // Both output buffers start at -9, so a sample that only one of the two runs leaves unwritten
    // shows up as a difference.
    const std::size_t inChannels = std::size_t(plan.inChannels);
    const std::size_t outChannels = std::size_t(plan.outChannels);
    std::vector<float> direct(count * outChannels, -9.0f);
    const bool directSilent = runChannelMap(plan, input.data(), false, count, direct.data(), nullptr);

    // 48 frames are 1 ms at 48 kHz. The line holds interleaved output samples, so its size is 48
    // times the output channels: 96 floats for stereo.
    constexpr std::size_t kDelayFrames = 48;  // 1 ms
    std::vector<float> line(kDelayFrames * outChannels, 0.0f);
    ChannelMapDelayLine delay{line.data(), line.size(), 0};
    std::vector<float> delayed((count + kDelayFrames) * outChannels, -9.0f);
    const std::vector<float> silence(kDelayFrames * inChannels, 0.0f);
    // The first call gives 48 frames of the line's initial zeros and then the input less its last
    // 48 frames. The second call pushes 48 silent frames through the same delay object to bring
    // out that rest, so the line must not be reset in between. With an input of 3 frames the first
    // call returns only silence and all the sound comes from the second.
    const bool headSilent = runChannelMap(plan, input.data(), false, count, delayed.data(), &delay);
    const bool tailSilent =
        runChannelMap(plan, silence.data(), false, kDelayFrames, delayed.data() + direct.size(), &delay);
    // The comparison is on bits, not values: 0.0f and -0.0f are equal as floats but would fail
    // here, so both paths must also agree on the sign of a zero.
    QVERIFY(std::memcmp(direct.data(), delayed.data() + kDelayFrames * outChannels, direct.size() * sizeof(float))
            == 0);
    // The delayed output is split over two calls, and sound may sit in just one of them, so the
    // direct run may report silence only if both parts do.
    QCOMPARE(directSilent, headSilent && tailSilent);
}

// Tests of the element build their own harness and tear it down again, so no delay line or
// property carries over from one test or row to the next. The kernel tests call runChannelMap on a
// plan directly, with no pipeline around it.
class TestAudioChannelMap : public QObject
{
    Q_OBJECT

private:
    // The properties are part of the launch text, so they are set before the input caps arrive and
    // the first negotiation already sees them. The caller owns the harness and ends it with
    // gst_harness_teardown.
    GstHarness* makeHarness(int inChannels, const char* properties)
    {
        GstHarness* h = gst_harness_new_parse(QByteArray("plovischannelmap ").append(properties).constData());
        gst_harness_set_src_caps(h, floatCaps(inChannels));
        return h;
    }

    // The channel map inside the harness's parsed bin (the bin keeps it alive).
    static GstElement* mapOf(GstHarness* h)
    {
        // The lookup returns a new reference, which is dropped at once so that callers need no
        // unref. The pointer is therefore valid only until the harness is torn down.
        GstElement* element = gst_harness_find_element(h, "plovischannelmap");
        gst_object_unref(element);
        return element;
    }

    // Samples are interleaved, so frame 479 of a stereo buffer is samples 958 and 959. The frame
    // must lie inside the vector; nothing here checks it.
    static std::vector<float> frameOf(const std::vector<float>& samples, int channels, std::size_t frame)
    {
        return std::vector<float>(samples.begin() + long(frame * std::size_t(channels)),
                                  samples.begin() + long((frame + 1) * std::size_t(channels)));
    }

    // One frame of input per channel value; returns the first output frame.
    std::vector<float> routeOne(const char* properties, const std::vector<float>& frame, int outChannels,
                                bool* gap = nullptr)
    {
        // The frame is repeated 480 times, 10 ms at 48 kHz, and the result is taken from the last
        // of the 480 output frames. As the input is constant, that frame also shows that the
        // routing holds to the end of the buffer.
        GstHarness* h = makeHarness(int(frame.size()), properties);
        std::vector<float> input;
        for (int i = 0; i < 480; ++i)
            input.insert(input.end(), frame.begin(), frame.end());
        GstBuffer* out = gst_harness_push_and_pull(h, floatBuffer(input, 0));
        const std::vector<float> samples = floatSamples(out);
        if (gap)
            *gap = GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_GAP);
        gst_buffer_unref(out);
        gst_harness_teardown(h);
        // An output of the wrong width gives an empty vector, so the caller's size check fails
        // before a frame is cut from samples that are not there.
        if (samples.size() != 480 * std::size_t(outChannels))
            return {};
        return frameOf(samples, outChannels, 479);
    }

private slots:
    void initTestCase()
    {
        // Runs once before the other tests. The element has to be registered by then, because
        // makeHarness looks it up by name in the launch text.
        gst_init(nullptr, nullptr);
        QVERIFY(registerChannelMapElement());
    }

    void routes_data()
    {
        // The length of the expected frame also sets the output channel count that routeOne
        // checks, so a row for 16 outputs must list all 16 values.
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<std::vector<float>>("input");
        QTest::addColumn<std::vector<float>>("expected");
        QTest::newRow("default passes stereo") << QByteArray("") << std::vector<float>{0.25f, -0.5f}
                                               << std::vector<float>{0.25f, -0.5f};
        // Input 1 gives 1.0 * 0.5 = 0.5 and input 2 gives -0.5 * 0.25 = -0.125. The other 14
        // outputs have no input and must be zero.
        std::vector<float> pad16(16, 0.0f);
        pad16[0] = 0.5f;
        pad16[1] = -0.125f;
        QTest::newRow("pad mode stereo to 16 with gains")
            << QByteArray("out-channels=16 pad-mode=true input-gains=0.5,0.25") << std::vector<float>{1.0f, -0.5f}
            << pad16;
        // A mono input takes its gain by output here: 0.8 * 0.5 = 0.4 on the first and 0.8 * 0.25
        // = 0.2 on the second, although there is only one input channel.
        QTest::newRow("pad mode mono feeds 1 and 2 with their own gains")
            << QByteArray("out-channels=4 pad-mode=true input-gains=0.5,0.25") << std::vector<float>{0.8f}
            << std::vector<float>{0.4f, 0.2f, 0.0f, 0.0f};
        // Entries read input:output:gain and count from 1. Input 1 goes to output 2 unchanged, and
        // input 2 has no entry, so its 0.25 appears nowhere.
        QTest::newRow("two-field entry has gain 1") << QByteArray("matrix=1:2") << std::vector<float>{0.5f, 0.25f}
                                                    << std::vector<float>{0.0f, 0.5f};
        // Output 1 is 0.5 * 0.5 + 0.25 * 0.5 = 0.375. Output 2 is 0.25 * -1 = -0.25, so a negative
        // matrix gain inverts the signal.
        QTest::newRow("inputs summed into one output")
            << QByteArray("matrix=1:1:0.5;2:1:0.5;2:2:-1") << std::vector<float>{0.5f, 0.25f}
            << std::vector<float>{0.375f, -0.25f};
        // Channels 17 and 0 lie outside 1 to 16 and a:b is no number. The second 1:1 entry
        // replaces the first: 0.25 * 2 = 0.5, where adding the two gains would give 0.625.
        QTest::newRow("bad entries ignored, later entry wins")
            << QByteArray("matrix=\"17:1:1;0:1:1;a:b:1;1:1:0.5;1:1:2\"") << std::vector<float>{0.25f, 0.5f}
            << std::vector<float>{0.5f, 0.0f};
        // Only the first gain is taken; the negative one and the text leave their channels at 1.
        // Output 1 is 0.5 * 0.5 + 0.25 = 0.5, and output 2 is the 0.125 of input 3.
        QTest::newRow("gain text 0.5,-1,abc keeps 2 and 3 at 1")
            << QByteArray("matrix=1:1;2:1;3:2 input-gains=0.5,-1,abc") << std::vector<float>{0.5f, 0.25f, 0.125f}
            << std::vector<float>{0.5f, 0.125f};
        // Both outputs must be exactly silent. A NaN that got through would fail as well, since a
        // comparison with NaN is false.
        QTest::newRow("infinite gain text refused like a failed conversion")
            << QByteArray("matrix=1:1:inf;2:2:nan input-gains=inf,nan") << std::vector<float>{0.5f, 0.25f}
            << std::vector<float>{0.0f, 0.0f};
        // Inputs carry 0.01 to 0.16. The odd channels add up to 0.64 on output 1 and the even ones
        // to 0.72 on output 2.
        std::vector<float> sixteen(16);
        for (int i = 0; i < 16; ++i)
            sixteen[std::size_t(i)] = 0.01f * float(i + 1);
        QTest::newRow("16 to 2 fold-down")
            << QByteArray("matrix=1:1;3:1;5:1;7:1;9:1;11:1;13:1;15:1;2:2;4:2;6:2;8:2;10:2;12:2;14:2;16:2") << sixteen
            << std::vector<float>{0.64f, 0.72f};
    }

    void routes()
    {
        QFETCH(QByteArray, properties);
        QFETCH(std::vector<float>, input);
        QFETCH(std::vector<float>, expected);
        const std::vector<float> got = routeOne(properties.constData(), input, int(expected.size()));
        // The sizes are compared first because the loop below indexes both vectors with one
        // counter.
        QCOMPARE(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            QVERIFY2(std::fabs(got[i] - expected[i]) < 1e-6f,
                     qPrintable(QStringLiteral("channel %1: %2 vs %3").arg(i).arg(got[i]).arg(expected[i])));
    }

    void defaultOutputCapsCarryStereoMask()
    {
        GstHarness* h = makeHarness(2, "");
        // The output caps are fixed during negotiation, so a buffer has to pass before they can be
        // read from the sink pad.
        gst_buffer_unref(gst_harness_push_and_pull(h, floatBuffer(std::vector<float>(960, 0.1f), 0)));
        GstCaps* caps = gst_pad_get_current_caps(h->sinkpad);
        guint64 mask = 0;
        QVERIFY(gst_structure_get(gst_caps_get_structure(caps, 0), "channel-mask", GST_TYPE_BITMASK, &mask, nullptr));
        // Bits 0 and 1 are front left and front right, the usual stereo pair.
        QCOMPARE(mask, guint64(0x3));
        gst_caps_unref(caps);
        guint inChannels = 0;
        g_object_get(mapOf(h), "in-channels", &inChannels, nullptr);
        QCOMPARE(inChannels, 2u);
        gst_harness_teardown(h);
    }

    void silentPlanGivesGapWithoutDelay_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<bool>("gapInput");
        // Three separate reasons for silence: no route at all, routes with gain 0, and an input
        // flagged GAP. In the last case the samples are still 0.5, so the flag alone has to
        // silence the output.
        QTest::newRow("empty matrix") << QByteArray("matrix=\"\"") << false;
        QTest::newRow("all gains 0") << QByteArray("input-gains=0,0") << false;
        QTest::newRow("GAP input") << QByteArray("out-channels=16 pad-mode=true") << true;
    }

    void silentPlanGivesGapWithoutDelay()
    {
        QFETCH(QByteArray, properties);
        QFETCH(bool, gapInput);
        GstHarness* h = makeHarness(2, properties.constData());
        GstBuffer* in = floatBuffer(std::vector<float>(3840, 0.5f), 0);  // 1920 stereo frames
        // The flag must be set before the push, which hands the buffer over to the harness.
        if (gapInput)
            GST_BUFFER_FLAG_SET(in, GST_BUFFER_FLAG_GAP);
        GstBuffer* out = gst_harness_push_and_pull(h, in);
        QVERIFY(GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_GAP));
        // The width is read from the element because the rows differ: two of them give 1920 * 2 =
        // 3840 samples, the pad mode row 1920 * 16 = 30720.
        guint outChannels = 0;
        g_object_get(mapOf(h), "out-channels", &outChannels, nullptr);
        const std::vector<float> got = floatSamples(out);
        QCOMPARE(got.size(), std::size_t(1920) * outChannels);
        // The flag does not replace the data: a consumer that ignores GAP must still read zeros.
        QVERIFY(got == std::vector<float>(got.size(), 0.0f));
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    void delayLineShiftsAndPlaysOut()
    {
        GstHarness* h = makeHarness(2, "delay-ms=100");
        // 4800 frames of audio: all delayed, so the output is the silent start of the line.
        GstBuffer* out = gst_harness_push_and_pull(h, floatBuffer(std::vector<float>(9600, 0.5f), 0));
        QVERIFY(floatSamples(out) == std::vector<float>(9600, 0.0f));
        // GAP describes the output, not the input: the 0.5 samples just went into the line, but
        // what came out is silent.
        QVERIFY(GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_GAP));
        gst_buffer_unref(out);
        // Silence in (empty matrix): the delayed audio still plays out for 100 ms, then silence.
        g_object_set(mapOf(h), "matrix", "", nullptr);
        // With no route, zeros enter the line instead of 0.25 while the stored 0.5 comes out. A
        // silent plan must therefore keep the line running and must not flag this buffer GAP.
        out = gst_harness_push_and_pull(h, floatBuffer(std::vector<float>(9600, 0.25f), 0));
        QVERIFY(floatSamples(out) == std::vector<float>(9600, 0.5f));
        QVERIFY(!GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_GAP));
        gst_buffer_unref(out);
        // The line now gives back what the second buffer put in. Zeros here show that its 0.25
        // samples were not stored.
        out = gst_harness_push_and_pull(h, floatBuffer(std::vector<float>(9600, 0.25f), 0));
        QVERIFY(floatSamples(out) == std::vector<float>(9600, 0.0f));
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    void delayChangeOnlyWhenDifferent_data()
    {
        QTest::addColumn<uint>("newDelay");
        QTest::addColumn<float>("expected");
        // Setting 100 again must leave the line alone, so the next sample out is the 0.5 of the
        // first buffer. Changing to 50 drops the stored audio and starts from zeros.
        QTest::newRow("same value keeps the delayed audio") << 100u << 0.5f;
        QTest::newRow("new value restarts silent") << 50u << 0.0f;
    }

    void delayChangeOnlyWhenDifferent()
    {
        QFETCH(uint, newDelay);
        QFETCH(float, expected);
        GstHarness* h = makeHarness(2, "delay-ms=100");
        gst_buffer_unref(gst_harness_push_and_pull(h, floatBuffer(std::vector<float>(9600, 0.5f), 0)));
        g_object_set(mapOf(h), "delay-ms", newDelay, nullptr);
        GstBuffer* out = gst_harness_push_and_pull(h, floatBuffer(std::vector<float>(4800, 0.25f), 0));
        QCOMPARE(floatSamples(out).front(), expected);
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    void flushRestartsDelayWithSilence()
    {
        GstHarness* h = makeHarness(2, "delay-ms=10");
        // 960 samples are 480 stereo frames, exactly the 10 ms of the line, so it is full of 0.5
        // when the flush comes. If the flush kept it, the next output would be 0.5 instead of
        // zeros.
        gst_buffer_unref(gst_harness_push_and_pull(h, floatBuffer(std::vector<float>(960, 0.5f), 0)));
        gst_harness_push_event(h, gst_event_new_flush_start());
        gst_harness_push_event(h, gst_event_new_flush_stop(TRUE));
        // A flush stop also discards the segment, so a new one has to be sent before the next
        // buffer.
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        gst_harness_push_event(h, gst_event_new_segment(&segment));
        GstBuffer* out = gst_harness_push_and_pull(h, floatBuffer(std::vector<float>(960, 0.25f), 0));
        QVERIFY(floatSamples(out) == std::vector<float>(960, 0.0f));
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    // A new channel count while running would write frames of another width into buffers
    // sized for the negotiated one; it waits for the next start.
    void outChannelsTakeEffectAtNextStart()
    {
        GstHarness* h = makeHarness(2, "out-channels=2");
        gst_buffer_unref(gst_harness_push_and_pull(h, floatBuffer(std::vector<float>(960, 0.5f), 0)));
        g_object_set(mapOf(h), "out-channels", 16u, nullptr);
        GstBuffer* out = gst_harness_push_and_pull(h, floatBuffer(std::vector<float>(960, 0.5f), 0));
        // 480 stereo frames of 4-byte floats are 3840 bytes; with 16 channels it would be 30720.
        // The property already reads 16 below while the running stream stays at 2.
        QCOMPARE(gst_buffer_get_size(out), gsize(960 * 4));
        gst_buffer_unref(out);
        guint outChannels = 0;
        g_object_get(mapOf(h), "out-channels", &outChannels, nullptr);
        QCOMPARE(outChannels, 16u);
        gst_harness_teardown(h);
    }

    void transformSizeConvertsFrames()
    {
        GstHarness* h = makeHarness(2, "out-channels=16 pad-mode=true");
        GstBuffer* out = gst_harness_push_and_pull(h, floatBuffer(std::vector<float>(1920, 0.5f), 0));
        // 1920 samples are 960 stereo frames, and 960 * 16 channels * 4 bytes = 61440. The size
        // has to be converted by frames, not copied from the input.
        QCOMPARE(gst_buffer_get_size(out), gsize(61440));
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    // The matrix kernel without a delay works on blocks of frames, each row over the block in
    // turn; with a delay line it routes frame by frame. Both must write the same bits, only
    // shifted by the delay.
    void matrixBlocksMatchFrameRouting_data()
    {
        QTest::addColumn<int>("inChannels");
        QTest::addColumn<int>("outChannels");
        QTest::addColumn<int>("routedInputs");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("silentFrom");  // inputs from this one on carry only zeros
        QTest::newRow("16 -> 2 fold-down, all routed") << 16 << 2 << 16 << 960 << 16;
        // The frame counts are chosen for their remainders: 963 is 7 * 128 + 67 and leaves 3 when
        // divided by 4, while 257 in a later row leaves a single frame after two blocks of 128.
        QTest::newRow("16 -> 16, frames not a multiple of four or of a block") << 16 << 16 << 16 << 963 << 16;
        QTest::newRow("16 -> 2, few routed") << 16 << 2 << 3 << 960 << 16;
        QTest::newRow("8 -> 5, half routed") << 8 << 5 << 4 << 130 << 8;
        QTest::newRow("12 -> 1") << 12 << 1 << 12 << 257 << 12;
        QTest::newRow("6 -> 2") << 6 << 2 << 6 << 480 << 6;
        QTest::newRow("4 -> 2, three frames") << 4 << 2 << 4 << 3 << 4;
        QTest::newRow("16 -> 2 fold-down of a stereo clip's bus") << 16 << 2 << 16 << 960 << 2;
        QTest::newRow("12 -> 5, the last five inputs silent") << 12 << 5 << 12 << 300 << 7;
        QTest::newRow("16 -> 2, all silent") << 16 << 2 << 16 << 200 << 0;
    }

    void matrixBlocksMatchFrameRouting()
    {
        QFETCH(int, inChannels);
        QFETCH(int, outChannels);
        QFETCH(int, routedInputs);
        QFETCH(int, frames);
        QFETCH(int, silentFrom);
        // The seed comes from the row's own shape, so a failing row gives the same matrix and
        // samples on every run.
        std::mt19937 random(std::uint32_t(inChannels * 100 + outChannels * 10 + routedInputs));
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        ChannelMapSettings settings;
        settings.inChannels = inChannels;
        settings.outChannels = outChannels;
        settings.matrix = AudioChannelMatrix{};
        for (int i = 0; i < routedInputs; ++i) {
            // The step of 5 reaches distinct inputs only while the input count is not a multiple
            // of 5, which holds for the rows above. With 16 inputs and 3 routed it picks 0, 5 and
            // 10.
            const int input = (i * 5) % inChannels;  // spread over the inputs, in no order
            // The gain lies between 0.5 and 1, never 0, so it cannot mute a routed input by
            // chance. Zeros in the matrix come from the pattern below, one crosspoint in three.
            settings.inputGains[input] = 0.5f + 0.5f * std::fabs(value(random));
            for (int k = 0; k < outChannels; ++k)
                settings.matrix[input][k] = (k + i) % 3 == 0 ? 0.0f : value(random);
        }
        // Inputs without a route get gain 0. Besides the inputs not picked, this covers rows the
        // zero pattern emptied: with a single output, i = 0, 3, 6 and 9 have no crosspoint left.
        for (int i = 0; i < 16; ++i) {
            if (settings.matrix[i] == AudioChannelMatrix::value_type{})
                settings.inputGains[i] = 0.0f;
        }
        ChannelMapPlan plan;
        buildChannelMapPlan(settings, &plan);
        // An empty plan would make both paths silent and the comparison meaningless.
        QVERIFY(!plan.empty());

        std::vector<float> input(std::size_t(frames) * std::size_t(inChannels));
        for (std::size_t i = 0; i < input.size(); ++i) {
            // The index modulo the channel count is the channel. Silent channels mix 0.0f with
            // -0.0f, so skipping a silent input must still give the same zero bits as adding it.
            const bool silent = int(i % std::size_t(inChannels)) >= silentFrom;
            input[i] = silent ? (i % 7 == 0 ? -0.0f : 0.0f) : value(random);
        }
        // A silent block inside sound: the first block of 128 frames of one loud input is zero.
        if (silentFrom > 0 && frames > 256) {
            // Only input 0 is cleared, and sound returns at frame 128, so silence found in one
            // block must not be carried over to the next.
            for (int f = 0; f < 128; ++f)
                input[std::size_t(f) * std::size_t(inChannels)] = 0.0f;
        }
        compareWithFrameRouting(plan, input, std::size_t(frames));
    }

    // Pad mode without a delay walks the frames once over a cleared output, and copies a
    // unity identity whole; with a delay line it routes frame by frame. The same bits again,
    // silent channels and negative zeros included.
    void padRoutesMatchFrameRouting_data()
    {
        QTest::addColumn<int>("inChannels");
        QTest::addColumn<int>("outChannels");
        QTest::addColumn<QString>("gains");
        QTest::newRow("16 -> 16 at unity: the master trim") << 16 << 16 << QString();
        QTest::newRow("16 -> 16, trims and a muted channel") << 16 << 16 << QStringLiteral("0.5,1,0,2,1,1,0.25");
        // Here most outputs have no input and must come out as zeros, while in the row 16 -> 2 the
        // inputs from the third on have no output and are dropped.
        QTest::newRow("2 -> 16: a stereo clip on its deck bus") << 2 << 16 << QString();
        QTest::newRow("1 -> 16: mono feeds 1 and 2") << 1 << 16 << QStringLiteral("1,0.5");
        QTest::newRow("16 -> 2") << 16 << 2 << QString();
        QTest::newRow("2 -> 2 at unity: the main output delay") << 2 << 2 << QString();
        QTest::newRow("3 -> 3, the identity but one gain") << 3 << 3 << QStringLiteral("1,1,-1");
    }

    void padRoutesMatchFrameRouting()
    {
        QFETCH(int, inChannels);
        QFETCH(int, outChannels);
        QFETCH(QString, gains);
        ChannelMapSettings settings;
        settings.inChannels = inChannels;
        settings.outChannels = outChannels;
        settings.padMode = true;
        settings.inputGains = parseInputGainsText(gains.toStdString());
        ChannelMapPlan plan;
        buildChannelMapPlan(settings, &plan);
        QVERIFY(!plan.empty());

        constexpr std::size_t kFrames = 963;
        std::mt19937 random(std::uint32_t(inChannels * 100 + outChannels));
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::vector<float> input(kFrames * std::size_t(inChannels), 0.0f);
        for (std::size_t f = 0; f < kFrames; ++f) {
            for (int c = 0; c < inChannels; ++c) {
                // Channels beyond the second are silent, as a stereo clip leaves its deck bus.
                float& sample = input[f * std::size_t(inChannels) + std::size_t(c)];
                // Every third frame of a silent channel is -0.0f, so a path that copies samples
                // and one that multiplies and adds must agree on signed zeros too.
                sample = c < 2 ? value(random) : (f % 3 == 0 ? -0.0f : 0.0f);
            }
        }
        compareWithFrameRouting(plan, input, kFrames);

        // All of it silent, negative zeros too: the output is flagged silent either way.
        std::vector<float> out(kFrames * std::size_t(outChannels), -9.0f);
        const std::vector<float> zeros(input.size(), -0.0f);
        // The bits of -0.0f are not all zero, so a silence test on raw bits would miss it. The
        // return value must be true, as for plain zeros.
        QVERIFY(runChannelMap(plan, zeros.data(), false, kFrames, out.data(), nullptr));
    }

    void formatsTexts()
    {
        AudioChannelGains ones;
        ones.fill(1.0f);
        QCOMPARE(formatInputGains(ones), QStringLiteral("1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"));
        AudioChannelGains mixed = ones;
        mixed[0] = 0.5f;
        // The text keeps six significant digits, so 0.70710678 becomes 0.707107 and such a gain
        // does not come back exactly.
        mixed[1] = 0.70710678f;
        QVERIFY(formatInputGains(mixed).startsWith(QStringLiteral("0.5,0.707107,1,")));
        QCOMPARE(formatChannelMatrix(stereoIdentityMatrix()), QStringLiteral("1:1:1;2:2:1"));
        QCOMPARE(formatChannelMatrix(AudioChannelMatrix{}), QString());
        AudioChannelMatrix matrix{};
        // Indices count from 0 but the text counts from 1: [15][0] is written as 16:1 and [2][13]
        // as 3:14. The text is ordered by input, not by the order of assignment. Both gains
        // survive the text exactly, so the round trip below can compare for equality.
        matrix[15][0] = -0.25f;
        matrix[2][13] = 3.0f;
        QCOMPARE(formatChannelMatrix(matrix), QStringLiteral("3:14:3;16:1:-0.25"));
        QVERIFY(parseChannelMatrixText(formatChannelMatrix(matrix).toStdString()) == matrix);
    }

    void readsLevelPeaks()
    {
        double peaks[16];
        GValue array = G_VALUE_INIT;
        // The array is built by hand in the form of the level element's peak field. Appending
        // copies the value, so one GValue serves for both channels.
        gst_value_array_init(&array, 2);
        GValue value = G_VALUE_INIT;
        g_value_init(&value, G_TYPE_DOUBLE);
        g_value_set_double(&value, -3.5);
        gst_value_array_append_value(&array, &value);
        g_value_set_double(&value, -std::numeric_limits<double>::infinity());
        gst_value_array_append_value(&array, &value);
        GstStructure* level = gst_structure_new_empty("level");
        gst_structure_set_value(level, "peak", &array);
        // The result is the number of channels read. Minus infinity, digital silence, is raised to
        // the floor of -60, and entries beyond the second channel are filled with -60 too.
        QCOMPARE(readLevelPeaks16(level, peaks), 2);
        QCOMPARE(peaks[0], -3.5);
        QCOMPARE(peaks[1], -60.0);
        QCOMPARE(peaks[15], -60.0);
        // The same peak data under another structure name must be refused with 0. The peaks are
        // still reset: the first one held -3.5 from the call before and now reads -60.
        GstStructure* other = gst_structure_new_empty("other");
        gst_structure_set_value(other, "peak", &array);
        QCOMPARE(readLevelPeaks16(other, peaks), 0);
        QCOMPARE(peaks[0], -60.0);
        QCOMPARE(readLevelPeaks16(nullptr, peaks), 0);
        gst_structure_free(level);
        gst_structure_free(other);
        g_value_unset(&value);
        g_value_unset(&array);
    }

    void readsLevelMessageOfRealElement()
    {
        // A volume of 0.5 puts the sine's peak at 20 * log10(0.5), about -6 dB, hence the range of
        // -7 to -5 below. The interval is in nanoseconds, so a level message is due every 10 ms.
        GstElement* pipeline = gst_parse_launch(
            "audiotestsrc num-buffers=20 volume=0.5 ! audio/x-raw,format=F32LE,rate=48000,channels=2 ! "
            "level post-messages=true interval=10000000 ! fakesink",
            nullptr);
        QVERIFY(pipeline);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        int read = 0;
        double peaks[16];
        // The loop ends at the first level message read, at end of stream, or when nothing arrives
        // for 5 seconds. In the last two cases read stays 0 and the check after the loop fails
        // instead of hanging.
        while (GstMessage* message = gst_bus_timed_pop_filtered(bus, 5 * GST_SECOND,
                                                                 GstMessageType(GST_MESSAGE_ELEMENT | GST_MESSAGE_EOS))) {
            const bool eos = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
            // The structure belongs to the message, so the peaks have to be copied out before the
            // unref.
            if (!eos && read == 0)
                read = readLevelPeaks16(gst_message_get_structure(message), peaks);
            gst_message_unref(message);
            if (eos || read)
                break;
        }
        QCOMPARE(read, 2);
        QVERIFY(peaks[0] > -7.0 && peaks[0] < -5.0);
        // A pipeline must be brought to NULL before its last reference goes, so that its streaming
        // threads have stopped.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(bus);
        gst_object_unref(pipeline);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAudioChannelMap)
#include "tst_audiochannelmap.moc"
