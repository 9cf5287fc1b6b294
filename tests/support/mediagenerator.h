#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <gst/gst.h>

#include <functional>

namespace plovis::test {

// Short media files made with GStreamer test sources and Debian's encoders, so tests never
// download media. All calls block until the file is complete and return false (with a reason
// in *error) when an element is missing or the pipeline fails.
struct MediaSpec
{
    enum class Kind { VideoWithAudio, VideoOnly, AudioOnly, StillImage };
    Kind kind = Kind::VideoWithAudio;
    int durationMs = 1000;       // ignored for still images
    int width = 320;
    int height = 180;
    int framesPerSecond = 25;
    int audioChannels = 2;
    int audioRate = 48000;
    bool interlaced = false;     // VideoWithAudio/VideoOnly: mark the stream interlaced
    int toneHz = 997;            // the sine of the sound
    // The raw layout the video encoder is given: 8-bit 4:2:0 as cameras, editors and the web
    // deliver. A test that needs another names it ("I420_10LE", "I422_10LE", "Y444", ...).
    QString pictureFormat = QStringLiteral("I420");
};

// The H.264 branch every generated clip uses, from raw video to parsed H.264: the picture is
// converted to pictureFormat first, so the encoder does not pick its own first layout (4:4:4
// 10-bit). extraOptions go to x264enc as they stand ("pass=quant quantizer=0", ...).
QString h264EncoderDescription(int keyIntMax = 10, const QString& pictureFormat = QStringLiteral("I420"),
                               const QString& extraOptions = QString());

// Container by file suffix: ".mkv", ".mp4", ".ts", ".webm" (video), ".wav", ".ogg" (audio),
// ".png", ".jpg" (still image).
bool generateMediaFile(const QString& path, const MediaSpec& media, QString* error = nullptr);

// Runs a gst-launch description to its end (at most timeoutSeconds); setup (when given) sees the
// pipeline before it plays.
bool runPipelineDescription(const QString& description, const std::function<void(GstElement*)>& setup = {},
                            QString* error = nullptr, int timeoutSeconds = 60);

// One second of tone with a blue 200 x 100 PNG front cover in the muxer's tags, through
// encoderAndMuxer ("lamemp3enc ! id3v2mux", "avenc_aac ! mp4mux", ...).
bool generateAudioWithCover(const QString& path, const QString& encoderAndMuxer, QString* error = nullptr);

// An AVI of pictures ("image/jpeg": Motion-JPEG, "image/png") whose header states `statedSize`
// and whose frames are the given pictures as they stand (each may state another size), at 25
// frames a second.
bool generatePictureAvi(const QString& path, const QString& pictureType, QSize statedSize,
                        const QList<QByteArray>& frames, QString* error = nullptr);

// Plays the pipeline until its end of stream (at most timeoutSeconds), then sets it to NULL; the
// caller keeps its reference. False on an error (its message in *error) or a time-out (*error empty).
bool runPipelineToEnd(GstElement* pipeline, QString* error = nullptr, int timeoutSeconds = 60);

// Rewrites the picture size a WebM file's track entry states (PixelWidth and PixelHeight as
// written by the muxer, two bytes each), leaving the frames as they are; false when the file
// does not state the encoded size that way.
bool restateWebmPictureSize(const QString& path, QSize encoded, QSize stated);

// Makes automatic selection take this decoder for its codec while it lives.
class PreferredDecoder
{
public:
    explicit PreferredDecoder(const QString& name)
        : feature_(gst_registry_find_feature(gst_registry_get(), name.toUtf8().constData(), GST_TYPE_ELEMENT_FACTORY))
    {
        if (feature_) {
            rank_ = gst_plugin_feature_get_rank(feature_);
            gst_plugin_feature_set_rank(feature_, GST_RANK_PRIMARY + 100);
        }
    }
    ~PreferredDecoder()
    {
        if (feature_) {
            gst_plugin_feature_set_rank(feature_, rank_);
            gst_object_unref(feature_);
        }
    }
    PreferredDecoder(const PreferredDecoder&) = delete;
    PreferredDecoder& operator=(const PreferredDecoder&) = delete;
    bool found() const { return feature_ != nullptr; }

private:
    GstPluginFeature* feature_ = nullptr;
    guint rank_ = 0;
};

// GStreamer must be initialised once per process; this is safe to call repeatedly.
void ensureGStreamer();

} // namespace plovis::test
