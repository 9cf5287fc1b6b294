/*
 * Checks how the level display settings are loaded, clamped, saved and announced, and how they
 * turn dBFS into the chosen unit. Every test and data row gets its own settings file, so stored
 * values cannot leak from one to the next. Saving writes the file, reloads it into the shared
 * notifier and emits one change signal, so listeners see what the file yields and not what the
 * caller passed in. The notifier is a single instance that keeps its state between tests.
 */
#include "audiolevels/leveldisplaysettings.h"

#include "audiolevels/leveldisplaynotifier.h"

#include "app/settingsstore.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestLevelDisplaySettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;

    void useSettingsFile(const QString& name)
    {
        qApp->setProperty("plovis.settingsFile", folder.filePath(name));
    }

    // Writes past the normal save function to plant values it would not be asked to store. The
    // path is looked up at call time, so the settings file must be chosen first.
    void writeRaw(const QString& key, const QVariant& value)
    {
        QSettings store(settingsFilePath(), QSettings::IniFormat);
        store.setValue(key, value);
        // Flushes the value to disk before the loader reads the file.
        store.sync();
    }

private slots:
    // Called before each test and each data row. The rising number gives a name that does not
    // exist yet, so loading starts from defaults.
    void init()
    {
        static int counter = 0;
        useSettingsFile(QStringLiteral("user-%1.ini").arg(++counter));
    }

    void emptyFileGivesDefaults()
    {
        const LevelDisplaySettings settings = loadLevelDisplaySettings();
        QCOMPARE(settings.unit, 0);
        QCOMPARE(settings.alignment, 0);
        QCOMPARE(settings.splAtAlignment, 85.0);
        QCOMPARE(settings.unitLabel(), QStringLiteral("dBFS"));
    }

    // The valid ranges are 0 to 6 for the unit, 0 to 1 for the alignment and 40 to 130 for the
    // sound pressure level. Numbers outside them move to the nearest limit.
    void storedValuesAreClamped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("expected");

        QTest::newRow("unit 9 is VU") << "audio/meterUnit" << QVariant(9) << 6.0;
        QTest::newRow("unit -1 is dBFS") << "audio/meterUnit" << QVariant(-1) << 0.0;
        QTest::newRow("unit 4 kept") << "audio/meterUnit" << QVariant(4) << 4.0;
        QTest::newRow("unit text") << "audio/meterUnit" << QVariant(QStringLiteral("loud")) << 0.0;
        // The unit has to parse as a whole number, so this gives 0 and is not cut down to 5.
        QTest::newRow("unit fraction text") << "audio/meterUnit" << QVariant(QStringLiteral("5.5")) << 0.0;
        // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, as would -4294967295 in the
        // next row. Clamping therefore has to happen on a wider type.
        QTest::newRow("unit beyond int") << "audio/meterUnit" << QVariant(QStringLiteral("4294967297")) << 6.0;
        QTest::newRow("unit far below int") << "audio/meterUnit" << QVariant(QStringLiteral("-4294967295")) << 0.0;
        QTest::newRow("alignment 5") << "audio/meterAlignment" << QVariant(5) << 1.0;
        QTest::newRow("alignment -3") << "audio/meterAlignment" << QVariant(-3) << 0.0;
        QTest::newRow("spl 150") << "audio/meterSplAtAlignment" << QVariant(150.0) << 130.0;
        QTest::newRow("spl 12") << "audio/meterSplAtAlignment" << QVariant(12.0) << 40.0;
        QTest::newRow("spl 94.5") << "audio/meterSplAtAlignment" << QVariant(94.5) << 94.5;
        // Unreadable text and NaN end at the lower limit of 40, not at the default of 85, which
        // applies when the key is absent.
        QTest::newRow("spl text") << "audio/meterSplAtAlignment" << QVariant(QStringLiteral("loud")) << 40.0;
        QTest::newRow("spl nan") << "audio/meterSplAtAlignment" << QVariant(QStringLiteral("nan")) << 40.0;
        QTest::newRow("spl inf") << "audio/meterSplAtAlignment" << QVariant(QStringLiteral("inf")) << 130.0;
    }

    void storedValuesAreClamped()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(double, expected);
        writeRaw(key, stored);
        const LevelDisplaySettings settings = loadLevelDisplaySettings();
        // One double column serves all three settings; the key decides which field is compared.
        const double read = key == QLatin1String("audio/meterUnit") ? settings.unit
            : key == QLatin1String("audio/meterAlignment")          ? settings.alignment
                                                                    : settings.splAtAlignment;
        QCOMPARE(read, expected);
    }

    void unitLabels_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("label");
        QTest::newRow("dBFS") << 0 << 0 << "dBFS";
        QTest::newRow("dBu") << 1 << 0 << "dBu";
        QTest::newRow("dBV") << 2 << 1 << "dBV";
        QTest::newRow("dBm") << 3 << 0 << "dBm";
        QTest::newRow("SPL") << 4 << 0 << "dB SPL";
        QTest::newRow("LKFS with SMPTE") << 5 << 0 << "LKFS";
        QTest::newRow("LUFS with EBU") << 5 << 1 << "LUFS";
        QTest::newRow("VU") << 6 << 1 << "VU";
        // Labels do not clamp: an unknown unit falls back to dBFS, although loading a stored 7
        // would give 6, which is VU.
        QTest::newRow("unknown 7") << 7 << 0 << "dBFS";
        QTest::newRow("unknown -1") << -1 << 1 << "dBFS";
    }

    void unitLabels()
    {
        QFETCH(int, unit);
        QFETCH(int, alignment);
        QFETCH(QString, label);
        // The free function and the member must agree for each row, including the unknown units.
        QCOMPARE(meterUnitLabel(unit, alignment), label);
        LevelDisplaySettings settings;
        settings.unit = unit;
        settings.alignment = alignment;
        QCOMPARE(settings.unitLabel(), label);
    }

    // The gap between the two references is the offset from dBFS to dBu: 4 + 20 = 24 for SMPTE, 0
    // + 18 = 18 for EBU. The permitted maximum lies 10 dB above the reference for SMPTE and 9 dB
    // above it for EBU.
    void alignmentQuantities()
    {
        LevelDisplaySettings smpte;
        QCOMPARE(smpte.referenceDbfs(), -20.0);
        QCOMPARE(smpte.referenceDbu(), 4.0);
        QCOMPARE(smpte.loudnessTarget(), -24.0);
        QCOMPARE(smpte.permittedMaximumDbfs(), -10.0);
        LevelDisplaySettings ebu;
        ebu.alignment = 1;
        QCOMPARE(ebu.referenceDbfs(), -18.0);
        QCOMPARE(ebu.referenceDbu(), 0.0);
        QCOMPARE(ebu.loudnessTarget(), -23.0);
        QCOMPARE(ebu.permittedMaximumDbfs(), -9.0);
    }

    void displayLevels_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<double>("spl");
        QTest::addColumn<double>("dbfs");
        QTest::addColumn<double>("shown");
        QTest::newRow("dBFS unchanged") << 0 << 0 << 85.0 << -20.0 << -20.0;
        QTest::newRow("LUFS unchanged") << 5 << 1 << 85.0 << -31.5 << -31.5;
        QTest::newRow("SMPTE dBu at reference") << 1 << 0 << 85.0 << -20.0 << 4.0;
        // -20 + 24 - 2.218 = 1.782.
        QTest::newRow("SMPTE dBV at reference") << 2 << 0 << 85.0 << -20.0 << 1.782;
        QTest::newRow("SMPTE SPL at reference") << 4 << 0 << 85.0 << -20.0 << 85.0;
        // The level is measured from the reference: -10 is 10 dB above -20, so 100 becomes 110.
        QTest::newRow("SPL other reference") << 4 << 0 << 100.0 << -10.0 << 110.0;
        QTest::newRow("SMPTE VU at reference") << 6 << 0 << 85.0 << -20.0 << 0.0;
        QTest::newRow("EBU dBu at reference") << 1 << 1 << 85.0 << -18.0 << 0.0;
        QTest::newRow("EBU dBV at reference") << 2 << 1 << 85.0 << -18.0 << -2.218;
        // dBm uses the same offset as dBu: -60 + 18 = -42.
        QTest::newRow("EBU dBm at -60") << 3 << 1 << 85.0 << -60.0 << -42.0;
        QTest::newRow("EBU VU full scale") << 6 << 1 << 85.0 << 0.0 << 18.0;
    }

    void displayLevels()
    {
        QFETCH(int, unit);
        QFETCH(int, alignment);
        QFETCH(double, spl);
        QFETCH(double, dbfs);
        QFETCH(double, shown);
        LevelDisplaySettings settings;
        settings.unit = unit;
        settings.alignment = alignment;
        settings.splAtAlignment = spl;
        // At this tolerance the step from dBu to dBV must be exactly 2.218; a more precise
        // constant would fail the dBV rows.
        QVERIFY2(qAbs(settings.toDisplayLevel(dbfs) - shown) < 1e-9,
                 qPrintable(QString::number(settings.toDisplayLevel(dbfs), 'g', 17)));
    }

    void saveWritesReloadsAndAnnouncesOnce()
    {
        plovis::LevelDisplayNotifier& notifier = plovis::LevelDisplayNotifier::instance();
        // The spy has to be connected before the save, or it would miss the signal.
        QSignalSpy changed(&notifier, &plovis::LevelDisplayNotifier::changed);
        LevelDisplaySettings wanted;
        wanted.unit = 4;
        wanted.alignment = 1;
        wanted.splAtAlignment = 94.0;
        QVERIFY(saveLevelDisplaySettings(wanted));
        // Three fields change, but listeners get a single signal.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(notifier.settings(), wanted);
        QCOMPARE(loadLevelDisplaySettings(), wanted);
        // Reads the file directly, so a matching mistake in saving and loading could not hide a
        // wrong key or format.
        QSettings store(settingsFilePath(), QSettings::IniFormat);
        QCOMPARE(store.value("audio/meterUnit").toString(), QStringLiteral("4"));
        QCOMPARE(store.value("audio/meterSplAtAlignment").toDouble(), 94.0);
    }

    // Saving out-of-range values succeeds, and the notifier then holds them clamped: 12 becomes 6,
    // -4 becomes 0 and 1000 becomes 130.
    void notifierHoldsTheClampedStoredValues()
    {
        LevelDisplaySettings outOfRange;
        outOfRange.unit = 12;
        outOfRange.alignment = -4;
        outOfRange.splAtAlignment = 1000.0;
        QVERIFY(saveLevelDisplaySettings(outOfRange));
        const LevelDisplaySettings held = plovis::LevelDisplayNotifier::instance().settings();
        QCOMPARE(held.unit, 6);
        QCOMPARE(held.alignment, 0);
        QCOMPARE(held.splAtAlignment, 130.0);
    }

    void failedSaveStillAnnounces()
    {
        // A settings path below a regular file can never be created, also not by root.
        QFile blocker(folder.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // The file only has to exist; using its name as a folder in the path below is what makes
        // the save fail.
        blocker.close();
        qApp->setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("blocker/user.ini")));
        QSignalSpy changed(&plovis::LevelDisplayNotifier::instance(), &plovis::LevelDisplayNotifier::changed);
        LevelDisplaySettings wanted;
        wanted.unit = 2;
        QVERIFY(!saveLevelDisplaySettings(wanted));
        QCOMPARE(changed.count(), 1);
        // The failed save left nothing to reload, so the notifier holds the default unit 0 and not
        // the requested 2.
        QCOMPARE(plovis::LevelDisplayNotifier::instance().settings().unit, 0);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestLevelDisplaySettings)
#include "tst_leveldisplaysettings.moc"
