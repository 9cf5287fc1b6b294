// The log viewer on a running application log: level filter, search, freezing, export through
// the background queue (success and failure), the log folder, debug mode and retranslation.

#include "app/widgets/logviewer.h"

#include "app/applog.h"
#include "app/applog_p.h"
#include "app/backgroundioqueue.h"
#include "app/localizedtext.h"
#include "app/uilanguagemanager.h"
#include "desktop/widgetsupport/modalscript.h"
#include "desktop/widgetsupport/taggingtranslator.h"
#include "desktop/widgetsupport/urlrecorder.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUuid>
#include <QtTest>

using plovis::test::ModalScript;

namespace {

// Answers the save dialog with a path (or cancels it when the path is empty).
ModalScript::Action saveAs(const QString& path)
{
    // The path is captured by value because the action runs later, when the dialog is open and
    // this function has long returned.
    return [path](QWidget* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // The proposed name stays in the name field while the folder loads; type the whole path.
        dialog->selectFile(path);
        // "fileNameEdit" is the name of a field inside Qt's own file dialog. A native dialog has
        // no such child, and findChild would return null.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs, along with its question about overwriting.
        static_cast<QDialog*>(dialog)->accept();
    };
}

// Reads the recent records from the log itself, not from the viewer, so the viewer's filter and
// search have no effect on the count. Level and source must match exactly, the message just at its
// start.
int countRecords(const QString& level, const QString& source, const QString& messageStart)
{
    int count = 0;
    for (const QString& text : recentLogRecords()) {
        const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
        if (record.value(QStringLiteral("level")).toString() == level
            && record.value(QStringLiteral("source")).toString() == source
            && record.value(QStringLiteral("message")).toString().startsWith(messageStart))
            ++count;
    }
    return count;
}

} // namespace

// One window, menu and log serve all the tests. init() resets the controls, but records of earlier
// tests stay in the log, so each test puts token_ into its own records and searches for it.
class TestLogViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    // Qt Test runs the slots in the order declared here. This one has to come before the tests
    // that show the window, since it expects it hidden and at its first size.
    void installed();
    void lineFormatAndLevelFilter();
    void searchIgnoresCase_data();
    void searchIgnoresCase();
    void freezeAndResume();
    void quietRefreshLeavesViewAlone();
    void exportSucceeds_data();
    void exportSucceeds();
    void exportFails_data();
    void exportFails();
    void cancelledExport();
    void openFolder();
    void debugModeSwitch();
    void retranslation();
    void closingHides();
    void multiLineRecordsShowAsOneLineEach();
    void warningsLeaveGStreamersOutUntilAsked();
    void escapeCloses();
    void keyClosingLevelListKeepsViewerOpen_data();
    void keyClosingLevelListKeepsViewerOpen();

private:
    // Finds a control by object name and type. A renamed or retyped control gives null, and the
    // tests use the result mostly without checking.
    template<typename T>
    T* viewerChild(const char* name) const
    {
        return window_->findChild<T*>(QLatin1String(name));
    }
    // Splitting an empty text would give a list with one empty string, so an empty view is turned
    // into an empty list and counts as 0 lines.
    QStringList shownLines() const
    {
        const QString text = viewerChild<QPlainTextEdit>("logText")->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    // Shows the viewer and narrows it to this test's own records.
    void showWithToken()
    {
        menu_->actions().at(0)->trigger();
        viewerChild<QLineEdit>("logSearch")->setText(token_);
    }
    // The script has to be in place before the click, because the dialog the click opens waits for
    // an answer.
    void exportTo(const QString& path)
    {
        ModalScript script;
        script.expectType<QFileDialog>(saveAs(path));
        QTest::mouseClick(viewerChild<QPushButton>("logSaveButton"), Qt::LeftButton);
        QVERIFY(script.done());
    }

    // The log files lie in here. As the first member it is destroyed last, after the widgets and
    // the queue that may still use the folder.
    QTemporaryDir temp_;
    QWidget controller_;
    // Owned by controller_ through its parent, like the window below, so neither is deleted by
    // hand.
    QMenu* menu_ = nullptr;
    QWidget* window_ = nullptr;
    BackgroundIoQueue queue_;
    plovis::UiLanguageManager languages_{QCoreApplication::instance()};
    // Marks the records of the test now running; replaced in init().
    QString token_;
};

