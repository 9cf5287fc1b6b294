// Buffers gathered into lists before a queue: what leaves the queue is what entered it, in the
// same order with the events between, in fewer hops; a flush drops what was gathered.

#include "media/bufferlistbatching.h"

#include "support/testmain.h"

#include <QStringList>
#include <QtTest>

#include <gst/app/gstappsink.h>

#include <mutex>

namespace {

// Used both as the distance between timestamps and as the duration, so buffer n covers n * 10 ms
// up to (n + 1) * 10 ms without gaps, and ten buffers fill a span of 100 ms.
constexpr GstClockTime kStep = 10 * GST_MSECOND;

// A queue into an app sink, fed from a pad of the test's own (this thread streams).
struct Line
{
    GstElement* pipeline = nullptr;
    GstPad* feeder = nullptr;
    // Guards seen and listsSeen: the probe runs on the queue's streaming thread, or on the pushing
    // thread for a flush, while the test thread reads the results.
    std::mutex mutex;
    QStringList seen;  // at the sink: "b<n>" a buffer, an event's name
    int listsSeen = 0;

    explicit Line(GstClockTime span)
    {
        pipeline = gst_parse_launch("queue name=q ! appsink name=sink sync=false", nullptr);
        GstElement* queue = gst_bin_get_by_name(GST_BIN(pipeline), "q");
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        GstPad* queueSink = gst_element_get_static_pad(queue, "sink");
        feeder = gst_pad_new("feeder", GST_PAD_SRC);
        // The feeder belongs to no element, so no state change activates it; on an inactive pad
        // every push would be refused as flushing.
        gst_pad_set_active(feeder, TRUE);
        gst_pad_link(feeder, queueSink);
        // The gathering happens on the queue's input, the recording on the sink's input behind it,
        // so listsSeen counts what really passed through the queue.
        plovis::batchBuffersIntoLists(queueSink, span);
        GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
        // Flush events need their own flag, since the downstream event flag does not include them.
        gst_pad_add_probe(sinkPad,
                          GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST
                                          | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                          record, this, nullptr);
        gst_object_unref(sinkPad);
        gst_object_unref(queueSink);
        gst_object_unref(sink);
        gst_object_unref(queue);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        // Nobody pulls samples here, so the sink keeps at most one buffer and drops older ones;
        // the probe has recorded them before that.
        gst_app_sink_set_drop(GST_APP_SINK(sinkElement()), true);
        gst_app_sink_set_max_buffers(GST_APP_SINK(sinkElement()), 1);
    }
    ~Line()
    {
        // Must come first: going to NULL ends the queue's streaming thread, after which record()
        // can no longer reach the members through its pointer to this object.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        gst_pad_set_active(feeder, FALSE);
        gst_object_unref(feeder);
    }
    // The probe holds the address of this object, so a copy would leave the recording with the
    // original.
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    GstElement* sinkElement() const { return gst_bin_get_by_name(GST_BIN(pipeline), "sink"); }

    static QString bufferName(GstBuffer* buffer)
    {
        // The offset field carries the index that push() put there, so index 7 reads "b7" wherever
        // the buffer turns up.
        return QStringLiteral("b%1").arg(GST_BUFFER_OFFSET(buffer));
    }
    static GstPadProbeReturn record(GstPad*, GstPadProbeInfo* info, gpointer data)
    {
        Line& line = *static_cast<Line*>(data);
        std::lock_guard lock(line.mutex);
        if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
            line.seen.append(bufferName(GST_PAD_PROBE_INFO_BUFFER(info)));
        } else if (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
            // A list is unpacked into its buffers, so seen reads the same however they were
            // grouped; a buffer that arrives alone is recorded but not counted as a list.
            ++line.listsSeen;
            GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
            for (guint i = 0; i < gst_buffer_list_length(list); ++i)
                line.seen.append(bufferName(gst_buffer_list_get(list, i)));
        } else {
            GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
            // Stream start, caps, segment and flush start are left out, which keeps them out of
            // the expected lists too.
            if (GST_EVENT_TYPE(event) == GST_EVENT_CUSTOM_DOWNSTREAM || GST_EVENT_TYPE(event) == GST_EVENT_EOS
                || GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP)
                line.seen.append(QString::fromLatin1(GST_EVENT_TYPE_NAME(event)));
        }
        return GST_PAD_PROBE_OK;
    }

