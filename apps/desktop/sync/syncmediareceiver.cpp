/*
 * Receives one media file at a time into a part file below the sync root and moves it to its
 * destination once size and checksum agree. A transfer is set up by begin(), opened by the "meta"
 * header, filled by the chunks in strict order and finished by the "end" message; messages for
 * another path are ignored. The open file, the byte count and the running digest are shared state
 * that must advance together. A failure carries a Recovery value for the caller and leaves the
 * transfer set up until begin() or drop() is called.
 */
#include "sync/syncmediareceiver.h"

#include "sync/syncfolder.h"
#include "sync/syncnumbers.h"
#include "sync/syncpath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plovis::sync {
namespace {

QString badHeader()
{
    return QStringLiteral("bad transfer header");
}

QString outsideFolder()
{
    return QStringLiteral("the destination lies outside the sync folder");
}

// The path up to its last slash, without it: "/s/a/clip.mov" gives "/s/a".
QString folderOf(const QString& path)
{
    return path.left(path.lastIndexOf(u'/'));
}

// "offset" of a "meta" or "chunk": missing counts as 0, anything but an exact integer as none.
std::optional<qint64> offsetOf(const QJsonObject& message)
{
    const QJsonValue value = message.value(QLatin1String("offset"));
    if (value.isUndefined())
        return 0;
    return syncIntegerFromJson<qint64>(value);
}

} // namespace

// Hashing the sync path gives a flat name of fixed length, whatever subfolders or characters the
// path holds: 32 hex digits plus ".part". The same sync path leads to the same part file again,
// which is how begin() finds a leftover.
QString syncPartPath(const QString& syncRoot, const QString& syncPath)
{
    const QByteArray hash = QCryptographicHash::hash(syncPath.toUtf8(), QCryptographicHash::Sha256).toHex();
    return cleanSyncPath(normalizedSyncRoot(syncRoot) + QStringLiteral("/.incoming/")
                         + QString::fromLatin1(hash.left(32)) + QStringLiteral(".part"));
}

SyncMediaReceiver::SyncMediaReceiver(platform::VolumeCalls volumeIn)
    : volume(std::move(volumeIn))
{
}

SyncMediaReceiver::~SyncMediaReceiver() = default;

// -1 while there is no transfer or no valid size yet. The division rounds down, so 199 of 200
// bytes show as 99 and 100 appears only when all bytes are in. An empty file counts as 100, which
// also avoids dividing by zero.
int SyncMediaReceiver::percent() const
{
    if (!incoming || incomingSize < 0)
        return -1;
    if (incomingSize == 0)
        return 100;
    // received <= size <= 2^53, so the product stays far inside 64 bits.
    return int(std::clamp(incomingReceived * 100 / incomingSize, qint64(0), qint64(100)));
}

void SyncMediaReceiver::begin(const QString& syncPathIn, const QString& localPathIn, const QString& syncRoot)
{
    drop();
    incoming = true;
    incomingSyncPath = syncPathIn;
    incomingLocalPath = localPathIn;
    // Must be set before the check below, which resolves against this member.
    root = normalizedSyncRoot(syncRoot);
    incomingPartPath = syncPartPath(syncRoot, syncPathIn);
    if (liesInsideCanonicalRoot(folderOf(incomingPartPath)))
        QFile::remove(incomingPartPath);
}

// Leaves the part file on disk; only the state in memory is reset. A size of -1 means that no
// header has been taken.
void SyncMediaReceiver::drop()
{
    file.close();
    incoming = false;
    incomingSyncPath.clear();
    incomingLocalPath.clear();
    incomingPartPath.clear();
    incomingSize = -1;
    incomingReceived = 0;
    digest.reset();
}

// The flag is needed as well as the path: after drop() the stored path is empty and would equal
// that of a message without "path".
bool SyncMediaReceiver::isForIncoming(const QJsonObject& message) const
{
    return incoming && message.value(QLatin1String("path")).toString() == incomingSyncPath;
}

// Compares the paths with links resolved. A folder that does not exist resolves to an empty path
// and so counts as not inside. The added slash keeps "/sync2" from passing as part of "/sync".
bool SyncMediaReceiver::liesInsideCanonicalRoot(const QString& folder) const
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return !canonicalRoot.isEmpty() && canonical.startsWith(canonicalRoot + u'/');
}

