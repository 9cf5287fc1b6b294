// Project folders, the name rule, the listing, the start-up rule, and the launcher, new-project,
// name and folder dialogs driven the way an operator drives them.

#include "app/widgets/projectlauncherdialog.h"

#include "app/localizedtext.h"
#include "app/projectfolders.h"
#include "app/settingsstore.h"
#include "support/hostilefiles.h"
#include "support/testmain.h"
#include "desktop/widgetsupport/modalscript.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QScopeGuard>
#include <QTranslator>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

// Lets the enum travel through a QVariant-based test column. It has to stand at global scope and
// ahead of the startupMode rows that use it.
Q_DECLARE_METATYPE(ProjectStartupMode)

using plovis::test::ModalScript;

namespace {

// Fills and confirms (or cancels) one pass of the new-project dialog.
ModalScript::Action newProjectPass(const QString& name, bool audioOnly, bool ok, QString* seenText = nullptr)
{
    // Captures by value because the action runs after this function has returned. Only the pointer
    // seenText is copied, so the string behind it must outlive the script.
    return [=](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("newProjectName"));
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("newProjectAudioOnly"));
        // Read before the field is overwritten, so it shows what the dialog itself put there:
        // nothing on a first pass, the refused name on a second.
        if (seenText)
            *seenText = field->text();
        field->setText(name);
        box->setChecked(audioOnly);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        // Clicks the real button, so the dialog's own handling of OK and Cancel runs.
        buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    };
}

// Makes a small file with a chosen modification time, which the listing sorts by. A failed check
// here returns only from this helper: the row is marked failed, but the calling test runs on.
void touchProject(const QString& path, const QDateTime& modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{}");
    // The two bytes sit in QFile's buffer until flushed. If they were written at close instead,
    // that write would set the time to now and undo the next line.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QListWidget* listOf(QDialog& dialog)
{
    // The lookup goes by object name, so the names set in the dialog are part of what these tests
    // depend on. A renamed widget gives null here.
    return dialog.findChild<QListWidget*>(QStringLiteral("projectList"));
}

QPushButton* buttonOf(QDialog& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

// Runs against real files in a temporary folder and the real settings store. Nothing may carry
// over between rows, because the settings, the last project and the projects folder are shared by
// the dialogs and the free functions under test. init() therefore resets them before each data
// row, and a test that needs another start, such as folders(), clears them again itself.
class TestProjectLauncher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void nameRule_data();
    void nameRule();
    void projectName_data();
    void projectName();
    void startupMode_data();
    void startupMode();
    void startupModeName_data();
    void startupModeName();
    void folders();
    void folderThatCannotBeCreated();
    void lastProject_data();
    void lastProject();
    void listing();
    void listingLeavesOutLinksToSpecialFiles_data();
    void listingLeavesOutLinksToSpecialFiles();
    void atomicProjectWrite();
    void emptyFolder_data();
    void emptyFolder();
    void lastProjectIsCurrent_data();
    void lastProjectIsCurrent();
    void toolTipShowsThePathAsWritten_data();
    void toolTipShowsThePathAsWritten();
    void timesSpeakTheUiLanguageInTheTimeSettingsZone_data();
    void timesSpeakTheUiLanguageInTheTimeSettingsZone();
    void openWithEnterAndDoubleClick_data();
    void openWithEnterAndDoubleClick();
    void createProject();
    void invalidNameAsksAgain();
    void existingProjectWarns();
    void escapeAndStartEmpty_data();
    void escapeAndStartEmpty();
    void projectNamePrompt();
    void folderChoice();

private:
    // Replaced in init(), which also deletes the previous row's directory from disk.
    std::unique_ptr<QTemporaryDir> temp_;
    // A subfolder of temp_, so tests can put a blocker, special files or a second project folder
    // beside it without these showing up in the listing.
    QString folder_;
};

void TestProjectLauncher::init()
{
    // Must come before setProjectsFolder(), which stores the folder in this same file. Clearing
    // also drops the last project and the time zone of an earlier row.
    openSettingsFile()->clear();
    temp_ = std::make_unique<QTemporaryDir>();
    folder_ = temp_->filePath(QStringLiteral("projects"));
    // Creates the folder as well as storing it. touchProject() needs it to exist, since opening a
    // file does not create its parent folder.
    QVERIFY(setProjectsFolder(folder_));
}

void TestProjectLauncher::nameRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName"); // empty: refused

    QTest::newRow("plain") << "Show" << "Show.orvane";
    // Outer white space goes and inner space stays: "  Show 1 \t" becomes "Show 1".
    QTest::newRow("trimmed") << "  Show 1 \t" << "Show 1.orvane";
    QTest::newRow("dots inside") << "My.Show" << "My.Show.orvane";
    QTest::newRow("device name") << "CON" << "CON.orvane";
    // A trailing dot is kept, because the suffix is simply appended: "Show." gives "Show..orvane".
    QTest::newRow("trailing dot") << "Show." << "Show..orvane";
    QTest::newRow("long") << QString(200, QLatin1Char('x')) << QString(200, QLatin1Char('x')) + ".orvane";
    QTest::newRow("japanese") << QString::fromUtf8("本番") << QString::fromUtf8("本番.orvane");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank") << "   " << "";
    QTest::newRow("dot") << "." << "";
    // The rule is applied to the trimmed name: " .. " becomes ".." and is refused.
    QTest::newRow("two dots") << " .. " << "";
    // A file with a leading dot would be left out of the listing, as listing() shows, so such a
    // project could be made but not found again.
    QTest::newRow("leading dot") << ".hidden" << "";
    // The same tab that is trimmed at the end of a name is refused inside it, so trimming has to
    // come before the check for control characters.
    QTest::newRow("tab inside") << "a\tb" << "";
    QTest::newRow("control") << QString("a") + QChar(0x1f) << "";
    // Put together from parts because a plain string literal would end at the NUL and test only
    // "a".
    QTest::newRow("nul") << QString("a") + QChar(0) + "b" << "";
    // These are the nine characters Windows forbids in file names. The rows carry no platform
    // condition, so a project name stays usable when the file moves to another system. The slash
    // would also let a name point outside the projects folder.
    for (const char* c : {"<", ">", ":", "\"", "/", "\\", "|", "?", "*"})
        QTest::newRow(qPrintable(QStringLiteral("char %1").arg(QLatin1String(c))))
            << QStringLiteral("a%1b").arg(QLatin1String(c)) << "";
}

