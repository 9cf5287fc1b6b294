#include "addonzipbuilder.h"
#include "libs/addon-core/addonfiles.h"
#include "libs/addon-core/addonidentity.h"
#include "libs/addon-core/addonpackage.h"
#include "libs/addon-core/addonpackage_p.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

using namespace addontest;

namespace {

using Mutation = std::function<void(ZipArchivePlan&)>;

QByteArray minimalWith(const Mutation& mutate)
{
    ZipArchivePlan plan = minimalPackage();
    mutate(plan);
    return buildZip(plan);
}

QByteArray fullWith(const Mutation& mutate)
{
    ZipArchivePlan plan = fullPackage();
    mutate(plan);
    return buildZip(plan);
}

ZipEntryPlan stored(const QByteArray& name, const QByteArray& contents = QByteArray())
{
    ZipEntryPlan e;
    e.name = name;
    e.contents = contents;
    e.method = 0;
    return e;
}

// The minimal package with the manifest bytes replaced.
QByteArray withManifestBytes(const QByteArray& manifest)
{
    return minimalWith([&](ZipArchivePlan& s) { findEntry(s, "manifest.json")->contents = manifest; });
}

QByteArray withManifest(const std::function<void(QJsonObject&)>& change, bool formatTwo = false)
{
    ZipArchivePlan plan = formatTwo ? fullPackage() : minimalPackage();
    ZipEntryPlan* entry = findEntry(plan, "manifest.json");
    QJsonObject manifest = QJsonDocument::fromJson(entry->contents).object();
    change(manifest);
    entry->contents = manifestBytes(manifest);
    return buildZip(plan);
}

// The full package with its "agreements" declarations replaced.
QByteArray withAgreements(const QJsonArray& agreements)
{
    return withManifest([&](QJsonObject& m) { m.insert(QStringLiteral("agreements"), agreements); }, true);
}

// The full package plus one more licence document.
QByteArray withLicence(const QByteArray& name, const QByteArray& contents)
{
    return fullWith([&](ZipArchivePlan& s) { s.entries.append(stored(name, contents)); });
}

QByteArray withEntryName(const QByteArray& name)
{
    return minimalWith([&](ZipArchivePlan& s) { s.entries.append(stored(name, "x")); });
}

// A central directory record that claims a 200-byte name but ends with the directory.
QByteArray truncatedCentralRecord()
{
    QByteArray record(46, '\0');
    record[0] = 0x50;
    record[1] = 0x4b;
    record[2] = 0x01;
    record[3] = 0x02;
    record[28] = static_cast<char>(200);
    return record;
}

QByteArray zip64Records()
{
    // A ZIP64 end record (56 bytes) and its locator (20 bytes), signatures only.
    return QByteArray("PK\x06\x06", 4) + QByteArray(52, '\0') + QByteArray("PK\x06\x07", 4) + QByteArray(16, '\0');
}

QByteArray repeated(char c, int count)
{
    return QByteArray(count, c);
}

bool unzipAgrees(const QString& path)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), path});
    return unzip.waitForFinished(60000) && unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
}

AddonPackageInfo sentinelInfo()
{
    AddonPackageInfo info;
    info.packageSha256 = QStringLiteral("untouched");
    info.readme = "kept";
    return info;
}

} // namespace

class TestAddonPackage : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void refusesCraftedPackages_data();
    void refusesCraftedPackages();
    void acceptsValidPackages_data();
    void acceptsValidPackages();
    void fullPackageContents();
    void fileLevelRefusals();
    void sizeLimitIsInclusive();
    void shippedPackagePasses();

    void duplicateKeyScan_data();
    void duplicateKeyScan();
    void rawInflateIsExact_data();
    void rawInflateIsExact();
    void utf8TextDocuments_data();
    void utf8TextDocuments();
    void versions_data();
    void versions();

private:
    QString writePackage(const QByteArray& bytes, const QString& name = QStringLiteral("package.orvaneaddon"))
    {
        const QString path = m_dir.filePath(name);
        return writeBytes(path, bytes) ? path : QString();
    }

    QTemporaryDir m_dir;
};

