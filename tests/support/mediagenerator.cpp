/*
 * Builds GStreamer pipelines from text descriptions, runs them to their end and so writes small
 * media files. For ordinary clips, the file suffix picks the encoders and the muxer, and the
 * description is put together from a video branch, an audio branch and the muxer. The picture and
 * cover generators pass a setup function that reaches into the parsed pipeline before it plays.
 * Every run goes through one blocking function that waits for the end of stream or an error and
 * then stops the pipeline.
 */
#include "mediagenerator.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gst/gst.h>

#include <algorithm>
#include <tuple>

namespace plovis::test {
namespace {

QString videoEncoderFor(const QString& suffix, const QString& pictureFormat)
{
    // WebM takes VP8 from I420 whatever pictureFormat says; the other suffixes get H.264 in the
    // requested layout.
    if (suffix == QLatin1String("webm"))
        return QStringLiteral("video/x-raw,format=I420 ! vp8enc deadline=1 keyframe-max-dist=10");
    return h264EncoderDescription(10, pictureFormat);
}

QString audioEncoderFor(const QString& suffix)
{
    if (suffix == QLatin1String("mp4") || suffix == QLatin1String("ts"))
        return QStringLiteral("avenc_aac ! aacparse");
    if (suffix == QLatin1String("webm") || suffix == QLatin1String("ogg"))
        return QStringLiteral("vorbisenc");
    if (suffix == QLatin1String("wav"))
        return QStringLiteral("wavenc");
    return QStringLiteral("vorbisenc");
}

QString muxerFor(const QString& suffix)
{
    if (suffix == QLatin1String("mp4"))
        return QStringLiteral("mp4mux name=mux");
    if (suffix == QLatin1String("ts"))
        return QStringLiteral("mpegtsmux name=mux");
    if (suffix == QLatin1String("webm"))
        return QStringLiteral("webmmux name=mux");
    if (suffix == QLatin1String("ogg"))
        return QStringLiteral("oggmux name=mux");
    // Any other suffix, "mkv" included, gives Matroska.
    return QStringLiteral("matroskamux name=mux");
}

QString describePipeline(const QString& path, const MediaSpec& media)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString location = QStringLiteral("location=\"%1\"").arg(path);
    // Widened to 64 bits before multiplying, so a long duration does not overflow. 1000 ms at 25
    // frames gives 25; 20 ms would give 0 and is raised to 1, so there is always a picture to
    // encode.
    const qint64 videoFrames = qMax<qint64>(1, qint64(media.durationMs) * media.framesPerSecond / 1000);
    // Whole buffers of 1024 samples, rounded down: 1000 ms at 48000 Hz gives 46, about 981 ms of
    // sound.
    const qint64 audioBuffers = qMax<qint64>(1, qint64(media.durationMs) * media.audioRate / 1000 / 1024);
    const QString videoCaps = QStringLiteral("video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1%4")
                                  .arg(media.width).arg(media.height).arg(media.framesPerSecond)
                                  .arg(media.interlaced ? QStringLiteral(",interlace-mode=interleaved") : QString());
    const QString audioCaps = QStringLiteral("audio/x-raw,format=S16LE,rate=%1,channels=%2,layout=interleaved")
                                  .arg(media.audioRate).arg(media.audioChannels);
    // The closing "mux. " links the branch to the element named mux, which the muxer text declares
    // later in the description.
    const QString videoBranch = QStringLiteral("videotestsrc num-buffers=%1 pattern=smpte ! %2 ! videoconvert ! %3 ! queue ! mux. ")
                                    .arg(videoFrames).arg(videoCaps, videoEncoderFor(suffix, media.pictureFormat));
    // Each arg() call fills the lowest markers left: the count takes %1, the next two texts %2 and
    // %3, and the tone %4, although that one stands earlier in the text.
    const QString audioBranch = QStringLiteral("audiotestsrc num-buffers=%1 samplesperbuffer=1024 wave=sine freq=%4 volume=0.25 ! %2 ! audioconvert ! %3 ! queue ! mux. ")
                                    .arg(audioBuffers).arg(audioCaps, audioEncoderFor(suffix)).arg(media.toneHz);

