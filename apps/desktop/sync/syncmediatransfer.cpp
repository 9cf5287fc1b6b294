/*
 * Fetches missing project files from the other machine and streams requested ones back over one
 * message channel. An established channel starts a scan that rebuilds the queue; its head goes out
 * as "get", and the receiver's result on the answers ends in success or failure, both of which
 * lead to the next request. In the other direction a "get" opens the sender, and timer ticks and
 * socket writes spend one byte budget on chunks until "end". Paths that wait, owe a replacement or
 * clash in letter case are kept in separate sets that steer the next scan.
 */
#include "sync/syncmediatransfer.h"

#include "sync/securechannel.h"
#include "sync/syncclock.h"
#include "sync/syncfolder.h"
#include "sync/synclink.h"
#include "sync/syncpath.h"

#include <QDebug>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace plovis::sync {
namespace {

QString typeOf(const QJsonObject& message)
{
    return message.value(QLatin1String("type")).toString();
}

QString pathOf(const QJsonObject& message)
{
    return message.value(QLatin1String("path")).toString();
}

} // namespace

// Attaches nothing by itself: a channel is picked up at the link's next mediaChannelChanged.
SyncMediaTransfer::SyncMediaTransfer(SyncLink& linkIn, Hooks hooksIn, QObject* parent, platform::VolumeCalls volume)
    : QObject(parent)
    , link(linkIn)
    , hooks(std::move(hooksIn))
    , receiver(std::move(volume))
    , pumpTimer(new QTimer(this))
    , retryTimer(new QTimer(this))
{
    pumpTimer->setObjectName(QStringLiteral("sync media pump"));
    pumpTimer->setInterval(kPumpIntervalMs);
    pumpTimer->setTimerType(Qt::PreciseTimer);
    retryTimer->setObjectName(QStringLiteral("sync media retry"));
    retryTimer->setInterval(kRetryDelayMs);
    retryTimer->setSingleShot(true);
    connect(&link, &SyncLink::mediaChannelChanged, this, &SyncMediaTransfer::attachChannel);
    connect(pumpTimer, &QTimer::timeout, this, &SyncMediaTransfer::pump);
    connect(retryTimer, &QTimer::timeout, this, &SyncMediaTransfer::scanMissing);
}

SyncMediaTransfer::~SyncMediaTransfer()
{
    // The owner is being destroyed around this object: nothing is signalled into it any more.
    const QSignalBlocker blocker(this);
    stop();
}

// Without an isOnAir hook this machine counts as off air. requestFile, serveGet, pump and
// resumeSending each test the rate for 0 before they act.
qint64 SyncMediaTransfer::currentRate() const
{
    if (hooks.isOnAir && hooks.isOnAir())
        return transferLimits.transferDuringOnAir ? transferLimits.onAirBytesPerSecond : 0;
    return transferLimits.bytesPerSecond;
}

void SyncMediaTransfer::attachChannel()
{
    SecureChannel* candidate = link.mediaChannel();
    if (candidate && !candidate->isEstablished())
        candidate = nullptr;
    // The same channel signalled again must not reach dropFiles below, which would break off both
    // running files.
    if (candidate && candidate == channel.data())
        return;
    if (channel)
        disconnect(channel, nullptr, this, nullptr);
    channel = candidate;
    // Hold states belong to one channel: the new peer has neither sent nor received a hold. The
    // queue and the waiting files survive the change, and the scan below finds the dropped
    // incoming file missing again.
    peerHolds = false;
    holdSent = false;
    dropFiles();
    if (channel) {
        connect(channel, &SecureChannel::message, this, &SyncMediaTransfer::onMessage);
        connect(channel, &SecureChannel::bytesWritten, this, &SyncMediaTransfer::resumeSending);
        pumpTimer->start();
        scanMissing();
    } else {
        pumpTimer->stop();
        emit progressChanged();
    }
}

