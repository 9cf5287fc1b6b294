/*
 * Runs two file decks, an audio output, two DSK players and a GPU compositor as one ON AIR engine.
 * A CUE loads the deck that is not ON AIR; a TAKE changes the compositor's mix, swaps the sound
 * gates and makes that deck the ON AIR one. Errors and ends of stream are popped from the
 * pipelines' buses on the GUI thread and kept as a single pending event until the controller
 * fetches it. The epoch counter marks each ON AIR change. Shutdown goes in repeatable steps on the
 * GUI thread and ends on a detached worker.
 */
#include "video/dualdeckengine.h"

#include "app/levelclamp.h"
#include "video/busmessages.h"

#include "audio/audiooutputdevice.h"
#include "gst/audio/audio_channel_map.h"
#include "gst/audio/audio_loudness.h"

#include <QDebug>
#include <QStackedLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// This switch and the hold below are process-wide, so they act on the shutdown of any engine, not
// on a chosen one.
std::atomic<bool> workerStartFault{false};
std::mutex workerHoldMutex;
std::condition_variable workerHoldReleased;
// Read and written under workerHoldMutex; a worker waits on workerHoldReleased while it is true.
bool workerHold = false;

// How long after the sound's end a late picture may still post its own end of stream, and how
// far before the clip's end the sound may stop and still count as having reached it.
constexpr std::int64_t kClockEndGraceUs = 60000;
constexpr std::int64_t kClockEndSlackMs = 100;
// Two seconds: restoreOnAirFrame() answers "still waiting" until then and fails afterwards.
constexpr std::int64_t kRestoreWaitUs = 2000000;
// A held cut is made at the latest this long after the picture delay, whether or not the clip
// has played its first frame; while it waits, the engine looks every kHeldCutPollMs whether
// the compositor made it, to release the outgoing deck.
constexpr int kHeldCutSlackMs = 100;
constexpr int kHeldCutPollMs = 5;

// Monotonic, so setting the system's wall clock does not disturb the waits. endOnClock() compares
// it with the time from audioPlayedTo(), which must therefore be on the same clock.
std::int64_t steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::unique_ptr<DualDeckBackend> DualDeckEngine::createBackend(QWidget* programWindow, QWidget* monitorHost,
                                                               bool fourK, DualDeckHooks hooks)
{
    return DualDeckBackend::create(std::make_unique<DualDeckEngine>(programWindow, monitorHost, fourK, std::move(hooks)));
}

void DualDeckEngine::setShutdownWorkerStartFault(bool fail)
{
    workerStartFault.store(fail);
}

void DualDeckEngine::holdShutdownWorkers(bool hold)
{
    {
        // The inner scope ends the lock before notify_all(), so a woken worker does not run
        // straight into a held mutex.
        std::lock_guard lock(workerHoldMutex);
        workerHold = hold;
    }
    workerHoldReleased.notify_all();
}

DualDeckEngine::DualDeckEngine(QWidget* programWindow, QWidget* monitorHost, bool fourK, DualDeckHooks hooks)
    : hooks_(std::move(hooks))
{
    heldCutTimer_.setSingleShot(true);
    // The lambda captures this without a context object. That holds because the timer is a member:
    // the connection goes with its sender, the engine's own timer.
    QObject::connect(&heldCutTimer_, &QTimer::timeout, [this] { serviceHeldCut(); });
    // The size must be settled before construct(), which passes it to the widgets, the decks and
    // the compositor.
    if (fourK) {
        outputWidth_ = 3840;
        outputHeight_ = 2160;
    }
    construct(programWindow, monitorHost);
}

// Builds in dependency order and returns at the first failure. The constructor reports nothing; a
// failed build shows only in started_ not being set, and the destructor still stops whatever was
// made.
void DualDeckEngine::construct(QWidget* programWindow, QWidget* monitorHost)
{
    if (!plovis::buildOutputWidgets(programWindow, monitorHost, QSize(outputWidth_, outputHeight_), &widgets_))
        return;
    for (int deck = 0; deck < 2; ++deck) {
        // The handler gets this as its user data and runs on GStreamer threads, so the engine must
        // outlive the pipelines' message traffic.
        if (!decks_[std::size_t(deck)].build(deck, outputWidth_, outputHeight_, &DualDeckEngine::onPipelineMessage, this))
            return;
    }
    const bool audioStarted = hooks_.startAudioOutput
        ? hooks_.startAudioOutput()
        : audio_.start(&DualDeckEngine::onPipelineMessage, this, programOutputDeviceId());
    if (!audioStarted)
        return;
    if (hooks_.buildDsk ? !hooks_.buildDsk() : !dsk_.build())
        return;
    sound_.levelTap().setProgramLevel(audio_.programLevelElement());
    // All program media run on one clock.
    if (GstClock* clock = gst_system_clock_obtain()) {
        // An entry may be null or no pipeline at all; the check in the loop skips it.
        std::vector<GstElement*> pipelines{audio_.pipelineElement(), dsk_.playbinOf(0), dsk_.playbinOf(1)};
        for (DeckSourceSession& deck : decks_)
            pipelines.push_back(deck.pipeline());
        for (GstElement* pipeline : pipelines) {
            // Fixes the clock, so that a pipeline does not choose one of its own, such as an audio
            // sink's. Times of the decks, the DSK players and the sound can then be compared.
            if (pipeline && GST_IS_PIPELINE(pipeline))
                gst_pipeline_use_clock(GST_PIPELINE(pipeline), clock);
        }
        // Drops the reference from gst_system_clock_obtain(); the pipelines hold their own.
        gst_object_unref(clock);
    }
    widgets_.programStack->setCurrentWidget(widgets_.programGpuWidget);
    widgets_.monitorStack->setCurrentWidget(widgets_.monitorGpuWidget);
    widgets_.programGpuWidget->raise();
    widgets_.monitorGpuWidget->raise();
    // winId() makes Qt create the native window if there is none yet; the compositor draws into
    // these two windows.
    gpuOutput_ = ProgramGpuOutput::create(quintptr(widgets_.programGpuWidget->winId()),
                                          quintptr(widgets_.monitorGpuWidget->winId()), std::uint32_t(outputWidth_),
                                          std::uint32_t(outputHeight_));
    picture_.setOutput(gpuOutput_.get());
    if (!gpuOutput_->start()) {
        qWarning().noquote() << "Failed to start the ON AIR GPU compositor";
        return;
    }
    picture_.applyKept();
    // The X server keeps no copy of the window: an uncovered program window needs the picture
    // presented again, also when nothing new is ON AIR.
    if (auto* surface = qobject_cast<plovis::GpuOutputSurface*>(widgets_.programGpuWidget)) {
        ProgramGpuOutput* output = gpuOutput_.get();
        // The receiver is the surface, not the engine, so this connection would outlast the engine
        // with a dangling output pointer. The destructor disconnects it through programExposed_
        // before it destroys the compositor.
        programExposed_ = QObject::connect(surface, &plovis::GpuOutputSurface::exposed, surface,
                                           [output] { output->presenter().requestRepaint(); });
    }
    for (int deck = 0; deck < 2; ++deck) {
        DeckSourceSession& session = decks_[std::size_t(deck)];
        session.setGpuOutput(gpuOutput_.get());
        if (!gpuOutput_->attachDeck(deck, session.pipeline(), session.appSink())) {
            qWarning().noquote() << "Failed to connect Deck" << deck << "to the ON AIR GPU compositor";
            return;
        }
    }
    // The hook attaches the DSK players in one call, whereas the real step attaches them one at a
    // time; either way a failure leaves the engine not started.
    if (hooks_.attachDsk) {
        if (!hooks_.attachDsk(*gpuOutput_)) {
            qWarning().noquote() << "Failed to connect DSK" << 0 << "to the ON AIR GPU compositor";
            return;
        }
    } else {
        for (int index = 0; index < 2; ++index) {
            if (!gpuOutput_->attachDsk(index, dsk_.playbinOf(index), dsk_.appSinkOf(index))) {
                qWarning().noquote() << "Failed to connect DSK" << index << "to the ON AIR GPU compositor";
                return;
            }
        }
    }
    dsk_.setGpuOutput(gpuOutput_.get());
    // Set only once both decks and the DSK players are attached, so calls that check started() do
    // not meet a half-built engine.
    started_ = true;
    // Run once here so that the decks get the picture delay for the current audio latency before
    // the first CUE.
    serviceAudioDevice();
}

