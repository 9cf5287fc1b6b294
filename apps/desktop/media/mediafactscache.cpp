/*
 * Remembers media facts per file path and returns them only while the file's size and modification
 * time still match. Changes are gathered in memory, and a single-shot timer or the destructor
 * writes them out as one JSON document, ordered by last use; load() reads it back in that order,
 * so the order of use survives a restart. Three places share one set of limits: storable() refuses
 * what readEntry() would reject, and entryJson() leaves out what readEntry() treats as optional,
 * so they must change together. With an empty path the cache works in memory only.
 */
#include "media/mediafactscache.h"

#include "platform/files/filereplacement.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>
#include <vector>

namespace {

// load() accepts only this exact format and version, so changing either discards what earlier runs
// saved.
constexpr auto kFormat = "orvane-media-facts";
constexpr int kVersion = 1;
// Integers above this are not exact in a JSON number.
constexpr qint64 kMaxExactInteger = 9007199254740991LL;

// A whole number within [minimum, maximum], range-checked before it is converted.
bool readInteger(const QJsonObject& object, QLatin1StringView key, qint64 minimum, qint64 maximum, qint64& out)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // The range test comes first because converting an out-of-range double to an integer is
    // undefined. The round trip then rejects fractions: 3.5 becomes 3, which differs.
    if (!(number >= double(minimum) && number <= double(maximum)) || number != double(qint64(number)))
        return false;
    out = qint64(number);
    return true;
}

// A missing key reads as an empty text, because entryJson() omits empty ones; a null, a number or
// an overlong text makes the whole entry invalid.
bool readText(const QJsonObject& object, QLatin1StringView key, QString& out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) {
        out.clear();
        return true;
    }
    if (!value.isString() || value.toString().size() > MediaFactsCache::maxTextLength)
        return false;
    out = value.toString();
    return true;
}

// One entry of the file; empty when anything in it is out of range.
std::optional<std::pair<QString, MediaFacts>> readEntry(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue pathValue = object.value(QLatin1StringView("path"));
    if (!pathValue.isString())
        return std::nullopt;
    const QString path = pathValue.toString();
    if (path.isEmpty() || path.size() > MediaFactsCache::maxTextLength)
        return std::nullopt;
    MediaFacts facts;
    qint64 mediaType = 0, width = -1, height = -1, channels = -1;
    if (!readInteger(object, QLatin1StringView("size"), 0, kMaxExactInteger, facts.fileSize)
        || !readInteger(object, QLatin1StringView("modifiedMs"), -kMaxExactInteger, kMaxExactInteger,
                        facts.fileModifiedMs)
        || !readInteger(object, QLatin1StringView("mediaType"), 1, 3, mediaType)
        || !readInteger(object, QLatin1StringView("audioChannels"), -1, 64, channels)
        || !readText(object, QLatin1StringView("codec"), facts.codecText)
        || !readText(object, QLatin1StringView("frameRate"), facts.frameRateText))
        return std::nullopt;
    facts.mediaType = qint32(mediaType);
    facts.audioChannels = qint32(channels);
    // Both or neither: with only one of the two keys present, the read of the other fails and the
    // entry is dropped.
    if (object.contains(QLatin1StringView("width")) || object.contains(QLatin1StringView("height"))) {
        if (!readInteger(object, QLatin1StringView("width"), 1, 1 << 20, width)
            || !readInteger(object, QLatin1StringView("height"), 1, 1 << 20, height))
            return std::nullopt;
        facts.videoSize = QSize(int(width), int(height));
    }
    // Without the key the duration stays unset, which is distinct from zero; a stored 0 is
    // refused.
    if (object.contains(QLatin1StringView("durationMs"))) {
        qint64 duration = 0;
        if (!readInteger(object, QLatin1StringView("durationMs"), 1, kMaxExactInteger, duration))
            return std::nullopt;
        facts.durationMs = duration;
    }
    return std::pair{path, facts};
}

QJsonObject entryJson(const QString& path, const MediaFacts& facts)
{
    // The casts to double are exact because storable() keeps both numbers within kMaxExactInteger.
    QJsonObject object{
        {QStringLiteral("path"), path},
        {QStringLiteral("size"), double(facts.fileSize)},
        {QStringLiteral("modifiedMs"), double(facts.fileModifiedMs)},
        {QStringLiteral("mediaType"), facts.mediaType},
        {QStringLiteral("audioChannels"), facts.audioChannels},
    };
    if (!facts.codecText.isEmpty())
        object.insert(QStringLiteral("codec"), facts.codecText);
    if (!facts.frameRateText.isEmpty())
        object.insert(QStringLiteral("frameRate"), facts.frameRateText);
    // A size such as 1920x0 is valid to QSize but empty; it is left out because readEntry()
    // requires at least 1 for each side.
    if (facts.videoSize.isValid() && !facts.videoSize.isEmpty()) {
        object.insert(QStringLiteral("width"), facts.videoSize.width());
        object.insert(QStringLiteral("height"), facts.videoSize.height());
    }
    if (facts.durationMs)
        object.insert(QStringLiteral("durationMs"), double(*facts.durationMs));
    return object;
}

