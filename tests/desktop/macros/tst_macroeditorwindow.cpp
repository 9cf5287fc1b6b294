// The macro editor window offscreen, against a real model and a real runner on the fake engine:
// the macro list and its reloads, the language switch, the clip sources, the run controls and
// views, preflight, Save and Add files, and outside text shown literally.
#include "macroeditorrig.h"

#include "app/uilanguagemanager.h"
#include "app/widgets/controllerskin.h"
#include "hostservices/networktimeclock.h"
#include "edit/widgets/panelstyle.h"
#include "macros/macroeditortexts.h"
#include "macros/steptablemodel.h"
#include "macros/widgets/macroeditorwindow.h"
#include "support/testmain.h"
#include "support/textfit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableView>
#include <QTimeZone>
#include <QtTest>

using State = MacroRunner::State;
using Type = MacroStepType;

namespace {

// Decodes the literal as UTF-8 whatever the machine's locale, so the Japanese expectations compare
// character by character with the text on screen.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Each test builds its own EditorRig, so model, runner and window start fresh. What outlives a
// test is process-wide: the default locale set in initTestCase(), the application style sheet and
// the environment. A test that changes one of these has to allow for the tests after it, which Qt
// Test runs in the order the slots are declared.
class TestMacroEditorWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. Numbers and dates formatted through the default locale
    // then read the same on each machine, which the literal expectations rely on.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void emptyDocument();
    void ownCommitKeepsOtherChangesReload();
    void languageSwitchKeepsThePlace();
    void timedOperationsUseTheClocksZone();
    // Qt Test calls a slot with the _data suffix first and then runs the test of the same name
    // once per row it added, so the two names have to stay in step.
    void stepDetailsSpeakJapanese_data();
    void stepDetailsSpeakJapanese();
    void searchWordMatchesThePlaylistLabel_data();
    void searchWordMatchesThePlaylistLabel();
    void dedicatedPlaylistsAreNotSources();
    void tableDropCommitsAndSelectsTheMovedRow();
    void preflight_data();
    void preflight();
    void runPauseResumeStopLockTheEditor();
    void closingHidesAndKeepsThePlace();
    void unchangedLogIsNotReplaced();
    void saveAndAddFiles();
    void outsideTextShowsLiterally();
    void placeMarkersInNamesShowLiterally_data();
    void placeMarkersInNamesShowLiterally();
};

// The rig's model starts without macros, so this is the state of a new document. Tests that need
// steps add them first.
void TestMacroEditorWindow::emptyDocument()
{
    EditorRig rig;
    QCOMPARE(rig.macroCombo()->count(), 0);
    auto* nameEdit = child<QLineEdit>(*rig.window, "macroNameEdit");
    QVERIFY(nameEdit->text().isEmpty());
    QVERIFY(!nameEdit->isEnabled());
    QCOMPARE(rig.steps()->rowCount(), 0);
    // Later tests address these columns by number: 0 is the order, 1 the enabled tick, 3 the
    // target and 5 the run state. Inserting or moving a column means changing those indexes too.
    QCOMPARE(rig.steps()->columnCount(), 6);
    auto* details = child<QScrollArea>(*rig.window, "macroStepDetails");
    // QVERIFY leaves the test when it fails, so the lookups below can use the widget without a
    // further check.
    QVERIFY(details->widget());
    QCOMPARE(details->widget()->objectName(), QStringLiteral("macroStepDetailsBody"));
    QCOMPARE(details->widget()->findChild<QLabel*>(QStringLiteral("macroStepDetailsTitle"))->text(),
             QStringLiteral("Step details"));
    QCOMPARE(details->widget()->findChild<QLabel*>(QStringLiteral("macroStepDetailsText"))->text(),
             QStringLiteral("Add or select a step."));
    QVERIFY(!rig.button("macroRunButton")->isEnabled());
    QVERIFY(!rig.button("macroStopButton")->isEnabled());
    QVERIFY(rig.window->isHidden());
    QCOMPARE(rig.window->windowTitle(), QStringLiteral("Orvane Macro Editor"));
    // Run and Preflight with nothing shown change nothing.
    QTest::mouseClick(rig.button("macroPreflightButton"), Qt::LeftButton);
    // The window has not been shown, so isVisible() would be false whatever the editor did.
    // isHidden() tells whether the label itself is hidden.
    QVERIFY(child<QLabel>(*rig.window, "macroEditorMessage")->isHidden());
    // While the runner has no step the status names step 0.
    QVERIFY(rig.label("macroExecutionStatus").startsWith(QStringLiteral("Stopped / Step 0 / ")));
    QCOMPARE(rig.label("macroNextSchedule"), QStringLiteral("Next schedule: None / Wait remaining: 0.0 s"));
    QVERIFY(rig.label("macroClockStatus").contains(QStringLiteral(" / Local clock / Time zone: ")));
}

