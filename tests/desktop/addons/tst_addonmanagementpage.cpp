// The add-on management page and its agreement dialog, offscreen, on a temporary installation
// whose "orvane-addon-manager" is a script that records its arguments: the shipped package scan,
// install from the catalogue and from a chosen file with the agreement answered by the test,
// uninstall, the row states the state folder gives, the restart question, and outside text shown
// as text.

#include "addons/widgets/addonagreementdialog.h"
#include "addons/widgets/addonmanagementpage.h"
#include "addons/widgets/addonoutsidetext.h"

#include "libs/addon-core/addonidentity.h"
#include "libs/addon-core/addoninstalledrecord.h"
#include "libs/addon-core/addonrequest.h"
#include "libs/addon-core/addonstate.h"
#include "networkvideo/networkvideosettings.h"
#include "networkvideo/programndistatus.h"
#include "support/logcapture.h"
#include "support/testmain.h"
#include "tests/libs/addon-core/addonzipbuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QTranslator>
#include <QtTest>

using namespace addontest;

namespace {

// The job file, the installed record, the error note and the shipped package names are all built
// from this id, and the queued job is expected to carry it too, so the id in the manifest that
// packageBytes() writes has to be the same.
const QString kId = QStringLiteral("orvane-network-video-addon");

// Gives the bytes of a complete format 2 package with one agreement document. The version goes
// into the manifest and also into the executable's contents, so packages of two versions differ in
// both. Passing another `executable` text keeps the version but changes the build, which the
// "replaced" case of refusedInstalls() relies on.
QByteArray packageBytes(const QString& version, const QByteArray& executable = "ELF stand-in")
{
    ZipArchivePlan plan = fullPackage();
    const QJsonArray agreements{agreementDeclaration("licenses/LICENSE.txt", kAgreementText)};
    // The results of findEntry() are used without a check, so fullPackage() has to contain both
    // entries under these names.
    findEntry(plan, "manifest.json")->contents = manifestBytes(networkVideoManifest(2, agreements, version));
    findEntry(plan, kExecutableEntry)->contents = executable + version.toUtf8() + QByteArray(2048, 'y');
    return buildZip(plan);
}

// A file that is missing, unreadable or empty gives the same empty result. The tests that wait for
// the manager poll on this: a non-empty result means the script has started and written its
// arguments.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing parent folders, then replaces the whole file, so a test can call it again to
// overwrite a package or a record. A folder that could not be made shows up as a failed open. The
// file is closed on return, so a page created or refreshed afterwards reads the full contents.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Each case gets its own installation folder from init() and lays out packages, records or notes
// in it before the page is shown, since the first scan runs on showing. Most cases then take the
// page from shownPage(), which swaps the modal questions for answers held in the members below.
// The cases about reading the record and about the real restart box build the page themselves,
// because they need other hooks in place or the true dialog.
class TestAddonManagementPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row; init() and cleanup() run around every row, so no row sees the files of another.
    void shippedPackageScan_data();
    void shippedPackageScan();
    void acceptedInstallQueuesTheJobAndStartsTheManager();
    void declinedAgreementClearsTheStatusLine();
    void refusedInstalls_data();
    void refusedInstalls();
    void rowStates_data();
    void rowStates();
    void recordIsReadOffTheGuiThread_data();
    void recordIsReadOffTheGuiThread();
    void recordReadWithoutAThread_data();
    void recordReadWithoutAThread();
    void uninstall_data();
    void uninstall();
    void restartQuestion_data();
    void restartQuestion();
    void outsideTextShowsAsText();
    void agreementDialog();
    void shownLinesAreBounded_data();
    void shownLinesAreBounded();
    void oneLineLicenceAtTheBound();
    void operationText_data();
    void operationText();

private:
    // The installation is a subfolder of the temporary folder, which leaves room beside it for the
    // manager's argument file and for packages chosen by hand, out of reach of the scan of
    // addon-packages.
    QString root() const { return m_dir->path() + QStringLiteral("/Orvane"); }
    QString packagesDir() const { return root() + QStringLiteral("/addon-packages"); }
    // The name has to follow the pattern the scan looks for, platform part included. Version 1.2.0
    // gives "orvane-network-video-addon-1.2.0-linux-x64.orvaneaddon".
    QString shippedPath(const QString& version) const
    {
        return packagesDir() + QLatin1Char('/') + kId + QLatin1Char('-') + version + QStringLiteral("-linux-x64.orvaneaddon");
    }
    // Has to name the same file as the script written by init(), which goes one folder up from its
    // own: with the manager directly in root(), that is the temporary folder itself.
    QString managerArguments() const { return m_dir->path() + QStringLiteral("/manager.args"); }
    // The tests take the presence of this file as the sign that an operation was queued, and its
    // absence as the sign that nothing was.
    QString jobPath() const { return addonJobFilePath(root(), kId); }
    QString executablePath() const { return root() + QLatin1Char('/') + addonExecutableFor(kId); }
    // The record as a job run leaves it: the manifest and the installed files.
    bool writeRecord(const QString& version) const
    {
        // The hash is that of the single byte "x", which the tests write to executablePath() when
        // the add-on is to count as installed. Change the one and the other has to follow, or the
        // record no longer describes the file.
        const QJsonObject record{
            {QStringLiteral("root"), installRootPath(root())},
            {QStringLiteral("manifest"), QJsonObject{{QStringLiteral("id"), kId}, {QStringLiteral("version"), version}}},
            {QStringLiteral("files"), QJsonArray{QJsonObject{{QStringLiteral("path"), addonExecutableFor(kId)},
                                                             {QStringLiteral("sha256"), sha256Hex("x")}}}}};
        return writeFile(addonRecordFilePath(root(), kId), QJsonDocument(record).toJson());
    }
    // Finds a widget by its object name. The callers use the result at once, so the name must be
    // one the page really gives; the trailing 0 in names such as "addonStatus0" is the row.
    static QLabel* label(QWidget& page, const QString& name) { return page.findChild<QLabel*>(name); }
    static QPushButton* button(QWidget& page, const QString& name) { return page.findChild<QPushButton*>(name); }
    // The page shown (the first scan runs) with every question answered no by default.
    std::unique_ptr<AddonManagementPage> shownPage()
    {
        // The prompts are replaced before the page is shown and before any click, because a real
        // modal dialog would stop the test until someone answered it.
        auto page = std::make_unique<AddonManagementPage>(nullptr, root());
        // The version is noted before the answer is given, so a test can tell which package got as
        // far as the agreement even when the agreement is declined. The answer is read from the
        // member at the moment of asking, and init() sets it to true.
        page->prompts.agreement = [this](QWidget*, const AddonPackageInfo& info) {
            agreementsShown.append(info.manifest.value(QStringLiteral("version")).toString());
            return agreementAnswer;
        };
        // The restart question is counted and always answered no, so restartRequested must not
        // follow from it; restartQuestion() covers the yes.
        page->prompts.restartQuestion = [this](QWidget*) {
            ++restartQuestions;
            return false;
        };
        page->prompts.confirmUninstall = [this](QWidget*, const QString& question) {
            uninstallQuestions.append(question);
            return uninstallAnswer;
        };
        // Reads the member at the click, not when the page is made, so a test may set chosenFile
        // after the page is shown. init() leaves it empty.
        page->prompts.choosePackageFile = [this](QWidget*) { return chosenFile; };
        page->show();
        // The rows fill in once the installed record is read.
        QTest::qWaitFor([&page] { return !page->isReadingRecords(); }, 10000);
        return page;
    }

