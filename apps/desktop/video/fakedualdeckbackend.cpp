#include "video/fakedualdeckbackend.h"

#include <algorithm>
#include <cmath>

FakeDualDeckBackend::FakeDualDeckBackend(std::shared_ptr<FakeDualDeckEngine> engine)
    : engine_(std::move(engine))
{
}

std::int64_t FakeDualDeckBackend::positionOf(const Deck& deck) const
{
    std::int64_t position = deck.positionBaseMs;
    if (deck.playing)
        position += std::int64_t(std::llround(double(engine_->nowMs_ - deck.playStartedMs) * deck.rate));
    return std::min(position, durationOf(deck));
}

std::int64_t FakeDualDeckBackend::durationOf(const Deck& deck) const
{
    return deck.outcome.durationMs + (engine_->nowMs_ - deck.cuedAtMs) * deck.outcome.growthPerSecondMs / 1000;
}

// What a poll of the real engine would find: preparations that finished, injected events and
// the end of the ON AIR clip (an error stays pending over an end of stream).
void FakeDualDeckBackend::refresh()
{
    if (cueStatus_ == DeckCueState::Preparing && (cueDeck_ == 0 || cueDeck_ == 1)) {
        const Deck& deck = decks_[std::size_t(cueDeck_)];
        if (engine_->nowMs_ - deck.cuedAtMs >= deck.outcome.readyAfterMs) {
            cueStatus_ = deck.outcome.result;
            lastError_ = deck.outcome.result == DeckCueState::Failed ? deck.outcome.message : QString();
        }
    }
    if (engine_->injectedEvent_ == OnAirEventCode::Error) {
        pendingEvent_ = OnAirEventCode::Error;
        pendingText_ = engine_->injectedText_;
        pendingDeck_ = engine_->injectedFromAudio_ ? -1 : onAirDeck_;
        engine_->injectedEvent_ = OnAirEventCode::None;
    }
    const bool ended = onAirDeck_ >= 0 && decks_[std::size_t(onAirDeck_)].playing
        && positionOf(decks_[std::size_t(onAirDeck_)]) >= durationOf(decks_[std::size_t(onAirDeck_)]);
    if ((engine_->injectedEos_ || ended) && onAirDeck_ >= 0 && pendingEvent_ != OnAirEventCode::Error) {
        pendingEvent_ = OnAirEventCode::EndOfStream;
        pendingDeck_ = onAirDeck_;
    }
    engine_->injectedEos_ = false;
}

bool FakeDualDeckBackend::cueFile(const DeckCueRequest& request)
{
    if (!isStarted() || !isAcceptableCueRequest(request))
        return false;
    cueDeck_ = onAirDeck_ == 0 ? 1 : 0;
    Deck& deck = decks_[std::size_t(cueDeck_)];
    deck = Deck{};
    deck.loaded = true;
    if (!engine_->cueScript_.empty()) {
        deck.outcome = engine_->cueScript_.front();
        engine_->cueScript_.pop_front();
    }
    deck.cuedAtMs = engine_->nowMs_;
    deck.inMs = request.inMs;
    deck.rate = request.rate;
    deck.positionBaseMs = request.inMs;
    engine_->cues_.append(request);
    engine_->cuedDecks_.append(cueDeck_);
    cueStatus_ = DeckCueState::Preparing;
    lastError_.clear();
    refresh();
    return cueStatus_ != DeckCueState::Failed;
}

bool FakeDualDeckBackend::releaseStandbyPlayer()
{
    if (!isStarted())
        return false;
    if ((cueDeck_ == 0 || cueDeck_ == 1) && cueDeck_ != onAirDeck_)
        decks_[std::size_t(cueDeck_)] = Deck{};
    cueDeck_ = -1;
    cueStatus_ = DeckCueState::Idle;
    lastError_.clear();
    return true;
}

int FakeDualDeckBackend::cueStatus() const
{
    return isStarted() ? int(cueStatus_) : int(DeckCueState::Failed);
}

bool FakeDualDeckBackend::isCueDeckOffline() const
{
    return (cueDeck_ == 0 || cueDeck_ == 1) && decks_[std::size_t(cueDeck_)].outcome.offline;
}