// The count of modelReset signals tells the two paths apart: the editor's own commit must leave it
// at 0, and a change made directly on the model must raise it to 1.
void TestMacroEditorWindow::ownCommitKeepsOtherChangesReload()
{
    EditorRig rig;
    rig.addTwoMacros();
    QCOMPARE(rig.macroCombo()->count(), 2);
    rig.macroCombo()->setCurrentIndex(1);
    QCOMPARE(rig.steps()->rowCount(), 2);
    // Kept because the macro's index is about to change while its ID stays the same.
    const QString closingId = rig.model.macros().at(1).id;

    // The editor's own commit (a tick in the table) reaches the model without a reload.
    QSignalSpy reset(rig.steps(), &QAbstractItemModel::modelReset);
    // Row 1 is selected while row 0 is edited, so a commit that moved the selection to the edited
    // row would show up below.
    rig.selectRow(1);
    QVERIFY(rig.steps()->setData(rig.steps()->index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!rig.model.macros().at(1).steps.at(0).enabled);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(rig.currentRow(), 1);

    // Another change reloads and keeps the shown macro.
    QList<MacroDefinition> macros = rig.model.macros();
    // Prepending moves "Closing" from index 1 to index 2. An editor that restored its place by
    // index would now show the wrong macro, so the checks below compare the ID.
    macros.prepend(MacroRunnerRig::macro({}, QStringLiteral("Interval")));
    QVERIFY(rig.model.setMacros(macros));
    QCOMPARE(reset.size(), 1);
    QCOMPARE(rig.macroCombo()->count(), 3);
    QCOMPARE(rig.macroCombo()->currentData().toString(), closingId);
    QCOMPARE(rig.currentRow(), 1);

    // Once the shown macro is gone, the first one is shown.
    macros.removeLast();
    // The list was Interval, the first macro, Closing, and has just lost its last entry, the one
    // on screen. The editor falls back to index 0, which is Interval with no steps.
    QVERIFY(rig.model.setMacros(macros));
    QCOMPARE(rig.macroCombo()->currentIndex(), 0);
    QCOMPARE(rig.macroCombo()->currentText(), QStringLiteral("Interval"));
    QCOMPARE(rig.steps()->rowCount(), 0);
}

// The place is the chosen macro, the chosen playlist, the search word with its matches, and the
// current step row. Each is set to something other than its starting value first, so a switch that
// rebuilt the controls from scratch would be noticed.
void TestMacroEditorWindow::languageSwitchKeepsThePlace()
{
    // In the controller skin, whose bold, padded column titles need the room.
    QString skinError;
    QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &skinError), qPrintable(skinError));
    // The style sheet belongs to the application, not to the window. The guard clears it on each
    // way out, including the early return of a failed check, and as it is declared before the rig
    // it runs after the window is gone.
    const auto plainStyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    EditorRig rig;
    rig.addTwoMacros();
    const int second = rig.model.createPlaylist();
    QVERIFY(second > 0);
    PlaylistItemRequest request;
    request.filePath = rig.dir.filePath(QStringLiteral("b.mp4"));
    QFile file(request.filePath);
    // Opening for writing creates the file, empty, in the rig's directory.
    QVERIFY(file.open(QIODevice::WriteOnly));
    request.playlistNumber = second;
    // The same request twice makes two separate items, so the search for b.mp4 has to list 2
    // clips, not one.
    QCOMPARE(rig.model.addItems({request, request}).size(), 2);

    plovis::UiLanguageManager manager(qApp);
    rig.window->setLanguageManager(&manager);
    rig.macroCombo()->setCurrentIndex(1);
    // Looked up by the playlist number stored as item data, since the number need not equal the
    // position in the list.
    rig.playlistCombo()->setCurrentIndex(rig.playlistCombo()->findData(second));
    rig.search()->setText(QStringLiteral("b.mp4"));
    rig.selectRow(1);
    QCOMPARE(rig.sources()->count(), 2);

    QString error;
    QVERIFY2(manager.setLanguage(plovis::UiLanguage::Japanese, &error), qPrintable(error));
    QCOMPARE(rig.window->windowTitle(), u("Orvane マクロエディター"));
    QCOMPARE(rig.macroCombo()->currentText(), QStringLiteral("Closing"));
    QCOMPARE(rig.playlistCombo()->currentData().toInt(), second);
    QCOMPARE(rig.search()->text(), QStringLiteral("b.mp4"));
    QCOMPARE(rig.sources()->count(), 2);
    QCOMPARE(rig.currentRow(), 1);
    QCOMPARE(rig.steps()->headerData(0, Qt::Horizontal).toString(), u("順番"));
    auto* table = rig.window->findChild<QTableView*>(QStringLiteral("macroStepTable"));
    QVERIFY(table);
    // Comparing the returned text, rather than testing a flag, makes a failure print what the
    // helper reported.
    QCOMPARE(plovis::test::clippedHeaderText(table->horizontalHeader()), QString());
    QCOMPARE(rig.button("macroRunButton")->text(), u("実行"));
    QVERIFY(rig.label("macroExecutionStatus").startsWith(u("停止 / ステップ 0 / ")));

    QVERIFY(manager.setLanguage(plovis::UiLanguage::English, &error));
    QCOMPARE(rig.button("macroRunButton")->text(), QStringLiteral("Run"));
    QCOMPARE(rig.currentRow(), 1);
    // Every column title whole, "Enabled" too.
    table = rig.window->findChild<QTableView*>(QStringLiteral("macroStepTable"));
    QCOMPARE(plovis::test::clippedHeaderText(table->horizontalHeader()), QString());
}

