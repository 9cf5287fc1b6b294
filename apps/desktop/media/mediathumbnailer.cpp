#include "media/mediathumbnailer.h"

#include "media/backgroundpriority.h"
#include "media/mediathumbnailjobs.h"

#include <QFileInfo>
#include <QList>
#include <QMetaObject>

#include <algorithm>
#include <chrono>

namespace {

void registerMediaThumbnailMetaTypes()
{
    qRegisterMetaType<MediaThumbnailResult>("MediaThumbnailResult");
}

constexpr int kAudioType = 2;
constexpr int kVideoType = 1;

// The image in the format a raster pixmap keeps (RGB32 when every pixel is opaque, ARGB32
// premultiplied otherwise), so QPixmap::fromImage on the GUI thread takes its pixels as they are
// instead of scanning and converting them there.
QImage pixmapReady(const QImage& image)
{
    if (image.isNull() || image.format() == QImage::Format_RGB32)
        return image;
    QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (converted.isNull())
        return image;
    for (int y = 0; y < converted.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(converted.constScanLine(y));
        for (int x = 0; x < converted.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return converted;
        }
    }
    converted.reinterpretAsFormat(QImage::Format_RGB32);
    return converted;
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(registerMediaThumbnailMetaTypes)

QString thumbnailCacheKey(const QString& filePath, int mediaType, std::optional<qint64> outPointMs,
                          bool preferAlbumArt, std::optional<qint64> positionMs)
{
    const bool audio = mediaType == kAudioType;
    const bool video = mediaType == kVideoType;
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(QString::number(mediaType),
             audio && outPointMs ? QString::number(*outPointMs) : QStringLiteral("-"),
             audio && preferAlbumArt ? QStringLiteral("1") : QStringLiteral("0"),
             video && positionMs ? QString::number(*positionMs) : QStringLiteral("-"), filePath);
}

FileStamp fileStamp(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

MediaThumbnailer::MediaThumbnailer(QObject* parent)
    : MediaThumbnailer(ThumbnailMaker(&makeThumbnail), &monotonicMs, parent)
{
}

MediaThumbnailer::MediaThumbnailer(ThumbnailMaker jobMaker, std::function<qint64()> monotonicClock, QObject* parent)
    : QObject(parent)
    , maker(std::move(jobMaker))
    , clock(std::move(monotonicClock))
{
    registerMediaThumbnailMetaTypes();
    cache.setMaxCost(cacheMaxCostKiB);
    pool.setMaxThreadCount(2);
    pool.setExpiryTimeout(5000);
}

// Jobs report to this object's tables: none may outlive it.
MediaThumbnailer::~MediaThumbnailer()
{
    MediaThumbnailer::shutdown();
    pool.waitForDone();
}

void MediaThumbnailer::request(quint64 itemId, const QString& filePath, int mediaType,
                               std::optional<qint64> outPointMs, bool preferAlbumArt,
                               std::optional<qint64> positionMs)
{
    if (itemId == 0 || stopping.load())
        return;
    const QString key = thumbnailCacheKey(filePath, mediaType, outPointMs, preferAlbumArt, positionMs);
    if (const PendingPtr current = pendingByItem.value(itemId); current && current->cacheKey == key)
        return;
    cancel(itemId);

    if (const std::optional<MediaThumbnailResult> cached = lookupCached(key, filePath)) {
        auto record = std::make_shared<PendingThumbnail>();
        record->cacheKey = key;
        record->filePath = filePath;
        record->requestCount = 1;
        pendingByItem.insert(itemId, record);
        // Never inside request: the caller may still be setting up for the answer.
        QMetaObject::invokeMethod(
            this, [this, itemId, record, result = *cached] { deliverCached(itemId, record, result); },
            Qt::QueuedConnection);
        return;
    }

    const PendingPtr running = pendingByKey.value(key);
    if (running && !running->cancelled.load()) {
        ++running->requestCount;
        pendingByItem.insert(itemId, running);
        return;
    }
    auto record = std::make_shared<PendingThumbnail>();
    record->cacheKey = key;
    record->filePath = filePath;
    record->mediaType = mediaType;
    record->outPointMs = outPointMs;
    record->preferAlbumArt = preferAlbumArt;
    record->positionMs = positionMs;
    record->requestCount = 1;
    pendingByItem.insert(itemId, record);
    pendingByKey.insert(key, record);
    {
        const std::lock_guard lock(waitingMutex);
        waiting.push_back(record);
    }
    pool.start([this] {
        if (const PendingPtr next = takeWaiting())
            runJob(next);
    }, 0);
}

MediaThumbnailer::PendingPtr MediaThumbnailer::takeWaiting()
{
    const std::lock_guard lock(waitingMutex);
    if (waiting.empty())
        return {};
    PendingPtr next = std::move(waiting.front());
    waiting.pop_front();
    return next;
}

void MediaThumbnailer::preferItems(const QList<quint64>& itemIds)
{
    const std::lock_guard lock(waitingMutex);
    // Walked from the last so that the first clip ends up in front.
    for (auto id = itemIds.crbegin(); id != itemIds.crend(); ++id) {
        const PendingPtr record = pendingByItem.value(*id);
        if (!record)
            continue;
        const auto found = std::find(waiting.begin(), waiting.end(), record);
        if (found == waiting.end() || found == waiting.begin())
            continue;
        waiting.erase(found);
        waiting.push_front(record);
    }
}

std::optional<MediaThumbnailResult> MediaThumbnailer::lookupCached(const QString& key, const QString& filePath)
{
    CachedThumbnail* entry = cache.object(key);
    if (!entry)
        return std::nullopt;
    const qint64 now = clock();
    if (now - entry->validatedAtMs >= revalidateAfterMs) {
        const FileStamp stamp = fileStamp(filePath);
        if (stamp.size < 0 || stamp.size != entry->fileSize || stamp.modifiedMs != entry->fileModifiedMs) {
            cache.remove(key);
            return std::nullopt;
        }
        entry->validatedAtMs = now;
    }
    return entry->result;
}

void MediaThumbnailer::deliverCached(quint64 itemId, const PendingPtr& record, const MediaThumbnailResult& result)
{
    if (pendingByItem.value(itemId) != record)
        return;
    pendingByItem.remove(itemId);
    emit thumbnailReady(itemId, result);
}

// Pool thread: reads only the record's request fields and the cancel flag.
void MediaThumbnailer::runJob(const PendingPtr& record)
{
    if (record->cancelled.load())
        return;
    // Below the playout's threads; set per job because a process-wide change may reset it.
    plovis::lowerCurrentThreadPriority();
    const FileStamp stamp = fileStamp(record->filePath);
    record->fileSize = stamp.size;
    record->fileModifiedMs = stamp.modifiedMs;
    MediaThumbnailResult result =
        maker(record->filePath, record->mediaType, record->outPointMs, QSize(thumbnailWidth, thumbnailHeight),
              record->preferAlbumArt, &record->cancelled, record->positionMs);
    if (record->cancelled.load())
        return;
    result.fileSize = stamp.size;
    result.fileModifiedMs = stamp.modifiedMs;
    result.image = pixmapReady(result.image);
    QMetaObject::invokeMethod(
        this, [this, record, result = std::move(result)] { finishJob(record, result); }, Qt::QueuedConnection);
}

void MediaThumbnailer::finishJob(const PendingPtr& record, const MediaThumbnailResult& result)
{
    if (pendingByKey.value(record->cacheKey) == record)
        pendingByKey.remove(record->cacheKey);
    if (record->cancelled.load())
        return;
    if (result.ok && !result.image.isNull() && record->fileSize >= 0) {
        const int cost = std::max<qsizetype>(1, result.image.sizeInBytes() / 1024);
        cache.insert(record->cacheKey,
                     new CachedThumbnail{result, record->fileSize, record->fileModifiedMs, clock()}, cost);
    }
    QList<quint64> waiting;
    for (auto it = pendingByItem.begin(); it != pendingByItem.end();) {
        if (it.value() == record) {
            waiting.append(it.key());
            it = pendingByItem.erase(it);
        } else {
            ++it;
        }
    }
    record->requestCount = 0;
    for (const quint64 itemId : std::as_const(waiting))
        emit thumbnailReady(itemId, result);
}

void MediaThumbnailer::cancel(quint64 itemId)
{
    const PendingPtr record = pendingByItem.take(itemId);
    if (!record)
        return;
    if (--record->requestCount > 0)
        return;
    record->cancelled.store(true);
    if (pendingByKey.value(record->cacheKey) == record)
        pendingByKey.remove(record->cacheKey);
}

void MediaThumbnailer::cancelAll()
{
    for (const PendingPtr& record : std::as_const(pendingByItem))
        record->cancelled.store(true);
    pendingByItem.clear();
    pendingByKey.clear();
}

void MediaThumbnailer::invalidatePath(const QString& filePath)
{
    const QString suffix = QLatin1Char('|') + filePath;
    const QList<QString> keys = cache.keys();
    for (const QString& key : keys) {
        if (key.endsWith(suffix, Qt::CaseSensitive))
            cache.remove(key);
    }
}

void MediaThumbnailer::shutdown()
{
    stopping.store(true);
    MediaThumbnailer::cancelAll();
    cache.clear();
    pool.clear();
    const std::lock_guard lock(waitingMutex);
    waiting.clear();
}

bool MediaThumbnailer::isIdle() const
{
    return pool.waitForDone(0);
}

bool MediaThumbnailer::isPending(quint64 itemId) const
{
    return pendingByItem.contains(itemId);
}
