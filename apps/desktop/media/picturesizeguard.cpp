#include "media/picturesizeguard.h"

#include "media/av1sequenceheader.h"
#include "media/h264parameters.h"
#include "media/h265parameters.h"
#include "media/jpegframescan.h"
#include "media/picturesizelimit.h"
#include "media/theoraidentification.h"
#include "media/vpxframeheader.h"

#include <QBuffer>
#include <QByteArray>

#include <gst/video/video.h>

#include <atomic>
#include <cstring>

namespace {

// Headers beyond this many bytes are left to the output caps check (TIFF directories at the end
// of the file, an SVG root after long comments). JPEG is read as a stream, without this bound.
constexpr qsizetype kHeaderBytes = 256 * 1024;

GQuark guardedBinQuark()
{
    static const GQuark quark = g_quark_from_static_string("orvane-picture-size-guarded-bin");
    return quark;
}

GQuark decoderGuardQuark()
{
    static const GQuark quark = g_quark_from_static_string("orvane-picture-size-guard");
    return quark;
}

// Per decoder, owned by the decoder (object data), so it outlives the probes on its pads.
struct DecoderGuard
{
    std::atomic<bool> refused{false};
    // The input's caps carried no size and were picture caps: the first bytes are read for the
    // header. Sink pad streaming thread only.
    bool readingHeader = false;
    QByteArray head;
    // The input is JPEG: every frame header is read as it arrives (a Motion-JPEG stream's frames
    // need not be the size its container states). Sink pad streaming thread only.
    std::optional<plovis::JpegFrameScan> jpeg;
    bool jpegFramed = false; // each buffer is one picture (parsed caps)
    // The input is VP8 or VP9: every frame header is read for the size it states before the
    // decoder, which makes its pictures from it, sees the frame. Sink pad streaming thread only.
    std::optional<plovis::VpxFrameHeader> vpx;
    // Bytes of the largest picture a frame header stated, counted against the bound since the
    // last caps.
    std::int64_t countedStatedBytes = 0;
    // The input is Theora: its identification header (in the caps' stream headers or a buffer)
    // states the frame the decoder makes its pictures of.
    bool theora = false;
    // The input is AV1 of OBUs as they are: its sequence headers (in the decoder configuration
    // record or a buffer) state the largest frame of the sequence.
    bool av1 = false;
    // The property that sets a software decoder's threads (empty without one): their number is
    // bounded by the memory their decoded pictures take.
    plovis::DecoderThreadsProperty threads;
    // Not a hardware decoder: its pictures are counted even where it has no thread property.
    bool software = false;
    // Pixels of the size the input caps stated, 0 without one: a larger output is counted again.
    std::atomic<std::int64_t> statedPixels{0};
};

void freeDecoderGuard(gpointer data)
{
    delete static_cast<DecoderGuard*>(data);
}

bool isPictureDecoder(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* klass = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    return klass && std::strstr(klass, "Decoder") && (std::strstr(klass, "Video") || std::strstr(klass, "Image"));
}

// The outermost bin: the pipeline whose bus the owner reads.
GstObject* outermost(GstObject* object)
{
    GstObject* top = GST_OBJECT(gst_object_ref(object));
    while (GstObject* parent = gst_object_get_parent(top)) {
        gst_object_unref(top);
        top = parent;
    }
    return top;
}

// Posts the refusal once; later calls only report that the decoder is refused. The message goes
// straight onto the pipeline's bus, ahead of the stream error that the refused data brings
// about: bins on the way would let the pipeline's state change fail before passing it on, and
// an owner reading the bus at that moment would find no message yet.
void refuse(GstElement* decoder, DecoderGuard* guard, const QString& why)
{
    if (guard->refused.exchange(true))
        return;
    GstObject* parent = gst_object_get_parent(GST_OBJECT(decoder));
    GstObject* source = parent ? parent : GST_OBJECT(gst_object_ref(decoder));
    const QByteArray text = why.toUtf8();
    GError* error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, text.constData());
    gchar* debug = g_strdup_printf("%s: picture size limit", GST_OBJECT_NAME(decoder));
    GstMessage* message = gst_message_new_error(source, error, debug);
    g_free(debug);
    g_error_free(error);
    gst_object_unref(source);
    GstObject* top = outermost(GST_OBJECT(decoder));
    GstBus* bus = GST_IS_ELEMENT(top) ? gst_element_get_bus(GST_ELEMENT(top)) : nullptr;
    if (bus) {
        gst_bus_post(bus, message);
        gst_object_unref(bus);
    } else {
        gst_element_post_message(decoder, message);
    }
    gst_object_unref(top);
}