    // Made anew by init() and deleted by cleanup(). All the path helpers above read it, so they
    // can be used only between the two.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Qt keeps only a pointer to an installed translator, so both are members and live as long as
    // the test object. English stays installed for the whole run; Japanese is added only inside
    // restartQuestion().
    QTranslator english_;
    QTranslator japanese_;
    // What the replaced prompts saw and what they answer. init() resets the whole group, so a test
    // sets only the values in which it differs from "accept everything".
    QStringList agreementsShown;
    bool agreementAnswer = true;
    int restartQuestions = 0;
    QStringList uninstallQuestions;
    bool uninstallAnswer = true;
    QString chosenFile;
};

// The expected texts in this test are English, so the English translation is installed once,
// before the first page is built. The Japanese one is only loaded here, so that a missing resource
// fails at the start and not in the middle of the run.
void TestAddonManagementPage::initTestCase()
{
    QVERIFY(english_.load(QStringLiteral(":/i18n/plovis_en.qm")));
    QVERIFY(japanese_.load(QStringLiteral(":/i18n/plovis_ja.qm")));
    QCoreApplication::installTranslator(&english_);
}

void TestAddonManagementPage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(packagesDir()));
    QVERIFY(writeFile(root() + QStringLiteral("/orvane"), "controller stand-in"));
    // Records its arguments, one a line, beside the installation, and ends at once.
    const QString manager = addonManagerExecutablePath(root());
    // printf repeats its format for each argument, so four arguments give four lines, and the
    // quoting of "$@" keeps a path with spaces on one line. The doubled backslash leaves \n for
    // printf to turn into a line break.
    QVERIFY(writeFile(manager, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/../manager.args\"\n"));
    // A newly written file is not executable, and without the owner's execute right the system
    // would refuse to start the script.
    QVERIFY(QFile::setPermissions(manager, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    agreementsShown.clear();
    agreementAnswer = true;
    restartQuestions = 0;
    uninstallQuestions.clear();
    uninstallAnswer = true;
    chosenFile.clear();
}

void TestAddonManagementPage::cleanup()
{
    // The state folder lives in the isolated data folder; each case starts without one.
    QDir(addonManagerStateDir(root())).removeRecursively();
    // Has to come last: root() in the line above is built from m_dir.
    m_dir.reset();
}

void TestAddonManagementPage::shippedPackageScan_data()
{
    // A plain version stands for a sound package. The part after the colon is read by the test,
    // which acts on "broken" and "windows".
    QTest::addColumn<QStringList>("files");  // "version" or "version:broken" or "version:other"
    QTest::addColumn<QString>("offered");    // empty: none
    QTest::addColumn<int>("rejected");

    // Compared as text, "1.10.0" comes before "1.2.0", since '1' is less than '2' at the third
    // character. Compared by number, 10 is more than 2, so 1.10.0 has to be the one offered.
    QTest::newRow("1.10.0 beats 1.2.0 although it sorts first") << QStringList{"1.2.0", "1.10.0"} << "1.10.0" << 0;
    QTest::newRow("one package") << QStringList{"1.2.3"} << "1.2.3" << 0;
    QTest::newRow("a broken newer package is left out")
        << QStringList{"1.2.0", "1.9.0:broken"} << "1.2.0" << 1;
    QTest::newRow("only a broken package") << QStringList{"2.0.0:broken"} << QString() << 1;
    // Differs from the broken rows in the last column: a package for another platform is passed
    // over by its name and is not counted as rejected, so nothing is logged for it.
    QTest::newRow("another platform's name is not looked at") << QStringList{"3.0.0:windows"} << QString() << 0;
    QTest::newRow("no package") << QStringList{} << QString() << 0;
}

void TestAddonManagementPage::shippedPackageScan()
{
    QFETCH(QStringList, files);
    QFETCH(QString, offered);
    QFETCH(int, rejected);
    for (const QString& file : files) {
        // "1.9.0:broken" splits into version "1.9.0" and kind "broken"; without a colon the kind
        // is empty and the package is written unchanged.
        const QString version = file.section(QLatin1Char(':'), 0, 0);
        const QString kind = file.section(QLatin1Char(':'), 1);
        QByteArray bytes = packageBytes(version);
        QString path = shippedPath(version);
        // A ZIP archive is read from the end record in its last bytes. Cutting off 40 bytes takes
        // that record away while the file name stays right, so the scan opens the file and has to
        // reject it.
        if (kind == QLatin1String("broken"))
            bytes.chop(40);
        // Only the name changes; the bytes remain those of a sound package, so the name alone
        // decides that it is not offered.
        if (kind == QLatin1String("windows"))
            path.replace(QStringLiteral("linux-x64"), QStringLiteral("windows-x64"));
        QVERIFY(writeFile(path, bytes));
    }
    // Set up before the page, because the rejection lines are logged by the scan that runs when
    // the page is first shown.
    plovis::test::LogCapture log;
    const auto page = shownPage();
    const QString status = label(*page, "addonStatus0")->text();
    QCOMPARE(page->row(0).shippedVersion, offered);
    QCOMPARE(int(log.matching(QStringLiteral("ADDON bundled package rejected:")).size()), rejected);
    QPushButton* install = button(*page, "addonInstall0");
    QCOMPARE(install->text(), QStringLiteral("Install"));
    // Nothing to offer means the row names no included version, Install is off and the catalogue
    // line points to installing from a file. The broken package is not mentioned on the page, only
    // in the log.
    if (offered.isEmpty()) {
        QCOMPARE(status, QStringLiteral("Not installed"));
        QCOMPARE(label(*page, "addonCatalogStatus")->text(),
                 QStringLiteral("No add-on packages are included with this Orvane. Use Install from package… to install one."));
        QVERIFY(!install->isEnabled());
    } else {
        QCOMPARE(status, QStringLiteral("Not installed  \u00B7  Included version ") + offered);
        QCOMPARE(label(*page, "addonCatalogStatus")->text(),
                 QStringLiteral("The add-ons included with Orvane can be installed with each Install button."));
        QVERIFY(install->isEnabled());
    }
    // Holds for every row: nothing is installed, so there is nothing to remove, while installing
    // from a chosen file does not depend on what is shipped.
    QVERIFY(!button(*page, "addonUninstall0")->isEnabled());
    QVERIFY(button(*page, "addonInstallLocal")->isEnabled());
}

// Follows one accepted install from the click to the manager's command line. The click runs the
// agreement, writes the job file and asks about the restart before it returns, so those are
// checked at once. The manager is a process of its own, so its arguments are waited for.
void TestAddonManagementPage::acceptedInstallQueuesTheJobAndStartsTheManager()
{
    QVERIFY(writeFile(shippedPath(QStringLiteral("1.2.0")), packageBytes(QStringLiteral("1.2.0"))));
    QVERIFY(writeFile(shippedPath(QStringLiteral("1.10.0")), packageBytes(QStringLiteral("1.10.0"))));
    const auto page = shownPage();
    QSignalSpy restart(page.get(), &AddonManagementPage::restartRequested);
    button(*page, "addonInstall0")->click();

    // Exactly one agreement was shown, and it was that of the higher version, although both
    // packages are in the folder.
    QCOMPARE(agreementsShown, QStringList{QStringLiteral("1.10.0")});
    QVERIFY(QFileInfo::exists(jobPath()));
    const QJsonObject job = QJsonDocument::fromJson(readFile(jobPath())).object();
    QCOMPARE(job.value(QStringLiteral("id")).toString(), kId);
    QVERIFY2(QTest::qWaitFor([this] { return !readFile(managerArguments()).isEmpty(); }, 10000),
             "the manager was not started");
    // The script ends each argument with a line break, so the split leaves an empty part after the
    // last one; SkipEmptyParts drops it.
    const QStringList arguments = QString::fromUtf8(readFile(managerArguments())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The parent is this test process, as the page runs inside it.
    QCOMPARE(arguments, (QStringList{QStringLiteral("--apply"), jobPath(), QStringLiteral("--parent-pid"),
                                     QString::number(QCoreApplication::applicationPid())}));
    QCOMPARE(label(*page, "addonOperationStatus")->text(),
             QStringLiteral("The add-on operation is ready and will take effect after restarting Orvane."));
    QCOMPARE(label(*page, "addonStatus0")->text(),
             QStringLiteral("Waiting for Orvane to exit  \u00B7  Included version 1.10.0"));
    QVERIFY(!button(*page, "addonInstall0")->isEnabled());
    QVERIFY(!button(*page, "addonUninstall0")->isEnabled());
    // Another install would be refused only after its agreement, so it is not offered.
    QVERIFY(!button(*page, "addonInstallLocal")->isEnabled());
    // The question came once. The replaced prompt answers no, so no restart is requested, yet the
    // job stays queued.
    QCOMPARE(restartQuestions, 1);
    QCOMPARE(restart.count(), 0);
}

void TestAddonManagementPage::declinedAgreementClearsTheStatusLine()
{
    QVERIFY(writeFile(shippedPath(QStringLiteral("1.2.0")), packageBytes(QStringLiteral("1.2.0"))));
    agreementAnswer = false;
    const auto page = shownPage();
    // Puts a text in the status line first; otherwise an empty line after the click would not show
    // that declining cleared it.
    label(*page, "addonOperationStatus")->setText(QStringLiteral("an earlier outcome"));
    button(*page, "addonInstall0")->click();
    QCOMPARE(agreementsShown.size(), 1);
    QCOMPARE(label(*page, "addonOperationStatus")->text(), QString());
    QVERIFY(!QFileInfo::exists(jobPath()));
    QVERIFY(!QFileInfo::exists(managerArguments()));
    QCOMPARE(restartQuestions, 0);
    // Declining gives back every control, so the operator can start again without reopening the
    // page.
    QVERIFY(button(*page, "addonInstall0")->isEnabled());
    QVERIFY(button(*page, "addonInstallLocal")->isEnabled());
    QVERIFY(button(*page, "addonCatalogRefresh")->isEnabled());
}

void TestAddonManagementPage::refusedInstalls_data()
{
    // "road" selects the branch in refusedInstalls() that prepares the package and presses the
    // button. A word that has no branch of its own ends in the last one, the "garbage" case.
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("reason");
    // False in each row: these packages are refused before anyone is asked to agree to anything.
    QTest::addColumn<bool>("agreementShown");

    QTest::newRow("format version 1 from a chosen file")
        << "format1" << "This package has no supported agreement document. Ask for a new package." << false;
    QTest::newRow("the shipped package replaced by another build")
        << "replaced" << "The package does not match the catalog." << false;
    // How the archive is broken is kept in the log; the operator hears what to do.
    QTest::newRow("a chosen file that is no package")
        << "garbage"
        << "This file is not a valid add-on package, or it is damaged. Choose another package file, or get the package again."
        << false;
    QTest::newRow("a damaged package")
        << "damaged"
        << "This file is not a valid add-on package, or it is damaged. Choose another package file, or get the package again."
        << false;
}

// Each branch ends with a click that has to be refused. After it the reason stands in the status
// line, no job file exists and the page is ready for another try.
void TestAddonManagementPage::refusedInstalls()
{
    QFETCH(QString, road);
    QFETCH(QString, reason);
    QFETCH(bool, agreementShown);
    // The good package is there when the page makes its first scan, so the catalogue holds 1.2.0
    // before the "replaced" case changes the file.
    QVERIFY(writeFile(shippedPath(QStringLiteral("1.2.0")), packageBytes(QStringLiteral("1.2.0"))));
    const auto page = shownPage();
    if (road == QLatin1String("format1")) {
        chosenFile = m_dir->filePath(QStringLiteral("old.orvaneaddon"));
        QVERIFY(writeFile(chosenFile, buildZip(minimalPackage())));
        button(*page, "addonInstallLocal")->click();
    } else if (road == QLatin1String("replaced")) {
        // Same path and same version, but other contents, written after the scan. The page has to
        // notice that the file is no longer the one it listed, even though name and version still
        // fit.
        QVERIFY(writeFile(shippedPath(QStringLiteral("1.2.0")), packageBytes(QStringLiteral("1.2.0"), "other build")));
        button(*page, "addonInstall0")->click();
    } else if (road == QLatin1String("damaged")) {
        // One local header's name no longer matches its directory entry: "Invalid local ZIP entry."
        ZipArchivePlan plan = fullPackage();
        plan.entries[1].localName = "README.mD";
        chosenFile = m_dir->filePath(QStringLiteral("damaged.orvaneaddon"));
        QVERIFY(writeFile(chosenFile, buildZip(plan)));
        button(*page, "addonInstallLocal")->click();
    } else {
        chosenFile = m_dir->filePath(QStringLiteral("garbage.orvaneaddon"));
        // Just the two letters a ZIP file starts with, and nothing after them.
        QVERIFY(writeFile(chosenFile, "PK"));
        button(*page, "addonInstallLocal")->click();
    }
    QCOMPARE(label(*page, "addonOperationStatus")->text(),
             QStringLiteral("Could not prepare the add-on operation: ") + reason);
    QCOMPARE(!agreementsShown.isEmpty(), agreementShown);
    QVERIFY(!QFileInfo::exists(jobPath()));
    // A refusal has to end the operation fully; a page left busy would keep its buttons off.
    QVERIFY(!page->isBusy());
    QVERIFY(button(*page, "addonInstallLocal")->isEnabled());
}

void TestAddonManagementPage::rowStates_data()
{
    // The test looks for words inside this text: a start of "installed" writes the record and the
    // file, a start of "job" writes the job file, and "error note" anywhere writes the note. "job
    // and error note" therefore does the last two.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("shipped");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("installText");
    QTest::addColumn<bool>("installEnabled");
    QTest::addColumn<bool>("uninstallEnabled");

    // The button says "Update" once a version is recorded, but it stays off while the included
    // version is the installed one. In the next row 1.3.0 is newer than 1.2.0 and turns it on.
    QTest::newRow("installed 1.2.0, shipped 1.2.0") << "installed 1.2.0" << "1.2.0"
        << "Installed version 1.2.0  \u00B7  Included version 1.2.0" << "Update" << false << true;
    QTest::newRow("installed 1.2.0, shipped 1.3.0") << "installed 1.2.0" << "1.3.0"
        << "Installed version 1.2.0  \u00B7  Included version 1.3.0" << "Update" << true << true;
    // A file without a record: its version cannot be known, so installing over it is off and only
    // removal is offered.
    QTest::newRow("manual files") << "manual" << "1.2.0"
        << "Manually installed files are present. The version is unknown; only known add-on files can be removed.  \u00B7  Included version 1.2.0"
        << "Install" << false << true;
    // The reverse, a record without its files: installing again is allowed although the included
    // version equals the recorded one, and so is uninstalling, to get rid of the record.
    QTest::newRow("recorded files gone") << "files missing" << "1.2.0"
        << "Version 1.2.0 was installed, but its files are missing (an earlier Orvane update removed them). Install it again.  \u00B7  Included version 1.2.0"
        << "Install" << true << true;
    // Install is off here because no package is shipped, not because of the error.
    QTest::newRow("last error") << "error note" << QString()
        << "Not installed\nLast operation failed: The add-on files could not be written." << "Install" << false << false;
    QTest::newRow("a queued job hides the last error") << "job and error note" << "1.2.0"
        << "Waiting for Orvane to exit  \u00B7  Included version 1.2.0" << "Install" << false << false;
    // A record from outside may hold any text: a long version is cut, so the page keeps its width.
    QTest::newRow("installed, a version of 100,000 digits")
        << "installed long" << QString()
        << QStringLiteral("Installed version 1.") + QString(61, u'1') + QChar(0x2026) << "Update" << false << true;
}

void TestAddonManagementPage::rowStates()
{
    QFETCH(QString, setup);
    QFETCH(QString, shipped);
    QFETCH(QString, status);
    QFETCH(QString, installText);
    QFETCH(bool, installEnabled);
    QFETCH(bool, uninstallEnabled);
    const QString stateDir = addonManagerStateDir(root());
    if (setup.startsWith(QLatin1String("installed")) || setup == QLatin1String("files missing")) {
        // The long version reads "1.", then 100,000 ones, then ".0". The row may show 64
        // characters of it: "1." and 61 ones make 63, and the ellipsis is the last.
        QVERIFY(writeRecord(setup == QLatin1String("installed long")
                                ? QStringLiteral("1.") + QString(100000, u'1') + QStringLiteral(".0")
                                : QStringLiteral("1.2.0")));
        if (setup != QLatin1String("files missing"))
            QVERIFY(writeFile(executablePath(), "x"));
    }
    // The file is written but no record, which is all that sets a manual installation apart from a
    // recorded one.
    if (setup == QLatin1String("manual"))
        QVERIFY(writeFile(executablePath(), "manual"));
    // The spaces in front and the line break at the end are missing from the expected status, so
    // the page has to trim the note.
    if (setup.contains(QLatin1String("error note")))
        QVERIFY(writeFile(stateDir + QLatin1Char('/') + kId + QStringLiteral(".error.txt"),
                          "  The add-on files could not be written.\n"));
    // An empty JSON object is enough, as the row has to show the waiting state merely because a
    // job file is there.
    if (setup.startsWith(QLatin1String("job")))
        QVERIFY(writeFile(jobPath(), "{}"));
    if (!shipped.isEmpty())
        QVERIFY(writeFile(shippedPath(shipped), packageBytes(shipped)));

    const auto page = shownPage();
    QCOMPARE(label(*page, "addonStatus0")->text(), status);
    QCOMPARE(button(*page, "addonInstall0")->text(), installText);
    QCOMPARE(button(*page, "addonInstall0")->isEnabled(), installEnabled);
    QCOMPARE(button(*page, "addonUninstall0")->isEnabled(), uninstallEnabled);
    // While a job waits, no other install is offered.
    QCOMPARE(button(*page, "addonInstallLocal")->isEnabled(), !setup.startsWith(QLatin1String("job")));
    // Matters for the very long version: uncut, it would make the label, and with it the page,
    // many times wider than this.
    QVERIFY(page->sizeHint().width() < 1200);
}

void TestAddonManagementPage::recordIsReadOffTheGuiThread_data()
{
    // What happens while the first read is held up. "nothing" lets it finish and be shown; the
    // other two make its result out of date, so a second read is needed.
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("the record changed") << "changed";
    QTest::newRow("the page was closed") << "closed";
}

// A record of up to 16 MiB takes seconds to read and check: the page opens at once, says it is
// reading, and fills in from a worker thread; a read overtaken by a change of the record or by
// the page closing is dropped.
void TestAddonManagementPage::recordIsReadOffTheGuiThread()
{
    QFETCH(QString, meanwhile);
    QVERIFY(writeRecord(QStringLiteral("1.2.0")));
    QVERIFY(writeFile(executablePath(), "x"));
    // Each read takes the record as it is, then waits for the test to let it finish.
    struct Gate {
        // Starts with no permits, so every reader on a worker thread stops until the test releases
        // one. One release lets one read finish.
        QSemaphore go;
        // The worker threads append to the list while the test's thread counts it, so both sides
        // take this lock.
        QMutex lock;
        QList<QThread*> readers;
        int count()
        {
            QMutexLocker locker(&lock);
            return int(readers.size());
        }
    };
    // Shared by the reader function and the guard below, so the semaphore stays valid for
    // whichever of them is the last to use it.
    const auto gate = std::make_shared<Gate>();
    // A failed check returns from the test early, which would leave a reader waiting for good. The
    // guard runs on every way out and releases more permits than any row has reads.
    const auto unblock = qScopeGuard([gate] { gate->go.release(100); });
    // Not taken from shownPage(), which would wait for the read that this test holds up, and which
    // shows the page before recordReader could be set.
    AddonManagementPage page(nullptr, root());
    page.recordReader = [gate](const QString& root, const QString& id) {
        // The summary is taken before the reader is counted and before it waits. Once count() is
        // 1, the first read is sure to hold version 1.2.0, whatever the test writes afterwards.
        const InstalledAddonSummary summary = readInstalledAddonSummary(root, id);
        {
            QMutexLocker locker(&gate->lock);
            gate->readers.append(QThread::currentThread());
        }
        // Never holds up the GUI thread, where the read must not be.
        if (QThread::currentThread() != qApp->thread())
            gate->go.acquire();
        return summary;
    };
    const QString reading = QStringLiteral("Reading the installed add-on…");
    page.show();
    QTRY_COMPARE(gate->count(), 1);
    // Read without the lock, as the only reader so far has already added itself and is now waiting
    // for its permit.
    QVERIFY(gate->readers.at(0) != QThread::currentThread());
    // The page is open while the read waits (this event loop runs), and offers nothing yet.
    QCOMPARE(label(page, "addonStatus0")->text(), reading);
    QVERIFY(!button(page, "addonUninstall0")->isEnabled());

    QString expected = QStringLiteral("Installed version 1.2.0");
    if (meanwhile == QLatin1String("changed")) {
        // The first read still holds 1.2.0 when the record becomes 1.3.0. Showing its result would
        // put an old version in the row, so it has to be dropped and the record read again.
        QVERIFY(writeRecord(QStringLiteral("1.3.0")));
        page.refreshAddonStates();
        gate->go.release();
        // The first read's result was dropped and a second read started.
        QTRY_COMPARE(gate->count(), 2);
        QVERIFY(gate->readers.at(1) != QThread::currentThread());
        // Still the reading text, so the old result was not shown for a moment between the two
        // reads.
        QCOMPARE(label(page, "addonStatus0")->text(), reading);
        expected = QStringLiteral("Installed version 1.3.0");
    } else if (meanwhile == QLatin1String("closed")) {
        // With the page hidden, the finished read is neither shown nor followed by another one;
        // the count stays at 1. Showing the page again starts the second read.
        page.hide();
        gate->go.release();
        QTRY_VERIFY(!page.isReadingRecords());
        QCOMPARE(label(page, "addonStatus0")->text(), reading);
        QCOMPARE(gate->count(), 1);
        page.show();
        QTRY_COMPARE(gate->count(), 2);
    }
    // Lets the last read finish. Together with the release in the branches above, that is one
    // permit for "nothing" and two for the other rows, the same as the number of reads.
    gate->go.release();
    QTRY_COMPARE(label(page, "addonStatus0")->text(), expected);
    QVERIFY(button(page, "addonUninstall0")->isEnabled());
}

void TestAddonManagementPage::recordReadWithoutAThread_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("opened") << QString("nothing");
    QTest::newRow("record changed, then read again") << QString("changed");
}

// The system gives no thread for the read: the rows still fill in, and a later read still runs.
void TestAddonManagementPage::recordReadWithoutAThread()
{
    QFETCH(QString, meanwhile);
    QVERIFY(writeRecord(QStringLiteral("1.2.0")));
    QVERIFY(writeFile(executablePath(), "x"));
    plovis::test::LogCapture log;
    AddonManagementPage page(nullptr, root());
    // The replacement only counts and never starts the thread, which looks to the page the same as
    // a system that has no thread to give.
    int starts = 0;
    page.startRecordThread = [&starts](QThread*) { ++starts; };
    page.show();
    // The attempt is made within show() itself, so it can be checked at once; the text of the row
    // is waited for.
    QCOMPARE(starts, 1);
    QTRY_COMPARE(label(page, "addonStatus0")->text(), QStringLiteral("Installed version 1.2.0"));
    QVERIFY(!page.isReadingRecords());
    QVERIFY(button(page, "addonUninstall0")->isEnabled());
    QVERIFY(log.contains("ADDON no thread for reading the installed records"));
    if (meanwhile == QLatin1String("changed")) {
        QVERIFY(writeRecord(QStringLiteral("1.3.0")));
        page.refreshAddonStates();
        // The failed first attempt must not leave the page thinking a read is still running. If it
        // did, this refresh would start nothing and the row would stay at 1.2.0.
        QCOMPARE(starts, 2);
        QTRY_COMPARE(label(page, "addonStatus0")->text(), QStringLiteral("Installed version 1.3.0"));
        QVERIFY(!page.isReadingRecords());
    }
}

void TestAddonManagementPage::uninstall_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestAddonManagementPage::uninstall()
{
    QFETCH(bool, answer);
    // There is no record, so the add-on counts as installed by hand, and the question below is
    // worded for that case.
    QVERIFY(writeFile(executablePath(), "manual"));
    uninstallAnswer = answer;
    const auto page = shownPage();
    button(*page, "addonUninstall0")->click();
    QCOMPARE(uninstallQuestions,
             QStringList{QStringLiteral("Remove the manually installed NDI® add-on after Orvane exits? Only known add-on "
                                        "files will be removed. Other files and feature settings will stay.")});
    // The job file exists just when the question was answered yes. A cancelled uninstall leaves no
    // job, no status text and a button that still works.
    QCOMPARE(QFileInfo::exists(jobPath()), answer);
    if (answer)
        QVERIFY(QTest::qWaitFor([this] { return !readFile(managerArguments()).isEmpty(); }, 10000));
    QCOMPARE(label(*page, "addonOperationStatus")->text(),
             answer ? QStringLiteral("The add-on operation is ready and will take effect after restarting Orvane.") : QString());
    // No restart question follows an uninstall.
    QCOMPARE(restartQuestions, 0);
    // After a yes the job is waiting, so a second uninstall is not offered.
    QCOMPARE(button(*page, "addonUninstall0")->isEnabled(), !answer);
}

void TestAddonManagementPage::restartQuestion_data()
{
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    QTest::newRow("English") << false << "Yes" << "No";
    QTest::newRow("Japanese") << true << "はい" << "いいえ";
}

void TestAddonManagementPage::restartQuestion()
{
    QFETCH(bool, japanese);
    QFETCH(QString, yes);
    QFETCH(QString, no);
    // Qt asks the translator installed last first, so the Japanese texts win over the English ones
    // that stay installed underneath.
    if (japanese)
        QCoreApplication::installTranslator(&japanese_);
    // Takes the Japanese texts away again even when a check fails and returns early; otherwise the
    // cases that follow would compare English texts with Japanese ones.
    const auto restore = qScopeGuard([this, japanese] {
        if (japanese)
            QCoreApplication::removeTranslator(&japanese_);
    });
    AddonManagementPage page(nullptr, root());
    // The box has the page as its parent but is owned by the pointer. Being declared after the
    // page, it is destroyed first and takes itself off the page's list of children, so it is not
    // deleted twice.
    const std::unique_ptr<QMessageBox> box = AddonManagementPage::createRestartQuestionBox(&page);
    QCOMPARE(box->objectName(), QStringLiteral("addonRestartDialog"));
    QCOMPARE(box->button(QMessageBox::Yes)->text(), yes);
    QCOMPARE(box->button(QMessageBox::No)->text(), no);
    // Pressing Enter without reading must not restart the program, so No is the default.
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
    QCOMPARE(box->text(), qtTrId("settings.addons.restart_question"));
    // The style sheet is matched by object name, so it has to carry this dialog's name; rules left
    // under the settings dialog's name would not apply to it.
    QVERIFY(box->styleSheet().contains(QLatin1String("QDialog#addonRestartDialog")));
    QVERIFY(!box->styleSheet().contains(QLatin1String("controllerSettingsDialog")));

    // Yes on the real question emits restartRequested.
    QSignalSpy restart(&page, &AddonManagementPage::restartRequested);
    // Queued before the question opens, because promptRestart() returns only after the box is
    // answered. The timer fires inside the box's own event loop, finds it as the active modal
    // window and presses Yes.
    QTimer::singleShot(0, &page, [] {
        auto* active = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (active)
            active->button(QMessageBox::Yes)->click();
    });
    page.promptRestart();
    QCOMPARE(restart.count(), 1);
}

void TestAddonManagementPage::outsideTextShowsAsText()
{
    // A package file named with markup and a right-to-left override, outside the folders a
    // package may use: the refusal names it, shown as text with the override made visible.
    ZipArchivePlan plan = fullPackage();
    ZipEntryPlan odd;
    // U+202E makes the text after it run from right to left, so a label could show a name other
    // than the real one. The name is stored as UTF-8, as the package holds it.
    odd.name = QStringLiteral("<b>Name</b>\u202Etxt.md").toUtf8();
    odd.contents = "x";
    plan.entries.append(odd);
    chosenFile = m_dir->filePath(QStringLiteral("odd.orvaneaddon"));
    QVERIFY(writeFile(chosenFile, buildZip(plan)));
    // And an error note with markup and an isolate from an earlier run.
    QVERIFY(writeFile(addonManagerStateDir(root()) + QLatin1Char('/') + kId + QStringLiteral(".error.txt"),
                      QStringLiteral("<i>failed</i>\u2067 \u0007done").toUtf8()));
    const auto page = shownPage();
    button(*page, "addonInstallLocal")->click();
    QLabel* operation = label(*page, "addonOperationStatus");
    QCOMPARE(operation->textFormat(), Qt::PlainText);
    // Two separate protections are seen here: the tags stay as typed because the label is plain
    // text, and the invisible override is replaced by its code, "<U+202E>".
    QCOMPARE(operation->text(), QStringLiteral("Could not prepare the add-on operation: Unexpected package file: "
                                               "<b>Name</b><U+202E>txt.md"));
    QLabel* status = label(*page, "addonStatus0");
    QCOMPARE(status->textFormat(), Qt::PlainText);
    QCOMPARE(status->text(), QStringLiteral("Not installed\nLast operation failed: <i>failed</i><U+2067> <U+0007>done"));
    // Goes over every label, so one added to the page later is held to plain text as well. The
    // trademark notice is the single exception.
    for (QLabel* shown : page->findChildren<QLabel*>()) {
        if (shown->objectName() != QLatin1String("ndiTrademarkNotice"))
            QVERIFY2(shown->textFormat() == Qt::PlainText, qPrintable(shown->objectName()));
    }
    // The line feed is kept, since texts may have several lines. The tab, the right-to-left mark
    // and the control character U+0085 are each written out as their code.
    QCOMPARE(escapeOutsideText(QStringLiteral("a\nb\tc\u200Fd\u0085")), QStringLiteral("a\nb<U+0009>c<U+200F>d<U+0085>"));
}

// Lines longer than the bound are cut into chunks the editor lays out cheaply: only line breaks
// are added, after a space near the end of a chunk where there is one, never inside a surrogate
// pair or before a combining mark.
void TestAddonManagementPage::shownLinesAreBounded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The rows are built from the constant, so they stay right when the bound changes. Below, N
    // stands for its value.
    const QString bound(kLongestShownLine, u'a');
    // The carriage return stays where it is: a text with no line over the bound comes back
    // unchanged.
    QTest::newRow("short lines") << QStringLiteral("one\ntwo\r\n") << QStringLiteral("one\ntwo\r\n");
    QTest::newRow("a line at the bound") << bound + QStringLiteral("\nb") << bound + QStringLiteral("\nb");
    // N+1 letters with no space: the break falls exactly at N and leaves one letter for the next
    // line.
    QTest::newRow("one over the bound") << bound + u'b' << bound + QStringLiteral("\nb");
    // The space is the character after N-10 letters, close enough to the end of the chunk to be
    // used. The break goes behind it, so the first line has N-9 characters and keeps its space.
    QTest::newRow("cut after a space near the end")
        << QString(kLongestShownLine - 10, u'a') + QStringLiteral(" ") + QString(20, u'b')
        << QString(kLongestShownLine - 10, u'a') + QStringLiteral(" \n") + QString(20, u'b');
    // The only space is the second character. Breaking there would leave a line of two characters,
    // so the cut is made at N: "a " and N-2 letters, with two letters left over.
    QTest::newRow("a space early on is not used")
        << QStringLiteral("a ") + QString(kLongestShownLine, u'b')
        << QStringLiteral("a ") + QString(kLongestShownLine - 2, u'b') + QStringLiteral("\nbb");
    // One character held as two UTF-16 units. After N-1 letters its halves are units N and N+1, so
    // a cut at N would split it; the break moves one place forward, to N-1.
    const QString pair = QStringLiteral("\U0001F600");
    QTest::newRow("a surrogate pair at the cut")
        << QString(kLongestShownLine - 1, u'a') + pair + u'c'
        << QString(kLongestShownLine - 1, u'a') + u'\n' + pair + u'c';
    // The accent comes right after N letters, so a cut at N would start a line with an accent that
    // has no letter. The last "e" moves down with it.
    QTest::newRow("a combining mark at the cut")
        << QString(kLongestShownLine, u'e') + QStringLiteral("\u0301x")
        << QString(kLongestShownLine - 1, u'e') + QStringLiteral("\ne\u0301x");
}

