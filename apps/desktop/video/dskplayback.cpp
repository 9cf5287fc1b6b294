/*
 * Runs two playbin decks that feed one picture layer to the GPU compositor. A cue stores a path on
 * the deck that is not on air; polling then waits for any old stop, starts the worker's
 * preparation and marks the deck Ready once a frame has reached the compositor. Taking it on air
 * swaps the deck indexes and sends new layer strengths through applyLayers. Progress depends on
 * the caller polling, and a deck's pipeline is only driven from here while it has no stop or
 * preparation object. Failures meet in one pending code and text, which takeError hands over once.
 * The GPU output must be set and build must have succeeded before the first cue.
 */
#include "video/dskplayback.h"

#include "app/clocktime.h"
#include "app/levelclamp.h"
#include "media/picturesizeguard.h"
#include "video/busmessages.h"
#include "video/decoderselection.h"
#include "video/programgpuoutput.h"

#include <gst/app/gstappsink.h>

#include <QDebug>

namespace {

// Bits of playbin's "flags" property. The plug-in's flag type is in no public header, so the
// values are repeated here.
constexpr guint kPlayFlagVideo = 1;
constexpr guint kPlayFlagAudio = 2;
constexpr guint kPlayFlagText = 4;

// Empties the bus so that messages of an earlier clip are not read as events of the next one.
// gst_bus_pop does not wait: it returns null on an empty bus, and the caller owns each message it
// gets.
void dropBusMessages(GstBus* bus)
{
    if (!bus)
        return;
    while (GstMessage* message = gst_bus_pop(bus))
        gst_message_unref(message);
}

// 0 wait, else the preparation's code; a preparation past its deadline counts as offline.
int preparationOutcome(const AsyncFilePreparation& preparation, const QDeadlineTimer& deadline)
{
    // A finished preparation is judged by its own result, even when the deadline has passed since.
    // The deadline only decides for one that is still running.
    if (preparation.finished())
        return preparation.timedOut() ? AsyncFilePreparation::Offline : preparation.code();
    return deadline.hasExpired() ? AsyncFilePreparation::Offline : 0;
}

} // namespace

DskPlayback::~DskPlayback()
{
    const bool confirmed = stop();
    // Without a confirmed stop, other threads may still be using the elements. Keeping the
    // references leaks them, but unreferencing a running pipeline could crash.
    if (!confirmed) {
        qWarning().noquote() << "Retaining DSK producer references after unconfirmed shutdown";
        return;
    }
    // The deck holds three separate references: the bus from gst_element_get_bus, the app sink
    // from gst_bin_get_by_name and the playbin from gst_object_ref_sink.
    for (DskDeck& deck : decks_) {
        if (deck.bus)
            gst_object_unref(deck.bus);
        if (deck.appSink)
            gst_object_unref(deck.appSink);
        if (deck.pipeline)
            gst_object_unref(deck.pipeline);
        deck.bus = nullptr;
        deck.appSink = deck.pipeline = nullptr;
    }
}

// ---------------------------------------------------------------- building

bool DskPlayback::build()
{
    if (started_ || stopping_.load())
        return false;
    for (int index = 0; index < 2; ++index) {
        // A deck that already has a pipeline is refused, so building cannot overwrite references
        // that are still held.
        if (decks_[std::size_t(index)].pipeline || !buildDeck(index))
            return false;
    }
    started_ = true;
    return true;
}