// The controller's clock may run in a configured zone other than the machine's: the timed
// operation's field and the step details show and read wall-clock time in the clock's zone.
void TestMacroEditorWindow::timedOperationsUseTheClocksZone()
{
    // Set before the clock is constructed, so the value is in place whenever the clock reads it.
    // It stays set for the rest of the process.
    qputenv("ORVANE_NTP_SERVER", "off");
    plovis::NetworkTimeClock clock;
    const QDateTime machineNow = QDateTime::currentDateTime();
    QTimeZone zone;
    // Looks for a zone whose offset differs from the machine's right now; with equal offsets a
    // mix-up of the two zones would go unnoticed. On a machine in Tokyo the first entry is passed
    // over and New York is taken. The three offsets differ from one another, so one match with the
    // machine still leaves two to choose from.
    for (const char* id : {"Asia/Tokyo", "America/New_York", "Australia/Adelaide"}) {
        zone = QTimeZone(id);
        if (zone.isValid() && zone.offsetFromUtc(machineNow) != machineNow.offsetFromUtc())
            break;
    }
    // The loop can also end without a break, leaving the last zone tried, which may be invalid
    // where the system has no data for it. The condition is therefore checked once more.
    QVERIFY(zone.isValid() && zone.offsetFromUtc(machineNow) != machineNow.offsetFromUtc());
    clock.setTimeZone(zone);

    EditorRig rig;
    rig.window->setNetworkClock(&clock);
    auto* timed = child<QDateTimeEdit>(*rig.window, "macroTimeCueDateTime");
    const QDateTime wall = clock.currentDateTime().addSecs(60);
    // The field's bare date and time are paired with the clock's zone here, so what the operator
    // reads is what gets tested. The field should stand one minute ahead; the 10 second margin
    // covers the time between filling it and reading the clock. Reading it in the machine's zone
    // would miss by the whole difference between the offsets.
    QVERIFY2(std::abs(QDateTime(timed->date(), timed->time(), zone).secsTo(wall)) < 10,
             qPrintable(timed->dateTime().toString(Qt::ISODate) + QStringLiteral(" against ") + wall.toString(Qt::ISODate)));

    // The operator types 19:00 of tomorrow: that is 19:00 on the clock.
    const QDate tomorrow = wall.date().addDays(1);
    timed->setDate(tomorrow);
    timed->setTime(QTime(19, 0));
    QVERIFY(rig.sources()->count() > 0);
    rig.sources()->setCurrentRow(0);
    rig.button("macroAddTimeCueButton")->click();
    // There was no macro at the start, so these three steps all come from the one click. The wait
    // sits in the middle, at index 1.
    QCOMPARE(rig.steps()->steps.size(), 3);
    const MacroStep wait = rig.steps()->steps.at(1);
    QCOMPARE(wait.type, Type::WaitUntil);
    // Compared as instants, so the zone each value carries plays no part. In Asia/Tokyo, 19:00 on
    // the clock is 10:00 UTC.
    QCOMPARE(wait.scheduledAt.toMSecsSinceEpoch(), QDateTime(tomorrow, QTime(19, 0), zone).toMSecsSinceEpoch());

    // The field is looked up after the row is selected, because the details show the selected
    // step.
    rig.selectRow(1);
    auto* details = rig.details()->findChild<QDateTimeEdit*>(QStringLiteral("macroStepScheduledAt"));
    QVERIFY(details);
    QCOMPARE(details->time(), QTime(19, 0));
    QCOMPARE(details->date(), tomorrow);
    QStringList labels;
    for (const QLabel* label : rig.details()->findChildren<QLabel*>())
        labels << label->text();
    QVERIFY2(labels.contains(QStringLiteral("Time zone: ") + QString::fromUtf8(zone.id())), qPrintable(labels.join(u'|')));

    // An edit in the details keeps the clock's zone too.
    details->setTime(QTime(20, 30));
    // The edit reaches the step in the table model as soon as the field changes, with no button to
    // confirm it.
    QCOMPARE(rig.steps()->steps.at(1).scheduledAt.toMSecsSinceEpoch(),
             QDateTime(tomorrow, QTime(20, 30), zone).toMSecsSinceEpoch());
}

