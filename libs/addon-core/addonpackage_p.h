#pragma once

// Building blocks of the package reader, exposed for its tests and fuzz targets.

#include "addonpackage.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace addonpackage {

// The package limits.
inline constexpr qint64 kMaxPackageBytes = 314572800;      // 300 MiB, whole file and compressed entry
inline constexpr qint64 kMaxUncompressedBytes = 419430400; // 400 MiB, one entry and all together
inline constexpr int kMaxEntries = 1000;
inline constexpr qint64 kEndRecordSearchBytes = 65557;     // end record plus the longest comment
inline constexpr qint64 kMaxLicenceDocumentBytes = 1048576;
inline constexpr int kMaxAgreements = 16;
inline constexpr int kMaxPathBytes = 1024;
inline constexpr int kMaxPathPartBytes = 255;
// What the parts that are read whole, shown and kept in the installed record may hold once
// inflated, checked against the declared sizes before anything is inflated: the manifest, the
// README and all licence documents together. They keep the installed record (and a job that
// carries it as "oldRecord") far below the job file limit.
inline constexpr qint64 kMaxManifestBytes = 65536;
inline constexpr qint64 kMaxReadmeBytes = 1048576;
inline constexpr qint64 kMaxLicenceDocumentsBytes = 4194304;

// The package file read whole (at most kMaxPackageBytes, a regular file), as verifyAddonPackage
// reads it; "The add-on package is missing or too large." otherwise. A caller that must use
// exactly the bytes it verified (staging, installing) reads once and verifies the bytes.
bool readAddonPackageFile(const QString& path, QByteArray* bytes, QString* error);

// verifyAddonPackage on bytes already read: the same checks from the size limit on.
bool verifyAddonPackageBytes(QByteArray bytes, AddonPackageInfo* info, QString* error);

// Little-endian values at an offset the caller has bounded.
inline std::uint16_t readU16LE(const QByteArray& bytes, qint64 offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + offset);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t readU32LE(const QByteArray& bytes, qint64 offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + offset);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Raw deflate (no zlib or gzip header) of the whole input into exactly `size` bytes, in one
// call; true only when the stream ends, all input is used and exactly `size` bytes came out.
bool inflateRawEntry(const char* compressed, qint64 compressedSize, qint64 size, QByteArray* output);

// A single pass over raw JSON: false when an object repeats a key (compared after decoding,
// with case), a string is not closed, a "}" has no object, or an object is left open.
bool jsonHasNoDuplicateKeys(const QByteArray& json);

// Not empty, at most 1 MiB, no NUL byte, and valid UTF-8 (decoding and encoding again gives
// the same bytes).
bool isUtf8TextDocument(const QByteArray& bytes);

// True when decoding the bytes as UTF-8 and encoding again gives the same bytes.
bool isRoundTripUtf8(const QByteArray& bytes);

} // namespace addonpackage
