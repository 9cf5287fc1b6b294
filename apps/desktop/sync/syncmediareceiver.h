#pragma once

// The incoming file of the media transfer: the one file this machine is fetching from the other,
// from the request to the verified file in place. The bytes go to "<sync folder>/.incoming/
// <32 hex digits>.part" with a running SHA-256; only a part file whose length and digest match
// the sender's "end" is moved over the final name, so that name never holds a partial or
// unverified copy. Every folder it creates and every file it writes lies inside the canonical
// sync folder: a subfolder that is a link leading out is refused. Free space and the final
// rename go through platform::VolumeCalls.
//
// A state machine without signals or timers: SyncMediaTransfer owns it, feeds it the peer's
// messages and acts on the results. GUI thread (the owner's).

#include "platform/files/filereplacement.h"
#include "sync/syncbackgrounddigest.h"

#include <QFile>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace plovis::sync {

// "<folder>/.incoming/" and the first 32 hex digits of the SHA-256 of the sync path's UTF-8
// bytes, ".part", cleaned: one sync path, one part file.
QString syncPartPath(const QString& syncRoot, const QString& syncPath);

// Sizes above this are no file sizes a JSON number carries exactly.
inline constexpr qint64 kMaxSyncMediaFileBytes = qint64(1) << 53;

class SyncMediaReceiver
{
public:
    // What a failed file waits for before it is asked for again.
    enum class Recovery {
        Rescan,         // the retry delay
        ReplaceLater,   // the retry delay, and the file's ON AIR end: the newer copy replaces the older
        FolderChange,   // its folders can be made inside the sync folder
        SpaceChange,    // the volume holds it and the reserve
        ProjectChange,  // it leaves the project, or the settings change
        CaseChange,     // no other file of the project has its name apart from letter case
    };

    struct Result
    {
        enum class Kind { Ignored, Progress, Failed, Ready };
        Kind kind = Kind::Ignored;
        QString detail;                       // Failed: the text of the failure
        Recovery recovery = Recovery::Rescan; // Failed

        static Result ignored() { return {}; }
        static Result progress() { return {Kind::Progress, {}, Recovery::Rescan}; }
        static Result failed(const QString& detail, Recovery recovery) { return {Kind::Failed, detail, recovery}; }
        static Result ready() { return {Kind::Ready, {}, Recovery::Rescan}; }
    };

    // Makes the folder below the sync folder (and the sync folder itself when missing), one
    // folder at a time from the sync folder down, each checked before the next is made inside
    // it: a link among them that leads out is found before anything is created behind it.
    // Empty when the folder is ready; otherwise the failure's detail (outside says which).
    static QString prepareFolder(const QString& syncRoot, const QString& folder, bool* outside = nullptr);

    explicit SyncMediaReceiver(platform::VolumeCalls volume = platform::systemVolumeCalls());
    ~SyncMediaReceiver();
    SyncMediaReceiver(const SyncMediaReceiver&) = delete;
    SyncMediaReceiver& operator=(const SyncMediaReceiver&) = delete;

    bool hasIncoming() const { return incoming; }
    const QString& syncPath() const { return incomingSyncPath; }
    const QString& localPath() const { return incomingLocalPath; }
    const QString& partPath() const { return incomingPartPath; }
    // -1 until "meta".
    qint64 size() const { return incomingSize; }
    qint64 received() const { return incomingReceived; }
    // 0 to 100, -1 without an incoming file or before its size is known; 64-bit arithmetic.
    int percent() const;

    // Makes the file incoming (size -1, nothing received, no file open) and deletes any file at
    // its part path. The local path comes from resolveSyncPath and lies inside the folder.
    void begin(const QString& syncPath, const QString& localPath, const QString& syncRoot);
    // Closes and forgets the incoming file; its part file stays on disk.
    void drop();

    // The peer's messages for the incoming file; messages for another path are ignored.
    Result onMeta(const QJsonObject& message, qint64 freeSpaceReserveBytes);
    Result onChunk(const QJsonObject& message, const QByteArray& payload);
    // isFileOnAir may be empty.
    Result onEnd(const QJsonObject& message, const std::function<bool(const QString&)>& isFileOnAir);
    Result onRefused(const QJsonObject& message);

    // True when the volume of the folder holds bytes and the reserve beside them, or cannot be
    // asked.
    bool hasRoom(const QString& folder, qint64 bytes, qint64 freeSpaceReserveBytes) const;

private:
    bool isForIncoming(const QJsonObject& message) const;
    bool liesInsideCanonicalRoot(const QString& folder) const;
    // Failed, with the part file removed when it lies inside the sync folder.
    Result failedWithoutPart(const QString& detail, Recovery recovery);

    platform::VolumeCalls volume;
    bool incoming = false;
    QString incomingSyncPath;
    QString incomingLocalPath;
    QString incomingPartPath;
    QString root;  // normalised sync folder
    qint64 incomingSize = -1;
    qint64 incomingReceived = 0;
    QFile file;
    SyncBackgroundDigest digest;  // hashed on its own thread
};

} // namespace plovis::sync
