// The transferable settings: the snapshot of a store, the check of each key's rule, and the one
// apply path (refusals without writing, rollback after a failed write, stored forms, and keys
// outside the transfer left alone).

#include "settings/transfer/settingstransfer.h"

#include "midi/midicontrolconfig.h"
#include "streamdeck/streamdeckconfig.h"
#include "support/testmain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Drives the settings transfer functions against throwaway INI files and compares what they
// return, store or refuse with fixed expectations. Qt Test runs each private slot as a test and
// pairs it with the slot of the same name ending in _data, whose rows arrive through QFETCH. Tests
// that need a store take a new path from one shared temporary folder, fill it through a QSettings,
// then snapshot or apply, often reopening the file to see what was kept. One process-wide hook,
// the apply fault, is shared between tests and is cleared after every one of them.
class TestSettingsTransfer : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    // Raised before use, so the first file is user1.ini. The object lives for the whole run, so
    // the count keeps growing across tests and data rows and no path is handed out twice.
    int fileNumber = 0;

    // Only builds a name and creates nothing: a QSettings opened on the result starts with no keys
    // until something is written.
    QString freshPath() { return folder.filePath(QStringLiteral("user%1.ini").arg(++fileNumber)); }

    // A file that is missing or cannot be opened gives an empty array, the same as an empty file.
    // A comparison before and after therefore also works for a path that can never exist.
    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Builds a deck configuration that differs from the default, so a test can tell a stored
    // layout from a fallback. Key 2 is index 1 of the first page.
    static QJsonObject offAirOnKey2()
    {
        QJsonObject config = defaultStreamDeckConfig();
        QJsonObject layout = defaultStreamDeckLayout(2); // mk2
        QJsonArray pages = layout.value(QLatin1String("pages")).toArray();
        QJsonArray first = pages.at(0).toArray();
        first[1] = QStringLiteral("OffAir");
        // Qt's JSON containers are values, so the edited page is only a copy. It has to be put
        // back into pages, pages into layout and layout into config, or the change is lost.
        pages[0] = first;
        layout.insert(QStringLiteral("pages"), pages);
        // Replaces the whole layouts member, so mk2 is the only layout in the result.
        config.insert(QStringLiteral("layouts"), QJsonObject{{QStringLiteral("mk2"), layout}});
        config.insert(QStringLiteral("enabled"), true);
        return config;
    }

