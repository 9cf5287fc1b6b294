/*
 * Plays one file at a time in a reused playbin, moved forward by calls to poll. A load records the
 * path and starts an asynchronous stop; poll collects that stop, starts preparing the pending
 * path, turns the outcome into a loaded state or a status, and reads bus messages once neither is
 * running. Streaming threads reach the same object through the bus sync handler and pad probes, so
 * shutdown detaches these before it starts a final stop. The GStreamer objects are released only
 * after a confirmed stop; otherwise the whole Impl is kept.
 */
#include "edit/player/editplayer_p.h"

#include "edit/player/editpflprobe.h"
#include "edit/player/editplayerpipeline.h"

#include "audio/audioroutingconfig.h"
#include "gst/audio/kernels/channelroutingtext.h"
#include "media/picturesizeguard.h"
#include "video/decoderselection.h"
#include "video/latereportbound.h"

#include <QDebug>
#include <QFileInfo>
#include <QScopeGuard>

#include <gst/video/videooverlay.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// One budget for stopping the previous source and preparing the new one; load sets the deadline
// and advanceLoad passes on what is left.
constexpr int kLoadTimeoutMs = 10000;
constexpr qint64 kMaxFrameGapNs = 33333333;  // the preview shows at most 30 frames a second
constexpr guint kClearedPlaybinFlags = 0x4 | 0x8 | 0x80 | 0x100 | 0x200 | 0x400;
// Native video: without it playbin scales the picture to the preview size itself, before the
// bin's aspect crop and scaler, so Fill and Stretch would show the fitted picture.
constexpr guint kNativeVideoFlag = 0x40;

std::mutex retainedMutex;
// Players whose final stop was not confirmed: a streaming thread may still reach their state.
auto* retainedPlayers = new std::vector<EditPlayer::Impl*>;

GstBusSyncReply editBusSyncHandler(GstBus*, GstMessage* message, gpointer data)
{
    auto* impl = static_cast<EditPlayer::Impl*>(data);
    // This runs on the posting thread before the message is queued, so the flag is already set
    // when handleError takes the same error from the bus. It is atomic because poll reads it on
    // another thread.
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && isInsideHardwareDecoder(GST_MESSAGE_SRC(message)))
        impl->hardwareDecoderFailed.store(true);
    if (gst_is_video_overlay_prepare_window_handle_message(message)) {
        // The sink asks for its window just before it would open one of its own, so the handle has
        // to be given here and cannot wait for the next poll.
        const WId id = impl->picture.windowId();
        if (id != 0 && GST_IS_VIDEO_OVERLAY(GST_MESSAGE_SRC(message)))
            gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(GST_MESSAGE_SRC(message)), guintptr(id));
        return GST_BUS_DROP;
    }
    return GST_BUS_PASS;
}

