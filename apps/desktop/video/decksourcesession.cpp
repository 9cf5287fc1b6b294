/*
 * Runs one deck's playbin graph: builds its audio and video bins, prepares a file, plays and seeks
 * it, and shuts it down. A cue only records a request; later status polls launch the preparation
 * and move the deck to Ready or Error, and playback calls work once the preparation is cleared. A
 * graph that was given a file is not used for the next one: a fresh session is built, the elements
 * are swapped, and the old graph stops in the background. Bus threads reach the session only
 * through the shared BusCallbacks, whose mutex guards the handler.
 */
#include "video/decksourcesession.h"

#include "app/clocktime.h"
#include "gst/audio/audio_channel_map.h"
#include "gst/audio/program_audio_bridge.h"
#include "gst/video/video_elements.h"
#include "media/picturesizeguard.h"
#include "video/deckqosthrottle.h"
#include "video/decoderselection.h"
#include "video/framememory.h"
#include "video/programgpuoutput.h"

#include <QDebug>

#include <gst/app/gstappsink.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace {

// Formats the deck's video input accepts before the upload converts them (no hardware-memory
// caps on Linux: frames arrive in system memory).
constexpr const char* kVideoInputCaps =
    "video/x-raw, format=(string){ NV12, I420, YV12, NV21, Y42B, Y41B, Y444, I420_10LE, I422_10LE, Y444_10LE, "
    "I420_12LE, I422_12LE, Y444_12LE, A420, A420_10LE, A422_10LE, A444_10LE, AYUV, YUY2, UYVY, YVYU, GRAY8, "
    "GRAY16_LE, RGBA, BGRA, ARGB, ABGR, RGBx, BGRx, xRGB, xBGR, RGB, BGR, GBR, GBR_10LE, GBR_12LE, GBRA, GBRA_10LE, "
    "GBRA_12LE }";

// playbin's GST_PLAY_FLAG_NATIVE_VIDEO.
constexpr guint kPlaybinNativeVideoFlag = 0x40;

// The deck keeps the clock when decoding falls behind: the app sink drops frames more than this
// past their display interval and sends QoS upstream, so the upload and the decoder skip late
// frames instead of slowing the picture (and the end of the clip) down while the sound keeps
// real time. The compositor samples at 60 Hz: a frame that late has missed its tick anyway.
constexpr qint64 kMaxVideoLatenessNs = 5000000;

// Takes the pointer by reference and nulls it, so a second call, or a call on a member that was
// never set, does nothing.
template<typename T>
void unrefObject(T*& object)
{
    if (object)
        gst_object_unref(object);
    object = nullptr;
}

// Returns a new reference that the caller must drop, or null when the bin is null, is not a bin or
// has no such child. The search goes down into nested bins.
GstElement* childOf(GstElement* bin, const QString& name)
{
    return bin && GST_IS_BIN(bin) ? gst_bin_get_by_name(GST_BIN(bin), name.toUtf8().constData()) : nullptr;
}

// The sound's last block at the bridge sink: when it ends in stream time (ms, -1 none) and about
// when it has played (steady µs). Kept on the element itself so it travels with the graph. (The
// sink's own end of stream is no help: playbin holds it back until the picture ends too.)
struct AudioProgress
{
    std::atomic<std::int64_t> endMs{-1};
    std::atomic<std::int64_t> playedUs{0};
};

GQuark audioProgressQuark()
{
    static const GQuark quark = g_quark_from_static_string("orvane-deck-audio-progress");
    return quark;
}

// The steady clock does not jump when the wall clock is set, so the times kept in playedUs stay
// comparable with later readings.
std::int64_t steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs in the thread that pushes into the bridge sink, while audioPlayedTo reads the two atomics
// from outside it. A flush, a new stream or a new segment puts endMs back to -1, because the old
// end no longer describes the sound that follows.
GstPadProbeReturn noteAudioProgress(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    auto* progress = static_cast<AudioProgress*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        const GstEventType type = GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info));
        if (type == GST_EVENT_FLUSH_STOP || type == GST_EVENT_STREAM_START || type == GST_EVENT_SEGMENT)
            progress->endMs.store(-1);
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer) || !GST_BUFFER_DURATION_IS_VALID(buffer))
        return GST_PAD_PROBE_OK;
    GstClockTime end = GST_BUFFER_PTS(buffer) + GST_BUFFER_DURATION(buffer);
    // Buffer times belong to the segment, while stream time is the place in the clip. In a plain
    // segment from 0, a block at 2.000 s lasting 20 ms ends at 2020 ms. An end outside the segment
    // converts to GST_CLOCK_TIME_NONE and is skipped below.
    if (GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0)) {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        end = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, end);
        gst_event_unref(event);
    }
    if (!GST_CLOCK_TIME_IS_VALID(end))
        return GST_PAD_PROBE_OK;
    // The clocked sink takes a block about when the one before it has played.
    progress->playedUs.store(steadyMicroseconds() + std::int64_t(GST_BUFFER_DURATION(buffer) / 1000));
    // Stored after playedUs, while audioPlayedTo loads the end first and the time second. A reader
    // that sees a new end therefore cannot pair it with an older time.
    progress->endMs.store(std::int64_t(end / GST_MSECOND));
    return GST_PAD_PROBE_OK;
}

// g_object_get hands out a new reference for an object property, so the caller must unref the
// result. It is null without a playbin or when the property is not set.
GstElement* sinkBin(GstElement* playbin, const char* property)
{
    GstElement* bin = nullptr;
    if (playbin)
        g_object_get(playbin, property, &bin, nullptr);
    return bin;
}

// A bin from a description of constants; a parse error is logged after the prefix.
GstElement* parseBin(const QString& description, bool ghostUnlinkedPads, const char* failurePrefix)
{
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.toUtf8().constData(), ghostUnlinkedPads, &error);
    if (!error)
        return bin;
    qWarning().noquote() << failurePrefix << QString::fromUtf8(error->message);
    g_clear_error(&error);
    // The parser can return a partly built bin together with an error. Such a bin is refused, and
    // its floating reference is sunk first so that the unref destroys it.
    if (bin)
        gst_object_unref(gst_object_ref_sink(bin));
    return nullptr;
}

} // namespace

