#include "hostservices/widgets/powerresumemonitor.h"

#include "app/widgets/controllerskin.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPower, "plovis.power")

namespace plovis {
namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");

int roundedHalfAway(double value)
{
    return plovis::uimetrics::nearestInt(value);
}

} // namespace

QString displayConfigurationLine(const QString& name, const QRect& geometry, double devicePixelRatio, double refreshRate)
{
    return QStringLiteral("%1 %2x%3 (%4x%5 at %6,%7) %8Hz")
        .arg(name)
        .arg(roundedHalfAway(geometry.width() * devicePixelRatio))
        .arg(roundedHalfAway(geometry.height() * devicePixelRatio))
        .arg(geometry.width())
        .arg(geometry.height())
        .arg(geometry.left())
        .arg(geometry.top())
        .arg(roundedHalfAway(refreshRate));
}

QString displayConfigurationText()
{
    QStringList lines;
    for (QScreen* screen : QGuiApplication::screens())
        lines << displayConfigurationLine(screen->name(), screen->geometry(), screen->devicePixelRatio(),
                                          screen->refreshRate());
    lines.sort(Qt::CaseSensitive);
    return lines.join(QLatin1Char('\n'));
}

PowerResumeMonitor::PowerResumeMonitor(QWidget* /*window*/, QObject* parent, PowerMonitorSources clocks)
    : QObject(parent)
    , clocks_(std::move(clocks))
    , suspendGapTimer_(this)
    , displayCheckTimer_(this)
{
    listenToLogind();
    lastBootMs_ = clocks_.bootTimeMs();
    lastAwakeMs_ = clocks_.awakeTimeMs();
    suspendGapTimer_.setInterval(kSuspendGapCheckMs);
    connect(&suspendGapTimer_, &QTimer::timeout, this, &PowerResumeMonitor::checkSuspendGap);
    suspendGapTimer_.start();

    displaySnapshot_ = clocks_.displays();
    displayCheckTimer_.setSingleShot(true);
    displayCheckTimer_.setInterval(kDisplayDebounceMs);
    connect(&displayCheckTimer_, &QTimer::timeout, this, &PowerResumeMonitor::reportDisplayChange);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (QScreen* screen : QGuiApplication::screens())
            watchScreen(screen);
        connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            watchScreen(screen);
            scheduleDisplayCheck();
        });
        connect(app, &QGuiApplication::screenRemoved, this, &PowerResumeMonitor::scheduleDisplayCheck);
    }
}

PowerResumeMonitor::~PowerResumeMonitor() = default;

void PowerResumeMonitor::listenToLogind()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCInfo(lcPower).noquote() << "POWER no system bus (" + bus.lastError().message()
                + "); resumes are found by the suspend gap check";
        return;
    }
    listeningToLogind_ = bus.connect(kLogindService, QStringLiteral("/org/freedesktop/login1"),
                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                     QStringLiteral("PrepareForSleep"), this, SLOT(handlePrepareForSleep(bool)));
    if (!listeningToLogind_) {
        qCInfo(lcPower) << "POWER cannot listen to logind on the system bus; resumes are found by the suspend gap check";
        return;
    }
    // Whether logind is there only decides a log line: asked without blocking the GUI thread.
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner << kLogindService;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(hasOwner, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<bool> reply = *call;
        if (reply.isError() || !reply.value())
            qCInfo(lcPower) << "POWER logind does not answer on the system bus; resumes are found by the suspend gap check";
        call->deleteLater();
    });
}

void PowerResumeMonitor::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &PowerResumeMonitor::scheduleDisplayCheck);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &PowerResumeMonitor::scheduleDisplayCheck);
    connect(screen, &QScreen::refreshRateChanged, this, &PowerResumeMonitor::scheduleDisplayCheck);
}

void PowerResumeMonitor::handlePrepareForSleep(bool start)
{
    if (start) {
        qCInfo(lcPower, "POWER suspend");
        return;
    }
    QMetaObject::invokeMethod(this, [this] { reportResume(QStringLiteral("power-broadcast")); }, Qt::QueuedConnection);
}

