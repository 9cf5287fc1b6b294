#include "addonjobfixture.h"
#include "libs/addon-core/addonbackup.h"
#include "libs/addon-core/addonfiles.h"
#include "libs/addon-core/addonfiles_p.h"
#include "libs/addon-core/addonidentity.h"
#include "libs/addon-core/addonjob_p.h"
#include "libs/addon-core/addonjobrun.h"
#include "libs/addon-core/addonlog.h"
#include "libs/addon-core/addonrequest.h"
#include "libs/addon-core/addonstate.h"
#include "support/fullfilesystem.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <future>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace addonjobtest;

namespace {

QJsonObject recordManifest(const QString& recordPath)
{
    return QJsonDocument::fromJson(readAll(recordPath)).object().value(QStringLiteral("manifest")).toObject();
}

constexpr int kNoReadOnlyMount = 77;

// What happens to the job while a run waits for the lock.
QString g_jobPath;
QString g_changeWhileWaiting;

void changeJobWhileWaiting(const QString& step)
{
    if (step != QLatin1StringView("lock"))
        return;
    if (g_changeWhileWaiting == QLatin1StringView("removed")) {
        QFile::remove(g_jobPath);
        return;
    }
    QFile file(g_jobPath);
    QJsonObject job;
    if (file.open(QIODevice::ReadOnly))
        job = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    job.insert(QStringLiteral("operation"), QStringLiteral("uninstall"));
    writeFile(g_jobPath, QJsonDocument(job).toJson());
}

bool writeProcFile(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, text.constData(), text.size()) == text.size();
    if (fd >= 0)
        ::close(fd);
    return written;
}

// In a private mount namespace (a user namespace when not privileged), makes the folder
// read-only: a read-only bind mount of itself, else an empty read-only tmpfs over it. Root can
// write through any mode bits, so this is how a folder the user cannot write is made here.
bool enterPrivateMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        const QByteArray uid = QByteArray::number(::getuid());
        const QByteArray gid = QByteArray::number(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeProcFile("/proc/self/setgroups", "deny")
            || !writeProcFile("/proc/self/uid_map", "0 " + uid + " 1")
            || !writeProcFile("/proc/self/gid_map", "0 " + gid + " 1"))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool makeReadOnlyInPrivateNamespace(const QByteArray& folder)
{
    if (!enterPrivateMountNamespace())
        return false;
    if (::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) == 0
        && ::mount(nullptr, folder.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0)
        return true;
    return ::mount("tmpfs", folder.constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
}

bool makeFullInPrivateNamespace(const QString& folder);

// Runs the job in a child whose view of the folder is read-only (or, with full, a full disk);
// the result, or kNoReadOnlyMount when the kernel allows no such mount here, and the child's
// error text. With jobKept the child also tells whether the job file it saw afterwards still
// held the bytes it had before the run.
int runWithReadOnlyFolder(const QString& folder, const QString& jobPath, QString* error, bool full = false,
                          bool* jobKept = nullptr)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (!(full ? makeFullInPrivateNamespace(folder) : makeReadOnlyInPrivateNamespace(QFile::encodeName(folder))))
            ::_exit(kNoReadOnlyMount);
        const QByteArray job = readAll(jobPath);
        QString message;
        const int result = runAddonJobFile(jobPath, 0, &message);
        const QByteArray bytes = (readAll(jobPath) == job ? "1" : "0") + message.toUtf8();
        [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], bytes.constData(), bytes.size());
        ::_exit(result);
    }
    ::close(pipeEnds[1]);
    QByteArray bytes;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    if (jobKept)
        *jobKept = bytes.startsWith('1');
    *error = QString::fromUtf8(bytes.mid(1));
    return WEXITSTATUS(status);
}

// A file system that refuses the core's first write into one place: the first write(2) of a file
// below the prefix (the temporary the atomic writers create there) fails with the errno, as a
// disk that was full at that moment; the writes after it (the recovery's) go through.
QString g_refusedWritePrefix;
int g_refusedWriteErrno = 0;
int g_refusedErrnoToGive = 0;

