#include "sharedmemory.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <utility>
#include <vector>
#include <unistd.h>

namespace plovis::platform {
namespace {

constexpr QLatin1StringView kLocalPrefix("Local\\");

bool isAllowedNameCharacter(QChar c)
{
    return c != u'/' && c != u'\\' && c.unicode() >= 0x20 && c.unicode() != 0x7f;
}

QString systemErrorText(const char* what, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1StringView(what), QString::fromLocal8Bit(std::strerror(error)));
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

void setReason(SharedMemory::OpenError* reason, SharedMemory::OpenError value)
{
    if (reason)
        *reason = value;
}

// Closes a descriptor on every path out of create/open.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// glibc's home of the POSIX shared memory objects.
constexpr const char* kObjectFolder = "/dev/shm";

struct ObjectOnDisk {
    QByteArray fileName;
    dev_t device = 0;
    ino_t inode = 0;
    bool held = false;
};

bool isProcessFolder(const char* name)
{
    if (!*name)
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

// Marks the objects that a process holds open (both sides keep their descriptor for the whole
// life of the mapping). False when a process of this user has descriptors that cannot be read:
// nothing may be taken as abandoned then. Another user's process cannot open a 0600 object of
// this user, unless this user is root, who reads every process.
bool markHeldObjects(std::vector<ObjectOnDisk>& objects)
{
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return false;
    const uid_t self = ::geteuid();
    bool complete = true;
    while (const dirent* process = ::readdir(processes)) {
        if (!isProcessFolder(process->d_name))
            continue;
        const QByteArray folder = QByteArray("/proc/") + process->d_name;
        DIR* descriptors = ::opendir((folder + "/fd").constData());
        if (!descriptors) {
            const int reason = errno;
            struct stat owner {};
            if (reason == ENOENT || ::stat(folder.constData(), &owner) != 0)
                continue; // ended meanwhile
            if (self == 0 || owner.st_uid == self)
                complete = false;
            continue;
        }
        while (const dirent* descriptor = ::readdir(descriptors)) {
            struct stat target {};
            if (descriptor->d_name[0] == '.' || ::fstatat(::dirfd(descriptors), descriptor->d_name, &target, 0) != 0)
                continue;
            for (ObjectOnDisk& object : objects) {
                if (object.device == target.st_dev && object.inode == target.st_ino)
                    object.held = true;
            }
        }
        ::closedir(descriptors);
    }
    ::closedir(processes);
    return complete;
}

} // namespace

QString sharedMemorySystemName(const QString& sectionName)
{
    if (!sectionName.startsWith(kLocalPrefix))
        return QString();
    const QString rest = sectionName.mid(kLocalPrefix.size());
    if (rest.isEmpty() || rest == QLatin1StringView(".") || rest == QLatin1StringView(".."))
        return QString();
    for (const QChar c : rest) {
        if (!isAllowedNameCharacter(c))
            return QString();
    }
    const QString systemName = u'/' + rest;
    // glibc keeps the object as /dev/shm/<rest>: the rest must fit a file name.
    if (rest.toUtf8().size() > NAME_MAX)
        return QString();
    return systemName;
}

SharedMemory::SharedMemory(const QString& sectionName, const QString& systemName, int fd, void* data,
                           std::size_t size, bool owner)
    : m_name(sectionName), m_systemName(systemName), m_fd(fd), m_data(data), m_size(size), m_owner(owner)
{
}

SharedMemory::~SharedMemory()
{
    if (m_owner)
        unlink();
    ::munmap(m_data, m_size);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SharedMemory::isIntact() const
{
    struct stat status {};
    return m_fd >= 0 && ::fstat(m_fd, &status) == 0 && status.st_size >= 0
        && static_cast<std::size_t>(status.st_size) >= m_size;
}

bool SharedMemory::unlink()
{
    if (m_unlinked)
        return true;
    if (::shm_unlink(m_systemName.toUtf8().constData()) != 0 && errno != ENOENT)
        return false;
    m_unlinked = true;
    return true;
}

std::unique_ptr<SharedMemory> SharedMemory::create(const QString& sectionName, std::size_t size, QString* error)
{
    const QString systemName = sharedMemorySystemName(sectionName);
    if (systemName.isEmpty()) {
        setError(error, QStringLiteral("Invalid shared memory name: %1").arg(sectionName));
        return nullptr;
    }
    if (size == 0 || size > static_cast<std::size_t>(LONG_MAX)) {
        setError(error, QStringLiteral("Invalid shared memory size: %1").arg(size));
        return nullptr;
    }
    const QByteArray name = systemName.toUtf8();
    FileDescriptor descriptor;
    // fchmod below: the mode given here is narrowed by the umask, never widened.
    descriptor.fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor.fd < 0) {
        setError(error, systemErrorText("shm_open", errno));
        return nullptr;
    }
    const auto failAndUnlink = [&](const char* what) {
        const int savedErrno = errno;
        ::shm_unlink(name.constData());
        setError(error, systemErrorText(what, savedErrno));
        return nullptr;
    };
    if (::fchmod(descriptor.fd, S_IRUSR | S_IWUSR) != 0)
        return failAndUnlink("fchmod");
    if (::ftruncate(descriptor.fd, static_cast<off_t>(size)) != 0)
        return failAndUnlink("ftruncate");
    // The size alone reserves nothing: on a full /dev/shm the first write to a page would end the
    // process with SIGBUS. Every page is taken now, so a full volume is a refusal here.
    if (const int refused = ::posix_fallocate(descriptor.fd, 0, static_cast<off_t>(size)); refused != 0) {
        errno = refused;
        return failAndUnlink("posix_fallocate");
    }
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor.fd, 0);
    if (data == MAP_FAILED)
        return failAndUnlink("mmap");
    const int fd = std::exchange(descriptor.fd, -1);
    return std::unique_ptr<SharedMemory>(new SharedMemory(sectionName, systemName, fd, data, size, true));
}

std::unique_ptr<SharedMemory> SharedMemory::open(const QString& sectionName, std::size_t size, OpenError* reason,
                                                 QString* error)
{
    setReason(reason, OpenError::None);
    const QString systemName = sharedMemorySystemName(sectionName);
    if (systemName.isEmpty()) {
        setReason(reason, OpenError::NotFound);
        setError(error, QStringLiteral("Invalid shared memory name: %1").arg(sectionName));
        return nullptr;
    }
    FileDescriptor descriptor;
    descriptor.fd = ::shm_open(systemName.toUtf8().constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
    if (descriptor.fd < 0) {
        setReason(reason, OpenError::NotFound);
        setError(error, systemErrorText("shm_open", errno));
        return nullptr;
    }
    struct stat status {};
    if (::fstat(descriptor.fd, &status) != 0) {
        setReason(reason, OpenError::Refused);
        setError(error, systemErrorText("fstat", errno));
        return nullptr;
    }
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        setReason(reason, OpenError::Refused);
        setError(error, QStringLiteral("Shared memory %1 is not a private object of this user").arg(sectionName));
        return nullptr;
    }
    // Mapping past the end of the object would fault on first touch, so the size must match.
    if (status.st_size < 0 || static_cast<std::size_t>(status.st_size) != size) {
        setReason(reason, OpenError::WrongSize);
        setError(error, QStringLiteral("Shared memory %1 has %2 bytes, expected %3")
                            .arg(sectionName, QString::number(status.st_size), QString::number(size)));
        return nullptr;
    }
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor.fd, 0);
    if (data == MAP_FAILED) {
        setReason(reason, OpenError::MapFailed);
        setError(error, systemErrorText("mmap", errno));
        return nullptr;
    }
    const int fd = std::exchange(descriptor.fd, -1);
    return std::unique_ptr<SharedMemory>(new SharedMemory(sectionName, systemName, fd, data, size, false));
}