// Each row names a step type, the operation where the type needs one, and texts that must appear
// somewhere in the details. The type travels as an int and is cast back in the test.
void TestMacroEditorWindow::stepDetailsSpeakJapanese_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("wait until") << int(Type::WaitUntil) << QString()
                                << QStringList{u("操作"), u("実行日・時刻"),
                                               u("翌日なら日付も変更してください。過去の時刻は実行できません。")};
    QTest::newRow("delay") << int(Type::Delay) << QString() << QStringList{u("待機秒数")};
    // The last text, about a reference to another document, depends on the document ID that the
    // test gives to Take steps.
    QTest::newRow("take") << int(Type::Take) << QString()
                          << QStringList{u("切替方式"), u("切替秒数"), u("スタンバイ完了が必須"),
                                         u("別文書の参照です。対象を選び直してください。")};
    // Two operations are expected although one is selected, because the test collects all entries
    // of a combo box and not just its current text.
    QTest::newRow("transport") << int(Type::Transport) << QStringLiteral("play")
                               << QStringList{u("操作内容"), u("オンエアを再生"), u("オンエアを一時停止")};
    QTest::newRow("runtime volume") << int(Type::RuntimeSetting) << QStringLiteral("itemVolume")
                                    << QStringList{u("CLIP音量"), u("オンエア再生速度")};
    QTest::newRow("runtime mute") << int(Type::RuntimeSetting) << QStringLiteral("mute") << QStringList{u("設定値")};
    QTest::newRow("manual wait") << int(Type::ManualWait) << QString()
                                 << QStringList{u("この行で待機し、「再開」で次の行へ進みます。送出は継続します。")};
}

// The panel's Japanese texts are the editor's fixed literals, not free translations.
void TestMacroEditorWindow::stepDetailsSpeakJapanese()
{
    QFETCH(int, type);
    QFETCH(QString, operation);
    QFETCH(QStringList, texts);

    EditorRig rig;
    // Take is the one type here with a clip reference. Together with the document ID set below it
    // brings up the notice about another document; the other types pass 0.
    MacroStep shown = rig.step(Type(type), type == int(Type::Take) ? 77 : 0);
    shown.operation = operation;
    if (shown.type == Type::Take)
        shown.documentId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    if (shown.type == Type::WaitUntil)
        shown.scheduledAt = QDateTime::currentDateTime().addDays(1);
    QString refusal;
    // The refusal is the failure message, so a step the model rejects is reported with the model's
    // own reason and not as a missing text later on.
    QVERIFY2(rig.model.setMacros({rig.macro({shown})}, &refusal), qPrintable(refusal));
    plovis::UiLanguageManager manager(qApp);
    rig.window->setLanguageManager(&manager);
    QString error;
    QVERIFY2(manager.setLanguage(plovis::UiLanguage::Japanese, &error), qPrintable(error));
    rig.selectRow(0);

    // Texts are gathered from labels, buttons and combo box entries alike, so a row passes
    // wherever in the panel its text stands. QAbstractButton takes in check boxes as well as push
    // buttons.
    QStringList shownTexts;
    for (const QLabel* label : rig.details()->findChildren<QLabel*>())
        shownTexts << label->text();
    for (const QAbstractButton* box : rig.details()->findChildren<QAbstractButton*>())
        shownTexts << box->text();
    for (const QComboBox* combo : rig.details()->findChildren<QComboBox*>()) {
        for (int i = 0; i < combo->count(); ++i)
            shownTexts << combo->itemText(i);
    }
    for (const QString& text : texts)
        QVERIFY2(shownTexts.contains(text), qPrintable(text + QStringLiteral(" not in: ") + shownTexts.join(u'|')));
}

