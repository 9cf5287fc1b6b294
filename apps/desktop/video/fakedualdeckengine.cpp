#include "video/fakedualdeckengine.h"

#include "video/levelclamp.h"

#include <algorithm>
#include <cmath>

void FakeDualDeckEngine::injectError(const QString& text, bool fromAudio)
{
    injectedEvent_ = OnAirEventCode::Error;
    injectedText_ = text;
    injectedFromAudio_ = fromAudio;
}

FakeDualDeckImpl::FakeDualDeckImpl(std::shared_ptr<FakeDualDeckEngine> engine)
    : engine_(std::move(engine))
{
}

std::int64_t FakeDualDeckImpl::positionOf(const Deck& deck) const
{
    std::int64_t position = deck.positionBaseMs;
    if (deck.playing)
        position += std::int64_t(std::llround(double(engine_->nowMs_ - deck.playStartedMs) * deck.rate));
    return std::min(position, deck.outcome.durationMs);
}

// What a poll of the real engine would find: preparations that finished, injected events and
// the end of the ON AIR clip (an error stays pending over an end of stream).
void FakeDualDeckImpl::refresh()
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
        && positionOf(decks_[std::size_t(onAirDeck_)]) >= decks_[std::size_t(onAirDeck_)].outcome.durationMs;
    if ((engine_->injectedEos_ || ended) && onAirDeck_ >= 0 && pendingEvent_ != OnAirEventCode::Error) {
        pendingEvent_ = OnAirEventCode::EndOfStream;
        pendingDeck_ = onAirDeck_;
    }
    engine_->injectedEos_ = false;
}

bool FakeDualDeckImpl::cueFile(const DeckCueRequest& request)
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

bool FakeDualDeckImpl::releaseStandbyPlayer()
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

int FakeDualDeckImpl::cueStatus() const
{
    return isStarted() ? int(cueStatus_) : int(DeckCueState::Failed);
}

bool FakeDualDeckImpl::isCueDeckOffline() const
{
    return (cueDeck_ == 0 || cueDeck_ == 1) && decks_[std::size_t(cueDeck_)].outcome.offline;
}

bool FakeDualDeckImpl::take(bool crossfade, float, int* errorCode)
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
    if (errorCode)
        *errorCode = 0;
    return true;
}

int FakeDualDeckImpl::clearOnAir()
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
    return 2;
}

bool FakeDualDeckImpl::onAirDeckHasAudio() const
{
    return onAirDeck_ >= 0 && decks_[std::size_t(onAirDeck_)].outcome.hasAudio;
}

bool FakeDualDeckImpl::isOnAirDeckOffline() const
{
    return onAirDeck_ >= 0 && decks_[std::size_t(onAirDeck_)].outcome.offline;
}

bool FakeDualDeckImpl::isOnAirPlaying()
{
    return isStarted() && onAirDeck_ >= 0 && decks_[std::size_t(onAirDeck_)].playing;
}

std::int64_t FakeDualDeckImpl::onAirDurationMs()
{
    return isStarted() && onAirDeck_ >= 0 ? decks_[std::size_t(onAirDeck_)].outcome.durationMs : -1;
}

std::int64_t FakeDualDeckImpl::onAirPositionMs()
{
    return isStarted() && onAirDeck_ >= 0 ? positionOf(decks_[std::size_t(onAirDeck_)]) : -1;
}

bool FakeDualDeckImpl::playOnAir()
{
    if (!isStarted() || onAirDeck_ < 0)
        return false;
    Deck& deck = decks_[std::size_t(onAirDeck_)];
    if (!deck.playing) {
        deck.playing = true;
        deck.playStartedMs = engine_->nowMs_;
    }
    return true;
}

bool FakeDualDeckImpl::setCrossfadeMix(float progress)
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

int FakeDualDeckImpl::takePendingError(QString* text, bool* fromAudio)
{
    return takePendingOnAirEvent(pendingEvent_, pendingText_, pendingDeck_, text, fromAudio);
}

void FakeDualDeckImpl::reportGpuOutputError()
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

void FakeDualDeckImpl::stop()
{
    if (!stopping_) {
        stopping_ = true;
        stoppedAtMs_ = engine_->nowMs_;
    }
}

bool FakeDualDeckImpl::shutdownFinished() const
{
    return stopping_ && engine_->nowMs_ - stoppedAtMs_ >= engine_->shutdownAfterMs_;
}

bool FakeDualDeckImpl::isShutdownConfirmed()
{
    return shutdownFinished();
}
