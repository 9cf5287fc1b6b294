// plovisaudiodelay through GstHarness: exact shift by whole 30 fps frames, GAP rules, clears.

#include "support/testmain.h"

#include "audiotestbuffers.h"
#include "gst/audio/audio_delay.h"
#include "gst/audio/kernels/framedelaykernel.h"

#include <gst/check/gstharness.h>

#include <QtTest>

using namespace plovis::test;

// Checks a frame-based audio delay by pushing known samples through it and comparing what comes
// out, sample for sample. The tests that run audio build a harness of their own, so no delay line
// carries over from one test to the next. Most first fill the line with a ramp, then change one
// thing (a flag, an event, the frame count) and look at the next buffer: the ramp means the line
// was kept, zeros mean it was cleared. The element has to be registered before a harness can
// create it by name, which initTestCase does.
class TestAudioDelay : public QObject
{
    Q_OBJECT

private:
    GstHarness* makeHarness(int channels, int frames)
    {
        GstHarness* h = gst_harness_new("plovisaudiodelay");
        GstCaps* caps = floatCaps(channels);
        // gst_harness_set_caps takes ownership of both caps arguments, so the same caps passed
        // twice need one extra reference.
        gst_harness_set_caps(h, gst_caps_ref(caps), caps);
        g_object_set(h->element, "frames", frames, nullptr);
        return h;
    }

