#include "namedevent.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

namespace plovis::platform {
namespace {

constexpr QLatin1StringView kLocalPrefix("Local\\");
// glibc keeps a semaphore as the file "sem.<name>" in /dev/shm, so four bytes of NAME_MAX go.
constexpr qsizetype kMaxSystemNameBytes = 251;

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

timespec monotonicDeadline(int timeoutMs)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long nanoseconds = static_cast<long long>(now.tv_nsec) + static_cast<long long>(timeoutMs % 1000) * 1000000LL;
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + timeoutMs / 1000 + static_cast<time_t>(nanoseconds / 1000000000LL);
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);
    return deadline;
}

} // namespace

struct NamedEvent::Handle {
    sem_t* semaphore = SEM_FAILED;
};

QString namedEventSystemName(const QString& eventName)
{
    if (!eventName.startsWith(kLocalPrefix))
        return QString();
    const QString rest = eventName.mid(kLocalPrefix.size());
    if (rest.isEmpty())
        return QString();
    for (const QChar c : rest) {
        if (!isAllowedNameCharacter(c))
            return QString();
    }
    const QString systemName = QStringLiteral("/u%1-%2").arg(QString::number(getuid()), rest);
    if (systemName.toUtf8().size() > kMaxSystemNameBytes)
        return QString();
    return systemName;
}

NamedEvent::NamedEvent(const QString& eventName, const QString& systemName, Handle* handle, bool owner)
    : m_name(eventName), m_systemName(systemName), m_handle(handle), m_owner(owner)
{
}

NamedEvent::~NamedEvent()
{
    if (m_owner)
        unlink();
    sem_close(m_handle->semaphore);
}

std::unique_ptr<NamedEvent> NamedEvent::create(const QString& eventName, QString* error)
{
    // O_EXCL: a name somebody else made first is never adopted as ours.
    return openSystemEvent(eventName, true, error);
}

std::unique_ptr<NamedEvent> NamedEvent::open(const QString& eventName, QString* error)
{
    return openSystemEvent(eventName, false, error);
}

std::unique_ptr<NamedEvent> NamedEvent::openSystemEvent(const QString& eventName, bool createNew, QString* error)
{
    const QString systemName = namedEventSystemName(eventName);
    if (systemName.isEmpty()) {
        setError(error, QStringLiteral("Invalid event name."));
        return nullptr;
    }
    const QByteArray encoded = systemName.toUtf8();
    sem_t* semaphore = createNew ? sem_open(encoded.constData(), O_CREAT | O_EXCL, S_IRUSR | S_IWUSR, 0u)
                                 : sem_open(encoded.constData(), 0);
    if (semaphore == SEM_FAILED) {
        setError(error, systemErrorText(createNew ? "Could not create the event" : "Could not open the event", errno));
        return nullptr;
    }
    return std::unique_ptr<NamedEvent>(new NamedEvent(eventName, systemName, new Handle{semaphore}, createNew));
}

bool NamedEvent::set()
{
    int value = 0;
    if (sem_getvalue(m_handle->semaphore, &value) == 0 && value > 0)
        return true;
    return sem_post(m_handle->semaphore) == 0;
}

NamedEvent::WaitResult NamedEvent::wait(int timeoutMs)
{
    int rc = 0;
    if (timeoutMs <= 0) {
        do {
            rc = sem_trywait(m_handle->semaphore);
        } while (rc != 0 && errno == EINTR);
    } else {
        const timespec deadline = monotonicDeadline(timeoutMs);
        do {
            rc = sem_clockwait(m_handle->semaphore, CLOCK_MONOTONIC, &deadline);
        } while (rc != 0 && errno == EINTR);
    }
    if (rc != 0)
        return (errno == EAGAIN || errno == ETIMEDOUT) ? WaitResult::TimedOut : WaitResult::Failed;
    // The semaphore counts; give back what the wait took so that the event stays set.
    sem_post(m_handle->semaphore);
    return WaitResult::Set;
}

bool NamedEvent::unlink()
{
    if (m_unlinked)
        return true;
    const QByteArray encoded = m_systemName.toUtf8();
    if (sem_unlink(encoded.constData()) != 0 && errno != ENOENT)
        return false;
    m_unlinked = true;
    return true;
}

} // namespace plovis::platform
