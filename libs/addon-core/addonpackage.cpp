#include "addonpackage.h"

#include "addonfiles.h"
#include "addonidentity.h"
#include "addonpackage_p.h"
#include "platform/files/regularfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <zlib.h>

using namespace addonpackage;

namespace {

constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr qint64 kEndRecordBytes = 22;
constexpr qint64 kCentralHeaderBytes = 46;
constexpr qint64 kLocalHeaderBytes = 30;
constexpr std::uint32_t kUnixFileTypeSymlink = 0xA;

const QString kManifestName = QStringLiteral("manifest.json");
const QString kReadmeName = QStringLiteral("README.md");
const QString kPayloadPrefix = QStringLiteral("payload/");
const QString kLicensesPrefix = QStringLiteral("licenses/");

// The archive's entries as read from the central directory, before any package rule.
struct ZipEntries {
    QMap<QString, QByteArray> files; // path as stored (case kept) -> contents; ordered by path
    QSet<QString> foldedPaths;       // every path, case-folded
    QSet<QString> foldedDirectories; // directory paths, case-folded
};

struct EndRecord {
    qint64 position = 0;
    int entries = 0;
    qint64 directoryOffset = 0;
};

bool readPackageBytes(const QString& path, QByteArray* bytes, QString* error)
{
    const QString missing = QStringLiteral("The add-on package is missing or too large.");
    QFile file;
    if (!plovis::platform::openRegularFileForReading(file, path, kMaxPackageBytes, nullptr))
        return failWithError(error, missing);
    // Bounded even if the file grows after the size check.
    QByteArray data(file.size() + 1, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < data.size()) {
        const qint64 got = file.read(data.data() + filled, data.size() - filled);
        if (got < 0)
            return failWithError(error, missing);
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > kMaxPackageBytes)
        return failWithError(error, missing);
    data.truncate(filled);
    *bytes = std::move(data);
    return true;
}

bool findEndRecord(const QByteArray& bytes, EndRecord* end, QString* error)
{
    const QString unsupported = QStringLiteral("Unsupported ZIP structure.");
    const qint64 size = bytes.size();
    const qint64 lowest = std::max<qint64>(0, size - kEndRecordSearchBytes);
    qint64 found = -1;
    for (qint64 e = size - kEndRecordBytes; e >= lowest; --e) {
        if (readU32LE(bytes, e) == kEndRecordSignature && e + kEndRecordBytes + readU16LE(bytes, e + 20) == size) {
            found = e;
            break;
        }
    }
    if (found < 0)
        return failWithError(error, unsupported);
    const int entriesOnDisk = readU16LE(bytes, found + 8);
    const int entries = readU16LE(bytes, found + 10);
    const qint64 directorySize = readU32LE(bytes, found + 12);
    const qint64 directoryOffset = readU32LE(bytes, found + 16);
    if (readU16LE(bytes, found + 4) != 0 || readU16LE(bytes, found + 6) != 0 || entriesOnDisk != entries
        || entries > kMaxEntries || directorySize + directoryOffset != found)
        return failWithError(error, unsupported);
    *end = EndRecord{found, entries, directoryOffset};
    return true;
}

bool hasOverlongPart(const QByteArray& path)
{
    if (path.size() > kMaxPathBytes)
        return true;
    qsizetype partStart = 0;
    while (partStart <= path.size()) {
        qsizetype slash = path.indexOf('/', partStart);
        if (slash < 0)
            slash = path.size();
        if (slash - partStart > kMaxPathPartBytes)
            return true;
        partStart = slash + 1;
    }
    return false;
}

// A payload file is installed under its own name by the atomic writer, whose temporary beside it
// needs room of its own; a longer name would pass here and then fail every run of the job.
bool hasUninstallableName(const QByteArray& path)
{
    return path.startsWith("payload/")
           && path.size() - (path.lastIndexOf('/') + 1) > kMaxAtomicFileNameBytes;
}

// The declared size of a file that is read whole, shown or recorded against its part's limit;
// licence documents count together. Other files are bounded by the package limits alone.
bool fitsPartLimit(const QString& path, qint64 uncompressedSize, qint64* licenceBytes)
{
    if (path == kManifestName)
        return uncompressedSize <= kMaxManifestBytes;
    if (path == kReadmeName)
        return uncompressedSize <= kMaxReadmeBytes;
    if (path.startsWith(kLicensesPrefix)) {
        *licenceBytes += uncompressedSize;
        return *licenceBytes <= kMaxLicenceDocumentsBytes;
    }
    return true;
}

// Checks one entry's local header and returns its data through `contents`.
bool readEntryData(const QByteArray& bytes, qint64 central, qint64 directoryOffset, QByteArrayView name,
                   QByteArray* contents, QString* error)
{
    const int method = readU16LE(bytes, central + 10);
    const qint64 compressedSize = readU32LE(bytes, central + 20);
    const qint64 uncompressedSize = readU32LE(bytes, central + 24);
    const qint64 local = readU32LE(bytes, central + 42);
    const QString invalidLocal = QStringLiteral("Invalid local ZIP entry.");
    if (local + kLocalHeaderBytes > central || readU32LE(bytes, local) != kLocalHeaderSignature
        || readU16LE(bytes, local + 8) != method)
        return failWithError(error, invalidLocal);
    const qint64 localNameLength = readU16LE(bytes, local + 26);
    const qint64 localExtraLength = readU16LE(bytes, local + 28);
    const qint64 nameStart = local + kLocalHeaderBytes;
    if (nameStart + localNameLength > central
        || QByteArrayView(bytes.constData() + nameStart, localNameLength) != name)
        return failWithError(error, invalidLocal);
    // The data must end before the central directory, not merely before this entry's record.
    const qint64 dataStart = nameStart + localNameLength + localExtraLength;
    if (dataStart + compressedSize > directoryOffset)
        return failWithError(error, QStringLiteral("Overlapping ZIP entry."));

    if (method == 0) {
        *contents = bytes.mid(dataStart, compressedSize);
    } else if (!inflateRawEntry(bytes.constData() + dataStart, compressedSize, uncompressedSize, contents)) {
        return failWithError(error, QStringLiteral("Could not decompress ZIP entry."));
    }
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(contents->constData()), static_cast<uInt>(contents->size())));
    if (contents->size() != uncompressedSize || crc != readU32LE(bytes, central + 16))
        return failWithError(error, QStringLiteral("ZIP entry checksum or size mismatch."));
    return true;
}

