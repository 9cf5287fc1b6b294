/*
 * Turns one media file into a thumbnail image plus the facts read along the way: a video frame, an
 * audio waveform, album art or a scaled still. makeThumbnail checks the request and the file, then
 * hands over to the builder for the media type; each failure comes back as a badge result with an
 * error text. The video and waveform builders parse a GStreamer pipeline, start it, pull or
 * collect data, and read codec, size and stream facts before the pipeline is released. Holders
 * declared as locals release things in reverse order, so their order of declaration matters. A
 * cancel flag is polled between the bounded waits.
 */
#include "media/mediathumbnailjobs.h"

#include "media/backgroundpriority.h"
#include "media/bufferlistbatching.h"
#include "media/mediaimportqueue.h"
#include "media/picturesizeguard.h"
#include "media/pooleddiscoverer.h"
#include "media/picturesizelimit.h"
#include "video/decoderselection.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// These match the mediaType values of a request. makeThumbnail refuses any other number, while
// badgeWord also knows 0, so that the failure badge of a file without a type still has a word.
constexpr int kVideoType = 1;
constexpr int kAudioType = 2;
constexpr int kStillType = 3;
// The state wait and the sample pull are cut into steps of kPollStepMs, so a cancelled job notices
// its flag after about 100 ms instead of sitting out the 5 seconds.
constexpr qint64 kStateWaitMs = 5000;
constexpr qint64 kSamplePullMs = 5000;
constexpr qint64 kPollStepMs = 100;
constexpr qint64 kWaveformLimitMs = 30000;
constexpr qint64 kWaveformPullMs = 250;
constexpr GstClockTime kDiscovererTimeoutNs = 5 * GST_SECOND;
constexpr GstClockTime kNullConfirmNs = 2 * GST_SECOND;
// Two hours. Audio whose known duration is longer gets a plain badge instead of a decoded
// waveform; exactly 7200000 ms is still decoded.
constexpr qint64 kLongestDecodedAudioMs = 7200000;
// The cover limits work together: at most 16 MiB of encoded data, 10000 pixels a side and 40
// million pixels in all. An 8000x5000 cover just passes, while 10000x5000 keeps to the side limit
// and is skipped for its 50 million pixels.
constexpr qsizetype kMaxCoverBytes = 16777216;
constexpr int kMaxCoverSide = 10000;
constexpr qint64 kMaxCoverPixels = 40000000;

// Scaled before it is converted: an RGBA copy of the whole picture would be 256 MiB at 8192x8192.
const QString kVideoDescription = QStringLiteral(
    "uridecodebin name=source ! queue max-size-buffers=2 ! videoscale name=thumbnail_scale add-borders=true ! "
    "video/x-raw,width=%1,height=%2,pixel-aspect-ratio=1/1 ! videoconvert ! "
    "video/x-raw,format=RGBA,width=%1,height=%2,pixel-aspect-ratio=1/1 ! "
    "appsink name=thumbnail_sink sync=false max-buffers=1 drop=true");
// Here drop=false makes a full sink hold the decoder back, because a lost buffer would leave a
// hole in the waveform; the video sink may drop, as one frame is enough. With sync=false the sound
// arrives as fast as it decodes, not in real time. collectWaveformSample relies on the mono F32LE
// format when it counts samples.
const QString kAudioDescription = QStringLiteral(
    "uridecodebin name=source ! queue max-size-buffers=16 ! audioconvert ! audioresample ! "
    "audio/x-raw,format=F32LE,channels=1,rate=%1,layout=interleaved ! "
    "appsink name=thumbnail_sink sync=false max-buffers=64 drop=false");

// The decoded sound crosses the queue in lists of a quarter second, not packet by packet.
constexpr GstClockTime kWaveformBatchNs = 250 * GST_MSECOND;

// A sound decoder joins its packets into quarter seconds too where its output is interleaved
// (Vorbis, Opus, FLAC; libav's planar output stays a packet a buffer), which spares every
// element behind it a buffer a packet as well.
void joinSoundDecoderOutput(GstBin*, GstBin*, GstElement* element, gpointer)
{
    // Runs as a deep-element-added handler, so it sees the elements the decoding bin creates while
    // starting. Anything that is not an audio decoder is passed over.
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || !gst_element_factory_list_is_type(factory, GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO))
        return;
    // Not every decoder has this property, and setting a missing one makes GObject warn. The type
    // is checked as well, because g_object_set reads its value from a variable argument list and
    // must be given exactly the width the property expects.
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "min-latency");
    if (spec && spec->value_type == G_TYPE_INT64 && (spec->flags & G_PARAM_WRITABLE))
        g_object_set(element, "min-latency", gint64(kWaveformBatchNs), nullptr);
}

// The sink pad of the pipeline's own queue (not one inside the decoding bin); null without one.
GstPad* topQueueSinkPad(GstElement* pipeline)
{
    // The iterator walks the direct children and does not descend into uridecodebin, which has
    // queues of its own. The pad comes back with a reference that the caller must drop.
    GstPad* pad = nullptr;
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (!pad && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        // Compares the factory's name, not the element's: the queue has no name in the
        // description, so GStreamer gives it a numbered one.
        if (factory && g_strcmp0(GST_OBJECT_NAME(factory), "queue") == 0)
            pad = gst_element_get_static_pad(element, "sink");
        // Drops the reference to the element that the iterator stored in the value, which has to
        // happen before the value is filled again. The pad found above holds its own reference.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return pad;
}

// A null flag means the job cannot be cancelled.
bool isCancelled(const std::atomic_bool* cancelled)
{
    return cancelled && cancelled->load();
}

QString badgeWord(int mediaType)
{
    switch (mediaType) {
    case 0: return QStringLiteral("MEDIA");
    case kVideoType: return QStringLiteral("VIDEO");
    case kAudioType: return QStringLiteral("AUDIO");
    case kStillType: return QStringLiteral("IMAGE");
    default: return {};
    }
}

QString upperSuffix(const QString& filePath)
{
    return QFileInfo(filePath).suffix().toUpper();
}

QByteArray encodedFileUri(const QString& filePath)
{
    return QUrl::fromLocalFile(filePath).toEncoded(QUrl::FullyEncoded);
}

// Owns a parsed pipeline for the length of a job; released (or kept, see
// releaseThumbnailPipeline) on every way out.
struct PipelineHolder {
    GstElement* pipeline = nullptr;
    ~PipelineHolder() { releaseThumbnailPipeline(pipeline); }
};

// Takes over one reference, such as the one gst_bin_get_by_name returns, and drops it at the end
// of the scope. Do not copy it: both copies would release the same reference.
struct ElementRef {
    GstElement* element = nullptr;
    ~ElementRef()
    {
        if (element)
            gst_object_unref(element);
    }
};

// Owns one sample reference. reset releases the held sample before it takes the next, so it must
// not be given the sample it already holds.
struct SampleRef {
    GstSample* sample = nullptr;
    ~SampleRef() { reset(); }
    void reset(GstSample* next = nullptr)
    {
        if (sample)
            gst_sample_unref(sample);
        sample = next;
    }
};

// The destructor body runs before the members are destroyed, so the info is released while its
// discoverer still exists.
struct DiscovererInfoRef {
    PooledDiscoverer discoverer;
    GstDiscovererInfo* info = nullptr;
    ~DiscovererInfoRef()
    {
        if (info)
            gst_discoverer_info_unref(info);
    }
};

// gst_parse_launch can return a usable pipeline together with an error. Callers therefore judge
// success by the pointer, not by whether the text is empty.
GstElement* launchThumbnailPipeline(const QString& description, QString* errorText)
{
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    *errorText = takeGErrorMessage(&error);
    if (!pipeline && errorText->isEmpty())
        *errorText = QStringLiteral("Could not create the thumbnail pipeline.");
    return pipeline;
}

// The decoder bin named "source", with its URI set; null with the error text when missing.
GstElement* sourceWithUri(GstElement* pipeline, const QString& filePath, QString* errorText)
{
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    if (!source) {
        *errorText = QStringLiteral("Could not create the thumbnail input.");
        return nullptr;
    }
    g_object_set(source, "uri", encodedFileUri(filePath).constData(), nullptr);
    return source;
}

// Gives FAILURE when cancelled and ASYNC when the time is up; stateReached rejects both. Any other
// answer is GStreamer's own and ends the wait at once.
GstStateChangeReturn waitForPipelineState(GstElement* pipeline, qint64 timeoutMs, const std::atomic_bool* cancelled)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (isCancelled(cancelled))
            return GST_STATE_CHANGE_FAILURE;
        const GstStateChangeReturn answer =
            gst_element_get_state(pipeline, nullptr, nullptr, kPollStepMs * GST_MSECOND);
        if (answer != GST_STATE_CHANGE_ASYNC)
            return answer;
    }
    return GST_STATE_CHANGE_ASYNC;
}