    // Pushes the samples in buffers of `frames` frames and returns everything that came out.
    std::vector<float> run(GstHarness* h, const std::vector<float>& input, int channels, std::size_t frames,
                           std::vector<bool>* gaps = nullptr)
    {
        std::vector<float> output;
        const std::size_t step = frames * std::size_t(channels);
        for (std::size_t i = 0; i < input.size(); i += step) {
            std::vector<float> part(input.begin() + long(i), input.begin() + long(std::min(input.size(), i + step)));
            // The harness takes the pushed buffer, while the pulled one belongs to this loop and
            // is released below. Successive buffers are all stamped 0, so the delay has to run on
            // across them without help from timestamps.
            GstBuffer* out = gst_harness_push_and_pull(h, floatBuffer(part, 0));
            const std::vector<float> got = floatSamples(out);
            if (gaps)
                gaps->push_back(GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_GAP));
            output.insert(output.end(), got.begin(), got.end());
            gst_buffer_unref(out);
        }
        return output;
    }

    // Starts at 1/count instead of 0, so that no sample of the ramp can be mistaken for the
    // silence of an empty line. The values depend on count: ramp(6400) reaches only 0.5 at sample
    // 3200, where ramp(3200) reaches 1.
    static std::vector<float> ramp(std::size_t count)
    {
        std::vector<float> samples(count);
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = float(i + 1) / float(count);
        return samples;
    }

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(registerAudioDelayElement());
    }

    void shiftsByWholeFrames_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("bufferFrames");
        QTest::newRow("stereo, 1 frame, 480-frame buffers") << 2 << 1 << 480;
        QTest::newRow("stereo, 2 frames, odd 1001-frame buffers") << 2 << 2 << 1001;
        QTest::newRow("mono, 3 frames") << 1 << 3 << 1024;
        QTest::newRow("16 channels, 6 frames (whole line)") << 16 << 6 << 960;
    }

    void shiftsByWholeFrames()
    {
        QFETCH(int, channels);
        QFETCH(int, frames);
        QFETCH(int, bufferFrames);
        GstHarness* h = makeHarness(channels, frames);
        // Counted in interleaved samples, not in audio frames: 2 video frames in stereo are 2 *
        // 1600 * 2 = 6400.
        const std::size_t shift = std::size_t(frames) * kFrameDelaySamplesPerFrame * std::size_t(channels);
        // Three times the shift leaves one part of silence and two parts of delayed audio to
        // compare.
        const std::vector<float> input = ramp(shift * 3);
        std::vector<bool> gaps;
        const std::vector<float> output = run(h, input, channels, std::size_t(bufferFrames), &gaps);
        QCOMPARE(output.size(), input.size());
        for (std::size_t i = 0; i < shift; ++i)
            QCOMPARE(output[i], 0.0f);
        // Exact comparison is right here because a delay only moves samples and does no arithmetic
        // on them. The plain test with QFAIL names the sample that differs.
        for (std::size_t i = shift; i < output.size(); ++i) {
            if (output[i] != input[i - shift])
                QFAIL(qPrintable(QStringLiteral("sample %1").arg(i)));
        }
        // Holds because the first buffer is shorter than the delay in each row, for example 1001
        // audio frames against 3200.
        QVERIFY(gaps.front());   // all-zero output is flagged GAP
        QVERIFY(!gaps.back());
        gst_harness_teardown(h);
    }

    void zeroFramesPassesUntouched()
    {
        GstHarness* h = makeHarness(2, 0);
        GstBuffer* in = floatBuffer(ramp(960), 0);
        // The flag sits on audio that is not silent, so the test sees both that the flag survives
        // and that the samples are not zeroed when there is no delay.
        GST_BUFFER_FLAG_SET(in, GST_BUFFER_FLAG_GAP);
        GstBuffer* out = gst_harness_push_and_pull(h, in);
        QVERIFY(GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_GAP));
        QVERIFY(floatSamples(out) == ramp(960));
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    void gapInputFeedsSilenceAndFlagsOnlySilentOutput()
    {
        GstHarness* h = makeHarness(2, 1);
        // 1600 frames of audio, then GAP buffers: the delayed audio still comes out, not flagged.
        std::vector<float> first = run(h, ramp(3200), 2, 1600);
        QCOMPARE(first.size(), std::size_t(3200));
        // The flagged buffer carries 0.5 on purpose: if its contents went into the line instead of
        // silence, the next pull would return 0.5.
        GstBuffer* gap = floatBuffer(std::vector<float>(3200, 0.5f), 0);
        GST_BUFFER_FLAG_SET(gap, GST_BUFFER_FLAG_GAP);
        GstBuffer* out = gst_harness_push_and_pull(h, gap);
        QVERIFY(!GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_GAP));
        QVERIFY(floatSamples(out) == ramp(3200));
        gst_buffer_unref(out);
        // A new buffer is needed, as the harness took the first one with the push.
        gap = floatBuffer(std::vector<float>(3200, 0.5f), 0);
        GST_BUFFER_FLAG_SET(gap, GST_BUFFER_FLAG_GAP);
        out = gst_harness_push_and_pull(h, gap);
        QVERIFY(GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_GAP));  // the line held the GAP's zeros
        QVERIFY(floatSamples(out) == std::vector<float>(3200, 0.0f));
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    void discontRestartsWithSilence()
    {
        GstHarness* h = makeHarness(2, 1);
        // Fills the one-frame line exactly, so without the flag below the next buffer would bring
        // out this ramp.
        run(h, ramp(3200), 2, 1600);
        GstBuffer* in = floatBuffer(ramp(3200), 0);
        GST_BUFFER_FLAG_SET(in, GST_BUFFER_FLAG_DISCONT);
        GstBuffer* out = gst_harness_push_and_pull(h, in);
        QVERIFY(floatSamples(out) == std::vector<float>(3200, 0.0f));
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    void frameChangeRestartsOnlyWhenDifferent_data()
    {
        QTest::addColumn<int>("newFrames");
        QTest::addColumn<bool>("keepsAudio");
        QTest::newRow("2 to 2 keeps the audio") << 2 << true;
        QTest::newRow("2 to 3 restarts silent") << 3 << false;
    }

    void frameChangeRestartsOnlyWhenDifferent()
    {
        QFETCH(int, newFrames);
        QFETCH(bool, keepsAudio);
        GstHarness* h = makeHarness(2, 2);
        // 6400 stereo samples are 3200 audio frames, exactly the two-frame line. The next 1600
        // frames pushed therefore bring out the first half of the ramp if the line is kept.
        run(h, ramp(6400), 2, 1600);
        g_object_set(h->element, "frames", newFrames, nullptr);
        GstBuffer* out = gst_harness_push_and_pull(h, floatBuffer(std::vector<float>(3200, 0.25f), 0));
        const std::vector<float> got = floatSamples(out);
        const std::vector<float> earlier = ramp(6400);
        QCOMPARE(got == std::vector<float>(earlier.begin(), earlier.begin() + 3200), keepsAudio);
        // A comparison that merely differs from the ramp would also accept garbled audio, so the
        // restart is checked for pure silence too.
        if (!keepsAudio)
            QVERIFY(got == std::vector<float>(3200, 0.0f));
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    void eventsClearTheLine_data()
    {
        QTest::addColumn<int>("eventType");
        QTest::newRow("flush") << int(GST_EVENT_FLUSH_STOP);
        QTest::newRow("stream start") << int(GST_EVENT_STREAM_START);
        QTest::newRow("segment") << int(GST_EVENT_SEGMENT);
    }

    void eventsClearTheLine()
    {
        QFETCH(int, eventType);
        GstHarness* h = makeHarness(2, 1);
        run(h, ramp(3200), 2, 1600);
        if (eventType == GST_EVENT_FLUSH_STOP) {
            gst_harness_push_event(h, gst_event_new_flush_start());
            gst_harness_push_event(h, gst_event_new_flush_stop(TRUE));
            // A flush drops the segment stored on the pads, so a new one has to come before the
            // next buffer.
            GstSegment segment;
            gst_segment_init(&segment, GST_FORMAT_TIME);
            gst_harness_push_event(h, gst_event_new_segment(&segment));
        } else if (eventType == GST_EVENT_STREAM_START) {
            gst_harness_push_event(h, gst_event_new_stream_start("again"));
            GstSegment segment;
            gst_segment_init(&segment, GST_FORMAT_TIME);
            gst_harness_push_event(h, gst_event_new_segment(&segment));
        } else {
            GstSegment segment;
            gst_segment_init(&segment, GST_FORMAT_TIME);
            // A base of one second makes this segment differ from a freshly initialised one, whose
            // base is 0.
            segment.base = GST_SECOND;
            gst_harness_push_event(h, gst_event_new_segment(&segment));
        }
        GstBuffer* out = gst_harness_push_and_pull(h, floatBuffer(ramp(3200), 0));
        QVERIFY(floatSamples(out) == std::vector<float>(3200, 0.0f));
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    void partialFrameIsAnError()
    {
        GstHarness* h = makeHarness(2, 1);
        // A stereo float frame takes 8 bytes, so 7681 bytes are 960 frames and one byte left over.
        GstBuffer* odd = gst_buffer_new_allocate(nullptr, 7681, nullptr);
        gst_buffer_memset(odd, 0, 0, 7681);
        // Uses a plain push, since a pull would wait for an output buffer that the error prevents.
        QCOMPARE(gst_harness_push(h, odd), GST_FLOW_ERROR);
        gst_harness_teardown(h);
    }

    void helpersAddressTheElementByName()
    {
        GstElement* pipeline = gst_parse_launch(
            "bin name=inner ( audiotestsrc ! plovisaudiodelay name=item-delay ! fakesink )", nullptr);
        QVERIFY(pipeline);
        QVERIFY(setDelayFrames(pipeline, "item-delay", 4));
        GstElement* delay = gst_bin_get_by_name(GST_BIN(pipeline), "item-delay");
        // Starts outside the accepted values, so a property read that wrote nothing could not pass
        // as 4.
        int frames = -1;
        g_object_get(delay, "frames", &frames, nullptr);
        QCOMPARE(frames, 4);
        // 7 exceeds the six frames the line holds. The refusal must also leave the earlier 4 in
        // place, which the next read checks.
        QVERIFY(!setDelayFrames(pipeline, "item-delay", 7));
        g_object_get(delay, "frames", &frames, nullptr);
        QCOMPARE(frames, 4);
        QVERIFY(!setDelayFrames(pipeline, "missing", 1));
        QVERIFY(!setDelayFrames(nullptr, "item-delay", 1));
        QVERIFY(!setDelayFrames(delay, "item-delay", 1));  // not a bin
        // The resets return nothing to check: the one on the real element and the two on a missing
        // name and a null pipeline only have to come back without a crash.
        resetDelayElement(pipeline, "item-delay");
        resetDelayElement(pipeline, "missing");
        resetDelayElement(nullptr, "item-delay");
        // gst_bin_get_by_name returned a reference of its own, which is released apart from the
        // pipeline's.
        gst_object_unref(delay);
        gst_object_unref(pipeline);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAudioDelay)
#include "tst_audiodelay.moc"
