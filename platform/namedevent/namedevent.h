#pragma once

// A named manual-reset event that one process creates and another sets. Linux backing: a POSIX
// named semaphore (created O_EXCL, mode 0600) whose name carries the user id, so that two users
// never meet; the creator removes the name. The same class serves as the in-process test double:
// a test creates, opens, sets and waits on one name inside one process.

#include <QString>

#include <memory>

namespace plovis::platform {

// The system name of an event named "Local\<rest>": "/u<user id>-<rest>". Empty for any other
// form, for a <rest> that is empty, holds "/", "\" or a control character, or is too long for
// a semaphore name. Deterministic, so that both sides of a hand-over find the same object.
QString namedEventSystemName(const QString& eventName);

class NamedEvent {
public:
    enum class WaitResult {
        Set,       // the event is set (and stays set)
        TimedOut,  // not set within the time-out
        Failed,    // the wait itself failed
    };

    // Creates a new event, not set. Refuses a name that already exists (an event is never
    // shared with a stranger who chose the name first). Empty pointer and the error text on
    // refusal. The creator removes the name when the object is destroyed.
    static std::unique_ptr<NamedEvent> create(const QString& eventName, QString* error = nullptr);

    // Opens an existing event to set or wait on it; empty pointer when there is none.
    static std::unique_ptr<NamedEvent> open(const QString& eventName, QString* error = nullptr);

    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    QString name() const { return m_name; }

    // Sets the event; it stays set (manual reset). Setting a set event keeps it set.
    bool set();

    // Waits at most timeoutMs (0: only look) for the event to be set. Waiting does not reset it.
    // Meant for one waiter at a time.
    WaitResult wait(int timeoutMs);

    // Removes the name now, so that nobody can open the event any more; handles already open
    // keep working. The creator calls this on destruction; true when the name is gone.
    bool unlink();

private:
    struct Handle;
    static std::unique_ptr<NamedEvent> openSystemEvent(const QString& eventName, bool createNew, QString* error);
    NamedEvent(const QString& eventName, const QString& systemName, Handle* handle, bool owner);

    QString m_name;
    QString m_systemName;
    std::unique_ptr<Handle> m_handle;
    bool m_owner = false;
    bool m_unlinked = false;
};

} // namespace plovis::platform