// Creates the folder below the root and returns an empty string, or the problem as text. *outside
// becomes true only when the path leads out of the root, not when a folder could not be made.
QString SyncMediaReceiver::prepareFolder(const QString& syncRoot, const QString& folder, bool* outside)
{
    const QString normalizedRoot = normalizedSyncRoot(syncRoot);
    if (outside)
        *outside = false;
    const auto leadsOut = [outside] {
        if (outside)
            *outside = true;
        return outsideFolder();
    };
    if (normalizedRoot.isEmpty() || !folder.startsWith(normalizedRoot + u'/'))
        return leadsOut();
    QString reason;
    if (!makeSyncFolder(normalizedRoot, &reason))
        return folderNotCreatedText(normalizedRoot, reason);
    const QString canonicalRoot = QFileInfo(normalizedRoot).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return folderNotCreatedText(normalizedRoot, QStringLiteral("it cannot be resolved"));
    // Goes down one segment at a time and resolves each before the next is made, so that a link
    // pointing elsewhere is noticed before anything is created beneath its target.
    QString current = canonicalRoot;
    const QStringList segments = folder.mid(normalizedRoot.size() + 1).split(u'/', Qt::SkipEmptyParts);
    for (const QString& segment : segments) {
        if (!makeSyncSubfolder(current, segment, &reason))
            return folderNotCreatedText(folder, reason);
        const QString canonical = QFileInfo(current + u'/' + segment).canonicalFilePath();
        if (canonical.isEmpty() || !canonical.startsWith(canonicalRoot + u'/'))
            return leadsOut();
        current = canonical;
    }
    return {};
}

// Free space that cannot be determined counts as enough. With 1000 bytes available and a reserve
// of 300, a file of 700 fits and one of 701 does not.
bool SyncMediaReceiver::hasRoom(const QString& folder, qint64 bytes, qint64 freeSpaceReserveBytes) const
{
    const std::optional<qint64> available = volume.availableBytes ? volume.availableBytes(folder) : std::nullopt;
    // The size is compared first, so the reserve is added to nothing that could overflow.
    return !available || (bytes <= *available && *available - bytes >= freeSpaceReserveBytes);
}

// For failures after which the received bytes are of no use. The file is closed first, since
// Windows may refuse to remove an open one, and removed only if its folder still resolves to a
// place inside the root.
SyncMediaReceiver::Result SyncMediaReceiver::failedWithoutPart(const QString& detail, Recovery recovery)
{
    file.close();
    if (liesInsideCanonicalRoot(folderOf(incomingPartPath)))
        QFile::remove(incomingPartPath);
    return Result::failed(detail, recovery);
}

SyncMediaReceiver::Result SyncMediaReceiver::onMeta(const QJsonObject& message, qint64 freeSpaceReserveBytes)
{
    if (!isForIncoming(message))
        return Result::ignored();
    // A second header would restart the part file under a digest that already holds bytes.
    if (file.isOpen())
        return Result::failed(badHeader(), Recovery::Rescan);
    incomingSize = syncIntegerFromJson<qint64>(message.value(QLatin1String("size"))).value_or(-1);
    // An unreadable offset is an empty optional, which never equals the received count, so the
    // test below refuses it too and *offset may be read afterwards.
    const std::optional<qint64> offset = offsetOf(message);
    // Past 2^53 a JSON number is no exact size, and the space sum below could overflow.
    if (incomingSize < 0 || incomingSize > kMaxSyncMediaFileBytes || offset != incomingReceived)
        return Result::failed(badHeader(), Recovery::Rescan);

    // Checked before any byte arrives: a folder that cannot be made would otherwise be found
    // only once the whole file lay in the part file.
    const QString partFolder = folderOf(incomingPartPath);
    for (const QString& folder : {partFolder, folderOf(incomingLocalPath)}) {
        if (const QString problem = prepareFolder(root, folder); !problem.isEmpty())
            return failedWithoutPart(problem, Recovery::FolderChange);
    }

    // Asked only after the folders were made, so that the query names a folder that exists.
    if (!hasRoom(partFolder, incomingSize - *offset, freeSpaceReserveBytes))
        return Result::failed(QStringLiteral("not enough free disk space in the sync folder"), Recovery::SpaceChange);

    // Whatever stands at the part path (an old part file, a link) goes; the new one is created.
    QFile::remove(incomingPartPath);
    QString reason;
    if (!platform::createNewFile(file, incomingPartPath, &reason))
        return Result::failed(reason, Recovery::ProjectChange);
    return Result::progress();
}

