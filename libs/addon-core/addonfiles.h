#pragma once

// The file functions of the add-on core: JSON and digest readers, the destination check for
// files below the installation root, and the atomic writer used for every file the core
// writes. Free functions on the caller's thread; each refusal is false with one sentence in
// the optional error text.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Reads the whole file and parses it; true, with the object stored in the target, only when
// the file opened, parsed without error and holds an object. Otherwise the target is unchanged.
bool readJsonObjectFile(const QString& path, QJsonObject* target);

// SHA-256 of the file's bytes as 64 lower-case hex digits, read as a stream; empty when the
// file cannot be opened or read.
QString fileSha256Hex(const QString& path);

// True when fileSha256Hex(path) equals the expected text exactly (case-sensitive); false for a
// file that cannot be read, whatever the expected text.
bool fileHasSha256(const QString& path, const QString& expectedSha256);

// True when the relative path may be written below the installation root: the path is safe,
// the root holds the program ("orvane"), and no existing part of root + "/" + path, the file
// itself included, is a symbolic link. Messages: "Invalid destination path.",
// "The Orvane installation was not found.", "A destination uses a reparse point: %1".
bool checkAddonDestination(const QString& root, const QString& relativePath, QString* error = nullptr);

// Writes the whole file so that readers see the old or the new contents: creates the folder,
// writes a temporary file beside the target (created exclusively, never through a link),
// syncs it and renames it over the name, then syncs the folder. A target or folder that is a
// symbolic link is refused, so a link planted in a user-writable folder never redirects the
// write. Messages: "Could not create the destination directory %1: %2." (the folder) and
// "Could not write %1: %2." (the path), %2 the system's reason ("No space left on device").
// On failure the previous file is unchanged and no temporary is left.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The longest file name (in bytes) that writeFileAtomically can place: its temporary is the name
// and at most kAtomicTemporaryNameExtraBytes more ("." + name + "." + up to 13 base-36 digits +
// ".tmp"), and a folder entry holds at most 255 bytes. A longer name can never be written, so the
// package reader refuses it rather than queue a job that fails on every run.
inline constexpr int kAtomicTemporaryNameExtraBytes = 19;
inline constexpr int kMaxAtomicFileNameBytes = 255 - kAtomicTemporaryNameExtraBytes;

// True when the path itself (not its target) is a symbolic link.
bool isSymbolicLinkPath(const QString& path);