DualDeckEngine::~DualDeckEngine()
{
    // Does nothing further when the worker was already launched. An engine freed by
    // DualDeckBackend after a confirmed stop takes that path.
    stop();
    if (shutdownConfirmed()) {
        // Elements are released only after a confirmed stop; without it streaming threads may
        // still be inside them.
        for (DeckSourceSession& deck : decks_)
            deck.releaseElements();
    } else {
        qWarning().noquote() << "Skipping unsafe dual-deck backend release after shutdown could not be confirmed";
    }
    // The picture settings let go of the compositor, and the expose connection is cut, before the
    // compositor is destroyed below.
    picture_.setOutput(nullptr);
    QObject::disconnect(programExposed_);
    if (gpuOutput_)
        ProgramGpuOutput::destroy(gpuOutput_);
}

// The handler on GStreamer threads: level messages are taken here (the deck bus meters into
// the bus levels, the rest into the level tap) and never reach the bus queue; everything else
// is handled on the GUI thread from the popped queue.
GstBusSyncReply DualDeckEngine::onPipelineMessage(GstBus*, GstMessage* message, gpointer self)
{
    const GstStructure* structure = gst_message_get_structure(message);
    // Only element messages named "level" are kept off the queue. They arrive at a steady rate,
    // and passing them on would fill the bus between two GUI-thread polls.
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ELEMENT || !structure || !gst_structure_has_name(structure, "level"))
        return GST_BUS_PASS;
    static_cast<DualDeckEngine*>(self)->sound_.handleLevelMessage(message, structure);
    // A sync handler that answers GST_BUS_DROP owns the message and has to unref it.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void DualDeckEngine::setTakeGate(int deck, bool open)
{
    // Callers may pass -1 for "no deck", as take() does not but a plain clear-up may; such a call
    // changes nothing.
    if (!validDeck(deck))
        return;
    if (hooks_.setTakeGate)
        hooks_.setTakeGate(deck, open);
    else
        audio_.setDeckTakeActive(deck, open);
}

// Brings the sound's fade to the picture's FTB coverage. After setFtbCoverage(0.5, false) the two
// can differ; the next TAKE or OFF AIR joins them again here.
void DualDeckEngine::applyFtbToSound()
{
    if (hooks_.applyFtbToSound)
        hooks_.applyFtbToSound(picture_.ftbCoverage());
    else
        audio_.setFadeAmount(picture_.ftbCoverage());
}

// The level tap follows the ON AIR deck (-1: detached from all elements).
void DualDeckEngine::pointLevelTap(int deck)
{
    if (hooks_.pointLevelTap) {
        hooks_.pointLevelTap(deck);
        return;
    }
    if (!validDeck(deck)) {
        sound_.levelTap().setElements(nullptr, nullptr, false);
        return;
    }
    DeckSourceSession& session = decks_[std::size_t(deck)];
    // The item level element belongs to the audio output and is passed for a file deck only;
    // another deck gets null there.
    sound_.levelTap().setElements(session.inputLevelElement(), isFileDeck(deck) ? audio_.deckItemLevelElement(deck) : nullptr,
                          session.hasAudio());
}

// A device change that would cut the ON AIR sound waits for OFF AIR, a park or the end of the
// crossfade, unless the output does not play anyway.
void DualDeckEngine::serviceAudioDevice()
{
    if (hooks_.serviceAudioDevice)
        hooks_.serviceAudioDevice();
    else
        audio_.reopenDevice(!stopping_ && (!audio_.isOutputReady() || (stopped_ && !crossfading_)));
    // Follows the reopening, so that a latency changed by it can reach the decks in the same
    // round.
    applyPictureDelay();
}

// The ON AIR output plays each sample its latency after the sample's clock time, so the decks
// show each frame that much after its clock time too. The latency follows the device and the
// sound server; the decks follow it at the next poll.
void DualDeckEngine::applyPictureDelay()
{
    const qint64 latencyMs = audio_.latencyMs();
    // An unknown or zero latency means no delay. 40 ms becomes 40000000 ns.
    const std::int64_t delayNs = latencyMs > 0 ? std::int64_t(latencyMs) * 1000000 : 0;
    for (DeckSourceSession& deck : decks_) {
        // A deck already at this delay is left alone, since this runs at every service round.
        if (deck.pictureDelayNs() != delayNs)
            deck.setPictureDelayNs(delayNs);
    }
}

// Reads the audio output's bus. gst_element_get_bus() returns a new reference, which is dropped at
// the end.
void DualDeckEngine::pumpAudioBus()
{
    GstElement* pipeline = audio_.pipelineElement();
    GstBus* bus = pipeline ? gst_element_get_bus(pipeline) : nullptr;
    if (!bus)
        return;
    if (audio_.hasDeviceChange()) {
        // The errors of a device switch are not acted on.
        while (GstMessage* message = gst_bus_pop(bus))
            gst_message_unref(message);
    } else {
        // Deck -1 stands for the audio output; takePendingOnAirEvent() later reports an error with
        // this number as coming from the sound.
        processBusMessages(bus, -1);
    }
    gst_object_unref(bus);
}

// A new epoch also tells endOnClock() that its earlier decision about the clip's end no longer
// applies.
void DualDeckEngine::markOnAirChange()
{
    epoch_.fetch_add(1);
    lastOnAirChangeUs_.store(steadyUs());
}

// ---------------------------------------------------------------- messages

void DualDeckEngine::pumpMessages()
{
    pumpAudioBus();
    for (int deck = 0; deck < 2; ++deck) {
        DeckSourceSession& session = decks_[std::size_t(deck)];
        // A deck that was switched to software decoding is followed here until it runs again or
        // fails.
        if (session.isResumingAfterRetry()) {
            // pollStatus() can itself end the resuming state, which is why that state is asked
            // again below; the change from resuming to running counts as an ON AIR change.
            const DeckCueStatus status = session.pollStatus();
            if (status.preparationState == DeckPreparationState::Error) {
                session.cancelResumeAfterRetry();
                if (deck == onAirDeck_.load()) {
                    pendingEvent_ = OnAirEventCode::Error;
                    pendingText_ = status.message;
                    pendingDeck_ = deck;
                }
            } else if (!session.isResumingAfterRetry() && deck == onAirDeck_.load()) {
                markOnAirChange();
            }
        }
        // The bus of a deck still preparing is not read here; its CUE is followed through
        // pollStatus() in refreshCueStatus().
        if (!session.isPreparing() && session.pipeline()) {
            GstBus* bus = gst_element_get_bus(session.pipeline());
            processBusMessages(bus, deck);
            if (bus)
                gst_object_unref(bus);
        }
    }
    if (hooks_.pollDsk)
        hooks_.pollDsk();
    else
        dsk_.pollState();
}

