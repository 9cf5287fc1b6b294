/*
 * Keeps a see-through window over a video widget and paints guide lines and counter cells into it.
 * When the wanted state may have changed, refreshVisibility starts or stops the follow timer and
 * calls followVideo, which finds the visible part of the video, then moves, shows or hides the
 * window and restacks it. updateCapture decides from mode and visibility whether the capture timer
 * keeps filling capture_, the picture that adaptive colours are computed from. State changes
 * repaint through repaintContent, which without a compositor must first render opaque_ and set the
 * window mask, because the paint event then just copies opaque_.
 */
#include "previewguides/widgets/previewguideoverlay.h"

#include "gst/video/video_surface_registry.h"
#include "platform/windows/overlaywindows.h"
#include "previewguides/previewguidedrawing.h"
#include "previewguides/adaptiveguides.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

namespace plovis {

namespace {

constexpr int kFollowIntervalMs = 250;
constexpr int kCaptureIntervalMs = 66;
constexpr double kCounterLargestPixelSize = 30;

bool followsEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::WindowStateChange:
        return true;
    default:
        return false;
    }
}

bool translucentWindows()
{
    // Only X11 needs a compositing manager for a translucent window; other platforms blend.
    return QGuiApplication::platformName() != QLatin1String("xcb") || platform::compositingManagerRunning();
}

// The native windows under widget (itself included) that a surface sink presents to.
QList<QWidget*> presentedSurfaces(QWidget* widget)
{
    QList<QWidget*> surfaces;
    if (!widget)
        return surfaces;
    // findChildren leaves out the widget itself, so it is put in first.
    QList<QWidget*> candidates{widget};
    candidates += widget->findChildren<QWidget*>();
    for (QWidget* candidate : candidates) {
        // internalWinId reports 0 for a widget without a native window, whereas winId would create
        // one as a side effect.
        const WId id = candidate->internalWinId();
        if (id != 0 && isPresentedSurface(quintptr(id)))
            surfaces.append(candidate);
    }
    return surfaces;
}

} // namespace

PreviewGuideOverlay::PreviewGuideOverlay(QWidget* videoWidget)
    : QWidget(videoWidget ? videoWidget->window() : nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
                  | Qt::NoDropShadowWindowHint),
      video_(videoWidget)
{
    setObjectName(QStringLiteral("previewGuideOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    followTimer_.setInterval(kFollowIntervalMs);
    captureTimer_.setInterval(kCaptureIntervalMs);
    captureTimer_.setTimerType(Qt::PreciseTimer);
    connect(&followTimer_, &QTimer::timeout, this, &PreviewGuideOverlay::followVideo);
    connect(&captureTimer_, &QTimer::timeout, this, &PreviewGuideOverlay::captureBackground);
    watchChain();
}

PreviewGuideOverlay::~PreviewGuideOverlay()
{
    for (const QPointer<QWidget>& widget : std::as_const(watched_)) {
        if (widget)
            widget->removeEventFilter(this);
    }
}

void PreviewGuideOverlay::watchChain()
{
    for (const QPointer<QWidget>& widget : std::as_const(watched_)) {
        if (widget)
            widget->removeEventFilter(this);
    }
    watched_.clear();
    // The walk includes the top-level window and stops there, since positions above it do not
    // affect where the video is on screen.
    for (QWidget* widget = video_; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        widget->installEventFilter(this);
        watched_.append(widget);
    }
}

bool PreviewGuideOverlay::isWantedOnScreen() const
{
    // Counters do not depend on enabled_: with guides off, a single counter row still keeps the
    // overlay up.
    return !stopped_ && ((enabled_ && guideMask_ != 0) || !counters_.isEmpty());
}

void PreviewGuideOverlay::setGuideState(bool enabled, int guideMask, bool adaptive)
{
    enabled_ = enabled;
    guideMask_ = guideMask;
    adaptive_ = adaptive;
    refreshVisibility();
}

void PreviewGuideOverlay::setCounters(const QList<PreviewCounterRow>& rows)
{
    if (rows == counters_)
        return;
    const bool emptinessChanged = rows.isEmpty() != counters_.isEmpty();
    counters_ = rows;
    // Between empty and not, whether the overlay is wanted may change; either way it repaints.
    if (emptinessChanged)
        refreshVisibility();
    else
        repaintContent();
}

void PreviewGuideOverlay::refreshVisibility()
{
    if (isWantedOnScreen())
        followTimer_.start();
    else
        followTimer_.stop();
    // followVideo comes first because updateCapture tests isVisible. The separate updateCapture
    // call is still needed: followVideo skips it when an overlay that is already showing stays up,
    // for example when just the adaptive flag changed.
    followVideo();
    updateCapture();
    repaintContent();
}

void PreviewGuideOverlay::stop()
{
    // Nothing resets stopped_, so isWantedOnScreen stays false and a follow still waiting in the
    // event queue cannot show the window again.
    stopped_ = true;
    followTimer_.stop();
    captureTimer_.stop();
    capture_ = QImage();
    hide();
}

bool PreviewGuideOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (followsEvent(event->type())) {
        // A new parent means a different chain of ancestors, so the filters move to it before the
        // follow is queued.
        if (event->type() == QEvent::ParentChange && watched != this)
            watchChain();
        scheduleFollow();
    }
    // The events are observed, not consumed; returning true would keep them from the video widget
    // and its ancestors.
    return false;
}

void PreviewGuideOverlay::scheduleFollow()
{
    // A burst of events, such as a move and a resize together, collapses into one follow. The flag
    // is cleared before followVideo runs, so an event caused by the follow itself can queue
    // another.
    if (followPending_)
        return;
    followPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            followPending_ = false;
            followVideo();
        },
        Qt::QueuedConnection);
}

