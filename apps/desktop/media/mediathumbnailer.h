#pragma once

// The background maker of clip thumbnails (video frame, audio waveform or album art, scaled
// still) with the media facts read along the way. Owned, as a QObject child, by the playlist's
// thumbnail store, its only client. Called on the GUI thread; answers arrive on the GUI thread
// through thumbnailReady, never inside the call that asked.
//
// The operations are virtual so tests can replace the renderer with a double.

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>

#include <optional>

struct MediaThumbnailResult {
    QImage image;                     // 240 x 136 RGBA8888; for a failure a placeholder badge
    qint32 mediaType = 0;             // the requested PlaylistMediaType value
    bool ok = false;
    QString errorText;                // English; empty when ok
    QSize videoSize;                  // invalid when not read
    std::optional<qint64> durationMs; // whole ms; empty when unknown
    QString codecText;
    qint32 audioChannels = -1;        // -1 unknown, 0 no audio stream
    QString frameRateText;            // e.g. "25p", "60i"; empty when not video
};

Q_DECLARE_METATYPE(MediaThumbnailResult)

class MediaThumbnailer : public QObject
{
    Q_OBJECT

public:
    // Thumbnails are always made at this size.
    static constexpr int thumbnailWidth = 240;
    static constexpr int thumbnailHeight = 136;

    explicit MediaThumbnailer(QObject* parent = nullptr);
    ~MediaThumbnailer() override;

    // Asks for the clip's thumbnail. Nothing for clip 0, after shutdown, or when the clip's pending
    // request has the same options; otherwise replaces the clip's older request.
    virtual void request(quint64 itemId, const QString& filePath, int mediaType, std::optional<qint64> durationMs,
                         bool preferAlbumArt, std::optional<qint64> positionMs);
    // The clip no longer wants its answer; unknown IDs are ignored.
    virtual void cancel(quint64 itemId);
    // Cancels every request; nothing is delivered for them.
    virtual void cancelAll();
    // Drops every cached result made from that path; pending requests stay.
    virtual void invalidatePath(const QString& filePath);
    // Stops accepting requests and cancels everything; never undone.
    virtual void shutdown();
    // True when no job runs or waits.
    virtual bool isIdle() const;
    // True while the clip's current request waits for its answer (false once it was delivered,
    // cancelled or refused).
    virtual bool isPending(quint64 itemId) const;

signals:
    // One answer for one clip's current request.
    void thumbnailReady(quint64 itemId, const MediaThumbnailResult& result);

protected:
    bool isStopping() const { return stopping; }

private:
    bool stopping = false;
};