void SyncMediaTransfer::scanMissing()
{
    const QString root = hooks.syncRoot ? hooks.syncRoot() : QString();
    if (root.isEmpty() || !hooks.projectFiles)
        return;
    const QString ownPrefix = syncRoleName(ownRole) + u'|';
    const QStringList files = hooks.projectFiles();
    QSet<QString> inProject;  // the other machine's files of the project
    QSet<QString> wanted;     // those to ask for now
    bool replaceWhenOffAir = false;
    // Groups the sync paths by their case-folded local path. Two paths that differ only in letter
    // case share a key and give a set of two, so both become twins; one file listed twice gives a
    // set of one and does not. This needs a pass of its own, because the second loop asks about
    // twins that may come later in the list.
    QHash<QString, QSet<QString>> byFoldedCopy;
    for (const QString& path : files) {
        if (isInsideSyncRoot(path, root) && !makeSyncPath(path, ownRole, root).startsWith(ownPrefix))
            byFoldedCopy[cleanSyncPath(path).toCaseFolded()].insert(makeSyncPath(path, ownRole, root));
    }
    caseTwins.clear();
    for (const QSet<QString>& same : std::as_const(byFoldedCopy)) {
        if (same.size() > 1)
            caseTwins.unite(same);
    }
    for (const QString& path : files) {
        if (!isInsideSyncRoot(path, root))
            continue;
        const QString syncPath = makeSyncPath(path, ownRole, root);
        if (syncPath.startsWith(ownPrefix))
            continue;
        // Entered before the checks for an existing copy: waiting, replaceLater and the incoming
        // file are trimmed to the whole project, the queue only to what is wanted now.
        inProject.insert(syncPath);
        // A twin's copy found under the other's name is not its own.
        if (QFileInfo(path).isFile() && !(caseTwins.contains(syncPath) && isNamedOnlyInOtherCase(path, normalizedSyncRoot(root)))) {
            // An existing copy settles the matter unless a newer one is still owed.
            if (!replaceLater.contains(syncPath))
                continue;
            // The older copy stays while it plays; the newer one comes once it is off air.
            if (hooks.isFileOnAir && hooks.isFileOnAir(path)) {
                replaceWhenOffAir = true;
                continue;
            }
        }
        if (waiting.contains(syncPath) || (receiver.hasIncoming() && syncPath == receiver.syncPath()))
            continue;
        wanted.insert(syncPath);
        // queued mirrors queue for quick lookup, and a path already queued keeps its place. Both
        // must change together, here, below and in requestFile.
        if (!queued.contains(syncPath)) {
            queued.insert(syncPath);
            queue.append(syncPath);
        }
    }
    // What a replaced project no longer holds is not fetched, nor waited for.
    queue.removeIf([&wanted](const QString& syncPath) { return !wanted.contains(syncPath); });
    queued.intersect(wanted);
    waiting.removeIf([&inProject](const auto& entry) { return !inProject.contains(entry.key()); });
    replaceLater.intersect(inProject);
    dropIncomingOutsideProject(inProject);
    // Starting an active timer would restart its delay, so frequent scans could put the retry off
    // again and again.
    if (replaceWhenOffAir && !retryTimer->isActive())
        retryTimer->start();
    emit progressChanged();
    requestFile();
}

void SyncMediaTransfer::dropIncomingOutsideProject(const QSet<QString>& projectSyncPaths)
{
    if (!receiver.hasIncoming() || projectSyncPaths.contains(receiver.syncPath()))
        return;
    // A copy, because syncPath() returns a reference into the receiver, which forgets the file in
    // drop().
    const QString syncPath = receiver.syncPath();
    qInfo().noquote() << "SYNC media transfer given up: no longer in the project:" << receiver.localPath();
    receiver.drop();
    send(QJsonObject{{QStringLiteral("type"), QStringLiteral("cancel")}, {QStringLiteral("path"), syncPath}});
}

// Only erases entries; the caller has to scan to get the released files queued. ProjectChange
// entries are never ready here: they leave through scanMissing or stop.
bool SyncMediaTransfer::releaseWaiting()
{
    using Recovery = SyncMediaReceiver::Recovery;
    const QString root = hooks.syncRoot ? hooks.syncRoot() : QString();
    bool released = false;
    for (auto it = waiting.begin(); it != waiting.end();) {
        const QString partFolder = QFileInfo(syncPartPath(root, it.key())).path();
        bool ready = false;
        if (it->recovery == Recovery::FolderChange) {
            // The part file and the final file may need different folders, and both must be ready.
            // The check creates them as it goes.
            ready = SyncMediaReceiver::prepareFolder(root, partFolder).isEmpty()
                && SyncMediaReceiver::prepareFolder(root, QFileInfo(it->localPath).path()).isEmpty();
        } else if (it->recovery == Recovery::SpaceChange) {
            // An unknown size of -1 counts as 0, so then only the reserve has to fit.
            ready = receiver.hasRoom(partFolder, qMax(it->size, qint64(0)), transferLimits.freeSpaceReserveBytes);
        } else if (it->recovery == Recovery::CaseChange) {
            // The copy there is the former twin's: this file's own comes over it.
            ready = !caseTwins.contains(it.key());
            // Without this entry the next scan would see a file under this name and skip it.
            if (ready)
                replaceLater.insert(it.key());
        }
        if (ready) {
            it = waiting.erase(it);
            released = true;
        } else {
            ++it;
        }
    }
    return released;
}

