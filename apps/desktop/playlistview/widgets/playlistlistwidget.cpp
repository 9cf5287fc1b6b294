/*
 * Turns mouse, drag and context menu input on the clip list into handler calls that carry clip
 * ids, gap numbers or file paths, and draws the drop marker over the items. An id of 0 stands for
 * no clip and a marker gap of -1 for no marker. While onAir() holds, a left press is just
 * remembered and may grow into a drag; otherwise the base class does the selecting, with tile
 * clicks recognised around it. A drop reorders nothing here: it is reported to a handler. Gesture
 * and marker state is mirrored in dynamic properties, so a member and its property must change
 * together.
 */
#include "playlistview/widgets/playlistlistwidget.h"

#include "app/widgets/uimetrics.h"
#include "media/playlistitemmime.h"
#include "playlistview/playlistitemroles.h"
#include "playlistview/widgets/playlistviewcallbacks.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDynamicPropertyChangeEvent>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace {

// The format Qt's item models give their own drag data; isInternalDrag uses it to accept a drag
// begun by an item view of this process.
constexpr char kItemModelFormat[] = "application/x-qabstractitemmodeldatalist";
const QColor kMarker(0x00, 0x96, 0xff);

bool ctrlHeld(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::ControlModifier);
}

int manhattan(const QPoint& a, const QPoint& b)
{
    return (a - b).manhattanLength();
}