// NO_PREROLL is what a live source answers on reaching PAUSED: the state is reached, but no frame
// waits in the sink yet.
bool stateReached(GstStateChangeReturn answer)
{
    return answer == GST_STATE_CHANGE_SUCCESS || answer == GST_STATE_CHANGE_NO_PREROLL;
}

// The caller owns the returned sample. With preroll set, it is the frame the sink holds while
// paused; without it, the next frame of a playing pipeline. Null means end of stream, cancellation
// or timeout. End of stream is tested first, because the pulls then return null immediately and
// the loop would spin until its time ran out.
GstSample* pullThumbnailSample(GstAppSink* sink, bool preroll, qint64 timeoutMs, const std::atomic_bool* cancelled)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (gst_app_sink_is_eos(sink) || isCancelled(cancelled))
            return nullptr;
        GstSample* sample = preroll ? gst_app_sink_try_pull_preroll(sink, kPollStepMs * GST_MSECOND)
                                    : gst_app_sink_try_pull_sample(sink, kPollStepMs * GST_MSECOND);
        if (sample)
            return sample;
    }
    return nullptr;
}

// Logs and returns the message of one ERROR waiting on the bus; empty when none.
QString takeBusError(GstElement* pipeline)
{
    GstBus* bus = gst_element_get_bus(pipeline);
    if (!bus)
        return {};
    GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (!message)
        return {};
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    const QString text = error ? QString::fromUtf8(error->message) : QString();
    qWarning().noquote() << "GST_BUS" << (error ? text : QStringLiteral("Unknown error"))
                         << (debug ? QString::fromUtf8(debug) : QString());
    if (error)
        g_error_free(error);
    g_free(debug);
    gst_message_unref(message);
    return text;
}

// Prefers the pipeline's own message over the general text. The look at the bus does not wait, so
// the fallback is used when no error has been posted yet.
QString busErrorText(GstElement* pipeline, const QString& fallback)
{
    const QString text = takeBusError(pipeline);
    return text.isEmpty() ? fallback : text;
}

// The parsed pipeline with its "source" (URI set) and "thumbnail_sink"; released on every way
// out. open and start give the failure text, empty when all went well.
struct ThumbnailPipeline {
    // Members are destroyed from last to first: the sink and source references go before the
    // holder shuts the pipeline down and releases it.
    PipelineHolder holder;
    ElementRef source;
    ElementRef sink;

    GstElement* pipeline() const { return holder.pipeline; }
    GstAppSink* appSink() const { return GST_APP_SINK(sink.element); }

    // The three pipeline-wide settings are applied before the URI is set and before any state
    // change, at a time when uridecodebin has not created its demuxers and decoders. On failure
    // the parts found so far stay in the members, where the destructors release them.
    QString open(const QString& description, const QString& filePath, const QString& noSinkText)
    {
        QString errorText;
        holder.pipeline = launchThumbnailPipeline(description, &errorText);
        if (!holder.pipeline)
            return errorText;
        plovis::runStreamingAtBackgroundPriority(holder.pipeline);
        plovis::decodeSingleThreaded(holder.pipeline);
        plovis::guardPictureSizes(holder.pipeline);
        source.element = sourceWithUri(holder.pipeline, filePath, &errorText);
        if (!source.element)
            return errorText;
        sink.element = gst_bin_get_by_name(GST_BIN(holder.pipeline), "thumbnail_sink");
        return sink.element ? QString() : noSinkText;
    }
    // A refusal can come at once from set_state or later, while the change is still going on,
    // hence two texts. A cancelled wait ends as not reached too, so the caller gets a failure text
    // in that case as well.
    QString start(GstState state, const QString& refusedText, const QString& notReachedText,
                  const std::atomic_bool* cancelled)
    {
        if (gst_element_set_state(holder.pipeline, state) == GST_STATE_CHANGE_FAILURE)
            return busErrorText(holder.pipeline, refusedText);
        if (!stateReached(waitForPipelineState(holder.pipeline, kStateWaitMs, cancelled)))
            return busErrorText(holder.pipeline, notReachedText);
        return {};
    }
};

// Tags travel downstream as sticky events, so the sink's pad still knows the codec although it
// receives raw data. A pad can keep several tag events; they are read by index until one gives a
// text that is not blank. The tag list belongs to the event, so the string is taken out before the
// event is released.
QString streamTagText(GstElement* element, const char* tagName)
{
    GstPad* pad = gst_element_get_static_pad(element, "sink");
    if (!pad)
        return {};
    QString text;
    for (guint index = 0; text.isEmpty(); ++index) {
        GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_TAG, index);
        if (!event)
            break;
        GstTagList* tags = nullptr;
        gst_event_parse_tag(event, &tags);
        gchar* value = nullptr;
        if (tags && gst_tag_list_get_string(tags, tagName, &value)) {
            text = QString::fromUtf8(value).trimmed();
            g_free(value);
        }
        gst_event_unref(event);
    }
    gst_object_unref(pad);
    return codecDisplayName(text);
}

// True when a decoder was missing for one of the file's streams: the discoverer then answers
// "not OK". Takes the element messages off the bus; nothing else reads them.
bool decoderWasMissing(GstElement* pipeline)
{
    GstBus* bus = gst_element_get_bus(pipeline);
    if (!bus)
        return false;
    bool missing = false;
    while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ELEMENT)) {
        missing = missing || gst_is_missing_plugin_message(message);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    return missing;
}

