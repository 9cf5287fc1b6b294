#include "sync/syncrole.h"

namespace plovis::sync {

QString syncRoleName(SyncRole role)
{
    return role == SyncRole::Primary ? QStringLiteral("primary") : QStringLiteral("secondary");
}

bool isSyncRoleName(const QString& text)
{
    return text == QLatin1String("primary") || text == QLatin1String("secondary");
}

} // namespace plovis::sync
