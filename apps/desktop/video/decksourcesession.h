#pragma once

// One deck of the two-deck ON AIR engine: a playbin playing one media file, its audio into
// the in-process audio bridge (16 channels, 32-bit float, 48000 Hz, channel "deck-a-audio" or
// "deck-b-audio") and its video through plovisupload into an app sink that the program
// compositor reads (BGRA at the output size, square pixels, transparent letterbox borders).
//
// A deck never reuses a media graph for a second file: every later file, every OFF AIR and
// every software-decoding retry builds a fresh graph on the GUI thread, swaps it in, and hands
// the old one to an AsyncPipelineStop. At most four old graphs may still be stopping.
//
// Threads: every operation on the GUI thread, except stop, releaseElements and destruction,
// which the backend's shutdown worker runs once the GUI side no longer uses the deck. The bus
// sync handler runs on whatever thread posts a message.

#include "video/asyncfilepreparation.h"
#include "video/asyncpipelinestop.h"

#include "playlist/playlisttypes.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class ProgramGpuOutput;

enum class DeckInputType : std::int32_t { None = 0, File = 1 };
enum class DeckPreparationState : std::int32_t { Empty = 0, Loading = 1, Ready = 2, Error = 3 };

struct DeckCueRequest
{
    std::int32_t sourceKind = 0;  // 0 = file
    QString filePath;
    std::int64_t inMs = 0;
    std::int64_t outMs = -1;
    double rate = 1.0;
    PlaylistAspectMode aspectMode = PlaylistAspectMode::Fit;
};

struct DeckCueStatus
{
    DeckPreparationState preparationState = DeckPreparationState::Empty;
    QString message;
};

using DeckBusHandler = GstBusSyncReply (*)(GstBus* bus, GstMessage* message, gpointer context);

class DeckSourceSession
{
public:
    static constexpr int kPreparationTimeoutMs = 10000;
    static constexpr int kMaxRetiredGraphs = 4;
    static constexpr std::int64_t kMaxPictureDelayNs = 2000000000;

    // Shared between the deck and its bus sync handler, which may outlive the deck's graph.
    struct BusCallbacks
    {
        std::mutex mutex;  // guards handler and context
        DeckBusHandler handler = nullptr;
        gpointer context = nullptr;
        std::atomic<bool> hardwareDecodeFailed{false};
        // Bumped by each duration change the graph posts; the deck's known duration is kept
        // for the count it was asked at (GUI thread only).
        std::atomic<std::uint64_t> durationChanges{0};
        std::int64_t knownDurationNs = -1;
        std::uint64_t knownAtChanges = 0;
        std::int64_t playedPastNs = -1;  // the known duration last asked again for being played past
    };

    DeckSourceSession() = default;
    ~DeckSourceSession();
    DeckSourceSession(const DeckSourceSession&) = delete;
    DeckSourceSession& operator=(const DeckSourceSession&) = delete;

    bool build(int deckIndex, int width, int height, DeckBusHandler handler, gpointer context);
    void setGpuOutput(ProgramGpuOutput* output) { gpuOutput_ = output; }
    GstElement* pipeline() const { return pipeline_; }
    GstElement* appSink() const { return appSink_; }
    GstElement* inputLevelElement() const { return inputType_ == DeckInputType::File ? inputLevel_ : nullptr; }
    // Shows every frame this long after its clock time (playbin's "av-offset", the app sink's
    // "ts-offset"), so the picture leaves with the sound the ON AIR output plays its latency
    // late. Kept for every later graph; clamped to 0..kMaxPictureDelayNs.
    void setPictureDelayNs(std::int64_t delayNs);
    std::int64_t pictureDelayNs() const { return pictureDelayNs_; }

    DeckCueStatus cue(const DeckCueRequest& request);
    DeckCueStatus pollStatus();
    void pollPreparation();
    bool replaceFilePipeline();
    bool reset();
    bool releaseForOffAir();
    bool releaseMedia();
    bool retryInSoftware(std::int64_t resumePositionMs, bool resumePlaying);
    bool hardwareDecodeFailed() const;