// Thins out the frames on a streaming thread. It compares running times, which already take the
// playback rate into account, so the limit also holds for the frames shown per second during a
// fast scan.
GstPadProbeReturn editVideoRateProbe(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* impl = static_cast<EditPlayer::Impl*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        if (!buffer)
            return GST_PAD_PROBE_OK;
        // The first frame after a discontinuity passes however close it is to the last one shown.
        if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT))
            impl->lastVideoRunningTime = -1;
        const GstClockTime timestamp = GST_BUFFER_PTS_IS_VALID(buffer) ? GST_BUFFER_PTS(buffer) : GST_BUFFER_DTS(buffer);
        // Without a usable time the spacing cannot be judged, so the frame passes and the last
        // shown time stays as it was.
        if (!GST_CLOCK_TIME_IS_VALID(timestamp) || impl->videoSegment.format != GST_FORMAT_TIME)
            return GST_PAD_PROBE_OK;
        const GstClockTime runningTime = gst_segment_to_running_time(&impl->videoSegment, GST_FORMAT_TIME, timestamp);
        if (!GST_CLOCK_TIME_IS_VALID(runningTime))
            return GST_PAD_PROBE_OK;
        const auto running = qint64(runningTime);
        const qint64 last = impl->lastVideoRunningTime;
        // Measured from the last frame that passed, not the last one seen. At 50 frames a second
        // the frame at 0 ms passes, 20 ms is dropped and 40 ms passes, which gives 25 a second; a
        // clip of 25 loses none.
        if (last >= 0 && running >= last && running - last < kMaxFrameGapNs)
            return GST_PAD_PROBE_DROP;
        impl->lastVideoRunningTime = running;
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event)
        return GST_PAD_PROBE_OK;
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_SEGMENT: {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        if (segment && segment->format == GST_FORMAT_TIME)
            gst_segment_copy_into(segment, &impl->videoSegment);
        else
            gst_segment_init(&impl->videoSegment, GST_FORMAT_TIME);
        // Running times of the new segment need not continue the old ones. Forgetting the last one
        // makes sure that the first frame after a seek is shown, also while paused.
        impl->lastVideoRunningTime = -1;
        break;
    }
    case GST_EVENT_FLUSH_STOP:
    case GST_EVENT_STREAM_START:
    case GST_EVENT_EOS:
        gst_segment_init(&impl->videoSegment, GST_FORMAT_TIME);
        impl->lastVideoRunningTime = -1;
        break;
    default:
        break;
    }
    return GST_PAD_PROBE_OK;
}

// The video sink differs between platforms, and g_object_set warns about a property the element
// does not have.
void setIfPresent(GstElement* element, const char* property, gboolean value)
{
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), property))
        g_object_set(element, property, value, nullptr);
}

// Returns a new reference that the caller must release, or null when the bin has no child of that
// name.
GstElement* childByName(GstElement* bin, const char* name)
{
    return gst_bin_get_by_name(GST_BIN(bin), name);
}

// For a bin that was not handed to the playbin: taking the floating reference and releasing it
// destroys the bin.
void dropFloating(GstElement* element)
{
    if (element)
        gst_object_unref(gst_object_ref_sink(element));
}

} // namespace

// --- construction ---------------------------------------------------------------------------

EditPlayer::Impl::Impl(QWidget* window)
    : picture(*this, window)
{
    // Segment and feed must exist before build: the video probe reads the segment, and
    // buildAudioSink asks the feed whether it is open.
    gst_segment_init(&videoSegment, GST_FORMAT_TIME);
    pflFeed = std::make_shared<plovis::EditPflFeed>();
    build();
}

EditPlayer::Impl::~Impl() = default;

void EditPlayer::Impl::build()
{
    playbin = gst_element_factory_make("playbin", "edit-player");
    if (!playbin)
        return;
    // The factory returns a floating reference; sinking it makes this object an owner until
    // release.
    gst_object_ref_sink(playbin);
    attachElementSetup(playbin);
    plovis::guardPictureSizes(playbin);
    GstElement* videoBin = nullptr;
    GstElement* audioBin = nullptr;
    buildVideoSink(&videoBin);
    buildAudioSink(&audioBin);
    // Either bin may have been built without the other, so each is dropped on its own. The early
    // return leaves usable unset, and load then refuses every file.
    if (!videoBin || !audioBin) {
        dropFloating(videoBin);
        dropFloating(audioBin);
        return;
    }
    guint flags = 0;
    g_object_get(playbin, "flags", &flags, nullptr);
    flags = (flags & ~kClearedPlaybinFlags) | kNativeVideoFlag;
    // The playbin takes over the floating references of both bins here, so from now on they must
    // not be dropped by hand.
    g_object_set(playbin, "flags", flags, "video-sink", videoBin, "audio-sink", audioBin, nullptr);
    bus = gst_element_get_bus(playbin);
    // Last step on purpose: usable is set only when both sinks, the bus and the audio elements are
    // there.
    if (bus && audio.hasElements()) {
        gst_bus_set_sync_handler(bus, editBusSyncHandler, this, nullptr);
        usable = true;
    }
}