void SyncMediaTransfer::requestFile()
{
    if (!channel || receiver.hasIncoming() || queue.isEmpty())
        return;
    // The queue is left as it is; pump calls again on its ticks, so the request goes out once the
    // rate is above 0.
    if (currentRate() <= 0) {
        emit progressChanged();
        return;
    }
    const QString root = hooks.syncRoot ? hooks.syncRoot() : QString();
    while (!queue.isEmpty()) {
        const QString syncPath = queue.takeFirst();
        queued.remove(syncPath);
        const QString localPath = resolveSyncPath(syncPath, ownRole, root);
        if (localPath.isEmpty())
            continue;
        // Asked again although the scan did, since the folder changes between requests: when two
        // twins are queued and neither exists, the first is fetched, and its arrival takes the
        // name of the second.
        if (caseTwins.contains(syncPath) && isNamedOnlyInOtherCase(localPath, normalizedSyncRoot(root))) {
            refuseCaseTwin(syncPath, localPath);
            continue;
        }
        receiver.begin(syncPath, localPath, root);
        send(QJsonObject{{QStringLiteral("type"), QStringLiteral("get")}, {QStringLiteral("path"), syncPath}});
        emit progressChanged();
        return;
    }
}

void SyncMediaTransfer::refuseCaseTwin(const QString& syncPath, const QString& localPath)
{
    const QString detail =
        QStringLiteral("another file of the project has this name in other letter case, and the sync folder does "
                       "not tell letter case apart");
    qWarning() << "SYNC media transfer failed:" << localPath << detail;
    waiting.insert(syncPath, Waiting{localPath, SyncMediaReceiver::Recovery::CaseChange, -1});
    // One time serves all waiting files: the next look at them comes a full kRetryDelayMs after
    // the latest failure.
    lastWaitCheckMs = syncClockMs();
    emit transferError(localPath, detail);
    emit progressChanged();
}

void SyncMediaTransfer::stop()
{
    pumpTimer->stop();
    retryTimer->stop();
    queue.clear();
    queued.clear();
    // The settings may have changed: what waited for its folder or space is tried again.
    waiting.clear();
    // replaceLater is not cleared, so a newer copy still owed is fetched after a restart.
    dropFiles();
    emit progressChanged();
}

void SyncMediaTransfer::dropFiles()
{
    receiver.drop();
    sender.drop();
}

bool SyncMediaTransfer::send(const QJsonObject& message, const QByteArray& payload)
{
    // A destroyed channel reads as null through the QPointer, and the message is then not sent.
    return channel && channel->send(message, payload);
}

void SyncMediaTransfer::pump()
{
    const qint64 now = syncClockMs();
    // More than a second adds nothing: the bucket holds a quarter of a second at most.
    const qint64 elapsed = std::clamp(now - lastTickMs, qint64(0), qint64(1000));
    // Set even on ticks that send nothing, so a long hold saves up no time to be spent at its end.
    lastTickMs = now;
    // Looked at quietly: a failure that a retry cannot mend is announced once, when it happens.
    if (!waiting.isEmpty() && now - lastWaitCheckMs >= kRetryDelayMs) {
        lastWaitCheckMs = now;
        if (releaseWaiting())
            scanMissing();
    }
    const qint64 rate = currentRate();

    // Asks the peer to pause the incoming file while the rate here is 0. Only a change is sent,
    // and the hold is also lifted when the incoming file is gone.
    const bool wanted = receiver.hasIncoming() && rate <= 0;
    if (channel && wanted != holdSent) {
        holdSent = wanted;
        send(QJsonObject{{QStringLiteral("type"), QStringLiteral("hold")}, {QStringLiteral("hold"), wanted}});
    }
    if (!receiver.hasIncoming() && !queue.isEmpty())
        requestFile();
    if (!sender.isSending() || !channel || rate <= 0 || peerHolds)
        return;
    // The extra chunk lets slow rates send at all: at 100000 bytes per second a quarter is 25000,
    // below kMinSendBudgetBytes, but the cap becomes 287144 and 65536 is reached after about 33
    // ticks of 20 ms.
    const qint64 cap = rate / 4 + kMaxChunkBytes;
    // elapsed is at most 1000, so the product cannot overflow below this bound; above it the
    // bucket is simply filled. Example: 8000000 bytes per second over 20 ms adds 160000.
    const qint64 added = rate > std::numeric_limits<qint64>::max() / 1000 ? cap : elapsed * rate / 1000;
    sendBudget = qMin(cap, sendBudget + qMin(added, cap));
    sendChunks();
}

