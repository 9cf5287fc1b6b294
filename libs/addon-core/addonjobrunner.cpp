#include "addonjobrunner_p.h"

#include "addonagreement.h"
#include "addonbackup.h"
#include "addonfiles.h"
#include "addonfiles_p.h"
#include "addonidentity.h"
#include "addoninstalledrecord.h"
#include "addonjob_p.h"
#include "addonpackage_p.h"
#include "addonstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

const QString kInstall = QStringLiteral("install");
const QString kUninstall = QStringLiteral("uninstall");
const QString kManualUninstall = QStringLiteral("manual-uninstall");

bool pathExists(const QString& path)
{
    return QFileInfo::exists(path) || isSymbolicLinkPath(path);
}

} // namespace

int AddonJobRunner::run()
{
    if (m_job.stage() == QLatin1StringView("applying")) {
        if (!restoreAddonRecovery(m_root, m_id, &m_job, m_error))
            return 2;
        addonjob::reachedApplyStep(QStringLiteral("restored"));
    }
    if (!readInstalledState() || !checkPackage() || !collectCurrentFiles() || !checkCollisions())
        return 1;
    if (!prepareRecovery())
        return m_keptForRetry ? 2 : 1;
    if (!apply())
        return failWhileApplying();
    finish();
    return 0;
}

bool AddonJobRunner::readInstalledState()
{
    m_installed = readInstalledAddonRecord(m_root, m_id);
    if (m_operation == kUninstall && m_installed.isEmpty())
        return refuse(QStringLiteral("No managed installation was found."));
    if (m_operation != kManualUninstall) {
        m_current = m_installed.value(QLatin1StringView("files")).toArray();
        return true;
    }
    m_current = m_job.manualFiles();
    if (!m_installed.isEmpty() || pathExists(addonRecordFilePath(m_root, m_id)))
        return false;
    return checkManualUninstallFiles(m_id, m_current, m_error);
}

bool AddonJobRunner::checkPackage()
{
    if (m_operation != kInstall)
        return true;
    if (!readPackage())
        return refuse(QStringLiteral("The staged package changed or is invalid."));
    if (m_installed.isEmpty() || isInstalledAddonIncomplete(m_root, m_id))
        return true;
    const QString installedVersion =
        m_installed.value(QLatin1StringView("manifest")).toObject().value(QLatin1StringView("version")).toString();
    const QString version = m_package.manifest.value(QLatin1StringView("version")).toString();
    if (compareAddonVersions(installedVersion, version) >= 0)
        return refuse(QStringLiteral("The installed version is already current or newer."));
    return true;
}

bool AddonJobRunner::readPackage()
{
    // Read once without following a link; the run installs from this copy only.
    QByteArray bytes;
    if (addonfiles::readFileNoFollow(AddonJobFile::stagedPackagePath(m_root, m_id), addonpackage::kMaxPackageBytes,
                                     &bytes)
        != addonfiles::ReadResult::Read)
        return false;
    AddonPackageInfo package;
    if (!addonpackage::verifyAddonPackageBytes(std::move(bytes), &package, nullptr))
        return false;
    if (package.packageSha256 != m_job.sha256()
        || package.manifest.value(QLatin1StringView("id")).toString() != m_id
        || !acceptanceMatchesPackage(package, m_job.consent()))
        return false;
    m_package = std::move(package);
    return true;
}

bool AddonJobRunner::collectCurrentFiles()
{
    for (const QJsonValue& value : m_current) {
        const QJsonObject file = value.toObject();
        const QString path = file.value(QLatin1StringView("path")).toString();
        const QString changed = QStringLiteral("An installed file changed: %1").arg(path);
        if (!isAddonPayloadPath(m_id, path) || !checkAddonDestination(m_root, path))
            return refuse(changed);
        QByteArray bytes;
        const addonfiles::ReadResult read =
            addonfiles::readFileBelowRoot(m_root, path, addonpackage::kMaxUncompressedBytes, &bytes);
        if (read == addonfiles::ReadResult::Missing)
            continue;
        if (read != addonfiles::ReadResult::Read)
            return refuse(QStringLiteral("Could not back up %1.").arg(path));
        // The digest is taken of the bytes that are saved, not of a second read.
        if (sha256Hex(bytes) != file.value(QLatin1StringView("sha256")).toString())
            return refuse(changed);
        m_backups.insert(path, bytes);
    }
    return true;
}

bool AddonJobRunner::checkCollisions()
{
    for (const AddonPackageFile& file : m_package.files) {
        if (!checkAddonDestination(m_root, file.path, m_error))
            return false;
        if (pathExists(m_root + u'/' + file.path) && !m_backups.contains(file.path))
            return refuse(QStringLiteral("An unmanaged file appeared: %1").arg(file.path));
    }
    return true;
}

