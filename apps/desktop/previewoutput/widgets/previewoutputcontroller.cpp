/*
 * Shows the preview output in borderless windows on the chosen screens and over NDI, and paints
 * the guide and counter images laid over it. Nothing is opened until a poll finds the controller
 * window visible; from then on applySettings sets the NDI output, reconcileWindows opens and
 * closes windows and passes their surfaces to the target handler, and updateOverlays repaints. The
 * two overlay slots are shared state behind a mutex each: slot 0 holds counters alone, slot 1
 * guides and counters. Windows are deleted only after the handler has received a target list
 * without them, an order that shutdown keeps too.
 */
#include "previewoutput/widgets/previewoutputcontroller.h"

#include "networkvideo/previewndistate.h"
#include "previewguides/previewguidedrawing.h"
#include "video/previewoutputcompositor.h"
#include "video/widgets/programfullscreenlayout.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QStackedLayout>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <array>

namespace plovis {

namespace {

constexpr int kPollIntervalMs = 500;
constexpr int kImageWidth = 1920;
constexpr int kImageHeight = 1080;

std::function<QList<PreviewScreen>()>& screenSourceForTests()
{
    // An empty function means that the real screens are used.
    static std::function<QList<PreviewScreen>()> source;
    return source;
}

QList<PreviewScreen> currentScreens()
{
    if (const auto& source = screenSourceForTests())
        return source();
    QList<PreviewScreen> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.append({screen->name(), screen->geometry(), screen});
    return screens;
}

// The result points into the given list, so it is valid only while that list lives unchanged; null
// means that no screen has the name.
const PreviewScreen* findScreen(const QList<PreviewScreen>& screens, const QString& name)
{
    for (const PreviewScreen& screen : screens) {
        if (screen.name == name)
            return &screen;
    }
    return nullptr;
}

QWidget* topLevelNamed(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName)
            return widget;
    }
    return nullptr;
}

void fillBlack(QWidget* widget)
{
    QPalette palette = widget->palette();
    // All three groups are set because Qt picks the colour by activation state, and the window
    // must stay black while another one is active.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, Qt::black);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

constexpr double kGuidePenWidth = kImageHeight / 540.0;  // two pixels at 1080 lines
// Far above the image height, so in practice the counters here have no size cap, unlike the
// on-screen overlay.
constexpr double kUnboundedCounterPixels = 10000;

// Redraws area of one overlay image: cleared, then (slot 1) the guides, then the counters.
void paintOverlay(QImage& image, const QRect& area, bool guides, int guideMask, const QList<PreviewCounterRow>& rows)
{
    QPainter painter(&image);
    // The clip lets the guides and counters be drawn with full-image coordinates while pixels
    // outside area stay as they are. The guides are drawn again even for a counter change, because
    // clearing the area erased their lower part.
    painter.setClipRect(area);
    // Source mode is what makes the fill erase; blending a transparent colour over the old pixels
    // would leave them unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRectF whole(0, 0, kImageWidth, kImageHeight);
    if (guides && guideMask != 0) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        shadePreviewFrames(painter, whole, guideMask);
        drawPreviewGuides(painter, whole, guideMask, false, kGuidePenWidth);
    }
    drawPreviewCounters(painter, whole, rows, kUnboundedCounterPixels);
}

} // namespace

QRect previewCounterArea()
{
    const int top = int(kImageHeight * 0.7);
    return QRect(0, top, kImageWidth, kImageHeight - top);
}

void PreviewOutputController::setScreenSourceForTests(std::function<QList<PreviewScreen>()> source)
{
    screenSourceForTests() = std::move(source);
}

PreviewOutputController::PreviewOutputController(QWidget* controllerWindow, TargetHandler targetHandler,
                                                 QObject* parent)
    : QObject(parent)
    , controllerWindow_(controllerWindow)
    , targetHandler_(std::move(targetHandler))
{
    // Screens come and go inside Qt's own handling of the change; reconcile a turn later.
    const auto queueReconcile = [this] { QMetaObject::invokeMethod(this, [this] { reconcileWindows(); }, Qt::QueuedConnection); };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, queueReconcile);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, queueReconcile);
    // Settings are only loaded here; pollScreens applies them once the controller window is
    // visible.
    settings_ = PreviewOutputSettings::load();
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(kPollIntervalMs);
    connect(pollTimer_, &QTimer::timeout, this, &PreviewOutputController::pollScreens);
    pollTimer_->start();
}

