#pragma once

// The ON AIR media engine under the playout controller: two file decks (A and B) of which at
// most one is ON AIR while the other serves as the CUE deck, the program compositor that shows
// them in the program window and the ON AIR monitor, and the output widgets of those windows.
//
// DualDeckBackend is a facade over an Impl: the real engine (DualDeckEngine::createBackend,
// dualdeckengine.h, in the library that links Qt Widgets) or a scriptable fake (createFake,
// fakedualdeckengine.h) for the playout controller's tests; the facade and the fake build without
// Qt Widgets. Everything runs on the GUI thread, except the shutdown worker. The real engine owns the ON AIR audio output
// (ProgramAudioOutput) and the two DSK players (DskPlayback); DualDeckHooks lets a test replace
// single steps of that wiring (fault injection).
//
// The backend may go before its engine's stop is over (a window destroyed outside the orderly
// shutdown): its destructor then returns at once and the engine retires, polled on the GUI
// thread as the orderly shutdown polls it, and is freed there once its stop is confirmed.

#include "video/deckleveltap.h"
#include "video/decksourcesession.h"
#include "video/outputkernels.h"
#include "video/programoutputhandoff.h"

#include "audio/audioroutingconfig.h"
#include "audio/programaudiooutput.h"

#include <QColor>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class ProgramGpuOutput;
class FakeDualDeckEngine;

enum class DeckCueState : std::int32_t { Idle = 0, Preparing = 1, Ready = 2, Failed = 3 };
enum class OnAirEventCode : std::int32_t { None = 0, EndOfStream = 1, Error = 2 };

struct ProgramRenderStatus
{
    bool renderRunning = false;
    std::int64_t renderAgeMs = -1;
    std::uint64_t renderCount = 0;
    std::int32_t onAirDeck = -1;
    bool onAirHasVideo = false;
    std::int64_t deckFrameAgeMs = -1;
    std::int64_t deckFrameIntervalMs = -1;
    bool endOfStreamPending = false;
    bool deckBusy = false;
    bool deckResumePending = false;
    bool deckReplacing = false;
    bool deckEndOfStream = false;
    std::uint64_t onAirSwitchCount = 0;
};

struct ProgramOutputTapInfo
{
    QSize outputSize;
    std::uint64_t presentCount = 0;
    std::uint64_t deckFrameGaps = 0;
    std::uint64_t missedPresentCount = 0;
    std::int64_t audioLatencyMs = -1;
    // How late the ON AIR deck shows its pictures to wait for that latency (ms, 0 none).
    std::int64_t pictureDelayMs = 0;
    std::int32_t programAudioDelayMs = 0;
    QList<std::int32_t> extraOutputDelaysMs;
};

// The one-line status: "onAirDeck=… cueDeck=… cueStatus=<word> crossfade=0|1 stopped=0|1 epoch=…".
QString formatDualDeckStatusHead(int onAirDeck, int cueDeck, int cueStatus, bool crossfading, bool stopped,
                                 std::uint64_t epoch);
// Frames of 30 fps to ms, truncated.
std::int32_t audioDelayFramesToMs(std::int32_t frames);

// Where the ON AIR audio output (A…) and the DSK players (D…) take part. An empty member runs
// the real step; a set one runs instead of it (tests inject faults this way).
struct DualDeckHooks
{
    std::function<void(int deck, bool open)> setTakeGate;  // A1 close, A2 open
    std::function<void(double coverage)> applyFtbToSound;  // A2, A3
    std::function<void(int deck)> pointLevelTap;           // A4 (-1 = detach from all)
    std::function<bool()> startAudioOutput;                // A5
    std::function<void()> serviceAudioDevice;              // A6
    std::function<bool()> audioDeviceChangeRunning;        // A10 (stop waits while true)
    std::function<bool()> stopAudioOutput;                 // A10, on the shutdown worker
    std::function<bool()> buildDsk;                        // D1
    std::function<bool(ProgramGpuOutput&)> attachDsk;      // D4
    std::function<void()> pollDsk;                         // D5
    std::function<bool()> dskBackgroundStopRunning;        // D6 (stop waits while true)
    std::function<bool()> stopDsk;                         // D6, on the shutdown worker
};

