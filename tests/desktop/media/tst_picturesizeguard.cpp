// The picture size limit inside GStreamer: pictures behind an ID3 tag (which a content sniffer
// takes for audio) reach an image decoder once the tag demuxer strips the tag; the guard refuses
// those beyond the limit from their caps or header, with the text the plain pictures get, before
// any decoder makes a full-size buffer. Pictures within the limit still decode.

#include "support/mediagenerator.h"
#include "support/picturefiles.h"
#include "support/processmemory.h"
#include "support/testmain.h"

#include "media/h265parameters.h"
#include "media/picturesizeguard.h"
#include "media/picturesizelimit.h"
#include "video/decoderselection.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <gst/pbutils/pbutils.h>

#include <atomic>
#include <cstring>

namespace {

QByteArray fileUri(const QString& path)
{
    return QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded);
}

// The first error on the bus, empty when there is none.
QString firstError(GstElement* pipeline)
{
    GstBus* bus = gst_element_get_bus(pipeline);
    QString text;
    if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        text = QString::fromUtf8(error ? error->message : "");
        g_clear_error(&error);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    return text;
}

struct Played
{
    bool started = false;
    bool ended = false;  // reached its end
    QString error;       // the first error, else empty
    qint64 grownBytes = 0;
};

// The first video decoder a bin gains, with the buffers that reach it past the guard (its probe
// on the decoder's input comes first and stops refused ones).
struct DecoderInput
{
    std::atomic<int> buffers{0};
};

GstPadProbeReturn countDecoderInput(GstPad*, GstPadProbeInfo*, gpointer data)
{
    static_cast<DecoderInput*>(data)->buffers.fetch_add(1);
    return GST_PAD_PROBE_OK;
}

void watchDecoderInput(GstBin*, GstBin*, GstElement* element, gpointer data)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* klass = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (!klass || !std::strstr(klass, "Decoder") || !std::strstr(klass, "Video"))
        return;
    if (GstPad* sink = gst_element_get_static_pad(element, "sink")) {
        gst_pad_add_probe(sink, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                          countDecoderInput, data, nullptr);
        gst_object_unref(sink);
    }
}

// Plays the file through a guarded player, as fast as it decodes, to its end or its first error
// (at most 60 s); with the decks' decoder selection when asked, and the buffers that reach its
// video decoder counted when asked.
Played playToEnd(const QString& path, bool deckDecoderSelection, DecoderInput* decoderInput = nullptr)
{
    Played run;
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin)
        return run;
    run.started = true;
    GstElement* videoSink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(videoSink, "sync", FALSE, nullptr);
    g_object_set(playbin, "uri", fileUri(path).constData(), "video-sink", videoSink, nullptr);
    if (deckDecoderSelection)
        attachElementSetup(playbin);
    plovis::guardPictureSizes(playbin);
    if (decoderInput)
        g_signal_connect(playbin, "deep-element-added", G_CALLBACK(watchDecoderInput), decoderInput);
    const plovis::test::PeakResidentGrowth growth;
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(playbin);
    GstMessage* end =
        gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    run.grownBytes = growth.bytes();
    if (end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(end, &error, nullptr);
        run.error = QString::fromUtf8(error ? error->message : "");
        g_clear_error(&error);
    }
    run.ended = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    return run;
}

// "plovistestsizeddec": a video decoder that states its picture only in its output, as a
// decoder does whose input tells no size: for each buffer it announces GRAY8 pictures of the
// size it was made for and pushes one.
constexpr int kStatedWidth = 16385, kStatedHeight = 2;

struct SizedDecoder
{
    GstElement parent;
    GstPad* sink;
    GstPad* src;
    bool announced;
};

struct SizedDecoderClass
{
    GstElementClass parent;
};

GstFlowReturn sizedDecoderChain(GstPad*, GstObject* parent, GstBuffer* buffer)
{
    auto* decoder = reinterpret_cast<SizedDecoder*>(parent);
    gst_buffer_unref(buffer);
    if (!decoder->announced) {
        decoder->announced = true;
        gst_pad_push_event(decoder->src, gst_event_new_stream_start("sized"));
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "GRAY8", "width", G_TYPE_INT,
                                            kStatedWidth, "height", G_TYPE_INT, kStatedHeight, "framerate",
                                            GST_TYPE_FRACTION, 25, 1, nullptr);
        gst_pad_push_event(decoder->src, gst_event_new_caps(caps));
        gst_caps_unref(caps);
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        gst_pad_push_event(decoder->src, gst_event_new_segment(&segment));
    }
    GstBuffer* picture = gst_buffer_new_allocate(nullptr, gsize(kStatedWidth) * kStatedHeight, nullptr);
    gst_buffer_memset(picture, 0, 0, gsize(kStatedWidth) * kStatedHeight);
    GST_BUFFER_PTS(picture) = 0;
    return gst_pad_push(decoder->src, picture);
}

gboolean sizedDecoderEvent(GstPad* pad, GstObject* parent, GstEvent* event)
{
    // Its own stream start, caps and segment go out with the first picture.
    const GstEventType type = GST_EVENT_TYPE(event);
    if (type == GST_EVENT_STREAM_START || type == GST_EVENT_CAPS || type == GST_EVENT_SEGMENT) {
        gst_event_unref(event);
        return TRUE;
    }
    return gst_pad_event_default(pad, parent, event);
}

GstStaticPadTemplate sizedSinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("application/x-orvane-sized"));
GstStaticPadTemplate sizedSrcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw"));

void sizedDecoderClassInit(gpointer klass, gpointer)
{
    auto* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &sizedSinkTemplate);
    gst_element_class_add_static_pad_template(element, &sizedSrcTemplate);
    gst_element_class_set_static_metadata(element, "Sized test decoder", "Codec/Decoder/Video",
                                          "States its picture in its output only", "Orvane");
}

void sizedDecoderInit(GTypeInstance* instance, gpointer)
{
    auto* decoder = reinterpret_cast<SizedDecoder*>(instance);
    decoder->sink = gst_pad_new_from_static_template(&sizedSinkTemplate, "sink");
    gst_pad_set_chain_function(decoder->sink, sizedDecoderChain);
    gst_pad_set_event_function(decoder->sink, sizedDecoderEvent);
    decoder->src = gst_pad_new_from_static_template(&sizedSrcTemplate, "src");
    gst_pad_use_fixed_caps(decoder->src);
    decoder->announced = false;
    gst_element_add_pad(GST_ELEMENT(instance), decoder->sink);
    gst_element_add_pad(GST_ELEMENT(instance), decoder->src);
}

