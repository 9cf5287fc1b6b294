#pragma once

// The real Impl of DualDeckBackend: two deck sessions, the compositor, the output widgets, the
// ON AIR audio output and the DSK players, with the transport of the ON AIR deck and the status
// queries. It holds two concerns of its own: DualDeckSound (level tap, bus meters, loudness,
// delays) and DualDeckPicture (item level, fade to black, background, keystones, test patterns,
// extra outputs). GUI thread, except runShutdownWorker (its own detached thread) and
// onPipelineMessage (streaming threads). See dualdeckbackend.h.

#include "app/levelclamp.h"
#include "video/deckleveltap.h"
#include "video/dskplayback.h"
#include "video/dualdeckbackend.h"
#include "video/dualdeckpicture.h"
#include "video/dualdecksound.h"
#include "video/programgpuoutput.h"
#include "video/widgets/gpuoutputwidgets.h"

#include "audio/programaudiooutput.h"

#include <QTimer>

#include <array>
#include <atomic>

class DualDeckEngine final : public DualDeckBackend::Impl
{
public:
    // The real engine behind the facade: builds the output widgets in both windows, the decks and
    // the compositor. Always yields an object; isStarted tells whether it works.
    static std::unique_ptr<DualDeckBackend> createBackend(QWidget* programWindow, QWidget* monitorHost, bool fourK,
                                                          DualDeckHooks hooks = {});

    DualDeckEngine(QWidget* programWindow, QWidget* monitorHost, bool fourK, DualDeckHooks hooks);
    ~DualDeckEngine() override;

    bool isStarted() const override { return started_ && !stopping_; }
    bool cueFile(const DeckCueRequest& request) override;
    bool releaseStandbyPlayer() override;
    int cueStatus() const override;
    QString lastError() const override { return lastError_; }
    bool isCueDeckOffline() const override;
    bool take(bool crossfade, float startVideoLevel, int* errorCode) override;
    int clearOnAir() override;
    int onAirDeckIndex() const override { return onAirDeck_.load(); }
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
    bool shutdownFinished() const override { return shutdownFinished_.load(); }
    bool shutdownConfirmed() const override { return shutdownFinished_.load() && shutdownConfirmed_; }
    bool shutdownUnderway() const override { return stopping_ && !shutdownFinished_.load() && !workerStartFailed_; }
    ProgramGpuOutput* gpuOutput() const override { return gpuOutput_.get(); }
    GstElement* deckPipeline(int deck) const override
    {
        return validDeck(deck) ? decks_[std::size_t(deck)].pipeline() : nullptr;
    }

    bool pauseOnAir() override;
    bool seekOnAir(std::int64_t positionMs) override;
    bool seekCue(std::int64_t positionMs) override;
    bool setOnAirRate(double rate) override;
    bool holdOnAirDeck() override;
    int restoreOnAirFrame() override;
    std::int64_t presentedPositionMs() override;

    void applyAudioRouting(const plovis::AudioRoutingConfig& routing) override { audio_.applyDeckRouting(routing); }
    void setMasterLimiter(bool enabled, double ceilingDb) override { audio_.setLimiter(enabled, ceilingDb); }
    void setMasterDelay(int frames) override;
    void setMasterMuted(bool muted) override { audio_.setMasterMute(muted); }
    void setMasterVolume(double linearGain) override { audio_.setMasterVolume(linearGain); }
    void setOnAirItemDelay(int frames) override { setItemDelay(onAirDeck_.load(), frames); }
    void setCueItemDelay(int frames) override { setItemDelay(cueDeck_, frames); }
    void setItemVolume(double linearGain) override;
    double itemVolume() const override { return itemVolume_; }
    void setOnAirChannelMatrix(const QString& gains) override;
    void setCueChannelMatrix(const QString& gains) override;
    int onAirInputChannelCount() const override;
    void setFtbAudioCoverage(double coverage) override { audio_.setFadeAmount(clampUnit(coverage)); }
    void refreshProgramAudioOutput() override;
    void setProgramAudioDevice(const QString& deviceId) override;
    QString programAudioDevice() const override { return audio_.appliedDevice(); }
    bool isProgramAudioOutputOpen() const override { return audio_.isOutputReady(); }
    QString programAudioOutputStatusText() const override { return audio_.outputApplyStatusText(); }
    DriftFollowStatus driftFollowStatus() const override { return audio_.driftFollowStatus(); }
    double masterLimiterGainReduction() const override { return audio_.gainReduction(); }
    LoudnessReading loudness() const override;
    ChannelLevels onAirChannelLevels() const override;
    AudioLevelSnapshot pollAudioLevels() override;

    bool cueDsk(const QString& path, std::int64_t inMs, std::int64_t outMs) override;
    bool releaseDskCue() override { return started() && dsk_.releaseCue(); }
    bool takeDsk(bool play, bool mixTransition, float opacity) override;
    bool clearDsk() override { return started() && dsk_.clear(); }
    bool playDsk() override { return started() && dsk_.play(); }
    bool pauseDsk() override { return started() && dsk_.pause(); }
    bool pauseDskAtCompletion() override { return started() && dsk_.pauseAtCompletion(); }
    bool rewindDsk(bool playAfterRewind) override { return started() && dsk_.rewindToIn(playAfterRewind); }
    bool setDskTransitionMix(float progress) override { return started() && dsk_.setTransitionMix(progress); }
    bool setDskOpacity(float opacity) override { return started() && dsk_.setOpacity(opacity); }
    bool isDskPlaying() override { return started() && dsk_.isPlaying(); }
    int dskState() override { return dsk_.state(); }
    int dskCueStatus() override { return dsk_.cueStatus(); }
    bool isDskTransitioning() const override { return dsk_.isTransitioning(); }
    bool isDskCueOffline() const override { return dsk_.isCueOffline(); }
    bool isDskOnAirOffline() const override { return dsk_.isOnAirOffline(); }
    std::int64_t dskPositionMs() const override { return dsk_.positionMs(); }
    std::int64_t dskDurationMs() const override { return dsk_.durationMs(); }
    QString dskMessage() const override { return dsk_.deckMessage(); }
    int takeDskError(QString* text) override { return dsk_.takeError(text); }

