#include "multioutput/widgets/screendisplayname.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <cmath>

namespace plovis {

namespace {

// Rounds to the nearest integer, halves away from zero.
int physicalPixels(int logical, qreal ratio)
{
    return int(std::lround(double(logical) * double(ratio)));
}

} // namespace

QString displayName(const QScreen* screen)
{
    if (!screen)
        return {};
    const int number = int(QGuiApplication::screens().indexOf(const_cast<QScreen*>(screen))) + 1;

    // Connector names ("HDMI-1") tell identical monitors apart only together with the number;
    // the monitor's own identity makes the list readable.
    QStringList identity;
    for (const QString& part : {screen->manufacturer().trimmed(), screen->model().trimmed()}) {
        if (!part.isEmpty() && !identity.contains(part))
            identity.append(part);
    }
    QString name = screen->name();
    const QString monitor = identity.join(QLatin1Char(' '));
    if (name.isEmpty())
        name = monitor;
    else if (!monitor.isEmpty() && monitor != name)
        name += QStringLiteral(" - ") + monitor;

    const QRect geometry = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    // One pass, so a name holding "%3" is shown as it is.
    return QStringLiteral("%1: %2 (%3x%4)")
        .arg(QString::number(number), name, QString::number(physicalPixels(geometry.width(), ratio)),
             QString::number(physicalPixels(geometry.height(), ratio)));
}

} // namespace plovis