// Computes the visible part of the video by clipping it against each ancestor in turn, then
// applies position, visibility and stacking. A 640x360 video at (-30,20) in an 800x600 window
// starts as (1,1) 638x358, becomes (-29,21) in window coordinates and is clipped to (0,21)
// 609x358. videoPos_ is then (-29,0) while videoSize_ stays 638x358, so guides keep the
// proportions of the whole video and are cut off at the edge instead of squeezed.
void PreviewGuideOverlay::followVideo()
{
    QWidget* top = video_ ? video_->window() : nullptr;
    const bool mayShow = isWantedOnScreen() && video_ && video_->isVisible() && top && top->isVisible()
        && !top->isMinimized();
    QRect visible;
    if (mayShow) {
        visible = QRect(QPoint(1, 1), video_->size() - QSize(2, 2));
        for (QWidget* widget = video_; widget != top && widget->parentWidget(); widget = widget->parentWidget()) {
            visible.translate(widget->pos());
            visible &= widget->parentWidget()->rect();
        }
    }
    if (!mayShow || visible.isEmpty()) {
        // After hiding, updateCapture stops the capture timer and drops the old picture, as both
        // are kept just for a visible overlay.
        if (isVisible())
            hide();
        updateCapture();
        return;
    }
    const QRect geometry(top->mapToGlobal(visible.topLeft()), visible.size());
    const QPoint videoPos = video_->mapToGlobal(QPoint(1, 1)) - geometry.topLeft();
    const QSize videoSize = video_->size() - QSize(2, 2);
    // Asked again on each follow, so a compositing manager that starts or quits while the overlay
    // is up switches the drawing mode.
    const bool compositing = translucentWindows();
    if (videoPos != videoPos_ || videoSize != videoSize_ || compositing != compositing_) {
        videoPos_ = videoPos;
        videoSize_ = videoSize;
        compositing_ = compositing;
        repaintContent();
    }
    if (this->geometry() != geometry) {
        setGeometry(geometry);
        // opaque_ and the mask are rendered at the window's size, so they have to be rebuilt after
        // the geometry is set. With a compositor the paint event draws afresh and needs no such
        // preparation.
        if (!compositing_)
            repaintContent();
    }
    // Not isHidden(): a window that was never shown is neither hidden nor visible.
    if (!isVisible()) {
        show();
        updateCapture();
    }
    // Done on every follow that leaves the overlay showing, not just on the first show, since the
    // owner's place in the stacking order can change in between.
    raiseAboveOwner();
}

void PreviewGuideOverlay::raiseAboveOwner()
{
    QWidget* owner = parentWidget();
    // Both native windows must exist already; this also keeps the winId calls below from creating
    // one.
    if (!owner || !windowHandle() || !owner->windowHandle())
        return;
    const quintptr ownerId = quintptr(owner->winId());
    // Recognises overlays of the same owner by parent and object name, so the name set in the
    // constructor must match this one.
    const auto isCompanion = [owner](quintptr id) {
        const QWidget* widget = QWidget::find(WId(id));
        return widget && widget->parentWidget() == owner
            && widget->objectName() == QLatin1String("previewGuideOverlay");
    };
    const auto target =
        platform::stackAboveOwnerTarget(platform::windowStackingOrder(), ownerId, quintptr(winId()), isCompanion);
    if (target)
        platform::restackWindowAbove(windowHandle(), *target);
}

void PreviewGuideOverlay::updateCapture()
{
    if (!stopped_ && adaptive_ && enabled_ && guideMask_ != 0 && isVisible()) {
        if (!captureSourceFound_ && !captureSourceTried_) {
            // The one attempt: a widget that presents through no surface sink keeps the fixed colours.
            captureSourceTried_ = true;
            captureSourceFound_ = !presentedSurfaces(video_).isEmpty();
        }
        if (captureSourceFound_) {
            if (!captureTimer_.isActive())
                captureTimer_.start();
            // Takes a picture at once, so adaptive colours need not wait for the first timer tick.
            captureBackground();
            return;
        }
    }
    captureTimer_.stop();
    if (!capture_.isNull()) {
        // Without this, switching adaptive mode back on could colour the guides from an outdated
        // picture.
        capture_ = QImage();
        repaintContent();
    }
}