PreviewOutputController::~PreviewOutputController()
{
    setPreviewNdiOutput(false, QString());
    for (int slot = 0; slot < 2; ++slot) {
        PreviewOverlaySlot& overlay = previewOverlaySlot(slot);
        QMutexLocker lock(&overlay.mutex);
        // The slots are not members of this object, so the images must be withdrawn explicitly,
        // under the lock that guards them.
        overlay.hasImage = false;
    }
}

void PreviewOutputController::applySettings(const PreviewOutputSettings& settings)
{
    // Stored even before the start, so that the first successful poll applies the latest settings.
    settings_ = settings;
    if (shutDown_ || !started_)
        return;
    setNdiGuidesEnabled(settings_.ndiGuides);
    const bool ndi = settings_.ndiEnabled && !suppressed_;
    qInfo().noquote() << "PREVIEW_OUTPUT settings screens=" << settings_.screens.size() << "ndi=" << ndi
                      << "ndiGuides=" << settings_.ndiGuides;
    QString name = settings_.ndiName.trimmed();
    // A name made up of spaces is empty after trimming and gets the default as well.
    if (name.isEmpty())
        name = QString::fromLatin1(kDefaultPreviewNdiName);
    setPreviewNdiOutput(ndi, name);
    reconcileWindows();
    updateOverlays(true);
}

void PreviewOutputController::setOnAirCounters(const QList<PreviewCounterRow>& rows)
{
    if (rows == counterRows_)
        return;
    // New values in the same number of rows repaint just the counter band; a row added or removed
    // repaints the whole image.
    const bool countChanged = rows.size() != counterRows_.size();
    counterRows_ = rows;
    updateOverlays(countChanged);
}

void PreviewOutputController::setGuideMask(int mask)
{
    if (mask == guideMask_)
        return;
    guideMask_ = mask;
    updateOverlays(true);
}

void PreviewOutputController::setSuppressed(bool suppressed)
{
    if (shutDown_ || suppressed == suppressed_)
        return;
    suppressed_ = suppressed;
    // Running the same settings again is enough both ways: while suppressed, the NDI output is
    // off, no window is wanted and the overlays are cleared, and settings_ keeps what is needed to
    // bring everything back.
    if (started_)
        applySettings(settings_);
}

void PreviewOutputController::shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    // Makes the final updateOverlays call release both slots, whatever the settings say.
    suppressed_ = true;
    if (targetHandler_) {
        // The handler is taken out of the member first, so this empty target list is the last call
        // it gets. It must come before the windows are deleted, so that nothing is still
        // presenting into them.
        const TargetHandler handler = std::move(targetHandler_);
        targetHandler_ = nullptr;
        handler({});
    }
    for (const QPointer<QWidget>& window : std::as_const(windows_))
        delete window.data();
    windows_.clear();
    setPreviewNdiOutput(false, QString());
    updateOverlays(true);
}

// Names the screens that must not be covered: the one with the controller window and those with a
// visible program or auxiliary output window. Each name appears once.
QStringList PreviewOutputController::occupiedScreenNames() const
{
    QStringList names;
    const auto add = [&names](const QScreen* screen) {
        if (screen && !names.contains(screen->name()))
            names.append(screen->name());
    };
    if (controllerWindow_)
        add(controllerWindow_->screen());
    for (const char* objectName : {"programVideoWindow", "auxOutputWindow2", "auxOutputWindow3"}) {
        QWidget* window = topLevelNamed(QLatin1String(objectName));
        if (window && window->isVisible())
            add(window->screen());
    }
    return names;
}