bool DskPlayback::buildDeck(int index)
{
    DskDeck& deck = decks_[std::size_t(index)];
    const QByteArray playerName = QStringLiteral("dsk-%1-player").arg(index).toUtf8();
    GstElement* playbin = gst_element_factory_make("playbin", playerName.constData());
    if (playbin) {
        // Sinking the floating reference makes the deck the playbin's owner. The handlers are
        // connected before the playbin leaves the NULL state, because they only hear of elements
        // created afterwards.
        deck.pipeline = GST_ELEMENT(gst_object_ref_sink(playbin));
        attachElementSetup(deck.pipeline);
        plovis::guardPictureSizes(deck.pipeline);
    }
    GstElement* videoSink = nullptr;
    bool factoriesPresent = true;
    for (const char* required : {"plovisupload", "videoconvert", "appsink"}) {
        GstElementFactory* factory = gst_element_factory_find(required);
        if (!factory) {
            factoriesPresent = false;
            break;
        }
        // The lookup returns a reference, and the factory is only tested for presence, so it is
        // released at once.
        gst_object_unref(factory);
    }
    const QString sinkName = QStringLiteral("dsk-%1-video-appsink").arg(index);
    if (!factoriesPresent) {
        qWarning().noquote() << "Required D3D11 DSK elements are unavailable";
    } else {
        // Constants and formatted numbers only. The upload keeps the clip's size and its alpha.
        const QString description =
            QStringLiteral("queue max-size-buffers=2 max-size-bytes=0 max-size-time=0 ! videoconvert ! "
                           "video/x-raw,format=BGRA ! plovisupload ! video/x-raw,format=BGRA ! appsink name=%1 "
                           "max-buffers=2 drop=true wait-on-eos=false sync=true qos=false enable-last-sample=false")
                .arg(sinkName);
        GError* error = nullptr;
        // TRUE exposes the queue's unlinked sink pad on the bin, which lets playbin link the whole
        // chain as its video sink. The parser can return a bin together with an error, so the two
        // results are tested separately.
        GstElement* bin = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
        if (error) {
            qWarning().noquote() << "Failed to create DSK D3D11 appsink output:" << QString::fromUtf8(error->message);
            g_error_free(error);
        }
        if (bin) {
            videoSink = GST_ELEMENT(gst_object_ref_sink(bin));
            GstElement* sink = gst_bin_get_by_name(GST_BIN(videoSink), sinkName.toUtf8().constData());
            if (sink && GST_IS_APP_SINK(sink)) {
                // The lookup by name added a reference, which the deck now keeps. The app sink
                // therefore stays valid independently of the bin that contains it.
                deck.appSink = sink;
            } else {
                if (sink)
                    gst_object_unref(sink);
                gst_object_unref(videoSink);
                videoSink = nullptr;
            }
        }
    }
    const QByteArray discardName = QStringLiteral("dsk-%1-audio-discard").arg(index).toUtf8();
    GstElement* discard = gst_element_factory_make("fakesink", discardName.constData());
    if (discard) {
        gst_object_ref_sink(discard);
        // With async off, this sink does not make the pipeline wait for an audio preroll; with
        // sync off, it would discard buffers without waiting for the clock.
        g_object_set(discard, "sync", FALSE, "async", FALSE, "enable-last-sample", FALSE, nullptr);
    }
    // Releases what this call has taken, except the playbin, which stays with the deck until the
    // destructor.
    if (!videoSink || !deck.pipeline || !discard) {
        if (videoSink)
            gst_object_unref(videoSink);
        if (discard)
            gst_object_unref(discard);
        if (deck.appSink)
            gst_object_unref(deck.appSink);
        deck.appSink = nullptr;
        return false;
    }
    guint flags = 0;
    g_object_get(deck.pipeline, "flags", &flags, nullptr);
    // Only the three stream bits change and the other flags keep their values: 23 (16+4+2+1)
    // becomes 17, with audio and text gone and video set.
    flags = (flags & ~(kPlayFlagAudio | kPlayFlagText)) | kPlayFlagVideo;
    g_object_set(deck.pipeline, "flags", flags, "video-sink", videoSink, "audio-sink", discard, "volume", 0.0, "mute",
                 TRUE, nullptr);
    // Setting the properties gave playbin its own references to both sinks, so the local ones can
    // go.
    gst_object_unref(videoSink);
    gst_object_unref(discard);
    if (!enforceAudioIsolation(deck.pipeline)) {
        qWarning().noquote() << "DSK audio isolation could not be enforced";
        return false;
    }
    deck.bus = gst_element_get_bus(deck.pipeline);
    return deck.bus != nullptr;
}

bool DskPlayback::enforceAudioIsolation(GstElement* pipeline)
{
    if (!pipeline)
        return false;
    // A property write reports no result, so the values are set first and then read back. The
    // audio sink is only checked, not set: a playbin without a fakesink fails here.
    guint flags = 0;
    g_object_get(pipeline, "flags", &flags, nullptr);
    flags = (flags & ~(kPlayFlagAudio | kPlayFlagText)) | kPlayFlagVideo;
    g_object_set(pipeline, "flags", flags, "volume", 0.0, "mute", TRUE, nullptr);
    guint readFlags = 0;
    gboolean mute = FALSE;
    GstElement* audioSink = nullptr;
    // Starts at a value that cannot pass the test below, so a volume that was not read does not
    // count as silent.
    double volume = -1.0;
    g_object_get(pipeline, "flags", &readFlags, "mute", &mute, "audio-sink", &audioSink, "volume", &volume, nullptr);
    bool discarding = false;
    if (audioSink) {
        GstElementFactory* factory = gst_element_get_factory(audioSink);
        // Compares the name of the factory, because the element itself carries a name of its own
        // such as "dsk-0-audio-discard".
        discarding = factory && g_strcmp0(GST_OBJECT_NAME(factory), "fakesink") == 0;
        gst_object_unref(audioSink);
    }
    return (readFlags & kPlayFlagAudio) == 0 && volume == 0.0 && mute && discarding;
}