// The media facts the discoverer would read, taken from the streams this job's decoder bin
// already decoded instead of a second open and decode of the file: the first audio pad's
// channel count (0 without audio) and, when asked, the first moving video pad's frame-rate
// text. Nothing is set when a stream's decoder was missing.
void readDecodedStreamFacts(GstElement* pipeline, GstElement* source, bool wantFrameRate, MediaThumbnailResult& result)
{
    // Leaving here keeps audioChannels at -1, which is makeThumbnail's sign to ask the discoverer
    // instead.
    if (decoderWasMissing(pipeline))
        return;
    int channels = -1;
    QString rateText;
    bool videoSeen = false;
    // The lock guards the pad list, which the bin's streaming threads can change. It is not
    // recursive, so nothing called in this loop may take the source's object lock again; reading a
    // pad's caps locks the pad, not the source.
    GST_OBJECT_LOCK(source);
    for (GList* it = GST_ELEMENT(source)->srcpads; it; it = it->next) {
        GstCaps* caps = gst_pad_get_current_caps(GST_PAD(it->data));
        if (!caps)
            continue;
        const GstStructure* structure = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
        const char* name = structure ? gst_structure_get_name(structure) : "";
        int count = 0;
        if (channels < 0 && g_str_has_prefix(name, "audio/") && gst_structure_get_int(structure, "channels", &count))
            channels = count;
        GstVideoInfo info;
        // The first raw video pad decides, and later ones are ignored even if its rate turns out
        // to be unknown and the text stays empty.
        if (wantFrameRate && !videoSeen && g_str_has_prefix(name, "video/") && gst_video_info_from_caps(&info, caps)) {
            videoSeen = true;
            rateText = formatFrameRate(GST_VIDEO_INFO_FPS_N(&info), GST_VIDEO_INFO_FPS_D(&info),
                                       GST_VIDEO_INFO_IS_INTERLACED(&info));
        }
        gst_caps_unref(caps);
    }
    GST_OBJECT_UNLOCK(source);
    // With no audio pad found the count is still -1 and becomes 0, which means "no audio" rather
    // than "unknown" and spares the file a second opening.
    result.audioChannels = std::max(channels, 0);
    if (wantFrameRate)
        result.frameRateText = rateText;
}

// Qt decodes some pictures whole before it scales them (16-bit PNGs into 8 bytes a pixel), and
// its default limit of 128 MiB refuses a 16-bit photo of 24 megapixels that the players show.
// Every picture read here has had its header checked against the players' limit first, so the
// limit becomes what the largest of them takes at 8 bytes a pixel.
void allowWholePictureDecodes()
{
    // The limit is shared by the whole process while jobs run on several threads, so it is set up
    // once. A limit of 8192x8192 pixels, for instance, would give 67108864 * 8 / 1048576 = 512
    // MiB. A higher limit already in place is kept.
    static std::once_flag once;
    std::call_once(once, [] {
        const int mebibytes = int(plovis::kMaxPicturePixels * 8 / (1024 * 1024));
        if (QImageReader::allocationLimit() < mebibytes)
            QImageReader::setAllocationLimit(mebibytes);
    });
}

// Fits the whole picture into the size and centres it on black. A 362x272 picture in 240x136 is
// scaled to 181x136 and drawn 29 pixels from the left.
QImage letterboxed(const QImage& picture, QSize size)
{
    QImage canvas(size, QImage::Format_RGBA8888);
    canvas.fill(Qt::black);
    const QImage scaled = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    return canvas;
}

// The flush throws away the frame the sink already holds, so that the next preroll pull waits for
// one from the new position. The accurate flag asks for the target itself rather than a nearby key
// frame, at the price of decoding up to it.
bool seekAccurate(GstElement* pipeline, qint64 targetNs)
{
    return gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                   GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), targetNs);
}

// Reads the caps on the scaler's input, the last place where the frame still has its decoded size;
// behind it everything has thumbnail size. These are stored pixels: the pixel aspect ratio is not
// applied. Invalid when no caps have arrived.
QSize scaleSinkSize(GstElement* pipeline)
{
    ElementRef scale{gst_bin_get_by_name(GST_BIN(pipeline), "thumbnail_scale")};
    if (!scale.element)
        return {};
    GstPad* pad = gst_element_get_static_pad(scale.element, "sink");
    if (!pad)
        return {};
    QSize size;
    if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
        const GstStructure* structure = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
        int width = 0;
        int height = 0;
        if (structure && gst_structure_get_int(structure, "width", &width) &&
            gst_structure_get_int(structure, "height", &height))
            size = QSize(width, height);
        gst_caps_unref(caps);
    }
    gst_object_unref(pad);
    return size;
}

// The returned info is borrowed from the holder, which must outlive its use. Any result other than
// OK gives null, even when the discoverer returned an info, and the error texts are dropped
// because callers treat this as "unknown".
GstDiscovererInfo* discover(const QString& filePath, DiscovererInfoRef& holder)
{
    GError* error = nullptr;
    const bool opened = holder.discoverer.open(kDiscovererTimeoutNs, &error);
    g_clear_error(&error);
    if (!opened)
        return nullptr;
    holder.info = holder.discoverer.discoverUri(encodedFileUri(filePath).constData(), &error);
    g_clear_error(&error);
    if (!holder.info || gst_discoverer_info_get_result(holder.info) != GST_DISCOVERER_OK)
        return nullptr;
    return holder.info;
}

// The file's length as the discoverer finds it, in ns; 0 when it cannot tell.
gint64 discoveredDurationNs(const QString& filePath, const std::atomic_bool* cancelled)
{
    if (isCancelled(cancelled))
        return 0;
    DiscovererInfoRef holder;
    GstDiscovererInfo* info = discover(filePath, holder);
    const GstClockTime duration = info ? gst_discoverer_info_get_duration(info) : GST_CLOCK_TIME_NONE;
    // GST_CLOCK_TIME_NONE is the largest unsigned value and would turn into -1 in the signed
    // result; other values beyond the signed range are refused for the same reason.
    if (duration == GST_CLOCK_TIME_NONE || duration > GstClockTime(G_MAXINT64))
        return 0;
    return gint64(duration);
}

// The codec tag written in the file comes first; without one, the text is derived from the
// stream's caps. Both pass through codecDisplayName, so the short names are the same either way.
QString audioStreamCodecText(GstDiscovererStreamInfo* stream)
{
    QString text;
    if (const GstTagList* tags = gst_discoverer_stream_info_get_tags(stream)) {
        gchar* value = nullptr;
        if (gst_tag_list_get_string(tags, GST_TAG_AUDIO_CODEC, &value)) {
            text = codecDisplayName(QString::fromUtf8(value).trimmed());
            g_free(value);
        }
    }
    if (text.isEmpty()) {
        if (GstCaps* caps = gst_discoverer_stream_info_get_caps(stream)) {
            if (gchar* description = gst_pb_utils_get_codec_description(caps)) {
                text = codecDisplayName(QString::fromUtf8(description).trimmed());
                g_free(description);
            }
            gst_caps_unref(caps);
        }
    }
    return text;
}

QImage coverFromStreams(GList* streams, QSize size)
{
    for (GList* it = streams; it; it = it->next) {
        const GstTagList* tags = gst_discoverer_stream_info_get_tags(GST_DISCOVERER_STREAM_INFO(it->data));
        if (!tags)
            continue;
        const QImage image = extractCoverArt(tags, size);
        if (!image.isNull())
            return image;
    }
    return {};
}

} // namespace