    bool setItemVideoLevel(float level) override;
    float itemVideoLevel() const override { return picture_.itemLevel(); }
    void setFtbCoverage(double coverage, bool withAudio) override;
    double ftbCoverage() const override { return picture_.ftbCoverage(); }
    void setBackgroundColor(const QColor& color) override;
    void setOutputKeystone(int output, const Homography& matrix, bool enabled) override;
    void setOutputTestPattern(int output, bool on) override;
    void setProgramKeystone(const Homography& matrix, bool enabled) override;
    void setProgramTestPattern(bool on) override;
    void setExtraOutputs(const plovis::PreviewOutputTargets& targets) override;

    QString statusText() const override;
    ProgramRenderStatus renderStatus() const override;
    ProgramOutputTapInfo outputTapInfo() const override;
    std::uint64_t epoch() const override { return epoch_.load(); }
    std::int64_t msSinceOnAirChange() const override;

    GstElement* dskPipeline(int deck) const override { return dsk_.playbinOf(deck); }

    // Tests: the next shutdown worker cannot be started (the stop then stays unconfirmed).
    static void setShutdownWorkerStartFault(bool fail);
    static void holdShutdownWorkers(bool hold);

private:
    void construct(QWidget* programWindow, QWidget* monitorHost);
    bool started() const { return started_ && !stopping_; }
    bool validDeck(int deck) const { return deck == 0 || deck == 1; }
    bool isFileDeck(int deck) const
    {
        return validDeck(deck) && decks_[std::size_t(deck)].inputType() == DeckInputType::File;
    }
    void pumpMessages();
    void processBusMessages(GstBus* bus, int deck);
    bool handleDeckError(GstMessage* message, int deck);
    void refreshCueStatus();
    void markOnAirChange();
    bool releaseOutgoingDeck(int deck, const QString& failureText);
    void setTakeGate(int deck, bool open);
    void applyFtbToSound();
    void pointLevelTap(int deck);
    void serviceAudioDevice();
    void applyPictureDelay();
    void pumpAudioBus();
    void endOnClock();
    int heldCutLimitMs(int deck) const;
    void settleHeldCut(bool cutNow);
    void serviceHeldCut();
    void dropHeldCut();
    bool setOnAirDeckState(GstState state);
    bool parkOnAirDeck();
    void setItemDelay(int deck, int frames);
    void runShutdownWorker();
    static GstBusSyncReply onPipelineMessage(GstBus* bus, GstMessage* message, gpointer self);

    DualDeckHooks hooks_;
    plovis::GpuOutputWidgets widgets_;
    bool gpuDetached_ = false;
    int outputWidth_ = 1920, outputHeight_ = 1080;
    std::unique_ptr<ProgramGpuOutput> gpuOutput_;
    QMetaObject::Connection programExposed_;  // the program window shows its picture again
    DskPlayback dsk_;
    std::array<DeckSourceSession, 2> decks_;
    ProgramAudioOutput audio_;
    DualDeckSound sound_{audio_};  // after audio_
    DualDeckPicture picture_;
    std::atomic<int> onAirDeck_{-1};
    std::atomic<std::uint64_t> epoch_{0};
    std::atomic<std::uint64_t> onAirSwitchCount_{0};
    std::atomic<std::int64_t> lastOnAirChangeUs_{0};
    int cueDeck_ = -1;
    bool crossfading_ = false;
    int crossfadeIncoming_ = -1, crossfadeOutgoing_ = -1;
    DeckCueState cueStatus_ = DeckCueState::Idle;
    QString lastError_;
    bool started_ = false;
    bool stopping_ = false;
    bool shutdownWorkerLaunched_ = false;
    bool workerStartFailed_ = false;
    std::atomic<bool> shutdownFinished_{false};
    bool stopRequested_ = false;
    bool shutdownConfirmed_ = false;  // written by the worker before shutdownFinished_
    bool stopped_ = true;
    bool frameHeld_ = false;
    bool restoring_ = false;
    std::int64_t restoreStartedUs_ = 0;
    double itemVolume_ = 1.0;
    OnAirEventCode pendingEvent_ = OnAirEventCode::None;
    QString pendingText_;
    int pendingDeck_ = -2;
    // A cut TAKE to a picture waits in the compositor for the clip's first played frame (its
    // picture leaves with its sound, the ON AIR output's latency after the play): the deck it
    // waits for, the outgoing deck still running behind it (released once the cut is made), and
    // whether the deck was played since the TAKE. Not played by the next turn of the event
    // loop, the prerolled picture is cut to at once.
    int heldCutDeck_ = -1;
    int cutOutgoing_ = -1;
    bool heldCutPlayed_ = false;
    QTimer heldCutTimer_;
    std::uint64_t clockEndEpoch_ = 0;
    bool endedOnClock_ = false;  // the clip of clockEndEpoch_ was ended on the clock
};
