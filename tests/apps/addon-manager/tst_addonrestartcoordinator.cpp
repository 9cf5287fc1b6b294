// The restart coordinator on the real manager binary, the controller's hand-over through a
// stand-in controller installed beside it, and the pending operations the coordinator applies.

#include "managertestinstallation.h"

#include "apps/addon-manager/restartcoordinator.h"
#include "apps/desktop/addons/addonrestart.h"
#include "libs/addon-core/addonerrornote.h"
#include "libs/addon-core/addonfiles.h"
#include "libs/addon-core/addonlog.h"
#include "libs/addon-core/addonpending.h"
#include "libs/addon-core/addonrequest.h"
#include "libs/addon-core/addonstate.h"
#include "platform/namedevent/namedevent.h"
#include "tests/libs/addon-core/addonzipbuilder.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>

using managertest::Installation;
using managertest::kAddonId;

namespace {

QStringList restartForm(const QString& pendingIds, const QStringList& controllerArguments,
                        const QString& eventName = QString())
{
    QStringList arguments{"--restart", "--parent-pid", "0", QStringLiteral("--pending-ids=") + pendingIds};
    if (!eventName.isEmpty())
        arguments << QStringLiteral("--ready-event=") + eventName;
    return arguments << QStringLiteral("--") << controllerArguments;
}

QJsonArray strings(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

} // namespace

class TestAddonRestartCoordinator : public QObject {
    Q_OBJECT

private slots:
    void relaunchArguments_data()
    {
        QTest::addColumn<QStringList>("controller");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("expected");
        const QString complete = QStringLiteral("--addon-restart-complete");
        QTest::newRow("none") << QStringList{} << true << QString() << QStringList{complete};
        QTest::newRow("kept in order") << QStringList{"--open-project", "/p q"} << true << QString()
                                       << QStringList{"--open-project", "/p q", complete};
        QTest::newRow("markers dropped")
            << QStringList{"--addon-restart-complete", "a", "--addon-restart-error=old"} << true << QString()
            << QStringList{"a", complete};
        QTest::newRow("capital marker kept") << QStringList{"--ADDON-RESTART-COMPLETE"} << true << QString()
                                             << QStringList{"--ADDON-RESTART-COMPLETE", complete};
        QTest::newRow("wait-pid dropped with its pid") << QStringList{"--wait-pid", "123", "a", "--wait-pid=9"} << true
                                                       << QString() << QStringList{"a", complete};
        QTest::newRow("failure with text") << QStringList{"a"} << false << QStringLiteral("Disk full now")
                                           << QStringList{"a", complete, "--addon-restart-error=Disk full now"};
        QTest::newRow("failure without text")
            << QStringList{} << false << QString()
            << QStringList{complete, "--addon-restart-error=An add-on operation needs recovery."};
        QTest::newRow("long text capped") << QStringList{} << false << QString(5000, u'e')
                                          << QStringList{complete, "--addon-restart-error=" + QString(4096, u'e')};
        QTest::newRow("cap keeps surrogate pairs whole")
            << QStringList{} << false << QString(4095, u'e') + QString::fromUcs4(U"\U0001F600")
            << QStringList{complete, "--addon-restart-error=" + QString(4095, u'e')};
    }

    void relaunchArguments()
    {
        QFETCH(QStringList, controller);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(QStringList, expected);
        QCOMPARE(restartedControllerArguments(controller, ok, error), expected);
    }

    void eventNameForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("new name") << newAddonRestartEventName() << true;
        QTest::newRow("upper-case uuid") << QStringLiteral("Local\\PLOVIS-AddonRestart-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() << false;
        QTest::newRow("other prefix") << QStringLiteral("Local\\PLOVIS-AddonRestarT-0123abcd-0123-0123-0123-0123456789ab") << false;
        QTest::newRow("path in it") << QStringLiteral("Local\\PLOVIS-AddonRestart-../../dev/shm/x-0123-0123-0123456") << false;
        QTest::newRow("too long") << newAddonRestartEventName() + u'0' << false;
        QTest::newRow("prefix alone") << QStringLiteral("Local\\PLOVIS-AddonRestart-") << false;
    }

    void eventNameForm()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(isAddonRestartEventName(name), valid);
    }