// True when the caps state a size beyond the limits (and refused the decoder).
bool refusedByCaps(GstElement* decoder, DecoderGuard* guard, GstEvent* event)
{
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const std::optional<QSize> size = plovis::capsPictureSize(caps);
    if (!size || plovis::pictureSizeAllowed(*size))
        return false;
    refuse(decoder, guard, plovis::oversizedPictureText(*size));
    return true;
}

const gchar* capsName(GstEvent* event)
{
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure* structure = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    return structure ? gst_structure_get_name(structure) : "";
}

// Reads the buffer's bytes for the JPEG frame headers in them.
void scanJpeg(GstElement* decoder, DecoderGuard* guard, GstBuffer* buffer)
{
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    if (guard->jpegFramed)
        guard->jpeg->restart();
    guard->jpeg->feed(map.data, map.size);
    gst_buffer_unmap(buffer, &map);
    if (const std::optional<QSize> size = guard->jpeg->refusedSize())
        refuse(decoder, guard, plovis::oversizedPictureText(*size));
}

// The decoder configuration record of the caps ("codec_data"); empty without one.
QByteArray decoderConfiguration(const GstStructure* structure)
{
    const GValue* record = gst_structure_get_value(structure, "codec_data");
    GstBuffer* buffer = record && G_VALUE_HOLDS(record, GST_TYPE_BUFFER) ? gst_value_get_buffer(record) : nullptr;
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return {};
    const QByteArray configuration(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
    gst_buffer_unmap(buffer, &map);
    return configuration;
}

// The codec of the caps counted apart from H.264 and HEVC; empty for those and for others.
std::optional<plovis::PictureCodec> pictureCodec(const GstStructure* structure)
{
    if (gst_structure_has_name(structure, "video/x-vp9"))
        return plovis::PictureCodec::Vp9;
    if (gst_structure_has_name(structure, "video/x-av1"))
        return plovis::PictureCodec::Av1;
    gint version = 0;
    if (gst_structure_has_name(structure, "video/mpeg") && gst_structure_get_int(structure, "mpegversion", &version)) {
        if (version == 1 || version == 2)
            return plovis::PictureCodec::Mpeg2;
        if (version == 4)
            return plovis::PictureCodec::Mpeg4Part2;
    }
    if (gst_structure_has_name(structure, "video/x-divx") || gst_structure_has_name(structure, "video/x-xvid"))
        return plovis::PictureCodec::Mpeg4Part2;
    return std::nullopt;
}

// What the stream's decoder keeps: H.264 and HEVC say in their parameter sets how many pictures.
// An HEVC stream that does not say counts as the six pictures a level allows at its largest
// picture size; VP9, AV1 and MPEG as measured for the kind of decoder; any other video as H.264
// of one reference picture.
plovis::DecoderPictures decoderPictures(const GstStructure* structure, plovis::DecoderThreading threading)
{
    if (gst_structure_has_name(structure, "video/x-h265"))
        return plovis::hevcDecoderPictures(plovis::hevcDecodedPictureBuffer(decoderConfiguration(structure)).value_or(6));
    if (const std::optional<plovis::PictureCodec> codec = pictureCodec(structure))
        return plovis::codecDecoderPictures(*codec, threading);
    int references = 1;
    if (gst_structure_has_name(structure, "video/x-h264"))
        references = plovis::h264ReferenceFrames(decoderConfiguration(structure)).value_or(1);
    return plovis::h264DecoderPictures(references);
}

// A decoder whose pictures are counted against the decoded-video bound, for a stream of these
// input caps. A decoder without a thread property is still refused what its one thread cannot
// hold.
bool countsPictures(const DecoderGuard* guard, const GstStructure* input)
{
    return guard->threads.name || (guard->software && input && pictureCodec(input));
}

// Frame threads whose pictures of these bytes fit the bound, for a stream of these input caps;
// refuses the decoder (and answers 0) when not even one thread's do.
int threadsWithinBound(GstElement* decoder, DecoderGuard* guard, const GstStructure* input, QSize size,
                       std::int64_t bytes)
{
    const int threads = plovis::decoderThreadsWithinMemory(bytes, decoderPictures(input, guard->threads.threading));
    if (threads < 1)
        refuse(decoder, guard, plovis::oversizedVideoText(size, bytes));
    return threads;
}

// The decoder's running threads: its own choice is one a core.
std::int64_t runningThreads(GstElement* decoder, const DecoderGuard* guard)
{
    const std::int64_t current = plovis::decoderThreads(decoder, guard->threads);
    return current == 0 ? std::int64_t(g_get_num_processors()) : current;
}

// Frame threads for the stream the caps describe, so that its decoded pictures stay within the
// bound; true when the stream was refused because not even one thread's pictures fit. A count
// chosen already (by the decoder selection, or 1 for background work) is only ever lowered.
bool boundDecoderThreads(GstElement* decoder, DecoderGuard* guard, GstEvent* event)
{
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const std::optional<QSize> size = plovis::capsPictureSize(caps);
    guard->statedPixels.store(size ? std::int64_t(size->width()) * size->height() : 0);
    if (!size)
        return false;
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    if (!countsPictures(guard, structure))
        return false;
    const gchar* chroma = gst_structure_get_string(structure, "chroma-format");
    guint depth = 8;
    gst_structure_get_uint(structure, "bit-depth-luma", &depth);
    const std::int64_t bytes = plovis::decodedPictureBytes(*size, QString::fromLatin1(chroma ? chroma : ""), int(depth));
    const int threads = threadsWithinBound(decoder, guard, structure, *size, bytes);
    if (threads < 1)
        return true;
    if (!guard->threads.name)
        return false;
    if (runningThreads(decoder, guard) > threads)
        plovis::setDecoderThreads(decoder, guard->threads, threads);
    return false;
}

// A size the decoder learns after it opened: its threads already run, so a stream whose pictures
// they keep would pass the bound is refused (true, and the decoder refused).
bool refusedForRunningThreads(GstElement* decoder, DecoderGuard* guard, const GstStructure* input, QSize size,
                              std::int64_t bytes)
{
    const int threads = threadsWithinBound(decoder, guard, input, size, bytes);
    if (threads < 1)
        return true;
    if (guard->threads.name && runningThreads(decoder, guard) > threads) {
        refuse(decoder, guard, plovis::oversizedVideoText(size, bytes));
        return true;
    }
    return false;
}

// A video's output larger than its input stated (a container's size that is not its frames',
// or no size at all) is counted before any picture of that size goes on: the decoder already
// runs its threads, so a stream whose pictures they keep would pass the bound is refused.
bool refusedByOutputMemory(GstElement* decoder, DecoderGuard* guard, GstEvent* event)
{
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps))
        return false;
    const QSize size(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
    if (std::int64_t(size.width()) * size.height() <= guard->statedPixels.load())
        return false;
    GstPad* sink = gst_element_get_static_pad(decoder, "sink");
    GstCaps* input = sink ? gst_pad_get_current_caps(sink) : nullptr;
    if (sink)
        gst_object_unref(sink);
    const GstStructure* structure = input && gst_caps_get_size(input) > 0 ? gst_caps_get_structure(input, 0) : nullptr;
    bool refused = false;
    const bool video = structure && g_str_has_prefix(gst_structure_get_name(structure), "video/");
    if (video && countsPictures(guard, structure)) {
        const GstVideoFormatInfo* format = info.finfo;
        const bool planar = GST_VIDEO_FORMAT_INFO_N_COMPONENTS(format) >= 3;
        const bool full = planar && format->w_sub[1] == 0 && format->h_sub[1] == 0;
        const bool half = planar && format->w_sub[1] == 1 && format->h_sub[1] == 0;
        const QString chroma = full ? QStringLiteral("4:4:4") : half ? QStringLiteral("4:2:2") : QString();
        const std::int64_t bytes =
            plovis::decodedPictureBytes(size, chroma, int(GST_VIDEO_FORMAT_INFO_DEPTH(format, 0)));
        refused = refusedForRunningThreads(decoder, guard, structure, size, bytes);
    }
    if (input)
        gst_caps_unref(input);
    return refused;
}