class DualDeckBackend
{
public:
    class Impl;

    // The facade over an engine (DualDeckEngine::createBackend makes the real one).
    static std::unique_ptr<DualDeckBackend> create(std::unique_ptr<Impl> impl);
    // The scriptable fake behind the same facade.
    static std::unique_ptr<DualDeckBackend> createFake(std::shared_ptr<FakeDualDeckEngine> engine);
    ~DualDeckBackend();

    bool isStarted() const;
    bool cueFile(const DeckCueRequest& request);
    bool releaseStandbyPlayer();
    int cueStatus() const;
    QString lastError() const;
    bool isCueDeckOffline() const;
    bool take(bool crossfade, float startVideoLevel, int* errorCode);
    int clearOnAir();
    int onAirDeckIndex() const;
    int cueDeckIndex() const;
    bool onAirDeckHasAudio() const;
    bool isOnAirDeckOffline() const;
    bool isOnAirPlaying();
    std::int64_t onAirDurationMs();
    std::int64_t onAirPositionMs();
    bool playOnAir();
    bool setCrossfadeMix(float progress);
    bool isCrossfading() const;
    int takePendingError(QString* text, bool* fromAudio);
    void reportGpuOutputError();
    void stop();
    bool isShutdownConfirmed();
    // The compositor (null for the fake or before construction made one), and a deck's current
    // pipeline (null for the fake): diagnostics and tests.
    ProgramGpuOutput* gpuOutput() const;
    GstElement* deckPipeline(int deck) const;
    // A DSK deck's playbin (null for the fake): diagnostics and tests.
    GstElement* dskPipeline(int deck) const;

    // Transport of the ON AIR deck and the crossfade.
    bool pauseOnAir();
    bool seekOnAir(std::int64_t positionMs);
    // The ready CUE deck moves to another start position before its TAKE; its CUE reads as
    // preparing until the picture there has arrived. False when the deck is not ready.
    bool seekCue(std::int64_t positionMs);
    bool setOnAirRate(double rate);
    bool holdOnAirDeck();
    int restoreOnAirFrame();  // 0 done (or nothing to restore), 1 still waiting, 2 failed
    std::int64_t presentedPositionMs();

    // The ON AIR audio.
    void applyAudioRouting(const plovis::AudioRoutingConfig& routing);
    void setMasterLimiter(bool enabled, double ceilingDb);
    void setMasterDelay(int frames);
    void setMasterMuted(bool muted);
    void setMasterVolume(double linearGain);
    void setOnAirItemDelay(int frames);
    void setCueItemDelay(int frames);
    void setItemVolume(double linearGain);
    double itemVolume() const;
    void setOnAirChannelMatrix(const QString& gains);
    void setCueChannelMatrix(const QString& gains);
    int onAirInputChannelCount() const;
    void setFtbAudioCoverage(double coverage);
    void refreshProgramAudioOutput();
    void setProgramAudioDevice(const QString& deviceId);
    QString programAudioDevice() const;
    bool isProgramAudioOutputOpen() const;
    QString programAudioOutputStatusText() const;
    DriftFollowStatus driftFollowStatus() const;
    double masterLimiterGainReduction() const;
    LoudnessReading loudness() const;
    ChannelLevels onAirChannelLevels() const;
    AudioLevelSnapshot pollAudioLevels();

