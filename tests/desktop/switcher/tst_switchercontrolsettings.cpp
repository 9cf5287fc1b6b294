// The stored switcher settings: defaults, clamps, skipped entries, the connection of the
// configured model, and the sealed passwords (an old plain password is moved out of the file).

#include "switcher/switchercontrolsettings.h"
#include "platform/secrets/usersecrets.h"
#include "support/testmain.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

using plovis::SwitcherControlSettings;

// Lets the enum travel through QTest data columns. It has to stand at global scope and ahead of
// the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(SwitcherModel)

class TestSwitcherControlSettings : public QObject {
    Q_OBJECT

private:
    // Holds both the settings file and the key folder, so the tests do not touch the user's own.
    // It lives as long as the test object and is shared by the cases.
    QTemporaryDir folder;
    QString iniPath() const { return folder.filePath("user.ini"); }
    // The raw bytes on disk. A missing file reads as empty, so a check that some text is absent
    // needs another check that the file was written.
    QByteArray fileText() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The text in the raw file, or in any stored value once decoded (maps are serialised).
    bool fileHolds(const QString& text) const
    {
        // The raw search finds plain values. It can miss text inside a map, which QSettings writes
        // in an escaped binary form, so the decoded values are searched next.
        if (fileText().contains(text.toUtf8()))
            return true;
        // A std::function, because the lambda calls itself by name. It descends through nested
        // maps, for example profiles, then "v160hd", then "password", and looks at the keys as
        // well as the values.
        std::function<bool(const QVariant&)> holds = [&](const QVariant& v) {
            if (v.typeId() == QMetaType::QVariantMap) {
                const QVariantMap map = v.toMap();
                for (auto it = map.begin(); it != map.end(); ++it) {
                    if (it.key().contains(text) || holds(it.value()))
                        return true;
                }
                return false;
            }
            return v.toString().contains(text);
        };
        QSettings store(iniPath(), QSettings::IniFormat);
        for (const QString& key : store.allKeys()) {
            if (holds(store.value(key)))
                return true;
        }
        return false;
    }

private slots:
    void init()
    {
        // Runs before every test function and data row, so each starts without a settings file.
        // The key folder is not cleared.
        QFile::remove(iniPath());
        plovis::platform::setUserSecretKeyFolder(folder.filePath("keys"));
    }
    // The key folder is set for the whole process, so it is reset before the temporary folder
    // disappears.
    void cleanupTestCase() { plovis::platform::setUserSecretKeyFolder({}); }

    void emptyFileGivesDefaults()
    {
        QSettings store(iniPath(), QSettings::IniFormat);
        const SwitcherControlSettings s = plovis::readSwitcherControlSettings(store);
        QCOMPARE(s, SwitcherControlSettings());
        // The comparison above would still hold if a default changed on both sides, so the values
        // that matter are pinned one by one.
        QVERIFY(!s.enabled);
        QCOMPARE(s.model, SwitcherModel::V8Hd);
        QCOMPARE(s.vr50Port, 8023);
        // The default model has no stored profile here, and its connection must equal a
        // default-built one.
        QCOMPARE(plovis::switcherConnectionForModel(s), SwitcherConnectionSettings());
    }

