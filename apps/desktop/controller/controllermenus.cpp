/*
 * Builds the File and Help menus and sets their texts in one pass, so a language change repeats
 * the same pass. A chosen File entry takes one of three routes: a direct call on the project
 * session or launcher, an operation request with the source "Menu", or a function from the
 * services that may be empty. Call buildFileMenu before buildHelpMenu: the latter ends with
 * retranslateMenus, which returns at once while there is no File menu and would leave both menus
 * without texts.
 */
#include "controller/controllermenus.h"

#include "controller/projectsession.h"
#include "controller/startupprojectchoice.h"

#include "app/localizedtext.h"
#include "app/widgets/aboutwindow.h"
#include "app/widgets/logviewer.h"
#include "app/widgets/projectlauncherdialog.h"
#include "app/widgets/userinfocenter.h"
#include "operations/controlleroperations.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The visible text of an entry without its mnemonic marker and key label.
QString plainEntryText(const QAction* entry)
{
    // The key label follows a tab: "&Save\tCtrl+S" becomes "&Save" here and "Save" after the next
    // step.
    QString text = entry->text().section(QLatin1Char('\t'), 0, 0);
    // Removes each "&" that no other "&" follows. "&Open" gives "Open"; in "A && B" the first
    // stays and the second goes, which leaves the literal "A & B".
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

} // namespace

// Inside the initializer's parentheses the name means the parameter, so the argument is moved into
// the member of the same name.
ControllerMenus::ControllerMenus(Services services)
    : services(std::move(services))
{
}

ControllerMenus::~ControllerMenus() = default;

// Needs fileMenu_ to exist. The entry has no text until retranslateMenus runs. The effect must not
// be empty, since it is called without a test and an empty std::function throws.
QAction* ControllerMenus::addEntry(const char* objectName, const std::function<void()>& effect)
{
    auto* entry = fileMenu_->addAction(QString());
    if (objectName)
        entry->setObjectName(QString::fromLatin1(objectName));
    connect(entry, &QAction::triggered, this, [effect] { effect(); });
    return entry;
}

// Takes a pointer to a member of Services, so one function serves each optional request. Whether
// the service is there is tested when the entry is chosen, not when it is built.
QAction* ControllerMenus::addServiceEntry(const char* objectName, std::function<void()> Services::*request)
{
    // The action does not exist yet when the lambda is made, so the lambda keeps the name and
    // finds the entry again among the File menu's children. The name must therefore be unique
    // there.
    const QString name = QString::fromLatin1(objectName);
    return addEntry(objectName, [this, request, name] {
        if (services.*request)
            (services.*request)();
        else if (fileMenu_)
            reportUnavailable(fileMenu_->findChild<QAction*>(name));
    });
}

// The action travels as an int because the header just forward-declares ControllerOperations and
// cannot name its nested enum; it is cast back here.
void ControllerMenus::requestFromMenu(int action)
{
    if (services.operations) {
        // Declared before the call so that the source "Menu" is in force while the operation runs.
        OperationSourceScope scope("Menu");
        services.operations->execute(static_cast<ControllerOperations::Action>(action), {});
    }
}

void ControllerMenus::reportUnavailable(QAction* entry)
{
    if (services.userInfoCenter && entry) {
        services.userInfoCenter->showWarning(QStringLiteral("SYSTEM"),
                                             LocalizedText("controller.feature_unavailable").arg(plainEntryText(entry)));
    }
}

void ControllerMenus::buildFileMenu()
{
    if (!services.menuBar)
        return;
    fileMenu_ = services.menuBar->addMenu(QString());
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    // The lambdas below copy these raw pointers. Their null tests cover a service that was absent
    // when the menu was built, not one deleted later, so both objects must outlive the entries.
    ProjectSession* projects = services.projects;
    StartupProjectChoice* launcher = services.launcher;

    newProjectAction = addEntry("newProjectAction", [projects] { if (projects) projects->newProject(); });
    newProjectAction->setShortcut(QKeySequence::New);
    openProjectAction = addEntry("openProjectAction", [launcher] { if (launcher) launcher->showProjectLauncher(false); });
    openProjectAction->setShortcut(QKeySequence::Open);
    saveProjectAction = addEntry("saveProjectAction", [projects] { if (projects) projects->saveCurrentProject(); });
    saveProjectAction->setShortcut(QKeySequence::Save);
    saveProjectAsAction = addEntry("saveProjectAsAction", [projects] { if (projects) projects->saveProjectAs(); });
    // Qt's generic X11 key table has no Save As; the operator still expects Ctrl+Shift+S there.
    const QList<QKeySequence> saveAs = QKeySequence::keyBindings(QKeySequence::SaveAs);
    saveProjectAsAction->setShortcuts(saveAs.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}
                                                       : saveAs);
    projectFolderAction = addEntry("projectFolderAction", [this] { chooseProjectsFolder(services.controllerWindow); });
    fileMenu_->addSeparator();
    // Add File and Exit get no object name; other code reaches them through addFileAction() and
    // exitAction().
    addFileAction_ = addEntry(nullptr, [this] { requestFromMenu(int(ControllerOperations::Action::AddFilesDialog)); });
    fileMenu_->addSeparator();
    exportPlaylistAction = addServiceEntry("exportPlaylistAction", &Services::exportPlaylist);
    importPlaylistAction = addServiceEntry("importPlaylistAction", &Services::importPlaylist);
    restorePreviousSessionAction =
        addEntry("restorePreviousSessionAction", [projects] { if (projects) projects->restorePreviousSession(); });
    fileMenu_->addSeparator();
    exportSettingsAction = addServiceEntry("exportSettingsAction", &Services::exportSettings);
    importSettingsAction = addServiceEntry("importSettingsAction", &Services::importSettings);
    fileMenu_->addSeparator();
    settingsAction = addEntry("settingsAction", [this] { requestFromMenu(int(ControllerOperations::Action::OpenSettings)); });
    // Holding down a shortcut assigned to this entry opens the settings once instead of once per
    // repeated key event.
    settingsAction->setAutoRepeat(false);
    fileMenu_->addSeparator();
    exitAction_ = addEntry(nullptr, [this] { requestFromMenu(int(ControllerOperations::Action::Exit)); });
}