bool EditPlayer::Impl::buildVideoSink(GstElement** result)
{
    GstElement* bin = createEditVideoBin();
    if (!bin)
        return false;
    GstElement* sink = childByName(bin, "edit-video-sink");
    GstElement* input = childByName(bin, "edit-video-input");
    GstPad* pad = input ? gst_element_get_static_pad(input, "src") : nullptr;
    if (input)
        gst_object_unref(input);
    const auto types = GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
                                       | GST_PAD_PROBE_TYPE_EVENT_FLUSH);
    // The probe sits at the input of the bin, so a dropped frame costs no work in the elements
    // behind it.
    const gulong probe = pad ? gst_pad_add_probe(pad, types, editVideoRateProbe, this, nullptr) : 0;
    if (!sink || !pad || probe == 0) {
        if (sink)
            gst_object_unref(sink);
        if (pad)
            gst_object_unref(pad);
        dropFloating(bin);
        return false;
    }
    for (const char* property : {"force-aspect-ratio", "enable-last-sample", "sync", "qos", "external-window-only"})
        setIfPresent(sink, property, TRUE);
    // After the program stood still, the preview moves again about when it is due.
    LateReportBound::install(sink);
    // Covers a window that already exists; one that gets its id later is served by the sync
    // handler or setWindowHandle.
    if (GST_IS_VIDEO_OVERLAY(sink) && picture.windowId() != 0)
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), guintptr(picture.windowId()));
    // The references from childByName and gst_element_get_static_pad pass to the Impl, which
    // returns them in release.
    videoSink = sink;
    videoPad = pad;
    videoProbeId = probe;
    *result = bin;
    return true;
}

bool EditPlayer::Impl::buildAudioSink(GstElement** result)
{
    // The routing is read once, when the player is built; a later change has to come in through
    // setDownmixMatrix.
    const QByteArray matrix = formatChannelMatrix(effectiveMainMatrix(loadAudioRouting())).toUtf8();
    GstElement* bin = createEditAudioBin(matrix);
    if (!bin)
        return false;
    GstElement* inputLevel = childByName(bin, "edit-input-audio-level");
    GstElement* nominalVolume = childByName(bin, "edit-nominal-audio-volume");
    GstElement* outputLevel = childByName(bin, "edit-audio-level");
    // Without an open feed no probe is added, and the player works as usual without PFL.
    if (nominalVolume && pflFeed->isOpen()) {
        pflPad = gst_element_get_static_pad(nominalVolume, "src");
        pflProbeId = addEditPflProbe(pflPad, pflFeed, playbin);
    }
    if (!audio.attach(inputLevel, nominalVolume, outputLevel)) {
        dropFloating(bin);
        return false;
    }
    *result = bin;
    return true;
}

// --- loading --------------------------------------------------------------------------------

bool EditPlayer::Impl::load(const QString& path)
{
    if (!usable || shutDown || path.isEmpty())
        return false;
    // A stop that ended uncleanly is not cleared by collectStop, so this refuses every later load.
    // A stop still running does not refuse: the new path replaces the pending one and waits for
    // it.
    if (pendingStop && pendingStop->finished() && !pendingStop->stoppedCleanly())
        return false;
    status = EditPlayerStatusNone;
    statusText.clear();
    // pendingPath is emptied when the preparation starts, while currentPath stays, because the
    // software retry loads it again.
    pendingPath = currentPath = QFileInfo(path).absoluteFilePath();
    // A new file gets its own hardware attempt, and a start position left over from an earlier
    // retry must not be applied to it.
    softwareRetried = false;
    hardwareDecoderFailed.store(false);
    deferredStart.reset();
    offline = false;
    loadDeadline = QDeadlineTimer(kLoadTimeoutMs, Qt::CoarseTimer);
    // Only the stop is started here; advanceLoad begins the preparation once the playbin has
    // reached NULL.
    beginUnload();
    picture.showSurface(holdsFile());
    return true;
}