void TestLogViewer::initTestCase()
{
    // The log has to run before the viewer is installed, and the language is set so that the texts
    // do not depend on the machine's locale.
    initLogging(temp_.filePath(QStringLiteral("logs")));
    QVERIFY(languages_.setLanguage(plovis::UiLanguage::English));
    menu_ = new QMenu(&controller_);
    menu_->setObjectName(QStringLiteral("helpMenu"));
    plovis::installLogViewer(menu_, &controller_, &languages_, &queue_);
    menu_->addAction(QStringLiteral("About"));
    // The viewer is a window of its own but still a child object of controller_, which is why
    // findChild reaches it.
    window_ = controller_.findChild<QWidget*>(QStringLiteral("logViewer"));
    QVERIFY(window_);
}

void TestLogViewer::init()
{
    // init() runs before each data row as well, so rows of the same test do not see each other's
    // records. The token is 32 hexadecimal digits without dashes or braces.
    token_ = QUuid::createUuid().toString(QUuid::Id128);
    viewerChild<QLineEdit>("logSearch")->clear();
    viewerChild<QComboBox>("logLevelFilter")->setCurrentIndex(0);
    viewerChild<QCheckBox>("logLiveUpdate")->setChecked(true);
    viewerChild<QLabel>("logStatus")->clear();
}

void TestLogViewer::cleanupTestCase()
{
    // Ends logging while temp_ still exists.
    shutdownLogging();
}

void TestLogViewer::installed()
{
    const QList<QAction*> actions = menu_->actions();
    // Two actions come from the viewer, the third is the "About" added after it. Other tests reach
    // the first two by position, so their order matters here.
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(0)->objectName(), QStringLiteral("showLogAction"));
    QCOMPARE(actions.at(1)->objectName(), QStringLiteral("debugModeAction"));
    QVERIFY(actions.at(1)->isCheckable());
    QCOMPARE(actions.at(1)->isChecked(), isDebugMode());
    QCOMPARE(actions.at(0)->text(), qtTrId("logs.show"));
    QCOMPARE(actions.at(1)->text(), qtTrId("logs.debug"));

    QVERIFY(window_->isWindow());
    // The parent ties the viewer's lifetime to the controller although it shows as a separate
    // window.
    QCOMPARE(window_->parentWidget(), &controller_);
    QVERIFY(window_->isHidden());
    QCOMPARE(window_->size(), QSize(1000, 550));
    auto* text = viewerChild<QPlainTextEdit>("logText");
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(text->maximumBlockCount(), 2000);
    QCOMPARE(viewerChild<QComboBox>("logLevelFilter")->count(), 2);
    QVERIFY(viewerChild<QCheckBox>("logLiveUpdate")->isChecked());
    QVERIFY(viewerChild<QLabel>("logStatus")->text().isEmpty());
}

void TestLogViewer::lineFormatAndLevelFilter()
{
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("PLAYLIST"), QStringLiteral("info ") + token_);
    writeLogRecord(QStringLiteral("WARN"), QStringLiteral("PROGRAM"), QStringLiteral("warn ") + token_);
    writeLogRecord(QStringLiteral("ERROR"), QStringLiteral("EDIT"), QStringLiteral("error ") + token_);
    // The lower-case level is shown in the full list but left out by the warnings filter, which
    // matches "WARN" as written. Hence four lines first and two after the switch.
    writeLogRecord(QStringLiteral("warn"), QStringLiteral("EDIT"), QStringLiteral("lower ") + token_);
    showWithToken();
    QVERIFY(window_->isVisible());

    QStringList lines = shownLines();
    QCOMPARE(lines.size(), 4);
    // A line is the time without spaces, the level in brackets, the source, two spaces and the
    // message.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\S+ \\[INFO\\] PLAYLIST  info ")).match(lines.at(0)).hasMatch(),
             qPrintable(lines.at(0)));
    QVERIFY(lines.at(3).contains(QStringLiteral("[warn] EDIT  lower ")));

    viewerChild<QComboBox>("logLevelFilter")->setCurrentIndex(1);
    lines = shownLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).contains(QStringLiteral("[WARN] PROGRAM  warn ")));
    QVERIFY(lines.at(1).contains(QStringLiteral("[ERROR] EDIT  error ")));
    QCOMPARE(viewerChild<QLabel>("logRetention")->text(),
             LocalizedText("logs.retention").arg(currentLogDirectory()).text());
}