void TestProjectLauncher::nameRule()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    const QString path = projectFilePath(QStringLiteral("/tmp/p"), name);
    // A refused name gives an empty path, not a path to some altered name, so a caller can test
    // the result alone.
    QCOMPARE(path, fileName.isEmpty() ? QString() : QStringLiteral("/tmp/p/") + fileName);
    // The two functions must agree: a name counts as allowed exactly when it has a path.
    QCOMPARE(isAllowedProjectName(name), !fileName.isEmpty());
    // Round trip: the name read back from the path is the trimmed one, not the text as typed.
    if (!fileName.isEmpty())
        QCOMPARE(projectNameFromPath(path), name.trimmed());
}

void TestProjectLauncher::projectName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    // Only the last suffix is cut. Cutting at the first dot would turn "My.Show" into "My".
    QTest::newRow("dotted") << "/x/My.Show.orvane" << "My.Show";
    QTest::newRow("plain") << "Show.orvane" << "Show";
    QTest::newRow("empty") << "" << "";
}

void TestProjectLauncher::projectName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(projectNameFromPath(path), name);
}

void TestProjectLauncher::startupMode_data()
{
    QTest::addColumn<bool>("given");
    QTest::addColumn<bool>("sync");
    QTest::addColumn<bool>("decided");
    QTest::addColumn<bool>("leads");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<bool>("last");
    QTest::addColumn<ProjectStartupMode>("mode");

    using M = ProjectStartupMode;
    // A given project beats everything else, here even a peer that has been decided and leads.
    QTest::newRow("given wins") << true << true << true << true << qint64(0) << true << M::OpenGivenProject;
    QTest::newRow("given no sync") << true << false << false << false << qint64(9999) << false << M::OpenGivenProject;
    // Without sync the last project is not opened by itself, even when it exists: the operator
    // gets the list.
    QTest::newRow("no sync, last exists") << false << false << true << true << qint64(0) << true << M::ShowProjectList;
    QTest::newRow("no sync") << false << false << false << false << qint64(0) << false << M::ShowProjectList;
    // A decided, leading peer settles the matter at once. Neither the elapsed time nor a last
    // project of our own plays a part, as the next row confirms.
    QTest::newRow("follower") << false << true << true << true << qint64(0) << true << M::TakeLeaderProject;
    QTest::newRow("follower no last") << false << true << true << true << qint64(5000) << false << M::TakeLeaderProject;
    // With this side leading there is nothing to wait for, so the last project opens at 0 ms.
    QTest::newRow("leader last") << false << true << true << false << qint64(0) << true << M::OpenLastProject;
    QTest::newRow("leader no last") << false << true << true << false << qint64(0) << false << M::ShowProjectList;
    QTest::newRow("unsettled 0") << false << true << false << false << qint64(0) << true << M::WaitForPeer;
    // peerLeads is true here but not yet decided, so it must be ignored. The wait goes on because
    // 2999 is still below the limit of 3000.
    QTest::newRow("unsettled 2999") << false << true << false << true << qint64(2999) << false << M::WaitForPeer;
    // The limit itself ends the wait: at exactly 3000 ms the choice falls as if this side led, to
    // the last project or, without one, to the list.
    QTest::newRow("unsettled 3000 last") << false << true << false << false << qint64(3000) << true << M::OpenLastProject;
    QTest::newRow("unsettled 3000 none") << false << true << false << false << qint64(3000) << false << M::ShowProjectList;
    // Even long past the limit an undecided peerLeads does not count, so the last project opens
    // instead of the leader's.
    QTest::newRow("unsettled late") << false << true << false << true << qint64(60000) << true << M::OpenLastProject;
}

