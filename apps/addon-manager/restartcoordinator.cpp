#include "restartcoordinator.h"

#include "libs/addon-core/addonlog.h"
#include "libs/addon-core/addonpending.h"
#include "libs/addon-core/addonrestartlock.h"
#include "platform/namedevent/namedevent.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>

namespace {

constexpr char kEventPrefix[] = "Local\\PLOVIS-AddonRestart-";
constexpr qsizetype kUuidLength = 36;
constexpr qsizetype kPendingIdsPosition = 4;
constexpr qsizetype kReadyEventPosition = 5;

bool isUuidText(QStringView text)
{
    if (text.size() != kUuidLength)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) {
            return false;
        }
    }
    return true;
}

// Cut at the limit, never between the two halves of a surrogate pair.
QString cappedError(const QString& error)
{
    if (error.size() <= kRelayedRestartErrorMaxLength)
        return error;
    qsizetype length = kRelayedRestartErrorMaxLength;
    if (error.at(length - 1).isHighSurrogate())
        --length;
    return error.left(length);
}

} // namespace

void appendRestartLog(const QString& applicationFolder, const QString& text)
{
    const QString line = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + u' '
                         + QString::number(QCoreApplication::applicationPid()) + u' ' + text;
    appendAddonLogLine(addonRestartLogPath(applicationFolder), line);
}

bool isAddonRestartEventName(const QString& name)
{
    const QLatin1StringView prefix(kEventPrefix);
    return name.startsWith(prefix) && isUuidText(QStringView(name).mid(prefix.size()));
}

bool signalRestartReadyEvent(const QStringList& arguments, bool readyEventPresent)
{
    if (!readyEventPresent)
        return true;
    // The form is checked before any system name is built from text of the command line.
    const QString name = arguments.at(kReadyEventPosition).mid(qsizetype(sizeof("--ready-event=") - 1));
    if (!isAddonRestartEventName(name))
        return false;
    const auto event = plovis::platform::NamedEvent::open(name);
    return event && event->set();
}

QStringList restartedControllerArguments(const QStringList& controllerArguments, bool ok, const QString& error)
{
    QStringList relaunch;
    for (qsizetype i = 0; i < controllerArguments.size(); ++i) {
        const QString& argument = controllerArguments.at(i);
        if (argument == QLatin1StringView("--wait-pid")) {
            ++i; // and its pid
            continue;
        }
        if (argument == QLatin1StringView("--addon-restart-complete")
            || argument.startsWith(QLatin1StringView("--addon-restart-error="))
            || argument.startsWith(QLatin1StringView("--wait-pid=")))
            continue;
        relaunch.append(argument);
    }
    relaunch.append(QStringLiteral("--addon-restart-complete"));
    if (!ok) {
        relaunch.append(QStringLiteral("--addon-restart-error=")
                        + (error.isEmpty() ? QStringLiteral("An add-on operation needs recovery.")
                                           : cappedError(error)));
    }
    return relaunch;
}

int runRestartCoordinator(const QStringList& arguments, bool readyEventPresent, const QString& applicationFolder,
                          qint64 parentPid)
{
    appendRestartLog(applicationFolder, QStringLiteral("Waiting for parent %1").arg(parentPid));

    // Held until the process ends, after the controller has been started again. A lock whose
    // holder has gone (a crash, a power cut) is taken over.
    AddonRestartLock lock(applicationFolder);
    if (!lock.tryLock()) {
        const int lockError = int(lock.error());
        appendRestartLog(applicationFolder, QStringLiteral("Coordinator already active; lock error %1").arg(lockError));
        if (lock.error() == QLockFile::LockFailedError)
            return signalRestartReadyEvent(arguments, readyEventPresent) ? 0 : 1;
        return 1;
    }
    if (!signalRestartReadyEvent(arguments, readyEventPresent))
        return 1;

    const QStringList pendingIds = arguments.at(kPendingIdsPosition)
                                 .mid(qsizetype(sizeof("--pending-ids=") - 1))
                                 .split(u',', Qt::SkipEmptyParts);
    // Each wait and job is named, so that an operator can see why a restart hangs.
    AddonPendingNotices notices;
    notices.waitingForProcess = [&applicationFolder](qint64 pid, const QString& executablePath) {
        appendRestartLog(applicationFolder, QStringLiteral("Waiting for process %1: %2").arg(pid).arg(executablePath));
    };
    notices.applyingJob = [&applicationFolder](const QString& jobPath) {
        appendRestartLog(applicationFolder, QStringLiteral("Applying %1").arg(jobPath));
    };
    QString error;
    const bool ok = applyPendingAddonOperations(applicationFolder, parentPid, pendingIds, &error, notices);
    appendRestartLog(applicationFolder,
                     QStringLiteral("Operations finished=%1: %2").arg(ok ? 1 : 0).arg(error));

    const qsizetype separator = readyEventPresent ? kReadyEventPosition + 1 : kReadyEventPosition;
    const QStringList relaunch = restartedControllerArguments(arguments.mid(separator + 1), ok, error);
    qint64 controllerPid = 0;
    if (!QProcess::startDetached(applicationFolder + QStringLiteral("/orvane"), relaunch, QDir::currentPath(),
                                 &controllerPid)) {
        appendRestartLog(applicationFolder, QStringLiteral("Could not launch Controller"));
        return 3;
    }
    appendRestartLog(applicationFolder, QStringLiteral("Launched Controller %1").arg(controllerPid));
    return ok ? 0 : 1;
}