// Empties the bus without blocking. gst_bus_pop() hands over ownership, so each path out of the
// loop body has to unref the message.
void DualDeckEngine::processBusMessages(GstBus* bus, int deck)
{
    if (!bus)
        return;
    while (GstMessage* message = gst_bus_pop(bus)) {
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_STATE_CHANGED:
            logStateChangedMessage(message);
            break;
        case GST_MESSAGE_LATENCY:
            // A changed latency takes effect only once the bin distributes it again. This is done
            // for the decks; a message of the audio output, deck -1, gets no recalculation here.
            if (validDeck(deck) && !gst_bin_recalculate_latency(GST_BIN(decks_[std::size_t(deck)].pipeline())))
                qWarning().noquote() << "Could not update audio pipeline latency";
            break;
        case GST_MESSAGE_ERROR:
            // The running flags are cleared before the error is recorded, so serviceAudioDevice()
            // can later judge the output by its state after the error.
            if (deck == -1)
                audio_.clearRunningFlags();
            if (handleDeckError(message, deck)) {
                gst_message_unref(message);
                return;  // the rest belongs to the replaced graph
            }
            break;
        case GST_MESSAGE_EOS:
            // After an end on the clock the late picture's own end is not a second one.
            if (isFileDeck(deck) && deck == onAirDeck_.load() && pendingEvent_ != OnAirEventCode::Error
                && !(endedOnClock_ && clockEndEpoch_ == epoch_.load())) {
                // Only the ON AIR file deck's end counts: the outgoing deck of a crossfade may end
                // unnoticed. A pending error is not replaced by it.
                pendingEvent_ = OnAirEventCode::EndOfStream;
                pendingDeck_ = deck;
            }
            break;
        default:
            break;
        }
        gst_message_unref(message);
    }
}

// True when a software retry took over the deck.
bool DualDeckEngine::handleDeckError(GstMessage* message, int deck)
{
    const bool onAir = deck == onAirDeck_.load();
    // The deck alone is not enough, because after a failed or finished CUE the number could be
    // read without its state; Idle means nothing is cued.
    const bool cue = deck == cueDeck_ && cueStatus_ != DeckCueState::Idle;
    if (validDeck(deck)) {
        DeckSourceSession& session = decks_[std::size_t(deck)];
        // The retry is for a deck in use whose hardware decoding failed. A deck already on
        // software decoding falls through to the error report, so the retry cannot repeat
        // endlessly.
        if (session.hardwareDecodeFailed() && !session.softwareOnly() && (onAir || cue)) {
            // An ON AIR deck resumes where it was, or at its In point when the position is
            // unknown. A CUE deck passes -1.
            std::int64_t position = onAir ? session.positionMs() : -1;
            if (onAir && position < 0)
                position = session.inMs();
            if (session.retryInSoftware(position, onAir && session.isTargetPlaying())) {
                if (onAir) {
                    markOnAirChange();
                } else {
                    // Back to Preparing, so that refreshCueStatus() follows the new graph and a
                    // TAKE is refused until it is ready.
                    cueStatus_ = DeckCueState::Preparing;
                    lastError_.clear();
                }
                return true;
            }
        }
    }
    const BusErrorInfo error = logBusError(message, QStringLiteral("Unknown GStreamer error"));
    const QString& text = error.text;
    if (isFileDeck(deck) && error.resourceMissing)
        decks_[std::size_t(deck)].markOffline();
    // A CUE error stays with the CUE status and does not disturb the ON AIR event. An error of a
    // deck that is neither, such as the outgoing one in a crossfade, is only logged.
    if (cue) {
        cueStatus_ = DeckCueState::Failed;
        lastError_ = text;
    } else if (onAir || deck == -1) {
        pendingEvent_ = OnAirEventCode::Error;
        pendingText_ = text;
        pendingDeck_ = deck;
    }
    return false;
}

void DualDeckEngine::refreshCueStatus()
{
    // Only Preparing is followed. Ready, Failed and Idle stay until a CUE, a release, an error or
    // a TAKE changes them.
    if (cueStatus_ != DeckCueState::Preparing)
        return;
    if (!validDeck(cueDeck_)) {
        cueStatus_ = DeckCueState::Failed;
        lastError_ = QStringLiteral("No standby player is available.");
        return;
    }
    const DeckCueStatus status = decks_[std::size_t(cueDeck_)].pollStatus();
    // The cast relies on DeckPreparationState and DeckCueState using the same numbers.
    cueStatus_ = DeckCueState(status.preparationState);
    lastError_ = status.message;
}

// ---------------------------------------------------------------- CUE

bool DualDeckEngine::cueFile(const DeckCueRequest& request)
{
    if (!started() || !isAcceptableCueRequest(request))
        return false;
    // Deck 1 is chosen when deck 0 is ON AIR; when deck 1 or nothing (-1) is, deck 0 is chosen.
    // The ON AIR deck is thus never loaded over.
    cueDeck_ = onAirDeck_.load() == 0 ? 1 : 0;
    if (cueDeck_ == cutOutgoing_)
        settleHeldCut(true);  // the deck is needed now: its picture goes
    // Closed before loading, so the new clip's sound stays out of the program until take() opens
    // the gate.
    setTakeGate(cueDeck_, false);
    const DeckCueStatus status = decks_[std::size_t(cueDeck_)].cue(request);
    cueStatus_ = DeckCueState(status.preparationState);
    lastError_ = status.message;
    // On failure cueDeck_ and lastError_ stay set, so that the caller can read the reason and
    // whether the file is offline.
    return cueStatus_ != DeckCueState::Failed;
}

// Without a standby deck this just clears the CUE state and succeeds. The ON AIR deck is never
// touched.
bool DualDeckEngine::releaseStandbyPlayer()
{
    if (!started())
        return false;
    if (validDeck(cueDeck_) && cueDeck_ != onAirDeck_.load()) {
        DeckSourceSession& deck = decks_[std::size_t(cueDeck_)];
        if (deck.inputType() == DeckInputType::File
            && (cueStatus_ == DeckCueState::Preparing || cueStatus_ == DeckCueState::Failed)) {
            // A file deck that is still preparing or has failed gets a new pipeline; in other
            // states it is reset in place. If the replacement is refused, the CUE state stays as
            // it was and the call can be made again.
            if (!deck.replaceFilePipeline()) {
                lastError_ = QStringLiteral("Could not safely replace the standby player. Current ON AIR output continues.");
                return false;
            }
        } else if (!deck.reset()) {
            cueStatus_ = DeckCueState::Failed;
            lastError_ = QStringLiteral("Could not release the standby player.");
            return false;
        }
    }
    setTakeGate(cueDeck_, false);
    cueDeck_ = -1;
    cueStatus_ = DeckCueState::Idle;
    lastError_.clear();
    return true;
}

int DualDeckEngine::cueStatus() const
{
    // An engine that is not running reads as Failed, not Idle, whatever was cued before.
    return started() ? int(cueStatus_) : int(DeckCueState::Failed);
}

bool DualDeckEngine::isCueDeckOffline() const
{
    return validDeck(cueDeck_) && decks_[std::size_t(cueDeck_)].offline();
}

// ---------------------------------------------------------------- TAKE and OFF AIR

bool DualDeckEngine::releaseOutgoingDeck(int deck, const QString& failureText)
{
    // No deck to release counts as success, so callers need no check for -1.
    if (!validDeck(deck) || decks_[std::size_t(deck)].releaseMedia())
        return true;
    lastError_ = failureText;
    qWarning().noquote() << failureText;
    return false;
}

