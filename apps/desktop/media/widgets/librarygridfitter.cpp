/*
 * Sizes the library's tiles to fill the viewport width. A resize reaches the event filter on the
 * viewport, which calls fitLibraryGrid; that writes the same cell to the delegate and the view's
 * grid, so painting and layout agree.
 */
#include "media/widgets/librarygridfitter.h"

#include "app/widgets/uimetrics.h"
#include "media/widgets/librarydelegate.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QListView>

namespace plovis {

LibraryGridFitter::LibraryGridFitter(QAbstractScrollArea* view_)
    : QObject(view_)
    , view(view_)
{
    if (view)
        view->viewport()->installEventFilter(this);
}

LibraryGridFitter::~LibraryGridFitter() = default;

bool LibraryGridFitter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && view && watched == view->viewport())
        fitLibraryGrid(qobject_cast<QListView*>(view));
    return QObject::eventFilter(watched, event);
}

void fitLibraryGrid(QListView* view)
{
    if (!view)
        return;
    auto* delegate = dynamic_cast<LibraryDelegate*>(view->itemDelegate());
    if (!delegate || view->viewMode() != QListView::IconMode)
        return;
    const int w = view->viewport()->width();
    if (w <= 0)
        return;
    const int columns = w >= 2 * uiScaled(110) ? 2 : 1;
    // One pixel is held back so that the columns fit. At a scale of 1, a width of 300 gives two
    // cells of 149, each 137 * 9 / 16 = 77 plus 29, so 106 high.
    const int cellWidth = (w - 1) / columns;
    const int cellHeight =
        (cellWidth - uiScaled(4) - uiScaled(8)) * 9 / 16 + uiScaled(20) + uiScaled(4) + uiScaled(3) + uiScaled(2);
    const QSize cell(cellWidth, cellHeight);
    if (delegate->cellSize == cell && view->gridSize() == cell)
        return;
    delegate->cellSize = cell;
    view->setGridSize(cell);
    view->doItemsLayout();
}

} // namespace plovis
