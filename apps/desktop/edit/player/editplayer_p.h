#pragma once

// EditPlayer's state, shared by its lifecycle (editplayer.cpp) and transport
// (editplayertransport.cpp) halves. GUI thread unless a field says otherwise.

#include "edit/player/editplayer.h"

#include "libs/pfl-ring/editpflfeed.h"
#include "video/asyncfilepreparation.h"
#include "video/asyncpipelinestop.h"

#include <QDeadlineTimer>

#include <gst/gst.h>

#include <atomic>
#include <optional>

struct EditPlayer::Impl
{
    struct DeferredStart
    {
        qint64 positionMs = -1;
        bool play = false;
    };

    explicit Impl(QWidget* window);
    ~Impl();

    // editplayer.cpp: building, loading, the bus, shutdown.
    void build();
    bool buildVideoSink(GstElement** bin);
    bool buildAudioSink(GstElement** bin);
    bool load(const QString& path);
    bool unload();
    void poll();
    void advanceLoad();
    void finishPreparation(int outcome);
    bool collectStop();
    void beginUnload();
    bool retryInSoftware(qint64 positionMs, bool play);
    // false when poll must return at once
    bool handleMessage(GstMessage* message);
    // true when the error started the software retry
    bool handleError(GstMessage* message);
    void handleLevel(GstMessage* message);
    void shutdown();
    void detach();
    void release();
    int takeStatus(QString* text);
    void setStatus(int code, const QString& text);

    bool ready() const { return usable && !shutDown && loaded && !pendingStop && !preparation; }
    bool busy() const { return (pendingStop && !pendingStop->stoppedCleanly()) || preparation || !pendingPath.isEmpty(); }
    bool stopPending() const { return pendingStop != nullptr; }
    void setFeedActive(bool active);
    void bumpGeneration();
    void resetMeters();

    // editplayertransport.cpp
    bool seek(qint64 ms, GstSeekFlags flags);
    bool setState(GstState state) const;
    bool play();
    bool pause();
    bool stop();
    bool startScan(double rate);
    bool endScan(bool play, bool toEnd, qint64* positionMs);
    qint64 queryDurationMs();
    qint64 positionMs() const;
    bool isPlaying() const;
    bool frameRate(int* numerator, int* denominator) const;
    qint64 frameDurationMs() const;
    qint64 stepTargetMs(qint64 position, int frames) const;
    std::function<QImage()> captureFrame() const;
    std::array<double, 16> channelLevelsNow() const;
    bool setAspectCrop();
    bool setAspectMode(int mode);
    void setWindowHandle();
    bool setChildProperty(const char* elementName, const char* property, const QString& value);
    bool setNominalDelayFrames(int frames);
    bool setNominalVolume(double gain);
    int sourceChannelCount() const;

    std::shared_ptr<AsyncPipelineStop> pendingStop;
    std::shared_ptr<AsyncFilePreparation> preparation;
    QDeadlineTimer loadDeadline{QDeadlineTimer::Forever};
    bool offline = false;
    QString pendingPath;
    QString currentPath;
    bool softwareRetried = false;
    std::atomic<bool> hardwareDecoderFailed{false};  // set on streaming threads
    std::optional<DeferredStart> deferredStart;
    GstElement* playbin = nullptr;
    std::shared_ptr<plovis::EditPflFeed> pflFeed;
    GstPad* pflPad = nullptr;
    gulong pflProbeId = 0;
    GstElement* videoSink = nullptr;
    GstElement* inputLevelElement = nullptr;
    qint64 channelLevelsTime = 0;  // steady ns of the last per-channel update
    std::array<double, 16> channelLevels{};
    GstElement* nominalVolumeElement = nullptr;
    GstElement* outputLevelElement = nullptr;
    GstBus* bus = nullptr;
    GstPad* videoPad = nullptr;
    gulong videoProbeId = 0;
    QWidget* videoWindow = nullptr;
    std::atomic<WId> windowId{0};  // read by the bus sync handler
    GstSegment videoSegment;       // streaming thread; reset on the GUI thread only after NULL
    qint64 lastVideoRunningTime = -1;
    EditMeterLevels inputLevels;
    EditMeterLevels outputLevels;
    int status = EditPlayerStatusNone;
    QString statusText;
    bool usable = false;
    bool loaded = false;
    bool shutDown = false;
    bool detached = false;
    bool releasable = false;
    bool stuckStopReported = false;
    bool playing = false;
    qint64 durationMs = -1;
    bool scanning = false;
    qint64 scanStartMs = 0;
    int aspectMode = 0;
};

// The steady clock in ns that dates the per-channel levels (tests may replace it).
std::int64_t editSteadyNanoseconds();
