#pragma once

// What the playlist list and its tab bar hand to the panel: each gesture that would change the
// document or the selection leaves the widget through one of these. GUI thread.

#include "media/playlistitemmime.h"

#include <QList>
#include <QPoint>
#include <QStringList>

#include <functional>

class PlaylistListWidget;
class PlaylistTabBar;
class QDropEvent;
class QObject;

struct PlaylistViewCallbacks {
    std::function<void(quint64 itemId, int gap, bool copy)> listItemDrop;
    std::function<void(const QStringList& filePaths)> filesDropped;
    std::function<void(quint64 itemId, const QPoint& globalPos)> contextMenu;
    std::function<void(quint64 itemId)> tileActivate;
    std::function<void(quint64 itemId, int playlistNumber, bool copy)> tabItemDrop;
};

// Moves the four list callbacks into the list and the tab drop into the tab bar.
void installPlaylistViewCallbacks(PlaylistListWidget* list, PlaylistTabBar* tabBar, PlaylistViewCallbacks callbacks);

// dropEventSource and its test look-up live with the clip drag format.
