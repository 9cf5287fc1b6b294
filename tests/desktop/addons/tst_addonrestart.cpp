/*
 * Exercises the hand-over from the running program to a separate add-on manager process, from the
 * locks and notices around it to the start of the manager and the wait for its ready event. Each
 * test gets a temporary install tree with a helper program copied in as the manager. An
 * environment variable selects how that helper behaves, and it records its arguments in the
 * working folder for the tests to read back. Some conditions come from real processes, such as a
 * killed lock holder or a full tmpfs, and others from replaceable function seams that stand in for
 * system calls. Seams, the state folder override and the environment outlive a test, so they have
 * to be put back before the next one runs.
 */
#include "addons/addonrestart.h"
#include "libs/addon-core/addonfiles_p.h"
#include "libs/addon-core/addonidentity.h"
#include "libs/addon-core/addonlog.h"
#include "libs/addon-core/addonrestartlock.h"
#include "libs/addon-core/addonstatestorage.h"
#include "libs/addon-core/addonrequest.h"
#include "libs/addon-core/addonstate.h"
#include "platform/namedevent/namedevent.h"
#include "support/fullfilesystem.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Keeps the real free-space query from before a test replaces the seam, so that stateStorageNotice
// can put it back after each row.
const auto s_realFolderSpace = addonstorage::folderSpaceSeam;

const QString kMissing = QStringLiteral("The add-on manager executable is missing.");
// Expected both when the manager exits without signalling and when it hangs, so the tests for
// those cases measure elapsed time to tell them apart.
const QString kNotReady = QStringLiteral("The add-on restart manager did not become ready. Orvane has been kept open.");

