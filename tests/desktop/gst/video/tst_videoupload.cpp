// plovisupload through GstHarness: conversion to BGRA at the size downstream asks for, the
// picture fitted at its display aspect with transparent borders, the device and opaque tags,
// output frames from a pool of its own, and the error for a frame without a device.

#include "support/testmain.h"

#include "gst/video/video_upload.h"
#include "platform/gpu/gpu.h"
#include "video/gpudevicecontext.h"
#include "video/gpudevicemeta.h"

#include <gst/check/gstharness.h>
#include <gst/video/video.h>

#include <QSet>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using plovis::platform::GpuDevice;

namespace {

// Rows are packed at width * 4 bytes, the layout GStreamer gives BGRx by default, so no video meta
// is needed. The pixel is written as a native 32-bit word: on a little-endian machine 0xff3060c0
// lies in memory as blue c0, green 60, red 30 and then the padding byte ff. The caller owns the
// buffer until it is pushed into a harness, which takes it over.
GstBuffer* solidBgrx(int width, int height, std::uint32_t pixel)
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(width) * gsize(height) * 4, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    auto* pixels = reinterpret_cast<std::uint32_t*>(map.data);
    std::fill(pixels, pixels + std::size_t(width) * std::size_t(height), pixel);
    gst_buffer_unmap(buffer, &map);
    GST_BUFFER_PTS(buffer) = 0;
    GST_BUFFER_DURATION(buffer) = GST_SECOND / 25;
    return buffer;
}

// Reads rows as packed at width * 4 bytes, so width must be that of the output caps and x and y
// must lie inside the frame. Pixel (20, 10) of a 64-wide frame starts at byte (10 * 64 + 20) * 4 =
// 2640. In the returned word blue is the lowest byte and alpha the highest, hence the callers' `>>
// 24`.
std::uint32_t pixelOf(GstBuffer* buffer, int width, int x, int y)
{
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_READ);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, map.data + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4, 4);
    gst_buffer_unmap(buffer, &map);
    return pixel;
}

// The BGRA bytes (blue, green, red) a Y'CbCr sample of 8-bit values gives by the matrix of
// Kr and Kb, in either range.
std::array<int, 3> expectedBgr(int y, int u, int v, double kr, double kb, bool fullRange)
{
    // Limited range puts black at 16 and white at 235, so 140 becomes 124 / 219 = 0.566, while
    // full range gives 140 / 255 = 0.549. Chroma is centred on 128 in both ranges and only its
    // span differs.
    const double luma = fullRange ? y / 255.0 : (y - 16) / 219.0;
    const double cb = (u - 128) / (fullRange ? 255.0 : 224.0);
    const double cr = (v - 128) / (fullRange ? 255.0 : 224.0);
    // Red and blue follow directly from their colour differences. Green has none of its own, so
    // the next line solves it from luma = kr * red + kg * green + kb * blue, with kg = 1 - kr -
    // kb.
    const double red = luma + 2 * (1 - kr) * cr, blue = luma + 2 * (1 - kb) * cb;
    const double green = (luma - kr * red - kb * blue) / (1 - kr - kb);
    // Some Y'CbCr triples lie outside RGB, so the value is clamped before it is scaled; adding 0.5
    // makes the cast round instead of truncate.
    const auto byte = [](double value) { return int(std::clamp(value, 0.0, 1.0) * 255 + 0.5); };
    return {byte(blue), byte(green), byte(red)};
}

// Writes every sample of the three components of a planar or semi-planar YUV frame: the 8-bit
// value that `value(component, x, y)` gives for the luma position the sample stands for, shifted
// up to the frame's depth as a 10- or 12-bit encoder would give it.
template<typename Value>
void fillYuv(GstVideoFrame& frame, Value value)
{
    const GstVideoFormatInfo* format = frame.info.finfo;
    // The depth of component 0 is applied to all three, so the formats passed in must have luma
    // and chroma of equal depth.
    const int depth = GST_VIDEO_FRAME_COMP_DEPTH(&frame, 0);
    for (int component = 0; component < 3; ++component) {
        auto* data = static_cast<std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&frame, component));
        const int stride = GST_VIDEO_FRAME_COMP_STRIDE(&frame, component);
        // The step is the distance in bytes between neighbouring samples of one component: 1 for
        // I420, 2 for the interleaved chroma of NV12 and 2 for 10-bit planes. Together with the
        // component's own data pointer it lets one loop write every layout, and YV12 needs no
        // special case for its swapped planes.
        const int step = GST_VIDEO_FRAME_COMP_PSTRIDE(&frame, component);
        const int wSub = format->w_sub[component], hSub = format->h_sub[component];
        for (int row = 0; row < GST_VIDEO_FRAME_COMP_HEIGHT(&frame, component); ++row) {
            for (int x = 0; x < GST_VIDEO_FRAME_COMP_WIDTH(&frame, component); ++x) {
                // Shifting by the subsampling turns a chroma position back into a luma one: chroma
                // column 10 of 4:2:0 stands for luma column 20. The value is scaled by the extra
                // bits, so 140 becomes 560 at 10 bits and 2240 at 12.
                const int sampleValue = value(component, x << wSub, row << hSub) << (depth - 8);
                std::uint8_t* sample = data + std::ptrdiff_t(row) * stride + std::ptrdiff_t(x) * step;
                if (depth > 8) {
                    const auto wide = std::uint16_t(sampleValue);
                    std::memcpy(sample, &wide, sizeof wide);
                } else {
                    *sample = std::uint8_t(sampleValue);
                }
            }
        }
    }
}