void TestMacroEditorWindow::searchWordMatchesThePlaylistLabel_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("matches");

    // All three clips the rig starts with are in the renamed playlist, so a word from its name
    // matches all 3. The spaces around the word and its lower case must not matter.
    QTest::newRow("spaced word of the label") << QStringLiteral("  opening  ") << 3;
    QTest::newRow("other case") << QStringLiteral("BLOCK") << 3;
    // Spaces alone count as no search word, which lists everything.
    QTest::newRow("empty") << QStringLiteral("   ") << 3;
    QTest::newRow("file name") << QStringLiteral("unknown") << 1;
    // Neither the playlist name nor a clip name contains this word, so the list has to end up
    // empty.
    QTest::newRow("no clip") << QStringLiteral("closing") << 0;
}

void TestMacroEditorWindow::searchWordMatchesThePlaylistLabel()
{
    QFETCH(QString, search);
    QFETCH(int, matches);

    EditorRig rig;
    QVERIFY(rig.model.renamePlaylist(rig.model.activePlaylistNumber(), QStringLiteral("Opening Block")));
    rig.search()->setText(search);
    QCOMPARE(rig.sources()->count(), matches);
    if (matches > 0) {
        // A list with matches has a current item without a click from the operator.
        QVERIFY(rig.sources()->currentItem());
        QVERIFY(rig.sources()->item(0)->text().startsWith(QStringLiteral("Opening Block / ")));
    }
}

// Creates the library playlist, an auxiliary output playlist and an ordinary one. The combo box
// must offer the ordinary ones alone, in the model's order.
void TestMacroEditorWindow::dedicatedPlaylistsAreNotSources()
{
    EditorRig rig;
    rig.model.enableLibraryPlaylist();
    rig.model.ensureLibraryPlaylist(true);
    QVERIFY(rig.model.ensureAuxOutputPlaylist(2) > 0);
    const int second = rig.model.createPlaylist();
    QList<int> expected;
    for (const PlaylistInfo& info : rig.model.playlists()) {
        if (!rig.model.isDedicatedPlaylist(info.number))
            expected << info.number;
    }
    // The expected list comes from the model itself, so its size is fixed here: the active
    // playlist and the new one. Otherwise two equally wrong lists could agree with each other.
    QCOMPARE(expected.size(), 2);
    QVERIFY(expected.contains(second));
    QList<int> listed;
    for (int i = 0; i < rig.playlistCombo()->count(); ++i)
        listed << rig.playlistCombo()->itemData(i).toInt();
    QCOMPARE(listed, expected);
    // The default label carries the playlist's own number, taken from the model and not from its
    // position in the combo box.
    QCOMPARE(rig.playlistCombo()->itemText(1), QStringLiteral("Playlist %1").arg(second));
}

void TestMacroEditorWindow::tableDropCommitsAndSelectsTheMovedRow()
{
    EditorRig rig;
    rig.addTwoMacros();
    // The caller owns the object that mimeData() returns, hence the unique_ptr.
    const std::unique_ptr<QMimeData> mime(rig.steps()->mimeData({rig.steps()->index(0, 0)}));
    // Row 3 means before row 3, so after the last of three rows, counted while the dragged row is
    // still in place. From n0, n1, n2 the result is n1, n2, n0, and n0 ends up at index 2. The
    // drop call does the whole move: no removeRows() from a view follows here.
    QVERIFY(rig.steps()->dropMimeData(mime.get(), Qt::MoveAction, 3, -1, {}));
    QStringList labels;
    for (const MacroStep& step : rig.model.macros().at(0).steps)
        labels << step.label;
    QCOMPARE(labels, QStringList({"n1", "n2", "n0"}));
    QCOMPARE(rig.currentRow(), 2);
}

void TestMacroEditorWindow::preflight_data()
{
    QTest::addColumn<bool>("withIssue");
    QTest::addColumn<bool>("withWait");

    QTest::newRow("an issue") << true << false;
    QTest::newRow("clean, with a wait") << false << true;
    QTest::newRow("clean, no wait") << false << false;
}

