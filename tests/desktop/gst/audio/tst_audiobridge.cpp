// The PROGRAM audio bridge: plovisaudiosink and plovisaudiosrc between two live pipelines on
// the system clock, and through GstHarness for the exact chunking, epoch and error rules.

#include "support/testmain.h"

#include "audiotestbuffers.h"
#include "gst/audio/program_audio_bridge.h"

#include <gst/app/gstappsink.h>
#include <gst/check/gstharness.h>

#include <QMutex>
#include <QSet>
#include <QtTest>

using namespace plovis::test;

namespace {

// At 48 kHz this is 960 frames, the longest chunk the tests expect from the receiver.
constexpr GstClockTime kChunkNs = 20 * GST_MSECOND;

// A receiver harness (started) and sender harnesses on one channel name.
struct Bridge
{
    GstHarness* receiver = nullptr;
    GstBus* receiverBus = nullptr;

    // The extra text is appended to the launch line, so a test can set further properties of the
    // source.
    explicit Bridge(const QByteArray& channel, int channels = 16, const char* extra = "")
    {
        receiver = gst_harness_new_parse(
            QByteArray("plovisaudiosrc channel=").append(channel).append(" channels=").append(QByteArray::number(channels))
                .append(' ').append(extra).constData());
        receiverBus = gst_bus_new();
        // The bus is attached before the start so that messages posted while starting are kept.
        // The element takes its own reference, and the destructor gives back the one held here.
        gst_element_set_bus(receiver->element, receiverBus);
        // A harness starts sinks and filters by itself but leaves a source idle until this call.
        // The receiver has to run before a sender pushes, because blocks sent without a receiver
        // are dropped.
        gst_harness_play(receiver);
    }
    ~Bridge()
    {
        gst_harness_teardown(receiver);
        gst_object_unref(receiverBus);
    }

    // Static, so a test can also make a sender with no receiver. With sync=false a push does not
    // wait for the block's play time. The caller tears the harness down.
    static GstHarness* sender(const QByteArray& channel, int channels)
    {
        GstHarness* h = gst_harness_new_parse(
            QByteArray("plovisaudiosink sync=false channel=").append(channel).constData());
        // Besides the caps this pushes a time segment that starts at 0, so the PTS of a pushed
        // buffer is also its running time.
        gst_harness_set_src_caps(h, floatCaps(channels));
        return h;
    }

