#pragma once

// The painter of the library's tiles and rows (the item data roles in librarylist.h).

#include <QSize>
#include <QStyledItemDelegate>

namespace plovis {

class LibraryDelegate : public QStyledItemDelegate
{
public:
    explicit LibraryDelegate(QObject* parent);
    ~LibraryDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QSize cellSize;
};

} // namespace plovis