void TestProjectLauncher::startupMode()
{
    QFETCH(bool, given);
    QFETCH(bool, sync);
    QFETCH(bool, decided);
    QFETCH(bool, leads);
    QFETCH(qint64, elapsed);
    QFETCH(bool, last);
    QFETCH(ProjectStartupMode, mode);

    ProjectStartupInputs inputs;
    inputs.givenProjectExists = given;
    inputs.syncEnabled = sync;
    inputs.peerDecided = decided;
    inputs.peerLeads = leads;
    inputs.elapsedMs = elapsed;
    // Fixed for the whole table. The 2999 and 3000 rows lie on either side of it and must move
    // along if it changes.
    inputs.waitLimitMs = 3000;
    inputs.lastProjectExists = last;
    QCOMPARE(chooseProjectStartupMode(inputs), mode);
}

void TestProjectLauncher::startupModeName_data()
{
    // The mode is a plain int so that the rows can also pass numbers outside the known modes.
    // Those, 5 and -1, must give an empty text.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "open the given project";
    QTest::newRow("1") << 1 << "wait for the other PC";
    QTest::newRow("2") << 2 << "take the leading PC's project";
    QTest::newRow("3") << 3 << "open the last project";
    QTest::newRow("4") << 4 << "show the project list";
    QTest::newRow("5") << 5 << "";
    QTest::newRow("-1") << -1 << "";
}

void TestProjectLauncher::startupModeName()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QCOMPARE(QString::fromLatin1(projectStartupModeName(mode)), text);
}

void TestProjectLauncher::folders()
{
    // init() has stored a folder, which would hide the default. With the setting gone,
    // projectsFolder() has to fall back to it.
    openSettingsFile()->clear();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(defaultProjectsFolder(), QDir(documents).filePath(QStringLiteral("Orvane Projects")));
    QCOMPARE(projectsFolder(), defaultProjectsFolder());
    QVERIFY(!QFileInfo::exists(defaultProjectsFolder())); // not created by asking

    QVERIFY(!setProjectsFolder(QString()));
    // The "//", "/./" and the closing slash are all cleaned away, leaving a/b under the temporary
    // directory. Both missing levels are created, and the cleaned path is what gets stored, not
    // the text that was passed in.
    const QString messy = temp_->path() + QStringLiteral("//a/./b/");
    QVERIFY(setProjectsFolder(messy));
    QVERIFY(QFileInfo(temp_->filePath(QStringLiteral("a/b"))).isDir());
    QCOMPARE(projectsFolder(), QDir::cleanPath(messy));
    QCOMPARE(openSettingsFile()->value(QStringLiteral("project/folder")).toString(), QDir::cleanPath(messy));
}

void TestProjectLauncher::folderThatCannotBeCreated()
{
    // A regular file where a parent folder should be: creation fails even for root.
    const QString blocker = temp_->filePath(QStringLiteral("blocker"));
    touchProject(blocker, QDateTime::currentDateTime());
    QVERIFY(!setProjectsFolder(blocker + QStringLiteral("/projects")));
    // A failed change leaves the earlier folder in force, so the setting must not be written
    // before the folder is known to exist.
    QCOMPARE(projectsFolder(), folder_);

    // The launcher then lists nothing and cannot open anything.
    openSettingsFile()->setValue(QStringLiteral("project/folder"), blocker + QStringLiteral("/projects"));
    plovis::ProjectLauncherDialog dialog(nullptr, true);
    QCOMPARE(listOf(dialog)->count(), 1);
    // The one row is the placeholder text, not a project. Without flags it can be neither selected
    // nor activated.
    QCOMPARE(listOf(dialog)->item(0)->flags(), Qt::NoItemFlags);
    QVERIFY(!buttonOf(dialog, "projectOpenButton")->isEnabled());
}

void TestProjectLauncher::lastProject_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    QTest::newRow("absolute") << "/x/Show.orvane" << "/x/Show.orvane";
    // Made absolute when stored, so the path still leads to the same file if the next start has
    // another working folder.
    QTest::newRow("relative to the working folder") << "Show.orvane" << QDir::current().filePath("Show.orvane");
    // Once absolute, the path no longer begins with a dash and cannot be mistaken for an option
    // when used as an argument.
    QTest::newRow("leading dash") << "-Show.orvane" << QDir::current().filePath("-Show.orvane");
    // Empty has to stay empty. Made absolute like the others, it would turn into the working
    // folder.
    QTest::newRow("none") << "" << "";
}