// Makes the CUE deck the ON AIR one. The compositor's mix is changed first, and the sound gates
// and the ON AIR index follow only when that was accepted.
bool DualDeckEngine::take(bool crossfade, float startVideoLevel, int* errorCode)
{
    // Set in advance: the failing returns below all leave 3, and 0 is written at the end.
    if (errorCode)
        *errorCode = 3;
    if (!started() || !gpuOutput_ || !gpuOutput_->isHealthy())
        return false;
    // Errors waiting on the buses and a CUE that has just become ready are taken in first, so the
    // check below sees the present state.
    pumpMessages();
    refreshCueStatus();
    if (!validDeck(cueDeck_) || cueStatus_ != DeckCueState::Ready)
        return false;
    settleHeldCut(true);  // a cut still held for the TAKE before is made now
    const int cue = cueDeck_;
    const int old = onAirDeck_.load();
    const bool cueVideo = decks_[std::size_t(cue)].hasVideo();
    const bool oldVideo = validDeck(old) && decks_[std::size_t(old)].hasVideo();
    // There may be nothing ON AIR, in which case old is -1 and nothing has to go.
    const bool outgoing = validDeck(old) && old != cue;
    // A crossfade needs a picture on both sides. If either deck has none, the same TAKE is made as
    // a cut.
    const bool isCrossfade = crossfade && outgoing && cueVideo && oldVideo;
    // A cut to a picture is held until the clip's first played frame, so that it moves from its
    // first picture at its own rate; the outgoing picture runs on until then. An outgoing deck
    // that could not take a new graph now is released at once instead (the TAKE then fails).
    const bool holdCut = !isCrossfade && cueVideo
        && !(outgoing && oldVideo
             && decks_[std::size_t(old)].retiredStoppingCount() >= DeckSourceSession::kMaxRetiredGraphs);
    // An outgoing deck without a picture has nothing to show behind the held cut and is released
    // right away.
    const bool keepOutgoing = holdCut && outgoing && oldVideo;
    // A crossfade starts with the incoming picture at 0 and the outgoing one at 1, so the TAKE
    // itself changes nothing visible; setCrossfadeMix() moves the levels from there.
    const float firstLevel = isCrossfade ? 0.0f : 1.0f;
    const float secondLevel = isCrossfade ? 1.0f : 0.0f;
    const int secondDeck = oldVideo ? old : -1;
    const bool mixed = holdCut ? gpuOutput_->holdDeckCut(cue, firstLevel, secondDeck, secondLevel, cue, heldCutLimitMs(cue))
                               : gpuOutput_->setDeckMix(cueVideo ? cue : -1, firstLevel, secondDeck, secondLevel);
    picture_.setItemLevel(startVideoLevel);  // held: it comes with the cut
    // Returns before any gate or the ON AIR index has changed, so the deck ON AIR before stays
    // that.
    if (!mixed)
        return false;
    if (!isCrossfade && outgoing && !keepOutgoing
        && !releaseOutgoingDeck(old, QStringLiteral("Could not stop the previous ON AIR deck."))) {
        // The previous deck could not be stopped and remains the ON AIR one, so the mix goes back
        // to it, or to no deck if it has no picture.
        gpuOutput_->setDeckMix(oldVideo ? old : -1, 1.0f, -1, 0.0f);
        return false;
    }
    // The gates switch at the TAKE even when the picture is still held or crossfading.
    if (outgoing)
        setTakeGate(old, false);
    onAirDeck_.store(cue);
    if (holdCut) {
        heldCutDeck_ = cue;
        cutOutgoing_ = keepOutgoing ? old : -1;
        heldCutPlayed_ = false;
        // Zero delay means the next pass of the event loop. A playOnAir() made in the same call
        // chain as the TAKE therefore sets heldCutPlayed_ first; if none came, serviceHeldCut()
        // cuts at once.
        heldCutTimer_.start(0);
    }
    frameHeld_ = false;
    restoring_ = false;
    restoreStartedUs_ = 0;
    // A deck without sound keeps its gate closed.
    setTakeGate(cue, decks_[std::size_t(cue)].hasAudio());
    applyFtbToSound();
    crossfading_ = isCrossfade;
    crossfadeIncoming_ = isCrossfade ? cue : -1;
    crossfadeOutgoing_ = isCrossfade ? old : -1;
    // An end or error of the deck that just went OFF AIR must not be charged to the new clip. An
    // event with deck -2 is dropped as well, but an error of the audio output, deck -1, stays
    // pending.
    if (validDeck(old) && pendingDeck_ == old) {
        pendingEvent_ = OnAirEventCode::None;
        pendingText_.clear();
        pendingDeck_ = -2;
    } else if (pendingDeck_ == -2) {
        pendingEvent_ = OnAirEventCode::None;
        pendingText_.clear();
    }
    cueDeck_ = -1;
    cueStatus_ = DeckCueState::Idle;
    lastError_.clear();
    stopped_ = false;
    pointLevelTap(cue);
    // Graph dumps for debugging; GStreamer writes them only when GST_DEBUG_DUMP_DOT_DIR is set.
    GST_DEBUG_BIN_TO_DOT_FILE_WITH_TS(GST_BIN(decks_[std::size_t(cue)].pipeline()), GST_DEBUG_GRAPH_SHOW_ALL,
                                      cue == 0 ? "orvane-take-deck-a" : "orvane-take-deck-b");
    if (GstElement* audioPipeline = audio_.pipelineElement())
        GST_DEBUG_BIN_TO_DOT_FILE_WITH_TS(GST_BIN(audioPipeline), GST_DEBUG_GRAPH_SHOW_ALL, "orvane-take-program-audio");
    if (errorCode)
        *errorCode = 0;
    onAirSwitchCount_.fetch_add(1);
    markOnAirChange();
    return true;
}

// The clip's first played picture is held back by the picture delay; past it and a margin the
// cut is made with whatever picture the deck holds.
int DualDeckEngine::heldCutLimitMs(int deck) const
{
    // With a picture delay of 40 ms the limit is 140 ms. The delay is bounded to 0 to 10000 ms, so
    // the limit lies between 100 and 10100 ms.
    return int(std::clamp<std::int64_t>(decks_[std::size_t(deck)].pictureDelayNs() / 1000000, 0, 10000))
        + kHeldCutSlackMs;
}

// A held cut that the compositor has made (the clip's first played frame came, or the hold ran
// out), or that is made now: the outgoing deck that ran on behind it is released.
void DualDeckEngine::settleHeldCut(bool cutNow)
{
    if (!validDeck(heldCutDeck_))
        return;
    // The compositor still holds the cut. With cutNow false there is nothing to settle yet; with
    // true it is made here, before the outgoing deck loses its picture.
    if (gpuOutput_ && gpuOutput_->heldCutDeck() == heldCutDeck_) {
        if (!cutNow)
            return;
        gpuOutput_->makeHeldCut();
    }
    // Copied first, because dropHeldCut() clears cutOutgoing_.
    const int outgoing = cutOutgoing_;
    dropHeldCut();
    // The TAKE has long been reported as done, so a failed release here is only logged.
    if (validDeck(outgoing) && !releaseOutgoingDeck(outgoing, QStringLiteral("Could not stop the previous ON AIR deck.")))
        qWarning().noquote() << "Cut made; the outgoing deck" << outgoing << "is released by its next CUE";
}

// The timer after a held cut's TAKE: a clip not played by then (Start Mode Pause, a still) is
// cut to at once; a played one is watched until the compositor has made the cut.
void DualDeckEngine::serviceHeldCut()
{
    if (!started()) {
        dropHeldCut();
        return;
    }
    settleHeldCut(!heldCutPlayed_);
    // heldCutDeck_ is cleared once the cut is settled; if it is still set, the single-shot timer
    // is armed for another look.
    if (validDeck(heldCutDeck_))
        heldCutTimer_.start(kHeldCutPollMs);
}

// Clears the engine's record only. It neither makes the cut nor releases the outgoing deck, so the
// caller must have dealt with both or be about to stop the decks.
void DualDeckEngine::dropHeldCut()
{
    heldCutDeck_ = -1;
    cutOutgoing_ = -1;
    heldCutPlayed_ = false;
    heldCutTimer_.stop();
}

