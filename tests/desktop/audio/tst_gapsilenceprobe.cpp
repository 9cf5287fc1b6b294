// The gap-silencing probe: a GAP buffer leaves it zeroed and unflagged; others pass untouched.

#include "audio/gapsilenceprobe.h"

#include "support/mediagenerator.h"
#include "support/testmain.h"

#include <QtTest>

namespace {

// Sends 64-byte buffers through silenceGapBuffer, first by calling it directly with a hand-made
// probe info, then through installBufferProbe in a running appsrc to fakesink pipeline. Every byte
// starts as 0x5a, so zeroing shows at once, and allBytes() tells which of the two values a buffer
// holds. A buffer's single reference goes into probe(), and the caller owns and must release
// whichever buffer comes back.
GstBuffer* filledBuffer(bool gap)
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 64, nullptr);
    gst_buffer_memset(buffer, 0, 0x5a, 64);
    if (gap)
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_GAP);
    return buffer;
}

// A failed mapping counts as a mismatch, so an unreadable buffer cannot pass for silence.
bool allBytes(GstBuffer* buffer, guint8 value)
{
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return false;
    bool same = true;
    for (gsize i = 0; i < map.size; ++i)
        same = same && map.data[i] == value;
    gst_buffer_unmap(buffer, &map);
    return same;
}

// Returns the buffer the info holds after the call, which may be another one than went in, or null
// when the callback answers anything but GST_PAD_PROBE_OK.
GstBuffer* probe(GstBuffer* buffer)
{
    GstPadProbeInfo info{};
    info.type = GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_PUSH);
    info.data = buffer;
    if (silenceGapBuffer(nullptr, &info, nullptr) != GST_PAD_PROBE_OK)
        return nullptr;
    return GST_PAD_PROBE_INFO_BUFFER(&info);
}

} // namespace

class TestGapSilenceProbe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { plovis::test::ensureGStreamer(); }

    void gapBufferBecomesSilence()
    {
        GstBuffer* buffer = probe(filledBuffer(true));
        QVERIFY(buffer);
        QVERIFY(!GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_GAP));
        QVERIFY(allBytes(buffer, 0));
        gst_buffer_unref(buffer);
    }

    void sharedGapBufferIsCopiedNotChanged()
    {
        GstBuffer* original = filledBuffer(true);
        gst_buffer_ref(original);  // someone else still reads it
        GstBuffer* buffer = probe(original);
        // Two references make the buffer not writable, so the probe has to put a copy into the
        // info. It gives up the reference it was passed: the copy and the original are left with
        // one each, matching the two unrefs below.
        QVERIFY(buffer != original);
        QVERIFY(allBytes(buffer, 0));
        QVERIFY(allBytes(original, 0x5a));
        QVERIFY(GST_BUFFER_FLAG_IS_SET(original, GST_BUFFER_FLAG_GAP));
        gst_buffer_unref(buffer);
        gst_buffer_unref(original);
    }

    void otherBuffersPassUntouched()
    {
        GstBuffer* original = filledBuffer(false);
        GstBuffer* buffer = probe(original);
        // Compares pointers: the very same buffer must go on, not an equal copy.
        QCOMPARE(buffer, original);
        QVERIFY(allBytes(buffer, 0x5a));
        gst_buffer_unref(buffer);
    }

    // Through a running pipeline: the named element's sink pad silences what reaches it, and a
    // name that is not in the bin installs nothing (the gap arrives as it was sent).
    void installedProbeSilencesTheNamedSinkOnly_data()
    {
        QTest::addColumn<QByteArray>("installOn");
        QTest::addColumn<bool>("silenced");
        QTest::newRow("named sink") << QByteArray("sink") << true;
        QTest::newRow("missing element") << QByteArray("nothing-here") << false;
    }

    void installedProbeSilencesTheNamedSinkOnly()
    {
        QFETCH(QByteArray, installOn);
        QFETCH(bool, silenced);
        installBufferProbe(nullptr, "sink");  // no bin: nothing to do, and no crash

        // The handoff signal is off by default in fakesink and has to be enabled; sync=false lets
        // the buffer through without waiting for its time.
        GstElement* pipeline = gst_parse_launch(
            "appsrc name=src format=time caps=audio/x-raw,format=S16LE,rate=48000,channels=1,layout=interleaved "
            "! fakesink name=sink signal-handoffs=true sync=false",
            nullptr);
        QVERIFY(pipeline);
        installBufferProbe(pipeline, installOn.constData());

        // The starting values are the opposite of a silenced buffer, so one that never arrives
        // cannot pass as silenced. They do equal what the missing-element row expects, which is
        // why the count is checked as well.
        struct Seen
        {
            bool gapFlag = true;
            bool zeroed = false;
            int count = 0;
        } seen;
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        // Runs on the streaming thread and writes to a local of the test, which is read only after
        // the pipeline has ended. The plus sign turns the lambda into the plain function pointer
        // G_CALLBACK needs.
        g_signal_connect(sink, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
                             auto* seen = static_cast<Seen*>(data);
                             seen->gapFlag = GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_GAP);
                             seen->zeroed = allBytes(buffer, 0);
                             ++seen->count;
                         }),
                         &seen);
        gst_object_unref(sink);

        // Queued before the pipeline runs: appsrc hands them on once it plays.
        GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
        GstBuffer* gap = filledBuffer(true);
        GST_BUFFER_PTS(gap) = 0;
        GST_BUFFER_DURATION(gap) = GST_MSECOND;
        GstFlowReturn flow = GST_FLOW_ERROR;
        g_signal_emit_by_name(src, "push-buffer", gap, &flow);
        // The push-buffer signal takes its own reference, unlike gst_app_src_push_buffer(), so
        // this one is still ours to release.
        gst_buffer_unref(gap);
        // Without an end of stream the run below would have no end to reach.
        g_signal_emit_by_name(src, "end-of-stream", &flow);
        gst_object_unref(src);
        const bool eos = plovis::test::runPipelineToEnd(pipeline);
        // Released before the checks, because a failing QVERIFY returns from the function at once
        // and would leak the pipeline.
        gst_object_unref(pipeline);

        QVERIFY(eos);
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.zeroed, silenced);
        QCOMPARE(seen.gapFlag, !silenced);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestGapSilenceProbe)
#include "tst_gapsilenceprobe.moc"
