#include "addonruntimetarget.h"

#include "libs/addon-core/addonidentity.h"
#include "libs/addon-core/addonstate.h"

#include <QCoreApplication>
#include <QDir>

QList<plovis::AddonRuntimeTarget> knownAddons()
{
    const QString id = QStringLiteral("orvane-network-video-addon");
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(addonExecutableFor(id));
    return {plovis::AddonRuntimeTarget{id, QStringLiteral("NDI"), file}};
}
