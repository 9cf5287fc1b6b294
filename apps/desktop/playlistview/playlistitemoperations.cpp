#include "playlistview/playlistitemoperations.h"

#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistviewtypes.h"

#include <QString>

using Action = ControllerOperations::Action;

PlaylistItemOperations::PlaylistItemOperations(PlaylistModel* model, ControllerOperations* operations,
                                               QObject* parent)
    : QObject(parent)
    , model(model)
{
    Q_ASSERT(model && operations);
    registerPlaylistViewMetaTypes();
    if (!model || !operations)
        return;
    // The binding order is the documented one; ControllerOperations keeps the first binding.
    bindPlaylistActions(operations);
    operations->bindMember(Action::CopyItemState, this, &PlaylistItemOperations::copyItemState);
    operations->bindMember(Action::PasteItemState, this, &PlaylistItemOperations::pasteItemState);
    bindSettingsActions(operations);
    bindClipActions(operations);
}

void PlaylistItemOperations::bindPlaylistActions(ControllerOperations* operations)
{
    operations->bind<int>(Action::ActivatePlaylist, this, [this](int position) { return activatePlaylistAt(position); });
    operations->bind<>(Action::CreatePlaylist, this, [this] { return createAndActivatePlaylist(); });
}

void PlaylistItemOperations::bindSettingsActions(ControllerOperations* operations)
{
    operations->bind<qulonglong, PlaylistStartMode>(
        Action::SetItemStartMode, this, [this](qulonglong itemId, PlaylistStartMode mode) {
            return editSettings(itemId, [mode](PlaylistItemSettings& settings) {
                settings.startMode = mode;
                return true;
            });
        });
    operations->bind<qulonglong, PlaylistEndMode>(
        Action::SetItemEndMode, this, [this](qulonglong itemId, PlaylistEndMode mode) {
            return editSettings(itemId, [mode](PlaylistItemSettings& settings) {
                // GOTO needs a target, which only EDIT sets.
                if (mode == PlaylistEndMode::Goto)
                    return false;
                settings.endMode = mode;
                return true;
            });
        });
    bindFadeAction(operations, static_cast<int>(Action::SetItemFadeInEnabled), FadeFlag::FadeIn);
    bindFadeAction(operations, static_cast<int>(Action::SetItemFadeOutEnabled), FadeFlag::FadeOut);
    bindFadeAction(operations, static_cast<int>(Action::SetItemEndCrossfadeEnabled), FadeFlag::EndCrossfade);
}

void PlaylistItemOperations::bindFadeAction(ControllerOperations* operations, int action, FadeFlag flag)
{
    operations->bind<qulonglong, bool>(
        static_cast<Action>(action), this, [this, flag](qulonglong itemId, bool enabled) {
            return editSettings(itemId, [flag, enabled](PlaylistItemSettings& settings) {
                PlaylistFadeSettings& fade = flag == FadeFlag::FadeIn    ? settings.fadeIn
                                             : flag == FadeFlag::FadeOut ? settings.fadeOut
                                                                         : settings.endCrossfade;
                fade.enabled = enabled;
                return true;
            });
        });
}

void PlaylistItemOperations::bindClipActions(ControllerOperations* operations)
{
    operations->bind<int, QString>(Action::RenamePlaylist, this, [this](int number, const QString& name) {
        return model->renamePlaylist(number, name);
    });
    operations->bind<qulonglong, QString>(Action::SetItemDisplayName, this,
                                          [this](qulonglong itemId, const QString& name) {
                                              return model->setItemDisplayName(itemId, name);
                                          });
    operations->bind<qulonglong, PlaylistItemColor>(Action::SetItemColor, this,
                                                    [this](qulonglong itemId, PlaylistItemColor color) {
                                                        return model->setItemColor(itemId, color);
                                                    });
    operations->bind<qulonglong, bool>(Action::SetItemSeparatorBelow, this, [this](qulonglong itemId, bool below) {
        return model->setItemSeparatorBelow(itemId, below);
    });
}

bool PlaylistItemOperations::activatePlaylistAt(int position)
{
    return model->setActivePlaylist(model->playlistNumberAt(position));
}

bool PlaylistItemOperations::createAndActivatePlaylist()
{
    const int number = model->createPlaylist();
    return number != 0 && model->setActivePlaylist(number);
}

template <typename Edit>
bool PlaylistItemOperations::editSettings(quint64 itemId, Edit&& edit)
{
    // Refused quietly: the setting controls are disabled for such clips anyway.
    if (model->isItemAnalyzing(itemId))
        return false;
    const std::optional<PlaylistItem> item = model->item(itemId);
    if (!item)
        return false;
    PlaylistItemSettings settings = item->settings;
    if (!edit(settings))
        return false;
    return model->setItemSettings(itemId, settings);
}

bool PlaylistItemOperations::ensureItemReady(quint64 itemId, PlaylistItemAction action)
{
    if (!model || !model->isItemAnalyzing(itemId))
        return true;
    emit actionBlocked(action);
    return false;
}

bool PlaylistItemOperations::copyItemState(quint64 itemId)
{
    if (!ensureItemReady(itemId, PlaylistItemAction::CopyState))
        return false;
    const std::optional<PlaylistItem> item = model->item(itemId);
    if (!item)
        return false;
    const PlaylistItemSettings& settings = item->settings;
    copied = CopiedItemState{settings.startMode, settings.endMode, settings.fadeIn.enabled, settings.fadeOut.enabled,
                             settings.endCrossfade.enabled};
    return true;
}

bool PlaylistItemOperations::pasteItemState(quint64 itemId)
{
    // The readiness test comes first, so a clip under analysis is reported even with nothing copied.
    if (!ensureItemReady(itemId, PlaylistItemAction::PasteState))
        return false;
    const std::optional<PlaylistItem> item = model->item(itemId);
    if (!item || !copied)
        return false;
    PlaylistItemSettings settings = item->settings;
    settings.startMode = copied->startMode;
    settings.endMode = copied->endMode;
    settings.fadeIn.enabled = copied->fadeInEnabled;
    settings.fadeOut.enabled = copied->fadeOutEnabled;
    settings.endCrossfade.enabled = copied->endCrossfadeEnabled;
    return model->setItemSettings(itemId, settings);
}
