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
    // syncRoot and projectFiles must be set; the two ON AIR hooks may be empty.
    struct Hooks
    {
        std::function<QString()> syncRoot;                    // the sync folder
        std::function<QStringList()> projectFiles;            // file clips of this machine's project
        std::function<bool()> isOnAir;                        // a clip is ON AIR here
        std::function<bool(const QString& localPath)> isFileOnAir;  // it is this file
    };

    static constexpr int kPumpIntervalMs = 20;
    static constexpr int kRetryDelayMs = 5000;
    static constexpr qint64 kMaxChunkBytes = 262144;
    static constexpr qint64 kMinSendBudgetBytes = 65536;
    static constexpr qint64 kMaxQueuedSocketBytes = 1048576;

    // Follows the link's media channel from now on; the timers do not run until a channel is
    // established. The link must outlive the transfer.
    SyncMediaTransfer(SyncLink& link, Hooks hooks, QObject* parent = nullptr,
                      platform::VolumeCalls volume = platform::systemVolumeCalls());
    ~SyncMediaTransfer() override;

    SyncRole role() const { return ownRole; }
    void setRole(SyncRole role) { ownRole = role; }
    const SyncTransferLimits& limits() const { return transferLimits; }
    void setLimits(const SyncTransferLimits& limits) { transferLimits = limits; }

    // Queues the project's missing files of the other machine and requests the first.
    void scanMissing();
    // Ends all work: timers stopped, queue emptied, both files dropped (a part file stays). The
    // channel stays attached; the pump runs again after the next attachment.
    void stop();

    // For status texts and the heartbeat's "xfer" and "xferPct".
    int queuedCount() const { return int(queue.size()); }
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
    void fail(const QString& detail, bool retry);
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
    QStringList queue;
    QSet<QString> queued;
    QPointer<SecureChannel> channel;
    bool peerHolds = false;
    bool holdSent = false;
    qint64 sendBudget = 0;
    qint64 lastTickMs = 0;
    QTimer* pumpTimer = nullptr;
    QTimer* retryTimer = nullptr;
};

} // namespace plovis::sync
