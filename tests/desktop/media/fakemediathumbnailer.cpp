/*
 * Logs each request and builds a canned clip result; nothing here emits, so an id stays pending
 * until the test answers or cancels it.
 */
#include "fakemediathumbnailer.h"

#include <QColor>

namespace plovis::test {

void FakeMediaThumbnailer::request(quint64 itemId, const QString& filePath, int mediaType,
                                   std::optional<qint64> durationMs, bool preferAlbumArt,
                                   std::optional<qint64> positionMs)
{
    requests.append({itemId, filePath, mediaType, durationMs, preferAlbumArt, positionMs});
    // Id 0 is logged but never turns pending. An id requested twice has one entry here, so one
    // answer or cancel clears it.
    if (itemId != 0)
        pending.insert(itemId);
}

MediaThumbnailResult FakeMediaThumbnailer::videoResult(const QColor& colour)
{
    MediaThumbnailResult result;
    result.image = QImage(thumbnailWidth, thumbnailHeight, QImage::Format_RGBA8888);
    result.image.fill(colour);
    result.mediaType = 1;
    result.ok = true;
    result.videoSize = QSize(1920, 1080);
    result.durationMs = 90000;
    result.codecText = QStringLiteral("H.264");
    result.audioChannels = 2;
    result.frameRateText = QStringLiteral("50i");
    return result;
}

} // namespace plovis::test
