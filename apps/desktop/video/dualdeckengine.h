#pragma once

// The real Impl of DualDeckBackend: two deck sessions, the compositor and the output widgets.
// GUI thread, except runShutdownWorker (its own detached thread). See dualdeckbackend.h.

#include "video/dualdeckbackend.h"
#include "video/programgpuoutput.h"
#include "video/widgets/gpuoutputwidgets.h"

#include <array>
#include <atomic>

class DualDeckEngine final : public DualDeckBackend::Impl
{
public:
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
    ProgramGpuOutput* gpuOutput() const override { return gpuOutput_.get(); }
    GstElement* deckPipeline(int deck) const override
    {
        return validDeck(deck) ? decks_[std::size_t(deck)].pipeline() : nullptr;
    }

    static void setShutdownWorkerStartFault(bool fail);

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
    void runShutdownWorker();
    static GstBusSyncReply onPipelineMessage(GstBus* bus, GstMessage* message, gpointer self);

    DualDeckHooks hooks_;
    plovis::GpuOutputWidgets widgets_;
    bool gpuDetached_ = false;
    int outputWidth_ = 1920, outputHeight_ = 1080;
    std::unique_ptr<ProgramGpuOutput> gpuOutput_;
    std::array<DeckSourceSession, 2> decks_;
    std::atomic<int> onAirDeck_{-1};
    std::atomic<std::uint64_t> epoch_{0};
    std::atomic<std::uint64_t> onAirSwitchCount_{0};
    std::atomic<std::int64_t> lastOnAirChangeUs_{0};
    int cueDeck_ = -1;
    bool crossfading_ = false;
    int crossfadeIncoming_ = -1, crossfadeOutgoing_ = -1;
    float itemVideoLevel_ = 1.0f;
    DeckCueState cueStatus_ = DeckCueState::Idle;
    QString lastError_;
    bool started_ = false;
    bool stopping_ = false;
    bool shutdownWorkerLaunched_ = false;
    std::atomic<bool> shutdownFinished_{false};
    bool stopRequested_ = false;
    bool shutdownConfirmed_ = false;  // written by the worker before shutdownFinished_
    bool stopped_ = true;
    bool frameHeld_ = false;
    double ftbCoverage_ = 0.0;
    OnAirEventCode pendingEvent_ = OnAirEventCode::None;
    QString pendingText_;
    int pendingDeck_ = -2;
};
