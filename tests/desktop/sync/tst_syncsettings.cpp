// The "sync/" settings (defaults, clamps, the role text, the default folder written as empty)
// and the protected key: a pass phrase stored and read back in the test's own HOME, removal,
// blobs of another key file or damaged ones reading as no key, and a failed protection that
// leaves the stored key alone.

#include "platform/secrets/usersecrets.h"
#include "sync/synckeys.h"
#include "sync/synckeystore.h"
#include "sync/syncsettings.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace plovis::sync;

namespace {

class FailingProtector final : public SyncKeyProtector
{
public:
    QByteArray protect(const SyncSecret&) override { return {}; }
    SyncSecret unprotect(const QByteArray&) override { return {}; }
};

// Hands back whatever it is given: lets a test store blobs of any plaintext size.
class PlainProtector final : public SyncKeyProtector
{
public:
    QByteArray protect(const SyncSecret& key) override { return key.view().toByteArray() + extra; }
    SyncSecret unprotect(const QByteArray& blob) override { return SyncSecret(blob.constData(), blob.size()); }
    QByteArray extra;
};

} // namespace

class TestSyncSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;
    QString iniPath() const { return folder.filePath("user.ini"); }
    void store(const QString& name, const QVariant& value)
    {
        QSettings settings(iniPath(), QSettings::IniFormat);
        settings.setValue("sync/" + name, value);
    }
    QVariant stored(const QString& name) const
    {
        QSettings settings(iniPath(), QSettings::IniFormat);
        return settings.value("sync/" + name);
    }

