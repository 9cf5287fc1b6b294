#include "sync/syncpeerfiles.h"

#include "sync/syncpath.h"

namespace plovis::sync {

void SyncPeerFiles::noteApplied(const QStringList& before, const QStringList& after)
{
    QSet<QString> previous;
    for (const QString& path : before)
        previous.insert(syncPathKey(path));
    QSet<QString> now;
    for (const QString& path : after) {
        const QString key = syncPathKey(path);
        now.insert(key);
        if (!previous.contains(key))
            keys.insert(key);
    }
    // Only what the project still holds is kept; a file that comes back with a later peer's
    // project is marked again by that merge.
    keys.intersect(now);
}

QStringList SyncPeerFiles::withoutPeerFiles(const QStringList& files) const
{
    QStringList own;
    for (const QString& path : files) {
        if (!isPeerFile(path))
            own.append(path);
    }
    return own;
}

bool SyncPeerFiles::isPeerFile(const QString& path) const
{
    return keys.contains(syncPathKey(path));
}

} // namespace plovis::sync
