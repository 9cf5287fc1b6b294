#include "playout/fillercontent.h"

#include "playlist/playlistmodel.h"
#include "playout/playoutbackend.h"
#include "playout/playoutlog.h"

namespace {

bool isFillerClip(const PlaylistModel& model, const std::optional<PlaylistItem>& item)
{
    return item && model.isLibraryPlaylist(item->playlistNumber);
}

} // namespace

FillerContent::FillerContent(const PlayoutContext& context_, Hooks hooks_)
    : context(context_)
    , hooks(std::move(hooks_))
{
}

bool FillerContent::isOnAirFromLibrary() const
{
    if (!context.model)
        return false;
    const quint64 onAirId = context.model->onAirItemId();
    return onAirId != 0 && isFillerClip(*context.model, context.model->item(onAirId));
}

bool FillerContent::take(quint64 itemId)
{
    PlaylistModel* model = context.model;
    if (!model || !context.panel)
        return false;
    const std::optional<PlaylistItem> item = model->item(itemId);
    if (!isFillerClip(*model, item))
        return false;
    if (item->filePath.isEmpty() || model->isItemAnalyzing(itemId) || model->isItemOffline(itemId)) {
        hooks.showWarning(QStringLiteral("The MAL item is not available.\n") + item->filePath);
        return false;
    }
    const quint64 onAirId = model->onAirItemId();
    if (itemId == onAirId)
        return false;
    if (!isOnAirFromLibrary()) {
        fillerReturnPoint.reset();
        if (onAirId != 0) {
            if (const auto onAirItem = model->item(onAirId); onAirItem && onAirItem->sourceType == PlaylistSourceType::File) {
                const qint64 position = context.backend.onAirPositionMs();
                fillerReturnPoint = FillerReturnPoint{onAirId, position < 1 ? 0 : position};
            }
        }
    }
    qCInfo(lcPlayout, "%s",
           qUtf8Printable(QStringLiteral("MAL TAKE item=%1 return=%2@%3")
                              .arg(itemId)
                              .arg(fillerReturnPoint ? fillerReturnPoint->itemId : 0)
                              .arg(fillerReturnPoint ? fillerReturnPoint->positionMs : -1)));
    const bool result = hooks.takeDirect(itemId, std::nullopt);
    hooks.libraryStateChanged();
    return result;
}

bool FillerContent::returnToInterrupted()
{
    if (!context.model || !isOnAirFromLibrary())
        return false;
    const std::optional<FillerReturnPoint> point = fillerReturnPoint;
    fillerReturnPoint.reset();
    qCInfo(lcPlayout, "%s",
           qUtf8Printable(QStringLiteral("MAL RETURN item=%1@%2")
                              .arg(point ? point->itemId : 0)
                              .arg(point ? point->positionMs : -1)));
    if (!point || !context.model->item(point->itemId) || context.model->isItemOffline(point->itemId)) {
        hooks.clearOnAir();
        hooks.libraryStateChanged();
        // An OFF AIR the engine refused is no RETURN either.
        return context.model && context.model->onAirItemId() == 0;
    }
    const bool result = hooks.takeDirect(point->itemId, point->positionMs);
    hooks.libraryStateChanged();
    return result;
}