// Element names start with this prefix, and the childOf lookups rebuild them from it, so a suffix
// changed in a bin description must change in its lookups too. Any index but 1 gives deck-a; build
// accepts only 0 and 1.
QString DeckSourceSession::deckName(int deckIndex)
{
    return deckIndex == 1 ? QStringLiteral("deck-b") : QStringLiteral("deck-a");
}

// Cuts the bus handler first, so that a late message cannot reach a context that is going away.
// Elements are released only if the shutdown was confirmed; otherwise the members are nulled
// without an unref and the graph stays allocated.
DeckSourceSession::~DeckSourceSession()
{
    if (pipeline_)
        detachBus();
    if (stopConfirmed_) {
        releaseElements();
    } else if (pipeline_) {
        qWarning().noquote() << "Retaining deck resources without confirmed shutdown" << deckIndex_;
        // The references stay: a streaming thread may still be inside the graph.
        pipeline_ = inputLevel_ = itemVolume_ = appSink_ = nullptr;
        bus_ = nullptr;
    }
}

// ---------------------------------------------------------------- the graph

bool DeckSourceSession::build(int deckIndex, int width, int height, DeckBusHandler handler, gpointer context)
{
    // A session builds one graph: with pipeline_ set, another call returns false and changes
    // nothing. The custom elements must be registered before the bin descriptions below can name
    // them.
    if (pipeline_ || (deckIndex != 0 && deckIndex != 1) || !registerAudioBridgeElements()
        || !registerChannelMapElement() || !registerVideoElements())
        return false;
    keepFrameMemoryReturnable();
    deckIndex_ = deckIndex;
    outputWidth_ = width;
    outputHeight_ = height;
    busHandler_ = handler;
    busContext_ = context;
    // Only the presence matters, so the reference is dropped at once. The audio bin's description
    // names scaletempo, and its parse would fail without it.
    if (GstElementFactory* factory = gst_element_factory_find("scaletempo")) {
        gst_object_unref(factory);
    } else {
        qWarning().noquote() << "Required playback-rate audio element scaletempo is unavailable";
        return false;
    }
    const QString name = deckName(deckIndex);
    pipeline_ = gst_element_factory_make("playbin", (name + QStringLiteral("-player")).toUtf8().constData());
    if (!pipeline_)
        return false;
    // The factory returns a floating reference. Sinking it makes the session an owner, and
    // releaseElements or the failure path below drops that reference.
    gst_object_ref_sink(pipeline_);
    attachElementSetup(pipeline_);
    plovis::guardPictureSizes(pipeline_);
    // The delay can be set before there is a graph: replaceFilePipeline copies it into the fresh
    // session ahead of build, and it takes effect here.
    g_object_set(pipeline_, "av-offset", gint64(pictureDelayNs_), nullptr);
    GstElement* video = buildVideoSink();
    GstElement* audio = buildAudioSink();
    if (audio) {
        inputLevel_ = childOf(audio, name + QStringLiteral("-input-audio-level"));
        itemVolume_ = childOf(audio, name + QStringLiteral("-item-audio-volume"));
    }
    // Both bins are still floating because playbin has not received them, so they are sunk and
    // then dropped. buildVideoSink may already have set appSink_, which has to go as well when
    // only the audio side failed. With pipeline_ null again, build can be called once more.
    if (!video || !audio || !inputLevel_ || !itemVolume_) {
        unrefObject(inputLevel_);
        unrefObject(itemVolume_);
        unrefObject(appSink_);
        if (video)
            gst_object_unref(gst_object_ref_sink(video));
        if (audio)
            gst_object_unref(gst_object_ref_sink(audio));
        unrefObject(pipeline_);
        return false;
    }
    // Native video: playbin's own converter would scale every picture to the app sink's size
    // (letterboxed, square pixels) before the bin, leaving Fill nothing to crop and Stretch
    // nothing to stretch.
    guint flags = 0;
    // The flags are read first and one bit is added, so those playbin sets by default stay on.
    // Setting the two properties hands the floating bins to playbin; the session keeps only its
    // references to elements inside them.
    g_object_get(pipeline_, "flags", &flags, nullptr);
    g_object_set(pipeline_, "flags", flags | kPlaybinNativeVideoFlag, "video-sink", video, "audio-sink", audio,
                 nullptr);
    bus_ = gst_element_get_bus(pipeline_);
    busCallbacks_ = std::make_shared<BusCallbacks>();
    busCallbacks_->handler = handler;
    busCallbacks_->context = context;
    // The bus gets its own heap copy of the shared_ptr, deleted by the destroy function when the
    // handler is replaced or the bus goes. The callbacks thus stay valid for a posting thread even
    // if the session has dropped its own pointer.
    gst_bus_set_sync_handler(bus_, &DeckSourceSession::busSync, new std::shared_ptr<BusCallbacks>(busCallbacks_),
                             [](gpointer data) { delete static_cast<std::shared_ptr<BusCallbacks>*>(data); });
    return bus_ != nullptr;
}

// The order of the chain matters. scaletempo keeps the pitch when a seek sets a rate other than 1,
// and the level element sits before the item volume, so its readings do not follow setItemVolume.
// The interval of 5000000 ns gives a reading every 5 ms of sound.
GstElement* DeckSourceSession::buildAudioSink()
{
    const QString name = deckName(deckIndex_);
    const QString description =
        QStringLiteral("audioconvert ! audioresample ! audio/x-raw,format=F32LE,rate=48000,layout=interleaved ! "
                       "plovischannelmap name=%1-channel-trim pad-mode=true out-channels=16 ! "
                       "scaletempo name=%1-playback-tempo ! level name=%1-input-audio-level post-messages=true "
                       "interval=5000000 ! volume name=%1-item-audio-volume ! plovisaudiosink name=%1-audio-output "
                       "channel=%1-audio sync=true qos=false")
            .arg(name);
    GstElement* bin = parseBin(description, true, "Failed to create deck audio output:");
    // childOf accepts the null bin of a failed parse, so this block is then skipped and null goes
    // back to build.
    if (GstElement* bridge = childOf(bin, name + QStringLiteral("-audio-output"))) {
        auto* progress = new AudioProgress;
        // The element owns the record and deletes it when it is finalized. The probe borrows the
        // bare pointer and is given no destroy function, so the record is not freed twice.
        g_object_set_qdata_full(G_OBJECT(bridge), audioProgressQuark(), progress,
                                [](gpointer data) { delete static_cast<AudioProgress*>(data); });
        if (GstPad* pad = gst_element_get_static_pad(bridge, "sink")) {
            gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                              noteAudioProgress, progress, nullptr);
            gst_object_unref(pad);
        }
        gst_object_unref(bridge);
    }
    return bin;
}

