// plovissurfacesink: frames go to the window's swap chain (memory chains here), the last
// sample is kept, a window arrives through prepare-window-handle, and a chain that cannot be
// made leaves the sink running without a window. The surface registry follows the sink's window
// and hands out its last picture until the sink is gone.

#include "support/testmain.h"

#include "gst/video/video_surface_registry.h"
#include "gst/video/video_surface_sink.h"

#include "platform/swapchain/memoryswapchainsystem.h"
#include "platform/swapchain/swapchain.h"

#include <gst/check/gstharness.h>
#include <gst/video/videooverlay.h>

#include <QtTest>

using namespace plovis::platform;

namespace {

// No window is created for this handle in these tests: the number is given to the sink and used
// again as the key to find its chain and its registry entry.
constexpr quintptr kWindow = 0x51;

// Makes a 4x2 frame of one colour, 4 * 2 * 4 = 32 bytes, which has to agree with the caps the
// tests set. The caller owns the buffer until gst_harness_push takes it over.
GstBuffer* solid(std::uint32_t pixel)
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 4 * 2 * 4, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    // The map is filled as 8 whole 32-bit pixels. On a little-endian machine 0xff112233 lies in
    // memory as 33 22 11 ff, which is the B, G, R, A order of the caps.
    std::fill(reinterpret_cast<std::uint32_t*>(map.data), reinterpret_cast<std::uint32_t*>(map.data) + 8, pixel);
    gst_buffer_unmap(buffer, &map);
    GST_BUFFER_PTS(buffer) = 0;
    return buffer;
}