void TestAddonManagementPage::shownLinesAreBounded()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(withShownLinesBounded(text), shown);
}

// A licence of one line of letters at the document bound (1 MiB) is laid out in lines of the
// bound, with every letter in its place; the dialog is built, shown and closed.
void TestAddonManagementPage::oneLineLicenceAtTheBound()
{
    AddonPackageInfo info;
    info.manifest = QJsonObject{{QStringLiteral("id"), kId}, {QStringLiteral("version"), QStringLiteral("1.2.3")}};
    QByteArray letters(1024 * 1024, 'x');
    // Changes every seventh letter by its position, such as 'h' at 7 and 'c' at 28, as 28 % 26 is
    // 2. With equal letters throughout, a piece moved to another place would go unnoticed in the
    // comparison below.
    for (qsizetype i = 0; i < letters.size(); i += 7)
        letters[i] = char('a' + i % 26);
    info.agreements = {AddonPackageFile{QStringLiteral("licenses/eula.txt"), letters, QString()}};
    std::unique_ptr<QDialog> dialog = buildAgreementDialog(nullptr, info);
    auto* view = qobject_cast<QPlainTextEdit*>(
        dialog->findChild<QTabWidget*>(QStringLiteral("addonAgreementDocuments"))->widget(0));
    QVERIFY(view);
    const QTextDocument* document = view->document();
    // Rounds up: with a bound of 1000, say, 1,048,576 letters would need 1049 lines, the last one
    // part full. It holds exactly because the text has no space that could bring a break forward.
    QCOMPARE(document->blockCount(), int((letters.size() + kLongestShownLine - 1) / kLongestShownLine));
    // A block's length counts its closing separator too, hence the 1 taken off.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        QVERIFY(block.length() - 1 <= kLongestShownLine);
    // The added line breaks are the only difference from the original, so removing them has to
    // give back every letter in order.
    QCOMPARE(view->toPlainText().remove(u'\n'), QString::fromLatin1(letters));
    dialog->show();
    // Waiting until the window is really shown makes the layout of the whole text part of the
    // test, not just the building of the dialog.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->reject();
    dialog.reset();
}