// Returns the deck's own pointer without adding a reference, as appSinkOf does. It is null before
// build and for an index other than 0 or 1.
GstElement* DskPlayback::playbinOf(int deck) const
{
    return validDeck(deck) ? decks_[std::size_t(deck)].pipeline : nullptr;
}

GstElement* DskPlayback::appSinkOf(int deck) const
{
    return validDeck(deck) ? decks_[std::size_t(deck)].appSink : nullptr;
}

// ---------------------------------------------------------------- layers and failures

bool DskPlayback::applyLayers()
{
    if (!gpuOutput_)
        return false;
    // Each deck's weight is its share of the mix times its own opacity. At progress 0.25, with
    // opacity 0.8 coming in and 1.0 going out, the weights are 0.2 and 0.75.
    if (transitioning_)
        return gpuOutput_->setDskMix(incomingDeck_, mixProgress_ * opacity_, outgoingDeck_,
                                     (1.0f - mixProgress_) * outgoingOpacity_);
    return gpuOutput_->setDskMix(onAirDeck_, validDeck(onAirDeck_) ? opacity_ : 0.0f, -1, 0.0f);
}

// Resets the bookkeeping only. The compositor is not told, so a caller whose layers change has to
// send them itself.
void DskPlayback::endMix()
{
    transitioning_ = false;
    incomingDeck_ = outgoingDeck_ = -1;
    mixProgress_ = 1.0f;
    outgoingOpacity_ = 0.0f;
}

// Records the failure and removes the picture, but leaves the pipeline and any preparation as they
// are; resetDskDeck stops them later, since Failed is not None.
void DskPlayback::fail(int index, const QString& text, FailureKind kind)
{
    DskDeck& deck = decks_[std::size_t(index)];
    deck.state = DskDeckState::Failed;
    deck.playing = false;
    deck.message = text;
    // During a mix the incoming deck is already onAirDeck_. If the outgoing one fails, the mix
    // ends early with the incoming picture at its full opacity, and the error is reported as a cue
    // failure because the on-air deck still works.
    const bool outgoingOfMix = kind == FailureKind::OnAir && index != onAirDeck_ && transitioning_
        && index == outgoingDeck_;
    if (gpuOutput_) {
        gpuOutput_->clearDskFrame(index);
        if (outgoingOfMix) {
            endMix();
            applyLayers();
        } else if (kind == FailureKind::OnAir) {
            gpuOutput_->setDskMix(-1, 0.0f, -1, 0.0f);
        }
    }
    // There is a single slot, so a newer failure replaces one that has not been fetched yet.
    pendingErrorCode_ = kind == FailureKind::Cue || outgoingOfMix ? DskErrorCode::CueFailure : DskErrorCode::OnAirFailure;
    pendingErrorText_ = text;
}

// A stop object counts as busy even after it has finished, until serviceStops has checked its
// result and removed it.
bool DskPlayback::deckIsFree(int index) const
{
    const DskDeck& deck = decks_[std::size_t(index)];
    return deck.pipeline && !deck.stop && !deck.preparation;
}

bool DskPlayback::setDeckState(int index, GstState state)
{
    if (!deckIsFree(index))
        return false;
    // An asynchronous state change counts as success here; if it fails later, the error arrives on
    // the bus and pollState handles it.
    return gst_element_set_state(decks_[std::size_t(index)].pipeline, state) != GST_STATE_CHANGE_FAILURE;
}

// ---------------------------------------------------------------- cue and reset

