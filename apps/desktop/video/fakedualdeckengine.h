#pragma once

// A scriptable ON AIR engine behind the DualDeckBackend facade, for the playout controller's
// tests: cue outcomes and their timings, positions from a fake clock, injected end of stream
// and errors, the compositor's render status and the shutdown's outcome. The test keeps the
// engine (shared) and drives it; the backend reads it. GUI thread only; no GStreamer.

#include "app/levelclamp.h"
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
    // A file still being written: its length grows by this many ms a second of the fake clock
    // from the cue on.
    std::int64_t growthPerSecondMs = 0;
};

// What the next DSK cue ends in: ready (2) or failed (4), with the code its failure reports.
struct FakeDskOutcome
{
    int result = 2;
    QString message;
    int errorCode = 2;
    std::int64_t readyAfterMs = 0;
    bool stillImage = false;
    std::int64_t durationMs = 5000;
    bool offline = false;
};

// The ON AIR audio as the fake reports it, and what it was told.
struct FakeAudioState
{
    AudioLevelSnapshot levels;
    ChannelLevels channelLevels = DeckBusLevels::silence();
    LoudnessReading loudness;
    int inputChannels = 2;
    QString deviceId;
    bool outputOpen = true;
    double masterVolume = 1.0;
    bool masterMuted = false;
    int masterDelayFrames = 0;
    int itemDelayFrames[2] = {0, 0};
    double fadeAmount = 0.0;
    QString onAirChannelMatrix, cueChannelMatrix;
    bool limiterEnabled = true;
    double limiterCeilingDb = -1.0;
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
    // The ages, interval and deck flags the render status reports (-1 unknown), as a stalled or
    // healthy compositor would.
    struct RenderTiming
    {
        std::int64_t renderAgeMs = -1;
        std::int64_t deckFrameAgeMs = -1;
        std::int64_t deckFrameIntervalMs = -1;
        bool deckBusy = false;
        bool deckEndOfStream = false;
    };
    void setRenderTiming(const RenderTiming& timing) { renderTiming_ = timing; }
    // After a seek the ON AIR deck keeps reporting its old position for this many fake ms, as a
    // real deck does while it catches up.
    void setSeekLagMs(std::int64_t ms) { seekLagMs_ = ms; }
    // From now on the compositor reports this fatal text (once), as a render failure would.
    void setRenderFailure(const QString& text) { renderFailure_ = text; }
    void setOutgoingReleaseFails(bool fails) { outgoingReleaseFails_ = fails; }
    // The shutdown finishes this many fake ms after the stop, confirmed or not.
    void setShutdown(bool confirms, std::int64_t finishAfterMs)
    {
        shutdownConfirms_ = confirms;
        shutdownAfterMs_ = finishAfterMs;
    }
    // Outcomes of the next DSK cues, oldest first; without one a DSK cue is ready at once.
    void scriptDsk(const FakeDskOutcome& outcome) { dskScript_.push_back(outcome); }
    // The ON AIR DSK reaches its end (code 1), or fails with a code and text.
    void injectDskEnd() { dskInjectedCode_ = 1; dskInjectedText_.clear(); }
    void injectDskError(int code, const QString& text) { dskInjectedCode_ = code; dskInjectedText_ = text; }
    // Readings the audio queries return, and the audio controls as set.
    FakeAudioState& audio() { return audio_; }
    // The restore of a parked deck answers 1 for this many polls, then 0 (or 2 when failing).
    void setRestore(int waitingPolls, bool fails) { restoreWaits_ = waitingPolls; restoreFails_ = fails; }

    // What the backend was asked.
    const QList<DeckCueRequest>& cues() const { return cues_; }
    QList<int> cuedDecks() const { return cuedDecks_; }
    int takeCount() const { return takeCount_; }
    QList<std::pair<float, float>> crossfadeMixes() const { return crossfadeMixes_; }
    QList<std::int64_t> seeks() const { return seeks_; }
    // Start positions the ready CUE deck was moved to (its CUE then takes the seek lag).
    QList<std::int64_t> cueSeeks() const { return cueSeeks_; }
    QList<double> rates() const { return rates_; }
    QList<QString> dskCues() const { return dskCues_; }
    QList<float> dskMixes() const { return dskMixes_; }

private:
    friend class FakeDualDeckBackend;
    std::int64_t nowMs_ = 0;
    std::deque<FakeCueOutcome> cueScript_;
    bool starts_ = true;
    bool injectedEos_ = false;
    OnAirEventCode injectedEvent_ = OnAirEventCode::None;
    QString injectedText_;
    bool injectedFromAudio_ = false;
    QString renderFailure_;
    RenderTiming renderTiming_;
    std::int64_t seekLagMs_ = 0;
    bool outgoingReleaseFails_ = false;
    bool shutdownConfirms_ = true;
    std::int64_t shutdownAfterMs_ = 0;
    QList<DeckCueRequest> cues_;
    QList<int> cuedDecks_;
    int takeCount_ = 0;
    QList<std::pair<float, float>> crossfadeMixes_;
    std::deque<FakeDskOutcome> dskScript_;
    int dskInjectedCode_ = 0;
    QString dskInjectedText_;
    FakeAudioState audio_;
    int restoreWaits_ = 0;
    bool restoreFails_ = false;
    QList<std::int64_t> seeks_;
    QList<std::int64_t> cueSeeks_;
    QList<double> rates_;
    QList<QString> dskCues_;
    QList<float> dskMixes_;
};

