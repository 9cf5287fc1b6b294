#pragma once

// The controller's restart command for add-on changes, run when the operator agrees to restart
// on the add-on management page (the settings dialog's addonRestartRequested). GUI thread.

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

struct AddonRestartRequest {
    QDialog* settingsDialog = nullptr;
    QWidget* controllerWindow = nullptr;
    std::function<bool()> shutdownStarted; // empty: never
    QString applicationFolder;             // empty: QCoreApplication::applicationDirPath()
    QStringList controllerArguments;       // the process arguments without the program
    QString workingFolder;                 // empty: QDir::currentPath()
    // The questions the close asks (a clip ON AIR, unsaved changes), asked before the hand-over;
    // empty: none. Declined, nothing is handed over.
    std::function<bool()> confirmClose;
    // Ends the program after a hand-over without asking again; empty: the window is closed.
    std::function<void()> beginShutdown;
};

// Hands the restart over to the add-on manager once the close questions have been answered Yes.
// Handed over: the settings dialog is accepted and the shutdown begun (or the controller window
// closed) on the next event-loop turn; the
// manager starts the controller again once this process has ended. Refused: a modal warning
// "addonRestartErrorDialog" over the settings dialog, which stays open. True when handed over;
// nothing happens once the shutdown has started.
bool runAddonRestartRequest(const AddonRestartRequest& request);