    switch (media.kind) {
    case MediaSpec::Kind::StillImage: {
        const QString encoder = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")
            ? QStringLiteral("jpegenc") : QStringLiteral("pngenc");
        return QStringLiteral("videotestsrc num-buffers=1 pattern=smpte ! video/x-raw,width=%1,height=%2 ! videoconvert ! %3 ! filesink %4")
            .arg(media.width).arg(media.height).arg(encoder, location);
    }
    case MediaSpec::Kind::AudioOnly:
        // wavenc writes the WAV container itself, so this is a plain chain without a muxer.
        if (suffix == QLatin1String("wav")) {
            return QStringLiteral("audiotestsrc num-buffers=%1 samplesperbuffer=1024 wave=sine freq=%4 volume=0.25 ! %2 ! audioconvert ! wavenc ! filesink %3")
                .arg(audioBuffers).arg(audioCaps, location).arg(media.toneHz);
        }
        return audioBranch + muxerFor(suffix) + QStringLiteral(" ! filesink ") + location;
    case MediaSpec::Kind::VideoOnly:
        return videoBranch + muxerFor(suffix) + QStringLiteral(" ! filesink ") + location;
    case MediaSpec::Kind::VideoWithAudio:
        break;
    }
    return videoBranch + audioBranch + muxerFor(suffix) + QStringLiteral(" ! filesink ") + location;
}

} // namespace

QString h264EncoderDescription(int keyIntMax, const QString& pictureFormat, const QString& extraOptions)
{
    QString options = QStringLiteral("speed-preset=ultrafast tune=zerolatency key-int-max=%1").arg(keyIntMax);
    if (!extraOptions.isEmpty())
        options += QLatin1Char(' ') + extraOptions;
    // Starts with a caps filter, so whatever is placed before it must be able to deliver
    // pictureFormat; the clips put a videoconvert there.
    return QStringLiteral("video/x-raw,format=%1 ! x264enc %2 ! h264parse").arg(pictureFormat, options);
}

bool runPipelineToEnd(GstElement* pipeline, QString* error, int timeoutSeconds)
{
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Blocks this thread without needing a main loop. Other messages are dropped while waiting,
    // and a time-out below 1 s counts as 1 s.
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, GstClockTime(std::max(1, timeoutSeconds)) * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    bool ok = false;
    if (!message) {
        if (error)
            *error = QStringLiteral("no end within %1 s").arg(std::max(1, timeoutSeconds));
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* runError = nullptr;
        gst_message_parse_error(message, &runError, nullptr);
        if (error)
            *error = QString::fromUtf8(runError ? runError->message : "error");
        g_clear_error(&runError);
    } else {
        ok = true;
    }
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    // Stopping the elements closes the output file, so callers can read it as soon as this
    // returns. An element must also be in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return ok;
}

bool restateWebmPictureSize(const QString& path, QSize encoded, QSize stated)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // The four bytes of one entry: id, a length byte meaning two bytes, then the value with its
    // high byte first. A width of 320 becomes b0 82 01 40.
    const auto element = [](char id, int value) {
        return QByteArray(1, id) + char(0x82) + char((value >> 8) & 0xff) + char(value & 0xff);
    };
    for (const auto& [id, from, to] : {std::tuple{char(0xb0), encoded.width(), stated.width()},
                                       std::tuple{char(0xba), encoded.height(), stated.height()}}) {
        // Takes the first match in the file. Four bytes replace four, so nothing after them moves.
        const qsizetype at = bytes.indexOf(element(id, from));
        // Nothing has been written yet, so a failure here leaves the file as it was.
        if (at < 0)
            return false;
        bytes.replace(at, 4, element(id, to));
    }
    return file.seek(0) && file.write(bytes) == bytes.size();
}

void ensureGStreamer()
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
}

bool generateMediaFile(const QString& path, const MediaSpec& media, QString* error)
{
    ensureGStreamer();
    const QString description = describePipeline(path, media);
    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &parseError);
    // The parser can return a pipeline and an error together, for instance when an element is
    // missing. That counts as failure too, so both have to be released.
    if (!pipeline || parseError) {
        if (error)
            *error = QStringLiteral("cannot build \"%1\": %2").arg(description,
                parseError ? QString::fromUtf8(parseError->message) : QStringLiteral("unknown"));
        g_clear_error(&parseError);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }

    QString runError;
    const bool ok = runPipelineToEnd(pipeline, &runError);
    if (!ok && error)
        *error = QStringLiteral("writing %1: %2").arg(path, runError);
    gst_object_unref(pipeline);
    // A pipeline can end normally without having written anything, so an empty file is also a
    // failure.
    return ok && QFileInfo(path).size() > 0;
}