bool DskPlayback::cue(const QString& path, std::int64_t inMs, std::int64_t outMs)
{
    if (!live() || path.isEmpty() || !gpuOutput_)
        return false;
    // A negative Out means no Out point. In 5000 with Out 5000 is refused as empty. The test comes
    // before releaseCue, so bad points leave an earlier cue in place.
    if (inMs < 0 || (outMs >= 0 && inMs >= outMs)) {
        pendingErrorCode_ = DskErrorCode::CueFailure;
        pendingErrorText_ = QStringLiteral("The DSK In or Out point is invalid.");
        return false;
    }
    // During a mix both decks are on screen, so neither is available for a cue.
    if (transitioning_ || !releaseCue())
        return false;
    // With nothing on air the index is -1 and deck 0 is used; otherwise it is the deck that is not
    // on air.
    cueDeck_ = onAirDeck_ == 0 ? 1 : 0;
    if (!resetDskDeck(cueDeck_))
        return false;
    DskDeck& deck = decks_[std::size_t(cueDeck_)];
    // Set after the reset, which clears this field. If the old clip is still stopping, the path
    // waits here until serviceStops finds the deck stopped.
    deck.pendingPath = path;
    deck.offline = false;
    // The time starts now and also covers the wait for the old clip to stop.
    deck.deadline = QDeadlineTimer(kPreparationTimeoutMs, Qt::CoarseTimer);
    deck.inMs = inMs;
    deck.outMs = outMs;
    deck.state = DskDeckState::Preparing;
    pendingErrorCode_ = DskErrorCode::None;
    pendingErrorText_.clear();
    // An idle deck starts its preparation within this call. True therefore means that the cue was
    // accepted, not that it is ready.
    pollPreparation();
    return deck.state != DskDeckState::Failed;
}

bool DskPlayback::releaseCue()
{
    if (!live() || !gpuOutput_)
        return false;
    if (!validDeck(cueDeck_))
        return true;
    const int old = cueDeck_;
    cueDeck_ = -1;
    return resetDskDeck(old);
}

// Starts a background stop and returns without waiting for it, so true can mean that the stop is
// still running.
bool DskPlayback::resetDskDeck(int index)
{
    if (!validDeck(index))
        return true;
    DskDeck& deck = decks_[std::size_t(index)];
    // Cleared before the early returns, so a cue that was withdrawn during a stop does not start
    // once the stop ends.
    deck.pendingPath.clear();
    if (deck.stop)
        return !deck.stop->finished() || deck.stop->stoppedCleanly();
    // None without a stop object means that nothing was loaded since the last reset, so there is
    // nothing to stop.
    if (deck.state == DskDeckState::None)
        return true;
    if (gpuOutput_)
        gpuOutput_->clearDskFrame(index);
    GstElement* pipeline = deck.pipeline;
    GstBus* bus = deck.bus;
    // The callback captures plain pointers, not the deck. They stay valid because the destructor
    // releases them only after a confirmed stop. It drops what the old clip left behind: messages,
    // video filter and URI.
    deck.stop = AsyncPipelineStop::start(
        pipeline,
        [pipeline, bus] {
            dropBusMessages(bus);
            g_object_set(pipeline, "video-filter", nullptr, "uri", nullptr, nullptr);
        },
        AsyncFilePreparation::retire(std::move(deck.preparation)));
    // Makes the pointer null whatever retire did with its argument; deckIsFree relies on that.
    deck.preparation.reset();
    // A stop that has already finished uncleanly at this point is treated as one whose worker
    // could not start.
    if (deck.stop->finished() && !deck.stop->stoppedCleanly()) {
        fail(index, QStringLiteral("Could not start the DSK stop worker."), FailureKind::Cue);
        return false;
    }
    // The state becomes None while the stop may still be running; deck.stop is what tells the two
    // situations apart.
    deck.state = DskDeckState::None;
    deck.message.clear();
    deck.stillImage = deck.playing = false;
    deck.inMs = 0;
    deck.outMs = -1;
    return true;
}

// ---------------------------------------------------------------- preparation

void DskPlayback::serviceStops()
{
    for (int index = 0; index < 2; ++index) {
        DskDeck& deck = decks_[std::size_t(index)];
        if (deck.stop && !deck.stop->finished()) {
            // Only the waiting cue is given up at its deadline. The stop itself goes on, and the
            // deck can be used again once it ends cleanly.
            if (!deck.pendingPath.isEmpty() && deck.deadline.hasExpired()) {
                deck.pendingPath.clear();
                fail(index, QStringLiteral("The previous DSK source is still stopping."), FailureKind::Cue);
            }
            continue;
        }
        if (deck.stop && !deck.stop->stoppedCleanly()) {
            deck.pendingPath.clear();
            // An unclean stop object is kept, which bars the deck from further use. The state test
            // reports this once instead of at every poll.
            if (deck.state != DskDeckState::Failed)
                fail(index, QStringLiteral("Could not stop the DSK pipeline."), FailureKind::Cue);
            continue;
        }
        if (deck.stop) {
            deck.stop.reset();
            // Cleared a second time, because a frame may still have arrived after resetDskDeck
            // cleared the first one.
            if (gpuOutput_)
                gpuOutput_->clearDskFrame(index);
        }
        if (!stopping_.load() && !deck.pendingPath.isEmpty())
            startPreparation(index);
    }
}

