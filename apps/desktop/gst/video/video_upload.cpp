#include "gst/video/video_upload.h"

#include "gst/audio/elementregistration_p.h"
#include "gst/video/video_frame_allocator.h"
#include "video/gpudevicecontext.h"
#include "video/gpudevicemeta.h"

#include <gst/video/video.h>
#include <libyuv/convert_argb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

enum { PROP_0, PROP_N_THREADS, PROP_ADD_BORDERS, PROP_CONVERTER_THREADS, PROP_DIRECT_CONVERSION };

// 0: the converter's threads are sized to the picture (pictureThreads).
constexpr guint kDefaultThreads = 0;
constexpr guint kMaxThreads = 16;
// Output frames kept ready in the element's own pool (it grows past this when downstream holds
// more: the app sink's two and the compositor's held frame).
constexpr guint kPoolMinFrames = 4;

struct PlovisVideoUploadState
{
    std::mutex lock;  // guards everything below
    std::shared_ptr<plovis::platform::GpuDevice> device;
    GstVideoConverter* converter = nullptr;
    GstVideoInfo in{}, out{};
    guint threads = kDefaultThreads;
    guint converterThreads = 0;  // what the current converter was made with
    bool addBorders = true;  // false: stretch over the whole output
    bool halving = false;    // BGRA to BGRA of exactly half the size: a 2x2 box filter instead
    // A YUV or grey picture without alpha over the whole output: the converter writes every
    // alpha as 255 (it copies the padding byte of BGRx and its kin, so those are not opaque).
    bool opaque = false;
    // Planar 4:2:0, 4:2:2 and 4:4:4 pictures (8 and 10 bits) and NV12 of the output's size convert
    // through libyuv, a third of the converter's cost (the same nearest chroma, closer to the exact
    // matrix); null: the converter.
    const libyuv::YuvConstants* yuvMatrix = nullptr;
};

// Pictures up to UHD take the single-threaded libyuv path; larger ones keep the converter's threads.
constexpr gint64 kMaxLibyuvPixels = 3840 * 2160;

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE(GST_VIDEO_FORMATS_ALL)));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE("BGRA")));

#define plovis_video_upload_parent_class parent_class
G_DEFINE_TYPE(PlovisVideoUpload, plovis_video_upload, GST_TYPE_BASE_TRANSFORM)

static void plovis_video_upload_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec);
static void plovis_video_upload_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec);
static void plovis_video_upload_finalize(GObject* object);
static void plovis_video_upload_set_context(GstElement* element, GstContext* context);
static gboolean plovis_video_upload_query(GstBaseTransform* trans, GstPadDirection direction, GstQuery* query);
static GstCaps* plovis_video_upload_transform_caps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                                                   GstCaps* filter);
static GstCaps* plovis_video_upload_fixate_caps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                                                GstCaps* othercaps);
static gboolean plovis_video_upload_set_caps(GstBaseTransform* trans, GstCaps* incaps, GstCaps* outcaps);
static gboolean plovis_video_upload_start(GstBaseTransform* trans);
static gboolean plovis_video_upload_transform_size(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                                                   gsize size, GstCaps* othercaps, gsize* othersize);
static gboolean plovis_video_upload_stop(GstBaseTransform* trans);
static gboolean plovis_video_upload_decide_allocation(GstBaseTransform* trans, GstQuery* query);
static GstFlowReturn plovis_video_upload_transform(GstBaseTransform* trans, GstBuffer* inbuf, GstBuffer* outbuf);