private slots:
    // Qt Test calls this after every test function and data row, also when a check has failed and
    // returned early. The fault installed by failedWriteRestoresKeptValues captures a local by
    // reference, so it must not stay set once that test has ended.
    void cleanup() { setSettingsApplyFaultForTests({}); }

    void emptyStoreGivesTheTable()
    {
        QSettings store(freshPath(), QSettings::IniFormat);
        const QJsonObject snapshot = settingsSnapshot(store);
        // With nothing stored, the snapshot has to equal the table of keys with their defaults.
        QJsonObject expected = settingsTransferKeys();
        // The MIDI default is the exception: the snapshot carries it in normalized form, so the
        // table's entry is replaced before comparing.
        expected.insert(QStringLiteral("midi/control"), normalizeMidiBindings(defaultMidiControlConfig()));
        QCOMPARE(snapshot, expected);
        // Guards the number of transferable keys. saveLeavesOutsideKeysAlone relies on the same
        // number: 47 less the one null member gives the 46 keys written there.
        QCOMPARE(snapshot.size(), 47);
        // Null means that no pattern list was ever stored. A stored empty list gives an empty
        // array instead, as the "empty pattern list" row below shows.
        QVERIFY(snapshot.value(QLatin1String("testPatterns/entries")).isNull());
        // The defaults must pass the check themselves, or a snapshot of an untouched store could
        // not be applied again.
        QVERIFY(validateSettingsSnapshot(snapshot));
        QVERIFY(store.allKeys().isEmpty()); // reading never writes
    }

    // Each row stores one raw value and names the JSON the snapshot must give for it. Reading is
    // lenient: text that reads as a number or bool is converted, and what cannot be read becomes a
    // default or an empty value.
    void storedValuesConverted_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QJsonValue>("expected");
        QTest::newRow("number from text") << "time/fontSize" << QVariant(QStringLiteral("20")) << QJsonValue(20);
        QTest::newRow("unreadable number as its default") << "time/fontSize" << QVariant(QStringLiteral("abc")) << QJsonValue(12);
        QTest::newRow("unreadable bool as its default") << "onAir/showPlaybackRateControls" << QVariant(QStringLiteral("maybe"))
                                                        << QJsonValue(true);
        QTest::newRow("bool from text") << "onAir/toggleMode" << QVariant(QStringLiteral("true")) << QJsonValue(true);
        QTest::newRow("empty pattern list") << "testPatterns/entries" << QVariant(QStringList{})
                                            << QJsonValue(QJsonArray());
        // Text that looks like JSON is not parsed. A stored value that is no map gives an empty
        // object here, not the default MIDI configuration.
        QTest::newRow("midi not a map") << "midi/control" << QVariant(QStringLiteral("{}")) << QJsonValue(QJsonObject());
        QTest::newRow("bindings not a map") << "shortcuts/bindings" << QVariant(7) << QJsonValue(QJsonObject());
        // One bad member costs the whole deck value: brightness 500 is refused, so enabled = true
        // is dropped as well and the complete default comes back.
        QTest::newRow("deck failing its check")
            << "streamDeck/control"
            << QVariant(QVariantMap{{QStringLiteral("enabled"), true}, {QStringLiteral("brightness"), 500},
                                    {QStringLiteral("layouts"), QVariantMap{}}})
            << QJsonValue(defaultStreamDeckConfig());
        // Text members are converted before the check, so "true" and "40" become true and 40 and
        // the rest is kept. In a snapshot the same kind of text is refused, see "deck brightness
        // as text" in memberRules_data.
        QTest::newRow("deck text members migrated")
            << "streamDeck/control"
            << QVariant(QVariantMap{{QStringLiteral("enabled"), QStringLiteral("true")},
                                    {QStringLiteral("brightness"), QStringLiteral("40")},
                                    {QStringLiteral("layouts"), QVariantMap{}}})
            << QJsonValue(QJsonObject{{QStringLiteral("enabled"), true}, {QStringLiteral("brightness"), 40},
                                      {QStringLiteral("layouts"), QJsonObject()}});
        // Two conversions in one row: the note binding of DocumentNext disappears, while
        // SetMasterVolume stays, its range going from -600..0 to -960..60 and gaining the scale
        // "fader". The device and the enabled flag pass through unchanged.
        QTest::newRow("midi legacy binding dropped, volume range widened")
            << "midi/control"
            << QVariant(QVariantMap{
                   {QStringLiteral("enabled"), true},
                   {QStringLiteral("device"), QStringLiteral("dev")},
                   {QStringLiteral("bindings"),
                    QVariantMap{{QStringLiteral("DocumentNext"),
                                 QVariantMap{{QStringLiteral("type"), QStringLiteral("note")},
                                             {QStringLiteral("channel"), 1},
                                             {QStringLiteral("number"), 1}}},
                                {QStringLiteral("SetMasterVolume"),
                                 QVariantMap{{QStringLiteral("type"), QStringLiteral("cc")},
                                             {QStringLiteral("channel"), 1},
                                             {QStringLiteral("number"), 7},
                                             {QStringLiteral("minimum"), -600},
                                             {QStringLiteral("maximum"), 0}}}}}})
            << QJsonValue(QJsonObject{
                   {QStringLiteral("enabled"), true},
                   {QStringLiteral("device"), QStringLiteral("dev")},
                   {QStringLiteral("bindings"),
                    QJsonObject{{QStringLiteral("SetMasterVolume"),
                                 QJsonObject{{QStringLiteral("type"), QStringLiteral("cc")},
                                             {QStringLiteral("channel"), 1},
                                             {QStringLiteral("number"), 7},
                                             {QStringLiteral("minimum"), -960},
                                             {QStringLiteral("maximum"), 60},
                                             {QStringLiteral("scale"), QStringLiteral("fader")}}}}}});
    }
    void storedValuesConverted()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QJsonValue, expected);
        const QString path = freshPath();
        {
            // The inner block destroys the writer, which flushes its value to the file before the
            // second QSettings opens the same path.
            QSettings writer(path, QSettings::IniFormat);
            writer.setValue(key, stored);
        }
        QSettings store(path, QSettings::IniFormat);
        QCOMPARE(settingsSnapshot(store).value(key), expected);
    }

    void retiredKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("retired");
        // A mapping key counts as retired only with 64 lower-case hex digits after its prefix. The
        // rows below break one condition each: 63 digits plus an upper-case A keeps the length but
        // fails on case, and 63 digits alone fail on length.
        const QString hex(64, QLatin1Char('a'));
        QTest::newRow("uvc mapping") << QStringLiteral("audio/uvcMappings/") + hex << true;
        QTest::newRow("uvc mapping upper case")
            << QStringLiteral("audio/uvcMappings/") + hex.left(63) + QLatin1Char('A') << false;
        QTest::newRow("uvc mapping short") << QStringLiteral("audio/uvcMappings/") + hex.left(63) << false;
        QTest::newRow("exact") << "networkVideo/inputEnabled" << true;
        QTest::newRow("prefix") << "operatorMonitor/x" << true;
        QTest::newRow("prefix case") << "OperatorMonitor/x" << false;
        // The prefix includes its slash, so a key that merely equals the name before the slash is
        // not matched.
        QTest::newRow("prefix without slash") << "switcher/atem" << false;
        // Not in the excluded set, yet applying a snapshot still removes this key, as
        // saveLeavesOutsideKeysAlone checks.
        QTest::newRow("fade to background") << "player/fadeToBackground" << false;
        QTest::newRow("outside") << "audio/routing" << false;
    }
    void retiredKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, retired);
        QCOMPARE(isExcludedFromTransfer(key), retired);
    }

    // Most limits are tested from both sides, with the last accepted value next to the first
    // refused one: font size 8 and 48 pass, 7 and 49 fail. A change to a rule's range must move
    // both rows.
    void memberRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("unknown key") << "audio/routing" << QJsonValue(QString()) << false;
        QTest::newRow("wrong type") << "onAir/toggleMode" << QJsonValue(QStringLiteral("true")) << false;
        QTest::newRow("font size 8") << "time/fontSize" << QJsonValue(8) << true;
        QTest::newRow("font size 48") << "time/fontSize" << QJsonValue(48) << true;
        QTest::newRow("font size 7") << "time/fontSize" << QJsonValue(7) << false;
        QTest::newRow("font size 49") << "time/fontSize" << QJsonValue(49) << false;
        // JSON numbers are doubles, so an integer rule also has to turn away fractions and, in the
        // next row, values far outside the range of int.
        QTest::newRow("font size 12.5") << "time/fontSize" << QJsonValue(12.5) << false;
        QTest::newRow("font size huge") << "time/fontSize" << QJsonValue(1e300) << false;
        QTest::newRow("text size 3") << "accessibility/textSize" << QJsonValue(3) << false;
        QTest::newRow("text size 2") << "accessibility/textSize" << QJsonValue(2) << true;
        QTest::newRow("text size 0") << "accessibility/textSize" << QJsonValue(0) << true;
        QTest::newRow("text size -1") << "accessibility/textSize" << QJsonValue(-1) << false;
        QTest::newRow("port 0") << "switcher/rolandVr50Hd/port" << QJsonValue(0) << false;
        QTest::newRow("port 1") << "switcher/rolandVr50Hd/port" << QJsonValue(1) << true;
        QTest::newRow("port 65535") << "switcher/rolandVr50Hd/port" << QJsonValue(65535) << true;
        QTest::newRow("port 65536") << "switcher/rolandVr50Hd/port" << QJsonValue(65536) << false;
        QTest::newRow("vr50 source 0") << "switcher/rolandVr50Hd/sourceNumber" << QJsonValue(0) << false;
        QTest::newRow("vr50 source 1") << "switcher/rolandVr50Hd/sourceNumber" << QJsonValue(1) << true;
        QTest::newRow("vr50 source 4") << "switcher/rolandVr50Hd/sourceNumber" << QJsonValue(4) << true;
        QTest::newRow("vr50 source 5") << "switcher/rolandVr50Hd/sourceNumber" << QJsonValue(5) << false;
        QTest::newRow("v8 source 0") << "switcher/rolandV8Hd/sourceNumber" << QJsonValue(0) << false;
        QTest::newRow("v8 source 1") << "switcher/rolandV8Hd/sourceNumber" << QJsonValue(1) << true;
        QTest::newRow("v8 source 8") << "switcher/rolandV8Hd/sourceNumber" << QJsonValue(8) << true;
        QTest::newRow("v8 source 9") << "switcher/rolandV8Hd/sourceNumber" << QJsonValue(9) << false;
        QTest::newRow("edit mode 2") << "playlist/editActivationMode" << QJsonValue(2) << false;
        QTest::newRow("edit mode 1") << "playlist/editActivationMode" << QJsonValue(1) << true;
        QTest::newRow("edit mode 0") << "playlist/editActivationMode" << QJsonValue(0) << true;
        QTest::newRow("edit mode -1") << "playlist/editActivationMode" << QJsonValue(-1) << false;
        QTest::newRow("host empty") << "switcher/rolandVr50Hd/host" << QJsonValue(QString()) << true;
        QTest::newRow("host ip") << "switcher/rolandVr50Hd/host" << QJsonValue(QStringLiteral("192.168.0.10")) << true;
        QTest::newRow("host zeros") << "switcher/rolandVr50Hd/host" << QJsonValue(QStringLiteral("192.168.000.10"))
                                    << false;
        QTest::newRow("host 256") << "switcher/rolandVr50Hd/host" << QJsonValue(QStringLiteral("256.1.1.1")) << false;
        QTest::newRow("host name") << "switcher/rolandVr50Hd/host" << QJsonValue(QStringLiteral("studio")) << false;
        QTest::newRow("colour mixed case") << "player/backgroundColor" << QJsonValue(QStringLiteral("#00ff7F")) << true;
        QTest::newRow("colour short") << "player/backgroundColor" << QJsonValue(QStringLiteral("#000")) << false;
        QTest::newRow("colour no hash") << "player/backgroundColor" << QJsonValue(QStringLiteral("000000")) << false;
        QTest::newRow("colour long") << "player/backgroundColor" << QJsonValue(QStringLiteral("#0000000")) << false;
        // An empty string is valid and selects the system's zone, while a name that is no known
        // zone is refused.
        QTest::newRow("zone system") << "time/timeZone" << QJsonValue(QString()) << true;
        QTest::newRow("zone unknown") << "time/timeZone" << QJsonValue(QStringLiteral("Mars/Olympus")) << false;
        QTest::newRow("output name 200") << "networkVideo/outputName" << QJsonValue(QString(200, QLatin1Char('n')))
                                         << true;
        QTest::newRow("output name 201") << "networkVideo/outputName" << QJsonValue(QString(201, QLatin1Char('n')))
                                         << false;
        QTest::newRow("output name with a newline")
            << "networkVideo/outputName" << QJsonValue(QStringLiteral("Main\nOUT")) << false;
        QTest::newRow("output name with DEL") << "networkVideo/outputName" << QJsonValue(QStringLiteral("Main\x7f")) << false;
        // The font family has no short limit of its own in these rows; the bound tested is 32768
        // characters.
        QTest::newRow("string 32769") << "time/fontFamily" << QJsonValue(QString(32769, QLatin1Char('f'))) << false;
        QTest::newRow("string 32768") << "time/fontFamily" << QJsonValue(QString(32768, QLatin1Char('f'))) << true;
        QTest::newRow("skin case") << "appearance/controllerSkin" << QJsonValue(QStringLiteral("Orvane-flat")) << false;
        QTest::newRow("language ja") << "ui/language" << QJsonValue(QStringLiteral("ja")) << true;
        QTest::newRow("language de") << "ui/language" << QJsonValue(QStringLiteral("de")) << false;
        // The check does not convert: text is refused where a number is expected, even though
        // reading the same text from a store would migrate it.
        QTest::newRow("deck brightness as text")
            << "streamDeck/control"
            << QJsonValue(QJsonObject{{QStringLiteral("enabled"), false}, {QStringLiteral("brightness"), QStringLiteral("70")},
                                      {QStringLiteral("layouts"), QJsonObject()}})
            << false;
        QTest::newRow("deck edited layout") << "streamDeck/control" << QJsonValue(offAirOnKey2()) << true;
        QTest::newRow("midi not an object") << "midi/control" << QJsonValue(3) << false;
        // An object is not enough for MIDI; one without its members is refused.
        QTest::newRow("midi empty object") << "midi/control" << QJsonValue(QJsonObject()) << false;
        // Null is a legal value for this key and stands for no stored list, so a snapshot of an
        // untouched store stays valid.
        QTest::newRow("patterns null") << "testPatterns/entries" << QJsonValue(QJsonValue::Null) << true;
        QTest::newRow("patterns empty") << "testPatterns/entries" << QJsonValue(QJsonArray()) << true;
        QTest::newRow("patterns builtin alone")
            << "testPatterns/entries" << QJsonValue(QJsonArray{QStringLiteral("builtin:")}) << false;
        QTest::newRow("patterns builtin path")
            << "testPatterns/entries" << QJsonValue(QJsonArray{QStringLiteral("builtin:a/b")}) << false;
        QTest::newRow("patterns builtin name")
            << "testPatterns/entries" << QJsonValue(QJsonArray{QStringLiteral("builtin:pattern.png")}) << true;
        QTest::newRow("patterns relative")
            << "testPatterns/entries" << QJsonValue(QJsonArray{QStringLiteral("media/a.mp4")}) << false;
        QTest::newRow("patterns prefix case")
            << "testPatterns/entries" << QJsonValue(QJsonArray{QStringLiteral("BUILTIN:pattern.png")}) << false;
        // Paths are compared without regard to case, so these two count as the same entry twice.
        QTest::newRow("patterns duplicate by case")
            << "testPatterns/entries"
            << QJsonValue(QJsonArray{QStringLiteral("/media/a.mp4"), QStringLiteral("/MEDIA/A.MP4")}) << false;
        QJsonArray many;
        // Runs from 0 to 512, which makes 513 distinct paths, one above the limit.
        for (int i = 0; i < 513; ++i)
            many.append(QStringLiteral("/media/%1.mp4").arg(i));
        QTest::newRow("patterns 513") << "testPatterns/entries" << QJsonValue(many) << false;
        // The row above holds its own copy of the array, so shortening it here leaves that row at
        // 513 and gives the next one exactly 512.
        many.removeLast();
        QTest::newRow("patterns 512") << "testPatterns/entries" << QJsonValue(many) << true;
        // The slash plus 4095 letters makes 4096 characters, the longest accepted path; the last
        // row appends one letter to reach 4097.
        const QString longPath = QStringLiteral("/") + QString(4095, QLatin1Char('p'));
        QTest::newRow("pattern path of 4096")
            << "testPatterns/entries" << QJsonValue(QJsonArray{longPath}) << true;
        QTest::newRow("pattern path of 4097")
            << "testPatterns/entries" << QJsonValue(QJsonArray{longPath + QLatin1Char('p')}) << false;
    }
    // Checks a snapshot of a single member, which works because missing members are no reason for
    // a refusal. Both entry points, the plain yes or no and the detailed refusal, must agree on
    // every row.
    void memberRules()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, valid);
        QCOMPARE(validateSettingsSnapshot(QJsonObject{{key, value}}), valid);
        // A refusal names the member and says why, in the operator's words and in the log's.
        const std::optional<SettingsRefusal> refused = settingsSnapshotRefusal(QJsonObject{{key, value}});
        QCOMPARE(refused.has_value(), !valid);
        if (refused) {
            QCOMPARE(refused->key, key);
            QVERIFY(refused->message.textId().startsWith("settings.import.refused_"));
            QCOMPARE(refused->message.arguments().value(0), key);
            QVERIFY(!refused->detail.isEmpty());
            // Message arguments stay within 200 characters even when the refused value is far
            // longer, such as the string of 32769 or the path of 4097. The failure text is cut to
            // 80 so that a long argument does not flood the output.
            for (const QString& argument : refused->message.arguments())
                QVERIFY2(argument.size() <= 200, qPrintable(argument.left(80)));
        }
    }

    // Refusals leave the file byte for byte as it was.
    void applyRefusesWithoutWriting_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("invalid copy") << false << "time/fontSize" << QJsonValue(99);
        QTest::newRow("unknown key") << false << "audio/routing" << QJsonValue(QStringLiteral("x"));
        // The value 20 is valid, so here the refusal can only come from the store.
        QTest::newRow("read-only store") << true << "time/fontSize" << QJsonValue(20);
    }
    void applyRefusesWithoutWriting()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QString path = freshPath();
        if (readOnly) {
            // A parent that is a regular file: nothing can be created below it, also for root.
            QFile blocker(path);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            // Turns the regular file into a parent folder by name, for example user5.ini/user.ini.
            // Nothing exists at that path, so fileBytes gives an empty array both before and
            // after.
            path += QStringLiteral("/user.ini");
        } else {
            QSettings writer(path, QSettings::IniFormat);
            writer.setValue(QStringLiteral("time/fontSize"), 14);
        }
        const QByteArray before = fileBytes(path);
        QSettings store(path, QSettings::IniFormat);
        // Starts from the store's own valid snapshot, so the inserted member, or the store itself,
        // is the only cause for a refusal.
        QJsonObject snapshot = settingsSnapshot(store);
        snapshot.insert(key, value);
        QVERIFY(!applySettingsSnapshot(store, snapshot));
        // Pushes out anything the apply might have left pending in memory. Without it a stray
        // setValue could go unnoticed in the comparison that follows.
        store.sync();
        QCOMPARE(fileBytes(path), before);
    }

    // An apply that fails midway must put back the values it found. The store is filled with
    // changed keys, an unchanged one, and keys that a successful apply would remove.
    void failedWriteRestoresKeptValues()
    {
        const QString path = freshPath();
        {
            QSettings writer(path, QSettings::IniFormat);
            writer.setValue(QStringLiteral("time/fontSize"), 14);
            writer.setValue(QStringLiteral("ui/language"), QStringLiteral("ja"));
            // This key and the retired one below are dropped by a successful apply, so the
            // rollback has to restore removed keys too, not just overwritten ones.
            writer.setValue(QStringLiteral("player/fadeToBackground"), true);
            writer.setValue(QStringLiteral("networkVideo/inputEnabled"), true);
            writer.setValue(QStringLiteral("streamDeck/control"), defaultStreamDeckConfig().toVariantMap());
        }
        QSettings store(path, QSettings::IniFormat);
        QHash<QString, QVariant> before;
        for (const QString& key : store.allKeys())
            before.insert(key, store.value(key));
        QJsonObject snapshot = settingsSnapshot(store);
        snapshot.insert(QStringLiteral("time/fontSize"), 30);
        snapshot.insert(QStringLiteral("streamDeck/control"), offAirOnKey2());
        bool faulted = false;
        // std::exchange returns the old flag, so the first call gives true and injects the fault,
        // and later calls give false. Writes made during the rollback are therefore not failed by
        // the hook.
        setSettingsApplyFaultForTests([&] { return !std::exchange(faulted, true); });
        QVERIFY(!applySettingsSnapshot(store, snapshot));
        // Shows that the hook was reached. Otherwise a refusal before any writing would pass this
        // test without exercising the rollback.
        QVERIFY(faulted);
        QSettings reread(path, QSettings::IniFormat);
        QHash<QString, QVariant> after;
        for (const QString& key : reread.allKeys())
            after.insert(key, reread.value(key));
        // Compares the complete key sets, so keys that the failed apply added must be gone again,
        // not only the old values restored.
        QCOMPARE(after, before);
    }

    // Object members must be kept as variant maps and the pattern list as a string list, the forms
    // read back below, rather than as JSON text.
    void objectKeysStoredAsMaps()
    {
        const QString path = freshPath();
        {
            QSettings store(path, QSettings::IniFormat);
            QJsonObject snapshot = settingsSnapshot(store);
            snapshot.insert(QStringLiteral("streamDeck/control"), offAirOnKey2());
            snapshot.insert(QStringLiteral("testPatterns/entries"), QJsonArray{QStringLiteral("builtin:bars.png")});
            QVERIFY(applySettingsSnapshot(store, snapshot));
        }
        QSettings reread(path, QSettings::IniFormat);
        // Checks the stored type itself, since a comparison of converted content alone might hide
        // a different form. The MIDI and shortcut values come from the defaults in the snapshot.
        for (const char* key : {"streamDeck/control", "midi/control", "shortcuts/bindings"})
            QCOMPARE(reread.value(QLatin1String(key)).typeId(), QMetaType::QVariantMap);
        QCOMPARE(QJsonObject::fromVariantMap(reread.value(QStringLiteral("streamDeck/control")).toMap()), offAirOnKey2());
        QCOMPARE(reread.value(QStringLiteral("testPatterns/entries")).toStringList(),
                 QStringList{QStringLiteral("builtin:bars.png")});
        // Closes the circle: a new snapshot of the written file gives the edited layout, not the
        // default that a failed check would produce.
        QCOMPARE(settingsSnapshot(reread).value(QLatin1String("streamDeck/control")), QJsonValue(offAirOnKey2()));
    }

    // A save rewrites every managed key; what lies outside the transfer keeps its value, and
    // retired keys and the fade key go.
    void saveLeavesOutsideKeysAlone()
    {
        const QString path = freshPath();
        // Keys outside the transfer, with a map, strings and a byte array among their values, so
        // that different stored types are shown to survive.
        const QHash<QString, QVariant> outside{
            {QStringLiteral("audio/routing"), QVariantMap{{QStringLiteral("a"), 1}}},
            {QStringLiteral("sync/key"), QStringLiteral("k")},
            {QStringLiteral("switcher/roland/protectedPasswords"), QByteArray("sealed")},
            {QStringLiteral("multiOutput/config"), QStringLiteral("c")}};
        {
            QSettings writer(path, QSettings::IniFormat);
            for (auto it = outside.begin(); it != outside.end(); ++it)
                writer.setValue(it.key(), it.value());
            writer.setValue(QStringLiteral("player/fadeToBackground"), true);
            writer.setValue(QStringLiteral("deckLink/device"), 1);
            writer.setValue(QStringLiteral("ui/language"), QStringLiteral("ja"));
        }
        {
            QSettings store(path, QSettings::IniFormat);
            QJsonObject snapshot = settingsSnapshot(store);
            // The fade key and a retired key are also put into the snapshot. They do not cause a
            // refusal, unlike audio/routing in applyRefusesWithoutWriting_data, but they are not
            // written either, and the stored copies are removed.
            snapshot.insert(QStringLiteral("player/fadeToBackground"), true);
            snapshot.insert(QStringLiteral("deckLink/device"), 2);
            QVERIFY(applySettingsSnapshot(store, snapshot));
        }
        QSettings reread(path, QSettings::IniFormat);
        for (auto it = outside.begin(); it != outside.end(); ++it)
            QCOMPARE(reread.value(it.key()), it.value());
        QVERIFY(!reread.contains(QStringLiteral("player/fadeToBackground")));
        QVERIFY(!reread.contains(QStringLiteral("deckLink/device")));
        QCOMPARE(reread.value(QStringLiteral("ui/language")).toString(), QStringLiteral("ja"));
        // Every transferable key is written, also those at their defaults (the null list stays absent).
        QCOMPARE(reread.allKeys().size(), outside.size() + 46);
    }

    // An empty object is a valid snapshot. A transferable key that it leaves out is removed from
    // the store, which returns it to its default, so a partial snapshot resets whatever it does
    // not mention.
    void emptyObjectResets()
    {
        const QString path = freshPath();
        QSettings store(path, QSettings::IniFormat);
        store.setValue(QStringLiteral("ui/language"), QStringLiteral("ja"));
        store.setValue(QStringLiteral("sync/key"), 1);
        QVERIFY(applySettingsSnapshot(store, QJsonObject()));
        // The exact list also shows that the reset writes no defaults, whereas applying a full
        // snapshot stores them.
        QCOMPARE(store.allKeys(), QStringList{QStringLiteral("sync/key")});
    }
};

// The Q_OBJECT class is declared in a source file, so the moc output has to be included here after
// it; without that the class's meta-object, which lists the test slots, would be undefined at link
// time.
PLOVIS_TEST_GUI_MAIN(TestSettingsTransfer)

#include "tst_settingstransfer.moc"
