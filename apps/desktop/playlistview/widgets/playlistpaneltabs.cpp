#include "playlistview/widgets/playlistpaneltabs.h"

#include "playlist/playlistmodel.h"
#include "playlistview/widgets/playlisttabbar.h"

#include <QSignalBlocker>
#include <QTextDocument>

#include <optional>

namespace {

// Tooltips decide rich text by guessing; text that looks like markup is made literal.
QString plainTooltip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

} // namespace

PlaylistPanelTabs::PlaylistPanelTabs(PlaylistTabBar* tabBar, PlaylistModel* model)
    : tabBar(tabBar)
    , model(model)
{
}

void PlaylistPanelTabs::addPlaylist(int playlistNumber)
{
    if (playlistNumber <= 0 || indexOfPlaylist(playlistNumber) >= 0 || !model
        || model->isDedicatedPlaylist(playlistNumber))
        return;
    int index = tabBar->count();
    if (index > 0 && tabBar->tabData(index - 1).toInt() == 0)
        --index;
    const int position = model->playlistPosition(playlistNumber);
    index = tabBar->insertTab(index, QString::number(position));
    tabBar->setTabData(index, playlistNumber);
    const QString name = model->playlistName(playlistNumber);
    // A name is document text: shown as it is, never as markup.
    const QString tip = name.isEmpty() ? qtTrId("playlist.default_name").arg(position) : name;
    tabBar->setTabToolTip(index, plainTooltip(tip));
}

int PlaylistPanelTabs::indexOfPlaylist(int playlistNumber) const
{
    for (int i = 0; i < tabBar->count(); ++i) {
        if (tabBar->tabData(i).toInt() == playlistNumber)
            return i;
    }
    return -1;
}

void PlaylistPanelTabs::applyName(int playlistNumber, const QString& name)
{
    const int tab = indexOfPlaylist(playlistNumber);
    if (tab >= 0 && model) {
        const QString tip = name.isEmpty() ? qtTrId("playlist.default_name").arg(model->playlistPosition(playlistNumber))
                                           : name;
        tabBar->setTabToolTip(tab, plainTooltip(tip));
    }
}

void PlaylistPanelTabs::handleMoved(int to)
{
    // A refused move puts the tabs back in the model's order.
    if (model && !model->movePlaylist(tabBar->tabData(to).toInt(), to))
        rebuild();
}

void PlaylistPanelTabs::rebuild()
{
    const QSignalBlocker blocker(tabBar);
    for (int i = tabBar->count() - 1; i >= 0; --i)
        tabBar->removeTab(i);
    if (model) {
        for (const PlaylistInfo& info : model->playlists())
            addPlaylist(info.number);
    }
    const int plus = tabBar->addTab(QStringLiteral("+"));
    tabBar->setTabData(plus, 0);
    tabBar->setTabToolTip(plus, qtTrId("playlist.add_tab.tooltip"));
    if (model)
        tabBar->setCurrentIndex(indexOfPlaylist(model->activePlaylistNumber()));
    updateOnAir();
}

void PlaylistPanelTabs::updateOnAir()
{
    int number = 0;
    if (model && model->onAirItemId() != 0) {
        if (const std::optional<PlaylistItem> onAir = model->item(model->onAirItemId()))
            number = onAir->playlistNumber;
    }
    tabBar->setOnAirPlaylistNumber(number);
}