void TestAddonManagementPage::agreementDialog()
{
    AddonPackageInfo info;
    info.manifest = QJsonObject{{QStringLiteral("id"), kId}, {QStringLiteral("version"), QStringLiteral("1.2.3")}};
    info.agreements = {AddonPackageFile{QStringLiteral("licenses/eula.txt"), "Use <b>as</b> permitted.\nLine 2", QString()}};
    info.notices = {AddonPackageFile{QStringLiteral("licenses/a/NOTICE.md"), "# A", QString()},
                    AddonPackageFile{QStringLiteral("licenses/<b>b&amp;\u202Etxt.md"), "B", QString()}};
    const std::unique_ptr<QDialog> dialog = buildAgreementDialog(nullptr, info);
    QCOMPARE(dialog->objectName(), QStringLiteral("addonAgreementDialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Add-on license agreement"));
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("addonAgreementDocuments"));
    QVERIFY(tabs);
    // One agreement and two notices. The agreements come first, and each tab shows just the last
    // part of the path, so "licenses/a/NOTICE.md" becomes "NOTICE.md".
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Agreement: eula.txt"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Notice: NOTICE.md"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Notice: <b>b&amp;<U+202E>txt.md"));
    auto* first = qobject_cast<QPlainTextEdit*>(tabs->widget(0));
    QVERIFY(first && first->isReadOnly());
    QCOMPARE(first->toPlainText(), QStringLiteral("Use <b>as</b> permitted.\nLine 2"));
    QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("addonAgreementIntro"))->text().contains(kId + QStringLiteral(", version 1.2.3")));
    {
        // A version and a file name of any length from outside are cut: the dialog stays on the screen.
        AddonPackageInfo longTexts = info;
        longTexts.manifest.insert(QStringLiteral("version"), QStringLiteral("1.0.") + QString(100000, u'9'));
        longTexts.notices.append(AddonPackageFile{QStringLiteral("licenses/") + QString(250, u'n') + QStringLiteral(".md"), "N", QString()});
        const std::unique_ptr<QDialog> wide = buildAgreementDialog(nullptr, longTexts);
        const QString intro = wide->findChild<QLabel*>(QStringLiteral("addonAgreementIntro"))->text();
        // The version is cut to 64 characters, as in the page's row: "1.0." and 59 nines make 63,
        // and the ellipsis fills the last place.
        QVERIFY(intro.contains(QStringLiteral("version 1.0.") + QString(59, u'9') + QChar(0x2026)));
        QVERIFY2(wide->sizeHint().width() < 1200, qPrintable(QString::number(wide->sizeHint().width())));
        // Index 3 is the notice added above, behind the agreement and the first two notices.
        QVERIFY(wide->findChild<QTabWidget*>(QStringLiteral("addonAgreementDocuments"))->tabText(3).size() < 100);
    }

    // It borrows the settings look under its own name.
    QVERIFY(dialog->styleSheet().contains(QLatin1String("QDialog#addonAgreementDialog")));
    dialog->resize(400, 300);
    // A point this close to the corner shows the dialog's own background, so its colour tells
    // whether the borrowed style sheet really takes effect and does not merely mention the name.
    QCOMPARE(dialog->grab().toImage().pixelColor(2, 2), QColor(0x12, 0x14, 0x17));

    // The accept button follows the box in both directions: taking the tick away has to switch it
    // off again.
    auto* check = dialog->findChild<QCheckBox*>(QStringLiteral("addonAgreementCheck"));
    auto* accept = dialog->findChild<QPushButton*>(QStringLiteral("addonAgreementAccept"));
    QVERIFY(!check->isChecked());
    QVERIFY(!accept->isEnabled());
    check->setChecked(true);
    QVERIFY(accept->isEnabled());
    check->setChecked(false);
    QVERIFY(!accept->isEnabled());

    // The modal run: ticked and accepted gives true; closed with the box ticked gives false.
    for (const bool close : {false, true}) {
        // Posted before the dialog opens, as showAgreementDialog() does not return until it
        // closes; the step then runs in the dialog's event loop.
        QTimer::singleShot(0, [close] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal && modal->objectName() == QLatin1String("addonAgreementDialog"));
            modal->findChild<QCheckBox*>(QStringLiteral("addonAgreementCheck"))->setChecked(true);
            if (close)
                modal->close();
            else
                modal->findChild<QPushButton*>(QStringLiteral("addonAgreementAccept"))->click();
        });
        // The tick alone is not consent. In the second round the box is ticked but the window is
        // closed, and the result has to be false.
        QCOMPARE(showAgreementDialog(nullptr, info), !close);
    }
}

