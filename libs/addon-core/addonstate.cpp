#include "addonstate.h"

#include "addonidentity.h"
#include "app/settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

thread_local QString addonStateDirOverride;

namespace {

const QString kJobFileSuffix = QStringLiteral(".job.json");

} // namespace

QString installRootPath(const QString& root)
{
    if (root.isEmpty())
        return QString();
    return QFileInfo(root).canonicalFilePath();
}

QString addonManagerStateDir(const QString& root)
{
    if (!addonStateDirOverride.isEmpty())
        return addonStateDirOverride;
    const QString key = sha256Hex(installRootPath(root).toCaseFolded().toUtf8());
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(appDataFolderName() + QStringLiteral("/addon-manager/") + key);
}

QString addonJobFilePath(const QString& root, const QString& id)
{
    return addonManagerStateDir(root) + u'/' + id + kJobFileSuffix;
}

QString addonRecordFilePath(const QString& root, const QString& id)
{
    return addonManagerStateDir(root) + u'/' + id + QStringLiteral(".json");
}

QStringList pendingAddonJobFiles(const QString& root)
{
    QStringList files;
    for (const QString& id : knownAddonIds()) {
        const QString path = addonJobFilePath(root, id);
        if (QFileInfo::exists(path))
            files.append(path);
    }
    return files;
}

QStringList pendingAddonIds(const QString& root)
{
    QStringList ids;
    for (const QString& path : pendingAddonJobFiles(root)) {
        const QString name = QFileInfo(path).fileName();
        ids.append(name.left(name.size() - kJobFileSuffix.size()));
    }
    return ids;
}