// Each row builds one note, then adds a wait an hour ahead or a cue without a clip. Preflight has
// to report on these without starting the runner.
void TestMacroEditorWindow::preflight()
{
    QFETCH(bool, withIssue);
    QFETCH(bool, withWait);

    EditorRig rig;
    QList<MacroStep> steps = rig.notes(1);
    const QDateTime at = rig.clock.wall.addSecs(3600);
    if (withWait)
        steps << rig.waitUntil(at);
    // Clip ID 0 refers to no clip, which gives preflight exactly one issue to find.
    if (withIssue)
        steps << rig.step(Type::Cue, 0);
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro(steps)}));
    QTest::mouseClick(rig.button("macroPreflightButton"), Qt::LeftButton);

    auto* message = child<QLabel>(*rig.window, "macroEditorMessage");
    QVERIFY(!message->isHidden());
    QCOMPARE(rig.runner->state(), State::Stopped);
    if (withIssue) {
        // The runner is asked directly for the wording, so the test checks that the window passes
        // it on unchanged rather than repeating the text here.
        const QStringList issues = rig.runner->preflightMacro(rig.model.macros().at(0));
        QCOMPARE(issues.size(), 1);
        QCOMPARE(message->text(), QStringLiteral("Preflight: 1 issues found. See the log below."));
        QVERIFY(rig.log().startsWith(issues.at(0)));
        // Run does not start a macro with issues either.
        QTest::mouseClick(rig.button("macroRunButton"), Qt::LeftButton);
        QVERIFY(!rig.runner->isActive());
    } else {
        QCOMPARE(message->text(), QStringLiteral("Preflight: no issues found."));
        // Steps are numbered from 1 and the note comes first, so the wait is step 2. With nothing
        // to wait for and nothing wrong, the log stays empty.
        QCOMPARE(rig.log(), withWait ? QStringLiteral("Step 2: %1\n").arg(dateTimeText(at)) : QString());
        if (withWait)
            QVERIFY(rig.label("macroNextSchedule").startsWith(QStringLiteral("Next schedule: %1 / ").arg(dateTimeText(at))));
    }
}

void TestMacroEditorWindow::runPauseResumeStopLockTheEditor()
{
    EditorRig rig;
    // The wait comes first, so the run stops there and the controls can be checked in mid-run. A
    // note on its own would complete.
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro({rig.waitUntil(rig.clock.wall.addSecs(60)), rig.notes(1).at(0)})}));
    QTest::mouseClick(rig.button("macroRunButton"), Qt::LeftButton);
    QVERIFY(rig.runner->isActive());
    // Steps the runner by hand, so the state below does not depend on when a timer fires.
    rig.tick();
    QCOMPARE(rig.runner->state(), State::Waiting);

    StepTableModel* steps = rig.steps();
    QVERIFY(steps->locked);
    // The invalid index stands for the table's empty area. Having no flags there means that a
    // locked table takes no drop below its rows either.
    QCOMPARE(steps->flags({}), Qt::NoItemFlags);
    QCOMPARE(steps->data(steps->index(0, 5)).toString(), QStringLiteral("Waiting"));
    QVERIFY(!rig.macroCombo()->parentWidget()->isEnabled());
    QVERIFY(!rig.table()->isEnabled());
    QVERIFY(!rig.button("macroRunButton")->isEnabled());
    QVERIFY(rig.button("macroPauseButton")->isEnabled());
    QVERIFY(!rig.button("macroResumeButton")->isEnabled());
    QVERIFY(rig.button("macroStopButton")->isEnabled());
    QVERIFY(rig.label("macroExecutionStatus").startsWith(QStringLiteral("Waiting / Step 1 / ")));
    // Exactly 60.0 can be expected because the step was set 60 s after the rig's own clock, which
    // has not moved on since.
    QVERIFY(rig.label("macroNextSchedule").endsWith(QStringLiteral("Wait remaining: 60.0 s")));
    QVERIFY(!rig.log().isEmpty());

    QTest::mouseClick(rig.button("macroPauseButton"), Qt::LeftButton);
    QCOMPARE(rig.runner->state(), State::Paused);
    QVERIFY(rig.button("macroResumeButton")->isEnabled());
    QVERIFY(!rig.button("macroPauseButton")->isEnabled());
    QTest::mouseClick(rig.button("macroResumeButton"), Qt::LeftButton);
    QVERIFY(rig.runner->isActive());
    // After Resume the run may be in one of several active states, so the check rules out Paused
    // and names no other state.
    QVERIFY(rig.runner->state() != State::Paused);
    QTest::mouseClick(rig.button("macroStopButton"), Qt::LeftButton);
    QCOMPARE(rig.runner->state(), State::Stopped);
    QVERIFY(!steps->locked);
    QVERIFY(rig.table()->isEnabled());
    QVERIFY(rig.button("macroRunButton")->isEnabled());
    QVERIFY(!rig.button("macroStopButton")->isEnabled());
}

