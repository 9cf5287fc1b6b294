#pragma once

// Paints the clips of the playlist list ("playlistList") as list rows, tiles or, in multi-row
// mode, strips, and sizes them. Holds no data: everything comes from the item's data roles, the
// view's "multiRowMode" and "pressedTileItemId" properties and the multi-output label provider.
// Owned by the list widget it is installed on; GUI thread only.

#include <QStyledItemDelegate>

namespace playlist_view {

class PlaylistItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~PlaylistItemDelegate() override = default;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A new delegate owned by parent (the list widget it will be installed on).
PlaylistItemDelegate* createPlaylistItemDelegate(QObject* parent);

} // namespace playlist_view
