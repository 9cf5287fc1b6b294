// DualDeckEngine: the transport of the ON AIR deck, the audio facade, the DSK and program
// output controls, and the status queries. The engine itself is in dualdeckengine.cpp.

#include "video/dualdeckengine.h"

#include "video/levelclamp.h"

#include "gst/audio/audio_loudness.h"

#include <QDebug>

#include <chrono>
#include <cmath>

namespace {

// Reads the monotonic clock, so a change of the system's wall clock can't distort an age computed
// from two readings. The value means something only as a difference: restoreOnAirFrame() times its
// wait with it and msSinceOnAirChange() its age.
std::int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Two seconds in microseconds, the longest that restoreOnAirFrame() keeps answering "still
// waiting" before it gives up.
constexpr std::int64_t kRestoreWaitUs = 2000000;

} // namespace

// ---------------------------------------------------------------- transport

bool DualDeckEngine::setOnAirDeckState(GstState state)
{
    // The atomic is read once into a local, so the check and the state change concern the same
    // deck. An index of -1 (nothing ON AIR) fails isFileDeck and yields false.
    const int deck = onAirDeck_.load();
    if (!isFileDeck(deck))
        return false;
    if (decks_[std::size_t(deck)].setState(state))
        return true;
    // The reason for a refused state change arrives as a bus message, so the bus is drained here
    // to get its text into pendingText_ before logging. The pending event is only read, not
    // cleared, and stays for whoever collects it.
    pumpMessages();
    if (pendingEvent_ == OnAirEventCode::Error && !pendingText_.isEmpty())
        qWarning().noquote() << "Failed to set current deck state to" << gst_element_state_get_name(state) << ':'
                             << pendingText_;
    return false;
}

// Puts the ON AIR file deck into PLAYING. The level tap and a held frame are prepared before the
// state change and rolled back if it is refused, so a failed play leaves neither of them open.
bool DualDeckEngine::playOnAir()
{
    const int deck = onAirDeck_.load();
    if (!started() || !isFileDeck(deck))
        return false;
    // Drained first so that an end of stream still waiting on the bus is seen by the test below;
    // otherwise the deck would be played without the restart from READY.
    pumpMessages();
    // A play after the end restarts the deck's stream from READY.
    if (pendingEvent_ == OnAirEventCode::EndOfStream && pendingDeck_ == deck) {
        // Consumes the end so it is not reported against the new run. The deck value -2 means no
        // event: it can't equal a deck index, nor the -1 that stands for no deck.
        pendingEvent_ = OnAirEventCode::None;
        pendingText_.clear();
        pendingDeck_ = -2;
        if (!parkOnAirDeck())
            return false;
    }
    DeckSourceSession& session = decks_[std::size_t(deck)];
    // Sampled before the state change, so a play on a deck that already runs succeeds without
    // counting as an ON AIR change.
    const bool wasPlaying = session.isPlaying();
    levelTap_.setRecording(true);
    // While a frame is held the compositor has to be told to take this deck's frames again, and
    // before PLAYING, so that the first new frames find it open.
    if (frameHeld_)
        gpuOutput_->setDeckAcceptsFrames(deck, true);
    if (session.setState(GST_STATE_PLAYING)) {
        // A successful play also ends a restore in progress: its start time is cleared, and the
        // next restoreOnAirFrame() answers 0 at once.
        frameHeld_ = restoring_ = false;
        restoreStartedUs_ = 0;
        stopped_ = false;
        if (!wasPlaying)
            markOnAirChange();
        return true;
    }
    pumpMessages();
    if (pendingEvent_ == OnAirEventCode::Error && !pendingText_.isEmpty())
        qWarning().noquote() << "Failed to set current deck state to" << "PLAYING" << ':' << pendingText_;
    // Play was refused, so the frame opening made above is undone; frameHeld_ stays set and a
    // later play goes through the same steps again.
    if (frameHeld_)
        gpuOutput_->releaseDeckFrame(deck);
    levelTap_.setRecording(false);
    return false;
}

bool DualDeckEngine::pauseOnAir()
{
    // Comes before the checks, so the meters are reset even when there is no file deck to pause
    // and the call returns false.
    levelTap_.reset(true);
    const int deck = onAirDeck_.load();
    if (!started() || !isFileDeck(deck))
        return false;
    // Pausing a deck that was not playing still returns true but marks no ON AIR change.
    const bool wasPlaying = decks_[std::size_t(deck)].isPlaying();
    const bool paused = setOnAirDeckState(GST_STATE_PAUSED);
    if (paused && wasPlaying)
        markOnAirChange();
    return paused;
}

