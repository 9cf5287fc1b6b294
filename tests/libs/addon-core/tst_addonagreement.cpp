#include "addonzipbuilder.h"
#include "libs/addon-core/addonagreement.h"
#include "libs/addon-core/addonidentity.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace addontest;

namespace {

const QByteArray kSecondAgreement = "Second agreement.\n";

// The full package with a second agreement document declared after the first.
ZipArchivePlan twoAgreementPackage()
{
    ZipArchivePlan plan = fullPackage();
    ZipEntryPlan second;
    second.name = "licenses/EULA.md";
    second.contents = kSecondAgreement;
    plan.entries.append(second);
    const QJsonArray agreements{agreementDeclaration("licenses/LICENSE.txt", kAgreementText),
                                agreementDeclaration("licenses/EULA.md", kSecondAgreement)};
    findEntry(plan, "manifest.json")->contents = manifestBytes(networkVideoManifest(2, agreements));
    return plan;
}

QJsonObject changed(QJsonObject record, const QString& key, const QJsonValue& value)
{
    if (value.isUndefined())
        record.remove(key);
    else
        record.insert(key, value);
    return record;
}

} // namespace

class TestAddonAgreement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(verify(twoAgreementPackage(), QStringLiteral("two.orvaneaddon"), &m_package));
        QVERIFY(verify(minimalPackage(), QStringLiteral("v1.orvaneaddon"), &m_formatOne));
        ZipArchivePlan restored = twoAgreementPackage();
        for (ZipEntryPlan& e : restored.entries)
            e.method = 0;
        QVERIFY(verify(restored, QStringLiteral("restored.orvaneaddon"), &m_rezipped));
        QCOMPARE(m_package.agreements.size(), 2);
    }

    void builtRecordNamesPackageAndDocuments()
    {
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
        const QJsonObject record = buildAgreementAcceptance(m_package);
        QCOMPARE(record.size(), 5);
        QCOMPARE(record.value(QStringLiteral("id")).toString(), QStringLiteral("orvane-network-video-addon"));
        QCOMPARE(record.value(QStringLiteral("version")).toString(), QStringLiteral("1.2.3"));
        QCOMPARE(record.value(QStringLiteral("packageSha256")).toString(), m_package.packageSha256);
        const QJsonArray expected{
            QJsonObject{{QStringLiteral("path"), QStringLiteral("licenses/LICENSE.txt")},
                        {QStringLiteral("sha256"), sha256Hex(kAgreementText)}},
            QJsonObject{{QStringLiteral("path"), QStringLiteral("licenses/EULA.md")},
                        {QStringLiteral("sha256"), sha256Hex(kSecondAgreement)}}};
        QCOMPARE(record.value(QStringLiteral("agreements")).toArray(), expected);
        QCOMPARE(agreementDigestArray(m_package), expected);
        const QString stamp = record.value(QStringLiteral("acceptedAtUtc")).toString();
        static const QRegularExpression form(
            QRegularExpression::anchoredPattern(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z")));
        QVERIFY2(form.match(stamp).hasMatch(), qPrintable(stamp));
        QVERIFY(QDateTime::fromString(stamp, Qt::ISODateWithMs) >= before);
        QVERIFY(acceptanceMatchesPackage(m_package, record));
    }

    void formatOneIsNeverAccepted()
    {
        QVERIFY(buildAgreementAcceptance(m_formatOne).isEmpty());
        QVERIFY(!acceptanceMatchesPackage(m_formatOne, QJsonObject()));
        QJsonObject record = buildAgreementAcceptance(m_package);
        record.insert(QStringLiteral("packageSha256"), m_formatOne.packageSha256);
        record.insert(QStringLiteral("agreements"), QJsonArray());
        QVERIFY(!acceptanceMatchesPackage(m_formatOne, record));
    }

    void matching_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<bool>("matches");
        const QJsonObject base = buildAgreementAcceptance(m_package);
        const QJsonArray agreements = base.value(QStringLiteral("agreements")).toArray();
        const auto stamped = [&](const QString& stamp) {
            return changed(base, QStringLiteral("acceptedAtUtc"), stamp);
        };

        QTest::newRow("as built") << base << true;
        QTest::newRow("days later") << stamped(QStringLiteral("2026-12-20T06:05:14.123Z")) << true;
        QTest::newRow("microseconds") << stamped(QStringLiteral("2026-12-20T06:05:14.123456Z")) << true;
        QTest::newRow("without fraction") << stamped(QStringLiteral("2026-12-20T06:05:14Z")) << true;
        QTest::newRow("zero offset written out") << stamped(QStringLiteral("2026-12-20T06:05:14.123+00:00")) << true;
        QTest::newRow("offset +09:00") << stamped(QStringLiteral("2026-12-20T15:05:14.123+09:00")) << false;
        QTest::newRow("no zone") << stamped(QStringLiteral("2026-12-20T06:05:14.123")) << false;
        QTest::newRow("not a date") << stamped(QStringLiteral("yesterday")) << false;
        QTest::newRow("impossible date") << stamped(QStringLiteral("2026-13-40T06:05:14Z")) << false;
        QTest::newRow("empty time") << stamped(QString()) << false;
        QTest::newRow("time as number") << changed(base, QStringLiteral("acceptedAtUtc"), 1) << false;
        QTest::newRow("time missing") << changed(base, QStringLiteral("acceptedAtUtc"), QJsonValue::Undefined) << false;
        QTest::newRow("sixth key") << changed(base, QStringLiteral("note"), QStringLiteral("x")) << false;
        QTest::newRow("id in other case")
            << changed(base, QStringLiteral("id"), QStringLiteral("Orvane-Network-Video-Addon")) << false;
        QTest::newRow("id as number") << changed(base, QStringLiteral("id"), 1) << false;
        QTest::newRow("other version") << changed(base, QStringLiteral("version"), QStringLiteral("1.2.4")) << false;
        QTest::newRow("re-zipped package")
            << changed(base, QStringLiteral("packageSha256"), m_rezipped.packageSha256) << false;
        QTest::newRow("digest in upper case")
            << changed(base, QStringLiteral("packageSha256"), m_package.packageSha256.toUpper()) << false;
        QTest::newRow("documents in other order")
            << changed(base, QStringLiteral("agreements"), QJsonArray{agreements.at(1), agreements.at(0)}) << false;
        QTest::newRow("one document left out")
            << changed(base, QStringLiteral("agreements"), QJsonArray{agreements.at(0)}) << false;
        QJsonObject upper = agreements.at(0).toObject();
        upper.insert(QStringLiteral("sha256"), upper.value(QStringLiteral("sha256")).toString().toUpper());
        QTest::newRow("document digest in upper case")
            << changed(base, QStringLiteral("agreements"), QJsonArray{upper, agreements.at(1)}) << false;
        QJsonObject extra = agreements.at(0).toObject();
        extra.insert(QStringLiteral("title"), QStringLiteral("Licence"));
        QTest::newRow("document with extra key")
            << changed(base, QStringLiteral("agreements"), QJsonArray{extra, agreements.at(1)}) << false;
        QTest::newRow("agreements as object") << changed(base, QStringLiteral("agreements"), QJsonObject()) << false;
        QTest::newRow("empty record") << QJsonObject() << false;
    }

    void matching()
    {
        QFETCH(QJsonObject, record);
        QFETCH(bool, matches);
        QCOMPARE(acceptanceMatchesPackage(m_package, record), matches);
    }

    void recordOfOnePackageDoesNotMatchItsRezip()
    {
        QVERIFY(!acceptanceMatchesPackage(m_rezipped, buildAgreementAcceptance(m_package)));
        QVERIFY(acceptanceMatchesPackage(m_rezipped, buildAgreementAcceptance(m_rezipped)));
    }

private:
    bool verify(const ZipArchivePlan& plan, const QString& name, AddonPackageInfo* info)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (!writeBytes(path, buildZip(plan)) || !verifyAddonPackage(path, info, &error)) {
            qWarning() << name << error;
            return false;
        }
        return true;
    }

    QTemporaryDir m_dir;
    AddonPackageInfo m_package;
    AddonPackageInfo m_formatOne;
    AddonPackageInfo m_rezipped;
};

PLOVIS_TEST_GUILESS_MAIN(TestAddonAgreement)
#include "tst_addonagreement.moc"
