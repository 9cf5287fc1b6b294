#include "addonjobrun.h"

#include "addonagreement.h"
#include "addonbackup.h"
#include "addonerrornote.h"
#include "addonfiles.h"
#include "addonfiles_p.h"
#include "addonidentity.h"
#include "addoninstalledrecord.h"
#include "addonjob_p.h"
#include "addonjobfile.h"
#include "addonpackage_p.h"
#include "addonstate.h"
#include "app/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>

namespace {

const QString kInstall = QStringLiteral("install");
const QString kUninstall = QStringLiteral("uninstall");
const QString kManualUninstall = QStringLiteral("manual-uninstall");
const QString kJobSuffix = QStringLiteral(".job.json");

bool pathExists(const QString& path)
{
    return QFileInfo::exists(path) || isSymbolicLinkPath(path);
}

// The job may name only the staged copy in its own state folder; anything else would let a
// crafted job choose which file the run reads and removes.
bool namesOwnStagedPackage(const AddonJobFile& job)
{
    return job.operation() != kInstall || job.package() == AddonJobFile::stagedPackagePath(job.root(), job.id());
}

bool isValidTarget(const AddonJobFile& job, const QString& jobPath)
{
    const QString operation = job.operation();
    return knownAddonIds().contains(job.id()) && installRootPath(job.root()) == job.root()
           && jobPath == addonJobFilePath(job.root(), job.id())
           && (operation == kInstall || operation == kUninstall || operation == kManualUninstall)
           && namesOwnStagedPackage(job);
}

// The job file lies in "<appDataFolderName>/addon-manager/<key>/", no part of it a link. With an
// empty root the key is only required to look like one.
bool isStateFolderPlace(const QString& jobPath, const QString& root, const QString& id)
{
    const QFileInfo job(jobPath);
    const QString folder = job.absolutePath();
    const QFileInfo folderInfo(folder);
    const QString parent = folderInfo.absolutePath();
    const QFileInfo parentInfo(parent);
    const QString key = folderInfo.fileName();
    const bool keyMatches = root.isEmpty() ? isSha256Hex(key) : key == sha256Hex(root.toCaseFolded().toUtf8());
    return job.fileName() == id + kJobSuffix && keyMatches && !isSymbolicLinkPath(folder)
           && !isSymbolicLinkPath(parent) && parentInfo.fileName() == QLatin1StringView("addon-manager")
           && QFileInfo(parentInfo.absolutePath()).fileName() == appDataFolderName() && !isSymbolicLinkPath(jobPath);
}

// A job file that is not one JSON object would fail every later start: when it lies in a state
// folder under a known id's name it is renamed to "<id>.job.json.invalid" beside an error note.
int setInvalidJobAside(const QString& jobPath, QString* error)
{
    const QString message = QStringLiteral("Invalid operation file.");
    failWithError(error, message);
    const QFileInfo info(jobPath);
    const QString name = info.fileName();
    if (!name.endsWith(kJobSuffix))
        return 1;
    const QString id = name.left(name.size() - kJobSuffix.size());
    if (!knownAddonIds().contains(id) || !isStateFolderPlace(jobPath, QString(), id))
        return 1;
    const QString folder = info.absolutePath();
    if (addonfiles::renameInFolder(folder, name, name + QStringLiteral(".invalid")))
        writeFileAtomically(folder + u'/' + id + QStringLiteral(".error.txt"), message.toUtf8());
    return 1;
}

// Clears the thread's state folder override on every way out of a run.
struct StateFolderOverride {
    explicit StateFolderOverride(const QString& folder) { addonStateDirOverride = folder; }
    ~StateFolderOverride() { addonStateDirOverride.clear(); }
    StateFolderOverride(const StateFolderOverride&) = delete;
    StateFolderOverride& operator=(const StateFolderOverride&) = delete;
};

// One run of one job: the steps after the lock, holding what they gather.
class JobRun {
public:
    JobRun(AddonJobFile job, QString jobPath, QString* error)
        : m_job(std::move(job)), m_jobPath(std::move(jobPath)), m_root(m_job.root()), m_id(m_job.id()),
          m_operation(m_job.operation()), m_error(error)
    {
    }

    int run();

private:
    int fail(const QString& message) { return failWithError(m_error, message), 1; }
    bool readInstalledState();
    bool readPackage();
    bool collectCurrentFiles();
    bool checkCollisions();
    bool prepareRecovery();
    bool apply();
    void finish();
    int failWhileApplying();