void TestLogViewer::searchIgnoresCase_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("count");
    // "error" matches the level of the first record and the words "An Error" in the second.
    QTest::newRow("level and message") << "error" << 2;
    QTest::newRow("source") << "srcx" << 1;
    QTest::newRow("empty matches all") << "" << 3;
}

void TestLogViewer::searchIgnoresCase()
{
    QFETCH(QString, search);
    QFETCH(int, count);
    writeLogRecord(QStringLiteral("ERROR"), QStringLiteral("EDIT"), QStringLiteral("a ") + token_);
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("SRCX"), QStringLiteral("An Error ") + token_);
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("EDIT"), QStringLiteral("plain ") + token_);
    showWithToken();
    // Keep to this row's records: the search is applied to them alone by adding the token.
    int matching = 0;
    // This replaces the token in the search field, so records of earlier tests may match as well;
    // the loop then counts the lines that carry this row's token. The token is hexadecimal and
    // cannot itself contain "error" or "srcx".
    viewerChild<QLineEdit>("logSearch")->setText(search);
    for (const QString& line : shownLines())
        matching += line.contains(token_) ? 1 : 0;
    QCOMPARE(matching, count);
}

void TestLogViewer::freezeAndResume()
{
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("EDIT"), QStringLiteral("before ") + token_);
    showWithToken();
    QCOMPARE(shownLines().size(), 1);

    viewerChild<QCheckBox>("logLiveUpdate")->setChecked(false);
    writeLogRecord(QStringLiteral("WARN"), QStringLiteral("EDIT"), QStringLiteral("after ") + token_);
    QTest::qWait(1100); // two refresh ticks
    QCOMPARE(shownLines().size(), 1);
    // Filter and search still apply to the frozen records.
    viewerChild<QComboBox>("logLevelFilter")->setCurrentIndex(1);
    // The one frozen record is INFO, so the warnings filter hides it. The WARN record written
    // meanwhile must not appear, or the count would be 1.
    QCOMPARE(shownLines().size(), 0);
    viewerChild<QComboBox>("logLevelFilter")->setCurrentIndex(0);
    QCOMPARE(shownLines().size(), 1);

    viewerChild<QCheckBox>("logLiveUpdate")->setChecked(true);
    // Compared without waiting: switching live update back on has to fetch the missed record at
    // once, not at the next tick.
    QCOMPARE(shownLines().size(), 2);
    QVERIFY(shownLines().at(1).contains(QStringLiteral("after ")));
}

void TestLogViewer::quietRefreshLeavesViewAlone()
{
    for (int i = 0; i < 80; ++i)
        writeLogRecord(QStringLiteral("INFO"), QStringLiteral("EDIT"),
                       QStringLiteral("line %1 ").arg(plovis::test::lettersFor(i)) + token_);
    // Made small so that 80 lines do not fit and the scroll bar has a range to move in.
    window_->resize(600, 200);
    showWithToken();
    auto* text = viewerChild<QPlainTextEdit>("logText");
    QCOMPARE(shownLines().size(), 80);
    // The view starts at its newest line. Scrolling to the top then stands for a reader looking at
    // older records.
    QTRY_COMPARE(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum());
    text->verticalScrollBar()->setValue(0);

    // Counts each rewrite of the text, even one that puts back the same lines and would only lose
    // the reader's place or selection.
    QSignalSpy changes(text, &QPlainTextEdit::textChanged);
    // Carries no token, so it fails the search and the shown lines stay as they are.
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("EDIT"), QStringLiteral("unrelated"));
    QTest::qWait(1100);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(text->verticalScrollBar()->value(), 0);
    // The window is shared, so it goes back to its usual size for the tests that follow.
    window_->resize(1000, 550);
}

