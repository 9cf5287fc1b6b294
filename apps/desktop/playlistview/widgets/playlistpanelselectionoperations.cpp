#include "playlistview/widgets/playlistpanelselectionoperations.h"

#include "controller/actions/controlleractions.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistbulkoperation.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistitemaction.h"
#include "playlistview/playlistitemoperations.h"
#include "playlistview/widgets/playlistpanelactionstates.h"

#include <QPointer>
#include <QThread>

#include <algorithm>
#include <optional>

PlaylistPanelSelectionOperations::PlaylistPanelSelectionOperations(ControllerOperations* operations,
                                                                   PlaylistModel* model,
                                                                   PlaylistItemOperations* itemOperations,
                                                                   const PlaylistPanelActionStates* actionStates,
                                                                   Panel panel)
    : model(model)
    , itemOperations(itemOperations)
    , actionStates(actionStates)
    , panel(std::move(panel))
{
    bind(operations);
}

// Every installed function holds the panel through a guarded pointer, and reaches this object
// (owned by the panel) only while the panel is there.
void PlaylistPanelSelectionOperations::bind(ControllerOperations* ops)
{
    if (!ops || !model)
        return;
    using Action = ControllerOperations::Action;
    using Status = ControllerOperations::Status;
    QObject* context = panel.context;
    const QPointer<QObject> guard(context);
    const auto reachable = [guard]() -> std::optional<Status> {
        if (!guard)
            return Status::Unavailable;
        if (QThread::currentThread() != guard->thread())
            return Status::WrongThread;
        return std::nullopt;
    };
    PlaylistPanelSelectionOperations* self = this;

    ops->setGuard<qulonglong>(Action::SelectItem, context, [self, reachable](qulonglong itemId) {
        if (const auto refused = reachable())
            return *refused;
        const std::optional<PlaylistItem> record = self->model->item(itemId);
        return record && record->playlistNumber == self->model->activePlaylistNumber() ? Status::Invoked
                                                                                        : Status::Rejected;
    });
    ops->bind<qulonglong>(Action::SelectItem, context, [self, reachable](qulonglong itemId) {
        if (const auto refused = reachable())
            return *refused;
        // The selection may end the panel, and this object with it: nothing of it is read after.
        const std::function<bool(quint64)> select = self->panel.selectFromOperation;
        return select(itemId) ? Status::Invoked : Status::Rejected;
    });

    ops->setGuard<int>(Action::SelectItemNumber, context, [self, reachable](int number) {
        if (const auto refused = reachable())
            return *refused;
        return number > 0 && number <= self->model->activeItemCount() ? Status::Invoked : Status::Rejected;
    });
    ops->bind<int>(Action::SelectItemNumber, context, [self, reachable, ops](int number) {
        if (const auto refused = reachable())
            return *refused;
        const quint64 id = self->model->itemIdAt(self->model->activePlaylistNumber(), number - 1);
        return invokeControllerAction(ops, Action::SelectItem, id).status;
    });

    ops->setGuard<int>(Action::SelectRelativeItem, context, [self, reachable](int step) -> ControllerOperations::Result {
        if (const auto refused = reachable())
            return *refused;
        const quint64 id = self->relativeItemId(step);
        if (id == 0)
            return {Status::Rejected, QStringLiteral("no clip in the active playlist")};
        if (id == self->panel.selectedItemId())
            return {Status::Rejected, step == 1    ? QStringLiteral("the last clip is selected")
                                      : step == -1 ? QStringLiteral("the first clip is selected")
                                                   : QStringLiteral("no other clip in the active playlist")};
        return Status::Invoked;
    });
    ops->bind<int>(Action::SelectRelativeItem, context, [self, reachable, ops](int step) {
        if (const auto refused = reachable())
            return *refused;
        return invokeControllerAction(ops, Action::SelectItem, self->relativeItemId(step)).status;
    });

    ops->setGuard<>(Action::RemoveSelectedItem, context, [self, reachable]() {
        if (const auto refused = reachable())
            return *refused;
        return self->actionStates->canRemoveSelectedItem() ? Status::Invoked : Status::Rejected;
    });
    ops->bind<>(Action::RemoveSelectedItem, context, [self, reachable, ops]() {
        if (const auto refused = reachable())
            return *refused;
        return invokeControllerAction(ops, Action::RemoveItem, self->panel.selectedItemId()).status;
    });

    ops->setGuard<PlaylistBulkOperation>(Action::PlaylistBulk, context,
                                         [self, reachable](PlaylistBulkOperation operation) {
                                             if (const auto refused = reachable())
                                                 return *refused;
                                             return self->actionStates->isBulkOperationAvailable(operation)
                                                 ? Status::Invoked
                                                 : Status::Rejected;
                                         });

    ops->bind<>(Action::CopySelectedState, context, [self, reachable]() {
        if (const auto refused = reachable())
            return *refused;
        return self->copySelectedItemState() ? Status::Invoked : Status::Rejected;
    });
    ops->bind<>(Action::PasteSelectedState, context, [self, reachable]() {
        if (const auto refused = reachable())
            return *refused;
        return self->pasteSelectedItemState() ? Status::Invoked : Status::Rejected;
    });
}

quint64 PlaylistPanelSelectionOperations::relativeItemId(int step) const
{
    if (!model || (step != -2 && step != -1 && step != 1 && step != 2))
        return 0;
    const int active = model->activePlaylistNumber();
    const int count = model->itemCount(active);
    if (count == 0)
        return 0;
    const std::optional<PlaylistItem> selected = model->item(panel.selectedItemId());
    int index = 0;
    if (selected && selected->playlistNumber == active) {
        index = model->rowOfItem(selected->id) + (step < 0 ? -1 : 1);
        if (step == 2 || step == -2)
            index = (count + index) % count;
        else
            index = std::clamp(index, 0, count - 1);
    } else if (step == -2) {
        index = count - 1;
    }
    return model->itemIdAt(active, index);
}

bool PlaylistPanelSelectionOperations::copySelectedItemState()
{
    const quint64 selected = panel.selectedItemId();
    if (!itemOperations->ensureItemReady(selected, PlaylistItemAction::CopyState))
        return false;
    return itemOperations->copyItemState(selected);
}

bool PlaylistPanelSelectionOperations::pasteSelectedItemState()
{
    const quint64 selected = panel.selectedItemId();
    if (!itemOperations->ensureItemReady(selected, PlaylistItemAction::PasteState))
        return false;
    return itemOperations->pasteItemState(selected);
}
