// Stopping pipelines off the calling thread: clean stops release, a pipeline that does not
// reach NULL is never released, and the synchronous stop's warnings.

#include "videotestelements.h"

#include "support/logcapture.h"
#include "support/testmain.h"

#include "video/asyncpipelinestop.h"

#include <QtTest>

#include <atomic>
#include <mutex>

namespace {

// Notices when the last reference of an object goes.
struct Released
{
    std::atomic<bool> gone{false};
    static void notify(gpointer data, GObject*) { static_cast<Released*>(data)->gone.store(true); }
};

GstElement* stuckPipeline()
{
    GstElement* pipeline = gst_pipeline_new(nullptr);
    gst_bin_add(GST_BIN(pipeline), gst_element_factory_make("plovisteststuck", nullptr));
    return pipeline;
}

} // namespace

class AsyncPipelineStopTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        plovis::test::registerVideoTestElements();
    }

    void cleanup() { plovis::test::stuckMode().store(plovis::test::StuckMode::Normal); }

    void aNullPipelineStopsCleanlyAtOnce()
    {
        std::atomic<bool> ran{false};
        auto stop = AsyncPipelineStop::start(nullptr, [&] { ran.store(true); }, {});
        QTRY_VERIFY_WITH_TIMEOUT(stop->finished(), 20000);
        QVERIFY(stop->stoppedCleanly());
        QVERIFY(ran.load());
    }

    void aPlayingPipelineStopsAndIsReleasedAfterTheBeforeStop()
    {
        GstElement* pipeline = gst_parse_launch("videotestsrc is-live=true ! fakesink", nullptr);
        QVERIFY(pipeline);
        QCOMPARE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_ASYNC);
        Released released;
        g_object_weak_ref(G_OBJECT(pipeline), &Released::notify, &released);
        std::atomic<int> order{0};
        std::atomic<int> beforeAt{0}, stoppedAt{0};
        auto stop = AsyncPipelineStop::start(
            pipeline, [&] { stoppedAt.store(++order); }, [&] { beforeAt.store(++order); });
        gst_object_unref(pipeline);  // the worker holds its own reference
        QTRY_VERIFY_WITH_TIMEOUT(stop->finished(), 20000);
        QVERIFY(stop->stoppedCleanly());
        QCOMPARE(beforeAt.load(), 1);
        QCOMPARE(stoppedAt.load(), 2);
        QVERIFY(!stop->pipeline());
        QVERIFY(released.gone.load());
    }

    // A stop that comes while the pipeline still prerolls lets that state change end before it
    // goes to NULL: a playbin taken down from READY with PAUSED pending reconfigures its play
    // sink on a streaming thread while NULL renumbers the sink's pads, and aborts.
    void aStopLetsAStateChangeOnItsWayEndFirst()
    {
        GstElement* pipeline = gst_parse_launch("appsrc name=source format=time ! fakesink", nullptr);
        QVERIFY(pipeline);
        // The pipeline's own transitions as it posts them (going to NULL flushes its bus).
        struct Transitions
        {
            GstElement* pipeline;
            std::mutex mutex;
            QStringList seen;
        } transitions{pipeline, {}, {}};
        GstBus* bus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(
            bus,
            [](GstBus*, GstMessage* message, gpointer data) {
                auto* into = static_cast<Transitions*>(data);
                if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_STATE_CHANGED
                    && GST_MESSAGE_SRC(message) == GST_OBJECT(into->pipeline)) {
                    GstState from, to, pending;
                    gst_message_parse_state_changed(message, &from, &to, &pending);
                    std::lock_guard lock(into->mutex);
                    into->seen << QStringLiteral("%1->%2").arg(gst_element_state_get_name(from),
                                                               gst_element_state_get_name(to));
                }
                return GST_BUS_DROP;
            },
            &transitions, nullptr);
        QCOMPARE(gst_element_set_state(pipeline, GST_STATE_PAUSED), GST_STATE_CHANGE_ASYNC);
        auto stop = AsyncPipelineStop::start(pipeline, {}, {});
        // The preroll ends only once the source has a buffer; the stop is waiting by then.
        QTest::qWait(300);
        GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 16, nullptr);
        GST_BUFFER_PTS(buffer) = 0;
        GST_BUFFER_DURATION(buffer) = GST_SECOND / 25;
        GstFlowReturn pushed = GST_FLOW_ERROR;
        g_signal_emit_by_name(source, "push-buffer", buffer, &pushed);
        gst_buffer_unref(buffer);
        gst_object_unref(source);
        QTRY_VERIFY_WITH_TIMEOUT(stop->finished(), 20000);
        QVERIFY(stop->stoppedCleanly());
        QCOMPARE(pushed, GST_FLOW_OK);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        const QStringList states = transitions.seen;
        // Down from PAUSED (the last step, to NULL, flushes the bus before it is told).
        QCOMPARE(states, (QStringList{QStringLiteral("NULL->READY"), QStringLiteral("READY->PAUSED"),
                                      QStringLiteral("PAUSED->READY")}));
        gst_object_unref(bus);
        gst_object_unref(pipeline);
    }

    void aPipelineStuckInPausedIsNeverReleased()
    {
        GstElement* pipeline = stuckPipeline();
        QVERIFY(pipeline);
        gst_element_set_state(pipeline, GST_STATE_PAUSED);
        plovis::test::stuckMode().store(plovis::test::StuckMode::RefuseNull);
        Released released;
        g_object_weak_ref(G_OBJECT(pipeline), &Released::notify, &released);
        std::atomic<bool> ran{false};
        auto stop = AsyncPipelineStop::start(pipeline, [&] { ran.store(true); }, {});
        gst_object_unref(pipeline);
        QTRY_VERIFY_WITH_TIMEOUT(stop->finished(), 30000);  // after its 2 s wait
        QVERIFY(!stop->stoppedCleanly());
        QVERIFY(!ran.load());
        QCOMPARE(stop->pipeline(), pipeline);
        plovis::test::LogCapture log;
        const int retained = retainedPipelineCount();
        stop.reset();
        QCOMPARE(retainedPipelineCount(), retained + 1);
        QVERIFY(log.contains(QStringLiteral("Retaining a pipeline whose stop was not confirmed")));
        QVERIFY(!released.gone.load());
    }

    void aWorkerThatCannotStartIsAnUncleanFinish()
    {
        GstElement* pipeline = gst_parse_launch("fakesrc ! fakesink", nullptr);
        AsyncPipelineStop::setStartFaultForTesting(true);
        auto stop = AsyncPipelineStop::start(pipeline, {}, {});
        AsyncPipelineStop::setStartFaultForTesting(false);
        QVERIFY(stop->finished());
        QVERIFY(!stop->stoppedCleanly());
        QCOMPARE(stop->pipeline(), pipeline);
        // Nothing runs in it: release it here for the test's sake.
        stop.reset();
        gst_object_unref(pipeline);
    }

    void synchronousStopNamesTheLabel_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("warning");
        QTest::newRow("refuses NULL") << int(plovis::test::StuckMode::RefuseNull)
                                      << QStringLiteral("DSK playbin rejected GST_STATE_NULL");
    }

    void synchronousStopNamesTheLabel()
    {
        QFETCH(int, mode);
        QFETCH(QString, warning);
        QVERIFY(stopPipelineToNull(nullptr, QStringLiteral("DSK playbin")));
        GstElement* pipeline = stuckPipeline();
        gst_element_set_state(pipeline, GST_STATE_PAUSED);
        plovis::test::stuckMode().store(plovis::test::StuckMode(mode));
        plovis::test::LogCapture log;
        QVERIFY(!stopPipelineToNull(pipeline, QStringLiteral("DSK playbin")));
        QVERIFY2(log.contains(warning), qPrintable(log.messages().isEmpty() ? QString() : log.messages().last().text));
        // The element is kept alive on purpose, as the callers do with an unconfirmed stop.
    }
};

PLOVIS_TEST_GUILESS_MAIN(AsyncPipelineStopTest)
#include "tst_asyncpipelinestop.moc"