void TestLogViewer::exportSucceeds_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("existing");
    QTest::newRow("shown lines") << false << false;
    QTest::newRow("replaces a file") << false << true;
    QTest::newRow("empty view") << true << false;
}

void TestLogViewer::exportSucceeds()
{
    QFETCH(bool, empty);
    QFETCH(bool, existing);
    // The Japanese characters take several bytes each, so the comparison of the file's bytes also
    // proves that it is written as UTF-8.
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("EDIT"), QString::fromUtf8("first 日本 ") + token_);
    writeLogRecord(QStringLiteral("WARN"), QStringLiteral("EDIT"), QStringLiteral("second ") + token_);
    showWithToken();
    // No record contains this text. Saving an empty view still has to create the file, with no
    // bytes in it.
    if (empty)
        viewerChild<QLineEdit>("logSearch")->setText(token_ + QStringLiteral("-nothing"));
    // Taken before the click: the file must hold what the view showed at that moment.
    const QString expected = viewerChild<QPlainTextEdit>("logText")->toPlainText();
    QCOMPARE(expected.isEmpty(), empty);

    const QString path = temp_.filePath(QStringLiteral("export-%1.txt").arg(token_));
    ModalScript script;
    script.expectType<QFileDialog>(saveAs(path));
    if (existing) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content that is longer than nothing");
        old.close();
        script.expectMessageBox(nullptr, QMessageBox::Yes); // the dialog's own overwrite question
    }
    QTest::mouseClick(viewerChild<QPushButton>("logSaveButton"), Qt::LeftButton);
    QTRY_VERIFY(script.done());
    // The button is off while a save is under way and on again once the status line gives the
    // result.
    QVERIFY(!viewerChild<QPushButton>("logSaveButton")->isEnabled());

    QTRY_COMPARE(viewerChild<QLabel>("logStatus")->text(), LocalizedText("logs.saved").arg(path).text());
    QVERIFY(viewerChild<QPushButton>("logSaveButton")->isEnabled());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes must match exactly, so neither a byte order mark nor a line break at the end may
    // be added, and nothing of the old file may be left.
    QCOMPARE(file.readAll(), expected.toUtf8());
}

void TestLogViewer::exportFails_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("existing");
    // procfs takes no new files, not even from root, so no save file can be made there. Both
    // targets are reached through links in a plain folder (the save dialog must not browse
    // procfs): a new file, and an existing one that may only be replaced by a complete write.
    QTest::newRow("cannot create") << "/proc/orvane-log-export.txt" << false;
    QTest::newRow("existing file kept") << "/proc/version" << true;
}

void TestLogViewer::exportFails()
{
    QFETCH(QString, path);
    QFETCH(bool, existing);
    if (!QFileInfo(QStringLiteral("/proc/version")).isFile())
        QSKIP("no procfs on this system");
    const QString link = temp_.filePath(QStringLiteral("link-%1.txt").arg(token_));
    QVERIFY(QFile::link(path, link));
    QByteArray before;
    if (existing) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        before = file.readAll();
    }

    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("EDIT"), QStringLiteral("to export ") + token_);
    showWithToken();
    // The log is shared by all the tests and both rows, so the check below is for one record more
    // than before, not for a fixed number.
    const int errorsBefore = countRecords(QStringLiteral("ERROR"), QStringLiteral("LOGGER"), QStringLiteral("Export failed: "));
    ModalScript script;
    script.expectType<QFileDialog>(saveAs(link));
    if (existing)
        script.expectMessageBox(nullptr, QMessageBox::Yes);
    QTest::mouseClick(viewerChild<QPushButton>("logSaveButton"), Qt::LeftButton);
    QTRY_VERIFY(script.done());

    auto* status = viewerChild<QLabel>("logStatus");
    // Waits for the button, because the wording of the system's error is not known in advance.
    QTRY_VERIFY(viewerChild<QPushButton>("logSaveButton")->isEnabled());
    // Filling the marker with nothing leaves the fixed words before the error. This works as long
    // as the marker stands at the end of the text; the size check then makes sure that some error
    // follows.
    const QString failedPrefix = LocalizedText("logs.failed").arg(QString()).text();
    QVERIFY2(status->text().startsWith(failedPrefix) && status->text().size() > failedPrefix.size(), qPrintable(status->text()));
    const QString error = status->text().mid(failedPrefix.size());
    QCOMPARE(countRecords(QStringLiteral("ERROR"), QStringLiteral("LOGGER"), QStringLiteral("Export failed: ")),
             errorsBefore + 1);
    QString lastExportError;
    // The records come oldest first, so the last match kept by the loop is the newest export
    // error.
    for (const QString& text : recentLogRecords()) {
        const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
        if (record.value(QStringLiteral("source")).toString() == QLatin1String("LOGGER")
            && record.value(QStringLiteral("level")).toString() == QLatin1String("ERROR"))
            lastExportError = record.value(QStringLiteral("message")).toString();
    }
    // The status line and the log must report the same error text.
    QCOMPARE(lastExportError, QStringLiteral("Export failed: ") + error);
    if (existing) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
    // The link itself must survive. A save that put its new file in the place of the link, not of
    // its target, would leave a plain file here.
    QCOMPARE(QFileInfo(link).symLinkTarget(), path);
}