    // The lookup returns a new reference that is dropped at once. The harness keeps the element
    // alive, so the pointer is borrowed and valid as long as the Bridge.
    GstElement* source() const
    {
        GstElement* element = gst_harness_find_element(receiver, "plovisaudiosrc");
        gst_object_unref(element);
        return element;
    }
};

// Borrowed in the same way: don't unref the result, and don't use it after the harness is torn
// down.
GstElement* sinkOf(GstHarness* h)
{
    GstElement* element = gst_harness_find_element(h, "plovisaudiosink");
    gst_object_unref(element);
    return element;
}

// gst_element_set_base_time refuses "none"; an element outside a pipeline can still hold it.
void setBaseTime(GstElement* element, GstClockTime time)
{
    // The object lock guards base_time, which the element's streaming thread may read at the same
    // moment.
    GST_OBJECT_LOCK(element);
    element->base_time = time;
    GST_OBJECT_UNLOCK(element);
}

// Takes the first error off the bus without waiting and discards other messages before it. It
// suits errors posted during the push that just returned, and gives an empty string if there is
// none.
QString errorText(GstBus* bus)
{
    GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    if (!message)
        return {};
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    gst_message_unref(message);
    return text;
}

// Each sample in a block differs from its neighbours, so a lost, repeated or swapped one shows.
// The base tells blocks apart: 480 stereo frames from 0.25 run up to about 0.346, well below a
// block that starts at 0.5.
std::vector<float> numbered(std::size_t frames, int channels, float base = 0.0f)
{
    std::vector<float> samples(frames * std::size_t(channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = base + float(i) * 1e-4f;
    return samples;
}

} // namespace

// Sender and receiver find each other by channel name within the process, so each test uses a name
// of its own, and most data tests build it from the row's values.
class TestAudioBridge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!registerAudioBridgeElements());  // before gst_init: nothing registered
        gst_init(nullptr, nullptr);
        QVERIFY(registerAudioBridgeElements());
        // Registering again must succeed as well, so callers needn't track whether it was done.
        QVERIFY(registerAudioBridgeElements());
    }

    // Two real live pipelines on the system clock: 16 channels arrive intact, stamped with
    // the receiving pipeline's running time at which the sender wanted them played.
    void carriesSixteenChannelsBetweenLivePipelines()
    {
        // Both pipelines get this one clock, which makes their base times comparable.
        GstClock* clock = gst_system_clock_obtain();
        GstElement* receiving = gst_parse_launch(
            "plovisaudiosrc channel=carry channels=16 ! appsink name=out sync=false max-buffers=500", nullptr);
        // 960 samples per buffer are 20 ms, so one sent buffer matches one received chunk.
        GstElement* sending = gst_parse_launch(
            "audiotestsrc is-live=true samplesperbuffer=960 wave=sine volume=0.5 ! "
            "audio/x-raw,format=F32LE,rate=48000,channels=16 ! plovisaudiosink name=send channel=carry", nullptr);
        QVERIFY(receiving && sending);
        // What the sender was asked to play, by stream (= running) time.
        struct Sent
        {
            // The probe writes the set on the sender's streaming thread while the test reads it on
            // its own.
            QMutex mutex;
            QSet<GstClockTime> times;
        } sent;
        GstElement* sendSink = gst_bin_get_by_name(GST_BIN(sending), "send");
        GstPad* sendPad = gst_element_get_static_pad(sendSink, "sink");
        // The probe runs before the sink handles the buffer, so a PTS is on record before its
        // chunk can come out at the receiver. The lambda captures nothing, as a C callback needs,
        // and gets the record through the data pointer.
        gst_pad_add_probe(sendPad, GST_PAD_PROBE_TYPE_BUFFER, [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            Sent* record = static_cast<Sent*>(data);
            QMutexLocker lock(&record->mutex);
            record->times.insert(GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info)));
            return GST_PAD_PROBE_OK;
        }, &sent, nullptr);
        gst_object_unref(sendPad);
        gst_object_unref(sendSink);
        gst_pipeline_use_clock(GST_PIPELINE(receiving), clock);
        gst_pipeline_use_clock(GST_PIPELINE(sending), clock);
        // The receiver starts first and gets 50 ms, since a sender without a receiver would lose
        // its blocks. A live pipeline may answer with something other than plain success, so
        // failure alone is ruled out.
        QVERIFY(gst_element_set_state(receiving, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
        QTest::qWait(50);
        gst_element_set_state(sending, GST_STATE_PLAYING);

        GstElement* out = gst_bin_get_by_name(GST_BIN(receiving), "out");
        GstClockTime previous = GST_CLOCK_TIME_NONE;
        for (int i = 0; i < 20; ++i) {
            // Bounded to two seconds, so a silent bridge fails the test instead of hanging it.
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(out), 2 * GST_SECOND);
            QVERIFY(sample);
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            const GstStructure* caps = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
            int channels = 0;
            gst_structure_get_int(caps, "channels", &channels);
            QCOMPARE(channels, 16);
            // 960 frames of 16 channels with 4 bytes each make 61440 bytes.
            QCOMPARE(gst_buffer_get_size(buffer), gsize(960 * 16 * 4));
            const std::vector<float> samples = floatSamples(buffer);
            // Indexes 16 and 17 are the first two channels of the second frame.
            QCOMPARE(samples[17], samples[16]);  // every channel carries the same test tone
            // The stamp is the due clock time less the receiver's base time. With the receiver
            // based at 100 s and the sender at 100.05 s, a buffer sent with PTS 0 is due at 100.05
            // s and stamped 0.05 s; adding 100 and taking off 100.05 leads back to 0.
            const GstClockTime pts = GST_BUFFER_PTS(buffer);
            // Back in sender terms, the due time is exactly a running time the sender was given.
            const GstClockTime due = pts + gst_element_get_base_time(receiving) - gst_element_get_base_time(sending);
            {
                QMutexLocker lock(&sent.mutex);
                QVERIFY2(sent.times.contains(due), qPrintable(QString::number(due)));
            }
            // The first chunk has no predecessor. From then on the steps must be exactly 20 ms,
            // with no rounding drift.
            if (GST_CLOCK_TIME_IS_VALID(previous))
                QCOMPARE(pts - previous, kChunkNs);
            previous = pts;
            // It reached the ON AIR side no later than its due time plus a generous budget.
            const GstClockTime now = gst_clock_get_time(clock) - gst_element_get_base_time(receiving);
            QVERIFY(now + 100 * GST_MSECOND > pts);
            gst_sample_unref(sample);
        }
        gst_object_unref(out);
        // Elements must reach NULL before their last reference goes. Stopping the sender also ends
        // the probe calls that use the record on this stack.
        gst_element_set_state(sending, GST_STATE_NULL);
        gst_element_set_state(receiving, GST_STATE_NULL);
        gst_object_unref(sending);
        gst_object_unref(receiving);
        gst_object_unref(clock);
    }

    // Sound that arrives while the receiving pipeline is paused is stamped with the running
    // time it is due at once the pipeline plays again (its base time moves by the pause), not
    // with the base time from before the pause.
    void soundSentWhilePausedIsStampedForThePlayAfter()
    {
        GstClock* clock = gst_system_clock_obtain();
        GstElement* receiving =
            gst_parse_launch("plovisaudiosrc channel=paused channels=2 ! appsink name=out sync=false", nullptr);
        QVERIFY(receiving);
        gst_pipeline_use_clock(GST_PIPELINE(receiving), clock);
        QVERIFY(gst_element_set_state(receiving, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
        // State changes can finish later, so this waits up to 5 seconds for the end of this one
        // before going on.
        gst_element_get_state(receiving, nullptr, nullptr, 5 * GST_SECOND);
        GstHarness* sender = Bridge::sender("paused", 2);
        QTest::qWait(50);
        QVERIFY(gst_element_set_state(receiving, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE);
        gst_element_get_state(receiving, nullptr, nullptr, 5 * GST_SECOND);
        QTest::qWait(50);  // the pause lasts: the base time moves on when it plays
        // The harness sender has a base time of 0, so the PTS it is given is itself the clock time
        // of playing. Two seconds ahead leaves the block still to come when the pipeline plays
        // again.
        const GstClockTime due = gst_clock_get_time(clock) + 2 * GST_SECOND;
        QCOMPARE(gst_harness_push(sender, floatBuffer(numbered(480, 2), due)), GST_FLOW_OK);
        QTest::qWait(100);  // the receiver's streaming thread has seen it
        QVERIFY(gst_element_set_state(receiving, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
        gst_element_get_state(receiving, nullptr, nullptr, 5 * GST_SECOND);

        GstElement* out = gst_bin_get_by_name(GST_BIN(receiving), "out");
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(out), 5 * GST_SECOND);
        QVERIFY(sample);
        // If the base time was 100 s and the pause lasted 0.15 s, it is now 100.15 s. A block due
        // at 103 s must then carry 2.85 s; the old base time would give 3 s.
        QCOMPARE(GST_BUFFER_PTS(gst_sample_get_buffer(sample)), due - gst_element_get_base_time(receiving));
        gst_sample_unref(sample);
        gst_object_unref(out);
        gst_harness_teardown(sender);
        gst_element_set_state(receiving, GST_STATE_NULL);
        gst_object_unref(receiving);
        gst_object_unref(clock);
    }

    void secondReceiverIsRefused()
    {
        GstElement* first = gst_parse_launch("plovisaudiosrc channel=busy ! fakesink", nullptr);
        GstElement* second = gst_parse_launch("plovisaudiosrc channel=busy ! fakesink", nullptr);
        // No preroll is the normal answer of a live source on the way to PAUSED. The channel is
        // claimed by this step already, so the second receiver fails here and not when it plays.
        QCOMPARE(gst_element_set_state(first, GST_STATE_PAUSED), GST_STATE_CHANGE_NO_PREROLL);
        QCOMPARE(gst_element_set_state(second, GST_STATE_PAUSED), GST_STATE_CHANGE_FAILURE);
        GstBus* bus = gst_element_get_bus(second);
        GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        QVERIFY(message);
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        QCOMPARE(QString::fromUtf8(error->message), QStringLiteral("PROGRAM audio channel already has a receiver"));
        // Domain and code are checked besides the text, so a program can recognise the busy
        // channel without comparing messages.
        QVERIFY(g_error_matches(error, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY));
        g_error_free(error);
        gst_message_unref(message);
        gst_object_unref(bus);
        // The refused receiver goes back to NULL to be started anew. Stopping the first one frees
        // the name, and the same second pipeline can then claim it.
        gst_element_set_state(second, GST_STATE_NULL);
        gst_element_set_state(first, GST_STATE_NULL);
        QCOMPARE(gst_element_set_state(second, GST_STATE_PAUSED), GST_STATE_CHANGE_NO_PREROLL);
        gst_element_set_state(second, GST_STATE_NULL);
        gst_object_unref(first);
        gst_object_unref(second);
    }

    void largeBlockLeavesInChunks()
    {
        Bridge bridge("chunks");
        GstHarness* sender = Bridge::sender("chunks", 16);
        const std::vector<float> input = numbered(2048, 16);
        QCOMPARE(gst_harness_push(sender, floatBuffer(input, GST_SECOND)), GST_FLOW_OK);
        // 2048 frames split into two full chunks and a rest of 128, stamped 1 s, 1.02 s and 1.04
        // s. The rest leaves without waiting to be filled up.
        const int expectedFrames[] = {960, 960, 128};
        std::vector<float> joined;
        for (int i = 0; i < 3; ++i) {
            GstBuffer* chunk = gst_harness_pull(bridge.receiver);
            // A frame of 16 float channels has 64 bytes, so the sizes are 61440, 61440 and 8192.
            QCOMPARE(gst_buffer_get_size(chunk), gsize(expectedFrames[i]) * 64);
            QCOMPARE(GST_BUFFER_PTS(chunk), GST_SECOND + GstClockTime(i) * kChunkNs);
            // Just the first chunk starts a new timeline; the two after it follow on without a
            // gap.
            QCOMPARE(GST_BUFFER_FLAG_IS_SET(chunk, GST_BUFFER_FLAG_DISCONT), i == 0);
            const std::vector<float> samples = floatSamples(chunk);
            joined.insert(joined.end(), samples.begin(), samples.end());
            gst_buffer_unref(chunk);
        }
        // Exact equality shows that cutting the block lost, repeated or changed no sample.
        QVERIFY(joined == input);
        gst_harness_teardown(sender);
    }

    void convertsChannelCounts_data()
    {
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("delivered");
        QTest::newRow("mono to stereo") << 1 << 2;
        QTest::newRow("mono to 16") << 1 << 16;
        QTest::newRow("16 to stereo") << 16 << 2;
        QTest::newRow("stereo to 16") << 2 << 16;
    }

    // Mono goes to the first two channels and leaves the others silent. Several channels are
    // copied by index: extra outputs stay silent, and going from 16 to stereo keeps the first two
    // channels without mixing in the rest.
    void convertsChannelCounts()
    {
        QFETCH(int, sent);
        QFETCH(int, delivered);
        const QByteArray name = QByteArray("convert-") + QByteArray::number(sent) + '-' + QByteArray::number(delivered);
        Bridge bridge(name, delivered);
        GstHarness* sender = Bridge::sender(name, sent);
        // Starting at 0.5 keeps every sent sample above zero, so none can be mistaken for a silent
        // channel.
        const std::vector<float> input = numbered(480, sent, 0.5f);
        gst_harness_push(sender, floatBuffer(input, 0));
        GstBuffer* chunk = gst_harness_pull(bridge.receiver);
        const std::vector<float> out = floatSamples(chunk);
        QCOMPARE(out.size(), std::size_t(480 * delivered));
        for (std::size_t f = 0; f < 480; ++f) {
            for (int c = 0; c < delivered; ++c) {
                float expected = 0.0f;
                if (sent == 1 && c < 2)
                    expected = input[f];
                else if (sent > 1 && c < sent)
                    expected = input[f * std::size_t(sent) + std::size_t(c)];
                // Samples are interleaved by frame. From 16 to 2 channels, frame 3 of channel 1 is
                // read at 3 * 16 + 1 = 49 and expected at 3 * 2 + 1 = 7.
                QCOMPARE(out[f * std::size_t(delivered) + std::size_t(c)], expected);
            }
        }
        gst_buffer_unref(chunk);
        gst_harness_teardown(sender);
    }

    // A sender's flush, new stream or new segment empties the channel; the receiver flushes
    // downstream and opens a new segment before the next chunk, which carries DISCONT.
    void senderTimelineChangeRestartsReceiver_data()
    {
        QTest::addColumn<int>("eventType");
        QTest::newRow("FLUSH_START") << int(GST_EVENT_FLUSH_START);
        QTest::newRow("STREAM_START") << int(GST_EVENT_STREAM_START);
        QTest::newRow("SEGMENT") << int(GST_EVENT_SEGMENT);
    }

    void senderTimelineChangeRestartsReceiver()
    {
        QFETCH(int, eventType);
        const QByteArray name = QByteArray("epoch-") + QByteArray::number(eventType);
        Bridge bridge(name, 2);
        GstHarness* sender = Bridge::sender(name, 2);
        // The first block gets the receiver going. Its opening events are then drained, so the
        // list checked below holds just those of the restart.
        gst_harness_push(sender, floatBuffer(numbered(480, 2), 0));
        gst_buffer_unref(gst_harness_pull(bridge.receiver));
        while (GstEvent* event = gst_harness_try_pull_event(bridge.receiver))
            gst_event_unref(event);

        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        // After a flush or a new stream the sender needs a new segment before it may push data, so
        // each of these cases ends with one.
        if (eventType == GST_EVENT_FLUSH_START) {
            gst_harness_push_event(sender, gst_event_new_flush_start());
            gst_harness_push_event(sender, gst_event_new_flush_stop(TRUE));
            gst_harness_push_event(sender, gst_event_new_segment(&segment));
        } else if (eventType == GST_EVENT_STREAM_START) {
            gst_harness_push_event(sender, gst_event_new_stream_start("next"));
            gst_harness_push_event(sender, gst_event_new_segment(&segment));
        } else {
            gst_harness_push_event(sender, gst_event_new_segment(&segment));
        }
        gst_harness_push(sender, floatBuffer(numbered(480, 2), GST_SECOND));
        GstBuffer* chunk = gst_harness_pull(bridge.receiver);
        QVERIFY(GST_BUFFER_FLAG_IS_SET(chunk, GST_BUFFER_FLAG_DISCONT));
        QCOMPARE(GST_BUFFER_PTS(chunk), GST_SECOND);
        gst_buffer_unref(chunk);
        QList<GstEventType> events;
        GstClockTime segmentPosition = GST_CLOCK_TIME_NONE;
        // The events travel ahead of the chunk, so they are already queued once it has been pulled
        // and no waiting is needed.
        while (GstEvent* event = gst_harness_try_pull_event(bridge.receiver)) {
            events.append(GST_EVENT_TYPE(event));
            if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
                const GstSegment* received = nullptr;
                gst_event_parse_segment(event, &received);
                // The parsed segment belongs to the event, so its position is copied before the
                // event is released.
                segmentPosition = received->position;
            }
            gst_event_unref(event);
        }
        // The exact list also shows that a flush followed by a segment causes one restart, not
        // two.
        QCOMPARE(events, (QList<GstEventType>{GST_EVENT_FLUSH_START, GST_EVENT_FLUSH_STOP, GST_EVENT_SEGMENT}));
        // The new segment takes its position from the first chunk after the restart.
        QCOMPARE(segmentPosition, GST_SECOND);
        gst_harness_teardown(sender);
    }

    void overflowClearsTheWholeBacklog()
    {
        Bridge bridge("overflow", 16);
        GstHarness* sender = Bridge::sender("overflow", 16);
        gst_harness_push(sender, floatBuffer(numbered(960, 16), 0));
        gst_buffer_unref(gst_harness_pull(bridge.receiver));  // the receiver runs
        // Hold its streaming thread in the next push so the channel fills up behind it.
        GstPad* srcpad = gst_element_get_static_pad(bridge.source(), "src");
        // With no callback the probe holds the pad at its next buffer until it is removed.
        const gulong block = gst_pad_add_probe(
            srcpad, GstPadProbeType(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER), nullptr, nullptr, nullptr);
        // This one block is a whole chunk. The streaming thread takes it out and gets stuck with
        // it, and the wait gives it time to do so, so the backlog counted below starts empty.
        gst_harness_push(sender, floatBuffer(numbered(960, 16), kChunkNs));
        QTest::qWait(100);
        GstClockTime pts = 2 * kChunkNs;
        // 375 frames of 64 bytes are 24000 bytes, and each block moves the PTS on by exactly
        // 7812500 ns.
        for (int i = 0; i < 25; ++i) {  // 25 x 24000 = 600000 bytes queued
            gst_harness_push(sender, floatBuffer(numbered(375, 16), pts));
            pts += 375 * GST_SECOND / 48000;
        }
        // The limit of 614400 bytes is 200 ms of 16 channels. With 600000 queued this block would
        // bring the sum to 630720, which clears the queue before the block goes in.
        const std::vector<float> last = numbered(480, 16, 0.25f);  // 30720 bytes: over 614400
        gst_harness_push(sender, floatBuffer(last, pts));
        gst_pad_remove_probe(srcpad, block);
        gst_object_unref(srcpad);

        GstBuffer* held = gst_harness_pull(bridge.receiver);
        // The held chunk had left the channel already, so the clearing does not touch it.
        QCOMPARE(GST_BUFFER_PTS(held), kChunkNs);
        gst_buffer_unref(held);
        GstBuffer* next = gst_harness_pull(bridge.receiver);
        // The PTS is 40 ms plus 25 times 7.8125 ms, or 235.3125 ms.
        QCOMPARE(GST_BUFFER_PTS(next), pts);  // the backlog is gone, the new block alone is left
        QVERIFY(GST_BUFFER_FLAG_IS_SET(next, GST_BUFFER_FLAG_DISCONT));
        QVERIFY(floatSamples(next) == last);
        gst_buffer_unref(next);
        QVERIFY(!gst_harness_try_pull(bridge.receiver));
        gst_harness_teardown(sender);
    }

    void singleBlockAboveLimitIsAccepted()
    {
        // 10 ms of buffer time are 480 frames, half of the block pushed below. The block still
        // passes whole, as the limit must not shut out a block that meets an empty channel.
        Bridge bridge("big-block", 16, "buffer-time=10000000");  // 30720 bytes at 16 channels
        GstHarness* sender = Bridge::sender("big-block", 16);
        gst_harness_push(sender, floatBuffer(numbered(960, 16), 0));
        GstBuffer* chunk = gst_harness_pull(bridge.receiver);
        QCOMPARE(gst_buffer_get_size(chunk), gsize(61440));
        gst_buffer_unref(chunk);
        gst_harness_teardown(sender);
    }

    void latencyAnswerAddsSenderLatency_data()
    {
        QTest::addColumn<quint64>("senderLatency");
        QTest::addColumn<quint64>("minimum");
        QTest::addColumn<quint64>("maximum");
        // The receiver's own range is 10 to 200 ms, and the sender's latency is added to both
        // ends: 5 ms gives 15 to 205.
        QTest::newRow("no sender latency") << quint64(0) << quint64(10 * GST_MSECOND) << quint64(200 * GST_MSECOND);
        QTest::newRow("5 ms sender latency") << quint64(5 * GST_MSECOND) << quint64(15 * GST_MSECOND)
                                             << quint64(205 * GST_MSECOND);
    }

    void latencyAnswerAddsSenderLatency()
    {
        QFETCH(quint64, senderLatency);
        QFETCH(quint64, minimum);
        QFETCH(quint64, maximum);
        const QByteArray name = QByteArray("latency-") + QByteArray::number(senderLatency);
        Bridge bridge(name, 2);
        GstHarness* sender = Bridge::sender(name, 2);
        // The latency event tells the sink what its pipeline has settled on. The zero row sends
        // none and so covers a sender that was never told.
        if (senderLatency)
            gst_element_send_event(sinkOf(sender), gst_event_new_latency(senderLatency));
        GstQuery* query = gst_query_new_latency();
        GstPad* srcpad = gst_element_get_static_pad(bridge.source(), "src");
        QVERIFY(gst_pad_query(srcpad, query));
        gboolean live = FALSE;
        GstClockTime min = 0;
        GstClockTime max = 0;
        gst_query_parse_latency(query, &live, &min, &max);
        QVERIFY(live);
        QCOMPARE(quint64(min), minimum);
        QCOMPARE(quint64(max), maximum);
        gst_query_unref(query);
        gst_object_unref(srcpad);
        gst_harness_teardown(sender);
    }

    void badBuffersPostTheFormatError_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("timestamped");
        // A frame has 64 bytes: 1001 bytes are 15 frames and 41 bytes over. The other row has 100
        // whole frames, so the absent PTS alone is at fault there.
        QTest::newRow("not whole frames") << 1001 << true;
        QTest::newRow("no PTS") << 6400 << false;
    }

    void badBuffersPostTheFormatError()
    {
        QFETCH(int, bytes);
        QFETCH(bool, timestamped);
        const QByteArray name = QByteArray("bad-") + QByteArray::number(bytes);
        Bridge bridge(name, 16);
        GstHarness* sender = Bridge::sender(name, 16);
        // The sender's harness gets a bus of its own here, to be kept apart from the receiver's.
        // It is detached from the sink before the last reference goes.
        GstBus* bus = gst_bus_new();
        gst_element_set_bus(sinkOf(sender), bus);
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(bytes), nullptr);
        gst_buffer_memset(buffer, 0, 0, gsize(bytes));
        GST_BUFFER_PTS(buffer) = timestamped ? 0 : GST_CLOCK_TIME_NONE;
        // The push returns after the sink has handled the buffer, so the error is already on the
        // bus and needs no wait.
        QCOMPARE(gst_harness_push(sender, buffer), GST_FLOW_ERROR);
        QCOMPARE(errorText(bus), QStringLiteral("PROGRAM audio requires timestamped 48 kHz stereo float PCM"));
        gst_element_set_bus(sinkOf(sender), nullptr);
        gst_object_unref(bus);
        gst_harness_teardown(sender);
    }

    // The sender stamps each block with base time + running time: a base time of none, or one
    // so large that the sum would not fit, is an invalid playback timestamp.
    void invalidPlaybackTimestampIsAnError_data()
    {
        QTest::addColumn<quint64>("baseTime");
        QTest::newRow("base time none") << quint64(GST_CLOCK_TIME_NONE);
        // The base time is 1 ms below the largest value, so adding the block's running time of 1 s
        // would wrap round to a small, plausible time.
        QTest::newRow("sum would overflow") << quint64(G_MAXUINT64 - GST_MSECOND);
    }

    void invalidPlaybackTimestampIsAnError()
    {
        QFETCH(quint64, baseTime);
        Bridge bridge("bad-timestamp", 2);
        GstHarness* sender = Bridge::sender("bad-timestamp", 2);
        GstBus* bus = gst_bus_new();
        gst_element_set_bus(sinkOf(sender), bus);
        setBaseTime(sinkOf(sender), GstClockTime(baseTime));
        QCOMPARE(gst_harness_push(sender, floatBuffer(numbered(480, 2), GST_SECOND)), GST_FLOW_ERROR);
        QCOMPARE(errorText(bus), QStringLiteral("PROGRAM audio has an invalid playback timestamp"));
        // A refused block must not reach the receiver either.
        QVERIFY(!gst_harness_try_pull(bridge.receiver));
        gst_element_set_bus(sinkOf(sender), nullptr);
        gst_object_unref(bus);
        gst_harness_teardown(sender);
    }

    void receiverWithoutTimelineIsAnError()
    {
        Bridge bridge("no-timeline", 2);
        setBaseTime(bridge.source(), GST_CLOCK_TIME_NONE);
        GstHarness* sender = Bridge::sender("no-timeline", 2);
        // The sender's side is in order, so its push succeeds. The fault appears later on the
        // receiver's streaming thread, which is why the error is awaited on the receiver's bus.
        QCOMPARE(gst_harness_push(sender, floatBuffer(numbered(480, 2), GST_SECOND)), GST_FLOW_OK);
        GstMessage* message = gst_bus_timed_pop_filtered(bridge.receiverBus, 20 * GST_SECOND, GST_MESSAGE_ERROR);
        QVERIFY(message);
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        QCOMPARE(QString::fromUtf8(error->message), QStringLiteral("PROGRAM audio output has no valid timeline"));
        // The error must come from the source element itself.
        QCOMPARE(GST_MESSAGE_SRC(message), GST_OBJECT(bridge.source()));
        g_error_free(error);
        gst_message_unref(message);
        gst_harness_teardown(sender);
    }

    // The end of the sender's stream is not a reset: what it queued is still played out.
    void endOfStreamKeepsQueuedBlocks()
    {
        Bridge bridge("eos", 2);
        GstHarness* sender = Bridge::sender("eos", 2);
        const std::vector<float> first = numbered(480, 2, 0.25f);
        const std::vector<float> second = numbered(480, 2, 0.5f);
        QCOMPARE(gst_harness_push(sender, floatBuffer(first, GST_SECOND)), GST_FLOW_OK);
        QCOMPARE(gst_harness_push(sender, floatBuffer(second, GST_SECOND + kChunkNs)), GST_FLOW_OK);
        // Sent while blocks may still be queued. Unlike a flush, a new stream or a new segment, it
        // must not empty the channel.
        QVERIFY(gst_harness_push_event(sender, gst_event_new_eos()));
        GstBuffer* chunk = gst_harness_pull(bridge.receiver);
        QVERIFY(chunk);
        // The bases 0.25 and 0.5 show that the blocks come out whole and in the order they were
        // sent.
        QVERIFY(floatSamples(chunk) == first);
        gst_buffer_unref(chunk);
        chunk = gst_harness_pull(bridge.receiver);
        QVERIFY(chunk);
        QVERIFY(floatSamples(chunk) == second);
        gst_buffer_unref(chunk);
        gst_harness_teardown(sender);
    }

    void sendersWithoutReceiverOrSupersededDrop()
    {
        GstHarness* alone = Bridge::sender("lonely", 2);
        // Nobody listens, yet the push reports success, so a missing receiver does not stop the
        // sending pipeline.
        QCOMPARE(gst_harness_push(alone, floatBuffer(numbered(480, 2), 0)), GST_FLOW_OK);
        gst_harness_teardown(alone);

        Bridge bridge("two-senders", 2);
        GstHarness* earlier = Bridge::sender("two-senders", 2);
        // Starting a second sender on the name takes the channel over from the first, whose blocks
        // are then dropped without an error.
        GstHarness* later = Bridge::sender("two-senders", 2);
        QCOMPARE(gst_harness_push(earlier, floatBuffer(numbered(480, 2, 0.75f), 0)), GST_FLOW_OK);  // dropped
        gst_harness_teardown(earlier);  // its stop leaves the channel alone
        const std::vector<float> kept = numbered(480, 2, 0.125f);
        QCOMPARE(gst_harness_push(later, floatBuffer(kept, GST_SECOND)), GST_FLOW_OK);
        // The first chunk to come out must be the later sender's: its samples start at 0.125,
        // those of the dropped block at 0.75.
        GstBuffer* chunk = gst_harness_pull(bridge.receiver);
        QVERIFY(floatSamples(chunk) == kept);
        gst_buffer_unref(chunk);
        gst_harness_teardown(later);
    }

    void detachedSinkStaysSilent()
    {
        Bridge bridge("detached", 2);
        GstHarness* sender = Bridge::sender("detached", 2);
        GstElement* sink = sinkOf(sender);
        detachAudioBridgeSink(sink);
        detachAudioBridgeSink(nullptr);
        detachAudioBridgeSink(bridge.source());  // not a sink: ignored
        // Detaching makes the sink refuse data as flushing instead of dropping it with success.
        QCOMPARE(gst_harness_push(sender, floatBuffer(numbered(480, 2), 0)), GST_FLOW_FLUSHING);
        gst_element_set_state(sink, GST_STATE_NULL);
        // Neither a full restart nor the flush and new segment after it may attach the sink again.
        // The restart itself must still work.
        QVERIFY(gst_element_set_state(sink, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        gst_harness_push_event(sender, gst_event_new_flush_start());
        gst_harness_push_event(sender, gst_event_new_flush_stop(TRUE));
        gst_harness_push_event(sender, gst_event_new_segment(&segment));
        QCOMPARE(gst_harness_push(sender, floatBuffer(numbered(480, 2), 0)), GST_FLOW_FLUSHING);
        // Neither of the two refused blocks has come through to the receiver.
        QVERIFY(!gst_harness_try_pull(bridge.receiver));
        gst_harness_teardown(sender);
    }

    void blocksDueBeforeReceiverStartAreDropped()
    {
        Bridge bridge("late-start", 2);
        // Both elements are outside a pipeline, so the base times are set by hand: the sender
        // stays at 0 and the receiver begins at 1 s. The first block, due at 0, lies before that.
        gst_element_set_base_time(bridge.source(), GST_SECOND);
        GstHarness* sender = Bridge::sender("late-start", 2);
        gst_harness_push(sender, floatBuffer(numbered(480, 2), 0));  // due before the receiver began
        const std::vector<float> kept = numbered(480, 2, 0.5f);
        gst_harness_push(sender, floatBuffer(kept, 2 * GST_SECOND));
        GstBuffer* chunk = gst_harness_pull(bridge.receiver);
        // Due at clock time 2 s, less the receiver's base time of 1 s.
        QCOMPARE(GST_BUFFER_PTS(chunk), GST_SECOND);  // running time of the receiver
        QVERIFY(GST_BUFFER_FLAG_IS_SET(chunk, GST_BUFFER_FLAG_DISCONT));
        QVERIFY(floatSamples(chunk) == kept);
        gst_buffer_unref(chunk);
        gst_harness_teardown(sender);
    }

    void channelNameFixedWhileStarted()
    {
        Bridge bridge("fixed-name", 2);
        GstElement* source = bridge.source();
        // The source is running and holds its channel, so the new name must be ignored and the old
        // one read back.
        g_object_set(source, "channel", "other", nullptr);
        gchar* name = nullptr;
        g_object_get(source, "channel", &name, nullptr);
        QCOMPARE(QByteArray(name), QByteArray("fixed-name"));
        g_free(name);
        GstElement* idle = gst_element_factory_make("plovisaudiosrc", nullptr);
        // An element that has not been started takes the change, and a null name stands for the
        // default channel.
        g_object_set(idle, "channel", nullptr, nullptr);
        g_object_get(idle, "channel", &name, nullptr);
        QCOMPARE(QByteArray(name), QByteArray("default"));
        g_free(name);
        gst_object_unref(idle);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAudioBridge)
#include "tst_audiobridge.moc"