    AddonJobFile m_job;
    const QString m_jobPath;
    const QString m_root;
    const QString m_id;
    const QString m_operation;
    QString* const m_error;
    QJsonObject m_installed;
    QJsonArray m_current;
    AddonPackageInfo m_package;
    QMap<QString, QByteArray> m_backups;
};

int JobRun::run()
{
    if (m_job.stage() == QLatin1StringView("applying")) {
        if (!restoreAddonRecovery(m_root, m_id, &m_job, m_error))
            return 2;
        addonjob::reachedApplyStep(QStringLiteral("restored"));
    }
    if (!readInstalledState())
        return 1;
    if (m_operation == kInstall && !readPackage())
        return fail(QStringLiteral("The staged package changed or is invalid."));
    if (m_operation == kInstall && !m_installed.isEmpty() && !isInstalledAddonIncomplete(m_root, m_id)) {
        const QString installedVersion =
            m_installed.value(QLatin1StringView("manifest")).toObject().value(QLatin1StringView("version")).toString();
        const QString version = m_package.manifest.value(QLatin1StringView("version")).toString();
        if (compareAddonVersions(installedVersion, version) >= 0)
            return fail(QStringLiteral("The installed version is already current or newer."));
    }
    if (!collectCurrentFiles() || !checkCollisions() || !prepareRecovery())
        return 1;
    if (!apply())
        return failWhileApplying();
    finish();
    return 0;
}

bool JobRun::readInstalledState()
{
    m_installed = readInstalledAddonRecord(m_root, m_id);
    if (m_operation == kUninstall && m_installed.isEmpty())
        return fail(QStringLiteral("No managed installation was found.")), false;
    if (m_operation != kManualUninstall) {
        m_current = m_installed.value(QLatin1StringView("files")).toArray();
        return true;
    }
    m_current = m_job.manualFiles();
    if (!m_installed.isEmpty() || pathExists(addonRecordFilePath(m_root, m_id)))
        return false;
    return checkManualUninstallFiles(m_id, m_current, m_error);
}

bool JobRun::readPackage()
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

bool JobRun::collectCurrentFiles()
{
    for (const QJsonValue& value : m_current) {
        const QJsonObject file = value.toObject();
        const QString path = file.value(QLatin1StringView("path")).toString();
        const QString changed = QStringLiteral("An installed file changed: %1").arg(path);
        if (!isAddonPayloadPath(m_id, path) || !checkAddonDestination(m_root, path))
            return fail(changed), false;
        QByteArray bytes;
        const addonfiles::ReadResult read =
            addonfiles::readFileBelowRoot(m_root, path, addonpackage::kMaxUncompressedBytes, &bytes);
        if (read == addonfiles::ReadResult::Missing)
            continue;
        if (read != addonfiles::ReadResult::Read)
            return fail(QStringLiteral("Could not back up %1.").arg(path)), false;
        // The digest is taken of the bytes that are saved, not of a second read.
        if (sha256Hex(bytes) != file.value(QLatin1StringView("sha256")).toString())
            return fail(changed), false;
        m_backups.insert(path, bytes);
    }
    return true;
}

bool JobRun::checkCollisions()
{
    for (const AddonPackageFile& file : m_package.files) {
        if (!checkAddonDestination(m_root, file.path, m_error))
            return false;
        if (pathExists(m_root + u'/' + file.path) && !m_backups.contains(file.path))
            return fail(QStringLiteral("An unmanaged file appeared: %1").arg(file.path)), false;
    }
    return true;
}

bool JobRun::prepareRecovery()
{
    const QString backupDir = addonBackupDirPath(m_root, m_id);
    if (isSymbolicLinkPath(backupDir))
        return fail(QStringLiteral("Recovery directory uses a link.")), false;
    if (!QDir().mkpath(backupDir))
        return fail(QStringLiteral("Could not prepare recovery files.")), false;
    addonfiles::syncFolder(QFileInfo(backupDir).absolutePath());
    QJsonArray saved;
    qsizetype index = 0;
    for (auto it = m_backups.cbegin(); it != m_backups.cend(); ++it, ++index) {
        if (!writeFileAtomically(backupDir + u'/' + QString::number(index), it.value(), m_error)) {
            removeAddonBackups(m_root, m_id, index);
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
        return false;
    }
    addonjob::reachedApplyStep(QStringLiteral("applying"));
    return true;
}

// A failed removal has no message of its own; the error text then stays as it was.
bool JobRun::apply()
{
    for (auto it = m_backups.cbegin(); it != m_backups.cend(); ++it) {
        if (!addonfiles::removeFileBelowRoot(m_root, it.key()))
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
        if (pathExists(recordPath) && !QFile::remove(recordPath))
            return false;
        addonfiles::syncFolder(QFileInfo(recordPath).absolutePath());
    }
    addonjob::reachedApplyStep(QStringLiteral("record"));
    return true;
}

void JobRun::finish()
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
    if (m_operation == kInstall)
        QFile::remove(AddonJobFile::stagedPackagePath(m_root, m_id));
    removeAddonBackups(m_root, m_id, m_backups.size());
}

int JobRun::failWhileApplying()
{
    QString restoreError;
    if (!restoreAddonRecovery(m_root, m_id, &m_job, &restoreError)) {
        failWithError(m_error, QStringLiteral("Recovery is required before starting Orvane."));
        return 2;
    }
    removeAddonBackups(m_root, m_id, m_backups.size());
    return 1;
}

// Write access to the installation root and to the add-on's own folder when it exists, tried
// with a real file that is removed at once (a crash never leaves it behind). Nothing runs
// elevated: a folder the user cannot write ends the run here, before anything changed.
bool probeWriteAccess(const QString& root, const QString& id, QString* deniedFolder)
{
    const QString addonFolder = root + u'/' + addonExecutableFor(id).section(u'/', 0, 0);
    QStringList folders{root};
    if (QFileInfo(addonFolder).isDir() && !isSymbolicLinkPath(addonFolder))
        folders.append(addonFolder);
    for (const QString& folder : folders) {
        QTemporaryFile probe(folder + QStringLiteral("/.plovis-addon-write-XXXXXX"));
        if (!probe.open()) {
            *deniedFolder = folder;
            return false;
        }
    }
    return true;
}

} // namespace