void PreviewOutputController::pollScreens()
{
    if (!started_) {
        if (controllerWindow_ && controllerWindow_->isVisible()) {
            started_ = true;
            // Recorded before the settings are applied, so the next tick does not take the
            // unchanged layout for a new one.
            layoutSignature_ = screenLayoutSignature();
            applySettings(settings_);
        }
        return;
    }
    // Polling also notices a window that moved to another screen or was shown or hidden, for which
    // the screenAdded and screenRemoved signals do not fire.
    const QString signature = screenLayoutSignature();
    if (signature == layoutSignature_)
        return;
    layoutSignature_ = signature;
    reconcileWindows();
}

// Joins the occupied screen names and every screen's geometry into one comparable string. With the
// controller on A, it could read "A|A=0,0,1920x1080|B=1920,0,1920x1080"; moving the controller to
// B changes the first part and so triggers a reconcile.
QString PreviewOutputController::screenLayoutSignature() const
{
    QStringList parts = occupiedScreenNames();
    for (const PreviewScreen& screen : currentScreens()) {
        parts.append(QStringLiteral("%1=%2,%3,%4x%5")
                         .arg(screen.name)
                         .arg(screen.geometry.x())
                         .arg(screen.geometry.y())
                         .arg(screen.geometry.width())
                         .arg(screen.geometry.height()));
    }
    return parts.join(QLatin1Char('|'));
}

// Compares the wanted screens with the open windows, keeps those that still fit, creates the rest,
// tells the handler and only then deletes the leftovers.
void PreviewOutputController::reconcileWindows()
{
    if (!started_ || shutDown_)
        return;
    const QStringList occupied = occupiedScreenNames();
    const QList<PreviewScreen> screens = currentScreens();
    QMap<QString, bool> wanted;
    if (!suppressed_) {
        for (const PreviewOutputScreen& entry : std::as_const(settings_.screens)) {
            // A screen that is absent or occupied is passed over, not removed from the settings,
            // so its window returns when the screen is free again. If a screen is listed twice,
            // the later entry decides about the guides.
            if (findScreen(screens, entry.screen) && !occupied.contains(entry.screen))
                wanted.insert(entry.screen, entry.guides);
        }
    }
    QMap<QString, QPointer<QWidget>> kept;
    QList<QPointer<QWidget>> closing;
    for (auto it = windows_.cbegin(); it != windows_.cend(); ++it) {
        // A window destroyed elsewhere leaves a null pointer; skipping it here gets it created
        // again below if it is still wanted.
        if (!it.value())
            continue;
        const PreviewScreen* screen = findScreen(screens, it.key());
        // A window whose screen changed geometry is replaced, not resized: if the screen goes from
        // 1920x1080 to 2560x1440, the old window is queued for closing and a new one is made.
        if (wanted.contains(it.key()) && screen && screen->geometry == it.value()->geometry())
            kept.insert(it.key(), it.value());
        else
            closing.append(it.value());
    }
    std::vector<PreviewOutputTarget> targets;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        QPointer<QWidget> window = kept.value(it.key());
        if (!window) {
            // The dereference relies on wanted holding only names that were found in this same
            // screens list.
            window = createPreviewOutputWindow(*findScreen(screens, it.key()));
            kept.insert(it.key(), window);
        }
        if (auto* surface = window->findChild<QWidget*>(QStringLiteral("previewOutputSurface")))
            targets.push_back({quintptr(surface->winId()), it.value()});
    }
    // Updated before the handler runs, so a handler that calls windows() sees the new set.
    windows_ = kept;
    if (targetHandler_)
        targetHandler_(targets);
    // After the handler: the engine has stopped presenting into these.
    for (const QPointer<QWidget>& window : std::as_const(closing))
        delete window.data();
    updateOverlays(true);
}

QMap<QString, QWidget*> PreviewOutputController::windows() const
{
    QMap<QString, QWidget*> open;
    for (auto it = windows_.cbegin(); it != windows_.cend(); ++it) {
        if (it.value())
            open.insert(it.key(), it.value());
    }
    return open;
}

