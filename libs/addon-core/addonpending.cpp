#include "addonpending.h"

#include "addonbackup.h"
#include "addonerrornote.h"
#include "addonidentity.h"
#include "addonjob_p.h"
#include "addonjobrun.h"
#include "addonstate.h"

bool applyPendingAddonOperations(const QString& root, qint64 parentPid, const QStringList& pendingIds,
                                 QString* error, const AddonPendingNotices& notices)
{
    const QString installRoot = installRootPath(root);
    if (installRoot.isEmpty())
        return failWithError(error, QStringLiteral("The Orvane installation was not found."));

    // Every id is checked before anything is waited for or applied.
    const QStringList known = knownAddonIds();
    QStringList requested;
    for (const QString& id : pendingIds) {
        if (!known.contains(id))
            return failWithError(error, QStringLiteral("Invalid pending add-on ID."));
        if (!requested.contains(id))
            requested.append(id);
    }

    if (parentPid > 0)
        addonjob::waitForProcessEnd(parentPid);
    // Other managers too: an apply the controller started earlier must finish before this run.
    if (!checkRunningControllers(installRoot, error, QStringLiteral("orvane"), notices.waitingForProcess)
        || !checkRunningControllers(installRoot, error, QStringLiteral("orvane-addon-manager"),
                                    notices.waitingForProcess))
        return false;

    bool ok = true;
    // All queued jobs of the installation, also those the controller did not ask for.
    for (const QString& jobPath : pendingAddonJobFiles(installRoot)) {
        if (notices.applyingJob)
            notices.applyingJob(jobPath);
        QString jobError;
        if (runAddonJobFile(jobPath, 0, &jobError) != 0) {
            ok = false;
            if (error)
                *error = jobError;
        }
    }
    // A run killed after its job was done, or a request cut short, leaves its staged package,
    // backups and temporaries; no controller or other manager runs now.
    for (const QString& id : known)
        removeAddonRunLeftovers(installRoot, id);
    // A surviving note means the add-on's last job failed, in this run or an earlier one.
    for (const QString& id : requested) {
        if (const std::optional<QString> note = AddonErrorNote::read(installRoot, id)) {
            ok = false;
            if (error)
                *error = *note;
        }
    }
    // A job queued meanwhile is not done, although every run succeeded.
    return ok && pendingAddonJobFiles(installRoot).isEmpty();
}