// False means either a player that cannot be used or a stop still under way; in the second case a
// later poll collects it.
bool EditPlayer::Impl::unload()
{
    offline = false;
    pendingPath.clear();
    if (!usable || shutDown)
        return false;
    // Runs on leaving the function, so holdsFile is asked after the unload has changed the state.
    const auto showPicture = qScopeGuard([this] { picture.showSurface(holdsFile()); });
    if (loaded || preparation || pendingStop) {
        beginUnload();
        return collectStop();
    }
    return true;
}

// True means that no stop is outstanding and the playbin may take a new file.
bool EditPlayer::Impl::collectStop()
{
    if (!pendingStop)
        return true;
    if (!pendingStop->finished())
        return false;
    if (pendingStop->stoppedCleanly()) {
        pendingStop.reset();
        // These fields belong to the video probe while data flows. They are reset only after a
        // clean stop, when no streaming thread runs the probe any more.
        gst_segment_init(&videoSegment, GST_FORMAT_TIME);
        lastVideoRunningTime = -1;
        return true;
    }
    // Kept for good: the player stays busy and refuses every further load. Reported once, not
    // at every poll.
    pendingPath.clear();
    if (!std::exchange(stuckStopReported, true))
        setStatus(EditPlayerStatusError, QStringLiteral("Could not stop the EDIT pipeline."));
    return false;
}

void EditPlayer::Impl::advanceLoad()
{
    if (!collectStop()) {
        // Running out of time gives up the waiting file, not the stop: pendingStop stays and is
        // asked again at each poll.
        if (!pendingPath.isEmpty() && loadDeadline.hasExpired()) {
            pendingPath.clear();
            setStatus(EditPlayerStatusError, QStringLiteral("The previous EDIT source is still stopping."));
        }
        return;
    }
    if (!pendingPath.isEmpty()) {
        picture.applyAspect();
        // The playbin picks its decoders while it starts up, so the choice must be in place before
        // the preparation begins.
        markSoftwareDecodingOnly(playbin, softwareRetried);
        AsyncFilePreparation::Request request;
        // Taking the path out keeps the next poll from starting the same preparation again.
        request.path = std::exchange(pendingPath, QString());
        const qint64 remaining = loadDeadline.remainingTime();
        // remainingTime is negative only for a timer that does not expire; an expired one gives 0.
        // If the stop used 3000 of the 10000 ms, 7000 are left for the preparation.
        const int timeoutMs = remaining < 0 ? kLoadTimeoutMs : int(std::min<qint64>(remaining, kLoadTimeoutMs));
        preparation = AsyncFilePreparation::start(playbin, request, timeoutMs);
    }
    if (!preparation)
        return;
    // The deadline is checked here as well, so a preparation stuck on an unresponsive file ends as
    // Offline even though it has not finished.
    int outcome = 0;  // 0: cancelled
    if (preparation->cancelled())
        outcome = 0;
    else if (preparation->finished())
        outcome = preparation->timedOut() ? AsyncFilePreparation::Offline : preparation->code();
    else if (preparation->deadline().hasExpired())
        outcome = AsyncFilePreparation::Offline;
    else
        return;
    finishPreparation(outcome);
}

void EditPlayer::Impl::finishPreparation(int outcome)
{
    if (outcome == AsyncFilePreparation::Ready) {
        preparation.reset();
        loaded = true;
        if (!deferredStart)
            return;
        // Set only by a software retry during playback: the file goes on where the hardware
        // decoder failed. After an ordinary load the function has already returned.
        const DeferredStart start = *std::exchange(deferredStart, std::nullopt);
        transport.resumeAt(start.positionMs, start.play);
        return;
    }
    // The file has not played yet, so -1 tells the retry that there is no position to come back
    // to.
    if (outcome == AsyncFilePreparation::Failed && retryInSoftware(-1, false))
        return;
    const bool isOffline = outcome == AsyncFilePreparation::Offline;
    // The text is taken before beginUnload, which hands the preparation over and leaves the member
    // null.
    QString message;
    if (isOffline)
        message = QStringLiteral("Media offline: the file is missing or did not respond in time.");
    else if (preparation->finished())
        message = preparation->message();
    else
        message = QStringLiteral("Media preparation was cancelled.");
    offline = isOffline;
    beginUnload();
    setStatus(isOffline ? EditPlayerStatusOffline : EditPlayerStatusError, message);
}

