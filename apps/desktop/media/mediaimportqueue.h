#pragma once

// Media intake: files the operator adds become pending clips of the playlist model at once, and
// one probe at a time (the GStreamer discoverer, on a detached worker thread) finds their media
// type and duration. A 25 ms poll on the GUI thread collects each finished probe: a good answer
// completes the clip, a bad one removes it and adds one line to the failures, which are reported
// together when the queue has drained.
//
// The queue and the model live on the GUI thread. A worker touches only its PendingMediaImport
// (shared with the queue) and its own copy of the probe, so the queue, the model or the whole
// application may go away while a probe still runs; its answer is then never collected.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class PlaylistModel;
typedef struct _GError GError;
typedef struct _GstDiscovererInfo GstDiscovererInfo;

struct MediaDurationProbeResult
{
    bool ok = false;
    bool stillImage = false;
    qint32 mediaType = 0; // PlaylistMediaType: 0 unknown, 1 video, 2 audio, 3 still image
    std::optional<qint64> durationMs;
    QString errorText; // English, shown to the operator; empty when ok
};

using MediaDurationProbe = std::function<MediaDurationProbeResult(const QString& path)>;

struct PendingMediaImport
{
    quint64 itemId = 0;
    QString filePath; // as the model stored it (absolute)
    std::optional<qint64> stillDurationMs;
    MediaDurationProbeResult result; // written by the worker before finished
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
};

class MediaImportQueue : public QObject
{
    Q_OBJECT

public:
    MediaImportQueue(PlaylistModel* model, MediaDurationProbe probe, QObject* parent = nullptr);
    ~MediaImportQueue() override;

    // Adds a pending clip to the playlist and queues its probe; the clip's ID, 0 when refused
    // (shut down, no model, a still duration of 0 or less, or the model refused the clip).
    quint64 enqueue(const QString& path, int playlistNumber, std::optional<qint64> stillDurationMs = std::nullopt);
    // Cancels the running and every queued import and removes their pending clips.
    void cancelAll();
    // True while an import that is not cancelled belongs to a clip still being analysed.
    bool hasPendingImports() const;
    // Refuses everything from now on, then cancelAll.
    void shutdown();
    // True when no worker of this queue is still probing.
    bool isIdle() const;

signals:
    void importsFailed(const QStringList& details);

private:
    void processQueue();
    void collectCurrent();
    void startNext();
    void cancelItem(quint64 itemId);
    void cancelOnReset();

    QPointer<PlaylistModel> model;
    MediaDurationProbe probe;
    QTimer pollTimer;
    QList<std::shared_ptr<PendingMediaImport>> queue;
    std::shared_ptr<PendingMediaImport> current;
    QStringList failures;
    bool shuttingDown = false;
};

// The worker's body: checks the file (a regular file; a picture within the size limit, read from
// its header, with the decks' refusal text otherwise), runs the probe and applies the still
// duration; sets
// finished last, also after an exception.
void runMediaImportProbe(std::shared_ptr<PendingMediaImport> import, MediaDurationProbe probe);

// The discoverer probe (5 s time-out). Any thread; GStreamer must be initialised.
MediaDurationProbeResult probeMediaDuration(const QString& path);

// A good discovery's answer: type and duration in whole milliseconds (truncated); a video or
// audio file of no, unknown or sub-millisecond length fails, a still needs no duration.
void applyDiscoveredMedia(MediaDurationProbeResult& result, int mediaType, quint64 durationNs);
// Media type from the discovered streams: 1 with a moving-video stream, else 2 with audio, else
// 3 with an image stream, else 0.
int classifyDiscoveredMedia(GstDiscovererInfo* info);
// English text of a failed discovery by its GstDiscovererResult code.
QString discovererResultText(int resultCode);
// The error's message (UTF-8), empty when none; clears the error.
QString takeGErrorMessage(GError** error);