bool AddonJobRunner::prepareRecovery()
{
    const QString backupDir = addonBackupDirPath(m_root, m_id);
    if (isSymbolicLinkPath(backupDir))
        return refuse(QStringLiteral("Recovery directory uses a link."));
    // Copies an interrupted run saved before it wrote "applying" are of no use now.
    clearAddonBackups(m_root, m_id);
    addonfiles::removeWriteLeftovers(addonManagerStateDir(m_root), m_id + QStringLiteral(".job.json"));
    addonfiles::removeWriteLeftovers(addonManagerStateDir(m_root), m_id + QStringLiteral(".json"));
    // From here on every failure is the file system's, not the job's: the job stays queued.
    if (const int failure = addonfiles::makeFolders(backupDir); failure != 0) {
        m_keptForRetry = true;
        return refuse(QStringLiteral("Could not prepare recovery files in %1: %2.")
                          .arg(backupDir, addonfiles::fileFailureReason(failure)));
    }
    addonfiles::syncFolder(QFileInfo(backupDir).absolutePath());
    QJsonArray saved;
    qsizetype index = 0;
    for (auto it = m_backups.cbegin(); it != m_backups.cend(); ++it, ++index) {
        if (!writeFileAtomically(backupDir + u'/' + QString::number(index), it.value(), m_error)) {
            removeAddonBackups(m_root, m_id, index);
            m_keptForRetry = true;
            return false;
        }
        saved.append(it.key());
    }
    addonjob::reachedApplyStep(QStringLiteral("backups"));
    QJsonArray newFiles;
    for (const AddonPackageFile& file : m_package.files)
        newFiles.append(file.path);
    m_job.set(QStringLiteral("stage"), QStringLiteral("applying"));
    m_job.set(QStringLiteral("oldRecord"), m_installed);
    m_job.set(QStringLiteral("backups"), saved);
    m_job.set(QStringLiteral("newFiles"), newFiles);
    // Synced with its folder before the first installed file changes.
    if (!m_job.write(m_jobPath, m_error)) {
        removeAddonBackups(m_root, m_id, m_backups.size());
        m_keptForRetry = true;
        return false;
    }
    addonjob::reachedApplyStep(QStringLiteral("applying"));
    return true;
}

bool AddonJobRunner::apply()
{
    for (auto it = m_backups.cbegin(); it != m_backups.cend(); ++it) {
        if (!addonfiles::removeFileBelowRoot(m_root, it.key(), m_error))
            return false;
    }
    addonjob::reachedApplyStep(QStringLiteral("removed"));
    for (const AddonPackageFile& file : m_package.files) {
        if (!addonfiles::writeFileBelowRoot(m_root, file.path, file.contents, m_error))
            return false;
        addonjob::reachedApplyStep(QStringLiteral("written ") + file.path);
    }
    const QString recordPath = addonRecordFilePath(m_root, m_id);
    if (m_operation == kInstall) {
        const QJsonObject record = buildInstalledAddonRecord(m_root, m_package, m_job.consent());
        if (!writeFileAtomically(recordPath, indentedJson(record), m_error))
            return false;
    } else if (m_operation == kUninstall) {
        if (!addonfiles::removeFile(recordPath, m_error))
            return false;
        addonfiles::syncFolder(QFileInfo(recordPath).absolutePath());
    }
    addonjob::reachedApplyStep(QStringLiteral("record"));
    return true;
}

void AddonJobRunner::finish()
{
    // Empty folders the saved files leave inside the add-on's own folder, deepest first; the
    // add-on's folder itself stays.
    const QString addonFolder = addonExecutableFor(m_id).section(u'/', 0, 0);
    QSet<QString> folders;
    for (auto it = m_backups.cbegin(); it != m_backups.cend(); ++it) {
        QString folder = it.key().section(u'/', 0, -2);
        while (folder.startsWith(addonFolder + u'/')) {
            folders.insert(folder);
            folder = folder.section(u'/', 0, -2);
        }
    }
    QStringList ordered(folders.cbegin(), folders.cend());
    std::sort(ordered.begin(), ordered.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    for (const QString& folder : ordered)
        addonfiles::removeEmptyFolderBelowRoot(m_root, folder);
    QFile::remove(m_jobPath);
    addonjob::reachedApplyStep(QStringLiteral("job removed"));
    if (m_operation == kInstall)
        QFile::remove(AddonJobFile::stagedPackagePath(m_root, m_id));
    removeAddonBackups(m_root, m_id, m_backups.size());
}

int AddonJobRunner::failWhileApplying()
{
    QString restoreError;
    if (!restoreAddonRecovery(m_root, m_id, &m_job, &restoreError)) {
        failWithError(m_error, QStringLiteral("Recovery is required before starting Orvane."));
        return 2;
    }
    removeAddonBackups(m_root, m_id, m_backups.size());
    // Restored: the installation is as before the run, and the job ("prepared") waits for a
    // run that can write.
    m_keptForRetry = true;
    return 2;
}