static void plovis_video_upload_class_init(PlovisVideoUploadClass* klass)
{
    GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstBaseTransformClass* transform_class = GST_BASE_TRANSFORM_CLASS(klass);

    gobject_class->set_property = plovis_video_upload_set_property;
    gobject_class->get_property = plovis_video_upload_get_property;
    gobject_class->finalize = plovis_video_upload_finalize;

    g_object_class_install_property(
        gobject_class, PROP_N_THREADS,
        g_param_spec_uint("n-threads", "Threads",
                          "Threads of the conversion, 0 to size them to the picture (taken at the next caps)", 0,
                          kMaxThreads, kDefaultThreads, GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

    g_object_class_install_property(
        gobject_class, PROP_CONVERTER_THREADS,
        g_param_spec_uint("converter-threads", "Converter threads", "Threads of the current caps' converter", 0,
                          kMaxThreads, 0, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

    g_object_class_install_property(
        gobject_class, PROP_DIRECT_CONVERSION,
        g_param_spec_boolean("direct-conversion", "Direct conversion",
                             "The current caps convert through libyuv's YUV kernels, not the general converter",
                             FALSE, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

    g_object_class_install_property(
        gobject_class, PROP_ADD_BORDERS,
        g_param_spec_boolean("add-borders", "Add borders",
                             "Fit at the display aspect with transparent borders (false: stretch; taken at the next "
                             "caps)",
                             TRUE, GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, "GPU upload", "Filter/Converter/Video/Scaler",
                                          "Converts video to BGRA on the compositor's GPU device, letterboxed with "
                                          "transparent borders",
                                          "Orvane");
    element_class->set_context = GST_DEBUG_FUNCPTR(plovis_video_upload_set_context);

    transform_class->query = GST_DEBUG_FUNCPTR(plovis_video_upload_query);
    transform_class->transform_caps = GST_DEBUG_FUNCPTR(plovis_video_upload_transform_caps);
    transform_class->fixate_caps = GST_DEBUG_FUNCPTR(plovis_video_upload_fixate_caps);
    transform_class->set_caps = GST_DEBUG_FUNCPTR(plovis_video_upload_set_caps);
    transform_class->start = GST_DEBUG_FUNCPTR(plovis_video_upload_start);
    transform_class->transform_size = GST_DEBUG_FUNCPTR(plovis_video_upload_transform_size);
    transform_class->stop = GST_DEBUG_FUNCPTR(plovis_video_upload_stop);
    transform_class->decide_allocation = GST_DEBUG_FUNCPTR(plovis_video_upload_decide_allocation);
    transform_class->transform = GST_DEBUG_FUNCPTR(plovis_video_upload_transform);
}

static void plovis_video_upload_init(PlovisVideoUpload* self)
{
    self->state = new PlovisVideoUploadState;
    // A frame that a synchronising sink would drop as late is not converted at all.
    gst_base_transform_set_qos_enabled(GST_BASE_TRANSFORM(self), TRUE);
}

static void plovis_video_upload_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec)
{
    PlovisVideoUploadState* state = PLOVIS_VIDEO_UPLOAD(object)->state;
    switch (prop_id) {
    case PROP_N_THREADS: {
        std::lock_guard lock(state->lock);
        state->threads = g_value_get_uint(value);
        break;
    }
    case PROP_ADD_BORDERS: {
        std::lock_guard lock(state->lock);
        state->addBorders = g_value_get_boolean(value);
        break;
    }
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void plovis_video_upload_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec)
{
    PlovisVideoUploadState* state = PLOVIS_VIDEO_UPLOAD(object)->state;
    switch (prop_id) {
    case PROP_N_THREADS: {
        std::lock_guard lock(state->lock);
        g_value_set_uint(value, state->threads);
        break;
    }
    case PROP_ADD_BORDERS: {
        std::lock_guard lock(state->lock);
        g_value_set_boolean(value, state->addBorders);
        break;
    }
    case PROP_CONVERTER_THREADS: {
        std::lock_guard lock(state->lock);
        g_value_set_uint(value, state->converterThreads);
        break;
    }
    case PROP_DIRECT_CONVERSION: {
        std::lock_guard lock(state->lock);
        g_value_set_boolean(value, state->yuvMatrix != nullptr);
        break;
    }
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void freeConverter(PlovisVideoUploadState* state)
{
    if (state->converter)
        gst_video_converter_free(state->converter);
    state->converter = nullptr;
}

static void plovis_video_upload_finalize(GObject* object)
{
    PlovisVideoUploadState* state = PLOVIS_VIDEO_UPLOAD(object)->state;
    freeConverter(state);
    delete state;
    G_OBJECT_CLASS(parent_class)->finalize(object);
}

static void plovis_video_upload_set_context(GstElement* element, GstContext* context)
{
    if (auto device = gpuDeviceFromContext(context)) {
        PlovisVideoUploadState* state = PLOVIS_VIDEO_UPLOAD(element)->state;
        std::lock_guard lock(state->lock);
        state->device = std::move(device);
    }
    GST_ELEMENT_CLASS(parent_class)->set_context(element, context);
}

static gboolean plovis_video_upload_query(GstBaseTransform* trans, GstPadDirection direction, GstQuery* query)
{
    if (GST_QUERY_TYPE(query) == GST_QUERY_CONTEXT) {
        PlovisVideoUploadState* state = PLOVIS_VIDEO_UPLOAD(trans)->state;
        std::shared_ptr<plovis::platform::GpuDevice> device;
        {
            std::lock_guard lock(state->lock);
            device = state->device;
        }
        if (answerGpuDeviceContextQuery(query, device))
            return TRUE;
    }
    return GST_BASE_TRANSFORM_CLASS(parent_class)->query(trans, direction, query);
}

// Any raw video in, BGRA of any size out, frame rate kept.
static GstCaps* plovis_video_upload_transform_caps(GstBaseTransform*, GstPadDirection direction, GstCaps* caps,
                                                   GstCaps* filter)
{
    GstCaps* result = gst_caps_new_empty();
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        GstStructure* structure = gst_structure_copy(gst_caps_get_structure(caps, i));
        gst_structure_remove_fields(structure, "format", "width", "height", "pixel-aspect-ratio", "colorimetry",
                                    "chroma-site", "multiview-mode", "multiview-flags", nullptr);
        gst_structure_set(structure, "width", GST_TYPE_INT_RANGE, 1, 16384, "height", GST_TYPE_INT_RANGE, 1, 16384,
                          nullptr);
        if (direction == GST_PAD_SINK) {
            gst_structure_set(structure, "format", G_TYPE_STRING, "BGRA", nullptr);
            gst_structure_remove_field(structure, "interlace-mode");
        } else {
            gst_structure_set(structure, "pixel-aspect-ratio", GST_TYPE_FRACTION_RANGE, 1, G_MAXINT, G_MAXINT, 1,
                              nullptr);
        }
        result = gst_caps_merge_structure(result, structure);
    }
    if (filter) {
        GstCaps* filtered = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(result);
        result = filtered;
    }
    return result;
}

// Downstream's size when it names one, else the input's.
static GstCaps* plovis_video_upload_fixate_caps(GstBaseTransform*, GstPadDirection direction, GstCaps* caps,
                                                GstCaps* othercaps)
{
    othercaps = gst_caps_truncate(gst_caps_make_writable(othercaps));
    if (direction != GST_PAD_SINK)
        return gst_caps_fixate(othercaps);
    const GstStructure* in = gst_caps_get_structure(caps, 0);
    GstStructure* out = gst_caps_get_structure(othercaps, 0);
    gint width = 0, height = 0, rateN = 0, rateD = 1;
    if (gst_structure_get_int(in, "width", &width))
        gst_structure_fixate_field_nearest_int(out, "width", width);
    if (gst_structure_get_int(in, "height", &height))
        gst_structure_fixate_field_nearest_int(out, "height", height);
    if (gst_structure_get_fraction(in, "framerate", &rateN, &rateD))
        gst_structure_fixate_field_nearest_fraction(out, "framerate", rateN, rateD);
    if (gst_structure_has_field(out, "pixel-aspect-ratio"))
        gst_structure_fixate_field_nearest_fraction(out, "pixel-aspect-ratio", 1, 1);
    else
        gst_structure_set(out, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    return gst_caps_fixate(othercaps);
}

// The layouts libyuv converts to ARGB with a matrix of our choosing.
static bool libyuvConverts(GstVideoFormat format)
{
    switch (format) {
    case GST_VIDEO_FORMAT_I420:
    case GST_VIDEO_FORMAT_YV12:
    case GST_VIDEO_FORMAT_NV12:
    case GST_VIDEO_FORMAT_Y42B:
    case GST_VIDEO_FORMAT_Y444:
    case GST_VIDEO_FORMAT_I420_10LE:
    case GST_VIDEO_FORMAT_I422_10LE:
    case GST_VIDEO_FORMAT_Y444_10LE:
        return true;
    default:
        return false;
    }
}

// The libyuv matrix of a progressive picture of a layout libyuv converts that fills the output
// unscaled; null for anything else (other formats, scaling, interlacing, a matrix libyuv does
// not have).
static const libyuv::YuvConstants* libyuvMatrixFor(const GstVideoInfo& in, const GstVideoInfo& out, bool wholeOutput)
{
    if (!libyuvConverts(GST_VIDEO_INFO_FORMAT(&in)) || !wholeOutput
        || in.width != out.width || in.height != out.height || GST_VIDEO_INFO_IS_INTERLACED(&in)
        || gint64(in.width) * in.height > kMaxLibyuvPixels)
        return nullptr;
    const bool full = in.colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255;
    switch (in.colorimetry.matrix) {
    case GST_VIDEO_COLOR_MATRIX_BT709:
        return full ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
    case GST_VIDEO_COLOR_MATRIX_BT601:
        return full ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
    case GST_VIDEO_COLOR_MATRIX_BT2020:
        return full ? &libyuv::kYuvV2020Constants : &libyuv::kYuv2020Constants;
    default:
        return nullptr;
    }
}

static bool convertWithLibyuv(const libyuv::YuvConstants* matrix, const GstVideoFrame& in, GstVideoFrame& out)
{
    // By component (Y, U, V), so YV12's swapped planes need nothing of their own.
    const auto bytes = [&in](int component) {
        return static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&in, component));
    };
    const auto stride = [&in](int component) { return GST_VIDEO_FRAME_COMP_STRIDE(&in, component); };
    // libyuv's 16-bit kernels take their rows in samples, not bytes.
    const auto samples = [&in](int component) {
        return reinterpret_cast<const std::uint16_t*>(GST_VIDEO_FRAME_COMP_DATA(&in, component));
    };
    const auto sampleStride = [&in](int component) { return GST_VIDEO_FRAME_COMP_STRIDE(&in, component) / 2; };
    auto* target = static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&out, 0));
    const int targetStride = GST_VIDEO_FRAME_PLANE_STRIDE(&out, 0);
    const int width = GST_VIDEO_FRAME_WIDTH(&out), height = GST_VIDEO_FRAME_HEIGHT(&out);
    // libyuv's ARGB is B, G, R, A in memory: the output's BGRA.
    switch (GST_VIDEO_FRAME_FORMAT(&in)) {
    case GST_VIDEO_FORMAT_NV12:
        return libyuv::NV12ToARGBMatrix(bytes(0), stride(0), static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&in, 1)),
                                        GST_VIDEO_FRAME_PLANE_STRIDE(&in, 1), target, targetStride, matrix, width, height)
            == 0;
    case GST_VIDEO_FORMAT_I420:
    case GST_VIDEO_FORMAT_YV12:
        return libyuv::I420ToARGBMatrix(bytes(0), stride(0), bytes(1), stride(1), bytes(2), stride(2), target,
                                        targetStride, matrix, width, height) == 0;
    case GST_VIDEO_FORMAT_Y42B:
        return libyuv::I422ToARGBMatrix(bytes(0), stride(0), bytes(1), stride(1), bytes(2), stride(2), target,
                                        targetStride, matrix, width, height) == 0;
    case GST_VIDEO_FORMAT_Y444:
        return libyuv::I444ToARGBMatrix(bytes(0), stride(0), bytes(1), stride(1), bytes(2), stride(2), target,
                                        targetStride, matrix, width, height) == 0;
    case GST_VIDEO_FORMAT_I420_10LE:
        return libyuv::I010ToARGBMatrix(samples(0), sampleStride(0), samples(1), sampleStride(1), samples(2),
                                        sampleStride(2), target, targetStride, matrix, width, height) == 0;
    case GST_VIDEO_FORMAT_I422_10LE:
        return libyuv::I210ToARGBMatrix(samples(0), sampleStride(0), samples(1), sampleStride(1), samples(2),
                                        sampleStride(2), target, targetStride, matrix, width, height) == 0;
    case GST_VIDEO_FORMAT_Y444_10LE:
        return libyuv::I410ToARGBMatrix(samples(0), sampleStride(0), samples(1), sampleStride(1), samples(2),
                                        sampleStride(2), target, targetStride, matrix, width, height) == 0;
    default:
        return false;
    }
}

// Threads for the general converter when the caller leaves them to the picture: one for each
// 1080p60 worth of pixels a second (a single thread converts that in real time with room to
// spare, and every extra thread costs hand-offs at each frame), at most the cores.
static guint pictureThreads(const GstVideoInfo& in, const GstVideoInfo& out)
{
    const double rate = in.fps_n > 0 && in.fps_d > 0 ? double(in.fps_n) / in.fps_d : 30.0;
    const double pixels = double(std::max(in.width, out.width)) * std::max(in.height, out.height);
    const double needed = std::ceil(pixels * std::min(rate, 240.0) / (1920.0 * 1080.0 * 60.0));
    const guint cores = std::max(1u, std::thread::hardware_concurrency());
    return guint(std::clamp(needed, 1.0, double(std::min(cores, kMaxThreads))));
}

// The picture's display size fitted into the output, centred.
static void fitRectangle(const GstVideoInfo& in, const GstVideoInfo& out, int* x, int* y, int* width, int* height)
{
    const double inDisplay = double(in.width) * std::max(in.par_n, 1) / std::max(in.par_d, 1);
    const double outDisplay = double(out.width) * std::max(out.par_n, 1) / std::max(out.par_d, 1);
    const double scale = std::min(outDisplay / inDisplay, double(out.height) / in.height);
    *width = std::clamp(int(inDisplay * scale * out.width / outDisplay + 0.5), 1, out.width);
    *height = std::clamp(int(in.height * scale + 0.5), 1, out.height);
    *x = (out.width - *width) / 2;
    *y = (out.height - *height) / 2;
}

static gboolean plovis_video_upload_set_caps(GstBaseTransform* trans, GstCaps* incaps, GstCaps* outcaps)
{
    PlovisVideoUploadState* state = PLOVIS_VIDEO_UPLOAD(trans)->state;
    GstVideoInfo in, out;
    if (!gst_video_info_from_caps(&in, incaps) || !gst_video_info_from_caps(&out, outcaps))
        return FALSE;
    std::lock_guard lock(state->lock);
    int x = 0, y = 0, width = out.width, height = out.height;
    if (state->addBorders)
        fitRectangle(in, out, &x, &y, &width, &height);
    freeConverter(state);
    state->converterThreads = state->threads > 0 ? state->threads : pictureThreads(in, out);
    GstStructure* options = gst_structure_new(
        "options", GST_VIDEO_CONVERTER_OPT_DEST_X, G_TYPE_INT, x, GST_VIDEO_CONVERTER_OPT_DEST_Y, G_TYPE_INT, y,
        GST_VIDEO_CONVERTER_OPT_DEST_WIDTH, G_TYPE_INT, width, GST_VIDEO_CONVERTER_OPT_DEST_HEIGHT, G_TYPE_INT, height,
        GST_VIDEO_CONVERTER_OPT_FILL_BORDER, G_TYPE_BOOLEAN, TRUE, GST_VIDEO_CONVERTER_OPT_BORDER_ARGB, G_TYPE_UINT,
        0u, GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, state->converterThreads, nullptr);
    state->converter = gst_video_converter_new(&in, &out, options);
    state->in = in;
    state->out = out;
    state->halving = GST_VIDEO_INFO_FORMAT(&in) == GST_VIDEO_FORMAT_BGRA && GST_VIDEO_INFO_FORMAT(&out) == GST_VIDEO_FORMAT_BGRA
        && in.width == 2 * out.width && in.height == 2 * out.height && x == 0 && y == 0 && width == out.width
        && height == out.height;
    const bool wholeOutput = x == 0 && y == 0 && width == out.width && height == out.height;
    state->opaque = !GST_VIDEO_INFO_HAS_ALPHA(&in) && (GST_VIDEO_INFO_IS_YUV(&in) || GST_VIDEO_INFO_IS_GRAY(&in))
        && wholeOutput;
    state->yuvMatrix = libyuvMatrixFor(in, out, wholeOutput);
    return state->converter != nullptr;
}

// An output frame is the size its caps say, whatever the input's size.
static gboolean plovis_video_upload_transform_size(GstBaseTransform*, GstPadDirection, GstCaps*, gsize, GstCaps* othercaps,
                                                   gsize* othersize)
{
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, othercaps))
        return FALSE;
    *othersize = GST_VIDEO_INFO_SIZE(&info);
    return TRUE;
}

static gboolean plovis_video_upload_start(GstBaseTransform* trans)
{
    PlovisVideoUploadState* state = PLOVIS_VIDEO_UPLOAD(trans)->state;
    bool haveDevice = false;
    {
        std::lock_guard lock(state->lock);
        haveDevice = state->device != nullptr;
    }
    if (!haveDevice)
        requestGpuDevice(GST_ELEMENT(trans));
    return TRUE;
}

static gboolean plovis_video_upload_stop(GstBaseTransform* trans)
{
    PlovisVideoUploadState* state = PLOVIS_VIDEO_UPLOAD(trans)->state;
    std::lock_guard lock(state->lock);
    freeConverter(state);
    return TRUE;
}

// An app sink offers no pool; without one every output frame would be a fresh allocation of
// the whole output size (8 MB at 1080p), and the allocator keeps what each deck graph freed.
// The pool's frames lie in display-readable memory: a deck frame the compositor passes on as it
// is goes to the program window without a copy.
static gboolean plovis_video_upload_decide_allocation(GstBaseTransform* trans, GstQuery* query)
{
    if (gst_query_get_n_allocation_pools(query) == 0) {
        GstCaps* caps = nullptr;
        gst_query_parse_allocation(query, &caps, nullptr);
        GstVideoInfo info;
        if (caps && gst_video_info_from_caps(&info, caps)) {
            GstBufferPool* pool = gst_video_buffer_pool_new();
            gst_query_add_allocation_pool(query, pool, guint(GST_VIDEO_INFO_SIZE(&info)), kPoolMinFrames, 0);
            gst_object_unref(pool);
            offerVideoFrameAllocator(query);
        }
    }
    return GST_BASE_TRANSFORM_CLASS(parent_class)->decide_allocation(trans, query);
}

#if defined(__x86_64__)
// Eight output pixels a step, the same sums and roundings as the 128-bit steps below; returns
// the first column it left.
__attribute__((target("avx2"))) static int halveRowAvx2(const std::uint8_t* top, const std::uint8_t* bottom,
                                                         std::uint8_t* row, int width)
{
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i v0 = _mm256_avg_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 8 * x)),
                                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 8 * x)));
        const __m256i v1 = _mm256_avg_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 8 * x + 32)),
                                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 8 * x + 32)));
        const __m256 a = _mm256_castsi256_ps(v0), b = _mm256_castsi256_ps(v1);
        const __m256i even = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i odd = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        // The shuffles work within each 128-bit half: put the four pairs of pixels back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 4 * x),
                            _mm256_permute4x64_epi64(_mm256_avg_epu8(even, odd), _MM_SHUFFLE(3, 1, 2, 0)));
    }
    return x;
}
#endif

