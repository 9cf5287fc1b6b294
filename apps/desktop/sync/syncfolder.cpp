#include "sync/syncfolder.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace plovis::sync {

namespace {

void setReason(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
}

} // namespace

bool isNamedOnlyInOtherCase(const QString& path, const QString& root)
{
    if (!QFileInfo::exists(path))
        return false;
    const QString top = QDir::cleanPath(root);
    for (QFileInfo part(QDir::cleanPath(path)); part.absoluteFilePath().startsWith(top + u'/');
         part.setFile(part.absolutePath())) {
        const QStringList names = QDir(part.absolutePath())
                                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (!names.contains(part.fileName()))
            return true;
    }
    return false;
}

bool makeSyncSubfolder(const QString& parent, const QString& name, QString* reason)
{
    const QString path = parent.endsWith(u'/') ? parent + name : parent + u'/' + name;
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink()) {
        if (existing.isDir())
            return true;
        setReason(reason, QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    std::error_code error;
    std::filesystem::create_directory(std::filesystem::path(path.toStdU16String()), error);
    if (!error)
        return true;
    // Another process may have made it meanwhile.
    if (QFileInfo(path).isDir())
        return true;
    setReason(reason, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                   QString::fromLocal8Bit(error.message().c_str())));
    return false;
}

bool makeSyncFolder(const QString& folder, QString* reason)
{
    // Up to the nearest existing folder, then down again one folder at a time, so that the
    // reason names the first one that stands in the way.
    QString current = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList missing;
    for (;;) {
        const QFileInfo here(current);
        if (here.exists() || here.isSymLink())
            break;
        const QString parent = here.path();
        if (parent == current)
            break;
        missing.prepend(here.fileName());
        current = parent;
    }
    if (!QFileInfo(current).isDir()) {
        setReason(reason, QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(current)));
        return false;
    }
    for (const QString& name : std::as_const(missing)) {
        if (!makeSyncSubfolder(current, name, reason))
            return false;
        current = current.endsWith(u'/') ? current + name : current + u'/' + name;
    }
    return true;
}

QString folderNotCreatedText(const QString& folder, const QString& reason)
{
    return QStringLiteral("the folder %1 cannot be created: %2").arg(QDir::toNativeSeparators(folder), reason);
}

} // namespace plovis::sync