// Answers 0 when the engine is not running, 1 when the compositor refused and nothing was changed,
// and 2 when everything is OFF AIR.
int DualDeckEngine::clearOnAir()
{
    if (!started())
        return 0;
    // The picture goes before the decks are released, so that no deck is torn down while it is
    // shown.
    if (!gpuOutput_->setDeckMix(-1, 0.0f, -1, 0.0f))
        return 1;
    dropHeldCut();  // both decks go below
    for (int deck = 0; deck < 2; ++deck) {
        setTakeGate(deck, false);
        decks_[std::size_t(deck)].releaseForOffAir();
    }
    onAirDeck_.store(-1);
    frameHeld_ = false;
    restoring_ = false;
    restoreStartedUs_ = 0;
    crossfading_ = false;
    crossfadeIncoming_ = crossfadeOutgoing_ = -1;
    applyFtbToSound();
    picture_.setItemLevel(1.0f);
    cueDeck_ = -1;
    cueStatus_ = DeckCueState::Idle;
    lastError_.clear();
    stopped_ = true;
    // Unlike a TAKE this drops a pending event whatever its deck, audio errors included.
    pendingEvent_ = OnAirEventCode::None;
    pendingText_.clear();
    pendingDeck_ = -2;
    pointLevelTap(-1);
    onAirSwitchCount_.fetch_add(1);
    epoch_.fetch_add(1);
    lastOnAirChangeUs_.store(steadyUs());
    return 2;
}

// ---------------------------------------------------------------- ON AIR deck

bool DualDeckEngine::onAirDeckHasAudio() const
{
    const int deck = onAirDeck_.load();
    return validDeck(deck) && decks_[std::size_t(deck)].hasAudio();
}

bool DualDeckEngine::isOnAirDeckOffline() const
{
    const int deck = onAirDeck_.load();
    return validDeck(deck) && decks_[std::size_t(deck)].offline();
}

bool DualDeckEngine::isOnAirPlaying()
{
    const int deck = onAirDeck_.load();
    return started() && isFileDeck(deck) && decks_[std::size_t(deck)].isPlaying();
}

std::int64_t DualDeckEngine::onAirDurationMs()
{
    const int deck = onAirDeck_.load();
    return started() && validDeck(deck) ? decks_[std::size_t(deck)].durationMs() : -1;
}

std::int64_t DualDeckEngine::onAirPositionMs()
{
    const int deck = onAirDeck_.load();
    if (!started() || !isFileDeck(deck))
        return -1;
    // A parked deck answers its In point, not the last played position.
    if (stopped_)
        return decks_[std::size_t(deck)].inMs();
    return decks_[std::size_t(deck)].positionMs();
}

bool DualDeckEngine::setCrossfadeMix(float progress)
{
    if (!crossfading_)
        return false;
    // The two levels add up to 1: progress 0.25 shows the incoming deck at 0.25 and the outgoing
    // one at 0.75.
    const float p = clampUnit(progress);
    // A refused mix leaves the crossfade open, so the next step can try again.
    if (!gpuOutput_->setDeckMix(crossfadeIncoming_, p, crossfadeOutgoing_, 1.0f - p))
        return false;
    // The outgoing deck is kept until progress reaches 1. A failed release after that still ends
    // the crossfade, since the incoming picture is already fully shown.
    if (p < 1.0f)
        return true;
    if (validDeck(crossfadeOutgoing_)
        && !releaseOutgoingDeck(crossfadeOutgoing_,
                                QStringLiteral("Could not stop the previous ON AIR deck after the crossfade.")))
        qWarning().noquote() << "Crossfade finished; the outgoing deck" << crossfadeOutgoing_
                             << "is released by its next CUE";
    crossfading_ = false;
    crossfadeIncoming_ = crossfadeOutgoing_ = -1;
    return true;
}

int DualDeckEngine::takePendingError(QString* text, bool* fromAudio)
{
    return takePendingOnAirEvent(pendingEvent_, pendingText_, pendingDeck_, text, fromAudio);
}

// A deck whose picture fell behind the clock posts its end of stream only once its video path
// has worked through every frame, and a deck whose picture is delayed to meet the sound only
// that delay after its sound. When the sound ran to the clip's end (within kClockEndSlackMs) and
// the clock passed that end kClockEndGraceUs (less the picture delay) ago, the end is the
// clock's: the pictures still to come are not waited for, so the next clip's sound follows
// without a gap. A clip whose sound ends early, or that has none, waits for its own end of stream.
void DualDeckEngine::endOnClock()
{
    const int deck = onAirDeck_.load();
    const std::uint64_t epoch = epoch_.load();
    // The decision is kept per epoch: a TAKE, play, seek or rate change starts afresh and may end
    // on the clock again.
    if (epoch != clockEndEpoch_) {
        clockEndEpoch_ = epoch;
        endedOnClock_ = false;
    }
    if (!isFileDeck(deck) || stopped_ || pendingEvent_ != OnAirEventCode::None)
        return;
    DeckSourceSession& session = decks_[std::size_t(deck)];
    // A paused clip does not end, and without both picture and sound there is nothing to compare.
    if (!session.hasVideo() || !session.hasAudio() || !session.isPlaying())
        return;
    // The clip ends at its Out point or at its duration, whichever comes first. 60000 ms with Out
    // 45000 gives 45000; an unknown duration leaves Out alone.
    std::int64_t end = session.durationMs();
    if (session.outMs() >= 0 && (end < 0 || session.outMs() < end))
        end = session.outMs();
    std::int64_t audioEndMs = -1, audioPlayedUs = 0;
    // With the end at 10000 ms, sound played to 9890 is 110 ms short and not yet there; 9900 is.
    if (end < 0 || !session.audioPlayedTo(&audioEndMs, &audioPlayedUs) || end - audioEndMs > kClockEndSlackMs) {
        endedOnClock_ = false;  // before the end again, after a seek or a replay
        return;
    }
    // The clip's end on the clock: the last block's end plus what is left of the clip at its rate.
    const double remainingUs = double(std::max<std::int64_t>(0, end - audioEndMs)) * 1000.0 / session.rate();
    // Take an end at 10000 ms, sound played to 9950, rate 2 and a delay of 40 ms. The remaining 50
    // ms last 25000 us and the grace shrinks to 20000 us, so the end is declared 45 ms after the
    // last block's time. From a 60 ms delay on the grace is 0.
    const std::int64_t delayMs = session.pictureDelayNs() / 1000000;
    const std::int64_t graceUs = std::max<std::int64_t>(0, kClockEndGraceUs - delayMs * 1000);
    if (endedOnClock_ || steadyUs() < audioPlayedUs + std::int64_t(remainingUs) + graceUs)
        return;
    // On time, the compositor shows about the frame of the sound's end less the delay.
    const std::int64_t shownMs = gpuOutput_ ? gpuOutput_->presentedPositionMs(deck) : -1;
    // Decides only about the log line; the end is reported either way. In the example above the
    // line is written when the shown picture lies before 9810 ms.
    if (shownMs < audioEndMs - delayMs - kClockEndSlackMs)
        qWarning().noquote() << "Deck" << deck << "picture is late at the end of the clip; ending on the clock";
    pendingEvent_ = OnAirEventCode::EndOfStream;
    pendingDeck_ = deck;
    // Keeps this from firing again and makes processBusMessages() ignore the deck's own end of
    // stream in the same epoch.
    endedOnClock_ = true;
}

