// plovisoverlay through GstHarness: "draw" gets the pipeline's device and a writable view of
// the frame, and what it draws goes downstream; without a device the frame passes untouched.

#include "support/testmain.h"

#include "gst/video/video_overlay.h"
#include "video/gpudevicecontext.h"

#include <gst/check/gstharness.h>

#include <QtTest>

using plovis::platform::GpuDevice;
using plovis::platform::GpuTexture;

namespace {

struct DrawCall
{
    int calls = 0;
    GpuDevice* device = nullptr;
    guint64 pts = 0;
    int width = 0;
};

gboolean onDraw(GstElement*, gpointer device, gpointer frame, guint64 pts, guint64, gpointer data)
{
    auto* call = static_cast<DrawCall*>(data);
    auto* texture = static_cast<GpuTexture*>(frame);
    ++call->calls;
    call->device = static_cast<GpuDevice*>(device);
    call->pts = pts;
    call->width = texture->width();
    texture->row(0)[0] = 0x7f;
    return TRUE;
}

struct RepeatAnswer
{
    gboolean answer = FALSE;
    int calls = 0;
};

gboolean onRepeat(GstElement*, guint64, guint64, gpointer data)
{
    auto* repeat = static_cast<RepeatAnswer*>(data);
    ++repeat->calls;
    return repeat->answer;
}

GstBuffer* pushTiny(GstHarness* h, GstClockTime pts)
{
    GstBuffer* in = gst_buffer_new_allocate(nullptr, 2 * 2 * 4, nullptr);
    gst_buffer_memset(in, 0, 0, 2 * 2 * 4);
    GST_BUFFER_PTS(in) = pts;
    return gst_harness_push_and_pull(h, in);
}

} // namespace

class VideoOverlayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(registerVideoOverlayElement());
    }

    void drawSeesTheDeviceAndWritesTheFrame()
    {
        auto device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        GstHarness* h = gst_harness_new("plovisoverlay");
        setGpuDeviceContext(h->element, device);
        DrawCall call;
        g_signal_connect(h->element, "draw", G_CALLBACK(onDraw), &call);
        gst_harness_set_src_caps_str(h, "video/x-raw,format=BGRA,width=8,height=4,framerate=60/1");
        GstBuffer* in = gst_buffer_new_allocate(nullptr, 8 * 4 * 4, nullptr);
        gst_buffer_memset(in, 0, 0, 8 * 4 * 4);
        GST_BUFFER_PTS(in) = 5 * GST_MSECOND;
        GstBuffer* out = gst_harness_push_and_pull(h, in);
        QCOMPARE(call.calls, 1);
        QCOMPARE(call.device, device.get());
        QCOMPARE(call.pts, guint64(5 * GST_MSECOND));
        QCOMPARE(call.width, 8);
        guint8 first = 0;
        gst_buffer_extract(out, 0, &first, 1);
        QCOMPARE(first, guint8(0x7f));
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    // With a size of its own the overlay draws frames of that size from a tiny pacing input; a
    // "repeat" handler answering TRUE gets the last drawn frame sent on again (its memory, this
    // frame's time, flagged droppable) without a draw; FALSE draws again.
    void repeatSendsTheLastDrawnFrameAgain()
    {
        auto device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        GstHarness* h = gst_harness_new("plovisoverlay");
        setGpuDeviceContext(h->element, device);
        g_object_set(h->element, "width", 8u, "height", 4u, nullptr);
        DrawCall call;
        RepeatAnswer repeat;
        g_signal_connect(h->element, "draw", G_CALLBACK(onDraw), &call);
        g_signal_connect(h->element, "repeat", G_CALLBACK(onRepeat), &repeat);
        gst_harness_set_src_caps_str(h, "video/x-raw,format=BGRA,width=2,height=2,framerate=60/1");

        GstBuffer* drawn = pushTiny(h, 0);
        QVERIFY(drawn);
        QCOMPARE(call.calls, 1);
        QCOMPARE(call.width, 8);
        QCOMPARE(repeat.calls, 0);  // nothing drawn yet that could be repeated
        QCOMPARE(gst_buffer_get_size(drawn), gsize(8 * 4 * 4));
        QVERIFY(!GST_BUFFER_FLAG_IS_SET(drawn, GST_BUFFER_FLAG_DROPPABLE));

        repeat.answer = TRUE;
        GstBuffer* again = pushTiny(h, 20 * GST_MSECOND);
        QCOMPARE(call.calls, 1);
        QCOMPARE(repeat.calls, 1);
        QVERIFY(GST_BUFFER_FLAG_IS_SET(again, GST_BUFFER_FLAG_DROPPABLE));
        QCOMPARE(GST_BUFFER_PTS(again), 20 * GST_MSECOND);
        QCOMPARE(gst_buffer_peek_memory(again, 0), gst_buffer_peek_memory(drawn, 0));
        guint8 first = 0;
        gst_buffer_extract(again, 0, &first, 1);
        QCOMPARE(first, guint8(0x7f));

        repeat.answer = FALSE;
        GstBuffer* fresh = pushTiny(h, 40 * GST_MSECOND);
        QCOMPARE(call.calls, 2);
        QCOMPARE(call.pts, guint64(40 * GST_MSECOND));
        QVERIFY(!GST_BUFFER_FLAG_IS_SET(fresh, GST_BUFFER_FLAG_DROPPABLE));
        for (GstBuffer* buffer : {drawn, again, fresh})
            gst_buffer_unref(buffer);
        gst_harness_teardown(h);
    }

    // A frame of the overlay's own size that no handler drew is opaque black, never pool memory.
    void aFrameOfItsOwnSizeNobodyDrewIsOpaqueBlack()
    {
        auto device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        GstHarness* h = gst_harness_new("plovisoverlay");
        setGpuDeviceContext(h->element, device);
        g_object_set(h->element, "width", 8u, "height", 4u, nullptr);
        gst_harness_set_src_caps_str(h, "video/x-raw,format=BGRA,width=2,height=2,framerate=60/1");
        GstBuffer* out = pushTiny(h, 0);
        QVERIFY(out);
        GstMapInfo map;
        QVERIFY(gst_buffer_map(out, &map, GST_MAP_READ));
        QCOMPARE(map.size, gsize(8 * 4 * 4));
        bool black = true;
        for (gsize i = 0; i < map.size; i += 4)
            black = black && map.data[i] == 0 && map.data[i + 1] == 0 && map.data[i + 2] == 0 && map.data[i + 3] == 0xff;
        gst_buffer_unmap(out, &map);
        QVERIFY(black);
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    void withoutADeviceFramesPassUntouched()
    {
        GstHarness* h = gst_harness_new("plovisoverlay");
        DrawCall call;
        g_signal_connect(h->element, "draw", G_CALLBACK(onDraw), &call);
        gst_harness_set_src_caps_str(h, "video/x-raw,format=BGRA,width=8,height=4,framerate=60/1");
        GstBuffer* in = gst_buffer_new_allocate(nullptr, 8 * 4 * 4, nullptr);
        gst_buffer_memset(in, 0, 0, 8 * 4 * 4);
        GstBuffer* out = gst_harness_push_and_pull(h, in);
        QCOMPARE(call.calls, 0);
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }
};

PLOVIS_TEST_GUILESS_MAIN(VideoOverlayTest)
#include "tst_videooverlay.moc"