// Lays a wide dark stroke, the marker colour and a thin light core over each other, so the order
// matters. The light pen and the marker brush stay set on the painter, and the ellipse that
// paintDropMarker draws next relies on them.
void strokeMarkerLine(QPainter& painter, const QLine& line)
{
    painter.setPen(QPen(QColor(0, 0, 0, 150), 9, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(line);
    painter.setPen(QPen(kMarker, 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(line);
    painter.setPen(QPen(kMarker.lighter(165), 2, Qt::SolidLine, Qt::SquareCap));
    painter.setBrush(kMarker);
}

} // namespace

// Gives the properties their idle values, so that a reader finds a valid one before the first
// gesture.
PlaylistListWidget::PlaylistListWidget(QWidget* parent)
    : QListWidget(parent)
{
    setProperty("dropMarkerGap", -1);
    setProperty("dragPixmapOpacity", 0.6);
    setProperty("pressedTileItemId", QVariant::fromValue<qulonglong>(0));
    setProperty("tileSelectOnlyGesture", false);
}

PlaylistListWidget::~PlaylistListWidget() = default;

PlaylistListWidget* createPlaylistListWidget(QWidget* parent)
{
    return new PlaylistListWidget(parent);
}

bool PlaylistListWidget::event(QEvent* event)
{
    // Qt sends this from setProperty itself, so the flag never lags the property.
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "multiRowMode")
        multiRowModeFlag = property("multiRowMode").toBool();
    return QListWidget::event(event);
}

void PlaylistListWidget::setOnAirCallbacks(OnAirGuard guard, ItemHandler editItem)
{
    onAirGuard = std::move(guard);
    editItemHandler = std::move(editItem);
}

// Gives 0 both for empty space and for an item without an id, so callers need one test.
quint64 PlaylistListWidget::itemIdAt(const QPoint& pos) const
{
    const QListWidgetItem* item = itemAt(pos);
    return item ? item->data(playlist_view::ItemIdRole).toULongLong() : 0;
}

// Searches by id and returns null when no item carries it, which startDrag takes as nothing to
// drag.
QListWidgetItem* PlaylistListWidget::itemForClip(quint64 itemId) const
{
    for (int i = 0; i < count(); ++i) {
        if (item(i)->data(playlist_view::ItemIdRole).toULongLong() == itemId)
            return item(i);
    }
    return nullptr;
}

// Gap n lies before item n, so the result runs from 0 to count(). In rows the centre decides: with
// rows 40 pixels high from the top, y = 50 is past the centre of row 0 (19) but above that of row
// 1 (59), giving gap 1.
int PlaylistListWidget::dropGapAt(const QPoint& pos) const
{
    const bool tiles = viewMode() == QListView::IconMode;
    for (int i = 0; i < count(); ++i) {
        const QRect r = visualItemRect(item(i));
        if (!tiles) {
            if (pos.y() < r.center().y())
                return i;
            continue;
        }
        // Relies on tiles being laid out row by row. A point beside the last tile of a row, or
        // between two rows, passes every earlier tile and stops here, at the first tile of the
        // next row.
        if (pos.y() < r.top())
            return i;
        if (pos.y() <= r.bottom() && pos.x() < r.center().x())
            return i;
        // The left half has returned already, so this is the right half, whose gap is the one
        // after the tile.
        if (pos.y() <= r.bottom() && pos.x() <= r.right())
            return i + 1;
    }
    return count();
}

// Clamping keeps -1 out, so hiding the marker takes clearDropMarker. The early return spares a
// repaint on each drag move within the same gap.
void PlaylistListWidget::setDropMarkerGap(int gap)
{
    gap = std::clamp(gap, 0, count());
    if (gap == markerGap)
        return;
    markerGap = gap;
    setProperty("dropMarkerGap", gap);
    viewport()->update();
}

void PlaylistListWidget::clearDropMarker()
{
    if (markerGap < 0)
        return;
    markerGap = -1;
    setProperty("dropMarkerGap", -1);
    viewport()->update();
}

void PlaylistListWidget::clearPressedTile()
{
    if (pressedTileItemId == 0)
        return;
    pressedTileItemId = 0;
    setProperty("pressedTileItemId", QVariant::fromValue<qulonglong>(0));
    viewport()->update();
}

void PlaylistListWidget::mousePressEvent(QMouseEvent* event)
{
    // Drops whatever an earlier press left behind, in case its release did not reach this widget.
    pendingPressItemId = 0;
    clearPressedTile();
    tileGestureArmed = false;
    const QPoint pos = event->position().toPoint();
    if (onAir()) {
        // While ON AIR a press selects nothing: only a drag or a double-click may follow.
        if (event->button() == Qt::LeftButton) {
            // The id is kept instead of the item pointer, so a list rebuilt before the drag starts
            // leaves nothing dangling; startDrag looks the item up again.
            pendingPressItemId = itemIdAt(pos);
            pendingPressPos = pos;
        }
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    const quint64 clip = itemIdAt(pos);
    if (viewMode() == QListView::IconMode && event->button() == Qt::LeftButton && clip != 0) {
        pressedTileItemId = clip;
        tilePressPos = pos;
        tileGestureArmed = true;
        setProperty("pressedTileItemId", QVariant::fromValue<qulonglong>(clip));
        setProperty("tileSelectOnlyGesture", ctrlHeld(event->modifiers()));
        if (QListWidgetItem* pressed = itemAt(pos))
            viewport()->update(visualItemRect(pressed));
    }
    QListWidget::mousePressEvent(event);
}

void PlaylistListWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Tested before onAir(), so a press remembered on air keeps its meaning if that state ends
    // before the button is released.
    if (pendingPressItemId != 0) {
        if (event->buttons().testFlag(Qt::LeftButton)
            && manhattan(pos, pendingPressPos) >= QApplication::startDragDistance()) {
            // The press did not change the current item, so the override tells startDrag which
            // clip to take. The pending id is cleared first because a drag runs its own event
            // loop, and a move handled there must not start a second one.
            dragItemOverride = pendingPressItemId;
            pendingPressItemId = 0;
            startDrag(Qt::CopyAction | Qt::MoveAction);
            dragItemOverride = 0;
        }
        event->accept();
        return;
    }
    // The base class would change the selection or start its own drag on such a move.
    if (onAir()) {
        event->accept();
        return;
    }
    // Once moved this far the gesture is no click, and the release will not activate the tile.
    // With a drag distance of 10, 6 pixels right and 4 down are enough.
    if (tileGestureArmed && manhattan(pos, tilePressPos) >= QApplication::startDragDistance()) {
        tileGestureArmed = false;
        clearPressedTile();
    }
    QListWidget::mouseMoveEvent(event);
}

void PlaylistListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class did not see a press taken on air, so its release is kept from it too, even
    // when the state has ended in between.
    if (pendingPressItemId != 0 || onAir()) {
        pendingPressItemId = 0;
        event->accept();
        return;
    }
    quint64 clip = 0;
    bool selectOnly = false;
    if (event->button() == Qt::LeftButton) {
        clip = itemIdAt(event->position().toPoint());
        selectOnly = ctrlHeld(event->modifiers());
    }
    // Decided before the base class call, which can emit signals whose receivers change the list
    // or this state.
    const bool tileClick = tileGestureArmed && viewMode() == QListView::IconMode && clip != 0
        && clip == pressedTileItemId && !selectOnly;
    QListWidget::mouseReleaseEvent(event);
    // With Ctrl held, the item under the pointer ends as the sole selection, whatever the base
    // class made of the modifier.
    if (!tileClick && selectOnly) {
        if (QListWidgetItem* under = itemAt(event->position().toPoint()))
            setCurrentItem(under, QItemSelectionModel::ClearAndSelect);
    }
    // The gesture is put back to idle before the handler runs, which may rebuild the list; clip is
    // a local copy and stays valid.
    clearPressedTile();
    setProperty("tileSelectOnlyGesture", false);
    tileGestureArmed = false;
    if (tileClick && tileActivateHandler)
        tileActivateHandler(clip);
}

void PlaylistListWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (onAir()) {
        // Forgets the press, so that moving with the button still down does not begin a drag.
        pendingPressItemId = 0;
        if (event->button() == Qt::LeftButton) {
            const quint64 clip = itemIdAt(event->position().toPoint());
            if (clip != 0 && editItemHandler)
                editItemHandler(clip);
        }
        event->accept();
        return;
    }
    // Only the left button opens a clip in EDIT. The base class reports right and middle double
    // clicks too, and a quick pair of right clicks would replace the clip in EDIT and drop its
    // unapplied edits; the second press is taken as a plain press.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void PlaylistListWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (!contextMenuHandler) {
        QListWidget::contextMenuEvent(event);
        return;
    }
    // A menu opened by key belongs to the current item, not to what lies under the event's
    // position.
    QListWidgetItem* target = event->reason() == QContextMenuEvent::Keyboard ? currentItem() : itemAt(event->pos());
    const quint64 clip = target ? target->data(playlist_view::ItemIdRole).toULongLong() : 0;
    if (clip == 0) {
        event->ignore();
        return;
    }
    // The id was read beforehand, since a change of current item emits signals that may alter the
    // list. On air the selection stays as it is.
    if (!onAir())
        setCurrentItem(target);
    contextMenuHandler(clip, event->globalPos());
    event->accept();
}

