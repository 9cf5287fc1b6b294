/*
 * Drives the reading, migrating and checking of the panel configuration through tables of stored
 * values and layouts. The helpers build a valid configuration and spoil one part of it, so a
 * failing row points at one rule. Migration turns retired ids into "None" and leaves the rest
 * alone; the check then answers with a problem text, empty when the configuration is valid.
 * Reading combines the two and gives the defaults as a whole when the migrated value fails the
 * check. The remaining tests cover the default layouts, the layout chosen for a family and the
 * integer range check.
 */
#include "streamdeck/streamdeckconfig.h"

#include "operations/catalog/controlleractioncatalog.h"
#include "streamdeck/streamdeckmodels.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Text that does not parse gives an empty object instead of a failure, so a typo in a row shows up
// as a wrong comparison.
QJsonObject json(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

QJsonArray repeated(const QString& id, int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(id);
    return array;
}

// Starts from the defaults, which pass the check themselves, and replaces the whole "layouts"
// member, so the one layout given decides the outcome.
QJsonObject configWithLayout(const QString& family, const QJsonObject& layout)
{
    QJsonObject config = defaultStreamDeckConfig();
    config.insert("layouts", QJsonObject{{family, layout}});
    return config;
}

// Builds a layout without a "dials" member; tests that need dials add them afterwards. The key
// count is not checked here, so rows can build pages of a wrong length on purpose.
QJsonObject pagesOf(const QString& id, int keys, int pages)
{
    QJsonArray array;
    for (int i = 0; i < pages; ++i)
        array.append(repeated(id, keys));
    return {{"pages", array}};
}

} // namespace

class TestStreamDeckConfig : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The name follows the counter, as in "0.ini", then "1.ini". readStored() raises the counter
    // once per row after taking its path, so no row sees another row's settings.
    QString iniPath() const { return m_dir.filePath(QString::number(m_files) + ".ini"); }
    mutable int m_files = 0;

