/*
 * Checks named events, which are created under a name, opened by that name from other handles and
 * stay set once set. A name passes through namedEventSystemName() first, and one that translates
 * to an empty string is refused by both create and open. The creator owns the name and removes it
 * when destroyed or on unlink(), while open handles keep working. Apart from the translation rows,
 * each test takes a fresh name, so none depends on what another left behind.
 */
#include "platform/namedevent/namedevent.h"
#include "support/testmain.h"

#include <QFileInfo>
#include <QThread>
#include <QUuid>

#include <unistd.h>

using plovis::platform::NamedEvent;
using plovis::platform::namedEventSystemName;

namespace {

// The random part matters because create refuses an existing name: a parallel run or one that
// crashed must not get in the way. The prefix is required for a name to be valid.
QString newName()
{
    return QStringLiteral("Local\\orvane-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

class TestNamedEvent : public QObject {
    Q_OBJECT

private slots:
    // An empty systemName marks a name that must be refused. For user id 1000, Local\PLOVIS-x
    // would become /u1000-PLOVIS-x, so users do not share names.
    void systemNames_data()
    {
        const QString uid = QString::number(getuid());
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("systemName");
        QTest::newRow("local") << QStringLiteral("Local\\PLOVIS-AddonRestart-0f1e2d3c-0000-4000-8000-00000000abcd")
                               << QStringLiteral("/u%1-PLOVIS-AddonRestart-0f1e2d3c-0000-4000-8000-00000000abcd").arg(uid);
        QTest::newRow("no namespace") << QStringLiteral("PLOVIS-AddonRestart-x") << QString();
        QTest::newRow("global namespace") << QStringLiteral("Global\\PLOVIS-AddonRestart-x") << QString();
        // The prefix is compared with its case.
        QTest::newRow("prefix in other case") << QStringLiteral("local\\x") << QString();
        QTest::newRow("empty rest") << QStringLiteral("Local\\") << QString();
        QTest::newRow("slash") << QStringLiteral("Local\\a/b") << QString();
        QTest::newRow("second backslash") << QStringLiteral("Local\\a\\b") << QString();
        QTest::newRow("control character") << QStringLiteral("Local\\a\nb") << QString();
        // 300 letters do not fit in a file name of at most 255 bytes.
        QTest::newRow("too long") << QStringLiteral("Local\\") + QString(300, u'a') << QString();
    }

    void systemNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, systemName);
        QCOMPARE(namedEventSystemName(name), systemName);
        // The invalid rows are also tried on create and open, to show that both apply the same
        // rule.
        if (systemName.isEmpty()) {
            QString error;
            QVERIFY(!NamedEvent::create(name, &error));
            QCOMPARE(error, QStringLiteral("Invalid event name."));
            QVERIFY(!NamedEvent::open(name));
        }
    }

    void createSetWait()
    {
        const QString name = newName();
        QString error;
        const auto creator = NamedEvent::create(name, &error);
        QVERIFY2(creator, qPrintable(error));
        QCOMPARE(creator->name(), name);
        // A wait of 0 only looks at the state, and a new event starts unset.
        QCOMPARE(creator->wait(0), NamedEvent::WaitResult::TimedOut);

        const auto other = NamedEvent::open(name, &error);
        QVERIFY2(other, qPrintable(error));
        QCOMPARE(other->wait(0), NamedEvent::WaitResult::TimedOut);
        QVERIFY(other->set());
        // Setting an event that is already set succeeds and changes nothing.
        QVERIFY(other->set());

        // Manual reset: waiting does not clear it, for either handle.
        QCOMPARE(creator->wait(1000), NamedEvent::WaitResult::Set);
        QCOMPARE(creator->wait(0), NamedEvent::WaitResult::Set);
        QCOMPARE(other->wait(0), NamedEvent::WaitResult::Set);
    }

    void waitTimesOutWhenNotSet()
    {
        const auto event = NamedEvent::create(newName());
        QVERIFY(event);
        QCOMPARE(event->wait(30), NamedEvent::WaitResult::TimedOut);
    }

    void waitEndsWhenAnotherThreadSets()
    {
        const QString name = newName();
        const auto event = NamedEvent::create(name);
        QVERIFY(event);
        std::unique_ptr<QThread> setter(QThread::create([name] {
            // The pause lets the wait below begin first. If the thread is quicker, the test still
            // passes, because the event stays set.
            QThread::msleep(50);
            if (const auto other = NamedEvent::open(name))
                other->set();
        }));
        setter->start();
        QCOMPARE(event->wait(10000), NamedEvent::WaitResult::Set);
        // The thread must have ended before setter is destroyed, since deleting a running QThread
        // aborts the program.
        QVERIFY(setter->wait(10000));
    }

    void existingNameIsRefused()
    {
        const QString name = newName();
        const auto first = NamedEvent::create(name);
        QVERIFY(first);
        QString error;
        QVERIFY(!NamedEvent::create(name, &error));
        // Only the start of the text is fixed here; the rest may vary.
        QVERIFY(error.startsWith(QStringLiteral("Could not create the event")));
        // The refused attempt did not disturb the existing event.
        QVERIFY(NamedEvent::open(name));
    }

    void unlinkRemovesNameButKeepsHandles()
    {
        const QString name = newName();
        auto creator = NamedEvent::create(name);
        QVERIFY(creator);
        const auto opened = NamedEvent::open(name);
        QVERIFY(opened);
        QVERIFY(creator->unlink());
        // Repeating the call is no error, although the name is already gone.
        QVERIFY(creator->unlink());
        QString error;
        QVERIFY(!NamedEvent::open(name, &error));
        QVERIFY(error.startsWith(QStringLiteral("Could not open the event")));
        // Both handles still refer to the same event without its name, so a set through one
        // reaches the other.
        QVERIFY(opened->set());
        QCOMPARE(creator->wait(0), NamedEvent::WaitResult::Set);
        // The name is free again for a new event.
        QVERIFY(NamedEvent::create(name));
    }

    void creatorRemovesNameOnDestruction()
    {
        const QString name = newName();
        auto creator = NamedEvent::create(name);
        QVERIFY(creator);
        auto opener = NamedEvent::open(name);
        QVERIFY(opener);
        opener.reset(); // an opener never removes the name
        QVERIFY(NamedEvent::open(name));
        // Destroying the creator removes the name without a call to unlink().
        creator.reset();
        QVERIFY(!NamedEvent::open(name));
    }

    void onlyTheUserMayUseIt()
    {
        const QString name = newName();
        const auto event = NamedEvent::create(name);
        QVERIFY(event);
        // glibc keeps named semaphores as "sem.<name>" files in /dev/shm.
        const QFileInfo file(QStringLiteral("/dev/shm/sem.") + namedEventSystemName(name).mid(1));
        // The file check relies on where glibc keeps semaphores, so it is skipped rather than
        // failed elsewhere.
        if (!file.exists())
            QSKIP("named semaphores are not kept in /dev/shm here");
        // Qt reports the current user's rights next to the owner's. The user bits are masked out,
        // and the rest must be exactly owner read and write, so any group or other bit fails.
        QCOMPARE(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(file.ownerId(), uint(getuid()));
    }

    void openMissingFails()
    {
        QString error;
        QVERIFY(!NamedEvent::open(newName(), &error));
        QVERIFY(!error.isEmpty());
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestNamedEvent)
#include "tst_namedevent.moc"
