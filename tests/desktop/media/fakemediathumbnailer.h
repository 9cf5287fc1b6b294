#pragma once

// A MediaThumbnailer double: records every call and answers only when the test says so, never
// inside request. For the thumbnail store and the panels that own one.

#include "media/mediathumbnailer.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace plovis::test {

class FakeMediaThumbnailer : public MediaThumbnailer
{
public:
    struct Request {
        quint64 itemId = 0;
        QString filePath;
        int mediaType = 0;
        std::optional<qint64> durationMs;
        bool preferAlbumArt = false;
        std::optional<qint64> positionMs;
    };

    using MediaThumbnailer::MediaThumbnailer;

    void request(quint64 itemId, const QString& filePath, int mediaType, std::optional<qint64> durationMs,
                 bool preferAlbumArt, std::optional<qint64> positionMs) override;
    void cancel(quint64 itemId) override
    {
        cancelled.append(itemId);
        pending.remove(itemId);
    }
    void cancelAll() override
    {
        ++cancelAllCount;
        pending.clear();
    }
    void invalidatePath(const QString& filePath) override { invalidatedPaths.append(filePath); }
    bool isPending(quint64 itemId) const override { return pending.contains(itemId); }

    // Delivers a result for the clip now.
    void answer(quint64 itemId, const MediaThumbnailResult& result)
    {
        pending.remove(itemId);
        emit thumbnailReady(itemId, result);
    }
    // A good 240 x 136 result of one colour with typical video facts.
    static MediaThumbnailResult videoResult(const QColor& colour);

    QList<Request> requests;
    QList<quint64> cancelled;
    QStringList invalidatedPaths;
    int cancelAllCount = 0;
    QSet<quint64> pending;  // requested and neither answered nor cancelled
};

} // namespace plovis::test
