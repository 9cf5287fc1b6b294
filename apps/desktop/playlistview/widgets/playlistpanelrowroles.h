#pragma once

// The data roles of the playlist panel's clip rows: the texts, values and flags a row is drawn
// and read from (number, name, points, modes, type, resolution, audio, duration, volume, colour,
// offline and analysis state), its playout state (ON AIR, DSK, EDIT, CUE status, weight and
// accessible description), its thumbnail or the shared generating placeholder, and its separator,
// with the set of rows that have one (the list sizes rows uniformly while that set is empty).
//
// Owned by PlaylistPanel, which lends it its model and thumbnail store (both outlive it) and asks
// it to write a row when the row is filled or refreshed; the panel decides which rows and when.
// Writes roles only, never the list. GUI thread only.

#include <QPixmap>
#include <QSet>

#include <functional>

class PlaylistModel;
class PlaylistThumbnailStore;
class QListWidgetItem;
struct PlaylistItem;

class PlaylistPanelRowRoles
{
public:
    // separatorsChanged runs after the set of separator rows changed and before a row's
    // separator role changes, so the relayout the role causes sees both.
    PlaylistPanelRowRoles(PlaylistModel* model, PlaylistThumbnailStore* thumbnails,
                          std::function<void()> separatorsChanged);

    // Every text and value role of the row from the model and the store as they are now (the
    // separator through setSeparator).
    void writeData(QListWidgetItem* item, quint64 itemId, const PlaylistItem& record);
    // The playout state roles, the status icon, the font weight and the accessible description;
    // the model must be there.
    void writeState(QListWidgetItem* item, quint64 itemId) const;
    // The stored thumbnail, else the placeholder, and the thumbnail error.
    void writeThumbnail(QListWidgetItem* item, const PlaylistItem& record) const;

    void setSeparator(QListWidgetItem* item, quint64 itemId, bool separatorBelow);
    // A row that arrives with its separator role already stored.
    void addSeparatorRow(quint64 itemId);
    void forgetRow(quint64 itemId) { separatorItemIds.remove(itemId); }
    void forgetAllRows() { separatorItemIds.clear(); }
    bool hasSeparatorRows() const { return !separatorItemIds.isEmpty(); }

    // The generating placeholder depends only on the media type, the scale and the language; one
    // picture per combination is shared by every clip (a list of 10,000 clips draws it once).
    static QPixmap placeholderFor(const PlaylistItem& record);

private:
    PlaylistModel* model = nullptr;
    PlaylistThumbnailStore* thumbnails = nullptr;
    std::function<void()> separatorsChanged;
    QSet<quint64> separatorItemIds;  // rows whose clip has a separator below
};
