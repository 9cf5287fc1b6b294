#pragma once

// The role of a machine in the sync pair and its text form, used in the settings file, on the
// wire and as the owner part of a sync path.

#include <QString>

namespace plovis::sync {

enum class SyncRole : int { Primary = 0, Secondary = 1 };

// "primary" for Primary, "secondary" for anything else.
QString syncRoleName(SyncRole role);

// True only for exactly "primary" or "secondary" (case-sensitive).
bool isSyncRoleName(const QString& text);

} // namespace plovis::sync
