#pragma once

// What the program asks the operating system about itself: the modules mapped into the
// process, the final path behind an open file descriptor and the id of the calling thread;
// plus the advisory locks that mark a log part as in use by a running instance.
// Linux backing: /proc/self/maps, readlink of /proc/self/fd/<fd>, gettid and flock.
// Every function may be called from any thread.

#include <QList>
#include <QString>

#include <cstdint>

namespace plovis::platform {

struct LoadedModule
{
    QString name; // file name of the module
    QString path; // full path of the module
};

struct ModuleSnapshot
{
    bool ok = false;
    int error = 0; // errno of the failure when ok is false
    QList<LoadedModule> modules; // unique by path, in mapping order
};

// The file-backed mappings of this process, each file once, in address order.
ModuleSnapshot snapshotLoadedModules();

// Replaces snapshotLoadedModules() process-wide (tests inject failures); nullptr restores it.
using ModuleSnapshotFunction = ModuleSnapshot (*)();
void setModuleSnapshotFunction(ModuleSnapshotFunction function);

struct OpenedFilePath
{
    QString path; // empty when the query failed
    int error = 0; // errno when path is empty
};

// The final path the kernel holds for an open file descriptor.
OpenedFilePath openedFilePath(int fd);

// The kernel's 32-bit id of the calling thread.
std::uint32_t currentOsThreadId();

// Takes a shared advisory lock on an open file; it lasts until the descriptor is closed.
// False (errno set) when it cannot be taken without waiting.
bool lockFileShared(int fd);

// Deletes a file only when no one else holds a lock on it: the file is opened, locked
// exclusively without waiting, and unlinked while the lock is held. False when it is locked,
// missing or cannot be removed.
bool removeFileUnlessLocked(const QString& path);

} // namespace plovis::platform