void TestProjectLauncher::lastProject()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    // Rests on init() having cleared the store; otherwise the row before would still show here.
    QCOMPARE(lastProjectPath(), QString());
    setLastProjectPath(given);
    QCOMPARE(lastProjectPath(), stored);
}

void TestProjectLauncher::listing()
{
    // A day back, so that the largest offset, 900 seconds, still lies in the past.
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    touchProject(QDir(folder_).filePath(QStringLiteral("Old.orvane")), base);
    touchProject(QDir(folder_).filePath(QStringLiteral("My.Show.orvane")), base.addSecs(300));
    touchProject(QDir(folder_).filePath(QStringLiteral("Loud.ORVANE")), base.addSecs(100));
    touchProject(QDir(folder_).filePath(QStringLiteral("Twin.orvane")), base.addSecs(100));
    // This file and the hidden one below are the newest. If either got past the filter it would
    // take first place and the check of names.first() would catch it.
    touchProject(QDir(folder_).filePath(QStringLiteral("notes.txt")), base.addSecs(900));
    touchProject(QDir(folder_).filePath(QStringLiteral(".hidden.orvane")), base.addSecs(900));
    // Carries the right suffix but is a folder, so the listing has to look at the file type as
    // well as the name.
    QVERIFY(QDir(folder_).mkdir(QStringLiteral("Folder.orvane")));

    const QList<ProjectListEntry> entries = listProjects(folder_);
    QStringList names;
    for (const ProjectListEntry& entry : entries)
        names.append(entry.name);
    // Newest first: My.Show (+300), then Loud and Twin (both +100), then Old (+0). Loud is in
    // although its suffix is in capitals.
    QCOMPARE(names.size(), 4);
    QCOMPARE(names.first(), QStringLiteral("My.Show"));
    QCOMPARE(names.last(), QStringLiteral("Old"));
    // Both have the same time, so only their presence is checked and not their order.
    QVERIFY(names.contains(QStringLiteral("Loud")) && names.contains(QStringLiteral("Twin")));
    QCOMPARE(entries.first().path, QDir(folder_).absoluteFilePath(QStringLiteral("My.Show.orvane")));
    // Compared in whole seconds, because a file system may store times more coarsely than
    // QDateTime holds them.
    QCOMPARE(entries.first().modified.toSecsSinceEpoch(), base.addSecs(300).toSecsSinceEpoch());
    // A folder that does not exist gives an empty list, so the launcher can show its placeholder
    // without a separate error path.
    QVERIFY(listProjects(temp_->filePath(QStringLiteral("missing"))).isEmpty());
}

void TestProjectLauncher::listingLeavesOutLinksToSpecialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("socket") << QStringLiteral("socket");
    QTest::newRow("device") << QStringLiteral("device");
}

// A link named like a project that leads to a FIFO, socket or device would be offered as a
// project that can never open.
void TestProjectLauncher::listingLeavesOutLinksToSpecialFiles()
{
    QFETCH(QString, kind);
    const QList<plovis::test::HostileFile> specials = plovis::test::makeHostileFiles(temp_->path());
    const auto special = std::find_if(specials.cbegin(), specials.cend(),
                                      [&kind](const plovis::test::HostileFile& file) { return file.name == kind; });
    // The helper returns only what it could make, so a missing kind skips the row and does not
    // count as a failure.
    if (special == specials.cend())
        QSKIP("this special file cannot be made here");
    // An ordinary project beside the link. Without it a listing that returned nothing at all would
    // pass.
    touchProject(QDir(folder_).filePath(QStringLiteral("Plain.orvane")), QDateTime::currentDateTime());
    QVERIFY(QFile::link(special->node, QDir(folder_).filePath(QStringLiteral("Special.orvane"))));

    QStringList names;
    for (const ProjectListEntry& entry : listProjects(folder_))
        names.append(entry.name);
    QCOMPARE(names, QStringList{QStringLiteral("Plain")});
}