private slots:
    void init()
    {
        QFile::remove(iniPath());
        qApp->setProperty("plovis.settingsFile", iniPath());
        plovis::platform::setUserSecretKeyFolder({});
    }
    void cleanupTestCase() { qApp->setProperty("plovis.settingsFile", QVariant()); }

    void emptyFileGivesDefaults()
    {
        const SyncSettings s = loadSyncSettings();
        SyncSettings defaults;
        defaults.syncRoot = defaultSyncMediaFolder();
        QCOMPARE(s, defaults);
        QVERIFY(!s.enabled);
        QCOMPARE(s.role, SyncRole::Primary);
        QCOMPARE(s.port, 47810);
        QCOMPARE(s.primaryInput, 1);
        QCOMPARE(s.secondaryInput, 2);
        QCOMPARE(s.transferRateMBps, 20);
        QCOMPARE(defaultSyncMediaFolder(),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Orvane Sync Media");
        QVERIFY(defaultSyncMediaFolder().startsWith(QDir::homePath()));
    }

    void clampsOnReading_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("port 1024") << "port" << QVariant(1024) << 1024;
        QTest::newRow("port 65530") << "port" << QVariant(65530) << 65530;
        QTest::newRow("port 1023") << "port" << QVariant(1023) << 47810;
        QTest::newRow("port 65531") << "port" << QVariant(65531) << 47810;
        QTest::newRow("port 80") << "port" << QVariant(80) << 47810;
        QTest::newRow("port 0") << "port" << QVariant(0) << 47810;
        QTest::newRow("port text") << "port" << QVariant("many") << 47810;
        QTest::newRow("port 1e300") << "port" << QVariant("1e300") << 47810;
        QTest::newRow("port inf") << "port" << QVariant("inf") << 47810;
        QTest::newRow("port 5000.7") << "port" << QVariant("5000.7") << 5000;
        QTest::newRow("primary input 0") << "primaryInput" << QVariant(0) << 1;
        QTest::newRow("primary input 65") << "primaryInput" << QVariant(65) << 64;
        QTest::newRow("primary input 80") << "primaryInput" << QVariant(80) << 64;
        QTest::newRow("primary input text") << "primaryInput" << QVariant("x") << 1;
        QTest::newRow("primary input 1e300") << "primaryInput" << QVariant("1e300") << 1;
        QTest::newRow("primary input nan") << "primaryInput" << QVariant("nan") << 1;
        QTest::newRow("secondary input -5") << "secondaryInput" << QVariant(-5) << 1;
        QTest::newRow("secondary input 9e18") << "secondaryInput" << QVariant("9e18") << 2;
        QTest::newRow("secondary input 7") << "secondaryInput" << QVariant(7) << 7;
        QTest::newRow("rate 0") << "transferRateMBps" << QVariant(0) << 1;
        QTest::newRow("rate 501") << "transferRateMBps" << QVariant(501) << 500;
        QTest::newRow("rate 9999") << "transferRateMBps" << QVariant(9999) << 500;
        QTest::newRow("rate -1e300") << "transferRateMBps" << QVariant("-1e300") << 20;
    }
    void clampsOnReading()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        store(name, value);
        const SyncSettings s = loadSyncSettings();
        const int actual = name == "port"           ? s.port
            : name == "primaryInput"                ? s.primaryInput
            : name == "secondaryInput"              ? s.secondaryInput
                                                    : s.transferRateMBps;
        QCOMPARE(actual, expected);
        // Reading never rewrites the file.
        QCOMPARE(stored(name), QVariant(value.toString()));
    }

    void roleIsSecondaryOnlyForTheExactText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("secondary");
        QTest::newRow("secondary") << "secondary" << true;
        QTest::newRow("Secondary") << "Secondary" << false;
        QTest::newRow("primary") << "primary" << false;
        QTest::newRow("padded") << " secondary" << false;
        QTest::newRow("other") << "observer" << false;
    }
    void roleIsSecondaryOnlyForTheExactText()
    {
        QFETCH(QString, text);
        QFETCH(bool, secondary);
        store("role", text);
        QCOMPARE(loadSyncSettings().role, secondary ? SyncRole::Secondary : SyncRole::Primary);
    }

    void savesAndLoads()
    {
        SyncSettings s;
        s.enabled = true;
        s.role = SyncRole::Secondary;
        s.peerHost = "  studio-b.local ";
        s.port = 50000;
        s.syncRoot = "/srv/sync media";
        s.autoSwitcher = true;
        s.primaryInput = 3;
        s.secondaryInput = 4;
        s.transferDuringOnAir = true;
        s.transferRateMBps = 120;
        QVERIFY(saveSyncSettings(s));
        QCOMPARE(stored("role").toString(), QStringLiteral("secondary"));
        QCOMPARE(stored("peerHost").toString(), QStringLiteral("studio-b.local"));
        QCOMPARE(stored("syncRoot").toString(), QStringLiteral("/srv/sync media"));
        QVERIFY(!stored("key").isValid());
        SyncSettings expected = s;
        expected.peerHost = "studio-b.local";
        QCOMPARE(loadSyncSettings(), expected);
    }

    void defaultFolderIsStoredEmpty()
    {
        SyncSettings s;
        s.syncRoot = defaultSyncMediaFolder();
        QVERIFY(saveSyncSettings(s));
        QVERIFY(stored("syncRoot").isValid());
        QCOMPARE(stored("syncRoot").toString(), QString());
        QCOMPARE(loadSyncSettings().syncRoot, defaultSyncMediaFolder());
        store("syncRoot", "   ");
        QCOMPARE(loadSyncSettings().syncRoot, defaultSyncMediaFolder());
    }

    void unusableFileFailsToSave()
    {
        // A folder where the settings file should be: start-up refuses it, so do the writers.
        QVERIFY(QDir().mkpath(folder.filePath("as-folder.ini")));
        qApp->setProperty("plovis.settingsFile", folder.filePath("as-folder.ini"));
        QVERIFY(!saveSyncSettings(SyncSettings()));
        QVERIFY(!storeSyncPassphrase("a pass phrase"));
        QVERIFY(loadSyncKey().isEmpty());
        QCOMPARE(loadSyncSettings().port, 47810);
    }

    void transferLimits()
    {
        QCOMPARE(syncTransferLimits(SyncSettings()), SyncTransferLimits());
        QCOMPARE(SyncTransferLimits().bytesPerSecond, 20971520);
        SyncSettings s;
        s.transferRateMBps = 500;
        s.transferDuringOnAir = true;
        const SyncTransferLimits limits = syncTransferLimits(s);
        QCOMPARE(limits.bytesPerSecond, 524288000);
        QVERIFY(limits.transferDuringOnAir);
        QCOMPARE(limits.onAirBytesPerSecond, 2097152);
        QCOMPARE(limits.freeSpaceReserveBytes, 1073741824);
    }

    void passPhraseIsStoredProtectedAndReadBack()
    {
        // The key file lives in this test's own HOME (the default folder of the secret store).
        QVERIFY(plovis::platform::userSecretKeyFolder().startsWith(QDir::homePath()));
        QVERIFY(storeSyncPassphrase("a long pass phrase"));
        const SyncSecret key = loadSyncKey();
        QCOMPARE(key.size(), 32);
        QVERIFY(key == deriveSyncKey("a long pass phrase"));
        // Neither the pass phrase nor the key is in the file.
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.contains("a long pass phrase"));
        QVERIFY(!text.contains(key.view().toByteArray().toBase64()));
        QVERIFY(text.contains("@ByteArray("));
        // The same pass phrase again gives the same key (a new blob).
        const QByteArray firstBlob = stored("key").toByteArray();
        QVERIFY(storeSyncPassphrase("a long pass phrase"));
        QVERIFY(loadSyncKey() == key);
        QVERIFY(stored("key").toByteArray() != firstBlob);
    }

    void emptyPassPhraseRemovesTheKey()
    {
        QVERIFY(storeSyncPassphrase("first phrase"));
        QVERIFY(stored("key").isValid());
        QVERIFY(storeSyncPassphrase(QString()));
        QVERIFY(!stored("key").isValid());
        QVERIFY(loadSyncKey().isEmpty());
    }

    void blobOfAnotherKeyFileReadsAsNoKey()
    {
        QVERIFY(storeSyncPassphrase("first phrase"));
        QVERIFY(!loadSyncKey().isEmpty());
        // Another user or machine: a key file of its own, or none at all.
        QTemporaryDir other;
        plovis::platform::setUserSecretKeyFolder(other.path());
        QVERIFY(loadSyncKey().isEmpty());
        QString error;
        QVERIFY(!plovis::platform::sealUserSecret("make a key", &error).isEmpty());
        QVERIFY(loadSyncKey().isEmpty());
        plovis::platform::setUserSecretKeyFolder({});
        QVERIFY(!loadSyncKey().isEmpty());
    }

    void damagedEntriesReadAsNoKey_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("not base64") << QVariant(QByteArray("!!not base64!!"));
        QTest::newRow("empty") << QVariant(QByteArray());
        QTest::newRow("short blob") << QVariant(QByteArray("AAAA"));
        QTest::newRow("a number") << QVariant(5);
    }
    void damagedEntriesReadAsNoKey()
    {
        QFETCH(QVariant, value);
        store("key", value);
        QVERIFY(loadSyncKey().isEmpty());
    }

    void changedBlobReadsAsNoKey()
    {
        QVERIFY(storeSyncPassphrase("first phrase"));
        QByteArray blob = QByteArray::fromBase64(stored("key").toByteArray());
        blob[blob.size() / 2] = char(blob.at(blob.size() / 2) ^ 1);
        store("key", blob.toBase64());
        QVERIFY(loadSyncKey().isEmpty());
    }

    void keyOfTheWrongSizeReadsAsNoKey()
    {
        PlainProtector plain;
        QVERIFY(storeSyncPassphrase("first phrase", plain));
        QCOMPARE(loadSyncKey(plain).size(), 32);
        plain.extra = "x";
        QVERIFY(storeSyncPassphrase("first phrase", plain));
        QVERIFY(loadSyncKey(plain).isEmpty());
    }

    void failedProtectionKeepsTheStoredKey()
    {
        QVERIFY(storeSyncPassphrase("first phrase"));
        const QByteArray before = stored("key").toByteArray();
        FailingProtector failing;
        QVERIFY(!storeSyncPassphrase("second phrase", failing));
        QCOMPARE(stored("key").toByteArray(), before);
        QVERIFY(loadSyncKey() == deriveSyncKey("first phrase"));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSyncSettings)
#include "tst_syncsettings.moc"