void TestAddonPackage::refusesCraftedPackages_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("message");

    const QString structure = QStringLiteral("Unsupported ZIP structure.");
    QTest::newRow("21 bytes") << QByteArray(21, '\0') << QStringLiteral("The ZIP is incomplete.");
    QTest::newRow("no end record") << QByteArray(200, 'x') << structure;
    QTest::newRow("disk number") << minimalWith([](ZipArchivePlan& s) { s.diskNumber = 1; }) << structure;
    QTest::newRow("directory disk") << minimalWith([](ZipArchivePlan& s) { s.directoryDisk = 1; }) << structure;
    QTest::newRow("entry counts differ") << minimalWith([](ZipArchivePlan& s) { s.entriesOnDisk = 2; }) << structure;
    QTest::newRow("directory not before end record")
        << minimalWith([](ZipArchivePlan& s) { s.afterDirectory = "gap"; }) << structure;
    QTest::newRow("directory offset") << minimalWith([](ZipArchivePlan& s) { s.directoryOffset = 1; }) << structure;
    QTest::newRow("byte after comment")
        << minimalWith([](ZipArchivePlan& s) { s.comment = "note"; s.afterEnd = "!"; }) << structure;
    QTest::newRow("ZIP64 records") << minimalWith([](ZipArchivePlan& s) { s.afterDirectory = zip64Records(); })
                                   << structure;
    QTest::newRow("1001 entries") << minimalWith([](ZipArchivePlan& s) {
        for (int i = 0; i < 998; ++i)
            s.entries.append(stored("payload/network-video-addons/f" + QByteArray::number(i)));
    }) << structure;

    const QString directory = QStringLiteral("Invalid ZIP directory.");
    QTest::newRow("record missing") << minimalWith([](ZipArchivePlan& s) { s.totalEntries = 4; }) << directory;
    QTest::newRow("central signature")
        << minimalWith([](ZipArchivePlan& s) { s.entries[1].centralSignature = 0x02014b51; }) << directory;

    const QString unsafe = QStringLiteral("Unsupported or unsafe ZIP entry.");
    QTest::newRow("record beyond end record") << minimalWith([](ZipArchivePlan& s) {
        s.afterDirectory = truncatedCentralRecord();
        s.afterDirectoryCountsAsDirectory = true;
        s.totalEntries = 4;
    }) << unsafe;
    QTest::newRow("encrypted") << minimalWith([](ZipArchivePlan& s) { s.entries[1].flags = 1; }) << unsafe;
    QTest::newRow("method 12") << minimalWith([](ZipArchivePlan& s) {
        s.entries[1].method = 12;
        s.entries[1].data = s.entries[1].contents;
    }) << unsafe;
    QTest::newRow("symbolic link")
        << minimalWith([](ZipArchivePlan& s) { s.entries[2].externalAttributes = 0xA1FF0000u; }) << unsafe;
    QTest::newRow("compressed size over 300 MiB")
        << minimalWith([](ZipArchivePlan& s) { s.entries[1].compressedSize = 314572801u; }) << unsafe;
    QTest::newRow("uncompressed size over 400 MiB")
        << minimalWith([](ZipArchivePlan& s) { s.entries[1].uncompressedSize = 419430401u; }) << unsafe;
    QTest::newRow("uncompressed sum over 400 MiB") << minimalWith([](ZipArchivePlan& s) {
        ZipEntryPlan big = stored("payload/network-video-addons/big.bin");
        big.method = 8;
        big.compressionLevel = 1;
        big.contents = QByteArray(220 * 1024 * 1024, '\0');
        ZipEntryPlan declared = stored("payload/network-video-addons/declared.bin");
        declared.uncompressedSize = 200u * 1024 * 1024;
        s.entries.prepend(declared);
        s.entries.prepend(big);
    }) << unsafe;

    const QString utf8 = QStringLiteral("Invalid UTF-8 ZIP path.");
    QTest::newRow("invalid UTF-8") << withEntryName("payload/network-video-addons/\xff.so") << utf8;
    QTest::newRow("overlong UTF-8") << withEntryName("payload/network-video-addons/\xc0\xaf.so") << utf8;
    QTest::newRow("UTF-16 surrogate in UTF-8") << withEntryName("payload/\xed\xa0\x80") << utf8;

    const auto unsafePath = [](const QByteArray& name) {
        return QStringLiteral("Unsafe ZIP path: %1").arg(QString::fromUtf8(name));
    };
    const QList<QByteArray> unsafeNames{"payload\\x.so", "c:/x", "payload/../x", "licenses/aux.txt",
                                        "licenses/LPT1", "licenses/dot.", "licenses/space ", "/payload/x",
                                        "licenses//x", "licenses/./x", "licenses/\x01x", "licenses/\x7fx",
                                        QByteArray("licenses/nul\0x", 14), "licenses/" + repeated('a', 256),
                                        "licenses/" + QByteArray("abcdefghi/").repeated(102) + "x", "./"};
    for (qsizetype i = 0; i < unsafeNames.size(); ++i) {
        QTest::addRow("unsafe path %d", int(i)) << withEntryName(unsafeNames[i]) << unsafePath(unsafeNames[i]);
    }
    // Just beyond the limits: a part of 256 bytes (in three-byte characters, so bytes count, not
    // characters) and a path of 1025 bytes, for a file and for a directory entry.
    const QByteArray threeBytes = "\xe3\x81\x82";
    const QByteArray path1024 = "licenses/" + QByteArray("abcdefghi/").repeated(101) + "xxxxx";
    for (const QByteArray& name : {"licenses/" + threeBytes.repeated(85) + "a", path1024 + "x", path1024 + "x/"})
        QTest::addRow("beyond a path limit: %d bytes", int(name.size())) << withEntryName(name) << unsafePath(name);

    // A payload file is written under its own name beside a temporary that needs more room, so
    // its name has a tighter limit than a part of the path; bytes count, not characters.
    const QByteArray payloadFolder = "payload/network-video-addons/";
    const std::pair<const char*, QByteArray> overlongNames[] = {
        {"ASCII", repeated('p', kMaxAtomicFileNameBytes + 1)},
        {"three-byte characters", threeBytes.repeated(kMaxAtomicFileNameBytes / 3) + "abc"}};
    for (const auto& [kind, fileName] : overlongNames) {
        const QByteArray name = payloadFolder + fileName;
        QTest::addRow("payload file name of %d bytes, %s", int(fileName.size()), kind)
            << withEntryName(name) << unsafePath(name);
    }

    QTest::newRow("README twice") << withEntryName("readme.md") << QStringLiteral("Duplicate ZIP path: readme.md");
    QTest::newRow("directory twice") << minimalWith([](ZipArchivePlan& s) {
        s.entries.append(stored("licenses/docs/"));
        s.entries.append(stored("LICENSES/DOCS/"));
    }) << QStringLiteral("Duplicate ZIP path: LICENSES/DOCS/");
    QTest::newRow("file and directory of one path") << minimalWith([](ZipArchivePlan& s) {
        s.entries.append(stored("licenses/x"));
        s.entries.append(stored("licenses/X/"));
    }) << QStringLiteral("Duplicate ZIP path: licenses/X/");

    const QString local = QStringLiteral("Invalid local ZIP entry.");
    QTest::newRow("local signature")
        << minimalWith([](ZipArchivePlan& s) { s.entries[1].localSignature = 0x04034b51; }) << local;
    QTest::newRow("local method") << minimalWith([](ZipArchivePlan& s) { s.entries[1].localMethod = 0; }) << local;
    QTest::newRow("local name") << minimalWith([](ZipArchivePlan& s) { s.entries[1].localName = "README.mD"; })
                                << local;
    QTest::newRow("local name longer")
        << minimalWith([](ZipArchivePlan& s) { s.entries[1].localName = "README.md2"; }) << local;
    QTest::newRow("local header in the directory")
        << minimalWith([](ZipArchivePlan& s) { s.entries[1].localOffset = 0xFFFFFFF0u; }) << local;

    const QString overlapping = QStringLiteral("Overlapping ZIP entry.");
    QTest::newRow("data into the directory") << minimalWith([](ZipArchivePlan& s) {
        s.entries[2].compressedSize = static_cast<std::uint32_t>(deflateRaw(s.entries[2].contents).size() + 1);
    }) << overlapping;
    QTest::newRow("data past the file")
        << minimalWith([](ZipArchivePlan& s) { s.entries[2].compressedSize = 300000000u; }) << overlapping;

    const QString decompress = QStringLiteral("Could not decompress ZIP entry.");
    QTest::newRow("not deflate") << minimalWith([](ZipArchivePlan& s) { s.entries[1].data = QByteArray(64, '\xff'); })
                                 << decompress;
    QTest::newRow("stream longer than declared") << minimalWith([](ZipArchivePlan& s) {
        s.entries[2].uncompressedSize = static_cast<std::uint32_t>(s.entries[2].contents.size() - 1);
    }) << decompress;
    QTest::newRow("stream shorter than declared") << minimalWith([](ZipArchivePlan& s) {
        s.entries[2].uncompressedSize = static_cast<std::uint32_t>(s.entries[2].contents.size() + 1);
    }) << decompress;
    QTest::newRow("bytes after the stream") << minimalWith([](ZipArchivePlan& s) {
        s.entries[1].data = deflateRaw(s.entries[1].contents) + "tail";
    }) << decompress;

    const QString checksum = QStringLiteral("ZIP entry checksum or size mismatch.");
    QTest::newRow("wrong CRC-32") << minimalWith([](ZipArchivePlan& s) { s.entries[2].crc = 1234; }) << checksum;
    QTest::newRow("stored sizes differ") << minimalWith([](ZipArchivePlan& s) {
        s.entries[1].method = 0;
        s.entries[1].uncompressedSize = static_cast<std::uint32_t>(s.entries[1].contents.size() + 1);
    }) << checksum;
    QTest::newRow("directory with contents")
        << minimalWith([](ZipArchivePlan& s) { s.entries.append(stored("payload/", "x")); }) << checksum;

    const QString directoryData = QStringLiteral("Unexpected ZIP directory data.");
    QTest::newRow("junk after the last record") << minimalWith([](ZipArchivePlan& s) {
        s.afterDirectory = "junk";
        s.afterDirectoryCountsAsDirectory = true;
    }) << directoryData;
    QTest::newRow("no entries but a directory") << [] {
        ZipArchivePlan s;
        s.afterDirectory = "abcd";
        s.afterDirectoryCountsAsDirectory = true;
        return buildZip(s);
    }() << directoryData;

    QTest::newRow("file below a file") << minimalWith([](ZipArchivePlan& s) { s.entries.append(stored("payload")); })
                                       << QStringLiteral("ZIP file and directory collide.");
    QTest::newRow("no README") << minimalWith([](ZipArchivePlan& s) { s.entries.removeAt(1); })
                               << QStringLiteral("The package needs a manifest and README.");
    QTest::newRow("README in other case") << minimalWith([](ZipArchivePlan& s) { s.entries[1].name = "Readme.md"; })
                                          << QStringLiteral("The package needs a manifest and README.");
    QTest::newRow("no manifest") << minimalWith([](ZipArchivePlan& s) { s.entries.removeAt(0); })
                                 << QStringLiteral("The package needs a manifest and README.");

    const QString invalidManifest = QStringLiteral("Invalid manifest.json.");
    QTest::newRow("manifest not JSON") << withManifestBytes("id=orvane") << invalidManifest;
    QTest::newRow("manifest an array") << withManifestBytes("[]") << invalidManifest;
    QTest::newRow("manifest key twice")
        << withManifestBytes(R"({"id":"orvane-network-video-addon","formatVersion":1,"version":"1.0.0",)"
                             R"("contract":"network-video-abi-v2","version":"1.0.0"})")
        << invalidManifest;
    QTest::newRow("agreement key twice") << fullWith([](ZipArchivePlan& s) {
        const QJsonObject declaration = agreementDeclaration("licenses/LICENSE.txt", kAgreementText);
        const QByteArray digest = declaration.value(QStringLiteral("sha256")).toString().toLatin1();
        findEntry(s, "manifest.json")->contents =
            R"({"id":"orvane-network-video-addon","formatVersion":2,"version":"1.0.0",)"
            R"("contract":"network-video-abi-v2","agreements":[{"path":"licenses/LICENSE.txt","sha256":")"
            + digest + R"(","path":"licenses/LICENSE.txt"}]})";
    }) << invalidManifest;

    const QString unsupported = QStringLiteral("Unsupported add-on manifest.");
    QTest::newRow("extra key") << withManifest([](QJsonObject& m) { m.insert(QStringLiteral("extra"), 1); })
                               << unsupported;
    QTest::newRow("runtimeStatus 2") << withManifest([](QJsonObject& m) { m.insert(QStringLiteral("runtimeStatus"), 2); })
                                     << unsupported;
    QTest::newRow("formatVersion as text")
        << withManifest([](QJsonObject& m) { m.insert(QStringLiteral("formatVersion"), QStringLiteral("1")); })
        << unsupported;
    QTest::newRow("formatVersion 3") << withManifest([](QJsonObject& m) { m.insert(QStringLiteral("formatVersion"), 3); })
                                     << unsupported;
    QTest::newRow("agreements in version 1")
        << withManifest([](QJsonObject& m) { m.insert(QStringLiteral("agreements"), QJsonArray()); }) << unsupported;
    QTest::newRow("agreements not an array")
        << withManifest([](QJsonObject& m) { m.insert(QStringLiteral("agreements"), QStringLiteral("x")); }, true)
        << unsupported;
    QTest::newRow("version 1.02.0")
        << withManifest([](QJsonObject& m) { m.insert(QStringLiteral("version"), QStringLiteral("1.02.0")); })
        << unsupported;
    QTest::newRow("version 1.2")
        << withManifest([](QJsonObject& m) { m.insert(QStringLiteral("version"), QStringLiteral("1.2")); })
        << unsupported;
    QTest::newRow("version of 10,000 digits") << withManifest([](QJsonObject& m) {
        m.insert(QStringLiteral("version"), QStringLiteral("1.0.") + QString(10000, u'1'));
    }) << unsupported;
    QTest::newRow("unknown id")
        << withManifest([](QJsonObject& m) { m.insert(QStringLiteral("id"), QStringLiteral("other-addon")); })
        << unsupported;
    QTest::newRow("id in other case") << withManifest([](QJsonObject& m) {
        m.insert(QStringLiteral("id"), QStringLiteral("Orvane-Network-Video-Addon"));
    }) << unsupported;
    QTest::newRow("wrong contract")
        << withManifest([](QJsonObject& m) { m.insert(QStringLiteral("contract"), QStringLiteral("network-video-abi-v1")); })
        << unsupported;

    QTest::newRow("directory outside") << minimalWith([](ZipArchivePlan& s) { s.entries.append(stored("Payload/Other/")); })
                                       << QStringLiteral("Unexpected package directory: payload/other");

    const auto notText = [](const QByteArray& name) {
        return QStringLiteral("License documents must be UTF-8 text: %1").arg(QString::fromUtf8(name));
    };
    QTest::newRow("licence not .txt or .md") << withLicence("licenses/COPYING.pdf", "text") << notText("licenses/COPYING.pdf");
    QTest::newRow("licence empty") << withLicence("licenses/EMPTY.txt", "") << notText("licenses/EMPTY.txt");
    QTest::newRow("licence over 1 MiB") << withLicence("licenses/BIG.txt", QByteArray(1048577, 'a'))
                                        << notText("licenses/BIG.txt");
    QTest::newRow("licence with NUL") << withLicence("licenses/ZERO.txt", QByteArray("a\0b", 3))
                                      << notText("licenses/ZERO.txt");
    QTest::newRow("licence not UTF-8") << withLicence("licenses/LATIN1.txt", "caf\xe9") << notText("licenses/LATIN1.txt");

    // The parts read whole, shown and recorded are bounded by their declared sizes, before
    // anything is inflated: a manifest of one huge string never reaches the JSON parser.
    const auto tooLarge = [](const QString& path) { return QStringLiteral("A package document is too large: %1").arg(path); };
    QTest::newRow("manifest over 64 KiB")
        << withManifestBytes(QByteArray("{\"id\":\"") + QByteArray(65536, 'a') + "\"}") << tooLarge("manifest.json");
    QTest::newRow("manifest of 380 MiB declared") << minimalWith([](ZipArchivePlan& s) {
        ZipEntryPlan* manifest = findEntry(s, "manifest.json");
        manifest->uncompressedSize = 380u * 1024 * 1024;
    }) << tooLarge("manifest.json");
    QTest::newRow("README over 1 MiB") << minimalWith([](ZipArchivePlan& s) {
        findEntry(s, "README.md")->contents = QByteArray(1048577, 'r');
    }) << tooLarge("README.md");
    QTest::newRow("licences over 4 MiB together") << minimalWith([](ZipArchivePlan& s) {
        for (int i = 0; i < 4; ++i)
            s.entries.append(stored("licenses/part" + QByteArray::number(i) + ".txt", QByteArray(1048576, 'l')));
        s.entries.append(stored("licenses/part4.txt", "l"));
    }) << tooLarge("licenses/part4.txt");

    const auto unexpectedFile = [](const QString& path) { return QStringLiteral("Unexpected package file: %1").arg(path); };
    QTest::newRow("payload of another folder") << withEntryName("payload/other/x.so")
                                               << unexpectedFile(QStringLiteral("payload/other/x.so"));
    QTest::newRow("file at the root") << withEntryName("extra.txt") << unexpectedFile(QStringLiteral("extra.txt"));
    QTest::newRow("payload folder in other case") << withEntryName("payload/Network-Video-Addons/x.so")
                                                  << unexpectedFile(QStringLiteral("payload/Network-Video-Addons/x.so"));

    const QString needsAgreement = QStringLiteral("The package needs an agreement document.");
    QTest::newRow("no agreements") << withAgreements(QJsonArray()) << needsAgreement;
    QJsonArray seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen.append(agreementDeclaration("licenses/LICENSE.txt", kAgreementText));
    QTest::newRow("17 agreements") << withAgreements(seventeen) << needsAgreement;

    const QString invalidDeclaration = QStringLiteral("Invalid agreement declaration.");
    const QJsonObject valid = agreementDeclaration("licenses/LICENSE.txt", kAgreementText);
    QJsonObject upper = valid;
    upper.insert(QStringLiteral("sha256"), valid.value(QStringLiteral("sha256")).toString().toUpper());
    QJsonObject third = valid;
    third.insert(QStringLiteral("title"), QStringLiteral("Licence"));
    QJsonObject outside = agreementDeclaration("README.md", "x");
    QJsonObject unsafeDeclared = agreementDeclaration("licenses/../LICENSE.txt", kAgreementText);
    QJsonObject folded = agreementDeclaration("LICENSES/license.txt", kAgreementText);
    folded.insert(QStringLiteral("path"), QStringLiteral("licenses/license.TXT"));
    QTest::newRow("upper-case digest") << withAgreements({upper}) << invalidDeclaration;
    QTest::newRow("declaration not an object") << withAgreements({QStringLiteral("licenses/LICENSE.txt")})
                                               << invalidDeclaration;
    QTest::newRow("declaration with third key") << withAgreements({third}) << invalidDeclaration;
    QTest::newRow("declaration outside licenses") << withAgreements({outside}) << invalidDeclaration;
    QTest::newRow("declaration unsafe") << withAgreements({unsafeDeclared}) << invalidDeclaration;
    QTest::newRow("declared twice in other case") << withAgreements({valid, folded}) << invalidDeclaration;

    const auto changed = [](const QString& path) {
        return QStringLiteral("An agreement document is missing or changed: %1").arg(path);
    };
    QJsonObject otherDigest = agreementDeclaration("licenses/LICENSE.txt", "other text");
    QTest::newRow("agreement digest differs") << withAgreements({otherDigest})
                                              << changed(QStringLiteral("licenses/LICENSE.txt"));
    QTest::newRow("agreement document absent")
        << withAgreements({agreementDeclaration("licenses/MISSING.txt", kAgreementText)})
        << changed(QStringLiteral("licenses/MISSING.txt"));
    QTest::newRow("agreement path in other case")
        << withAgreements({agreementDeclaration("licenses/license.txt", kAgreementText)})
        << changed(QStringLiteral("licenses/license.txt"));

    QTest::newRow("executable in other case") << minimalWith([](ZipArchivePlan& s) {
        s.entries[2].name = "payload/network-video-addons/Orvane-network-video-addon.so";
    }) << QStringLiteral("The add-on executable is missing.");
}

