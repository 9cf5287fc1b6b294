// Stopping pipelines off the calling thread: clean stops release, a pipeline that does not
// reach NULL is never released, and the synchronous stop's warnings.

#include "videotestelements.h"

#include "support/logcapture.h"
#include "support/testmain.h"

#include "video/asyncpipelinestop.h"

#include <QtTest>

#include <atomic>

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
