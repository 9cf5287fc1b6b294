/*
 * Checks how command-line arguments steer start-up: which process to wait for, which error text a
 * restart passed on, and which step follows from the arguments, the number of queued jobs and a
 * lock. Everything comes in as plain values or a callback, so the tables need no second process,
 * real lock or add-on. The tests share no state and can run in any order.
 */
#include "app/startupoptions.h"

#include "support/testmain.h"

// Each test pairs a table of argument lists with a single call; the first entry of a list is the
// program name.
class StartupOptionsTest : public QObject
{
    Q_OBJECT
private slots:
    // 0 means that there is no process to wait for, and every malformed value gives it too, so a
    // caller cannot tell the two apart.
    void waitPid_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<quint64>("pid");
        QTest::newRow("none") << QStringList{"orvane"} << quint64(0);
        QTest::newRow("valid") << QStringList{"orvane", "--wait-pid", "4242"} << quint64(4242);
        QTest::newRow("zero") << QStringList{"orvane", "--wait-pid", "0"} << quint64(0);
        QTest::newRow("not a number") << QStringList{"orvane", "--wait-pid", "abc"} << quint64(0);
        // Digits alone are accepted. Qt's own conversion would read "+12" and " 12" as 12, so
        // passing its test is not enough.
        QTest::newRow("signed") << QStringList{"orvane", "--wait-pid", "+12"} << quint64(0);
        QTest::newRow("negative") << QStringList{"orvane", "--wait-pid", "-12"} << quint64(0);
        QTest::newRow("white space") << QStringList{"orvane", "--wait-pid", " 12"} << quint64(0);
        // The option is last and has no value; the search must not read past the end of the list.
        QTest::newRow("last argument") << QStringList{"orvane", "--wait-pid"} << quint64(0);
        // The number does not fit into 64 bits and counts as malformed; it is neither wrapped nor
        // clipped.
        QTest::newRow("too large") << QStringList{"orvane", "--wait-pid", "99999999999999999999999"} << quint64(0);
        // Here the first occurrence wins, while for the restart error below the last one does.
        QTest::newRow("first occurrence") << QStringList{"orvane", "--wait-pid", "7", "--wait-pid", "8"} << quint64(7);
        QTest::newRow("case-sensitive") << QStringList{"orvane", "--WAIT-PID", "7"} << quint64(0);
        // The value must be an argument of its own, in contrast to --addon-restart-error, which
        // takes it after an equals sign.
        QTest::newRow("equals form is not read") << QStringList{"orvane", "--wait-pid=7"} << quint64(0);
    }

    void waitPid()
    {
        QFETCH(QStringList, arguments);
        QFETCH(quint64, pid);
        QCOMPARE(waitPidFromArguments(arguments), pid);
    }

    void restartErrorDetail_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("detail");
        QTest::newRow("none") << QStringList{"orvane"} << QString();
        QTest::newRow("one") << QStringList{"orvane", "--addon-restart-error=disk full"} << "disk full";
        QTest::newRow("last wins") << QStringList{"orvane", "--addon-restart-error=first", "--addon-restart-error=second"}
                                   << "second";
        // An empty detail looks the same as no error at all, which the decision below depends on.
        QTest::newRow("empty detail") << QStringList{"orvane", "--addon-restart-error="} << QString();
        QTest::newRow("case-sensitive") << QStringList{"orvane", "--ADDON-RESTART-ERROR=x"} << QString();
    }

    void restartErrorDetail()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, detail);
        QCOMPARE(addonRestartErrorDetail(arguments), detail);
    }

    // The rows fix an order of precedence. An error text comes first and gives a warning step;
    // then queued jobs lead to HandOver; then --addon-restart-complete lets start-up continue; and
    // only when none of these applies is the lock asked, where a held lock means HandOver.
    void addonRestartDecision_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("pendingJobs");
        QTest::addColumn<bool>("lockHeld");
        QTest::addColumn<int>("step");
        // Whether the lock may be queried at all; it must be left alone when the arguments or the
        // queue already decide.
        QTest::addColumn<bool>("lockAsked");
        const QStringList none{"orvane"};
        const QStringList complete{"orvane", "--addon-restart-complete"};
        const QStringList failed{"orvane", "--addon-restart-error=disk full"};
        const QStringList emptyError{"orvane", "--addon-restart-error="};
        const QStringList completeAsValue{"orvane", "--open-project=--addon-restart-complete"};
        QTest::newRow("nothing") << none << 0 << false << int(AddonRestartStep::Continue) << true;
        QTest::newRow("lock held") << none << 0 << true << int(AddonRestartStep::HandOver) << true;
        QTest::newRow("complete suppresses the lock") << complete << 0 << true << int(AddonRestartStep::Continue) << false;
        // The completion flag skips the lock but not the queue: with 2 jobs left the step is still
        // HandOver.
        QTest::newRow("complete does not suppress pending jobs") << complete << 2 << true << int(AddonRestartStep::HandOver)
                                                       << false;
        QTest::newRow("pending jobs") << none << 1 << false << int(AddonRestartStep::HandOver) << false;
        QTest::newRow("error without pending jobs") << failed << 0 << true << int(AddonRestartStep::WarnThenContinue) << false;
        QTest::newRow("error with pending jobs") << failed << 3 << true << int(AddonRestartStep::WarnThenExit) << false;
        // With no text there is nothing to warn about, so the decision goes on to the lock, which
        // is held here.
        QTest::newRow("empty error detail is no error") << emptyError << 0 << true << int(AddonRestartStep::HandOver) << true;
        // The flag's text inside the value of another option does not count, so the lock is asked
        // as usual.
        QTest::newRow("complete only as a whole argument") << completeAsValue << 0 << true << int(AddonRestartStep::HandOver)
                                                 << true;
    }

    void addonRestartDecision()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, pendingJobs);
        QFETCH(bool, lockHeld);
        QFETCH(int, step);
        QFETCH(bool, lockAsked);
        bool asked = false;
        // The callback records that it was called, which the step alone would not reveal. Without
        // the fourth argument, an error with queued jobs gives WarnThenExit, the same as when a
        // recovery is pending.
        const AddonRestartStep decided = decideAddonRestartStep(arguments, pendingJobs, [&] {
            asked = true;
            return lockHeld;
        });
        QCOMPARE(int(decided), step);
        QCOMPARE(asked, lockAsked);
    }

    // After a relayed error with jobs still queued, start-up ends only while a job was cut short
    // in the middle of changing files; jobs that could not run (a full or read-only disk) left
    // the installation as it was, so the show starts and they stay queued.
    void relayedErrorWithQueuedJobs_data()
    {
        QTest::addColumn<bool>("recoveryPending");
        QTest::addColumn<int>("step");
        QTest::newRow("a job cut short while applying") << true << int(AddonRestartStep::WarnThenExit);
        QTest::newRow("jobs that could not run") << false << int(AddonRestartStep::WarnThenContinue);
    }

    void relayedErrorWithQueuedJobs()
    {
        QFETCH(bool, recoveryPending);
        QFETCH(int, step);
        // Both flags are present, and the error wins: the completion flag does not suppress the
        // warning.
        const QStringList failed{"orvane", "--addon-restart-complete",
                                 "--addon-restart-error=Could not write /s/orvane-network-video-addon.backup/0: No space "
                                 "left on device."};
        // One job is queued in both rows, so recoveryPending alone makes the difference between
        // exit and continue.
        QCOMPARE(int(decideAddonRestartStep(failed, 1, [] { return false; }, recoveryPending)), step);
    }
};

PLOVIS_TEST_GUILESS_MAIN(StartupOptionsTest)
#include "tst_startupoptions.moc"
