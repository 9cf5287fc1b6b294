#include "addonfiles.h"
#include "addonfiles_p.h"

#include "libs/digest/sha256stream.h"
#include "addonidentity.h"
#include "addonstate.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

bool readJsonObjectFile(const QString& path, QJsonObject* target)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return false;
    if (target)
        *target = document.object();
    return true;
}

QString fileSha256Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return addonfiles::sha256OfOpenFile(file);
}

QString addonfiles::sha256OfOpenFile(QFile& file)
{
    constexpr qint64 kChunkBytes = 1024 * 1024;
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    plovis::Sha256Stream stream;
    for (;;) {
        const qint64 got = file.read(chunk.data(), kChunkBytes);
        if (got < 0)
            return QString();
        if (got == 0)
            break;
        stream.add(chunk.constData(), got);
    }
    return stream.hexDigest();
}

bool fileHasSha256(const QString& path, const QString& expectedSha256)
{
    // An unreadable file has no digest; it must not match an empty expected text.
    const QString digest = fileSha256Hex(path);
    return !digest.isEmpty() && digest == expectedSha256;
}

bool checkAddonDestination(const QString& root, const QString& relativePath, QString* error)
{
    if (!isSafeAddonPath(relativePath))
        return failWithError(error, QStringLiteral("Invalid destination path."));
    const QString canonical = installRootPath(root);
    if (canonical.isEmpty() || !QFileInfo::exists(canonical + QStringLiteral("/orvane")))
        return failWithError(error, QStringLiteral("The Orvane installation was not found."));
    QString built = canonical;
    for (const QString& part : relativePath.split(u'/')) {
        built += u'/' + part;
        if (isSymbolicLinkPath(built))
            return failWithError(error, QStringLiteral("A destination uses a reparse point: %1").arg(built));
    }
    return true;
}