bool DualDeckEngine::seekOnAir(std::int64_t positionMs)
{
    if (!started())
        return false;
    // Brings in an end of stream posted before the seek, so that it can be dropped below instead
    // of surfacing afterwards as if the clip had ended at its new position.
    pumpMessages();
    const int deck = onAirDeck_.load();
    if (!isFileDeck(deck))
        return false;
    levelTap_.reset(true);
    if (!decks_[std::size_t(deck)].seekMs(positionMs))
        return false;
    markOnAirChange();
    stopped_ = false;
    // Only an end belonging to this deck is dropped. A pending error, or an event of the other
    // deck, survives the seek.
    if (pendingEvent_ == OnAirEventCode::EndOfStream && pendingDeck_ == deck) {
        pendingEvent_ = OnAirEventCode::None;
        pendingText_.clear();
        pendingDeck_ = -2;
    }
    return true;
}

bool DualDeckEngine::setOnAirRate(double rate)
{
    // Unlike play, pause and seek, this asks only for a valid deck, not a file deck, and leaves
    // the rest to the session. Zero, negative, infinite and NaN rates are refused: 0.5 passes, 0
    // and -1 do not.
    const int deck = onAirDeck_.load();
    if (!started() || !validDeck(deck) || !std::isfinite(rate) || !(rate > 0))
        return false;
    if (!decks_[std::size_t(deck)].setRate(rate))
        return false;
    markOnAirChange();
    return true;
}

// Takes the ON AIR deck down to READY, for a hold and for a play after the end. A restore under
// way is abandoned even if the state change then fails, while stopped_ is set only once READY was
// accepted.
bool DualDeckEngine::parkOnAirDeck()
{
    levelTap_.reset(false);
    const int deck = onAirDeck_.load();
    if (!validDeck(deck))
        return false;
    restoring_ = false;
    restoreStartedUs_ = 0;
    if (!isFileDeck(deck) || !setOnAirDeckState(GST_STATE_READY))
        return false;
    stopped_ = true;
    markOnAirChange();
    return true;
}

bool DualDeckEngine::holdOnAirDeck()
{
    // The meters are cleared even when the engine is not running; parkOnAirDeck() does the same
    // for the running case.
    if (!started()) {
        levelTap_.reset(false);
        return false;
    }
    return parkOnAirDeck();
}

// A step-by-step restore the caller repeats while it returns 1: 0 means the frame is there or
// nothing needed restoring, 2 means failure. The first call starts the preroll, later calls only
// check on it, so the GUI thread never waits here for the frame.
int DualDeckEngine::restoreOnAirFrame()
{
    const int deck = onAirDeck_.load();
    if (!started() || !isFileDeck(deck))
        return 2;
    if (!frameHeld_ && !stopped_ && !restoring_)
        return 0;
    // Leaves frameHeld_ and stopped_ set with restoring_ cleared, so the next call starts over
    // from READY rather than answering 0.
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
        // Must lie between READY and PAUSED: the preroll to PAUSED delivers the frame being waited
        // for, and the compositor has to accept it by then.
        gpuOutput_->setDeckAcceptsFrames(deck, true);
        if (!setOnAirDeckState(GST_STATE_PAUSED))
            return fail();
        restoring_ = true;
        restoreStartedUs_ = nowUs();
    }
    GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    // A timeout of 0 makes this a pure query that returns the current state without blocking.
    if (gst_element_get_state(decks_[std::size_t(deck)].pipeline(), &current, &pending, 0) == GST_STATE_CHANGE_FAILURE)
        return fail();
    // PAUSED alone is not enough. The state must have settled with nothing pending, and the
    // compositor must actually hold a frame of this deck.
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
    // Example: started at 5,000,000 µs, a call at 6,500,000 finds 1,500,000 elapsed and returns 1;
    // at 7,000,000 the difference is no longer below the limit and the restore fails.
    if (restoreStartedUs_ > 0 && nowUs() - restoreStartedUs_ < kRestoreWaitUs)
        return 1;
    return fail();
}