    // Sends the events that must precede the first buffer, in the order GStreamer asks for: stream
    // start, caps, segment.
    void start()
    {
        gst_pad_push_event(feeder, gst_event_new_stream_start("batching"));
        gst_pad_push_event(feeder, gst_event_new_caps(gst_caps_new_empty_simple("application/x-test")));
        segment();
    }
    // Separate from start() because a flush discards the segment, and a new one is due before the
    // next buffer.
    void segment()
    {
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        gst_pad_push_event(feeder, gst_event_new_segment(&segment));
    }
    // Index 13 gets the timestamp 130 ms; with timed off, neither timestamp nor duration is set.
    // The push takes over the buffer, so nothing is released here.
    GstFlowReturn push(int index, bool timed = true)
    {
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 4, nullptr);
        GST_BUFFER_OFFSET(buffer) = guint64(index);
        GST_BUFFER_PTS(buffer) = timed ? GstClockTime(index) * kStep : GST_CLOCK_TIME_NONE;
        GST_BUFFER_DURATION(buffer) = timed ? kStep : GST_CLOCK_TIME_NONE;
        return gst_pad_push(feeder, buffer);
    }
    void mark()
    {
        gst_pad_push_event(feeder, gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM,
                                                        gst_structure_new_empty("mark")));
    }
    // What the sink saw once EOS reached it.
    QStringList finish()
    {
        // EOS is queued behind the data, so once it shows in seen everything before it has been
        // recorded. The wait ends after about 5 s and returns what there is, which then fails the
        // caller's comparison.
        gst_pad_push_event(feeder, gst_event_new_eos());
        for (int i = 0; i < 500; ++i) {
            {
                // Held for the look only and released before the wait, or the probe could not
                // append.
                std::lock_guard lock(mutex);
                if (seen.contains(QStringLiteral("eos")))
                    return seen;
            }
            QTest::qWait(10);
        }
        std::lock_guard lock(mutex);
        return seen;
    }
};

// The end is exclusive: buffers(0, 13) gives b0 to b12, so buffers(13, 25) follows it without
// overlap.
QStringList buffers(int from, int to)
{
    QStringList names;
    for (int i = from; i < to; ++i)
        names.append(QStringLiteral("b%1").arg(i));
    return names;
}

} // namespace

class TestBufferListBatching : public QObject
{
    Q_OBJECT

private slots:
    // The checking variant reports a failed start as false instead of ending the process.
    void initTestCase() { QVERIFY(gst_init_check(nullptr, nullptr, nullptr)); }

    // 100 ms lists of 10 ms buffers; the event and the end send what was gathered before them.
    void everythingArrivesInOrderInFewerHops()
    {
        Line line(100 * GST_MSECOND);
        line.start();
        // Thirteen buffers are one full span and three more, so the mark finds a list that is
        // still being gathered.
        for (int i = 0; i < 13; ++i)
            QCOMPARE(line.push(i), GST_FLOW_OK);
        line.mark();
        for (int i = 13; i < 25; ++i)
            QCOMPARE(line.push(i), GST_FLOW_OK);
        const QStringList seen = line.finish();
        QCOMPARE(seen, buffers(0, 13) + QStringList{QStringLiteral("custom-downstream")} + buffers(13, 25)
                           + QStringList{QStringLiteral("eos")});
        // 0-9 and 10-12, then 13-22 and 23-24: four hops for 25 buffers.
        QCOMPARE(line.listsSeen, 4);
    }

    // Without timestamps the list goes on at its most buffers, and the rest at the end.
    void untimedBuffersGoOnAFewAtATime()
    {
        Line line(100 * GST_MSECOND);
        line.start();
        for (int i = 0; i < 40; ++i)
            QCOMPARE(line.push(i, false), GST_FLOW_OK);
        QCOMPARE(line.finish(), buffers(0, 40) + QStringList{QStringLiteral("eos")});
        // Two lists from 40 buffers fit a limit of 20 to 39 buffers a list. Read after finish(),
        // when no further list can come.
        QCOMPARE(line.listsSeen, 2);
    }

    // Gathered buffers are part of the data a flush throws away.
    void aFlushDropsWhatWasGathered()
    {
        Line line(100 * GST_MSECOND);
        line.start();
        // Five buffers cover 50 ms, half the span, so they are still being held when the flush
        // starts.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(line.push(i), GST_FLOW_OK);
        gst_pad_push_event(line.feeder, gst_event_new_flush_start());
        gst_pad_push_event(line.feeder, gst_event_new_flush_stop(true));
        line.segment();
        for (int i = 5; i < 8; ++i)
            QCOMPARE(line.push(i), GST_FLOW_OK);
        QCOMPARE(line.finish(), QStringList{QStringLiteral("flush-stop")} + buffers(5, 8) + QStringList{QStringLiteral("eos")});
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestBufferListBatching)
#include "tst_bufferlistbatching.moc"