// True when a picture that a frame header states (before the decoder makes it) is beyond the
// limits, or its decoded pictures, with the threads the decoder runs, beyond the bound; refuses
// the decoder then. Sizes whose bytes were counted before pass.
bool refusedStatedPicture(GstElement* decoder, DecoderGuard* guard, GstPad* pad, QSize size, const QString& chroma,
                          int bitDepth)
{
    if (!plovis::pictureSizeAllowed(size)) {
        refuse(decoder, guard, plovis::oversizedPictureText(size));
        return true;
    }
    const std::int64_t bytes = plovis::decodedPictureBytes(size, chroma, bitDepth);
    if (bytes <= guard->countedStatedBytes)
        return false;
    GstCaps* input = gst_pad_get_current_caps(pad);
    const GstStructure* structure = input && gst_caps_get_size(input) > 0 ? gst_caps_get_structure(input, 0) : nullptr;
    bool refused = false;
    if (structure && countsPictures(guard, structure))
        refused = refusedForRunningThreads(decoder, guard, structure, size, bytes);
    if (input)
        gst_caps_unref(input);
    if (!refused)
        guard->countedStatedBytes = bytes;
    return refused;
}

// Reads the frame headers of a VP8 or VP9 buffer, an AV1 sequence header or a Theora
// identification header, and
// refuses what they state beyond the limits or the bound before the decoder makes a picture of
// it (it does so before it tells its output).
void checkFrameHeaders(GstElement* decoder, DecoderGuard* guard, GstPad* pad, GstBuffer* buffer)
{
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    std::vector<plovis::VpxFrameHeader::StatedPicture> stated;
    if (guard->vpx) {
        stated = guard->vpx->read(map.data, map.size);
    } else if (guard->av1) {
        if (const std::optional<plovis::Av1Sequence> sequence = plovis::av1SequenceHeader(map.data, map.size))
            stated.push_back({sequence->largestFrame, sequence->chroma, sequence->bitDepth});
    } else if (const std::optional<plovis::TheoraFrame> frame = plovis::theoraIdentificationFrame(map.data, map.size)) {
        stated.push_back({frame->size, frame->chroma, 8});
    }
    gst_buffer_unmap(buffer, &map);
    for (const plovis::VpxFrameHeader::StatedPicture& picture : stated) {
        if (refusedStatedPicture(decoder, guard, pad, picture.size, picture.chroma, picture.bitDepth))
            return;
    }
}

