#include "addonrestart.h"

#include "libs/addon-core/addonidentity.h"
#include "libs/addon-core/addoninstalledrecord.h"
#include "libs/addon-core/addonjobfile.h"
#include "libs/addon-core/addonpackage.h"
#include "libs/addon-core/addonrequest.h"
#include "libs/addon-core/addonrestartlock.h"
#include "libs/addon-core/addonstate.h"
#include "libs/addon-core/addonstatestorage.h"
#include "platform/namedevent/namedevent.h"
#include "platform/process/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QUuid>

#include <algorithm>

namespace {

constexpr int kReadyTimeoutMs = 5000;
// How long one look at the event lasts before the manager's liveness is checked again.
constexpr int kReadyPollSliceMs = 20;

QStringList passedOnArguments(const QStringList& controllerArguments)
{
    QStringList passed;
    for (const QString& argument : controllerArguments) {
        if (argument == QLatin1StringView("--addon-restart-complete")
            || argument.startsWith(QLatin1StringView("--addon-restart-error=")))
            continue;
        passed.append(argument);
    }
    return passed;
}

} // namespace

// Waits for the ready event or the manager's end, whichever comes first. An event set by a
// manager that then ended at once (a second coordinator does exactly that) still counts.
bool waitForAddonManagerReady(plovis::platform::NamedEvent& event, qint64 managerPid)
{
    using plovis::platform::NamedEvent;
    using plovis::platform::ProcessWaitResult;
    QElapsedTimer elapsed;
    elapsed.start();
    // The first look tells a manager that can be watched from one that cannot (no process
    // handle here, e.g. a kernel or sandbox without pidfd): the latter is waited for through its
    // event alone, never taken for ended.
    const ProcessWaitResult firstLook =
        managerPid > 0 ? plovis::platform::waitForProcessExit(managerPid, 0) : ProcessWaitResult::NoProcess;
    if (firstLook == ProcessWaitResult::Exited)
        return event.wait(0) == NamedEvent::WaitResult::Set;
    const bool watchable = firstLook == ProcessWaitResult::TimedOut;
    for (;;) {
        const qint64 left = kReadyTimeoutMs - elapsed.elapsed();
        if (left <= 0)
            return event.wait(0) == NamedEvent::WaitResult::Set;
        const NamedEvent::WaitResult result = event.wait(int(std::min<qint64>(left, kReadyPollSliceMs)));
        if (result == NamedEvent::WaitResult::Set)
            return true;
        if (result == NamedEvent::WaitResult::Failed)
            return false;
        // A watched manager that cannot be observed any more has ended (or was reaped already).
        if (watchable && plovis::platform::waitForProcessExit(managerPid, 0) != ProcessWaitResult::TimedOut)
            return event.wait(0) == NamedEvent::WaitResult::Set;
    }
}

QString newAddonRestartEventName()
{
    return QLatin1StringView(kAddonRestartEventPrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool restartWithAddonManager(const QString& root, const QStringList& controllerArguments,
                             const QString& workingFolder, QString* error)
{
    const QString installRoot = installRootPath(root);
    const QString manager = addonManagerExecutablePath(installRoot);
    if (installRoot.isEmpty() || !QFileInfo::exists(installRoot + QStringLiteral("/orvane"))
        || !QFileInfo::exists(manager))
        return failWithError(error, QStringLiteral("The add-on manager executable is missing."));
    if (!QDir().mkpath(addonManagerStateDir(installRoot)))
        return failWithError(error, QStringLiteral("Could not create manager data."));

    QStringList arguments{QStringLiteral("--restart"), QStringLiteral("--parent-pid"),
                          QString::number(QCoreApplication::applicationPid()),
                          QStringLiteral("--pending-ids=") + pendingAddonIds(installRoot).join(u',')};
    const auto event = plovis::platform::NamedEvent::create(newAddonRestartEventName());
    if (!event)
        return failWithError(error, QStringLiteral("Could not prepare the restart handshake."));
    arguments << QStringLiteral("--ready-event=") + event->name() << QStringLiteral("--");
    arguments << passedOnArguments(controllerArguments);

    qint64 managerPid = 0;
    if (!QProcess::startDetached(manager, arguments, workingFolder, &managerPid))
        return failWithError(error, QStringLiteral("Could not start the add-on restart manager."));
    if (!waitForAddonManagerReady(*event, managerPid))
        return failWithError(error, QStringLiteral(
            "The add-on restart manager did not become ready. Orvane has been kept open."));
    return true;
}

bool isAddonRestartActive(const QString& root)
{
    return AddonRestartLock::isHeld(root);
}

std::optional<LocalizedText> addonRestartCompletionNotice(const QStringList& arguments, const QString& root)
{
    if (!arguments.contains(QStringLiteral("--addon-restart-complete")))
        return std::nullopt;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1StringView("--addon-restart-error=")))
            return std::nullopt;
    }
    // The one known add-on is shown by its product name, as on the add-on page.
    const QString id = knownAddonIds().value(0);
    const QString version = readInstalledAddonRecord(root, id)
                                .value(QLatin1StringView("manifest"))
                                .toObject()
                                .value(QLatin1StringView("version"))
                                .toString();
    if (version.isEmpty() || !isAddonVersion(version))
        return LocalizedText("settings.addons.restart_removed").arg(QStringLiteral("NDI®"));
    return LocalizedText("settings.addons.restart_installed").arg(QStringLiteral("NDI®")).arg(version);
}

std::optional<LocalizedText> addonStateStorageNotice(const QString& root)
{
    const std::optional<AddonStateStorageProblem> problem = addonStateStorageProblem(root);
    if (!problem)
        return std::nullopt;
    if (problem->readOnly)
        return LocalizedText("settings.addons.state_disk_read_only").arg(problem->folder).arg(problem->reason);
    const QLocale english(QLocale::English);
    return LocalizedText("settings.addons.state_disk_full")
        .arg(problem->folder)
        .arg(english.formattedDataSize(problem->freeBytes))
        .arg(english.formattedDataSize(problem->neededBytes))
        .arg(problem->reason);
}

std::optional<LocalizedText> takeInterruptedAddonRestartNotice(const QString& root)
{
    const std::optional<qint64> holder = AddonRestartLock::takeAbandoned(root);
    if (!holder)
        return std::nullopt;
    const bool pending = !pendingAddonJobFiles(root).isEmpty();
    return LocalizedText(pending ? "settings.addons.restart_interrupted_pending" : "settings.addons.restart_interrupted")
        .arg(*holder);
}

bool isAddonRecoveryPending(const QString& root)
{
    for (const QString& jobPath : pendingAddonJobFiles(root)) {
        AddonJobFile job;
        // A job that cannot be read is the manager's to set aside; it changed nothing yet.
        if (AddonJobFile::read(jobPath, &job) && job.stage() == QLatin1StringView("applying"))
            return true;
    }
    return false;
}
