#include "addonstatestorage.h"

#include "addonfiles_p.h"
#include "addoninstalledrecord.h"
#include "addonjobfile.h"
#include "addonstate.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

constexpr qint64 kBlockBytes = 4096;
constexpr qint64 kLockAndLogBytes = 64 * 1024;

AddonFolderSpace statFolderSpace(const QString& folder)
{
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(folder).constData(), &status) != 0)
        return {};
    AddonFolderSpace space;
    space.known = true;
    space.freeBytes = qint64(status.f_bavail) * qint64(status.f_frsize);
    space.readOnly = (status.f_flag & ST_RDONLY) != 0;
    return space;
}

qint64 inBlocks(qint64 bytes)
{
    return (bytes + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
}

// The size of the name itself, never of a link's target; 0 when there is nothing.
qint64 sizeOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    return qint64(status.st_size);
}

} // namespace

AddonFolderSpace (*addonstorage::folderSpaceSeam)(const QString& folder) = statFolderSpace;

qint64 addonStateBytesNeeded(const QString& root)
{
    const QStringList jobs = pendingAddonJobFiles(root);
    if (jobs.isEmpty())
        return 0;
    qint64 needed = kLockAndLogBytes;
    const QString canonical = installRootPath(root);
    for (const QString& jobPath : jobs) {
        const QString id = QFileInfo(jobPath).fileName().chopped(int(sizeof(".job.json") - 1));
        const qint64 record = sizeOf(addonRecordFilePath(root, id));
        needed += 2 * inBlocks(sizeOf(jobPath) + record) + 2 * inBlocks(record)
                  + inBlocks(sizeOf(AddonJobFile::stagedPackagePath(root, id)));
        const QJsonArray files =
            readInstalledAddonRecord(root, id).value(QLatin1StringView("files")).toArray();
        for (const QJsonValue& file : files) {
            const QString path = file.toObject().value(QLatin1StringView("path")).toString();
            if (!canonical.isEmpty() && !path.isEmpty())
                needed += inBlocks(sizeOf(canonical + u'/' + path));
        }
    }
    return needed;
}

std::optional<AddonStateStorageProblem> addonStateStorageProblem(const QString& root)
{
    const qint64 needed = addonStateBytesNeeded(root);
    if (needed == 0)
        return std::nullopt;
    AddonStateStorageProblem problem;
    problem.folder = addonManagerStateDir(root);
    problem.neededBytes = needed;
    const AddonFolderSpace space = addonstorage::folderSpaceSeam(problem.folder);
    problem.freeBytes = space.known ? space.freeBytes : 0;
    problem.readOnly = space.known && space.readOnly;
    if (problem.readOnly) {
        problem.reason = addonfiles::fileFailureReason(EROFS);
        return problem;
    }
    // A write that is really tried is the last word: space can be short although statvfs says
    // otherwise (quotas), and the estimate is only a lower bound.
    const int failure = addonfiles::probeFolderWrite(problem.folder);
    if (failure == ENOSPC || failure == EDQUOT || failure == EROFS) {
        problem.readOnly = failure == EROFS;
        problem.reason = addonfiles::fileFailureReason(failure);
        return problem;
    }
    if (space.known && space.freeBytes < needed) {
        problem.reason = addonfiles::fileFailureReason(ENOSPC);
        return problem;
    }
    return std::nullopt;
}