    // The DSK players.
    bool cueDsk(const QString& path, std::int64_t inMs, std::int64_t outMs);
    bool releaseDskCue();
    bool takeDsk(bool play, bool mixTransition, float opacity);
    bool clearDsk();
    bool playDsk();
    bool pauseDsk();
    bool pauseDskAtCompletion();
    bool rewindDsk(bool playAfterRewind);
    bool setDskTransitionMix(float progress);
    bool setDskOpacity(float opacity);
    bool isDskPlaying();
    int dskState();
    int dskCueStatus();
    bool isDskTransitioning() const;
    bool isDskCueOffline() const;
    bool isDskOnAirOffline() const;
    std::int64_t dskPositionMs() const;
    std::int64_t dskDurationMs() const;
    QString dskMessage() const;
    int takeDskError(QString* text);

    // Program output settings.
    bool setItemVideoLevel(float level);
    float itemVideoLevel() const;
    void setFtbCoverage(double coverage);
    void setFtbCoverageWithAudio(double coverage, bool withAudio);
    double ftbCoverage() const;
    void setBackgroundColor(const QColor& color);
    void setOutputKeystone(int output, const Homography& matrix, bool enabled);
    void setOutputTestPattern(int output, bool on);
    void setProgramKeystone(const Homography& matrix, bool enabled);
    void setProgramTestPattern(bool on);
    void setExtraOutputs(const plovis::PreviewOutputTargets& targets);

    // Status and diagnostics.
    QString statusText() const;
    ProgramRenderStatus renderStatus() const;
    ProgramOutputTapInfo outputTapInfo() const;
    std::uint64_t epoch() const;
    std::int64_t msSinceOnAirChange() const;

private:
    explicit DualDeckBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A CUE request the engines accept: a file (kind 0) with a path, In ≥ 0, Out none or after
// In, and a finite rate above 0.
bool isAcceptableCueRequest(const DeckCueRequest& request);

// Hands a pending ON AIR event out (text; whether it is an error of the audio output, deck -1)
// and clears it (none, empty text, deck -2). The takePendingError of every Impl.
int takePendingOnAirEvent(OnAirEventCode& event, QString& text, int& deck, QString* textOut, bool* fromAudio);

// Impls whose shutdown was not confirmed: never freed (GStreamer threads may still use them).
int retainedDualDeckBackendCount();
// Impls whose backend went while their stop was under way, not yet freed or retained.
int retiringDualDeckBackendCount();

class DualDeckBackend::Impl
{
public:
    virtual ~Impl() = default;
    virtual bool isStarted() const = 0;
    virtual bool cueFile(const DeckCueRequest& request) = 0;
    virtual bool releaseStandbyPlayer() = 0;
    virtual int cueStatus() const = 0;
    virtual QString lastError() const = 0;
    virtual bool isCueDeckOffline() const = 0;
    virtual bool take(bool crossfade, float startVideoLevel, int* errorCode) = 0;
    virtual int clearOnAir() = 0;
    virtual int onAirDeckIndex() const = 0;
    virtual int cueDeckIndex() const = 0;
    virtual bool onAirDeckHasAudio() const = 0;
    virtual bool isOnAirDeckOffline() const = 0;
    virtual bool isOnAirPlaying() = 0;
    virtual std::int64_t onAirDurationMs() = 0;
    virtual std::int64_t onAirPositionMs() = 0;
    virtual bool playOnAir() = 0;
    virtual bool setCrossfadeMix(float progress) = 0;
    virtual bool isCrossfading() const = 0;
    virtual int takePendingError(QString* text, bool* fromAudio) = 0;
    virtual void reportGpuOutputError() = 0;
    virtual void stop() = 0;
    // Stop again while the worker is not launched; then whether the shutdown finished.
    virtual bool isShutdownConfirmed() = 0;
    virtual bool shutdownFinished() const = 0;
    virtual bool shutdownConfirmed() const = 0;
    // A stop was asked for, has not finished and can still finish on its own.
    virtual bool shutdownUnderway() const { return false; }
    virtual ProgramGpuOutput* gpuOutput() const { return nullptr; }
    virtual GstElement* deckPipeline(int) const { return nullptr; }
    virtual GstElement* dskPipeline(int) const { return nullptr; }

