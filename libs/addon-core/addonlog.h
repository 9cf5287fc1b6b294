#pragma once

// The text logs of the add-on manager: "manager-error.log" in the folder of a failed job file
// and "restart.log" in the state folder. Lines are appended with O_APPEND|O_CREAT|O_NOFOLLOW, so
// a link planted at a log's name is refused instead of redirecting the write. Any thread.

#include <QString>

// The folder of the absolute job path + "/manager-error.log".
QString addonManagerErrorLogPath(const QString& jobPath);

// The state folder of the root + "/restart.log".
QString addonRestartLogPath(const QString& root);

// The state folder of the root + "/restart.lock": held by a running restart coordinator.
QString addonRestartLockPath(const QString& root);

// Appends the line and a line feed, UTF-8; false when the log could not be opened or written
// (callers drop the line without a report).
bool appendAddonLogLine(const QString& logPath, const QString& line);
