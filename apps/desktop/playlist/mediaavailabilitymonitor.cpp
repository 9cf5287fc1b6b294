#include "playlist/mediaavailabilitymonitor.h"

#include "playlist/playlistmodel.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

namespace {

constexpr int kCheckIntervalMs = 5000;
constexpr int kStepIntervalMs = 25;
constexpr qint64 kRecentlyAvailableMs = 20000;
// Probes of one scan awaiting an answer; a timed-out probe no longer counts.
constexpr qsizetype kMaxRunningProbes = 4;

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
    if (currentScan) {
        rescanPending = true;
        return;
    }
    // Probes seen to end are done with; unfinished ones stay so their path gets no second thread.
    for (auto it = probesByPath.begin(); it != probesByPath.end();) {
        if ((*it)->finished.load(std::memory_order_acquire))
            it = probesByPath.erase(it);
        else
            ++it;
    }

    auto scan = std::make_shared<MediaAvailabilityScan>();
    scan->generation = generation;
    QSet<QString> metPaths;
    for (auto it = model->m_items.cbegin(); it != model->m_items.cend(); ++it) {
        if (model->isItemAnalyzing(it.key()))
            continue;
        scan->entries.append({it.key(), it->filePath});
        if (!metPaths.contains(it->filePath)) {
            metPaths.insert(it->filePath);
            scan->pendingPaths.append(it->filePath);
        }
    }
    if (scan->entries.isEmpty())
        return;

    rescanPending = false;
    currentScan = scan;
    runScanStep();
    // The step may have finished this scan, or finished it and started the next one.
    if (currentScan)
        stepTimer->start();
}

void MediaAvailabilityMonitor::runScanStep()
{
    if (!currentScan || suspended) {
        currentScan.reset();
        stepTimer->stop();
        return;
    }
    // Held here: applying the results may start the next scan, which replaces currentScan.
    const std::shared_ptr<MediaAvailabilityScan> scan = currentScan;
    if (scan->generation != generation) {
        currentScan.reset();
        stepTimer->stop();
        if (std::exchange(rescanPending, false))
            startScan();
        return;
    }

    const qint64 nowMs = monotonicNowMs();
    for (auto it = scan->runningProbes.begin(); it != scan->runningProbes.end();) {
        const MediaAvailabilityProbeJob& job = **it;
        if (job.finished.load(std::memory_order_acquire)) {
            probesByPath.remove(it.key());
            MediaProbeOutcome outcome = MediaProbeOutcome::Missing;
            if (job.failed) {
                outcome = MediaProbeOutcome::Failed;
            } else if (job.exists) {
                outcome = MediaProbeOutcome::Available;
                lastAvailableAtMs.insert(it.key(), nowMs);
            }
            scan->outcomes.insert(it.key(), static_cast<int>(outcome));
            it = scan->runningProbes.erase(it);
        } else if (nowMs - job.startedAtMs < probeTimeoutMs) {
            ++it;
        } else {
            // Its thread still runs: the path keeps its entry in probesByPath.
            scan->outcomes.insert(it.key(), static_cast<int>(MediaProbeOutcome::TimedOut));
            it = scan->runningProbes.erase(it);
        }
    }

    startProbes(*scan, nowMs);

    if (scan->runningProbes.isEmpty() && scan->pendingPaths.isEmpty()) {
        currentScan.reset();
        stepTimer->stop();
        const bool again = std::exchange(rescanPending, false);
        applyScanResults(*scan);
        if (again)
            startScan();
    }
}

void MediaAvailabilityMonitor::startProbes(MediaAvailabilityScan& scan, qint64 nowMs)
{
    for (auto it = scan.pendingPaths.begin();
         it != scan.pendingPaths.end() && scan.runningProbes.size() < kMaxRunningProbes;) {
        const QString path = *it;
        const auto earlier = probesByPath.constFind(path);
        if (earlier != probesByPath.cend()) {
            if (!(*earlier)->finished.load(std::memory_order_acquire)) {
                // A probe of an earlier scan still runs: wait for it up to its own time-out,
                // then give up on the path without a second thread.
                if (nowMs - (*earlier)->startedAtMs < probeTimeoutMs) {
                    ++it;
                    continue;
                }
                scan.outcomes.insert(path, static_cast<int>(MediaProbeOutcome::TimedOut));
                it = scan.pendingPaths.erase(it);
                continue;
            }
            // Ended unseen: that answer is too old to use.
            probesByPath.erase(earlier);
        }

        auto job = std::make_shared<MediaAvailabilityProbeJob>();
        job->filePath = path;
        job->startedAtMs = nowMs;
        try {
            // The thread owns its job reference and its copy of the check, so nothing it
            // touches dies with the monitor or the model.
            std::thread([job, check = fileExists]() mutable {
                runMediaAvailabilityProbe(job, check);
                job.reset();
                check = nullptr;
            }).detach();
        } catch (const std::exception& error) {
            qWarning("Could not start media availability probe: %s", error.what());
            scan.outcomes.insert(path, static_cast<int>(MediaProbeOutcome::Failed));
            it = scan.pendingPaths.erase(it);
            continue;
        }
        probesByPath.insert(path, job);
        scan.runningProbes.insert(path, job);
        it = scan.pendingPaths.erase(it);
    }
}

void MediaAvailabilityMonitor::applyScanResults(const MediaAvailabilityScan& scan)
{
    const QSet<quint64> before = offlineItemIds;
    QSet<quint64> after;
    QSet<QString> scannedPaths;
    for (const auto& [itemId, path] : scan.entries) {
        scannedPaths.insert(path);
        const bool wasOffline = before.contains(itemId);
        bool offline = wasOffline;
        switch (static_cast<MediaProbeOutcome>(scan.outcomes.value(path, -1))) {
        case MediaProbeOutcome::Available:
            offline = false;
            break;
        case MediaProbeOutcome::Missing:
            offline = true;
            break;
        case MediaProbeOutcome::TimedOut:
            // A slow share is not proof of a missing file while the file plays or was just seen.
            if (!isPathUsedOnAirOrDsk(path, 0) && !wasRecentlyAvailable(path))
                offline = true;
            break;
        case MediaProbeOutcome::Failed:
        default:
            break;
        }
        if (offline)
            after.insert(itemId);
    }
    for (auto it = lastAvailableAtMs.begin(); it != lastAvailableAtMs.end();) {
        if (scannedPaths.contains(it.key()))
            ++it;
        else
            it = lastAvailableAtMs.erase(it);
    }

    // Sorted within each group so the announcements are reproducible.
    QList<quint64> cameBack = (before - after).values();
    QList<quint64> wentOffline = (after - before).values();
    std::sort(cameBack.begin(), cameBack.end());
    std::sort(wentOffline.begin(), wentOffline.end());

    offlineItemIds = std::move(after);

    const auto announce = [this, &scan](const QList<quint64>& ids, bool offline) {
        for (quint64 itemId : ids) {
            // A receiver that changed the clip set, or shut the checks down, ends the
            // announcements; the set already holds the new state.
            if (generation != scan.generation || suspended)
                return false;
            emit model->itemMediaAvailabilityChanged(itemId, offline);
        }
        return true;
    };
    if (announce(cameBack, false))
        announce(wentOffline, true);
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