    void handOverAppliesTheJobAndRelaunchesTheController_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("succeeds") << false;
        // The queued job is damaged: it fails, and the restarted controller hears why.
        QTest::newRow("job fails") << true;
    }

    // The whole road: the stand-in controller hands over, ends, and is started again.
    void handOverAppliesTheJobAndRelaunchesTheController()
    {
        QFETCH(bool, failing);
        Installation installation;
        QVERIFY(installation.create());
        QString error;
        QVERIFY2(installation.queueInstall(&error), qPrintable(error));
        if (failing) {
            QFile job(installation.jobPath());
            QVERIFY(job.open(QIODevice::WriteOnly | QIODevice::Truncate));
            job.write("not one JSON object");
        }
        QProcess controller;
        controller.setWorkingDirectory(installation.root());
        controller.start(installation.root() + QStringLiteral("/orvane"),
                         {"--open-project", "/show/a b.orvane", "--wait-pid", "1", "--addon-restart-error=old"});
        QVERIFY(controller.waitForStarted());
        const qint64 controllerPid = controller.processId();
        QVERIFY(controller.waitForFinished(30000));
        QCOMPARE(controller.exitCode(), 0);
        QVERIFY(QTest::qWaitFor([&] { return installation.controllerRuns().size() == 3; }, 60000));
        const QList<QJsonValue> runs = installation.controllerRuns();
        QCOMPARE(runs.at(1).toObject().value("handover").toBool(), true);
        QStringList relaunched{"--open-project", "/show/a b.orvane", "--addon-restart-complete"};
        if (failing) {
            const QString finished = installation.restartLogTexts().at(2);
            QVERIFY2(finished.startsWith(QStringLiteral("Operations finished=0: ")), qPrintable(finished));
            const QString reason = finished.mid(QStringLiteral("Operations finished=0: ").size());
            QVERIFY(!reason.isEmpty());
            QCOMPARE(runs.at(2).toArray(), strings(relaunched << "--addon-restart-error=" + reason));
            QVERIFY(!QFileInfo::exists(installation.addonExecutable()));
            return;
        }
        QCOMPARE(runs.at(2).toArray(), strings(relaunched));
        QVERIFY(QFileInfo::exists(installation.addonExecutable()));
        QVERIFY(!QFileInfo::exists(installation.jobPath()));
        const QStringList log = installation.restartLogTexts();
        QCOMPARE(log.size(), 4);
        QCOMPARE(log.at(0), QStringLiteral("Waiting for parent %1").arg(controllerPid));
        QCOMPARE(log.at(1), QStringLiteral("Applying ") + installation.jobPath());
        QCOMPARE(log.at(2), QStringLiteral("Operations finished=1: "));
        QVERIFY2(log.at(3).startsWith(QStringLiteral("Launched Controller ")), qPrintable(log.at(3)));
    }

    void failedOperationsRelaunchWithTheError_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("relayed");
        QTest::newRow("note text") << QStringLiteral("Could not write the add-on folder.")
                                   << QStringLiteral("Could not write the add-on folder.");
        QTest::newRow("empty note") << QString() << QStringLiteral("An add-on operation needs recovery.");
    }

    void failedOperationsRelaunchWithTheError()
    {
        QFETCH(QString, note);
        QFETCH(QString, relayed);
        Installation installation;
        QVERIFY(installation.create());
        QVERIFY(AddonErrorNote::write(installation.root(), kAddonId, note));
        QCOMPARE(installation.runManager(restartForm(kAddonId, {"one two"})), 1);
        QVERIFY(QTest::qWaitFor([&] { return installation.controllerRuns().size() == 1; }));
        QCOMPARE(installation.controllerRuns().at(0).toArray(),
                 strings({"one two", "--addon-restart-complete", "--addon-restart-error=" + relayed}));
        QCOMPARE(installation.restartLogTexts().at(1), QStringLiteral("Operations finished=0: ") + note);
    }

    void secondCoordinatorSignalsAndEnds_data()
    {
        QTest::addColumn<bool>("withEvent");
        QTest::newRow("with event") << true;
        QTest::newRow("without event") << false;
    }

    void secondCoordinatorSignalsAndEnds()
    {
        QFETCH(bool, withEvent);
        Installation installation;
        QVERIFY(installation.create());
        QLockFile held(addonRestartLockPath(installation.root()));
        QVERIFY(held.tryLock(0));
        std::unique_ptr<plovis::platform::NamedEvent> event;
        if (withEvent) {
            event = plovis::platform::NamedEvent::create(newAddonRestartEventName());
            QVERIFY(event);
        }
        QCOMPARE(installation.runManager(restartForm(QString(), {}, event ? event->name() : QString())), 0);
        if (event)
            QCOMPARE(event->wait(0), plovis::platform::NamedEvent::WaitResult::Set);
        QCOMPARE(installation.restartLogTexts(),
                 (QStringList{"Waiting for parent 0", "Coordinator already active; lock error 1"}));
        QVERIFY(installation.controllerRuns().isEmpty());
        // UTC time with milliseconds, the coordinator's pid (the same on both lines), the text.
        const QRegularExpression line(QStringLiteral(
            "^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}Z ([1-9][0-9]*) [^\\n]+\n"
            "\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}Z \\1 [^\\n]+\n$"));
        const QString log = QString::fromUtf8(managertest::readAll(installation.restartLog()));
        QVERIFY2(line.match(log).hasMatch(), qPrintable(log));
    }

    // Whatever is left at "restart.lock" without a live holder (a power cut between the file's
    // creation and its contents, debris, a holder that has gone) is stale for the controller's
    // start-up and for the coordinator alike: the start-up does not hand over, and a coordinator
    // takes the lock over and does its work.
    void staleRestartLockIsTakenOver_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << "empty file";
        QTest::newRow("empty folder") << "empty folder";
        QTest::newRow("folder with a file") << "folder with a file";
        QTest::newRow("dangling link") << "dangling link";
        QTest::newRow("names a live process that holds nothing") << "live process";
        QTest::newRow("names a live process, other boot") << "other boot";
    }

    void staleRestartLockIsTakenOver()
    {
        QFETCH(QString, kind);
        Installation installation;
        QVERIFY(installation.create());
        QProcess sleeper;
        sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("300")});
        QVERIFY(sleeper.waitForStarted());
        const QString lockPath = addonRestartLockPath(installation.root());
        const auto leaveStaleLock = [&] {
            QDir().rmdir(lockPath);
            QFile::remove(lockPath);
            if (kind == QLatin1StringView("empty folder") || kind == QLatin1StringView("folder with a file"))
                return QDir().mkpath(lockPath)
                       && (kind == QLatin1StringView("empty folder")
                           || addontest::writeBytes(lockPath + QStringLiteral("/kept"), "kept"));
            if (kind == QLatin1StringView("dangling link"))
                return QFile::link(installation.root() + QStringLiteral("/nowhere"), lockPath);
            QByteArray contents;
            if (kind != QLatin1StringView("empty file")) {
                const QByteArray boot = kind == QLatin1StringView("other boot") ? QByteArray(36, '0')
                                                                               : QSysInfo::bootUniqueId();
                contents = QByteArray::number(sleeper.processId()) + "\nsleep\n"
                           + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
                           + boot + '\n';
            }
            return addontest::writeBytes(lockPath, contents);
        };

        QVERIFY(leaveStaleLock());
        QVERIFY(!isAddonRestartActive(installation.root()));
        QVERIFY(!QFileInfo::exists(lockPath) && !isSymbolicLinkPath(lockPath));

        QVERIFY(leaveStaleLock());
        QString error;
        QVERIFY2(installation.queueInstall(&error), qPrintable(error));
        QCOMPARE(installation.runManager(restartForm(kAddonId, {"--open-project", "/p"})), 0);
        const QStringList log = installation.restartLogTexts();
        QCOMPARE(log.value(1), QStringLiteral("Applying ") + installation.jobPath());
        QCOMPARE(log.value(2), QStringLiteral("Operations finished=1: "));
        QVERIFY(QTest::qWaitFor([&] { return installation.controllerRuns().size() == 1; }));
        QCOMPARE(installation.controllerRuns().at(0).toArray(),
                 strings({"--open-project", "/p", "--addon-restart-complete"}));
        QVERIFY(QFileInfo::exists(installation.addonExecutable()));
        // The coordinator has ended: its lock is free again.
        QVERIFY(!isAddonRestartActive(installation.root()));
        if (kind == QLatin1StringView("folder with a file")) {
            // Each of the two folders was moved aside whole.
            const QStringList aside = QDir(installation.stateDir()).entryList({QStringLiteral("restart.lock.stale-*")});
            QCOMPARE(aside.size(), 2);
            for (const QString& folder : aside)
                QCOMPARE(managertest::readAll(installation.stateDir() + u'/' + folder + QStringLiteral("/kept")),
                         QByteArray("kept"));
        }
        sleeper.kill();
        sleeper.waitForFinished();
    }

    void eventThatCannotBeSetEndsAtOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no such event") << newAddonRestartEventName();
        QTest::newRow("bad form") << QStringLiteral("Local\\PLOVIS-AddonRestart-x");
    }

    void eventThatCannotBeSetEndsAtOnce()
    {
        QFETCH(QString, name);
        Installation installation;
        QVERIFY(installation.create());
        QString error;
        QVERIFY2(installation.queueInstall(&error), qPrintable(error));
        QCOMPARE(installation.runManager(restartForm(kAddonId, {}, name)), 1);
        QCOMPARE(installation.restartLogTexts(), QStringList{"Waiting for parent 0"});
        QVERIFY(QFileInfo::exists(installation.jobPath()));
        QVERIFY(installation.controllerRuns().isEmpty());
    }

    // A controller of the installation still running is named in "restart.log" while it is waited for.
    void runningControllerIsNamedWhileWaitedFor()
    {
        Installation installation;
        QVERIFY(installation.create(false));
        const QString controllerPath = installation.root() + QStringLiteral("/orvane");
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), controllerPath));
        QProcess controller;
        controller.start(controllerPath, {"300"});
        QVERIFY(controller.waitForStarted());
        QProcess coordinator;
        coordinator.setWorkingDirectory(installation.root());
        coordinator.start(addonManagerExecutablePath(installation.root()), restartForm(QString(), {}));
        QVERIFY(coordinator.waitForStarted());
        const QString waiting = QStringLiteral("Waiting for process %1: %2").arg(controller.processId()).arg(controllerPath);
        QVERIFY(QTest::qWaitFor([&] { return installation.restartLogTexts().contains(waiting); }, 30000));
        QCOMPARE(coordinator.state(), QProcess::Running);
        controller.kill();
        QVERIFY(controller.waitForFinished());
        QVERIFY(coordinator.waitForFinished(60000));
        QCOMPARE(coordinator.exitCode(), 0);
        QCOMPARE(installation.restartLogTexts().at(2), QStringLiteral("Operations finished=1: "));
    }

    void missingControllerExitsThree()
    {
        Installation installation;
        QVERIFY(installation.create(false));
        QCOMPARE(installation.runManager(restartForm(kAddonId, {})), 3);
        QCOMPARE(installation.restartLogTexts(),
                 (QStringList{"Waiting for parent 0", "Operations finished=1: ", "Could not launch Controller"}));
    }

    void pendingOperations_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("queueJob");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        const QString untouched = QStringLiteral("untouched");
        QTest::newRow("nothing pending") << QStringList{} << false << QString() << true << untouched;
        QTest::newRow("requested, nothing left") << QStringList{kAddonId} << false << QString() << true << untouched;
        QTest::newRow("unknown id") << QStringList{kAddonId, "other"} << true << QString() << false
                                    << QStringLiteral("Invalid pending add-on ID.");
        QTest::newRow("id in capitals") << QStringList{kAddonId.toUpper()} << false << QString() << false
                                        << QStringLiteral("Invalid pending add-on ID.");
        QTest::newRow("queued job applied") << QStringList{kAddonId} << true << QString() << true << untouched;
        QTest::newRow("same id twice") << QStringList{kAddonId, kAddonId} << true << QString() << true << untouched;
        QTest::newRow("unrequested job applied") << QStringList{} << true << QString() << true << untouched;
        QTest::newRow("earlier failure") << QStringList{kAddonId} << false << QStringLiteral("Earlier failure.")
                                         << false << QStringLiteral("Earlier failure.");
    }

    void pendingOperations()
    {
        QFETCH(QStringList, ids);
        QFETCH(bool, queueJob);
        QFETCH(QString, note);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        Installation installation;
        QVERIFY(installation.create());
        QString queueError;
        if (queueJob)
            QVERIFY2(installation.queueInstall(&queueError), qPrintable(queueError));
        if (!note.isEmpty())
            QVERIFY(AddonErrorNote::write(installation.root(), kAddonId, note));
        QString text = QStringLiteral("untouched");
        QCOMPARE(applyPendingAddonOperations(installation.root(), 0, ids, &text), ok);
        QCOMPARE(text, error);
        const bool invalid = error == QStringLiteral("Invalid pending add-on ID.");
        QCOMPARE(QFileInfo::exists(installation.jobPath()), queueJob && invalid);
        QCOMPARE(QFileInfo::exists(installation.addonExecutable()), queueJob && !invalid);
    }

    void missingRootIsRefused()
    {
        QString text;
        QVERIFY(!applyPendingAddonOperations(QStringLiteral("/nonexistent/orvane-root"), 0, {}, &text));
        QCOMPARE(text, QStringLiteral("The Orvane installation was not found."));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAddonRestartCoordinator)
#include "tst_addonrestartcoordinator.moc"
