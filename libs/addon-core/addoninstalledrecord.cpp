#include "addoninstalledrecord.h"

#include "addonfiles.h"
#include "addonfiles_p.h"
#include "addonidentity.h"
#include "addonstate.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

QJsonObject buildInstalledAddonRecord(const QString& canonicalRoot, const AddonPackageInfo& package,
                                      const QJsonObject& consent)
{
    QJsonArray files;
    for (const AddonPackageFile& file : package.files)
        files.append(QJsonObject{{QStringLiteral("path"), file.path}, {QStringLiteral("sha256"), file.sha256}});
    QJsonArray agreements;
    for (const AddonPackageFile& document : package.agreements) {
        agreements.append(QJsonObject{{QStringLiteral("path"), document.path},
                                      {QStringLiteral("sha256"), document.sha256},
                                      {QStringLiteral("contentsBase64"), QString::fromLatin1(document.contents.toBase64())}});
    }
    QJsonArray notices;
    for (const AddonPackageFile& notice : package.notices) {
        notices.append(QJsonObject{{QStringLiteral("path"), notice.path},
                                   {QStringLiteral("contentsBase64"), QString::fromLatin1(notice.contents.toBase64())}});
    }
    return QJsonObject{
        {QStringLiteral("root"), canonicalRoot},
        {QStringLiteral("manifest"), package.manifest},
        {QStringLiteral("sha256"), package.packageSha256},
        {QStringLiteral("files"), files},
        {QStringLiteral("readme"), QString::fromUtf8(package.readme)},
        {QStringLiteral("agreements"), agreements},
        {QStringLiteral("consent"), consent},
        {QStringLiteral("notices"), notices},
    };
}

QJsonObject readInstalledAddonRecord(const QString& root, const QString& id)
{
    if (!knownAddonIds().contains(id))
        return QJsonObject();
    // Bounded: the package limits keep a real record far smaller; a larger file is not ours.
    QByteArray bytes;
    if (addonfiles::readFileNoFollow(addonRecordFilePath(root, id), kMaxInstalledRecordBytes, &bytes)
        != addonfiles::ReadResult::Read)
        return QJsonObject();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return QJsonObject();
    const QJsonObject record = document.object();
    const QString recordRoot = record.value(QLatin1StringView("root")).toString();
    const QString manifestId =
        record.value(QLatin1StringView("manifest")).toObject().value(QLatin1StringView("id")).toString();
    if (recordRoot != installRootPath(root) || manifestId != id)
        return QJsonObject();
    return record;
}

namespace {

bool listsMissingFile(const QString& root, const QJsonObject& record)
{
    const QString canonical = installRootPath(root);
    for (const QJsonValue& file : record.value(QLatin1StringView("files")).toArray()) {
        const QString path = file.toObject().value(QLatin1StringView("path")).toString();
        // A link in a recorded file's place is not the file the installation brought.
        if (!isSafeAddonPath(path) || !addonfiles::isRegularFileBelowRoot(canonical, path))
            return true;
    }
    return false;
}

} // namespace

bool isInstalledAddonIncomplete(const QString& root, const QString& id)
{
    const QJsonObject record = readInstalledAddonRecord(root, id);
    return !record.isEmpty() && listsMissingFile(root, record);
}

InstalledAddonSummary readInstalledAddonSummary(const QString& root, const QString& id)
{
    const QJsonObject record = readInstalledAddonRecord(root, id);
    InstalledAddonSummary summary;
    if (record.isEmpty())
        return summary;
    summary.installed = true;
    summary.version = record.value(QLatin1StringView("manifest")).toObject().value(QLatin1StringView("version")).toString();
    summary.incomplete = listsMissingFile(root, record);
    return summary;
}

bool checkManualUninstallFiles(const QString& id, const QJsonArray& files, QString* error)
{
    if (files.isEmpty())
        return failWithError(error, QStringLiteral("No manual add-on files were selected."));
    const QStringList allowed = knownAddonFiles(id);
    QSet<QString> seen;
    for (const QJsonValue& value : files) {
        const QJsonObject file = value.toObject();
        const QString path = file.value(QLatin1StringView("path")).toString();
        const QString digest = file.value(QLatin1StringView("sha256")).toString();
        if (file.size() != 2 || !allowed.contains(path) || !isSha256Hex(digest) || seen.contains(path))
            return failWithError(error, QStringLiteral("Invalid manual add-on file list."));
        seen.insert(path);
    }
    if (!seen.contains(addonExecutableFor(id)))
        return failWithError(error, QStringLiteral("The manually installed add-on is missing."));
    return true;
}
