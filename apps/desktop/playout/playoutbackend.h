#pragma once

// The ON AIR engine as the playout controller drives it: the DualDeckBackend facade, straight
// through, plus the standby release fault of the controller's tests and the last FTB sound
// coverage asked for. GUI thread only.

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

    // The ON AIR deck's transport and output controls.
    bool pauseOnAir() { return backend_->pauseOnAir(); }
    bool seekOnAir(std::int64_t positionMs) { return backend_->seekOnAir(positionMs); }
    bool seekCue(std::int64_t positionMs) { return backend_->seekCue(positionMs); }
    bool setOnAirRate(double rate) { return backend_->setOnAirRate(rate); }
    int restoreOnAirFrame() { return backend_->restoreOnAirFrame(); }
    std::uint64_t epoch() const { return backend_->epoch(); }

    // The ON AIR audio and picture levels.
    void setCueItemDelay(int frames) { backend_->setCueItemDelay(frames); }
    void setCueChannelMatrix(const QString& gains) { backend_->setCueChannelMatrix(gains); }
    void setOnAirItemDelay(int frames) { backend_->setOnAirItemDelay(frames); }
    void setOnAirChannelMatrix(const QString& gains) { backend_->setOnAirChannelMatrix(gains); }
    // Picture and sound together.
    void setFtbCoverage(double coverage);
    void setFtbCoverageWithAudio(double coverage, bool withAudio);
    // The sound alone (it follows the picture after a fade from black).
    void setFtbAudioCoverage(double coverage);
    bool setItemVideoLevel(float level) { return backend_->setItemVideoLevel(level); }

    // What was last asked of the FTB coverages, for the controller's own decisions and tests:
    // the engine reports the picture's only.
    double ftbVideoCoverage() const { return backend_->ftbCoverage(); }
    double ftbAudioCoverage() const { return ftbAudioCoverage_; }
    float itemVideoLevel() const { return backend_->itemVideoLevel(); }

private:
    std::unique_ptr<DualDeckBackend> backend_;
    double ftbAudioCoverage_ = 0.0;
    int releaseFailures_ = 0;
    QString releaseError_;
};