private slots:
    // What a stored value reads as: the migrated value, or the defaults as a whole.
    void readStored_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: no key
        QTest::addColumn<QJsonObject>("expected");

        const QJsonObject defaults = defaultStreamDeckConfig();
        const auto map = [](const QJsonObject& object) { return QVariant(object.toVariantMap()); };
        QTest::newRow("absent key") << QVariant() << defaults;
        // Numbers and booleans held as text are converted on reading; the check alone does not do
        // this, as "enabled as text" in checkTexts_data() shows.
        QTest::newRow("text enabled and brightness")
            << map(json(R"({"enabled":"true","brightness":"85","layouts":{}})"))
            << json(R"({"enabled":true,"brightness":85,"layouts":{}})");
        // Text other than "true" reads as false and is not rejected: "True" turns control off
        // while brightness 40 is kept.
        QTest::newRow("enabled in other case")
            << map(json(R"({"enabled":"True","brightness":40,"layouts":{}})"))
            << json(R"({"enabled":false,"brightness":40,"layouts":{}})");
        // "85%" does not convert to a number, and one bad member costs the whole value, so enabled
        // and layouts fall back too.
        QTest::newRow("brightness with percent") << map(json(R"({"enabled":true,"brightness":"85%","layouts":{}})"))
                                                 << defaults;
        // Both ends of 0 to 100 are accepted; 101, -1 and the fraction 70.5 just outside the rule
        // are not.
        QTest::newRow("brightness 0") << map(json(R"({"enabled":true,"brightness":0,"layouts":{}})"))
                                      << json(R"({"enabled":true,"brightness":0,"layouts":{}})");
        QTest::newRow("brightness 100") << map(json(R"({"enabled":true,"brightness":100,"layouts":{}})"))
                                        << json(R"({"enabled":true,"brightness":100,"layouts":{}})");
        QTest::newRow("brightness 101") << map(json(R"({"enabled":true,"brightness":101,"layouts":{}})")) << defaults;
        QTest::newRow("brightness -1") << map(json(R"({"enabled":true,"brightness":-1,"layouts":{}})")) << defaults;
        QTest::newRow("brightness 70.5") << map(json(R"({"enabled":true,"brightness":70.5,"layouts":{}})"))
                                         << defaults;
        // A whole number far beyond the range of int, which has to be refused without first being
        // cast to one.
        QTest::newRow("brightness 1e300") << map(json(R"({"enabled":true,"brightness":1e300,"layouts":{}})"))
                                          << defaults;
        QTest::newRow("extra member") << map(json(R"({"enabled":true,"brightness":50,"layouts":{},"x":1})"))
                                      << defaults;
        // This value has three members like a valid one, so counting members is not enough: the
        // names must match as well.
        QTest::newRow("missing layouts") << map(json(R"({"enabled":true,"brightness":50,"x":{}})")) << defaults;
        QTest::newRow("not a map") << QVariant(QStringLiteral("enabled")) << defaults;
        // Migration runs before the check. The same layout fails in checkTexts_data() as "retired
        // id not migrated", because there it is checked as it stands.
        QTest::newRow("retired id migrated")
            << map(configWithLayout("mini", pagesOf("BgmFadeIn", 6, 1)))
            << configWithLayout("mini", pagesOf("None", 6, 1));
        QTest::newRow("bad layout replaces everything")
            << map(json(R"({"enabled":true,"brightness":50,"layouts":{"mini":{"pages":[]}}})")) << defaults;
    }

    void readStored()
    {
        QFETCH(QVariant, stored);
        QFETCH(QJsonObject, expected);
        const QString path = iniPath();
        ++m_files;
        {
            // The writer must be destroyed before the bytes are read below, since QSettings writes
            // its changes to disk by then. For an absent key nothing is set.
            QSettings writer(path, QSettings::IniFormat);
            if (stored.isValid())
                writer.setValue(kStreamDeckSettingsKey, stored);
        }
        // Kept to prove that reading leaves the file alone. A file that cannot be opened counts as
        // empty here and in the last comparison, which covers the row that stores nothing.
        const QByteArray before = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        plovis::test::LogCapture log;
        QJsonObject result;
        {
            // The scope ends the settings object before the file is compared, so a change it still
            // held would have reached the disk and be noticed.
            QSettings settings(path, QSettings::IniFormat);
            result = readStreamDeckConfig(settings);
        }
        QCOMPARE(result, expected);
        // Whatever was stored, the result must itself pass the check, so callers can use it
        // without checking again.
        QVERIFY(normalizeStreamDeckConfig(result).isEmpty());
        // A rejected value is logged once with the check's text; reading never writes.
        const bool rejected = stored.isValid() && expected == defaultStreamDeckConfig()
                              && !normalizeStreamDeckConfig(normalizeImportedStreamDeckConfig(
                                                                QJsonObject::fromVariantMap(stored.toMap())))
                                      .isEmpty();
        // An absent key gives the defaults silently, while a rejected value logs one line. The
        // "not a map" value becomes an empty map, fails the check and so counts as rejected.
        QCOMPARE(log.matching("STREAMDECK").size(), rejected ? 1 : 0);
        QFile file(path);
        QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), before);
    }

    void checkTexts_data()
    {
        QTest::addColumn<QJsonObject>("config");
        // The expected text is the family id whose layout is wrong, "configuration" for a fault
        // outside the layouts, or empty for a valid one.
        QTest::addColumn<QString>("problem");
        QTest::newRow("defaults") << defaultStreamDeckConfig() << "";
        // Family ids are compared with their case, so "Mini" is not taken as "mini".
        QTest::newRow("capitalised family") << configWithLayout("Mini", pagesOf("None", 6, 1)) << "Mini";
        // A page must have exactly as many entries as the family has keys: 31 fails and 32 passes
        // for xl.
        QTest::newRow("xl page of 31") << configWithLayout("xl", pagesOf("None", 31, 1)) << "xl";
        QTest::newRow("xl page of 32") << configWithLayout("xl", pagesOf("None", 32, 1)) << "";
        // Ten pages is the most a layout may have, and at least one is needed, as the "empty
        // pages" row shows.
        QTest::newRow("mk2 11 pages") << configWithLayout("mk2", pagesOf("None", 15, 11)) << "mk2";
        QTest::newRow("mk2 10 pages") << configWithLayout("mk2", pagesOf("TakeOnAir", 15, 10)) << "";
        QTest::newRow("empty pages") << configWithLayout("mk2", {{"pages", QJsonArray()}}) << "mk2";
        QTest::newRow("missing pages") << configWithLayout("neo", QJsonObject()) << "neo";
        QTest::newRow("unknown id") << configWithLayout("mini", pagesOf("NoSuchAction", 6, 1)) << "mini";
        // Ids that set a volume need a value a key press cannot give, so keys refuse them.
        QTest::newRow("volume id on a key") << configWithLayout("mini", pagesOf("SetMasterVolume", 6, 1)) << "mini";
        QTest::newRow("lower-case PageNext") << configWithLayout("mini", pagesOf("pageNext", 6, 1)) << "mini";
        QTest::newRow("PageNext") << configWithLayout("mini", pagesOf("PageNext", 6, 1)) << "";
        QTest::newRow("retired id not migrated") << configWithLayout("mini", pagesOf("BgmFadeIn", 6, 1)) << "mini";
        QJsonObject numberPage = pagesOf("None", 6, 1);
        // The page keeps its six entries, so the number 3 is the one thing wrong with it.
        numberPage["pages"] = QJsonArray{QJsonArray{"None", "None", 3, "None", "None", "None"}};
        QTest::newRow("number among ids") << configWithLayout("mini", numberPage) << "mini";
        QJsonObject plus = pagesOf("None", 8, 1);
        // Dials may be left out on a family that has them, but when present there must be four.
        QTest::newRow("plus without dials") << configWithLayout("plus", plus) << "";
        plus["dials"] = QJsonArray{"ItemVolume", "None", "None"};
        QTest::newRow("plus three dials") << configWithLayout("plus", plus) << "plus";
        // A dial takes ids such as "ItemVolume"; the id that sets the volume, "SetItemVolume", is
        // refused.
        plus["dials"] = QJsonArray{"SetItemVolume", "None", "None", "None"};
        QTest::newRow("plus volume id on a dial") << configWithLayout("plus", plus) << "plus";
        QJsonObject mk2 = pagesOf("None", 15, 1);
        mk2["dials"] = QJsonArray{"None", "None", "None", "None"};
        // The member is refused on a family without dials even though its four entries are "None".
        QTest::newRow("dials on mk2") << configWithLayout("mk2", mk2) << "mk2";
        QTest::newRow("enabled as text") << json(R"({"enabled":"true","brightness":70,"layouts":{}})")
                                         << "configuration";
    }

    void checkTexts()
    {
        QFETCH(QJsonObject, config);
        QFETCH(QString, problem);
        QCOMPARE(normalizeStreamDeckConfig(config), problem);
    }

    void migrationTouchesOnlyTexts()
    {
        QJsonObject plus = pagesOf("OperatorTimerStart", 8, 2);
        // "SetBgmVolume" is retired and becomes "None", "ItemVolume" stays, and the number 4 must
        // come through unchanged for the check to judge.
        plus["dials"] = QJsonArray{"SetBgmVolume", "ItemVolume", 4, "None"};
        QJsonObject config = configWithLayout("plus", plus);
        QJsonObject layouts = config["layouts"].toObject();
        // A layout that is not an object must also pass through migration as it is.
        layouts["neo"] = 5;
        config["layouts"] = layouts;
        const QJsonObject migrated = normalizeImportedStreamDeckConfig(config);
        const QJsonObject migratedPlus = migrated["layouts"].toObject()["plus"].toObject();
        QCOMPARE(migratedPlus["pages"].toArray().at(1).toArray(), repeated("None", 8));
        QCOMPARE(migratedPlus["dials"].toArray(), (QJsonArray{"None", "ItemVolume", 4, "None"}));
        QCOMPARE(migrated["layouts"].toObject()["neo"], QJsonValue(5));
        // Migrating twice gives the same result as once, so a configuration already migrated may
        // be run through it again.
        QCOMPARE(normalizeImportedStreamDeckConfig(migrated), migrated);
    }

    void keyActionIdsFollowTheCatalogue()
    {
        const QStringList ids = streamDeckKeyActionIds();
        QCOMPARE(ids.mid(0, 3), (QStringList{"None", "PagePrevious", "PageNext"}));
        QStringList expected = midiBindableActionIds();
        expected.removeIf([](const QString& id) { return isVolumeActionId(id); });
        // After the three fixed ids the order must be that of the MIDI-bindable ids with the
        // volume ids taken out, not merely the same set.
        QCOMPARE(ids.mid(3), expected);
        for (const QString& retired : retiredActionIds())
            QVERIFY(!ids.contains(retired));
    }

    void defaultLayoutsAreValid()
    {
        for (int family : allStreamDeckFamilies()) {
            const QJsonObject layout = defaultStreamDeckLayout(family);
            QVERIFY2(normalizeStreamDeckLayout(family, layout).isEmpty(), streamDeckFamily(family).id);
            // Family 4 is the one with dials, so its default is the one that carries the member.
            QCOMPARE(layout.contains("dials"), family == 4);
        }
        // A number no family has gives an empty object, unlike streamDeckFamily(), which falls
        // back to the first row.
        QCOMPARE(defaultStreamDeckLayout(7), QJsonObject());
        QCOMPARE(defaultStreamDeckLayout(0)["pages"].toArray().at(0).toArray().at(3).toString(),
                 QStringLiteral("SelectNextItem"));
        QCOMPARE(defaultStreamDeckLayout(3)["pages"].toArray().at(0).toArray().at(31).toString(),
                 QStringLiteral("None"));
        // Families 1 and 4 both have eight keys and share their default pages.
        QCOMPARE(defaultStreamDeckLayout(1)["pages"], defaultStreamDeckLayout(4)["pages"]);
    }

    void layoutFor_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<int>("family");
        QTest::addColumn<QJsonObject>("expected");
        QJsonObject plusDefault = defaultStreamDeckLayout(4);
        QTest::newRow("neo default") << defaultStreamDeckConfig() << 1 << defaultStreamDeckLayout(1);
        QTest::newRow("plus default") << defaultStreamDeckConfig() << 4 << plusDefault;
        QJsonObject stored = pagesOf("TakeOnAir", 8, 1);
        QJsonObject withDials = stored;
        withDials["dials"] = plusDefault["dials"];
        // A valid stored layout keeps its own pages; the missing dials alone are filled in from
        // the default.
        QTest::newRow("plus stored without dials") << configWithLayout("plus", stored) << 4 << withDials;
        // The layout is checked again at this point, so a bad one in the configuration passed in
        // gives the family's default.
        QTest::newRow("bad stored falls back") << configWithLayout("xl", pagesOf("None", 31, 1)) << 3
                                               << defaultStreamDeckLayout(3);
        QTest::newRow("layouts not an object") << json(R"({"layouts":3})") << 2 << defaultStreamDeckLayout(2);
    }

    void layoutFor()
    {
        QFETCH(QJsonObject, config);
        QFETCH(int, family);
        QFETCH(QJsonObject, expected);
        QCOMPARE(streamDeckLayoutFor(config, family), expected);
    }

    void integerRange_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("inRange");
        QTest::newRow("0") << QJsonValue(0) << true;
        QTest::newRow("100") << QJsonValue(100) << true;
        // JSON has one number type, so 100.0 counts as the integer 100, while 70.5 has a fraction
        // and does not.
        QTest::newRow("100.0") << QJsonValue(100.0) << true;
        QTest::newRow("70.5") << QJsonValue(70.5) << false;
        QTest::newRow("1e300") << QJsonValue(1e300) << false;
        QTest::newRow("-1e300") << QJsonValue(-1e300) << false;
        // No conversion takes place here: the text "5" and the boolean true are refused although
        // both could be turned into numbers in range.
        QTest::newRow("text") << QJsonValue("5") << false;
        QTest::newRow("bool") << QJsonValue(true) << false;
    }

    void integerRange()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, inRange);
        QCOMPARE(isIntegerInRange(value, 0, 100), inRange);
    }
};

PLOVIS_TEST_GUI_MAIN(TestStreamDeckConfig)
#include "tst_streamdeckconfig.moc"