// A full service round, not just an error check: audio device, buses, held cut, clip end, CUE
// status and last the compositor.
void DualDeckEngine::reportGpuOutputError()
{
    // Runs before the started() check, so the audio output is still serviced when the engine is
    // not running.
    serviceAudioDevice();
    if (!started())
        return;
    // The buses come before endOnClock(), so an error or a real end of stream already waiting
    // there takes precedence over the clock.
    pumpMessages();
    settleHeldCut(false);
    endOnClock();
    refreshCueStatus();
    QString text;
    // A compositor failure replaces a pending end of stream but not an earlier error. Deck -2
    // keeps it from being reported as an audio error.
    if (pendingEvent_ != OnAirEventCode::Error && gpuOutput_ && gpuOutput_->fatalErrorText(&text)) {
        pendingEvent_ = OnAirEventCode::Error;
        pendingText_ = QStringLiteral("An error occurred in the ON AIR GPU output.\n") + text;
        pendingDeck_ = -2;
    }
}

// ---------------------------------------------------------------- stop

void DualDeckEngine::stop()
{
    // May be called repeatedly: each step has its own flag, and a call that cannot go on returns
    // and leaves the rest to a later one. isShutdownConfirmed() makes those later calls.
    if (!stopping_) {
        stopping_ = true;
        dropHeldCut();  // the decks stop with the engine
        pointLevelTap(-1);
        dsk_.beginStop();
    }
    started_ = false;
    if (shutdownWorkerLaunched_)
        return;
    if (!gpuDetached_) {
        if (gpuOutput_ && !gpuOutput_->detach())
            return;  // a later call retries
        // Also set when no compositor was ever made, so a failed construction can be stopped too.
        gpuDetached_ = true;
    }
    if (!stopRequested_) {
        stopRequested_ = true;
        for (DeckSourceSession& deck : decks_)
            deck.detachBus();
        audio_.detachBus();
        dsk_.detachBus();
    }
    // The worker is about to stop the audio output and the DSK players, so it must not start while
    // a background task is still changing either of them.
    const bool deviceChange = hooks_.audioDeviceChangeRunning ? hooks_.audioDeviceChangeRunning()
                                                              : audio_.isDeviceChangeRunning();
    const bool dskStop = hooks_.dskBackgroundStopRunning ? hooks_.dskBackgroundStopRunning() : dsk_.anyStopRunning();
    if (deviceChange || dskStop)
        return;
    // Set before the thread is started, so a failed start is not tried again; shutdownFinished_
    // then stays false.
    shutdownWorkerLaunched_ = true;
    try {
        if (workerStartFault.load())
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        // The detached thread uses this, so the engine has to stay alive until shutdownFinished_
        // is true. DualDeckBackend sees to that by retiring or retaining the Impl.
        std::thread([this] { runShutdownWorker(); }).detach();
    } catch (const std::system_error& error) {
        // Unconfirmed for good: the orderly shutdown's own deadline decides.
        workerStartFailed_ = true;
        qWarning().noquote() << "Could not start the dual-deck shutdown worker:" << error.what();
    }
}

void DualDeckEngine::runShutdownWorker()
{
    {
        std::unique_lock lock(workerHoldMutex);
        // Passes at once unless holdShutdownWorkers(true) is in force; the condition is checked
        // again after each wake-up.
        workerHoldReleased.wait(lock, [] { return !workerHold; });
    }
    // The results are collected separately, so a deck that fails to stop does not keep the others
    // from being stopped.
    const bool deckA = decks_[0].stop();
    const bool deckB = decks_[1].stop();
    const bool dsk = hooks_.stopDsk ? hooks_.stopDsk() : dsk_.stop();
    const bool audio = hooks_.stopAudioOutput ? hooks_.stopAudioOutput() : audio_.stop();
    bool compositor = true;
    // The compositor is stopped only after the decks and the DSK players have stopped, since they
    // feed it frames. A failed audio stop does not prevent it, but still leaves the shutdown
    // unconfirmed.
    if (gpuOutput_)
        compositor = deckA && deckB && dsk && gpuOutput_->stop();
    // Written before shutdownFinished_, so a thread that reads "finished" as true finds the result
    // in place. The order must stay.
    shutdownConfirmed_ = deckA && deckB && dsk && audio && compositor;
    shutdownFinished_.store(true);
}

// Pushes a stop that is still waiting one step on, then tells whether the worker is through, not
// whether it succeeded.
bool DualDeckEngine::isShutdownConfirmed()
{
    if (stopping_ && !shutdownWorkerLaunched_)
        stop();
    return shutdownFinished_.load();
}

// ---------------------------------------------------------------- transport

bool DualDeckEngine::setOnAirDeckState(GstState state)
{
    const int deck = onAirDeck_.load();
    if (!isFileDeck(deck))
        return false;
    if (decks_[std::size_t(deck)].setState(state))
        return true;
    // Fetches the error the failed change may have posted, so that its text is logged now and the
    // event is pending for the controller.
    pumpMessages();
    if (pendingEvent_ == OnAirEventCode::Error && !pendingText_.isEmpty())
        qWarning().noquote() << "Failed to set current deck state to" << gst_element_state_get_name(state) << ':'
                             << pendingText_;
    return false;
}

bool DualDeckEngine::playOnAir()
{
    const int deck = onAirDeck_.load();
    if (!started() || !isFileDeck(deck))
        return false;
    // An end of stream still on the bus has to become the pending event first; otherwise the
    // restart below would be missed.
    pumpMessages();
    // A play after the end restarts the deck's stream from READY.
    if (pendingEvent_ == OnAirEventCode::EndOfStream && pendingDeck_ == deck) {
        pendingEvent_ = OnAirEventCode::None;
        pendingText_.clear();
        pendingDeck_ = -2;
        if (!parkOnAirDeck())
            return false;
    }
    DeckSourceSession& session = decks_[std::size_t(deck)];
    // A play on a deck that already plays must not open a new epoch, so the state is read before
    // the change.
    const bool wasPlaying = session.isPlaying();
    sound_.levelTap().setRecording(true);
    if (frameHeld_)
        gpuOutput_->setDeckAcceptsFrames(deck, true);
    // Before the state change, as frames may come as soon as the deck plays. The flag makes
    // serviceHeldCut() wait for the first played frame, and the hold gets a fresh limit.
    if (deck == heldCutDeck_ && !heldCutPlayed_) {
        heldCutPlayed_ = true;
        gpuOutput_->extendHeldCut(heldCutLimitMs(deck));
    }
    if (session.setState(GST_STATE_PLAYING)) {
        frameHeld_ = restoring_ = false;
        restoreStartedUs_ = 0;
        stopped_ = false;
        if (!wasPlaying)
            markOnAirChange();
        return true;
    }
    // No played frame will come, so the held cut is made now instead of leaving the old picture
    // up.
    settleHeldCut(true);
    pumpMessages();
    if (pendingEvent_ == OnAirEventCode::Error && !pendingText_.isEmpty())
        qWarning().noquote() << "Failed to set current deck state to" << "PLAYING" << ':' << pendingText_;
    if (frameHeld_)
        gpuOutput_->releaseDeckFrame(deck);
    sound_.levelTap().setRecording(false);
    return false;
}

bool DualDeckEngine::pauseOnAir()
{
    // Done before the checks, so the level tap is reset even when there is nothing to pause.
    sound_.levelTap().reset(true);
    const int deck = onAirDeck_.load();
    if (!started() || !isFileDeck(deck))
        return false;
    settleHeldCut(true);  // a clip paused before its first played frame stands at its first picture
    const bool wasPlaying = decks_[std::size_t(deck)].isPlaying();
    const bool paused = setOnAirDeckState(GST_STATE_PAUSED);
    // Pausing a deck that was not playing succeeds without counting as an ON AIR change.
    if (paused && wasPlaying)
        markOnAirChange();
    return paused;
}

