#include "sync/syncmediareceiver.h"

#include "sync/syncnumbers.h"
#include "sync/syncpath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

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
    root = normalizedSyncRoot(syncRoot);
    incomingPartPath = syncPartPath(syncRoot, syncPathIn);
    if (liesInsideCanonicalRoot(folderOf(incomingPartPath)))
        QFile::remove(incomingPartPath);
}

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

bool SyncMediaReceiver::isForIncoming(const QJsonObject& message) const
{
    return incoming && message.value(QLatin1String("path")).toString() == incomingSyncPath;
}

bool SyncMediaReceiver::liesInsideCanonicalRoot(const QString& folder) const
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return !canonicalRoot.isEmpty() && canonical.startsWith(canonicalRoot + u'/');
}

// One folder at a time from the sync folder down, each checked before the next is made inside
// it: a link among them that leads out is found before anything is created behind it.
SyncMediaReceiver::FolderResult SyncMediaReceiver::makeFolderInside(const QString& folder) const
{
    if (!folder.startsWith(root + u'/'))
        return FolderResult::Outside;
    if (!QFileInfo::exists(root) && !QDir().mkpath(root))
        return FolderResult::NotCreated;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return FolderResult::NotCreated;
    QString current = canonicalRoot;
    const QStringList segments = folder.mid(root.size() + 1).split(u'/', Qt::SkipEmptyParts);
    for (const QString& segment : segments) {
        const QString next = current + u'/' + segment;
        if (!QFileInfo::exists(next) && !QDir(current).mkdir(segment))
            return FolderResult::NotCreated;
        const QFileInfo made(next);
        const QString canonical = made.canonicalFilePath();
        if (canonical.isEmpty() || !made.isDir())
            return FolderResult::NotCreated;
        if (!canonical.startsWith(canonicalRoot + u'/'))
            return FolderResult::Outside;
        current = canonical;
    }
    return FolderResult::Ready;
}

SyncMediaReceiver::Result SyncMediaReceiver::onMeta(const QJsonObject& message, qint64 freeSpaceReserveBytes)
{
    if (!isForIncoming(message))
        return Result::ignored();
    // A second header would restart the part file under a digest that already holds bytes.
    if (file.isOpen())
        return Result::failed(badHeader(), true);
    incomingSize = syncIntegerFromJson<qint64>(message.value(QLatin1String("size"))).value_or(-1);
    const std::optional<qint64> offset = offsetOf(message);
    // Past 2^53 a JSON number is no exact size, and the space sum below could overflow.
    if (incomingSize < 0 || incomingSize > kMaxSyncMediaFileBytes || offset != incomingReceived)
        return Result::failed(badHeader(), true);

    const QString partFolder = folderOf(incomingPartPath);
    for (const QString& folder : {partFolder, folderOf(incomingLocalPath)}) {
        if (makeFolderInside(folder) == FolderResult::Outside)
            return Result::failed(outsideFolder(), false);
    }

    if (const std::optional<qint64> available = volume.availableBytes ? volume.availableBytes(partFolder)
                                                                       : std::nullopt) {
        const qint64 remaining = incomingSize - *offset;
        // The size is compared first, so the reserve is added to nothing that could overflow.
        if (remaining > *available || *available - remaining < freeSpaceReserveBytes)
            return Result::failed(QStringLiteral("not enough free disk space in the sync folder"), false);
    }

    // Whatever stands at the part path (an old part file, a link) goes; the new one is created.
    QFile::remove(incomingPartPath);
    QString reason;
    if (!platform::createNewFile(file, incomingPartPath, &reason))
        return Result::failed(reason, false);
    return Result::progress();
}

SyncMediaReceiver::Result SyncMediaReceiver::onChunk(const QJsonObject& message, const QByteArray& payload)
{
    if (!isForIncoming(message) || !file.isOpen())
        return Result::ignored();
    const std::optional<qint64> offset = offsetOf(message);
    if (offset != incomingReceived || qint64(payload.size()) > incomingSize - incomingReceived)
        return Result::failed(QStringLiteral("out-of-order data"), true);
    if (file.write(payload) != payload.size())
        return Result::failed(file.errorString(), false);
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
    QString flushError;
    bool flushed = true;
    if (file.isOpen()) {
        flushed = platform::flushFileToDisk(file, &flushError);
        file.close();
    }
    if (incomingReceived != incomingSize || digest.result() != expected) {
        if (liesInsideCanonicalRoot(folderOf(incomingPartPath)))
            QFile::remove(incomingPartPath);
        return Result::failed(QStringLiteral("checksum mismatch; the file is fetched again"), true);
    }
    if (!flushed)
        return Result::failed(flushError, false);
    if (isFileOnAir && isFileOnAir(incomingLocalPath))
        return Result::failed(QStringLiteral("the file is on air; it is replaced later"), true);
    // The folders were checked at "meta"; one of them may have been replaced by a link since.
    if (!liesInsideCanonicalRoot(folderOf(incomingLocalPath)) || !liesInsideCanonicalRoot(folderOf(incomingPartPath)))
        return Result::failed(outsideFolder(), false);
    QString reason;
    if (!platform::replaceFileDurably(incomingPartPath, incomingLocalPath, volume, &reason))
        return Result::failed(QStringLiteral("could not move the file into the sync folder"), true);
    return Result::ready();
}

SyncMediaReceiver::Result SyncMediaReceiver::onRefused(const QJsonObject& message)
{
    if (!isForIncoming(message))
        return Result::ignored();
    return Result::failed(message.value(QLatin1String("reason")).toString(), true);
}

} // namespace plovis::sync
