/*
 * Keeps two program deck records and two DSK deck records, with integer indices saying which
 * record is on air and which is cued; -1 stands for none. The script, the fake clock and the audio
 * readings stay in the engine, which the test shares, so inline getters such as loudness() return
 * whatever the engine holds at that moment. Master audio controls are written back into the engine
 * for the test to read, while item volume, item video level, FTB coverage, background and routing
 * stay in this object.
 */
#pragma once

// The DualDeckBackend implementation for a FakeDualDeckEngine: it answers the facade from the
// engine's script and records what it was asked in the engine. GUI thread only; no GStreamer.

#include "app/levelclamp.h"
#include "video/dualdeckbackend.h"
#include "video/fakedualdeckengine.h"

#include <QString>

#include <array>
#include <memory>

// The Impl the facade runs for a fake engine.
class FakeDualDeckBackend final : public DualDeckBackend::Impl
{
public:
    explicit FakeDualDeckBackend(std::shared_ptr<FakeDualDeckEngine> engine);

    // Reads the engine's flag on each call, so setStarts(false) takes effect at once. Once
    // stopping_ is set this is false whatever the flag says.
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
    // Both halves are needed: a shutdown scripted as unconfirmed still finishes, but this stays
    // false.
    bool shutdownConfirmed() const override { return shutdownFinished() && engine_->shutdownConfirms_; }

    bool pauseOnAir() override;
    bool seekOnAir(std::int64_t positionMs) override;
    bool seekCue(std::int64_t positionMs) override;
    bool setOnAirRate(double rate) override;
    bool holdOnAirDeck() override;
    int restoreOnAirFrame() override;
    // The fake shows no frames, so there is no delay between the deck's position and the presented
    // one.
    std::int64_t presentedPositionMs() override { return onAirPositionMs(); }

    void applyAudioRouting(const plovis::AudioRoutingConfig& routing) override { routing_ = routing; }
    void setMasterLimiter(bool enabled, double ceilingDb) override;
    void setMasterDelay(int frames) override { engine_->audio_.masterDelayFrames = frames; }
    void setMasterMuted(bool muted) override { engine_->audio_.masterMuted = muted; }
    // The bounds passed are 0.0 and 2.0 in linear gain, so up to twice unity is accepted. The
    // result goes to the engine, where a test reads it through audio().
    void setMasterVolume(double linearGain) override { engine_->audio_.masterVolume = clampOrLow(linearGain, 0.0, 2.0); }
    void setOnAirItemDelay(int frames) override;
    void setCueItemDelay(int frames) override;
    // Same bounds as the master volume, but kept in this object: read it back with itemVolume(),
    // as the engine's audio state has no field for it.
    void setItemVolume(double linearGain) override { itemVolume_ = clampOrLow(linearGain, 0.0, 2.0); }
    double itemVolume() const override { return itemVolume_; }
    void setOnAirChannelMatrix(const QString& gains) override;
    void setCueChannelMatrix(const QString& gains) override;
    // The scripted count belongs to the engine, not to a deck, so both decks report the same
    // number, 2 unless the test changes it. With nothing on air it is 0.
    int onAirInputChannelCount() const override { return onAirDeck_ >= 0 ? engine_->audio_.inputChannels : 0; }
    void setFtbAudioCoverage(double coverage) override { engine_->audio_.fadeAmount = clampUnit(coverage); }
    // There is no device behind the fake; whether the output is open is a plain flag in the
    // engine's audio state.
    void refreshProgramAudioOutput() override {}
    void setProgramAudioDevice(const QString& deviceId) override;
    QString programAudioDevice() const override { return engine_->audio_.deviceId; }
    bool isProgramAudioOutputOpen() const override { return engine_->audio_.outputOpen; }
    QString programAudioOutputStatusText() const override;
    DriftFollowStatus driftFollowStatus() const override { return DriftFollowStatus{}; }
    double masterLimiterGainReduction() const override { return 0.0; }
    LoudnessReading loudness() const override { return engine_->audio_.loudness; }
    ChannelLevels onAirChannelLevels() const override;
    AudioLevelSnapshot pollAudioLevels() override { return engine_->audio_.levels; }

