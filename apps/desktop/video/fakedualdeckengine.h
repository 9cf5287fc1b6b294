#pragma once

// A scriptable ON AIR engine behind the DualDeckBackend facade, for the playout controller's
// tests: cue outcomes and their timings, positions from a fake clock, injected end of stream
// and errors, the compositor's render status and the shutdown's outcome. The test keeps the
// engine (shared) and drives it; the backend reads it. GUI thread only; no GStreamer.

#include "video/dualdeckbackend.h"

#include <QList>
#include <QString>

#include <array>
#include <deque>
#include <memory>

struct FakeCueOutcome
{
    DeckCueState result = DeckCueState::Ready;  // what the preparation ends in
    QString message;                            // for a failure
    std::int64_t readyAfterMs = 0;              // fake-clock time the preparation takes
    bool hasVideo = true, hasAudio = true;
    std::int64_t durationMs = 10000;
    bool offline = false;
};

class FakeDualDeckEngine
{
public:
    // The fake clock (ms); positions and preparations follow it.
    void advanceMs(std::int64_t ms) { nowMs_ += ms; }
    std::int64_t nowMs() const { return nowMs_; }

    // Outcomes of the next cues, oldest first; without one a cue is ready at once.
    void scriptCue(const FakeCueOutcome& outcome) { cueScript_.push_back(outcome); }
    void setStarts(bool starts) { starts_ = starts; }
    // The ON AIR deck ends now; ignored while an error is pending.
    void injectEndOfStream() { injectedEos_ = true; }
    void injectError(const QString& text, bool fromAudio = false);
    // From now on the compositor reports this fatal text (once), as a render failure would.
    void setRenderFailure(const QString& text) { renderFailure_ = text; }
    void setOutgoingReleaseFails(bool fails) { outgoingReleaseFails_ = fails; }
    // The shutdown finishes this many fake ms after the stop, confirmed or not.
    void setShutdown(bool confirms, std::int64_t finishAfterMs)
    {
        shutdownConfirms_ = confirms;
        shutdownAfterMs_ = finishAfterMs;
    }

    // What the backend was asked.
    const QList<DeckCueRequest>& cues() const { return cues_; }
    QList<int> cuedDecks() const { return cuedDecks_; }
    int takeCount() const { return takeCount_; }
    QList<std::pair<float, float>> crossfadeMixes() const { return crossfadeMixes_; }

private:
    friend class FakeDualDeckImpl;
    std::int64_t nowMs_ = 0;
    std::deque<FakeCueOutcome> cueScript_;
    bool starts_ = true;
    bool injectedEos_ = false;
    OnAirEventCode injectedEvent_ = OnAirEventCode::None;
    QString injectedText_;
    bool injectedFromAudio_ = false;
    QString renderFailure_;
    bool outgoingReleaseFails_ = false;
    bool shutdownConfirms_ = true;
    std::int64_t shutdownAfterMs_ = 0;
    QList<DeckCueRequest> cues_;
    QList<int> cuedDecks_;
    int takeCount_ = 0;
    QList<std::pair<float, float>> crossfadeMixes_;
};

// The Impl the facade runs for a fake engine.
class FakeDualDeckImpl final : public DualDeckBackend::Impl
{
public:
    explicit FakeDualDeckImpl(std::shared_ptr<FakeDualDeckEngine> engine);

    bool isStarted() const override { return engine_->starts_ && !stopping_; }
    bool cueFile(const DeckCueRequest& request) override;
    bool releaseStandbyPlayer() override;
    int cueStatus() const override;
    QString lastError() const override { return lastError_; }
    bool isCueDeckOffline() const override;
    bool take(bool crossfade, float startVideoLevel, int* errorCode) override;
    int clearOnAir() override;
    int onAirDeckIndex() const override { return onAirDeck_; }
    int cueDeckIndex() const override { return cueDeck_; }
    bool onAirDeckHasAudio() const override;
    bool isOnAirDeckOffline() const override;
    bool isOnAirPlaying() override;
    std::int64_t onAirDurationMs() override;
    std::int64_t onAirPositionMs() override;
    bool playOnAir() override;
    bool setCrossfadeMix(float progress) override;
    bool isCrossfading() const override { return crossfading_; }
    int takePendingError(QString* text, bool* fromAudio) override;
    void reportGpuOutputError() override;
    void stop() override;
    bool isShutdownConfirmed() override;
    bool shutdownFinished() const override;
    bool shutdownConfirmed() const override { return shutdownFinished() && engine_->shutdownConfirms_; }

private:
    struct Deck
    {
        bool loaded = false;
        FakeCueOutcome outcome;
        std::int64_t cuedAtMs = 0;
        std::int64_t inMs = 0;
        double rate = 1.0;
        bool playing = false;
        std::int64_t positionBaseMs = 0;
        std::int64_t playStartedMs = 0;
    };

    void refresh();
    std::int64_t positionOf(const Deck& deck) const;

    std::shared_ptr<FakeDualDeckEngine> engine_;
    std::array<Deck, 2> decks_;
    int onAirDeck_ = -1;
    int cueDeck_ = -1;
    DeckCueState cueStatus_ = DeckCueState::Idle;
    QString lastError_;
    bool crossfading_ = false;
    int crossfadeIncoming_ = -1, crossfadeOutgoing_ = -1;
    OnAirEventCode pendingEvent_ = OnAirEventCode::None;
    QString pendingText_;
    int pendingDeck_ = -2;
    bool renderFailureReported_ = false;
    bool stopping_ = false;
    std::int64_t stoppedAtMs_ = -1;
};
