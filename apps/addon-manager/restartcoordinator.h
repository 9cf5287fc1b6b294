#pragma once

// The restart form of the add-on manager: it becomes the one restart coordinator of the
// installation (holding "restart.lock" until it ends), tells the controller through the ready
// event that it has taken over, waits for the controller to end, applies the pending jobs and
// starts "orvane" of its own folder again with the controller's arguments plus the outcome.
// Every step leaves a line in "restart.log" of the state folder.

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Longest error text passed on to the restarted controller, in UTF-16 code units.
inline constexpr qsizetype kRelayedRestartErrorMaxLength = 4096;

// Appends "<UTC time with ms>Z <own pid> <text>" to "restart.log"; a log that cannot be opened
// loses the line.
void appendRestartLog(const QString& applicationFolder, const QString& text);

// True when the name is the prefix "Local\PLOVIS-AddonRestart-" followed by a UUID in its
// 36-character lower-case form: the only names a controller creates.
bool isAddonRestartEventName(const QString& name);

// Opens the controller's existing event and sets it; true without an event to set. The
// coordinator never creates the event.
bool signalRestartReadyEvent(const QStringList& arguments, bool readyEventPresent);

// The arguments of the restarted controller: the controller's arguments without the restart
// markers and without an earlier "--wait-pid" (its pid may belong to a stranger by now), then
// "--addon-restart-complete" and, when ok is false, "--addon-restart-error=" with the error
// text (at most kRelayedRestartErrorMaxLength) or a default message.
QStringList restartedControllerArguments(const QStringList& controllerArguments, bool ok, const QString& error);

// The restart form; arguments is the full list (position 0 the program) that
// parseAddonManagerCommandLine recognised. Exit codes: 0 done (or another coordinator is at
// work), 1 an operation failed or the hand-over could not be confirmed, 3 the controller could
// not be started.
int runRestartCoordinator(const QStringList& arguments, bool readyEventPresent, const QString& applicationFolder,
                          qint64 parentPid);
