/*
 * Decodes the audio of a media file to mono float samples with GStreamer and reports the reduced
 * peaks in chunks. startWaveformExtraction runs extractWaveform on a detached thread; that builds
 * the pipeline, drains its appsink into a peak reducer and takes the pipeline down again. Decoder
 * pads are linked on GStreamer's streaming threads as they appear. A shared flag cancels the work
 * between pulls, and a run cancelled while pulling ends without a final report. The counters and
 * the list of retained pipelines are process-wide.
 */
#include "edit/audiowaveformextraction.h"

#include "edit/waveformpeakreducer.h"
#include "video/decoderselection.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Also bounds how long a cancel can go unnoticed while no samples arrive, since the flag is read
// after each pull.
constexpr GstClockTime kPullTimeout = 100 * GST_MSECOND;
constexpr auto kChunkInterval = std::chrono::milliseconds(300);
constexpr GstClockTime kNullWait = 2 * GST_SECOND;
// The sink does not follow the clock, so decoding runs at full speed; a full queue blocks the
// decoder until the puller catches up, which bounds memory.
constexpr guint kSinkQueueBuffers = 64;

std::atomic<int> startedCount{0};
std::atomic<int> runningCount{0};
std::atomic<bool> threadFault{false};

std::mutex retainedMutex;
// Never freed: a streaming thread may still run inside what it holds.
auto* retainedPipelines = new std::vector<GstElement*>;

// Shared with the decoder's streaming threads; lives as long as the "pad-added" handler.
struct DecoderPads
{
    GstElement* pipeline = nullptr;  // borrowed: the handler dies with the pipeline
    GstElement* convert = nullptr;   // borrowed, inside the pipeline
    std::mutex mutex;
    bool audioLinked = false;        // under mutex
};

bool isRegularFile(const QString& path)
{
    // The error_code overload makes a missing or unreadable path give false instead of throwing on
    // the worker thread.
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path.toStdU16String()), error);
}

QString mediaTypeOf(GstPad* pad)
{
    // A pad has no current caps before negotiation; the query then tells what it could carry. Both
    // calls return a reference that must be dropped below.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    QString type;
    if (caps && !gst_caps_is_empty(caps))
        type = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
    if (caps)
        gst_caps_unref(caps);
    return type;
}

int selectAudioDecodersOnly(GstElement*, GstPad*, GstCaps*, GstElementFactory* factory, gpointer)
{
    const char* klassText = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    const QByteArray klass(klassText ? klassText : "");
    const bool picture = klass.contains("Video") || klass.contains("Image");
    // A class such as Codec/Decoder/Video is exposed undecoded and its pad ends in a fakesink, so
    // no time goes into pictures. Codec/Decoder/Audio, and elements that are not decoders, such as
    // demuxers and parsers, are tried as usual.
    return int(klass.contains("Decoder") && picture ? AutoplugSelectResult::Expose : AutoplugSelectResult::Try);
}

// Pads nobody decodes still need a sink, or the decoder would stop on not-linked.
void linkToFakeSink(GstElement* pipeline, GstPad* pad)
{
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!sink)
        return;
    // Without sync, buffers are discarded at once; without async, a sink added in mid-start does
    // not make the pipeline wait for its preroll.
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(pipeline), sink);
    GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
    // A new element starts in NULL and would refuse data until it is brought to the pipeline's
    // state.
    gst_element_sync_state_with_parent(sink);
}

void onPadAdded(GstElement*, GstPad* pad, gpointer data)
{
    auto* pads = static_cast<DecoderPads*>(data);
    if (mediaTypeOf(pad).startsWith(QLatin1String("audio/x-raw"))) {
        // Pads may arrive on several threads, so test and link happen under one lock. The first
        // raw audio pad that links wins and further tracks go to a fakesink; after a failed link
        // the next audio pad may still try.
        std::lock_guard lock(pads->mutex);
        if (!pads->audioLinked) {
            GstPad* sinkPad = gst_element_get_static_pad(pads->convert, "sink");
            pads->audioLinked = gst_pad_link(pad, sinkPad) == GST_PAD_LINK_OK;
            gst_object_unref(sinkPad);
            if (pads->audioLinked)
                return;
        }
    }
    linkToFakeSink(pads->pipeline, pad);
}

void releaseElements(std::initializer_list<GstElement*> elements)
{
    for (GstElement* element : elements) {
        // New elements carry a floating reference; ref_sink turns it into an owned one, which the
        // unref then releases.
        if (element)
            gst_object_unref(gst_object_ref_sink(element));
    }
}

// Releases the pipeline only once NULL is confirmed; otherwise keeps it for good, unused.
void releasePipeline(GstElement* pipeline)
{
    if (gst_element_set_state(pipeline, GST_STATE_NULL) != GST_STATE_CHANGE_FAILURE) {
        GstState state = GST_STATE_VOID_PENDING;
        // The change to NULL may still be pending, so this waits up to 2 s. Only a confirmed NULL
        // lets the pipeline be freed, because its threads could otherwise still be using it.
        if (gst_element_get_state(pipeline, &state, nullptr, kNullWait) == GST_STATE_CHANGE_SUCCESS
            && state == GST_STATE_NULL) {
            gst_object_unref(pipeline);
            return;
        }
    }
    qWarning("Waveform pipeline did not reach NULL; keeping it unreleased");
    std::lock_guard lock(retainedMutex);
    retainedPipelines->push_back(pipeline);
}

