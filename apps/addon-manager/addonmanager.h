#pragma once

// The add-on manager program: a console program without output, window, event loop or thread.
// It recognises one of three command lines, does the work on the main thread and reports the
// result as its exit code:
//   --apply <job file> --parent-pid <pid>        one job file
//   --resume-all --parent-pid <pid>              every queued job of the installation
//   --restart --parent-pid <pid> --pending-ids=<ids> [--ready-event=<name>] -- <controller args>
// Exit code 2: no form matched or the pid is not a decimal number of at least 0 (nothing done).

#include <QString>
#include <QStringList>
#include <QtGlobal>

enum class AddonManagerForm { None, Apply, ResumeAll, Restart };

struct AddonManagerCommandLine {
    AddonManagerForm form = AddonManagerForm::None;
    qint64 parentPid = 0;
    bool readyEventPresent = false; // restart form: "--ready-event=" at position 5
};

// Recognises the form of the full argument list (position 0 the program) and parses the parent
// pid; form None for a list that matches no form or carries a bad pid.
AddonManagerCommandLine parseAddonManagerCommandLine(const QStringList& arguments);

// Runs the apply or resume-all form for the installation at applicationFolder; the result of
// the last failed job, else 0. Each failed job leaves one line in "manager-error.log" beside it.
int runAddonManagerJobs(const AddonManagerCommandLine& commandLine, const QStringList& arguments,
                        const QString& applicationFolder);

// The process entry point.
int addonManagerMain(int argc, char** argv);