bool FakeDualDeckBackend::take(bool crossfade, float startVideoLevel, int* errorCode)
{
    if (errorCode)
        *errorCode = 3;
    if (!isStarted() || !engine_->renderFailure_.isEmpty())
        return false;
    refresh();
    if ((cueDeck_ != 0 && cueDeck_ != 1) || cueStatus_ != DeckCueState::Ready)
        return false;
    const int old = onAirDeck_;
    const Deck& cue = decks_[std::size_t(cueDeck_)];
    const bool oldVideo = old >= 0 && decks_[std::size_t(old)].outcome.hasVideo;
    const bool isCrossfade = crossfade && old >= 0 && cue.outcome.hasVideo && oldVideo;
    if (!isCrossfade && old >= 0 && engine_->outgoingReleaseFails_) {
        lastError_ = QStringLiteral("Could not stop the previous ON AIR deck.");
        return false;
    }
    if (!isCrossfade && old >= 0)
        decks_[std::size_t(old)] = Deck{};
    crossfading_ = isCrossfade;
    crossfadeIncoming_ = isCrossfade ? cueDeck_ : -1;
    crossfadeOutgoing_ = isCrossfade ? old : -1;
    if (pendingDeck_ == old || pendingDeck_ == -2) {
        pendingEvent_ = OnAirEventCode::None;
        pendingText_.clear();
        pendingDeck_ = -2;
    }
    onAirDeck_ = cueDeck_;
    cueDeck_ = -1;
    cueStatus_ = DeckCueState::Idle;
    lastError_.clear();
    ++engine_->takeCount_;
    itemVideoLevel_ = clampUnit(startVideoLevel);
    stopped_ = held_ = false;
    restorePolls_ = -1;
    ++switchCount_;
    markChange();
    if (errorCode)
        *errorCode = 0;
    return true;
}

int FakeDualDeckBackend::clearOnAir()
{
    if (!isStarted())
        return 0;
    if (!engine_->renderFailure_.isEmpty())
        return 1;
    decks_ = {};
    onAirDeck_ = cueDeck_ = -1;
    cueStatus_ = DeckCueState::Idle;
    crossfading_ = false;
    crossfadeIncoming_ = crossfadeOutgoing_ = -1;
    pendingEvent_ = OnAirEventCode::None;
    pendingText_.clear();
    pendingDeck_ = -2;
    lastError_.clear();
    itemVideoLevel_ = 1.0f;
    stopped_ = true;
    held_ = false;
    restorePolls_ = -1;
    ++switchCount_;
    markChange();
    return 2;
}

bool FakeDualDeckBackend::onAirDeckHasAudio() const
{
    return onAirDeck_ >= 0 && decks_[std::size_t(onAirDeck_)].outcome.hasAudio;
}

bool FakeDualDeckBackend::isOnAirDeckOffline() const
{
    return onAirDeck_ >= 0 && decks_[std::size_t(onAirDeck_)].outcome.offline;
}

bool FakeDualDeckBackend::isOnAirPlaying()
{
    return isStarted() && onAirDeck_ >= 0 && decks_[std::size_t(onAirDeck_)].playing;
}

std::int64_t FakeDualDeckBackend::onAirDurationMs()
{
    return isStarted() && onAirDeck_ >= 0 ? durationOf(decks_[std::size_t(onAirDeck_)]) : -1;
}

std::int64_t FakeDualDeckBackend::onAirPositionMs()
{
    if (!isStarted() || onAirDeck_ < 0)
        return -1;
    const Deck& deck = decks_[std::size_t(onAirDeck_)];
    if (stopped_)
        return deck.inMs;
    return engine_->nowMs_ < deck.seekSettlesAtMs ? deck.preSeekMs : positionOf(deck);
}

bool FakeDualDeckBackend::playOnAir()
{
    if (!isStarted() || onAirDeck_ < 0)
        return false;
    refresh();
    Deck& deck = decks_[std::size_t(onAirDeck_)];
    if (pendingEvent_ == OnAirEventCode::EndOfStream && pendingDeck_ == onAirDeck_) {
        // A play after the end restarts the clip from its In point.
        pendingEvent_ = OnAirEventCode::None;
        pendingText_.clear();
        pendingDeck_ = -2;
        deck.playing = false;
        deck.positionBaseMs = deck.inMs;
    }
    if (!deck.playing) {
        deck.playing = true;
        deck.playStartedMs = engine_->nowMs_;
        markChange();
    }
    stopped_ = held_ = false;
    restorePolls_ = -1;
    return true;
}

bool FakeDualDeckBackend::setCrossfadeMix(float progress)
{
    if (!crossfading_)
        return false;
    const float p = clampUnit(progress);
    engine_->crossfadeMixes_.append({p, 1.0f - p});
    if (p >= 1.0f) {
        if (crossfadeOutgoing_ >= 0)
            decks_[std::size_t(crossfadeOutgoing_)] = Deck{};
        crossfading_ = false;
        crossfadeIncoming_ = crossfadeOutgoing_ = -1;
    }
    return true;
}

