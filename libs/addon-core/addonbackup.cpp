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
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>

namespace {

// Both checks every path of a recovery passes; a foreign path fails without a message.
bool checkRecoveryPath(const QString& root, const QString& id, const QString& path, QString* error)
{
    if (!isAddonPayloadPath(id, path))
        return false;
    return checkAddonDestination(root, path, error);
}

void addDigests(const QJsonArray& files, QHash<QString, QString>* digests)
{
    for (const QJsonValue& value : files) {
        const QJsonObject file = value.toObject();
        digests->insert(file.value(QLatin1StringView("path")).toString(),
                        file.value(QLatin1StringView("sha256")).toString());
    }
}

bool restoreRecord(const QString& root, const QString& id, const QJsonObject& oldRecord, QString* error)
{
    const QString recordPath = addonRecordFilePath(root, id);
    if (oldRecord.isEmpty()) {
        if ((QFileInfo::exists(recordPath) || isSymbolicLinkPath(recordPath)) && !QFile::remove(recordPath))
            return failWithError(error, QStringLiteral("Could not restore installed information."));
        addonfiles::syncFolder(QFileInfo(recordPath).absolutePath());
        return true;
    }
    return writeFileAtomically(recordPath, indentedJson(oldRecord), error);
}

} // namespace

QString addonBackupDirPath(const QString& root, const QString& id)
{
    return addonManagerStateDir(root) + u'/' + id + QStringLiteral(".backup");
}

void removeAddonBackups(const QString& root, const QString& id, qsizetype count)
{
    const QString folder = addonBackupDirPath(root, id);
    // A link in the folder's place is never entered.
    if (isSymbolicLinkPath(folder))
        return;
    for (qsizetype i = 0; i < count; ++i) {
        QFile::remove(folder + u'/' + QString::number(i));
        addonfiles::removeWriteLeftovers(folder, QString::number(i));
        addonjob::reachedApplyStep(QStringLiteral("backup removed ") + QString::number(i));
    }
    QDir().rmdir(folder);
}

void clearAddonBackups(const QString& root, const QString& id)
{
    const QString folder = addonBackupDirPath(root, id);
    if (isSymbolicLinkPath(folder) || !QFileInfo(folder).isDir())
        return;
    // Copies are named by their index; a temporary is named after the copy it was to become.
    static const QRegularExpression copyName(QStringLiteral("^(0|[1-9][0-9]*)$"));
    static const QRegularExpression leftoverName(QStringLiteral("^\\.(0|[1-9][0-9]*)\\.[0-9a-z]+\\.tmp$"));
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& entry : entries) {
        if (copyName.match(entry).hasMatch() || leftoverName.match(entry).hasMatch())
            QFile::remove(folder + u'/' + entry);
    }
    QDir().rmdir(folder);
}

void removeAddonRunLeftovers(const QString& root, const QString& id)
{
    const QString stateDir = addonManagerStateDir(root);
    if (QFileInfo::exists(addonJobFilePath(root, id)) || isSymbolicLinkPath(addonJobFilePath(root, id)))
        return;
    QFile::remove(AddonJobFile::stagedPackagePath(root, id));
    clearAddonBackups(root, id);
    for (const QString& suffix : {QStringLiteral(".job.json"), QStringLiteral(".json"), QStringLiteral(".error.txt"),
                                  QStringLiteral(".orvaneaddon")})
        addonfiles::removeWriteLeftovers(stateDir, id + suffix);
}

void removeUnreferencedAddonBackups(const QString& root)
{
    const QString stateDir = addonManagerStateDir(root);
    if (!QFileInfo(stateDir).isDir())
        return;
    QLockFile lock(stateDir + QStringLiteral("/manager.lock"));
    if (!lock.tryLock(0))
        return;
    for (const QString& id : knownAddonIds()) {
        const QString jobPath = addonJobFilePath(root, id);
        if (!QFileInfo::exists(jobPath) && !isSymbolicLinkPath(jobPath))
            clearAddonBackups(root, id);
    }
}

bool restoreAddonRecovery(const QString& root, const QString& id, AddonJobFile* job, QString* error)
{
    const QJsonArray newFiles = job->newFiles();
    const QJsonArray backups = job->backups();
    const QJsonObject oldRecord = job->oldRecord();
    QHash<QString, QString> digests;
    addDigests(oldRecord.value(QLatin1StringView("files")).toArray(), &digests);
    if (job->operation() == QLatin1StringView("manual-uninstall")) {
        const QJsonArray manualFiles = job->manualFiles();
        if (!oldRecord.isEmpty())
            return false;
        if (!checkManualUninstallFiles(id, manualFiles, error))
            return false;
        addDigests(manualFiles, &digests);
    }
    const QString backupDir = addonBackupDirPath(root, id);
    if (isSymbolicLinkPath(backupDir))
        return failWithError(error, QStringLiteral("Recovery directory uses a link."));

    // New files first: a path both new and saved ends with its old bytes.
    for (const QJsonValue& value : newFiles) {
        const QString path = value.toString();
        if (!checkRecoveryPath(root, id, path, error))
            return false;
        if (!addonfiles::removeFileBelowRoot(root, path))
            return failWithError(error, QStringLiteral("Could not remove a partial add-on file: %1").arg(path));
        // A write that was cut short leaves its hidden temporary beside the name.
        addonfiles::removeWriteLeftoversBelowRoot(root, path);
    }
    for (qsizetype j = 0; j < backups.size(); ++j) {
        const QString path = backups.at(j).toString();
        if (!checkRecoveryPath(root, id, path, error))
            return false;
        QByteArray bytes;
        if (addonfiles::readFileNoFollow(backupDir + u'/' + QString::number(j), addonpackage::kMaxUncompressedBytes,
                                         &bytes)
            != addonfiles::ReadResult::Read)
            return failWithError(error, QStringLiteral("Could not restore add-on file: %1").arg(path));
        // A copy is trusted only with the digest the old state recorded for it.
        addonfiles::removeWriteLeftoversBelowRoot(root, path);
        const QString expected = digests.value(path);
        if (expected.isEmpty() || sha256Hex(bytes) != expected || !addonfiles::writeFileBelowRoot(root, path, bytes))
            return failWithError(error, QStringLiteral("Recovery file is invalid: %1").arg(path));
    }
    if (!restoreRecord(root, id, oldRecord, error))
        return false;
    job->set(QStringLiteral("stage"), QStringLiteral("prepared"));
    return job->write(addonJobFilePath(root, id), error);
}
