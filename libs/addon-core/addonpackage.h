#pragma once

// The add-on package reader. An ".orvaneaddon" package is a ZIP archive holding
// "manifest.json", "README.md", the payload below "payload/" and licence documents below
// "licenses/". verifyAddonPackage is its only reader: it reads the whole file (at most
// 300 MiB), checks the ZIP structure, every entry, the manifest and the licence documents, and
// hands back the verified contents. It writes nothing and keeps no state; any thread.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// One file of a verified package, owning its uncompressed contents.
struct AddonPackageFile {
    QString path;        // payload: relative to "payload/"; licence documents: the full package path
    QByteArray contents; // uncompressed bytes
    QString sha256;      // sha256Hex(contents)
};

// The verified contents of one package, filled only by verifyAddonPackage and passed by value.
struct AddonPackageInfo {
    QJsonObject manifest;
    QString packageSha256;             // of the whole package file
    QList<AddonPackageFile> files;     // payload files in ascending package path order
    QByteArray readme;                 // "README.md"
    QList<AddonPackageFile> agreements; // declared licence documents, in declaration order
    QList<AddonPackageFile> notices;    // the other licence documents, ascending path order
};

// True, with every field of *info filled (moved in, never copied), when the package passes.
// Otherwise false with one English sentence in the optional error text, and *info untouched.
bool verifyAddonPackage(const QString& path, AddonPackageInfo* info, QString* error = nullptr);

// True for the refusals of verifyAddonPackage that are about the ZIP container rather than the
// package's contents (every such message names the ZIP): a damaged file or no package at all.
bool isAddonPackageContainerError(const QString& message);

// True for three decimal parts of one to nine digits without leading zeros ("1.10.0"; not
// "1.02.0", "1.2" or "1000000000.0.0").
bool isAddonVersion(const QString& text);

// The sign of a - b (-1, 0, 1) in numeric order for valid versions; 0 when either has not
// exactly three "."-parts. Longer parts are larger; parts of equal length compare as text.
int compareAddonVersions(const QString& a, const QString& b);
