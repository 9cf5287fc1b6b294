// Named shared memory: the name mapping, exclusive owner-only creation, the size check of the
// opener, unlinking by the creator, two mappings of one section seeing each other's writes, and a
// full /dev/shm refused at creation rather than ending the writer with SIGBUS, and the names of
// sections that no process holds any more (their creator was killed) removed.

#include "platform/sharedmemory/sharedmemory.h"

#include "support/testmain.h"

#include <QUuid>
#include <QtTest>

#include <cstring>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using plovis::platform::SharedMemory;
using plovis::platform::sharedMemorySystemName;

namespace {

QString freshName()
{
    return QStringLiteral("Local\\ORVANE-TEST-SHM-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// An object made behind the class's back, as a stranger would.
struct ForeignObject {
    QByteArray name;
    explicit ForeignObject(const QString& sectionName, off_t size)
        : name(sharedMemorySystemName(sectionName).toUtf8())
    {
        const int fd = shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            [[maybe_unused]] const int truncated = ftruncate(fd, size);
            close(fd);
        }
    }
    ~ForeignObject() { shm_unlink(name.constData()); }
};

bool objectExists(const QString& sectionName)
{
    struct stat status {};
    return stat(("/dev/shm" + sharedMemorySystemName(sectionName).toUtf8()).constData(), &status) == 0;
}

// A second process that creates or opens a section and holds it until it is killed, as a
// controller or the PFL program does.
struct Holder {
    pid_t pid = -1;
    Holder(const QString& sectionName, bool create)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            auto section = create ? SharedMemory::create(sectionName, 4096) : SharedMemory::open(sectionName, 4096);
            const char answer = section ? 'y' : 'n';
            [[maybe_unused]] const ssize_t written = write(ready[1], &answer, 1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char answer = 'n';
        if (pid < 0 || read(ready[0], &answer, 1) != 1 || answer != 'y')
            kill();
        close(ready[0]);
    }
    bool holds() const { return pid > 0; }
    void kill()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~Holder() { kill(); }
};

} // namespace

class TestSharedMemory : public QObject
{
    Q_OBJECT

private slots:
    void systemName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("uuid section") << "Local\\PLOVIS-EDIT-PFL-0f8fad5b-d9cb-469f-a165-70867728950e"
                                      << "/PLOVIS-EDIT-PFL-0f8fad5b-d9cb-469f-a165-70867728950e";
        QTest::newRow("rest kept exactly") << "Local\\Mixed Case.x" << "/Mixed Case.x";
        QTest::newRow("no prefix") << "PLOVIS-EDIT-PFL-1" << "";
        QTest::newRow("global prefix") << "Global\\PLOVIS" << "";
        QTest::newRow("empty rest") << "Local\\" << "";
        QTest::newRow("slash") << "Local\\a/b" << "";
        QTest::newRow("dot dot") << "Local\\.." << "";
        QTest::newRow("dot") << "Local\\." << "";
        QTest::newRow("dot dot slash") << "Local\\../etc" << "";
        QTest::newRow("backslash") << "Local\\a\\b" << "";
        QTest::newRow("newline") << "Local\\a\nb" << "";
        QTest::newRow("too long") << "Local\\" + QString(256, u'x') << "";
        QTest::newRow("longest") << "Local\\" + QString(255, u'x') << "/" + QString(255, u'x');
    }