bool DualDeckEngine::seekOnAir(std::int64_t positionMs)
{
    if (!started())
        return false;
    // Brings in an end of stream posted before the seek. It is cleared below once the seek has
    // succeeded; left on the bus, it would later end the clip from its new position.
    pumpMessages();
    const int deck = onAirDeck_.load();
    if (!isFileDeck(deck))
        return false;
    sound_.levelTap().reset(true);
    if (!decks_[std::size_t(deck)].seekMs(positionMs))
        return false;
    markOnAirChange();
    stopped_ = false;
    if (pendingEvent_ == OnAirEventCode::EndOfStream && pendingDeck_ == deck) {
        pendingEvent_ = OnAirEventCode::None;
        pendingText_.clear();
        pendingDeck_ = -2;
    }
    return true;
}

bool DualDeckEngine::seekCue(std::int64_t positionMs)
{
    if (!started())
        return false;
    pumpMessages();
    refreshCueStatus();
    if (!validDeck(cueDeck_) || cueDeck_ == onAirDeck_.load() || cueStatus_ != DeckCueState::Ready)
        return false;
    DeckSourceSession& deck = decks_[std::size_t(cueDeck_)];
    // On success the deck prepares again, and TAKE is refused until refreshCueStatus() sees it
    // ready. On failure the deck's own status is read, since the attempt may have changed it.
    if (deck.repositionMs(positionMs)) {
        cueStatus_ = DeckCueState::Preparing;
        return true;
    }
    const DeckCueStatus status = deck.pollStatus();
    cueStatus_ = DeckCueState(status.preparationState);
    lastError_ = status.message;
    return false;
}

bool DualDeckEngine::setOnAirRate(double rate)
{
    const int deck = onAirDeck_.load();
    // Refuses NaN, infinity, zero and negative rates; endOnClock() divides by the rate.
    if (!started() || !validDeck(deck) || !std::isfinite(rate) || !(rate > 0))
        return false;
    if (!decks_[std::size_t(deck)].setRate(rate))
        return false;
    markOnAirChange();
    return true;
}

// Takes the ON AIR deck to READY while it remains the ON AIR deck. It serves both a hold and the
// restart after an end of stream.
bool DualDeckEngine::parkOnAirDeck()
{
    sound_.levelTap().reset(false);
    const int deck = onAirDeck_.load();
    if (!validDeck(deck))
        return false;
    restoring_ = false;
    restoreStartedUs_ = 0;
    // A parked clip plays no first frame, so a cut waiting for one is made before the state
    // changes.
    settleHeldCut(true);
    if (!isFileDeck(deck) || !setOnAirDeckState(GST_STATE_READY))
        return false;
    // From here onAirPositionMs() answers the In point, and serviceAudioDevice() may reopen the
    // device unless a crossfade runs.
    stopped_ = true;
    markOnAirChange();
    return true;
}

bool DualDeckEngine::holdOnAirDeck()
{
    if (!started()) {
        sound_.levelTap().reset(false);
        return false;
    }
    return parkOnAirDeck();
}

// Meant to be called again while it answers 1. The first call starts the deck's way back to its
// still picture, and later calls only look whether it has arrived.
int DualDeckEngine::restoreOnAirFrame()
{
    const int deck = onAirDeck_.load();
    if (!started() || !isFileDeck(deck))
        return 2;
    if (!frameHeld_ && !stopped_ && !restoring_)
        return 0;
    // Failure leaves the deck held and stopped, so a later call starts over from READY and
    // playOnAir() knows to let frames in again.
    const auto fail = [&] {
        gpuOutput_->releaseDeckFrame(deck);
        restoring_ = false;
        restoreStartedUs_ = 0;
        frameHeld_ = true;
        stopped_ = true;
        return 2;
    };
    if (!restoring_) {
        if (!setOnAirDeckState(GST_STATE_READY))
            return fail();
        // Opened before PAUSED is requested, because the picture wanted is the one that arrives
        // while the deck prerolls.
        gpuOutput_->setDeckAcceptsFrames(deck, true);
        if (!setOnAirDeckState(GST_STATE_PAUSED))
            return fail();
        restoring_ = true;
        restoreStartedUs_ = steadyUs();
    }
    GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    // A timeout of 0 asks for the state without blocking the GUI thread.
    if (gst_element_get_state(decks_[std::size_t(deck)].pipeline(), &current, &pending, 0) == GST_STATE_CHANGE_FAILURE)
        return fail();
    // The state alone is not enough: the compositor must also hold the deck's picture, or the
    // restore would report success with nothing to show.
    if (current == GST_STATE_PAUSED && pending == GST_STATE_VOID_PENDING && gpuOutput_->hasDeckFrame(deck)) {
        if (pendingEvent_ == OnAirEventCode::EndOfStream && pendingDeck_ == deck) {
            pendingEvent_ = OnAirEventCode::None;
            pendingText_.clear();
            pendingDeck_ = -2;
        }
        restoring_ = frameHeld_ = stopped_ = false;
        restoreStartedUs_ = 0;
        markOnAirChange();
        return 0;
    }
    if (restoreStartedUs_ > 0 && steadyUs() - restoreStartedUs_ < kRestoreWaitUs)
        return 1;
    return fail();
}

std::int64_t DualDeckEngine::presentedPositionMs()
{
    const int deck = onAirDeck_.load();
    if (!started() || !isFileDeck(deck))
        return -1;
    // A clip with sound only has no shown picture, so its playing position stands in.
    if (!decks_[std::size_t(deck)].hasVideo())
        return onAirPositionMs();
    if (!gpuOutput_)
        return -1;
    const std::int64_t shown = gpuOutput_->presentedPositionMs(deck);
    // While its cut is held the clip stands at its first picture, not yet shown.
    if (shown < 0 && deck == heldCutDeck_ && gpuOutput_->heldCutDeck() == deck)
        return gpuOutput_->heldDeckPositionMs(deck);
    return shown;
}

// ---------------------------------------------------------------- audio

void DualDeckEngine::setMasterDelay(int frames)
{
    sound_.setMasterDelay(frames);
}

void DualDeckEngine::setItemDelay(int deck, int frames)
{
    if (!validDeck(deck))
        return;
    sound_.setItemDelay(deck, frames);
}

void DualDeckEngine::setItemVolume(double linearGain)
{
    // The value is kept even when no deck is ON AIR, within 0 to 2, where 1 is unity gain.
    itemVolume_ = clampOrLow(linearGain, 0.0, 2.0);
    const int deck = onAirDeck_.load();
    if (validDeck(deck))
        decks_[std::size_t(deck)].setItemVolume(itemVolume_);
}

void DualDeckEngine::setOnAirChannelMatrix(const QString& gains)
{
    const int deck = onAirDeck_.load();
    // Nothing is kept here: without an ON AIR deck the gains are dropped. The same goes for the
    // CUE form without a CUE deck.
    if (validDeck(deck))
        decks_[std::size_t(deck)].setChannelMatrix(gains);
}

void DualDeckEngine::setCueChannelMatrix(const QString& gains)
{
    if (validDeck(cueDeck_))
        decks_[std::size_t(cueDeck_)].setChannelMatrix(gains);
}

int DualDeckEngine::onAirInputChannelCount() const
{
    const int deck = onAirDeck_.load();
    return validDeck(deck) ? decks_[std::size_t(deck)].inputChannelCount() : 0;
}

void DualDeckEngine::refreshProgramAudioOutput()
{
    // No new device work is started once stopping: stop() waits for a running change to end, and a
    // new one could meet the shutdown worker. setProgramAudioDevice() follows the same rule.
    if (!stopping_)
        audio_.requestApply();
}

void DualDeckEngine::setProgramAudioDevice(const QString& deviceId)
{
    if (!stopping_)
        audio_.setDeviceId(deviceId);
}

LoudnessReading DualDeckEngine::loudness() const
{
    return sound_.loudness(onAirDeck_.load());
}