// Puts the player into its unloaded state at once and leaves the slow way to NULL to a worker;
// collectStop picks up the result.
void EditPlayer::Impl::beginUnload()
{
    // The stop already running also leads to NULL, so a second one would add nothing; a changed
    // pendingPath is read after it ends.
    if (pendingStop)
        return;
    // The PFL probe writes only while the feed is active, so the old sound ends here and not when
    // the pipeline finally stops.
    setFeedActive(false);
    bumpGeneration();
    loaded = false;
    transport.reset();
    audio.resetMeters();
    // The member is emptied so that a late result of this preparation cannot be taken for that of
    // the next file.
    auto retired = AsyncFilePreparation::retire(std::exchange(preparation, nullptr));
    GstElement* element = playbin;
    GstBus* playbinBus = bus;
    // Runs on the stop worker once NULL is reached; the Impl outlives it (it is released only
    // after a confirmed stop).
    auto afterNull = [element, playbinBus] {
        g_object_set(element, "uri", nullptr, nullptr);
        if (!playbinBus)
            return;
        // Messages left from the old file would otherwise be read by poll after the next load, for
        // example as an end of stream of the new file.
        while (GstMessage* message = gst_bus_pop(playbinBus))
            gst_message_unref(message);
    };
    pendingStop = AsyncPipelineStop::start(playbin, afterNull, retired);
}

// Loads the current file again without hardware decoders and returns true when that has started.
// softwareRetried is cleared only by load, so each load gets at most one retry and a file that
// also fails in software ends in an error.
bool EditPlayer::Impl::retryInSoftware(qint64 positionMs, bool play)
{
    if (!hardwareDecoderFailed.load() || softwareRetried || currentPath.isEmpty())
        return false;
    qWarning().noquote() << "DECODE hardware failed, retrying in software:" << currentPath;
    softwareRetried = true;
    hardwareDecoderFailed.store(false);
    pendingPath = currentPath;
    loadDeadline = QDeadlineTimer(kLoadTimeoutMs, Qt::CoarseTimer);
    // Kept until the preparation is Ready: a failure at 12000 ms while playing leads to
    // resumeAt(12000, true).
    if (positionMs >= 0)
        deferredStart = DeferredStart{positionMs, play};
    beginUnload();
    return true;
}

// --- bus ------------------------------------------------------------------------------------

void EditPlayer::Impl::poll()
{
    if (!bus || shutDown)
        return;
    const auto showPicture = qScopeGuard([this] { picture.showSurface(holdsFile()); });
    advanceLoad();
    // While a stop runs, its worker empties the bus; during a preparation the messages stay queued
    // until it is over.
    if (pendingStop || preparation)
        return;
    // Handling an error can start a stop. The condition then ends the loop, and the rest of the
    // queue is left to that stop.
    while (!pendingStop) {
        GstMessage* message = gst_bus_pop(bus);
        if (!message)
            break;
        const bool carryOn = handleMessage(message);
        gst_message_unref(message);
        if (!carryOn)
            return;
    }
}