int FakeDualDeckBackend::takePendingError(QString* text, bool* fromAudio)
{
    return takePendingOnAirEvent(pendingEvent_, pendingText_, pendingDeck_, text, fromAudio);
}

void FakeDualDeckBackend::reportGpuOutputError()
{
    if (!isStarted())
        return;
    refresh();
    if (pendingEvent_ != OnAirEventCode::Error && !engine_->renderFailure_.isEmpty() && !renderFailureReported_) {
        renderFailureReported_ = true;
        pendingEvent_ = OnAirEventCode::Error;
        pendingText_ = QStringLiteral("An error occurred in the ON AIR GPU output.\n") + engine_->renderFailure_;
        pendingDeck_ = -2;
    }
}

void FakeDualDeckBackend::stop()
{
    if (!stopping_) {
        stopping_ = true;
        stoppedAtMs_ = engine_->nowMs_;
    }
}

bool FakeDualDeckBackend::shutdownFinished() const
{
    return stopping_ && engine_->nowMs_ - stoppedAtMs_ >= engine_->shutdownAfterMs_;
}

bool FakeDualDeckBackend::isShutdownConfirmed()
{
    return shutdownFinished();
}

void FakeDualDeckBackend::markChange()
{
    ++epoch_;
    lastChangeMs_ = engine_->nowMs_;
}

// ---------------------------------------------------------------- transport

bool FakeDualDeckBackend::pauseOnAir()
{
    if (!isStarted() || onAirDeck_ < 0)
        return false;
    Deck& deck = decks_[std::size_t(onAirDeck_)];
    if (deck.playing) {
        deck.positionBaseMs = positionOf(deck);
        deck.playing = false;
        markChange();
    }
    return true;
}

bool FakeDualDeckBackend::seekOnAir(std::int64_t positionMs)
{
    if (!isStarted() || onAirDeck_ < 0)
        return false;
    refresh();
    Deck& deck = decks_[std::size_t(onAirDeck_)];
    if (engine_->seekLagMs_ > 0) {
        deck.preSeekMs = positionOf(deck);
        deck.seekSettlesAtMs = engine_->nowMs_ + engine_->seekLagMs_;
    }
    deck.positionBaseMs = std::clamp<std::int64_t>(positionMs, deck.inMs, durationOf(deck));
    deck.playStartedMs = engine_->nowMs_;
    engine_->seeks_.append(positionMs);
    stopped_ = false;
    if (pendingEvent_ == OnAirEventCode::EndOfStream && pendingDeck_ == onAirDeck_) {
        pendingEvent_ = OnAirEventCode::None;
        pendingText_.clear();
        pendingDeck_ = -2;
    }
    markChange();
    return true;
}

bool FakeDualDeckBackend::seekCue(std::int64_t positionMs)
{
    if (!isStarted())
        return false;
    refresh();
    if ((cueDeck_ != 0 && cueDeck_ != 1) || cueDeck_ == onAirDeck_ || cueStatus_ != DeckCueState::Ready)
        return false;
    Deck& deck = decks_[std::size_t(cueDeck_)];
    deck.positionBaseMs = std::clamp<std::int64_t>(positionMs, deck.inMs, durationOf(deck));
    deck.cuedAtMs = engine_->nowMs_;
    deck.outcome.readyAfterMs = engine_->seekLagMs_;
    deck.outcome.result = DeckCueState::Ready;
    engine_->cueSeeks_.append(positionMs);
    cueStatus_ = DeckCueState::Preparing;
    refresh();
    return true;
}

bool FakeDualDeckBackend::setOnAirRate(double rate)
{
    if (!isStarted() || onAirDeck_ < 0 || !std::isfinite(rate) || !(rate > 0))
        return false;
    Deck& deck = decks_[std::size_t(onAirDeck_)];
    deck.positionBaseMs = positionOf(deck);
    deck.playStartedMs = engine_->nowMs_;
    deck.rate = rate;
    engine_->rates_.append(rate);
    markChange();
    return true;
}

bool FakeDualDeckBackend::holdOnAirDeck()
{
    if (!isStarted() || onAirDeck_ < 0)
        return false;
    Deck& deck = decks_[std::size_t(onAirDeck_)];
    deck.playing = false;
    deck.positionBaseMs = deck.inMs;
    stopped_ = true;
    restorePolls_ = -1;
    markChange();
    return true;
}

