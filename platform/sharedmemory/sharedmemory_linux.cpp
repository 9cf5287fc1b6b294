#include "sharedmemory.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <utility>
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

} // namespace plovis::platform
