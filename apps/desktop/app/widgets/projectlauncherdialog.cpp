/*
 * Lets the operator pick the projects folder, name a project or choose one from a list. The name
 * dialogs loop until projectFilePath accepts the entry or the operator cancels. The launcher fills
 * its list from the projects folder and ends by setting choice_ with the matching path or name and
 * then closing, so the caller reads the result after the dialog returns. Nothing here opens or
 * creates a project file.
 */
#include "app/widgets/projectlauncherdialog.h"

#include "app/localizedtext.h"
#include "app/projectfolders.h"
#include "app/runtimemessagetranslation.h"
#include "app/settingsstore.h"
#include "app/widgets/dialogstylesheet.h"
#include "app/widgets/uimetrics.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Message texts may carry names and paths the operator typed: always plain text.
void showWarning(QWidget* parent, const QString& title, const QString& text, bool dialogStyle)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    if (dialogStyle)
        applyDialogStyleSheet(&box);
    box.exec();
}

// A tooltip that looks like markup is rendered as markup: a file named "<img src=x>.orvane" would
// show a picture instead of its path.
QString plainTextToolTip(const QString& text)
{
    // Only text that Qt would take for markup is converted, which escapes it and keeps its spaces;
    // ordinary paths stay as they are.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

void showInvalidName(QWidget* parent, const QString& title)
{
    showWarning(parent, title, qtTrId("project.name_invalid"), true);
}

// One pass of the new-project dialog; text and audioOnly carry the entries between passes.
bool runNewProjectPass(QWidget* parent, const QString& title, QString& text, bool& audioOnly)
{
    // The dialog lives on the stack with its child widgets, so the entries must be copied out
    // before it returns.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("newProjectDialog"));
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    dialog.setMinimumWidth(uiScaled(560));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSpacing(uiScaled(8));

    auto* prompt = new QLabel(qtTrId("project.name_prompt"));
    auto* nameField = new QLineEdit(text);
    nameField->setObjectName(QStringLiteral("newProjectName"));
    prompt->setBuddy(nameField);
    layout->addWidget(prompt);
    layout->addWidget(nameField);
    layout->addSpacing(uiScaled(6));
    auto* audioOnlyBox = new QCheckBox(qtTrId("project.audio_only"));
    audioOnlyBox->setObjectName(QStringLiteral("newProjectAudioOnly"));
    audioOnlyBox->setChecked(audioOnly);
    layout->addWidget(audioOnlyBox);
    auto* note = new QLabel(qtTrId("project.audio_only_description"));
    note->setObjectName(QStringLiteral("newProjectAudioOnlyDescription"));
    note->setWordWrap(true);
    note->setProperty("largeDialogNote", true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(qtTrId("common.cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Applied once all child widgets exist.
    applyDialogStyleSheet(&dialog);
    nameField->setFocus();

    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Both entries are copied back on cancel too; the caller drops them then, and after a rejected
    // name the next pass starts with them.
    text = nameField->text();
    audioOnly = audioOnlyBox->isChecked();
    return accepted;
}

} // namespace

// True only when a new folder was stored, which tells the launcher to reload its list. Cancelling
// gives false without a message, a folder that could not be stored gives false after a warning.
bool chooseProjectsFolder(QWidget* parent)
{
    const QString title = qtTrId("project.choose_folder");
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, projectsFolder(), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return false;
    if (!setProjectsFolder(chosen)) {
        showWarning(parent, title, LocalizedText("project.folder_failed").arg(QDir::toNativeSeparators(chosen)).text(),
                    false);
        return false;
    }
    return true;
}

// Empty when the operator cancels. A returned name has passed the check against the projects
// folder, but a project of that name may already exist; the caller has to test for that.
std::optional<NewProjectRequest> askNewProject(QWidget* parent, const QString& title)
{
    QString text;
    bool audioOnly = false;
    for (;;) {
        if (!runNewProjectPass(parent, title, text, audioOnly))
            return std::nullopt;
        // An empty path is the sign of an unusable name. The accepted name loses its outer spaces:
        // "  Gala " is returned as "Gala".
        if (!projectFilePath(projectsFolder(), text).isEmpty())
            return NewProjectRequest{text.trimmed(), audioOnly};
        showInvalidName(parent, title);
    }
}

// Same loop as askNewProject with a single text field. Cancelling returns a null string, which
// cannot be mistaken for a name because an accepted one has given a valid path.
QString askProjectName(QWidget* parent, const QString& title, const QString& initialName)
{
    QString text = initialName;
    for (;;) {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(qtTrId("project.name_prompt"));
        dialog.setTextValue(text);
        dialog.setCancelButtonText(qtTrId("common.cancel"));
        dialog.setMinimumWidth(uiScaled(520));
        applyDialogStyleSheet(&dialog);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        // Kept outside the loop, so after the warning the next dialog shows the rejected entry for
        // correction instead of the initial name.
        text = dialog.textValue();
        if (!projectFilePath(projectsFolder(), text).isEmpty())
            return text.trimmed();
        showInvalidName(parent, title);
    }
}

namespace plovis {

// startup changes only the heading and the text of the button that leaves without a project; the
// outcome of that button is the same in both cases.
ProjectLauncherDialog::ProjectLauncherDialog(QWidget* parent, bool startup)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("projectLauncherDialog"));
    setWindowTitle(qtTrId("project.launcher_title"));
    setMinimumSize(uiScaledSize(720, 540));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(uiScaled(18), uiScaled(16), uiScaled(18), uiScaled(16));
    layout->setSpacing(uiScaled(10));

    auto* heading = new QLabel(startup ? qtTrId("project.launcher_heading_startup") : qtTrId("project.launcher_heading"));
    heading->setProperty("largeDialogHeading", true);
    layout->addWidget(heading);

    auto* folderRow = new QHBoxLayout;
    folderLabel_ = new QLabel;
    folderLabel_->setObjectName(QStringLiteral("projectFolderLabel"));
    folderLabel_->setTextFormat(Qt::PlainText);
    folderLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folderLabel_->setWordWrap(true);
    folderRow->addWidget(folderLabel_, 1);
    auto* changeFolder = new QPushButton(qtTrId("project.change_folder"));
    changeFolder->setObjectName(QStringLiteral("projectChangeFolderButton"));
    // Push buttons in a dialog are auto-default, so a focused one would take over the Enter key.
    // Turning this off for the other buttons keeps Open as the default.
    changeFolder->setAutoDefault(false);
    folderRow->addWidget(changeFolder);
    layout->addLayout(folderRow);

    projectList_ = new QListWidget;
    projectList_->setObjectName(QStringLiteral("projectList"));
    projectList_->setAlternatingRowColors(false);
    layout->addWidget(projectList_, 1);

    auto* buttonRow = new QHBoxLayout;
    auto* newButton = new QPushButton(qtTrId("project.new"));
    newButton->setObjectName(QStringLiteral("projectNewButton"));
    newButton->setAutoDefault(false);
    buttonRow->addWidget(newButton);
    buttonRow->addStretch();
    auto* emptyButton = new QPushButton(startup ? qtTrId("project.start_empty") : qtTrId("common.cancel"));
    emptyButton->setObjectName(QStringLiteral("projectEmptyButton"));
    emptyButton->setAutoDefault(false);
    buttonRow->addWidget(emptyButton);
    openButton_ = new QPushButton(qtTrId("project.open"));
    openButton_->setObjectName(QStringLiteral("projectOpenButton"));
    openButton_->setDefault(true);
    buttonRow->addWidget(openButton_);
    layout->addLayout(buttonRow);
    applyDialogStyleSheet(this);

    connect(changeFolder, &QPushButton::clicked, this, [this] {
        if (chooseProjectsFolder(this))
            refreshProjectList();
    });
    connect(projectList_, &QListWidget::itemDoubleClicked, this, [this] { openSelectedProject(); });
    // Activation covers the keyboard. Where the platform also activates on a double click, both
    // signals arrive and the second call merely sets the same result again.
    connect(projectList_, &QListWidget::itemActivated, this, [this] { openSelectedProject(); });
    connect(openButton_, &QPushButton::clicked, this, [this] { openSelectedProject(); });
    connect(projectList_, &QListWidget::currentRowChanged, this, [this] { updateOpenEnabled(); });
    connect(newButton, &QPushButton::clicked, this, [this] { requestNewProject(); });
    // choice_ is set explicitly before the dialog is rejected, so the caller can read it as with
    // the other outcomes.
    connect(emptyButton, &QPushButton::clicked, this, [this] {
        choice_ = NoProject;
        reject();
    });

    // Runs after the connections and after openButton_ exists, because filling the list changes
    // the current row and that calls updateOpenEnabled.
    refreshProjectList();
    projectList_->setFocus();
}

ProjectLauncherDialog::~ProjectLauncherDialog() = default;

void ProjectLauncherDialog::refreshProjectList()
{
    const QString folder = projectsFolder();
    QDir().mkpath(folder); // a failure shows up as an empty list
    folderLabel_->setText(LocalizedText("project.folder_label").arg(QDir::toNativeSeparators(folder)).text());

    projectList_->clear();
    // Both paths are cleaned before they are compared, so "shows//gala" and "shows/gala" count as
    // the same project.
    const QString lastPath = QDir::cleanPath(lastProjectPath());
    // The times in the UI language and in the zone of the time setting, as the controller's clock.
    const QLocale locale = isJapaneseUi() ? QLocale(QLocale::Japanese, QLocale::Japan) : QLocale(QLocale::English, QLocale::UnitedStates);
    const QTimeZone zone = timeSettingZone();
    int currentRow = -1;
    for (const ProjectListEntry& entry : listProjects(folder)) {
        // Two lines per entry: the name, then the time of the last change. The name and time go
        // into one arg call, so a "%2" in a project name is left alone.
        auto* item = new QListWidgetItem(QStringLiteral("%1\n%2").arg(
            entry.name, locale.toString(entry.modified.toTimeZone(zone), QLocale::ShortFormat)));
        // The full path travels with the item; openSelectedProject reads it from here and never
        // from the visible text.
        item->setData(Qt::UserRole, entry.path);
        item->setToolTip(plainTextToolTip(QDir::toNativeSeparators(entry.path)));
        projectList_->addItem(item);
        // The first match wins. Without a last project, or when it is not in this folder, the row
        // stays -1 and the first entry is selected below.
        if (currentRow < 0 && !lastPath.isEmpty() && QDir::cleanPath(entry.path) == lastPath)
            currentRow = projectList_->count() - 1;
    }
    if (currentRow < 0 && projectList_->count() > 0)
        currentRow = 0;
    if (currentRow >= 0) {
        projectList_->setCurrentRow(currentRow);
    } else {
        // An empty list gets a placeholder row. Having no flags, it cannot be selected or
        // activated, and the same mark tells the two methods below that it is not a project.
        auto* none = new QListWidgetItem(qtTrId("project.none"));
        none->setFlags(Qt::NoItemFlags);
        projectList_->addItem(none);
    }
    // Called directly as well, since the row signal comes only on a change and an empty folder may
    // cause none.
    updateOpenEnabled();
}

void ProjectLauncherDialog::updateOpenEnabled()
{
    const QListWidgetItem* item = projectList_->currentItem();
    openButton_->setEnabled(item && item->flags() != Qt::NoItemFlags);
}

void ProjectLauncherDialog::openSelectedProject()
{
    const QListWidgetItem* item = projectList_->currentItem();
    // Tested here again because a double click or Enter in the list does not pass through the Open
    // button and its enabled state.
    if (!item || item->flags() == Qt::NoItemFlags)
        return;
    // The result is complete before accept, which closes the dialog and lets the caller go on.
    choice_ = OpenProject;
    projectPath_ = item->data(Qt::UserRole).toString();
    accept();
}

// Cancelling the name dialog, or naming a project that exists, leaves the launcher open with
// choice_ unchanged, so the operator can pick something else.
void ProjectLauncherDialog::requestNewProject()
{
    const QString title = qtTrId("project.new");
    const std::optional<NewProjectRequest> request = askNewProject(this, title);
    if (!request)
        return;
    // The path is formed from the trimmed name, the same one that is handed to the caller. An
    // existing file stops the request here, so a new project does not take the place of an old
    // one.
    if (QFileInfo::exists(projectFilePath(projectsFolder(), request->name))) {
        showWarning(this, title, LocalizedText("project.exists").arg(request->name).text(), true);
        return;
    }
    choice_ = NewProject;
    requestedName_ = request->name;
    requestedAudioOnly_ = request->audioOnly;
    accept();
}

} // namespace plovis