bool PlaylistListWidget::isInternalDrag(const QDropEvent* event) const
{
    // Only a drag of this process has a source. A clip payload from another program or a second
    // running instance names a clip of another document and is treated like any foreign drag.
    const QObject* source = dropEventSource(event);
    if (!source)
        return false;
    const QMimeData* data = event->mimeData();
    return hasPlaylistItemFormat(data) || source == this || source == viewport()
        || (data && data->hasFormat(QString::fromLatin1(kItemModelFormat)));
}

// Shared by enter and move: entering is true once per drag, and the answer found then serves the
// later moves.
void PlaylistListWidget::acceptDragAt(QDropEvent* event, bool entering)
{
    if (entering)
        foreignDragHasFiles = false;
    if (isInternalDrag(event)) {
        setDropMarkerGap(dropGapAt(event->position().toPoint()));
        event->setDropAction(ctrlHeld(event->modifiers()) ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
        return;
    }
    // Dropped files are reported without a gap, so no marker is shown for them.
    clearDropMarker();
    // The URLs of another program's drag come from that program, and this thread waits for its
    // answer; they do not change during the drag, so a slow program is asked once, not on every
    // move (which stalls the window and makes the program give the drop up).
    if (entering)
        foreignDragHasFiles = !localFilesFromMime(event->mimeData()).isEmpty();
    if (!foreignDragHasFiles) {
        event->ignore();
        return;
    }
    event->setDropAction(event->proposedAction());
    event->accept();
}

// The base class is not called, because it judges by the model's own formats while the verdict
// here is acceptDragAt's.
void PlaylistListWidget::dragEnterEvent(QDragEnterEvent* event)
{
    acceptDragAt(event, true);
}

void PlaylistListWidget::dragMoveEvent(QDragMoveEvent* event)
{
    acceptDragAt(event, false);
}

void PlaylistListWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    clearDropMarker();
    QListWidget::dragLeaveEvent(event);
}

