#include "media/backgroundpriority.h"
#include "media/mediathumbnailjobs.h"

#include "support/mediagenerator.h"
#include "support/testmain.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

namespace {

// Nice values of the threads that ran a fake sink's hand-off, one per buffer.
struct SeenNices {
    QMutex mutex;
    std::vector<int> values;
};

void recordNice(GstElement*, GstBuffer*, GstPad*, gpointer data)
{
    auto* seen = static_cast<SeenNices*>(data);
    const QMutexLocker lock(&seen->mutex);
    seen->values.push_back(plovis::currentThreadNice());
}

void collectDecoders(GstBin*, GstBin*, GstElement* element, gpointer data)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && gst_element_factory_list_is_type(factory, GST_ELEMENT_FACTORY_TYPE_DECODER))
        static_cast<std::vector<GstElement*>*>(data)->push_back(GST_ELEMENT(gst_object_ref(element)));
}

// Runs a parsed description to its end with the hand-offs of "sink" recorded.
std::vector<int> streamingNices(const QString& description, bool background)
{
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
    if (!pipeline)
        return {};
    if (background)
        plovis::runStreamingAtBackgroundPriority(pipeline);
    SeenNices seen;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_object_set(sink, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(sink, "handoff", G_CALLBACK(recordNice), &seen);
    gst_object_unref(sink);
    plovis::test::runPipelineToEnd(pipeline);
    gst_object_unref(pipeline);
    return seen.values;
}

} // namespace

class TestBackgroundPriority : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { plovis::test::ensureGStreamer(); }

    void lowersOnlyTheCallingThread()
    {
        const int before = plovis::currentThreadNice();
        int inside = before;
        std::thread worker([&inside] {
            plovis::lowerCurrentThreadPriority();
            inside = plovis::currentThreadNice();
        });
        worker.join();
        QCOMPARE(inside, std::max(before, plovis::backgroundNice));
        QCOMPARE(plovis::currentThreadNice(), before);
    }

    // Both the source's and the queue's streaming threads, every buffer; the shared pool's
    // threads keep their priority for the pipelines that come after.
    void streamingThreadsRunAtBackgroundPriority()
    {
        const QString description = QStringLiteral("fakesrc num-buffers=20 ! queue ! fakesink name=sink");
        const std::vector<int> background = streamingNices(description, true);
        QCOMPARE(background.size(), size_t(20));
        for (const int nice : background)
            QVERIFY(nice >= plovis::backgroundNice);
        const std::vector<int> normal = streamingNices(description, false);
        QCOMPARE(normal.size(), size_t(20));
        for (const int nice : normal)
            QCOMPARE(nice, plovis::currentThreadNice());
    }

    void decodersInsideTheBinDecodeOnOneThread()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("clip.mp4"));
        QString error;
        QVERIFY2(plovis::test::generateMediaFile(file, {}, &error), qPrintable(error));
        GstElement* pipeline = gst_parse_launch(
            QStringLiteral("uridecodebin name=source ! fakesink name=sink").toUtf8().constData(), nullptr);
        QVERIFY(pipeline);
        GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
        g_object_set(source, "uri", gst_filename_to_uri(file.toUtf8().constData(), nullptr), nullptr);
        gst_object_unref(source);
        plovis::decodeSingleThreaded(pipeline);
        std::vector<GstElement*> decoders;
        g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(collectDecoders), &decoders);
        QVERIFY(plovis::test::runPipelineToEnd(pipeline, &error));
        gst_object_unref(pipeline);
        bool threaded = false;
        for (GstElement* decoder : decoders) {
            if (g_object_class_find_property(G_OBJECT_GET_CLASS(decoder), "max-threads")) {
                int threads = 0;
                g_object_get(decoder, "max-threads", &threads, nullptr);
                QCOMPARE(threads, 1);
                threaded = true;
            }
            gst_object_unref(decoder);
        }
        QVERIFY2(threaded, "the clip's video decoder has no max-threads");
    }
};

PLOVIS_TEST_GUI_MAIN(TestBackgroundPriority)
#include "tst_backgroundpriority.moc"