// Frames pass a short queue, format conversion, the crop, the upload that scales to the output
// size, and the app sink. The crop has to come before the scaling, since it cuts the source to the
// output's shape. Both the queue and the sink hold two buffers, and a full sink drops its oldest
// frame instead of blocking the graph.
GstElement* DeckSourceSession::buildVideoSink()
{
    for (const char* required : {"plovisupload", "aspectratiocrop", "videoconvert", "appsink"}) {
        GstElementFactory* factory = gst_element_factory_find(required);
        if (!factory) {
            qWarning().noquote() << "Required D3D11 appsink elements are unavailable";
            return nullptr;
        }
        gst_object_unref(factory);
    }
    const QString name = deckName(deckIndex_);
    const QString queueName = name + QStringLiteral("-video-input");
    const QString sinkName = name + QStringLiteral("-video-appsink");
    // Constants and formatted numbers only; the upload scales with transparent borders.
    const QString description =
        QStringLiteral("queue name=%1 max-size-buffers=2 max-size-bytes=0 max-size-time=0 ! videoconvert ! "
                       "capsfilter caps=\"")
            .arg(queueName)
        + QString::fromLatin1(kVideoInputCaps)
        + QStringLiteral("\" ! aspectratiocrop name=%1-aspect-crop aspect-ratio=0/1 ! plovisupload name=%1-scale-convert "
                         "add-borders=true ! video/x-raw,format=BGRA,width=%2,height=%3,pixel-aspect-ratio=1/1 ! "
                         "appsink name=%4 max-buffers=2 drop=true wait-on-eos=false sync=true qos=true "
                         "max-lateness=%5 enable-last-sample=false")
              .arg(name)
              .arg(outputWidth_)
              .arg(outputHeight_)
              .arg(sinkName)
              .arg(kMaxVideoLatenessNs);
    // Automatic ghost pads are off here because the queue's input pad is exposed by hand below, as
    // "sink".
    GstElement* bin = parseBin(description, false, "Failed to create deck D3D11 appsink output:");
    if (!bin)
        return nullptr;
    GstElement* queue = childOf(bin, queueName);
    GstElement* sink = childOf(bin, sinkName);
    GstPad* target = queue ? gst_element_get_static_pad(queue, "sink") : nullptr;
    // The conditions stop at the first failure, so the throttle is installed only on a real app
    // sink and the ghost pad is made only from an existing target. The bin takes over the new
    // ghost pad; target itself is dropped on both paths.
    const bool ok = sink && GST_IS_APP_SINK(sink) && target && DeckQosThrottle::install(sink)
        && gst_element_add_pad(bin, gst_ghost_pad_new("sink", target));
    if (target)
        gst_object_unref(target);
    unrefObject(queue);
    if (!ok) {
        unrefObject(sink);
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    // The reference from childOf moves into the member here and is dropped by releaseElements.
    appSink_ = sink;
    return bin;
}

// Through playbin's "av-offset": its sink chains take their "ts-offset" from it whenever they
// are set up, so a value set on the app sink itself would be reset at the next preparation.
void DeckSourceSession::setPictureDelayNs(std::int64_t delayNs)
{
    // A negative delay becomes 0 and one above the maximum is cut to it. The value is stored even
    // without a pipeline.
    pictureDelayNs_ = std::clamp<std::int64_t>(delayNs, 0, kMaxPictureDelayNs);
    if (pipeline_)
        g_object_set(pipeline_, "av-offset", gint64(pictureDelayNs_), nullptr);
}

// Runs in whichever thread posts the message. The two atomics are updated before the lock and
// without regard to the handler, so they are recorded even once the handler has been cleared. The
// lock is held through the handler's call, so detachBus waits for a call in progress. Without a
// handler the message goes on to the bus queue.
GstBusSyncReply DeckSourceSession::busSync(GstBus* bus, GstMessage* message, gpointer data)
{
    const auto& callbacks = *static_cast<std::shared_ptr<BusCallbacks>*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && isInsideHardwareDecoder(GST_MESSAGE_SRC(message)))
        callbacks->hardwareDecodeFailed.store(true);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DURATION_CHANGED)
        callbacks->durationChanges.fetch_add(1);
    std::lock_guard lock(callbacks->mutex);
    return callbacks->handler ? callbacks->handler(bus, message, callbacks->context) : GST_BUS_PASS;
}

void DeckSourceSession::detachBus()
{
    // The handler is cleared under the lock before the sync handler is taken off the bus. A thread
    // that has already entered busSync then finds no handler and just passes its message on.
    if (busCallbacks_) {
        std::lock_guard lock(busCallbacks_->mutex);
        busCallbacks_->handler = nullptr;
        busCallbacks_->context = nullptr;
    }
    if (bus_)
        gst_bus_set_sync_handler(bus_, nullptr, nullptr, nullptr);
}

// The flag stays set for the life of the graph. replaceFilePipeline brings in new BusCallbacks, so
// the next graph has a flag of its own.
bool DeckSourceSession::hardwareDecodeFailed() const
{
    return busCallbacks_ && busCallbacks_->hardwareDecodeFailed.load();
}

// ---------------------------------------------------------------- cue and preparation

DeckCueStatus DeckSourceSession::cue(const DeckCueRequest& request)
{
    if (!pipeline_)
        return {DeckPreparationState::Error, QStringLiteral("No standby player is available.")};
    // A new cue gives hardware decoding another chance, even if the last file ended up in
    // software, and forgets a playback position that was waiting for a retry.
    softwareOnly_ = false;
    resumeAfterRetry_.reset();
    // The graph is about to be used, so an earlier confirmed stop no longer covers it. If this
    // stayed true, the destructor would release the elements of a graph that may be running.
    stopConfirmed_ = false;
    // Only source kind 0 is taken. For other kinds beginPreparation is not called, so the graph
    // stays as it was while the state becomes Error.
    if (request.sourceKind != 0
        || !beginPreparation(request.filePath, request.inMs, request.outMs, request.rate, request.aspectMode))
        preparationState_ = DeckPreparationState::Error;
    return {preparationState_, message_};
}