void DskPlayback::startPreparation(int index)
{
    DskDeck& deck = decks_[std::size_t(index)];
    const QString path = deck.pendingPath;
    deck.pendingPath.clear();
    if (!enforceAudioIsolation(deck.pipeline)) {
        fail(index, QStringLiteral("DSK audio isolation could not be enforced."), FailureKind::Cue);
        return;
    }
    // Emptied before the preparation starts, so that later messages belong to the new clip.
    dropBusMessages(deck.bus);
    if (gpuOutput_)
        gpuOutput_->clearDskFrame(index);
    deck.stillImage = false;
    deck.state = DskDeckState::Preparing;
    deck.message.clear();
    AsyncFilePreparation::Request request;
    request.path = path;
    request.inMs = deck.inMs;
    request.outMs = deck.outMs;
    request.rate = 1.0;
    request.handleStillImages = true;
    // The worker gets only what is left of the cue's time: after 3 s of waiting for the old stop,
    // 7000 of the 10000 ms remain.
    deck.preparation = AsyncFilePreparation::start(deck.pipeline, request, int(std::max<qint64>(0, deck.deadline.remainingTime())));
}

void DskPlayback::pollPreparation()
{
    if (stopping_.load())
        return;
    // Comes first, so that a deck whose stop has just ended starts its waiting cue in the same
    // poll.
    serviceStops();
    if (gpuOutput_ && gpuOutput_->takeDskCompositionFailure()) {
        const QString text = QStringLiteral("GPU composition of the DSK frame failed. Base video will continue.");
        // The failure does not say which deck caused it. The on-air deck is blamed if there is
        // one, otherwise the cued one.
        if (validDeck(onAirDeck_)) {
            if (deckIsFree(onAirDeck_))
                gst_element_set_state(decks_[std::size_t(onAirDeck_)].pipeline, GST_STATE_PAUSED);
            fail(onAirDeck_, text, FailureKind::OnAir);
        } else if (validDeck(cueDeck_)) {
            fail(cueDeck_, text, FailureKind::Cue);
        }
        return;
    }
    if (!gpuOutput_ || !validDeck(cueDeck_))
        return;
    DskDeck& deck = decks_[std::size_t(cueDeck_)];
    if (deck.stop || !deck.pendingPath.isEmpty() || deck.state != DskDeckState::Preparing || !deck.preparation)
        return;
    // Cancellation is tested first, so that a cancelled preparation is not reported as an offline
    // file.
    const int outcome = deck.preparation->cancelled() ? AsyncFilePreparation::Failed
                                                      : preparationOutcome(*deck.preparation, deck.deadline);
    if (outcome == 0)
        return;
    if (outcome == AsyncFilePreparation::Ready) {
        if (!deck.preparation->hasVideo()) {
            fail(cueDeck_, QStringLiteral("No playable video stream was found in the DSK clip."), FailureKind::Cue);
            return;
        }
        deck.stillImage = deck.preparation->stillImage();
        // A still image has no timeline, so the In and Out points of the cue are dropped.
        if (deck.stillImage) {
            deck.inMs = 0;
            deck.outMs = -1;
        }
        // The worker can be done before the first frame reaches the compositor. The deck stays
        // Preparing until then, because take needs a picture to show at once. Dropping the
        // preparation makes the deck free for state changes.
        if (gpuOutput_->hasDskFrame(cueDeck_)) {
            deck.preparation.reset();
            deck.state = DskDeckState::Ready;
        } else if (deck.deadline.hasExpired()) {
            fail(cueDeck_, QStringLiteral("No DSK frame arrived before the preparation deadline."), FailureKind::Cue);
        }
        return;
    }
    deck.offline = outcome == AsyncFilePreparation::Offline;
    QString text;
    // The worker's message is read only once it has finished; a deadline or a cancellation can end
    // the wait earlier.
    if (outcome == AsyncFilePreparation::Offline)
        text = QStringLiteral("Media offline: the file is missing or did not respond in time.");
    else if (deck.preparation->finished())
        text = deck.preparation->message();
    else
        text = QStringLiteral("Media preparation was cancelled.");
    fail(cueDeck_, text, FailureKind::Cue);
}

