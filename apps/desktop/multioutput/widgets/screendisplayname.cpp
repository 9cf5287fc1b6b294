/*
 * Builds the text that names a monitor, asking the platform's monitor backend for details only
 * when Qt's own screen name is empty or a system device name. displayName supplies the position
 * and the pixel size, and monitorName the name between them, going through ever less specific
 * sources until one yields text.
 */
#include "multioutput/widgets/screendisplayname.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace plovis {

namespace {

// Rounds to the nearest integer, halves away from zero.
int physicalPixels(int logical, qreal ratio)
{
    // A width of 1707 at ratio 1.5 gives 2560.5 and so 2561: a logical size that was already
    // rounded can end up one pixel off.
    return int(std::lround(double(logical) * double(ratio)));
}

QString monitorName(const QScreen* screen, int number)
{
    const QString name = screen->name();
    if (!name.isEmpty() && !platform::monitorBackend().isSystemDeviceName(name))
        return name;
    const MonitorInfo info = monitorFriendlyName(name);
    if (!info.friendlyName.isEmpty())
        return info.friendlyName;
    if (info.builtIn)
        return qtTrId("display.builtin");
    const QString model = screen->model().trimmed();
    // A model that starts with a backslash looks like a device path, so the numbered label is used
    // instead.
    if (!model.isEmpty() && !model.startsWith(u'\\'))
        return model;
    return qtTrId("display.numbered").arg(number);
}

} // namespace

MonitorInfo monitorFriendlyName(const QString& deviceName)
{
    MonitorInfo info = platform::monitorBackend().monitorDetails(deviceName);
    info.friendlyName = info.friendlyName.trimmed();
    return info;
}

QString displayName(const QScreen* screen)
{
    if (!screen)
        return {};
    // The list holds non-const pointers, hence the cast; the screen is only compared.
    const int number = int(QGuiApplication::screens().indexOf(const_cast<QScreen*>(screen))) + 1;
    const QRect geometry = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    // One pass, so a name holding "%3" is shown as it is.
    QString label = QStringLiteral("%1: %2 (%3x%4)")
                        .arg(QString::number(number), monitorName(screen, number),
                             QString::number(physicalPixels(geometry.width(), ratio)),
                             QString::number(physicalPixels(geometry.height(), ratio)));
    if (screen == QGuiApplication::primaryScreen())
        label += u' ' + qtTrId("display.main_marker");
    return label;
}

} // namespace plovis
