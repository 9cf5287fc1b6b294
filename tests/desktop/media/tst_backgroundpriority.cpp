/*
 * Checks that background media work yields to the rest: lowering one thread's priority leaves its
 * creator alone, streaming threads deliver buffers at background nice, and a decoder picked inside
 * uridecodebin ends up with one thread. The streaming test reads the nice value within the sink's
 * hand-off, which runs on the thread delivering the buffer. The decoder test encodes a clip, plays
 * it and gathers decoders as the bins add them. In both, the setup goes on the pipeline before it
 * runs.
 */
#include "media/backgroundpriority.h"
#include "media/mediathumbnailjobs.h"

#include "support/mediagenerator.h"
#include "support/testmain.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <thread>
#include <vector>

namespace {

// Nice values of the threads that ran a fake sink's hand-off, one per buffer.
struct SeenNices {
    // Guards values, because hand-offs arrive on streaming threads and not on the test's own.
    QMutex mutex;
    std::vector<int> values;
};

void recordNice(GstElement*, GstBuffer*, GstPad*, gpointer data)
{
    auto* seen = static_cast<SeenNices*>(data);
    const QMutexLocker lock(&seen->mutex);
    seen->values.push_back(plovis::currentThreadNice());
}

// Takes a reference to each decoder, so the elements outlive the pipeline; whoever reads the
// vector must unref each one.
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
    // Must come before the run, as the streaming threads start with it.
    if (background)
        plovis::runStreamingAtBackgroundPriority(pipeline);
    SeenNices seen;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    // fakesink emits no hand-off unless told to, and the result would stay empty.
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
        // The join also makes inside readable here without a lock.
        worker.join();
        // A higher nice value is a lower priority, so a process already nicer than backgroundNice
        // is expected to keep its value.
        QCOMPARE(inside, std::max(before, plovis::backgroundNice));
        QCOMPARE(plovis::currentThreadNice(), before);
    }

    // Both the source's and the queue's streaming threads, every buffer; the shared pool's
    // threads keep their priority for the pipelines that come after.
    void streamingThreadsRunAtBackgroundPriority()
    {
        const QString description = QStringLiteral("fakesrc num-buffers=20 ! queue ! fakesink name=sink");
        const std::vector<int> background = streamingNices(description, true);
        // One value per buffer. The count also catches a description that failed to parse, whose
        // empty list would pass the loop below.
        QCOMPARE(background.size(), size_t(20));
        for (const int nice : background)
            QVERIFY(nice >= plovis::backgroundNice);
        // Runs second in the same process, so a pooled thread left lowered by the first run could
        // show up here.
        const std::vector<int> normal = streamingNices(description, false);
        QCOMPARE(normal.size(), size_t(20));
        for (const int nice : normal)
            QCOMPARE(nice, plovis::currentThreadNice());
    }

    void decodersInsideTheBinDecodeOnOneThread_data()
    {
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<QString>("property"); // what sets its threads
        QTest::addColumn<QString>("encoder");  // raw pictures to an encoder and a muxer
        // Shared by two rows, since vp9dec and avdec_vp9 read the same kind of stream.
        const QString vp9 = QStringLiteral("vp9enc deadline=1 cpu-used=8 lag-in-frames=0 ! webmmux");
        QTest::newRow("avdec_h264") << QStringLiteral("avdec_h264") << QStringLiteral("max-threads")
                                    << plovis::test::h264EncoderDescription() + QStringLiteral(" ! mp4mux");
        QTest::newRow("vp9dec") << QStringLiteral("vp9dec") << QStringLiteral("threads") << vp9;
        QTest::newRow("avdec_vp9") << QStringLiteral("avdec_vp9") << QStringLiteral("max-threads") << vp9;
        QTest::newRow("vp8dec") << QStringLiteral("vp8dec") << QStringLiteral("threads")
                                << QStringLiteral("vp8enc deadline=1 cpu-used=8 lag-in-frames=0 ! webmmux");
        QTest::newRow("dav1ddec") << QStringLiteral("dav1ddec") << QStringLiteral("n-threads")
                                  << QStringLiteral("av1enc usage-profile=realtime cpu-used=10 ! av1parse ! matroskamux");
    }

    // Whichever property sets the decoder's threads.
    void decodersInsideTheBinDecodeOnOneThread()
    {
        QFETCH(QString, decoder);
        QFETCH(QString, property);
        QFETCH(QString, encoder);
        const plovis::test::PreferredDecoder preferred(decoder);
        if (!preferred.found())
            QSKIP("This decoder is not installed.");
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("clip"));
        QString error;
        QVERIFY2(plovis::test::runPipelineDescription(
                     QStringLiteral("videotestsrc num-buffers=10 ! video/x-raw,width=320,height=240,framerate=25/1 ! "
                                    "videoconvert ! %1 ! filesink location=\"%2\"")
                         .arg(encoder, file),
                     {}, &error),
                 qPrintable(error));
        // uridecodebin has no source pad yet; the parser links the sink once one appears.
        GstElement* pipeline = gst_parse_launch(
            QStringLiteral("uridecodebin name=source ! fakesink name=sink").toUtf8().constData(), nullptr);
        QVERIFY(pipeline);
        GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
        gchar* uri = gst_filename_to_uri(file.toUtf8().constData(), nullptr);
        g_object_set(source, "uri", uri, nullptr);
        g_free(uri);
        gst_object_unref(source);
        plovis::decodeSingleThreaded(pipeline);
        std::vector<GstElement*> decoders;
        // Reports elements added at any depth, which is needed because the decoder sits in bins
        // nested inside uridecodebin.
        g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(collectDecoders), &decoders);
        QVERIFY2(plovis::test::runPipelineToEnd(pipeline, &error), qPrintable(error));
        gst_object_unref(pipeline);
        std::optional<qint64> threads;
        for (GstElement* element : decoders) {
            // Null when the element lacks this property, as another kind of decoder in the same
            // bin may.
            const GParamSpec* spec =
                g_object_class_find_property(G_OBJECT_GET_CLASS(element), property.toUtf8().constData());
            if (spec && decoder.toUtf8() == GST_OBJECT_NAME(gst_element_get_factory(element))) {
                // The thread properties need not share one integer type, so the value is read in
                // its own type and then converted to 64 bits.
                GValue read = G_VALUE_INIT, value = G_VALUE_INIT;
                g_value_init(&read, spec->value_type);
                g_value_init(&value, G_TYPE_INT64);
                g_object_get_property(G_OBJECT(element), spec->name, &read);
                if (g_value_transform(&read, &value))
                    threads = g_value_get_int64(&value);
                g_value_unset(&read);
            }
            // Drops the reference from collectDecoders, whether or not the element matched.
            gst_object_unref(element);
        }
        // Still empty if no gathered element had the wanted factory name and a readable property,
        // so a different decoder cannot pass unnoticed.
        QVERIFY2(threads, "The decoder was not selected.");
        QCOMPARE(*threads, qint64(1));
    }
};

PLOVIS_TEST_GUI_MAIN(TestBackgroundPriority)
#include "tst_backgroundpriority.moc"
