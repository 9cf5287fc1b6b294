// How far a real decoder skips after a late report passes the bound.

#include "support/testmain.h"

#include "video/deckqosthrottle.h"
#include "video/latereportbound.h"

#include <QtTest>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>

namespace {

constexpr std::int64_t kMs = 1000000;

} // namespace

class LateReportBoundTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { gst_init(nullptr, nullptr); }

    // A late report reaches a real decoder (jpegdec, a GstVideoDecoder like the decks' and the
    // EDIT player's own) after frame 4: it drops what was due before the time the sink named, plus its catch-up margin,
    // and passes the first frame after. A few frames late, the margin is the decoder's own (the
    // lateness again); after the process stood still for seconds, at most a quarter of a second,
    // so the picture moves again about when it is due instead of as long again later.
    void aDecoderSkipsToAboutNowAfterALateReport_data()
    {
        QTest::addColumn<qint64>("jitterNs");
        QTest::addColumn<qint64>("marginNs");
        QTest::addColumn<bool>("deckThrottle");
        QTest::newRow("a few frames late") << qint64(100 * kMs) << qint64(100 * kMs) << false;
        QTest::newRow("a quarter of a second late") << qint64(250 * kMs) << qint64(250 * kMs) << false;
        QTest::newRow("stood still for 5 s") << qint64(5 * GST_SECOND) << qint64(250 * kMs) << false;
        QTest::newRow("stood still for a minute") << qint64(60 * GST_SECOND) << qint64(250 * kMs) << false;
        QTest::newRow("stood still for 5 s, through a deck's throttle")
            << qint64(5 * GST_SECOND) << qint64(250 * kMs) << true;
    }

    void aDecoderSkipsToAboutNowAfterALateReport()
    {
        QFETCH(qint64, jitterNs);
        QFETCH(qint64, marginNs);
        QFETCH(bool, deckThrottle);
        constexpr std::uint64_t kFrame = GST_SECOND / 25;
        constexpr int kReportedFrame = 4;
        const std::uint64_t reportedNs = kReportedFrame * kFrame;
        const std::uint64_t expectedNs = reportedNs + std::uint64_t(jitterNs + marginNs) + kFrame;
        // Past where the decoder's own margin would skip to, so a wrong skip shows where it went.
        const int frames = int((reportedNs + 2 * std::uint64_t(jitterNs) + kFrame + GST_SECOND) / kFrame);

        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(
            "appsrc name=source format=time max-bytes=0 "
            "caps=video/x-raw,format=I420,width=16,height=16,framerate=25/1 ! jpegenc ! jpegdec ! "
            "appsink name=sink sync=false qos=false enable-last-sample=false",
            &error);
        QVERIFY2(pipeline && !error, error ? error->message : "no pipeline");
        GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        QVERIFY(deckThrottle ? DeckQosThrottle::install(sink) : LateReportBound::install(sink));
        QVERIFY(gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
        const auto push = [&](int frame) {
            GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 16 * 16 * 3 / 2, nullptr);
            gst_buffer_memset(buffer, 0, 0x80, 16 * 16 * 3 / 2);
            GST_BUFFER_PTS(buffer) = frame * kFrame;
            GST_BUFFER_DURATION(buffer) = kFrame;
            return gst_app_src_push_buffer(GST_APP_SRC(source), buffer) == GST_FLOW_OK;
        };
        const auto pullPts = [&]() -> std::uint64_t {
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND);
            if (!sample)
                return GST_CLOCK_TIME_NONE;
            const std::uint64_t pts = GST_BUFFER_PTS(gst_sample_get_buffer(sample));
            gst_sample_unref(sample);
            return pts;
        };
        for (int frame = 0; frame <= kReportedFrame; ++frame) {
            QVERIFY(push(frame));
            QCOMPARE(pullPts(), frame * kFrame);
        }

        // As the sink sends it: from its pad, through the probe. The sink sends none of its own
        // (qos=false), which would race this one to the decoder.
        GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
        gst_pad_push_event(sinkPad, gst_event_new_qos(GST_QOS_TYPE_UNDERFLOW, 1.0, jitterNs, reportedNs));
        gst_object_unref(sinkPad);
        for (int frame = kReportedFrame + 1; frame < frames; ++frame)
            QVERIFY(push(frame));
        gst_app_src_end_of_stream(GST_APP_SRC(source));
        const std::uint64_t firstShownNs = pullPts();
        QVERIFY2(firstShownNs >= expectedNs && firstShownNs < expectedNs + kFrame,
                 qPrintable(QStringLiteral("first frame after the report at %1 ms, expected %2 ms")
                                .arg(double(firstShownNs) / kMs)
                                .arg(double(expectedNs) / kMs)));

        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(sink);
        gst_object_unref(source);
        gst_object_unref(pipeline);
    }
};

PLOVIS_TEST_GUILESS_MAIN(LateReportBoundTest)
#include "tst_latereportbound.moc"