// The Theora stream headers of the caps: true when the identification header among them states
// a frame refused (and refused the decoder).
bool refusedByTheoraHeaders(GstElement* decoder, DecoderGuard* guard, GstPad* pad, GstEvent* event)
{
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure* structure = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    const GValue* headers = structure ? gst_structure_get_value(structure, "streamheader") : nullptr;
    if (!headers || !GST_VALUE_HOLDS_ARRAY(headers))
        return false;
    for (guint i = 0; i < gst_value_array_get_size(headers) && !guard->refused.load(); ++i) {
        const GValue* header = gst_value_array_get_value(headers, i);
        if (G_VALUE_HOLDS(header, GST_TYPE_BUFFER))
            checkFrameHeaders(decoder, guard, pad, gst_value_get_buffer(header));
    }
    return guard->refused.load();
}

// The sequence header in the AV1 decoder configuration record of the caps (after its four bytes):
// true when the frame it allows is refused (and refused the decoder).
bool refusedByAv1Configuration(GstElement* decoder, DecoderGuard* guard, GstPad* pad, const GstStructure* structure)
{
    const QByteArray record = structure ? decoderConfiguration(structure) : QByteArray();
    if (record.size() <= 4)
        return false;
    const std::optional<plovis::Av1Sequence> sequence = plovis::av1SequenceHeader(
        reinterpret_cast<const std::uint8_t*>(record.constData()) + 4, std::size_t(record.size() - 4));
    return sequence
           && refusedStatedPicture(decoder, guard, pad, sequence->largestFrame, sequence->chroma, sequence->bitDepth);
}

