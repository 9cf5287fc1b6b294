#pragma once

// Keeps PlaylistModel's set of clips whose media file is offline, probing files on short-lived
// threads of their own so the GUI thread never touches the file system. Owned by the model, GUI
// thread only; it emits the model's itemMediaAvailabilityChanged and
// mediaAvailabilityCheckRequested signals.

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

class PlaylistModel;
class QTimer;

enum class MediaProbeOutcome : int { Available = 0, Missing = 1, TimedOut = 2, Failed = 3 };

// Shared by the GUI thread and one probe thread. filePath and startedAtMs are written before the
// thread starts; the thread writes exists or failed, then sets finished (release); the GUI thread
// reads them only after it has seen finished (acquire).
struct MediaAvailabilityProbeJob {
    QString filePath;
    qint64 startedAtMs = 0;  // monotonic ms
    bool exists = false;
    bool failed = false;
    std::atomic<bool> finished{false};
};

// One scan over the model's clips; GUI thread only.
struct MediaAvailabilityScan {
    quint64 generation = 0;
    QList<QPair<quint64, QString>> entries;  // clip ID, file path
    QList<QString> pendingPaths;             // distinct, in the order first met
    QHash<QString, std::shared_ptr<MediaAvailabilityProbeJob>> runningProbes;
    QHash<QString, int> outcomes;            // MediaProbeOutcome per path
};

// Probe thread body: runs the check on the job's path and publishes the answer.
void runMediaAvailabilityProbe(const std::shared_ptr<MediaAvailabilityProbeJob>& job,
                               const std::function<bool(const QString&)>& fileExists);

class MediaAvailabilityMonitor {
public:
    using FileCheck = std::function<bool(const QString&)>;

    // Creates the 5000 ms check timer (started) and the 25 ms step timer (not started) as
    // children of the model. `fileExists` must be callable from several threads at once.
    MediaAvailabilityMonitor(PlaylistModel* model, FileCheck fileExists, int probeTimeoutMs);
    // Running probes are neither stopped nor waited for; they hold their own references.
    ~MediaAvailabilityMonitor();

    MediaAvailabilityMonitor(const MediaAvailabilityMonitor&) = delete;
    MediaAvailabilityMonitor& operator=(const MediaAvailabilityMonitor&) = delete;

    bool isOffline(quint64 itemId) const;
    // Neither emits nor disturbs a running scan; the caller announces what it changed.
    void setOffline(quint64 itemId, bool offline);
    void setOfflineItems(QSet<quint64> itemIds);

    // Unless suspended: emits mediaAvailabilityCheckRequested, then starts a scan.
    void requestCheck();
    void startScanUnlessSuspended();
    void startScan();
    void runScanStep();
    // The model's clip set changed.
    void invalidateScan();
    // One-way, for shutdown.
    void suspend();
    bool isIdle() const;

    bool isPathUsedOnAirOrDsk(const QString& path, quint64 exceptItemId) const;
    bool wasRecentlyAvailable(const QString& path) const;

private:
    friend struct MediaAvailabilityMonitorTestAccess;  // scan and probe bookkeeping in tests

    // Starts the probes the scan may run now; `nowMs` is the step's one clock reading.
    void startProbes(MediaAvailabilityScan& scan, qint64 nowMs);
    void applyScanResults(const MediaAvailabilityScan& scan);

    PlaylistModel* model;  // the owner; not owned
    int probeTimeoutMs;
    FileCheck fileExists;
    QSet<quint64> offlineItemIds;
    std::shared_ptr<MediaAvailabilityScan> currentScan;
    QHash<QString, std::shared_ptr<MediaAvailabilityProbeJob>> probesByPath;
    QHash<QString, qint64> lastAvailableAtMs;  // monotonic ms
    QTimer* stepTimer = nullptr;               // child of the model
    quint64 generation = 0;
    bool rescanPending = false;
    bool suspended = false;
};