// Takes only the chunk that continues exactly where the last one ended. With 6 of 10 bytes
// received, offset 6 with 4 bytes is accepted; offset 5, or 5 bytes at offset 6, is refused.
SyncMediaReceiver::Result SyncMediaReceiver::onChunk(const QJsonObject& message, const QByteArray& payload)
{
    if (!isForIncoming(message) || !file.isOpen())
        return Result::ignored();
    const std::optional<qint64> offset = offsetOf(message);
    if (offset != incomingReceived || qint64(payload.size()) > incomingSize - incomingReceived)
        return Result::failed(QStringLiteral("out-of-order data"), Recovery::Rescan);
    // Cleared so that a value found after a failed write does not stem from an earlier call.
    errno = 0;
    if (file.write(payload) != payload.size()) {
        // A write the disk cut short part way leaves Qt no error text; the failed call's errno
        // names the cause.
        const int error = errno;
        const QString reason = file.error() == QFileDevice::NoError && error != 0
            ? QString::fromLocal8Bit(std::strerror(error))
            : file.errorString();
        return failedWithoutPart(reason, Recovery::ProjectChange);
    }
    // Digest and count advance only after a complete write, so both describe what the file was
    // given.
    digest.add(payload);
    incomingReceived += payload.size();
    return Result::progress();
}

SyncMediaReceiver::Result SyncMediaReceiver::onEnd(const QJsonObject& message,
                                                   const std::function<bool(const QString&)>& isFileOnAir)
{
    if (!isForIncoming(message))
        return Result::ignored();
    const QByteArray expected = QByteArray::fromHex(message.value(QLatin1String("sha256")).toString().toLatin1());
    // A flush failure is kept until after the checksum test, so a mismatch is reported first, with
    // its own recovery.
    QString flushError;
    bool flushed = true;
    if (file.isOpen()) {
        flushed = platform::flushFileToDisk(file, &flushError);
        file.close();
    }
    // An "end" without a header fails here as well, since 0 received bytes differ from the size of
    // -1.
    if (incomingReceived != incomingSize || digest.result() != expected)
        return failedWithoutPart(QStringLiteral("checksum mismatch; the file is fetched again"), Recovery::Rescan);
    if (!flushed)
        return failedWithoutPart(flushError, Recovery::ProjectChange);
    // The part file is kept here, closed and already verified, because only the replacement has to
    // wait.
    if (isFileOnAir && isFileOnAir(incomingLocalPath))
        return Result::failed(QStringLiteral("the file is on air; it is replaced later"), Recovery::ReplaceLater);
    // The folders were checked at "meta"; one of them may have been removed or replaced by a
    // link since.
    if (!liesInsideCanonicalRoot(folderOf(incomingPartPath)))
        return Result::failed(outsideFolder(), Recovery::FolderChange);
    if (const QString problem = prepareFolder(root, folderOf(incomingLocalPath)); !problem.isEmpty())
        return failedWithoutPart(problem, Recovery::FolderChange);
    QString reason;
    if (!platform::replaceFileDurably(incomingPartPath, incomingLocalPath, volume, &reason))
        return Result::failed(QStringLiteral("could not move the file into the sync folder"), Recovery::Rescan);
    return Result::ready();
}

// The peer's reason is passed on as the failure text; it is empty if the message has none.
SyncMediaReceiver::Result SyncMediaReceiver::onRefused(const QJsonObject& message)
{
    if (!isForIncoming(message))
        return Result::ignored();
    return Result::failed(message.value(QLatin1String("reason")).toString(), Recovery::Rescan);
}

} // namespace plovis::sync
