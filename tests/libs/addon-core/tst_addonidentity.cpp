#include "libs/addon-core/addonidentity.h"
#include "support/testmain.h"

namespace {

const QString kAddonId = QStringLiteral("orvane-network-video-addon");

} // namespace

class TestAddonIdentity : public QObject {
    Q_OBJECT

private slots:
    void identityTable()
    {
        QCOMPARE(knownAddonIds(), QStringList{kAddonId});
        QCOMPARE(addonExecutableFor(kAddonId), QStringLiteral("network-video-addons/orvane-network-video-addon.so"));
        QCOMPARE(knownAddonFiles(kAddonId), QStringList{addonExecutableFor(kAddonId)});
        QCOMPARE(addonContractFor(kAddonId), QStringLiteral("network-video-abi-v2"));
        // Ids compare case-sensitively.
        for (const QString& other : {QStringLiteral("ORVANE-NETWORK-VIDEO-ADDON"), QString(), QStringLiteral("x")}) {
            QVERIFY(addonExecutableFor(other).isEmpty());
            QVERIFY(knownAddonFiles(other).isEmpty());
            QVERIFY(addonContractFor(other).isEmpty());
        }
    }

    void shippedPackageNames()
    {
        QCOMPARE(addonPackagePlatform(), QStringLiteral("linux-x64"));
        QCOMPARE(shippedAddonPackagePattern(kAddonId),
                 QStringLiteral("orvane-network-video-addon-*-linux-x64.orvaneaddon"));
    }

    void safePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << QStringLiteral("network-video-addons/a.so") << true;
        QTest::newRow("console") << QStringLiteral("console") << true;
        QTest::newRow("COM0") << QStringLiteral("COM0") << true;
        QTest::newRow("con-x") << QStringLiteral("con-x") << true;
        QTest::newRow("dot inside") << QStringLiteral("a.b.c") << true;
        QTest::newRow("leading dot") << QStringLiteral(".hidden") << true;
        QTest::newRow("unicode") << QString::fromUtf8("licenses/\xe5\x88\xa9\xe7\x94\xa8.txt") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("absolute") << QStringLiteral("/a") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        QTest::newRow("colon") << QStringLiteral("c:a") << false;
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
        QTest::newRow("empty part") << QStringLiteral("a//b") << false;
        QTest::newRow("trailing slash") << QStringLiteral("a/") << false;
        QTest::newRow("dot") << QStringLiteral("a/./b") << false;
        QTest::newRow("dot dot") << QStringLiteral("a/../b") << false;
        QTest::newRow("ends with space") << QStringLiteral("a /b") << false;
        QTest::newRow("ends with dot") << QStringLiteral("a./b") << false;
        QTest::newRow("control character") << QStringLiteral("a\tb") << false;
        QTest::newRow("DEL") << QStringLiteral("a\x7f") << false;
        QTest::newRow("con.txt") << QStringLiteral("docs/con.txt") << false;
        QTest::newRow("Lpt1") << QStringLiteral("Lpt1") << false;
        QTest::newRow("aux") << QStringLiteral("aux") << false;
        QTest::newRow("nul.tar.gz") << QStringLiteral("NUL.tar.gz") << false;
        QTest::newRow("COM9") << QStringLiteral("com9.log") << false;
    }

    void safePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, safe);
        QCOMPARE(isSafeAddonPath(path), safe);
    }

    void payloadPaths_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("payload");
        QTest::newRow("upper case folder") << kAddonId << QStringLiteral("NETWORK-VIDEO-ADDONS/a.dll") << true;
        QTest::newRow("nested") << kAddonId << QStringLiteral("network-video-addons/x/y.so") << true;
        QTest::newRow("folder alone") << kAddonId << QStringLiteral("network-video-addons") << false;
        QTest::newRow("dot dot") << kAddonId << QStringLiteral("network-video-addons/../a.dll") << false;
        QTest::newRow("other folder") << kAddonId << QStringLiteral("other/a.dll") << false;
        QTest::newRow("absolute") << kAddonId << QStringLiteral("/network-video-addons/a.dll") << false;
        QTest::newRow("prefix of a longer name") << kAddonId << QStringLiteral("network-video-addons2/a.so") << false;
        QTest::newRow("unknown id") << QStringLiteral("other") << QStringLiteral("network-video-addons/a.so") << false;
    }

    void payloadPaths()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QFETCH(bool, payload);
        QCOMPARE(isAddonPayloadPath(id, path), payload);
    }

    void sha256Digests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("digest");
        const QString zeros = QString(64, u'0');
        QTest::newRow("64 digits") << QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")
                                   << true;
        QTest::newRow("zeros") << zeros << true;
        QTest::newRow("upper case") << QStringLiteral("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855")
                                    << false;
        QTest::newRow("63 digits") << zeros.left(63) << false;
        QTest::newRow("65 digits") << zeros + u'0' << false;
        QTest::newRow("trailing line end") << zeros + u'\n' << false;
        QTest::newRow("not hex") << QString(63, u'0') + u'g' << false;
        QTest::newRow("empty") << QString() << false;
    }

    void sha256Digests()
    {
        QFETCH(QString, text);
        QFETCH(bool, digest);
        QCOMPARE(isSha256Hex(text), digest);
    }

    void sha256HexDigests()
    {
        QCOMPARE(sha256Hex(QByteArray()), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
        QCOMPARE(sha256Hex("abc"), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        QVERIFY(isSha256Hex(sha256Hex("abc")));
    }

    void failWithErrorFillsOptionalText()
    {
        QString error;
        QVERIFY(!failWithError(&error, QStringLiteral("Refused.")));
        QCOMPARE(error, QStringLiteral("Refused."));
        QVERIFY(!failWithError(nullptr, QStringLiteral("Refused.")));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAddonIdentity)
#include "tst_addonidentity.moc"