bool EditPlayer::Impl::handleMessage(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        // An error not yet taken by takeStatus must not be hidden by an end of stream that follows
        // it.
        if (status != EditPlayerStatusError) {
            status = transport.scanning() ? EditPlayerStatusScanEnd : EditPlayerStatusEndOfStream;
            statusText.clear();
        }
        break;
    case GST_MESSAGE_ERROR:
        // handleError returns true when a retry has started, so the negation ends the reading of
        // messages.
        return !handleError(message);
    case GST_MESSAGE_STATE_CHANGED: {
        GstState oldState, newState, pending;
        gst_message_parse_state_changed(message, &oldState, &newState, &pending);
        qDebug().noquote() << "GST_STATE" << (GST_MESSAGE_SRC_NAME(message) ? GST_MESSAGE_SRC_NAME(message) : "(NULL)")
                           << gst_element_state_get_name(oldState) << "->" << gst_element_state_get_name(newState)
                           << "pending=" << gst_element_state_get_name(pending);
        break;
    }
    case GST_MESSAGE_ELEMENT:
        // Level messages still queued after a pause would move the meters of a player that stands
        // still.
        if (transport.playing())
            audio.handleLevel(message);
        break;
    // A seek made with the segment flag ends with this message in place of EOS.
    case GST_MESSAGE_SEGMENT_DONE:
        if (transport.scanning() && status != EditPlayerStatusError) {
            status = EditPlayerStatusScanEnd;
            statusText.clear();
        }
        break;
    default:
        break;
    }
    return true;
}

bool EditPlayer::Impl::handleError(GstMessage* message)
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    qWarning().noquote() << "GST_BUS" << (error && error->message ? error->message : "Unknown error")
                         << (debug ? debug : "");
    const QString text = error && error->message ? QString::fromUtf8(error->message)
                                                 : QStringLiteral("Unknown GStreamer error");
    // These resource errors mean that the file cannot be found, opened or read, so it is reported
    // as offline and not as broken.
    const bool isOffline = error && error->domain == GST_RESOURCE_ERROR
        && (error->code == GST_RESOURCE_ERROR_NOT_FOUND || error->code == GST_RESOURCE_ERROR_OPEN_READ
            || error->code == GST_RESOURCE_ERROR_READ);
    if (error)
        g_error_free(error);
    g_free(debug);
    // Only a loaded file has a position to return to; a failure during preparation is retried by
    // finishPreparation.
    if (loaded) {
        // Position and playing state are read before the retry, because its stop takes the
        // pipeline down. A failed query resumes from 0.
        qint64 position = 0;
        gint64 now = 0;
        if (ready() && gst_element_query_position(playbin, GST_FORMAT_TIME, &now) && now >= 0)
            position = now / gint64(GST_MSECOND);
        // GST_STATE is written by other threads under the object lock; reading it this way does
        // not wait for a state change in progress.
        GST_OBJECT_LOCK(playbin);
        const bool wasPlaying = GST_STATE(playbin) == GST_STATE_PLAYING;
        GST_OBJECT_UNLOCK(playbin);
        if (retryInSoftware(position, wasPlaying))
            return true;
    }
    offline = false;
    pendingPath.clear();
    // True when nothing has to be stopped or the stop was collected at once; otherwise the player
    // is marked as stopped below while the pipeline is still on its way.
    bool settled = false;
    if (usable && !shutDown) {
        if (!loaded && !preparation && !pendingStop) {
            settled = true;
        } else {
            beginUnload();
            settled = collectStop();
        }
    }
    if (!settled) {
        loaded = false;
        setFeedActive(false);
        transport.markStopped();
        audio.resetMeters();
    }
    // Comes after collectStop, which may have reported an error of its own; this text replaces it
    // unless the new status is offline.
    offline = isOffline;
    setStatus(isOffline ? EditPlayerStatusOffline : EditPlayerStatusError, text);
    return false;
}

void EditPlayer::Impl::setStatus(int code, const QString& text)
{
    // An error still waiting to be taken is kept over a later offline report; an error does
    // replace offline.
    if (code == EditPlayerStatusOffline && status == EditPlayerStatusError)
        return;
    status = code;
    statusText = text;
}

// A scan end is cleared in either case, an end of stream only on request; errors and offline stay
// until they are taken.
void EditPlayer::Impl::clearEndStatus(bool endOfStream)
{
    if (status == EditPlayerStatusScanEnd || (endOfStream && status == EditPlayerStatusEndOfStream)) {
        status = EditPlayerStatusNone;
        statusText.clear();
    }
}