void TestProjectLauncher::atomicProjectWrite()
{
    const QString path = QDir(folder_).filePath(QStringLiteral("Show.orvane"));
    QVERIFY(writeProjectFile(path, "first"));
    QVERIFY(writeProjectFile(path, "second"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The second write has to replace the content completely, not add to it.
    QCOMPARE(file.readAll(), QByteArray("second"));

    QString error;
    // The parent of this path is the regular file just written, so nothing can be created there,
    // and the reason must reach the caller.
    QVERIFY(!writeProjectFile(path + QStringLiteral("/inside"), "x", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!writeProjectFile(folder_, "x", &error)); // a folder where the file should be
    QVERIFY(QFileInfo(folder_).isDir());

    const QList<plovis::test::HostileFile> specials = plovis::test::makeHostileFiles(temp_->path());
    // Keeps the loop below from passing with nothing, or too little, to try.
    QVERIFY(specials.size() >= 4);
    for (const plovis::test::HostileFile& special : specials) {
        // Emptied in each round so that a message from the round before cannot satisfy the check.
        error.clear();
        QVERIFY2(!writeProjectFile(special.path, "x", &error), qPrintable(special.name));
        QCOMPARE(error, QStringLiteral("Not a regular file"));
        // The refusal must also leave the object as it was. An atomic write ends by renaming a new
        // file over the target, which would replace a FIFO or device with a regular file, so the
        // type has to be checked before that step.
        QVERIFY2(plovis::test::isSameSpecialFile(special.node, plovis::test::hostileKind(special)),
                 qPrintable(special.name));
    }
}

void TestProjectLauncher::emptyFolder_data()
{
    QTest::addColumn<bool>("startup");
    QTest::newRow("startup") << true;
    QTest::newRow("open project") << false;
}

void TestProjectLauncher::emptyFolder()
{
    QFETCH(bool, startup);
    // The second argument tells start-up from a later "open project". It decides whether the third
    // button offers to start empty or to cancel.
    plovis::ProjectLauncherDialog dialog(nullptr, startup);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(dialog.objectName(), QStringLiteral("projectLauncherDialog"));
    QCOMPARE(dialog.windowTitle(), qtTrId("project.launcher_title"));
    QCOMPARE(buttonOf(dialog, "projectEmptyButton")->text(), qtTrId(startup ? "project.start_empty" : "common.cancel"));
    QVERIFY(buttonOf(dialog, "projectOpenButton")->isDefault());
    // Push buttons in a QDialog are autoDefault unless told otherwise, and a focused one takes
    // over Enter. Switching it off here keeps Enter with the Open button.
    QVERIFY(!buttonOf(dialog, "projectNewButton")->autoDefault());
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("projectFolderLabel"))->text(),
             LocalizedText("project.folder_label").arg(QDir::toNativeSeparators(folder_)).text());
    // The list has the focus from the start, so arrow keys and Enter work without a click. The
    // cast gives QCOMPARE the same type on both sides.
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(listOf(dialog)));

    QListWidget* list = listOf(dialog);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), qtTrId("project.none"));
    QCOMPARE(list->item(0)->flags(), Qt::NoItemFlags);
    QVERIFY(!buttonOf(dialog, "projectOpenButton")->isEnabled());

    // Tries the ways that open a project in openWithEnterAndDoubleClick() on the placeholder row.
    // The dialog must stay open with no choice made.
    QTest::keyClick(list, Qt::Key_Return);
    // visualItemRect() answers in viewport coordinates, which is why the mouse events go to the
    // viewport and not to the list.
    const QPoint centre = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.choice(), int(plovis::ProjectLauncherDialog::NoProject));
}

void TestProjectLauncher::lastProjectIsCurrent_data()
{
    QTest::addColumn<QString>("stored"); // relative to the folder, "%F" = folder
    QTest::addColumn<QString>("current");
    QTest::newRow("exact") << "%F/B.orvane" << "B";
    // This row and the next name the same file in another spelling, so the stored path has to be
    // cleaned before it is compared with the entries.
    QTest::newRow("doubled separators") << "%F//B.orvane" << "B";
    QTest::newRow("dot segment") << "%F/./B.orvane" << "B";
    // The comparison respects letter case: b.ORVANE does not match B.orvane, so the selection
    // falls back to the newest project, C at +20 seconds.
    QTest::newRow("letter case differs") << "%F/b.ORVANE" << "C";
    QTest::newRow("none") << "" << "C";
}

void TestProjectLauncher::lastProjectIsCurrent()
{
    QFETCH(QString, stored);
    QFETCH(QString, current);
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    touchProject(QDir(folder_).filePath(QStringLiteral("A.orvane")), base);
    touchProject(QDir(folder_).filePath(QStringLiteral("B.orvane")), base.addSecs(10));
    touchProject(QDir(folder_).filePath(QStringLiteral("C.orvane")), base.addSecs(20));
    setLastProjectPath(QString(stored).replace(QStringLiteral("%F"), folder_));

    plovis::ProjectLauncherDialog dialog(nullptr, true);
    QListWidget* list = listOf(dialog);
    QCOMPARE(list->count(), 3);
    QVERIFY(list->currentItem());
    // An entry's text is the name, a line break and the time. Including the break checks the whole
    // name, where "B" alone would also match "Backup".
    QVERIFY(list->currentItem()->text().startsWith(current + QLatin1Char('\n')));
    // The item carries its full path as data, since the visible text alone does not tell where the
    // file lies.
    const QString path = list->currentItem()->data(Qt::UserRole).toString();
    QCOMPARE(path, QDir(folder_).absoluteFilePath(current + QStringLiteral(".orvane")));
    QCOMPARE(list->currentItem()->toolTip(), QDir::toNativeSeparators(path));
    QVERIFY(buttonOf(dialog, "projectOpenButton")->isEnabled());
    // The preselected row is only an offer. It becomes a choice when the operator confirms it.
    QCOMPARE(dialog.choice(), int(plovis::ProjectLauncherDialog::NoProject));
}

