#pragma once

// The clip list of the playlist panel ("playlistList"), in list or tile layout: drag source and
// drop target of clips, drop target of media files, its own drop marker, context-menu requests and
// the tile and ON AIR gestures. Knows no model: every change leaves through a callback the panel
// installs. GUI thread only.

#include <QListWidget>
#include <QPoint>

#include <functional>

class QDrag;

class PlaylistListWidget : public QListWidget
{
public:
    using ItemDropHandler = std::function<void(quint64 itemId, int gap, bool copy)>;
    using FilesDroppedHandler = std::function<void(const QStringList& filePaths)>;
    using ContextMenuHandler = std::function<void(quint64 itemId, const QPoint& globalPos)>;
    using ItemHandler = std::function<void(quint64 itemId)>;
    using OnAirGuard = std::function<bool()>;
    // Runs a prepared drag; the default calls QDrag::exec. Tests capture the drag data here.
    using DragExecutor = std::function<void(QDrag* drag, Qt::DropActions actions, Qt::DropAction defaultAction)>;

    explicit PlaylistListWidget(QWidget* parent = nullptr);
    ~PlaylistListWidget() override;

    void setOnAirCallbacks(OnAirGuard guard, ItemHandler editItem);
    void setDragExecutor(DragExecutor executor) { dragExecutor = std::move(executor); }

    // The clip of the item at a viewport position; 0 for none.
    quint64 itemIdAt(const QPoint& pos) const;
    // The gap (0..count) a drop at a viewport position goes to.
    int dropGapAt(const QPoint& pos) const;
    void setDropMarkerGap(int gap);
    void clearDropMarker();
    void clearPressedTile();
    int dropMarkerGap() const { return markerGap; }
    // The list's "multiRowMode" property, kept in a flag: the item delegate asks for it for every
    // row of a layout, and a dynamic property's name lookup costs more than the rest of a row.
    bool multiRowMode() const { return multiRowModeFlag; }

    ItemDropHandler itemDropHandler;
    FilesDroppedHandler filesDroppedHandler;
    ContextMenuHandler contextMenuHandler;
    ItemHandler tileActivateHandler;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    bool onAir() const { return onAirGuard && onAirGuard(); }
    bool isInternalDrag(const QDropEvent* event) const;
    void acceptDragAt(QDropEvent* event, bool entering);
    void paintDropMarker();
    QListWidgetItem* itemForClip(quint64 itemId) const;

    OnAirGuard onAirGuard;
    ItemHandler editItemHandler;
    DragExecutor dragExecutor;
    quint64 pendingPressItemId = 0;
    QPoint pendingPressPos;
    quint64 dragItemOverride = 0;
    QPoint tilePressPos;
    quint64 pressedTileItemId = 0;
    bool tileGestureArmed = false;
    int markerGap = -1;
    bool foreignDragHasFiles = false; // asked once per drag, on entering
    bool multiRowModeFlag = false;
};

PlaylistListWidget* createPlaylistListWidget(QWidget* parent);