std::int64_t DualDeckEngine::presentedPositionMs()
{
    const int deck = onAirDeck_.load();
    if (!started() || !isFileDeck(deck))
        return -1;
    // A clip without video has no presented frame to ask about, so the playback position stands in
    // for it. Without a file deck or a compositor the answer is -1.
    if (!decks_[std::size_t(deck)].hasVideo())
        return onAirPositionMs();
    return gpuOutput_ ? gpuOutput_->presentedPositionMs(deck) : -1;
}

// ---------------------------------------------------------------- audio

void DualDeckEngine::setMasterDelay(int frames)
{
    // Kept here as well as passed on, because outputTapInfo() adds it to the item delay of the ON
    // AIR deck.
    masterDelayFrames_ = frames;
    audio_.setMasterDelayFrames(frames);
}

void DualDeckEngine::setItemDelay(int deck, int frames)
{
    if (!validDeck(deck))
        return;
    itemDelayFrames_[deck] = frames;
    audio_.setItemDelayFrames(deck, frames);
}

void DualDeckEngine::setItemVolume(double linearGain)
{
    // Stored before the deck check, so itemVolume() reports the limited gain (0 to 2) even when
    // nothing is ON AIR.
    itemVolume_ = clampOrLow(linearGain, 0.0, 2.0);
    const int deck = onAirDeck_.load();
    if (validDeck(deck))
        decks_[std::size_t(deck)].setItemVolume(itemVolume_);
}

void DualDeckEngine::setOnAirChannelMatrix(const QString& gains)
{
    const int deck = onAirDeck_.load();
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
    GstElement* pipeline = audio_.pipelineElement();
    LoudnessReading reading;
    // Any index other than 1, including -1 for no deck, reads the meter of deck A.
    reading.itemLufs = readMomentaryLoudness(pipeline, onAirDeck_.load() == 1 ? "deck-b-item-loudness"
                                                                                : "deck-a-item-loudness");
    reading.programLufs = readMomentaryLoudness(pipeline, "program-audio-loudness");
    return reading;
}

ChannelLevels DualDeckEngine::onAirChannelLevels() const
{
    return busLevels_.read(onAirDeck_.load(), DeckBusLevels::Clock::now());
}

AudioLevelSnapshot DualDeckEngine::pollAudioLevels()
{
    const int deck = onAirDeck_.load();
    // The deck and the program output are separate pipelines with their own running times, so the
    // tap is given both; -1 stands for the time of a missing deck.
    const std::int64_t deckTime = validDeck(deck) ? elementRunningTimeNs(decks_[std::size_t(deck)].pipeline()) : -1;
    const std::int64_t programTime = elementRunningTimeNs(audio_.pipelineElement());
    return levelTap_.advance(deckTime, programTime);
}

// ---------------------------------------------------------------- DSK and program output

bool DualDeckEngine::cueDsk(const QString& path, std::int64_t inMs, std::int64_t outMs)
{
    return started() && dsk_.cue(path, inMs, outMs);
}

bool DualDeckEngine::takeDsk(bool play, bool mixTransition, float opacity)
{
    // Precedes the started() test, so the DSK state is polled even when the take itself is
    // refused.
    dsk_.pollState();
    return started() && dsk_.take(play, mixTransition, opacity);
}

bool DualDeckEngine::setItemVideoLevel(float level)
{
    if (!started() || !validDeck(onAirDeck_.load()))
        return false;
    itemVideoLevel_ = clampUnit(level);
    gpuOutput_->setItemLevel(itemVideoLevel_);
    return true;
}

void DualDeckEngine::setFtbCoverage(double coverage, bool withAudio)
{
    // Remembered even without a compositor. With withAudio false the sound keeps its earlier fade
    // amount; it is not reset to full level.
    ftbCoverage_ = clampUnit(coverage);
    if (gpuOutput_)
        gpuOutput_->setFtbCoverage(float(ftbCoverage_));
    if (withAudio)
        audio_.setFadeAmount(ftbCoverage_);
}

void DualDeckEngine::setBackgroundColor(const QColor& color)
{
    // QColor::rgb() carries alpha in the top byte; the mask leaves plain RGB, so 0xff102030 is
    // passed as 0x102030.
    if (gpuOutput_)
        gpuOutput_->setBackgroundColor(std::uint32_t(color.rgb()) & 0xffffffu);
}