int FakeDualDeckBackend::restoreOnAirFrame()
{
    if (!isStarted() || onAirDeck_ < 0)
        return 2;
    if (!stopped_ && !held_ && restorePolls_ < 0)
        return 0;
    if (restorePolls_ < 0)
        restorePolls_ = 0;
    if (restorePolls_ < engine_->restoreWaits_) {
        ++restorePolls_;
        return 1;
    }
    restorePolls_ = -1;
    if (engine_->restoreFails_) {
        held_ = stopped_ = true;
        return 2;
    }
    held_ = stopped_ = false;
    markChange();
    return 0;
}

// ---------------------------------------------------------------- audio

void FakeDualDeckBackend::setMasterLimiter(bool enabled, double ceilingDb)
{
    engine_->audio_.limiterEnabled = enabled;
    engine_->audio_.limiterCeilingDb = clampOrLow(ceilingDb, -12.0, 0.0);
}

void FakeDualDeckBackend::setOnAirItemDelay(int frames)
{
    if (onAirDeck_ >= 0)
        engine_->audio_.itemDelayFrames[onAirDeck_] = frames;
}

void FakeDualDeckBackend::setCueItemDelay(int frames)
{
    if (cueDeck_ >= 0)
        engine_->audio_.itemDelayFrames[cueDeck_] = frames;
}

void FakeDualDeckBackend::setOnAirChannelMatrix(const QString& gains)
{
    if (onAirDeck_ >= 0)
        engine_->audio_.onAirChannelMatrix = gains;
}

void FakeDualDeckBackend::setCueChannelMatrix(const QString& gains)
{
    if (cueDeck_ >= 0)
        engine_->audio_.cueChannelMatrix = gains;
}

void FakeDualDeckBackend::setProgramAudioDevice(const QString& deviceId)
{
    if (!stopping_)
        engine_->audio_.deviceId = deviceId;
}

QString FakeDualDeckBackend::programAudioOutputStatusText() const
{
    return engine_->audio_.outputOpen ? QStringLiteral("settings.output.applied")
                                      : QStringLiteral("settings.output.failed");
}

ChannelLevels FakeDualDeckBackend::onAirChannelLevels() const
{
    return onAirDeck_ >= 0 ? engine_->audio_.channelLevels : DeckBusLevels::silence();
}

// ---------------------------------------------------------------- DSK

std::int64_t FakeDualDeckBackend::dskPositionOf(const DskDeck& deck) const
{
    std::int64_t position = deck.positionBaseMs;
    if (deck.playing && !deck.outcome.stillImage)
        position += engine_->nowMs_ - deck.playStartedMs;
    return std::min(position, deck.outcome.durationMs);
}

// Preparations that finished, injected DSK events and the end of the ON AIR DSK clip.
void FakeDualDeckBackend::refreshDsk()
{
    if (dskCue_ >= 0) {
        DskDeck& deck = dsk_[std::size_t(dskCue_)];
        if (deck.state == 1 && engine_->nowMs_ - deck.cuedAtMs >= deck.outcome.readyAfterMs) {
            deck.state = deck.outcome.result;
            if (deck.state == 4) {
                deck.message = deck.outcome.message;
                dskErrorCode_ = deck.outcome.errorCode;
                dskErrorText_ = deck.outcome.message;
            }
        }
    }
    if (engine_->dskInjectedCode_ != 0 && dskOnAir_ >= 0) {
        DskDeck& deck = dsk_[std::size_t(dskOnAir_)];
        dskErrorCode_ = engine_->dskInjectedCode_;
        dskErrorText_ = engine_->dskInjectedText_;
        deck.playing = false;
        if (dskErrorCode_ == 3) {
            deck.state = 4;
            deck.message = dskErrorText_;
        }
        engine_->dskInjectedCode_ = 0;
    }
    if (dskOnAir_ >= 0) {
        DskDeck& deck = dsk_[std::size_t(dskOnAir_)];
        if (deck.state == 3 && deck.playing && !deck.outcome.stillImage
            && dskPositionOf(deck) >= deck.outcome.durationMs) {
            deck.playing = false;
            deck.positionBaseMs = deck.outcome.durationMs;
            dskErrorCode_ = 1;
            dskErrorText_.clear();
        }
    }
}