// An upload on the device, its caps set.
GstHarness* uploadOn(const std::shared_ptr<GpuDevice>& device, const QString& inCaps, const char* outCaps)
{
    // The device is set before the caps, so it is in place for negotiation as well as for the
    // first frame. The caller must end the returned harness with gst_harness_teardown, after it
    // has released the buffers it pulled.
    GstHarness* h = gst_harness_new("plovisupload");
    setGpuDeviceContext(h->element, device);
    gst_harness_set_caps_str(h, inCaps.toUtf8().constData(), outCaps);
    return h;
}

} // namespace

// The class has no fields: each test makes its own device and element, so the tests can run alone
// or in any order once initTestCase has run. Qt Test calls a `_data` slot first and then its
// partner once per row. Device pointers are locals that outlive the harness or pipeline, which
// keeps the identity checks against device.get() valid.
class VideoUploadTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots. GStreamer must be initialised before an element
    // can be registered, and without the registration the name plovisupload could not be resolved
    // by any of the tests.
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(registerVideoUploadElement());
    }

    void fitsTheDisplayAspectWithTransparentBorders_data()
    {
        QTest::addColumn<int>("inWidth");
        QTest::addColumn<int>("inHeight");
        QTest::addColumn<QString>("inPar");
        // A negative x means the row has no border to probe, and the test then skips the alpha
        // check.
        QTest::addColumn<QPoint>("border");
        QTest::addColumn<QPoint>("inside");
        // 40x30 scaled to the full height of 36 is 48 wide, which leaves 8 columns at each side of
        // the 64: column 2 is border and column 32 is picture. In the next row 84x36 scaled to 64
        // wide is about 27 high, so row 1 lies in the upper border.
        QTest::newRow("4:3 into 16:9: pillar box") << 40 << 30 << "1/1" << QPoint(2, 18) << QPoint(32, 18);
        QTest::newRow("21:9 into 16:9: letter box") << 84 << 36 << "1/1" << QPoint(32, 1) << QPoint(32, 18);
        // 48 pixels, each 4/3 as wide as high, display as wide as 64 square ones, so the picture
        // fills 64x36 exactly. The probe sits near the corner at (1, 1), where a fit that ignored
        // the pixel aspect would leave a border.
        QTest::newRow("anamorphic 4:3 pixels to 16:9") << 48 << 36 << "4/3" << QPoint(-1, -1) << QPoint(1, 1);
    }

    void fitsTheDisplayAspectWithTransparentBorders()
    {
        QFETCH(int, inWidth);
        QFETCH(int, inHeight);
        QFETCH(QString, inPar);
        QFETCH(QPoint, border);
        QFETCH(QPoint, inside);
        auto device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        GstHarness* h = gst_harness_new("plovisupload");
        setGpuDeviceContext(h->element, device);
        const QString inCaps = QStringLiteral("video/x-raw,format=BGRx,width=%1,height=%2,framerate=25/1,"
                                              "pixel-aspect-ratio=%3")
                                   .arg(inWidth)
                                   .arg(inHeight)
                                   .arg(inPar);
        gst_harness_set_caps_str(h, inCaps.toUtf8().constData(),
                                 "video/x-raw,format=BGRA,width=64,height=36,pixel-aspect-ratio=1/1,framerate=25/1");
        // The harness takes the input buffer over and hands back a reference to the output, which
        // the test must release.
        GstBuffer* out = gst_harness_push_and_pull(h, solidBgrx(inWidth, inHeight, 0xff3060c0u));
        QVERIFY(out);
        QCOMPARE(gpuDeviceOfBuffer(out), device.get());
        if (border.x() >= 0)
            QCOMPARE(pixelOf(out, 64, border.x(), border.y()) >> 24, 0u);  // transparent, not black
        // All four bytes are compared, alpha included. This works because the source's padding
        // byte is already 0xff, and because scaling a solid colour must not change it away from
        // the edges.
        QCOMPARE(pixelOf(out, 64, inside.x(), inside.y()), 0xff3060c0u);
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    void keepsTheInputSizeWhenDownstreamNamesNone()
    {
        auto device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        GstHarness* h = gst_harness_new("plovisupload");
        setGpuDeviceContext(h->element, device);
        gst_harness_set_caps_str(h, "video/x-raw,format=I420,width=32,height=16,framerate=30/1",
                                 "video/x-raw,format=BGRA");
        // 512 bytes of luma and twice 128 of chroma make 768. The strides of 32 and 16 are already
        // multiples of four, so GStreamer's default I420 layout adds no padding and this size is
        // exact.
        GstBuffer* in = gst_buffer_new_allocate(nullptr, 32 * 16 * 3 / 2, nullptr);
        gst_buffer_memset(in, 0, 0x80, 32 * 16 * 3 / 2);
        GstBuffer* out = gst_harness_push_and_pull(h, in);
        QVERIFY(out);
        // The harness's sink pad is the one that receives the element's output, so its caps show
        // what was negotiated. They are read after the first frame has come through.
        GstCaps* caps = gst_pad_get_current_caps(h->sinkpad);
        GstVideoInfo info;
        QVERIFY(gst_video_info_from_caps(&info, caps));
        QCOMPARE(GST_VIDEO_INFO_WIDTH(&info), 32);
        QCOMPARE(GST_VIDEO_INFO_HEIGHT(&info), 16);
        QCOMPARE(GST_VIDEO_INFO_FORMAT(&info), GST_VIDEO_FORMAT_BGRA);
        gst_caps_unref(caps);
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    // Frames are tagged opaque only when every alpha is 255: a YUV picture without alpha over the
    // whole output (the compositor then shows it as it is, without composing).
    void tagsOnlyWholeFramesWithoutAlphaOpaque_data()
    {
        // Heights are 36 on both sides with square pixels, so a width of 64 covers the output and
        // a width of 48 leaves 8 transparent columns at each side.
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("inWidth");
        QTest::addColumn<bool>("opaque");
        QTest::newRow("I420 over the whole frame") << "I420" << 64 << true;
        QTest::newRow("NV12 over the whole frame") << "NV12" << 64 << true;
        QTest::newRow("BGRx: the converter copies its padding byte") << "BGRx" << 64 << false;
        QTest::newRow("BGRA: alpha of its own") << "BGRA" << 64 << false;
        QTest::newRow("I420 pillar boxed: transparent borders") << "I420" << 48 << false;
    }

    void tagsOnlyWholeFramesWithoutAlphaOpaque()
    {
        QFETCH(QString, format);
        QFETCH(int, inWidth);
        QFETCH(bool, opaque);
        auto device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        GstHarness* h = uploadOn(device,
                                 QStringLiteral("video/x-raw,format=%1,width=%2,height=36,framerate=25/1,"
                                                "pixel-aspect-ratio=1/1").arg(format).arg(inWidth),
                                 "video/x-raw,format=BGRA,width=64,height=36,pixel-aspect-ratio=1/1,framerate=25/1");
        GstVideoInfo info;
        QVERIFY(gst_video_info_set_format(&info, gst_video_format_from_string(format.toLatin1().constData()),
                                          guint(inWidth), 36));
        GstBuffer* in = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
        // For BGRx this also sets the padding byte to 0x80. Copied into alpha it is not 255, so an
        // opaque tag on that frame would be wrong.
        gst_buffer_memset(in, 0, 0x80, GST_VIDEO_INFO_SIZE(&info));
        GST_BUFFER_PTS(in) = 0;
        GstBuffer* out = gst_harness_push_and_pull(h, in);
        QVERIFY(out);
        QCOMPARE(gpuBufferIsOpaque(out), opaque);
        if (opaque) {
            GstMapInfo map;
            QVERIFY(gst_buffer_map(out, &map, GST_MAP_READ));
            // Alpha is byte 3 of each BGRA pixel. The loop checks every one, because a single
            // value below 255 would make the tag false for the whole frame.
            for (gsize i = 3; i < map.size; i += 4)
                QCOMPARE(int(map.data[i]), 255);
            gst_buffer_unmap(out, &map);
        }
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    // A solid YUV colour comes out as the exact matrix gives it, within rounding, whichever way
    // the picture goes: unscaled 4:2:0 through libyuv, scaled or 4:2:2 through the converter.
    void convertsYuvByItsMatrix_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("colorimetry");
        QTest::addColumn<int>("inWidth");
        QTest::addColumn<double>("kr");
        QTest::addColumn<double>("kb");
        QTest::addColumn<bool>("fullRange");
        QTest::addColumn<bool>("direct");  // through libyuv, not the general converter
        // The direct column is true for the unscaled 8-bit and 10-bit rows, 4:2:2 and 4:4:4
        // included, and false for the two scaled rows and for 12-bit. A row thus checks which path
        // was chosen as well as the colour it produced.
        QTest::newRow("I420 BT.709") << "I420" << "bt709" << 64 << 0.2126 << 0.0722 << false << true;
        QTest::newRow("I420 BT.601") << "I420" << "bt601" << 64 << 0.299 << 0.114 << false << true;
        // A GStreamer colorimetry string of four numbers gives range, matrix, transfer and
        // primaries. The leading 1 selects full range, which the plain name bt709 does not.
        QTest::newRow("I420 BT.709 full range") << "I420" << "1:3:5:1" << 64 << 0.2126 << 0.0722 << true << true;
        QTest::newRow("I420 BT.2020") << "I420" << "bt2020" << 64 << 0.2627 << 0.0593 << false << true;
        QTest::newRow("NV12 BT.709") << "NV12" << "bt709" << 64 << 0.2126 << 0.0722 << false << true;
        QTest::newRow("YV12 BT.709") << "YV12" << "bt709" << 64 << 0.2126 << 0.0722 << false << true;
        QTest::newRow("I420 BT.709 scaled") << "I420" << "bt709" << 32 << 0.2126 << 0.0722 << false << false;
        QTest::newRow("Y42B BT.709") << "Y42B" << "bt709" << 64 << 0.2126 << 0.0722 << false << true;
        QTest::newRow("Y444 BT.709") << "Y444" << "bt709" << 64 << 0.2126 << 0.0722 << false << true;
        QTest::newRow("I420_10LE BT.709") << "I420_10LE" << "bt709" << 64 << 0.2126 << 0.0722 << false << true;
        QTest::newRow("I420_10LE BT.2020") << "I420_10LE" << "bt2020" << 64 << 0.2627 << 0.0593 << false << true;
        QTest::newRow("I422_10LE BT.709") << "I422_10LE" << "bt709" << 64 << 0.2126 << 0.0722 << false << true;
        QTest::newRow("Y444_10LE BT.601") << "Y444_10LE" << "bt601" << 64 << 0.299 << 0.114 << false << true;
        QTest::newRow("I422_10LE BT.709 scaled") << "I422_10LE" << "bt709" << 32 << 0.2126 << 0.0722 << false << false;
        QTest::newRow("I420_12LE BT.709") << "I420_12LE" << "bt709" << 64 << 0.2126 << 0.0722 << false << false;
    }

    void convertsYuvByItsMatrix()
    {
        QFETCH(QString, format);
        QFETCH(QString, colorimetry);
        QFETCH(int, inWidth);
        QFETCH(double, kr);
        QFETCH(double, kb);
        QFETCH(bool, fullRange);
        QFETCH(bool, direct);
        // Keeps the input at 16:9, 64x36 or 32x18, so that no border falls on the pixel probed
        // below.
        const int inHeight = inWidth * 9 / 16;
        auto device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        GstHarness* h = uploadOn(device,
                                 QStringLiteral("video/x-raw,format=%1,width=%2,height=%3,framerate=25/1,"
                                                "pixel-aspect-ratio=1/1,colorimetry=%4")
                                     .arg(format).arg(inWidth).arg(inHeight).arg(colorimetry),
                                 "video/x-raw,format=BGRA,width=64,height=36,pixel-aspect-ratio=1/1,framerate=25/1");
        // The harness's source pad carries the input caps. Taking the frame layout from them makes
        // size, strides and plane offsets those the element was told to expect.
        GstCaps* caps = gst_pad_get_current_caps(h->srcpad);
        GstVideoInfo info;
        QVERIFY(gst_video_info_from_caps(&info, caps));
        gst_caps_unref(caps);
        // g_object_get writes a whole gboolean, which is an int, so the variable must not be a C++
        // bool. The property is read after the caps are set and before any frame, so it tells the
        // choice made at negotiation.
        gboolean directConversion = FALSE;
        g_object_get(h->element, "direct-conversion", &directConversion, nullptr);
        QCOMPARE(bool(directConversion), direct);
        // In limited range these give blue 170, green 178, red 22 by BT.709 but 169, 195, 36 by
        // BT.601. Red and green differ by far more than the tolerance of 4 below, so a wrong
        // matrix fails the test.
        const int yValue = 140, uValue = 140, vValue = 60;  // where the matrices differ most
        GstBuffer* in = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
        GstVideoFrame frame;
        QVERIFY(gst_video_frame_map(&frame, &info, in, GST_MAP_WRITE));
        fillYuv(frame, [&](int component, int, int) { return component == 0 ? yValue : component == 1 ? uValue : vValue; });
        // The mapped frame holds a reference to the buffer, so it has to be unmapped before the
        // buffer is handed to the harness.
        gst_video_frame_unmap(&frame);
        GST_BUFFER_PTS(in) = 0;
        GstBuffer* out = gst_harness_push_and_pull(h, in);
        QVERIFY(out);
        const std::array<int, 3> bgr = expectedBgr(yValue, uValue, vValue, kr, kb, fullRange);
        const std::uint32_t pixel = pixelOf(out, 64, 20, 10);
        // Channel 0 is blue, in the lowest byte, matching the order of expectedBgr. The margin of
        // 4 leaves room for fixed-point rounding in the converters.
        for (int channel = 0; channel < 3; ++channel)
            QVERIFY2(std::abs(int((pixel >> (8 * channel)) & 0xff) - bgr[std::size_t(channel)]) <= 4,
                     qPrintable(QString::number(pixel, 16)));
        QCOMPARE(pixel >> 24, 0xffu);
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    // Each quarter of the picture its own chroma: a layout read as another, a 10-bit stride taken
    // in bytes, chroma rows of 4:2:0 read as those of 4:2:2, a full-range picture read as limited
    // or a picture of another height than the output's all move or change some quarter.
    void convertsEachQuarterOfEveryLayout_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("colorimetry");
        QTest::addColumn<QSize>("inSize");
        QTest::addColumn<QString>("inPar");
        QTest::addColumn<double>("kr");
        QTest::addColumn<double>("kb");
        QTest::addColumn<bool>("fullRange");
        // Equal to the output size, so these rows are not scaled; the rows with another size make
        // the same layouts go through scaling.
        const QSize same(64, 36);
        QTest::newRow("10-bit 4:2:0") << "I420_10LE" << "bt709" << same << "1/1" << 0.2126 << 0.0722 << false;
        QTest::newRow("10-bit 4:2:2") << "I422_10LE" << "bt709" << same << "1/1" << 0.2126 << 0.0722 << false;
        QTest::newRow("10-bit 4:4:4") << "Y444_10LE" << "bt709" << same << "1/1" << 0.2126 << 0.0722 << false;
        QTest::newRow("8-bit 4:4:4") << "Y444" << "bt709" << same << "1/1" << 0.2126 << 0.0722 << false;
        QTest::newRow("8-bit 4:2:0") << "I420" << "bt709" << same << "1/1" << 0.2126 << 0.0722 << false;
        QTest::newRow("8-bit 4:2:0 full-range BT.601") << "I420" << "1:4:5:4" << same << "1/1" << 0.299 << 0.114 << true;
        QTest::newRow("8-bit 4:2:0 half the size") << "I420" << "bt709" << QSize(32, 18) << "1/1" << 0.2126 << 0.0722 << false;
        // Pixels twice as wide as tall: a 64 x 72 picture shown 16:9, its height squeezed to the
        // output's 36, as wide as the output.
        QTest::newRow("8-bit 4:2:0 stretched from another height") << "I420" << "bt709" << QSize(64, 72) << "2/1" << 0.2126 << 0.0722 << false;
        QTest::newRow("10-bit 4:2:2 stretched from another height") << "I422_10LE" << "bt709" << QSize(64, 72) << "2/1" << 0.2126 << 0.0722 << false;
    }

    void convertsEachQuarterOfEveryLayout()
    {
        QFETCH(QString, format);
        QFETCH(QString, colorimetry);
        QFETCH(QSize, inSize);
        QFETCH(QString, inPar);
        QFETCH(double, kr);
        QFETCH(double, kb);
        QFETCH(bool, fullRange);
        auto device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        GstHarness* h = uploadOn(device,
                                 QStringLiteral("video/x-raw,format=%1,width=%2,height=%3,framerate=25/1,"
                                                "pixel-aspect-ratio=%4,colorimetry=%5")
                                     .arg(format).arg(inSize.width()).arg(inSize.height()).arg(inPar, colorimetry),
                                 "video/x-raw,format=BGRA,width=64,height=36,pixel-aspect-ratio=1/1,framerate=25/1");
        GstCaps* caps = gst_pad_get_current_caps(h->srcpad);
        GstVideoInfo info;
        QVERIFY(gst_video_info_from_caps(&info, caps));
        gst_caps_unref(caps);
        // Top left, top right, bottom left, bottom right; one luma for all.
        const int yValue = 140;
        // Each entry is U then V. The left and right entries of a row mirror each other, so
        // swapped chroma planes would exchange the quarters: by BT.709 the top left is blue 191,
        // red 76 and the top right blue 64, red 184.
        const std::array<std::array<int, 2>, 4> chroma{{{150, 90}, {90, 150}, {110, 160}, {160, 110}}};
        // Works in luma coordinates of the input and adds 1 for the right half and 2 for the lower
        // one. In a 64x72 picture (40, 50) gives 1 + 2 = 3, the bottom right. The order must stay
        // that of chroma above and of middles below, since one index serves all three.
        const auto quarter = [&](int x, int y) {
            return (x >= inSize.width() / 2 ? 1 : 0) + (y >= inSize.height() / 2 ? 2 : 0);
        };
        GstBuffer* in = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
        GstVideoFrame frame;
        QVERIFY(gst_video_frame_map(&frame, &info, in, GST_MAP_WRITE));
        // Luma is answered first because component - 1 is only a valid chroma index for components
        // 1 and 2.
        fillYuv(frame, [&](int component, int x, int y) {
            return component == 0 ? yValue : chroma[std::size_t(quarter(x, y))][std::size_t(component - 1)];
        });
        gst_video_frame_unmap(&frame);
        GST_BUFFER_PTS(in) = 0;
        GstBuffer* out = gst_harness_push_and_pull(h, in);
        QVERIFY(out);
        // The middle of each quarter of the output, away from the edges the scaler blends.
        const std::array<QPoint, 4> middles{QPoint(16, 9), QPoint(48, 9), QPoint(16, 27), QPoint(48, 27)};
        for (std::size_t q = 0; q < 4; ++q) {
            const std::array<int, 3> bgr = expectedBgr(yValue, chroma[q][0], chroma[q][1], kr, kb, fullRange);
            const std::uint32_t pixel = pixelOf(out, 64, middles[q].x(), middles[q].y());
            const QByteArray what = QStringLiteral("quarter %1: %2, expected blue %3 green %4 red %5")
                                        .arg(q).arg(pixel, 8, 16, QLatin1Char('0')).arg(bgr[0]).arg(bgr[1]).arg(bgr[2]).toLatin1();
            for (int channel = 0; channel < 3; ++channel)
                QVERIFY2(std::abs(int((pixel >> (8 * channel)) & 0xff) - bgr[std::size_t(channel)]) <= 4, what.constData());
            QCOMPARE(pixel >> 24, 0xffu);
        }
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    // The harness, like the deck's app sink, offers no pool: the frames still come from one and
    // are used again, instead of a fresh output-sized allocation per frame, and they lie in frame
    // memory the program window can show without a copy.
    // The general converter runs one thread for each 1080p60 worth of pixels a second: a pool of
    // threads for a picture one thread converts in time only costs hand-offs.
    void sizesTheConverterThreadsToThePicture_data()
    {
        QTest::addColumn<QString>("inCaps");
        QTest::addColumn<QString>("outCaps");
        QTest::addColumn<int>("nThreads");  // -1: left at the default
        QTest::addColumn<int>("threads");
        const QString scaled1080 = QStringLiteral("video/x-raw,format=BGRA,width=1920,height=1080,pixel-aspect-ratio=1/1");
        const QString scaled2160 = QStringLiteral("video/x-raw,format=BGRA,width=3840,height=2160,pixel-aspect-ratio=1/1");
        // One thread is expected per 1920 * 1080 * 60 = 124,416,000 pixels a second, rounded up:
        // 60 frames need exactly one, 61 just pass the limit and need two, and 2160p60 is four
        // times as much. The same-size rows use 12-bit input because, unlike 8-bit and 10-bit, it
        // is not converted directly.
        QTest::newRow("1080p25") << "video/x-raw,format=I420_12LE,width=1920,height=1080,framerate=25/1" << scaled1080 << -1 << 1;
        QTest::newRow("1080p60") << "video/x-raw,format=I420_12LE,width=1920,height=1080,framerate=60/1" << scaled1080 << -1 << 1;
        QTest::newRow("1080p61") << "video/x-raw,format=I420_12LE,width=1920,height=1080,framerate=61/1" << scaled1080 << -1 << 2;
        QTest::newRow("720p60 to 1080") << "video/x-raw,format=I420,width=1280,height=720,framerate=60/1" << scaled1080 << -1 << 1;
        QTest::newRow("2160p30") << "video/x-raw,format=I420_12LE,width=3840,height=2160,framerate=30/1" << scaled2160 << -1 << 2;
        QTest::newRow("2160p60") << "video/x-raw,format=I420_12LE,width=3840,height=2160,framerate=60/1" << scaled2160 << -1 << 4;
        // A frame rate of 0/1 gives a pixel rate of zero, and the count must still be at least
        // one.
        QTest::newRow("1080p still") << "video/x-raw,format=I420_12LE,width=1920,height=1080,framerate=0/1" << scaled1080 << -1 << 1;
        QTest::newRow("set by the caller") << "video/x-raw,format=I420_12LE,width=1920,height=1080,framerate=25/1" << scaled1080 << 3 << 3;
    }

    void sizesTheConverterThreadsToThePicture()
    {
        QFETCH(QString, inCaps);
        QFETCH(QString, outCaps);
        QFETCH(int, nThreads);
        QFETCH(int, threads);
        auto device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        GstHarness* h = gst_harness_new("plovisupload");
        setGpuDeviceContext(h->element, device);
        // Set before the caps, as the converter's thread count is read right after negotiation.
        // The cast matters: a variadic call does not convert the argument to the property's type.
        if (nThreads >= 0)
            g_object_set(h->element, "n-threads", guint(nThreads), nullptr);
        gst_harness_set_caps_str(h, inCaps.toUtf8().constData(), outCaps.toUtf8().constData());
        guint converterThreads = 0;
        g_object_get(h->element, "converter-threads", &converterThreads, nullptr);
        // hardware_concurrency may return 0 when the count is unknown, so at least one core is
        // assumed.
        const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
        // The automatic count is expected to be limited by the machine's cores, which lets the
        // 2160p rows pass on a small machine. A count set by the caller is expected unchanged,
        // even above the number of cores.
        QCOMPARE(int(converterThreads), nThreads >= 0 ? threads : std::min(threads, cores));
        gst_harness_teardown(h);
    }

    // Each frame is released before the next is pushed, so a pool can hand the same buffers out
    // again, and 16 frames should show at most 4 different ones. The count alone would not prove
    // it, since a freed buffer's address may be reused by the allocator; the check of out->pool
    // closes that gap.
    void outputFramesComeFromItsOwnPool()
    {
        auto device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        GstHarness* h = gst_harness_new("plovisupload");
        setGpuDeviceContext(h->element, device);
        gst_harness_set_caps_str(h, "video/x-raw,format=BGRx,width=16,height=9,framerate=25/1",
                                 "video/x-raw,format=BGRA,width=64,height=36,framerate=25/1");
        // Holds addresses for comparison only; the buffers are already released and must not be
        // accessed through it.
        QSet<GstBuffer*> seen;
        for (int frame = 0; frame < 16; ++frame) {
            GstBuffer* out = gst_harness_push_and_pull(h, solidBgrx(16, 9, 0xff102030u));
            QVERIFY(out);
            QVERIFY(out->pool);
            GstMapInfo map;
            QVERIFY(gst_buffer_map(out, &map, GST_MAP_READ));
            // The lookup goes by the mapped address and size, so it is done while the buffer is
            // still mapped.
            const auto memory = plovis::platform::GpuFrameMemory::find(map.data, map.size);
            gst_buffer_unmap(out, &map);
            QVERIFY(memory && memory->handle >= 0);
            seen.insert(out);
            gst_buffer_unref(out);
        }
        QVERIFY2(seen.size() <= 4, qPrintable(QString::number(seen.size())));
        gst_harness_teardown(h);
    }

    // BGRA to exactly half the size (the program monitor): each pixel the rounded mean of its
    // 2x2 block, per channel, also for widths that leave a remainder after the vector steps of
    // either size (8 and 4 pixels).
    void halvingAveragesEachTwoByTwoBlock_data()
    {
        QTest::addColumn<int>("outWidth");
        // A width of 7 has no step of 8, one of 4 and 3 pixels left over; 21 has two steps of 8,
        // one of 4 and one pixel left.
        QTest::newRow("narrower than a wide step") << 7;
        QTest::newRow("wide steps, a narrow step and a remainder") << 21;
    }

    void halvingAveragesEachTwoByTwoBlock()
    {
        QFETCH(int, outWidth);
        // Input and output differ by exactly two in both directions, so output pixel (x, y) covers
        // source columns 2x and 2x + 1 and rows 2y and 2y + 1, with no blending from neighbours.
        const int outHeight = 3, inWidth = 2 * outWidth, inHeight = 2 * outHeight;
        auto device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        GstHarness* h = gst_harness_new("plovisupload");
        setGpuDeviceContext(h->element, device);
        g_object_set(h->element, "add-borders", FALSE, nullptr);
        const QString caps = QStringLiteral("video/x-raw,format=BGRA,width=%1,height=%2,framerate=25/1,pixel-aspect-ratio=1/1");
        gst_harness_set_caps_str(h, caps.arg(inWidth).arg(inHeight).toUtf8().constData(),
                                 caps.arg(outWidth).arg(outHeight).toUtf8().constData());
        GstBuffer* in = gst_buffer_new_allocate(nullptr, gsize(inWidth) * inHeight * 4, nullptr);
        GstMapInfo map;
        gst_buffer_map(in, &map, GST_MAP_WRITE);
        // Neighbouring bytes and rows get different values, so a wrong column, row or channel
        // shows. For an input 14 wide the first blue block is 0, 148, 35 and 183, with a mean of
        // 91.5.
        for (int i = 0; i < inWidth * inHeight * 4; ++i)
            map.data[i] = std::uint8_t((i * 37 + (i / (inWidth * 4)) * 11) & 0xff);
        // The expected means need the source after the push, when the buffer belongs to the
        // harness, so its bytes are copied out first.
        std::vector<std::uint8_t> source(map.data, map.data + map.size);
        gst_buffer_unmap(in, &map);
        GstBuffer* out = gst_harness_push_and_pull(h, in);
        QVERIFY(out);
        gst_buffer_map(out, &map, GST_MAP_READ);
        int worst = 0;
        for (int y = 0; y < outHeight; ++y) {
            for (int x = 0; x < outWidth; ++x) {
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](int sx, int sy) { return int(source[std::size_t((sy * inWidth + sx) * 4 + c)]); };
                    const double mean = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1)
                                         + at(2 * x + 1, 2 * y + 1)) / 4.0;
                    const int got = map.data[(y * outWidth + x) * 4 + c];
                    // The distance is rounded to a whole number, so the limit of 1 below accepts
                    // anything under 1.5 from the exact mean. For a mean of 91.5 both 91 and 92
                    // pass, whichever way the halving rounds.
                    worst = std::max(worst, int(std::abs(got - mean) + 0.5));
                }
            }
        }
        gst_buffer_unmap(out, &map);
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("off by %1").arg(worst)));
        gst_buffer_unref(out);
        gst_harness_teardown(h);
    }

    // No device context is set here. Setting the caps is not where the test looks for the failure:
    // the push itself must return the error, and the harness takes the buffer over in that case
    // too.
    void aFrameWithoutADeviceIsAnError()
    {
        GstHarness* h = gst_harness_new("plovisupload");
        gst_harness_set_caps_str(h, "video/x-raw,format=BGRx,width=8,height=8,framerate=25/1",
                                 "video/x-raw,format=BGRA,width=8,height=8,framerate=25/1");
        QCOMPARE(gst_harness_push(h, solidBgrx(8, 8, 0)), GST_FLOW_ERROR);
        gst_harness_teardown(h);
    }

    void answersContextQueriesWithItsDevice()
    {
        auto device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        GstElement* upload = gst_element_factory_make("plovisupload", nullptr);
        // A new element has a floating reference and no bin here to claim it, so the test takes
        // ownership itself and releases it at the end.
        gst_object_ref_sink(upload);
        setGpuDeviceContext(upload, device);
        GstQuery* query = gst_query_new_context(kGpuDeviceContextType);
        GstPad* src = gst_element_get_static_pad(upload, "src");
        QVERIFY(gst_pad_query(src, query));
        GstContext* context = nullptr;
        // The parsed context is borrowed from the query: it is not released here and must be read
        // before the query is.
        gst_query_parse_context(query, &context);
        QCOMPARE(gpuDeviceFromContext(context).get(), device.get());
        gst_object_unref(src);
        gst_query_unref(query);
        gst_object_unref(upload);
    }

    void findsTheDeviceOfItsBinWhenItStarts()
    {
        auto device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
        GstElement* pipeline = gst_parse_launch(
            "videotestsrc num-buffers=1 ! video/x-raw,width=16,height=16 ! plovisupload ! appsink name=sink", nullptr);
        QVERIFY(pipeline);
        // The device is set on the pipeline and never on plovisupload, before the state change, so
        // the element can only get it from the bin around it.
        setGpuDeviceContext(pipeline, device);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        GstSample* sample = nullptr;
        // The signal blocks until a sample arrives or the stream ends, so no separate wait for the
        // state change is needed. At the end of the stream or on a stopped sink it gives null,
        // which the next check catches.
        g_signal_emit_by_name(sink, "pull-sample", &sample);
        QVERIFY(sample);
        // The buffer still belongs to the sample, so the sample is released only after this check.
        QCOMPARE(gpuDeviceOfBuffer(gst_sample_get_buffer(sample)), device.get());
        gst_sample_unref(sample);
        gst_object_unref(sink);
        // An element must be back in the NULL state before its last reference goes, or its
        // streaming threads and resources are still in use.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated moc code included in the same file,
// after the class, as the next line does. Without it the test slots could not be found and the
// program would not link.
PLOVIS_TEST_GUILESS_MAIN(VideoUploadTest)
#include "tst_videoupload.moc"
