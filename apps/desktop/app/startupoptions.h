#pragma once

// Options that start-up reads from the raw argument list before the command-line parser exists.

#include <QStringList>

// The process id after the first "--wait-pid" when it parses as a non-zero decimal number;
// 0 when there is none to wait for.
quint64 waitPidFromArguments(const QStringList& arguments);

// The text after the last argument that starts with "--addon-restart-error="; empty when none.
QString addonRestartErrorDetail(const QStringList& arguments);
