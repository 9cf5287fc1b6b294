// The PFL tap on a real PFL section: slot cutting and stamps, the rules that write nothing, the
// full ring, the generation on events, and the probe on a running pad.

#include "edit/player/editpflprobe.h"

#include "libs/pfl-ring/editpflfeed.h"
#include "libs/pfl-ring/pflsharedblock.h"
#include "support/mediagenerator.h"
#include "support/testmain.h"

#include <QObject>
#include <QTest>

#include <QList>

using namespace plovis;

namespace {

// Calls the probe function directly with hand-made probe infos and reads the outcome from the
// shared block: slots, producer index, overrun count and generation. The pipeline made in init()
// is never started; it only lends the probe a clock and a base time. sendBuffer() and sendEvent()
// play the part of the pad and use up what they are given. Only the last test installs the probe
// on a real pad and lets data flow through it.
constexpr GstClockTime kBaseTime = 5 * GST_SECOND;

// Interleaved stereo frames whose left sample is the frame number.
GstBuffer* stereoBuffer(std::size_t bytes, GstClockTime pts = 0)
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    auto* samples = reinterpret_cast<float*>(map.data);
    // Samples 0 and 1 belong to frame 0, samples 2 and 3 to frame 1, and so on; the right channel
    // is a constant -1. The division drops a remainder: 1001 bytes fill 250 samples and leave the
    // last byte unset.
    for (std::size_t i = 0; i < bytes / sizeof(float); ++i)
        samples[i] = (i % 2 == 0) ? float(i / 2) : -1.0f;
    gst_buffer_unmap(buffer, &map);
    GST_BUFFER_PTS(buffer) = pts;
    return buffer;
}

// Takes a length in whole frames, so the byte count is a multiple of the frame size; tests that
// need a broken size call stereoBuffer() themselves.
GstBuffer* framesBuffer(int frames, GstClockTime pts = 0)
{
    return stereoBuffer(std::size_t(frames) * kPflBytesPerFrame, pts);
}

} // namespace

class EditPflProbeTest : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<EditPflFeed> feed_;
    GstElement* pipeline_ = nullptr;
    EditPflProbeContext* context_ = nullptr;

    PflSharedBlock& block() { return *feed_->block(); }

    // Takes over the caller's reference. The pad argument is null, so the probe has to work from
    // the info and the context alone, and it must answer OK because a tap may not hold back the
    // audio.
    void sendBuffer(GstBuffer* buffer)
    {
        GstPadProbeInfo info{};
        info.type = GST_PAD_PROBE_TYPE_BUFFER;
        info.data = buffer;
        QCOMPARE(editPflAudioProbe(nullptr, &info, context_), GST_PAD_PROBE_OK);
        gst_buffer_unref(buffer);
    }

    void sendEvent(GstEvent* event)
    {
        GstPadProbeInfo info{};
        // GStreamer reports flush events under a probe type of their own, which the downstream
        // event type does not include, so the info has to be labelled as a real pad would label
        // it.
        const bool flush = GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_START || GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP;
        info.type = flush ? GST_PAD_PROBE_TYPE_EVENT_FLUSH : GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM;
        info.data = event;
        QCOMPARE(editPflAudioProbe(nullptr, &info, context_), GST_PAD_PROBE_OK);
        gst_event_unref(event);
    }

    // Sends a time segment starting at 0 with the given rate. The event also bumps the generation,
    // so read a "before" value after this call, not ahead of it.
    void sendSegment(double rate)
    {
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        segment.rate = rate;
        sendEvent(gst_event_new_segment(&segment));
    }

