#pragma once

// A test-side ZIP writer that can break any field on purpose: each entry and the end record
// may override what the reader checks (signatures, methods, sizes, CRC-32, names, offsets), so
// crafted packages reach every refusal of the package reader. Also writes the valid packages
// the tests, fuzz seeds and benchmark start from.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace addontest {

struct ZipEntryPlan {
    QByteArray name;                        // name in the central directory
    QByteArray contents;                    // uncompressed contents
    int method = 8;                         // 0 stored, 8 deflate; anything else is written as given
    int compressionLevel = 6;               // deflate level for method 8
    std::optional<QByteArray> localName;    // name in the local header (default: name)
    std::optional<int> localMethod;         // method in the local header (default: method)
    std::optional<QByteArray> data;         // the stored data in place of the compressed contents
    std::optional<std::uint32_t> crc;
    std::optional<std::uint32_t> compressedSize;
    std::optional<std::uint32_t> uncompressedSize;
    std::optional<std::uint32_t> localOffset;
    std::uint16_t flags = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localSignature = 0x04034b50;
    std::uint32_t centralSignature = 0x02014b50;
    QByteArray centralExtra;
    QByteArray centralComment;
};

struct ZipArchivePlan {
    QList<ZipEntryPlan> entries;
    QByteArray comment;
    QByteArray afterDirectory;              // bytes between the central directory and the end record
    bool afterDirectoryCountsAsDirectory = false; // the directory size covers afterDirectory
    QByteArray afterEnd;                    // bytes after the comment
    std::uint16_t diskNumber = 0;
    std::uint16_t directoryDisk = 0;
    std::optional<std::uint16_t> entriesOnDisk;
    std::optional<std::uint16_t> totalEntries;
    std::optional<std::uint32_t> directorySize;
    std::optional<std::uint32_t> directoryOffset;
};

// Raw deflate (no header) of the bytes at the level.
QByteArray deflateRaw(const QByteArray& bytes, int level = 6);

// Xorshift bytes from the state, each masked (0x7f: seven random bits per byte, which deflate
// gets to about 0.88 of its size, like a shared library that compresses poorly).
QByteArray pseudoRandomBytes(qint64 size, std::uint64_t& state, unsigned char mask = 0xff);

// The archive bytes of the plan.
QByteArray buildZip(const ZipArchivePlan& plan);

// Writes the bytes to the path; true when all were written.
bool writeBytes(const QString& path, const QByteArray& bytes);

// The manifest of the network video add-on with the format version and, for version 2, the
// agreements given ({"path", "sha256"} objects).
QJsonObject networkVideoManifest(int formatVersion, const QJsonArray& agreements = QJsonArray(),
                                 const QString& version = QStringLiteral("1.2.3"));

QByteArray manifestBytes(const QJsonObject& manifest);

// The agreement declaration of a document.
QJsonObject agreementDeclaration(const QByteArray& path, const QByteArray& contents);

// A package of format version 1: manifest, README and the executable.
ZipArchivePlan minimalPackage();

// A package of format version 2 with a directory entry, two payload files, one agreement
// ("licenses/LICENSE.txt") and one notice ("licenses/third-party/NOTICE.md").
ZipArchivePlan fullPackage();

// The entry of the plan with the name; nullptr when there is none.
ZipEntryPlan* findEntry(ZipArchivePlan& plan, const QByteArray& name);

inline const QByteArray kExecutableEntry = "payload/network-video-addons/orvane-network-video-addon.so";
inline const QByteArray kAgreementText = "Orvane network video add-on licence.\nUse as permitted.\n";
inline const QByteArray kNoticeText = "# Third-party notices\n\nNone besides the runtime.\n";

} // namespace addontest