void TestAddonPackage::refusesCraftedPackages()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, message);
    const QString path = writePackage(archive);
    QVERIFY(!path.isEmpty());
    AddonPackageInfo info = sentinelInfo();
    QString error = QStringLiteral("unset");
    QVERIFY(!verifyAddonPackage(path, &info, &error));
    QCOMPARE(error, message);
    // A refusal leaves the caller's record as it was.
    QCOMPARE(info.packageSha256, QStringLiteral("untouched"));
    QCOMPARE(info.readme, QByteArray("kept"));
    QVERIFY(info.files.isEmpty());
    // The error text is optional.
    QVERIFY(!verifyAddonPackage(path, &info, nullptr));
}

void TestAddonPackage::acceptsValidPackages_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<int>("payloadFiles");
    QTest::addColumn<bool>("unzipReadsIt");

    QTest::newRow("format 1, three files") << buildZip(minimalPackage()) << 1 << true;
    QTest::newRow("format 2 with directories and licences") << buildZip(fullPackage()) << 2 << true;
    QTest::newRow("runtimeStatus 1")
        << withManifest([](QJsonObject& m) { m.insert(QStringLiteral("runtimeStatus"), 1); }) << 1 << true;
    QTest::newRow("stored entries") << minimalWith([](ZipArchivePlan& s) {
        for (ZipEntryPlan& e : s.entries)
            e.method = 0;
    }) << 1 << true;
    QTest::newRow("licence extension in upper case") << withLicence("licenses/EXTRA.TXT", "text") << 2 << true;
    QTest::newRow("format 1 licence of any bytes")
        << minimalWith([](ZipArchivePlan& s) { s.entries.append(stored("licenses/COPYING.pdf", QByteArray("\0\xff", 2))); })
        << 1 << true;
    QTest::newRow("comment of 65535 bytes")
        << minimalWith([](ZipArchivePlan& s) { s.comment = QByteArray(65535, 'c'); }) << 1 << true;
    QTest::newRow("comment holding an end signature")
        << minimalWith([](ZipArchivePlan& s) { s.comment = QByteArray("PK\x05\x06", 4) + QByteArray(30, 'c'); }) << 1
        << false; // unzip takes the last signature it finds for the end record
    QTest::newRow("1000 entries") << minimalWith([](ZipArchivePlan& s) {
        for (int i = 0; i < 997; ++i)
            s.entries.append(stored("payload/network-video-addons/f" + QByteArray::number(i)));
    }) << 998 << true;
    QTest::newRow("directory entries of the allowed forms") << minimalWith([](ZipArchivePlan& s) {
        s.entries.append(stored("Licenses/"));
        s.entries.append(stored("PAYLOAD/"));
        s.entries.append(stored("payload/network-video-addons/"));
        s.entries.append(stored("payload/network-video-addons/sub/"));
        s.entries.append(stored("licenses/deep/er/"));
    }) << 1 << true;
    QTest::newRow("data descriptor flag") << minimalWith([](ZipArchivePlan& s) { s.entries[2].flags = 8; }) << 1
                                          << false; // the builder writes no descriptor, which unzip wants
    // At the part limits exactly.
    QTest::newRow("manifest of 64 KiB") << minimalWith([](ZipArchivePlan& s) {
        ZipEntryPlan* manifest = findEntry(s, "manifest.json");
        manifest->contents += QByteArray(65536 - manifest->contents.size(), ' ');
    }) << 1 << true;
    QTest::newRow("README of 1 MiB") << minimalWith([](ZipArchivePlan& s) {
        findEntry(s, "README.md")->contents = QByteArray(1048576, 'r');
    }) << 1 << true;
    QTest::newRow("licences of 4 MiB together") << minimalWith([](ZipArchivePlan& s) {
        for (int i = 0; i < 4; ++i)
            s.entries.append(stored("licenses/part" + QByteArray::number(i) + ".txt", QByteArray(1048576, 'l')));
    }) << 1 << true;
    // At the path limits exactly: a part of 255 bytes (also in three-byte characters) and a path
    // of 1024 bytes, as a file and as a directory entry (whose trailing slash is not part of it).
    const QByteArray path1024 = "licenses/" + QByteArray("abcdefghi/").repeated(101) + "xxxxx";
    QTest::newRow("a part of 255 bytes") << withEntryName("licenses/" + repeated('a', 255)) << 1 << true;
    QTest::newRow("a part of 85 three-byte characters")
        << withEntryName("licenses/" + QByteArray("\xe3\x81\x82").repeated(85)) << 1 << true;
    QTest::newRow("a path of 1024 bytes") << withEntryName(path1024) << 1 << true;
    QTest::newRow("a payload file name at its limit")
        << withEntryName("payload/network-video-addons/" + repeated('p', kMaxAtomicFileNameBytes)) << 2 << true;
    QTest::newRow("a payload folder part of 255 bytes")
        << withEntryName("payload/network-video-addons/" + repeated('d', 255) + "/x") << 2 << true;
    QTest::newRow("a directory of 1024 bytes") << minimalWith([&](ZipArchivePlan& s) { s.entries.append(stored(path1024 + "/")); })
                                               << 1 << true;
    QTest::newRow("extra fields and comments") << minimalWith([](ZipArchivePlan& s) {
        s.entries[2].centralExtra = QByteArray("\x55\x54\x05\x00\x03\x00\x00\x00\x00", 9);
        s.entries[2].centralComment = "comment";
    }) << 1 << true;
}