void DskPlayback::pollState()
{
    if (stopping_.load())
        return;
    pollPreparation();
    for (int index = 0; index < 2; ++index) {
        DskDeck& deck = decks_[std::size_t(index)];
        // Messages of a deck that is being stopped or prepared stay queued and are not judged
        // here.
        if (!deck.bus || deck.stop || deck.preparation || deck.state == DskDeckState::None)
            continue;
        while (GstMessage* message = gst_bus_pop(deck.bus)) {
            switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_STATE_CHANGED:
                logStateChangedMessage(message);
                break;
            case GST_MESSAGE_ERROR: {
                const BusErrorInfo error = logBusError(message, QStringLiteral("Unknown DSK GStreamer error"));
                deck.offline = error.resourceMissing;
                // Whatever is not the cued deck counts as on air, including the outgoing deck of a
                // mix, which fail then sorts out.
                fail(index, error.text, index == cueDeck_ ? FailureKind::Cue : FailureKind::OnAir);
                break;
            }
            case GST_MESSAGE_EOS:
                // The end only sets a pending code. The deck stays OnAir with its last picture, so
                // the caller can choose between pauseAtCompletion and rewindToIn.
                if (index == onAirDeck_ && deck.state == DskDeckState::OnAir) {
                    deck.playing = false;
                    pendingErrorCode_ = DskErrorCode::EndReached;
                    pendingErrorText_.clear();
                } else if (index == cueDeck_ && deck.state == DskDeckState::Preparing) {
                    fail(index, QStringLiteral("Could not retrieve video frames from the DSK media."),
                         FailureKind::Cue);
                }
                break;
            default:
                break;
            }
            gst_message_unref(message);
        }
    }
    pollPreparation();
}

// ---------------------------------------------------------------- take, mix, opacity

bool DskPlayback::take(bool play, bool mix, float opacity)
{
    if (!live() || !gpuOutput_ || !validDeck(cueDeck_) || decks_[std::size_t(cueDeck_)].state != DskDeckState::Ready
        || !gpuOutput_->hasDskFrame(cueDeck_))
        return false;
    const int incoming = cueDeck_;
    DskDeck& deck = decks_[std::size_t(incoming)];
    // Started before the indexes change, so a failure leaves the previous on-air deck untouched. A
    // still image has nothing to run.
    if (play && !deck.stillImage && !setDeckState(incoming, GST_STATE_PLAYING)) {
        fail(incoming, QStringLiteral("Could not play the DSK media."), FailureKind::Cue);
        return false;
    }
    const int previous = onAirDeck_;
    onAirDeck_ = incoming;
    cueDeck_ = -1;
    deck.state = DskDeckState::OnAir;
    deck.message.clear();
    deck.playing = play;
    // A mix with nothing on air becomes a cut, as there is no outgoing deck to fade.
    if (mix && validDeck(previous) && previous != incoming) {
        transitioning_ = true;
        incomingDeck_ = incoming;
        outgoingDeck_ = previous;
        mixProgress_ = 0.0f;
        // Saved before opacity_ takes its new value, so the old picture fades from the strength it
        // had.
        outgoingOpacity_ = opacity_;
    } else {
        endMix();
    }
    opacity_ = clampUnit(opacity);
    if (!applyLayers()) {
        setDeckState(incoming, GST_STATE_PAUSED);
        fail(incoming, QStringLiteral("Could not display the DSK GPU frame."), FailureKind::OnAir);
        return false;
    }
    // After a cut the previous deck is stopped only once the new layer is in place. In a mix it
    // must keep running until setTransitionMix reaches 1.
    if (!transitioning_ && validDeck(previous) && previous != incoming)
        resetDskDeck(previous);
    return true;
}

bool DskPlayback::setTransitionMix(float progress)
{
    if (!live() || !transitioning_)
        return false;
    mixProgress_ = clampUnit(progress);
    if (!applyLayers())
        return false;
    // At 1 the outgoing deck has just been given weight 0, so ending the mix changes nothing on
    // screen. Its index is copied first, because endMix sets it to -1.
    if (mixProgress_ >= 1.0f) {
        const int outgoing = outgoingDeck_;
        endMix();
        resetDskDeck(outgoing);
    }
    return true;
}

