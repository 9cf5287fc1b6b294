/*
 * Turns clip requests into empty .mp4 files plus playlist items, and edits an item's settings by
 * copying them, changing the copy and handing it back to the model.
 */
#include "support/playoutclips.h"

#include "playlist/playlistmodel.h"

#include <QDir>
#include <QFile>

PlaylistItemRequest playoutClip(PlaylistMediaType mediaType, PlaylistStartMode startMode, PlaylistEndMode endMode)
{
    PlaylistItemRequest clip;
    clip.mediaType = mediaType;
    clip.settings.startMode = startMode;
    clip.settings.endMode = endMode;
    return clip;
}

QList<quint64> addPlayoutClips(PlaylistModel& model, const QString& folder, const QList<PlaylistItemRequest>& requests,
                               const QString& stem)
{
    QList<PlaylistItemRequest> placed = requests;
    for (int i = 0; i < placed.size(); ++i) {
        // Numbering starts again at 1 on every call, so a second call with the same folder and
        // stem reuses the same paths. Any path already in the request is replaced.
        placed[i].filePath = QDir(folder).filePath(QStringLiteral("%1%2.mp4").arg(stem).arg(i + 1));
        // The temporary QFile closes at the end of this statement, before addItems sees the path.
        QFile(placed[i].filePath).open(QIODevice::WriteOnly);
    }
    return model.addItems(placed);
}

QList<quint64> addPlayoutClips(PlaylistModel& model, const QString& folder, int count,
                               const PlaylistItemRequest& pattern, const QString& stem)
{
    return addPlayoutClips(model, folder, QList<PlaylistItemRequest>(count, pattern), stem);
}

bool editPlayoutClip(PlaylistModel& model, quint64 itemId, const std::function<void(PlaylistItemSettings&)>& change)
{
    const std::optional<PlaylistItem> item = model.item(itemId);
    // For an unknown id the change callback is not run.
    if (!item)
        return false;
    PlaylistItemSettings settings = item->settings;
    change(settings);
    return model.setItemSettings(itemId, settings);
}
