#pragma once

// The playlist panel's tab row: one tab per regular playlist in the model's order (its position
// as the text, its name or default name as a plain tooltip, its number as the tab data), then
// "+" (data 0), and the mark of the playlist that holds the ON AIR clip.
//
// Owned by PlaylistPanel, which builds the tab bar and keeps reacting to its signals; the tab bar
// and the model belong to the panel, and the model may be null. GUI thread only.

class PlaylistModel;
class PlaylistTabBar;
class QString;

class PlaylistPanelTabs
{
public:
    PlaylistPanelTabs(PlaylistTabBar* tabBar, PlaylistModel* model);
    PlaylistPanelTabs(const PlaylistPanelTabs&) = delete;
    PlaylistPanelTabs& operator=(const PlaylistPanelTabs&) = delete;

    // Every tab anew from the model (no signal of the tab bar), the active playlist's current.
    void rebuild();
    // The tab of the playlist, or -1.
    int indexOfPlaylist(int playlistNumber) const;
    // The tooltip of the playlist's tab after a rename.
    void applyName(int playlistNumber, const QString& name);
    // Marks the playlist of the ON AIR clip (none without one).
    void updateOnAir();
    // After the operator dragged a tab to `to`: a move the model refuses puts the tabs back.
    void handleMoved(int to);
    // The playlist's tab just before "+" (last without one); nothing for a number below 1, a
    // playlist that has a tab, a dedicated playlist, or without a model.
    void addPlaylist(int playlistNumber);

private:

    PlaylistTabBar* tabBar = nullptr;
    PlaylistModel* model = nullptr;
};
