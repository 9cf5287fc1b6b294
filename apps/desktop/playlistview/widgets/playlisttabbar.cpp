#include "playlistview/widgets/playlisttabbar.h"

#include "app/widgets/uimetrics.h"
#include "media/playlistitemmime.h"
#include "playlistview/widgets/playlistlistwidget.h"
#include "playlistview/widgets/playlistviewcallbacks.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

bool ctrlHeld(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::ControlModifier);
}

} // namespace

void installPlaylistViewCallbacks(PlaylistListWidget* list, PlaylistTabBar* tabBar, PlaylistViewCallbacks callbacks)
{
    if (list) {
        list->itemDropHandler = std::move(callbacks.listItemDrop);
        list->filesDroppedHandler = std::move(callbacks.filesDropped);
        list->contextMenuHandler = std::move(callbacks.contextMenu);
        list->tileActivateHandler = std::move(callbacks.tileActivate);
    }
    if (tabBar)
        tabBar->itemDropHandler = std::move(callbacks.tabItemDrop);
}

PlaylistTabBar::PlaylistTabBar(QWidget* parent)
    : QTabBar(parent)
{
    setProperty("onAirPlaylistNumber", 0);
}

PlaylistTabBar::~PlaylistTabBar() = default;

PlaylistTabBar* createPlaylistTabBar(QWidget* parent)
{
    return new PlaylistTabBar(parent);
}

int PlaylistTabBar::playlistNumberAt(int index) const
{
    return index >= 0 && index < count() ? tabData(index).toInt() : 0;
}

void PlaylistTabBar::setOnAirPlaylistNumber(int playlistNumber)
{
    if (playlistNumber == onAirPlaylistNumber)
        return;
    onAirPlaylistNumber = playlistNumber;
    setProperty("onAirPlaylistNumber", playlistNumber);
    update();
}

int PlaylistTabBar::tabIndexForPlaylist(int playlistNumber) const
{
    for (int i = 0; i < count(); ++i) {
        if (tabData(i).toInt() == playlistNumber)
            return i;
    }
    return -1;
}

int PlaylistTabBar::dropTargetTabAt(const QPoint& pos) const
{
    const int index = tabAt(pos);
    return playlistNumberAt(index) > 0 ? index : -1;
}

void PlaylistTabBar::scheduleHoverSwitch(int index)
{
    if (index < 0)
        return;
    pendingHoverIndex = index;
    if (hoverSwitchScheduled)
        return;
    hoverSwitchScheduled = true;
    QTimer::singleShot(0, this, [this] {
        hoverSwitchScheduled = false;
        const int target = pendingHoverIndex;
        pendingHoverIndex = -1;
        if (playlistNumberAt(target) > 0 && target != currentIndex())
            setCurrentIndex(target);
    });
}

bool PlaylistTabBar::acceptClipDrag(QDropEvent* event)
{
    // Clips only from a drag of this process; see PlaylistListWidget::isInternalDrag.
    if (!dropEventSource(event) || !hasPlaylistItemFormat(event->mimeData())) {
        event->ignore();
        return false;
    }
    event->setDropAction(ctrlHeld(event->modifiers()) ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    return true;
}

void PlaylistTabBar::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptClipDrag(event))
        scheduleHoverSwitch(dropTargetTabAt(event->position().toPoint()));
}

void PlaylistTabBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptClipDrag(event))
        scheduleHoverSwitch(dropTargetTabAt(event->position().toPoint()));
}

void PlaylistTabBar::dropEvent(QDropEvent* event)
{
    if (!acceptClipDrag(event))
        return;
    const int index = dropTargetTabAt(event->position().toPoint());
    const int number = playlistNumberAt(index);
    const quint64 clip = playlistItemIdFromMime(event->mimeData());
    if (number <= 0 || clip == 0 || !itemDropHandler) {
        event->ignore();
        return;
    }
    if (index != currentIndex())
        setCurrentIndex(index);
    itemDropHandler(clip, number, ctrlHeld(event->modifiers()));
}

void PlaylistTabBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    pressedPlaylistNumber = event->button() == Qt::LeftButton ? std::max(0, playlistNumberAt(tabAt(pos))) : 0;
    pressPos = pos;
    tabDragActive = false;
    dropTargetIndex = -1;
    QTabBar::mousePressEvent(event);
}

void PlaylistTabBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (pressedPlaylistNumber > 0 && event->buttons().testFlag(Qt::LeftButton)) {
        if (!tabDragActive && (pos - pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            const int from = tabIndexForPlaylist(pressedPlaylistNumber);
            if (from < 0)
                return;
            const QRect rect = tabRect(from);
            dragPixmap = grab(rect);
            dragHotSpot = pressPos - rect.topLeft();
            tabDragActive = true;
            setCursor(Qt::ClosedHandCursor);
        }
        if (tabDragActive) {
            dragPos = pos;
            dropTargetIndex = dropTargetTabAt(pos);
            update();
            event->accept();
            return;
        }
    }
    QTabBar::mouseMoveEvent(event);
}

void PlaylistTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    const int from = tabIndexForPlaylist(pressedPlaylistNumber);
    const int to = dropTargetTabAt(event->position().toPoint());
    const bool move = tabDragActive && event->button() == Qt::LeftButton && from >= 0 && to >= 0 && from != to;
    pressedPlaylistNumber = 0;
    tabDragActive = false;
    dropTargetIndex = -1;
    dragPixmap = QPixmap();
    unsetCursor();
    update();
    QTabBar::mouseReleaseEvent(event);
    if (move)
        moveTab(from, to);
}

void PlaylistTabBar::paintEvent(QPaintEvent* event)
{
    QTabBar::paintEvent(event);
    QPainter painter(this);
    paintOnAirTab(painter);
    paintTabDrag(painter);
}

void PlaylistTabBar::paintOnAirTab(QPainter& painter)
{
    const int index = onAirPlaylistNumber > 0 ? tabIndexForPlaylist(onAirPlaylistNumber) : -1;
    if (index < 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect rect = tabRect(index).adjusted(1, 1, -2, -1);
    painter.setPen(QPen(QColor(0xE7, 0xA0, 0xA5), 1));
    painter.setBrush(QColor(0x8C, 0x4A, 0x50));
    painter.drawRoundedRect(rect, uiScaled(4), uiScaled(4));
    QFont tabFont = font();
    tabFont.setWeight(index == currentIndex() ? QFont::Bold : QFont::Normal);
    painter.setFont(tabFont);
    painter.setPen(QColor(0xFF, 0xF4, 0xF4));
    painter.drawText(rect, Qt::AlignCenter, tabText(index));
    painter.restore();
}

void PlaylistTabBar::paintTabDrag(QPainter& painter)
{
    const int from = tabIndexForPlaylist(pressedPlaylistNumber);
    if (!tabDragActive || from < 0)
        return;
    painter.save();
    painter.setOpacity(0.6);
    painter.drawPixmap(dragPos - dragHotSpot, dragPixmap);
    painter.setOpacity(1.0);
    if (dropTargetIndex >= 0 && dropTargetIndex != from) {
        const QRect target = tabRect(dropTargetIndex);
        const bool rightEdge = (from < dropTargetIndex) != (layoutDirection() == Qt::RightToLeft);
        const int x = rightEdge ? target.right() : target.left();
        const int y1 = target.top() + uiScaled(3);
        const int y2 = target.bottom() - uiScaled(3);
        const int h = uiScaled(4);
        painter.setPen(QPen(QColor(0, 0, 0, 150), uiScaled(5), Qt::SolidLine, Qt::SquareCap));
        painter.drawLine(x, y1, x, y2);
        painter.setPen(QPen(QColor(0x00, 0x96, 0xff), uiScaled(3), Qt::SolidLine, Qt::SquareCap));
        painter.drawLine(x, y1, x, y2);
        painter.drawLine(x - h, y1, x + h, y1);
        painter.drawLine(x - h, y2, x + h, y2);
    }
    painter.restore();
}
