#include "addonmanager.h"

#include "restartcoordinator.h"

#include "apps/desktop/app/settingsstore.h"
#include "libs/addon-core/addonfiles.h"
#include "libs/addon-core/addonidentity.h"
#include "libs/addon-core/addonjobrun.h"
#include "libs/addon-core/addonlog.h"
#include "libs/addon-core/addonstate.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

constexpr qsizetype kApplyCount = 5;
constexpr qsizetype kResumeAllCount = 4;
constexpr qsizetype kReadyEventMinCount = 7;

// A decimal integer with an optional sign and at least one digit, nothing around it; Qt's own
// conversion would accept surrounding white space.
bool parsePid(const QString& text, qint64* pid)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
        start = 1;
    if (start == text.size())
        return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok || value < 0)
        return false;
    *pid = value;
    return true;
}

void discardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// "manager-error.log" of a failed job, only when the job file lies in the installation's own state
// folder under a known id's name; empty otherwise. A job path given on the command line must never
// choose where the manager writes ("--apply /dev/zero" would put a log into /dev).
QString errorLogPathFor(const QString& jobPath, const QString& applicationFolder)
{
    const QFileInfo job(jobPath);
    const QString stateDir = addonManagerStateDir(applicationFolder);
    const QString name = job.fileName();
    const QString suffix = QStringLiteral(".job.json");
    if (!job.isAbsolute() || job.absolutePath() != stateDir || !name.endsWith(suffix)
        || !knownAddonIds().contains(name.chopped(suffix.size())) || isSymbolicLinkPath(stateDir))
        return QString();
    return addonManagerErrorLogPath(jobPath);
}

} // namespace

AddonManagerCommandLine parseAddonManagerCommandLine(const QStringList& arguments)
{
    const qsizetype count = arguments.size();
    AddonManagerCommandLine result;
    qsizetype pidPosition = 0;
    if (count == kApplyCount && arguments.at(1) == QLatin1StringView("--apply")
        && arguments.at(3) == QLatin1StringView("--parent-pid")) {
        result.form = AddonManagerForm::Apply;
        pidPosition = 4;
    } else if (count == kResumeAllCount && arguments.at(1) == QLatin1StringView("--resume-all")
               && arguments.at(2) == QLatin1StringView("--parent-pid")) {
        result.form = AddonManagerForm::ResumeAll;
        pidPosition = 3;
    } else {
        // Only from seven arguments on is position 5 a ready event; with six it must be "--".
        const bool readyEvent = count >= kReadyEventMinCount
                                && arguments.at(5).startsWith(QLatin1StringView("--ready-event="));
        const qsizetype separator = readyEvent ? 6 : 5;
        if (count > separator && arguments.at(1) == QLatin1StringView("--restart")
            && arguments.at(2) == QLatin1StringView("--parent-pid")
            && arguments.at(4).startsWith(QLatin1StringView("--pending-ids="))
            && arguments.at(separator) == QLatin1StringView("--")) {
            result.form = AddonManagerForm::Restart;
            result.readyEventPresent = readyEvent;
            pidPosition = 3;
        }
    }
    if (result.form == AddonManagerForm::None || !parsePid(arguments.at(pidPosition), &result.parentPid))
        return {};
    return result;
}

int runAddonManagerJobs(const AddonManagerCommandLine& commandLine, const QStringList& arguments,
                        const QString& applicationFolder)
{
    QStringList jobs;
    if (commandLine.form == AddonManagerForm::Apply) {
        jobs.append(arguments.at(2));
    } else {
        for (const QString& id : knownAddonIds()) {
            const QString path = addonJobFilePath(applicationFolder, id);
            if (QFileInfo::exists(path))
                jobs.append(path);
        }
    }
    int result = 0;
    for (const QString& job : jobs) {
        QString error;
        const int jobResult = runAddonJobFile(job, commandLine.parentPid, &error);
        if (jobResult == 0)
            continue;
        // A log that cannot be written loses the line; the exit code still tells.
        if (const QString log = errorLogPathFor(job, applicationFolder); !log.isEmpty())
            appendAddonLogLine(log, job + QStringLiteral(": ") + error);
        result = jobResult;
    }
    return result;
}

int addonManagerMain(int argc, char** argv)
{
    // The program has no output at all: its traces are the exit code, the state files and logs.
    qInstallMessageHandler(discardMessage);
    QCoreApplication application(argc, argv);
    configureApplicationIdentity();
    const QStringList arguments = QCoreApplication::arguments();
    const AddonManagerCommandLine commandLine = parseAddonManagerCommandLine(arguments);
    if (commandLine.form == AddonManagerForm::None)
        return 2;
    const QString applicationFolder = QCoreApplication::applicationDirPath();
    if (commandLine.form == AddonManagerForm::Restart)
        return runRestartCoordinator(arguments, commandLine.readyEventPresent, applicationFolder,
                                     commandLine.parentPid);
    return runAddonManagerJobs(commandLine, arguments, applicationFolder);
}
