#pragma once

// What the keyboard shortcuts need of the playlist panel: its "Playlist" menu, whose copy and
// paste state entries and bulk entries get the key labels, and the key texts of its EDIT and
// ON AIR button tooltips. The playlist panel implements it, so the shortcuts see no widget of the
// playlist room. GUI thread only.

#include <QString>

class QMenu;

class PlaylistShortcutView
{
public:
    virtual ~PlaylistShortcutView() = default;

    // The panel's "Playlist" menu; null when it has none.
    virtual QMenu* shortcutMenu() const = 0;
    // Keeps both key texts (applied again on retranslation) and sets the EDIT and ON AIR button
    // tooltips from them.
    virtual void setShortcutTooltips(const QString& editKeys, const QString& onAirKeys) = 0;

protected:
    PlaylistShortcutView() = default;
    PlaylistShortcutView(const PlaylistShortcutView&) = default;
    PlaylistShortcutView& operator=(const PlaylistShortcutView&) = default;
};