void TestAddonManagementPage::operationText_data()
{
    QTest::addColumn<bool>("enabled");
    // One letter for each sender, in the order of kinds in operationText(): composite, fill, key,
    // alpha.
    QTest::addColumn<QString>("switches");  // c f k a
    QTest::addColumn<QString>("sending");
    QTest::addColumn<QString>("errorAt");   // index of the sender with an error, "last" for the overall one
    QTest::addColumn<QString>("text");

    // Being switched off as a whole wins over the single senders, even with all four of them on.
    QTest::newRow("off") << false << "cfka" << "" << "" << "Current operation: Off";
    QTest::newRow("no sender on") << true << "" << "" << "" << "Current operation: Off";
    QTest::newRow("starting") << true << "c" << "" << "" << "Current operation: Starting / waiting for output";
    QTest::newRow("running") << true << "ck" << "ck" << "" << "Current operation: Sending output";
    // Two senders are on and one of them sends, which gives "1 of 2"; senders that are off are not
    // part of the count.
    QTest::newRow("composite sends, key waits") << true << "ck" << "c" << ""
                                                 << "Current operation: 1 of 2 outputs running; waiting for the rest";
    // The composite output is sending without trouble, yet the overall error is what the text
    // shows.
    QTest::newRow("overall error first") << true << "c" << "c" << "last" << "Current operation: Error — overall";
    QTest::newRow("a sender's error") << true << "ck" << "c" << "k" << "Current operation: Error — sender k";
    // The alpha sender has an error but is not switched on, so the text speaks only of the
    // composite output.
    QTest::newRow("an error of a sender switched off counts not") << true << "c" << "c" << "a"
                                                                  << "Current operation: Sending output";
}

