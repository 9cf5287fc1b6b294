#pragma once

// The add-on identity table and the validators every add-on operation applies to paths and
// digests. Free functions, reentrant, callable from any thread; the regular expressions are
// compiled once per process on first use.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The known add-on ids, in their fixed order: "orvane-network-video-addon".
QStringList knownAddonIds();

// The add-on's library relative to the installation root
// ("network-video-addons/orvane-network-video-addon.so"; ".dll" on Windows); empty for an
// unknown id (ids compare case-sensitively).
QString addonExecutableFor(const QString& id);

// The add-on's own files in the installation: addonExecutableFor(id) when it is not empty,
// otherwise nothing. A manual uninstall removes only these.
QStringList knownAddonFiles(const QString& id);

// True when the path is safe and lies inside the add-on's own folder (the first section of
// its executable path) + "/", compared without regard to letter case. Always false for an
// unknown id.
bool isAddonPayloadPath(const QString& id, const QString& relativePath);

// The manifest contract a package of the id must declare: "network-video-abi-v2" for the
// network video add-on, empty for any other id.
QString addonContractFor(const QString& id);

// The platform part of shipped package names: "linux-x64" here ("windows-x64" on Windows).
QString addonPackagePlatform();

// The file name pattern of the id's shipped packages in "addon-packages":
// id + "-*-" + addonPackagePlatform() + ".orvaneaddon".
QString shippedAddonPackagePattern(const QString& id);

// The rule for every path inside a package and every relative path the core writes or
// removes: not empty, relative, no "\", ":" or NUL; every "/"-part non-empty, not "." or "..",
// not ending in a space or a dot, no control character, and not a reserved device name
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9 before the first dot, any case).
bool isSafeAddonPath(const QString& path);

// True for exactly 64 lower-case hexadecimal digits.
bool isSha256Hex(const QString& text);

// SHA-256 of the bytes as 64 lower-case hex digits.
QString sha256Hex(const QByteArray& bytes);

// Stores the message in the error text when one is given; returns false. Every refusal of the
// core goes through it, so callers may pass no error text.
bool failWithError(QString* error, const QString& message);
