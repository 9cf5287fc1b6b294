/*
 * Writes the screen list to a file in the isolated home and points QT_QPA_PLATFORM at it, which Qt
 * reads once, when the application object is built.
 */
#include "support/offscreenscreens.h"

#include "support/userfolders.h"

#include <QFile>

namespace plovis::test {

bool useOffscreenScreens(const QByteArray& screensJson)
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != QLatin1String("offscreen"))
        return true;
    const QString path = isolatedHome() + QStringLiteral("/screens.json");
    QFile config(path);
    if (!config.open(QIODevice::WriteOnly) || config.write(screensJson) != screensJson.size())
        return false;
    // Flushes the JSON to disk before Qt opens it.
    config.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + path.toLocal8Bit());
    return true;
}

} // namespace plovis::test
