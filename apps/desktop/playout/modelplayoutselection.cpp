#include "playout/modelplayoutselection.h"

#include "playlist/playlistmodel.h"

ModelPlayoutSelection::ModelPlayoutSelection(PlaylistModel* model, QObject* parent)
    : PlayoutSelection(parent)
    , model_(model)
{
}

void ModelPlayoutSelection::select(quint64 itemId)
{
    if (selected_ == itemId)
        return;
    selected_ = itemId;
    emit selectionChanged();
}

void ModelPlayoutSelection::setCrossfade(bool enabled, qint64 durationMs)
{
    crossfade_ = enabled;
    crossfadeMs_ = durationMs;
}

quint64 ModelPlayoutSelection::selectedItemId() const
{
    return model_ && model_->item(selected_) ? selected_ : 0;
}

std::optional<PlaylistItem> ModelPlayoutSelection::selectedItemInfo() const
{
    return model_ ? model_->item(selected_) : std::nullopt;
}

bool ModelPlayoutSelection::selectNextItemAfter(quint64 itemId)
{
    const quint64 next = model_ ? model_->nextPlayableItem(itemId, 0) : 0;
    if (next == 0)
        return false;
    select(next);
    return true;
}

bool ModelPlayoutSelection::ensureItemReady(quint64 itemId, int)
{
    return model_ && !model_->isItemAnalyzing(itemId);
}
