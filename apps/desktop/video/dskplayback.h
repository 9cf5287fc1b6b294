#pragma once

// The downstream key: a picture layer (a video file or a still image, with its alpha) above the
// ON AIR decks. Two DSK decks alternate like the ON AIR decks: a clip is cued on the deck that
// is not ON AIR, prepared on a worker, and taken ON AIR by a cut or a mix; the previous deck
// is stopped in the background and reused once stopped. A DSK never makes a sound: its audio
// goes to a fake sink inside its playbin, and that isolation is verified before every
// preparation. Frames reach the compositor through two app sinks (BGRA at the clip's own size).
//
// GUI thread for every operation, except stop and the destructor (the engine's shutdown
// worker, once the GUI side no longer uses the DSK). The DSK buses are only polled.

#include "video/asyncfilepreparation.h"
#include "video/asyncpipelinestop.h"

#include <QDeadlineTimer>
#include <QString>

#include <gst/gst.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class ProgramGpuOutput;

enum class DskDeckState : std::int32_t { None = 0, Preparing = 1, Ready = 2, OnAir = 3, Failed = 4 };
enum class DskErrorCode : std::int32_t { None = 0, EndReached = 1, CueFailure = 2, OnAirFailure = 3 };

class DskPlayback
{
public:
    static constexpr int kPreparationTimeoutMs = 10000;

    DskPlayback() = default;
    ~DskPlayback();
    DskPlayback(const DskPlayback&) = delete;
    DskPlayback& operator=(const DskPlayback&) = delete;

    void setGpuOutput(ProgramGpuOutput* output) { gpuOutput_ = output; }
    bool build();
    GstElement* playbinOf(int deck) const;
    GstElement* appSinkOf(int deck) const;

    bool cue(const QString& path, std::int64_t inMs, std::int64_t outMs);
    bool releaseCue();
    bool take(bool play, bool mix, float opacity);
    bool setTransitionMix(float progress);
    bool setOpacity(float opacity);
    bool play();
    bool pause();
    bool pauseAtCompletion();
    bool rewindToIn(bool play);
    bool clear();
    void pollState();
    void pollPreparation();

    int state();
    int cueStatus();
    bool isCueOffline() const;
    bool isOnAirOffline() const;
    bool isPlaying() const;
    bool isTransitioning() const { return transitioning_; }
    std::int64_t positionMs() const;
    std::int64_t durationMs() const;
    QString deckMessage() const;
    int takeError(QString* text);
    bool anyStopRunning() const;
    void detachBus() {}
    // GUI thread, at the engine's first stop: from now on nothing starts and nothing is
    // polled, so the shutdown worker's stop has the decks to itself.
    void beginStop() { stopping_.store(true); }
    bool stop();

    int onAirDeck() const { return onAirDeck_; }
    int cueDeck() const { return cueDeck_; }
    float opacity() const { return opacity_; }
    // Verifies (and sets) the isolation of a playbin's audio: audio flag clear, volume 0,
    // muted, a fake sink as audio sink.
    static bool enforceAudioIsolation(GstElement* pipeline);

private:
    enum class FailureKind { Cue, OnAir };
    struct DskDeck
    {
        std::shared_ptr<AsyncPipelineStop> stop;
        QString pendingPath;
        QDeadlineTimer deadline{0, Qt::CoarseTimer};
        std::shared_ptr<AsyncFilePreparation> preparation;
        bool offline = false;
        GstElement* pipeline = nullptr;
        GstElement* appSink = nullptr;
        GstBus* bus = nullptr;
        DskDeckState state = DskDeckState::None;
        QString message;
        bool stillImage = false;
        bool playing = false;
        std::int64_t inMs = 0;
        std::int64_t outMs = -1;
    };

    bool live() const { return started_ && !stopping_.load(); }
    static bool validDeck(int deck) { return deck == 0 || deck == 1; }
    bool buildDeck(int index);
    bool applyLayers();
    bool resetDskDeck(int index);
    void serviceStops();
    void startPreparation(int index);
    void fail(int index, const QString& text, FailureKind kind);
    bool setDeckState(int index, GstState state);
    bool seekToIn(int index);
    bool deckIsFree(int index) const;
    void endMix();

    ProgramGpuOutput* gpuOutput_ = nullptr;
    std::array<DskDeck, 2> decks_;
    bool started_ = false;
    std::atomic<bool> stopping_{false};
    bool stopConfirmed_ = false;
    int onAirDeck_ = -1;
    int cueDeck_ = -1;
    bool transitioning_ = false;
    int incomingDeck_ = -1, outgoingDeck_ = -1;
    float mixProgress_ = 1.0f;
    float outgoingOpacity_ = 0.0f;
    float opacity_ = 0.0f;
    DskErrorCode pendingErrorCode_ = DskErrorCode::None;
    QString pendingErrorText_;
};