// Between ticks the socket drains far faster than 1 MiB per 20 ms: the budget the last tick left
// is spent as soon as the socket has room again, so the queue bound does not cap the rate.
void SyncMediaTransfer::resumeSending()
{
    if (sender.isSending() && channel && !peerHolds && currentRate() > 0)
        sendChunks();
}

void SyncMediaTransfer::sendChunks()
{
    // The "end" needs no budget: it goes as soon as the last chunk is out and hashed.
    for (qint64 sent = 0;
         sender.isSending() && channel && (sendBudget >= kMinSendBudgetBytes || sender.offset() >= sender.size());) {
        // The digest's thread behind (a loaded machine) makes the sending wait for the next tick
        // or write, not the GUI thread for the digest.
        if (channel->bytesToWrite() >= kMaxQueuedSocketBytes || sent >= kMaxBytesPerCall || !sender.digestHasRoom())
            return;
        // digestHex would block the GUI thread until the hashing is finished, so "end" waits for a
        // later call.
        if (sender.offset() >= sender.size() && !sender.digestIsDone())
            return;
        // Taken before the read, which moves the sender's offset on.
        const qint64 offset = sender.offset();
        const QByteArray bytes = sender.read(qMin(sendBudget, kMaxChunkBytes));
        // Also empty when the file shrank or a read failed: "end" then covers fewer bytes than
        // "meta" announced, which the receiver's length check catches.
        if (bytes.isEmpty()) {
            send(QJsonObject{{QStringLiteral("type"), QStringLiteral("end")},
                             {QStringLiteral("path"), sender.syncPath()},
                             {QStringLiteral("sha256"), sender.digestHex()}});
            sender.drop();
            return;
        }
        // The offset travels as a double, which is exact for whole numbers up to 2^53, the limit
        // in kMaxSyncMediaFileBytes.
        send(QJsonObject{{QStringLiteral("type"), QStringLiteral("chunk")},
                         {QStringLiteral("path"), sender.syncPath()},
                         {QStringLiteral("offset"), double(offset)}},
             bytes);
        sendBudget -= bytes.size();
        sent += bytes.size();
    }
}

// The receiver judges messages about the incoming file and handleResult acts on its verdict;
// "get", "hold" and "cancel" concern the outgoing side. Unknown types are ignored, and a "hold"
// without a boolean counts as false.
void SyncMediaTransfer::onMessage(const QJsonObject& message, const QByteArray& payload)
{
    const QString type = typeOf(message);
    if (type == QLatin1String("get"))
        serveGet(pathOf(message));
    else if (type == QLatin1String("meta"))
        handleResult(receiver.onMeta(message, transferLimits.freeSpaceReserveBytes));
    else if (type == QLatin1String("chunk"))
        handleResult(receiver.onChunk(message, payload));
    else if (type == QLatin1String("end"))
        handleResult(receiver.onEnd(message, hooks.isFileOnAir));
    else if (type == QLatin1String("hold"))
        peerHolds = message.value(QLatin1String("hold")).toBool(false);
    else if (type == QLatin1String("refused"))
        handleResult(receiver.onRefused(message));
    else if (type == QLatin1String("cancel"))
        onCancel(message);
}

