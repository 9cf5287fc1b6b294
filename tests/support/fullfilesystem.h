#pragma once

// A file system made full for a test: a file named "filler" in the folder, written in 4 KiB
// blocks until the file system refuses more (on a small tmpfs the test mounted there). Whatever
// is written in that file system afterwards fails with ENOSPC, as on a full disk.

#include <QString>

// True once the file system refused a write of the filler (it is full); false when the filler
// could not be created at all.
bool fillFileSystemOf(const QString& folder);