// Creates the parent folders, then replaces the file's content. Empty bytes succeed and leave an
// empty file, because write returns 0 and the size is 0. The result of mkpath is not looked at; a
// folder that could not be made shows up as a failed open.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool installFakeManager(const QString& root)
{
    const QString target = addonManagerExecutablePath(root);
    // QFile::copy refuses to overwrite, so an existing target has to go first. The result is
    // ignored because the target is normally absent.
    QFile::remove(target);
    return QFile::copy(QStringLiteral(ORVANE_ADDONS_TEST_HELPER), target)
           && QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Reads back the JSON array that the helper leaves in its working folder. A missing file and
// unreadable JSON both give an empty list, so callers check the size before they index into it.
QStringList recordedArguments(const QString& workingFolder)
{
    QFile file(workingFolder + QStringLiteral("/manager-args.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const auto value : QJsonDocument::fromJson(file.readAll()).array())
        arguments.append(value.toString());
    return arguments;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. init and cleanup run around each row, so rows share no install folder.
class TestAddonRestart : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The temporary folder is resolved first and the install part appended afterwards, since
        // canonicalFilePath gives an empty string for a path that does not exist yet. Resolving
        // links keeps the root in one spelling for paths derived from it.
        m_root = QFileInfo(m_dir->path()).canonicalFilePath() + QStringLiteral("/install");
        m_work = m_dir->path() + QStringLiteral("/work");
        QVERIFY(QDir().mkpath(m_work));
        // An empty file is enough to stand for the controller program. Writing it also creates the
        // install folder, which QFile::copy in the next step would not do.
        QVERIFY(writeFile(m_root + QStringLiteral("/orvane"), QByteArray()));
        QVERIFY(installFakeManager(m_root));
    }

    void cleanup()
    {
        // Cleared before the state folder is looked up, so that the removal below acts on the
        // folder belonging to this root and not on one a test had redirected to.
        addonStateDirOverride.clear();
        QDir(addonManagerStateDir(m_root)).removeRecursively();
        // Child processes inherit the environment, so a mode left set would change the helper's
        // behaviour in a later test.
        qunsetenv("ORVANE_TEST_MANAGER_MODE");
        m_dir.reset();
    }

    void eventNamesAreNewEachTime()
    {
        // Four backslashes in the source become two in the pattern, which match one in the name.
        // The rest is a lowercase UUID without braces, and the anchors rule out extra text on
        // either side.
        const QRegularExpression form(QStringLiteral(
            "^Local\\\\PLOVIS-AddonRestart-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
        const QString first = newAddonRestartEventName();
        QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
        QVERIFY(first != newAddonRestartEventName());
    }

    // Said once after a completed restart: the add-on's state as the installation records it;
    // nothing after a failed restart or an ordinary start.
    void completionNotice_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("notice");
        const QString complete = QStringLiteral("--addon-restart-complete");
        // The first row puts other arguments before this flag, so the flag must be found anywhere
        // in the list. An empty expected text in the last two rows means that no notice may be
        // returned.
        QTest::newRow("installed") << QStringList{"--open-project", "/p", complete} << true
                                   << qtTrId("settings.addons.restart_installed").arg(QStringLiteral("NDI®"), "1.2.3");
        QTest::newRow("removed") << QStringList{complete} << false
                                 << qtTrId("settings.addons.restart_removed").arg(QStringLiteral("NDI®"));
        QTest::newRow("failed restart") << QStringList{complete, "--addon-restart-error=It failed."} << true << QString();
        QTest::newRow("ordinary start") << QStringList{"--open-project", "/p"} << true << QString();
    }

    void completionNotice()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, installed);
        QFETCH(QString, notice);
        const QString id = QStringLiteral("orvane-network-video-addon");
        if (installed) {
            // The presence of this record is what separates an installed add-on from a removed
            // one. Its version, 1.2.3, has to reappear in the notice; the removed row writes no
            // record at all.
            const QJsonObject record{{"root", m_root},
                                     {"manifest", QJsonObject{{"id", id}, {"version", "1.2.3"}}},
                                     {"files", QJsonArray()}};
            QVERIFY(writeFile(addonRecordFilePath(m_root, id), QJsonDocument(record).toJson()));
        }
        const std::optional<LocalizedText> text = addonRestartCompletionNotice(arguments, m_root);
        // Presence is compared first, so a notice that should not exist fails here and is not
        // passed over by the check below.
        QCOMPARE(text.has_value(), !notice.isEmpty());
        if (text)
            QCOMPARE(text->text(), notice);
    }

    void restartLockMissing()
    {
        // Asking about the lock must have no side effects: neither the lock file nor the state
        // folder may appear because of the question.
        QVERIFY(!isAddonRestartActive(m_root));
        QVERIFY(!QFileInfo::exists(addonRestartLockPath(m_root)));
        QVERIFY(!QFileInfo::exists(addonManagerStateDir(m_root)));
    }

    void restartLockHeldByAnotherProcess()
    {
        QVERIFY(QDir().mkpath(addonManagerStateDir(m_root)));
        QProcess holder;
        holder.start(QStringLiteral(ORVANE_ADDONS_TEST_HELPER),
                     {QStringLiteral("--hold-lock"), addonRestartLockPath(m_root)});
        QVERIFY(holder.waitForStarted());
        // The helper prints its line once it holds the lock. Without waiting for that output, the
        // check below could run before the lock is taken.
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readAllStandardOutput(), QByteArray("locked\n"));

        QVERIFY(isAddonRestartActive(m_root));
        QVERIFY(isAddonRestartActive(m_root)); // looking does not take the lock away

        // End of input tells the helper to finish normally, so the exit code can be checked as 0
        // and the lock must then be free.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.exitCode(), 0);
        QVERIFY(!isAddonRestartActive(m_root));
    }

    void restartLockLeftByEndedProcessIsFreeAndRemoved()
    {
        QVERIFY(QDir().mkpath(addonManagerStateDir(m_root)));
        QProcess holder;
        holder.start(QStringLiteral(ORVANE_ADDONS_TEST_HELPER),
                     {QStringLiteral("--hold-lock"), addonRestartLockPath(m_root)});
        QVERIFY(holder.waitForReadyRead(10000));
        // A killed process cannot tidy up, so its lock file stays on disk although the process
        // holding it is gone. The existence check that follows confirms this starting point.
        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
        QVERIFY(QFileInfo::exists(addonRestartLockPath(m_root)));

        // The query does two things here: it reports the lock as free and removes the stale file,
        // which the next check relies on.
        QVERIFY(!isAddonRestartActive(m_root));
        QVERIFY(!QFileInfo::exists(addonRestartLockPath(m_root)));
    }

    void restartLockWithoutHolderIsFree()
    {
        // An empty lock file names no process: nobody holds it.
        QVERIFY(writeFile(addonRestartLockPath(m_root), QByteArray()));
        QVERIFY(!isAddonRestartActive(m_root));
    }

    // Where the file system has no native locks (the look at the holder fails with ENOLCK), the
    // holder the lock file names decides: a live other process of this boot holds it; an ended
    // one, one of another boot or this process itself does not.
    void restartLockWithoutNativeLocks_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("held");
        QTest::newRow("another live process of this boot") << "live" << true;
        QTest::newRow("an ended process") << "ended" << false;
        QTest::newRow("a live pid of another boot") << "other boot" << false;
        QTest::newRow("this process") << "self" << false;
    }

    void restartLockWithoutNativeLocks()
    {
        QFETCH(QString, holder);
        QFETCH(bool, held);
        QProcess process;
        // This process's own pid serves the "self" row; the other rows replace it with the pid of
        // a sleeping child.
        qint64 pid = QCoreApplication::applicationPid();
        if (holder != QLatin1StringView("self")) {
            process.start(QStringLiteral("sleep"), {QStringLiteral("60")});
            QVERIFY(process.waitForStarted());
            // Read before the kill, because QProcess reports 0 once the process has ended.
            pid = process.processId();
            if (holder == QLatin1StringView("ended")) {
                process.kill();
                // Waiting also reaps the child. A zombie would still own its pid and could pass
                // for a live process.
                QVERIFY(process.waitForFinished());
            }
        }
        // Covers early returns from failed checks too, so no sleeping child is left for its full
        // 60 seconds. In the ended row both calls have nothing left to do.
        const auto stop = qScopeGuard([&process] {
            process.kill();
            process.waitForFinished();
        });
        // For the other boot row the process is really alive and the remaining lines are correct,
        // so the boot id alone must make the lock count as free.
        const QByteArray boot = holder == QLatin1StringView("other boot")
                                    ? QByteArray("00000000-0000-4000-8000-000000000000")
                                    : QSysInfo::bootUniqueId();
        QVERIFY(QDir().mkpath(addonManagerStateDir(m_root)));
        // Follows the five-line layout of QLockFile: pid, application name, host name, machine id
        // and boot id. Between the rows just the pid and the boot id differ.
        QVERIFY(writeFile(addonRestartLockPath(m_root), QByteArray::number(pid) + "\norvane-addon-manager\n"
                                                            + QSysInfo::machineHostName().toUtf8() + '\n'
                                                            + QSysInfo::machineUniqueId() + '\n' + boot + '\n'));
        // Makes the native lock call fail as on a file system without lock support, which forces
        // the decision onto the file's content.
        addonrestartlock::nativeLockSeam = [](int, int) {
            errno = ENOLCK;
            return -1;
        };
        // A failed QCOMPARE returns from the function, so the real flock is restored by a guard
        // and not by a last statement.
        const auto restoreLocks = qScopeGuard([] { addonrestartlock::nativeLockSeam = ::flock; });
        QCOMPARE(isAddonRestartActive(m_root), held);
        // A lock nobody holds is removed; a held one stays.
        QCOMPARE(QFileInfo::exists(addonRestartLockPath(m_root)), held);
    }

    // A coordinator killed after it took over leaves its lock naming it: the next start says so
    // once, with its pid, and whether its jobs are still queued for the hand-over that follows.
    void interruptedHandOverIsToldOnce_data()
    {
        QTest::addColumn<bool>("jobQueued");
        QTest::newRow("its jobs were done") << false;
        QTest::newRow("its job is still queued") << true;
    }

    void interruptedHandOverIsToldOnce()
    {
        QFETCH(bool, jobQueued);
        QVERIFY(QDir().mkpath(addonManagerStateDir(m_root)));
        QProcess holder;
        holder.start(QStringLiteral(ORVANE_ADDONS_TEST_HELPER),
                     {QStringLiteral("--hold-lock"), addonRestartLockPath(m_root)});
        QVERIFY(holder.waitForReadyRead(10000));
        // Taken while the holder runs, since processId gives 0 after the end and the notice has to
        // name this pid.
        const qint64 pid = holder.processId();
        QVERIFY(takeInterruptedAddonRestartNotice(m_root) == std::nullopt); // alive: not interrupted
        QVERIFY(isAddonRestartActive(m_root));
        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
        const QString id = QStringLiteral("orvane-network-video-addon");
        // Queued after the holder has died, so the job is still pending when the notice is
        // composed. It changes the text id but not the arguments.
        if (jobQueued)
            QVERIFY(writeFile(addonJobFilePath(m_root, id), "{}"));

        const std::optional<LocalizedText> notice = takeInterruptedAddonRestartNotice(m_root);
        QVERIFY(notice.has_value());
        QCOMPARE(notice->textId(), jobQueued ? QByteArray("settings.addons.restart_interrupted_pending")
                                             : QByteArray("settings.addons.restart_interrupted"));
        QCOMPARE(notice->arguments(), QStringList{QString::number(pid)});
        QVERIFY(!QFileInfo::exists(addonRestartLockPath(m_root)));
        // The first call consumed the lock file, so there is nothing left to report a second time.
        QVERIFY(takeInterruptedAddonRestartNotice(m_root) == std::nullopt);
    }

    void debrisAtTheLockIsNoInterruptedHandOver()
    {
        // With no pid in the file there is no coordinator to name. The start-up must stay silent
        // and the lock must still count as free.
        QVERIFY(writeFile(addonRestartLockPath(m_root), QByteArray()));
        QVERIFY(takeInterruptedAddonRestartNotice(m_root) == std::nullopt);
        QVERIFY(!isAddonRestartActive(m_root));
    }

    // Queued jobs on a state folder that cannot take them: the start-up's notice names the
    // folder, what is free and what is needed, or that the disk cannot be written.
    void stateStorageNotice_data()
    {
        QTest::addColumn<bool>("jobQueued");
        QTest::addColumn<qint64>("freeBytes");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("writeErrno");
        QTest::addColumn<QString>("kind");
        // Free space is 0 here, yet no notice is expected: without a queued job nothing needs to
        // be written.
        QTest::newRow("no job") << false << qint64(0) << false << 0 << QString();
        QTest::newRow("room for the job") << true << qint64(64) * 1024 * 1024 << false << 0 << QString();
        QTest::newRow("less free than needed") << true << qint64(8192) << false << 0 << "full";
        // The reported 64 MiB is far above the 90112 bytes needed, so the size check passes and
        // the refusal can be noticed only by trying a write.
        QTest::newRow("room by statvfs, a write refused") << true << qint64(64) * 1024 * 1024 << false << ENOSPC
                                                           << "full";
        QTest::newRow("over quota") << true << qint64(64) * 1024 * 1024 << false << EDQUOT << "full";
        QTest::newRow("read-only file system") << true << qint64(64) * 1024 * 1024 << true << 0 << "read-only";
    }

    void stateStorageNotice()
    {
        QFETCH(bool, jobQueued);
        QFETCH(qint64, freeBytes);
        QFETCH(bool, readOnly);
        QFETCH(int, writeErrno);
        QFETCH(QString, kind);
        const QString id = QStringLiteral("orvane-network-video-addon");
        QVERIFY(QDir().mkpath(addonManagerStateDir(m_root)));
        // The job is 10000 spaces plus two braces, 10002 bytes, large enough to make the space
        // needed depend on its size.
        if (jobQueued)
            QVERIFY(writeFile(addonJobFilePath(m_root, id), QByteArray(10000, ' ') + "{}"));
        // Static, because the seam lambda captures nothing and can still reach it. The value is
        // assigned separately since a static initializer runs once, whereas each row needs its own
        // numbers.
        static AddonFolderSpace space;
        space = AddonFolderSpace{true, freeBytes, readOnly};
        addonstorage::folderSpaceSeam = [](const QString&) { return space; };
        static int refusal;
        refusal = writeErrno;
        // Rows without an error number keep the real write. The job file is already on disk by now
        // and was written through QFile, so the refusal hits the attempt made by the notice.
        if (writeErrno != 0) {
            addonfiles::writeSeam = [](int, const void*, size_t) -> ssize_t {
                errno = refusal;
                return -1;
            };
        }
        // Both seams are restored on any way out, including the early return below for rows that
        // expect no notice.
        const auto restore = qScopeGuard([] {
            addonstorage::folderSpaceSeam = s_realFolderSpace;
            addonfiles::writeSeam = ::write;
        });

        const std::optional<LocalizedText> notice = addonStateStorageNotice(m_root);
        QCOMPARE(notice.has_value(), !kind.isEmpty());
        if (!notice)
            return;
        const QString folder = addonManagerStateDir(m_root);
        const QLocale english(QLocale::English);
        // A job of 10 KiB: its file twice in blocks, the locks and logs.
        const qint64 needed = 2 * 12288 + 64 * 1024;
        QCOMPARE(addonStateBytesNeeded(m_root), needed);
        if (kind == QLatin1StringView("read-only")) {
            QCOMPARE(notice->textId(), QByteArray("settings.addons.state_disk_read_only"));
            QCOMPARE(notice->arguments(), (QStringList{folder, QStringLiteral("Read-only file system")}));
        } else {
            const QString reason =
                writeErrno == EDQUOT ? QStringLiteral("Disk quota exceeded") : QStringLiteral("No space left on device");
            QCOMPARE(notice->textId(), QByteArray("settings.addons.state_disk_full"));
            // The order matters to the translated text: folder, free space, needed space, then the
            // system's reason. Sizes are formatted in English, whatever the locale of the machine.
            QCOMPARE(notice->arguments(), (QStringList{folder, english.formattedDataSize(freeBytes),
                                                       english.formattedDataSize(needed), reason}));
        }
        // Nothing was left behind by the write that was tried.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 jobQueued ? QStringList{id + QStringLiteral(".job.json")} : QStringList());
    }

    // The same on a real full file system where the kernel lets the test mount one: a tmpfs of
    // 64 KiB over the state folder, filled up, in a child with a mount namespace of its own.
    void stateStorageNoticeOnAFullTmpfs()
    {
        const QString folder = addonManagerStateDir(m_root);
        QVERIFY(QDir().mkpath(folder));
        // The child's tmpfs and notice are invisible to this process, so the text comes back
        // through a pipe and the outcome through the exit status.
        int pipeEnds[2];
        QVERIFY(::pipe(pipeEnds) == 0);
        // The child leaves through _exit on its paths, which skips destructors and exit handlers.
        // Otherwise its copy of the test objects could delete the temporary folder the parent
        // still uses.
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            const QByteArray encoded = QFile::encodeName(folder);
            // The order counts: first a mount namespace of its own, then private propagation for
            // the whole tree, then the tmpfs. Without the second step the mount could spread to
            // the parent's namespace. If a step is refused, for example for lack of privileges,
            // status 77 reports that the test cannot run.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tmpfs", encoded.constData(), "tmpfs", 0, "size=64k") != 0)
                ::_exit(77);
            // Written before the file system is filled, because afterwards there would be no room
            // for the job that makes a notice necessary.
            writeFile(addonJobFilePath(m_root, QStringLiteral("orvane-network-video-addon")), "{}");
            fillFileSystemOf(folder);
            const std::optional<LocalizedText> notice = addonStateStorageNotice(m_root);
            // The text id comes first, then one argument per line. No notice gives an empty text
            // and exit status 1.
            const QByteArray text = notice ? (notice->textId() + '\n' + notice->arguments().join(u'\n').toUtf8())
                                           : QByteArray();
            [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], text.constData(), text.size());
            ::_exit(notice ? 0 : 1);
        }
        ::close(pipeEnds[1]);
        QByteArray text;
        char buffer[1024];
        // The loop ends at end of file, which arrives only when no write end is open. That is why
        // the parent closed its own copy just before.
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, got);
        ::close(pipeEnds[0]);
        int status = 0;
        // Waited for after the pipe is drained, so the child cannot block on a full pipe while the
        // parent waits for it to exit.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77)
            QSKIP("This kernel allows no private tmpfs mount here; the seam rows above stand in for it.");
        QCOMPARE(WEXITSTATUS(status), 0);
        const QStringList notice = QString::fromUtf8(text).split(u'\n');
        // One text id and four arguments make five lines. Free and needed sizes, at 2 and 3, are
        // not compared because they depend on the mounted file system.
        QCOMPARE(notice.size(), 5);
        QCOMPARE(notice.at(0), QStringLiteral("settings.addons.state_disk_full"));
        QCOMPARE(notice.at(1), folder);
        QCOMPARE(notice.at(4), QStringLiteral("No space left on device"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("message");
        // Three different missing pieces share one message; the rows show that each of them alone
        // is enough for a refusal.
        QTest::newRow("root missing") << "root missing" << kMissing;
        QTest::newRow("controller missing") << "controller missing" << kMissing;
        QTest::newRow("manager missing") << "manager missing" << kMissing;
        QTest::newRow("state folder blocked") << "state folder blocked"
                                              << QStringLiteral("Could not create manager data.");
        QTest::newRow("manager not executable") << "manager not executable"
                                                << QStringLiteral("Could not start the add-on restart manager.");
    }

    void refusals()
    {
        QFETCH(QString, setUp);
        QFETCH(QString, message);
        QString root = m_root;
        if (setUp == QLatin1StringView("root missing"))
            root = m_dir->path() + QStringLiteral("/absent");
        else if (setUp == QLatin1StringView("controller missing"))
            QVERIFY(QFile::remove(m_root + QStringLiteral("/orvane")));
        else if (setUp == QLatin1StringView("manager missing"))
            QVERIFY(QFile::remove(addonManagerExecutablePath(m_root)));
        else if (setUp == QLatin1StringView("manager not executable"))
            QVERIFY(QFile::setPermissions(addonManagerExecutablePath(m_root),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        else if (setUp == QLatin1StringView("state folder blocked")) {
            // A regular file where a parent folder must go; holds even for root.
            QVERIFY(writeFile(m_dir->path() + QStringLiteral("/blocker"), "x"));
            // The override places the state folder below that file, so creating the folder has to
            // fail.
            addonStateDirOverride = m_dir->path() + QStringLiteral("/blocker/state");
        }
        // The helper would report ready if it were started, so a refusal can only come from the
        // checks or the launch itself.
        qputenv("ORVANE_TEST_MANAGER_MODE", "ready");

        QString error;
        QVERIFY(!restartWithAddonManager(root, {QStringLiteral("--open-project")}, m_work, &error));
        QCOMPARE(error, message);
        // No recorded arguments means that the manager did not get to run.
        QVERIFY(!QFileInfo::exists(m_work + QStringLiteral("/manager-args.json")));
    }

    void readyManagerTakesOver_data()
    {
        QTest::addColumn<bool>("jobPending");
        QTest::addColumn<QString>("pendingArgument");
        // With no job the option is still passed, with an empty value, which keeps the positions
        // of the later arguments fixed.
        QTest::newRow("no job") << false << QStringLiteral("--pending-ids=");
        QTest::newRow("network video job") << true << QStringLiteral("--pending-ids=orvane-network-video-addon");
    }

    void readyManagerTakesOver()
    {
        QFETCH(bool, jobPending);
        QFETCH(QString, pendingArgument);
        if (jobPending)
            QVERIFY(writeFile(addonJobFilePath(m_root, QStringLiteral("orvane-network-video-addon")), "{}"));
        qputenv("ORVANE_TEST_MANAGER_MODE", "ready");

        // The completion flag and both error options, even the one with an empty value, must not
        // be handed on. The match is case-sensitive, so the upper-case spelling survives. The
        // space in the project path shows that arguments are not split.
        const QStringList controllerArguments{
            QStringLiteral("--open-project"), QStringLiteral("/projects/show one.orvane"),
            QStringLiteral("--addon-restart-complete"), QStringLiteral("--addon-restart-error=It failed."),
            QStringLiteral("--ADDON-RESTART-COMPLETE"), QStringLiteral("--addon-restart-error=")};
        QString error;
        QVERIFY2(restartWithAddonManager(m_root, controllerArguments, m_work, &error), qPrintable(error));
        QVERIFY(error.isEmpty());

        const QStringList arguments = recordedArguments(m_work);
        // Six arguments belong to the hand-over, including the separator, and three of the six
        // controller arguments remain: 6 + 3 = 9.
        QCOMPARE(arguments.size(), 9);
        QCOMPARE(arguments.at(0), QStringLiteral("--restart"));
        QCOMPARE(arguments.at(1), QStringLiteral("--parent-pid"));
        QCOMPARE(arguments.at(2), QString::number(QCoreApplication::applicationPid()));
        QCOMPARE(arguments.at(3), pendingArgument);
        QVERIFY2(arguments.at(4).startsWith(QStringLiteral("--ready-event=Local\\PLOVIS-AddonRestart-")),
                 qPrintable(arguments.at(4)));
        QCOMPARE(arguments.at(5), QStringLiteral("--"));
        QCOMPARE(arguments.mid(6), (QStringList{QStringLiteral("--open-project"),
                                                QStringLiteral("/projects/show one.orvane"),
                                                QStringLiteral("--ADDON-RESTART-COMPLETE")}));

        // The controller's wait is over: the event's name is gone.
        const QString eventName = arguments.at(4).mid(QStringLiteral("--ready-event=").size());
        QVERIFY(!plovis::platform::NamedEvent::open(eventName));

        // A second hand-over uses a new event.
        QVERIFY(QFile::remove(m_work + QStringLiteral("/manager-args.json")));
        QVERIFY(restartWithAddonManager(m_root, {}, m_work, &error));
        const QStringList second = recordedArguments(m_work);
        // With no controller arguments just the six fixed ones remain, the separator still being
        // last.
        QCOMPARE(second.size(), 6);
        QVERIFY(second.at(4) != arguments.at(4));
    }

    void managerEndingWithoutEventIsRefusedEarly()
    {
        qputenv("ORVANE_TEST_MANAGER_MODE", "exit");
        QString error;
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!restartWithAddonManager(m_root, {QStringLiteral("--open-project")}, m_work, &error));
        // Ended by the manager's exit, not by the 5000 ms limit.
        QVERIFY2(elapsed.elapsed() < 4000, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(error, kNotReady);
        // Shows that the manager did start, so the refusal was about readiness. value gives an
        // empty string if nothing was recorded, where at would assert.
        QCOMPARE(recordedArguments(m_work).value(0), QStringLiteral("--restart"));
    }

    void managerNeverReadyIsRefusedAfterTheLimit()
    {
        qputenv("ORVANE_TEST_MANAGER_MODE", "hang");
        QString error;
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!restartWithAddonManager(m_root, {}, m_work, &error));
        // The 100 ms below the 5000 ms limit leave room for timer granularity.
        QVERIFY2(elapsed.elapsed() >= 4900, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(error, kNotReady);
    }

    // A manager whose process cannot be watched (no process id, or no process handle for it)
    // is waited for through its event, not taken for ended.
    void unwatchableManagerIsWaitedForThroughItsEvent_data()
    {
        QTest::addColumn<qint64>("managerPid");
        QTest::newRow("no process id") << qint64(0);
        // This is 2147483647, far above the highest pid Linux hands out, so no running process can
        // match it.
        QTest::newRow("no process handle") << qint64(std::numeric_limits<int>::max());
    }

    void unwatchableManagerIsWaitedForThroughItsEvent()
    {
        QFETCH(qint64, managerPid);
        // Created before the thread starts, so that opening the event by name in the thread finds
        // it.
        const auto event = plovis::platform::NamedEvent::create(newAddonRestartEventName());
        QVERIFY(event);
        const QString name = event->name();
        // Plays the manager's part by opening the event by name, as another process would. The 300
        // ms delay means that a wait which took the manager for ended would return false before
        // the event is set.
        std::thread manager([name] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (const auto opened = plovis::platform::NamedEvent::open(name))
                opened->set();
        });
        const bool ready = waitForAddonManagerReady(*event, managerPid);
        // Joined before the check, because a failing QVERIFY returns and destroying a thread that
        // is still joinable terminates the program.
        manager.join();
        QVERIFY(ready);
    }

private:
    // Owns the temporary tree that holds both folders below; resetting it in cleanup deletes them
    // from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    // Passed as the manager's working folder, and therefore where its recorded arguments are
    // looked for.
    QString m_work;
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it, as the next line does.
PLOVIS_TEST_GUILESS_MAIN(TestAddonRestart)
#include "tst_addonrestart.moc"