private slots:
    void initTestCase() { test::ensureGStreamer(); }

    // Runs before every data row too, so each row starts with a new feed. The tests rely on this
    // when they compare the indexes with absolute numbers.
    void init()
    {
        feed_ = std::make_shared<EditPflFeed>();
        QVERIFY(feed_->isOpen());
        // Both flags must be 1 for the probe to write; the rows "listen off" and "feed inactive"
        // each clear one.
        pflStore(block().listen, 1u);
        pflStore(block().feedActive, 1u);
        // A pipeline that is not running still answers with its clock and base time.
        pipeline_ = gst_pipeline_new("pfl-probe-test");
        GstClock* clock = gst_system_clock_obtain();
        gst_element_set_clock(pipeline_, clock);
        // The pipeline holds its own reference to the clock by now, so the one obtained here is
        // given back.
        gst_object_unref(clock);
        gst_element_set_base_time(pipeline_, kBaseTime);
        context_ = new EditPflProbeContext;
        context_->feed = feed_;
        context_->element = pipeline_;
        // Stands in for the segment event a stream would send first: rate 1 from 0, so a buffer's
        // timestamp equals its running time.
        gst_segment_init(&context_->segment, GST_FORMAT_TIME);
    }

    void cleanup()
    {
        // The context goes first because it refers to both the pipeline and the feed released
        // after it.
        delete context_;
        context_ = nullptr;
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
        feed_.reset();
    }

    void aBufferIsCutIntoTenMillisecondSlots_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QList<int>>("slotFrames");
        // A slot holds 480 frames, 10 ms at 48 kHz: 1024 = 480 + 480 + 64, so the last slot is a
        // short one.
        QTest::newRow("1024 frames") << 1024 << QList<int>{480, 480, 64};
        QTest::newRow("one slot exactly") << 480 << QList<int>{480};
        // An exact multiple must not leave an empty third slot behind.
        QTest::newRow("two slots exactly") << 960 << QList<int>{480, 480};
        QTest::newRow("one frame") << 1 << QList<int>{1};
    }

    void aBufferIsCutIntoTenMillisecondSlots()
    {
        QFETCH(int, frames);
        QFETCH(QList<int>, slotFrames);
        const std::uint32_t generation = pflLoad(block().generation);
        const std::int64_t before = monotonicNanoseconds();
        // Running time 2 s: due 2 s after the base time on the pipeline clock.
        sendBuffer(framesBuffer(frames, 2 * GST_SECOND));
        const std::int64_t after = monotonicNanoseconds();
        // The producer index counts slots, not buffers: one buffer of 1024 frames moves it from 0
        // to 3.
        QCOMPARE(pflLoad(block().producerIndex), std::uint32_t(slotFrames.size()));
        GstClock* clock = gst_system_clock_obtain();
        const auto clockNow = std::int64_t(gst_clock_get_time(clock));
        gst_object_unref(clock);
        const std::int64_t firstDue = block().ringSlots[0].timeNs;
        // The system clock and the monotonic clock advance together: the stamp lies where
        // running time 2 s falls, give or take the time the call took.
        const std::int64_t expected = std::int64_t(kBaseTime) + 2 * std::int64_t(GST_SECOND) - clockNow;
        // clockNow is read after the call, which makes the expected value slightly too small; the
        // 50 ms on either side absorb that and scheduling delays.
        QVERIFY(firstDue >= before + expected - (after - before) - 50000000);
        QVERIFY(firstDue <= after + expected + 50000000);
        int offset = 0;
        for (qsizetype i = 0; i < slotFrames.size(); ++i) {
            const PflSlot& slot = block().ringSlots[i];
            QCOMPARE(int(slot.frameCount), slotFrames[i]);
            QCOMPARE(slot.generation, generation);
            // Stamps within one buffer are exactly 10 ms apart: 0, 10 and 20 ms after the first
            // for 1024 frames.
            QCOMPARE(slot.timeNs - firstDue, std::int64_t(i) * 10000000);
            QCOMPARE(slot.samples[0], float(offset));
            // Samples are interleaved, so the left sample of frame n is at 2 * n. The third slot
            // of 1024 frames starts with 960 and ends at index 126 with 1023.
            QCOMPARE(slot.samples[2 * (slotFrames[i] - 1)], float(offset + slotFrames[i] - 1));
            offset += slotFrames[i];
        }
        QCOMPARE(pflLoad(block().overrunCount), 0u);
    }

    void nothingIsWrittenOutsideTheRules_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<qsizetype>("bytes");
        QTest::newRow("listen off") << "listen" << qsizetype(1024 * 8);
        QTest::newRow("feed inactive") << "feed" << qsizetype(1024 * 8);
        QTest::newRow("scan at 4x") << "rate 4" << qsizetype(1024 * 8);
        QTest::newRow("slow motion") << "rate 0.5" << qsizetype(1024 * 8);
        QTest::newRow("reverse") << "rate -1" << qsizetype(1024 * 8);
        // One second is 48000 frames of 8 bytes, 384000 bytes; this is a single frame more.
        QTest::newRow("over one second") << "" << qsizetype(384008);
        // 1001 bytes are 125 frames and one byte over.
        QTest::newRow("not whole frames") << "" << qsizetype(1001);
        QTest::newRow("empty") << "" << qsizetype(0);
        QTest::newRow("no timestamp") << "no pts" << qsizetype(1024 * 8);
        QTest::newRow("before the segment") << "early" << qsizetype(1024 * 8);
        QTest::newRow("no clock") << "no clock" << qsizetype(1024 * 8);
    }

    void nothingIsWrittenOutsideTheRules()
    {
        QFETCH(QString, change);
        QFETCH(qsizetype, bytes);
        GstClockTime pts = GST_SECOND;
        if (change == QLatin1String("listen"))
            pflStore(block().listen, 0u);
        else if (change == QLatin1String("feed"))
            pflStore(block().feedActive, 0u);
        else if (change.startsWith(QLatin1String("rate ")))
            sendSegment(change.mid(5).toDouble());
        else if (change == QLatin1String("no pts"))
            pts = GST_CLOCK_TIME_NONE;
        else if (change == QLatin1String("no clock"))
            gst_element_set_clock(pipeline_, nullptr);
        else if (change == QLatin1String("early")) {
            GstSegment segment;
            gst_segment_init(&segment, GST_FORMAT_TIME);
            // The buffer's timestamp of 1 s lies before this start, so it has no running time and
            // no due time can be worked out.
            segment.start = 10 * GST_SECOND;
            sendEvent(gst_event_new_segment(&segment));
        }
        sendBuffer(stereoBuffer(std::size_t(bytes), pts));
        QCOMPARE(pflLoad(block().producerIndex), 0u);
        // A buffer the rules refuse is not an overrun; that count is kept for a full ring.
        QCOMPARE(pflLoad(block().overrunCount), 0u);
        // The same buffer at normal speed, listened to and fed, is written.
        pflStore(block().listen, 1u);
        // Whatever the row changed is put back, so the three slots at the end show that the
        // change, and not a broken fixture, kept the index at 0.
        pflStore(block().feedActive, 1u);
        gst_element_set_clock(pipeline_, gst_system_clock_obtain());
        sendSegment(1.0);
        sendBuffer(framesBuffer(1024, GST_SECOND));
        QCOMPARE(pflLoad(block().producerIndex), 3u);
    }

    void aFullRingCountsOneOverrunAndDropsTheRest_data()
    {
        QTest::addColumn<int>("freeSlots");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("overruns");
        QTest::newRow("64 unread slots") << 0 << 0 << 1;
        QTest::newRow("one free slot") << 1 << 1 << 1;
        QTest::newRow("two free slots") << 2 << 2 << 1;
        QTest::newRow("room for all") << 3 << 3 << 0;
    }

    void aFullRingCountsOneOverrunAndDropsTheRest()
    {
        QFETCH(int, freeSlots);
        QFETCH(int, written);
        QFETCH(int, overruns);
        // Each buffer fills exactly one slot and nobody reads, so 64 of them fill the ring.
        for (int i = 0; i < 64; ++i)
            sendBuffer(framesBuffer(480, GST_SECOND));
        QCOMPARE(pflLoad(block().producerIndex), 64u);
        // Moving the consumer index to n marks n slots as read and therefore free.
        pflStore(block().consumerIndex, std::uint32_t(freeSlots));
        sendBuffer(framesBuffer(1024, GST_SECOND));
        // The buffer needs three slots. With one free, the index goes to 65 and the other two are
        // dropped, yet the overrun count rises by one, not two. The index runs on past 64 rather
        // than wrapping.
        QCOMPARE(pflLoad(block().producerIndex), std::uint32_t(64 + written));
        QCOMPARE(pflLoad(block().overrunCount), std::uint32_t(overruns));
    }

    void eventsBumpTheGeneration_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("bumps");
        QTest::newRow("segment") << int(GST_EVENT_SEGMENT) << 1;
        QTest::newRow("flush start") << int(GST_EVENT_FLUSH_START) << 1;
        QTest::newRow("end of stream") << int(GST_EVENT_EOS) << 1;
        // The flush start has already bumped the generation, so its matching stop adds nothing.
        QTest::newRow("flush stop") << int(GST_EVENT_FLUSH_STOP) << 0;
        QTest::newRow("gap") << int(GST_EVENT_GAP) << 0;
        QTest::newRow("stream start") << int(GST_EVENT_STREAM_START) << 0;
    }

    void eventsBumpTheGeneration()
    {
        QFETCH(int, event);
        QFETCH(int, bumps);
        const std::uint32_t before = pflLoad(block().generation);
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        switch (GstEventType(event)) {
        case GST_EVENT_SEGMENT: sendEvent(gst_event_new_segment(&segment)); break;
        case GST_EVENT_FLUSH_START: sendEvent(gst_event_new_flush_start()); break;
        case GST_EVENT_EOS: sendEvent(gst_event_new_eos()); break;
        case GST_EVENT_FLUSH_STOP: sendEvent(gst_event_new_flush_stop(TRUE)); break;
        case GST_EVENT_GAP: sendEvent(gst_event_new_gap(0, GST_SECOND)); break;
        // Stream start is handled by the default branch; a row with another event type needs a
        // case of its own or it would send this one.
        default: sendEvent(gst_event_new_stream_start("pfl")); break;
        }
        QCOMPARE(pflLoad(block().generation), before + std::uint32_t(bumps));
        // Slots written afterwards carry the new generation.
        sendBuffer(framesBuffer(480, GST_SECOND));
        // The ring was empty, so the buffer just sent landed in slot 0.
        QCOMPARE(block().ringSlots[0].generation, before + std::uint32_t(bumps));
    }

    void aSegmentInBytesBumpsButKeepsTheTimeSegment()
    {
        GstSegment bytes;
        gst_segment_init(&bytes, GST_FORMAT_BYTES);
        // The rate of 2 is a marker: a fresh segment has rate 1, so finding 2 at the end proves
        // the byte segment was not copied over the stored one.
        sendSegment(2.0);
        const std::uint32_t before = pflLoad(block().generation);
        sendEvent(gst_event_new_segment(&bytes));
        QCOMPARE(pflLoad(block().generation), before + 1);
        QCOMPARE(context_->segment.format, GST_FORMAT_TIME);
        QCOMPARE(context_->segment.rate, 2.0);
    }

    void theProbeOnARunningPadWritesEveryBufferAndLetsGo()
    {
        GstElement* pipeline = gst_parse_launch(
            "audiotestsrc num-buffers=3 samplesperbuffer=1024 ! audio/x-raw,format=F32LE,rate=48000,channels=2"
            " ! volume name=v ! fakesink name=out sync=false",
            nullptr);
        QVERIFY(pipeline);
        GstElement* volume = gst_bin_get_by_name(GST_BIN(pipeline), "v");
        GstPad* pad = gst_element_get_static_pad(volume, "src");
        // Taken as a baseline because the fixture's own context already shares the feed.
        const long uses = feed_.use_count();
        const gulong probe = addEditPflProbe(pad, feed_, pipeline);
        QVERIFY(probe != 0);
        QCOMPARE(feed_.use_count(), uses + 1);
        const std::uint32_t before = pflLoad(block().generation);
        QString error;
        QVERIFY2(test::runPipelineToEnd(pipeline, &error), qPrintable(error));
        // The first buffer prerolls the sink before the pipeline has a clock: it has no due time
        // and is left out; the other two give three slots each.
        QCOMPARE(pflLoad(block().producerIndex), 6u);
        // At least the stream's segment and its end.
        QVERIFY(pflLoad(block().generation) >= before + 2);
        // Removing the probe destroys its context, which must give back its share of the feed
        // before the count is compared.
        gst_pad_remove_probe(pad, probe);
        QCOMPARE(feed_.use_count(), uses);  // the context went with the probe
        // Without a pad or a feed nothing is installed and the id is 0, which GStreamer does not
        // use for a real probe.
        QCOMPARE(addEditPflProbe(nullptr, feed_, pipeline), gulong(0));
        QCOMPARE(addEditPflProbe(pad, nullptr, pipeline), gulong(0));
        // The pad and the element were handed out with references of their own, so they are
        // released separately from the pipeline.
        gst_object_unref(pad);
        gst_object_unref(volume);
        gst_object_unref(pipeline);
    }
};


PLOVIS_TEST_GUILESS_MAIN(EditPflProbeTest)
#include "tst_editpflprobe.moc"