    void systemName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(sharedMemorySystemName(name), expected);
    }

    void createIsZeroedOwnerOnlyAndExclusive()
    {
        const QString name = freshName();
        QString error;
        auto created = SharedMemory::create(name, 10000, &error);
        QVERIFY2(created, qPrintable(error));
        QCOMPARE(created->size(), std::size_t(10000));
        const auto* bytes = static_cast<const unsigned char*>(created->data());
        QVERIFY(std::all_of(bytes, bytes + 10000, [](unsigned char b) { return b == 0; }));

        struct stat status {};
        const QByteArray path = "/dev/shm" + sharedMemorySystemName(name).toUtf8();
        QCOMPARE(stat(path.constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), 0600);
        QCOMPARE(qint64(status.st_size), qint64(10000));

        QVERIFY(!SharedMemory::create(name, 10000, &error));
        QVERIFY(!error.isEmpty());
    }

    // In a child of its own mount namespace, with a full 64 KiB tmpfs on its /dev/shm: a section
    // larger than the room is refused with the reason, and nothing faults.
    void createOnAFullVolumeIsRefused()
    {
        constexpr int kSkip = 77;
        constexpr int kRefused = 0;
        constexpr int kCreated = 1;
        const QString name = freshName();
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tmpfs", "/dev/shm", "tmpfs", 0, "size=64k") != 0)
                _exit(kSkip);
            const int filler = ::open("/dev/shm/filler", O_WRONLY | O_CREAT, 0600);
            static char block[4096];
            while (filler >= 0 && ::write(filler, block, sizeof block) == ssize_t(sizeof block)) {
            }
            QString error;
            auto created = SharedMemory::create(name, 247040, &error);
            if (!created)
                _exit(error.contains(QLatin1String("No space left on device")) ? kRefused : kCreated + 1);
            std::memset(created->data(), 1, created->size());
            _exit(kCreated);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kSkip)
            QSKIP("This machine lets the test make no mount namespace of its own.");
        QVERIFY2(!WIFSIGNALED(status), qPrintable(QStringLiteral("the writer ended with signal %1").arg(WTERMSIG(status))));
        QCOMPARE(WEXITSTATUS(status), kRefused);
    }

    void createRefusesBadArguments()
    {
        QVERIFY(!SharedMemory::create(QStringLiteral("Local\\a/b"), 64));
        QVERIFY(!SharedMemory::create(freshName(), 0));
    }

    void openSeesWritesBothWays()
    {
        const QString name = freshName();
        auto created = SharedMemory::create(name, 4096);
        QVERIFY(created);
        SharedMemory::OpenError reason = SharedMemory::OpenError::MapFailed;
        auto opened = SharedMemory::open(name, 4096, &reason);
        QVERIFY(opened);
        QCOMPARE(reason, SharedMemory::OpenError::None);
        QVERIFY(opened->data() != created->data());
        std::memcpy(created->data(), "hello", 5);
        QCOMPARE(QByteArray(static_cast<const char*>(opened->data()), 5), QByteArray("hello"));
        static_cast<char*>(opened->data())[4095] = 'z';
        QCOMPARE(static_cast<const char*>(created->data())[4095], 'z');
    }

    void openChecksSize_data()
    {
        QTest::addColumn<qint64>("actual");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("smaller") << qint64(4096) << qint64(8192);
        QTest::newRow("larger") << qint64(8192) << qint64(4096);
        QTest::newRow("empty") << qint64(0) << qint64(4096);
        QTest::newRow("one byte short") << qint64(247039) << qint64(247040);
    }

    void openChecksSize()
    {
        QFETCH(qint64, actual);
        QFETCH(qint64, expected);
        const QString name = freshName();
        ForeignObject object(name, off_t(actual));
        SharedMemory::OpenError reason = SharedMemory::OpenError::None;
        QString error;
        QVERIFY(!SharedMemory::open(name, std::size_t(expected), &reason, &error));
        QCOMPARE(reason, SharedMemory::OpenError::WrongSize);
        QVERIFY(error.contains(QString::number(actual)));
    }

    void openMissingOrInvalid()
    {
        SharedMemory::OpenError reason = SharedMemory::OpenError::None;
        QVERIFY(!SharedMemory::open(freshName(), 4096, &reason));
        QCOMPARE(reason, SharedMemory::OpenError::NotFound);
        reason = SharedMemory::OpenError::None;
        QVERIFY(!SharedMemory::open(QStringLiteral("Local\\..\\x"), 4096, &reason));
        QCOMPARE(reason, SharedMemory::OpenError::NotFound);
    }

    void anotherUsersObjectIsRefused()
    {
        const QString name = freshName();
        ForeignObject object(name, 4096);
        const QByteArray path = "/dev/shm" + object.name;
        // Only root can hand an object to another user; elsewhere there is nothing to check.
        if (chown(path.constData(), 65534, 65534) != 0)
            QSKIP("cannot give an object to another user here");
        SharedMemory::OpenError reason = SharedMemory::OpenError::None;
        QVERIFY(!SharedMemory::open(name, 4096, &reason));
        QCOMPARE(reason, SharedMemory::OpenError::Refused);
    }

    void creatorUnlinksAndMappingsOutliveIt()
    {
        const QString name = freshName();
        auto created = SharedMemory::create(name, 4096);
        QVERIFY(created);
        auto opened = SharedMemory::open(name, 4096);
        QVERIFY(opened);
        static_cast<char*>(created->data())[10] = 'x';
        created.reset();
        QVERIFY(!SharedMemory::open(name, 4096));
        QCOMPARE(static_cast<const char*>(opened->data())[10], 'x');
        static_cast<char*>(opened->data())[11] = 'y'; // still mapped and writable
        // The name is free again for a new, exclusive creation.
        QVERIFY(SharedMemory::create(name, 4096));
    }

    void abandonedSectionsAreRemoved_data()
    {
        QTest::addColumn<bool>("creatorKilled");
        QTest::addColumn<bool>("readerAlive");
        QTest::addColumn<bool>("removed");
        QTest::newRow("creator killed") << true << false << true;
        QTest::newRow("creator alive") << false << false << false;
        QTest::newRow("creator killed, reader alive") << true << true << false;
    }

    void abandonedSectionsAreRemoved()
    {
        QFETCH(bool, creatorKilled);
        QFETCH(bool, readerAlive);
        QFETCH(bool, removed);
        const QString prefix = freshName() + u'-';
        const QString name = prefix + QStringLiteral("section");
        Holder creator(name, true);
        QVERIFY(creator.holds());
        Holder reader(name, false);
        QVERIFY(reader.holds());
        if (!readerAlive)
            reader.kill();
        if (creatorKilled)
            creator.kill();
        QVERIFY(objectExists(name)); // a killed creator leaves its name behind
        // Not under the prefix, held by nobody: not this caller's to remove.
        const QString stranger = freshName();
        ForeignObject foreign(stranger, 4096);

        QCOMPARE(SharedMemory::removeAbandoned(prefix), removed ? 1 : 0);
        QCOMPARE(objectExists(name), !removed);
        QVERIFY(objectExists(stranger));
        shm_unlink(sharedMemorySystemName(name).toUtf8().constData());
    }

    void sectionHeldHereIsKept()
    {
        const QString prefix = freshName() + u'-';
        auto created = SharedMemory::create(prefix + u'a', 4096);
        QVERIFY(created);
        QCOMPARE(SharedMemory::removeAbandoned(prefix), 0);
        QVERIFY(SharedMemory::open(prefix + u'a', 4096));
        QCOMPARE(SharedMemory::removeAbandoned(QStringLiteral("no prefix")), 0);
    }

    void openerDoesNotUnlink()
    {
        const QString name = freshName();
        auto created = SharedMemory::create(name, 4096);
        QVERIFY(created);
        SharedMemory::open(name, 4096).reset();
        QVERIFY(SharedMemory::open(name, 4096));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSharedMemory)
#include "tst_sharedmemory.moc"