void DualDeckEngine::setOutputKeystone(int output, const Homography& matrix, bool enabled)
{
    // Folds any integer onto the two slots, negatives included: for -1, the remainder is -1, plus
    // 2 is 1, so slot 1. A plain remainder would index before the array.
    Keystone& slot = keystones_[std::size_t(((output % 2) + 2) % 2)];
    slot.matrix = matrix;
    slot.enabled = enabled;
    if (gpuOutput_)
        gpuOutput_->setOutputKeystone(output, matrix, enabled);
}

void DualDeckEngine::setOutputTestPattern(int output, bool on)
{
    if (gpuOutput_)
        gpuOutput_->setOutputTestPattern(output, on);
}

void DualDeckEngine::setProgramKeystone(const Homography& matrix, bool enabled)
{
    if (gpuOutput_)
        gpuOutput_->setPresenterKeystone(matrix, enabled);
}

void DualDeckEngine::setProgramTestPattern(bool on)
{
    if (gpuOutput_)
        gpuOutput_->setPresenterTestPattern(on);
}

void DualDeckEngine::setExtraOutputs(const plovis::PreviewOutputTargets& targets)
{
    const plovis::PreviewOutputTargets copy = targets;
    extraOutputs_ = copy;
    if (gpuOutput_)
        gpuOutput_->setExtraOutputs(copy);
}

// ---------------------------------------------------------------- status

QString DualDeckEngine::statusText() const
{
    QString line = formatDualDeckStatusHead(onAirDeck_.load(), cueDeck_, int(cueStatus_), crossfading_, stopped_,
                                            epoch_.load());
    // Render figures exist only with a compositor; without one the line still carries each deck
    // session's own text.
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
    // This is the end reported by the event queue and not yet consumed; deckEndOfStream below is
    // the compositor's own view of the deck, so the two can differ for a while.
    status.endOfStreamPending = validDeck(deck) && pendingEvent_ == OnAirEventCode::EndOfStream && pendingDeck_ == deck;
    if (validDeck(deck)) {
        const DeckSourceSession& session = decks_[std::size_t(deck)];
        status.deckResumePending = session.isResumingAfterRetry();
        status.deckReplacing = session.isPreparing();
        status.deckBusy = status.deckResumePending || status.deckReplacing;
    }
    status.onAirSwitchCount = onAirSwitchCount_.load();
    // When the engine is stopped or has no compositor, the render fields keep their default
    // values.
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
    if (!started() || !gpuOutput_ || !gpuOutput_->isHealthy())
        return info;
    const int deck = onAirDeck_.load();
    info.outputSize = QSize(outputWidth_, outputHeight_);
    info.presentCount = gpuOutput_->presentCount();
    info.deckFrameGaps = validDeck(deck) ? gpuOutput_->deckFrameGaps(deck) : 0;
    info.missedPresentCount = gpuOutput_->missedPresentCount();
    info.audioLatencyMs = audio_.latencyMs();
    // Master and item delay are added as frames and converted once, so rounding happens a single
    // time. Without a valid deck only the master delay counts.
    const std::int32_t delay = audioDelayFramesToMs(masterDelayFrames_ + (validDeck(deck) ? itemDelayFrames_[deck] : 0));
    const plovis::AudioRoutingConfig& routing = audio_.currentRouting();
    // The routing delays are already in milliseconds. With a common delay of 40, a main delay of
    // 20 gives 60, and an extra output with delay 10 gives 50: extra outputs do not include the
    // main delay.
    info.programAudioDelayMs = delay + routing.mainDelayMs;
    if (routing.multichannel) {
        for (const AudioRoutingOutput& output : audio_.builtOutputs()) {
            // Disabled outputs are skipped, so a position in this list is not an index into
            // builtOutputs().
            if (output.enabled)
                info.extraOutputDelaysMs.append(delay + output.delayMs);
        }
    }
    return info;
}

std::int64_t DualDeckEngine::msSinceOnAirChange() const
{
    const std::int64_t last = lastOnAirChangeUs_.load();
    // The field starts at 0, meaning no change has been recorded yet; -1 keeps that apart from a
    // change made just now, which gives 0.
    if (last <= 0)
        return -1;
    // Whole milliseconds, rounded down: 2,999 µs gives 2. A negative difference is reported as 0,
    // so it can't be mistaken for the -1 above.
    return std::max<std::int64_t>(0, (nowUs() - last) / 1000);
}