bool DeckSourceSession::beginPreparation(const QString& path, std::int64_t inMs, std::int64_t outMs, double rate,
                                         PlaylistAspectMode aspectMode)
{
    // A negative outMs means no out point; otherwise the in point must lie before it. In 5000 with
    // out 5000 is refused, in 5000 with out -1 is accepted. This comes before reset, so a bad
    // request does not cost the current graph.
    if (path.isEmpty() || inMs < 0 || !std::isfinite(rate) || rate <= 0 || (outMs >= 0 && inMs >= outMs))
        return false;
    // reset may put a new graph in place, so the bus, the volume element and the output frame
    // handled below must be looked at only after it.
    if (!reset()) {
        preparationState_ = DeckPreparationState::Error;
        message_ = QStringLiteral("Could not stop the previous input on the standby player.");
        return false;
    }
    inputType_ = DeckInputType::File;
    // Messages still queued from earlier use of this bus would otherwise be read as news about the
    // new file.
    while (GstMessage* stale = bus_ ? gst_bus_pop(bus_) : nullptr)
        gst_message_unref(stale);
    clearFrame();
    if (itemVolume_)
        g_object_set(itemVolume_, "volume", 1.0, nullptr);
    rate_ = rate;
    aspectMode_ = aspectMode;
    inMs_ = inMs;
    outMs_ = outMs;
    hasVideo_ = hasAudio_ = false;
    // This copy outlives the launch, so retryInSoftware can open the same file again;
    // pendingRequest_ is used up when the preparation starts.
    currentRequest_ = CurrentRequest{path, inMs, outMs, rate, aspectMode};
    preparationState_ = DeckPreparationState::Loading;
    repositioning_ = false;
    message_.clear();
    // Counted from the cue, not from the launch, so time spent before the first poll is part of
    // the allowance.
    deadline_ = QDeadlineTimer(kPreparationTimeoutMs, Qt::CoarseTimer);
    offline_ = false;
    pendingRequest_ = AsyncFilePreparation::Request{path, inMs, outMs, rate, false};
    return true;
}

// Fill crops to the output's ratio before scaling: for a 1920x1080 output, a 1440x1080 picture
// with square pixels is cut to 1440x810 and then fills the frame. The value 0/1 turns cropping
// off; the upload then adds borders, except for Stretch, where the picture is pulled to the full
// size.
void DeckSourceSession::applyAspectCrop()
{
    GstElement* video = sinkBin(pipeline_, "video-sink");
    const QString name = deckName(deckIndex_);
    if (GstElement* crop = childOf(video, name + QStringLiteral("-aspect-crop"))) {
        const bool fill = aspectMode_ == PlaylistAspectMode::Fill;
        // The property is a fraction, so it is set from text. The UTF-8 temporary lives until this
        // call ends; its pointer must not be kept in a variable beforehand.
        gst_util_set_object_arg(G_OBJECT(crop), "aspect-ratio",
                                fill ? QStringLiteral("%1/%2").arg(outputWidth_).arg(outputHeight_).toUtf8().constData()
                                     : "0/1");
        gst_object_unref(crop);
    }
    if (GstElement* scale = childOf(video, name + QStringLiteral("-scale-convert"))) {
        g_object_set(scale, "add-borders", aspectMode_ != PlaylistAspectMode::Stretch, nullptr);
        gst_object_unref(scale);
    }
    if (video)
        gst_object_unref(video);
}

DeckCueStatus DeckSourceSession::pollStatus()
{
    pollPreparation();
    return {preparationState_, message_};
}