bool DskPlayback::setOpacity(float opacity)
{
    if (!live() || !validDeck(onAirDeck_))
        return false;
    // During a mix this changes the incoming deck's strength only; the outgoing one keeps its
    // saved opacity.
    opacity_ = clampUnit(opacity);
    return applyLayers();
}

// ---------------------------------------------------------------- playback of the ON AIR DSK

bool DskPlayback::play()
{
    if (!live() || !validDeck(onAirDeck_) || decks_[std::size_t(onAirDeck_)].state != DskDeckState::OnAir)
        return false;
    DskDeck& deck = decks_[std::size_t(onAirDeck_)];
    if (deck.playing)
        return true;
    // For a still image only the flag changes, since its pipeline has nothing to play.
    if (deck.stillImage || setDeckState(onAirDeck_, GST_STATE_PLAYING)) {
        deck.playing = true;
        return true;
    }
    fail(onAirDeck_, QStringLiteral("Could not play the DSK media."), FailureKind::OnAir);
    return false;
}

bool DskPlayback::pause()
{
    if (!live() || !validDeck(onAirDeck_) || decks_[std::size_t(onAirDeck_)].state != DskDeckState::OnAir)
        return false;
    if (setDeckState(onAirDeck_, GST_STATE_PAUSED)) {
        decks_[std::size_t(onAirDeck_)].playing = false;
        return true;
    }
    fail(onAirDeck_, QStringLiteral("Could not pause the DSK media."), FailureKind::OnAir);
    return false;
}

// Leaves a pending EndReached in place, so takeError still reports it.
bool DskPlayback::pauseAtCompletion()
{
    return pause();
}

bool DskPlayback::seekToIn(int index)
{
    if (!deckIsFree(index))
        return false;
    const DskDeck& deck = decks_[std::size_t(index)];
    // The flush discards queued data and also lets a pipeline that has reached its end play again;
    // the accurate flag avoids landing on a nearby keyframe. In 2000 and Out 5000 give a segment
    // from 2 s to 5 s. Without an Out point the stop position is left unchanged.
    return gst_element_seek(deck.pipeline, 1.0, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            GST_SEEK_TYPE_SET, clockTimeFromMs(deck.inMs),
                            deck.outMs >= 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                            deck.outMs >= 0 ? clockTimeFromMs(deck.outMs) : GST_CLOCK_TIME_NONE);
}

bool DskPlayback::rewindToIn(bool play)
{
    // Reads the bus first, so that an end or error already queued is handled before the seek and
    // not mistaken for one of the new run.
    pollState();
    if (!live() || !validDeck(onAirDeck_) || decks_[std::size_t(onAirDeck_)].state != DskDeckState::OnAir)
        return false;
    DskDeck& deck = decks_[std::size_t(onAirDeck_)];
    if (deck.stillImage) {
        deck.playing = play;
        return true;
    }
    if (!seekToIn(onAirDeck_)) {
        fail(onAirDeck_, QStringLiteral("Could not return the DSK media to its In point."), FailureKind::OnAir);
        return false;
    }
    if (!setDeckState(onAirDeck_, play ? GST_STATE_PLAYING : GST_STATE_PAUSED)) {
        fail(onAirDeck_,
             play ? QStringLiteral("Could not start repeated DSK playback.")
                  : QStringLiteral("Could not stop the DSK media at its In point."),
             FailureKind::OnAir);
        return false;
    }
    // The end that led to this rewind is out of date now. Other pending errors stay for takeError.
    if (pendingErrorCode_ == DskErrorCode::EndReached) {
        pendingErrorCode_ = DskErrorCode::None;
        pendingErrorText_.clear();
    }
    deck.playing = play;
    return true;
}

bool DskPlayback::clear()
{
    if (!live() || !gpuOutput_)
        return false;
    // The layer goes first, so the picture disappears before its decks stop. If the compositor
    // refuses, the decks are left as they are.
    if (!gpuOutput_->setDskMix(-1, 0.0f, -1, 0.0f))
        return false;
    // Both resets run before their results are combined, so a failure of the first deck does not
    // leave the second one loaded.
    const bool first = resetDskDeck(0);
    const bool second = resetDskDeck(1);
    onAirDeck_ = cueDeck_ = -1;
    endMix();
    opacity_ = 0.0f;
    pendingErrorCode_ = DskErrorCode::None;
    pendingErrorText_.clear();
    return first && second;
}

// ---------------------------------------------------------------- queries