    bool setState(GstState state);
    bool seekMs(std::int64_t positionMs);
    // A prepared deck that does not play is sought while it waits: it reads as loading until its
    // picture at the new place has arrived, so a TAKE then shows no picture of the old place.
    bool repositionMs(std::int64_t positionMs);
    bool setRate(double rate);
    void setItemVolume(double volume);
    void setChannelMatrix(const QString& gains);
    int inputChannelCount() const;
    std::int64_t positionMs() const;
    std::int64_t durationMs() const;
    std::int64_t outMs() const { return outMs_; }
    double rate() const { return rate_; }
    // How far the deck's sound has come: the stream time (ms) its last block ends at and about
    // when that block has played (steady-clock µs); false before the first block after a flush.
    bool audioPlayedTo(std::int64_t* endMs, std::int64_t* playedUs) const;
    bool isPlaying() const;
    bool isTargetPlaying() const;
    bool isPipelineNull() const;
    bool isPreparing() const;
    bool isResumingAfterRetry() const { return resumeAfterRetry_.has_value(); }
    void cancelResumeAfterRetry() { resumeAfterRetry_.reset(); }

    bool offline() const { return offline_; }
    // A missing or unreadable resource reported by the graph.
    void markOffline() { offline_ = true; }
    bool hasVideo() const { return hasVideo_; }
    bool hasAudio() const { return hasAudio_; }
    DeckPreparationState preparationState() const { return preparationState_; }
    QString message() const { return message_; }
    DeckInputType inputType() const { return inputType_; }
    std::int64_t inMs() const { return inMs_; }
    bool softwareOnly() const { return softwareOnly_; }
    int retiredStoppingCount() const;
    QString statusText() const;

    void detachBus();
    bool stop();
    void releaseElements();

    // "deck-a" / "deck-b".
    static QString deckName(int deckIndex);

private:
    struct CurrentRequest
    {
        QString path;
        std::int64_t inMs = 0, outMs = -1;
        double rate = 1.0;
        PlaylistAspectMode aspectMode = PlaylistAspectMode::Fit;
    };
    struct Resume
    {
        std::int64_t positionMs = 0;
        bool playing = false;
    };

    GstElement* buildVideoSink();
    GstElement* buildAudioSink();
    bool beginPreparation(const QString& path, std::int64_t inMs, std::int64_t outMs, double rate,
                          PlaylistAspectMode aspectMode);
    void applyAspectCrop();
    void failPreparation(int outcome, bool unresponsive);
    void clearFrame();
    void resetFields(bool keepRate);
    bool isFree() const;
    void forgetDuration();
    static GstBusSyncReply busSync(GstBus* bus, GstMessage* message, gpointer data);

    int deckIndex_ = -1;
    int outputWidth_ = 1920, outputHeight_ = 1080;
    DeckBusHandler busHandler_ = nullptr;
    gpointer busContext_ = nullptr;
    GstElement* pipeline_ = nullptr;
    GstElement* inputLevel_ = nullptr;
    GstElement* itemVolume_ = nullptr;
    GstBus* bus_ = nullptr;
    std::shared_ptr<BusCallbacks> busCallbacks_;
    QList<std::shared_ptr<AsyncPipelineStop>> retiredGraphs_;
    std::shared_ptr<AsyncFilePreparation> preparation_;
    std::optional<AsyncFilePreparation::Request> pendingRequest_;
    // The duration the preparation worker asked once the graph was ready, with the change count
    // read just before it asked: the first ask after a TAKE would otherwise walk the graph to the
    // file on the GUI thread, which a share that stopped answering holds for minutes. Written by
    // the worker before it finishes, read on the GUI thread after.
    struct PreparedDuration
    {
        std::int64_t ns = -1;
        std::uint64_t atChanges = 0;
    };
    std::shared_ptr<PreparedDuration> preparedDuration_;
    bool offline_ = false;
    bool repositioning_ = false;
    QDeadlineTimer deadline_{0, Qt::CoarseTimer};
    DeckInputType inputType_ = DeckInputType::None;
    bool hasVideo_ = false, hasAudio_ = false;
    std::int64_t inMs_ = 0, outMs_ = -1;
    double rate_ = 1.0;
    PlaylistAspectMode aspectMode_ = PlaylistAspectMode::Fit;
    DeckPreparationState preparationState_ = DeckPreparationState::Empty;
    std::optional<CurrentRequest> currentRequest_;
    bool softwareOnly_ = false;
    std::optional<Resume> resumeAfterRetry_;
    QString message_;
    bool stopConfirmed_ = false;
    GstElement* appSink_ = nullptr;
    std::int64_t pictureDelayNs_ = 0;
    ProgramGpuOutput* gpuOutput_ = nullptr;
};
