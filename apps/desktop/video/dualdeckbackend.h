#pragma once

// The ON AIR media engine under the playout controller: two file decks (A and B) of which at
// most one is ON AIR while the other serves as the CUE deck, the program compositor that shows
// them in the program window and the ON AIR monitor, and the output widgets of those windows.
//
// DualDeckBackend is a facade over an Impl: the real engine (create) or a scriptable fake
// (createFake, fakedualdeckengine.h) for the playout controller's tests. Everything runs on the
// GUI thread, except the shutdown worker. The audio output and the DSK players join through
// DualDeckHooks; until they exist the hooks are no-op stand-ins that report success.

#include "video/decksourcesession.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class ProgramGpuOutput;
class QWidget;
class FakeDualDeckEngine;

enum class DeckCueState : std::int32_t { Idle = 0, Preparing = 1, Ready = 2, Failed = 3 };
enum class OnAirEventCode : std::int32_t { None = 0, EndOfStream = 1, Error = 2 };

// Where the ON AIR audio output (A…) and the DSK players (D…) take part. Empty members are
// no-ops that succeed.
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

    // The real engine: builds the output widgets in both windows, the decks and the compositor.
    // Always yields an object; isStarted tells whether it works.
    static std::unique_ptr<DualDeckBackend> create(QWidget* programWindow, QWidget* monitorHost, bool fourK,
                                                   DualDeckHooks hooks = {});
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

    // Tests: the next shutdown worker cannot be started (the stop then stays unconfirmed).
    static void setShutdownWorkerStartFaultForTesting(bool fail);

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
    virtual ProgramGpuOutput* gpuOutput() const { return nullptr; }
    virtual GstElement* deckPipeline(int) const { return nullptr; }
};