guint64 presented(GstElement* sink)
{
    // g_object_get writes through an untyped pointer, so the variable must have the property's
    // full 64-bit width.
    guint64 count = 0;
    g_object_get(sink, "presented", &count, nullptr);
    return count;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, between initTestCase and
// cleanupTestCase.
class SurfaceSinkTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests, so its creation count and its failure switch carry over from one
    // test to the next.
    MemorySwapChainSystem windows_;

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        // The harnesses create the sink by its element name, which works only once it is
        // registered.
        QVERIFY(registerSurfaceSinkElement());
        setSwapChainSystem(&windows_);
    }

    // Takes back the pointer to windows_ before the test object, and the member with it, is
    // destroyed.
    void cleanupTestCase() { setSwapChainSystem(nullptr); }

    void presentsFramesToTheWindowAndKeepsTheLastSample()
    {
        GstHarness* h = gst_harness_new("plovissurfacesink");
        // With sync off, a frame is rendered at once instead of waiting for its time on the clock.
        g_object_set(h->element, "sync", FALSE, "enable-last-sample", TRUE, nullptr);
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(h->element), kWindow);
        gst_harness_set_src_caps_str(h, "video/x-raw,format=BGRA,width=4,height=2,framerate=15/1");
        QCOMPARE(gst_harness_push(h, solid(0xff112233u)), GST_FLOW_OK);
        MemorySwapChain* chain = windows_.chainFor(kWindow);
        QVERIFY(chain);
        QCOMPARE(chain->width(), 4);
        const auto image = chain->lastImage();
        QCOMPARE(image.size(), std::size_t(32));
        // The lowest byte of 0xff112233 is blue, so the image starts with 0x33.
        QCOMPARE(image[0], std::uint8_t(0x33));
        QVERIFY(presented(h->element) >= 1);  // the preroll frame is shown too
        GstSample* last = nullptr;
        g_object_get(h->element, "last-sample", &last, nullptr);
        QVERIFY(last);
        // Reading the property hands over a reference of its own, which has to be dropped here.
        gst_sample_unref(last);
        gst_harness_teardown(h);
        QVERIFY(!windows_.chainFor(kWindow));  // released with the sink's stop
    }

    void withoutAWindowOnlyTheLastSampleIsKept()
    {
        GstHarness* h = gst_harness_new("plovissurfacesink");
        g_object_set(h->element, "sync", FALSE, nullptr);
        gst_harness_set_src_caps_str(h, "video/x-raw,format=BGRA,width=4,height=2,framerate=15/1");
        QCOMPARE(gst_harness_push(h, solid(0)), GST_FLOW_OK);
        QCOMPARE(presented(h->element), guint64(0));
        gst_harness_teardown(h);
    }

    void aChainThatCannotBeMadeLeavesTheSinkRunning()
    {
        // The switch acts on the shared system, so it is turned back at the end for the later
        // tests, which need real chains.
        windows_.setCreationFails(true);
        GstHarness* h = gst_harness_new("plovissurfacesink");
        g_object_set(h->element, "sync", FALSE, nullptr);
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(h->element), kWindow);
        gst_harness_set_src_caps_str(h, "video/x-raw,format=BGRA,width=4,height=2,framerate=15/1");
        QCOMPARE(gst_harness_push(h, solid(0)), GST_FLOW_OK);
        // A second frame shows that the stream also goes on after the first one found no chain.
        QCOMPARE(gst_harness_push(h, solid(0)), GST_FLOW_OK);
        QCOMPARE(presented(h->element), guint64(0));
        QCOMPARE(windows_.createdCount(), 1);  // from the first test only: one attempt, no retry
        gst_harness_teardown(h);
        windows_.setCreationFails(false);
    }

    void theRegistryFollowsTheSinksWindow()
    {
        constexpr quintptr kOther = 0x52;
        // Earlier tests used the same handle, so this also checks that their sinks left no entry
        // behind.
        QVERIFY(!plovis::isPresentedSurface(kWindow));
        GstHarness* h = gst_harness_new("plovissurfacesink");
        g_object_set(h->element, "sync", FALSE, "enable-last-sample", TRUE, nullptr);
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(h->element), kWindow);
        // The registry knows the window as soon as the handle is set, before caps or a frame
        // arrive.
        QVERIFY(plovis::isPresentedSurface(kWindow));
        QVERIFY(plovis::presentedSurfacePicture(kWindow).isNull());  // nothing presented yet
        gst_harness_set_src_caps_str(h, "video/x-raw,format=BGRA,width=4,height=2,framerate=15/1");
        QCOMPARE(gst_harness_push(h, solid(0xff102030u)), GST_FLOW_OK);
        const plovis::PresentedSurfacePicture picture = plovis::presentedSurfacePicture(kWindow);
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.width, 4);
        QCOMPARE(picture.height, 2);
        // 0xff102030 lies in memory as 30 20 10 ff: index 0 is blue, index 2 is red.
        QCOMPARE(picture.pixels[0], std::uint8_t(0x30));
        QCOMPARE(picture.pixels[2], std::uint8_t(0x10));
        // Another window: the old one is no surface any more.
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(h->element), kOther);
        QVERIFY(!plovis::isPresentedSurface(kWindow));
        QVERIFY(plovis::isPresentedSurface(kOther));
        gst_harness_teardown(h);
        QVERIFY(!plovis::isPresentedSurface(kOther));
        QVERIFY(plovis::presentedSurfacePicture(kOther).isNull());
    }

    // A window that lost its picture while nothing flows (a paused clip) gets the last frame
    // again through the overlay's expose, called on the application's thread.
    void anExposeShowsTheLastFrameAgain()
    {
        constexpr quintptr kExposed = 0x53;
        GstHarness* h = gst_harness_new("plovissurfacesink");
        g_object_set(h->element, "sync", FALSE, "enable-last-sample", TRUE, "force-aspect-ratio", TRUE, nullptr);
        gboolean keepAspect = FALSE;
        g_object_get(h->element, "force-aspect-ratio", &keepAspect, nullptr);
        QVERIFY(keepAspect);
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(h->element), kExposed);
        gst_harness_set_src_caps_str(h, "video/x-raw,format=BGRA,width=4,height=2,framerate=15/1");
        QCOMPARE(gst_harness_push(h, solid(0xff445566u)), GST_FLOW_OK);
        MemorySwapChain* chain = windows_.chainFor(kExposed);
        QVERIFY(chain);
        // Both counts are taken as a baseline because the preroll may already have shown the
        // frame; only the increase by one matters.
        const std::uint64_t before = chain->presentedCount();
        const guint64 countedBefore = presented(h->element);
        // No frame is pushed here, and the counts are read right after the call, so the expose
        // must have presented by the time it returns.
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(h->element));
        QCOMPARE(chain->presentedCount(), before + 1);
        QCOMPARE(presented(h->element), countedBefore + 1);
        QCOMPARE(chain->lastImage()[0], std::uint8_t(0x66));
        gst_harness_teardown(h);
        QVERIFY(!plovis::isPresentedSurface(kExposed));
    }
};

// The Q_OBJECT class is declared in this source file, so its moc output has to be included below
// it.
PLOVIS_TEST_GUILESS_MAIN(SurfaceSinkTest)
#include "tst_surfacesink.moc"
