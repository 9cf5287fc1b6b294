// The "video/" output keys: writers with their rollback against a store that cannot be written,
// and the two listener registries (order, changes during a notification, ids).

#include "settings/videooutputsettings.h"

#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using plovis::ProgramFullscreenScaling;

// Checks the writers and readers of the output settings against real INI files in a temporary
// folder, one writable and one that cannot be created. The save functions report success as a bool
// and, after a successful store, tell the listeners of their setting. The listener lists for the
// two settings outlive a test function, so each test unsubscribes what it added, since its
// callbacks refer to local variables. The last test uses a registry of its own, where ids start
// from 1.
class TestVideoOutputSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

    QString settingsPath() const { return folder.filePath(QStringLiteral("user.ini")); }

    // A store under a path whose parent is a regular file: reads work, nothing can be written
    // (independent of the user, so it holds when the tests run as root).
    QString unwritablePath() const { return folder.filePath(QStringLiteral("blocker/user.ini")); }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QFile blocker(folder.filePath(QStringLiteral("blocker")));
        // Opening for writing creates the file. With a regular file in the place of a folder,
        // "blocker/user.ini" can never be created, whatever rights the user has.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    // Each test starts without stored keys; the listener test below relies on that to treat a
    // first `false` as unchanged.
    void init() { QFile::remove(settingsPath()); }

    void writersRefuseAnUnwritableStoreAndCallNoListener_data()
    {
        // The number picks the save function in the test body, as the three take different value
        // types.
        QTest::addColumn<int>("writer");
        QTest::newRow("externalOutputDisabled") << 0;
        QTest::newRow("programOutput4k") << 1;
        QTest::newRow("programFullscreenScaling") << 2;
    }

    void writersRefuseAnUnwritableStoreAndCallNoListener()
    {
        QFETCH(int, writer);
        int calls = 0;
        // Both lists are watched whichever writer runs, so a call to the wrong setting's listeners
        // would be counted as well.
        const int disabledId = plovis::subscribeExternalOutputDisabled([&](bool) { ++calls; });
        const int scalingId = plovis::programFullscreenScalingListeners().subscribe([&](ProgramFullscreenScaling) { ++calls; });
        QSettings settings(unwritablePath(), QSettings::IniFormat);
        // Starts as true so that only a writer that returns false can pass the check.
        bool stored = true;
        if (writer == 0)
            stored = plovis::saveExternalOutputDisabled(settings, true);
        else if (writer == 1)
            stored = plovis::saveProgramOutput4k(settings, true);
        else
            stored = plovis::saveProgramFullscreenScaling(settings, ProgramFullscreenScaling::Fit);
        // Unsubscribed before the checks, because a failing QVERIFY returns at once and would
        // leave callbacks that refer to the dead `calls`.
        plovis::unsubscribeExternalOutputDisabled(disabledId);
        plovis::programFullscreenScalingListeners().unsubscribe(scalingId);
        QVERIFY(!stored);
        QCOMPARE(calls, 0);
        QVERIFY(!QFileInfo::exists(unwritablePath()));
    }

    void storedValuesReadBack()
    {
        {
            // The inner scope destroys this QSettings and so writes the file before the second one
            // reads it.
            QSettings settings(settingsPath(), QSettings::IniFormat);
            QVERIFY(plovis::saveExternalOutputDisabled(settings, true));
            QVERIFY(plovis::saveProgramOutput4k(settings, true));
            QVERIFY(plovis::saveProgramFullscreenScaling(settings, ProgramFullscreenScaling::Fit));
        }
        QSettings reread(settingsPath(), QSettings::IniFormat);
        QCOMPARE(reread.value(QStringLiteral("video/externalOutputDisabled")).toBool(), true);
        QCOMPARE(reread.value(QStringLiteral("video/programOutput4k")).toBool(), true);
        // The scaling mode is stored as a word, not as its enum number.
        QCOMPARE(reread.value(QStringLiteral("video/programFullscreenScaling")).toString(), QStringLiteral("fit"));
        QCOMPARE(plovis::readProgramFullscreenScaling(reread), ProgramFullscreenScaling::Fit);
        // A number outside the known modes falls back to the name "stretch" instead of giving an
        // empty text.
        QCOMPARE(plovis::programFullscreenScalingName(ProgramFullscreenScaling(7)), QStringLiteral("stretch"));
    }

    // Unchanged: no call; changed: every listener once, in id order.
    void outputDisabledListenersHearOnlyChanges()
    {
        QStringList calls;
        // The bool is formatted as a number, so `true` gives "a1" and "b1". The letter shows which
        // listener ran and in what order.
        const int first = plovis::subscribeExternalOutputDisabled([&](bool v) { calls << QStringLiteral("a%1").arg(v); });
        const int second = plovis::subscribeExternalOutputDisabled([&](bool v) { calls << QStringLiteral("b%1").arg(v); });
        QSettings settings(settingsPath(), QSettings::IniFormat);
        // No key is stored yet and a missing one counts as false, so this save succeeds without a
        // call.
        QVERIFY(plovis::saveExternalOutputDisabled(settings, false));
        QVERIFY(calls.isEmpty());
        QVERIFY(plovis::saveExternalOutputDisabled(settings, true));
        QCOMPARE(calls, QStringList({QStringLiteral("a1"), QStringLiteral("b1")}));
        // Saving `true` again succeeds but adds no call: the count stays at the two from the first
        // change.
        QVERIFY(plovis::saveExternalOutputDisabled(settings, true));
        QCOMPARE(calls.size(), 2);
        plovis::unsubscribeExternalOutputDisabled(first);
        plovis::unsubscribeExternalOutputDisabled(second);
    }

    // Unlike the disabled flag, this setting does not filter repeats: three saves give three
    // calls, though the second stores the same mode as the first.
    void scalingListenersHearEveryStoredWrite()
    {
        QList<ProgramFullscreenScaling> modes;
        const int id = plovis::programFullscreenScalingListeners().subscribe([&](ProgramFullscreenScaling m) { modes << m; });
        QSettings settings(settingsPath(), QSettings::IniFormat);
        QVERIFY(plovis::saveProgramFullscreenScaling(settings, ProgramFullscreenScaling::Stretch));
        QVERIFY(plovis::saveProgramFullscreenScaling(settings, ProgramFullscreenScaling::Stretch));
        QVERIFY(plovis::saveProgramFullscreenScaling(settings, ProgramFullscreenScaling::Fit));
        plovis::programFullscreenScalingListeners().unsubscribe(id);
        QCOMPARE(modes, QList<ProgramFullscreenScaling>({ProgramFullscreenScaling::Stretch,
                                                         ProgramFullscreenScaling::Stretch,
                                                         ProgramFullscreenScaling::Fit}));
    }

    // A listener removing itself and the next one, and adding a new one, while being called:
    // everyone present at the start is called, the newcomer only from the next change on.
    void changesDuringANotificationWaitForTheNext()
    {
        plovis::SettingListeners<bool> registry;
        QStringList calls;
        // Captured by reference, because the ids are known only once subscribe() returns, after
        // the lambdas have been made.
        int self = 0, next = 0, added = 0;
        self = registry.subscribe([&](bool) {
            calls << QStringLiteral("self");
            // The listener drops its own entry while it is still running, so the registry has to
            // keep the callback alive until it returns.
            registry.unsubscribe(self);
            registry.unsubscribe(next);
            added = registry.subscribe([&](bool) { calls << QStringLiteral("added"); });
        });
        next = registry.subscribe([&](bool) { calls << QStringLiteral("next"); });
        // The first round calls "self" and then "next", although "next" was removed before its
        // turn. The second round finds just "added", which brings the list to three calls.
        registry.notify(true);
        QCOMPARE(calls, QStringList({QStringLiteral("self"), QStringLiteral("next")}));
        registry.notify(false);
        QCOMPARE(calls, QStringList({QStringLiteral("self"), QStringLiteral("next"), QStringLiteral("added")}));
        QCOMPARE(self, 1);
        QCOMPARE(next, 2);
        QCOMPARE(added, 3);
        registry.unsubscribe(added);
        // Ids 1 to 3 are all free again by now, yet the counter goes on to 4. A reused id would
        // let a late unsubscribe remove someone else's listener.
        QCOMPARE(registry.subscribe({}), 4);  // never reused
        registry.unsubscribe(99);             // not registered: ignored
        registry.notify(true);                // an empty listener is skipped
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestVideoOutputSettings)

#include "tst_videooutputsettings.moc"
