#include "addonlog.h"

#include "addonfiles_p.h"
#include "addonstate.h"

#include <QFileInfo>

QString addonManagerErrorLogPath(const QString& jobPath)
{
    return QFileInfo(jobPath).absolutePath() + QStringLiteral("/manager-error.log");
}

QString addonRestartLogPath(const QString& root)
{
    return addonManagerStateDir(root) + QStringLiteral("/restart.log");
}

QString addonRestartLockPath(const QString& root)
{
    return addonManagerStateDir(root) + QStringLiteral("/restart.lock");
}

bool appendAddonLogLine(const QString& logPath, const QString& line)
{
    return addonfiles::appendToFileNoFollow(logPath, line.toUtf8() + '\n');
}