bool FakeDualDeckBackend::cueDsk(const QString& path, std::int64_t inMs, std::int64_t outMs)
{
    if (!isStarted() || path.isEmpty())
        return false;
    if (inMs < 0 || (outMs >= 0 && inMs >= outMs)) {
        dskErrorCode_ = 2;
        dskErrorText_ = QStringLiteral("The DSK In or Out point is invalid.");
        return false;
    }
    if (dskMixing_)
        return false;
    dskCue_ = dskOnAir_ == 0 ? 1 : 0;
    DskDeck& deck = dsk_[std::size_t(dskCue_)];
    deck = DskDeck{};
    if (!engine_->dskScript_.empty()) {
        deck.outcome = engine_->dskScript_.front();
        engine_->dskScript_.pop_front();
    }
    deck.state = 1;
    deck.cuedAtMs = engine_->nowMs_;
    deck.positionBaseMs = deck.outcome.stillImage ? 0 : inMs;
    engine_->dskCues_.append(path);
    dskErrorCode_ = 0;
    dskErrorText_.clear();
    refreshDsk();
    return deck.state != 4;
}

bool FakeDualDeckBackend::releaseDskCue()
{
    if (!isStarted())
        return false;
    if (dskCue_ >= 0)
        dsk_[std::size_t(dskCue_)] = DskDeck{};
    dskCue_ = -1;
    return true;
}

bool FakeDualDeckBackend::takeDsk(bool play, bool mixTransition, float opacity)
{
    refreshDsk();
    if (!isStarted() || dskCue_ < 0 || dsk_[std::size_t(dskCue_)].state != 2)
        return false;
    const int previous = dskOnAir_;
    dskOnAir_ = dskCue_;
    dskCue_ = -1;
    DskDeck& deck = dsk_[std::size_t(dskOnAir_)];
    deck.state = 3;
    deck.playing = play;
    deck.playStartedMs = engine_->nowMs_;
    dskMixing_ = mixTransition && previous >= 0 && previous != dskOnAir_;
    dskIncoming_ = dskMixing_ ? dskOnAir_ : -1;
    dskOutgoing_ = dskMixing_ ? previous : -1;
    dskOpacity_ = clampUnit(opacity);
    if (!dskMixing_ && previous >= 0 && previous != dskOnAir_)
        dsk_[std::size_t(previous)] = DskDeck{};
    return true;
}

bool FakeDualDeckBackend::clearDsk()
{
    if (!isStarted())
        return false;
    dsk_ = {};
    dskOnAir_ = dskCue_ = dskIncoming_ = dskOutgoing_ = -1;
    dskMixing_ = false;
    dskOpacity_ = 0.0f;
    dskErrorCode_ = 0;
    dskErrorText_.clear();
    return true;
}

bool FakeDualDeckBackend::playDsk()
{
    if (!isStarted() || dskOnAir_ < 0 || dsk_[std::size_t(dskOnAir_)].state != 3)
        return false;
    DskDeck& deck = dsk_[std::size_t(dskOnAir_)];
    if (!deck.playing) {
        deck.playing = true;
        deck.playStartedMs = engine_->nowMs_;
    }
    return true;
}

bool FakeDualDeckBackend::pauseDsk()
{
    if (!isStarted() || dskOnAir_ < 0 || dsk_[std::size_t(dskOnAir_)].state != 3)
        return false;
    DskDeck& deck = dsk_[std::size_t(dskOnAir_)];
    deck.positionBaseMs = dskPositionOf(deck);
    deck.playing = false;
    return true;
}

bool FakeDualDeckBackend::rewindDsk(bool playAfterRewind)
{
    refreshDsk();
    if (!isStarted() || dskOnAir_ < 0 || dsk_[std::size_t(dskOnAir_)].state != 3)
        return false;
    DskDeck& deck = dsk_[std::size_t(dskOnAir_)];
    deck.positionBaseMs = 0;
    deck.playStartedMs = engine_->nowMs_;
    deck.playing = playAfterRewind;
    if (dskErrorCode_ == 1) {
        dskErrorCode_ = 0;
        dskErrorText_.clear();
    }
    return true;
}

bool FakeDualDeckBackend::setDskTransitionMix(float progress)
{
    if (!isStarted() || !dskMixing_)
        return false;
    const float p = clampUnit(progress);
    engine_->dskMixes_.append(p);
    if (p >= 1.0f) {
        if (dskOutgoing_ >= 0)
            dsk_[std::size_t(dskOutgoing_)] = DskDeck{};
        dskMixing_ = false;
        dskIncoming_ = dskOutgoing_ = -1;
    }
    return true;
}

