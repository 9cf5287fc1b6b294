#include "addonzipbuilder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>

#include <zlib.h>

namespace addontest {

namespace {

void putU16(QByteArray& out, std::uint32_t value)
{
    out.append(static_cast<char>(value & 0xff)).append(static_cast<char>((value >> 8) & 0xff));
}

void putU32(QByteArray& out, std::uint32_t value)
{
    putU16(out, value & 0xffff);
    putU16(out, value >> 16);
}

std::uint32_t crcOf(const QByteArray& bytes)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}

ZipEntryPlan entry(const QByteArray& name, const QByteArray& contents, int method = 8)
{
    ZipEntryPlan plan;
    plan.name = name;
    plan.contents = contents;
    plan.method = method;
    return plan;
}

} // namespace

QByteArray deflateRaw(const QByteArray& bytes, int level)
{
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray buildZip(const ZipArchivePlan& plan)
{
    QByteArray archive;
    QByteArray directory;
    for (const ZipEntryPlan& e : plan.entries) {
        const QByteArray data = e.data ? *e.data : (e.method == 8 ? deflateRaw(e.contents, e.compressionLevel) : e.contents);
        const std::uint32_t crc = e.crc ? *e.crc : crcOf(e.contents);
        const std::uint32_t compressed = e.compressedSize ? *e.compressedSize : static_cast<std::uint32_t>(data.size());
        const std::uint32_t uncompressed =
            e.uncompressedSize ? *e.uncompressedSize : static_cast<std::uint32_t>(e.contents.size());
        const QByteArray localName = e.localName ? *e.localName : e.name;
        const std::uint32_t localOffset = e.localOffset ? *e.localOffset : static_cast<std::uint32_t>(archive.size());

        putU32(archive, e.localSignature);
        putU16(archive, 20);
        putU16(archive, e.flags);
        putU16(archive, static_cast<std::uint32_t>(e.localMethod ? *e.localMethod : e.method));
        putU32(archive, 0); // time and date
        putU32(archive, crc);
        putU32(archive, compressed);
        putU32(archive, uncompressed);
        putU16(archive, static_cast<std::uint32_t>(localName.size()));
        putU16(archive, 0);
        archive.append(localName).append(data);

        putU32(directory, e.centralSignature);
        putU16(directory, (3u << 8) | 20); // made by Unix
        putU16(directory, 20);
        putU16(directory, e.flags);
        putU16(directory, static_cast<std::uint32_t>(e.method));
        putU32(directory, 0);
        putU32(directory, crc);
        putU32(directory, compressed);
        putU32(directory, uncompressed);
        putU16(directory, static_cast<std::uint32_t>(e.name.size()));
        putU16(directory, static_cast<std::uint32_t>(e.centralExtra.size()));
        putU16(directory, static_cast<std::uint32_t>(e.centralComment.size()));
        putU16(directory, 0); // disk
        putU16(directory, 0); // internal attributes
        putU32(directory, e.externalAttributes);
        putU32(directory, localOffset);
        directory.append(e.name).append(e.centralExtra).append(e.centralComment);
    }
    const std::uint32_t directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive.append(directory);
    archive.append(plan.afterDirectory);
    const std::uint32_t directorySize = static_cast<std::uint32_t>(
        directory.size() + (plan.afterDirectoryCountsAsDirectory ? plan.afterDirectory.size() : 0));
    const auto count = static_cast<std::uint16_t>(plan.entries.size());
    putU32(archive, 0x06054b50);
    putU16(archive, plan.diskNumber);
    putU16(archive, plan.directoryDisk);
    putU16(archive, plan.entriesOnDisk ? *plan.entriesOnDisk : (plan.totalEntries ? *plan.totalEntries : count));
    putU16(archive, plan.totalEntries ? *plan.totalEntries : count);
    putU32(archive, plan.directorySize ? *plan.directorySize : directorySize);
    putU32(archive, plan.directoryOffset ? *plan.directoryOffset : directoryOffset);
    putU16(archive, static_cast<std::uint32_t>(plan.comment.size()));
    archive.append(plan.comment).append(plan.afterEnd);
    return archive;
}

QByteArray pseudoRandomBytes(qint64 size, std::uint64_t& state, unsigned char mask)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes[i] = static_cast<char>(state & mask);
    }
    return bytes;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QJsonObject networkVideoManifest(int formatVersion, const QJsonArray& agreements, const QString& version)
{
    QJsonObject manifest{{QStringLiteral("id"), QStringLiteral("orvane-network-video-addon")},
                         {QStringLiteral("formatVersion"), formatVersion},
                         {QStringLiteral("version"), version},
                         {QStringLiteral("contract"), QStringLiteral("network-video-abi-v2")}};
    if (formatVersion == 2)
        manifest.insert(QStringLiteral("agreements"), agreements);
    return manifest;
}

QByteArray manifestBytes(const QJsonObject& manifest)
{
    return QJsonDocument(manifest).toJson();
}

QJsonObject agreementDeclaration(const QByteArray& path, const QByteArray& contents)
{
    return QJsonObject{
        {QStringLiteral("path"), QString::fromUtf8(path)},
        {QStringLiteral("sha256"),
         QString::fromLatin1(QCryptographicHash::hash(contents, QCryptographicHash::Sha256).toHex())}};
}

ZipArchivePlan minimalPackage()
{
    ZipArchivePlan plan;
    plan.entries = {entry("manifest.json", manifestBytes(networkVideoManifest(1))),
                    entry("README.md", "# Network video add-on\n"),
                    entry(kExecutableEntry, QByteArray(4096, 'x') + "ELF stand-in")};
    return plan;
}

ZipArchivePlan fullPackage()
{
    const QJsonArray agreements{agreementDeclaration("licenses/LICENSE.txt", kAgreementText)};
    ZipArchivePlan plan;
    plan.entries = {entry("manifest.json", manifestBytes(networkVideoManifest(2, agreements))),
                    entry("README.md", "# Network video add-on\n\nSends and receives network video.\n"),
                    entry("payload/", QByteArray(), 0),
                    entry("payload/network-video-addons/", QByteArray(), 0),
                    entry(kExecutableEntry, QByteArray(8192, 'y') + "ELF stand-in"),
                    entry("payload/network-video-addons/data/table.bin", QByteArray(300, '\x01'), 0),
                    entry("licenses/LICENSE.txt", kAgreementText),
                    entry("licenses/third-party/NOTICE.md", kNoticeText)};
    return plan;
}

ZipEntryPlan* findEntry(ZipArchivePlan& plan, const QByteArray& name)
{
    for (ZipEntryPlan& e : plan.entries) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

} // namespace addontest