// Draws the curve strip by strip, each from a short piece of the path, so the rasterizer does not
// have to handle the whole curve at once. The points are in canvas coordinates, and the narrow
// path needs them ordered from left to right; other curves are stroked in one go. Fewer than two
// points draw nothing.
void strokeCurveInStrips(QImage& canvas, const QPolygonF& points, const QPen& pen)
{
    // first and last are point indexes, both included. The translation moves canvas coordinates to
    // those of a tile whose left edge lies at the given column.
    const auto stroke = [&](QImage& target, int first, int last, int left) {
        QPainterPath path(points[first]);
        for (int index = first + 1; index <= last; ++index)
            path.lineTo(points[index]);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        painter.translate(-left, 0);
        painter.drawPath(path);
    };
    constexpr int kStripWidth = 12;
    const int count = int(points.size());
    if (count < 2 || canvas.isNull())
        return;
    // Strips give the one stroke's pixels exactly where each segment spans at most two pixels
    // across (the waveform's one a column); a longer one may come out a level apart at its edges,
    // and few long segments cost the rasterizer little anyway.
    const bool narrowSteps = std::adjacent_find(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) {
                                 // The search looks for a step that breaks the rule: one that runs
                                 // backwards or is wider than two pixels. The negated form also
                                 // catches a NaN coordinate, for which every comparison is false.
                                 return !(b.x() >= a.x() && b.x() - a.x() <= 2.0);
                             }) == points.end();
    if (!narrowSteps || canvas.width() <= kStripWidth) {
        stroke(canvas, 0, count - 1, 0);
        return;
    }
    // How far a segment's stroke reaches past its ends: half the pen, a round join's radius and
    // a pixel of antialiasing. The strip's path runs on past both sides by more, so its own ends
    // (caps where the whole path has joins) stay outside the strip.
    const double reach = std::max(pen.widthF(), 1.0) + 2.0;
    // Moves forward only, as the points are ordered, so each strip goes on where the last one
    // stood. With a pen of 2 the reach is 4: for the strip from 12 to 24 and a point every 2
    // pixels, the path starts at x = 8 and ends at x = 28.
    int first = 0;
    for (int left = 0; left < canvas.width(); left += kStripWidth) {
        const int right = std::min(canvas.width(), left + kStripWidth);
        while (first + 1 < count && points[first + 1].x() <= left - reach)
            ++first;
        int last = first;
        while (last + 1 < count && points[last].x() < right + reach)
            ++last;
        // The curve has no point near enough to touch this strip, for example where it ends well
        // before the canvas does.
        if (points[first].x() >= right + reach || points[last].x() <= left - reach)
            continue;
        const QRect strip(left, 0, right - left, canvas.height());
        // The tile starts as a copy of the canvas, so the antialiased edges blend with what is
        // already drawn there, such as the waveform's centre line.
        QImage tile = canvas.copy(strip);
        stroke(tile, first, last, left);
        QPainter back(&canvas);
        // The tile already contains background and curve together, so it replaces the strip
        // instead of being blended over it a second time.
        back.setCompositionMode(QPainter::CompositionMode_Source);
        back.drawImage(strip.topLeft(), tile);
    }
}