bool registerSizedDecoder()
{
    static const bool registered = [] {
        const GType type = g_type_register_static_simple(GST_TYPE_ELEMENT, "PlovisTestSizedDecoder",
                                                         sizeof(SizedDecoderClass), sizedDecoderClassInit,
                                                         sizeof(SizedDecoder), sizedDecoderInit, GTypeFlags(0));
        return gst_element_register(nullptr, "plovistestsizeddec", GST_RANK_NONE, type);
    }();
    return registered;
}

// The decoder configuration record ("codec_data") of a 64x64 HEVC stream from x265 with these
// options; empty when it cannot be made.
QByteArray hevcRecord(const QString& options)
{
    GError* error = nullptr;
    const QByteArray description =
        QStringLiteral("videotestsrc num-buffers=1 ! video/x-raw,width=64,height=64,format=I420 ! x265enc "
                       "speed-preset=ultrafast option-string=\"%1\" ! h265parse ! video/x-h265,stream-format=hvc1 ! "
                       "fakesink name=sink")
            .arg(options)
            .toUtf8();
    GstElement* pipeline = gst_parse_launch(description.constData(), &error);
    g_clear_error(&error);
    if (!pipeline)
        return {};
    QByteArray record;
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    if (gst_element_get_state(pipeline, nullptr, nullptr, 20 * GST_SECOND) == GST_STATE_CHANGE_SUCCESS) {
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
            const GValue* value = gst_structure_get_value(gst_caps_get_structure(caps, 0), "codec_data");
            GstMapInfo map;
            if (value && G_VALUE_HOLDS(value, GST_TYPE_BUFFER)
                && gst_buffer_map(gst_value_get_buffer(value), &map, GST_MAP_READ)) {
                record = QByteArray(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
                gst_buffer_unmap(gst_value_get_buffer(value), &map);
            }
            gst_caps_unref(caps);
        }
        gst_object_unref(pad);
        gst_object_unref(sink);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return record;
}

// Black pictures of this size at 25 fps through the encoder description (raw pictures to an
// encoder, its parser and a muxer) into the file (or the files of a multifilesink).
bool encodeBlackClip(const QString& path, QSize size, int frames, const QString& encoder, QString* why,
                     const char* sink = "filesink")
{
    return plovis::test::runPipelineDescription(
        QStringLiteral("videotestsrc pattern=black num-buffers=%1 ! video/x-raw,width=%2,height=%3,framerate=25/1 ! "
                       "videoconvert ! %4 ! %5 location=\"%6\"")
            .arg(frames)
            .arg(size.width())
            .arg(size.height())
            .arg(encoder, QLatin1String(sink), path),
        {}, why);
}

// Raw pictures of this format to a fast VP9 or AV1 encoder and a Matroska muxer.
QString vp9Encoder(const char* format)
{
    return QStringLiteral("video/x-raw,format=%1 ! vp9enc deadline=1 cpu-used=8 lag-in-frames=0 target-bitrate=100000 "
                          "keyframe-max-dist=10 ! webmmux")
        .arg(QLatin1String(format));
}

QString av1Encoder(const char* format)
{
    return QStringLiteral("video/x-raw,format=%1 ! av1enc usage-profile=realtime cpu-used=10 keyframe-max-dist=10 "
                          "target-bitrate=100 ! av1parse ! matroskamux")
        .arg(QLatin1String(format));
}

// The first element a bin gains from this factory, kept with a reference.
void keepDecoder(GstBin*, GstBin*, GstElement* element, gpointer data)
{
    auto* kept = static_cast<std::pair<QByteArray, GstElement*>*>(data);
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!kept->second && factory && kept->first == GST_OBJECT_NAME(factory))
        kept->second = GST_ELEMENT(gst_object_ref(element));
}

// Each encoded buffer of the pictures as a file of its own (frame-000.vpx, ...) in the folder.
bool encodeFrames(const QString& folder, QSize size, int frames, const QString& encoder, QString* why)
{
    return encodeBlackClip(folder + QStringLiteral("/frame-%03d.vpx"), size, frames, encoder, why, "multifilesink");
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray littleEndian(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
    return out;
}

// An IVF file of these frames whose header states the size.
QByteArray ivfFile(const char* fourcc, QSize stated, const QList<QByteArray>& frames)
{
    QByteArray file = QByteArray("DKIF") + littleEndian(0, 2) + littleEndian(32, 2) + QByteArray(fourcc, 4)
                      + littleEndian(quint64(stated.width()), 2) + littleEndian(quint64(stated.height()), 2)
                      + littleEndian(25, 4) + littleEndian(1, 4) + littleEndian(quint64(frames.size()), 4)
                      + littleEndian(0, 4);
    for (qsizetype i = 0; i < frames.size(); ++i)
        file += littleEndian(quint64(frames[i].size()), 4) + littleEndian(quint64(i), 8) + frames[i];
    return file;
}

// Frames of one VP9 buffer behind a superframe index of four-byte sizes.
QByteArray vp9Superframe(const QList<QByteArray>& frames)
{
    const char marker = char(0xc0 | (3 << 3) | (frames.size() - 1));
    QByteArray index(1, marker);
    QByteArray joined;
    for (const QByteArray& frame : frames) {
        joined += frame;
        index += littleEndian(quint64(frame.size()), 4);
    }
    return joined + index + marker;
}

// A VP9 profile 1 inter frame that takes none of its references' sizes and states its own; what
// follows its size is no valid frame.
QByteArray vp9InterFrameStating(QSize size)
{
    QByteArray bits;
    const auto put = [&](quint32 value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bits.append((value >> i) & 1 ? '1' : '0');
    };
    put(2, 2);          // frame marker
    put(1, 1);          // profile 1: low bit
    put(0, 1);          // high bit
    put(0, 1);          // no frame shown again
    put(1, 1);          // inter frame
    put(1, 1);          // shown
    put(0, 1);          // not error resilient
    put(0, 2);          // frame context kept
    put(1, 8);          // refreshes slot 0
    put(0, 12);         // three references, slot 0, no sign bias
    put(0, 3);          // no reference's size
    put(quint32(size.width() - 1), 16);
    put(quint32(size.height() - 1), 16);
    put(0, 1);          // render size the same
    QByteArray frame;
    for (qsizetype at = 0; at < bits.size(); at += 8)
        frame.append(char(bits.mid(at, 8).leftJustified(8, '0').toUInt(nullptr, 2)));
    return frame + QByteArray(64, char(0x55));
}

} // namespace

class PictureSizeGuardTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder_;
    int files_ = 0;

    QString write(const QByteArray& bytes)
    {
        const QString path = folder_.filePath(QStringLiteral("disguised-%1.mp3").arg(++files_));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // Probes the file with a guarded discoverer and plays it to its end through a guarded player
    // with the decks' decoder selection: the refusal (none when empty; in the probe only where it
    // reaches the refused pictures) and a peak growth below the bound in both.
    void probeAndPlayWithinTheBound(const QString& path, const QString& refusal, int boundMiB, bool probeRefuses = true)
    {
        GError* error = nullptr;
        GstDiscoverer* discoverer = gst_discoverer_new(20 * GST_SECOND, &error);
        QVERIFY(discoverer);
        g_clear_error(&error);
        plovis::guardPictureSizes(discoverer);
        qint64 probed = 0;
        {
            const plovis::test::PeakResidentGrowth growth;
            GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, fileUri(path).constData(), &error);
            probed = growth.bytes();
            const QString text = QString::fromUtf8(error ? error->message : "");
            g_clear_error(&error);
            if (info)
                gst_discoverer_info_unref(info);
            if (!refusal.isEmpty() && probeRefuses)
                QCOMPARE(text, refusal);
        }
        g_object_unref(discoverer);

        const Played run = playToEnd(path, true);
        QVERIFY(run.started);
        const qint64 played = run.grownBytes;
        const QString text = run.error;
        const bool ended = run.ended;
        qInfo("%s: peak growth %lld MiB probing, %lld MiB playing", QTest::currentDataTag(), probed / (1024 * 1024),
              played / (1024 * 1024));
        if (refusal.isEmpty())
            QVERIFY2(ended, qPrintable(text));
        else
            QCOMPARE(text, refusal);
        // A frame thread a core keeps about six pictures each: 3.5 GB and more at 8192x8192 on a
        // machine of fifteen cores.
        const qint64 bound = qint64(boundMiB) * 1024 * 1024;
        QVERIFY2(probed < bound, qPrintable(QString::number(probed)));
        QVERIFY2(played < bound, qPrintable(QString::number(played)));
    }