void PreviewGuideOverlay::captureBackground()
{
    if (!isVisible())
        return;
    const qreal ratio = devicePixelRatioF();
    // The picture is in device pixels while the painter works in widget coordinates: at a ratio of
    // 1.5 a 638x358 overlay gives a 957x537 picture.
    const QSize pixels(qRound(width() * ratio), qRound(height() * ratio));
    if (pixels.isEmpty())
        return;
    QImage picture(pixels, QImage::Format_RGB32);
    // Parts that no surface covers count as black when the guide colours are chosen.
    picture.fill(Qt::black);
    bool drawn = false;
    {
        // The inner block ends this painter before capture_ takes the picture; copying a QImage
        // that is still being painted on forces a deep copy.
        QPainter painter(&picture);
        painter.scale(ratio, ratio);
        for (QWidget* surface : presentedSurfaces(video_)) {
            // The QImage below wraps these pixels without copying them, so presented has to
            // outlive the drawImage call.
            const PresentedSurfacePicture presented = presentedSurfacePicture(quintptr(surface->internalWinId()));
            if (presented.isNull())
                continue;
            // BGRA bytes are ARGB32 words on little-endian machines; the alpha is not looked at.
            const QImage frame(presented.pixels.data(), presented.width, presented.height, presented.bytesPerLine,
                               QImage::Format_RGB32);
            const QRect target(mapFromGlobal(surface->mapToGlobal(QPoint(0, 0))), surface->size());
            painter.drawImage(QRectF(target), frame);
            drawn = true;
        }
    }
    if (!drawn)
        return;  // nothing presented yet: the previous picture stays
    capture_ = picture;
    repaintContent();
}

void PreviewGuideOverlay::repaintContent()
{
    if (!compositing_) {
        opaque_ = opaqueContent();
        const QRegion shape = opaqueShape(opaque_);
        // The mask is set again just when the shape differs, so a repaint with the same outline
        // leaves the window shape alone.
        if (shape != shape_) {
            shape_ = shape;
            if (shape_.isEmpty())
                setMask(QRegion(0, 0, 1, 1));  // an empty mask would mean no mask at all
            else
                setMask(shape_);
        }
    } else if (!shape_.isEmpty() || !mask().isEmpty()) {
        shape_ = QRegion();
        opaque_ = QImage();
        clearMask();
    }
    update();
}

QImage PreviewGuideOverlay::opaqueContent()
{
    QImage content(size(), QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::transparent);
    if (content.isNull())
        return content;
    QPainter painter(&content);
    // The shade is left out because a shape mask can only show or hide a pixel, not blend it.
    paintContent(painter, false);
    painter.end();
    return makeOpaque(content);
}

void PreviewGuideOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!compositing_) {
        // Source mode replaces the pixels instead of blending them with what the window held
        // before.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, opaque_);
        return;
    }
    paintContent(painter, true);
}

void PreviewGuideOverlay::paintContent(QPainter& painter, bool shade)
{
    if (enabled_ && guideMask_ != 0)
        paintGuides(painter, shade);
    drawPreviewCounters(painter, QRectF(videoPos_, videoSize_), counters_, kCounterLargestPixelSize);
}

void PreviewGuideOverlay::paintGuides(QPainter& painter, bool shade)
{
    // The half-pixel inset puts one-pixel lines on pixel centres: a 638x358 area at (0,0) becomes
    // 0.5 to 637.5 across and 0.5 to 357.5 down.
    const QRectF guideRect = QRectF(videoPos_, videoSize_).adjusted(0.5, 0.5, -0.5, -0.5);
    if (shade)
        shadePreviewFrames(painter, guideRect, guideMask_);
    // Until the first picture arrives, the guides fall through to the fixed colours below.
    if (adaptive_ && captureSourceFound_ && !capture_.isNull()) {
        painter.drawImage(QPointF(0, 0), adaptiveGuides(guideRect));
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawPreviewGuides(painter, guideRect, guideMask_, false, 1);
    painter.restore();
}

QImage PreviewGuideOverlay::adaptiveGuides(const QRectF& guideRect) const
{
    // Sized from capture_, not from the window, so both images match pixel for pixel during
    // recolouring even if the window was resized since the last capture. The device pixel ratio
    // lets the guides be drawn in the same widget coordinates as elsewhere.
    QImage guides(capture_.size(), QImage::Format_ARGB32_Premultiplied);
    guides.setDevicePixelRatio(devicePixelRatioF());
    guides.fill(Qt::transparent);
    {
        QPainter painter(&guides);
        painter.setRenderHint(QPainter::Antialiasing, false);
        drawPreviewGuides(painter, guideRect, guideMask_, true, 1);
    }
    recolourAdaptiveGuides(guides, capture_);
    return guides;
}

} // namespace plovis
