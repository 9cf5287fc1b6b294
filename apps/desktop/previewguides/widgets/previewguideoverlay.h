#pragma once

// plovis::PreviewGuideOverlay ("previewGuideOverlay"): a transparent, click-through tool window
// of the video widget's top-level window that stays exactly over the visible part of the widget
// and draws the preview guides and counter cells there. Nothing is drawn into the video.
//
// It follows the widget on the next event-loop turn after a move, resize, show, hide, reparent
// or window state change of the widget, its window or any widget between them, and every 250 ms
// while it is wanted on screen. In adaptive mode it reads, every 66 ms, the picture the program
// itself presented to the widget's video surface (never the screen) and draws each guide pixel in
// a contrasting colour; a widget without a registered surface keeps the fixed colours. Without a
// compositing manager the lines are drawn opaque through a shape mask, without the frame shade.
// Owned by the PreviewGuideController; GUI thread only.

#include "previewguides/previewcounterrow.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace plovis {

class PreviewGuideOverlay : public QWidget
{
    Q_OBJECT

public:
    // Hidden until wanted; parented to videoWidget's window (null: never shown).
    explicit PreviewGuideOverlay(QWidget* videoWidget);
    ~PreviewGuideOverlay() override;

    void setGuideState(bool enabled, int guideMask, bool adaptive);
    // Equal rows change nothing, not even a repaint.
    void setCounters(const QList<PreviewCounterRow>& rows);
    void refreshVisibility();
    // Hides for good: no more following or pictures (the program is shutting down).
    void stop();
    bool isStopped() const { return stopped_; }

    // Enabled with a non-zero guide mask, or counter rows to show.
    bool isWantedOnScreen() const;

    bool guidesEnabled() const { return enabled_; }
    int guideMask() const { return guideMask_; }
    bool isAdaptive() const { return adaptive_; }
    QList<PreviewCounterRow> counters() const { return counters_; }
    bool isFollowing() const { return followTimer_.isActive(); }
    bool isCapturing() const { return captureTimer_.isActive(); }
    // The video area in the overlay's own coordinates (negative when the overlay is clipped).
    QRect videoRect() const { return QRect(videoPos_, videoSize_); }
    const QImage& captureImage() const { return capture_; }
    // True once a capture source was looked for and found (the widget presents through a sink).
    bool hasCaptureSource() const { return captureSourceFound_; }
    // Whether the last paint blended translucently (a compositing manager ran).
    bool isCompositing() const { return compositing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void watchChain();
    void scheduleFollow();
    void followVideo();
    void updateCapture();
    void captureBackground();
    void raiseAboveOwner();
    void repaintContent();
    void paintContent(QPainter& painter, bool shade);
    void paintGuides(QPainter& painter, bool shade);
    QImage adaptiveGuides(const QRectF& guideRect) const;
    QImage opaqueContent();

    QPointer<QWidget> video_;
    QList<QPointer<QWidget>> watched_;
    QTimer followTimer_;
    QTimer captureTimer_;
    QImage capture_;
    bool enabled_ = false;
    bool adaptive_ = false;
    int guideMask_ = 0;
    bool captureSourceTried_ = false;
    bool captureSourceFound_ = false;
    bool followPending_ = false;
    bool stopped_ = false;
    bool compositing_ = true;
    QList<PreviewCounterRow> counters_;
    QPoint videoPos_;
    QSize videoSize_;
    QImage opaque_;    // without a compositor: what the shape mask shows
    QRegion shape_;
};

} // namespace plovis