void SyncMediaTransfer::serveGet(const QString& syncPath)
{
    if (sender.isSending())
        return refuse(syncPath, QStringLiteral("busy"));
    if (currentRate() <= 0)
        return refuse(syncPath, QStringLiteral("the sending PC is ON AIR"));
    const QString root = hooks.syncRoot ? hooks.syncRoot() : QString();
    const QString localPath = resolveSyncPath(syncPath, ownRole, root);
    // Both sides are compared by syncPathKey, so the resolved path has to name a file on the
    // operator's list. Without the hook the set stays empty and every request is refused.
    QSet<QString> servableKeys;
    if (hooks.servableFiles) {
        const QStringList files = hooks.servableFiles();
        for (const QString& file : files)
            servableKeys.insert(syncPathKey(file));
    }
    if (localPath.isEmpty() || !servableKeys.contains(syncPathKey(localPath)))
        return refuse(syncPath, QStringLiteral("not part of the project"));
    if (!sender.open(syncPath, localPath))
        return refuse(syncPath, QStringLiteral("cannot open the file"));
    send(QJsonObject{{QStringLiteral("type"), QStringLiteral("meta")},
                     {QStringLiteral("path"), syncPath},
                     {QStringLiteral("size"), double(sender.size())},
                     {QStringLiteral("offset"), 0}});
    // Budget left from the previous file is not carried over. An empty file needs none: its offset
    // already equals its size, so the next permitted tick sends "end".
    sendBudget = 0;
    lastTickMs = syncClockMs();
}

void SyncMediaTransfer::refuse(const QString& syncPath, const QString& reason)
{
    send(QJsonObject{{QStringLiteral("type"), QStringLiteral("refused")},
                     {QStringLiteral("path"), syncPath},
                     {QStringLiteral("reason"), reason}});
}

// The receiver gave the file up: the rest of it would only keep the sender busy.
void SyncMediaTransfer::onCancel(const QJsonObject& message)
{
    // The path is compared so that a late cancel for an earlier file does not stop the present
    // one.
    if (sender.isSending() && pathOf(message) == sender.syncPath())
        sender.drop();
}

void SyncMediaTransfer::handleResult(const SyncMediaReceiver::Result& result)
{
    switch (result.kind) {
    case SyncMediaReceiver::Result::Kind::Ignored:
        return;
    case SyncMediaReceiver::Result::Kind::Progress:
        emit progressChanged();
        return;
    case SyncMediaReceiver::Result::Kind::Failed:
        fail(result.detail, result.recovery);
        return;
    case SyncMediaReceiver::Result::Kind::Ready:
        finishReceived();
        return;
    }
}

void SyncMediaTransfer::fail(const QString& detail, SyncMediaReceiver::Recovery recovery)
{
    using Recovery = SyncMediaReceiver::Recovery;
    // Path and size are copied first, because drop() forgets them and the messages and the waiting
    // entry below still need them.
    const QString localPath = receiver.hasIncoming() ? receiver.localPath() : QString();
    const QString syncPath = receiver.syncPath();
    const qint64 size = receiver.size();
    receiver.drop();
    if (!syncPath.isEmpty())
        send(QJsonObject{{QStringLiteral("type"), QStringLiteral("cancel")}, {QStringLiteral("path"), syncPath}});
    // Quoted: the detail may be the peer's text.
    qWarning() << "SYNC media transfer failed:" << localPath << detail;
    emit transferError(localPath, detail);
    emit progressChanged();
    // The older copy is still on disk, and without this mark the retry's scan would take it for
    // the finished file.
    if (recovery == Recovery::ReplaceLater && !syncPath.isEmpty())
        replaceLater.insert(syncPath);
    if (recovery == Recovery::Rescan || recovery == Recovery::ReplaceLater) {
        retryTimer->start();
    } else if (!syncPath.isEmpty()) {
        // The size is kept for hasRoom in releaseWaiting.
        waiting.insert(syncPath, Waiting{localPath, recovery, size});
        lastWaitCheckMs = syncClockMs();
    }
    // One failed file does not hold up the rest of the queue.
    requestFile();
}

void SyncMediaTransfer::finishReceived()
{
    const QString localPath = receiver.localPath();
    qInfo() << "SYNC media received" << localPath << receiver.size() << "bytes";
    // Otherwise the next scan would fetch the file again although its new copy is in place.
    replaceLater.remove(receiver.syncPath());
    // Dropped before the signals, so their slots see no incoming file, and requestFile below would
    // return at once if there still were one.
    receiver.drop();
    emit fileReady(localPath);
    emit progressChanged();
    requestFile();
}

} // namespace plovis::sync