void TestProjectLauncher::toolTipShowsThePathAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Show";
    // The %1 and %2 would be swallowed or filled in if the path went through QString::arg() as
    // part of the pattern.
    QTest::newRow("bold and italic tags") << "<b>bold<i> %1 %2";
    QTest::newRow("image tag") << "<img src=x>";
    // Shown as rich text without escaping, this would read "Tom & Jerry", which is not the file's
    // name.
    QTest::newRow("entity") << "Tom &amp; Jerry";
    QTest::newRow("tag after text") << "Show <u>late";
}

// A project file named like markup: its tooltip renders (the way QToolTip decides) as its path.
void TestProjectLauncher::toolTipShowsThePathAsWritten()
{
    QFETCH(QString, name);
    // Joined by hand because projectFilePath() refuses names with angle brackets. Such files can
    // still get into the folder from outside the program.
    const QString path = QDir(folder_).filePath(name + QStringLiteral(".orvane"));
    touchProject(path, QDateTime::currentDateTime().addDays(-1));

    plovis::ProjectLauncherDialog dialog(nullptr, true);
    QListWidget* list = listOf(dialog);
    QCOMPARE(list->count(), 1);
    const QString tip = list->item(0)->toolTip();
    QTextDocument shown;
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    // Compares what the reader sees, not the raw string, so a tooltip may be plain or escaped as
    // long as it renders to the path.
    QCOMPARE(shown.toPlainText(), QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

// The launcher stood in English and UTC beside the controller's Tokyo clock: its times follow the
// UI language and the time setting's zone.
void TestProjectLauncher::timesSpeakTheUiLanguageInTheTimeSettingsZone_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("shown");  // a pattern: the space before PM may be a narrow one
    // The file time is 05:06 UTC. Tokyo is nine hours ahead, which gives 14:06. New York is five
    // hours behind on this date, before summer time starts, which gives 0:06 on the same day.
    QTest::newRow("Japanese, Tokyo") << "ja" << "Asia/Tokyo" << "2026/03/04 14:06";
    QTest::newRow("English, Tokyo") << "en" << "Asia/Tokyo" << "3/4/26 2:06\\sPM";
    QTest::newRow("Japanese, New York") << "ja" << "America/New_York" << "2026/03/04 0:06";
}

void TestProjectLauncher::timesSpeakTheUiLanguageInTheTimeSettingsZone()
{
    QFETCH(QString, language);
    QFETCH(QString, zone);
    QFETCH(QString, shown);
    QTranslator texts;
    QVERIFY(texts.load(QStringLiteral(":/i18n/plovis_%1.qm").arg(language)));
    QCoreApplication::installTranslator(&texts);
    // Also runs when a check returns early, so a failed row does not leave its language installed
    // for later tests.
    const auto restore = qScopeGuard([&texts] { QCoreApplication::removeTranslator(&texts); });
    // Written before the dialog is built, so the zone is already in place when the entries get
    // their text.
    openSettingsFile()->setValue(QStringLiteral("time/timeZone"), zone);
    // Given in UTC, so the expected texts do not depend on the zone of the machine running the
    // test.
    touchProject(QDir(folder_).filePath(QStringLiteral("Show.orvane")),
                 QDateTime(QDate(2026, 3, 4), QTime(5, 6), Qt::UTC));
    plovis::ProjectLauncherDialog dialog(nullptr, true);
    QListWidget* list = listOf(dialog);
    QCOMPARE(list->count(), 1);
    const QString text = list->item(0)->text();
    // Everything after the first line break, which is the time part of the entry.
    const QString time = text.section(QLatin1Char('\n'), 1);
    // The anchors make the whole time part count. Without them added seconds or a zone name would
    // go unnoticed.
    QVERIFY2(QRegularExpression(QStringLiteral("^") + shown + QStringLiteral("$")).match(time).hasMatch(), qPrintable(time));
}

void TestProjectLauncher::openWithEnterAndDoubleClick_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("enter") << 0;
    QTest::newRow("double click") << 1;
    QTest::newRow("open button") << 2;
}

