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