void TestLogViewer::cancelledExport()
{
    showWithToken();
    // A marker text shows whether a cancelled dialog touches the status line at all; an empty
    // label would not tell.
    viewerChild<QLabel>("logStatus")->setText(QStringLiteral("unchanged"));
    exportTo(QString());
    QVERIFY(viewerChild<QPushButton>("logSaveButton")->isEnabled());
    // Leaves time for an export queued in spite of the cancel to finish and show itself.
    QTest::qWait(100);
    QCOMPARE(viewerChild<QLabel>("logStatus")->text(), QStringLiteral("unchanged"));
    QVERIFY(queue_.isIdle());
}

void TestLogViewer::openFolder()
{
    showWithToken();
    plovis::test::UrlRecorder recorder;
    // Takes over the opening of file URLs, so the click is recorded instead of starting a file
    // manager.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "handle");
    viewerChild<QLabel>("logStatus")->clear();
    QTest::mouseClick(viewerChild<QPushButton>("logOpenFolderButton"), Qt::LeftButton);
    // Done before the comparisons: a failing one leaves the function at once, and the handler
    // would then still point to the destroyed recorder.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(currentLogDirectory())});
    QVERIFY(viewerChild<QLabel>("logStatus")->text().isEmpty());

    // The offscreen platform opens nothing: the failure names the folder.
    QTest::mouseClick(viewerChild<QPushButton>("logOpenFolderButton"), Qt::LeftButton);
    QCOMPARE(viewerChild<QLabel>("logStatus")->text(), LocalizedText("logs.failed").arg(currentLogDirectory()).text());
}

void TestLogViewer::debugModeSwitch()
{
    QAction* debug = menu_->actions().at(1);
    QVERIFY(!isDebugMode());
    debug->trigger();
    QVERIFY(isDebugMode());
    writeLogRecord(QStringLiteral("DEBUG"), QStringLiteral("EDIT"), QStringLiteral("debug ") + token_);
    // Switched off before the view is read, so this also shows that a DEBUG record written in
    // debug mode stays visible afterwards.
    debug->trigger();
    QVERIFY(!isDebugMode());
    showWithToken();
    QCOMPARE(shownLines().size(), 1);
    QVERIFY(shownLines().first().contains(QStringLiteral("[DEBUG]")));
}

