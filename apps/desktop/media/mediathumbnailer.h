#pragma once

// The background maker of clip thumbnails (video frame, audio waveform or album art, scaled
// still) with the media facts read along the way. Owned, as a QObject child, by the playlist's
// thumbnail store, its only client. Called on the GUI thread; answers arrive on the GUI thread
// through thumbnailReady, never inside the call that asked.
//
// Equal requests (same file and the options that matter for its media type) share one job; the
// answers of good jobs are kept in a small least-recently-used cache that is checked against the
// file's size and modification time at most every 500 ms. Jobs run on a pool of two threads.
//
// The operations are virtual so tests can replace the renderer with a double.

#include <QCache>
#include <QHash>
#include <QList>
#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct MediaThumbnailResult {
    QImage image;                     // 240 x 136 (RGBA8888 from makeThumbnail); for a failure a placeholder badge
    qint32 mediaType = 0;             // the requested PlaylistMediaType value
    bool ok = false;
    QString errorText;                // English; empty when ok
    QSize videoSize;                  // invalid when not read
    std::optional<qint64> durationMs; // whole ms; empty when unknown
    QString codecText;
    qint32 audioChannels = -1;        // -1 unknown, 0 no audio stream
    QString frameRateText;            // e.g. "25p", "60i"; empty when not video
    // The file's size and modification time when the job began; -1 when it did not exist.
    qint64 fileSize = -1;
    qint64 fileModifiedMs = -1;
};

Q_DECLARE_METATYPE(MediaThumbnailResult)

// "type|duration|albumArt|position|path": the duration counts for audio only, the position for
// video only, so options that do not change the picture do not split the key. The path is last.
QString thumbnailCacheKey(const QString& filePath, int mediaType, std::optional<qint64> outPointMs,
                          bool preferAlbumArt, std::optional<qint64> positionMs);

struct FileStamp {
    qint64 size = -1;        // bytes; -1 when the file does not exist
    qint64 modifiedMs = -1;  // ms since the epoch; -1 likewise
};
FileStamp fileStamp(const QString& filePath);

// Steady clock in whole ms.
qint64 monotonicMs();

class MediaThumbnailer : public QObject
{
    Q_OBJECT

public:
    // Thumbnails are always made at this size.
    static constexpr int thumbnailWidth = 240;
    static constexpr int thumbnailHeight = 136;
    static constexpr int cacheMaxCostKiB = 16384;
    static constexpr qint64 revalidateAfterMs = 500;

    // What a job runs on a pool thread: path, media type, Out point, size, prefer album art,
    // cancel flag, frame position. makeThumbnail unless a test puts another in.
    using ThumbnailMaker = std::function<MediaThumbnailResult(const QString&, int, std::optional<qint64>, QSize,
                                                              bool, const std::atomic_bool*, std::optional<qint64>)>;

    explicit MediaThumbnailer(QObject* parent = nullptr);
    // With another job and, for the cache's revalidation, another monotonic ms clock.
    MediaThumbnailer(ThumbnailMaker maker, std::function<qint64()> clock, QObject* parent);
    ~MediaThumbnailer() override;

    // Asks for the clip's thumbnail. Nothing for clip 0, after shutdown, or when the clip's pending
    // request has the same options; otherwise replaces the clip's older request. The clip's Out
    // point stands in for its known duration: an audio waveform spans up to it.
    virtual void request(quint64 itemId, const QString& filePath, int mediaType, std::optional<qint64> outPointMs,
                         bool preferAlbumArt, std::optional<qint64> positionMs);
    // The clip no longer wants its answer; unknown IDs are ignored. A job other clips wait for
    // keeps running.
    virtual void cancel(quint64 itemId);
    // Cancels every request; nothing is delivered for them. Cached results stay.
    virtual void cancelAll();
    // Drops every cached result made from that path (exact, case-sensitive); pending requests stay.
    virtual void invalidatePath(const QString& filePath);
    // Stops accepting requests, cancels everything, empties the cache and drops jobs that have
    // not started; never undone.
    virtual void shutdown();
    // True when no job runs or waits.
    virtual bool isIdle() const;
    // True while the clip's current request waits for its answer (false once it was delivered,
    // cancelled or refused).
    virtual bool isPending(quint64 itemId) const;
    // The waiting jobs of these clips (the ones the operator sees, nearest first) start before
    // every other waiting job, in this order; running and unknown clips are left as they are.
    virtual void preferItems(const QList<quint64>& itemIds);

signals:
    // One answer for one clip's current request. Its image comes in a raster pixmap's own format
    // (RGB32 when opaque, ARGB32 premultiplied otherwise), made on the pool thread.
    void thumbnailReady(quint64 itemId, const MediaThumbnailResult& result);

protected:
    bool isStopping() const { return stopping.load(); }

private:
    // One request being worked on, shared by the tables, the queued job and the hand-back. The
    // request fields are written before the job starts and never change; the job writes the
    // file stamp before it begins, read on the GUI thread only after the hand-back.
    struct PendingThumbnail {
        QString cacheKey;
        QString filePath;
        qint32 mediaType = 0;
        std::optional<qint64> outPointMs;
        bool preferAlbumArt = false;
        std::optional<qint64> positionMs;
        std::atomic_bool cancelled{false};
        qint32 requestCount = 0;  // GUI thread only
        qint64 fileSize = -1;
        qint64 fileModifiedMs = -1;
    };
    struct CachedThumbnail {
        MediaThumbnailResult result;
        qint64 fileSize = -1;
        qint64 fileModifiedMs = -1;
        qint64 validatedAtMs = 0;
    };
    using PendingPtr = std::shared_ptr<PendingThumbnail>;

    std::optional<MediaThumbnailResult> lookupCached(const QString& key, const QString& filePath);
    void deliverCached(quint64 itemId, const PendingPtr& record, const MediaThumbnailResult& result);
    void runJob(const PendingPtr& record);
    void finishJob(const PendingPtr& record, const MediaThumbnailResult& result);

    // A pool task runs whichever waiting record is first when it starts, so a preference
    // reorders the jobs not yet started; one pool task per record keeps the pool's own queue,
    // clear and idle test as they were. Guarded by waitingMutex (GUI thread and pool threads).
    PendingPtr takeWaiting();
    std::mutex waitingMutex;
    std::deque<PendingPtr> waiting;

    QHash<quint64, PendingPtr> pendingByItem;
    QHash<QString, PendingPtr> pendingByKey;
    QCache<QString, CachedThumbnail> cache;
    mutable QThreadPool pool;  // waitForDone(0) is the idle test
    std::atomic_bool stopping{false};
    ThumbnailMaker maker;
    std::function<qint64()> clock;
};
