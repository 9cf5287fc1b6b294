/*
 * Checks a described clip against the file system and the clips already known, then turns it into
 * a clip record. isValidItemRequest comes first: itemFromRequest checks nothing itself and leaves
 * the ID and the row for its caller to set.
 */
#include "playlist/playlistitemrequest.h"

#include <QFileInfo>

bool isValidItemRequest(const PlaylistItemRequest& request,
                        const QHash<quint64, PlaylistItem>& items,
                        const QSet<quint64>& addedByThisCall)
{
    if (request.sourceType != PlaylistSourceType::File)
        return false;
    if (request.filePath.isEmpty())
        return false;
    const QFileInfo file(request.filePath);
    if (!file.exists() || !file.isFile())
        return false;
    if (!isValidItemSettings(request.settings))
        return false;
    if (!isValidItemColorValue(request.color) || !isValidMediaTypeValue(request.mediaType))
        return false;
    const quint64 target = request.settings.gotoTargetItemId;
    // 0 means no jump. A clip added earlier by the same call is already in `items`, so the second
    // set has to rule it out.
    return target == 0 || (items.contains(target) && !addedByThisCall.contains(target));
}

PlaylistItem itemFromRequest(const PlaylistItemRequest& request, int playlistNumber)
{
    const QFileInfo file(request.filePath);
    PlaylistItem item;
    item.playlistNumber = playlistNumber;
    // A relative path is resolved against the working directory at this moment, so a later change
    // of directory does not move the clip.
    item.filePath = file.absoluteFilePath();
    item.displayName = request.displayName.isEmpty() ? file.fileName() : request.displayName;
    item.sourceType = request.sourceType;
    item.mediaType = request.mediaType;
    item.color = request.color;
    item.separatorBelow = request.separatorBelow;
    item.settings = request.settings;
    item.rowItem = 0;
    return item;
}