void ControllerMenus::buildHelpMenu()
{
    if (!services.menuBar)
        return;
    helpMenu_ = services.menuBar->addMenu(QString());
    helpMenu_->setObjectName(QStringLiteral("helpMenu"));
    plovis::installLogViewer(helpMenu_, services.controllerWindow, services.languageManager, services.ioQueue);
    manualAction = helpMenu_->addAction(QString());
    manualAction->setObjectName(QStringLiteral("manualAction"));
    connect(manualAction, &QAction::triggered, this, &ControllerMenus::openUserManual);
    aboutAction = helpMenu_->addAction(QString());
    aboutAction->setObjectName(QStringLiteral("aboutAction"));
    connect(aboutAction, &QAction::triggered, this, &ControllerMenus::showAboutWindow);
    // The File entries were created without texts, so this call fills both menus.
    retranslateMenus();
}

void ControllerMenus::retranslateMenus()
{
    if (!fileMenu_)
        return;
    fileMenu_->setTitle(qtTrId("menu.file"));
    if (helpMenu_)
        helpMenu_->setTitle(qtTrId("menu.help"));
    if (manualAction)
        manualAction->setText(qtTrId("menu.help.manual"));
    if (aboutAction)
        aboutAction->setText(qtTrId("menu.help.about"));
    // The window exists only after About was first chosen.
    if (aboutWindow)
        plovis::retranslateAboutWindow(aboutWindow);

    // Entries are QPointers, so one that was not built or is already gone arrives as null and is
    // skipped.
    const auto setText = [](QAction* entry, const char* textId) {
        if (entry)
            entry->setText(qtTrId(textId));
    };
    // qtTrId gets a variable inside the lambda, where the translation tools cannot see the ID;
    // QT_TRID_NOOP marks the literal for them and leaves it unchanged.
    setText(newProjectAction, QT_TRID_NOOP("menu.file.new_project"));
    setText(openProjectAction, QT_TRID_NOOP("menu.file.open_project"));
    setText(saveProjectAction, QT_TRID_NOOP("menu.file.save_project"));
    setText(saveProjectAsAction, QT_TRID_NOOP("menu.file.save_project_as"));
    setText(projectFolderAction, QT_TRID_NOOP("menu.file.project_folder"));
    if (services.updateWindowTitle)
        services.updateWindowTitle();
    setText(addFileAction_, QT_TRID_NOOP("menu.file.add"));
    setText(exportPlaylistAction, QT_TRID_NOOP("menu.file.export_playlist"));
    setText(importPlaylistAction, QT_TRID_NOOP("menu.file.import_playlist"));
    setText(restorePreviousSessionAction, QT_TRID_NOOP("menu.file.restore_previous_session"));
    setText(settingsAction, QT_TRID_NOOP("menu.file.settings"));
    setText(exportSettingsAction, QT_TRID_NOOP("menu.file.export_settings"));
    setText(importSettingsAction, QT_TRID_NOOP("menu.file.import_settings"));
    setText(exitAction_, QT_TRID_NOOP("menu.file.exit"));
}

void ControllerMenus::openUserManual()
{
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("manual/Orvane-Manual.pdf"));
    // Both failures lead to the same message: the file is not there, or the desktop could not open
    // it.
    if (QFileInfo(path).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    QMessageBox box(QMessageBox::Warning, qtTrId("menu.help.manual"),
                    qtTrId("about.open_failed").arg(QDir::toNativeSeparators(path)), QMessageBox::Ok,
                    services.controllerWindow);
    // Without this the box guesses the format, and a path with characters such as "<" could be
    // taken for rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ControllerMenus::showAboutWindow()
{
    // One window is kept and reused. The QPointer turns null if it is destroyed, and the next call
    // makes a new one.
    if (!aboutWindow)
        aboutWindow = new plovis::AboutWindow(services.controllerWindow);
    plovis::retranslateAboutWindow(aboutWindow);
    aboutWindow->show();
    // show() alone does nothing for a window that is already open behind others; these two calls
    // bring it forward and ask for the focus.
    aboutWindow->raise();
    aboutWindow->activateWindow();
}