// Pulls until the stream ends or the flag is set, reporting pending peaks every > 300 ms.
void pullPeaks(GstAppSink* sink, GstBus* bus, const WaveformCancelFlag& cancel,
               const WaveformResultCallback& report, WaveformPeakReducer& reducer,
               std::chrono::steady_clock::time_point lastChunk)
{
    for (;;) {
        // An error ends the pull just as the end of the stream does, so the peaks gathered up to
        // then still go out in the final report.
        if (GstMessage* message = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
            gst_message_unref(message);
            return;
        }
        // A null sample means either that 100 ms passed or that the stream ended; the is_eos test
        // below tells them apart, and a timeout goes on to the cancel check.
        if (GstSample* sample = gst_app_sink_try_pull_sample(sink, kPullTimeout)) {
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            GstMapInfo map;
            if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                // The sink's caps fix the format to one channel of 32-bit floats, so a buffer of
                // 4096 bytes holds 1024 samples.
                reducer.addSamples(reinterpret_cast<const float*>(map.data), qsizetype(map.size / sizeof(float)));
                gst_buffer_unmap(buffer, &map);
            }
            gst_sample_unref(sample);
            const auto now = std::chrono::steady_clock::now();
            // While nothing is pending lastChunk stays put, so the first peaks after a longer gap
            // are reported at once.
            if (reducer.hasPending() && now - lastChunk > kChunkInterval && !cancel->load()) {
                report(reducer.takePending(), false);
                lastChunk = now;
            }
        } else if (gst_app_sink_is_eos(sink)) {
            return;
        }
        if (cancel->load())
            return;
    }
}

} // namespace

void extractWaveform(const QString& path, const WaveformCancelFlag& cancel, const WaveformResultCallback& report)
{
    if (cancel->load())
        return;
    // Failures from here on answer with an empty final report, so the caller learns that the run
    // is over.
    if (!isRegularFile(path))
        return report({}, true);
    gchar* uri = gst_filename_to_uri(path.toUtf8().constData(), nullptr);
    if (!uri)
        return report({}, true);

    GstElement* pipeline = gst_pipeline_new("orvane-waveform");
    GstElement* decoder = gst_element_factory_make("uridecodebin", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!pipeline || !decoder || !convert || !resample || !sink) {
        g_free(uri);
        releaseElements({decoder, convert, resample, sink, pipeline});
        return report({}, true);
    }
    g_object_set(decoder, "uri", uri, nullptr);
    g_free(uri);
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "channels", G_TYPE_INT, 1,
                                        "rate", G_TYPE_INT, kWaveformSampleRate, nullptr);
    g_object_set(sink, "caps", caps, "sync", FALSE, "max-buffers", kSinkQueueBuffers, nullptr);
    gst_caps_unref(caps);
    // From here the pipeline owns the four elements, and releasing it releases them too; the error
    // path below must not unref them separately.
    gst_bin_add_many(GST_BIN(pipeline), decoder, convert, resample, sink, nullptr);
    // The decoder is not linked here: uridecodebin has no source pads until it has examined the
    // stream, and onPadAdded makes that link.
    if (!gst_element_link_many(convert, resample, sink, nullptr)) {
        gst_object_unref(pipeline);
        return report({}, true);
    }

    auto* pads = new DecoderPads;
    pads->pipeline = pipeline;
    pads->convert = convert;
    // Both handlers must be connected before the pipeline starts, or pads could appear with nobody
    // to link them.
    g_signal_connect(decoder, "autoplug-select", G_CALLBACK(selectAudioDecodersOnly), nullptr);
    g_signal_connect_data(decoder, "pad-added", G_CALLBACK(onPadAdded), pads,
                          [](gpointer data, GClosure*) { delete static_cast<DecoderPads*>(data); }, GConnectFlags(0));

    WaveformPeakReducer reducer;
    const auto start = std::chrono::steady_clock::now();
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE && !cancel->load())
        pullPeaks(GST_APP_SINK(sink), bus, cancel, report, reducer, start);
    reducer.finish();
    gst_object_unref(bus);
    // The pipeline is released, or put on the retained list, before the final report, so a caller
    // that sees the last chunk finds it already dealt with.
    releasePipeline(pipeline);
    if (!cancel->load())
        report(reducer.takePending(), true);
}

bool startWaveformExtraction(const QString& path, const WaveformCancelFlag& cancel, WaveformResultCallback report)
{
    if (threadFault.load())
        return false;
    // Counted before the thread exists, so its own decrement cannot come first and the count does
    // not read 0 for a run about to begin.
    runningCount.fetch_add(1);
    try {
        std::thread(
            [](QString file, WaveformCancelFlag flag, WaveformResultCallback callback) {
                extractWaveform(file, flag, callback);
                // Whatever the callback holds goes before the count says this thread is done.
                callback = nullptr;
                flag.reset();
                runningCount.fetch_sub(1);
            },
            path, cancel, std::move(report))
            .detach();
    } catch (const std::system_error&) {
        // No thread was created, so the count is taken back; the caller gets false and the
        // callback is not called.
        runningCount.fetch_sub(1);
        return false;
    }
    // Counts successful starts only. A short run may already have finished when this number goes
    // up.
    startedCount.fetch_add(1);
    return true;
}

int startedWaveformExtractionCount()
{
    return startedCount.load();
}

int runningWaveformExtractionCount()
{
    return runningCount.load();
}

int retainedWaveformPipelineCount()
{
    std::lock_guard lock(retainedMutex);
    return int(retainedPipelines->size());
}

void setWaveformThreadFaultForTesting(bool fail)
{
    threadFault.store(fail);
}
