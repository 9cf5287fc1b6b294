#pragma once

#include <QObject>

class QAbstractScrollArea;
class QListView;

namespace plovis {

// Refits the tile grid whenever the list's viewport is resized; never consumes the event.
class LibraryGridFitter : public QObject
{
public:
    explicit LibraryGridFitter(QAbstractScrollArea* view);
    ~LibraryGridFitter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* view = nullptr;
};

// Tiles only (icon mode with a LibraryDelegate): one column below 220 design pixels of viewport
// width, else two; the tile height follows a 16:9 thumbnail plus the name line. Lays the items
// out again only when the size changed.
void fitLibraryGrid(QListView* view);

} // namespace plovis