private slots:
    void initTestCase()
    {
        plovis::test::ensureGStreamer();
        QVERIFY(folder_.isValid());
    }

    void picturesBehindATag_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("refusal"); // empty: the picture plays
        QTest::addColumn<bool>("tagged");     // behind an ID3 tag, else as it stands
        const QString huge = plovis::oversizedPictureText(QSize(20000, 20000));
        // A parser states the size in the caps (PNG); typefinding does (JPEG); only the header
        // in the first bytes does (WebP, SVG); only a frame header far into the file does (JPEG
        // behind metadata).
        const QByteArray svg = plovis::test::svgWithStatedSize(20000, 20000, 64);
        const QByteArray jpegBehindMetadata = plovis::test::jpegBehindMetadata(20000, 20000, 300 * 1024);
        for (const bool tagged : {true, false}) {
            const char* road = tagged ? "behind a tag" : "as it stands";
            QTest::addRow("PNG of 20000x20000 %s", road) << plovis::test::decodablePng(20000, 20000) << huge << tagged;
            QTest::addRow("SVG stating 20000x20000 after 64 blanks %s", road) << svg << huge << tagged;
            QTest::addRow("JPEG stating 20000x20000 after 300 KiB of metadata %s", road)
                << jpegBehindMetadata << huge << tagged;
            QTest::addRow("SVG of 64x36 after 64 blanks %s", road)
                << plovis::test::svgWithStatedSize(64, 36, 64) << QString() << tagged;
        }
        QTest::newRow("JPEG stating 20000x20000")
            << plovis::test::pictureWithStatedSize(QStringLiteral("jpeg"), 20000, 20000) << huge << true;
        QTest::newRow("WebP stating 20000x20000")
            << plovis::test::pictureWithStatedSize(QStringLiteral("webp"), 20000, 20000) << huge << true;
        QTest::newRow("PNG of 16385x1, one side beyond")
            << plovis::test::decodablePng(16385, 1) << plovis::oversizedPictureText(QSize(16385, 1)) << true;
        QTest::newRow("PNG of 64x36") << plovis::test::decodablePng(64, 36) << QString() << true;
    }

    // Through a player, as the decks, the DSK, the EDIT player and the extra outputs play files.
    void picturesBehindATag()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, refusal);
        QFETCH(bool, tagged);
        const QString path = write(tagged ? plovis::test::behindId3Tag(content) : content);
        QVERIFY(!path.isEmpty());
        // The sniffer is misled, so the header check alone lets it through.
        if (tagged)
            QVERIFY(plovis::oversizedPictureMessage(path).isEmpty());

        GstElement* playbin = gst_element_factory_make("playbin", nullptr);
        QVERIFY(playbin);
        GstElement* videoSink = gst_element_factory_make("fakesink", nullptr);
        GstElement* audioSink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(playbin, "uri", fileUri(path).constData(), "video-sink", videoSink, "audio-sink", audioSink,
                     nullptr);
        plovis::guardPictureSizes(playbin);
        const plovis::test::PeakResidentGrowth growth;
        gst_element_set_state(playbin, GST_STATE_PAUSED);
        const GstStateChangeReturn reached = gst_element_get_state(playbin, nullptr, nullptr, 20 * GST_SECOND);
        const qint64 grown = growth.bytes();
        const QString error = firstError(playbin);
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
        if (refusal.isEmpty()) {
            QCOMPARE(reached, GST_STATE_CHANGE_SUCCESS);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        } else {
            // The refusal is the first error on the bus once the state change has ended, which
            // it may do by prerolling on the refused stream's end.
            QVERIFY(reached != GST_STATE_CHANGE_ASYNC);
            QCOMPARE(error, refusal);
        }
        // 20000x20000 decoded is 400 MB as grey and 1.6 GB as BGRA.
        QVERIFY2(grown < 64 * 1024 * 1024, qPrintable(QString::number(grown)));
    }

    void picturesBehindATagInTheDiscoverer_data() { picturesBehindATag_data(); }

    // Through a discoverer, as the import and the media information read files.
    void picturesBehindATagInTheDiscoverer()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, refusal);
        QFETCH(bool, tagged);
        const QString path = write(tagged ? plovis::test::behindId3Tag(content) : content);
        QVERIFY(!path.isEmpty());
        GError* error = nullptr;
        GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, &error);
        QVERIFY(discoverer);
        g_clear_error(&error);
        plovis::guardPictureSizes(discoverer);
        const plovis::test::PeakResidentGrowth growth;
        GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, fileUri(path).constData(), &error);
        const qint64 grown = growth.bytes();
        const QString text = QString::fromUtf8(error ? error->message : "");
        const GstDiscovererResult result = info ? gst_discoverer_info_get_result(info) : GST_DISCOVERER_ERROR;
        g_clear_error(&error);
        if (info)
            gst_discoverer_info_unref(info);
        g_object_unref(discoverer);
        if (refusal.isEmpty()) {
            QCOMPARE(result, GST_DISCOVERER_OK);
        } else {
            QCOMPARE(result, GST_DISCOVERER_ERROR);
            QCOMPARE(text, refusal);
        }
        QVERIFY2(grown < 64 * 1024 * 1024, qPrintable(QString::number(grown)));
    }

    void motionJpegFramesBeyondTheirContainer_data()
    {
        QTest::addColumn<QString>("pictureType");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QString>("refusal"); // empty: the clip plays to its end
        // Progressive: the decoder's library keeps the whole picture's coefficients (1.2 GB here)
        // before the decoder states its output.
        const QByteArray huge = plovis::test::pictureWithStatedSize(QStringLiteral("jpeg-progressive"), 20000, 20000);
        QImage real(64, 36, QImage::Format_RGB32);
        real.fill(Qt::darkCyan);
        QByteArray small;
        QBuffer buffer(&small);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(real.save(&buffer, "JPEG"));
        const QString refused = plovis::oversizedPictureText(QSize(20000, 20000));
        const QString jpeg = QStringLiteral("image/jpeg");
        QTest::newRow("every frame beyond") << jpeg << QList<QByteArray>{huge, huge, huge} << refused;
        QTest::newRow("the third frame beyond") << jpeg << QList<QByteArray>{small, small, huge, small} << refused;
        QTest::newRow("every frame within") << jpeg << QList<QByteArray>{small, small, small} << QString();
        // PNG frames: the parser states each frame's own size (one side beyond, two rows).
        const QByteArray wide = plovis::test::decodablePng(16385, 2);
        QTest::newRow("PNG frames beyond")
            << QStringLiteral("image/png") << QList<QByteArray>{wide, wide} << plovis::oversizedPictureText(QSize(16385, 2));
    }

    // A Motion-JPEG AVI whose header states 640x480: each frame is checked as it reaches the
    // decoder, while the clip plays, not only the size the container states.
    void motionJpegFramesBeyondTheirContainer()
    {
        QFETCH(QString, pictureType);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QString, refusal);
        const QString path = folder_.filePath(QStringLiteral("motion-%1.avi").arg(++files_));
        QString why;
        QVERIFY2(plovis::test::generatePictureAvi(path, pictureType, QSize(640, 480), frames, &why), qPrintable(why));

        const Played run = playToEnd(path, false);
        QVERIFY(run.started);
        const qint64 grown = run.grownBytes;
        const QString error = run.error;
        const bool ended = run.ended;
        if (refusal.isEmpty())
            QVERIFY2(ended, qPrintable(error));
        else
            QCOMPARE(error, refusal);
        // One 20000x20000 frame decoded is 600 MB as I420.
        QVERIFY2(grown < 64 * 1024 * 1024, qPrintable(QString::number(grown)));
    }

    void largeVideosDecodeWithinTheBound_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("encoder"); // raw pictures to an encoder, its parser and a muxer; empty: none installed
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("refusal"); // empty: the clip plays
        QTest::addColumn<int>("boundMiB");    // peak growth probing and playing
        // 8192x8192 is within the picture limit; each decoded picture is 96 MiB at 8-bit 4:2:0,
        // 192 MiB at 4:4:4. An H.264 decoder keeps about 6 of them for one reference picture, 41
        // for 16.
        const QString refused = QStringLiteral("The video is too large to play (%1 x %2 pixels, %3 MiB a decoded "
                                               "picture; at most 1024 MiB of decoded pictures).");
        const QSize square(8192, 8192);
        const auto h264 = [](const char* format, const char* options, const char* muxer = "mp4mux") {
            return plovis::test::h264EncoderDescription(10, QString::fromLatin1(format),
                                                        QStringLiteral("bitrate=100 ") + QLatin1String(options))
                + QStringLiteral(" ! ") + QLatin1String(muxer);
        };
        QTest::newRow("H.264 8192x8192 4:2:0") << square << h264("I420", "") << 16 << QString() << 768;
        QTest::newRow("H.264 8192x8192 4:4:4") << square << h264("Y444", "") << 16 << refused.arg(8192).arg(8192).arg(192) << 768;
        QTest::newRow("H.264 8192x8192 4:2:0 keeping 16 reference pictures")
            << square << h264("I420", "ref=16") << 16 << refused.arg(8192).arg(8192).arg(96) << 768;
        // A transport stream carries no decoder configuration record; the parser makes one.
        QTest::newRow("H.264 8192x8192 4:2:0 in a transport stream keeping 16 reference pictures")
            << square << h264("I420", "ref=16", "mpegtsmux") << 16 << refused.arg(8192).arg(8192).arg(96) << 768;
        // HEVC at 4096x4096 (24 MiB a picture at 4:2:0): a buffer of 9 pictures keeps about 25 on
        // the first thread, and a frame thread a core would take the decoder past 1 GiB.
        const QSize hevc(4096, 4096);
        const auto h265 = [](const char* format, const char* options) {
            return QStringLiteral("video/x-raw,format=%1 ! x265enc speed-preset=ultrafast tune=zerolatency bitrate=100 "
                                  "key-int-max=10 option-string=\"%2\" ! h265parse ! mp4mux")
                .arg(QLatin1String(format), QLatin1String(options));
        };
        QTest::newRow("HEVC 4096x4096 4:2:0 buffering 9 pictures") << hevc << h265("I420", "ref=8") << 16 << QString() << 800;
        QTest::newRow("HEVC 4096x4096 4:4:4 buffering 9 pictures")
            << hevc << h265("Y444", "ref=8") << 16 << refused.arg(4096).arg(4096).arg(48) << 1024;
        // VP9 and AV1 decoders have no "max-threads" and were not counted at all. libvpx keeps
        // about 4.5 pictures of a stream using three reference slots (500 MiB at 6144x6144
        // 4:4:4), one filling all eight about ten; libaom keeps about 14 (1 GiB at 5120x5120
        // 4:4:4) and more for eight slots.
        QTest::newRow("VP9 6144x6144 4:4:4")
            << QSize(6144, 6144) << vp9Encoder("Y444") << 16 << refused.arg(6144).arg(6144).arg(108) << 768;
        QTest::newRow("VP9 4096x4096 4:2:0") << hevc << vp9Encoder("I420") << 16 << QString() << 512;
        QTest::newRow("AV1 5120x5120 4:4:4")
            << QSize(5120, 5120) << av1Encoder("Y444") << 16 << refused.arg(5120).arg(5120).arg(75) << 768;
        QTest::newRow("AV1 4096x4096 4:2:0") << hevc << av1Encoder("I420") << 16 << QString() << 768;
        // MPEG-2 at 4000x4000 (23 MiB a picture): libavcodec keeps about seven, its slice threads
        // next to nothing. libavcodec's own encoder refuses every frame rate in this release;
        // mjpegtools' takes the size past its level with its constraints off.
        // An encode of this size takes seconds a picture.
        GstElementFactory* mpeg2 = gst_element_factory_find("mpeg2enc");
        QTest::newRow("MPEG-2 4000x4000 4:2:0")
            << QSize(4000, 4000)
            << (mpeg2 ? QStringLiteral("video/x-raw,format=I420 ! mpeg2enc format=3 constraints=false ! mpegvideoparse ! "
                                       "mpegtsmux")
                      : QString())
            << 4 << QString() << 512;
        if (mpeg2)
            gst_object_unref(mpeg2);
    }

    // A small H.264 or HEVC file stating a large picture size, through a discoverer (the import,
    // the media information) and through a player with the decks' decoder selection (which gives
    // a stream of that rate a frame thread a core): the decoder's pictures stay within a few of
    // the largest allowed, or the stream is refused before it decodes.
    void largeVideosDecodeWithinTheBound()
    {
        QFETCH(QSize, size);
        QFETCH(QString, encoder);
        QFETCH(QString, refusal);
        QFETCH(int, boundMiB);
        QFETCH(int, frames);
        if (encoder.isEmpty())
            QSKIP("No encoder for this codec is installed.");
        const QString path = folder_.filePath(QStringLiteral("large-%1.mp4").arg(++files_));
        QString why;
        QVERIFY2(encodeBlackClip(path, size, frames, encoder, &why), qPrintable(why));
        probeAndPlayWithinTheBound(path, refusal, boundMiB);
    }

    void sizesTheInputDidNotStateAreBounded_data()
    {
        QTest::addColumn<QString>("decoder"); // empty: the automatic selection
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<int>("leadFrames"); // 64x64 pictures of the same encoder before the large ones
        QTest::addColumn<QSize>("stated");   // the size its container states; invalid: as encoded
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("boundMiB");
        const QString refused = QStringLiteral("The video is too large to play (%1 x %2 pixels, %3 MiB a decoded "
                                               "picture; at most 1024 MiB of decoded pictures).");
        // The parser passes the container's size on: the decoder's input states 64x64 and only
        // the frame headers the 6144x6144 of the frames (108 MiB each, about ten kept), which
        // are refused before the decoder makes the first (under one picture's growth).
        QTest::newRow("VP9 6144x6144 4:4:4 stated 64x64 by its container")
            << QString() << QSize(6144, 6144) << vp9Encoder("Y444") << 0 << QSize(64, 64) << refused.arg(6144).arg(6144).arg(108)
            << 96;
        // VP8 has no parser: the container's size reaches the decoder, and libvpx's threads one a
        // core would keep pictures of 54 MiB past the bound.
        QTest::newRow("VP8 6144x6144 stated 64x64 by its container")
            << QString() << QSize(6144, 6144)
            << QStringLiteral("video/x-raw,format=I420 ! vp8enc deadline=1 cpu-used=16 target-bitrate=100000 ! webmmux")
            << 0 << QSize(64, 64) << refused.arg(6144).arg(6144).arg(54) << 48;
        // av1parse passes the container's size on too; the sequence header states the frames'.
        QTest::newRow("AV1 5120x5120 4:4:4 stated 64x64 by its container")
            << QString() << QSize(5120, 5120) << av1Encoder("Y444") << 0 << QSize(64, 64)
            << refused.arg(5120).arg(5120).arg(75) << 72;
        // libavcodec's VP9 at 5120x5120 4:4:4 (75 MiB a picture, 13 in the bound) fits its first
        // thread only, and it already runs at least two (the decks' selection, one a core).
        QTest::newRow("VP9 5120x5120 4:4:4 stated 64x64 in libavcodec")
            << QStringLiteral("avdec_vp9") << QSize(5120, 5120) << vp9Encoder("Y444") << 0 << QSize(64, 64)
            << refused.arg(5120).arg(5120).arg(75) << 72;
        // The parser announces the new size with the later sequence parameter set.
        QTest::newRow("H.264 elementary stream of 64x64 turning 8192x8192 4:4:4")
            << QString() << QSize(8192, 8192)
            << plovis::test::h264EncoderDescription(10, QStringLiteral("Y444"), QStringLiteral("bitrate=100"))
                   + QStringLiteral(" ! video/x-h264,stream-format=byte-stream")
            << 10 << QSize() << refused.arg(8192).arg(8192).arg(192) << 768;
        // ... and with the reference pictures of its later parameter set.
        QTest::newRow("H.264 elementary stream of 64x64 turning 8192x8192 keeping 16 reference pictures")
            << QString() << QSize(8192, 8192)
            << plovis::test::h264EncoderDescription(10, QStringLiteral("I420"), QStringLiteral("bitrate=100 ref=16"))
                   + QStringLiteral(" ! video/x-h264,stream-format=byte-stream")
            << 10 << QSize() << refused.arg(8192).arg(8192).arg(96) << 768;
    }

    // A stream whose large pictures its decoder's input did not state (a container's size that
    // is not its frames', a later change of size) is held to the bound all the same.
    void sizesTheInputDidNotStateAreBounded()
    {
        QFETCH(QString, decoder);
        QFETCH(QSize, size);
        QFETCH(QString, encoder);
        QFETCH(int, leadFrames);
        QFETCH(QSize, stated);
        QFETCH(QString, refusal);
        QFETCH(int, boundMiB);
        const plovis::test::PreferredDecoder preferred(decoder);
        if (!decoder.isEmpty() && !preferred.found())
            QSKIP("This decoder is not installed.");
        if (!decoder.isEmpty() && g_get_num_processors() < 2)
            QSKIP("One core: the decoder runs one thread.");
        const QString path = folder_.filePath(QStringLiteral("unstated-%1").arg(++files_));
        QString why;
        QVERIFY2(encodeBlackClip(path, size, 4, encoder, &why), qPrintable(why));
        if (stated.isValid())
            QVERIFY(plovis::test::restateWebmPictureSize(path, size, stated));
        if (leadFrames > 0) {
            const QString lead = path + QStringLiteral(".lead");
            QVERIFY2(encodeBlackClip(lead, QSize(64, 64), leadFrames, encoder, &why), qPrintable(why));
            QFile leading(lead), large(path);
            QVERIFY(leading.open(QIODevice::ReadOnly) && large.open(QIODevice::ReadOnly));
            const QByteArray joined = leading.readAll() + large.readAll();
            large.close();
            QVERIFY(large.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(large.write(joined), joined.size());
        }
        // The probe decodes the first pictures only.
        probeAndPlayWithinTheBound(path, refusal, boundMiB, leadFrames == 0);
    }

    void framesLargerThanStatedNeverReachTheDecoder_data()
    {
        QTest::addColumn<QString>("decoder"); // empty: the automatic selection
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("decoded"); // buffers the decoder gets before the refusal
        const QString vp9 = plovis::oversizedVideoText(
            QSize(6144, 6144), plovis::decodedPictureBytes(QSize(6144, 6144), u"4:4:4", 8));
        const QString av1 = plovis::oversizedVideoText(
            QSize(5120, 5120), plovis::decodedPictureBytes(QSize(5120, 5120), u"4:4:4", 8));
        const QString vp8 = plovis::oversizedVideoText(
            QSize(6144, 6144), plovis::decodedPictureBytes(QSize(6144, 6144), u"4:2:0", 8));
        // libvpx and libavcodec make a 6144x6144 picture (and libavcodec its frame threads' many)
        // from the first frame header, before their output says its size.
        QTest::newRow("VP9 6144x6144 4:4:4 stated 64x64 by WebM in libvpx")
            << QStringLiteral("vp9dec") << QStringLiteral("webm") << vp9 << 0;
        QTest::newRow("VP9 6144x6144 4:4:4 stated 64x64 by WebM in libavcodec")
            << QStringLiteral("avdec_vp9") << QStringLiteral("webm") << vp9 << 0;
        QTest::newRow("VP8 6144x6144 stated 64x64 by WebM")
            << QString() << QStringLiteral("vp8") << vp8 << 0;
        // A 64x64 key frame, then a buffer of a 64x64 inter frame and a 6144x6144 key frame.
        QTest::newRow("VP9 superframe hiding a 6144x6144 key frame")
            << QStringLiteral("vp9dec") << QStringLiteral("superframe") << vp9 << 1;
        // A 64x64 Theora stream whose identification header states a 16384x16384 frame: the
        // decoder made its reference pictures of it (220 MiB) before its output told the size.
        QTest::newRow("Theora stating a 16384x16384 frame, 64x64 by its container")
            << QString() << QStringLiteral("theora") << plovis::oversizedPictureText(QSize(16384, 16384)) << 0;
        // libaom and dav1d made pictures of the sequence header's size (about 450 MiB) before their
        // output told it.
        QTest::newRow("AV1 5120x5120 4:4:4 stated 64x64 by Matroska")
            << QString() << QStringLiteral("av1") << av1 << 0;
        // Two 64x64 frames, then an inter frame stating 6144x6144 of its own.
        QTest::newRow("VP9 of 64x64 turning 6144x6144 on an inter frame")
            << QStringLiteral("vp9dec") << QStringLiteral("inter") << vp9 << 2;
    }

    // A container or parser that states a small size passes it to the decoder's input; the frame
    // headers tell the truth, and the frame stating more than the bound allows is refused before
    // the decoder sees it.
    void framesLargerThanStatedNeverReachTheDecoder()
    {
        QFETCH(QString, decoder);
        QFETCH(QString, fixture);
        QFETCH(QString, refusal);
        QFETCH(int, decoded);
        const plovis::test::PreferredDecoder preferred(decoder);
        if (!decoder.isEmpty() && !preferred.found())
            QSKIP("This decoder is not installed.");
        if (g_get_num_processors() < 2)
            QSKIP("One core: the decoder runs one thread.");
        const QSize large(6144, 6144), small(64, 64);
        QString path = folder_.filePath(QStringLiteral("lying-%1").arg(++files_));
        QString why;
        if (fixture == QLatin1String("av1")) {
            const QSize side(5120, 5120);
            QVERIFY2(encodeBlackClip(path, side, 2, av1Encoder("Y444"), &why), qPrintable(why));
            QVERIFY(plovis::test::restateWebmPictureSize(path, side, small));
        } else if (fixture == QLatin1String("webm") || fixture == QLatin1String("vp8")) {
            const QString encoder = fixture == QLatin1String("webm")
                                        ? vp9Encoder("Y444")
                                        : QStringLiteral("video/x-raw,format=I420 ! vp8enc deadline=1 cpu-used=16 "
                                                         "target-bitrate=100000 ! webmmux");
            QVERIFY2(encodeBlackClip(path, large, 2, encoder, &why), qPrintable(why));
            QVERIFY(plovis::test::restateWebmPictureSize(path, large, small));
        } else if (fixture == QLatin1String("theora")) {
            path += QStringLiteral(".mkv");
            QVERIFY2(encodeBlackClip(path, small, 3, QStringLiteral("theoraenc ! matroskamux"), &why), qPrintable(why));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            const qsizetype ident = bytes.indexOf(QByteArray("\x80theora", 7));
            QVERIFY(ident >= 0 && ident + 20 <= bytes.size());
            // 1024 macroblocks a side, the picture as large.
            const QByteArray frame = QByteArray::fromHex("04000400") + QByteArray::fromHex("004000004000");
            bytes.replace(ident + 10, frame.size(), frame);
            QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
        } else {
            const QString frames = path + QStringLiteral(".frames");
            QVERIFY(QDir().mkpath(frames + QStringLiteral("/small")) && QDir().mkpath(frames + QStringLiteral("/large")));
            const QString encoder = QStringLiteral("video/x-raw,format=Y444 ! vp9enc deadline=1 cpu-used=8 "
                                                   "lag-in-frames=0 target-bitrate=100000");
            QVERIFY2(encodeFrames(frames + QStringLiteral("/small"), small, 3, encoder, &why), qPrintable(why));
            const QByteArray key = readFile(frames + QStringLiteral("/small/frame-000.vpx"));
            const QByteArray inter = readFile(frames + QStringLiteral("/small/frame-001.vpx"));
            QVERIFY(!key.isEmpty() && !inter.isEmpty());
            QList<QByteArray> stream;
            if (fixture == QLatin1String("superframe")) {
                QVERIFY2(encodeFrames(frames + QStringLiteral("/large"), large, 1, encoder, &why), qPrintable(why));
                const QByteArray largeKey = readFile(frames + QStringLiteral("/large/frame-000.vpx"));
                QVERIFY(!largeKey.isEmpty());
                stream = {key, vp9Superframe({inter, largeKey})};
            } else {
                stream = {key, inter, vp9InterFrameStating(large)};
            }
            path += QStringLiteral(".ivf");
            QFile file(path);
            const QByteArray bytes = ivfFile("VP90", small, stream);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        DecoderInput input;
        const Played run = playToEnd(path, true, &input);
        QVERIFY(run.started);
        QCOMPARE(run.error, refusal);
        QCOMPARE(input.buffers.load(), decoded);
    }

    void decoderThreadsFitTheBound_data()
    {
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<QString>("property"); // what sets its threads, 0 its own choice of one a core
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<int>("mostThreads");
        // 4096x4096 4:4:4 is 48 MiB a picture, 21 of them in the bound: libvpx's threads share
        // its ten, each frame thread of libavcodec's VP9 keeps about five more than its first
        // twelve. AV1 4:2:0 (24 MiB, 42 in the bound): dav1d's frame threads two each after 19.
        const QSize square(4096, 4096);
        QTest::newRow("vp9dec") << QStringLiteral("vp9dec") << QStringLiteral("threads") << square
                                << vp9Encoder("Y444") << 12;
        QTest::newRow("avdec_vp9") << QStringLiteral("avdec_vp9") << QStringLiteral("max-threads") << square
                                   << vp9Encoder("Y444") << 2;
        QTest::newRow("dav1ddec") << QStringLiteral("dav1ddec") << QStringLiteral("n-threads") << square
                                  << av1Encoder("I420") << 12;
    }

    // Each decoder's threads are set through the property it has, with the decks' decoder
    // selection asking for a thread a core.
    void decoderThreadsFitTheBound()
    {
        QFETCH(QString, decoder);
        QFETCH(QString, property);
        QFETCH(QSize, size);
        QFETCH(QString, encoder);
        QFETCH(int, mostThreads);
        const plovis::test::PreferredDecoder preferred(decoder);
        if (!preferred.found())
            QSKIP("This decoder is not installed.");
        const QString path = folder_.filePath(QStringLiteral("threads-%1.mkv").arg(++files_));
        QString why;
        QVERIFY2(encodeBlackClip(path, size, 4, encoder, &why), qPrintable(why));
        GstElement* playbin = gst_element_factory_make("playbin", nullptr);
        QVERIFY(playbin);
        std::pair<QByteArray, GstElement*> kept{decoder.toUtf8(), nullptr};
        g_signal_connect(playbin, "deep-element-added", G_CALLBACK(keepDecoder), &kept);
        GstElement* videoSink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(playbin, "uri", fileUri(path).constData(), "video-sink", videoSink, nullptr);
        attachElementSetup(playbin);
        plovis::guardPictureSizes(playbin);
        gst_element_set_state(playbin, GST_STATE_PAUSED);
        const GstStateChangeReturn reached = gst_element_get_state(playbin, nullptr, nullptr, 60 * GST_SECOND);
        const QString error = firstError(playbin);
        GValue value = G_VALUE_INIT;
        if (kept.second) {
            const GParamSpec* spec =
                g_object_class_find_property(G_OBJECT_GET_CLASS(kept.second), property.toUtf8().constData());
            if (spec) {
                g_value_init(&value, G_TYPE_INT64);
                GValue read = G_VALUE_INIT;
                g_value_init(&read, spec->value_type);
                g_object_get_property(G_OBJECT(kept.second), spec->name, &read);
                g_value_transform(&read, &value);
                g_value_unset(&read);
            }
        }
        gst_element_set_state(playbin, GST_STATE_NULL);
        g_signal_handlers_disconnect_by_data(playbin, &kept);
        if (kept.second)
            gst_object_unref(kept.second);
        gst_object_unref(playbin);
        QVERIFY2(reached == GST_STATE_CHANGE_SUCCESS, qPrintable(error));
        QVERIFY2(kept.second, "The decoder was not selected.");
        QVERIFY(G_VALUE_HOLDS_INT64(&value));
        const qint64 threads = g_value_get_int64(&value);
        const qint64 running = threads == 0 ? qint64(g_get_num_processors()) : threads;
        QVERIFY2(running <= mostThreads, qPrintable(QString::number(running)));
    }

    void hevcDecodedPictureBuffers_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("cut");      // bytes of the record kept, -1 all
        QTest::addColumn<int>("buffered"); // 0: none can be read
        // The encoder states a buffer of its reference pictures, the picture being decoded and
        // the pictures it reorders.
        QTest::newRow("1 reference") << QStringLiteral("ref=1:bframes=0") << -1 << 3;
        QTest::newRow("8 references") << QStringLiteral("ref=8:bframes=0") << -1 << 9;
        QTest::newRow("6 references, 4 B-frames") << QStringLiteral("ref=6:bframes=4") << -1 << 7;
        QTest::newRow("cut inside its parameter sets") << QStringLiteral("ref=8:bframes=0") << 40 << 0;
        QTest::newRow("cut inside its header") << QStringLiteral("ref=8:bframes=0") << 12 << 0;
    }

    // The buffer size an HEVC stream's decoder configuration states, from the record that x265
    // and the parser write into MP4 files.
    void hevcDecodedPictureBuffers()
    {
        QFETCH(QString, options);
        QFETCH(int, cut);
        QFETCH(int, buffered);
        const QByteArray record = hevcRecord(options);
        QVERIFY(!record.isEmpty());
        const std::optional<int> read = plovis::hevcDecodedPictureBuffer(cut < 0 ? record : record.left(cut));
        QCOMPARE(read.value_or(0), buffered);
    }

    // An 8192x8192 H.264 clip played in time into a sink behind a queue of two buffers, as the
    // decks play: the queue fills while the decoder runs ahead, and holds one such picture
    // (96 MiB) rather than two.
    void queuesHoldFewLargePictures()
    {
        const QString path = folder_.filePath(QStringLiteral("queued-%1.mp4").arg(++files_));
        QString why;
        QVERIFY2(plovis::test::runPipelineDescription(
                     QStringLiteral("videotestsrc pattern=black num-buffers=10 ! video/x-raw,width=8192,height=8192,"
                                    "framerate=5/1 ! videoconvert ! %1 ! mp4mux ! filesink location=\"%2\"")
                         .arg(plovis::test::h264EncoderDescription(10, QStringLiteral("I420"), QStringLiteral("bitrate=100")),
                              path),
                     {}, &why),
                 qPrintable(why));
        GstElement* playbin = gst_element_factory_make("playbin", nullptr);
        QVERIFY(playbin);
        GstElement* videoSink = gst_parse_bin_from_description(
            "queue name=held max-size-buffers=2 max-size-bytes=0 max-size-time=0 ! fakesink sync=true", TRUE, nullptr);
        QVERIFY(videoSink);
        GstElement* queue = gst_bin_get_by_name(GST_BIN(videoSink), "held");
        g_object_set(playbin, "uri", fileUri(path).constData(), "video-sink", videoSink, nullptr);
        attachElementSetup(playbin);
        plovis::guardPictureSizes(playbin);
        // The sink side is held, so the queue fills to its bound however slowly this machine
        // decodes: two pictures by its buffer count, one by its byte bound.
        GstPad* out = gst_element_get_static_pad(queue, "src");
        const gulong hold = gst_pad_add_probe(out, GstPadProbeType(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER), nullptr, nullptr, nullptr);
        gst_element_set_state(playbin, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(playbin);
        guint held = 0;
        GstMessage* failure = nullptr;
        QElapsedTimer steady;
        steady.start();
        for (int polls = 0; !failure && polls < 6000 && !(held > 0 && steady.elapsed() > 3000); ++polls) {
            failure = gst_bus_timed_pop_filtered(bus, 10 * GST_MSECOND, GST_MESSAGE_ERROR);
            guint level = 0;
            g_object_get(queue, "current-level-buffers", &level, nullptr);
            if (level != held)
                steady.restart();
            held = level;
        }
        if (failure)
            gst_message_unref(failure);
        gst_pad_remove_probe(out, hold);
        gst_object_unref(out);
        gst_object_unref(bus);
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(queue);
        gst_object_unref(playbin);
        QVERIFY(!failure);
        QCOMPARE(held, 1u);
    }

    // A size that neither the input caps nor a header tell: the decoder's output caps are
    // checked, and its picture never passes.
    void aSizeStatedOnlyInTheDecodersOutputIsRefused()
    {
        QVERIFY(registerSizedDecoder());
        GstElement* pipeline = gst_pipeline_new(nullptr);
        plovis::guardPictureSizes(pipeline);
        GstElement* source = gst_element_factory_make("appsrc", nullptr);
        GstElement* decoder = gst_element_factory_make("plovistestsizeddec", nullptr);
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        QVERIFY(source && decoder && sink);
        GstCaps* caps = gst_caps_new_empty_simple("application/x-orvane-sized");
        g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
        gst_caps_unref(caps);
        g_object_set(sink, "sync", FALSE, "enable-last-sample", TRUE, nullptr);
        gst_bin_add_many(GST_BIN(pipeline), source, decoder, sink, nullptr);
        QVERIFY(gst_element_link_many(source, decoder, sink, nullptr));
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstFlowReturn flow = GST_FLOW_OK;
        g_signal_emit_by_name(source, "push-buffer", gst_buffer_new_allocate(nullptr, 16, nullptr), &flow);
        g_signal_emit_by_name(source, "end-of-stream", &flow);
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* end = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        QString error;
        if (end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_ERROR) {
            GError* gerror = nullptr;
            gst_message_parse_error(end, &gerror, nullptr);
            error = QString::fromUtf8(gerror ? gerror->message : "");
            g_clear_error(&gerror);
        }
        if (end)
            gst_message_unref(end);
        gst_object_unref(bus);
        GstSample* last = nullptr;
        g_object_get(sink, "last-sample", &last, nullptr);
        const bool passed = last != nullptr;
        if (last)
            gst_sample_unref(last);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        QCOMPARE(error, plovis::oversizedPictureText(QSize(kStatedWidth, kStatedHeight)));
        QVERIFY(!passed);
    }

    void capsSizes()
    {
        GstCaps* sized = gst_caps_from_string("image/png, width=(int)20000, height=(int)30");
        GstCaps* unsized = gst_caps_from_string("image/jpeg");
        GstCaps* ranged = gst_caps_from_string("video/x-raw, width=(int)[1, 100], height=(int)[1, 100]");
        QCOMPARE(plovis::capsPictureSize(sized), std::optional<QSize>(QSize(20000, 30)));
        QCOMPARE(plovis::capsPictureSize(unsized), std::nullopt);
        QCOMPARE(plovis::capsPictureSize(ranged), std::nullopt);
        QCOMPARE(plovis::capsPictureSize(nullptr), std::nullopt);
        gst_caps_unref(sized);
        gst_caps_unref(unsized);
        gst_caps_unref(ranged);
    }
};

PLOVIS_TEST_GUILESS_MAIN(PictureSizeGuardTest)
#include "tst_picturesizeguard.moc"
