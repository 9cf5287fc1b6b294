#include "app/widgets/controllerwindowscaling_p.h"

#include "app/widgets/applicationstylesheet.h"
#include "app/widgets/uimetrics.h"

#include <QApplication>
#include <QEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QVariant>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace plovis {

namespace {
constexpr int kNoSizeLimit = 16777215; // QWIDGETSIZE_MAX
}

int scaleMetric(int value, double factor)
{
    if (value < 0 || value == kNoSizeLimit)
        return value;
    if (value == 0)
        return 0;
    if (!std::isfinite(factor) || factor <= 0.0)
        return value;
    return std::max(uimetrics::nearestInt(value * factor), 1);
}

QSize scaleSize(QSize size, double factor)
{
    return QSize(scaleMetric(size.width(), factor), scaleMetric(size.height(), factor));
}

QMargins scaleMargins(QMargins margins, double factor)
{
    return QMargins(scaleMetric(margins.left(), factor), scaleMetric(margins.top(), factor),
                    scaleMetric(margins.right(), factor), scaleMetric(margins.bottom(), factor));
}

QFont scaleFont(const QFont& font, double factor)
{
    QFont scaled = font;
    if (!std::isfinite(factor) || factor <= 0.0)
        return scaled;
    if (font.pointSizeF() > 0.0)
        scaled.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        scaled.setPixelSize(scaleMetric(font.pixelSize(), factor));
    return scaled;
}

QString windowscaling::scaledBy(const QString& styleSheet, double factor)
{
    return scaleStyleSheetPixels(styleSheet, factor);
}

QSize availableWindowSize(QWidget* window)
{
    const QSize size = window->size();
    if (!window->isMaximized()) {
        // Never more than the screen's work area, frame included: a window shown at its
        // content's size (no window manager to maximise it) can be wider than the screen, and a
        // window manager may hand back a client as large as the work area below its title bar.
        const QScreen* screen = window->screen();
        if (!screen)
            return size;
        const QSize frame = window->frameGeometry().size();
        const QSize margins(std::max(0, frame.width() - size.width()), std::max(0, frame.height() - size.height()));
        return size.boundedTo((screen->availableGeometry().size() - margins).expandedTo(QSize(1, 1)));
    }
    // Qt already measures in device-independent pixels; the client area is the widget itself.
    if (size.width() <= 0 || size.height() <= 0)
        return size;
    const QScreen* screen = window->screen();
    if (!screen)
        return size;
    // The part of the client area inside the work area: without a window manager a "maximised"
    // window keeps the geometry it was shown with, which can start left of the screen.
    const QRect visible = QRect(window->mapToGlobal(QPoint(0, 0)), size).intersected(screen->availableGeometry());
    // A client area outside the work area would give nothing visible; keep the client size.
    if (visible.isEmpty())
        return size;
    return visible.size();
}

// ---------------------------------------------------------------------------------------------

double controllerHeightFactor(QSize avail, QSize referenceSize)
{
    if (referenceSize.height() <= 0)
        return 1.0;
    const double ratio = double(avail.height()) / double(referenceSize.height());
    if (std::isnan(ratio))
        return 0.75;
    return std::clamp(ratio, 0.75, 1.0);
}

bool contentFits(QSize need, QSize avail)
{
    return need.width() <= avail.width() + std::max(4, avail.width() / 50)
        && need.height() <= avail.height() + std::max(4, avail.height() / 50);
}

double fitControllerWindow(ControllerFitState& state, QSize avail, const ControllerFitHooks& hooks)
{
    const double heightFactor = controllerHeightFactor(avail, state.referenceSize);
    if (state.lastFitSize.isValid()
        && (avail.width() > state.lastFitSize.width() || avail.height() > state.lastFitSize.height()))
        state.fitFactor = 1.0;
    double scale = heightFactor * state.baseScale * state.fitFactor;
    hooks.applyScale(scale);

    for (int step = 0; step < 5; ++step) {
        const QSize need = hooks.contentMinimum();
        if (contentFits(need, avail))
            break;
        double candidate = state.fitFactor
            * std::min(double(avail.height()) / std::max(need.height(), 1),
                       double(avail.width()) / std::max(need.width(), 1))
            * 0.99;
        const double floor = 0.5 / std::max(heightFactor * state.baseScale, 0.01);
        candidate = std::max(candidate, floor);
        if (candidate >= state.fitFactor - 0.001)
            break;
        state.fitFactor = candidate;
        scale = heightFactor * state.baseScale * state.fitFactor;
        if (hooks.shrinkStep)
            hooks.shrinkStep(avail, need, scale);
        hooks.applyScale(scale);
    }
    state.lastFitSize = avail;
    return scale;
}