bool runPipelineDescription(const QString& description, const std::function<void(GstElement*)>& setup,
                            QString* error, int timeoutSeconds)
{
    ensureGStreamer();
    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &parseError);
    if (!pipeline || parseError) {
        if (error)
            *error = parseError ? QString::fromUtf8(parseError->message) : QStringLiteral("parse");
        g_clear_error(&parseError);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    // Runs before any data flows, so signal handlers and tags set here apply from the first
    // buffer.
    if (setup)
        setup(pipeline);
    const bool ok = runPipelineToEnd(pipeline, error, timeoutSeconds);
    gst_object_unref(pipeline);
    return ok;
}

namespace {

// The state shared with the signal handler below. The list is borrowed and must outlive the run.
struct PictureFrames
{
    const QList<QByteArray>* frames;
    qsizetype next = 0;
};

// "need-data" of the pictures' app source: the next picture, or the end.
void pushNextPicture(GstElement* source, guint, gpointer data)
{
    auto* pictures = static_cast<PictureFrames*>(data);
    GstFlowReturn flow = GST_FLOW_OK;
    // Also true at the first request when the list is empty, so the stream then ends without a
    // picture.
    if (pictures->next >= pictures->frames->size()) {
        g_signal_emit_by_name(source, "end-of-stream", &flow);
        return;
    }
    const QByteArray& frame = pictures->frames->at(pictures->next);
    GstBuffer* buffer = gst_buffer_new_memdup(frame.constData(), gsize(frame.size()));
    // Times follow from the index at 25 pictures a second: picture 3 starts at 120 ms and lasts 40
    // ms.
    GST_BUFFER_PTS(buffer) = GST_BUFFER_DTS(buffer) = guint64(pictures->next) * GST_SECOND / 25;
    GST_BUFFER_DURATION(buffer) = GST_SECOND / 25;
    ++pictures->next;
    g_signal_emit_by_name(source, "push-buffer", buffer, &flow);
    // The push-buffer signal takes its own reference, unlike the C function of that purpose, so
    // ours is dropped here.
    gst_buffer_unref(buffer);
}

} // namespace

bool generatePictureAvi(const QString& path, const QString& pictureType, QSize statedSize,
                        const QList<QByteArray>& frames, QString* error)
{
    // The path is filled in last, so a percent sign in it is not taken for a marker.
    const QString description =
        QStringLiteral("appsrc name=frames format=time caps=\"%1,width=%2,height=%3,framerate=25/1\" ! "
                       "%1,width=%2,height=%3,framerate=25/1 ! avimux ! filesink location=\"%4\"")
            .arg(pictureType)
            .arg(statedSize.width())
            .arg(statedSize.height())
            .arg(path);
    // May live on the stack because the run below blocks until the pipeline has stopped asking for
    // pictures.
    PictureFrames pictures{&frames};
    return runPipelineDescription(
        description,
        [&](GstElement* pipeline) {
            GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "frames");
            g_signal_connect(source, "need-data", G_CALLBACK(pushNextPicture), &pictures);
            // The lookup returned a new reference; the pipeline keeps its own.
            gst_object_unref(source);
        },
        error);
}

namespace {

QByteArray coverPng()
{
    QImage cover(200, 100, QImage::Format_RGB32);
    cover.fill(QColor(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "PNG");
    return bytes;
}

} // namespace

bool generateAudioWithCover(const QString& path, const QString& encoderAndMuxer, QString* error)
{
    const QByteArray png = coverPng();
    // "name=mux" lands on the last element of encoderAndMuxer, so that text must end with the
    // muxer, and the muxer must accept tags. At the source's default of 1024 samples a buffer, 47
    // buffers hold 48128 samples.
    return runPipelineDescription(
        QStringLiteral("audiotestsrc num-buffers=47 ! audioconvert ! %1 name=mux ! filesink location=\"%2\"")
            .arg(encoderAndMuxer, path),
        [&](GstElement* pipeline) {
            GstElement* mux = gst_bin_get_by_name(GST_BIN(pipeline), "mux");
            GstBuffer* buffer = gst_buffer_new_memdup(png.constData(), gsize(png.size()));
            GstCaps* caps = gst_caps_new_empty_simple("image/png");
            // The sample keeps its own references to buffer and caps, and the tag list its own to
            // the sample, so each local reference is released once handed on.
            GstSample* sample = gst_sample_new(buffer, caps, nullptr, nullptr);
            gst_caps_unref(caps);
            gst_buffer_unref(buffer);
            GstTagList* tags = gst_tag_list_new(GST_TAG_IMAGE, sample, nullptr);
            gst_tag_setter_merge_tags(GST_TAG_SETTER(mux), tags, GST_TAG_MERGE_REPLACE);
            gst_tag_list_unref(tags);
            gst_sample_unref(sample);
            gst_object_unref(mux);
        },
        error);
}

} // namespace plovis::test
