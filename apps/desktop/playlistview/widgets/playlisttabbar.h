#pragma once

// The playlist tabs of the panel: one per playlist (tab data = playlist number; the last tab,
// which adds a playlist, carries 0). A drop target for clips, switches to a tab a clip is dragged
// over, reorders playlists by dragging a tab and marks the tab of the ON AIR playlist. Knows no
// model. GUI thread only.

#include <QPixmap>
#include <QPoint>
#include <QTabBar>

#include <functional>

class PlaylistTabBar : public QTabBar
{
public:
    using ItemDropHandler = std::function<void(quint64 itemId, int playlistNumber, bool copy)>;

    explicit PlaylistTabBar(QWidget* parent = nullptr);
    ~PlaylistTabBar() override;

    // Stores the number, publishes "onAirPlaylistNumber" and repaints; nothing when unchanged.
    void setOnAirPlaylistNumber(int playlistNumber);
    int tabIndexForPlaylist(int playlistNumber) const;
    // QTabBar::tabAt, or -1 when that tab is no playlist.
    int dropTargetTabAt(const QPoint& pos) const;
    // Posts one switch per event-loop turn, to the last tab hovered; negative indexes do nothing.
    void scheduleHoverSwitch(int index);
    int playlistNumberAt(int index) const;

    ItemDropHandler itemDropHandler;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptClipDrag(QDropEvent* event);
    void paintOnAirTab(QPainter& painter);
    void paintTabDrag(QPainter& painter);

    int pressedPlaylistNumber = 0;
    QPoint pressPos;
    QPoint dragPos;
    QPoint dragHotSpot;
    QPixmap dragPixmap;
    int dropTargetIndex = -1;
    bool tabDragActive = false;
    int onAirPlaylistNumber = 0;
    int pendingHoverIndex = -1;
    bool hoverSwitchScheduled = false;
};

PlaylistTabBar* createPlaylistTabBar(QWidget* parent);