void TestLogViewer::retranslation()
{
    showWithToken();
    plovis::test::TaggingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The translator was installed directly and not through the language manager, so the signal
    // that makes the viewer fetch its texts again is sent by hand.
    emit languages_.languageChanged(plovis::UiLanguage::Japanese);
    // The translator returns the id in a tag with two markers after it, so a text set without
    // arguments keeps both. The retention line below has its %1 replaced by the folder and keeps
    // %2.
    QCOMPARE(menu_->actions().at(0)->text(), QStringLiteral("T[logs.show] %1 %2"));
    QCOMPARE(menu_->actions().at(1)->text(), QStringLiteral("T[logs.debug] %1 %2"));
    QCOMPARE(window_->windowTitle(), QStringLiteral("T[logs.show] %1 %2"));
    QCOMPARE(viewerChild<QLineEdit>("logSearch")->placeholderText(), QStringLiteral("T[logs.search] %1 %2"));
    QCOMPARE(viewerChild<QLineEdit>("logSearch")->accessibleName(), QStringLiteral("T[logs.search] %1 %2"));
    QCOMPARE(viewerChild<QComboBox>("logLevelFilter")->itemText(0), QStringLiteral("T[logs.all] %1 %2"));
    QCOMPARE(viewerChild<QComboBox>("logLevelFilter")->itemText(1), QStringLiteral("T[logs.warnings] %1 %2"));
    QCOMPARE(viewerChild<QCheckBox>("logLiveUpdate")->text(), QStringLiteral("T[logs.follow] %1 %2"));
    QCOMPARE(viewerChild<QPushButton>("logSaveButton")->text(), QStringLiteral("T[logs.save] %1 %2"));
    QCOMPARE(viewerChild<QPushButton>("logOpenFolderButton")->text(), QStringLiteral("T[logs.folder] %1 %2"));
    QTRY_COMPARE(viewerChild<QLabel>("logRetention")->text(), QStringLiteral("T[logs.retention] %1 %2").arg(currentLogDirectory()));
    QCoreApplication::removeTranslator(&translator);
    // Without this second signal the tagged texts would stay in the shared window for the tests
    // that follow.
    emit languages_.languageChanged(plovis::UiLanguage::English);
    QCOMPARE(window_->windowTitle(), qtTrId("logs.show"));
}

// A record whose message holds line breaks is still one line of the view, so the view's line
// limit counts records; long records of many lines stay cheap to show.
void TestLogViewer::multiLineRecordsShowAsOneLineEach()
{
    QString body;
    for (int i = 0; i < 100; ++i)
        body += QStringLiteral("row %1 of a long multi-line record\r\n").arg(i, 3, 10, QLatin1Char('0'));
    // Each row has 37 characters with its line break, so the 100 rows come to 3,700 and all fit
    // within this limit, "row 099" included.
    body = body.left(8000);
    for (int i = 0; i < 2000; ++i) {
        if (i % 500 == 0) // the writer's queue is bounded; let it drain
            QVERIFY(waitForLogWriterForTesting(60000));
        writeLogRecord(QStringLiteral("INFO"), QStringLiteral("EDIT"),
                       QStringLiteral("first %1 ").arg(plovis::test::lettersFor(i)) + token_ + QLatin1Char('\n') + body);
    }
    showWithToken();
    const QStringList lines = shownLines();
    // Other records of the run (the window's own) may share the log's last 2,000 with these.
    const int kept = int(lines.size());
    QVERIFY(kept > 1900);
    // A record that broke into several text blocks would make the block count larger than the
    // number of lines expected.
    QCOMPARE(viewerChild<QPlainTextEdit>("logText")->blockCount(), kept);
    // Records pushed out are the oldest. With 1,998 lines shown, the first two are gone and the
    // view begins with record 2, counted from 0.
    QVERIFY(lines.first().contains(QStringLiteral("first %1 ").arg(plovis::test::lettersFor(2000 - kept)) + token_));
    QVERIFY(lines.last().contains(QStringLiteral("first %1 ").arg(plovis::test::lettersFor(1999)) + token_));
    // The pair of carriage return and line feed becomes a single sign, with nothing between
    // "record" and "row".
    QVERIFY(lines.last().contains(QStringLiteral("record\u21B5row 001 of")));
    QVERIFY(!lines.last().contains(QLatin1Char('\r')));
    // The view shows the head of a long record; the search still looks at all of it.
    QVERIFY(lines.last().size() <= 1025 && lines.last().endsWith(QChar(0x2026)));
    // This row starts more than 3,600 characters into the body, far behind the 1,025 that a line
    // shows at most, so a search over the shown text would find nothing.
    viewerChild<QLineEdit>("logSearch")->setText(QStringLiteral("row 099 of"));
    QCOMPARE(shownLines().size(), kept);
}

