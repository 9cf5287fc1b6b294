#pragma once

// A named block of shared memory that one process creates and another opens by name. Linux
// backing: a POSIX shared memory object, created O_EXCL with mode 0600 (owner only), sized with
// ftruncate, its pages taken at once (a full /dev/shm refuses the creation, as a pagefile-backed
// mapping that cannot be committed does) and mapped read/write; the creator removes the name when it lets go, mappings stay
// valid until both sides have closed them. The opener checks the object with fstat (owner,
// regular object, exact size) before mapping it. Neither side may trust the block's contents:
// the other process can write anything at any time. Two processes (or two objects in one test
// process) on one name are the test double.

#include <QString>

#include <cstddef>
#include <memory>

namespace plovis::platform {

// The system name of a section named "Local\<rest>": "/<rest>", the rest kept exactly. Empty
// for any other form, for a <rest> that is empty, "." or "..", holds "/", "\" or a control character, or is
// longer than a shared memory name may be.
QString sharedMemorySystemName(const QString& sectionName);

class SharedMemory {
public:
    enum class OpenError {
        None,
        NotFound,    // no section of that name, or a name that cannot be one
        Refused,     // it exists but belongs to another user or is not a plain object
        WrongSize,   // its size is not the size asked for
        MapFailed,   // it could not be mapped
    };

    // Creates a new section of size bytes, zero-filled. Refuses a name that already exists (a
    // section is never shared with a stranger who chose the name first). Empty pointer and the
    // error text on refusal.
    static std::unique_ptr<SharedMemory> create(const QString& sectionName, std::size_t size, QString* error = nullptr);

    // Opens an existing section whose size must be exactly size bytes and maps all of it.
    static std::unique_ptr<SharedMemory> open(const QString& sectionName, std::size_t size,
                                              OpenError* reason = nullptr, QString* error = nullptr);

    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    QString name() const { return m_name; }
    // The mapping: size() bytes, read/write, page aligned. Valid for the object's life.
    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // True while the object behind the mapping still holds size() bytes. Another process of the
    // same user can shrink it, and touching a page past its new end raises SIGBUS: a reader of an
    // opened section checks this before each read.
    bool isIntact() const;

    // Removes the name now, so that nobody can open the section any more; mappings stay. The
    // creator calls this on destruction; true when the name is gone.
    bool unlink();

    // Removes the names of this user's sections "Local\<prefix>..." that no process holds open
    // any more. A creator that was killed (out of memory, a crash) never removed its name, and
    // the object would keep its memory until the machine restarts. A section that any process
    // still holds is left, and so is everything when the holders of a process of this user
    // cannot be read. Returns how many names were removed.
    static int removeAbandoned(const QString& sectionPrefix);

private:
    SharedMemory(const QString& sectionName, const QString& systemName, int fd, void* data, std::size_t size,
                 bool owner);

    QString m_name;
    QString m_systemName;
    int m_fd = -1;  // kept open for isIntact
    void* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_owner = false;
    bool m_unlinked = false;
};

} // namespace plovis::platform
