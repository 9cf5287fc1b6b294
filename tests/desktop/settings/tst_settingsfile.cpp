// The settings export file: what the writer puts in it, what the reader accepts (format, version,
// size limit, the apply path's own refusals) and that a refused file or a failed export leaves
// the store and an existing file as they were.

#include "settings/transfer/settingsfile.h"
#include "settings/transfer/settingstransfer.h"

#include "platform/secrets/usersecrets.h"
#include "switcher/switchercontrolsettings.h"

#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QMap<QString, QVariant> values(QSettings& store)
{
    QMap<QString, QVariant> all;
    for (const QString& key : store.allKeys())
        all.insert(key, store.value(key));
    return all;
}

// A file of exactly `size` bytes: a valid document padded with spaces after the object.
QByteArray paddedFile(qint64 size)
{
    QByteArray bytes = R"({"format":"plovis-settings","version":1,"settings":{"ui/language":"ja"}})";
    bytes.append(QByteArray(size - bytes.size(), ' '));
    return bytes;
}

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    int number = 0;

    QString fresh(const char* suffix) { return folder.filePath(QStringLiteral("f%1%2").arg(++number).arg(QLatin1String(suffix))); }

private slots:
    void initTestCase() { plovis::platform::setUserSecretKeyFolder(folder.filePath(QStringLiteral("keys"))); }
    void cleanupTestCase() { plovis::platform::setUserSecretKeyFolder({}); }
    void cleanup() { setSettingsApplyFaultForTests({}); }

    // A crafted file may carry a profile password: it lands sealed beside the profiles, so the
    // settings file never holds it in the clear, and the switcher still reads it back.
    void importedSwitcherPasswordIsSealed_data()
    {
        QTest::addColumn<bool>("sealable");
        QTest::newRow("sealed") << true;
        QTest::newRow("no key folder: dropped") << false;
    }
    void importedSwitcherPasswordIsSealed()
    {
        QFETCH(bool, sealable);
        // A regular file where the key folder would go: no key can be made, nothing sealed.
        const QString blocked = fresh(".file");
        writeBytes(blocked, "x");
        if (!sealable)
            plovis::platform::setUserSecretKeyFolder(blocked + QStringLiteral("/keys"));
        const auto restore = qScopeGuard(
            [this] { plovis::platform::setUserSecretKeyFolder(folder.filePath(QStringLiteral("keys"))); });
        const QString settingsPath = fresh(".ini");
        const QString file = fresh(".json");
        writeBytes(file, R"({"format":"plovis-settings","version":1,"settings":{
            "switcher/roland/model":"v160hd",
            "switcher/roland/profiles":{"v160hd":{"host":"192.0.2.10","password":"Qz7x"}}}})");
        {
            QSettings store(settingsPath, QSettings::IniFormat);
            QVERIFY(importSettingsFile(store, file));
        }
        const QByteArray raw = readBytes(settingsPath);
        QVERIFY(!raw.isEmpty());
        QVERIFY(!raw.contains("Qz7x"));
        QSettings reread(settingsPath, QSettings::IniFormat);
        // Decoded, so a map value's UTF-16 text is searched too.
        for (const QString& key : reread.allKeys())
            QVERIFY2(!QJsonDocument::fromVariant(QVariantMap{{key, reread.value(key)}}).toJson().contains("Qz7x"), qPrintable(key));
        const QVariantMap profiles = reread.value(QStringLiteral("switcher/roland/profiles")).toMap();
        QVERIFY(profiles.contains(QStringLiteral("v160hd")));
        QVERIFY(!profiles.value(QStringLiteral("v160hd")).toMap().contains(QStringLiteral("password")));
        const plovis::SwitcherControlSettings read = plovis::readSwitcherControlSettings(reread);
        QCOMPARE(plovis::switcherConnectionForModel(read).password, sealable ? QStringLiteral("Qz7x") : QString());
        QCOMPARE(reread.contains(QLatin1String(plovis::kSwitcherProtectedPasswordsKey)), sealable);
        QCOMPARE(plovis::switcherConnectionForModel(read).host, QStringLiteral("192.0.2.10"));
    }

    void exportThenImportGivesTheSameSnapshot()
    {
        QSettings store(fresh(".ini"), QSettings::IniFormat);
        store.setValue(QStringLiteral("ui/language"), QStringLiteral("ja"));
        store.setValue(QStringLiteral("playlist/autoSelectNextItemAfterOnAir"), true);
        store.setValue(QStringLiteral("audio/routing"), QStringLiteral("kept"));
        const QJsonObject before = settingsSnapshot(store);
        const QString file = fresh(".json");
        QVERIFY(exportSettingsFile(store, file));
        const QJsonObject written = QJsonDocument::fromJson(readBytes(file)).object();
        QCOMPARE(written.keys(), (QStringList{"format", "settings", "version"}));
        QCOMPARE(written.value(QLatin1String("format")).toString(), QStringLiteral("plovis-settings"));
        QCOMPARE(written.value(QLatin1String("version")).toInt(), 1);
        QCOMPARE(written.value(QLatin1String("settings")).toObject(), before);

        QSettings other(fresh(".ini"), QSettings::IniFormat);
        other.setValue(QStringLiteral("sync/key"), QStringLiteral("secret"));
        QVERIFY(importSettingsFile(other, file));
        QCOMPARE(settingsSnapshot(other), before);
        QCOMPARE(other.value(QStringLiteral("sync/key")).toString(), QStringLiteral("secret"));
        QVERIFY(!other.contains(QStringLiteral("audio/routing")));
    }

    void importRefusesOrAccepts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("version 1.0, empty settings") << QByteArray(R"({"format":"plovis-settings","version":1.0,"settings":{}})") << true;
        QTest::newRow("other top-level members ignored")
            << QByteArray(R"({"format":"plovis-settings","version":1,"settings":{},"note":"x"})") << true;
        QTest::newRow("retired key dropped")
            << QByteArray(R"({"format":"plovis-settings","version":1,"settings":{"deckLink/device":"x","player/fadeToBackground":true}})") << true;
        QTest::newRow("version as text") << QByteArray(R"({"format":"plovis-settings","version":"1","settings":{}})") << false;
        QTest::newRow("version 2") << QByteArray(R"({"format":"plovis-settings","version":2,"settings":{}})") << false;
        QTest::newRow("format in other case") << QByteArray(R"({"format":"Plovis-Settings","version":1,"settings":{}})") << false;
        QTest::newRow("settings not an object") << QByteArray(R"({"format":"plovis-settings","version":1,"settings":[]})") << false;
        QTest::newRow("unknown key") << QByteArray(R"({"format":"plovis-settings","version":1,"settings":{"audio/routing":"x"}})") << false;
        QTest::newRow("a value against its rule")
            << QByteArray(R"({"format":"plovis-settings","version":1,"settings":{"ui/language":"fr"}})") << false;
        QTest::newRow("bindings of three keys")
            << QByteArray(R"({"format":"plovis-settings","version":1,"settings":{"shortcuts/bindings":{"TakeOnAir":["F1","F2","F3"]}}})") << false;
        QTest::newRow("an array document") << QByteArray("[1,2]") << false;
        QTest::newRow("broken JSON") << QByteArray(R"({"format":"plovis-settings",)") << false;
        QTest::newRow("a NUL inside") << QByteArray("{\"format\":\"plovis-settings\"\0}", 29) << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("exactly 4 MiB") << paddedFile(kSettingsExportMaxBytes) << true;
        QTest::newRow("one byte over 4 MiB") << paddedFile(kSettingsExportMaxBytes + 1) << false;
    }

    void importRefusesOrAccepts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QSettings store(fresh(".ini"), QSettings::IniFormat);
        store.setValue(QStringLiteral("ui/language"), QStringLiteral("en"));
        store.setValue(QStringLiteral("time/fontSize"), 20);
        store.setValue(QStringLiteral("custom/unknown"), 42);
        store.sync();
        const QMap<QString, QVariant> before = values(store);
        const QString file = fresh(".json");
        writeBytes(file, bytes);
        QCOMPARE(importSettingsFile(store, file), accepted);
        if (!accepted) {
            QCOMPARE(values(store), before);
            return;
        }
        // Accepted: what the file leaves out is back at its default; other keys stay.
        QVERIFY(!store.contains(QStringLiteral("time/fontSize")));
        QVERIFY(!store.contains(QStringLiteral("deckLink/device")));
        QVERIFY(!store.contains(QStringLiteral("player/fadeToBackground")));
        QCOMPARE(store.value(QStringLiteral("custom/unknown")).toInt(), 42);
    }

    void importOfWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a FIFO") << "fifo";
    }

    void importOfWhatIsNoFile()
    {
        QFETCH(QString, kind);
        QSettings store(fresh(".ini"), QSettings::IniFormat);
        store.setValue(QStringLiteral("time/fontSize"), 20);
        store.sync();
        const QString path = fresh("");
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        // Opening a FIFO without a writer would block the GUI thread: it is refused unopened.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QVERIFY(!importSettingsFile(store, path));
        QCOMPARE(store.value(QStringLiteral("time/fontSize")).toInt(), 20);
    }

    void failedExportLeavesTheTarget_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("a stored value against its rule") << "invalid";
        QTest::newRow("no such folder") << "folder";
    }

    void failedExportLeavesTheTarget()
    {
        QFETCH(QString, why);
        QSettings store(fresh(".ini"), QSettings::IniFormat);
        QString target = fresh(".json");
        writeBytes(target, "previous");
        if (why == QLatin1String("invalid"))
            store.setValue(QStringLiteral("ui/language"), QStringLiteral("fr"));
        else
            target = folder.filePath(QStringLiteral("missing/settings.json"));
        QVERIFY(!exportSettingsFile(store, target));
        if (why == QLatin1String("invalid"))
            QCOMPARE(readBytes(target), QByteArray("previous"));
        else
            QVERIFY(!QFile::exists(target));
    }
};

PLOVIS_TEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
