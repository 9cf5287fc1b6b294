#include "support/playoutclips.h"

#include "playlist/playlistmodel.h"

#include <QDir>
#include <QFile>

QList<quint64> addPlayoutClips(PlaylistModel& model, const QString& folder, int count,
                               const PlaylistItemRequest& pattern, const QString& stem)
{
    QList<PlaylistItemRequest> requests;
    for (int i = 0; i < count; ++i) {
        PlaylistItemRequest request = pattern;
        request.filePath = QDir(folder).filePath(QStringLiteral("%1%2.mp4").arg(stem).arg(i + 1));
        QFile(request.filePath).open(QIODevice::WriteOnly);
        requests.append(request);
    }
    return model.addItems(requests);
}

bool editPlayoutClip(PlaylistModel& model, quint64 itemId, const std::function<void(PlaylistItemSettings&)>& change)
{
    const std::optional<PlaylistItem> item = model.item(itemId);
    if (!item)
        return false;
    PlaylistItemSettings settings = item->settings;
    change(settings);
    return model.setItemSettings(itemId, settings);
}
