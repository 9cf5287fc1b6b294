#pragma once

// The thumbnails and media facts of the clips, per clip ID: asked of the MediaThumbnailer only
// when a view wants a thumbnail and none is kept, kept until the model reports the clip removed,
// replaced, offline, given another file (clip IDs repeat across projects; a merged sync project
// keeps the ID and changes the file) or the whole model reset (audio clips also when the album-art
// option changes), asked again when a video clip's thumbnail position changes. Read by the
// playlist panel, the media library panel and the main controller. One per playlist panel (its
// QObject child); owns its thumbnailer. The model stays the caller's and must outlive the store. GUI thread only.
//
// The pictures kept are bounded by bytes (keptThumbnailLimitBytes): past it, the least recently
// stored, shown or read thumbnails of clips not in view are dropped (thumbnailDropped), their
// media facts kept. A dropped clip is asked again once it is in view (preferThumbnails) or
// painted (showThumbnail); requestThumbnail alone does not ask for it, so a rebuild of a big
// list does not make every thumbnail again.
//
// The facts of a file made into a thumbnail before (in this run or an earlier one) come from the
// media facts cache while the file has the size and modification time they were read with: a
// clip with such facts is not decoded for them; its picture is made once it is in view or painted,
// as for a dropped thumbnail. Good answers go into the cache.
//
// Once the last clip waiting for its first media facts has them, one "MEDIA_FACTS" record goes
// to the log: how many clips were answered since the first of them was asked, how many clips
// have a known duration, and the seconds it took (how long a big project's durations took).

#include "media/mediafactscache.h"
#include "media/mediathumbnailer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>

#include <list>
#include <optional>

class PlaylistModel;
struct PlaylistItem;
struct PlaylistItemSettings;

class PlaylistThumbnailStore : public QObject
{
    Q_OBJECT

public:
    // With createThumbnailer a MediaThumbnailer child is made; without, nothing is ever requested.
    PlaylistThumbnailStore(PlaylistModel* model, bool createThumbnailer, QObject* parent);
    // Takes the given thumbnailer (may be null) as its child; for tests and other renderers.
    PlaylistThumbnailStore(PlaylistModel* model, MediaThumbnailer* thumbnailer, QObject* parent);

    // Lookups: one hash look-up each; they never request and never emit.
    bool hasThumbnail(quint64 itemId) const;
    QPixmap thumbnail(quint64 itemId) const;
    QString thumbnailError(quint64 itemId) const;
    int audioChannelCount(quint64 itemId) const;  // -1 when none is kept
    QString codecText(quint64 itemId) const;
    QString frameRateText(quint64 itemId) const;
    std::optional<qint64> mediaDuration(quint64 itemId) const;
    QSize videoSize(quint64 itemId) const;
    // True while the clip has no thumbnail and its request waits for the thumbnailer's answer:
    // what the views show as LOADING. A clip that nobody is making a thumbnail for is not loading.
    bool isThumbnailLoading(quint64 itemId) const;

    // At most about 490 thumbnails of 240 x 136: a few dozen screens of list rows.
    static constexpr qint64 defaultKeptThumbnailBytes = 64 * 1024 * 1024;

    // Asks for the clip's thumbnail unless one is kept, the clip is offline or being analysed, its
    // thumbnail was dropped to stay within the limit, or its facts were known before (they are
    // taken from the media facts cache, the picture waits until the clip is shown).
    void requestThumbnail(quint64 itemId);
    // The clip is painted now: as requestThumbnail, and a dropped thumbnail is asked again.
    void showThumbnail(quint64 itemId);
    // The clips the operator sees, nearest first: their thumbnails are never dropped, dropped
    // ones are asked again, and their waiting requests go before the others.
    void preferThumbnails(const QList<quint64>& itemIds);
    // Stores the image as the clip's thumbnail (shared with every clip of the same image) with the
    // failure text; nothing for clip 0, a null image or a clip the model does not hold.
    void storeThumbnail(quint64 itemId, const QImage& image, const QString& errorText);
    // Drops everything kept for the clip and cancels its request; emits nothing.
    void forgetClip(quint64 itemId);
    // Forgets every audio clip (announcing each) when the value changes.
    void setAudioThumbnailOption(bool preferAudioAlbumArt);

