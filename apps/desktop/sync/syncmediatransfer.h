#pragma once

// Copies the other machine's media files into the local sync folder over the link's media
// channel, and serves this machine's files to the other one: at most one incoming and one
// outgoing file at a time. Missing files of the project that lie in the other machine's part of
// the sync folder are queued and fetched one by one; the sender paces its chunks with a token
// bucket at the limits' rate (none, or the ON AIR rate, while a clip is ON AIR), the receiver
// writes a ".part" file, verifies it and only then puts it in place (SyncMediaReceiver).
//
// Owned by the sync runtime, which supplies the hooks and sets the role and the limits before
// every (re)start of the link. Everything runs on the GUI thread: the 20 ms pump, the 5 s retry,
// the channel's messages. Reads and writes are synchronous and bounded by one chunk.

#include "platform/files/filereplacement.h"
#include "sync/syncmediareceiver.h"
#include "sync/syncmediasender.h"
#include "sync/syncrole.h"
#include "sync/syncsettings.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

class QTimer;

namespace plovis::sync {

class SecureChannel;
class SyncLink;

class SyncMediaTransfer : public QObject
{
    Q_OBJECT

public:
    // syncRoot, projectFiles and servableFiles must be set; the two ON AIR hooks may be empty.
    struct Hooks
    {
        std::function<QString()> syncRoot;                    // the sync folder
        std::function<QStringList()> projectFiles;            // file clips of this machine's project
        // The project's files that this machine's operator put there. Only these are served: a
        // path that came in a peer's project names whatever the peer chose, anywhere here.
        std::function<QStringList()> servableFiles;
        std::function<bool()> isOnAir;                        // a clip is ON AIR here
        std::function<bool(const QString& localPath)> isFileOnAir;  // it is this file
    };

    static constexpr int kPumpIntervalMs = 20;
    static constexpr int kRetryDelayMs = 5000;
    static constexpr qint64 kMaxChunkBytes = 262144;
    static constexpr qint64 kMinSendBudgetBytes = 65536;
    static constexpr qint64 kMaxQueuedSocketBytes = 1048576;
    // Sent by one pump tick or one resumption at most: each such event stays short on the GUI
    // thread, and the socket's next write resumes the sending.
    static constexpr qint64 kMaxBytesPerCall = 2 * kMaxChunkBytes;

    // Follows the link's media channel from now on; the timers do not run until a channel is
    // established. The link must outlive the transfer.
    SyncMediaTransfer(SyncLink& link, Hooks hooks, QObject* parent = nullptr,
                      platform::VolumeCalls volume = platform::systemVolumeCalls());
    ~SyncMediaTransfer() override;

    SyncRole role() const { return ownRole; }
    void setRole(SyncRole role) { ownRole = role; }
    const SyncTransferLimits& limits() const { return transferLimits; }
    void setLimits(const SyncTransferLimits& limits) { transferLimits = limits; }

    // Queues the project's missing files of the other machine and requests the first. Files no
    // longer in the project leave the queue (and the incoming one is given up); a file whose
    // failure no retry can mend waits for its change (waitingCount) and is not asked for again
    // until then, so its failure is announced once.
    void scanMissing();
    // Ends all work: timers stopped, queue emptied, waiting files released, both files dropped
    // (a part file stays). The channel stays attached; the pump runs again after the next
    // attachment.
    void stop();

    // For status texts and the heartbeat's "xfer" and "xferPct".
    int queuedCount() const { return int(queue.size()); }
    // Files that failed in a way no retry mends, waiting for their folder, free space or project
    // to change.
    int waitingCount() const { return int(waiting.size()); }
    bool hasIncoming() const { return receiver.hasIncoming(); }
    qint64 incomingSize() const { return receiver.size(); }
    qint64 incomingReceived() const { return receiver.received(); }
    // 0 to 100; -1 without an incoming file or before its size is known.
    int incomingPercent() const { return receiver.percent(); }
    bool isSending() const { return sender.isSending(); }
    // Bytes per second allowed now; 0 means no transfer.
    qint64 currentRate() const;

signals:
    void progressChanged();
    void fileReady(const QString& localPath);
    void transferError(const QString& localPath, const QString& detail);

private:
    void attachChannel();
    void requestFile();
    void pump();
    void onMessage(const QJsonObject& message, const QByteArray& payload);
    void serveGet(const QString& syncPath);
    void refuse(const QString& syncPath, const QString& reason);
    void onCancel(const QJsonObject& message);
    void handleResult(const SyncMediaReceiver::Result& result);
    void fail(const QString& detail, SyncMediaReceiver::Recovery recovery);
    // Releases the waiting files whose folder or free space is ready now; true when one was.
    bool releaseWaiting();
    void dropIncomingOutsideProject(const QSet<QString>& projectSyncPaths);
    // The copy's name is taken by its case twin's copy: announced once, it waits for the twin
    // to leave the project.
    void refuseCaseTwin(const QString& syncPath, const QString& localPath);
    void finishReceived();
    void sendChunks();
    void resumeSending();
    void dropFiles();
    bool send(const QJsonObject& message, const QByteArray& payload = {});

    SyncLink& link;
    Hooks hooks;
    SyncRole ownRole = SyncRole::Primary;
    SyncTransferLimits transferLimits;
    SyncMediaReceiver receiver;
    SyncMediaSender sender;
    // A file that failed for a reason no retry mends: what it waits for.
    struct Waiting
    {
        QString localPath;
        SyncMediaReceiver::Recovery recovery = SyncMediaReceiver::Recovery::ProjectChange;
        qint64 size = -1;  // announced size, -1 when unknown
    };

    QStringList queue;
    QSet<QString> queued;
    // Both hold only files of the project; each scan drops the others.
    QHash<QString, Waiting> waiting;
    // Received whole while their older copy was ON AIR: fetched again although a copy exists.
    QSet<QString> replaceLater;
    // The other machine's files whose copies here differ from another one's only in letter case:
    // a sync folder that ignores case holds one of them only, and must not take the second over
    // the first.
    QSet<QString> caseTwins;
    qint64 lastWaitCheckMs = 0;
    QPointer<SecureChannel> channel;
    bool peerHolds = false;
    bool holdSent = false;
    qint64 sendBudget = 0;
    qint64 lastTickMs = 0;
    QTimer* pumpTimer = nullptr;
    QTimer* retryTimer = nullptr;
};

} // namespace plovis::sync
