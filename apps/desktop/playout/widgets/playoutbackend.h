#pragma once

// The ON AIR engine as the playout controller drives it: the DualDeckBackend facade plus the
// few calls the controller needs that the engine does not offer yet. Those are carried here in
// the thinnest form over what the engine has: pause, seek and rate act on the ON AIR deck's
// pipeline (the real engine only; the fake has no pipeline and refuses them), and the audio
// delay, channel gains, FTB coverage and item level are kept as the last value asked for,
// ready for the engine to take over. GUI thread only.

#include "video/dualdeckbackend.h"

#include <QString>

#include <cstdint>
#include <memory>

class PlayoutBackend
{
public:
    explicit PlayoutBackend(std::unique_ptr<DualDeckBackend> backend);
    ~PlayoutBackend();

    PlayoutBackend(const PlayoutBackend&) = delete;
    PlayoutBackend& operator=(const PlayoutBackend&) = delete;

    DualDeckBackend& engine() { return *backend_; }

    // Straight through to the engine.
    bool isStarted() const { return backend_->isStarted(); }
    bool cueFile(const DeckCueRequest& request) { return backend_->cueFile(request); }
    bool releaseStandbyPlayer();
    int cueStatus() const { return backend_->cueStatus(); }
    QString lastError() const { return releaseError_.isEmpty() ? backend_->lastError() : releaseError_; }
    bool isCueDeckOffline() const { return backend_->isCueDeckOffline(); }
    bool take(bool crossfade, float startLevel, int* errorCode) { return backend_->take(crossfade, startLevel, errorCode); }
    int clearOnAir() { return backend_->clearOnAir(); }
    int onAirDeckIndex() const { return backend_->onAirDeckIndex(); }
    bool onAirDeckHasAudio() const { return backend_->onAirDeckHasAudio(); }
    bool isOnAirDeckOffline() const { return backend_->isOnAirDeckOffline(); }
    bool isOnAirPlaying() { return backend_->isOnAirPlaying(); }
    std::int64_t onAirDurationMs() { return backend_->onAirDurationMs(); }
    std::int64_t onAirPositionMs() { return backend_->onAirPositionMs(); }
    bool playOnAir() { return backend_->playOnAir(); }
    bool setCrossfadeMix(float progress) { return backend_->setCrossfadeMix(progress); }
    bool isCrossfading() const { return backend_->isCrossfading(); }
    int takePendingError(QString* text, bool* fromAudio) { return backend_->takePendingError(text, fromAudio); }
    void stop() { backend_->stop(); }
    bool isShutdownConfirmed() { return backend_->isShutdownConfirmed(); }

    // The periodic upkeep every ON AIR poll begins with: deck and compositor state, and a fatal
    // output error turned into a pending event.
    void service() { backend_->reportGpuOutputError(); }

    // Tests: the next `count` frees of the standby player fail.
    void failStandbyReleasesForTesting(int count) { releaseFailures_ = count; }

    // Over the ON AIR deck's pipeline; false without one.
    bool pauseOnAir();
    bool seekOnAir(std::int64_t positionMs);
    bool setOnAirRate(double rate);
    // A still frame is never parked by this engine: 0 done while a deck is ON AIR, else 2.
    int restoreOnAirFrame();
    // The engine's output epoch is not offered yet: this adapter counts the ON AIR changes.
    std::uint64_t epoch() const { return epoch_; }
    void noteOnAirChange() { ++epoch_; }

    // Kept values (see above).
    void setCueItemDelay(int frames) { cueItemDelayFrames_ = frames; }
    void setCueChannelMatrix(const QString& gains) { cueChannelGains_ = gains; }
    void setOnAirItemDelay(int frames) { onAirItemDelayFrames_ = frames; }
    void setOnAirChannelMatrix(const QString& gains) { onAirChannelGains_ = gains; }
    void setFtbCoverage(double coverage) { ftbVideoCoverage_ = ftbAudioCoverage_ = coverage; }
    void setFtbCoverageWithAudio(double coverage, bool withAudio);
    void setFtbAudioCoverage(double coverage) { ftbAudioCoverage_ = coverage; }
    bool setItemVideoLevel(float level);
    // The ON AIR audio controller's meter poll is not part of this build: the switch is kept.
    void setMetering(bool on) { metering_ = on; }

    int cueItemDelayFrames() const { return cueItemDelayFrames_; }
    QString cueChannelGains() const { return cueChannelGains_; }
    int onAirItemDelayFrames() const { return onAirItemDelayFrames_; }
    QString onAirChannelGains() const { return onAirChannelGains_; }
    double ftbVideoCoverage() const { return ftbVideoCoverage_; }
    double ftbAudioCoverage() const { return ftbAudioCoverage_; }
    float itemVideoLevel() const { return itemVideoLevel_; }
    bool isMetering() const { return metering_; }

private:
    std::unique_ptr<DualDeckBackend> backend_;
    std::uint64_t epoch_ = 0;
    int cueItemDelayFrames_ = 0;
    int onAirItemDelayFrames_ = 0;
    QString cueChannelGains_;
    QString onAirChannelGains_;
    double ftbVideoCoverage_ = 0.0;
    double ftbAudioCoverage_ = 0.0;
    float itemVideoLevel_ = 1.0F;
    bool metering_ = false;
    int releaseFailures_ = 0;
    QString releaseError_;
};