// A show's warnings are mostly the media framework's: the warnings view shows the program's own,
// GStreamer's and GLib's one tick away; the full view keeps everything.
void TestLogViewer::warningsLeaveGStreamersOutUntilAsked()
{
    writeLogRecord(QStringLiteral("WARN"), QStringLiteral("GST/typefind"),
                   QStringLiteral("Failed to typefind for caps: audio/x-dts ") + token_);
    writeLogRecord(QStringLiteral("ERROR"), QStringLiteral("GLib"), QStringLiteral("glib ") + token_);
    writeLogRecord(QStringLiteral("WARN"), QStringLiteral("PROGRAM"), QStringLiteral("own ") + token_);
    showWithToken();
    auto* gstreamer = viewerChild<QCheckBox>("logGStreamerWarnings");
    QVERIFY(gstreamer);
    QVERIFY(!gstreamer->isVisible());  // only the warnings view has it
    // The full view shows all three whatever the state of the box.
    QCOMPARE(shownLines().size(), 3);
    viewerChild<QComboBox>("logLevelFilter")->setCurrentIndex(1);
    QVERIFY(gstreamer->isVisible());
    QVERIFY(!gstreamer->isChecked());
    QStringList lines = shownLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.at(0).contains(QStringLiteral("[WARN] PROGRAM  own ")));
    gstreamer->click();
    lines = shownLines();
    QCOMPARE(lines.size(), 3);
    // The framework's record returns to its place in time order, ahead of the program's own.
    QVERIFY(lines.at(0).contains(QStringLiteral("[WARN] GST/typefind  Failed to typefind")));
    // init() does not reset this box, so it is unticked here for later tests.
    gstreamer->click();
}

void TestLogViewer::escapeCloses()
{
    showWithToken();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    // The key goes to the search field, where the focus usually is; the field must let it through
    // to the window.
    QTest::keyClick(viewerChild<QLineEdit>("logSearch"), Qt::Key_Escape);
    QVERIFY(window_->isHidden());
}

void TestLogViewer::keyClosingLevelListKeepsViewerOpen_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("level");

    // The list has its second entry highlighted in both rows. Escape drops that choice and keeps
    // index 0, Return takes it and gives 1.
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
    QTest::newRow("Return") << int(Qt::Key_Return) << 1;
}

// The level list closes on the key while Qt is still asking whether it is a shortcut; the key is
// the list's, not the viewer's Escape.
void TestLogViewer::keyClosingLevelListKeepsViewerOpen()
{
    QFETCH(int, key);
    QFETCH(int, level);

    showWithToken();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    auto* levelFilter = viewerChild<QComboBox>("logLevelFilter");
    levelFilter->showPopup();
    QWidget* popup = levelFilter->view()->window();
    QTRY_COMPARE(QApplication::activePopupWidget(), popup);
    // Moves the highlight in the open list. The combo box keeps its current index until the choice
    // is confirmed.
    levelFilter->view()->setCurrentIndex(levelFilter->model()->index(1, 0));

    // Through the popup's own window, as the desk delivers the key.
    QTest::keyClick(popup->windowHandle(), Qt::Key(key));
    QTRY_VERIFY(!popup->isVisible());
    QVERIFY(window_->isVisible());
    QCOMPARE(levelFilter->currentIndex(), level);

    // The next Escape in the viewer closes it. The offscreen platform leaves the focus on the
    // closed popup, where a desktop gives it back to the viewer.
    window_->windowHandle()->requestActivate();
    // The key is sent after the focus has arrived, since requestActivate() only asks for it and
    // returns at once.
    QTRY_COMPARE(QGuiApplication::focusWindow(), window_->windowHandle());
    QTest::keyClick(window_->windowHandle(), Qt::Key_Escape);
    QVERIFY(window_->isHidden());
}

void TestLogViewer::closingHides()
{
    showWithToken();
    // Becomes null if the window is deleted, which window_ as a plain pointer would not show.
    QPointer<QWidget> window(window_);
    QVERIFY(window_->close());
    QVERIFY(!window.isNull());
    QVERIFY(window_->isHidden());
    // The menu action has to bring back the same window, so closing may hide it but not destroy
    // it.
    menu_->actions().at(0)->trigger();
    QVERIFY(window_->isVisible());
}

PLOVIS_TEST_MAIN(TestLogViewer)
#include "tst_logviewer.moc"