bool readEntries(const QByteArray& bytes, const EndRecord& end, ZipEntries* entries, QString* error)
{
    const QString unsafeEntry = QStringLiteral("Unsupported or unsafe ZIP entry.");
    qint64 central = end.directoryOffset;
    qint64 uncompressedSum = 0;
    qint64 licenceBytes = 0;
    for (int index = 0; index < end.entries; ++index) {
        if (central + kCentralHeaderBytes > end.position || readU32LE(bytes, central) != kCentralHeaderSignature)
            return failWithError(error, QStringLiteral("Invalid ZIP directory."));
        const int flags = readU16LE(bytes, central + 8);
        const int method = readU16LE(bytes, central + 10);
        const qint64 compressedSize = readU32LE(bytes, central + 20);
        const qint64 uncompressedSize = readU32LE(bytes, central + 24);
        const qint64 nameLength = readU16LE(bytes, central + 28);
        const qint64 recordEnd =
            central + kCentralHeaderBytes + nameLength + readU16LE(bytes, central + 30) + readU16LE(bytes, central + 32);
        const std::uint32_t fileType = readU32LE(bytes, central + 38) >> 28;
        uncompressedSum += uncompressedSize;
        if (recordEnd > end.position || (flags & 1) != 0 || (method != 0 && method != 8)
            || fileType == kUnixFileTypeSymlink || compressedSize > kMaxPackageBytes
            || uncompressedSize > kMaxUncompressedBytes || uncompressedSum > kMaxUncompressedBytes)
            return failWithError(error, unsafeEntry);

        const QByteArray nameBytes = bytes.mid(central + kCentralHeaderBytes, nameLength);
        if (!isRoundTripUtf8(nameBytes))
            return failWithError(error, QStringLiteral("Invalid UTF-8 ZIP path."));
        const QString storedName = QString::fromUtf8(nameBytes);
        const bool directory = storedName.endsWith(u'/');
        const QString path = directory ? storedName.chopped(1) : storedName;
        // The limits are on the path: a directory entry's trailing slash is not part of it.
        if (!isSafeAddonPath(path) || hasOverlongPart(directory ? nameBytes.chopped(1) : nameBytes)
            || (!directory && hasUninstallableName(nameBytes)))
            return failWithError(error, QStringLiteral("Unsafe ZIP path: %1").arg(storedName));
        const QString folded = path.toCaseFolded();
        if (entries->foldedPaths.contains(folded))
            return failWithError(error, QStringLiteral("Duplicate ZIP path: %1").arg(storedName));
        entries->foldedPaths.insert(folded);
        if (directory)
            entries->foldedDirectories.insert(folded);

        if (!directory && !fitsPartLimit(path, uncompressedSize, &licenceBytes))
            return failWithError(error, QStringLiteral("A package document is too large: %1").arg(storedName));
        QByteArray contents;
        if (!readEntryData(bytes, central, end.directoryOffset, nameBytes, &contents, error))
            return false;
        if (directory && !contents.isEmpty())
            return failWithError(error, QStringLiteral("ZIP entry checksum or size mismatch."));
        if (!directory)
            entries->files.insert(path, std::move(contents));
        central = recordEnd;
    }
    if (central != end.position)
        return failWithError(error, QStringLiteral("Unexpected ZIP directory data."));
    return true;
}