namespace {

QImage drawWaveform(const std::vector<float>& values, const std::vector<bool>& filled, QSize size,
                    const QString& filePath)
{
    // Draws at twice the size and scales down at the end for smoother lines. For 240x136 the
    // canvas is 480x272 with its middle at 136; columns lie 2 pixels apart, just within the step
    // strokeCurveInStrips accepts for its strips. A value of 0.5 is drawn at 136 - 68 = 68.
    const QSize canvasSize(qRound(size.width() * 2.0), qRound(size.height() * 2.0));
    QImage canvas(canvasSize, QImage::Format_RGBA8888);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        const int mid = canvasSize.height() / 2;
        painter.setPen(QPen(QColor(QStringLiteral("#254d2c")), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(QPointF(0, mid), QPointF(canvasSize.width() - 1, mid));
        QPolygonF points;
        points.reserve(qsizetype(values.size()));
        float previous = 0.0f;
        for (size_t column = 0; column < values.size(); ++column) {
            // A column no sample fell into repeats the one before it, so gaps appear as a flat
            // line and not as a drop to zero. Columns before the first sample stay at the centre.
            const float value = filled[column] ? values[column] : previous;
            previous = value;
            const double limited = std::clamp(static_cast<double>(value), -1.0, 1.0);
            points.append(QPointF(2.0 * static_cast<double>(column), mid - std::round(std::max(mid, 1) * limited)));
        }
        // strokeCurveInStrips opens its own painters on this canvas, and an image can have one
        // active painter at a time.
        painter.end();
        strokeCurveInStrips(canvas, points,
                            QPen(QColor(QStringLiteral("#4db858")), 2.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    }
    QImage image = canvas.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString suffix = upperSuffix(filePath);
    if (!suffix.isEmpty()) {
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPointSizeF(6.5);
        painter.setFont(font);
        painter.setPen(QColor(QStringLiteral("#aeb6b9")));
        painter.drawText(image.rect().adjusted(3, 3, -3, -3), Qt::AlignHCenter | Qt::AlignBottom, suffix);
    }
    return image;
}

} // namespace

// Takes over the caller's reference. Freeing a pipeline whose threads may still run could crash,
// so it is released after NULL has been confirmed, with a wait of up to 2 seconds. Otherwise it is
// kept in memory on purpose, and whatever its callbacks use must live as long as it does.
void releaseThumbnailPipeline(GstElement* pipeline)
{
    if (!pipeline)
        return;
    if (gst_element_set_state(pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE) {
        qCritical("Thumbnail pipeline refused NULL state; retaining it to avoid freeing a live GStreamer backend.");
        return;
    }
    GstState state = GST_STATE_VOID_PENDING;
    if (gst_element_get_state(pipeline, &state, nullptr, kNullConfirmNs) != GST_STATE_CHANGE_SUCCESS ||
        state != GST_STATE_NULL) {
        qCritical("Thumbnail pipeline did not confirm NULL state; retaining it to avoid freeing a live GStreamer backend.");
        return;
    }
    gst_object_unref(pipeline);
}

// Shortens GStreamer's descriptions by prefix: "H.264 (High Profile)" becomes "H.264" and
// "Uncompressed 16-bit PCM audio" becomes "PCM". Unknown texts come back trimmed, otherwise
// unchanged, and the match is case-sensitive.
QString codecDisplayName(const QString& codecText)
{
    const QString text = codecText.trimmed();
    if (text.startsWith(QLatin1String("H.264")))
        return QStringLiteral("H.264");
    if (text.startsWith(QLatin1String("H.265")))
        return QStringLiteral("H.265");
    if (text.startsWith(QLatin1String("MPEG-4 AAC")))
        return QStringLiteral("AAC");
    if (text.startsWith(QLatin1String("Uncompressed")) && text.contains(QLatin1String("PCM")))
        return QStringLiteral("PCM");
    return text;
}

// Interlaced rates are shown in fields. Below 40 the rate is taken as frames and doubled, so 25/1
// gives "50i"; from 40 up it is taken as fields already, so 50/1 gives "50i" too. 30000/1001
// progressive rounds to "30p". A zero on either side means no fixed rate and gives an empty text.
QString formatFrameRate(int numerator, int denominator, bool interlaced)
{
    if (numerator == 0 || denominator == 0)
        return {};
    double rate = static_cast<double>(numerator) / denominator;
    if (interlaced && rate < 40.0)
        rate *= 2.0;
    return QStringLiteral("%1%2").arg(qRound64(rate)).arg(interlaced ? QLatin1Char('i') : QLatin1Char('p'));
}

// Lowers the rate for long files so that the work stays near 16 million samples. 300 seconds would
// allow 53333 and is capped at 48000; 600 seconds gives 26666, two hours 2222. Durations below a
// second count as one second, which keeps the division away from zero.
int waveformSampleRate(std::optional<qint64> knownDurationMs)
{
    if (!knownDurationMs || *knownDurationMs <= 0)
        return 48000;
    const qint64 seconds = std::max<qint64>(1, *knownDurationMs / 1000);
    return static_cast<int>(std::clamp<qint64>(16000000 / seconds, 2000, 48000));
}

namespace {

// The column never decreases as the index grows, and the halving in fillWaveformColumns depends on
// that. With 240 columns over 10 seconds at 48000, sample 96000 lies at 2 seconds and falls into
// column 48. Times before the start or past the end are clamped to the first or last column.
int waveformColumn(double startNs, qint64 index, int rate, int width, qint64 totalNs)
{
    const double timeNs = startNs + double(index) * 1e9 / rate;
    const double at = double(width) * timeNs / double(totalNs);
    return static_cast<int>(std::clamp(at, 0.0, double(width - 1)));
}

} // namespace

// Each column keeps the first sample that reaches it, across calls as well: later buffers leave
// filled columns alone. The caller owns both vectors, and the shorter one sets the width.
void fillWaveformColumns(const float* samples, qint64 count, double startNs, int rate, qint64 totalNs,
                         std::vector<float>& values, std::vector<bool>& filled)
{
    const int width = int(std::min(values.size(), filled.size()));
    if (!samples || count <= 0 || width <= 0 || rate <= 0 || totalNs <= 0)
        return;
    qint64 index = 0;
    while (index < count) {
        const int column = waveformColumn(startNs, index, rate, width, totalNs);
        if (!filled[size_t(column)]) {
            // NaN and infinity become 0 yet still mark the column as filled, so it does not take
            // over its neighbour's value in the drawing.
            const float value = samples[index];
            values[size_t(column)] = std::isfinite(value) ? value : 0.0f;
            filled[size_t(column)] = true;
        }
        if (column == width - 1)
            return; // every later sample lands in the last column too
        // The first sample past this column, by halving: the same sum as above decides, so the
        // result is what visiting every sample would give.
        qint64 low = index + 1;
        // Starting at index + 1 guarantees progress; if no sample lies past this column, low ends
        // at count and the outer loop stops. With 240 columns over 300 seconds a column holds
        // 60000 samples at 48000, so a buffer of 12000 is often settled with about 14 halvings.
        qint64 high = count;
        while (low < high) {
            const qint64 middle = low + (high - low) / 2;
            if (waveformColumn(startNs, middle, rate, width, totalNs) > column)
                high = middle;
            else
                low = middle + 1;
        }
        index = low;
    }
}

bool isDarkFrame(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    // A grid of 32x18 picked pixels is enough for the decision. The fast transformation takes
    // single pixels without averaging, so a sampled bright spot keeps its full value.
    const QImage small = image.scaled(32, 18, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    qint64 sum = 0;
    for (int y = 0; y < small.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(small.constScanLine(y));
        for (int x = 0; x < small.width(); ++x) {
            // The weights 11, 16 and 5 add up to 32, so the shift by 5 brings the sum back to
            // 0..255: white gives 255, pure red 87.
            const int luma = (11 * qRed(row[x]) + 16 * qGreen(row[x]) + 5 * qBlue(row[x])) >> 5;
            largest = std::max(largest, luma);
            sum += luma;
        }
    }
    // Both tests must hold: no sampled pixel reaches 40, and the average stays below 14, which for
    // 576 pixels means a sum under 8064. One bright title on black is thus enough to keep a frame.
    return largest < 40 && sum < qint64(small.width()) * small.height() * 14;
}

qint64 videoThumbnailSeekNs(qint64 durationNs, std::optional<qint64> positionMs)
{
    if (positionMs) {
        // A chosen position stops 50 ms short of the end, so that a frame still follows the seek.
        // For 10 seconds the end is 9950 ms: a position of 12000 is first limited to 9951 ms and
        // then to 9950. The extra millisecond keeps an end that is not a whole millisecond within
        // reach. Clips of 50 ms or less use the start.
        const qint64 endNs = durationNs > 50 * qint64(GST_MSECOND) ? durationNs - 50 * qint64(GST_MSECOND) : 0;
        // Clamp in ms first: a position near INT64_MAX must not overflow when converted.
        const qint64 limitedMs = std::clamp<qint64>(*positionMs, 0, endNs / qint64(GST_MSECOND) + 1);
        return std::clamp<qint64>(limitedMs * qint64(GST_MSECOND), 0, endNs);
    }
    // Without a chosen position the frame comes from a tenth of the way in, between 100 ms and 1
    // second: 4 seconds gives 400 ms, a minute gives 1 second.
    return std::clamp<qint64>(durationNs / 10, 100 * qint64(GST_MSECOND), qint64(GST_SECOND));
}

std::optional<qint64> darkFrameRetrySeekNs(qint64 durationNs)
{
    // The retry goes to at least 3 seconds, so a clip no longer than that has no second place to
    // look. Otherwise 10 seconds gives 3 seconds, 2 minutes gives 12, and 10 minutes is capped at
    // 30.
    if (durationNs <= 3 * qint64(GST_SECOND))
        return std::nullopt;
    return std::clamp<qint64>(durationNs / 10, 3 * qint64(GST_SECOND), 30 * qint64(GST_SECOND));
}

// Serves failures and, with failed unset, audio too long to decode. The file suffix goes at the
// bottom, replaced by the type word when there is none; the first text rectangle ends 15 pixels
// higher to leave room for that line.
QImage makePlaceholderBadge(const QString& filePath, int mediaType, QSize size, bool failed)
{
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(failed ? QColor(QStringLiteral("#3d2023")) : QColor(Qt::black));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(failed ? QStringLiteral("#ffc1c4") : QStringLiteral("#d4dadd")));
    QFont font = painter.font();
    font.setWeight(QFont::Bold);
    font.setPointSize(8);
    painter.setFont(font);
    const QString word = badgeWord(mediaType);
    painter.drawText(image.rect().adjusted(3, 3, -3, -15), Qt::AlignCenter,
                     failed ? QStringLiteral("Failed") : word);
    font.setWeight(QFont::Normal);
    font.setPointSizeF(6.5);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#879095")));
    const QString suffix = upperSuffix(filePath);
    painter.drawText(image.rect().adjusted(3, 3, -3, -3), Qt::AlignHCenter | Qt::AlignBottom,
                     suffix.isEmpty() ? word : suffix);
    return image;
}

MediaThumbnailResult makeFailedThumbnail(const QString& filePath, int mediaType, QSize size, const QString& errorText)
{
    MediaThumbnailResult result;
    result.image = makePlaceholderBadge(filePath, mediaType, size, true);
    result.mediaType = mediaType;
    result.ok = false;
    result.errorText = errorText;
    return result;
}

// Failures are returned as results with a badge and text, so the caller has a picture to show
// either way. The checks run from cheap to costly, and no decoder touches the file before they
// have passed. The Out point matters for audio only, the position for video only.
MediaThumbnailResult makeThumbnail(const QString& filePath, int mediaType, std::optional<qint64> outPointMs,
                                   QSize size, bool preferAlbumArt, const std::atomic_bool* cancelled,
                                   std::optional<qint64> positionMs)
{
    // An image without width or height is null and cannot be painted on, so the badge is made at
    // least 1x1.
    if (filePath.isEmpty() || size.width() <= 0 || size.height() <= 0)
        return makeFailedThumbnail(filePath, mediaType, size.expandedTo(QSize(1, 1)),
                                   QStringLiteral("The thumbnail request is invalid."));
    if (mediaType != kVideoType && mediaType != kAudioType && mediaType != kStillType)
        return makeFailedThumbnail(filePath, mediaType, size, QStringLiteral("Could not determine the media type."));
    // A FIFO would hold the pool thread in open() for good, a socket or device misleads the
    // decoders, and a folder is no media: only regular files (or links to them) are opened.
    const QFileInfo file(filePath);
    // isFile is false for a missing file too; asking exists first lets the two cases have
    // different messages.
    if (!file.exists())
        return makeFailedThumbnail(filePath, mediaType, size, QStringLiteral("The media file does not exist."));
    if (!file.isFile())
        return makeFailedThumbnail(filePath, mediaType, size, QStringLiteral("The media file is not a regular file."));
    // A process that never started GStreamer (a tool, a test on the fake engine) gets it here:
    // a pipeline parsed before that crashes. The init is guarded by GStreamer's own lock.
    if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr))
        return makeFailedThumbnail(filePath, mediaType, size, QStringLiteral("GStreamer could not be initialized."));

    // The decoding jobs read the media facts from their own pipeline; only a job that decoded
    // nothing (album art, the long-audio badge) or missed a decoder asks the discoverer.
    if (mediaType == kVideoType) {
        MediaThumbnailResult result = buildVideoThumbnail(filePath, size, cancelled, positionMs);
        if (result.ok && result.audioChannels < 0)
            result.audioChannels = readMediaInfo(filePath, cancelled, &result.frameRateText);
        return result;
    }
    if (mediaType == kAudioType) {
        // Album art and the long-audio badge arrive with audioChannels at -1 and are completed by
        // the discoverer below. A failed result is left as it is, so a broken file is not opened
        // again just for its facts.
        MediaThumbnailResult result = buildAudioWaveform(filePath, outPointMs, size, preferAlbumArt, cancelled);
        if (result.ok && result.audioChannels < 0)
            result.audioChannels = readMediaInfo(filePath, cancelled);
        return result;
    }
    return buildStillThumbnail(filePath, size, cancelled);
}

// Expects RGBA frames, which the video pipeline's caps enforce. The pixels are copied, so the
// image stays valid after the sample is released; the caps and buffer are borrowed from the
// sample.
QImage sampleToImage(GstSample* sample, QString* errorText)
{
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) {
        *errorText = QStringLiteral("Could not determine the video frame format.");
        return {};
    }
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        *errorText = QStringLiteral("Could not read the video frame.");
        return {};
    }
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    QImage image(width, height, QImage::Format_RGBA8888);
    if (image.isNull()) {
        gst_video_frame_unmap(&frame);
        *errorText = QStringLiteral("Could not read the video frame.");
        return {};
    }
    const auto* source = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    // A GStreamer row and a QImage row can be padded differently, so rows are copied one at a time
    // by the shorter length, while the source advances by its own stride.
    const qsizetype rowBytes = std::min<qsizetype>(std::abs(stride), image.bytesPerLine());
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), source + qsizetype(y) * stride, size_t(rowBytes));
    gst_video_frame_unmap(&frame);
    return image;
}