ChannelLevels DualDeckEngine::onAirChannelLevels() const
{
    return sound_.channelLevels(onAirDeck_.load());
}

AudioLevelSnapshot DualDeckEngine::pollAudioLevels()
{
    const int deck = onAirDeck_.load();
    // The deck's running time is -1 when nothing is ON AIR.
    const std::int64_t deckTime = validDeck(deck) ? elementRunningTimeNs(decks_[std::size_t(deck)].pipeline()) : -1;
    return sound_.pollLevels(deckTime);
}

// ---------------------------------------------------------------- DSK and program output

bool DualDeckEngine::cueDsk(const QString& path, std::int64_t inMs, std::int64_t outMs)
{
    return started() && dsk_.cue(path, inMs, outMs);
}

bool DualDeckEngine::takeDsk(bool play, bool mixTransition, float opacity)
{
    // The DSK states are refreshed first, so that the take judges a cue that has just become ready
    // by its present state.
    dsk_.pollState();
    return started() && dsk_.take(play, mixTransition, opacity);
}

bool DualDeckEngine::setItemVideoLevel(float level)
{
    if (!started() || !validDeck(onAirDeck_.load()))
        return false;
    picture_.setItemLevel(level);
    return true;
}

void DualDeckEngine::setFtbCoverage(double coverage, bool withAudio)
{
    picture_.setFtbCoverage(coverage);
    // Reads the value back from picture_ instead of passing the argument, so sound and picture use
    // the same coverage.
    if (withAudio)
        audio_.setFadeAmount(picture_.ftbCoverage());
}

void DualDeckEngine::setBackgroundColor(const QColor& color)
{
    picture_.setBackgroundColor(color);
}

void DualDeckEngine::setOutputKeystone(int output, const Homography& matrix, bool enabled)
{
    picture_.setOutputKeystone(output, matrix, enabled);
}

void DualDeckEngine::setOutputTestPattern(int output, bool on)
{
    picture_.setOutputTestPattern(output, on);
}

void DualDeckEngine::setProgramKeystone(const Homography& matrix, bool enabled)
{
    picture_.setProgramKeystone(matrix, enabled);
}

void DualDeckEngine::setProgramTestPattern(bool on)
{
    picture_.setProgramTestPattern(on);
}

void DualDeckEngine::setExtraOutputs(const plovis::PreviewOutputTargets& targets)
{
    picture_.setExtraOutputs(targets);
}

// ---------------------------------------------------------------- status

QString DualDeckEngine::statusText() const
{
    QString line = formatDualDeckStatusHead(onAirDeck_.load(), cueDeck_, int(cueStatus_), crossfading_, stopped_,
                                            epoch_.load());
    // Without a compositor, as after a failed construction, only the decks' own status texts are
    // appended.
    if (gpuOutput_) {
        const ProgramRenderStats stats = gpuOutput_->renderStats();
        line += QStringLiteral(" render{running=%1 count=%2 ageMs=%3 presents=%4 phase=%5 phaseAgeMs=%6 thread=%7 "
                               "pendingReleases=%8}")
                    .arg(int(stats.running))
                    .arg(stats.renderCount)
                    .arg(stats.renderAgeMs)
                    .arg(stats.presents)
                    .arg(stats.phaseName)
                    .arg(stats.phaseAgeMs)
                    .arg(stats.renderThreadId)
                    .arg(stats.pendingReleases);
        for (int deck = 0; deck < 2; ++deck) {
            const ProgramDeckStats& input = stats.decks[deck];
            line += QStringLiteral(" deck%1{frames=%2 ageMs=%3 intervalMs=%4 updates=%5 callbacks=%6 videoEos=%7 %8}")
                        .arg(QLatin1Char(deck == 0 ? 'A' : 'B'))
                        .arg(input.samplesReceived)
                        .arg(input.lastSampleAgeMs)
                        .arg(input.frameDurationMs)
                        .arg(int(input.accepting))
                        .arg(input.callbacksRunning)
                        .arg(int(input.endOfStream))
                        .arg(decks_[std::size_t(deck)].statusText());
        }
    } else {
        for (int deck = 0; deck < 2; ++deck)
            line += QStringLiteral(" deck%1{%2}")
                        .arg(QLatin1Char(deck == 0 ? 'A' : 'B'))
                        .arg(decks_[std::size_t(deck)].statusText());
    }
    return line;
}

ProgramRenderStatus DualDeckEngine::renderStatus() const
{
    ProgramRenderStatus status;
    const int deck = onAirDeck_.load();
    status.onAirDeck = deck;
    status.onAirHasVideo = isFileDeck(deck) && decks_[std::size_t(deck)].hasVideo();
    // An end that belongs to another deck is not shown as one of the ON AIR deck.
    status.endOfStreamPending = validDeck(deck) && pendingEvent_ == OnAirEventCode::EndOfStream && pendingDeck_ == deck;
    if (validDeck(deck)) {
        const DeckSourceSession& session = decks_[std::size_t(deck)];
        status.deckResumePending = session.isResumingAfterRetry();
        status.deckReplacing = session.isPreparing();
        status.deckBusy = status.deckResumePending || status.deckReplacing;
    }
    status.onAirSwitchCount = onAirSwitchCount_.load();
    // When the engine is not running the render and frame fields keep their defaults, with -1 for
    // the ages; the deck fields above are filled in regardless.
    if (started() && gpuOutput_) {
        const ProgramRenderStats stats = gpuOutput_->renderStats();
        status.renderRunning = stats.running;
        status.renderAgeMs = stats.renderAgeMs;
        status.renderCount = stats.renderCount;
        if (validDeck(deck)) {
            status.deckFrameAgeMs = stats.decks[deck].lastSampleAgeMs;
            status.deckFrameIntervalMs = stats.decks[deck].frameDurationMs;
            status.deckEndOfStream = stats.decks[deck].endOfStream;
        }
    }
    return status;
}

ProgramOutputTapInfo DualDeckEngine::outputTapInfo() const
{
    ProgramOutputTapInfo info;
    // The defaults returned here, with an empty size and a latency of -1, mean that no output can
    // be measured.
    if (!started() || !gpuOutput_ || !gpuOutput_->isHealthy())
        return info;
    const int deck = onAirDeck_.load();
    info.outputSize = QSize(outputWidth_, outputHeight_);
    info.presentCount = gpuOutput_->presentCount();
    info.deckFrameGaps = validDeck(deck) ? gpuOutput_->deckFrameGaps(deck) : 0;
    info.missedPresentCount = gpuOutput_->missedPresentCount();
    info.audioLatencyMs = audio_.latencyMs();
    info.pictureDelayMs = validDeck(deck) ? decks_[std::size_t(deck)].pictureDelayNs() / 1000000 : 0;
    // Three frames of delay give 100 ms; with a main output delay of 20 ms the program total below
    // is 120 ms.
    const std::int32_t delay = audioDelayFramesToMs(sound_.delayFrames(deck));
    const plovis::AudioRoutingConfig& routing = audio_.currentRouting();
    info.programAudioDelayMs = delay + routing.mainDelayMs;
    if (routing.multichannel) {
        for (const AudioRoutingOutput& output : audio_.builtOutputs()) {
            // Disabled outputs are left out, so a position in this list is not the output's index
            // in the routing.
            if (output.enabled)
                info.extraOutputDelaysMs.append(delay + output.delayMs);
        }
    }
    return info;
}

std::int64_t DualDeckEngine::msSinceOnAirChange() const
{
    const std::int64_t last = lastOnAirChangeUs_.load();
    // No ON AIR change yet gives -1. Otherwise whole milliseconds are returned, cut off: 1999 us
    // reads as 1.
    if (last <= 0)
        return -1;
    return std::max<std::int64_t>(0, (steadyUs() - last) / 1000);
}