bool checkFileDirectoryCollisions(const ZipEntries& entries, QString* error)
{
    for (const QString& path : entries.foldedPaths) {
        for (qsizetype slash = path.lastIndexOf(u'/'); slash > 0; slash = path.lastIndexOf(u'/', slash - 1)) {
            const QString ancestor = path.left(slash);
            if (entries.foldedPaths.contains(ancestor) && !entries.foldedDirectories.contains(ancestor))
                return failWithError(error, QStringLiteral("ZIP file and directory collide."));
        }
    }
    return true;
}

bool readManifest(const QByteArray& bytes, QJsonObject* manifest, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !jsonHasNoDuplicateKeys(bytes))
        return failWithError(error, QStringLiteral("Invalid manifest.json."));
    const QJsonObject object = document.object();
    const int formatVersion = object.value(QLatin1StringView("formatVersion")).toInt(-1);
    const QString id = object.value(QLatin1StringView("id")).toString();
    const bool hasRuntimeStatus = object.contains(QLatin1StringView("runtimeStatus"));
    const qsizetype expectedKeys = 4 + (formatVersion == 2 ? 1 : 0) + (hasRuntimeStatus ? 1 : 0);
    if ((formatVersion != 1 && formatVersion != 2) || !knownAddonIds().contains(id)
        || !isAddonVersion(object.value(QLatin1StringView("version")).toString())
        || object.value(QLatin1StringView("contract")).toString() != addonContractFor(id)
        || (hasRuntimeStatus && object.value(QLatin1StringView("runtimeStatus")).toInt(-1) != 1)
        || object.size() != expectedKeys
        || (formatVersion == 2 && !object.value(QLatin1StringView("agreements")).isArray()))
        return failWithError(error, QStringLiteral("Unsupported add-on manifest."));
    *manifest = object;
    return true;
}

bool isAllowedDirectory(const QString& folded, const QString& payloadFolder)
{
    const QString payloadRoot = kPayloadPrefix + payloadFolder;
    return folded == QLatin1StringView("payload") || folded == QLatin1StringView("licenses") || folded == payloadRoot
           || folded.startsWith(kLicensesPrefix) || folded.startsWith(payloadRoot + u'/');
}

