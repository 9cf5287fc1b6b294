#pragma once

// A file system made full for a test: a file named "filler" in the folder, written in 4 KiB
// blocks until the file system refuses more (on a small tmpfs the test mounted there). Whatever
// is written in that file system afterwards fails with ENOSPC, as on a full disk.

#include <QString>
#include <QtGlobal>

// True once the file system refused a write of the filler (it is full); false when the filler
// could not be created at all.
bool fillFileSystemOf(const QString& folder);

// Mounts a tmpfs of 64 KiB on the folder (which must exist), for the caller to fill. False where
// this machine lets the test mount nothing (not root): the caller skips.
bool mountSmallFileSystem(const QString& folder);
void unmountFileSystem(const QString& folder);

// While it lives, a write that takes a regular file of this process past `bytes` fails (EFBIG)
// as a write to a full disk does, on any machine and without root: the file size limit, with
// SIGXFSZ ignored. Files already larger stay readable.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return set_; }

private:
    bool set_ = false;
    quint64 previousSoft_ = 0;
    void (*previousHandler_)(int) = nullptr;
};