void TestMacroEditorWindow::closingHidesAndKeepsThePlace()
{
    EditorRig rig;
    rig.addTwoMacros();
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    rig.macroCombo()->setCurrentIndex(1);
    rig.selectRow(1);
    QTest::mouseClick(rig.button("macroRunButton"), Qt::LeftButton);
    // The notes complete while the event loop runs, so the state is polled with a timeout instead
    // of being read at once.
    QTRY_COMPARE(rig.runner->state(), State::Completed);
    const QString log = rig.log();
    QVERIFY(!log.isEmpty());

    // A QPointer turns null when its object is deleted, so it shows whether closing destroyed the
    // window.
    QPointer<MacroEditorWindow> guard(rig.window.get());
    // close() returns false when the close event is ignored. The window refuses the close and
    // hides itself instead, which is how the macro, row, log and run states below survive.
    QVERIFY(!rig.window->close());
    QVERIFY(guard);
    QVERIFY(rig.window->isHidden());
    rig.window->show();
    QCOMPARE(rig.macroCombo()->currentText(), QStringLiteral("Closing"));
    QCOMPARE(rig.currentRow(), 1);
    QCOMPARE(rig.log(), log);
    QCOMPARE(rig.steps()->data(rig.steps()->index(0, 5)).toString(), QStringLiteral("Done"));
}

void TestMacroEditorWindow::unchangedLogIsNotReplaced()
{
    EditorRig rig;
    QList<MacroStep> steps;
    for (int i = 1; i <= 4; ++i)
        steps << rig.waitUntil(rig.clock.wall.addSecs(600 * i));
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro(steps)}));
    QTest::mouseClick(rig.button("macroPreflightButton"), Qt::LeftButton);
    auto* log = child<QPlainTextEdit>(*rig.window, "macroExecutionLog");
    // Preflight writes one line for each of the four waits, each ending in a line break. The break
    // after the fourth opens an empty block, which makes 5.
    QCOMPARE(log->document()->blockCount(), 5);
    QTextCursor cursor(log->document());
    // The first call places the anchor at 3 and the second drags the selection on to 8. Setting
    // the same text again would drop this selection, which an operator may be about to copy.
    cursor.setPosition(3);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    log->setTextCursor(cursor);
    rig.window->refreshRunView();
    QVERIFY(log->textCursor().hasSelection());
    QCOMPARE(log->textCursor().selectionStart(), 3);

    // New text replaces it and moves to the end.
    QTest::mouseClick(rig.button("macroRunButton"), Qt::LeftButton);
    QVERIFY(!log->textCursor().hasSelection());
    // characterCount() includes the final paragraph separator, so the last position a cursor can
    // take is one less.
    QCOMPARE(log->textCursor().position(), log->document()->characterCount() - 1);
}

void TestMacroEditorWindow::saveAndAddFiles()
{
    EditorRig rig;
    rig.addTwoMacros();
    QSignalSpy save(rig.window.get(), &MacroEditorWindow::saveRequested);
    QSignalSpy addFiles(rig.window.get(), &MacroEditorWindow::addFilesRequested);
    // Written straight into the table model's list without setData(), so the document model still
    // holds the old label until Save commits it.
    rig.steps()->steps[0].label = QStringLiteral("edited");
    QTest::mouseClick(rig.button("macroSaveButton"), Qt::LeftButton);
    QCOMPARE(save.size(), 1);
    QCOMPARE(rig.model.macros().at(0).steps.at(0).label, QStringLiteral("edited"));

    // A list the model refuses shows its reason and asks for no save.
    rig.steps()->steps[0].type = MacroStepType(42);
    QTest::mouseClick(rig.button("macroSaveButton"), Qt::LeftButton);
    // The count is still the 1 from the first click: a refused commit emits no signal.
    QCOMPARE(save.size(), 1);
    auto* message = child<QLabel>(*rig.window, "macroEditorMessage");
    QVERIFY(!message->isHidden());
    QVERIFY(!message->text().isEmpty());
    // A refusal leaves the model with the list it last accepted, while the faulty type remains in
    // the table.
    QCOMPARE(rig.model.macros().at(0).steps.at(0).type, Type::Note);

    // The refused list is still in the table at this point, and Add files works all the same.
    QTest::mouseClick(rig.button("macroAddFilesButton"), Qt::LeftButton);
    QCOMPARE(addFiles.size(), 1);
    QCOMPARE(addFiles.at(0).at(0).toInt(), rig.model.activePlaylistNumber());
}

