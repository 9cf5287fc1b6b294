#pragma once

// Paints the clips of the playlist list ("playlistList") as list rows, tiles or, in multi-row
// mode, strips, and sizes them. Holds no clip data: everything comes from the item's data roles,
// the view's "multiRowMode" and "pressedTileItemId" properties and the multi-output label
// provider. What a list row or tile draws over the style's item panel is kept as a picture,
// reused while every input of the paint (roles, state, palette, fonts, texts, scale, device
// pixel ratio) is unchanged. Owned by the list widget it is installed on; GUI thread only.

#include <QStyledItemDelegate>

class QListView;

#include <memory>

namespace playlist_view {

class PlaylistItemDelegate : public QStyledItemDelegate
{
public:
    explicit PlaylistItemDelegate(QObject* parent = nullptr);
    ~PlaylistItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Pictures painted afresh (not taken from the cache) since the delegate was made; for tests.
    int layerPaintCount() const;
    // With false every row and tile is painted directly, as through a painter the kept picture
    // cannot stand in for; for tests comparing both ways. True from the start.
    void setKeepsPictures(bool keep);

private:
    const QListView* view() const;
    // The shadow under a tile's card, from a kept picture.
    void paintCardShadow(QPainter* painter, const QStyleOptionViewItem& option, bool pressed) const;

    struct LayerCache;
    mutable std::unique_ptr<LayerCache> layers;
};

// A new delegate owned by parent (the list widget it will be installed on).
PlaylistItemDelegate* createPlaylistItemDelegate(QObject* parent);

} // namespace playlist_view