void TestProjectLauncher::openWithEnterAndDoubleClick()
{
    QFETCH(int, how);
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    touchProject(QDir(folder_).filePath(QStringLiteral("First.orvane")), base.addSecs(50));
    touchProject(QDir(folder_).filePath(QStringLiteral("Second.orvane")), base);

    plovis::ProjectLauncherDialog dialog(nullptr, true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = listOf(dialog);
    // Second is the older file and so stands in row 1. A dialog that opened the preselected row 0
    // would return First and be caught.
    list->setCurrentRow(1);
    if (how == 0)
        QTest::keyClick(list, Qt::Key_Return);
    else if (how == 1) {
        const QPoint centre = list->visualItemRect(list->item(1)).center();
        // A real double click begins with a single one, so both are sent in that order.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    }
    else
        QTest::mouseClick(buttonOf(dialog, "projectOpenButton"), Qt::LeftButton);

    // Checked without waiting, since the simulated key and mouse events are delivered before the
    // calls return.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.choice(), int(plovis::ProjectLauncherDialog::OpenProject));
    QCOMPARE(dialog.projectPath(), QDir(folder_).absoluteFilePath(QStringLiteral("Second.orvane")));
}

void TestProjectLauncher::createProject()
{
    plovis::ProjectLauncherDialog dialog(nullptr, true);
    dialog.show();
    ModalScript script;
    // A start value the dialog would not produce: the later comparison with an empty text then
    // proves that the field was read and was empty.
    QString firstText = QStringLiteral("unset");
    // Set up before the click further down, because that click opens the modal dialog this action
    // has to answer.
    script.expectNamed(QStringLiteral("newProjectDialog"), [&](QWidget* w) {
        QCOMPARE(w->windowTitle(), qtTrId("project.new"));
        QCOMPARE(w->findChild<QCheckBox*>()->isChecked(), false);
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("newProjectAudioOnlyDescription"))->property("largeDialogNote"),
                 QVariant(true));
        // newProjectPass() only builds the action. The second pair of parentheses runs it on this
        // dialog at once.
        newProjectPass(QStringLiteral("  Show 1  "), true, true, &firstText)(w);
    });
    QTest::mouseClick(buttonOf(dialog, "projectNewButton"), Qt::LeftButton);
    QTRY_VERIFY(script.done());
    QCOMPARE(firstText, QString());
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.choice(), int(plovis::ProjectLauncherDialog::NewProject));
    // The launcher hands back the trimmed name, so the caller can use it as it is.
    QCOMPARE(dialog.requestedName(), QStringLiteral("Show 1"));
    QCOMPARE(dialog.requestedAudioOnly(), true);
    QVERIFY(!QFileInfo::exists(QDir(folder_).filePath(QStringLiteral("Show 1.orvane")))); // the caller creates it
}

void TestProjectLauncher::invalidNameAsksAgain()
{
    plovis::ProjectLauncherDialog dialog(nullptr, false);
    dialog.show();
    ModalScript script;
    QStringList warnings;
    QString secondText;
    bool secondChecked = false;
    // The steps must come in this order: the refused "a:b", the warning, then the dialog again.
    // The last pass cancels, which is what ends the asking.
    script.expectNamed(QStringLiteral("newProjectDialog"), newProjectPass(QStringLiteral("a:b"), true, true));
    script.expectWarning(&warnings);
    script.expectNamed(QStringLiteral("newProjectDialog"), [&](QWidget* w) {
        // Has to be read before newProjectPass() below unticks the box. It shows that the first
        // pass's tick survived the warning, just as the typed name did.
        secondChecked = w->findChild<QCheckBox*>()->isChecked();
        newProjectPass(QStringLiteral("x"), false, false, &secondText)(w);
    });
    QTest::mouseClick(buttonOf(dialog, "projectNewButton"), Qt::LeftButton);
    QTRY_VERIFY(script.done());
    QCOMPARE(warnings, QStringList{qtTrId("project.name_invalid")});
    QCOMPARE(secondText, QStringLiteral("a:b"));
    QVERIFY(secondChecked);
    // Cancelling the inner dialog leads back to the launcher and does not close it.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.choice(), int(plovis::ProjectLauncherDialog::NoProject));
}

void TestProjectLauncher::existingProjectWarns()
{
    touchProject(QDir(folder_).filePath(QStringLiteral("Show.orvane")), QDateTime::currentDateTime());
    plovis::ProjectLauncherDialog dialog(nullptr, true);
    dialog.show();
    const int rows = listOf(dialog)->count();
    ModalScript script;
    QStringList warnings;
    // The spaces show that the check for an existing project uses the trimmed name: " Show " meets
    // Show.orvane. Unlike the invalid name, no further pass of the dialog is scripted after the
    // warning.
    script.expectNamed(QStringLiteral("newProjectDialog"), newProjectPass(QStringLiteral(" Show "), false, true));
    script.expectWarning(&warnings);
    QTest::mouseClick(buttonOf(dialog, "projectNewButton"), Qt::LeftButton);
    QTRY_VERIFY(script.done());
    QCOMPARE(warnings, QStringList{LocalizedText("project.exists").arg(QStringLiteral("Show")).text()});
    QVERIFY(dialog.isVisible());
    QCOMPARE(listOf(dialog)->count(), rows);
    QCOMPARE(dialog.choice(), int(plovis::ProjectLauncherDialog::NoProject));
}

