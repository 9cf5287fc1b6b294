#include "addonjobrun.h"

#include "addonbackup.h"
#include "addonerrornote.h"
#include "addonfiles.h"
#include "addonfiles_p.h"
#include "addonidentity.h"
#include "addonjob_p.h"
#include "addonjobrunner_p.h"
#include "addonjobfile.h"
#include "addonstate.h"
#include "app/settingsstore.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>

namespace {

const QString kInstall = QStringLiteral("install");
const QString kUninstall = QStringLiteral("uninstall");
const QString kManualUninstall = QStringLiteral("manual-uninstall");
const QString kJobSuffix = QStringLiteral(".job.json");

// The message in the error text and the run's result code.
int refuse(QString* error, const QString& message, int result)
{
    failWithError(error, message);
    return result;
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

// The job file lies in "<appDataFolderName>/addon-manager/<key of the root>/", no part of it a link.
bool isStateFolderPlace(const QString& jobPath, const QString& root, const QString& id)
{
    const QFileInfo job(jobPath);
    const QString folder = job.absolutePath();
    const QFileInfo folderInfo(folder);
    const QString parent = folderInfo.absolutePath();
    const QFileInfo parentInfo(parent);
    const QString key = folderInfo.fileName();
    const bool keyMatches = key == sha256Hex(root.toCaseFolded().toUtf8());
    return job.fileName() == id + kJobSuffix && keyMatches && !isSymbolicLinkPath(folder)
           && !isSymbolicLinkPath(parent) && parentInfo.fileName() == QLatin1StringView("addon-manager")
           && QFileInfo(parentInfo.absolutePath()).fileName() == appDataFolderName() && !isSymbolicLinkPath(jobPath);
}

// The job file is named "<id>.job.json" for a known id and lies in a folder that is named like
// a state folder ("<appDataFolderName>/addon-manager/<64 hex digits>"), links or not.
bool isNamedLikeStateFolderJob(const QString& jobPath, QString* id)
{
    const QFileInfo info(jobPath);
    const QString name = info.fileName();
    if (!name.endsWith(kJobSuffix))
        return false;
    *id = name.left(name.size() - kJobSuffix.size());
    const QFileInfo folder(info.absolutePath());
    const QFileInfo parent(folder.absolutePath());
    return knownAddonIds().contains(*id) && isSha256Hex(folder.fileName())
           && parent.fileName() == QLatin1StringView("addon-manager")
           && QFileInfo(parent.absolutePath()).fileName() == appDataFolderName();
}

// A job the run refuses before it could run would fail every later start the same way, and the
// controller would never start again. When it lies in a state folder under a known id's name it
// is renamed (itself, never a link's target) to "<id>.job.json.invalid" beside an error note,
// and its staged package, which nothing can install any more, is removed. A job anywhere else
// is left alone.
int setRefusedJobAside(const QString& jobPath, const QString& message, QString* error)
{
    failWithError(error, message);
    QString id;
    if (!isNamedLikeStateFolderJob(jobPath, &id))
        return 1;
    const QString folder = QFileInfo(jobPath).absolutePath();
    const QString name = QFileInfo(jobPath).fileName();
    if (!addonfiles::renameFollowingFolder(folder, name, name + QStringLiteral(".invalid")))
        return 1;
    QFile::remove(folder + u'/' + id + QStringLiteral(".orvaneaddon"));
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

int runAddonOperation(const QString& jobPath, qint64 parentPid, QString* error, bool* jobVanished,
                      bool* keptForRetry)
{
    AddonJobFile job;
    if (!AddonJobFile::read(jobPath, &job))
        return refuse(error, QStringLiteral("Invalid operation file."), 1);
    if (!isValidTarget(job, jobPath))
        return refuse(error, QStringLiteral("Invalid operation target."), 1);
    const QString root = job.root();
    addonjob::waitForProcessEnd(parentPid);
    if (!checkRunningControllers(root, error, QStringLiteral("orvane")))
        return 1;
    QString deniedFolder;
    if (!probeWriteAccess(root, job.id(), &deniedFolder))
        return refuse(error, QStringLiteral("Write access to the Orvane directory was denied: %1. "
                                            "Run the operation as a user who may write there.")
                                 .arg(deniedFolder),
                      1);
    addonjob::reachedApplyStep(QStringLiteral("lock"));
    const QString lockPath = addonManagerStateDir(root) + QStringLiteral("/manager.lock");
    QLockFile lock(lockPath);
    if (!lock.tryLock(addonjob::managerLockTimeoutMs)) {
        if (lock.error() == QLockFile::LockFailedError)
            return refuse(error, QStringLiteral("Another add-on operation is active."), 2);
        // The lock file itself could not be written: the state folder's file system says why.
        const int failure = addonfiles::probeFolderWrite(addonManagerStateDir(root));
        if (keptForRetry)
            *keptForRetry = true;
        return refuse(error,
                      QStringLiteral("Could not write %1: %2.")
                          .arg(lockPath, failure != 0 ? addonfiles::fileFailureReason(failure)
                                                      : QStringLiteral("the lock file was refused")),
                      2);
    }
    AddonJobFile current;
    bool missing = false;
    if (!AddonJobFile::read(jobPath, &current, &missing) && missing) {
        if (jobVanished)
            *jobVanished = true;
        return 0;
    }
    if (current.json().isEmpty() || current.root() != root || current.id() != job.id()
        || current.operation() != job.operation())
        return refuse(error, QStringLiteral("The queued operation changed."), 2);
    AddonJobRunner runner(current, jobPath, error);
    const int result = runner.run();
    if (keptForRetry)
        *keptForRetry = runner.keptForRetry();
    return result;
}

int runAddonJobFile(const QString& jobPath, qint64 parentPid, QString* error)
{
    AddonJobFile job;
    bool missing = false;
    if (!AddonJobFile::read(jobPath, &job, &missing)) {
        if (missing)
            return 0;
        if (isSymbolicLinkPath(jobPath))
            return setRefusedJobAside(jobPath, QStringLiteral("Invalid add-on manager state directory."), error);
        return setRefusedJobAside(jobPath, QStringLiteral("Invalid operation file."), error);
    }
    const QString root = installRootPath(job.root());
    const QString id = job.id();
    if (root.isEmpty() || !knownAddonIds().contains(id) || !isStateFolderPlace(jobPath, root, id))
        return setRefusedJobAside(jobPath, QStringLiteral("Invalid add-on manager state directory."), error);

    const StateFolderOverride stateFolder(QFileInfo(jobPath).absolutePath());
    bool vanished = false;
    bool kept = false;
    const int result = runAddonOperation(jobPath, parentPid, error, &vanished, &kept);
    if (vanished)
        return result;
    // A path written in another form names a job that a run given its usual path can still do.
    if (jobPath != addonJobFilePath(root, id))
        return result;
    if (job.root() != root)
        return setRefusedJobAside(jobPath, error ? *error : QString(), error);
    if (result == 0) {
        AddonErrorNote::remove(root, id);
    } else if (result == 2 && kept) {
        // The job stays queued; its note tells why it could not run (when the note fits).
        AddonErrorNote::write(root, id, error ? *error : QString());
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