void PowerResumeMonitor::checkSuspendGap()
{
    const std::int64_t boot = clocks_.bootTimeMs();
    const std::int64_t awake = clocks_.awakeTimeMs();
    const std::int64_t bootDelta = boot - lastBootMs_;
    const std::int64_t awakeDelta = awake - lastAwakeMs_;
    lastBootMs_ = boot;
    lastAwakeMs_ = awake;
    if (bootDelta > awakeDelta + kSuspendGapThresholdMs) {
        qCInfo(lcPower).noquote() << "POWER suspended for about" << QString::number((bootDelta - awakeDelta) / 1000) << "s";
        reportResume(QStringLiteral("suspend-gap"));
    }
}

bool PowerResumeMonitor::withinReportWindow() const
{
    return lastReportAwakeMs_ && clocks_.awakeTimeMs() - *lastReportAwakeMs_ < kReportWindowMs;
}

void PowerResumeMonitor::reportResume(const QString& source)
{
    if (withinReportWindow())
        return;
    lastReportAwakeMs_ = clocks_.awakeTimeMs();
    qCInfo(lcPower).noquote() << "POWER resume detected:" << source;
    emit resumed(source);
}

void PowerResumeMonitor::scheduleDisplayCheck()
{
    displayCheckTimer_.start();
}

void PowerResumeMonitor::reportDisplayChange()
{
    const QString now = clocks_.displays();
    if (now == displaySnapshot_)
        return;
    qCInfo(lcPower).noquote() << QStringLiteral("DISPLAY configuration changed\n  before: %1\n  after: %2")
                                     .arg(displaySnapshot_, now);
    displaySnapshot_ = now;
    if (!withinReportWindow())
        emit displayChanged(now);
}

ControllerDisplayInfo controllerDisplayInfoFor(QSizeF geometry, QSizeF available, double devicePixelRatio)
{
    ControllerDisplayInfo info;
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
    info.devicePixels = QSize(roundedHalfAway(geometry.width() * ratio), roundedHalfAway(geometry.height() * ratio));
    info.scalePercent = roundedHalfAway(ratio * 100.0);
    // The fit scale without the design-resolution cap: the work area against 1886 x 805.
    info.fits = computeUiScale(geometry, available, false) >= 0.999;
    return info;
}

ControllerDisplayInfo controllerDisplayInfo(QScreen* screen)
{
    if (!screen)
        return {};
    return controllerDisplayInfoFor(QSizeF(screen->geometry().size()), QSizeF(screen->availableGeometry().size()),
                                    screen->devicePixelRatio());
}

void showDisplayScaleRecommendation(QWidget* widget)
{
    QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const ControllerDisplayInfo info = controllerDisplayInfo(screen);
    qCInfo(lcPower).noquote() << "CONTROLLER_DISPLAY" << QString::number(info.devicePixels.width()) << "x"
                              << QString::number(info.devicePixels.height())
                              << QStringLiteral("scale=%1").arg(info.scalePercent)
                              << QStringLiteral("recommended=%1").arg(info.fits ? "true" : "false");
    // Headless platforms have no operator display to recommend for.
    const QString platform = QGuiApplication::platformName();
    if (info.fits || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    showDisplayScaleDialog(widget, info);
}

void showDisplayScaleDialog(QWidget* widget, const ControllerDisplayInfo& info)
{
    QMessageBox box(QMessageBox::Warning, qtTrId("display.recommend.title"),
                    qtTrId("display.recommend.text")
                        .arg(info.devicePixels.width())
                        .arg(info.devicePixels.height())
                        .arg(info.scalePercent),
                    QMessageBox::Ok, widget);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(qtTrId("display.recommend.detail"));
    box.setObjectName(QStringLiteral("displayRecommendationDialog"));
    box.setPalette(controllerPalette(ControllerPaletteKind::Dialog));
    box.setStyleSheet(applySettingsStyleSheet(box.objectName()));
    box.exec();
}

} // namespace plovis