    virtual bool pauseOnAir() = 0;
    virtual bool seekOnAir(std::int64_t positionMs) = 0;
    virtual bool seekCue(std::int64_t positionMs) = 0;
    virtual bool setOnAirRate(double rate) = 0;
    virtual bool holdOnAirDeck() = 0;
    virtual int restoreOnAirFrame() = 0;
    virtual std::int64_t presentedPositionMs() = 0;

    virtual void applyAudioRouting(const plovis::AudioRoutingConfig& routing) = 0;
    virtual void setMasterLimiter(bool enabled, double ceilingDb) = 0;
    virtual void setMasterDelay(int frames) = 0;
    virtual void setMasterMuted(bool muted) = 0;
    virtual void setMasterVolume(double linearGain) = 0;
    virtual void setOnAirItemDelay(int frames) = 0;
    virtual void setCueItemDelay(int frames) = 0;
    virtual void setItemVolume(double linearGain) = 0;
    virtual double itemVolume() const = 0;
    virtual void setOnAirChannelMatrix(const QString& gains) = 0;
    virtual void setCueChannelMatrix(const QString& gains) = 0;
    virtual int onAirInputChannelCount() const = 0;
    virtual void setFtbAudioCoverage(double coverage) = 0;
    virtual void refreshProgramAudioOutput() = 0;
    virtual void setProgramAudioDevice(const QString& deviceId) = 0;
    virtual QString programAudioDevice() const = 0;
    virtual bool isProgramAudioOutputOpen() const = 0;
    virtual QString programAudioOutputStatusText() const = 0;
    virtual DriftFollowStatus driftFollowStatus() const = 0;
    virtual double masterLimiterGainReduction() const = 0;
    virtual LoudnessReading loudness() const = 0;
    virtual ChannelLevels onAirChannelLevels() const = 0;
    virtual AudioLevelSnapshot pollAudioLevels() = 0;

    virtual bool cueDsk(const QString& path, std::int64_t inMs, std::int64_t outMs) = 0;
    virtual bool releaseDskCue() = 0;
    virtual bool takeDsk(bool play, bool mixTransition, float opacity) = 0;
    virtual bool clearDsk() = 0;
    virtual bool playDsk() = 0;
    virtual bool pauseDsk() = 0;
    virtual bool pauseDskAtCompletion() = 0;
    virtual bool rewindDsk(bool playAfterRewind) = 0;
    virtual bool setDskTransitionMix(float progress) = 0;
    virtual bool setDskOpacity(float opacity) = 0;
    virtual bool isDskPlaying() = 0;
    virtual int dskState() = 0;
    virtual int dskCueStatus() = 0;
    virtual bool isDskTransitioning() const = 0;
    virtual bool isDskCueOffline() const = 0;
    virtual bool isDskOnAirOffline() const = 0;
    virtual std::int64_t dskPositionMs() const = 0;
    virtual std::int64_t dskDurationMs() const = 0;
    virtual QString dskMessage() const = 0;
    virtual int takeDskError(QString* text) = 0;

    virtual bool setItemVideoLevel(float level) = 0;
    virtual float itemVideoLevel() const = 0;
    virtual void setFtbCoverage(double coverage, bool withAudio) = 0;
    virtual double ftbCoverage() const = 0;
    virtual void setBackgroundColor(const QColor& color) = 0;
    virtual void setOutputKeystone(int output, const Homography& matrix, bool enabled) = 0;
    virtual void setOutputTestPattern(int output, bool on) = 0;
    virtual void setProgramKeystone(const Homography& matrix, bool enabled) = 0;
    virtual void setProgramTestPattern(bool on) = 0;
    virtual void setExtraOutputs(const plovis::PreviewOutputTargets& targets) = 0;

    virtual QString statusText() const = 0;
    virtual ProgramRenderStatus renderStatus() const = 0;
    virtual ProgramOutputTapInfo outputTapInfo() const = 0;
    virtual std::uint64_t epoch() const = 0;
    virtual std::int64_t msSinceOnAirChange() const = 0;
};