// ---------------------------------------------------------------------------------------------

ControllerWindowScaling::Impl::Impl(QWidget* w)
    : window(w)
{
    referenceSize = availableWindowSize(window);
    baseScale = currentScale = uiScale();
    appFont.capture(QApplication::font(), currentScale);
    appStyleSheet.capture(qApp->styleSheet(), currentScale);
    refreshCaches();

    QSize content(0, 0);
    if (QLayout* layout = window->layout()) {
        layout->activate();
        content = layout->totalMinimumSize();
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    }
    const QSize byReference = scaleSize(referenceSize, 0.75);
    const QSize byContent = scaleSize(content, 0.5 / std::max(currentScale, 0.01));
    pendingMinimumSize = byReference.boundedTo(byContent);
    // Empty content (no layout, or nothing in it yet) says nothing about the room the window
    // needs: its own design minimum (the controller's 664 wide) stays where it is larger.
    if (!window->layout() || window->layout()->isEmpty())
        pendingMinimumSize = pendingMinimumSize.expandedTo(window->minimumSize());
    qInfo().noquote().nospace() << "CONTROLLER_MINIMUM content " << content << " normal " << referenceSize
                                << " window minimum " << pendingMinimumSize;
    applyPendingMinimum();

    fitTimer.setSingleShot(true);
    fitTimer.setInterval(32);
    QObject::connect(&fitTimer, &QTimer::timeout, window, [this] { fitToWindow(); });
    fitTimer.start();
}

void ControllerWindowScaling::Impl::applyPendingMinimum()
{
    if (!pendingMinimumSize.isValid())
        return;
    if (window->isMaximized()
        && (window->width() < pendingMinimumSize.width() || window->height() < pendingMinimumSize.height()))
        return;
    window->setMinimumSize(pendingMinimumSize);
    pendingMinimumSize = QSize();
}

QSize ControllerWindowScaling::Impl::contentMinimum() const
{
    QLayout* layout = window->layout();
    if (!layout)
        return QSize(0, 0);
    layout->activate();
    return layout->totalMinimumSize();
}

void ControllerWindowScaling::Impl::fitToWindow()
{
    if (applying || fitting || stopped || window->isMinimized())
        return;
    fitting = true;
    const auto done = qScopeGuard([this] { fitting = false; });
    applyPendingMinimum();
    ControllerFitState state{referenceSize, baseScale, fitFactor, lastFitSize};
    ControllerFitHooks hooks;
    hooks.applyScale = [this](double scale) { applyScale(scale); };
    hooks.contentMinimum = [this] { return contentMinimum(); };
    hooks.shrinkStep = [](QSize avail, QSize need, double scale) {
        qInfo().noquote().nospace() << "CONTROLLER_FIT window " << avail << " needs " << need << " scale " << scale;
    };
    const QSize avail = availableWindowSize(window);
    fitControllerWindow(state, avail, hooks);
    fitFactor = state.fitFactor;
    lastFitSize = state.lastFitSize;
    // A window larger than its screen, or partly off it, takes the size the content was fitted
    // to, on the screen.
    if (!window->isFullScreen() && avail != window->size())
        placeWithinScreen(avail);
}

void ControllerWindowScaling::Impl::placeWithinScreen(QSize size)
{
    applyPendingMinimum();
    window->resize(size);
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const int left = std::clamp(frame.left(), work.left(), std::max(work.left(), work.right() + 1 - frame.width()));
    const int top = std::clamp(frame.top(), work.top(), std::max(work.top(), work.bottom() + 1 - frame.height()));
    window->move(left, top);
}