bool FakeDualDeckBackend::setDskOpacity(float opacity)
{
    if (!isStarted() || dskOnAir_ < 0)
        return false;
    dskOpacity_ = clampUnit(opacity);
    return true;
}

int FakeDualDeckBackend::dskState()
{
    refreshDsk();
    if (dskOnAir_ >= 0 && (dsk_[std::size_t(dskOnAir_)].state == 4 || dsk_[std::size_t(dskOnAir_)].state == 3))
        return dsk_[std::size_t(dskOnAir_)].state;
    return dskCue_ >= 0 ? dsk_[std::size_t(dskCue_)].state : 0;
}

int FakeDualDeckBackend::dskCueStatus()
{
    refreshDsk();
    return dskCue_ >= 0 ? dsk_[std::size_t(dskCue_)].state : 0;
}

std::int64_t FakeDualDeckBackend::dskPositionMs() const
{
    return isStarted() && dskOnAir_ >= 0 ? dskPositionOf(dsk_[std::size_t(dskOnAir_)]) : -1;
}

std::int64_t FakeDualDeckBackend::dskDurationMs() const
{
    return isStarted() && dskOnAir_ >= 0 ? dsk_[std::size_t(dskOnAir_)].outcome.durationMs : -1;
}

QString FakeDualDeckBackend::dskMessage() const
{
    if (dskCue_ >= 0 && !dsk_[std::size_t(dskCue_)].message.isEmpty())
        return dsk_[std::size_t(dskCue_)].message;
    return dskOnAir_ >= 0 ? dsk_[std::size_t(dskOnAir_)].message : QString();
}

int FakeDualDeckBackend::takeDskError(QString* text)
{
    refreshDsk();
    const int code = dskErrorCode_;
    if (text)
        *text = dskErrorText_;
    dskErrorCode_ = 0;
    dskErrorText_.clear();
    return code;
}

// ---------------------------------------------------------------- output and status

bool FakeDualDeckBackend::setItemVideoLevel(float level)
{
    if (!isStarted() || onAirDeck_ < 0)
        return false;
    itemVideoLevel_ = clampUnit(level);
    return true;
}

void FakeDualDeckBackend::setFtbCoverage(double coverage, bool withAudio)
{
    ftbCoverage_ = clampUnit(coverage);
    if (withAudio)
        engine_->audio_.fadeAmount = ftbCoverage_;
}

QString FakeDualDeckBackend::statusText() const
{
    return formatDualDeckStatusHead(onAirDeck_, cueDeck_, int(cueStatus_), crossfading_, stopped_, epoch_)
        + QStringLiteral(" deckA{fake} deckB{fake}");
}

ProgramRenderStatus FakeDualDeckBackend::renderStatus() const
{
    ProgramRenderStatus status;
    status.onAirDeck = onAirDeck_;
    status.onAirHasVideo = onAirDeck_ >= 0 && decks_[std::size_t(onAirDeck_)].outcome.hasVideo;
    status.endOfStreamPending = onAirDeck_ >= 0 && pendingEvent_ == OnAirEventCode::EndOfStream
        && pendingDeck_ == onAirDeck_;
    status.onAirSwitchCount = switchCount_;
    status.renderRunning = isStarted() && engine_->renderFailure_.isEmpty();
    const FakeDualDeckEngine::RenderTiming& timing = engine_->renderTiming_;
    status.renderAgeMs = timing.renderAgeMs;
    if (onAirDeck_ >= 0) {
        status.deckFrameAgeMs = timing.deckFrameAgeMs;
        status.deckFrameIntervalMs = timing.deckFrameIntervalMs;
        status.deckBusy = timing.deckBusy;
        status.deckEndOfStream = timing.deckEndOfStream;
    }
    return status;
}

ProgramOutputTapInfo FakeDualDeckBackend::outputTapInfo() const
{
    ProgramOutputTapInfo info;
    if (!isStarted())
        return info;
    info.outputSize = QSize(1920, 1080);
    const int item = onAirDeck_ >= 0 ? engine_->audio_.itemDelayFrames[onAirDeck_] : 0;
    info.programAudioDelayMs = audioDelayFramesToMs(engine_->audio_.masterDelayFrames + item) + routing_.mainDelayMs;
    return info;
}

std::int64_t FakeDualDeckBackend::msSinceOnAirChange() const
{
    return lastChangeMs_ < 0 ? -1 : std::max<std::int64_t>(0, engine_->nowMs_ - lastChangeMs_);
}