// Repaints the slots in use and empties the others. With force the whole image is redrawn,
// otherwise just the counter band, unless the slot has no image yet.
void PreviewOutputController::updateOverlays(bool force)
{
    std::array<bool, 2> needs{false, false};
    if (!suppressed_) {
        // Only screens with an open window count. One screen with guides plus an NDI output
        // without them needs both slots.
        for (auto it = windows_.cbegin(); it != windows_.cend(); ++it) {
            for (const PreviewOutputScreen& entry : std::as_const(settings_.screens)) {
                if (entry.screen == it.key())
                    needs[entry.guides ? 1 : 0] = true;
            }
        }
        if (settings_.ndiEnabled)
            needs[settings_.ndiGuides ? 1 : 0] = true;
    }
    for (int slot = 0; slot < 2; ++slot) {
        PreviewOverlaySlot& overlay = previewOverlaySlot(slot);
        QMutexLocker lock(&overlay.mutex);
        if (!needs[std::size_t(slot)]) {
            overlay.hasImage = false;
            overlay.image = PreviewOverlayImage();
            overlay.dirtyRect = QRect();
            continue;
        }
        bool full = force || !overlay.hasImage || overlay.image.isNull();
        if (overlay.image.isNull() || overlay.image.width != kImageWidth || overlay.image.height != kImageHeight) {
            overlay.image = PreviewOverlayImage::create(kImageWidth, kImageHeight);
            full = true;
        }
        const QRect area = full ? overlay.image.rect() : previewCounterArea();
        // The canvas wraps the slot's own pixels, so painting writes straight into the shared
        // image; the lock therefore has to be held until the painting is finished.
        QImage canvas(overlay.image.pixels.data(), overlay.image.width, overlay.image.height,
                      overlay.image.bytesPerLine, QImage::Format_ARGB32_Premultiplied);
        paintOverlay(canvas, area, slot == 1, guideMask_, counterRows_);
        // Areas add up instead of replacing each other, so a counter update that follows a full
        // repaint does not shrink a dirty area still waiting to be used.
        overlay.dirtyRect = overlay.dirtyRect.united(area);
        overlay.hasImage = true;
    }
}

// Builds a borderless window that fills the screen, with a native child as the video surface. The
// window has no parent, so the caller must delete it, which deletes the child widgets too.
QWidget* createPreviewOutputWindow(const PreviewScreen& screen)
{
    auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window->setObjectName(QStringLiteral("previewOutputWindow"));
    window->setWindowTitle(QStringLiteral("Orvane Preview Output"));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setFocusPolicy(Qt::NoFocus);
    window->setCursor(Qt::BlankCursor);
    fillBlack(window);

    auto* backdrop = new QWidget(window);
    fillBlack(backdrop);
    auto* content = new QWidget(window);
    new ProgramFullscreenLayout(window, QSize(kImageWidth, kImageHeight), backdrop, content);
    auto* stack = new QStackedLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* surface = new QWidget(content);
    surface->setObjectName(QStringLiteral("previewOutputSurface"));
    surface->setFocusPolicy(Qt::NoFocus);
    // Gives the surface a window handle of its own, which is what reconcileWindows passes on as
    // the target.
    surface->setAttribute(Qt::WA_NativeWindow);
    surface->setAttribute(Qt::WA_OpaquePaintEvent);
    surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    fillBlack(surface);
    stack->addWidget(surface);

    const QRect geometry = screen.geometry;
    // Forces the native window into existence, so windowHandle is not null and the screen can be
    // chosen before the window is shown.
    window->winId();
    if (QWindow* handle = window->windowHandle()) {
        // The pointer may be null when the screen list comes from a test source; the geometry
        // alone then places the window.
        if (screen.screen)
            handle->setScreen(screen.screen);
        handle->setGeometry(geometry);
    }
    window->setGeometry(geometry);
    window->show();
    // Set again because a window manager may place a window differently as it is shown.
    // reconcileWindows compares this geometry exactly and would replace a window that is off.
    window->setGeometry(geometry);
    surface->winId();
    return window;
}

} // namespace plovis