// Pauses the pipeline, seeks, and takes the frame the sink prerolls there. All facts must be read
// before returning, as the pipeline goes away with the local holder.
MediaThumbnailResult buildVideoThumbnail(const QString& filePath, QSize size, const std::atomic_bool* cancelled,
                                         std::optional<qint64> positionMs)
{
    const auto fail = [&](const QString& text) { return makeFailedThumbnail(filePath, kVideoType, size, text); };
    // The decoder choice is attached before the pipeline starts, so thumbnails decode like playback.
    ThumbnailPipeline thumbnail;
    QString errorText = thumbnail.open(kVideoDescription.arg(size.width()).arg(size.height()), filePath,
                                       QStringLiteral("Could not create the video thumbnail output."));
    if (thumbnail.source.element)
        attachDecoderSelection(thumbnail.source.element);
    if (errorText.isEmpty())
        errorText = thumbnail.start(GST_STATE_PAUSED, QStringLiteral("Could not open the video."),
                                    QStringLiteral("Failed to load the video."), cancelled);
    if (!errorText.isEmpty())
        return fail(errorText);
    GstElement* pipeline = thumbnail.pipeline();
    GstAppSink* appSink = thumbnail.appSink();

    gint64 durationNs = 0;
    // Without a known duration there is no seek, and the frame at the beginning is used. A refused
    // seek is no error either: the frame already waiting in the sink then serves.
    const bool known = gst_element_query_duration(pipeline, GST_FORMAT_TIME, &durationNs) && durationNs > 0;
    if (known)
        seekAccurate(pipeline, videoThumbnailSeekNs(durationNs, positionMs));

    SampleRef sample{pullThumbnailSample(appSink, true, kSamplePullMs, cancelled)};
    if (!sample.sample) {
        // Some inputs deliver nothing while paused, live ones for example, so the pipeline is set
        // playing and gets another 5 seconds to produce a frame.
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        sample.reset(pullThumbnailSample(appSink, false, kSamplePullMs, cancelled));
    }
    if (!sample.sample)
        return fail(busErrorText(pipeline, QStringLiteral("Could not retrieve a video frame.")));
    QImage frame = sampleToImage(sample.sample, &errorText);
    if (frame.isNull())
        return fail(errorText);

    // Replaces an automatic choice only: a position the request named is respected even if the
    // picture there is black.
    if (!positionMs && known && isDarkFrame(frame)) {
        if (const std::optional<qint64> retryNs = darkFrameRetrySeekNs(durationNs);
            retryNs && seekAccurate(pipeline, *retryNs)) {
            SampleRef second{pullThumbnailSample(appSink, true, kSamplePullMs, cancelled)};
            QString ignored;
            const QImage brighter = second.sample ? sampleToImage(second.sample, &ignored) : QImage();
            // The first frame stays unless the second could be read and is brighter by the same
            // test, so a failed retry costs time but not the thumbnail.
            if (!brighter.isNull() && !isDarkFrame(brighter))
                frame = brighter;
        }
    }

    MediaThumbnailResult result;
    result.image = frame;
    result.mediaType = kVideoType;
    result.ok = true;
    result.codecText = streamTagText(thumbnail.sink.element, GST_TAG_VIDEO_CODEC);
    if (known)
        result.durationMs = durationNs / qint64(GST_MSECOND);
    const QSize decoded = scaleSinkSize(pipeline);
    result.videoSize = decoded.isValid() ? decoded : QSize(-1, -1);
    readDecodedStreamFacts(pipeline, thumbnail.source.element, true, result);
    return result;
}

namespace {

// The waveform is collected on the sink's streaming thread as the samples arrive: pulled one by
// one on the job's thread, each buffer woke one thread for the other (about 14,000 times in a
// 5-minute file), which cost more than the decoding itself.
struct WaveformCollector {
    // The mutex guards everything that changes while samples flow. The cancel pointer and the rate
    // are set before the sink gets its callbacks.
    std::mutex mutex;
    std::condition_variable changed;
    const std::atomic_bool* cancelled = nullptr;
    int rate = 48000;
    // Set once the duration is known; samples wait in the sink until then.
    bool counting = false;
    qint64 totalNs = 0;
    std::vector<float> values;
    std::vector<bool> filled;
    // Samples counted so far; they give the time of a buffer that carries no timestamp.
    qint64 consumed = 0;
    bool anyBuffer = false;
    bool ended = false;
    // The job has left or taken what it needs: later samples are dropped.
    bool closed = false;
};

// Called on the sink's streaming thread for each sample. Until the job has set the duration it
// waits here, which holds the pipeline back so that the opening sound is not lost. Returning
// FLUSHING tells the pipeline to stop sending.
GstFlowReturn collectWaveformSample(GstAppSink* sink, gpointer data)
{
    WaveformCollector& collector = **static_cast<std::shared_ptr<WaveformCollector>*>(data);
    SampleRef sample{gst_app_sink_pull_sample(sink)};
    std::unique_lock lock(collector.mutex);
    collector.changed.wait(lock, [&] { return collector.counting || collector.closed; });
    if (collector.closed)
        return GST_FLOW_FLUSHING;
    // Checked after closed, and the order matters: once the job has left, the flag may no longer
    // exist, and closed is then already set. The notification wakes the job, so it sees the
    // cancellation before its wait runs out.
    if (isCancelled(collector.cancelled)) {
        collector.changed.notify_all();
        return GST_FLOW_FLUSHING;
    }
    GstBuffer* buffer = sample.sample ? gst_sample_get_buffer(sample.sample) : nullptr;
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_FLOW_OK;
    collector.anyBuffer = true;
    const qint64 count = qint64(map.size / sizeof(float));
    // After 24000 samples at 48000, a buffer without a timestamp is placed at 0.5 seconds.
    const double startNs = GST_BUFFER_PTS_IS_VALID(buffer) ? double(GST_BUFFER_PTS(buffer))
                                                           : double(collector.consumed) * 1e9 / collector.rate;
    fillWaveformColumns(reinterpret_cast<const float*>(map.data), count, startNs, collector.rate, collector.totalNs,
                        collector.values, collector.filled);
    gst_buffer_unmap(buffer, &map);
    collector.consumed += count;
    return GST_FLOW_OK;
}

void noteWaveformEnd(GstAppSink*, gpointer data)
{
    WaveformCollector& collector = **static_cast<std::shared_ptr<WaveformCollector>*>(data);
    std::lock_guard lock(collector.mutex);
    collector.ended = true;
    collector.changed.notify_all();
}

// The sink shares the collector, so a pipeline that is never released cannot outlive it.
struct WaveformCollection {
    // The job's side of the collector. Its destructor sets closed and wakes a callback that may
    // still be waiting for the duration; without that, shutting the pipeline down would wait for a
    // thread that never returns.
    std::shared_ptr<WaveformCollector> collector = std::make_shared<WaveformCollector>();

