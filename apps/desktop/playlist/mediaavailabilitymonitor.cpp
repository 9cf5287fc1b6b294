#include "playlist/mediaavailabilitymonitor.h"

#include "playlist/playlistmodel.h"

#include <QDeadlineTimer>
#include <QTimer>

namespace {

constexpr int kCheckIntervalMs = 5000;
constexpr int kStepIntervalMs = 25;
constexpr qint64 kRecentlyAvailableMs = 20000;

qint64 monotonicNowMs()
{
    return QDeadlineTimer::current().deadline();
}

} // namespace

void runMediaAvailabilityProbe(const std::shared_ptr<MediaAvailabilityProbeJob>& job,
                               const std::function<bool(const QString&)>& fileExists)
{
    try {
        if (!fileExists)
            throw std::bad_function_call();
        job->exists = fileExists(job->filePath);
    } catch (...) {
        job->failed = true;
    }
    job->finished.store(true, std::memory_order_release);
}

MediaAvailabilityMonitor::MediaAvailabilityMonitor(PlaylistModel* model, FileCheck fileExists,
                                                   int probeTimeoutMs)
    : model(model)
    , probeTimeoutMs(probeTimeoutMs)
    , fileExists(std::move(fileExists))
{
    auto* checkTimer = new QTimer(model);
    checkTimer->setInterval(kCheckIntervalMs);
    checkTimer->setTimerType(Qt::CoarseTimer);
    QObject::connect(checkTimer, &QTimer::timeout, model, [this] { requestCheck(); });
    checkTimer->start();

    stepTimer = new QTimer(model);
    stepTimer->setInterval(kStepIntervalMs);
    QObject::connect(stepTimer, &QTimer::timeout, model, [this] { runScanStep(); });

    const auto invalidate = [this] { invalidateScan(); };
    QObject::connect(model, &PlaylistModel::itemAdded, model, invalidate);
    QObject::connect(model, &PlaylistModel::itemRemoved, model, invalidate);
    QObject::connect(model, &PlaylistModel::itemReplaced, model, invalidate);
    QObject::connect(model, &PlaylistModel::modelReset, model, invalidate);
}

MediaAvailabilityMonitor::~MediaAvailabilityMonitor() = default;

bool MediaAvailabilityMonitor::isOffline(quint64 itemId) const
{
    return offlineItemIds.contains(itemId);
}

void MediaAvailabilityMonitor::setOffline(quint64 itemId, bool offline)
{
    if (offline)
        offlineItemIds.insert(itemId);
    else
        offlineItemIds.remove(itemId);
}

void MediaAvailabilityMonitor::setOfflineItems(QSet<quint64> itemIds)
{
    offlineItemIds = std::move(itemIds);
}

void MediaAvailabilityMonitor::requestCheck()
{
    if (suspended)
        return;
    emit model->mediaAvailabilityCheckRequested();
    startScan();
}

void MediaAvailabilityMonitor::startScanUnlessSuspended()
{
    if (!suspended)
        startScan();
}

void MediaAvailabilityMonitor::startScan()
{
    // Scanning is not there yet: the monitor stays idle and the offline set changes only through
    // setOffline and setOfflineItems.
    if (currentScan)
        rescanPending = true;
}

void MediaAvailabilityMonitor::runScanStep()
{
    if (!currentScan || suspended) {
        currentScan.reset();
        stepTimer->stop();
    }
}

void MediaAvailabilityMonitor::invalidateScan()
{
    ++generation;
    if (currentScan)
        rescanPending = true;
}

void MediaAvailabilityMonitor::suspend()
{
    suspended = true;
    rescanPending = false;
    currentScan.reset();
    stepTimer->stop();
}

bool MediaAvailabilityMonitor::isIdle() const
{
    return suspended || !currentScan;
}

bool MediaAvailabilityMonitor::isPathUsedOnAirOrDsk(const QString& path, quint64 exceptItemId) const
{
    for (quint64 id : {model->m_onAirItemId, model->m_dskItemId}) {
        if (id == 0 || id == exceptItemId)
            continue;
        const auto it = model->m_items.constFind(id);
        if (it != model->m_items.cend() && it->filePath == path)
            return true;
    }
    return false;
}

bool MediaAvailabilityMonitor::wasRecentlyAvailable(const QString& path) const
{
    const auto it = lastAvailableAtMs.constFind(path);
    return it != lastAvailableAtMs.cend() && monotonicNowMs() - *it < kRecentlyAvailableMs;
}
