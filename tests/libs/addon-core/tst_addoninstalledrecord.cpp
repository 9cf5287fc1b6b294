#include "addonzipbuilder.h"
#include "libs/addon-core/addonagreement.h"
#include "libs/addon-core/addonfiles.h"
#include "libs/addon-core/addonidentity.h"
#include "libs/addon-core/addoninstalledrecord.h"
#include "libs/addon-core/addonstate.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace addontest;

namespace {

const QString kAddonId = QStringLiteral("orvane-network-video-addon");
const QString kExecutable = QStringLiteral("network-video-addons/orvane-network-video-addon.so");

QJsonObject manualFile(const QString& path, const QString& digest = sha256Hex("so"))
{
    return QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("sha256"), digest}};
}

} // namespace

class TestAddonInstalledRecord : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.filePath(QStringLiteral("Orvane"));
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/network-video-addons")));
        const QString packagePath = m_dir.filePath(QStringLiteral("full.orvaneaddon"));
        QVERIFY(writeBytes(packagePath, buildZip(fullPackage())));
        QVERIFY(verifyAddonPackage(packagePath, &m_package));
    }

    void cleanup()
    {
        QFile::remove(addonRecordFilePath(m_root, kAddonId));
        QDir(m_root + QStringLiteral("/network-video-addons")).removeRecursively();
        QDir().mkpath(m_root + QStringLiteral("/network-video-addons"));
    }

    void builtRecordHoldsPackage()
    {
        const QJsonObject consent = buildAgreementAcceptance(m_package);
        const QJsonObject record = buildInstalledAddonRecord(installRootPath(m_root), m_package, consent);
        QCOMPARE(record.value(QStringLiteral("root")).toString(), installRootPath(m_root));
        QCOMPARE(record.value(QStringLiteral("manifest")).toObject(), m_package.manifest);
        QCOMPARE(record.value(QStringLiteral("sha256")).toString(), m_package.packageSha256);
        QCOMPARE(record.value(QStringLiteral("consent")).toObject(), consent);
        QCOMPARE(record.value(QStringLiteral("readme")).toString(), QString::fromUtf8(m_package.readme));
        const QJsonArray files = record.value(QStringLiteral("files")).toArray();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).toObject(),
                 QJsonObject({{QStringLiteral("path"), QStringLiteral("network-video-addons/data/table.bin")},
                              {QStringLiteral("sha256"), sha256Hex(QByteArray(300, '\x01'))}}));
        QCOMPARE(files.at(1).toObject().value(QStringLiteral("path")).toString(), kExecutable);
        const QJsonObject agreement = record.value(QStringLiteral("agreements")).toArray().at(0).toObject();
        QCOMPARE(agreement.size(), 3);
        QCOMPARE(agreement.value(QStringLiteral("path")).toString(), QStringLiteral("licenses/LICENSE.txt"));
        QCOMPARE(agreement.value(QStringLiteral("sha256")).toString(), sha256Hex(kAgreementText));
        QCOMPARE(QByteArray::fromBase64(agreement.value(QStringLiteral("contentsBase64")).toString().toLatin1()),
                 kAgreementText);
        const QJsonObject notice = record.value(QStringLiteral("notices")).toArray().at(0).toObject();
        QCOMPARE(notice.size(), 2);
        QCOMPARE(notice.value(QStringLiteral("path")).toString(), QStringLiteral("licenses/third-party/NOTICE.md"));
        QCOMPARE(QByteArray::fromBase64(notice.value(QStringLiteral("contentsBase64")).toString().toLatin1()), kNoticeText);
    }

    void readingRecords_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        const auto record = [&](const QString& root, const QString& manifestId) {
            return QJsonDocument(QJsonObject{{QStringLiteral("root"), root},
                                             {QStringLiteral("manifest"), QJsonObject{{QStringLiteral("id"), manifestId}}},
                                             {QStringLiteral("files"), QJsonArray()}})
                .toJson();
        };
        const QString canonical = QFileInfo(m_root).canonicalFilePath();
        QTest::newRow("valid") << record(canonical, kAddonId) << kAddonId << true;
        QTest::newRow("another installation") << record(canonical + u'2', kAddonId) << kAddonId << false;
        QTest::newRow("root not canonical") << record(canonical + u'/', kAddonId) << kAddonId << false;
        QTest::newRow("other manifest id") << record(canonical, QStringLiteral("other")) << kAddonId << false;
        QTest::newRow("unknown id asked") << record(canonical, kAddonId) << QStringLiteral("ORVANE-NETWORK-VIDEO-ADDON")
                                          << false;
        QTest::newRow("not JSON") << QByteArray("{") << kAddonId << false;
        QTest::newRow("array") << QByteArray("[]") << kAddonId << false;
    }

    void readingRecords()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QVERIFY(writeFileAtomically(addonRecordFilePath(m_root, kAddonId), contents));
        const QJsonObject record = readInstalledAddonRecord(m_root, id);
        QCOMPARE(!record.isEmpty(), valid);
        if (valid)
            QCOMPARE(record, QJsonDocument::fromJson(contents).object());
        QVERIFY(!isInstalledAddonIncomplete(m_root, id) || valid);
    }

    // The record is read into memory whole, so it is bounded: a valid record grown past the
    // limit (here by white space) is not read and counts as no managed installation.
    void recordBeyondTheLimitReadsEmpty_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the limit") << kMaxInstalledRecordBytes << true;
        QTest::newRow("one byte more") << kMaxInstalledRecordBytes + 1 << false;
    }

    void recordBeyondTheLimitReadsEmpty()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QByteArray bytes = QJsonDocument(buildInstalledAddonRecord(installRootPath(m_root), m_package, QJsonObject()))
                               .toJson(QJsonDocument::Compact);
        bytes += QByteArray(size - bytes.size(), ' ');
        QVERIFY(writeFileAtomically(addonRecordFilePath(m_root, kAddonId), bytes));
        QCOMPARE(!readInstalledAddonRecord(m_root, kAddonId).isEmpty(), read);
    }

    void missingRecordReadsEmpty()
    {
        QVERIFY(readInstalledAddonRecord(m_root, kAddonId).isEmpty());
        QVERIFY(!isInstalledAddonIncomplete(m_root, kAddonId));
    }

    void incompleteInstallations()
    {
        const QJsonObject record = buildInstalledAddonRecord(installRootPath(m_root), m_package, QJsonObject());
        QVERIFY(writeFileAtomically(addonRecordFilePath(m_root, kAddonId), QJsonDocument(record).toJson()));
        QVERIFY(isInstalledAddonIncomplete(m_root, kAddonId));
        for (const AddonPackageFile& file : m_package.files)
            QVERIFY(writeFileAtomically(m_root + u'/' + file.path, file.contents));
        QVERIFY(!isInstalledAddonIncomplete(m_root, kAddonId));
        // Deleted by hand.
        QVERIFY(QFile::remove(m_root + u'/' + kExecutable));
        QVERIFY(isInstalledAddonIncomplete(m_root, kAddonId));
        // A link in the recorded file's place, even to the same bytes, is not the installed file.
        const QString outside = m_dir.filePath(QStringLiteral("outside.so"));
        QVERIFY(writeFileAtomically(outside, m_package.files.at(1).contents));
        QVERIFY(QFile::link(outside, m_root + u'/' + kExecutable));
        QVERIFY(isInstalledAddonIncomplete(m_root, kAddonId));
        QVERIFY(QFile::remove(m_root + u'/' + kExecutable));

        QJsonObject empty = record;
        empty.insert(QStringLiteral("files"), QJsonArray());
        QVERIFY(writeFileAtomically(addonRecordFilePath(m_root, kAddonId), QJsonDocument(empty).toJson()));
        QVERIFY(!isInstalledAddonIncomplete(m_root, kAddonId));
    }

    void manualFileLists_data()
    {
        QTest::addColumn<QJsonArray>("files");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QString invalid = QStringLiteral("Invalid manual add-on file list.");
        QJsonObject third = manualFile(kExecutable);
        third.insert(QStringLiteral("size"), 2);
        QTest::newRow("the executable") << QJsonArray{manualFile(kExecutable)} << kAddonId << QString();
        QTest::newRow("empty") << QJsonArray() << kAddonId << QStringLiteral("No manual add-on files were selected.");
        QTest::newRow("third key") << QJsonArray{third} << kAddonId << invalid;
        QTest::newRow("executable twice") << QJsonArray{manualFile(kExecutable), manualFile(kExecutable)} << kAddonId
                                          << invalid;
        QTest::newRow("not an object") << QJsonArray{kExecutable} << kAddonId << invalid;
        QTest::newRow("other path") << QJsonArray{manualFile(QStringLiteral("network-video-addons/other.so"))}
                                    << kAddonId << invalid;
        QTest::newRow("path in other case") << QJsonArray{manualFile(kExecutable.toUpper())} << kAddonId << invalid;
        QTest::newRow("digest in upper case") << QJsonArray{manualFile(kExecutable, sha256Hex("so").toUpper())}
                                              << kAddonId << invalid;
        QTest::newRow("unknown id") << QJsonArray{manualFile(kExecutable)} << QStringLiteral("other") << invalid;
    }

    void manualFileLists()
    {
        QFETCH(QJsonArray, files);
        QFETCH(QString, id);
        QFETCH(QString, message);
        QString error;
        QCOMPARE(checkManualUninstallFiles(id, files, &error), message.isEmpty());
        QCOMPARE(error, message);
    }

private:
    QTemporaryDir m_dir;
    QString m_root;
    AddonPackageInfo m_package;
};

PLOVIS_TEST_GUILESS_MAIN(TestAddonInstalledRecord)
#include "tst_addoninstalledrecord.moc"