void DeckSourceSession::pollPreparation()
{
    // Only Loading has work to do, so polling a deck that is Empty, Ready or in Error changes
    // nothing.
    if (preparationState_ != DeckPreparationState::Loading)
        return;
    // The cue's deadline comes before the other checks, even if the preparation is done and only
    // the first frame is missing. Offline is reported only when a finished preparation said so and
    // the player had responded; otherwise the message does not blame the file. A preparation still
    // held is kept, so isFree stays false.
    if (inputType_ == DeckInputType::File && deadline_.hasExpired()) {
        repositioning_ = false;
        offline_ = preparation_ && preparation_->finished() && !preparation_->playerUnresponsive()
            && preparation_->code() == AsyncFilePreparation::Offline;
        preparationState_ = DeckPreparationState::Error;
        message_ = offline_ ? QStringLiteral("Media offline: the file is missing or did not respond in time.")
                            : QStringLiteral("The player did not respond in time (the file itself may be fine).");
        return;
    }
    if (deckIndex_ < 0) {
        preparationState_ = DeckPreparationState::Error;
        message_ = QStringLiteral("No standby player is available.");
        return;
    }
    // A reposition uses the graph already prepared. It is done once the state change has settled,
    // asked with a zero timeout so the poll does not block, and a frame is there if the file has
    // video. That is why repositionMs clears the old frame before it seeks.
    if (repositioning_) {
        GstState state = GST_STATE_VOID_PENDING;
        if (gst_element_get_state(pipeline_, &state, nullptr, 0) == GST_STATE_CHANGE_SUCCESS
            && (!hasVideo_ || (gpuOutput_ && gpuOutput_->hasDeckFrame(deckIndex_)))) {
            repositioning_ = false;
            preparationState_ = DeckPreparationState::Ready;
        }
        return;
    }
    if (inputType_ == DeckInputType::File && pendingRequest_) {
        applyAspectCrop();
        markSoftwareDecodingOnly(pipeline_, softwareOnly_);
        // The preparation gets what is left of the cue's deadline, not a new full allowance. With
        // 3 s already gone it has 3 s less.
        const auto remaining = std::max<qint64>(0, deadline_.remainingTime());
        auto prepared = std::make_shared<PreparedDuration>();
        // The lambda captures a copy of the request and two shared pointers, not the session. It
        // stays valid if the session swaps its graph and callbacks while the preparation is still
        // running.
        preparation_ = AsyncFilePreparation::launch(
            pipeline_,
            [request = *pendingRequest_, callbacks = busCallbacks_, prepared](GstElement* element,
                                                                               AsyncFilePreparation& preparation) {
                AsyncFilePreparation::Result result = AsyncFilePreparation::prepareFile(element, request, preparation);
                gint64 duration = 0;
                if (result.code == AsyncFilePreparation::Ready && callbacks && !preparation.stopRequested()) {
                    // The change count is read before the query. If a change is posted during the
                    // query, the stored count falls behind the counter and durationMs asks again
                    // instead of trusting the older answer.
                    prepared->atChanges = callbacks->durationChanges.load();
                    if (gst_element_query_duration(element, GST_FORMAT_TIME, &duration) && duration >= 0)
                        prepared->ns = duration;
                }
                return result;
            },
            int(std::min<qint64>(remaining, INT32_MAX)));
        preparedDuration_ = std::move(prepared);
        pendingRequest_.reset();
    }
    if (!preparation_)
        return;
    if (preparation_->cancelled()) {
        failPreparation(3, false);
        return;
    }
    // 0 stands for still running and ends this poll. A finished preparation gives its own code
    // unless it timed out, and one that has overrun its deadline without finishing gets the same
    // outcome as a timeout.
    int outcome = 0;
    if (preparation_->finished())
        outcome = preparation_->timedOut() ? 2 : preparation_->code();
    else if (preparation_->deadline().hasExpired())
        outcome = 2;
    if (outcome == 0)
        return;
    if (outcome == AsyncFilePreparation::Ready) {
        hasVideo_ = preparation_->hasVideo();
        hasAudio_ = preparation_->hasAudio();
        // With video, a prepared graph is not enough: the deck waits until the output holds a
        // frame. preparation_ is kept meanwhile, so the next poll comes back here and playback
        // calls are still refused.
        if (hasVideo_ && !(gpuOutput_ && gpuOutput_->hasDeckFrame(deckIndex_))) {
            if (deadline_.hasExpired()) {
                preparationState_ = DeckPreparationState::Error;
                message_ = QStringLiteral("No video frame arrived before the preparation deadline.");
            }
            return;
        }
        // This has to precede the resume below, because seekMs and setState go through isFree,
        // which refuses while a preparation is held.
        preparation_.reset();
        // Fills the duration cache with what the preparation measured, so durationMs can answer
        // without a query of its own as long as the count matches.
        if (preparedDuration_ && preparedDuration_->ns >= 0 && busCallbacks_) {
            busCallbacks_->knownDurationNs = preparedDuration_->ns;
            busCallbacks_->knownAtChanges = preparedDuration_->atChanges;
        }
        preparedDuration_.reset();
        preparationState_ = DeckPreparationState::Ready;
        if (resumeAfterRetry_) {
            // Copied and cleared before use: while resumeAfterRetry_ is set, setState only records
            // the wish and returns, so playback would not start.
            const Resume resume = *resumeAfterRetry_;
            resumeAfterRetry_.reset();
            if (!seekMs(resume.positionMs))
                qWarning().noquote() << "DECODE software retry could not seek to" << resume.positionMs << "ms";
            if (resume.playing && !setState(GST_STATE_PLAYING))
                qWarning().noquote() << "DECODE software retry could not resume playback";
        }
        return;
    }
    // A failure after a hardware decoder error gets one more attempt. retryInSoftware refuses once
    // softwareOnly_ is set, so a file that fails in software too ends in the error below. The -1
    // means there is no position to return to.
    if (outcome == AsyncFilePreparation::Failed && hardwareDecodeFailed() && retryInSoftware(-1, false))
        return;
    failPreparation(outcome, outcome == AsyncFilePreparation::Offline && preparation_->playerUnresponsive());
}

// The preparation is still read for its own message, so callers must not reset it first. That
// message is used only if it finished without being cancelled and neither the player nor the media
// was found at fault.
void DeckSourceSession::failPreparation(int outcome, bool unresponsive)
{
    offline_ = outcome == AsyncFilePreparation::Offline && !unresponsive;
    preparationState_ = DeckPreparationState::Error;
    if (unresponsive)
        message_ = QStringLiteral("The player did not respond in time (the file itself may be fine).");
    else if (offline_)
        message_ = QStringLiteral("Media offline: the file is missing or did not respond in time.");
    else if (preparation_ && preparation_->finished() && !preparation_->cancelled())
        message_ = preparation_->message();
    else
        message_ = QStringLiteral("Media preparation was cancelled.");
}

bool DeckSourceSession::retryInSoftware(std::int64_t resumePositionMs, bool resumePlaying)
{
    if (softwareOnly_ || !currentRequest_ || inputType_ != DeckInputType::File)
        return false;
    // A copy is needed because beginPreparation assigns currentRequest_ while it still uses the
    // path it was given by reference.
    const CurrentRequest request = *currentRequest_;
    qWarning().noquote() << "DECODE hardware failed, retrying in software:" << request.path;
    // Set before the new preparation begins; pollPreparation hands it to the decoder selection
    // when it launches the request.
    softwareOnly_ = true;
    if (!beginPreparation(request.path, request.inMs, request.outMs, request.rate, request.aspectMode)) {
        qWarning().noquote() << "DECODE software retry could not reopen" << request.path;
        return false;
    }
    // Must follow beginPreparation, since replacing the graph on the way clears this field. While
    // it is set, positionMs and isPlaying answer from it, so the deck keeps reporting its place
    // during the retry.
    if (resumePositionMs >= 0)
        resumeAfterRetry_ = Resume{resumePositionMs, resumePlaying};
    return true;
}

// ---------------------------------------------------------------- graphs

int DeckSourceSession::retiredStoppingCount() const
{
    // A graph whose stop finished uncleanly is not counted here, though it still takes a place in
    // retiredGraphs_.
    return int(std::count_if(retiredGraphs_.begin(), retiredGraphs_.end(),
                             [](const auto& stop) { return !stop->finished(); }));
}

// Resets only the description of the input; the graph, the deadline and currentRequest_ stay. An
// outMs_ of -1 means no out point. The rate is kept only when a request is dropped before its
// launch.
void DeckSourceSession::resetFields(bool keepRate)
{
    inputType_ = DeckInputType::None;
    hasVideo_ = hasAudio_ = false;
    inMs_ = 0;
    outMs_ = -1;
    if (!keepRate)
        rate_ = 1.0;
    preparationState_ = DeckPreparationState::Empty;
    repositioning_ = false;
    message_.clear();
}