// Adds the buffer's bytes to the header read so far and decides once the header is complete.
void readHeader(GstElement* decoder, DecoderGuard* guard, GstBuffer* buffer)
{
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    guard->head.append(reinterpret_cast<const char*>(map.data),
                       qsizetype(std::min<gsize>(map.size, gsize(kHeaderBytes - guard->head.size()))));
    gst_buffer_unmap(buffer, &map);
    QBuffer device(&guard->head);
    device.open(QIODevice::ReadOnly);
    const std::optional<QSize> size = plovis::pictureHeaderSize(device);
    if (size || guard->head.size() >= kHeaderBytes) {
        guard->readingHeader = false;
        guard->head = QByteArray();
    }
    if (size && !plovis::pictureSizeAllowed(*size))
        refuse(decoder, guard, plovis::oversizedPictureText(*size));
}

// The decoder's input buffers are read before it gets them (a header, JPEG, VP8, VP9, AV1 or
// Theora headers).
bool readsBuffers(const DecoderGuard* guard)
{
    return guard->readingHeader || guard->jpeg || guard->vpx || guard->theora || guard->av1;
}

// The refused decoder's input: the streaming thread upstream stops with an error.
GstPadProbeReturn refuseData(GstPadProbeInfo* info)
{
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER)
        gst_buffer_unref(GST_PAD_PROBE_INFO_BUFFER(info));
    else
        gst_buffer_list_unref(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
    GST_PAD_PROBE_INFO_DATA(info) = nullptr;
    GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_ERROR;
    return GST_PAD_PROBE_HANDLED;
}

