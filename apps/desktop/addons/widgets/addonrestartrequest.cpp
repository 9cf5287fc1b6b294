#include "addons/widgets/addonrestartrequest.h"

#include "addons/addonrestart.h"
#include "app/widgets/controllerskin.h"
#include "app/widgets/settingsstylesheet.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

bool runAddonRestartRequest(const AddonRestartRequest& request)
{
    if (request.shutdownStarted && request.shutdownStarted())
        return false;
    const QString root =
        request.applicationFolder.isEmpty() ? QCoreApplication::applicationDirPath() : request.applicationFolder;
    const QString workingFolder = request.workingFolder.isEmpty() ? QDir::currentPath() : request.workingFolder;
    // A manager that has taken over waits for this process without a limit: a close declined
    // after the hand-over would leave it waiting, and it would start the program again whenever
    // the operator later quits. So the close is asked about first.
    if (request.confirmClose && !request.confirmClose())
        return false;
    QString error;
    if (restartWithAddonManager(root, request.controllerArguments, workingFolder, &error)) {
        if (request.settingsDialog)
            request.settingsDialog->accept();
        // The manager waits for this process; the orderly shutdown ends it without a relaunch.
        if (QWidget* window = request.controllerWindow) {
            QTimer::singleShot(0, window, [window, begin = request.beginShutdown] {
                if (begin)
                    begin();
                else
                    window->close();
            });
        }
        return true;
    }
    QMessageBox box(QMessageBox::Warning, qtTrId("settings.addons.restart_title"),
                    qtTrId("settings.addons.restart_failed").arg(error), QMessageBox::Ok, request.settingsDialog);
    box.setObjectName(QStringLiteral("addonRestartErrorDialog"));
    // The error text may come from files of the state folder.
    box.setTextFormat(Qt::PlainText);
    box.setPalette(controllerPalette(ControllerPaletteKind::Dialog));
    box.setStyleSheet(applySettingsStyleSheet(box.objectName()));
    box.exec();
    return false;
}