    MediaThumbnailer* mediaThumbnailer() const { return thumbnailer; }
    // The facts cache read and filled; MediaFactsCache::shared() unless another was set (tests).
    void setMediaFactsCache(MediaFactsCache* cache) { factsCache = cache; }
    MediaFactsCache* mediaFactsCache() const { return factsCache ? factsCache.data() : MediaFactsCache::shared(); }
    // Replaces the renderer (deleting the old one) and takes the new one as its child; for tests
    // and other renderers of a store someone else created. Every clip without a thumbnail is
    // announced, so the views ask the new renderer.
    void setMediaThumbnailer(MediaThumbnailer* renderer);
    // The number of distinct images kept and their bytes (for tests and measurements).
    int distinctImageCount() const { return int(imagesByKey.size()); }
    qint64 keptThumbnailBytes() const { return keptBytes; }
    // Drops thumbnails at once when the kept ones are over the new limit.
    void setKeptThumbnailLimitBytes(qint64 bytes);
    qint64 keptThumbnailLimitBytes() const { return keptLimit; }

signals:
    void thumbnailChanged(quint64 itemId);
    // The clip's thumbnail was dropped to stay within the limit (its facts stay): a view that
    // holds a copy of the picture lets it go and shows the placeholder.
    void thumbnailDropped(quint64 itemId);

private:
    void adoptThumbnailer(MediaThumbnailer* renderer);
    void connectModel();
    void submitRequest(const PlaylistItem& item);
    void takeResult(quint64 itemId, const MediaThumbnailResult& result);
    void followSettings(quint64 itemId, const PlaylistItemSettings& settings);
    void followAvailability(quint64 itemId, bool offline);
    void followFile(quint64 itemId);
    void clearAll();
    void releaseThumbnail(quint64 itemId);
    void touch(quint64 itemId) const;
    void keepWithinLimit();
    bool askAgain(quint64 itemId);
    bool takeStoredFacts(quint64 itemId);
    void keepFacts(quint64 itemId, const QSize& videoSize, const QString& codecText, int audioChannels,
                   const QString& frameRateText, std::optional<qint64> durationMs);

    QHash<quint64, std::optional<qint64>> requestedPositions;
    // The file whose picture and facts each clip's entries are (or are asked) for.
    QHash<quint64, QString> factsFiles;
    PlaylistModel* model = nullptr;
    MediaThumbnailer* thumbnailer = nullptr;
    QPointer<MediaFactsCache> factsCache;
    QHash<quint64, QPixmap> thumbnails;
    // One pixmap per distinct image (clips of one file share it) with the clips using it.
    struct KeptImage {
        QPixmap pixmap;
        int users = 0;
        qint64 bytes = 0;
    };
    QHash<qint64, KeptImage> imagesByKey;
    QHash<quint64, qint64> imageKeyOfClip;
    qint64 keptBytes = 0;
    qint64 keptLimit = defaultKeptThumbnailBytes;
    // Clips with a thumbnail, most recently used first; reads count as use.
    mutable std::list<quint64> recency;
    mutable QHash<quint64, std::list<quint64>::iterator> recencyOf;
    QSet<quint64> inView;
    QSet<quint64> dropped;
    QHash<quint64, QString> errorTexts;
    QHash<quint64, QSize> videoSizes;
    QHash<quint64, qint64> durations;
    QHash<quint64, QString> codecTexts;
    QHash<quint64, int> audioChannelCounts;
    QHash<quint64, QString> frameRateTexts;
    bool preferAudioAlbumArt = false;
    // The clips asked whose first facts have not come yet, and since when.
    QSet<quint64> awaitingFirstFacts;
    QElapsedTimer firstFactsClock;
    int firstFactsAnswered = 0;
};
