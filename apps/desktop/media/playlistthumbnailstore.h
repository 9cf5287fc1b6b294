#pragma once

// The thumbnails and media facts of the clips, per clip ID: asked of the MediaThumbnailer only
// when a view wants a thumbnail and none is kept, kept until the model reports the clip removed,
// replaced, offline or the whole model reset (audio clips also when the album-art option changes),
// asked again when a video clip's thumbnail position changes. Read by the playlist panel, the
// media library panel and the main controller. One per playlist panel (its QObject child); owns
// its thumbnailer. The model stays the caller's and must outlive the store. GUI thread only.
//
// Once the last clip waiting for its first media facts has them, one "MEDIA_FACTS" record goes
// to the log: how many clips were answered since the first of them was asked, how many clips
// have a known duration, and the seconds it took (how long a big project's durations took).

#include "media/mediathumbnailer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QPixmap>
#include <QSize>
#include <QString>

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

    // Asks for the clip's thumbnail unless one is kept or the clip is offline or being analysed.
    void requestThumbnail(quint64 itemId);
    // The clips the operator sees, nearest first: their waiting requests go before the others.
    void preferThumbnails(const QList<quint64>& itemIds);
    // Stores the image as the clip's thumbnail (shared with every clip of the same image) with the
    // failure text; nothing for clip 0, a null image or a clip the model does not hold.
    void storeThumbnail(quint64 itemId, const QImage& image, const QString& errorText);
    // Drops everything kept for the clip and cancels its request; emits nothing.
    void forgetClip(quint64 itemId);
    // Forgets every audio clip (announcing each) when the value changes.
    void setAudioThumbnailOption(bool preferAudioAlbumArt);

    MediaThumbnailer* mediaThumbnailer() const { return thumbnailer; }
    // Replaces the renderer (deleting the old one) and takes the new one as its child; for tests
    // and other renderers of a store someone else created. Every clip without a thumbnail is
    // announced, so the views ask the new renderer.
    void setMediaThumbnailer(MediaThumbnailer* renderer);
    // The number of distinct images kept (for tests and measurements).
    int distinctImageCount() const { return int(pixmapsByImageKey.size()); }

signals:
    void thumbnailChanged(quint64 itemId);

private:
    void adoptThumbnailer(MediaThumbnailer* renderer);
    void connectModel();
    void submitRequest(const PlaylistItem& item);
    void takeResult(quint64 itemId, const MediaThumbnailResult& result);
    void followSettings(quint64 itemId, const PlaylistItemSettings& settings);
    void followAvailability(quint64 itemId, bool offline);
    void clearAll();
    void pruneSharedPixmaps();

    QHash<quint64, std::optional<qint64>> requestedPositions;
    PlaylistModel* model = nullptr;
    MediaThumbnailer* thumbnailer = nullptr;
    QHash<quint64, QPixmap> thumbnails;
    QHash<qint64, QPixmap> pixmapsByImageKey;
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