int DskPlayback::state()
{
    // The query also polls, so calling it can start a waiting cue or change a deck's state.
    pollPreparation();
    // An on-air deck hides the state of the cue, which cueStatus reports on its own.
    if (validDeck(onAirDeck_)) {
        const DskDeckState onAir = decks_[std::size_t(onAirDeck_)].state;
        if (onAir == DskDeckState::Failed)
            return int(DskDeckState::Failed);
        if (onAir == DskDeckState::OnAir)
            return int(DskDeckState::OnAir);
    }
    return validDeck(cueDeck_) ? int(decks_[std::size_t(cueDeck_)].state) : 0;
}

int DskPlayback::cueStatus()
{
    pollPreparation();
    return validDeck(cueDeck_) ? int(decks_[std::size_t(cueDeck_)].state) : 0;
}

bool DskPlayback::isCueOffline() const
{
    return validDeck(cueDeck_) && decks_[std::size_t(cueDeck_)].offline;
}

bool DskPlayback::isOnAirOffline() const
{
    return validDeck(onAirDeck_) && decks_[std::size_t(onAirDeck_)].offline;
}

bool DskPlayback::isPlaying() const
{
    return live() && validDeck(onAirDeck_) && decks_[std::size_t(onAirDeck_)].state == DskDeckState::OnAir
        && decks_[std::size_t(onAirDeck_)].playing;
}

std::int64_t DskPlayback::positionMs() const
{
    if (!live() || !validDeck(onAirDeck_) || !deckIsFree(onAirDeck_))
        return -1;
    gint64 position = -1;
    if (!gst_element_query_position(decks_[std::size_t(onAirDeck_)].pipeline, GST_FORMAT_TIME, &position) || position < 0)
        return -1;
    // Whole milliseconds, rounded down: 1,999,999,999 ns gives 1999. Callers get -1 when nothing
    // is on air, the deck is busy or the query fails.
    return position / GST_MSECOND;
}

std::int64_t DskPlayback::durationMs() const
{
    if (!live() || !validDeck(onAirDeck_) || !deckIsFree(onAirDeck_))
        return -1;
    gint64 duration = -1;
    if (!gst_element_query_duration(decks_[std::size_t(onAirDeck_)].pipeline, GST_FORMAT_TIME, &duration) || duration < 0)
        return -1;
    return duration / GST_MSECOND;
}

QString DskPlayback::deckMessage() const
{
    // The message of the cued deck comes before that of the on-air deck.
    if (validDeck(cueDeck_) && !decks_[std::size_t(cueDeck_)].message.isEmpty())
        return decks_[std::size_t(cueDeck_)].message;
    if (validDeck(onAirDeck_))
        return decks_[std::size_t(onAirDeck_)].message;
    return QString();
}

// Reading clears the slot. A null text pointer still consumes the error, and its text is lost.
int DskPlayback::takeError(QString* text)
{
    const DskErrorCode code = pendingErrorCode_;
    if (text)
        *text = pendingErrorText_;
    pendingErrorCode_ = DskErrorCode::None;
    pendingErrorText_.clear();
    return int(code);
}

bool DskPlayback::anyStopRunning() const
{
    for (const DskDeck& deck : decks_) {
        // A finished stop that serviceStops has not removed yet does not count as running.
        if (deck.stop && !deck.stop->finished())
            return true;
    }
    return false;
}

bool DskPlayback::stop()
{
    stopping_.store(true);
    detachBus();
    // Repeated calls return at once after a confirmed stop; after an unconfirmed one they go
    // through the decks again.
    if (stopConfirmed_)
        return true;
    bool all = true;
    for (DskDeck& deck : decks_) {
        deck.pendingPath.clear();
        if (deck.stop) {
            // This deck already has a background stop, so its result is used instead of stopping
            // the pipeline twice. The call stands left of the && so that it runs even after
            // another deck has failed.
            all = deck.stop->stoppedCleanly() && all;
            continue;
        }
        if (deck.preparation) {
            // retire returns a function, which is called right here on the shutdown worker;
            // resetDskDeck hands it to the background stop instead. It comes before the pipeline
            // goes to NULL, so the preparation is dealt with first.
            AsyncFilePreparation::retire(std::move(deck.preparation))();
            deck.preparation.reset();
        }
        if (deck.pipeline)
            all = stopPipelineToNull(deck.pipeline, QStringLiteral("DSK playbin")) && all;
    }
    stopConfirmed_ = all;
    return all;
}
