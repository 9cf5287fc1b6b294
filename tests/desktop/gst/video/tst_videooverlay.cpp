// plovisoverlay through GstHarness: "draw" gets the pipeline's device and a writable view of
// the frame, and what it draws goes downstream; "repeat" and "pass" send frames on as they are;
// without a device the frame passes untouched.

#include "support/testmain.h"

#include "gst/video/video_overlay.h"
#include "platform/gpu/gpu.h"
#include "video/gpudevicecontext.h"

#include <gst/check/gstharness.h>

#include <QtTest>

#include <vector>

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

// Keeps the frame "drawn" hands over mapped for reading, as the program presenter does.
struct DrawnFrames
{
    std::vector<GstMapInfo> maps;
    std::vector<GstBuffer*> buffers;
    bool mapped = true;
    ~DrawnFrames()
    {
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            gst_buffer_unmap(buffers[i], &maps[i]);
            gst_buffer_unref(buffers[i]);
        }
    }
};

bool inFrameMemory(GstBuffer* buffer)
{
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return false;
    const auto memory = plovis::platform::GpuFrameMemory::find(map.data, map.size);
    gst_buffer_unmap(buffer, &map);
    return memory && memory->handle >= 0;
}

void onDrawn(GstElement*, gpointer buffer, gpointer data)
{
    auto* drawn = static_cast<DrawnFrames*>(data);
    GstMapInfo map;
    if (!gst_buffer_map(static_cast<GstBuffer*>(buffer), &map, GST_MAP_READ)) {
        drawn->mapped = false;
        return;
    }
    drawn->buffers.push_back(gst_buffer_ref(static_cast<GstBuffer*>(buffer)));
    drawn->maps.push_back(map);
}

gboolean onDrawNothing(GstElement*, gpointer, gpointer, guint64, guint64, gpointer)
{
    return FALSE;
}

// Whether two buffers show the same bytes in memory (one is not a copy of the other).
bool sameBytes(GstBuffer* a, GstBuffer* b)
{
    GstMapInfo first, second;
    if (!gst_buffer_map(a, &first, GST_MAP_READ))
        return false;
    if (!gst_buffer_map(b, &second, GST_MAP_READ)) {
        gst_buffer_unmap(a, &first);
        return false;
    }
    const bool same = first.data == second.data && first.size == second.size;
    gst_buffer_unmap(b, &second);
    gst_buffer_unmap(a, &first);
    return same;
}

GstBuffer* pushTiny(GstHarness* h, GstClockTime pts)
{
    GstBuffer* in = gst_buffer_new_allocate(nullptr, 2 * 2 * 4, nullptr);
    gst_buffer_memset(in, 0, 0, 2 * 2 * 4);
    GST_BUFFER_PTS(in) = pts;
    return gst_harness_push_and_pull(h, in);
}

// The frame a "pass" handler gives (a reference each call), or none.
struct PassedFrame
{
    GstBuffer* frame = nullptr;
    int calls = 0;
};

gpointer onPass(GstElement*, guint64, guint64, gpointer data)
{
    auto* pass = static_cast<PassedFrame*>(data);
    ++pass->calls;
    return pass->frame ? gst_buffer_ref(pass->frame) : nullptr;
}

// An overlay of its own size (8x4) on a harness fed 2x2 pacing frames, with "draw" and
// "repeat" handlers.
struct SizedOverlay
{
    std::shared_ptr<GpuDevice> device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
    GstHarness* h = gst_harness_new("plovisoverlay");
    DrawCall call;
    RepeatAnswer repeat;
    gulong drawId = 0;

