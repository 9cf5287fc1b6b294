#pragma once

// The project launcher (start-up and File > Open Project…), the new-project dialog, the project
// name prompt and the projects-folder choice. All modal, GUI thread; they return the operator's
// choice and never create, open or save a project file themselves.

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

// The result of the new-project dialog.
struct NewProjectRequest
{
    QString name; // trimmed, allowed by projectFilePath
    bool audioOnly = false;
};

// The platform folder dialog; true when a folder was chosen and stored as the projects folder.
// A folder that cannot be created or stored gets a warning and false.
bool chooseProjectsFolder(QWidget* parent);

// Asks for a project name and "Audio Only" until the name is allowed or the operator cancels.
std::optional<NewProjectRequest> askNewProject(QWidget* parent, const QString& title);

// Asks for a project name (Save Project As…); the trimmed allowed name, or empty when cancelled.
QString askProjectName(QWidget* parent, const QString& title, const QString& initialName);

namespace plovis {

// Lists the projects folder, newest first, with the last project as the current row. The
// caller runs it with exec() and then reads choice() and the fields that go with it.
class ProjectLauncherDialog : public QDialog
{
    Q_OBJECT

public:
    enum Choice : int { OpenProject = 0, NewProject = 1, NoProject = 2 };

    // startup: shown by the start-up rule (heading and "Start Without a Project") rather than
    // by File > Open Project… (heading and "Cancel").
    ProjectLauncherDialog(QWidget* parent, bool startup);
    ~ProjectLauncherDialog() override;

    int choice() const { return choice_; }
    QString projectPath() const { return projectPath_; }     // with OpenProject
    QString requestedName() const { return requestedName_; } // with NewProject
    bool requestedAudioOnly() const { return requestedAudioOnly_; }

private:
    void refreshProjectList();
    void openSelectedProject();
    void requestNewProject();
    void updateOpenEnabled();

    QLabel* folderLabel_ = nullptr;
    QListWidget* projectList_ = nullptr;
    QPushButton* openButton_ = nullptr;
    int choice_ = NoProject;
    QString projectPath_;
    QString requestedName_;
    bool requestedAudioOnly_ = false;
};

} // namespace plovis