void TestAddonManagementPage::operationText()
{
    QFETCH(bool, enabled);
    QFETCH(QString, switches);
    QFETCH(QString, sending);
    QFETCH(QString, errorAt);
    QFETCH(QString, text);
    NetworkVideoSettings settings;
    settings.enabled = enabled;
    settings.composite = switches.contains(QLatin1Char('c'));
    settings.fill = switches.contains(QLatin1Char('f'));
    settings.key = switches.contains(QLatin1Char('k'));
    settings.alpha = switches.contains(QLatin1Char('a'));
    ProgramNdiStatus status;
    // The position of a letter here is the index into the status array, so this order has to match
    // the one the status uses.
    const QString kinds = QStringLiteral("cfka");
    for (int i = 0; i < 4; ++i) {
        status.status[std::size_t(i)].sending = sending.contains(kinds.at(i));
        // Compares the whole text with one letter, so "last" matches none of the senders although
        // it contains an "a".
        if (errorAt == kinds.at(i))
            status.status[std::size_t(i)].error = QStringLiteral("sender ") + kinds.at(i);
    }
    if (errorAt == QLatin1String("last"))
        status.lastError = QStringLiteral("overall");
    QCOMPARE(networkVideoOperationText(settings, status), text);
}

// The class with Q_OBJECT stands in this source file and not in a header, so the moc output is
// included at the end, below the class it needs to know.
PLOVIS_TEST_MAIN(TestAddonManagementPage)

#include "tst_addonmanagementpage.moc"
