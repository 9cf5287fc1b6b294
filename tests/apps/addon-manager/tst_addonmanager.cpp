// The add-on manager's command-line forms and its apply and resume-all forms, on the real binary.

#include "managertestinstallation.h"

#include "apps/addon-manager/addonmanager.h"
#include "libs/addon-core/addonlog.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using managertest::Installation;
using managertest::kAddonId;
using managertest::readAll;

Q_DECLARE_METATYPE(AddonManagerForm)

namespace {

const QString kProgram = QStringLiteral("orvane-addon-manager");

QStringList withProgram(const QStringList& arguments)
{
    return QStringList{kProgram} + arguments;
}

} // namespace

class TestAddonManager : public QObject {
    Q_OBJECT

private slots:
    void commandLineForms_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<AddonManagerForm>("form");
        QTest::addColumn<qint64>("parentPid");
        QTest::addColumn<bool>("readyEvent");
        using F = AddonManagerForm;
        const QString job = QStringLiteral("/tmp/x.job.json");
        const QString event = QStringLiteral("--ready-event=Local\\PLOVIS-AddonRestart-x");
        QTest::newRow("apply") << QStringList{"--apply", job, "--parent-pid", "42"} << F::Apply << qint64(42) << false;
        QTest::newRow("apply pid 0") << QStringList{"--apply", job, "--parent-pid", "0"} << F::Apply << qint64(0) << false;
        QTest::newRow("apply 64-bit pid") << QStringList{"--apply", job, "--parent-pid", "9223372036854775807"}
                                          << F::Apply << qint64(9223372036854775807LL) << false;
        QTest::newRow("apply extra argument") << QStringList{"--apply", job, "--parent-pid", "42", "x"} << F::None
                                              << qint64(0) << false;
        QTest::newRow("apply reordered") << QStringList{"--parent-pid", "42", "--apply", job} << F::None << qint64(0)
                                         << false;
        QTest::newRow("apply capitals") << QStringList{"--APPLY", job, "--parent-pid", "42"} << F::None << qint64(0)
                                        << false;
        QTest::newRow("pid -1") << QStringList{"--apply", job, "--parent-pid", "-1"} << F::None << qint64(0) << false;
        QTest::newRow("pid 12a") << QStringList{"--apply", job, "--parent-pid", "12a"} << F::None << qint64(0) << false;
        QTest::newRow("pid with space") << QStringList{"--apply", job, "--parent-pid", " 12"} << F::None << qint64(0)
                                        << false;
        QTest::newRow("pid empty") << QStringList{"--apply", job, "--parent-pid", ""} << F::None << qint64(0) << false;
        QTest::newRow("pid too large") << QStringList{"--apply", job, "--parent-pid", "9223372036854775808"} << F::None
                                       << qint64(0) << false;
        QTest::newRow("resume-all") << QStringList{"--resume-all", "--parent-pid", "7"} << F::ResumeAll << qint64(7)
                                    << false;
        QTest::newRow("resume-all extra") << QStringList{"--resume-all", "--parent-pid", "7", "x"} << F::None
                                          << qint64(0) << false;
        QTest::newRow("resume-all pid -1") << QStringList{"--resume-all", "--parent-pid", "-1"} << F::None << qint64(0)
                                           << false;
        QTest::newRow("no arguments") << QStringList{} << F::None << qint64(0) << false;
        QTest::newRow("restart six") << QStringList{"--restart", "--parent-pid", "5", "--pending-ids=a", "--"}
                                     << F::Restart << qint64(5) << false;
        QTest::newRow("restart six, event last")
            << QStringList{"--restart", "--parent-pid", "5", "--pending-ids=a", event} << F::None << qint64(0) << false;
        QTest::newRow("restart with event") << QStringList{"--restart", "--parent-pid", "5", "--pending-ids=", event, "--"}
                                            << F::Restart << qint64(5) << true;
        QTest::newRow("restart with event and arguments")
            << QStringList{"--restart", "--parent-pid", "5", "--pending-ids=", event, "--", "--", "b"} << F::Restart
            << qint64(5) << true;
        QTest::newRow("restart event not followed by separator")
            << QStringList{"--restart", "--parent-pid", "5", "--pending-ids=", event, "x", "--"} << F::None << qint64(0)
            << false;
        QTest::newRow("restart without event, arguments")
            << QStringList{"--restart", "--parent-pid", "5", "--pending-ids=", "--", "x", "y"} << F::Restart
            << qint64(5) << false;
        QTest::newRow("restart pending ids missing")
            << QStringList{"--restart", "--parent-pid", "5", "--pending", "--"} << F::None << qint64(0) << false;
        QTest::newRow("restart pid 12a") << QStringList{"--restart", "--parent-pid", "12a", "--pending-ids=", "--"}
                                         << F::None << qint64(0) << false;
        QTest::newRow("restart capitals") << QStringList{"--RESTART", "--parent-pid", "5", "--pending-ids=", "--"}
                                          << F::None << qint64(0) << false;
    }

    void commandLineForms()
    {
        QFETCH(QStringList, arguments);
        QFETCH(AddonManagerForm, form);
        QFETCH(qint64, parentPid);
        QFETCH(bool, readyEvent);
        const AddonManagerCommandLine parsed = parseAddonManagerCommandLine(withProgram(arguments));
        QCOMPARE(parsed.form, form);
        QCOMPARE(parsed.parentPid, parentPid);
        QCOMPARE(parsed.readyEventPresent, readyEvent);
    }

    void badCommandLinesExitTwoAndWriteNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("apply pid -1") << QStringList{"--apply", "job.job.json", "--parent-pid", "-1"};
        QTest::newRow("apply pid 12a") << QStringList{"--apply", "job.job.json", "--parent-pid", "12a"};
        QTest::newRow("apply extra") << QStringList{"--apply", "job.job.json", "--parent-pid", "0", "x"};
        QTest::newRow("apply capitals") << QStringList{"--APPLY", "job.job.json", "--parent-pid", "0"};
        QTest::newRow("resume-all pid -1") << QStringList{"--resume-all", "--parent-pid", "-1"};
        QTest::newRow("restart six, event last")
            << QStringList{"--restart", "--parent-pid", "0", "--pending-ids=", "--ready-event=Local\\PLOVIS-AddonRestart-x"};
        QTest::newRow("restart pid 12a") << QStringList{"--restart", "--parent-pid", "12a", "--pending-ids=", "--"};
    }

    void badCommandLinesExitTwoAndWriteNothing()
    {
        QFETCH(QStringList, arguments);
        Installation installation;
        QVERIFY(installation.create());
        QCOMPARE(installation.runManager(arguments), 2);
        QCOMPARE(QDir(installation.stateDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(installation.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"orvane", "orvane-addon-manager"}));
    }

    void resumeAllWithoutJobsExitsZeroAndWritesNothing()
    {
        Installation installation;
        QVERIFY(installation.create());
        QCOMPARE(installation.runManager({"--resume-all", "--parent-pid", "0"}), 0);
        QCOMPARE(QDir(installation.stateDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void applyRunsTheQueuedJob_data()
    {
        QTest::addColumn<bool>("resumeAll");
        QTest::newRow("apply") << false;
        QTest::newRow("resume-all") << true;
    }

    void applyRunsTheQueuedJob()
    {
        QFETCH(bool, resumeAll);
        Installation installation;
        QVERIFY(installation.create());
        QString error;
        QVERIFY2(installation.queueInstall(&error), qPrintable(error));
        QVERIFY(QFileInfo::exists(installation.jobPath()));
        const QStringList arguments = resumeAll ? QStringList{"--resume-all", "--parent-pid", "0"}
                                                : QStringList{"--apply", installation.jobPath(), "--parent-pid", "0"};
        QCOMPARE(installation.runManager(arguments), 0);
        QVERIFY(QFileInfo::exists(installation.addonExecutable()));
        QVERIFY(!QFileInfo::exists(installation.jobPath()));
        QVERIFY(!QFileInfo::exists(addonManagerErrorLogPath(installation.jobPath())));
    }

    // A failed job leaves one line, the job path as given, in "manager-error.log" of the state
    // folder; a job path outside the installation's state folder never chooses where a log goes.
    void failedJobLeavesOneLineOnlyInTheStateFolder_data()
    {
        QTest::addColumn<bool>("inStateFolder");
        QTest::newRow("job in the state folder") << true;
        QTest::newRow("job path anywhere else") << false;
    }

    void failedJobLeavesOneLineOnlyInTheStateFolder()
    {
        QFETCH(bool, inStateFolder);
        Installation installation;
        QVERIFY(installation.create());
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString job = inStateFolder ? installation.jobPath()
                                          : elsewhere.filePath(QStringLiteral("orvane-network-video-addon.job.json"));
        QFile file(job);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"root", installation.root()}, {"id", kAddonId}, {"operation", "uninstall"}})
                       .toJson());
        file.close();
        const int result = installation.runManager({"--apply", job, "--parent-pid", "0"});
        QCOMPARE(result, 1);
        const QString stateLog = installation.stateDir() + QStringLiteral("/manager-error.log");
        QVERIFY(!QFileInfo::exists(elsewhere.filePath(QStringLiteral("manager-error.log"))));
        if (!inStateFolder) {
            QVERIFY(!QFileInfo::exists(stateLog));
            return;
        }
        const QString log = QString::fromUtf8(readAll(stateLog));
        QCOMPARE(log, job + QStringLiteral(": No managed installation was found.\n"));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAddonManager)
#include "tst_addonmanager.moc"