void TestAddonPackage::acceptsValidPackages()
{
    QFETCH(QByteArray, archive);
    QFETCH(int, payloadFiles);
    QFETCH(bool, unzipReadsIt);
    const QString path = writePackage(archive);
    AddonPackageInfo info;
    QString error;
    QVERIFY2(verifyAddonPackage(path, &info, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(info.files.size(), payloadFiles);
    QCOMPARE(info.packageSha256, sha256Hex(archive));
    QCOMPARE(info.manifest.value(QStringLiteral("id")).toString(), QStringLiteral("orvane-network-video-addon"));
    for (const AddonPackageFile& file : info.files)
        QCOMPARE(file.sha256, sha256Hex(file.contents));
    if (unzipReadsIt)
        QVERIFY2(unzipAgrees(path), "unzip -t refused a package the reader accepts");
}

void TestAddonPackage::fullPackageContents()
{
    const QString path = writePackage(buildZip(fullPackage()));
    AddonPackageInfo info;
    QVERIFY(verifyAddonPackage(path, &info));
    QCOMPARE(info.readme, QByteArray("# Network video add-on\n\nSends and receives network video.\n"));
    // Payload paths lose "payload/" and come in package path order.
    QCOMPARE(info.files.at(0).path, QStringLiteral("network-video-addons/data/table.bin"));
    QCOMPARE(info.files.at(0).contents, QByteArray(300, '\x01'));
    QCOMPARE(info.files.at(1).path, QStringLiteral("network-video-addons/orvane-network-video-addon.so"));
    // A declared document is an agreement only; the rest are notices.
    QCOMPARE(info.agreements.size(), 1);
    QCOMPARE(info.agreements.at(0).path, QStringLiteral("licenses/LICENSE.txt"));
    QCOMPARE(info.agreements.at(0).contents, kAgreementText);
    QCOMPARE(info.agreements.at(0).sha256, sha256Hex(kAgreementText));
    QCOMPARE(info.notices.size(), 1);
    QCOMPARE(info.notices.at(0).path, QStringLiteral("licenses/third-party/NOTICE.md"));
    QCOMPARE(info.manifest.value(QStringLiteral("formatVersion")).toInt(), 2);

    AddonPackageInfo minimal;
    QVERIFY(verifyAddonPackage(writePackage(buildZip(minimalPackage()), QStringLiteral("min.orvaneaddon")), &minimal));
    QVERIFY(minimal.agreements.isEmpty());
    QVERIFY(minimal.notices.isEmpty());
}

void TestAddonPackage::fileLevelRefusals()
{
    QString error;
    QVERIFY(!verifyAddonPackage(writePackage(buildZip(minimalPackage())), nullptr, &error));
    QCOMPARE(error, QStringLiteral("No package destination."));

    AddonPackageInfo info;
    const QString missing = QStringLiteral("The add-on package is missing or too large.");
    QVERIFY(!verifyAddonPackage(m_dir.filePath(QStringLiteral("absent.orvaneaddon")), &info, &error));
    QCOMPARE(error, missing);
    error.clear();
    QVERIFY(!verifyAddonPackage(m_dir.path(), &info, &error));
    QCOMPARE(error, missing);
}

void TestAddonPackage::sizeLimitIsInclusive()
{
    // Sparse files: the limit is checked on the size before anything is read.
    const QString path = m_dir.filePath(QStringLiteral("large.orvaneaddon"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(addonpackage::kMaxPackageBytes + 1));
    file.close();
    AddonPackageInfo info;
    QString error;
    QVERIFY(!verifyAddonPackage(path, &info, &error));
    QCOMPARE(error, QStringLiteral("The add-on package is missing or too large."));

    // Exactly 300 MiB is read; a file of zeros then has no end record.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(addonpackage::kMaxPackageBytes));
    file.close();
    QVERIFY(!verifyAddonPackage(path, &info, &error));
    QCOMPARE(error, QStringLiteral("Unsupported ZIP structure."));
    QFile::remove(path);
}

void TestAddonPackage::shippedPackagePasses()
{
    const QString folder = QStringLiteral(ORVANE_ADDON_PACKAGES_DIR);
    const QStringList packages =
        QDir(folder).entryList({shippedAddonPackagePattern(QStringLiteral("orvane-network-video-addon"))}, QDir::Files);
    QCOMPARE(packages.size(), 1);
    const QString path = folder + u'/' + packages.first();
    AddonPackageInfo info;
    QString error;
    QVERIFY2(verifyAddonPackage(path, &info, &error), qPrintable(error));
    QCOMPARE(info.manifest.value(QStringLiteral("formatVersion")).toInt(), 2);
    QVERIFY(!info.agreements.isEmpty());
    QCOMPARE(packages.first(), QStringLiteral("orvane-network-video-addon-%1-linux-x64.orvaneaddon")
                                   .arg(info.manifest.value(QStringLiteral("version")).toString()));
    const auto executable = std::find_if(info.files.cbegin(), info.files.cend(), [](const AddonPackageFile& f) {
        return f.path == QStringLiteral("network-video-addons/orvane-network-video-addon.so");
    });
    QVERIFY(executable != info.files.cend());
    QVERIFY(executable->contents.startsWith("\x7f" "ELF"));
    QVERIFY2(unzipAgrees(path), "unzip -t refused the shipped package");
}

void TestAddonPackage::duplicateKeyScan_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("unique");
    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("key twice") << QByteArray(R"({"a":1,"a":2})") << false;
    QTest::newRow("key twice with spaces") << QByteArray("{\"a\" :1,\n\"a\"\t: 2}") << false;
    QTest::newRow("same key in nested object") << QByteArray(R"({"a":{"a":1}})") << true;
    QTest::newRow("siblings in array") << QByteArray(R"([{"a":1},{"a":1}])") << true;
    QTest::newRow("twice inside array element") << QByteArray(R"({"b":[{"c":1,"c":2}]})") << false;
    QTest::newRow("escape decodes to the same key") << QByteArray(R"({"a":1,"\u0061":2})") << false;
    QTest::newRow("keys differ in case") << QByteArray(R"({"a":1,"A":2})") << true;
    QTest::newRow("escaped quote in key") << QByteArray(R"({"x\"y":1,"x\"y":2})") << false;
    QTest::newRow("string values are not keys") << QByteArray(R"({"a":"a","b":"a"})") << true;
    QTest::newRow("open object") << QByteArray("{") << false;
    QTest::newRow("close without open") << QByteArray("}") << false;
    QTest::newRow("string not closed") << QByteArray(R"({"a)") << false;
}

void TestAddonPackage::duplicateKeyScan()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, unique);
    QCOMPARE(addonpackage::jsonHasNoDuplicateKeys(json), unique);
}