ssize_t refusingWrite(int fd, const void* data, size_t size)
{
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    if (g_refusedWriteErrno != 0 && length > 0
        && QString::fromLocal8Bit(target, length).startsWith(g_refusedWritePrefix)) {
        g_refusedWriteErrno = 0;
        errno = g_refusedErrnoToGive;
        return -1;
    }
    return ::write(fd, data, size);
}

// Reads every regular file of the folder, mounts a tmpfs over it that holds them and then fills it
// up: the folder as a full disk would show it. Only in a private mount namespace.
bool makeFullInPrivateNamespace(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readAll(folder + u'/' + name));
    const QByteArray encoded = QFile::encodeName(folder);
    if (!enterPrivateMountNamespace() || ::mount("tmpfs", encoded.constData(), "tmpfs", 0, "size=4m") != 0)
        return false;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!writeFile(folder + u'/' + it.key(), it.value()))
            return false;
    }
    return fillFileSystemOf(folder);
}

} // namespace

class TestAddonJobRun : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_install = std::make_unique<Installation>();
        QVERIFY(m_install->create());
        addonjob::managerLockTimeoutMs = 30000;
        addonjob::applyStepHook = nullptr;
    }

    void installUpdateAndUninstall()
    {
        const QString root = m_install->root();
        QVERIFY(m_install->install(QStringLiteral("1.2.2")));
        QCOMPARE(readAll(root + u'/' + kExecutable), "ELF stand-in 1.2.2" + QByteArray(4096, 'y'));
        QCOMPARE(readAll(root + u'/' + kDataFile), QByteArray(300, '\x01'));
        QCOMPARE(recordManifest(m_install->recordPath()).value(QStringLiteral("version")).toString(),
                 QStringLiteral("1.2.2"));
        QVERIFY(!QFile::exists(m_install->jobPath()));
        QVERIFY(!QFile::exists(m_install->stagedPath()));
        QVERIFY(!QFile::exists(m_install->notePath()));
        QVERIFY(!QFile::exists(addonBackupDirPath(root, kAddonId)));

        QVERIFY(writeFile(m_install->notePath(), "an earlier failure"));
        QVERIFY(m_install->install(QStringLiteral("1.2.3")));
        QCOMPARE(readAll(root + u'/' + kExecutable), "ELF stand-in 1.2.3" + QByteArray(4096, 'y'));
        QCOMPARE(recordManifest(m_install->recordPath()).value(QStringLiteral("version")).toString(),
                 QStringLiteral("1.2.3"));
        QVERIFY(!QFile::exists(m_install->notePath()));

        QString error;
        QVERIFY2(requestAddonUninstall(root, kAddonId, &error), qPrintable(error));
        QVERIFY(m_install->waitForManager());
        QCOMPARE(runAddonJobFile(m_install->jobPath(), 0, &error), 0);
        QVERIFY(!QFile::exists(m_install->recordPath()));
        QVERIFY(!QFile::exists(m_install->jobPath()));
        // The emptied subfolder goes, the add-on's own folder stays; no write probe is left.
        QCOMPARE(QDir(root + QStringLiteral("/network-video-addons"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("network-video-addons"), QStringLiteral("orvane"),
                              QStringLiteral("orvane-addon-manager")}));
    }

    void manualUninstall()
    {
        QVERIFY(writeFile(m_install->root() + u'/' + kExecutable, "by hand"));
        QString error;
        QVERIFY2(requestAddonUninstall(m_install->root(), kAddonId, &error), qPrintable(error));
        QVERIFY(m_install->waitForManager());
        QCOMPARE(runAddonJobFile(m_install->jobPath(), 0, &error), 0);
        QVERIFY(!QFile::exists(m_install->root() + u'/' + kExecutable));
        QVERIFY(!QFile::exists(m_install->jobPath()));
        QVERIFY(!QFile::exists(m_install->recordPath()));
    }

    void missingJobIsNothingToDo()
    {
        QString error = QStringLiteral("untouched");
        QCOMPARE(runAddonJobFile(m_install->jobPath(), 0, &error), 0);
        QCOMPARE(error, QStringLiteral("untouched"));
        QVERIFY(!QFile::exists(m_install->stateDir()));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("bookkeeping"); // job and staged package removed, error note written
        // Set aside as "<id>.job.json.invalid": a job that can never run must not hold every start.
        QTest::newRow("root not canonical") << "root not canonical" << "Invalid operation target." << 1 << true;
        QTest::newRow("unknown operation") << "unknown operation" << "Invalid operation target." << 1 << true;
        QTest::newRow("package outside the state folder")
            << "crafted package" << "Invalid operation target." << 1 << true;
        QTest::newRow("uninstall without record") << "uninstall" << "No managed installation was found." << 1 << true;
        QTest::newRow("manual uninstall with a record") << "manual with record" << "" << 1 << true;
        QTest::newRow("staged package changed") << "staged changed" << "The staged package changed or is invalid."
                                                << 1 << true;
        QTest::newRow("same version installed") << "same version" << "The installed version is already current or newer."
                                                << 1 << true;
        QTest::newRow("installed file changed") << "installed file changed"
                                                << "An installed file changed: " + kDataFile << 1 << true;
        QTest::newRow("unmanaged file appeared") << "unmanaged file" << "An unmanaged file appeared: " + kExecutable
                                                 << 1 << true;
        QTest::newRow("backup folder is a link") << "backup link" << "Recovery directory uses a link." << 1 << true;
        QTest::newRow("add-on folder is a link") << "addon folder link"
                                                 << "A destination uses a reparse point: %1/network-video-addons" << 1
                                                 << true;
    }

    void refusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(int, result);
        QFETCH(bool, bookkeeping);
        const QString root = m_install->root();
        const QString outside = m_install->base() + QStringLiteral("/outside");
        QVERIFY(writeFile(outside + QStringLiteral("/keep.bin"), "outside the state folder"));
        if (setup == QLatin1StringView("same version") || setup == QLatin1StringView("installed file changed")
            || setup == QLatin1StringView("manual with record"))
            QVERIFY(m_install->install(QStringLiteral("1.2.3")));
        if (setup == QLatin1StringView("installed file changed")) {
            QVERIFY(m_install->requestInstall(QStringLiteral("1.2.4")));
            QVERIFY(writeFile(root + u'/' + kDataFile, "changed"));
        } else if (setup == QLatin1StringView("uninstall") || setup == QLatin1StringView("manual with record")) {
            QJsonObject job{{QStringLiteral("root"), root}, {QStringLiteral("id"), kAddonId},
                            {QStringLiteral("operation"), QStringLiteral("uninstall")}};
            if (setup == QLatin1StringView("manual with record")) {
                job.insert(QStringLiteral("operation"), QStringLiteral("manual-uninstall"));
                job.insert(QStringLiteral("manualFiles"),
                           QJsonArray{QJsonObject{{QStringLiteral("path"), kExecutable},
                                                  {QStringLiteral("sha256"), sha256Hex("x")}}});
            }
            QVERIFY(m_install->writeJob(job));
        } else if (setup != QLatin1StringView("same version")) {
            QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        } else {
            QVERIFY(writeFile(m_install->stagedPath(), addonPackage(QStringLiteral("1.2.3"))));
            QJsonObject job = QJsonDocument::fromJson(readAll(m_install->recordPath())).object();
            QVERIFY(m_install->writeJob({{QStringLiteral("root"), root}, {QStringLiteral("id"), kAddonId},
                                         {QStringLiteral("operation"), QStringLiteral("install")},
                                         {QStringLiteral("package"), m_install->stagedPath()},
                                         {QStringLiteral("sha256"), job.value(QStringLiteral("sha256"))},
                                         {QStringLiteral("consent"), job.value(QStringLiteral("consent"))}}));
        }
        QJsonObject job = m_install->job();
        if (setup == QLatin1StringView("root not canonical"))
            job.insert(QStringLiteral("root"), root + u'/');
        else if (setup == QLatin1StringView("unknown operation"))
            job.insert(QStringLiteral("operation"), QStringLiteral("reinstall"));
        else if (setup == QLatin1StringView("crafted package"))
            job.insert(QStringLiteral("package"), outside + QStringLiteral("/keep.bin"));
        else if (setup == QLatin1StringView("staged changed"))
            QVERIFY(writeFile(m_install->stagedPath(), addonPackage(QStringLiteral("1.2.9"))));
        else if (setup == QLatin1StringView("unmanaged file"))
            QVERIFY(writeFile(root + u'/' + kExecutable, "by hand"));
        else if (setup == QLatin1StringView("backup link"))
            QVERIFY(QFile::link(outside, addonBackupDirPath(root, kAddonId)));
        else if (setup == QLatin1StringView("addon folder link"))
            QVERIFY(QFile::link(outside, root + QStringLiteral("/network-video-addons")));
        QVERIFY(m_install->writeJob(job));
        const QMap<QString, QByteArray> rootBefore = snapshot(root);
        const QMap<QString, QByteArray> outsideBefore = snapshot(outside);
        const bool hadStaged = QFile::exists(m_install->stagedPath());

        QString error;
        QCOMPARE(runAddonJobFile(m_install->jobPath(), 0, &error), result);
        if (message.contains(QLatin1StringView("%1")))
            message = message.arg(root);
        QCOMPARE(error, message);
        QCOMPARE(snapshot(root), rootBefore);
        QCOMPARE(snapshot(outside), outsideBefore);
        QCOMPARE(QFile::exists(m_install->jobPath()), !bookkeeping);
        QCOMPARE(QFile::exists(m_install->stagedPath()),
                 hadStaged && (!bookkeeping || setup == QLatin1StringView("crafted package")));
        QCOMPARE(QFile::exists(m_install->notePath()), bookkeeping);
        if (bookkeeping)
            QCOMPARE(readAll(m_install->notePath()), message.toUtf8());
        QCOMPARE(QFile::exists(m_install->jobPath() + QStringLiteral(".invalid")),
                 setup == QLatin1StringView("root not canonical"));
    }

    void jobOutsideItsStateFolder()
    {
        QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        const QString jobPath = m_install->base() + QStringLiteral("/elsewhere/") + kAddonId + QStringLiteral(".job.json");
        QVERIFY(writeFile(jobPath, readAll(m_install->jobPath())));
        const QMap<QString, QByteArray> before = snapshot(m_install->base());
        QString error;
        QCOMPARE(runAddonJobFile(jobPath, 0, &error), 1);
        QCOMPARE(error, QStringLiteral("Invalid add-on manager state directory."));
        QCOMPARE(snapshot(m_install->base()), before);
    }

    // A job in the state folder that the run refuses is set aside with its note, so the
    // controller's next start does not hand over (and fail) again; nothing outside the state
    // folder changes, and a link is moved itself, never its target.
    void refusedJobIsSetAside_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("note");
        QTest::newRow("job file is a link") << "job link" << true;
        QTest::newRow("job file is a dangling link") << "dangling job link" << true;
        QTest::newRow("state folder is a link") << "state folder link" << false;
        QTest::newRow("addon-manager folder is a link") << "manager folder link" << true;
        QTest::newRow("root of another installation") << "other root" << true;
    }

    void refusedJobIsSetAside()
    {
        QFETCH(QString, setup);
        QFETCH(bool, note);
        QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        const QString stateDir = m_install->stateDir();
        const QString elsewhere = m_install->base() + QStringLiteral("/elsewhere");
        const QString target = elsewhere + u'/' + kAddonId + QStringLiteral(".job.json");
        // The "addon-manager" folder is shared by every test of this program: put it back.
        const QString managerFolder = QFileInfo(stateDir).absolutePath();
        const QString movedManager = m_install->base() + QStringLiteral("/moved-manager");
        const auto restoreManagerFolder = qScopeGuard([&] {
            if (isSymbolicLinkPath(managerFolder) && QFile::remove(managerFolder))
                QDir().rename(movedManager, managerFolder);
        });
        QVERIFY(writeFile(target, readAll(m_install->jobPath())));
        if (setup == QLatin1StringView("job link") || setup == QLatin1StringView("dangling job link")) {
            QVERIFY(QFile::remove(m_install->jobPath()));
            QVERIFY(QFile::link(setup == QLatin1StringView("job link") ? target : elsewhere + QStringLiteral("/none"),
                                m_install->jobPath()));
        } else if (setup == QLatin1StringView("state folder link")) {
            QVERIFY(QDir().rename(stateDir, m_install->base() + QStringLiteral("/moved-state")));
            QVERIFY(QFile::link(m_install->base() + QStringLiteral("/moved-state"), stateDir));
        } else if (setup == QLatin1StringView("manager folder link")) {
            QVERIFY(QDir().rename(managerFolder, movedManager));
            QVERIFY(QFile::link(movedManager, managerFolder));
        } else {
            QJsonObject job = m_install->job();
            job.insert(QStringLiteral("root"), elsewhere);
            QVERIFY(m_install->writeJob(job));
        }
        const QMap<QString, QByteArray> rootBefore = snapshot(m_install->root());
        const QMap<QString, QByteArray> elsewhereBefore = snapshot(elsewhere);

        QString error;
        QCOMPARE(runAddonJobFile(m_install->jobPath(), 0, &error), 1);
        QCOMPARE(error, QStringLiteral("Invalid add-on manager state directory."));
        QCOMPARE(pendingAddonJobFiles(m_install->root()), QStringList());
        QVERIFY(QFileInfo(m_install->jobPath() + QStringLiteral(".invalid")).exists()
                || isSymbolicLinkPath(m_install->jobPath() + QStringLiteral(".invalid")));
        QVERIFY(!QFile::exists(m_install->stagedPath()));
        QCOMPARE(QFile::exists(m_install->notePath()), note);
        if (note)
            QCOMPARE(readAll(m_install->notePath()), error.toUtf8());
        QCOMPARE(snapshot(m_install->root()), rootBefore);
        QCOMPARE(snapshot(elsewhere), elsewhereBefore);
    }

    void invalidJobIsSetAside()
    {
        QVERIFY(QDir().mkpath(m_install->stateDir()));
        QVERIFY(writeFile(m_install->jobPath(), "{ not json"));
        QString error;
        QCOMPARE(runAddonJobFile(m_install->jobPath(), 0, &error), 1);
        QCOMPARE(error, QStringLiteral("Invalid operation file."));
        QVERIFY(!QFile::exists(m_install->jobPath()));
        QCOMPARE(readAll(m_install->jobPath() + QStringLiteral(".invalid")), QByteArray("{ not json"));
        QCOMPARE(readAll(m_install->notePath()), QByteArray("Invalid operation file."));
        QCOMPARE(pendingAddonJobFiles(m_install->root()), QStringList());
    }

    void jobChangedWhileWaitingForTheLock_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("job finished by another run") << "removed" << 0 << "";
        QTest::newRow("operation changed") << "operation" << 2 << "The queued operation changed.";
    }

    void jobChangedWhileWaitingForTheLock()
    {
        QFETCH(QString, change);
        QFETCH(int, result);
        QFETCH(QString, message);
        QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        QVERIFY(writeFile(m_install->notePath(), "earlier"));
        g_jobPath = m_install->jobPath();
        g_changeWhileWaiting = change;
        addonjob::applyStepHook = changeJobWhileWaiting;
        QString error;
        const int got = runAddonJobFile(m_install->jobPath(), 0, &error);
        addonjob::applyStepHook = nullptr;
        QCOMPARE(got, result);
        QCOMPARE(error, message);
        QCOMPARE(readAll(m_install->notePath()), QByteArray("earlier"));
        QCOMPARE(QFile::exists(m_install->jobPath()), result == 2);
        QVERIFY(QFile::exists(m_install->stagedPath()));
        QVERIFY(!QFile::exists(m_install->root() + u'/' + kExecutable));
    }

    void jobPathInAnotherForm()
    {
        QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        const QString current = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_install->stateDir()));
        QString error;
        const int result = runAddonJobFile(kAddonId + QStringLiteral(".job.json"), 0, &error);
        QDir::setCurrent(current);
        QCOMPARE(result, 1);
        QCOMPARE(error, QStringLiteral("Invalid operation target."));
        QVERIFY(QFile::exists(m_install->jobPath()));
        QVERIFY(!QFile::exists(m_install->notePath()));
    }

    void heldManagerLockLeavesJobQueued()
    {
        QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        QLockFile held(m_install->stateDir() + QStringLiteral("/manager.lock"));
        QVERIFY(held.tryLock(0));
        addonjob::managerLockTimeoutMs = 50;
        const QByteArray job = readAll(m_install->jobPath());
        QString error;
        QCOMPARE(runAddonJobFile(m_install->jobPath(), 0, &error), 2);
        QCOMPARE(error, QStringLiteral("Another add-on operation is active."));
        QCOMPARE(readAll(m_install->jobPath()), job);
        QVERIFY(QFile::exists(m_install->stagedPath()));
        QVERIFY(!QFile::exists(m_install->notePath()));
        QVERIFY(!QFile::exists(m_install->root() + u'/' + kExecutable));
        held.unlock();
        QCOMPARE(runAddonJobFile(m_install->jobPath(), 0, &error), 0);
    }

    void runWaitsForProcess_data()
    {
        QTest::addColumn<bool>("controller");
        QTest::newRow("a controller of the installation") << true;
        QTest::newRow("the parent process") << false;
    }

    void runWaitsForProcess()
    {
        QFETCH(bool, controller);
        QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        // The stand-in sleeps as "orvane" in the installation, or elsewhere as the parent.
        const QString standIn = controller ? m_install->root() + QStringLiteral("/orvane")
                                           : m_install->base() + QStringLiteral("/parent");
        QFile::remove(standIn);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), standIn));
        QProcess sleeper;
        sleeper.start(standIn, {QStringLiteral("300")});
        QVERIFY(sleeper.waitForStarted());
        const qint64 parentPid = controller ? 0 : sleeper.processId();
        const QString jobPath = m_install->jobPath();
        std::future<int> run = std::async(std::launch::async, [jobPath, parentPid] {
            return runAddonJobFile(jobPath, parentPid);
        });
        QVERIFY(run.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout);
        QVERIFY(QFile::exists(m_install->jobPath()));
        QVERIFY(!QFile::exists(m_install->root() + u'/' + kExecutable));
        sleeper.kill();
        QVERIFY(sleeper.waitForFinished());
        QCOMPARE(run.get(), 0);
        QVERIFY(QFile::exists(m_install->root() + u'/' + kExecutable));
    }

    // Programs named "orvane" that this user cannot inspect (another user's, whose executable
    // link cannot be read) or that run from another installation are not waited for; one of
    // this installation is. A fake process file system stands in for /proc.
    void onlyInspectableProgramsOfTheInstallationCount()
    {
        QProcess other;
        other.start(QStringLiteral("/bin/sleep"), {QStringLiteral("300")});
        QVERIFY(other.waitForStarted());
        const QString procfs = m_install->base() + QStringLiteral("/proc");
        const QString otherUser = procfs + u'/' + QString::number(other.processId());
        QVERIFY(writeFile(otherUser + QStringLiteral("/comm"), "orvane\n"));
        QVERIFY(writeFile(otherUser + QStringLiteral("/exe"), "")); // a link that cannot be read
        QVERIFY(QDir().mkpath(procfs + QStringLiteral("/1")));
        QVERIFY(QFile::link(m_install->base() + QStringLiteral("/elsewhere/orvane"), procfs + QStringLiteral("/1/exe")));
        addonjob::procfsRoot = procfs;
        const auto restoreProcfs = qScopeGuard([] { addonjob::procfsRoot = QStringLiteral("/proc"); });
        QString error = QStringLiteral("untouched");
        QVERIFY(checkRunningControllers(m_install->root(), &error, QStringLiteral("orvane")));
        QCOMPARE(error, QStringLiteral("untouched"));

        // One of this installation's own is waited for until it ends.
        QVERIFY(QFile::link(m_install->root() + QStringLiteral("/orvane"), otherUser + QStringLiteral("/exe.link")));
        QVERIFY(QFile::remove(otherUser + QStringLiteral("/exe")));
        QVERIFY(QFile::rename(otherUser + QStringLiteral("/exe.link"), otherUser + QStringLiteral("/exe")));
        const qint64 pid = other.processId();
        std::atomic<qint64> waitedFor = 0;
        const QString exe = otherUser + QStringLiteral("/exe");
        std::future<bool> check = std::async(std::launch::async, [&] {
            return checkRunningControllers(m_install->root(), nullptr, QStringLiteral("orvane"),
                                           [&](qint64 waited, const QString&) {
                                               waitedFor = waited;
                                               // As /proc drops the entry once the process has gone.
                                               QFile::remove(exe);
                                           });
        });
        QTRY_COMPARE(waitedFor.load(), pid);
        QVERIFY(check.wait_for(std::chrono::milliseconds(0)) == std::future_status::timeout);
        other.kill();
        QVERIFY(other.waitForFinished());
        QVERIFY(check.get());
    }

    void folderTheUserCannotWriteIsRefused_data()
    {
        QTest::addColumn<bool>("addonFolder");
        QTest::newRow("installation folder") << false;
        QTest::newRow("add-on folder") << true;
    }

    void folderTheUserCannotWriteIsRefused()
    {
        QFETCH(bool, addonFolder);
        const QString root = m_install->root();
        if (addonFolder)
            QVERIFY(m_install->install(QStringLiteral("1.2.2")));
        QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        const QString folder = addonFolder ? root + QStringLiteral("/network-video-addons") : root;
        const QMap<QString, QByteArray> before = snapshot(root);
        const QByteArray record = readAll(m_install->recordPath());
        QString error;
        const int result = runWithReadOnlyFolder(folder, m_install->jobPath(), &error);
        if (result == kNoReadOnlyMount)
            QSKIP("This kernel allows neither a mount namespace nor a user namespace here, so no read-only folder "
                  "can be made for the test.");
        QCOMPARE(result, 1);
        const QString message = QStringLiteral("Write access to the Orvane directory was denied: %1. "
                                               "Run the operation as a user who may write there.")
                                    .arg(folder);
        QCOMPARE(error, message);
        QCOMPARE(snapshot(root), before);
        QCOMPARE(readAll(m_install->recordPath()), record);
        QCOMPARE(readAll(m_install->notePath()), message.toUtf8());
        QVERIFY(!QFile::exists(m_install->jobPath()));
    }

    // A file system that refuses a write (full, read-only) before or while the job changes the
    // installation: the message names the file and the system's reason, the installation is as
    // it was, and the job stays queued (result 2) with its note; the next run that can write
    // applies it.
    void refusedWriteKeepsTheJob_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("failedFile");
        QTest::addColumn<QString>("stage");
        QTest::newRow("backup copy, disk full") << "backup" << ENOSPC << "backup/0" << QString();
        QTest::newRow("applying job, read-only") << "job" << EROFS << "job" << QString();
        QTest::newRow("installed file, disk full") << "payload" << ENOSPC << "payload" << "prepared";
        QTest::newRow("installed record, disk full") << "record" << ENOSPC << "record" << "prepared";
    }

    void refusedWriteKeepsTheJob()
    {
        QFETCH(QString, place);
        QFETCH(int, code);
        QFETCH(QString, failedFile);
        QFETCH(QString, stage);
        const QString root = m_install->root();
        QVERIFY(m_install->install(QStringLiteral("1.2.2")));
        QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        const QMap<QString, QByteArray> before = snapshot(root);
        const QByteArray record = readAll(m_install->recordPath());
        const QByteArray job = readAll(m_install->jobPath());
        const QString backupDir = addonBackupDirPath(root, kAddonId);
        const QMap<QString, QString> prefixes{
            {QStringLiteral("backup"), backupDir + u'/'},
            {QStringLiteral("job"), m_install->stateDir() + QStringLiteral("/.") + kAddonId + QStringLiteral(".job.json.")},
            {QStringLiteral("payload"), root + QStringLiteral("/network-video-addons/")},
            {QStringLiteral("record"), m_install->stateDir() + QStringLiteral("/.") + kAddonId + QStringLiteral(".json.")}};
        const QMap<QString, QString> files{{QStringLiteral("backup/0"), backupDir + QStringLiteral("/0")},
                                           {QStringLiteral("job"), m_install->jobPath()},
                                           {QStringLiteral("payload"), root + u'/' + kDataFile},
                                           {QStringLiteral("record"), m_install->recordPath()}};
        g_refusedWritePrefix = prefixes.value(place);
        g_refusedWriteErrno = code;
        g_refusedErrnoToGive = code;
        addonfiles::writeSeam = refusingWrite;
        const auto restoreWrites = qScopeGuard([] { addonfiles::writeSeam = ::write; });

        QString error;
        QCOMPARE(runAddonJobFile(m_install->jobPath(), 0, &error), 2);
        const QString message =
            QStringLiteral("Could not write %1: %2.")
                .arg(files.value(failedFile),
                     code == ENOSPC ? QStringLiteral("No space left on device") : QStringLiteral("Read-only file system"));
        QCOMPARE(error, message);
        QCOMPARE(readAll(m_install->notePath()), message.toUtf8());
        QMap<QString, QByteArray> after = snapshot(root);
        after.removeIf([](const auto& entry) { return entry.key().endsWith(u'/'); });
        QMap<QString, QByteArray> expected = before;
        expected.removeIf([](const auto& entry) { return entry.key().endsWith(u'/'); });
        QCOMPARE(after, expected);
        QCOMPARE(readAll(m_install->recordPath()), record);
        QVERIFY(!QFile::exists(backupDir));
        QVERIFY(QFile::exists(m_install->stagedPath()));
        QCOMPARE(snapshot(m_install->stateDir()).keys().filter(QStringLiteral(".tmp")), QStringList());
        if (stage.isEmpty())
            QCOMPARE(readAll(m_install->jobPath()), job);
        else
            QCOMPARE(m_install->job().value(QStringLiteral("stage")).toString(), stage);

        addonfiles::writeSeam = ::write;
        QCOMPARE(runAddonJobFile(m_install->jobPath(), 0, &error), 0);
        QCOMPARE(readAll(root + u'/' + kExecutable), "ELF stand-in 1.2.3" + QByteArray(4096, 'y'));
        QVERIFY(!QFile::exists(m_install->notePath()));
        QVERIFY(!QFile::exists(m_install->jobPath()));
    }

    // The state folder on a real full file system (a small tmpfs, where the kernel lets the test
    // mount one): even the manager lock cannot be written; the job stays queued and the message
    // says why.
    void fullStateFolderKeepsTheJob()
    {
        QVERIFY(m_install->requestInstall(QStringLiteral("1.2.3")));
        addonjob::managerLockTimeoutMs = 50;
        QString error;
        bool jobKept = false;
        const int result = runWithReadOnlyFolder(m_install->stateDir(), m_install->jobPath(), &error, true, &jobKept);
        if (result == kNoReadOnlyMount)
            QSKIP("This kernel allows no private mount here, so no full file system can be made for the test.");
        QCOMPARE(result, 2);
        QCOMPARE(error, QStringLiteral("Could not write %1/manager.lock: No space left on device.").arg(m_install->stateDir()));
        QVERIFY(jobKept);
    }

    void logsAreAppendedNeverThroughLinks()
    {
        QVERIFY(QDir().mkpath(m_install->stateDir()));
        const QString log = addonManagerErrorLogPath(m_install->jobPath());
        QCOMPARE(log, m_install->stateDir() + QStringLiteral("/manager-error.log"));
        QVERIFY(appendAddonLogLine(log, QStringLiteral("first: one")));
        QVERIFY(appendAddonLogLine(log, QStringLiteral("second: ")));
        QCOMPARE(readAll(log), QByteArray("first: one\nsecond: \n"));

        const QString outside = m_install->base() + QStringLiteral("/victim.txt");
        QVERIFY(writeFile(outside, "kept"));
        const QString restartLog = addonRestartLogPath(m_install->root());
        QVERIFY(QFile::link(outside, restartLog));
        QVERIFY(!appendAddonLogLine(restartLog, QStringLiteral("redirected")));
        QCOMPARE(readAll(outside), QByteArray("kept"));
    }

private:
    std::unique_ptr<Installation> m_install;
};

PLOVIS_TEST_GUILESS_MAIN(TestAddonJobRun)
#include "tst_addonjobrun.moc"