int SharedMemory::removeAbandoned(const QString& sectionPrefix)
{
    const QString systemPrefix = sharedMemorySystemName(sectionPrefix);
    if (systemPrefix.isEmpty())
        return 0;
    const QByteArray prefix = systemPrefix.toUtf8().mid(1);
    DIR* folder = ::opendir(kObjectFolder);
    if (!folder)
        return 0;
    std::vector<ObjectOnDisk> objects;
    while (const dirent* entry = ::readdir(folder)) {
        if (std::strncmp(entry->d_name, prefix.constData(), std::size_t(prefix.size())) != 0)
            continue;
        struct stat status {};
        if (::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)
            || status.st_uid != ::geteuid())
            continue;
        objects.push_back({QByteArray(entry->d_name), status.st_dev, status.st_ino});
    }
    ::closedir(folder);
    if (objects.empty() || !markHeldObjects(objects))
        return 0;
    int removed = 0;
    for (const ObjectOnDisk& object : objects) {
        if (object.held)
            continue;
        // Only the object that was looked at: a name taken again meanwhile is a new section.
        struct stat now {};
        const QByteArray path = QByteArray(kObjectFolder) + '/' + object.fileName;
        if (::lstat(path.constData(), &now) != 0 || now.st_dev != object.device || now.st_ino != object.inode)
            continue;
        if (::shm_unlink(('/' + object.fileName).constData()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace plovis::platform
