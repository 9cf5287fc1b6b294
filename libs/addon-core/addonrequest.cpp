#include "addonrequest.h"

#include "addonagreement.h"
#include "addonerrornote.h"
#include "addonfiles.h"
#include "addonfiles_p.h"
#include "addonidentity.h"
#include "addoninstalledrecord.h"
#include "addonjobfile.h"
#include "addonpackage_p.h"
#include "addonstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSet>

namespace {

const QString kOperationWaiting = QStringLiteral("An operation is already waiting for this add-on.");

bool existsBelowRoot(const QString& root, const QString& path)
{
    return QFileInfo::exists(root + u'/' + path) || isSymbolicLinkPath(root + u'/' + path);
}

// Steps that read only: the catalogue, the agreement, the installed state and the files.
bool checkInstallRequest(const QString& root, const AddonPackageInfo& package, const QString& expectedId,
                         const QString& expectedVersion, const QString& expectedSha256,
                         const QJsonObject& acceptance, QString* error)
{
    const QString id = package.manifest.value(QLatin1StringView("id")).toString();
    const QString version = package.manifest.value(QLatin1StringView("version")).toString();
    if ((!expectedId.isEmpty() && expectedId != id) || (!expectedVersion.isEmpty() && expectedVersion != version)
        || (!expectedSha256.isEmpty() && expectedSha256 != package.packageSha256))
        return failWithError(error, QStringLiteral("The package does not match the catalog."));
    if (!acceptanceMatchesPackage(package, acceptance))
        return failWithError(error, QStringLiteral("Agreement to this package is required before installation."));
    if (QFileInfo::exists(addonJobFilePath(root, id)))
        return failWithError(error, kOperationWaiting);
    const QJsonObject installed = readInstalledAddonRecord(root, id);
    if (!installed.isEmpty() && !isInstalledAddonIncomplete(root, id)) {
        const QString installedVersion =
            installed.value(QLatin1StringView("manifest")).toObject().value(QLatin1StringView("version")).toString();
        if (compareAddonVersions(installedVersion, version) >= 0)
            return failWithError(error, QStringLiteral("The installed version is already current or newer."));
    }
    const QJsonArray installedFiles = installed.value(QLatin1StringView("files")).toArray();
    QSet<QString> managed;
    for (const QJsonValue& file : installedFiles)
        managed.insert(file.toObject().value(QLatin1StringView("path")).toString().toCaseFolded());
    for (const AddonPackageFile& file : package.files) {
        if (!checkAddonDestination(root, file.path, error))
            return false;
        if (existsBelowRoot(root, file.path) && !managed.contains(file.path.toCaseFolded()))
            return failWithError(error, QStringLiteral("An unmanaged file already exists: %1").arg(file.path));
    }
    for (const QJsonValue& value : installedFiles) {
        const QJsonObject file = value.toObject();
        const QString path = file.value(QLatin1StringView("path")).toString();
        const bool safe = isAddonPayloadPath(id, path) && checkAddonDestination(root, path);
        // Read without following a link, as job execution reads it; an unreadable file has no digest.
        const QString digest = safe && existsBelowRoot(root, path) ? addonfiles::sha256BelowRoot(root, path) : QString();
        if (!safe
            || (existsBelowRoot(root, path)
                && (digest.isEmpty() || digest != file.value(QLatin1StringView("sha256")).toString())))
            return failWithError(error, QStringLiteral("An installed file was changed: %1").arg(path));
    }
    return true;
}

// Writes the job and starts the manager; on a failure removes the job (and the staged package).
bool queueJob(const QString& root, const QString& id, const AddonJobFile& job, const QString& staged,
              QString* error)
{
    const QString jobPath = addonJobFilePath(root, id);
    if (!job.write(jobPath, error) || !startAddonManager(root, jobPath, error)) {
        QFile::remove(jobPath);
        if (!staged.isEmpty())
            QFile::remove(staged);
        return false;
    }
    AddonErrorNote::remove(root, id);
    return true;
}

// The "manualFiles" list of the add-on's own files that exist below the root.
bool collectManualFiles(const QString& root, const QString& id, QJsonArray* files, QString* error)
{
    for (const QString& path : knownAddonFiles(id)) {
        if (!checkAddonDestination(root, path, error))
            return false;
        const QString absolute = root + u'/' + path;
        if (!existsBelowRoot(root, path))
            continue;
        if (!QFileInfo(absolute).isFile())
            return failWithError(error, QStringLiteral("An add-on path is not a file: %1").arg(path));
        const QString digest = addonfiles::sha256BelowRoot(root, path);
        if (!isSha256Hex(digest))
            return failWithError(error, QStringLiteral("Could not inspect add-on file: %1").arg(path));
        files->append(QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("sha256"), digest}});
    }
    return checkManualUninstallFiles(id, *files, error);
}

} // namespace