// Each status is delivered once: a second call without a new event returns EditPlayerStatusNone
// and an empty text.
int EditPlayer::Impl::takeStatus(QString* text)
{
    const int code = std::exchange(status, int(EditPlayerStatusNone));
    QString taken = std::exchange(statusText, QString());
    if (text)
        *text = std::move(taken);
    return code;
}

void EditPlayer::Impl::setFeedActive(bool active)
{
    if (pflFeed)
        pflFeed->setFeedActive(active);
}

void EditPlayer::Impl::bumpGeneration()
{
    if (pflFeed)
        pflFeed->bumpGeneration();
}

// --- shutdown -------------------------------------------------------------------------------

void EditPlayer::Impl::shutdown()
{
    if (shutDown)
        return;
    shutDown = true;
    setFeedActive(false);
    usable = loaded = false;
    transport.reset();
    // The sync handler and the video probe hold a plain pointer to this object, so they are
    // removed before the final stop begins.
    detach();
    pendingPath.clear();
    // A stop already under way reaches NULL too and serves as the final one; isShutdownComplete
    // then watches it.
    if (!pendingStop) {
        auto retired = AsyncFilePreparation::retire(std::exchange(preparation, nullptr));
        pendingStop = AsyncPipelineStop::start(playbin, {}, retired);
    }
    setFeedActive(false);
    transport.markStopped();
    audio.resetMeters();
}

void EditPlayer::Impl::detach()
{
    if (detached)
        return;
    detached = true;
    if (pflPad) {
        // Removing the probe runs its destroy notify, which frees the context and its share of the
        // feed.
        if (pflProbeId)
            gst_pad_remove_probe(pflPad, pflProbeId);
        pflProbeId = 0;
        gst_object_unref(pflPad);
        pflPad = nullptr;
    }
    if (bus)
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    // Only the probe goes here; the reference to the pad is kept until release.
    if (videoPad && videoProbeId) {
        gst_pad_remove_probe(videoPad, videoProbeId);
        videoProbeId = 0;
    }
}

void EditPlayer::Impl::release()
{
    pendingStop.reset();
    preparation.reset();
    pflFeed.reset();
    pendingPath.clear();
    currentPath.clear();
    statusText.clear();
    // Without a confirmed stop, streaming threads may still use the elements, so none of the
    // GStreamer references below are given back.
    if (!releasable) {
        qWarning().noquote() << "Skipping unsafe EDIT backend release after shutdown could not be confirmed";
        std::lock_guard lock(retainedMutex);
        retainedPlayers->push_back(this);
        return;
    }
    audio.release();
    if (videoSink)
        gst_object_unref(std::exchange(videoSink, nullptr));
    if (bus)
        gst_object_unref(std::exchange(bus, nullptr));
    if (videoPad) {
        if (videoProbeId)
            gst_pad_remove_probe(videoPad, videoProbeId);
        gst_object_unref(std::exchange(videoPad, nullptr));
    }
    // Released last, after the references to its sink, bus and pad.
    if (playbin)
        gst_object_unref(std::exchange(playbin, nullptr));
}

// --- facade ---------------------------------------------------------------------------------

EditPlayer::EditPlayer(QWidget* videoWindow)
    : impl_(std::make_unique<Impl>(videoWindow))
{
}

EditPlayer::~EditPlayer()
{
    // Must come before release, which reads the releasable flag set here. To have everything
    // freed, call shutdown earlier and destroy the player once isShutdownComplete is true; if the
    // stop is not confirmed as clean at this point, the Impl stays in memory.
    shutdownAndCheck();
    impl_->release();
    if (!impl_->releasable)
        (void)impl_.release();  // kept reachable in the retained list
}