// Puts a new graph in place so the next file need not wait for the old one to stop. The new graph
// is built and attached first; if either step fails, the current graph remains and false is
// returned.
bool DeckSourceSession::replaceFilePipeline()
{
    if (inputType_ != DeckInputType::File || !gpuOutput_)
        return false;
    // A request that was not launched has not been given to the graph, so dropping the request is
    // enough and the graph can be kept.
    if (pendingRequest_) {
        pendingRequest_.reset();
        resetFields(true);
        return true;
    }
    resumeAfterRetry_.reset();
    // Graphs that stopped cleanly leave the list. Those still stopping, or stopped badly, keep
    // their places, so at kMaxRetiredGraphs a new graph is refused instead of hung ones piling up.
    retiredGraphs_.erase(std::remove_if(retiredGraphs_.begin(), retiredGraphs_.end(),
                                        [](const auto& stop) { return stop->stoppedCleanly(); }),
                         retiredGraphs_.end());
    if (retiredGraphs_.size() >= kMaxRetiredGraphs) {
        qWarning().noquote() << "Deck" << deckIndex_ << "refused a new media graph:" << retiredGraphs_.size()
                             << "retired graphs are still stopping";
        return false;
    }
    auto fresh = std::make_shared<DeckSourceSession>();
    fresh->pictureDelayNs_ = pictureDelayNs_;
    if (!fresh->build(deckIndex_, outputWidth_, outputHeight_, busHandler_, busContext_)
        || !gpuOutput_->attachDeck(deckIndex_, fresh->pipeline_, fresh->appSink_)) {
        // The unused session is taken down in place. If its stop is not confirmed, its destructor
        // keeps the references instead of releasing a graph that may still be active.
        fresh->detachBus();
        if (fresh->stop())
            fresh->releaseElements();
        return false;
    }
    // Forces the system clock on the new pipeline, which would otherwise choose one itself when it
    // starts. The pipeline takes its own reference, so the one obtained here is dropped.
    GstClock* clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(fresh->pipeline_), clock);
    gst_object_unref(clock);
    // Must come before the swap, while bus_ and pipeline_ still mean the old graph. Its late
    // messages then no longer reach the handler, which the new graph's bus already uses, and its
    // bridge sink is detached.
    detachBus();
    if (GstElement* audio = sinkBin(pipeline_, "audio-sink")) {
        if (GstElement* bridge = childOf(audio, deckName(deckIndex_) + QStringLiteral("-audio-output"))) {
            detachAudioBridgeSink(bridge);
            gst_object_unref(bridge);
        }
        gst_object_unref(audio);
    }
    // After these swaps the names cross over: fresh holds the old graph with its callbacks and
    // preparation, and this session holds the new one. Whatever belongs to a graph has to be
    // swapped with it, or the old graph's shutdown would act on the new graph's parts.
    std::swap(pipeline_, fresh->pipeline_);
    std::swap(bus_, fresh->bus_);
    std::swap(busCallbacks_, fresh->busCallbacks_);
    std::swap(inputLevel_, fresh->inputLevel_);
    std::swap(itemVolume_, fresh->itemVolume_);
    std::swap(appSink_, fresh->appSink_);
    std::swap(preparation_, fresh->preparation_);
    fresh->deckIndex_ = deckIndex_;
    // The lambda holds the shared_ptr, so the retired session lives at least as long as the
    // callback. Setting stopConfirmed_ is what lets that session's destructor release the
    // elements. The preparation's wait function is passed along, the same kind that stop() calls
    // itself.
    auto stop = AsyncPipelineStop::start(
        fresh->pipeline_, [fresh] { fresh->stopConfirmed_ = true; },
        AsyncFilePreparation::retire(fresh->preparation_));
    retiredGraphs_.append(stop);
    resetFields(false);
    // Already expired, but the state is Empty now, so pollPreparation does not look at it until
    // beginPreparation sets a new one.
    deadline_ = QDeadlineTimer(0, Qt::CoarseTimer);
    // False only if the stop has already ended and not cleanly. A stop still under way counts as
    // success, and the new graph is in place in both cases.
    return !(stop->finished() && !stop->stoppedCleanly());
}

void DeckSourceSession::clearFrame()
{
    if (gpuOutput_ && deckIndex_ >= 0)
        gpuOutput_->clearDeckFrame(deckIndex_);
}