QString addonManagerExecutablePath(const QString& root)
{
    return root + QStringLiteral("/orvane-addon-manager");
}

bool requestAddonInstall(const QString& givenRoot, const QString& packagePath, const QString& expectedId,
                         const QString& expectedVersion, const QString& expectedSha256,
                         const QJsonObject& acceptance, QString* error)
{
    const QString root = installRootPath(givenRoot);
    // Read once: the bytes verified are the bytes staged, whatever happens to the file meanwhile.
    QByteArray bytes;
    AddonPackageInfo package;
    if (!addonpackage::readAddonPackageFile(packagePath, &bytes, error)
        || !addonpackage::verifyAddonPackageBytes(bytes, &package, error))
        return false;
    if (!checkInstallRequest(root, package, expectedId, expectedVersion, expectedSha256, acceptance, error))
        return false;
    const QString id = package.manifest.value(QLatin1StringView("id")).toString();
    if (!QDir().mkpath(addonManagerStateDir(root)))
        return failWithError(error, QStringLiteral("Could not create manager data."));
    const QString staged = AddonJobFile::stagedPackagePath(root, id);
    QFile::remove(staged);
    if (!writeFileAtomically(staged, bytes))
        return failWithError(error, QStringLiteral("Could not stage the package."));
    const AddonJobFile job(QJsonObject{{QStringLiteral("root"), root},
                                       {QStringLiteral("id"), id},
                                       {QStringLiteral("operation"), QStringLiteral("install")},
                                       {QStringLiteral("package"), staged},
                                       {QStringLiteral("sha256"), package.packageSha256},
                                       {QStringLiteral("consent"), acceptance}});
    return queueJob(root, id, job, staged, error);
}

bool requestAddonUninstall(const QString& givenRoot, const QString& id, QString* error)
{
    const QString root = installRootPath(givenRoot);
    if (!knownAddonIds().contains(id) || root.isEmpty())
        return failWithError(error, QStringLiteral("Invalid add-on target."));
    if (QFileInfo::exists(addonJobFilePath(root, id)))
        return failWithError(error, kOperationWaiting);
    const QJsonObject installed = readInstalledAddonRecord(root, id);
    AddonJobFile job(QJsonObject{{QStringLiteral("root"), root}, {QStringLiteral("id"), id}});
    if (!installed.isEmpty()) {
        job.set(QStringLiteral("operation"), QStringLiteral("uninstall"));
    } else {
        const QString recordPath = addonRecordFilePath(root, id);
        if (QFileInfo::exists(recordPath) || isSymbolicLinkPath(recordPath))
            return failWithError(error, QStringLiteral("The add-on management record is invalid."));
        QJsonArray manualFiles;
        if (!collectManualFiles(root, id, &manualFiles, error))
            return false;
        job.set(QStringLiteral("operation"), QStringLiteral("manual-uninstall"));
        job.set(QStringLiteral("manualFiles"), manualFiles);
    }
    return queueJob(root, id, job, QString(), error);
}

bool startAddonManager(const QString& root, const QString& jobPath, QString* error)
{
    const QString executable = addonManagerExecutablePath(root);
    if (!QFileInfo(executable).isFile())
        return failWithError(error, QStringLiteral("The add-on manager executable is missing."));
    const QStringList arguments{QStringLiteral("--apply"), jobPath, QStringLiteral("--parent-pid"),
                                QString::number(QCoreApplication::applicationPid())};
    if (!QProcess::startDetached(executable, arguments, root))
        return failWithError(error, QStringLiteral("Could not start the add-on manager."));
    return true;
}