// Each output pixel is the mean of its 2x2 block of input pixels (a monitor's picture at half
// size): one pass over the input, where the general scaler costs several.
static void halveBgra(const GstVideoFrame& in, GstVideoFrame& out)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    const int width = GST_VIDEO_FRAME_WIDTH(&out), height = GST_VIDEO_FRAME_HEIGHT(&out);
    const int inStride = GST_VIDEO_FRAME_PLANE_STRIDE(&in, 0), outStride = GST_VIDEO_FRAME_PLANE_STRIDE(&out, 0);
    const auto* source = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&in, 0));
    auto* target = static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&out, 0));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* top = source + std::size_t(2 * y) * std::size_t(inStride);
        const std::uint8_t* bottom = top + inStride;
        std::uint8_t* row = target + std::size_t(y) * std::size_t(outStride);
        int x = 0;
#if defined(__x86_64__)
        if (avx2)
            x = halveRowAvx2(top, bottom, row, width);
#endif
#if defined(__SSE2__)
        for (; x + 4 <= width; x += 4) {
            const __m128i v0 = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 8 * x)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 8 * x)));
            const __m128i v1 = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 8 * x + 16)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 8 * x + 16)));
            const __m128 a = _mm_castsi128_ps(v0), b = _mm_castsi128_ps(v1);
            const __m128i even = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * x), _mm_avg_epu8(even, odd));
        }
