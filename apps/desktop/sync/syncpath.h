#pragma once

// Machine-independent names of media files. A sync path is the owner's role name, "|" and the
// file's absolute path on the owner machine ("primary|/home/op/clip.mp4"). A copy of the other
// machine's file lives in the local sync folder below "<owner>/<folder tail>".
//
// Three absolute forms are understood on every machine, so both ends map a path alike:
//   "//server/share/a.mov"  network share   tail "UNC/server/share/a.mov"
//   "c:/Media/x.mp4"        drive letter    tail "C/Media/x.mp4"
//   "/home/op/clip.mp4"     POSIX           tail "ROOT/home/op/clip.mp4"
// Backslashes count as separators only in the first two forms (a backslash is an ordinary
// character of a POSIX file name). Paths of the first two forms compare without regard to case,
// POSIX paths with it (A.mp4 and a.mp4 are two files). Free functions without state; any thread.

#include "sync/syncrole.h"

#include <QString>

namespace plovis::sync {

// The path with "/" separators and without redundant separators, "." or ".." segments
// ("/../x" gives "/x"; a relative path keeps leading ".." segments).
QString cleanSyncPath(const QString& path);

// The form in which two local paths are compared: cleaned, and case-folded for the two Windows
// forms only (POSIX names that differ in letter case are two files).
QString syncPathKey(const QString& path);

// True for the three absolute forms above.
bool isAbsoluteSyncPath(const QString& path);

// The folder as an absolute, cleaned path (a relative folder is taken from the current
// directory); empty for an empty folder.
QString normalizedSyncRoot(const QString& folder);

// True when the cleaned path lies below the folder (the folder itself is not inside).
bool isInsideSyncRoot(const QString& path, const QString& root);

// The folder tail of an absolute path and back; empty for anything else.
QString encodeSyncFolderTail(const QString& path);
QString decodeSyncFolderTail(const QString& tail);

// The sync path of a local file: a copy in the layout below the sync folder names its owner and
// original path, anything else is this machine's own file.
QString makeSyncPath(const QString& localPath, SyncRole role, const QString& root);

// The local file a sync path names, or empty. This machine's own files resolve to their
// (absolute) path; the other machine's only to a place inside the sync folder, whatever the
// other machine sends. Empty too for a relative path, a root alone, a ".." in the tail and a
// backslash in a name below a folder of a Windows form (it would separate there).
QString resolveSyncPath(const QString& syncPath, SyncRole role, const QString& root);

} // namespace plovis::sync