GstPadProbeReturn checkInput(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    auto* guard = static_cast<DecoderGuard*>(data);
    GstElement* decoder = GST_PAD_PARENT(pad);
    if (GST_PAD_PROBE_INFO_TYPE(info) & (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST)) {
        if (!guard->refused.load() && readsBuffers(guard)) {
            const auto read = [&](GstBuffer* buffer) {
                if (guard->vpx || guard->theora || guard->av1)
                    checkFrameHeaders(decoder, guard, pad, buffer);
                else if (guard->jpeg)
                    scanJpeg(decoder, guard, buffer);
                else
                    readHeader(decoder, guard, buffer);
            };
            if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
                read(GST_PAD_PROBE_INFO_BUFFER(info));
            } else {
                GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
                for (guint i = 0; i < gst_buffer_list_length(list) && readsBuffers(guard)
                     && !guard->refused.load();
                     ++i)
                    read(gst_buffer_list_get(list, i));
            }
        }
        return guard->refused.load() ? refuseData(info) : GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event && GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP && guard->jpeg)
        guard->jpeg->restart();
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    if (guard->refused.load() || refusedByCaps(decoder, guard, event) || boundDecoderThreads(decoder, guard, event))
        return GST_PAD_PROBE_DROP;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const bool jpeg = std::strcmp(capsName(event), "image/jpeg") == 0;
    if (!jpeg)
        guard->jpeg.reset();
    else if (!guard->jpeg)
        guard->jpeg.emplace(); // new caps within one stream continue it
    gboolean parsed = FALSE;
    if (jpeg && caps)
        gst_structure_get_boolean(gst_caps_get_structure(caps, 0), "parsed", &parsed);
    guard->jpegFramed = parsed;
    const bool vp9 = std::strcmp(capsName(event), "video/x-vp9") == 0;
    const bool vp8 = std::strcmp(capsName(event), "video/x-vp8") == 0;
    const plovis::VpxFrameHeader::Codec vpxCodec =
        vp9 ? plovis::VpxFrameHeader::Codec::Vp9 : plovis::VpxFrameHeader::Codec::Vp8;
    if (!vp9 && !vp8)
        guard->vpx.reset();
    else if (!guard->vpx || guard->vpx->codec() != vpxCodec)
        guard->vpx.emplace(vpxCodec); // new caps within one stream keep its layout
    guard->countedStatedBytes = 0;
    guard->theora = std::strcmp(capsName(event), "video/x-theora") == 0;
    if (guard->theora && refusedByTheoraHeaders(decoder, guard, pad, event))
        return GST_PAD_PROBE_DROP;
    const GstStructure* structure = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    const gchar* format = structure ? gst_structure_get_string(structure, "stream-format") : nullptr;
    guard->av1 =
        std::strcmp(capsName(event), "video/x-av1") == 0 && (!format || std::strcmp(format, "obu-stream") == 0);
    if (guard->av1 && refusedByAv1Configuration(decoder, guard, pad, structure))
        return GST_PAD_PROBE_DROP;
    guard->readingHeader = !jpeg && !plovis::capsPictureSize(caps) && g_str_has_prefix(capsName(event), "image/");
    guard->head = QByteArray();
    return GST_PAD_PROBE_OK;
}

// Some decoders allocate their output before negotiating it; for the others this stops a size
// that neither the input caps nor the header told.
GstPadProbeReturn checkOutput(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    auto* guard = static_cast<DecoderGuard*>(data);
    // Once refused, not even the picture that made its output caps known goes on.
    if (GST_PAD_PROBE_INFO_TYPE(info) & (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST))
        return guard->refused.load() ? refuseData(info) : GST_PAD_PROBE_OK;
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstElement* decoder = GST_PAD_PARENT(pad);
    return guard->refused.load() || refusedByCaps(decoder, guard, event)
                   || refusedByOutputMemory(decoder, guard, event)
               ? GST_PAD_PROBE_DROP
               : GST_PAD_PROBE_OK;
}

// A queue that counts only buffers holds as many of the largest pictures as of the smallest: its
// bytes are bounded too, so that it holds one picture beyond a few UHD ones (a queue takes a
// buffer while it is below its bound). A tighter bound it already has stays.
void boundQueue(GstElement* queue)
{
    guint bytes = 0;
    g_object_get(queue, "max-size-bytes", &bytes, nullptr);
    if (bytes == 0 || bytes > plovis::kMaxQueuedPictureBytes)
        g_object_set(queue, "max-size-bytes", guint(plovis::kMaxQueuedPictureBytes), nullptr);
}