    WaveformCollection(const std::atomic_bool* cancelled, int rate)
    {
        collector->cancelled = cancelled;
        collector->rate = rate;
    }
    ~WaveformCollection()
    {
        std::lock_guard lock(collector->mutex);
        collector->closed = true;
        collector->changed.notify_all();
    }
    // A copy would close the shared collector when it was destroyed, while the job still needed
    // it.
    WaveformCollection(const WaveformCollection&) = delete;
    WaveformCollection& operator=(const WaveformCollection&) = delete;

    void attach(GstAppSink* sink) const
    {
        GstAppSinkCallbacks callbacks{};
        callbacks.eos = noteWaveformEnd;
        callbacks.new_sample = collectWaveformSample;
        // The sink gets its own heap-allocated shared pointer, which GStreamer deletes through the
        // destroy function when the callbacks go.
        gst_app_sink_set_callbacks(sink, &callbacks, new std::shared_ptr<WaveformCollector>(collector),
                                   [](gpointer data) { delete static_cast<std::shared_ptr<WaveformCollector>*>(data); });
    }
};

} // namespace

// Tries the cheap answers first: album art if preferred, then a badge for very long audio, and
// decoding last. The known duration sets both the sample rate and the span the columns cover.
MediaThumbnailResult buildAudioWaveform(const QString& filePath, std::optional<qint64> knownDurationMs, QSize size,
                                        bool preferAlbumArt, const std::atomic_bool* cancelled)
{
    if (preferAlbumArt) {
        if (std::optional<MediaThumbnailResult> art = buildAlbumArtThumbnail(filePath, size, cancelled))
            return *art;
    }
    // Applies to a duration given by the caller; an unknown one goes on to decoding, where the 30
    // second limit holds.
    if (knownDurationMs && *knownDurationMs > kLongestDecodedAudioMs) {
        MediaThumbnailResult badge;
        badge.image = makePlaceholderBadge(filePath, kAudioType, size, false);
        badge.mediaType = kAudioType;
        badge.ok = true;
        return badge;
    }
    const auto fail = [&](const QString& text) { return makeFailedThumbnail(filePath, kAudioType, size, text); };
    const int rate = waveformSampleRate(knownDurationMs);
    ThumbnailPipeline thumbnail;
    QString errorText = thumbnail.open(kAudioDescription.arg(rate), filePath,
                                       QStringLiteral("Could not create the audio waveform output."));
    if (GstPad* pad = thumbnail.pipeline() ? topQueueSinkPad(thumbnail.pipeline()) : nullptr) {
        plovis::batchBuffersIntoLists(pad, kWaveformBatchNs);
        gst_object_unref(pad);
        // Connected before the start, since the decoders are added while the pipeline is starting.
        g_signal_connect(thumbnail.pipeline(), "deep-element-added", G_CALLBACK(joinSoundDecoderOutput), nullptr);
    }
    // Closed before the pipeline is released, so that a sample held in the sink is let go.
    const WaveformCollection collection(cancelled, rate);
    const std::shared_ptr<WaveformCollector>& collector = collection.collector;
    if (errorText.isEmpty())
        collection.attach(thumbnail.appSink());
    if (errorText.isEmpty())
        errorText = thumbnail.start(GST_STATE_PLAYING, QStringLiteral("Could not open the audio."),
                                    QStringLiteral("Failed to load the audio."), cancelled);
    if (!errorText.isEmpty())
        return fail(errorText);
    GstElement* pipeline = thumbnail.pipeline();

    // Two lengths are kept apart: reportedNs is the file's own and goes into the result, totalNs
    // is the span that is drawn. With a known duration of 60000 ms on a 5-minute file the columns
    // cover one minute, while durationMs still says 300000.
    gint64 reportedNs = 0;
    bool reported = gst_element_query_duration(pipeline, GST_FORMAT_TIME, &reportedNs) && reportedNs > 0;
    // An MP3 without a Xing or VBRI header has no length in the pipeline until its parser has
    // read a stretch of the stream; the discoverer waits for the parser's estimate.
    if (!reported) {
        reportedNs = discoveredDurationNs(filePath, cancelled);
        reported = reportedNs > 0;
    }
    gint64 totalNs = 0;
    if (knownDurationMs && *knownDurationMs > 0)
        totalNs = *knownDurationMs * qint64(GST_MSECOND);  // at most 7200000 ms here
    else if (reported)
        totalNs = reportedNs;
    else if (!gst_element_query_duration(pipeline, GST_FORMAT_TIME, &totalNs))
        totalNs = 0;
    if (totalNs <= 0)
        return fail(QStringLiteral("Could not determine the audio duration."));

    {
        // Everything the callback needs is in place before counting is set, all under one lock;
        // the notification then releases the streaming thread waiting with the first sample.
        std::lock_guard lock(collector->mutex);
        collector->totalNs = totalNs;
        collector->values.assign(size_t(size.width()), 0.0f);
        collector->filled.assign(size_t(size.width()), false);
        collector->counting = true;
    }
    collector->changed.notify_all();
    QElapsedTimer timer;
    timer.start();
    // Declared after the collection, so on each return the lock is given up before the
    // collection's destructor locks the same mutex. The other way round the job would block
    // itself.
    std::unique_lock lock(collector->mutex);
    while (!collector->ended && timer.elapsed() < kWaveformLimitMs) {
        if (isCancelled(cancelled)) {
            collector->closed = true;
            return fail(QStringLiteral("Audio waveform generation was canceled."));
        }
        collector->changed.wait_for(lock, std::chrono::milliseconds(kWaveformPullMs));
        if (collector->ended)
            break;
        // The bus is read without the lock, so the callback can keep filling columns meanwhile.
        lock.unlock();
        errorText = takeBusError(pipeline);
        lock.lock();
        if (!errorText.isEmpty())
            break;
    }
    // From here the callback drops what still arrives. The columns are copied under the lock and
    // drawn without it.
    collector->closed = true;
    const bool anyBuffer = collector->anyBuffer;
    const std::vector<float> values = collector->values;
    const std::vector<bool> filled = collector->filled;
    lock.unlock();
    const bool inTime = timer.elapsed() < kWaveformLimitMs;
    // A waveform needs at least one buffer, no pipeline error and an end within the time limit; a
    // partly filled one is not shown. A pipeline error takes precedence over the general texts.
    if (!anyBuffer || !errorText.isEmpty() || !inTime) {
        if (errorText.isEmpty())
            errorText = inTime ? QStringLiteral("Could not retrieve audio samples.")
                               : QStringLiteral("Audio waveform generation timed out.");
        return fail(errorText);
    }
    MediaThumbnailResult result;
    result.image = drawWaveform(values, filled, size, filePath);
    result.mediaType = kAudioType;
    result.ok = true;
    result.codecText = streamTagText(thumbnail.sink.element, GST_TAG_AUDIO_CODEC);
    if (reported)
        result.durationMs = reportedNs / qint64(GST_MSECOND);
    readDecodedStreamFacts(pipeline, thumbnail.source.element, false, result);
    return result;
}