int runAddonOperation(const QString& jobPath, qint64 parentPid, QString* error, bool* jobVanished)
{
    AddonJobFile job;
    if (!AddonJobFile::read(jobPath, &job))
        return failWithError(error, QStringLiteral("Invalid operation file.")), 1;
    if (!isValidTarget(job, jobPath))
        return failWithError(error, QStringLiteral("Invalid operation target.")), 1;
    const QString root = job.root();
    addonjob::waitForProcessEnd(parentPid);
    if (!checkRunningControllers(root, error, QStringLiteral("orvane")))
        return 1;
    QString deniedFolder;
    if (!probeWriteAccess(root, job.id(), &deniedFolder))
        return failWithError(error, QStringLiteral("Write access to the Orvane directory was denied: %1. "
                                                   "Run the operation as a user who may write there.")
                                        .arg(deniedFolder)),
               1;
    addonjob::reachedApplyStep(QStringLiteral("lock"));
    QLockFile lock(addonManagerStateDir(root) + QStringLiteral("/manager.lock"));
    if (!lock.tryLock(addonjob::managerLockTimeoutMs))
        return failWithError(error, QStringLiteral("Another add-on operation is active.")), 2;
    AddonJobFile current;
    bool missing = false;
    if (!AddonJobFile::read(jobPath, &current, &missing) && missing) {
        if (jobVanished)
            *jobVanished = true;
        return 0;
    }
    if (current.json().isEmpty() || current.root() != root || current.id() != job.id()
        || current.operation() != job.operation())
        return failWithError(error, QStringLiteral("The queued operation changed.")), 2;
    return JobRun(current, jobPath, error).run();
}

int runAddonJobFile(const QString& jobPath, qint64 parentPid, QString* error)
{
    AddonJobFile job;
    bool missing = false;
    if (!AddonJobFile::read(jobPath, &job, &missing)) {
        if (missing)
            return 0;
        if (isSymbolicLinkPath(jobPath))
            return failWithError(error, QStringLiteral("Invalid add-on manager state directory.")), 1;
        return setInvalidJobAside(jobPath, error);
    }
    const QString root = installRootPath(job.root());
    const QString id = job.id();
    if (root.isEmpty() || !knownAddonIds().contains(id) || !isStateFolderPlace(jobPath, root, id))
        return failWithError(error, QStringLiteral("Invalid add-on manager state directory.")), 1;

    const StateFolderOverride stateFolder(QFileInfo(jobPath).absolutePath());
    bool vanished = false;
    const int result = runAddonOperation(jobPath, parentPid, error, &vanished);
    if (vanished)
        return result;
    if (job.root() != root || jobPath != addonJobFilePath(root, id))
        return result;
    if (result == 0) {
        AddonErrorNote::remove(root, id);
    } else if (result == 1) {
        AddonJobFile now;
        AddonJobFile::read(jobPath, &now);
        if (now.stage() != QLatin1StringView("applying")) {
            AddonErrorNote::write(root, id, error ? *error : QString());
            removeAddonBackups(root, id, now.backups().size());
            QFile::remove(jobPath);
            // Only the staged copy is ever removed, never a file a crafted job names.
            const QString staged = AddonJobFile::stagedPackagePath(root, id);
            if (job.package() == staged)
                QFile::remove(staged);
        }
    }
    return result;
}