bool EditPlayer::load(const QString& path) { return impl_->load(path); }
bool EditPlayer::unload() { return impl_->unload(); }
void EditPlayer::poll() { impl_->poll(); }
bool EditPlayer::isReady() const { return impl_->ready(); }
bool EditPlayer::isAvailable() const { return impl_->usable && !impl_->shutDown; }
bool EditPlayer::isBusy() const { return impl_->busy(); }
bool EditPlayer::isOffline() const { return impl_->offline; }
int EditPlayer::takeStatus(QString* text) { return impl_->takeStatus(text); }
// The caller shares ownership, so the feed lives on after this player for as long as a copy is
// held.
std::shared_ptr<plovis::EditPflFeed> EditPlayer::pflFeed() const { return impl_->pflFeed; }
void EditPlayer::shutdown() { impl_->shutdown(); }

void EditPlayer::shutdownAndCheck()
{
    impl_->shutdown();
    impl_->releasable = impl_->shutDown && impl_->pendingStop && impl_->pendingStop->stoppedCleanly();
}

bool EditPlayer::isShutdownComplete() const
{
    // Also true for a stop that ended uncleanly; that difference matters only to shutdownAndCheck.
    return impl_->shutDown && impl_->pendingStop && impl_->pendingStop->finished();
}

void EditPlayer::setSteadyClockForTesting(std::int64_t (*clock)())
{
    EditPlayerAudio::setSteadyClock(clock);
}

GstElement* EditPlayer::playbinForTesting() const
{
    return impl_->playbin;
}

bool EditPlayer::play() { return impl_->transport.play(); }
bool EditPlayer::pause() { return impl_->transport.pause(); }
bool EditPlayer::stop() { return impl_->transport.stop(); }
bool EditPlayer::seekKeyUnit(qint64 ms) { return impl_->transport.seekKeyUnit(ms); }
bool EditPlayer::seekAccurate(qint64 ms) { return impl_->transport.seekAccurate(ms); }
bool EditPlayer::startScan(double rate) { return impl_->transport.startScan(rate); }
bool EditPlayer::endScan(bool play, bool toEnd, qint64* positionMs) { return impl_->transport.endScan(play, toEnd, positionMs); }
// The pipeline is asked only when the player is ready; before that the duration counts as unknown.
qint64 EditPlayer::durationMs() { return impl_->ready() ? impl_->transport.queryDurationMs() : -1; }
qint64 EditPlayer::positionMs() const { return impl_->transport.positionMs(); }
bool EditPlayer::isPlaying() const { return impl_->transport.isPlaying(); }
qint64 EditPlayer::frameDurationMs() const { return impl_->transport.frameDurationMs(); }
qint64 EditPlayer::stepTargetMs(qint64 positionMs, int frames) const { return impl_->transport.stepTargetMs(positionMs, frames); }
std::function<QImage()> EditPlayer::captureFrame() const { return impl_->picture.captureFrame(); }
std::array<double, 16> EditPlayer::channelLevels() const { return impl_->audio.channelLevelsNow(); }
EditMeterLevels EditPlayer::inputLevels() const { return impl_->audio.inputLevels(); }
EditMeterLevels EditPlayer::outputLevels() const { return impl_->audio.outputLevels(); }
double EditPlayer::momentaryLoudness() const { return impl_->audio.momentaryLoudness(); }
void EditPlayer::setWindowHandle() { impl_->picture.setWindowHandle(); }
bool EditPlayer::setAspectMode(int mode) { return impl_->picture.setAspectMode(mode); }
bool EditPlayer::setChannelTrimGains(const QString& gains) { return impl_->audio.setChannelTrimGains(gains); }
bool EditPlayer::setDownmixMatrix(const QString& matrix) { return impl_->audio.setDownmixMatrix(matrix); }
bool EditPlayer::setNominalDelayFrames(int frames) { return impl_->audio.setNominalDelayFrames(frames); }
bool EditPlayer::setNominalVolume(double gain) { return impl_->audio.setNominalVolume(gain); }
int EditPlayer::sourceChannelCount() const { return impl_->audio.sourceChannelCount(); }
