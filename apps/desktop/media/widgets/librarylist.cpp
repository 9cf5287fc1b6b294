/*
 * A list that serves as both drag source and drop target for library clips and local files. It
 * changes no rows itself: drops and context menus go to handlers, which may be unset. Entering a
 * drag decides whether it is acceptable and stores the answer for the moves that follow, while the
 * drop checks the data afresh. An item id of 0 means no clip throughout.
 */
#include "media/widgets/librarylist.h"

#include "media/playlistitemmime.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>

namespace plovis {

LibraryList::LibraryList(QWidget* parent)
    : QListWidget(parent)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
}

LibraryList::~LibraryList() = default;

// A drag from another program has no source object here, so an item id in its data is ignored and
// only its files can count.
quint64 libraryDropItemId(const QMimeData* mime, const QObject* source)
{
    return source ? playlistItemIdFromMime(mime) : 0;
}

bool acceptsLibraryDrop(const LibraryList* list, const QMimeData* mime, const QObject* source)
{
    if (source && list && (source == list || source == list->viewport()))
        return false;
    if (libraryDropItemId(mime, source) != 0)
        return true;
    return !localFilesFromMime(mime).isEmpty();
}

void LibraryList::contextMenuEvent(QContextMenuEvent* event)
{
    // The item under the pointer becomes current before the handler runs, so a menu can act on the
    // current item. A click on empty space leaves the current item as it was.
    if (QListWidgetItem* hit = itemAt(event->pos()))
        setCurrentItem(hit);
    if (contextMenuHandler)
        contextMenuHandler(event->globalPos());
    event->accept();
}

void LibraryList::acceptOrIgnore(QDropEvent* event, bool entering)
{
    // The URLs of another program's drag come from that program, and this thread waits for its
    // answer; the drag's data does not change, so a slow program is asked once, not on every move.
    if (entering)
        dragAccepted = acceptsLibraryDrop(this, event->mimeData(), dropEventSource(event));
    if (dragAccepted) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void LibraryList::dragEnterEvent(QDragEnterEvent* event)
{
    acceptOrIgnore(event, true);
}

void LibraryList::dragMoveEvent(QDragMoveEvent* event)
{
    acceptOrIgnore(event, false);
}

void LibraryList::dropEvent(QDropEvent* event)
{
    const QObject* source = dropEventSource(event);
    if (!acceptsLibraryDrop(this, event->mimeData(), source)) {
        event->ignore();
        return;
    }
    // A clip wins over URLs carried by the same drag; the list never moves its own rows.
    if (const quint64 itemId = libraryDropItemId(event->mimeData(), source); itemId != 0) {
        if (itemDropHandler)
            itemDropHandler(itemId);
    } else if (filesDropHandler) {
        // Reached only with no clip id, so the check above has already found at least one local
        // file.
        filesDropHandler(localFilesFromMime(event->mimeData()));
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void LibraryList::startDrag(Qt::DropActions)
{
    QListWidgetItem* item = currentItem();
    if (!item)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(createPlaylistItemMimeData(item->data(LibraryItemIdRole).toULongLong()));
    const QRect rect = visualItemRect(item);
    if (rect.isValid()) {
        drag->setPixmap(viewport()->grab(rect));
        // The pointer's offset within the item, so the dragged picture stays under the cursor at
        // the point where it was grabbed.
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rect.topLeft());
    }
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

} // namespace plovis