#endif
        for (; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                const int sum = top[8 * x + c] + top[8 * x + 4 + c] + bottom[8 * x + c] + bottom[8 * x + 4 + c];
                row[4 * x + c] = std::uint8_t((sum + 2) / 4);
            }
        }
    }
}

static GstFlowReturn plovis_video_upload_transform(GstBaseTransform* trans, GstBuffer* inbuf, GstBuffer* outbuf)
{
    PlovisVideoUploadState* state = PLOVIS_VIDEO_UPLOAD(trans)->state;
    std::lock_guard lock(state->lock);
    if (!state->device) {
        GST_ELEMENT_ERROR(trans, CORE, MISSING_PLUGIN, ("No GPU device for the upload"), (nullptr));
        return GST_FLOW_ERROR;
    }
    if (!state->converter)
        return GST_FLOW_NOT_NEGOTIATED;
    GstVideoFrame in, out;
    if (!gst_video_frame_map(&in, &state->in, inbuf, GST_MAP_READ))
        return GST_FLOW_ERROR;
    if (!gst_video_frame_map(&out, &state->out, outbuf, GST_MAP_WRITE)) {
        gst_video_frame_unmap(&in);
        return GST_FLOW_ERROR;
    }
    if (state->halving)
        halveBgra(in, out);
    else if (!state->yuvMatrix || !convertWithLibyuv(state->yuvMatrix, in, out))
        gst_video_converter_frame(state->converter, &in, &out);
    gst_video_frame_unmap(&out);
    gst_video_frame_unmap(&in);
    addGpuDeviceMeta(outbuf, state->device, state->opaque);
    return GST_FLOW_OK;
}

bool registerVideoUploadElement()
{
    static std::once_flag once;
    static bool outcome = false;
    return plovis::gstaudio::registerOnce(once, outcome, [] {
        return plovis::gstaudio::registerElementFactory("plovisupload", PLOVIS_TYPE_VIDEO_UPLOAD);
    });
}
