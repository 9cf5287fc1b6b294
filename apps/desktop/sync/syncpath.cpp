#include "sync/syncpath.h"

#include <QDir>
#include <QStringList>

namespace plovis::sync {
namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

bool hasDriveForm(const QString& path)
{
    return path.size() >= 3 && isAsciiLetter(path.at(0)) && path.at(1) == u':' && isSeparator(path.at(2));
}

// A network share: two separators, then a name (a third separator makes it a POSIX path).
bool hasShareForm(const QString& path)
{
    return path.size() >= 3 && isSeparator(path.at(0)) && path.at(1) == path.at(0) && !isSeparator(path.at(2));
}

bool isWindowsForm(const QString& path)
{
    return hasDriveForm(path) || hasShareForm(path);
}

Qt::CaseSensitivity caseOf(const QString& cleanRoot)
{
    return isWindowsForm(cleanRoot) ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// The folder with exactly one "/" after it.
QString withSeparator(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

QString cleanSyncPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    QString text = path;
    if (isWindowsForm(text))
        text.replace(u'\\', u'/');
    QString prefix;
    qsizetype start = 0;
    if (hasShareForm(text)) {
        prefix = QStringLiteral("//");
        start = 2;
    } else if (hasDriveForm(text)) {
        prefix = text.left(3);
        start = 3;
    } else if (text.startsWith(u'/')) {
        prefix = QStringLiteral("/");
        start = 1;
    }
    QStringList kept;
    const QStringList segments = text.mid(start).split(u'/', Qt::SkipEmptyParts);
    for (const QString& segment : segments) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (!kept.isEmpty() && kept.last() != QLatin1String(".."))
                kept.removeLast();
            else if (prefix.isEmpty())
                kept.append(segment);
            continue;
        }
        kept.append(segment);
    }
    const QString joined = kept.join(u'/');
    if (prefix.isEmpty() && joined.isEmpty())
        return QStringLiteral(".");
    // A share without a server name is no share ("//" alone would read as a POSIX root later).
    if (prefix.size() == 2 && joined.isEmpty())
        return QStringLiteral("/");
    return prefix + joined;
}

QString syncPathKey(const QString& path)
{
    const QString clean = cleanSyncPath(path);
    return isWindowsForm(clean) ? clean.toCaseFolded() : clean;
}

bool isAbsoluteSyncPath(const QString& path)
{
    return isWindowsForm(path) || path.startsWith(u'/');
}

QString normalizedSyncRoot(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    // The form is decided on the text as given: cleaning a relative path can uncover a prefix
    // that looks like another form ("./" and two backslashes).
    if (isAbsoluteSyncPath(folder))
        return cleanSyncPath(folder);
    return cleanSyncPath(withSeparator(QDir::currentPath()) + folder);
}

bool isInsideSyncRoot(const QString& path, const QString& root)
{
    const QString cleanRoot = normalizedSyncRoot(root);
    if (cleanRoot.isEmpty())
        return false;
    const QString prefix = withSeparator(cleanRoot);
    const QString clean = cleanSyncPath(path);
    return clean.size() > prefix.size() && clean.startsWith(prefix, caseOf(cleanRoot));
}

QString encodeSyncFolderTail(const QString& path)
{
    if (path.startsWith(QLatin1String("//")))
        return QStringLiteral("UNC/") + path.mid(2);
    if (path.size() >= 3 && isAsciiLetter(path.at(0)) && path.at(1) == u':' && path.at(2) == u'/')
        return path.at(0).toUpper() + path.mid(2);
    if (path.startsWith(u'/'))
        return QStringLiteral("ROOT") + path;
    return {};
}

QString decodeSyncFolderTail(const QString& tail)
{
    if (tail.startsWith(QLatin1String("UNC/")))
        return QStringLiteral("//") + tail.mid(4);
    if (tail.startsWith(QLatin1String("ROOT/")))
        return tail.mid(4);
    if (tail.size() >= 2 && isAsciiLetter(tail.at(0)) && tail.at(1) == u'/')
        return tail.at(0) + QStringLiteral(":") + tail.mid(1);
    return {};
}

QString makeSyncPath(const QString& localPath, SyncRole role, const QString& root)
{
    const QString clean = cleanSyncPath(localPath);
    if (isInsideSyncRoot(clean, root)) {
        const QString below = clean.mid(withSeparator(normalizedSyncRoot(root)).size());
        const qsizetype slash = below.indexOf(u'/');
        const QString first = slash < 0 ? below : below.left(slash);
        const QString original = slash < 0 ? QString() : decodeSyncFolderTail(below.mid(slash + 1));
        if (!first.isEmpty() && isSyncRoleName(first) && !original.isEmpty())
            return first + u'|' + original;
    }
    return syncRoleName(role) + u'|' + clean;
}

QString resolveSyncPath(const QString& syncPath, SyncRole role, const QString& root)
{
    const qsizetype bar = syncPath.indexOf(u'|');
    if (bar <= 0)
        return {};
    const QString owner = syncPath.left(bar);
    const QString given = syncPath.mid(bar + 1);
    // A relative path, or a root alone ("/", "C:/"), names no file on either machine.
    if (!isSyncRoleName(owner) || !isAbsoluteSyncPath(given))
        return {};
    const QString path = cleanSyncPath(given);
    if (path.endsWith(u'/'))
        return {};
    if (owner == syncRoleName(role))
        return path;
    const QString cleanRoot = normalizedSyncRoot(root);
    if (cleanRoot.isEmpty())
        return {};
    const QString tail = encodeSyncFolderTail(path);
    if (tail.isEmpty() || tail.split(u'/').contains(QLatin1String("..")))
        return {};
    // Below a folder of a Windows form a backslash separates: a POSIX name holding one would
    // land on another file's copy (or climb out with "\..\").
    if (isWindowsForm(cleanRoot) && tail.contains(u'\\'))
        return {};
    const QString candidate = cleanSyncPath(withSeparator(cleanRoot) + owner + u'/' + tail);
    return isInsideSyncRoot(candidate, cleanRoot) ? candidate : QString();
}

} // namespace plovis::sync