    void clampsOnReading_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        // The rows pin both ends of each range: ports 1 to 65535, V-8HD sources 1 to 8, VR-50HD
        // sources up to 4. Out-of-range values move to the nearest end, so 70000 becomes 65535 and
        // 12 becomes 8.
        QTest::newRow("vr50 port 70000") << "switcher/rolandVr50Hd/port" << QVariant(70000) << 65535;
        QTest::newRow("vr50 port 0") << "switcher/rolandVr50Hd/port" << QVariant(0) << 1;
        QTest::newRow("v8 source 0") << "switcher/rolandV8Hd/sourceNumber" << QVariant(0) << 1;
        QTest::newRow("v8 source 12") << "switcher/rolandV8Hd/sourceNumber" << QVariant(12) << 8;
        QTest::newRow("vr50 source 9") << "switcher/rolandVr50Hd/sourceNumber" << QVariant(9) << 4;
        // Text that is not a number must also end up as a valid source, here 1.
        QTest::newRow("vr50 source text") << "switcher/rolandVr50Hd/sourceNumber" << QVariant("x") << 1;
    }
    void clampsOnReading()
    {
        QFETCH(QString, key);
        {
            // The inner scope destroys this store, which writes the value out before the second
            // store reads the file.
            QSettings store(iniPath(), QSettings::IniFormat);
            QFETCH(QVariant, stored);
            store.setValue(key, stored);
        }
        QSettings store(iniPath(), QSettings::IniFormat);
        const SwitcherControlSettings s = plovis::readSwitcherControlSettings(store);
        // Picks the field that belongs to the key. The port is tested first because both port rows
        // belong to the VR-50HD; the other keys differ by model.
        const int value = key.endsWith("port") ? s.vr50Port
            : key.startsWith("switcher/rolandV8Hd") ? s.v8SourceNumber : s.vr50SourceNumber;
        QTEST(value, "expected");
    }

    void profilesSkippedNormalisedAndAtemRemoved()
    {
        {
            QSettings store(iniPath(), QSettings::IniFormat);
            QVariantMap profiles;
            profiles.insert("atem", QVariantMap{{"host", "10.0.0.1"}});
            // Not a map, so this entry is skipped without harming its neighbours. "atem" above is
            // a proper map but is not kept as a profile either.
            profiles.insert("v160hd", 5);
            // Normalising works per field: this model does not keep takeOnAirWhenProgramSelected,
            // so true is read back as false, while source 3 survives.
            profiles.insert("v600uhd", QVariantMap{{"takeOnAirWhenProgramSelected", true}, {"sourceNumber", 3}});
            store.setValue("switcher/roland/profiles", profiles);
            store.setValue("switcher/roland/model", "v600uhd");
            store.setValue("switcher/atem/host", "1.2.3.4");
            store.setValue("switcher/atem/port", 9910);
        }
        SwitcherControlSettings s;
        {
            QSettings store(iniPath(), QSettings::IniFormat);
            s = plovis::readSwitcherControlSettings(store);
        }
        QCOMPARE(s.profiles.keys(), QStringList{"v600uhd"});
        QCOMPARE(s.model, SwitcherModel::V600Uhd);
        const SwitcherConnectionSettings c = plovis::switcherConnectionForModel(s);
        QVERIFY(!c.takeOnAirWhenProgramSelected);
        QCOMPARE(c.sourceNumber, 3);
        {
            QSettings store(iniPath(), QSettings::IniFormat);
            // Saving also clears the old switcher/atem keys, although the settings object carries
            // nothing from them.
            QVERIFY(plovis::writeSwitcherControlSettings(store, s));
        }
        QSettings store(iniPath(), QSettings::IniFormat);
        // Makes sure that the group exists first; otherwise the missing "atem" below would also
        // pass on an empty file.
        QVERIFY(store.childGroups().contains("switcher"));
        // childGroups() lists just the direct children, so the group has to be entered to see
        // "atem".
        store.beginGroup("switcher");
        QVERIFY(!store.childGroups().contains("atem"));
        store.endGroup();
        QCOMPARE(store.value("switcher/roland/profiles").toMap().keys(), QStringList{"v600uhd"});
    }

    void setConnectionPerModel_data()
    {
        QTest::addColumn<SwitcherModel>("model");
        QTest::addColumn<QString>("password");
        QTest::newRow("VR-50HD MK II keeps no password") << SwitcherModel::Vr50HdMk2 << "";
        QTest::newRow("V-8HD keeps no password") << SwitcherModel::V8Hd << "";
        QTest::newRow("V-160HD keeps it") << SwitcherModel::V160Hd << "pw12";
    }
    void setConnectionPerModel()
    {
        QFETCH(SwitcherModel, model);
        SwitcherControlSettings s;
        // The model must be set before setConnection(), which files the connection under the
        // current model.
        s.model = model;
        SwitcherConnectionSettings c;
        c.host = "10.0.0.7";
        c.password = "pw12";
        c.sourceNumber = 3;
        c.takeProgramWhenOnAir = true;
        s.setConnection(c);
        // Read back before any saving, which shows that an unsupported password is already dropped
        // in memory. Source and ON AIR follow are kept for all three models.
        const SwitcherConnectionSettings back = plovis::switcherConnectionForModel(s);
        QTEST(back.password, "password");
        QCOMPARE(back.sourceNumber, 3);
        QVERIFY(back.takeProgramWhenOnAir);
        {
            QSettings store(iniPath(), QSettings::IniFormat);
            QVERIFY(plovis::writeSwitcherControlSettings(store, s));
        }
        // For the V-160HD this shows that the password is sealed, not lost: the fresh read below
        // must still return it.
        QVERIFY(!fileHolds("pw12"));
        QSettings store(iniPath(), QSettings::IniFormat);
        QCOMPARE(plovis::switcherConnectionForModel(plovis::readSwitcherControlSettings(store)).password, back.password);
    }

    // An old file with a plain password: it is used, and after the next save it is nowhere in
    // the clear while a fresh read still yields it; a rewrite of the profiles map without
    // passwords keeps it too.
    void plainPasswordMigrates()
    {
        {
            QSettings store(iniPath(), QSettings::IniFormat);
            store.setValue("switcher/rolandV8Hd/enabled", true);
            store.setValue("switcher/roland/model", "v160hd");
            store.setValue("switcher/roland/profiles",
                           QVariantMap{{"v160hd", QVariantMap{{"host", "10.0.0.3"}, {"password", "Zq9!"}}}});
        }
        // Proves that fileHolds() can find the password inside the serialised map. Without this,
        // the negative check after saving would mean little.
        QVERIFY(fileHolds("Zq9!"));
        SwitcherControlSettings s;
        {
            QSettings store(iniPath(), QSettings::IniFormat);
            s = plovis::readSwitcherControlSettings(store);
        }
        QCOMPARE(plovis::switcherConnectionForModel(s).password, QStringLiteral("Zq9!"));
        {
            QSettings store(iniPath(), QSettings::IniFormat);
            QVERIFY(plovis::writeSwitcherControlSettings(store, s));
        }
        QVERIFY(!fileHolds("Zq9!"));
        QVERIFY(fileText().contains("protectedPasswords"));
        {
            QSettings store(iniPath(), QSettings::IniFormat);
            // Reading the sealed file must give the same settings as the plain one did, password
            // included.
            QCOMPARE(plovis::readSwitcherControlSettings(store), s);
            // The password has moved to its own entry and is not merely encrypted in place. That
            // is why the profiles map can be replaced below without losing it.
            QVERIFY(!store.value("switcher/roland/profiles").toMap().value("v160hd").toMap().contains("password"));
            // Another writer puts a password-free copy of the profiles back.
            store.setValue("switcher/roland/profiles",
                           QVariantMap{{"v160hd", QVariantMap{{"host", "10.0.0.3"}, {"port", 9000}}}});
        }
        QSettings store(iniPath(), QSettings::IniFormat);
        // The result is joined from two places: port 9000 from the rewritten profile and the
        // password from the sealed entry.
        const SwitcherConnectionSettings c = plovis::switcherConnectionForModel(plovis::readSwitcherControlSettings(store));
        QCOMPARE(c.password, QStringLiteral("Zq9!"));
        QCOMPARE(c.port, 9000);
    }

    // Without the key file a sealed password cannot be read; the profile still loads.
    void lostKeyGivesEmptyPassword()
    {
        SwitcherControlSettings s;
        s.model = SwitcherModel::Vr6Hd;
        SwitcherConnectionSettings c;
        c.password = "abcd";
        s.setConnection(c);
        {
            QSettings store(iniPath(), QSettings::IniFormat);
            QVERIFY(plovis::writeSwitcherControlSettings(store, s));
        }
        // remove() succeeds just when the file exists, so this also confirms that a key file was
        // in the configured folder.
        QVERIFY(QFile::remove(folder.filePath("keys/") + plovis::platform::kUserSecretKeyFileName));
        QSettings store(iniPath(), QSettings::IniFormat);
        const SwitcherControlSettings back = plovis::readSwitcherControlSettings(store);
        // An unreadable password costs no more than itself: the profile is still there, with an
        // empty password in place of a failed load.
        QVERIFY(back.profiles.contains("vr6hd"));
        QCOMPARE(back.profiles.value("vr6hd").password, QString());
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code is included
// below, after the full definition.
PLOVIS_TEST_GUILESS_MAIN(TestSwitcherControlSettings)
#include "tst_switchercontrolsettings.moc"