// What the file would not take back: texts over the limit, numbers outside the ranges.
bool storable(const QString& path, const MediaFacts& facts)
{
    // Invalid or empty sizes pass, since entryJson() does not write them; only real sizes must
    // respect the limit of 1 << 20.
    const QSize size = facts.videoSize;
    return !path.isEmpty() && path.size() <= MediaFactsCache::maxTextLength && facts.fileSize >= 0
        && facts.fileSize <= kMaxExactInteger && facts.fileModifiedMs >= -kMaxExactInteger
        && facts.fileModifiedMs <= kMaxExactInteger && facts.mediaType >= 1 && facts.mediaType <= 3
        && facts.audioChannels >= -1 && facts.audioChannels <= 64
        && facts.codecText.size() <= MediaFactsCache::maxTextLength
        && facts.frameRateText.size() <= MediaFactsCache::maxTextLength
        && (!facts.durationMs || (*facts.durationMs >= 1 && *facts.durationMs <= kMaxExactInteger))
        && (!size.isValid() || size.isEmpty()
            || (size.width() <= (1 << 20) && size.height() <= (1 << 20)));
}

// The application object owns the cache and may delete it first; QPointer then turns null instead
// of dangling.
QPointer<MediaFactsCache>& sharedCache()
{
    static QPointer<MediaFactsCache> cache;
    return cache;
}

} // namespace

std::optional<MediaFacts> mediaFactsOf(const MediaThumbnailResult& result)
{
    if (!result.ok || result.fileSize < 0)
        return std::nullopt;
    // Initialized by position, so the order here must follow the order of the fields in
    // MediaFacts.
    return MediaFacts{result.fileSize, result.fileModifiedMs, result.mediaType, result.durationMs,
                      result.videoSize, result.codecText, result.audioChannels, result.frameRateText};
}

MediaFactsCache::MediaFactsCache(const QString& filePath, QObject* parent)
    : QObject(parent)
    , path(filePath)
{
    saveTimer.setSingleShot(true);
    saveTimer.setInterval(saveDelayMs);
    connect(&saveTimer, &QTimer::timeout, this, &MediaFactsCache::save);
    load();
}

MediaFactsCache::~MediaFactsCache()
{
    // Writes changes whose timer has not fired yet; without it the last few seconds of results
    // would be lost.
    save();
}

// Checks the file on disk at each hit. An entry whose stamp no longer matches is not returned, but
// stays in the table until store() replaces it or it is evicted.
std::optional<MediaFacts> MediaFactsCache::factsFor(const QString& filePath)
{
    const auto found = entries.find(filePath);
    if (found == entries.end())
        return std::nullopt;
    const FileStamp stamp = fileStamp(filePath);
    if (stamp.size < 0 || stamp.size != found->facts.fileSize || stamp.modifiedMs != found->facts.fileModifiedMs)
        return std::nullopt;
    touch(*found);
    return found->facts;
}

void MediaFactsCache::store(const QString& filePath, const MediaFacts& facts)
{
    if (!storable(filePath, facts))
        return;
    Entry& entry = entries[filePath];
    // Touched before any eviction, so that the entry just added counts as the newest and is not
    // among those removed.
    touch(entry);
    // Equal facts need no write, so probing an unchanged file again does not schedule a save.
    if (entry.facts == facts)
        return;
    entry.facts = facts;
    if (entries.size() > maxEntries)
        evictOldest();
    scheduleSave();
}

void MediaFactsCache::evictOldest()
{
    // A tenth at once, so a stream of new files sorts the table seldom.
    std::vector<quint64> uses;
    uses.reserve(size_t(entries.size()));
    for (const Entry& entry : std::as_const(entries))
        uses.push_back(entry.lastUsed);
    // The number of entries to drop. If maxEntries were 1000, then with 1001 entries cut is 1001 -
    // 900 = 101: uses[101] becomes the threshold, the 101 entries used before it go and 900 stay.
    const size_t cut = uses.size() - size_t(maxEntries - maxEntries / 10);
    // Only the value at position cut is needed, so a partial ordering is enough and cheaper than a
    // full sort.
    std::nth_element(uses.begin(), uses.begin() + qsizetype(cut), uses.end());
    const quint64 threshold = uses[cut];
    entries.removeIf([threshold](const auto& entry) { return entry.value().lastUsed < threshold; });
}

