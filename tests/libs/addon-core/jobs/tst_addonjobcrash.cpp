#include "addonjobfixture.h"
#include "libs/addon-core/addonbackup.h"
#include "libs/addon-core/addonidentity.h"
#include "libs/addon-core/addonjob_p.h"
#include "libs/addon-core/addonjobfile.h"
#include "libs/addon-core/addonjobrun.h"
#include "libs/addon-core/addonpending.h"
#include "libs/addon-core/addonrequest.h"
#include "libs/addon-core/addonstate.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>

#include <sys/wait.h>
#include <unistd.h>

using namespace addonjobtest;

namespace {

constexpr int kEndedAtStep = 86;

// The installation's files and the installed record, as the recovery must give them back
// (folders a first install created may stay empty).
struct InstalledState {
    QMap<QString, QByteArray> files;
    QByteArray record; // empty when there is none
    friend bool operator==(const InstalledState&, const InstalledState&) = default;
};

struct Probe {
    QString crashStep;
    QString root;
    QString recordPath;
    std::optional<InstalledState> restored;
};

Probe& probe()
{
    static Probe state;
    return state;
}

InstalledState installedState(const QString& root, const QString& recordPath)
{
    QMap<QString, QByteArray> files = snapshot(root);
    files.removeIf([](const auto& entry) { return entry.key().endsWith(u'/'); });
    return InstalledState{files, QFile::exists(recordPath) ? readAll(recordPath) : QByteArray()};
}

void endAtCrashStep(const QString& step)
{
    if (step == probe().crashStep)
        ::_exit(kEndedAtStep);
}

// Runs the job in a child that ends at the probe's crash step; true when it ended there.
bool runEndingAtCrashStep(const QString& jobPath)
{
    const pid_t child = ::fork();
    if (child == 0) {
        addonjob::applyStepHook = endAtCrashStep;
        runAddonJobFile(jobPath, 0);
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
           && WEXITSTATUS(status) == kEndedAtStep;
}

void recordRestoredState(const QString& step)
{
    if (step == QLatin1StringView("restored"))
        probe().restored = installedState(probe().root, probe().recordPath);
}

// Swaps the emptied data folder for a link to a folder outside the installation mid-apply.
void plantLinkAfterRemoval(const QString& step)
{
    if (step != QLatin1StringView("removed"))
        return;
    const QString data = probe().root + QStringLiteral("/network-video-addons/data");
    QDir().rmdir(data);
    QFile::link(probe().crashStep, data);
}

} // namespace

class TestAddonJobCrash : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_install = std::make_unique<Installation>();
        QVERIFY(m_install->create());
        addonjob::applyStepHook = nullptr;
    }

    void interruptedRunIsRestoredThenApplied_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("step");
        const QStringList installSteps{QStringLiteral("backups"), QStringLiteral("applying"), QStringLiteral("removed"),
                                       QStringLiteral("written ") + kDataFile, QStringLiteral("written ") + kExecutable,
                                       QStringLiteral("record")};
        const QStringList uninstallSteps{QStringLiteral("backups"), QStringLiteral("applying"),
                                         QStringLiteral("removed"), QStringLiteral("record")};
        for (const QString& operation : {QStringLiteral("first install"), QStringLiteral("update")}) {
            for (const QString& step : installSteps)
                QTest::addRow("%s, %s", qPrintable(operation), qPrintable(step)) << operation << step;
        }
        for (const QString& operation : {QStringLiteral("uninstall"), QStringLiteral("manual uninstall")}) {
            for (const QString& step : uninstallSteps)
                QTest::addRow("%s, %s", qPrintable(operation), qPrintable(step)) << operation << step;
        }
    }

    void interruptedRunIsRestoredThenApplied()
    {
        QFETCH(QString, operation);
        QFETCH(QString, step);
        const QString root = m_install->root();
        QString error;
        if (operation == QLatin1StringView("update") || operation == QLatin1StringView("uninstall"))
            QVERIFY(m_install->install(QStringLiteral("1.2.2")));
        if (operation == QLatin1StringView("manual uninstall"))
            QVERIFY(writeFile(root + u'/' + kExecutable, "by hand"));
        if (operation.contains(QLatin1StringView("uninstall"))) {
            QVERIFY2(requestAddonUninstall(root, kAddonId, &error), qPrintable(error));
            QVERIFY(m_install->waitForManager());
        } else {
            QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        }
        const InstalledState before = installedState(root, m_install->recordPath());

        probe() = Probe{step, root, m_install->recordPath(), std::nullopt};
        QVERIFY(runEndingAtCrashStep(m_install->jobPath()));
        const bool applying = step != QLatin1StringView("backups");
        QCOMPARE(m_install->job().value(QStringLiteral("stage")).toString(),
                 applying ? QStringLiteral("applying") : QString());

        addonjob::applyStepHook = recordRestoredState;
        QCOMPARE(runAddonJobFile(m_install->jobPath(), 0, &error), 0);
        addonjob::applyStepHook = nullptr;
        if (applying) {
            QVERIFY(probe().restored.has_value());
            QCOMPARE(probe().restored->files, before.files);
            QCOMPARE(probe().restored->record, before.record);
        } else {
            QVERIFY(!probe().restored.has_value());
        }
        QVERIFY(!QFile::exists(m_install->jobPath()));
        QVERIFY(!QFile::exists(addonBackupDirPath(root, kAddonId)));
        QVERIFY(!QFile::exists(m_install->notePath()));
        if (operation.contains(QLatin1StringView("uninstall"))) {
            QVERIFY(!QFile::exists(root + u'/' + kExecutable));
        } else {
            QCOMPARE(readAll(root + u'/' + kExecutable), "ELF stand-in 1.2.3" + QByteArray(4096, 'y'));
            QVERIFY(QFile::exists(m_install->recordPath()));
        }
        QCOMPARE(QFile::exists(m_install->recordPath()), !operation.contains(QLatin1StringView("uninstall")));
    }

    // A run killed in the middle of a write leaves the write's hidden temporary, and one killed
    // after its job was done leaves the staged package and the backups: the recovery and the next
    // run remove what it left, in the installation and in the state folder.
    void leftoversOfAKilledRunAreRemoved_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("while writing the payload") << "removed";
        QTest::newRow("while saving the backups") << "backups";
        QTest::newRow("after the job was done") << "job removed";
    }

    void leftoversOfAKilledRunAreRemoved()
    {
        QFETCH(QString, step);
        const QString root = m_install->root();
        QVERIFY(m_install->install(QStringLiteral("1.2.2")));
        QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        probe() = Probe{step, root, m_install->recordPath(), std::nullopt};
        QVERIFY(runEndingAtCrashStep(m_install->jobPath()));
        const QString backupDir = addonBackupDirPath(root, kAddonId);
        // What a kill in the middle of the next write leaves beside its name.
        if (step == QLatin1StringView("removed")) {
            QVERIFY(writeFile(root + QStringLiteral("/network-video-addons/.orvane-network-video-addon.so.k3x9.tmp"),
                              QByteArray(2048, 'p')));
            QVERIFY(writeFile(root + QStringLiteral("/network-video-addons/data/.table.bin.0a.tmp"), "p"));
        } else if (step == QLatin1StringView("backups")) {
            QVERIFY(writeFile(backupDir + QStringLiteral("/.1.zz9.tmp"), "partial copy"));
            QVERIFY(writeFile(backupDir + QStringLiteral("/7"), "a copy of an earlier run"));
            QVERIFY(writeFile(m_install->stateDir() + u'/' + QStringLiteral(".") + kAddonId
                                  + QStringLiteral(".job.json.q1.tmp"),
                              "{"));
        }

        QString error;
        if (step == QLatin1StringView("job removed")) {
            QVERIFY(!QFile::exists(m_install->jobPath()));
            QVERIFY(QFile::exists(m_install->stagedPath()));
            QVERIFY2(applyPendingAddonOperations(root, 0, {kAddonId}, &error), qPrintable(error));
        } else {
            QCOMPARE(runAddonJobFile(m_install->jobPath(), 0, &error), 0);
        }
        QCOMPARE(readAll(root + u'/' + kExecutable), "ELF stand-in 1.2.3" + QByteArray(4096, 'y'));
        QStringList temporaries = snapshot(root).keys().filter(QStringLiteral(".tmp"));
        temporaries += snapshot(m_install->stateDir()).keys().filter(QStringLiteral(".tmp"));
        QCOMPARE(temporaries, QStringList());
        QVERIFY(!QFile::exists(backupDir));
        QVERIFY(!QFile::exists(m_install->stagedPath()));
        QVERIFY(!QFile::exists(m_install->jobPath()));
    }

    // A run killed in its last step, after its job file is gone (while it removes the backup
    // copies, or just before), leaves copies no job refers to: the next start removes them. The
    // copies of a queued job, and all copies while another run holds the manager lock, stay.
    void backupsNoJobRefersToAreRemovedAtTheNextStart_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("lockHeld");
        QTest::newRow("after the job file was removed") << "job removed" << true << false;
        QTest::newRow("while the copies were removed") << "backup removed 0" << true << false;
        QTest::newRow("another run holds the lock") << "backup removed 0" << false << true;
        QTest::newRow("the job is still queued") << "applying" << false << false;
    }

    void backupsNoJobRefersToAreRemovedAtTheNextStart()
    {
        QFETCH(QString, step);
        QFETCH(bool, removed);
        QFETCH(bool, lockHeld);
        const QString root = m_install->root();
        QVERIFY(m_install->install(QStringLiteral("1.2.2")));
        QString error;
        QVERIFY2(requestAddonUninstall(root, kAddonId, &error), qPrintable(error));
        QVERIFY(m_install->waitForManager());
        probe() = Probe{step, root, m_install->recordPath(), std::nullopt};
        QVERIFY(runEndingAtCrashStep(m_install->jobPath()));
        const QString backupDir = addonBackupDirPath(root, kAddonId);
        QVERIFY(!QDir(backupDir).entryList(QDir::Files).isEmpty());
        QCOMPARE(QFile::exists(m_install->jobPath()), step == QLatin1StringView("applying"));

        QLockFile other(m_install->stateDir() + QStringLiteral("/manager.lock"));
        if (lockHeld)
            QVERIFY(other.tryLock(0));
        removeUnreferencedAddonBackups(root);
        QCOMPARE(QFile::exists(backupDir), !removed);
        QCOMPARE(snapshot(m_install->stateDir()).keys().filter(QStringLiteral(".tmp")), QStringList());
    }

    void alteredBackupIsNeverWrittenBack()
    {
        const QString root = m_install->root();
        QVERIFY(m_install->install(QStringLiteral("1.2.2")));
        QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        probe() = Probe{QStringLiteral("written ") + kDataFile, root, m_install->recordPath(), std::nullopt};
        QVERIFY(runEndingAtCrashStep(m_install->jobPath()));
        const AddonJobFile job(m_install->job());
        const int executableIndex = job.backups().toVariantList().indexOf(kExecutable);
        QVERIFY(executableIndex >= 0);
        QVERIFY(writeFile(addonBackupDirPath(root, kAddonId) + u'/' + QString::number(executableIndex), "tampered"));

        QString error;
        QCOMPARE(runAddonJobFile(m_install->jobPath(), 0, &error), 2);
        QCOMPARE(error, "Recovery file is invalid: " + kExecutable);
        QCOMPARE(m_install->job().value(QStringLiteral("stage")).toString(), QStringLiteral("applying"));
        QVERIFY(!QFile::exists(root + u'/' + kExecutable));
        QVERIFY(QFile::exists(addonBackupDirPath(root, kAddonId)));
        QVERIFY(!QFile::exists(m_install->notePath()));
    }

    void linkPlantedDuringApplyIsNeverFollowed()
    {
        const QString root = m_install->root();
        QVERIFY(m_install->install(QStringLiteral("1.2.2")));
        QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        const QString outside = m_install->base() + QStringLiteral("/outside");
        QVERIFY(QDir().mkpath(outside));
        probe() = Probe{outside, root, m_install->recordPath(), std::nullopt};
        addonjob::applyStepHook = plantLinkAfterRemoval;
        QString error;
        const int result = runAddonJobFile(m_install->jobPath(), 0, &error);
        addonjob::applyStepHook = nullptr;
        QVERIFY(QFileInfo(root + QStringLiteral("/network-video-addons/data")).isSymLink());
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // The saved copy cannot go back through the link either: the job stays for a later run.
        QCOMPARE(result, 2);
        QCOMPARE(error, QStringLiteral("Recovery is required before starting Orvane."));
        QCOMPARE(m_install->job().value(QStringLiteral("stage")).toString(), QStringLiteral("applying"));
    }

    void recoveryOfFirstInstallRemovesNewFilesAndRecord()
    {
        const QString root = m_install->root();
        QVERIFY(writeFile(root + u'/' + kExecutable, "partial"));
        QVERIFY(writeFile(m_install->recordPath(), "{}"));
        AddonJobFile job(QJsonObject{{QStringLiteral("root"), root},
                                     {QStringLiteral("id"), kAddonId},
                                     {QStringLiteral("operation"), QStringLiteral("install")},
                                     {QStringLiteral("stage"), QStringLiteral("applying")},
                                     {QStringLiteral("oldRecord"), QJsonObject()},
                                     {QStringLiteral("backups"), QJsonArray()},
                                     {QStringLiteral("newFiles"), QJsonArray{kExecutable, kDataFile}}});
        QString error;
        QVERIFY2(restoreAddonRecovery(root, kAddonId, &job, &error), qPrintable(error));
        QVERIFY(!QFile::exists(root + u'/' + kExecutable));
        QVERIFY(!QFile::exists(m_install->recordPath()));
        QCOMPARE(m_install->job().value(QStringLiteral("stage")).toString(), QStringLiteral("prepared"));
        QCOMPARE(job.stage(), QStringLiteral("prepared"));
    }

    void recoveryRefusesForeignPaths()
    {
        const QString root = m_install->root();
        AddonJobFile job(QJsonObject{{QStringLiteral("operation"), QStringLiteral("install")},
                                     {QStringLiteral("newFiles"), QJsonArray{QStringLiteral("orvane")}}});
        QString error = QStringLiteral("untouched");
        QVERIFY(!restoreAddonRecovery(root, kAddonId, &job, &error));
        QCOMPARE(error, QStringLiteral("untouched"));
        QVERIFY(QFile::exists(root + QStringLiteral("/orvane")));
    }

    void removeBackupsToleratesMissingCopies()
    {
        const QString folder = addonBackupDirPath(m_install->root(), kAddonId);
        removeAddonBackups(m_install->root(), kAddonId, 3);
        QVERIFY(writeFile(folder + QStringLiteral("/0"), "a"));
        removeAddonBackups(m_install->root(), kAddonId, 5);
        QVERIFY(!QFile::exists(folder));
    }

private:
    std::unique_ptr<Installation> m_install;
};

PLOVIS_TEST_GUILESS_MAIN(TestAddonJobCrash)
#include "tst_addonjobcrash.moc"