// A deck holding a file gets a new graph; only one without a file is set to NULL here and used
// again. An unfinished preparation makes the call fail, because it may still be working on these
// elements.
bool DeckSourceSession::reset()
{
    if (inputType_ == DeckInputType::File)
        return replaceFilePipeline();
    if (pendingRequest_ || (preparation_ && !preparation_->finished()))
        return false;
    preparation_.reset();
    if (!pipeline_ || gst_element_set_state(pipeline_, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE)
        return false;
    if (gpuOutput_ && deckIndex_ >= 0) {
        gpuOutput_->setDeckAcceptsFrames(deckIndex_, true);
        gpuOutput_->clearDeckFrame(deckIndex_);
    }
    g_object_set(pipeline_, "uri", nullptr, nullptr);
    resetFields(false);
    return true;
}

// Differs from reset when the graph refuses NULL: the uri and the frame are cleared all the same,
// but inputType_ and the in and out points stay, and false tells the caller that the deck is not
// released yet.
bool DeckSourceSession::releaseForOffAir()
{
    if (inputType_ == DeckInputType::File)
        return replaceFilePipeline();
    if (pendingRequest_ || (preparation_ && !preparation_->finished()) || !pipeline_)
        return false;
    const bool nulled = gst_element_set_state(pipeline_, GST_STATE_NULL) != GST_STATE_CHANGE_FAILURE;
    if (!nulled)
        qWarning().noquote() << "OFF AIR completed, but deck rejected GST_STATE_NULL for deck" << deckIndex_;
    g_object_set(pipeline_, "uri", nullptr, nullptr);
    clearFrame();
    hasVideo_ = hasAudio_ = false;
    if (!nulled) {
        qWarning().noquote() << "OFF AIR retained deck ownership for cleanup retry on deck" << deckIndex_;
        return false;
    }
    // Unlike resetFields(false), this leaves rate_ and message_ as they are.
    inputType_ = DeckInputType::None;
    inMs_ = 0;
    outMs_ = -1;
    preparationState_ = DeckPreparationState::Empty;
    repositioning_ = false;
    return true;
}

// Returns false without clearing the frame if the graph could not be replaced. Without a file
// loaded, only the frame is cleared.
bool DeckSourceSession::releaseMedia()
{
    if (inputType_ == DeckInputType::File && !replaceFilePipeline())
        return false;
    clearFrame();
    return true;
}

// ---------------------------------------------------------------- playback

bool DeckSourceSession::isFree() const
{
    // The gate for playback calls: a file is loaded, nothing waits to be launched and no
    // preparation holds the graph. A failed preparation stays in preparation_, so a deck that
    // failed that way is not free either.
    return inputType_ == DeckInputType::File && pipeline_ && !pendingRequest_ && !preparation_;
}

bool DeckSourceSession::setState(GstState state)
{
    // During a software retry, pause and play are only remembered; pollPreparation applies the
    // last wish once the file is open again. True then means accepted, not carried out.
    if (resumeAfterRetry_ && (state == GST_STATE_PAUSED || state == GST_STATE_PLAYING)) {
        if (inputType_ != DeckInputType::File)
            return false;
        resumeAfterRetry_->playing = state == GST_STATE_PLAYING;
        return true;
    }
    // GStreamer orders its states NULL, READY, PAUSED, PLAYING, so this catches requests that stop
    // the graph.
    if (state <= GST_STATE_READY)
        forgetDuration();
    // Only FAILURE counts as a refusal. A change that goes on asynchronously also returns true, so
    // the state may not be reached yet.
    return isFree() && gst_element_set_state(pipeline_, state) != GST_STATE_CHANGE_FAILURE;
}

bool DeckSourceSession::seekMs(std::int64_t positionMs)
{
    if (!isFree())
        return false;
    // Keeps the target inside the clip: with in 2000 and out 10000, 500 becomes 2000 and 12000
    // becomes 10000. Without an out point only the lower limit applies.
    std::int64_t position = std::max(positionMs, inMs_);
    if (outMs_ >= 0)
        position = std::min(position, outMs_);
    forgetDuration();
    // A seek sets rate and stop position along with the start, so both are repeated here; leaving
    // out rate_ would lose the chosen speed. Without an out point the stop stays unchanged.
    return gst_element_seek(pipeline_, rate_, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            GST_SEEK_TYPE_SET, clockTimeFromMs(position), outMs_ >= 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                            outMs_ >= 0 ? clockTimeFromMs(outMs_) : GST_CLOCK_TIME_NONE);
}

bool DeckSourceSession::repositionMs(std::int64_t positionMs)
{
    if (preparationState_ != DeckPreparationState::Ready || !isFree())
        return false;
    GstState state = GST_STATE_VOID_PENDING;
    // The zero timeout keeps the caller from blocking, and a graph still changing state is refused
    // like one that is not paused.
    if (gst_element_get_state(pipeline_, &state, nullptr, 0) != GST_STATE_CHANGE_SUCCESS || state != GST_STATE_PAUSED)
        return false;
    clearFrame();
    if (!seekMs(positionMs)) {
        preparationState_ = DeckPreparationState::Error;
        message_ = QStringLiteral("The standby player could not move to the start position.");
        return false;
    }
    // Loading together with this flag sends pollPreparation into its reposition branch, where no
    // preparation is launched. The deadline starts afresh for the move.
    repositioning_ = true;
    preparationState_ = DeckPreparationState::Loading;
    deadline_ = QDeadlineTimer(kPreparationTimeoutMs, Qt::CoarseTimer);
    return true;
}

// The speed changes through a flushing seek to the position just queried. The test !(rate > 0)
// also turns away NaN. rate_ is stored only after the seek was accepted, so later seeks repeat the
// rate in force.
bool DeckSourceSession::setRate(double rate)
{
    gint64 position = 0;
    if (!isFree() || !(rate > 0) || !std::isfinite(rate) || !gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position))
        return false;
    forgetDuration();
    if (!gst_element_seek(pipeline_, rate, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                          GST_SEEK_TYPE_SET, position, outMs_ >= 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                          outMs_ >= 0 ? clockTimeFromMs(outMs_) : GST_CLOCK_TIME_NONE))
        return false;
    rate_ = rate;
    return true;
}

// The volume is a linear factor, where 1.0 leaves the sound unchanged. 12 is cut to 10, and NaN or
// an infinity gives 0, which is silence.
void DeckSourceSession::setItemVolume(double volume)
{
    if (itemVolume_)
        g_object_set(itemVolume_, "volume", std::isfinite(volume) ? std::clamp(volume, 0.0, 10.0) : 0.0, nullptr);
}

void DeckSourceSession::setChannelMatrix(const QString& gains)
{
    if (GstElement* trim = childOf(pipeline_, deckName(deckIndex_) + QStringLiteral("-channel-trim"))) {
        g_object_set(trim, "input-gains", gains.toUtf8().constData(), nullptr);
        gst_object_unref(trim);
    }
}

// 0 also stands for a trim element that could not be found, so it does not prove that the file has
// no sound.
int DeckSourceSession::inputChannelCount() const
{
    GstElement* trim = childOf(pipeline_, deckName(deckIndex_) + QStringLiteral("-channel-trim"));
    if (!trim)
        return 0;
    gint channels = 0;
    g_object_get(trim, "in-channels", &channels, nullptr);
    gst_object_unref(trim);
    return channels;
}

// Gives -1 when the deck is not free or the position query fails. During a software retry it gives
// the place playback will return to.
std::int64_t DeckSourceSession::positionMs() const
{
    if (resumeAfterRetry_)
        return resumeAfterRetry_->positionMs;
    gint64 position = 0;
    if (!isFree() || !gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position))
        return -1;
    // Played past the duration it knew: the file may still be being written, and demuxers do
    // not post a change for every byte that arrives. Asked once per duration, so a file that
    // keeps answering a shorter one than it plays is not asked at every poll.
    if (busCallbacks_ && busCallbacks_->knownDurationNs >= 0 && position > busCallbacks_->knownDurationNs
        && busCallbacks_->knownDurationNs != busCallbacks_->playedPastNs) {
        // With 60 s known and playback at 61 s, 60 s is noted here and the cache emptied. If the
        // next query says 60 s again, the two values match and the cache stays; if it says 65 s,
        // the test works again for 65 s.
        busCallbacks_->playedPastNs = busCallbacks_->knownDurationNs;
        busCallbacks_->knownDurationNs = -1;
    }
    return position / 1000000;
}