void TestAddonPackage::rawInflateIsExact_data()
{
    QTest::addColumn<QByteArray>("compressed");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");
    const QByteArray text = QByteArray("network video ").repeated(100);
    QTest::newRow("exact") << deflateRaw(text) << qint64(text.size()) << true;
    QTest::newRow("one byte short") << deflateRaw(text) << qint64(text.size() - 1) << false;
    QTest::newRow("one byte long") << deflateRaw(text) << qint64(text.size() + 1) << false;
    QTest::newRow("input after the end") << deflateRaw(text) + "x" << qint64(text.size()) << false;
    QTest::newRow("cut short") << deflateRaw(text).chopped(2) << qint64(text.size()) << false;
    QTest::newRow("empty stream") << deflateRaw(QByteArray()) << qint64(0) << true;
    QTest::newRow("no input") << QByteArray() << qint64(0) << false;
    QTest::newRow("zlib header") << qCompress(text).mid(4) << qint64(text.size()) << false;
}

void TestAddonPackage::rawInflateIsExact()
{
    QFETCH(QByteArray, compressed);
    QFETCH(qint64, size);
    QFETCH(bool, accepted);
    QByteArray output = "before";
    QCOMPARE(addonpackage::inflateRawEntry(compressed.constData(), compressed.size(), size, &output), accepted);
    if (accepted)
        QCOMPARE(output.size(), size);
    else
        QCOMPARE(output, QByteArray("before"));
}

