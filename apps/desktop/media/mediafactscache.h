#pragma once

// The media facts of files made into thumbnails before (media type, duration, picture size,
// codec, channel count, frame rate), by absolute path, each with the size and modification time
// the file had when they were read: a project opened again takes its clips' facts from here
// instead of decoding every file again, and a file changed since is never answered. The project
// document stays as it was (older programs and the sync peer read it unchanged); the facts are
// this machine's knowledge of its own files.
//
// Kept in one file (normally media-facts.json in the user's cache folder), written atomically a
// few seconds after a change and when the cache goes. A missing, damaged or oversized file reads
// as an empty cache with one warning; a damaged entry is skipped. At most maxEntries files, the
// least recently used leave first. GUI thread only.

#include "media/mediathumbnailer.h"

#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <optional>

struct MediaFacts {
    qint64 fileSize = -1;        // bytes, when the facts were read
    qint64 fileModifiedMs = -1;  // ms since the epoch, likewise
    qint32 mediaType = 0;        // PlaylistMediaType value
    std::optional<qint64> durationMs;
    QSize videoSize;             // invalid when not read
    QString codecText;
    qint32 audioChannels = -1;
    QString frameRateText;

    friend bool operator==(const MediaFacts&, const MediaFacts&) = default;
};

// The facts of a good thumbnail answer with its file stamp; empty for a failed answer or one
// without a stamp (the file was missing when the job began).
std::optional<MediaFacts> mediaFactsOf(const MediaThumbnailResult& result);

class MediaFactsCache : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype maxEntries = 100000;
    static constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;
    static constexpr int maxTextLength = 4096;
    static constexpr int saveDelayMs = 5000;

    // Reads filePath at once; an empty path keeps the facts in memory only.
    explicit MediaFactsCache(const QString& filePath, QObject* parent = nullptr);
    // Writes what changed since the last save.
    ~MediaFactsCache() override;

    // The facts kept for the file when the file still has the size and modification time they
    // were read with (one stat of the file).
    std::optional<MediaFacts> factsFor(const QString& filePath);
    // Keeps the facts (replacing older ones of the path); facts without a stamp are ignored.
    void store(const QString& filePath, const MediaFacts& facts);
    // Writes the file now when something changed; false when the write failed (logged).
    bool save();

    qsizetype size() const { return qsizetype(entries.size()); }
    QString filePath() const { return path; }

    // The cache every thumbnail store of the process shares: in memory only until openShared.
    static MediaFactsCache* shared();
    // Reads the shared cache from filePath and keeps it there from now on.
    static void openShared(const QString& filePath);

private:
    struct Entry {
        MediaFacts facts;
        quint64 lastUsed = 0;
    };

    void load();
    void touch(Entry& entry) { entry.lastUsed = ++useCounter; }
    void evictOldest();
    void scheduleSave();

    QString path;
    QHash<QString, Entry> entries;
    quint64 useCounter = 0;
    bool changed = false;
    QTimer saveTimer;
};
