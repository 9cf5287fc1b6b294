/*
 * Checks the list of loaded modules, the path behind a file descriptor, thread ids and shared file
 * locks against the running Linux process and temporary files. The snapshot function is
 * process-wide state: one test replaces it and must put the default back before it checks
 * anything. The other tests share no state and can run in any order.
 */
#include "platform/modules/modules.h"

#include "support/testmain.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using namespace plovis::platform;

namespace {

// Sets only the error and leaves ok at its default, which snapshotCanBeReplaced() expects to be
// false.
ModuleSnapshot failingSnapshot()
{
    ModuleSnapshot snapshot;
    snapshot.error = EACCES;
    return snapshot;
}

} // namespace

class tst_Modules : public QObject
{
    Q_OBJECT

private slots:
    void snapshotListsEachMappedFileOnce();
    void snapshotCanBeReplaced();
    void openedFilePathFollowsTheDescriptor();
    void openedFilePathReportsBadDescriptors();
    void threadIdsAreTheKernelIds();
    void lockedFilesAreNotRemoved();
};

void tst_Modules::snapshotListsEachMappedFileOnce()
{
    const ModuleSnapshot snapshot = snapshotLoadedModules();
    QVERIFY(snapshot.ok);
    QCOMPARE(snapshot.error, 0);
    QSet<QString> paths;
    bool sawExecutable = false;
    bool sawQtCore = false;
    for (const LoadedModule& module : snapshot.modules) {
        QVERIFY2(module.path.startsWith(QLatin1Char('/')), qPrintable(module.path));
        // A file is usually mapped in several segments, so a plain walk over the mappings would
        // list its path more than once.
        QVERIFY2(!paths.contains(module.path), qPrintable(module.path));
        paths.insert(module.path);
        QCOMPARE(module.name, QFileInfo(module.path).fileName());
        // Canonical paths are compared so that a symbolic link on either side does not hide the
        // match.
        sawExecutable |= QFileInfo(module.path).canonicalFilePath()
                         == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        // Only the start is compared because a version number follows the .so.
        sawQtCore |= module.name.startsWith(QLatin1String("libQt6Core.so"));
    }
    QVERIFY(sawExecutable);
    QVERIFY(sawQtCore);
    // The executable is mapped before the libraries it needs.
    QCOMPARE(QFileInfo(snapshot.modules.first().path).canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

void tst_Modules::snapshotCanBeReplaced()
{
    setModuleSnapshotFunction(failingSnapshot);
    const ModuleSnapshot failed = snapshotLoadedModules();
    // nullptr brings back the real function. It comes before the checks because a failing QVERIFY
    // returns at once and would leave the replacement to later tests.
    setModuleSnapshotFunction(nullptr);
    QVERIFY(!failed.ok);
    QCOMPARE(failed.error, EACCES);
    QVERIFY(snapshotLoadedModules().ok);
}

void tst_Modules::openedFilePathFollowsTheDescriptor()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("first name.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The kernel reports resolved paths, so the expected one must be canonical in case the
    // temporary folder lies behind a link.
    const QString canonical = QFileInfo(file.fileName()).canonicalFilePath();
    QCOMPARE(openedFilePath(file.handle()).path, canonical);
    // The kernel follows a rename of the open file.
    const QString renamed = QFileInfo(canonical).dir().filePath(QStringLiteral("second.txt"));
    // The static rename works on paths only, so the file object and its descriptor stay open.
    QVERIFY(QFile::rename(canonical, renamed));
    const OpenedFilePath after = openedFilePath(file.handle());
    QCOMPARE(after.path, renamed);
    QCOMPARE(after.error, 0);
}

void tst_Modules::openedFilePathReportsBadDescriptors()
{
    QCOMPARE(openedFilePath(-1).error, EBADF);
    QVERIFY(openedFilePath(-1).path.isEmpty());
    // 1 << 20 is 1048576, a valid number that is not open here. It gives ENOENT, whereas a
    // negative descriptor gives EBADF.
    const OpenedFilePath closed = openedFilePath(1 << 20);
    QVERIFY(closed.path.isEmpty());
    QCOMPARE(closed.error, ENOENT);
}

void tst_Modules::threadIdsAreTheKernelIds()
{
    // On Linux the main thread's id equals the process id, so this holds only while the test runs
    // on the main thread.
    QCOMPARE(currentOsThreadId(), std::uint32_t(getpid()));
    std::uint32_t other = 0;
    std::uint32_t expected = 0;
    std::thread worker([&] {
        other = currentOsThreadId();
        expected = std::uint32_t(syscall(SYS_gettid));
    });
    // The worker writes both locals by reference; they may be read only after the join.
    worker.join();
    QCOMPARE(other, expected);
    QVERIFY(other != currentOsThreadId());
}

void tst_Modules::lockedFilesAreNotRemoved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("part.jsonl"));
    QFile holder(path);
    QVERIFY(holder.open(QIODevice::WriteOnly));
    QVERIFY(lockFileShared(holder.handle()));
    // A second shared lock (another writer of the same file) is compatible.
    QFile reader(path);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QVERIFY(lockFileShared(reader.handle()));

    QVERIFY(!removeFileUnlessLocked(path));
    QVERIFY(QFile::exists(path));
    // Closing drops only this file's lock. The reader's own lock still prevents the removal until
    // it is closed as well.
    holder.close();
    QVERIFY(!removeFileUnlessLocked(path));
    reader.close();
    QVERIFY(removeFileUnlessLocked(path));
    QVERIFY(!QFile::exists(path));
    // The file is gone by now, and a missing file also gives false.
    QVERIFY(!removeFileUnlessLocked(path));
}

PLOVIS_TEST_GUILESS_MAIN(tst_Modules)

#include "tst_modules.moc"
