/*
 * Checks how the multi-output configuration is written to and read from the settings file, how
 * malformed or older stored values load, and how the deck file belonging to a project is parsed.
 * Before each test a fresh temporary folder is made and the application property naming the
 * settings file is pointed into it, so nothing carries over. The helpers read and write the raw
 * JSON directly, which lets a test check loading and saving separately instead of only as a pair.
 * Tests with several cases take their rows from the matching _data slot.
 */
#include "multioutput/multioutputconfig.h"

#include "app/settingsstore.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using plovis::KeystoneCorners;

namespace {

// The helpers bypass the load and save functions, so this must equal the key those use; otherwise
// loadFrom() would only ever see defaults.
const QString kKey = QStringLiteral("multiOutput/config");
// Four x,y pairs: (0.1, 0.1), (0.9, 0.1), (0.9, 0.9) and (0.1, 0.9). The four decimals matter,
// because keystones() compares saved text with this string exactly.
const QString kShrunkText = QStringLiteral("0.1000,0.1000,0.9000,0.1000,0.9000,0.9000,0.1000,0.9000");

// Goes through the parser, so values compared with loaded corners come from the same text
// conversion.
KeystoneCorners shrunk()
{
    return parseKeystoneCorners(kShrunkText);
}

// Takes a QVariant so that a test can store a byte array, a string or a plain number under the
// key. The sync() writes the value out before anything opens the settings again.
void storeRaw(const QVariant& value)
{
    const auto settings = openSettingsFile();
    settings->setValue(kKey, value);
    settings->sync();
}

// toJson() returns a QByteArray, so the value is stored with the same type that saving produces.
MultiOutputConfig loadFrom(const QJsonObject& object)
{
    storeRaw(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return loadMultiOutputConfig();
}

// A missing or unparsable value gives an empty object here, so looking up a member then yields an
// undefined value and not an error.
QJsonObject storedObject()
{
    return QJsonDocument::fromJson(openSettingsFile()->value(kKey).toByteArray()).object();
}

// List order is kept: the first object becomes element 0 and is read into config.aux[0].
QJsonArray auxArray(std::initializer_list<QJsonObject> outputs)
{
    QJsonArray array;
    for (const QJsonObject& output : outputs)
        array.append(output);
    return array;
}

} // namespace

class TestMultiOutputConfig : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;

private slots:
    // Qt Test calls this before every test function and every data row. The new folder exists
    // before the assignment destroys the old one, which deletes the earlier settings file with it.
    // The property must be set before the settings are first opened in a test.
    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        qApp->setProperty("plovis.settingsFile", folder_->filePath(QStringLiteral("user.ini")));
    }

    void unreadableValueLoadsDefaults_data()
    {
        QTest::addColumn<QVariant>("stored");
        // An invalid QVariant marks the case where nothing is stored at all.
        QTest::newRow("absent") << QVariant();
        QTest::newRow("not json") << QVariant(QByteArray("{enabled: true"));
        // Valid JSON whose root is an array: the enabled flag inside it must not be picked up.
        QTest::newRow("array") << QVariant(QByteArray("[{\"enabled\":true}]"));
        QTest::newRow("empty object") << QVariant(QByteArray("{}"));
        QTest::newRow("number") << QVariant(42);
    }

    void unreadableValueLoadsDefaults()
    {
        QFETCH(QVariant, stored);
        if (stored.isValid())
            storeRaw(stored);
        const MultiOutputConfig config = loadMultiOutputConfig();
        QCOMPARE(config, MultiOutputConfig{});
        // The comparison above would still pass if a default in the struct changed, so the
        // expected defaults are also spelled out one by one.
        QVERIFY(!config.enabled);
        QVERIFY(!config.multiDeckMode);
        for (const AuxOutputConfig& aux : config.aux) {
            QVERIFY(!aux.enabled);
            QVERIFY(aux.sync);
            QCOMPARE(aux.scaling, AuxOutputConfig::Scaling::Stretch);
            QVERIFY(isIdentityKeystone(aux.keystone));
        }
    }

    void saveThenLoadGivesTheSameConfiguration()
    {
        MultiOutputConfig config;
        config.enabled = true;
        config.multiDeckMode = true;
        config.mainKeystone = shrunk();
        // The values are positional, so reordering the struct's members changes what each one
        // sets. A target other than 0 would not come back equal, as oldTargets() shows.
        config.aux[0] = {true, 0, QStringLiteral("HDMI-1"), QStringLiteral("Side"), QStringLiteral("dev:1"),
                         true, shrunk(), false, AuxOutputConfig::Scaling::Fit, {}};
        // Only one member differs from the defaults, so the second output also covers a mostly
        // default element.
        config.aux[1].screen = QStringLiteral("DP-2");
        config.screenKeystones.insert(QStringLiteral("HDMI-1"), shrunk());
        config.programOutputKeystones[1] = shrunk();
        saveMultiOutputConfig(config);

        const QVariant raw = openSettingsFile()->value(kKey);
        // The stored type and the lack of line breaks are checked apart from the round trip, which
        // would also succeed with a string, as valueStoredAsStringReadsTheSame() shows.
        QCOMPARE(raw.typeId(), QMetaType::QByteArray);
        QVERIFY(!raw.toByteArray().contains('\n'));
        QCOMPARE(loadMultiOutputConfig(), config);
    }

    void writesEveryMember()
    {
        saveMultiOutputConfig(MultiOutputConfig{});
        const QJsonObject root = storedObject();
        // Comparing with QJsonValue(false) tells a written false from a missing member; toBool()
        // would return false for both.
        QCOMPARE(root.value(QLatin1String("enabled")), QJsonValue(false));
        QCOMPARE(root.value(QLatin1String("multiDeckMode")), QJsonValue(false));
        QCOMPARE(root.value(QLatin1String("mainKeystone")).toString(), formatKeystoneCorners({}));
        QCOMPARE(root.value(QLatin1String("screenKeystones")), QJsonValue(QJsonObject()));
        // An identity NDI keystone leaves the object empty.
        QCOMPARE(root.value(QLatin1String("programOutputKeystones")), QJsonValue(QJsonObject()));
        const QJsonArray aux = root.value(QLatin1String("aux")).toArray();
        QCOMPARE(aux.size(), 2);
        // QJsonObject::keys() returns sorted keys, so this list must stay in alphabetical order
        // and a newly stored member has to be added at its sorted place.
        const QStringList members{"audioDeviceId", "audioEnabled", "enabled", "keystone", "ndiName",
                                  "scaling", "screen", "sync", "target"};
        QCOMPARE(aux.at(0).toObject().keys(), members);
        QCOMPARE(aux.at(1).toObject().value(QLatin1String("scaling")).toString(), QStringLiteral("stretch"));
        QCOMPARE(aux.at(1).toObject().value(QLatin1String("sync")), QJsonValue(true));
    }

    void valueStoredAsStringReadsTheSame()
    {
        // Converting a string to bytes uses UTF-8, which the non-ASCII screen name exercises.
        storeRaw(QStringLiteral("{\"enabled\":true,\"aux\":[{\"screen\":\"モニター\"}]}"));
        const MultiOutputConfig config = loadMultiOutputConfig();
        QVERIFY(config.enabled);
        QCOMPARE(config.aux[0].screen, QStringLiteral("モニター"));
    }

    void auxElements()
    {
        const QJsonObject on{{"enabled", true}, {"screen", "A"}};
        MultiOutputConfig one = loadFrom({{"aux", auxArray({on})}});
        QCOMPARE(one.aux[0].screen, QStringLiteral("A"));
        // An array shorter than two elements leaves the remaining output at its defaults.
        QCOMPARE(one.aux[1], AuxOutputConfig{});

        const QJsonObject second{{"screen", "B"}, {"sync", false}};
        const QJsonObject third{{"screen", "C"}};
        // The third element has no slot to go to: loading takes the first two, and saving
        // afterwards writes just two.
        MultiOutputConfig three = loadFrom({{"aux", auxArray({on, second, third})}});
        QCOMPARE(three.aux[1].screen, QStringLiteral("B"));
        QVERIFY(!three.aux[1].sync);
        saveMultiOutputConfig(three);
        QCOMPARE(storedObject().value(QLatin1String("aux")).toArray().size(), 2);

        // An element that is not an object keeps the defaults.
        MultiOutputConfig notObject = loadFrom({{"enabled", true}, {"aux", QJsonArray{1, second}}});
        QCOMPARE(notObject.aux[0], AuxOutputConfig{});
        // The bad element still occupies index 0, so the valid one is not shifted forward.
        QCOMPARE(notObject.aux[1].screen, QStringLiteral("B"));
    }

    // Stored targets are turned into other members on load. Target 1 switches the output off,
    // target 2 keeps it on but replaces the screen with "*none*", and an unknown value such as 7
    // behaves like 0.
    void oldTargets_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("screen");
        QTest::newRow("window") << 0 << true << QStringLiteral("HDMI-1");
        QTest::newRow("off") << 1 << false << QStringLiteral("HDMI-1");
        QTest::newRow("ndi only") << 2 << true << QStringLiteral("*none*");
        QTest::newRow("unknown") << 7 << true << QStringLiteral("HDMI-1");
    }

    void oldTargets()
    {
        QFETCH(int, target);
        QFETCH(bool, enabled);
        QFETCH(QString, screen);
        const QJsonObject stored{{"enabled", true}, {"target", target}, {"screen", "HDMI-1"}};
        const MultiOutputConfig config = loadFrom({{"enabled", true}, {"aux", auxArray({stored})}});
        QCOMPARE(config.aux[0].enabled, enabled);
        QCOMPARE(config.aux[0].screen, screen);
        // The target ends up as 0 in memory and in the saved JSON, so a second load does not
        // convert the output again.
        QCOMPARE(config.aux[0].target, 0);
        saveMultiOutputConfig(config);
        const QJsonObject written = storedObject().value(QLatin1String("aux")).toArray().at(0).toObject();
        QCOMPARE(written.value(QLatin1String("target")), QJsonValue(0));
    }

    // Without a stored "enabled", the switch is derived: on if an output or multi-deck mode is on,
    // otherwise off. A stored value wins over that, and when it is off multi-deck mode loads as
    // off too.
    void masterSwitch_data()
    {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("multiDeckMode");
        // Only the second output is on, so a derivation that looked at the first alone would fail.
        const QJsonArray onlyOut3 = auxArray({QJsonObject{{"enabled", false}}, QJsonObject{{"enabled", true}}});
        QTest::newRow("absent, OUT3 on") << QJsonObject{{"aux", onlyOut3}} << true << false;
        QTest::newRow("absent, multi-deck") << QJsonObject{{"multiDeckMode", true}} << true << true;
        QTest::newRow("absent, all off") << QJsonObject{{"mainKeystone", kShrunkText}} << false << false;
        QTest::newRow("off with multi-deck") << QJsonObject{{"enabled", false}, {"multiDeckMode", true}} << false << false;
        QTest::newRow("off, OUT3 on") << QJsonObject{{"enabled", false}, {"aux", onlyOut3}} << false << false;
        QTest::newRow("on") << QJsonObject{{"enabled", true}} << true << false;
        // A member of the wrong type counts as off, not as absent; if it were treated as absent,
        // multi-deck mode would turn the switch on.
        QTest::newRow("not a boolean") << QJsonObject{{"enabled", "yes"}, {"multiDeckMode", true}} << false << false;
    }

    void masterSwitch()
    {
        QFETCH(QJsonObject, stored);
        QFETCH(bool, enabled);
        QFETCH(bool, multiDeckMode);
        const MultiOutputConfig config = loadFrom(stored);
        QCOMPARE(config.enabled, enabled);
        QCOMPARE(config.multiDeckMode, multiDeckMode);
    }

    // Only the exact lower-case text "fit" selects Fit; other text, other types and a missing
    // member give Stretch.
    void scaling_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("fit");
        QTest::newRow("fit") << QJsonValue("fit") << true;
        QTest::newRow("Fit") << QJsonValue("Fit") << false;
        QTest::newRow("stretch") << QJsonValue("stretch") << false;
        QTest::newRow("number") << QJsonValue(1) << false;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
    }

    void scaling()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(bool, fit);
        QJsonObject aux{{"enabled", true}};
        // An undefined value stands for a missing member, so the key is left out of the object.
        if (!stored.isUndefined())
            aux.insert(QLatin1String("scaling"), stored);
        const MultiOutputConfig config = loadFrom({{"aux", auxArray({aux})}});
        QCOMPARE(config.aux[0].scaling, fit ? AuxOutputConfig::Scaling::Fit : AuxOutputConfig::Scaling::Stretch);
    }

    void keystones()
    {
        // Only HDMI-1 survives loading. DP-1 holds the identity, DP-2 has two numbers where eight
        // are needed, DP-3 is not a string, and the last entry has an empty screen name.
        const QJsonObject screens{{"HDMI-1", kShrunkText},
                                  {"DP-1", formatKeystoneCorners({})},
                                  {"DP-2", "0.1,0.1"},
                                  {"DP-3", 5},
                                  {"", kShrunkText}};
        const QJsonObject aux{{"keystone", "not,a,keystone"}};
        const MultiOutputConfig config =
            loadFrom({{"enabled", true},
                      {"mainKeystone", kShrunkText},
                      {"aux", auxArray({aux, QJsonObject{{"keystone", kShrunkText}}})},
                      {"screenKeystones", screens},
                      {"programOutputKeystones", QJsonObject{{"ndi", kShrunkText}}}});
        QCOMPARE(config.screenKeystones.keys(), QStringList{QStringLiteral("HDMI-1")});
        QCOMPARE(config.screenKeystones.value(QStringLiteral("HDMI-1")), shrunk());
        QCOMPARE(config.mainKeystone, shrunk());
        // Text that cannot be parsed falls back to the identity without affecting the next output.
        QVERIFY(isIdentityKeystone(config.aux[0].keystone));
        QCOMPARE(config.aux[1].keystone, shrunk());
        // The "ndi" key maps to index 1; index 0 has no entry in the JSON and stays at the
        // identity.
        QVERIFY(isIdentityKeystone(config.programOutputKeystones[0]));
        QCOMPARE(config.programOutputKeystones[1], shrunk());

        // Identity entries put in by hand are not written.
        MultiOutputConfig edited = config;
        edited.screenKeystones.insert(QStringLiteral("DP-1"), KeystoneCorners{});
        saveMultiOutputConfig(edited);
        const QJsonObject written = storedObject().value(QLatin1String("screenKeystones")).toObject();
        // The extra parentheses keep the macro from splitting its argument at the comma inside the
        // braces.
        QCOMPARE(written, (QJsonObject{{"HDMI-1", kShrunkText}}));
        QCOMPARE(storedObject().value(QLatin1String("programOutputKeystones")).toObject(),
                 (QJsonObject{{"ndi", kShrunkText}}));
    }

    // This member lives only in memory: it is set before saving, yet loads back as the identity.
    void ndiKeystoneIsNotStored()
    {
        MultiOutputConfig config;
        config.enabled = true;
        config.aux[0].ndiKeystone = shrunk();
        saveMultiOutputConfig(config);
        QVERIFY(isIdentityKeystone(loadMultiOutputConfig().aux[0].ndiKeystone));
    }

    void unusableSettingsFile()
    {
        // A directory where the settings file should be: nothing is read or written over.
        const QString path = folder_->filePath(QStringLiteral("user.ini"));
        // Works because init() made an empty folder; mkpath() would fail if a file already had
        // this name.
        QVERIFY(QDir().mkpath(path));
        MultiOutputConfig config;
        // Differs from the default, so the comparison after loading proves that the save stored
        // nothing readable.
        config.enabled = true;
        saveMultiOutputConfig(config);
        QCOMPARE(loadMultiOutputConfig(), MultiOutputConfig{});
        QVERIFY(QFileInfo(path).isDir());
    }

    void legacyPath_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("expected");
        // An empty project path stays empty and does not become a bare ".multiout.json".
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("one suffix") << QStringLiteral("/shows/evening.orvane") << QStringLiteral("/shows/evening.multiout.json");
        // Only the last suffix is replaced, so "evening.v2" keeps its inner dot.
        QTest::newRow("two suffixes") << QStringLiteral("/shows/evening.v2.orvane")
                                      << QStringLiteral("/shows/evening.v2.multiout.json");
        QTest::newRow("no suffix") << QStringLiteral("/shows/evening") << QStringLiteral("/shows/evening.multiout.json");
    }

    void legacyPath()
    {
        QFETCH(QString, project);
        QFETCH(QString, expected);
        QCOMPARE(legacyMultiOutputFilePath(project), expected);
    }

    void legacyDecks()
    {
        const QString project = folder_->filePath(QStringLiteral("show.orvane"));
        // Keys must be plain decimal numbers from 1 to 18446744073709551615, the largest unsigned
        // 64-bit value; one more overflows and the entry is dropped. Zero, signs and letters are
        // dropped as well, as are an empty path (key 5) and a path that is not a string (key 6).
        // Only 12 and the maximum remain.
        const QJsonObject out2{{"12", "/media/a.mp4"},
                               {"18446744073709551615", "/media/max.mp4"},
                               {"18446744073709551616", "/media/overflow.mp4"},
                               {"0", "/media/zero.mp4"},
                               {"-3", "/media/negative.mp4"},
                               {"+4", "/media/plus.mp4"},
                               {"abc", "/media/letters.mp4"},
                               {"5", ""},
                               {"6", 7}};
        const QJsonObject out3{{"99", "/media/b.mov"}};
        // A surplus third element, whose deck 1 must show up in neither result.
        const QJsonObject third{{"1", "/media/c.mov"}};
        const QJsonObject file{{"format", "orvane-multi-output"}, {"version", 1}, {"decks", QJsonArray{out2, out3, third}}};
        // The project file itself is never created; the reader needs only its path to find the
        // deck file.
        QFile legacy(legacyMultiOutputFilePath(project));
        QVERIFY(legacy.open(QIODevice::WriteOnly));
        legacy.write(QJsonDocument(file).toJson());
        // Closing flushes the buffered JSON, so the reader sees the whole file.
        legacy.close();

        const auto decks = readLegacyMultiOutputDecks(project);
        QMap<quint64, QString> expected2{{12, QStringLiteral("/media/a.mp4")},
                                         {18446744073709551615ull, QStringLiteral("/media/max.mp4")}};
        QCOMPARE(decks[0], expected2);
        QCOMPARE(decks[1], (QMap<quint64, QString>{{99, QStringLiteral("/media/b.mov")}}));
    }

    void legacyDecksUnreadable_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Empty content means that no file is written, so this row covers a deck file that does
        // not exist.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not json") << QByteArray("{\"decks\": [");
        QTest::newRow("decks not an array") << QByteArray("{\"decks\": {\"1\": \"/a.mp4\"}}");
    }

    void legacyDecksUnreadable()
    {
        QFETCH(QByteArray, content);
        const QString project = folder_->filePath(QStringLiteral("show.orvane"));
        if (!content.isEmpty()) {
            QFile legacy(legacyMultiOutputFilePath(project));
            QVERIFY(legacy.open(QIODevice::WriteOnly));
            legacy.write(content);
        }
        const auto decks = readLegacyMultiOutputDecks(project);
        QVERIFY(decks[0].isEmpty());
        QVERIFY(decks[1].isEmpty());
        // An empty project path must give empty decks too, whatever the row wrote.
        QVERIFY(readLegacyMultiOutputDecks(QString())[0].isEmpty());
    }
};

// init() uses qApp, so the application object has to exist before the tests run.
PLOVIS_TEST_GUILESS_MAIN(TestMultiOutputConfig)

#include "tst_multioutputconfig.moc"