    SizedOverlay()
    {
        setGpuDeviceContext(h->element, device);
        g_object_set(h->element, "width", 8u, "height", 4u, nullptr);
        drawId = g_signal_connect(h->element, "draw", G_CALLBACK(onDraw), &call);
        g_signal_connect(h->element, "repeat", G_CALLBACK(onRepeat), &repeat);
    }
    ~SizedOverlay() { gst_harness_teardown(h); }
    void start() { gst_harness_set_src_caps_str(h, "video/x-raw,format=BGRA,width=2,height=2,framerate=60/1"); }
};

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
    // "repeat" handler answering TRUE gets the last drawn frame sent on again (its bytes, this
    // frame's time, flagged droppable) without a draw; FALSE draws again.
    void repeatSendsTheLastDrawnFrameAgain()
    {
        SizedOverlay overlay;
        GstHarness* h = overlay.h;
        DrawCall& call = overlay.call;
        RepeatAnswer& repeat = overlay.repeat;
        overlay.start();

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
        QVERIFY(sameBytes(again, drawn));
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
    }

    // A frame a "pass" handler gives goes out as it is (its bytes, this frame's time, not
    // droppable) and to "drawn" without a draw; it is the last drawn frame a repeat sends on. One
    // smaller than the output frames is not sent, and the frame is drawn.
    void passSendsTheGivenFrameInsteadOfDrawing_data()
    {
        QTest::addColumn<int>("givenBytes");
        QTest::addColumn<bool>("passed");
        QTest::newRow("a whole frame") << 8 * 4 * 4 << true;
        QTest::newRow("too small") << 8 * 4 * 4 - 1 << false;
    }

    void passSendsTheGivenFrameInsteadOfDrawing()
    {
        QFETCH(int, givenBytes);
        QFETCH(bool, passed);
        SizedOverlay overlay;
        DrawnFrames drawnFrames;
        PassedFrame pass;
        g_signal_connect(overlay.h->element, "drawn", G_CALLBACK(onDrawn), &drawnFrames);
        g_signal_connect(overlay.h->element, "pass", G_CALLBACK(onPass), &pass);
        overlay.start();
        pass.frame = gst_buffer_new_allocate(nullptr, gsize(givenBytes), nullptr);
        gst_buffer_memset(pass.frame, 0, 0x42, gsize(givenBytes));

        GstBuffer* out = pushTiny(overlay.h, 10 * GST_MSECOND);
        QVERIFY(out);
        QCOMPARE(pass.calls, 1);
        QCOMPARE(overlay.call.calls, passed ? 0 : 1);
        QCOMPARE(sameBytes(out, pass.frame), passed);
        QCOMPARE(GST_BUFFER_PTS(out), 10 * GST_MSECOND);
        QVERIFY(!GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_DROPPABLE));
        QCOMPARE(drawnFrames.buffers.size(), std::size_t(1));
        QVERIFY(sameBytes(drawnFrames.buffers.front(), out));

        overlay.repeat.answer = TRUE;
        GstBuffer* again = pushTiny(overlay.h, 30 * GST_MSECOND);
        QCOMPARE(pass.calls, 1);  // a repeat asks for no frame
        QVERIFY(sameBytes(again, out));
        gst_buffer_unref(again);
        gst_buffer_unref(out);
        gst_buffer_unref(pass.frame);
    }

    // A frame sent on again goes back to its pool once the frame and its repeats are gone, in
    // whichever order they go: a pool throws away a frame whose memory is still shared, and
    // then every frame after a repeat would be a fresh allocation. The pool's frames, and their
    // repeats, lie in frame memory the program window shows without a copy.
    void aRepeatedFrameGoesBackToItsPool()
    {
        SizedOverlay overlay;
        overlay.start();

        GstBuffer* drawn = pushTiny(overlay.h, 0);
        QVERIFY(inFrameMemory(drawn));
        bool freed = false;
        gst_mini_object_weak_ref(GST_MINI_OBJECT_CAST(drawn), [](gpointer data, GstMiniObject*) {
            *static_cast<bool*>(data) = true;
        }, &freed);
        overlay.repeat.answer = TRUE;
        GstBuffer* again = pushTiny(overlay.h, 20 * GST_MSECOND);
        QVERIFY(inFrameMemory(again));
        gst_buffer_unref(drawn);  // the frame before its repeat
        overlay.repeat.answer = FALSE;
        for (int i = 0; i < 4; ++i)
            gst_buffer_unref(pushTiny(overlay.h, (40 + 20 * i) * GST_MSECOND));  // the overlay lets go of it too
        gst_buffer_unref(again);
        for (int i = 0; i < 4; ++i)
            gst_buffer_unref(pushTiny(overlay.h, (120 + 20 * i) * GST_MSECOND));
        QCOMPARE(overlay.call.calls, 9);
        QVERIFY(!freed);
    }

    // "drawn" hands over the very frame that goes downstream, once drawn, readable while held;
    // a held frame is still sent on again by a repeat (its bytes, not a copy), and the next
    // draw gets another frame. A frame "draw" declined is not handed over.
    void drawnHandsOverTheDrawnFrameForReading()
    {
        SizedOverlay overlay;
        DrawnFrames drawnFrames;
        g_signal_connect(overlay.h->element, "drawn", G_CALLBACK(onDrawn), &drawnFrames);
        overlay.start();

        GstBuffer* first = pushTiny(overlay.h, 0);
        QVERIFY(drawnFrames.mapped);
        QCOMPARE(drawnFrames.buffers.size(), std::size_t(1));
        QCOMPARE(drawnFrames.buffers[0], first);
        QCOMPARE(drawnFrames.maps[0].data[0], guint8(0x7f));

        overlay.repeat.answer = TRUE;
        GstBuffer* again = pushTiny(overlay.h, 20 * GST_MSECOND);
        QCOMPARE(drawnFrames.buffers.size(), std::size_t(1));
        QVERIFY(sameBytes(again, first));

        overlay.repeat.answer = FALSE;
        GstBuffer* second = pushTiny(overlay.h, 40 * GST_MSECOND);
        QCOMPARE(overlay.call.calls, 2);
        QCOMPARE(drawnFrames.buffers.size(), std::size_t(2));
        QCOMPARE(drawnFrames.buffers[1], second);
        QVERIFY(!sameBytes(second, first));

        g_signal_handler_disconnect(overlay.h->element, overlay.drawId);
        g_signal_connect(overlay.h->element, "draw", G_CALLBACK(onDrawNothing), nullptr);
        GstBuffer* declined = pushTiny(overlay.h, 60 * GST_MSECOND);
        QCOMPARE(drawnFrames.buffers.size(), std::size_t(2));
        for (GstBuffer* buffer : {first, again, second, declined})
            gst_buffer_unref(buffer);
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