void ControllerWindowScaling::Impl::queueContentRefit(QObject* context)
{
    if (refitQueued || applying || fitting || stopped)
        return;
    refitQueued = true;
    // Queued on the scaling object, so a refit still waiting when the window (its parent) goes
    // is dropped with it.
    QMetaObject::invokeMethod(context, [this] { refitForContent(); }, Qt::QueuedConnection);
}

void ControllerWindowScaling::Impl::refitForContent()
{
    refitQueued = false;
    if (applying || fitting || stopped || QCoreApplication::closingDown() || !window->isVisible()
        || window->isMinimized() || fitTimer.isActive())
        return;
    const QSize avail = availableWindowSize(window);
    const QSize need = contentMinimum();
    if (contentFits(need, avail))
        return;
    // Content that does not fit even at the smallest scale asks again with every layout request;
    // the same need in the same room was fitted already.
    if (need == lastContentNeed && avail == lastFitSize)
        return;
    lastContentNeed = need;
    qInfo().noquote().nospace() << "CONTROLLER_FIT content " << need << " outgrew " << avail;
    fitToWindow();
}

void ControllerWindowScaling::Impl::refreshCaches()
{
    for (auto it = widgetCache.begin(); it != widgetCache.end();) {
        if (it->widget.isNull())
            it = widgetCache.erase(it);
        else
            ++it;
    }
    for (auto it = layoutCache.begin(); it != layoutCache.end();) {
        if (it->layout.isNull())
            it = layoutCache.erase(it);
        else
            ++it;
    }
    widgetList.clear();
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        widgetList.append(QPointer<QWidget>(w));
        widgetCache[w].capture(w, currentScale);
    }
    const QList<QLayout*> layouts = window->findChildren<QLayout*>();
    for (QLayout* layout : layouts)
        layoutCache[layout].capture(layout, currentScale);
}

void ControllerWindowScaling::Impl::applyScale(double x)
{
    if (std::abs(x - currentScale) < 0.002 * baseScale)
        return;
    const bool wasApplying = applying;
    applying = true;
    refreshCaches();
    appStyleSheet.capture(qApp->styleSheet(), currentScale);
    appFont.capture(QApplication::font(), currentScale);
    setUiScale(x);
    window->setUpdatesEnabled(false);

    const QFont font = appFont.scaled(x);
    QApplication::setFont(font);
    QApplication::setFont(font, "QMenuBar");
    QApplication::setFont(font, "QMenu");

    const QVariant unscaled = qApp->property("controllerUnscaledStyleSheet");
    const QString sheet = unscaled.isValid() ? scaleStyleSheetFonts(unscaled.toString()) : appStyleSheet.scaled(x);
    setApplicationStyleSheet(sheet);

    for (LayoutMetrics& layout : layoutCache)
        layout.apply(x);
    for (const QPointer<QWidget>& w : std::as_const(widgetList)) {
        if (w)
            widgetCache[w.data()].apply(x);
    }
    currentScale = x;
    if (QLayout* layout = window->layout())
        layout->activate();

    for (WidgetMetrics& record : widgetCache)
        record.recordApplied();
    for (LayoutMetrics& record : layoutCache)
        record.recordApplied();
    appStyleSheet.lastSeen = qApp->styleSheet();
    // Recorded like every other value, so the application font keeps its design base; taking
    // the font installed above as a new base would compound rounding with every application.
    appFont.lastSeen = QApplication::font();

    window->setUpdatesEnabled(true);
    applying = wasApplying;
}

// ---------------------------------------------------------------------------------------------

ControllerWindowScaling::ControllerWindowScaling(QWidget* window)
    : QObject(window)
    , d(std::make_unique<Impl>(window))
{
    window->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        d->stopped = true;
        d->fitTimer.stop();
    });
}

ControllerWindowScaling::~ControllerWindowScaling() = default;

bool ControllerWindowScaling::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != d->window)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Resize && !d->applying && !d->stopped && !d->fitTimer.isActive())
        d->fitTimer.start();
    else if (event->type() == QEvent::LayoutRequest)
        d->queueContentRefit(this);
    return QObject::eventFilter(watched, event);
}

} // namespace plovis
