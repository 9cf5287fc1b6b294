// Frame gaps between consecutive deck samples, and the order in which the compositor's ticks
// take the frames of an input: every frame once, in order, also when two arrive within one
// tick period; a burst beyond the waiting bound drops its oldest frames. A picture that ends
// before the sound of its file ends the input there.

#include "support/mediagenerator.h"
#include "support/testmain.h"

#include "video/programinputslot.h"
#include "video/samplereleaseworker.h"

#include <gst/app/gstappsrc.h>

#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr GstClockTime kFrameNs = GST_SECOND / 60;

// appsrc ! appsink (unsynchronised) with the slot on the sink: each pushed frame reaches the
// slot as soon as the sink's streaming thread has it.
class SlotFeed
{
public:
    explicit SlotFeed(ProgramInputSlot& slot)
        : slot_(slot)
    {
        pipeline_ = gst_parse_launch("appsrc name=src format=time caps=video/x-raw,format=BGRA,width=2,height=2,"
                                     "framerate=60/1 ! appsink name=sink sync=false",
                                     nullptr);
        source_ = gst_bin_get_by_name(GST_BIN(pipeline_), "src");
        sink_ = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
    }
    ~SlotFeed()
    {
        slot_.detach(true, 1000);
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(source_);
        gst_object_unref(sink_);
        gst_object_unref(pipeline_);
    }

    // Installs the slot and plays frame 0 (prerolled, then played: the slot sees it twice).
    bool start()
    {
        if (!pipeline_ || !source_ || !sink_ || !slot_.install(GST_APP_SINK(sink_)))
            return false;
        gst_element_set_state(pipeline_, GST_STATE_PLAYING);
        push(1);
        GstState state = GST_STATE_NULL;
        return gst_element_get_state(pipeline_, &state, nullptr, 5 * GST_SECOND) == GST_STATE_CHANGE_SUCCESS
            && state == GST_STATE_PLAYING && waitForSlot(2);
    }

    // Pushes the next `count` frames and waits until the slot has them all.
    bool push(int count)
    {
        for (int i = 0; i < count; ++i) {
            GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 16, nullptr);
            GST_BUFFER_PTS(buffer) = GstClockTime(next_) * kFrameNs;
            GST_BUFFER_DURATION(buffer) = kFrameNs;
            ++next_;
            if (gst_app_src_push_buffer(GST_APP_SRC(source_), buffer) != GST_FLOW_OK)
                return false;
        }
        // Frame 0 came as a preroll and as a sample.
        return next_ == count || waitForSlot(std::uint64_t(next_) + 1);
    }

private:
    bool waitForSlot(std::uint64_t received)
    {
        QElapsedTimer clock;
        clock.start();
        while (slot_.samplesReceived() < received && clock.elapsed() < 5000)
            QThread::msleep(2);
        return slot_.samplesReceived() == received;
    }

    ProgramInputSlot& slot_;
    GstElement* pipeline_ = nullptr;
    GstElement* source_ = nullptr;
    GstElement* sink_ = nullptr;
    int next_ = 0;
};

// The frame a borrowed sample shows (its PTS in frames); -1 for none.
int frameOf(GstSample* sample)
{
    if (!sample)
        return -1;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const int frame = buffer ? int(GST_BUFFER_PTS(buffer) / kFrameNs) : -1;
    gst_sample_unref(sample);
    return frame;
}

} // namespace

class ProgramInputSlotTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { plovis::test::ensureGStreamer(); }

    void frameGaps_data()
    {
        QTest::addColumn<quint64>("stepMs");
        QTest::addColumn<quint64>("durationMs");
        QTest::addColumn<quint64>("gaps");
        QTest::newRow("25 fps, one frame") << quint64(40) << quint64(40) << quint64(0);
        QTest::newRow("25 fps, 60 ms: not above 1.5 frames") << quint64(60) << quint64(40) << quint64(0);
        QTest::newRow("25 fps, 61 ms") << quint64(61) << quint64(40) << quint64(1);
        QTest::newRow("25 fps, 80 ms") << quint64(80) << quint64(40) << quint64(1);
        QTest::newRow("25 fps, 100 ms") << quint64(100) << quint64(40) << quint64(2);
        QTest::newRow("25 fps, 2 s") << quint64(2000) << quint64(40) << quint64(49);
        QTest::newRow("25 fps, 3 s: a jump, not a gap") << quint64(3000) << quint64(40) << quint64(0);
        QTest::newRow("unknown duration") << quint64(500) << quint64(0) << quint64(0);
    }

    void frameGaps()
    {
        QFETCH(quint64, stepMs);
        QFETCH(quint64, durationMs);
        QFETCH(quint64, gaps);
        QCOMPARE(quint64(frameGapsForStep(stepMs * 1000000, durationMs * 1000000)), gaps);
    }

    // arrivals[i]: frames that reach the slot before tick i + 1 (frame 0 is there before tick
    // 1); shown[i]: the frame tick i + 1 composes.
    void ticksTakeFramesInOrder_data()
    {
        QTest::addColumn<QList<int>>("arrivals");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("one frame a tick") << QList<int>{0, 1, 1, 1} << QList<int>{0, 1, 2, 3};
        QTest::newRow("two frames in one period after a tick without one")
            << QList<int>{0, 0, 2, 1, 1} << QList<int>{0, 0, 1, 2, 3};
        QTest::newRow("the lag of one frame ends at the next late frame")
            << QList<int>{0, 2, 1, 0, 1} << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("a 25 fps clip: repeats between frames") << QList<int>{0, 0, 1, 0, 1, 0} << QList<int>{0, 0, 1, 1, 2, 2};
        QTest::newRow("a burst keeps the newest two waiting") << QList<int>{0, 5, 0, 0} << QList<int>{0, 4, 5, 5};
        QTest::newRow("frames before the first tick: the first and the newest two")
            << QList<int>{4, 0, 0, 0} << QList<int>{0, 3, 4, 4};
    }

    void ticksTakeFramesInOrder()
    {
        QFETCH(QList<int>, arrivals);
        QFETCH(QList<int>, shown);
        SampleReleaseWorker releaser;
        ProgramInputSlot slot(&releaser);
        SlotFeed feed(slot);
        QVERIFY(feed.start());
        QList<int> composed;
        for (int tick = 0; tick < arrivals.size(); ++tick) {
            QVERIFY(feed.push(arrivals[tick]));
            composed.append(frameOf(slot.borrow(std::uint64_t(tick) + 1, nullptr)));
        }
        QCOMPARE(composed, shown);
    }

    // The same deck in both layers of a tick borrows twice: both layers get one frame.
    void borrowsOfOneTickShareTheFrame()
    {
        SampleReleaseWorker releaser;
        ProgramInputSlot slot(&releaser);
        SlotFeed feed(slot);
        QVERIFY(feed.start());
        QCOMPARE(frameOf(slot.borrow(1, nullptr)), 0);
        QVERIFY(feed.push(2));
        QCOMPARE(frameOf(slot.borrow(2, nullptr)), 1);
        QCOMPARE(frameOf(slot.borrow(2, nullptr)), 1);
        QCOMPARE(frameOf(slot.borrow(3, nullptr)), 2);
    }

    // playbin holds the end of a stream that ends first until the others end too (sending GAP
    // events meanwhile): the input must still see the end of its pictures, at the media time
    // of the last frame rather than at the end of the sound.
    void pictureEndingBeforeTheSoundEndsTheInput_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("muxer");
        QTest::newRow("MP4") << QStringLiteral(".mp4") << QStringLiteral("mp4mux");
        QTest::newRow("Matroska") << QStringLiteral(".mkv") << QStringLiteral("matroskamux");
    }

    void pictureEndingBeforeTheSoundEndsTheInput()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, muxer);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("short-picture") + suffix);
        // 2 s of pictures, 8 s of sound.
        const QString make = QStringLiteral("videotestsrc num-buffers=50 ! video/x-raw,width=64,height=48,framerate=25/1 ! "
                                            "videoconvert ! %1 ! queue ! mux. "
                                            "audiotestsrc num-buffers=375 samplesperbuffer=1024 ! "
                                            "audio/x-raw,rate=48000,channels=2 ! audioconvert ! %2 ! queue ! mux. "
                                            "%3 name=mux ! filesink location=\"%4\"")
                                 .arg(plovis::test::h264EncoderDescription(),
                                      muxer == QLatin1String("mp4mux") ? QStringLiteral("avenc_aac ! aacparse")
                                                                        : QStringLiteral("vorbisenc"),
                                      muxer, path);
        QString error;
        QVERIFY2(plovis::test::runPipelineDescription(make, {}, &error), qPrintable(error));

        GstElement* player = gst_element_factory_make("playbin", nullptr);
        GstElement* pictures = gst_element_factory_make("appsink", nullptr);
        GstElement* sound = gst_element_factory_make("fakesink", nullptr);
        QVERIFY(player && pictures && sound);
        g_object_set(pictures, "sync", TRUE, nullptr);
        g_object_set(sound, "sync", TRUE, nullptr);
        const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
        g_object_set(player, "uri", uri.constData(), "video-sink", pictures, "audio-sink", sound, nullptr);
        SampleReleaseWorker releaser;
        ProgramInputSlot slot(&releaser);
        QVERIFY(slot.install(GST_APP_SINK(pictures)));
        QCOMPARE(gst_element_set_state(player, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE, false);
        QElapsedTimer clock;
        clock.start();
        // Matroska may send a GAP between frames too: the end is a GAP after the last frame.
        while (!(slot.samplesReceived() >= 50 && slot.endOfStream()) && clock.elapsed() < 12000)
            QThread::msleep(5);
        gint64 position = -1;
        const bool ended = slot.endOfStream();
        gst_element_query_position(player, GST_FORMAT_TIME, &position);
        slot.detach(true, 1000);
        gst_element_set_state(player, GST_STATE_NULL);
        gst_object_unref(player);
        QVERIFY(ended);
        QVERIFY(slot.samplesReceived() >= 50);
        QVERIFY2(position >= 0 && position < 5 * gint64(GST_SECOND), qPrintable(QString::number(position)));
    }

    // A released or cleared slot holds nothing, waiting frames included.
    void clearingDropsTheWaitingFrames()
    {
        SampleReleaseWorker releaser;
        ProgramInputSlot slot(&releaser);
        SlotFeed feed(slot);
        QVERIFY(feed.start());
        QVERIFY(feed.push(2));
        QVERIFY(slot.hasFrame());
        std::uint64_t before = 0, after = 0;
        QCOMPARE(frameOf(slot.borrow(1, &before)), 0);
        slot.clearFrame();
        QVERIFY(!slot.hasFrame());
        QCOMPARE(frameOf(slot.borrow(2, &after)), -1);
        QVERIFY(after != before);
        QVERIFY(feed.push(1));
        QCOMPARE(frameOf(slot.borrow(3, nullptr)), 3);
    }
};

PLOVIS_TEST_GUILESS_MAIN(ProgramInputSlotTest)
#include "tst_programinputslot.moc"
