#pragma once

// EditPlayer's private state: the "edit-player" playbin and its lifecycle (building, loading
// through the preparation worker, the bus, stops to NULL, shutdown and release, the status the
// session takes), with the player's concerns as members: EditPlayerTransport (transport, scans,
// position and duration), EditPlayerAudio (meters and audio controls) and EditPlayerPicture
// (window, aspect, capture). The concerns reach the pipeline and the lifecycle's state through
// the Impl they are given. GUI thread unless a field says otherwise.

#include "edit/player/editplayer.h"
#include "edit/player/editplayeraudio.h"
#include "edit/player/editplayerpicture.h"
#include "edit/player/editplayertransport.h"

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
    void shutdown();
    void detach();
    void release();
    int takeStatus(QString* text);
    void setStatus(int code, const QString& text);
    // Drops a pending scan end (and, with endOfStream, an end of stream) before a scan moves on.
    void clearEndStatus(bool endOfStream);

    bool ready() const { return usable && !shutDown && loaded && !pendingStop && !preparation; }
    bool busy() const { return (pendingStop && !pendingStop->stoppedCleanly()) || preparation || !pendingPath.isEmpty(); }
    // A file is loaded or on its way in (its picture may come any moment).
    bool holdsFile() const { return !shutDown && (loaded || preparation || !pendingPath.isEmpty()); }
    // Nothing settled in: loading, stopping or shut down.
    bool unsettled() const
    {
        return !loaded || (pendingStop && !pendingStop->finished()) || preparation || !pendingPath.isEmpty() || shutDown;
    }
    void setFeedActive(bool active);
    void bumpGeneration();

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
    GstBus* bus = nullptr;
    GstPad* videoPad = nullptr;
    gulong videoProbeId = 0;
    GstSegment videoSegment;  // streaming thread; reset on the GUI thread only after NULL
    qint64 lastVideoRunningTime = -1;
    int status = EditPlayerStatusNone;
    QString statusText;
    bool usable = false;
    bool loaded = false;
    bool shutDown = false;
    bool detached = false;
    bool releasable = false;
    bool stuckStopReported = false;

    EditPlayerTransport transport{*this};
    EditPlayerAudio audio{*this};
    EditPlayerPicture picture;
};
