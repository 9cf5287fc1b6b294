#include "support/failingfolder.h"

#include <QDir>
#include <QFile>

#ifdef ORVANE_TEST_HAVE_FUSE3

#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

struct Mirror
{
    QByteArray root;
    const FailingFolder* folder = nullptr;
};

} // namespace

struct FailingFolder::Server
{
    Mirror mirror;
    fuse* session = nullptr;
    std::thread loop;
};

namespace {

Mirror& mirror()
{
    return *static_cast<Mirror*>(fuse_get_context()->private_data);
}

QByteArray backed(const char* path)
{
    return mirror().root + path;
}

bool failing(FailingFolder::Failure kind)
{
    return mirror().folder->failure() == kind;
}

int result(int returned)
{
    return returned < 0 ? -errno : returned;
}

int mirrorGetattr(const char* path, struct stat* st, fuse_file_info* fi)
{
    return result(fi ? ::fstat(int(fi->fh), st) : ::lstat(backed(path).constData(), st));
}

int mirrorReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    DIR* dir = ::opendir(backed(path).constData());
    if (!dir)
        return -errno;
    while (dirent* entry = ::readdir(dir))
        fill(buffer, entry->d_name, nullptr, 0, fuse_fill_dir_flags(0));
    ::closedir(dir);
    return 0;
}

int mirrorOpen(const char* path, fuse_file_info* fi)
{
    const int fd = ::open(backed(path).constData(), fi->flags & ~O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}

int mirrorCreate(const char* path, mode_t mode, fuse_file_info* fi)
{
    const int fd = ::open(backed(path).constData(), fi->flags, mode);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}

int mirrorRead(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi)
{
    return result(int(::pread(int(fi->fh), buffer, size, offset)));
}

int mirrorWrite(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* fi)
{
    if (failing(FailingFolder::Failure::Write)) {
        // What lies before the failing offset is written, as a disk that fails part way does.
        const off_t from = off_t(mirror().folder->failingWriteOffset());
        if (offset >= from)
            return -EIO;
        size = std::min(size, size_t(from - offset));
    }
    return result(int(::pwrite(int(fi->fh), buffer, size, offset)));
}

int mirrorFlush(const char*, fuse_file_info*)
{
    return failing(FailingFolder::Failure::Close) ? -EIO : 0;
}

int mirrorRelease(const char*, fuse_file_info* fi)
{
    ::close(int(fi->fh));
    return 0;
}

int mirrorFsync(const char*, int, fuse_file_info* fi)
{
    if (failing(FailingFolder::Failure::Fsync))
        return -EIO;
    return result(::fsync(int(fi->fh)));
}

int mirrorRename(const char* from, const char* to, unsigned int flags)
{
    if (flags != 0)
        return -EINVAL;
    if (failing(FailingFolder::Failure::Rename))
        return -EIO;
    return result(::rename(backed(from).constData(), backed(to).constData()));
}

int mirrorUnlink(const char* path)
{
    return result(::unlink(backed(path).constData()));
}

int mirrorMkdir(const char* path, mode_t mode)
{
    return result(::mkdir(backed(path).constData(), mode));
}

int mirrorRmdir(const char* path)
{
    return result(::rmdir(backed(path).constData()));
}

int mirrorTruncate(const char* path, off_t size, fuse_file_info* fi)
{
    return result(fi ? ::ftruncate(int(fi->fh), size) : ::truncate(backed(path).constData(), size));
}

int mirrorChmod(const char* path, mode_t mode, fuse_file_info* fi)
{
    return result(fi ? ::fchmod(int(fi->fh), mode) : ::chmod(backed(path).constData(), mode));
}

int mirrorChown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi)
{
    return result(fi ? ::fchown(int(fi->fh), uid, gid) : ::lchown(backed(path).constData(), uid, gid));
}

int mirrorUtimens(const char* path, const timespec times[2], fuse_file_info* fi)
{
    return result(fi ? ::futimens(int(fi->fh), times)
                     : ::utimensat(AT_FDCWD, backed(path).constData(), times, AT_SYMLINK_NOFOLLOW));
}

int mirrorStatfs(const char* path, struct statvfs* volume)
{
    return result(::statvfs(backed(path).constData(), volume));
}

void* mirrorInit(fuse_conn_info*, fuse_config* config)
{
    // Every call reaches the mirror, none is answered from the kernel's caches.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 0;
    return fuse_get_context()->private_data;
}

fuse_operations mirrorOperations()
{
    fuse_operations ops{};
    ops.init = mirrorInit;
    ops.getattr = mirrorGetattr;
    ops.readdir = mirrorReaddir;
    ops.open = mirrorOpen;
    ops.create = mirrorCreate;
    ops.read = mirrorRead;
    ops.write = mirrorWrite;
    ops.flush = mirrorFlush;
    ops.release = mirrorRelease;
    ops.fsync = mirrorFsync;
    ops.rename = mirrorRename;
    ops.unlink = mirrorUnlink;
    ops.mkdir = mirrorMkdir;
    ops.rmdir = mirrorRmdir;
    ops.truncate = mirrorTruncate;
    ops.chmod = mirrorChmod;
    ops.chown = mirrorChown;
    ops.utimens = mirrorUtimens;
    ops.statfs = mirrorStatfs;
    return ops;
}

} // namespace

FailingFolder::FailingFolder()
{
    mountPoint_ = temp_.filePath("share");
    backing_ = temp_.filePath("disk");
    if (!temp_.isValid() || !QDir().mkpath(mountPoint_) || !QDir().mkpath(backing_)) {
        problem_ = QStringLiteral("no temporary folder");
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        problem_ = QStringLiteral("/dev/fuse is not available");
        return;
    }
    auto server = std::make_unique<Server>();
    server->mirror = Mirror{QFile::encodeName(backing_), this};
    char program[] = "orvane-test-failing-folder";
    char* argv[] = {program, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, argv);
    const fuse_operations ops = mirrorOperations();
    fuse* session = fuse_new(&args, &ops, sizeof ops, &server->mirror);
    fuse_opt_free_args(&args);
    if (!session) {
        problem_ = QStringLiteral("the FUSE session could not be made");
        return;
    }
    if (fuse_mount(session, QFile::encodeName(mountPoint_).constData()) != 0) {
        fuse_destroy(session);
        problem_ = QStringLiteral("mounting through FUSE was refused");
        return;
    }
    server->session = session;
    server->loop = std::thread([session] { fuse_loop(session); });
    server_ = std::move(server);
    mounted_ = true;
}

FailingFolder::~FailingFolder()
{
    if (!server_)
        return;
    failure_.store(Failure::None);
    // The unmount ends the loop: its next read of the device finds the session gone.
    fuse_exit(server_->session);
    fuse_unmount(server_->session);
    server_->loop.join();
    fuse_destroy(server_->session);
}

#else

struct FailingFolder::Server
{
};

FailingFolder::FailingFolder()
{
    problem_ = QStringLiteral("the tests were built without libfuse3");
}

FailingFolder::~FailingFolder() = default;

#endif