void TestProjectLauncher::escapeAndStartEmpty_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("escape") << true;
    QTest::newRow("start without a project") << false;
}

void TestProjectLauncher::escapeAndStartEmpty()
{
    QFETCH(bool, escape);
    touchProject(QDir(folder_).filePath(QStringLiteral("Show.orvane")), QDateTime::currentDateTime());
    plovis::ProjectLauncherDialog dialog(nullptr, true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (escape)
        QTest::keyClick(listOf(dialog), Qt::Key_Escape);
    else
        QTest::mouseClick(buttonOf(dialog, "projectEmptyButton"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // Both ways end alike, so a caller cannot tell Escape from the button. The path stays empty
    // although Show was there to be opened.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.choice(), int(plovis::ProjectLauncherDialog::NoProject));
    QVERIFY(dialog.projectPath().isEmpty());
}

void TestProjectLauncher::projectNamePrompt()
{
    ModalScript script;
    QStringList warnings;
    QString secondText;
    script.expectType<QInputDialog>([](QWidget* w) {
        auto* input = static_cast<QInputDialog*>(w);
        QCOMPARE(input->textValue(), QStringLiteral("Current"));
        QCOMPARE(input->windowTitle(), QStringLiteral("Save As"));
        // A name the rule refuses, to bring up the warning and a second prompt.
        input->setTextValue(QStringLiteral(".."));
        input->accept();
    });
    script.expectWarning(&warnings);
    script.expectType<QInputDialog>([&](QWidget* w) {
        auto* input = static_cast<QInputDialog*>(w);
        // The second prompt starts from the refused text, not from "Current", so the operator can
        // correct what was typed.
        secondText = input->textValue();
        input->setTextValue(QStringLiteral("  Renamed "));
        input->accept();
    });
    // Returns only after the prompt, the warning and the second prompt have been answered, so the
    // script can be checked next without waiting.
    QCOMPARE(askProjectName(nullptr, QStringLiteral("Save As"), QStringLiteral("Current")), QStringLiteral("Renamed"));
    QVERIFY(script.done());
    QCOMPARE(warnings, QStringList{qtTrId("project.name_invalid")});
    QCOMPARE(secondText, QStringLiteral(".."));

    ModalScript cancel;
    cancel.expectType<QInputDialog>([](QWidget* w) { static_cast<QInputDialog*>(w)->reject(); });
    // An empty result means cancelled. It cannot be confused with an entered name, because the
    // rule refuses empty names.
    QCOMPARE(askProjectName(nullptr, QStringLiteral("Save As"), QStringLiteral("Current")), QString());
}

void TestProjectLauncher::folderChoice()
{
    const QString other = temp_->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    // Its name marks the other folder, so the list shows which folder it was filled from.
    touchProject(QDir(other).filePath(QStringLiteral("Elsewhere.orvane")), QDateTime::currentDateTime());

    plovis::ProjectLauncherDialog dialog(nullptr, false);
    dialog.show();
    ModalScript cancel;
    cancel.expectType<QFileDialog>([](QWidget* w) { static_cast<QFileDialog*>(w)->reject(); });
    QTest::mouseClick(buttonOf(dialog, "projectChangeFolderButton"), Qt::LeftButton);
    QTRY_VERIFY(cancel.done());
    // Closing the folder dialog without a choice must leave both the setting and the list as they
    // were.
    QCOMPARE(projectsFolder(), folder_);
    QCOMPARE(listOf(dialog)->item(0)->text(), qtTrId("project.none"));

    ModalScript choose;
    choose.expectType<QFileDialog>([other](QWidget* w) {
        auto* files = static_cast<QFileDialog*>(w);
        files->setDirectory(other);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // cast still runs the file dialog's own version.
        static_cast<QDialog*>(files)->accept();
    });
    QTest::mouseClick(buttonOf(dialog, "projectChangeFolderButton"), Qt::LeftButton);
    QTRY_VERIFY(choose.done());
    QCOMPARE(projectsFolder(), QDir::cleanPath(other));
    // The open launcher has to refill its list after the change. The line break again makes sure
    // that the whole name is matched.
    QTRY_VERIFY(listOf(dialog)->item(0)->text().startsWith(QStringLiteral("Elsewhere\n")));
}

PLOVIS_TEST_MAIN(TestProjectLauncher)
#include "tst_projectlauncher.moc"
