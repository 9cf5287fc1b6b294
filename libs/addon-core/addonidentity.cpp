#include "addonidentity.h"

#include <QRegularExpression>

namespace {

const QString kNetworkVideoAddonId = QStringLiteral("orvane-network-video-addon");

// The first section of the executable path; empty for an unknown id.
QString addonFolderFor(const QString& id)
{
    const QString executable = addonExecutableFor(id);
    return executable.section(u'/', 0, 0);
}

bool isSafePathPart(QStringView part)
{
    static const QRegularExpression reservedName(
        QRegularExpression::anchoredPattern(QStringLiteral("CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9]")),
        QRegularExpression::CaseInsensitiveOption);
    if (part.isEmpty() || part == u"." || part == u"..")
        return false;
    if (part.endsWith(u' ') || part.endsWith(u'.'))
        return false;
    for (const QChar c : part) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    const qsizetype dot = part.indexOf(u'.');
    const QStringView stem = dot < 0 ? part : part.left(dot);
    return !reservedName.match(stem.toString()).hasMatch();
}

} // namespace

QStringList knownAddonIds()
{
    return {kNetworkVideoAddonId};
}

QString addonExecutableFor(const QString& id)
{
    if (id != kNetworkVideoAddonId)
        return QString();
#if defined(Q_OS_WIN)
    return QStringLiteral("network-video-addons/orvane-network-video-addon.dll");
#else
    return QStringLiteral("network-video-addons/orvane-network-video-addon.so");
#endif
}

QStringList knownAddonFiles(const QString& id)
{
    const QString executable = addonExecutableFor(id);
    return executable.isEmpty() ? QStringList() : QStringList{executable};
}

bool isAddonPayloadPath(const QString& id, const QString& relativePath)
{
    // An unknown id has the prefix "/", which no safe path starts with.
    const QString prefix = addonFolderFor(id) + u'/';
    return isSafeAddonPath(relativePath) && relativePath.startsWith(prefix, Qt::CaseInsensitive);
}

QString addonContractFor(const QString& id)
{
    if (id == kNetworkVideoAddonId)
        return QStringLiteral("network-video-abi-v2");
    return QString();
}

QString addonPackagePlatform()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows-x64");
#else
    return QStringLiteral("linux-x64");
#endif
}

QString shippedAddonPackagePattern(const QString& id)
{
    return id + QStringLiteral("-*-") + addonPackagePlatform() + QStringLiteral(".orvaneaddon");
}

bool isSafeAddonPath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return false;
    if (path.contains(u'\\') || path.contains(u':') || path.contains(QChar(0)))
        return false;
    for (const QStringView part : QStringView(path).split(u'/')) {
        if (!isSafePathPart(part))
            return false;
    }
    return true;
}

bool isSha256Hex(const QString& text)
{
    // Anchored to the whole text: "$" alone would also accept a trailing line end.
    static const QRegularExpression digest(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    return digest.match(text).hasMatch();
}

bool failWithError(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}