void MediaFactsCache::scheduleSave()
{
    changed = true;
    // Not restarted by later changes: a long probing run still saves every few seconds.
    if (!path.isEmpty() && !saveTimer.isActive())
        saveTimer.start();
}

bool MediaFactsCache::save()
{
    saveTimer.stop();
    if (path.isEmpty() || !changed)
        return true;
    // Cleared before the write, so after a failure only a later change makes save() write again.
    changed = false;
    // Holds iterators rather than copies of the entries; they stay valid because the table is not
    // modified until the array is built.
    std::vector<std::pair<quint64, QHash<QString, Entry>::const_iterator>> order;
    order.reserve(size_t(entries.size()));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        order.emplace_back(it->lastUsed, it);
    // Oldest first, which load() relies on; only the use counts are compared, as hash iterators
    // have no order.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QJsonArray files;
    for (const auto& [use, it] : order)
        files.append(entryJson(it.key(), it->facts));
    const QJsonObject root{{QStringLiteral("format"), QLatin1StringView(kFormat)},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("files"), files}};
    // The result is not checked: if the directory cannot be made, opening the file fails and is
    // reported below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file, so a failed open or write leaves the previous facts
    // file in place. The commit runs only when both have succeeded.
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) < 0
        || !plovis::platform::commitSaveFile(file, &reason)) {
        // reason is filled by the commit step at most; when opening or writing failed it is empty
        // and the file's own error is shown.
        qWarning().noquote() << QStringLiteral("Could not write the media facts file %1: %2")
                                    .arg(QDir::toNativeSeparators(path), reason.isEmpty() ? file.errorString() : reason);
        return false;
    }
    return true;
}

void MediaFactsCache::load()
{
    if (path.isEmpty())
        return;
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists())
        return;
    const auto unusable = [this](const QString& reason) {
        entries.clear();
        qWarning().noquote() << QStringLiteral("Media facts file %1 not used: %2")
                                    .arg(QDir::toNativeSeparators(path), reason);
    };
    // A FIFO or device would block the read or never end.
    if (!info.isFile())
        return unusable(QStringLiteral("not a regular file"));
    if (info.size() > maxFileBytes)
        return unusable(QStringLiteral("larger than %1 bytes").arg(maxFileBytes));
    if (!file.open(QIODevice::ReadOnly))
        return unusable(file.errorString());
    // Reads one byte more than allowed, which reveals a file that has grown since its size was
    // checked.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes)
        return unusable(QStringLiteral("larger than %1 bytes").arg(maxFileBytes));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return unusable(error.errorString());
    // A document whose top level is an array gives an empty object here and fails the format
    // check.
    const QJsonObject root = document.object();
    if (root.value(QLatin1StringView("format")).toString() != QLatin1StringView(kFormat)
        || root.value(QLatin1StringView("version")) != QJsonValue(kVersion)
        || !root.value(QLatin1StringView("files")).isArray())
        return unusable(QStringLiteral("not a media facts file of this version"));
    const QJsonArray files = root.value(QLatin1StringView("files")).toArray();
    // The file lists the least recently used first: the newest are kept when it holds too many.
    for (qsizetype at = std::max<qsizetype>(0, files.size() - maxEntries); at < files.size(); ++at) {
        // An unreadable entry is skipped alone and the rest still load. If a path occurs twice,
        // the later, more recently used entry wins.
        if (const auto entry = readEntry(files.at(at))) {
            Entry& kept = entries[entry->first];
            kept.facts = entry->second;
            touch(kept);
        }
    }
}

// Without an earlier openShared() this makes a cache with no path, which lasts only as long as the
// process.
MediaFactsCache* MediaFactsCache::shared()
{
    QPointer<MediaFactsCache>& cache = sharedCache();
    if (!cache)
        cache = new MediaFactsCache(QString(), QCoreApplication::instance());
    return cache;
}

// Replaces the shared cache, so a pointer obtained from shared() earlier must not be used after a
// call with a different path.
void MediaFactsCache::openShared(const QString& filePath)
{
    QPointer<MediaFactsCache>& cache = sharedCache();
    if (cache && cache->path == filePath)
        return;
    // Deleted before the new cache is made, so its destructor saves to the old path first. Facts
    // held by a cache without a path are dropped, not carried over.
    delete cache.data();
    cache = new MediaFactsCache(filePath, QCoreApplication::instance());
}