void PlaylistListWidget::dropEvent(QDropEvent* event)
{
    if (isInternalDrag(event)) {
        // Counted with the dragged clip still in place: dragging the first of three rows to the
        // end reports gap 3, not 2.
        const int gap = dropGapAt(event->position().toPoint());
        const quint64 clip = playlistItemIdFromMime(event->mimeData());
        const bool copy = ctrlHeld(event->modifiers());
        clearDropMarker();
        if (clip != 0 && itemDropHandler) {
            itemDropHandler(clip, gap, copy);
            event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    const QStringList paths = localFilesFromMime(event->mimeData());
    clearDropMarker();
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    if (filesDroppedHandler)
        filesDroppedHandler(paths);
    event->setDropAction(event->proposedAction());
    event->accept();
}

// Reached from the base class for an ordinary drag and from mouseMoveEvent on air. The pressed
// look is cleared before the item is grabbed, so it does not show in the drag picture.
void PlaylistListWidget::startDrag(Qt::DropActions)
{
    tileGestureArmed = false;
    clearPressedTile();
    setProperty("tileSelectOnlyGesture", false);
    QListWidgetItem* dragged = dragItemOverride != 0 ? itemForClip(dragItemOverride) : currentItem();
    const quint64 clip = dragged ? dragged->data(playlist_view::ItemIdRole).toULongLong() : 0;
    if (clip == 0)
        return;
    const QRect rect = visualItemRect(dragged);
    const QPixmap grab = viewport()->grab(rect);
    QPixmap faded(grab.size());
    // On a screen with ratio 2 an item of 200 by 100 is grabbed as 400 by 200 pixels; without the
    // same ratio here the picture would be dragged at twice its size.
    faded.setDevicePixelRatio(grab.devicePixelRatio());
    faded.fill(Qt::transparent);
    {
        QPainter painter(&faded);
        painter.setOpacity(0.6);
        painter.drawPixmap(0, 0, grab);
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(createPlaylistItemMimeData(clip));
    drag->setPixmap(faded);
    // Keeps the picture under the pointer where the item was gripped.
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rect.topLeft());
    const Qt::DropAction defaultAction = ctrlHeld(QGuiApplication::keyboardModifiers()) ? Qt::CopyAction : Qt::MoveAction;
    if (dragExecutor)
        dragExecutor(drag, Qt::CopyAction | Qt::MoveAction, defaultAction);
    else
        drag->exec(Qt::CopyAction | Qt::MoveAction, defaultAction);
    drag->deleteLater();
}

void PlaylistListWidget::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    // Drawn after the base class so that it lies over the items. The count test matters because
    // paintDropMarker reads the first or last item.
    if (markerGap >= 0 && count() > 0)
        paintDropMarker();
}

void PlaylistListWidget::paintDropMarker()
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int width = viewport()->width();
    const int height = viewport()->height();
    const int gap = markerGap;
    if (viewMode() != QListView::IconMode) {
        int y = 0;
        // A gap beyond the end, possible if items went away while the marker was shown, is drawn
        // below the last row.
        if (gap == 0)
            y = visualItemRect(item(0)).top();
        else if (gap >= count())
            y = visualItemRect(item(count() - 1)).bottom() + 1;
        else
            y = (visualItemRect(item(gap - 1)).bottom() + visualItemRect(item(gap)).top()) / 2;
        // Keeps the circle of radius 7 inside the viewport: y = 0 becomes 8. The inner max holds
        // the upper bound at 8 or more in a very low viewport, as std::clamp needs ordered bounds.
        y = std::clamp(y, 8, std::max(8, height - 8));
        strokeMarkerLine(painter, QLine(12, y, width - 8, y));
        painter.drawEllipse(QPoint(9, y), 7, 7);
        return;
    }
    // The tile whose height the vertical line takes; x is found separately, since the line may
    // stand at its left edge, its right edge or midway to the tile before.
    QRect reference;
    int x = 0;
    if (gap == 0) {
        reference = visualItemRect(item(0));
        x = reference.left();
    } else if (gap >= count()) {
        reference = visualItemRect(item(count() - 1));
        x = reference.right() + 1;
    } else {
        const QRect previous = visualItemRect(item(gap - 1));
        reference = visualItemRect(item(gap));
        // A gap that starts a new row of tiles is marked at the row's first tile.
        x = std::abs(previous.center().y() - reference.center().y()) > uiScaled(2)
            ? reference.left()
            : (previous.right() + reference.left()) / 2;
    }
    x = std::clamp(x, 8, std::max(8, width - 8));
    // Limits the line to the visible part of a tile that is partly scrolled out of view.
    const int y1 = std::max(reference.top() + uiScaled(5), 8);
    const int y2 = std::min(reference.bottom() - uiScaled(5), height - 8);
    strokeMarkerLine(painter, QLine(x, y1, x, y2));
    painter.drawEllipse(QPoint(x, y1), 7, 7);
}