// A graph holds one file: its duration is asked once (the query walks the whole graph, and the
// ON AIR poll wants it several times a poll) and again only after the graph posted a change,
// was seeked, re-rated or stopped, or played past it.
std::int64_t DeckSourceSession::durationMs() const
{
    if (!isFree())
        return -1;
    // Read before the query, so a change posted while it runs makes the next call ask again.
    const std::uint64_t changes = busCallbacks_ ? busCallbacks_->durationChanges.load() : 0;
    if (busCallbacks_ && busCallbacks_->knownDurationNs >= 0 && busCallbacks_->knownAtChanges == changes)
        return busCallbacks_->knownDurationNs / 1000000;
    gint64 duration = 0;
    // A failed query is not cached, so the next call tries again.
    if (!gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) || duration < 0)
        return -1;
    if (busCallbacks_) {
        busCallbacks_->knownDurationNs = duration;
        busCallbacks_->knownAtChanges = changes;
    }
    return duration / 1000000;
}

// playedPastNs is left alone, so a duration already found to be too short does not cause repeated
// queries after a seek.
void DeckSourceSession::forgetDuration()
{
    if (busCallbacks_)
        busCallbacks_->knownDurationNs = -1;
}

// Looks the record up through the current pipeline, so after a graph swap it reads the new graph's
// progress. The outputs count only when true is returned: *endMs can be written as -1, and without
// a record neither is touched.
bool DeckSourceSession::audioPlayedTo(std::int64_t* endMs, std::int64_t* playedUs) const
{
    GstElement* audio = sinkBin(pipeline_, "audio-sink");
    GstElement* bridge = childOf(audio, deckName(deckIndex_) + QStringLiteral("-audio-output"));
    const auto* progress =
        bridge ? static_cast<AudioProgress*>(g_object_get_qdata(G_OBJECT(bridge), audioProgressQuark())) : nullptr;
    if (progress) {
        *endMs = progress->endMs.load();
        *playedUs = progress->playedUs.load();
    }
    if (bridge)
        gst_object_unref(bridge);
    if (audio)
        gst_object_unref(audio);
    return progress && *endMs >= 0;
}

// Goes by the target state, so it is already true while the graph is still on its way to PLAYING.
// A failed state change or a deck that is not free makes it false. The object lock guards the
// state fields.
bool DeckSourceSession::isPlaying() const
{
    if (resumeAfterRetry_)
        return resumeAfterRetry_->playing;
    if (!isFree())
        return false;
    GST_OBJECT_LOCK(pipeline_);
    const bool playing = GST_STATE_TARGET(pipeline_) == GST_STATE_PLAYING
        && GST_STATE_RETURN(pipeline_) != GST_STATE_CHANGE_FAILURE;
    GST_OBJECT_UNLOCK(pipeline_);
    return playing;
}

// Tells only what was asked of the graph: unlike isPlaying, it ignores a failed state change and a
// preparation in progress.
bool DeckSourceSession::isTargetPlaying() const
{
    if (resumeAfterRetry_)
        return resumeAfterRetry_->playing;
    if (!pipeline_)
        return false;
    GST_OBJECT_LOCK(pipeline_);
    const bool playing = GST_STATE_TARGET(pipeline_) == GST_STATE_PLAYING;
    GST_OBJECT_UNLOCK(pipeline_);
    return playing;
}

bool DeckSourceSession::isPipelineNull() const
{
    if (!pipeline_)
        return true;
    // A preparation may be about to change the state, so NULL read at this moment would not last.
    if (isPreparing())
        return false;
    GstState current = GST_STATE_VOID_PENDING;
    gst_element_get_state(pipeline_, &current, nullptr, 0);
    return current == GST_STATE_NULL;
}

// Stays true after a preparation has finished until pollPreparation takes a good result; a failed
// one is held until the graph is replaced or stopped.
bool DeckSourceSession::isPreparing() const
{
    return pendingRequest_.has_value() || preparation_ != nullptr;
}

QString DeckSourceSession::statusText() const
{
    QString state = QStringLiteral("none");
    if (pipeline_) {
        GST_OBJECT_LOCK(pipeline_);
        // Current, pending and target state: a paused graph on its way to playing shows as
        // PAUSED/PLAYING/PLAYING.
        state = QStringLiteral("%1/%2/%3")
                    .arg(QString::fromLatin1(gst_element_state_get_name(GST_STATE(pipeline_))),
                         QString::fromLatin1(gst_element_state_get_name(GST_STATE_PENDING(pipeline_))),
                         QString::fromLatin1(gst_element_state_get_name(GST_STATE_TARGET(pipeline_))));
        GST_OBJECT_UNLOCK(pipeline_);
    }
    static const char* const states[] = {"empty", "loading", "ready", "error"};
    // The clamp keeps the index inside the four names, whose order has to match the enum's.
    const int prep = std::clamp(int(preparationState_), 0, 3);
    // Unlike isPreparing, this leaves out a finished preparation, so a failed deck can show
    // preparing=0 while isPreparing is still true.
    const bool preparing = pendingRequest_.has_value() || (preparation_ && !preparation_->finished());
    return QStringLiteral("type=%1 video=%2 audio=%3 state=%4 prep=%5 preparing=%6 retiredStopping=%7 swOnly=%8 "
                          "offline=%9")
        .arg(inputType_ == DeckInputType::File ? QStringLiteral("file") : QStringLiteral("none"))
        .arg(int(hasVideo_))
        .arg(int(hasAudio_))
        .arg(state, QString::fromLatin1(states[prep]))
        .arg(int(preparing))
        .arg(retiredStoppingCount())
        .arg(int(softwareOnly_))
        .arg(int(offline_));
}

// ---------------------------------------------------------------- shutdown

bool DeckSourceSession::stop()
{
    // The waiting request goes first, so no later poll can launch it. The preparation is then
    // waited for before the pipeline is set to NULL, so that the two do not change the same graph
    // at once. The call blocks meanwhile.
    pendingRequest_.reset();
    if (auto wait = AsyncFilePreparation::retire(preparation_))
        wait();
    stopConfirmed_ = stopPipelineToNull(pipeline_, QStringLiteral("dual-deck playbin"));
    return stopConfirmed_;
}

// Does nothing until stop() or the background stop has confirmed the shutdown, since a streaming
// thread could still be using the elements. Members are nulled as they are dropped, so a second
// call has no effect.
void DeckSourceSession::releaseElements()
{
    if (!stopConfirmed_)
        return;
    unrefObject(bus_);
    unrefObject(inputLevel_);
    unrefObject(itemVolume_);
    unrefObject(pipeline_);
    unrefObject(appSink_);
}