void guardElement(GstBin*, GstBin*, GstElement* element, gpointer)
{
    if (!element)
        return;
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && std::strcmp(GST_OBJECT_NAME(factory), "queue") == 0) {
        boundQueue(element);
        return;
    }
    if (!isPictureDecoder(element) || g_object_get_qdata(G_OBJECT(element), decoderGuardQuark()))
        return;
    GstPad* sink = gst_element_get_static_pad(element, "sink");
    GstPad* src = gst_element_get_static_pad(element, "src");
    if (sink && src) {
        auto* guard = new DecoderGuard;
        guard->threads = plovis::decoderThreadsProperty(element);
        const gchar* klass = gst_element_factory_get_metadata(gst_element_get_factory(element),
                                                              GST_ELEMENT_METADATA_KLASS);
        guard->software = !std::strstr(klass, "Hardware");
        g_object_set_qdata_full(G_OBJECT(element), decoderGuardQuark(), guard, freeDecoderGuard);
        gst_pad_add_probe(sink,
                          GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH
                                          | GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                          checkInput, guard, nullptr);
        gst_pad_add_probe(src,
                          GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER
                                          | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                          checkOutput, guard, nullptr);
    }
    if (sink)
        gst_object_unref(sink);
    if (src)
        gst_object_unref(src);
}

// The discoverer's source is inside the bin that will hold the file's decoders.
void guardDiscoveredPipeline(GstDiscoverer*, GstElement* source, gpointer)
{
    if (!source)
        return;
    GstObject* top = outermost(GST_OBJECT(source));
    if (GST_IS_BIN(top))
        plovis::guardPictureSizes(GST_ELEMENT(top));
    gst_object_unref(top);
}

} // namespace

namespace plovis {

void guardPictureSizes(GstElement* bin)
{
    if (!bin || !GST_IS_BIN(bin) || g_object_get_qdata(G_OBJECT(bin), guardedBinQuark()))
        return;
    g_object_set_qdata(G_OBJECT(bin), guardedBinQuark(), GINT_TO_POINTER(1));
    g_signal_connect(bin, "deep-element-added", G_CALLBACK(guardElement), nullptr);
}

void guardPictureSizes(GstDiscoverer* discoverer)
{
    if (discoverer)
        g_signal_connect(discoverer, "source-setup", G_CALLBACK(guardDiscoveredPipeline), nullptr);
}

DecoderThreadsProperty decoderThreadsProperty(GstElement* decoder)
{
    struct Known
    {
        const gchar* name;
        DecoderThreading threading;
    };
    static constexpr Known known[] = {{"max-threads", DecoderThreading::FrameThreads},
                                      {"threads", DecoderThreading::SharedPictures},
                                      {"n-threads", DecoderThreading::Dav1d}};
    for (const Known& candidate : known) {
        const GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(decoder), candidate.name);
        if (!spec || (spec->value_type != G_TYPE_INT && spec->value_type != G_TYPE_UINT)
            || !(spec->flags & G_PARAM_WRITABLE) || !(spec->flags & G_PARAM_READABLE))
            continue;
        const guint maximum = spec->value_type == G_TYPE_UINT ? G_PARAM_SPEC_UINT(spec)->maximum : G_MAXINT;
        return {candidate.name, spec->value_type, maximum, candidate.threading};
    }
    return {};
}

std::int64_t decoderThreads(GstElement* decoder, const DecoderThreadsProperty& property)
{
    if (!property.name)
        return 0;
    if (property.type == G_TYPE_UINT) {
        guint threads = 0;
        g_object_get(decoder, property.name, &threads, nullptr);
        return threads;
    }
    gint threads = 0;
    g_object_get(decoder, property.name, &threads, nullptr);
    return std::max(threads, 0);
}

void setDecoderThreads(GstElement* decoder, const DecoderThreadsProperty& property, int threads)
{
    if (!property.name)
        return;
    if (property.type == G_TYPE_UINT)
        g_object_set(decoder, property.name, std::min(guint(std::max(threads, 0)), property.maximum), nullptr);
    else
        g_object_set(decoder, property.name, threads, nullptr);
}

std::optional<QSize> capsPictureSize(const GstCaps* caps)
{
    if (!caps || gst_caps_get_size(caps) == 0)
        return std::nullopt;
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    gint width = 0, height = 0;
    if (!gst_structure_get_int(structure, "width", &width) || !gst_structure_get_int(structure, "height", &height))
        return std::nullopt;
    return QSize(width, height);
}

} // namespace plovis