void TestMacroEditorWindow::outsideTextShowsLiterally()
{
    EditorRig rig;
    PlaylistItemRequest request;
    request.filePath = rig.dir.filePath(QStringLiteral("a.mp4"));
    request.displayName = QStringLiteral("<b>x</b>.mov");
    // value(0) yields 0 for an empty list, so a rejected request fails the check below instead of
    // reading past the end.
    const quint64 clip = rig.model.addItems({request}).value(0);
    QVERIFY(clip != 0);
    MacroStep cue = rig.step(Type::Cue, clip);
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro({cue}, QStringLiteral("<img src=x>"))}));

    QCOMPARE(rig.macroCombo()->itemText(0), QStringLiteral("<img src=x>"));
    QCOMPARE(child<QLineEdit>(*rig.window, "macroNameEdit")->text(), QStringLiteral("<img src=x>"));
    // The rig already holds three clips, so the added one is number 4 in its playlist.
    const QString target = QStringLiteral("Playlist %1 / 4 / <b>x</b>.mov").arg(rig.model.activePlaylistNumber());
    QCOMPARE(rig.sourceTexts().last(), target);
    const QString tip = rig.sources()->item(rig.sources()->count() - 1)->toolTip();
    // Qt guesses whether a tooltip is rich text and would render the tags, so tooltips need the
    // name escaped: <b> becomes &lt;b&gt;. The item text itself is drawn as it stands and stays
    // unescaped.
    QCOMPARE(tip, plainToolTip(target));
    QVERIFY(tip.contains(QStringLiteral("&lt;b&gt;")));
    QCOMPARE(rig.steps()->data(rig.steps()->index(0, 3)).toString(), target);
    QCOMPARE(rig.steps()->data(rig.steps()->index(0, 3), Qt::ToolTipRole).toString(), plainToolTip(target));

    // A clip gone from the document is named by its ID.
    QVERIFY(rig.model.removeItem(clip));
    // The cell text is worked out again on reading. With the clip removed there is no name left to
    // show, only the ID stored in the step.
    QCOMPARE(rig.steps()->data(rig.steps()->index(0, 3)).toString(), QStringLiteral("Missing clip: %1").arg(clip));
    // A QLabel by default guesses the format from its content, so a name with tags could be
    // rendered as markup. Plain text has to be set on each label that can show outside text.
    for (const char* name : {"macroEditorMessage", "macroExecutionStatus", "macroClockStatus", "macroNextSchedule"})
        QCOMPARE(child<QLabel>(*rig.window, name)->textFormat(), Qt::PlainText);
}

void TestMacroEditorWindow::placeMarkersInNamesShowLiterally_data()
{
    QTest::addColumn<QString>("playlistName");
    QTest::addColumn<QString>("clipName");
    // With chained arg() calls a name's own marker gets filled next. Putting "Show %1" into "%1 /
    // %2 / %3" and then the row number 4 would give "Show 4 / %2 / %3".
    QTest::newRow("marker in the playlist name") << "Show %1" << "Opening";
    // The same markers as the rest of the label: once this name is in place, the 4 meant for %2
    // would land in the name as well.
    QTest::newRow("later markers in the playlist name") << "Act %2 %3" << "Opening";
    QTest::newRow("markers in both") << "%1 block" << "%1 and %2.mov";
    // A percent sign with no digit after it is no marker and must come through unchanged.
    QTest::newRow("percent") << "100% live" << "50%.mov";
}

// Place markers in a playlist or clip name are text: the row number stays in its own place.
void TestMacroEditorWindow::placeMarkersInNamesShowLiterally()
{
    QFETCH(QString, playlistName);
    QFETCH(QString, clipName);
    EditorRig rig;
    QVERIFY(rig.model.renamePlaylist(rig.model.activePlaylistNumber(), playlistName));
    PlaylistItemRequest request;
    request.filePath = rig.dir.filePath(QStringLiteral("a.mp4"));
    request.displayName = clipName;
    const quint64 clip = rig.model.addItems({request}).value(0);
    QVERIFY(clip != 0);
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro({rig.step(Type::Cue, clip)}, QStringLiteral("Opener"))}));

    // Joined by hand, so the expected text goes through no marker replacement itself.
    const QString target = playlistName + QStringLiteral(" / 4 / ") + clipName;
    QCOMPARE(rig.sourceTexts().last(), target);
    QCOMPARE(rig.steps()->data(rig.steps()->index(0, 3)).toString(), target);
}

// The class with Q_OBJECT is defined in this source file, so the moc output is included below it.
// Without that include its meta-object code would be missing at link time.
PLOVIS_TEST_MAIN(TestMacroEditorWindow)
#include "tst_macroeditorwindow.moc"
