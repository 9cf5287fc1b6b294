#pragma once

// A folder on storage that answers with I/O errors, as a failing disk or a network share does:
// a FUSE file system in this process (libfuse3, served by a thread of its own) that mirrors a
// temporary folder and fails one chosen kind of call with EIO once told to. Where libfuse3 is
// missing or mounting is refused, isMounted() is false and the caller skips. Unmounted on
// destruction.

#include <QString>
#include <QtGlobal>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

class FailingFolder
{
public:
    enum class Failure { None, Write, Fsync, Close, Rename };

    FailingFolder();
    ~FailingFolder();
    FailingFolder(const FailingFolder&) = delete;
    FailingFolder& operator=(const FailingFolder&) = delete;

    bool isMounted() const { return mounted_; }
    // The mounted folder; empty when not mounted.
    QString path() const { return mounted_ ? mountPoint_ : QString(); }
    // The folder behind the mount, to look at what really reached the disk.
    QString backingPath() const { return backing_; }
    // Why it is not mounted, for the skip message.
    QString problem() const { return problem_; }

    // From now on every call of this kind fails with EIO (None: nothing fails); writes only
    // from this offset of a file on, so that a large write is cut short part way.
    void failFrom(Failure failure, qint64 writeOffset = 0)
    {
        writeOffset_.store(writeOffset);
        failure_.store(failure);
    }
    Failure failure() const { return failure_.load(); }
    qint64 failingWriteOffset() const { return writeOffset_.load(); }

    struct Server;

private:
    QTemporaryDir temp_;
    QString mountPoint_;
    QString backing_;
    QString problem_;
    bool mounted_ = false;
    std::atomic<Failure> failure_{Failure::None};
    std::atomic<qint64> writeOffset_{0};
    std::unique_ptr<Server> server_;
};
