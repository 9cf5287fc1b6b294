#include "addonruntimetarget.h"

#include "addonpaths.h"

#include <QCoreApplication>
#include <QDir>

QList<plovis::AddonRuntimeTarget> knownAddons()
{
    const QString id = QStringLiteral("orvane-network-video-addon");
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(addonExecutableFor(id));
    return {plovis::AddonRuntimeTarget{id, QStringLiteral("NDI"), file}};
}