bool hasLicenceDocumentName(const QString& path)
{
    return path.endsWith(QLatin1StringView(".txt"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1StringView(".md"), Qt::CaseInsensitive);
}

// Sorts the remaining files into payload and licence documents.
bool sortFiles(ZipEntries* entries, int formatVersion, const QString& payloadFolder, AddonPackageInfo* result,
               QList<AddonPackageFile>* licences, QString* error)
{
    const QString payloadPrefix = kPayloadPrefix + payloadFolder + u'/';
    for (auto it = entries->files.begin(); it != entries->files.end(); ++it) {
        const QString& path = it.key();
        if (path.startsWith(kLicensesPrefix)) {
            if (formatVersion == 2 && (!isUtf8TextDocument(it.value()) || !hasLicenceDocumentName(path)))
                return failWithError(error, QStringLiteral("License documents must be UTF-8 text: %1").arg(path));
            const QString digest = sha256Hex(it.value());
            licences->append(AddonPackageFile{path, std::move(it.value()), digest});
        } else if (path.startsWith(payloadPrefix)) {
            const QString digest = sha256Hex(it.value());
            result->files.append(AddonPackageFile{path.mid(kPayloadPrefix.size()), std::move(it.value()), digest});
        } else {
            return failWithError(error, QStringLiteral("Unexpected package file: %1").arg(path));
        }
    }
    return true;
}

bool readAgreements(const QJsonArray& declarations, QList<AddonPackageFile>* licences, AddonPackageInfo* result,
                    QString* error)
{
    if (declarations.isEmpty() || declarations.size() > kMaxAgreements)
        return failWithError(error, QStringLiteral("The package needs an agreement document."));
    QSet<QString> declared;
    for (const QJsonValue& value : declarations) {
        const QJsonObject declaration = value.toObject();
        const QString path = declaration.value(QLatin1StringView("path")).toString();
        const QString digest = declaration.value(QLatin1StringView("sha256")).toString();
        if (!value.isObject() || declaration.size() != 2 || !path.startsWith(kLicensesPrefix)
            || !isSafeAddonPath(path) || !isSha256Hex(digest) || declared.contains(path.toCaseFolded()))
            return failWithError(error, QStringLiteral("Invalid agreement declaration."));
        declared.insert(path.toCaseFolded());
        const auto document = std::find_if(licences->begin(), licences->end(),
                                           [&](const AddonPackageFile& file) { return file.path == path; });
        if (document == licences->end() || document->sha256 != digest)
            return failWithError(error, QStringLiteral("An agreement document is missing or changed: %1").arg(path));
        // Each document is declared once at most (case-folded), so its contents can move.
        result->agreements.append(AddonPackageFile{document->path, std::move(document->contents), document->sha256});
    }
    for (AddonPackageFile& licence : *licences) {
        if (!declared.contains(licence.path.toCaseFolded()))
            result->notices.append(std::move(licence));
    }
    return true;
}

// The package rules on the archive's entries; fills the result.
bool checkPackage(ZipEntries* entries, AddonPackageInfo* result, QString* error)
{
    if (!entries->files.contains(kManifestName) || !entries->files.contains(kReadmeName))
        return failWithError(error, QStringLiteral("The package needs a manifest and README."));
    const QByteArray manifestBytes = entries->files.take(kManifestName);
    result->readme = entries->files.take(kReadmeName);
    if (!readManifest(manifestBytes, &result->manifest, error))
        return false;
    const QString id = result->manifest.value(QLatin1StringView("id")).toString();
    const int formatVersion = result->manifest.value(QLatin1StringView("formatVersion")).toInt(-1);
    const QString executable = addonExecutableFor(id);
    const QString payloadFolder = executable.section(u'/', 0, 0);

    const QString foldedPayloadFolder = payloadFolder.toCaseFolded();
    for (const QString& directory : std::as_const(entries->foldedDirectories)) {
        if (!isAllowedDirectory(directory, foldedPayloadFolder))
            return failWithError(error, QStringLiteral("Unexpected package directory: %1").arg(directory));
    }
    QList<AddonPackageFile> licences;
    if (!sortFiles(entries, formatVersion, payloadFolder, result, &licences, error))
        return false;
    if (formatVersion == 2) {
        if (!readAgreements(result->manifest.value(QLatin1StringView("agreements")).toArray(), &licences, result, error))
            return false;
    } else {
        result->notices = std::move(licences);
    }
    const bool hasExecutable = std::any_of(result->files.cbegin(), result->files.cend(),
                                           [&](const AddonPackageFile& file) { return file.path == executable; });
    if (!hasExecutable)
        return failWithError(error, QStringLiteral("The add-on executable is missing."));
    return true;
}

} // namespace

bool verifyAddonPackage(const QString& path, AddonPackageInfo* info, QString* error)
{
    if (!info)
        return failWithError(error, QStringLiteral("No package destination."));
    QByteArray bytes;
    if (!readPackageBytes(path, &bytes, error))
        return false;
    return addonpackage::verifyAddonPackageBytes(std::move(bytes), info, error);
}

namespace addonpackage {

bool readAddonPackageFile(const QString& path, QByteArray* bytes, QString* error)
{
    return readPackageBytes(path, bytes, error);
}

bool verifyAddonPackageBytes(QByteArray bytes, AddonPackageInfo* info, QString* error)
{
    if (!info)
        return failWithError(error, QStringLiteral("No package destination."));
    if (bytes.size() > kMaxPackageBytes)
        return failWithError(error, QStringLiteral("The add-on package is missing or too large."));
    if (bytes.size() < kEndRecordBytes)
        return failWithError(error, QStringLiteral("The ZIP is incomplete."));
    EndRecord end;
    ZipEntries entries;
    if (!findEndRecord(bytes, &end, error) || !readEntries(bytes, end, &entries, error)
        || !checkFileDirectoryCollisions(entries, error))
        return false;
    AddonPackageInfo result;
    result.packageSha256 = sha256Hex(bytes);
    // Every entry is out of the archive now: release it before the package rules.
    bytes = QByteArray();
    if (!checkPackage(&entries, &result, error))
        return false;
    *info = std::move(result);
    return true;
}

} // namespace addonpackage

bool isAddonPackageContainerError(const QString& message)
{
    return message.contains(QLatin1StringView("ZIP"));
}

bool isAddonVersion(const QString& text)
{
    // At most nine digits a part: a longer version is no real one, and would only stretch the
    // dialogs that show it.
    static const QRegularExpression version(QRegularExpression::anchoredPattern(
        QStringLiteral("(0|[1-9][0-9]{0,8})\\.(0|[1-9][0-9]{0,8})\\.(0|[1-9][0-9]{0,8})")));
    return version.match(text).hasMatch();
}

int compareAddonVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    if (left.size() != 3 || right.size() != 3)
        return 0;
    for (int i = 0; i < 3; ++i) {
        if (left[i].size() != right[i].size())
            return left[i].size() < right[i].size() ? -1 : 1;
        const int order = left[i].compare(right[i]);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}
