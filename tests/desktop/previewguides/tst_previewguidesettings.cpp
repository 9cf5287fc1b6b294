// The "previewGuides/" settings: defaults, strict reading (damaged values fall back, unknown mask
// bits are dropped) and the one write in key order.

#include "previewguides/previewguidesettings.h"

#include "support/testmain.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Checks how the four guide settings are read from and written to an INI file in a temporary
// folder. init deletes that file before each case, so a test starts from an empty store, puts in
// what it needs, and opens a second QSettings on the same path to look at the result. Registering
// the struct as a metatype lets the reading table carry whole expected values, which are then
// compared in one go.
Q_DECLARE_METATYPE(PreviewGuideSettings)

class TestPreviewGuideSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

    QString iniPath() const { return folder.filePath(QStringLiteral("user.ini")); }

private slots:
    void init() { QFile::remove(iniPath()); }

    void defaults()
    {
        QSettings store(iniPath(), QSettings::IniFormat);
        const PreviewGuideSettings settings = readPreviewGuideSettings(store);
        // This comparison alone would still pass if the struct's defaults changed, so the lines
        // below pin the actual values.
        QCOMPARE(settings, PreviewGuideSettings{});
        QCOMPARE(settings.guides, 81);
        QVERIFY(settings.adaptive);
        QVERIFY(!settings.edit && !settings.onAir);
        QCOMPARE(settings.onAirCounters, 0);
    }

    void reading_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<PreviewGuideSettings>("expected");
        PreviewGuideSettings edit;
        edit.edit = true;
        QTest::newRow("edit on") << "previewGuides/edit" << QVariant(true) << edit;
        QTest::newRow("edit as text") << "previewGuides/edit" << QVariant(QStringLiteral("true")) << edit;
        // Only the stored key is damaged; the expected value is the default, edit off.
        QTest::newRow("edit damaged") << "previewGuides/edit" << QVariant(QStringLiteral("yes")) << PreviewGuideSettings{};
        PreviewGuideSettings fixed;
        fixed.adaptive = false;
        QTest::newRow("adaptive off") << "previewGuides/adaptive" << QVariant(QStringLiteral("false")) << fixed;
        // "2" is not taken as a number that counts as true or false: the result is the default,
        // adaptive on.
        QTest::newRow("adaptive damaged") << "previewGuides/adaptive" << QVariant(QStringLiteral("2"))
                                          << PreviewGuideSettings{};
        PreviewGuideSettings thirds;
        thirds.guides = 32;
        QTest::newRow("guides") << "previewGuides/guides" << QVariant(32) << thirds;
        // 32 | 128 | 4096 is 4256; the two high bits go and 32 stays, so one unknown bit does not
        // throw away the whole mask.
        QTest::newRow("guides unknown bits dropped") << "previewGuides/guides" << QVariant(32 | 128 | 4096) << thirds;
        QTest::newRow("guides not a number") << "previewGuides/guides" << QVariant(QStringLiteral("many"))
                                             << PreviewGuideSettings{};
        PreviewGuideSettings none;
        none.guides = 0;
        // Zero is a valid mask, distinct from a missing or unreadable one, which gives 81.
        QTest::newRow("guides zero stays zero") << "previewGuides/guides" << QVariant(0) << none;
        PreviewGuideSettings counters;
        counters.onAirCounters = 9;
        QTest::newRow("counters") << "previewGuides/onAirCounters" << QVariant(9) << counters;
        QTest::newRow("counters unknown bits dropped") << "previewGuides/onAirCounters" << QVariant(9 | 16 | 64)
                                                       << counters;
    }
    void reading()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(PreviewGuideSettings, expected);
        {
            // The writing store is synced and closed in its own scope, so the read below goes
            // through a newly opened one.
            QSettings store(iniPath(), QSettings::IniFormat);
            store.setValue(key, stored);
            store.sync();
        }
        QSettings store(iniPath(), QSettings::IniFormat);
        QCOMPARE(readPreviewGuideSettings(store), expected);
    }

    void writeRoundTripsInOrder()
    {
        PreviewGuideSettings settings;
        settings.edit = true;
        settings.onAir = true;
        settings.adaptive = false;
        settings.guides = 127 | 256;
        settings.onAirCounters = 15 | 32;
        {
            QSettings store(iniPath(), QSettings::IniFormat);
            QVERIFY(writePreviewGuideSettings(store, settings));
        }
        QSettings store(iniPath(), QSettings::IniFormat);
        // Reading the raw keys shows that the write itself masks: 127 | 256 is 383 but 127 is
        // stored, and 15 | 32 is 47 but 15 is stored.
        QCOMPARE(store.value(QStringLiteral("previewGuides/guides")).toInt(), 127);
        QCOMPARE(store.value(QStringLiteral("previewGuides/onAirCounters")).toInt(), 15);
        // The expected struct is cut to the same masks before the full comparison.
        settings.guides = 127;
        settings.onAirCounters = 15;
        QCOMPARE(readPreviewGuideSettings(store), settings);
    }

    void writeToAFolderFails()
    {
        // A settings path that is a folder cannot be written: the write reports it.
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("blocked.ini")));
        QSettings store(folder.filePath(QStringLiteral("blocked.ini")), QSettings::IniFormat);
        QVERIFY(!writePreviewGuideSettings(store, PreviewGuideSettings{}));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestPreviewGuideSettings)

#include "tst_previewguidesettings.moc"