    bool cueDsk(const QString& path, std::int64_t inMs, std::int64_t outMs) override;
    bool releaseDskCue() override;
    bool takeDsk(bool play, bool mixTransition, float opacity) override;
    bool clearDsk() override;
    bool playDsk() override;
    bool pauseDsk() override;
    // The fake does not tell a pause at the natural end from one the user asked for.
    bool pauseDskAtCompletion() override { return pauseDsk(); }
    bool rewindDsk(bool playAfterRewind) override;
    bool setDskTransitionMix(float progress) override;
    bool setDskOpacity(float opacity) override;
    // The index check has to come before the lookup: -1 cast to size_t would reach far outside the
    // two-element array. isStarted() makes a stopping backend report not playing, even if the
    // record still says it is.
    bool isDskPlaying() override { return isStarted() && dskOnAir_ >= 0 && dsk_[std::size_t(dskOnAir_)].playing; }
    int dskState() override;
    int dskCueStatus() override;
    bool isDskTransitioning() const override { return dskMixing_; }
    bool isDskCueOffline() const override { return dskCue_ >= 0 && dsk_[std::size_t(dskCue_)].outcome.offline; }
    bool isDskOnAirOffline() const override { return dskOnAir_ >= 0 && dsk_[std::size_t(dskOnAir_)].outcome.offline; }
    std::int64_t dskPositionMs() const override;
    std::int64_t dskDurationMs() const override;
    QString dskMessage() const override;
    int takeDskError(QString* text) override;

    bool setItemVideoLevel(float level) override;
    float itemVideoLevel() const override { return itemVideoLevel_; }
    void setFtbCoverage(double coverage, bool withAudio) override;
    double ftbCoverage() const override { return ftbCoverage_; }
    void setBackgroundColor(const QColor& color) override { background_ = color; }
    void setOutputKeystone(int, const Homography&, bool) override {}
    void setOutputTestPattern(int, bool) override {}
    void setProgramKeystone(const Homography&, bool) override {}
    void setProgramTestPattern(bool) override {}
    void setExtraOutputs(const plovis::PreviewOutputTargets& targets) override { extraOutputs_ = targets; }

    QString statusText() const override;
    ProgramRenderStatus renderStatus() const override;
    ProgramOutputTapInfo outputTapInfo() const override;
    std::uint64_t epoch() const override { return epoch_; }
    std::int64_t msSinceOnAirChange() const override;

private:
    // Holds its own copy of the scripted outcome, so entries scripted later do not alter a deck
    // that is already cued.
    struct DskDeck
    {
        // Scripted DSK results are 2 for ready and 4 for failed, so the initial 0 is neither.
        int state = 0;
        FakeDskOutcome outcome;
        std::int64_t cuedAtMs = 0;
        bool playing = false;
        std::int64_t positionBaseMs = 0;
        std::int64_t playStartedMs = 0;
        QString message;
    };
    void refreshDsk();
    void markChange();
    std::int64_t dskPositionOf(const DskDeck& deck) const;

    // Like DskDeck, it copies its outcome. Times are fake-clock milliseconds, so a record does not
    // change just because real time passes.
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
        // While the fake clock is before seekSettlesAtMs, the deck still reports preSeekMs.
        std::int64_t seekSettlesAtMs = -1;
        std::int64_t preSeekMs = 0;
    };

    void refresh();
    std::int64_t positionOf(const Deck& deck) const;
    std::int64_t durationOf(const Deck& deck) const;

    // Shared ownership keeps the engine alive for as long as this backend exists, even if the test
    // lets go of it first.
    std::shared_ptr<FakeDualDeckEngine> engine_;
    std::array<Deck, 2> decks_;
    // Valid values are 0 and 1, as indices into decks_; check for -1 before indexing.
    int onAirDeck_ = -1;
    int cueDeck_ = -1;
    DeckCueState cueStatus_ = DeckCueState::Idle;
    QString lastError_;
    bool crossfading_ = false;
    int crossfadeIncoming_ = -1, crossfadeOutgoing_ = -1;
    OnAirEventCode pendingEvent_ = OnAirEventCode::None;
    QString pendingText_;
    // Starts at -2, which differs from both deck indices and from the no-deck value -1.
    int pendingDeck_ = -2;
    bool renderFailureReported_ = false;
    bool stopping_ = false;
    // -1 rather than 0 for "not yet", because the fake clock starts at 0 and 0 is therefore a real
    // time. lastChangeMs_ starts the same way.
    std::int64_t stoppedAtMs_ = -1;
    // True from construction, yet isStarted() does not look at it: that answer comes from the
    // engine's flag and stopping_.
    bool stopped_ = true;
    bool held_ = false;
    // Starts at -1 so that it can be told from a count of 0 polls.
    int restorePolls_ = -1;
    float itemVideoLevel_ = 1.0f;
    double itemVolume_ = 1.0;
    double ftbCoverage_ = 0.0;
    QColor background_;
    plovis::AudioRoutingConfig routing_;
    plovis::PreviewOutputTargets extraOutputs_;
    std::uint64_t epoch_ = 0;
    std::uint64_t switchCount_ = 0;
    std::int64_t lastChangeMs_ = -1;
    std::array<DskDeck, 2> dsk_;
    int dskOnAir_ = -1, dskCue_ = -1;
    bool dskMixing_ = false;
    int dskIncoming_ = -1, dskOutgoing_ = -1;
    float dskOpacity_ = 0.0f;
    int dskErrorCode_ = 0;
    QString dskErrorText_;
};
