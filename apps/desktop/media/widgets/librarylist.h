#pragma once

// The widgets under the Filler Content header: the clip list with the library's drag-and-drop
// rules, the painter of its tiles and rows, and the fitter that keeps two tile columns filling
// the list's width. Only the media library panel builds them; they are declared here for its
// tests and benchmark. GUI thread only.

#include "media/widgets/librarydelegate.h"
#include "media/widgets/librarygridfitter.h"

#include <QListWidget>
#include <QStringList>

#include <functional>

class QMimeData;

namespace plovis {

// Item data of a library row; the name, thumbnail and offline brush use the standard roles.
enum LibraryItemRole {
    LibraryItemIdRole = Qt::UserRole + 1,         // quint64 clip ID
    LibraryOnAirRole = Qt::UserRole + 2,          // bool
    LibraryCueRole = Qt::UserRole + 3,            // bool: a TAKE of the clip is being cued
    LibraryDurationRole = Qt::UserRole + 4,       // QString, may be empty
    LibraryThumbnailModeRole = Qt::UserRole + 5,  // bool: tiles
};

// Accepts clips and local files, never its own rows: a drag that starts here and ends here is
// refused, so the library order changes only through the playlist model.
class LibraryList : public QListWidget
{
public:
    explicit LibraryList(QWidget* parent);
    ~LibraryList() override;

    std::function<void(quint64 itemId)> itemDropHandler;
    std::function<void(const QStringList& paths)> filesDropHandler;
    std::function<void(const QPoint& globalPos)> contextMenuHandler;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void acceptOrIgnore(QDropEvent* event, bool entering);

    bool dragAccepted = false; // decided once per drag, on entering
};

// The drop rule: never the list's own drag; a clip (of a drag from this process) or at least one
// local file. `source` is null for a drag from another process, whose clip ID names a clip of
// another document and so does not count.
bool acceptsLibraryDrop(const LibraryList* list, const QMimeData* mime, const QObject* source);
// The clip ID a drop carries when it counts, else 0.
quint64 libraryDropItemId(const QMimeData* mime, const QObject* source);

} // namespace plovis