void TestAddonPackage::utf8TextDocuments_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("text");
    QTest::newRow("ascii") << QByteArray("licence") << true;
    QTest::newRow("japanese") << QString::fromUtf8("\xe5\x88\xa9\xe7\x94\xa8\xe8\xa6\x8f\xe7\xb4\x84").toUtf8() << true;
    // Decoding drops a byte-order mark, so the bytes do not come back the same.
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbflicence") << false;
    QTest::newRow("exactly 1 MiB") << QByteArray(1048576, 'a') << true;
    QTest::newRow("1 MiB and one byte") << QByteArray(1048577, 'a') << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << false;
    QTest::newRow("latin-1") << QByteArray("caf\xe9") << false;
    QTest::newRow("cut sequence") << QByteArray("\xe5\x88") << false;
}

void TestAddonPackage::utf8TextDocuments()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, text);
    QCOMPARE(addonpackage::isUtf8TextDocument(bytes), text);
}

void TestAddonPackage::versions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("1.10.0 > 1.9.9") << QStringLiteral("1.10.0") << QStringLiteral("1.9.9") << 1;
    QTest::newRow("1.9.9 < 1.10.0") << QStringLiteral("1.9.9") << QStringLiteral("1.10.0") << -1;
    QTest::newRow("equal") << QStringLiteral("2.0.1") << QStringLiteral("2.0.1") << 0;
    QTest::newRow("patch decides") << QStringLiteral("2.0.1") << QStringLiteral("2.0.2") << -1;
    QTest::newRow("major decides first") << QStringLiteral("10.0.0") << QStringLiteral("9.99.99") << 1;
    QTest::newRow("two parts compare equal") << QStringLiteral("1.2") << QStringLiteral("1.3.0") << 0;
    QTest::newRow("four parts compare equal") << QStringLiteral("1.2.3.4") << QStringLiteral("0.0.1") << 0;
    QTest::newRow("empty part kept") << QStringLiteral("1..3") << QStringLiteral("1.0.3") << -1;
}

void TestAddonPackage::versions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(compareAddonVersions(a, b), order);

    QVERIFY(isAddonVersion(QStringLiteral("0.0.0")));
    QVERIFY(isAddonVersion(QStringLiteral("1.10.0")));
    QVERIFY(!isAddonVersion(QStringLiteral("1.02.0")));
    QVERIFY(!isAddonVersion(QStringLiteral("1.2")));
    QVERIFY(!isAddonVersion(QStringLiteral("1.2.3\n")));
    QVERIFY(!isAddonVersion(QStringLiteral("v1.2.3")));
    // Each part at most nine digits: a version stays short enough to show and to compare.
    QVERIFY(isAddonVersion(QStringLiteral("999999999.999999999.999999999")));
    QVERIFY(!isAddonVersion(QStringLiteral("1000000000.0.0")));
    QVERIFY(!isAddonVersion(QStringLiteral("0.0.") + QString(100000, u'9')));
}

PLOVIS_TEST_GUILESS_MAIN(TestAddonPackage)
#include "tst_addonpackage.moc"