// Tries the full cover before the small preview. An entry that is missing, too large or unreadable
// leads to the next one, and a null image means there was no usable cover.
QImage extractCoverArt(const GstTagList* tags, QSize size)
{
    for (const char* tag : {GST_TAG_IMAGE, GST_TAG_PREVIEW_IMAGE}) {
        GstSample* sample = nullptr;
        if (!gst_tag_list_get_sample(tags, tag, &sample))
            continue;
        QByteArray bytes;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (buffer && gst_buffer_get_size(buffer) <= size_t(kMaxCoverBytes)) {
            GstMapInfo map;
            if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                // A deep copy, because the reader works on these bytes after the buffer is
                // unmapped and the sample released. The size was checked before, so at most 16 MiB
                // are copied.
                bytes = QByteArray(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
                gst_buffer_unmap(buffer, &map);
            }
        }
        gst_sample_unref(sample);
        if (bytes.isEmpty())
            continue;
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        QImageReader reader(&device);
        reader.setAutoTransform(true);
        // Asks the header for the size, so a cover beyond the limits is skipped before its pixels
        // are decoded.
        const QSize reported = reader.size();
        if (!reported.isValid() || reported.width() > kMaxCoverSide || reported.height() > kMaxCoverSide ||
            qint64(reported.width()) * reported.height() > kMaxCoverPixels)
            continue;
        // Reads at up to twice the target and leaves the last step to letterboxed for a smoother
        // result. A 3000x3000 cover for 240x136 is read at 272x272 and ends up 136x136, 52 pixels
        // from the left.
        reader.setScaledSize(reported.scaled(size * 2, Qt::KeepAspectRatio));
        allowWholePictureDecodes();
        const QImage image = reader.read();
        if (!image.isNull())
            return letterboxed(image, size);
    }
    return {};
}

// An empty optional means "no art" and not an error: buildAudioWaveform then goes on to draw the
// waveform. Failure to open the file and cancellation end the same way.
std::optional<MediaThumbnailResult> buildAlbumArtThumbnail(const QString& filePath, QSize size,
                                                           const std::atomic_bool* cancelled)
{
    if (isCancelled(cancelled))
        return std::nullopt;
    DiscovererInfoRef holder;
    GstDiscovererInfo* info = discover(filePath, holder);
    if (!info || isCancelled(cancelled))
        return std::nullopt;
    QImage image;
    QString codecText;
    GList* audios = gst_discoverer_info_get_audio_streams(info);
    // Goes through all audio streams even after a cover is found, because the codec text may come
    // from a later one.
    for (GList* it = audios; it; it = it->next) {
        auto* stream = GST_DISCOVERER_STREAM_INFO(it->data);
        const GstTagList* tags = gst_discoverer_stream_info_get_tags(stream);
        if (tags && image.isNull())
            image = extractCoverArt(tags, size);
        if (codecText.isEmpty())
            codecText = audioStreamCodecText(stream);
    }
    gst_discoverer_stream_info_list_free(audios);
    // Where the cover is stored depends on the format, so the containers' tags and then the file's
    // overall tags are tried when no audio stream carried one.
    if (image.isNull()) {
        GList* containers = gst_discoverer_info_get_container_streams(info);
        image = coverFromStreams(containers, size);
        gst_discoverer_stream_info_list_free(containers);
    }
    if (image.isNull()) {
        if (const GstTagList* tags = gst_discoverer_info_get_tags(info))
            image = extractCoverArt(tags, size);
    }
    if (image.isNull() || isCancelled(cancelled))
        return std::nullopt;
    MediaThumbnailResult result;
    result.image = image;
    result.mediaType = kAudioType;
    result.ok = true;
    result.codecText = codecText;
    const GstClockTime duration = gst_discoverer_info_get_duration(info);
    if (duration != 0 && duration != GST_CLOCK_TIME_NONE)
        result.durationMs = qint64(duration / GST_MSECOND);
    return result;
}

MediaThumbnailResult buildStillThumbnail(const QString& filePath, QSize size, const std::atomic_bool* cancelled)
{
    if (isCancelled(cancelled))
        return makeFailedThumbnail(filePath, kStillType, size,
                                   QStringLiteral("Still-image thumbnail generation was canceled."));
    // The header's size decides before any decoder allocates for it.
    const QString oversized = plovis::oversizedPictureMessage(filePath);
    if (!oversized.isEmpty())
        return makeFailedThumbnail(filePath, kStillType, size, oversized);
    QImageReader reader(filePath);
    reader.setAutoTransform(true);
    const QSize reported = reader.size();
    // The header's size is the one before the orientation is applied, and so is the scaled size. A
    // photo of 4000x3000 to be turned by 90 degrees is read at 362x272, turned to 272x362 and then
    // fitted by letterboxed. Without a size in the header the picture is read whole.
    if (reported.isValid())
        reader.setScaledSize(reported.scaled(size * 2, Qt::KeepAspectRatio));
    allowWholePictureDecodes();
    const QImage image = reader.read();
    if (image.isNull()) {
        const QString text = reader.errorString();
        return makeFailedThumbnail(filePath, kStillType, size,
                                   text.isEmpty() ? QStringLiteral("Could not read the still image.") : text);
    }
    MediaThumbnailResult result;
    result.image = letterboxed(image, size);
    result.mediaType = kStillType;
    result.ok = true;
    // Reports the picture's own size, not the reduced one that was decoded; the decoded image's
    // size stands in when the header gave none.
    result.videoSize = reported.isValid() ? reported : image.size();
    return result;
}

// Returns -1 when nothing could be learned and 0 when the file has no audio stream; otherwise the
// first audio stream's channel count. A null frameRateText skips the video part, as for audio
// files.
int readMediaInfo(const QString& filePath, const std::atomic_bool* cancelled, QString* frameRateText)
{
    if (isCancelled(cancelled))
        return -1;
    DiscovererInfoRef holder;
    GstDiscovererInfo* info = discover(filePath, holder);
    if (!info)
        return -1;
    int channels = 0;
    GList* audios = gst_discoverer_info_get_audio_streams(info);
    if (audios)
        channels = int(gst_discoverer_audio_info_get_channels(GST_DISCOVERER_AUDIO_INFO(audios->data)));
    gst_discoverer_stream_info_list_free(audios);
    if (frameRateText) {
        GList* videos = gst_discoverer_info_get_video_streams(info);
        if (videos) {
            auto* video = GST_DISCOVERER_VIDEO_INFO(videos->data);
            // An embedded cover can be listed as a video stream; it has no frame rate worth
            // showing, so the text is left as it was.
            if (!gst_discoverer_video_info_is_image(video))
                *frameRateText = formatFrameRate(int(gst_discoverer_video_info_get_framerate_num(video)),
                                                 int(gst_discoverer_video_info_get_framerate_denom(video)),
                                                 gst_discoverer_video_info_is_interlaced(video));
        }
        gst_discoverer_stream_info_list_free(videos);
    }
    return channels;
}
