// The deck's QoS throttle: which of the app sink's reports go upstream, and what a deck graph's
// upstream elements then receive from a synchronising sink.

#include "support/testmain.h"

#include "video/deckqosthrottle.h"

#include <QtTest>

#include <gst/app/gstappsrc.h>

#include <atomic>

namespace {

// One step of a table row: what the sink reports, and whether the throttle must pass it on. The
// steps of a row build on each other, since each decision depends on the reports before it.
struct Report
{
    // Positive means the frame came late. Zero and negative values count as on time.
    std::int64_t jitterNs;
    std::uint64_t timestampNs;
    bool forwarded;
};

constexpr std::int64_t kMs = 1000000;
// One frame at 60 per second: 1000000000 / 60, rounded up to a whole nanosecond.
constexpr std::uint64_t kFrameNs = 16666667;

// Filled by the pad probes, which may run on streaming threads, and read by the test's thread,
// hence the atomics.
struct QosCounter
{
    std::atomic<int> qos{0};
    // A part of qos, not an addition to it: a late report raises both counts.
    std::atomic<int> lateQos{0};
    std::atomic<int> custom{0};
};

GstPadProbeReturn countUpstream(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* counter = static_cast<QosCounter*>(data);
    // The probe only borrows the event, so it is not released here.
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    const GstEventType type = GST_EVENT_TYPE(event);
    if (type == GST_EVENT_QOS) {
        counter->qos.fetch_add(1);
        GstClockTimeDiff jitter = 0;
        gst_event_parse_qos(event, nullptr, nullptr, &jitter, nullptr);
        if (jitter > 0)
            counter->lateQos.fetch_add(1);
    } else if (type == GST_EVENT_CUSTOM_UPSTREAM)
        counter->custom.fetch_add(1);
    // Counting must not change the traffic, so the event always goes on.
    return GST_PAD_PROBE_OK;
}

// The probe keeps the counter's bare address. The counter must stay alive for as long as events
// can pass the pad.
void addCounter(GstElement* element, const char* padName, QosCounter* counter)
{
    GstPad* pad = gst_element_get_static_pad(element, padName);
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, countUpstream, counter, nullptr);
    gst_object_unref(pad);
}

} // namespace

// Lets a list of reports be a column of a data table and be fetched from it.
Q_DECLARE_METATYPE(QList<Report>)

class DeckQosThrottleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { gst_init(nullptr, nullptr); }

    void reportsThatCanChangeADecisionGoUpstream_data()
    {
        QTest::addColumn<QList<Report>>("reports");
        // The first report has no predecessor and goes up. The others follow within a second, and
        // a jitter of exactly 0 is still on time, so they are held back.
        QTest::newRow("frames on time: the first only")
            << QList<Report>{{-kMs, 0, true}, {-kMs, kFrameNs, false}, {0, 2 * kFrameNs, false},
                             {-3 * kMs, 3 * kFrameNs, false}};
        // A jitter of 1 ns is already late. The first report on time after a late one must go up
        // as well, or the elements upstream would go on acting on the late one. The second on time
        // changes nothing and is held back.
        QTest::newRow("every late frame, then the first on time")
            << QList<Report>{{-kMs, 0, true},           {3 * kMs, kFrameNs, true},      {1, 2 * kFrameNs, true},
                             {-kMs, 3 * kFrameNs, true}, {-kMs, 4 * kFrameNs, false}, {2 * kMs, 5 * kFrameNs, true},
                             {-kMs, 6 * kFrameNs, true}, {-kMs, 7 * kFrameNs, false}};
        // The second is counted from the last report passed on. 999 ms after the first is too soon
        // and 1000 ms is enough. The count then starts again, so 1990 ms, only 990 later, is held
        // back and 2000 ms passes.
        QTest::newRow("on time for a while: one a second")
            << QList<Report>{{-kMs, 0, true},
                             {-kMs, 500 * kMs, false},
                             {-kMs, 999 * kMs, false},
                             {-kMs, 1000 * kMs, true},
                             {-kMs, 1990 * kMs, false},
                             {-kMs, 2000 * kMs, true}};
        // Going from 5000 ms back to 0 leaves no usable distance, so the report passes. So does
        // one without a timestamp, and the first known timestamp after it, from which the throttle
        // can count again.
        QTest::newRow("a timestamp gone back (a seek) or unknown")
            << QList<Report>{{-kMs, 5000 * kMs, true},
                             {-kMs, 5000 * kMs + kFrameNs, false},
                             {-kMs, 0, true},
                             {-kMs, kFrameNs, false},
                             {-kMs, GST_CLOCK_TIME_NONE, true},
                             {-kMs, 2 * kFrameNs, true},
                             {-kMs, 3 * kFrameNs, false}};
    }

    void reportsThatCanChangeADecisionGoUpstream()
    {
        QFETCH(QList<Report>, reports);
        // One throttle serves the whole row, because its memory of the last report is what the row
        // tests.
        DeckQosThrottle throttle;
        for (int i = 0; i < reports.size(); ++i) {
            const Report& report = reports.at(i);
            QVERIFY2(throttle.shouldForward(report.jitterNs, report.timestampNs) == report.forwarded,
                     qPrintable(QStringLiteral("report %1").arg(i)));
        }
    }

    // A second of frames through a synchronising app sink: on time, the elements upstream hear
    // of it about once a second; late (the sink's offset puts every frame a second behind), of
    // every frame, as without the throttle. Other upstream events are not held back.
    void aSinksReportsReachUpstreamOnlyWhenTheyMatter_data()
    {
        QTest::addColumn<qint64>("offsetNs");
        QTest::addColumn<bool>("late");
        // A negative offset makes the sink expect each frame one second earlier than its timestamp
        // says, so even a punctual frame is late.
        QTest::newRow("on time") << qint64(0) << false;
        QTest::newRow("late") << -qint64(GST_SECOND) << true;
    }

    void aSinksReportsReachUpstreamOnlyWhenTheyMatter()
    {
        QFETCH(qint64, offsetNs);
        QFETCH(bool, late);
        constexpr int kFrames = 60;
        GError* error = nullptr;
        // Nobody pulls samples from this sink. Dropping at two buffers keeps it from blocking, and
        // wait-on-eos=false lets the end of stream through with samples still queued. The identity
        // only offers a pad upstream of the throttle to count on.
        GstElement* pipeline = gst_parse_launch(
            "appsrc name=source format=time caps=video/x-raw,format=GRAY8,width=16,height=16,framerate=60/1 ! "
            "identity name=upstream ! appsink name=sink sync=true qos=true max-buffers=2 drop=true wait-on-eos=false "
            "enable-last-sample=false",
            &error);
        QVERIFY2(pipeline && !error, error ? error->message : "no pipeline");
        GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
        GstElement* upstream = gst_bin_get_by_name(GST_BIN(pipeline), "upstream");
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        g_object_set(sink, "ts-offset", gint64(offsetNs), nullptr);
        QosCounter sent;
        QosCounter received;
        addCounter(sink, "sink", &sent);  // before the throttle: every report the sink sends
        QVERIFY(DeckQosThrottle::install(sink));
        addCounter(upstream, "src", &received);

        QVERIFY(gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
        for (int i = 0; i < kFrames; ++i) {
            GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 16 * 16, nullptr);
            gst_buffer_memset(buffer, 0, 0x80, 16 * 16);
            // The last of the 60 frames starts at 59 * 16666667 = 983333353 ns, so the run stays
            // just under one second and leaves room for one refresh at most.
            GST_BUFFER_PTS(buffer) = i * kFrameNs;
            GST_BUFFER_DURATION(buffer) = kFrameNs;
            // The source takes over the buffer, so it is not released here.
            QCOMPARE(gst_app_src_push_buffer(GST_APP_SRC(source), buffer), GST_FLOW_OK);
        }
        gst_app_src_end_of_stream(GST_APP_SRC(source));
        GstBus* bus = gst_element_get_bus(pipeline);
        // Errors are in the filter too, so a broken pipeline ends the wait at once and not after
        // ten seconds.
        GstMessage* message = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND,
                                                         GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        QVERIFY(message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS);
        gst_message_unref(message);

        // Sent after the stream has ended, this event has nothing to do with frames. It must still
        // arrive, which shows that the throttle holds back QoS reports only.
        gst_element_send_event(sink, gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM,
                                                          gst_structure_new_empty("orvane-test")));
        QCOMPARE(received.custom.load(), 1);
        // Makes sure that the sink really reported on nearly every frame, at least 58 of 60.
        // Without this, a low count upstream would prove nothing about the throttle.
        QVERIFY2(sent.qos.load() >= kFrames - 2, qPrintable(QString::number(sent.qos.load())));
        // When every frame is late, nothing may be held back and the counts are equal. Otherwise
        // the limit grows with the late reports the sink really sent: none allows 2 upstream, and
        // three allow 2 + 2 * 3 = 8.
        if (late) {
            QCOMPARE(received.qos.load(), sent.qos.load());
        } else {
            // The first report, perhaps a refresh, and for each frame a busy machine made late,
            // that report and the next.
            QVERIFY2(received.qos.load() >= 1 && received.qos.load() <= 2 + 2 * sent.lateQos.load(),
                     qPrintable(QStringLiteral("%1 of %2, %3 late")
                                    .arg(received.qos.load())
                                    .arg(sent.qos.load())
                                    .arg(sent.lateQos.load())));
        }

        // Going to NULL stops the streaming threads before the local counters go out of scope, so
        // no probe can write to them afterwards. The references taken from the bin and the bus are
        // then released one by one.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(bus);
        gst_object_unref(sink);
        gst_object_unref(upstream);
        gst_object_unref(source);
        gst_object_unref(pipeline);
    }
};

PLOVIS_TEST_GUILESS_MAIN(DeckQosThrottleTest)
#include "tst_deckqosthrottle.moc"
