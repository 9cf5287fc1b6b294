// The macro editor's editing operations and its step details panel, offscreen against a real
// model and runner: every operation leaves the model holding what the editor shows, refusals
// keep the working copy and say so, and the panel's rows, conversions and deferred rebuilds.
#include "macroeditorrig.h"

#include "app/uilanguagemanager.h"
#include "macros/macroeditortexts.h"
#include "macros/widgets/macrostepdetailspanel.h"
#include "playlist/macrovalidation.h"
#include "playlist/playlistdocumentreader.h"
#include "playlist/playlistdocumentwriter.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

using Type = MacroStepType;

namespace {

// Upper bound for the polling waits on a replaced details panel. A wait ends as soon as its
// condition holds, so the generous value costs time only when a test fails.
constexpr int kDeadlineMs = 10000;

// The rows the panel shows for a step: its combo boxes, spin boxes, edits and check boxes by
// object name or, for the unnamed ones, by class.
QStringList panelControls(QWidget* panel)
{
    // Takes direct children of the panel and skips deeper ones: findChildren() is recursive and
    // would also return the inner line edits of spin boxes and edits. An unnamed plain QLabel is
    // left out, while a named one is listed.
    QStringList names;
    for (QWidget* widget : panel->findChildren<QWidget*>()) {
        if (widget->parentWidget() != panel)
            continue;
        if (!widget->objectName().isEmpty())
            names << widget->objectName();
        else if (qobject_cast<QComboBox*>(widget) || qobject_cast<QDoubleSpinBox*>(widget) || qobject_cast<QCheckBox*>(widget))
            names << QString::fromLatin1(widget->metaObject()->className());
    }
    return names;
}

// Step ids are generated per step, so tests compare the order of steps by label. A duplicated step
// shows up as the same label twice.
QStringList labels(const QList<MacroStep>& steps)
{
    QStringList list;
    for (const MacroStep& step : steps)
        list << step.label;
    return list;
}

QList<Type> types(const QList<MacroStep>& steps)
{
    QList<Type> list;
    for (const MacroStep& step : steps)
        list << step.type;
    return list;
}

// Brings valid times to one time spec, so that lists that differ only in how the same instant is
// written compare equal. The list is taken by value, so the caller's macros keep their times;
// steps without a valid time are left as they are.
QList<MacroDefinition> inUtc(QList<MacroDefinition> macros)
{
    for (MacroDefinition& macro : macros) {
        for (MacroStep& step : macro.steps) {
            if (step.scheduledAt.isValid())
                step.scheduledAt = step.scheduledAt.toUTC();
        }
    }
    return macros;
}

// An operator's pick in a combo box: the index, then the signal only a pick sends.
void pick(QComboBox* combo, int index)
{
    // A failed check in here leaves this helper and not the test that called it: the test is
    // marked as failed but runs on with the lines after the call.
    QVERIFY(combo);
    QVERIFY(index >= 0 && index < combo->count());
    // The index has to change before the signal goes out, so that a slot reading the current item
    // sees the new choice. setCurrentIndex() alone does not send activated().
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// A combo box of the panel without an object name whose items hold `data`.
QComboBox* unnamedCombo(QWidget* panel, const QVariant& data)
{
    // Finds a combo box by what its items hold, for example true for the transition of a take or
    // 1.0 for the playback rate. The first match wins, and the result is null when no unnamed
    // combo box has such an item, so callers check it.
    for (QComboBox* combo : panel->findChildren<QComboBox*>()) {
        if (combo->objectName().isEmpty() && combo->findData(data) >= 0)
            return combo;
    }
    return nullptr;
}

} // namespace

// Holds no data members: each test that needs an editor builds its own EditorRig, so macros,
// selection and messages do not carry over from one test or data row to the next.
class TestMacroEditorOperations : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the default locale before any widget exists, so number texts and the decimal point in
    // the compared strings do not depend on the machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void newAndDuplicate_data();
    void newAndDuplicate();
    void deleteAndRenameMacro();
    void addStepDefaults_data();
    void addStepDefaults();
    void timedOperation_data();
    void timedOperation();
    void deleteMoveDuplicateSteps_data();
    void deleteMoveDuplicateSteps();
    void changeStepType_data();
    void changeStepType();
    void runnerActiveRefusesEdits();
    void commitOverTheLimitsKeepsTheSteps();
    void refusalSurvivesALanguageSwitch();
    void savedAndReopenedProjectKeepsTheMacros();

    void panelRowsFollowTheType_data();
    void panelRowsFollowTheType();
    void waitUntilWithoutTimeShowsAMinuteAhead();
    void numbersRoundHalfAwayFromZero_data();
    void numbersRoundHalfAwayFromZero();
    void volumeInTenthsOfADecibel();
    void operationSwitchResetsTheValue();
    void takeTransitionRows();
    void targetCombo();
};

// A new macro is numbered by the count of macros plus one: three existing give "Macro 4", none
// gives "Macro 1". Duplicating with no macro to copy falls back to making an empty new one, hence
// 0 steps in the last row.
void TestMacroEditorOperations::newAndDuplicate_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<int>("expectedSteps");

    const QStringList three{QStringLiteral("Opening"), QStringLiteral("Closing"), QStringLiteral("Interval")};
    QTest::newRow("new with three") << three << false << QStringLiteral("Macro 4") << 0;
    // The number is not moved on when the name exists already: two macros called "Macro 4" are
    // accepted, because a macro is told apart by its id and not by its name.
    QTest::newRow("new with the name taken")
        << QStringList{QStringLiteral("Opening"), QStringLiteral("Macro 4"), QStringLiteral("x")} << false
        << QStringLiteral("Macro 4") << 0;
    QTest::newRow("duplicate") << three << true << QStringLiteral("Opening copy") << 3;
    QTest::newRow("duplicate with none current") << QStringList{} << true << QStringLiteral("Macro 1") << 0;
}

void TestMacroEditorOperations::newAndDuplicate()
{
    QFETCH(QStringList, existing);
    QFETCH(bool, duplicate);
    QFETCH(QString, expectedName);
    QFETCH(int, expectedSteps);

    EditorRig rig;
    QList<MacroDefinition> macros;
    // Three notes per macro, which is where the 3 expected steps of the "duplicate" row come from.
    for (const QString& name : existing)
        macros << MacroRunnerRig::macro(rig.notes(3), name);
    QVERIFY(rig.model.setMacros(macros));

    QTest::mouseClick(rig.button(duplicate ? "macroDuplicateButton" : "macroNewButton"), Qt::LeftButton);
    // The created macro is looked up at the end of the list, so this also pins down that new
    // macros and copies are appended rather than placed next to the current one.
    const QList<MacroDefinition> stored = rig.model.macros();
    QCOMPARE(stored.size(), existing.size() + 1);
    const MacroDefinition& created = stored.last();
    QCOMPARE(created.name, expectedName);
    QCOMPARE(created.steps.size(), expectedSteps);
    QCOMPARE(created.id.size(), 36);
    // The created macro must become the current one: the combo box carries macro ids as item data,
    // so this tells it from another macro of the same name.
    QCOMPARE(rig.macroCombo()->currentData().toString(), created.id);
    QCOMPARE(child<QLineEdit>(*rig.window, "macroNameEdit")->text(), expectedName);
    QVERIFY(rig.inSync());
    // A copy repeats the labels in the same order but gives each step an id of its own. Shared ids
    // would make the original and the copied step indistinguishable by id.
    if (duplicate && !existing.isEmpty()) {
        const QList<MacroStep>& original = stored.first().steps;
        QCOMPARE(labels(created.steps), labels(original));
        for (int i = 0; i < original.size(); ++i) {
            QVERIFY(created.steps.at(i).id != original.at(i).id);
            QCOMPARE(created.steps.at(i).id.size(), 36);
        }
    }
}

void TestMacroEditorOperations::deleteAndRenameMacro()
{
    EditorRig rig;
    rig.addTwoMacros();
    auto* nameEdit = child<QLineEdit>(*rig.window, "macroNameEdit");

    // An empty name is refused and the old one put back; a trimmed one is stored.
    nameEdit->setText(QStringLiteral("   "));
    // setText() does not send editingFinished(), so the signal is emitted by hand to stand for the
    // operator leaving the field.
    emit nameEdit->editingFinished();
    QCOMPARE(nameEdit->text(), QStringLiteral("Opening"));
    QCOMPARE(rig.message(), QStringLiteral("Enter a macro name."));
    QCOMPARE(rig.model.macros().at(0).name, QStringLiteral("Opening"));
    nameEdit->setText(QStringLiteral("  Morning  "));
    emit nameEdit->editingFinished();
    QCOMPARE(rig.model.macros().at(0).name, QStringLiteral("Morning"));
    QCOMPARE(rig.macroCombo()->itemText(0), QStringLiteral("Morning"));
    QVERIFY(rig.inSync());

    // Deleting shows the first remaining macro, then none.
    QTest::mouseClick(rig.button("macroDeleteButton"), Qt::LeftButton);
    // "Opening", renamed to "Morning", was current and is gone; "Closing" with its two steps moves
    // up and is shown.
    QCOMPARE(rig.model.macros().size(), 1);
    QCOMPARE(rig.macroCombo()->currentText(), QStringLiteral("Closing"));
    QCOMPARE(rig.steps()->rowCount(), 2);
    QVERIFY(rig.inSync());
    QTest::mouseClick(rig.button("macroDeleteButton"), Qt::LeftButton);
    QVERIFY(rig.model.macros().isEmpty());
    QCOMPARE(rig.steps()->rowCount(), 0);
    QVERIFY(!nameEdit->isEnabled());
    // One more click with no macro left: it must neither fail nor make the editor and the model
    // differ.
    QTest::mouseClick(rig.button("macroDeleteButton"), Qt::LeftButton);
    QVERIFY(rig.inSync());
}

// targetSet is not simply clipSelected: with a clip selected, waitUntil, runtimeSetting, transport
// and note still start without a target. The operation is empty except for the two types that
// begin with a preset one, "masterVolume" and "play".
void TestMacroEditorOperations::addStepDefaults_data()
{
    QTest::addColumn<Type>("type");
    QTest::addColumn<bool>("clipSelected");
    QTest::addColumn<bool>("targetSet");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("timed");

    QTest::newRow("cue with a clip") << Type::Cue << true << true << QString() << false;
    QTest::newRow("cue without a clip") << Type::Cue << false << false << QString() << false;
    QTest::newRow("take") << Type::Take << true << true << QString() << false;
    QTest::newRow("itemSettings") << Type::ItemSettings << true << true << QString() << false;
    QTest::newRow("waitUntil") << Type::WaitUntil << true << false << QString() << true;
    QTest::newRow("runtimeSetting") << Type::RuntimeSetting << true << false << QStringLiteral("masterVolume") << false;
    QTest::newRow("transport") << Type::Transport << true << false << QStringLiteral("play") << false;
    QTest::newRow("note") << Type::Note << true << false << QString() << false;
}

void TestMacroEditorOperations::addStepDefaults()
{
    QFETCH(Type, type);
    QFETCH(bool, clipSelected);
    QFETCH(bool, targetSet);
    QFETCH(QString, operation);
    QFETCH(bool, timed);

    EditorRig rig;
    // Row 1 rather than row 0, so that a target taken from the selection differs from one that
    // just defaults to the first clip. In the other case a search without a match leaves no clip
    // to take.
    if (clipSelected)
        rig.sources()->setCurrentRow(1);
    else
        rig.search()->setText(QStringLiteral("no such clip"));
    auto* typeCombo = child<QComboBox>(*rig.window, "macroAddStepTypeCombo");
    typeCombo->setCurrentIndex(typeCombo->findData(int(type)));
    // The two clock readings bracket the click. The default time lies a minute after the click, so
    // it must fall between before + 60 s and after + 60 s: readings at 12:00:00.100 and
    // 12:00:00.200 allow 12:01:00.100 to 12:01:00.200.
    const QDateTime before = QDateTime::currentDateTime();
    QTest::mouseClick(rig.button("macroAddStepButton"), Qt::LeftButton);
    const QDateTime after = QDateTime::currentDateTime();

    // With no macro, one is made for the step.
    QCOMPARE(rig.model.macros().size(), 1);
    QCOMPARE(rig.model.macros().at(0).name, QStringLiteral("Macro 1"));
    QVERIFY(rig.inSync());
    QCOMPARE(rig.steps()->rowCount(), 1);
    QCOMPARE(rig.currentRow(), 0);
    const MacroStep step = rig.model.macros().at(0).steps.at(0);
    QCOMPARE(step.type, type);
    QCOMPARE(step.itemId, targetSet ? rig.ids.at(1) : quint64(0));
    // The document id follows the type and not the clip: a cue added without a clip has item id 0
    // and still carries the id of this document.
    QCOMPARE(step.documentId, macroStepHasTarget(type) ? rig.model.documentId() : QString());
    QCOMPARE(step.operation, operation);
    QCOMPARE(step.value, 0.0);
    QCOMPARE(step.scheduledAt.isValid(), timed);
    if (timed) {
        QVERIFY(step.scheduledAt >= before.addSecs(60));
        QVERIFY(step.scheduledAt <= after.addSecs(60));
    }
    QCOMPARE(step.durationMs, 1000);
    QCOMPARE(step.crossfadeDurationMs, 1000);
    QVERIFY(step.enabled);
    QVERIFY(!step.requireReady);
}

// The steps start as two notes with the first one current, so the inserted group lands between
// them. The ON AIR kind cues ahead of the wait and takes after it; the prepare kind waits first
// and then cues.
void TestMacroEditorOperations::timedOperation_data()
{
    QTest::addColumn<bool>("onAir");
    QTest::addColumn<QList<Type>>("expected");

    QTest::newRow("ON AIR at this time") << true << QList<Type>{Type::Note, Type::Cue, Type::WaitUntil, Type::Take, Type::Note};
    QTest::newRow("prepare at this time") << false << QList<Type>{Type::Note, Type::WaitUntil, Type::Cue, Type::Note};
}

void TestMacroEditorOperations::timedOperation()
{
    QFETCH(bool, onAir);
    QFETCH(QList<Type>, expected);

    EditorRig rig;
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro(rig.notes(2))}));
    rig.selectRow(0);
    auto* at = child<QDateTimeEdit>(*rig.window, "macroTimeCueDateTime");
    // A fixed time in whole seconds, so the stored value can be compared exactly instead of
    // against a range.
    const QDateTime when = QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5));
    at->setDateTime(when);
    // The kind choice has no name: the combo box outside the details with the data true and false.
    QComboBox* kindCombo = nullptr;
    for (QComboBox* combo : rig.window->findChildren<QComboBox*>()) {
        if (combo->objectName().isEmpty() && combo->findData(true) >= 0 && combo->findData(false) >= 0
            && !rig.details()->isAncestorOf(combo))
            kindCombo = combo;
    }
    QVERIFY(kindCombo);
    kindCombo->setCurrentIndex(kindCombo->findData(onAir));

    // Without a clip nothing is inserted and the operator is told why.
    rig.search()->setText(QStringLiteral("no such clip"));
    QTest::mouseClick(rig.button("macroAddTimeCueButton"), Qt::LeftButton);
    QCOMPARE(rig.message(), QStringLiteral("Select a target clip in the left list."));
    QCOMPARE(rig.steps()->rowCount(), 2);

    // The search has to be cleared before the row is chosen: while it matches nothing, the list
    // offers no clip to select.
    rig.search()->clear();
    rig.sources()->setCurrentRow(1);
    QTest::mouseClick(rig.button("macroAddTimeCueButton"), Qt::LeftButton);
    const QList<MacroStep> steps = rig.model.macros().at(0).steps;
    QCOMPARE(types(steps), expected);
    QVERIFY(rig.inSync());
    // Inserted below the current row; the first inserted step is selected.
    QCOMPARE(rig.currentRow(), 1);
    for (const MacroStep& step : steps) {
        if (step.type == Type::WaitUntil)
            QCOMPARE(step.scheduledAt, when);
        if (macroStepHasTarget(step.type)) {
            QCOMPARE(step.itemId, rig.ids.at(1));
            QCOMPARE(step.documentId, rig.model.documentId());
            // The inserted take asks for a ready clip and the cue does not. A take added with the
            // add step button differs here: it starts with the requirement off.
            QCOMPARE(step.requireReady, step.type == Type::Take);
        }
    }
    // The cue at row 1 and the take at row 3 come from one click and share a target, but must not
    // share a step id.
    if (onAir)
        QVERIFY(steps.at(1).id != steps.at(3).id);
}

// The selection after each operation: deleting keeps the row number, so row 1 of five then shows
// "n2", unless the last row went, when it moves from 4 to 3. Moving takes the selection along,
// duplicating selects the copy below, and -1 stands for no row before or after.
void TestMacroEditorOperations::deleteMoveDuplicateSteps_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("expectedRow");

    QTest::newRow("delete the last of five")
        << 5 << 4 << "macroDeleteStepButton" << QStringList{"n0", "n1", "n2", "n3"} << 3;
    QTest::newRow("delete in the middle") << 5 << 1 << "macroDeleteStepButton" << QStringList{"n0", "n2", "n3", "n4"} << 1;
    QTest::newRow("delete the only step") << 1 << 0 << "macroDeleteStepButton" << QStringList{} << -1;
    QTest::newRow("delete without a row") << 2 << -1 << "macroDeleteStepButton" << QStringList{"n0", "n1"} << -1;
    QTest::newRow("up on the first") << 3 << 0 << "macroMoveStepUpButton" << QStringList{"n0", "n1", "n2"} << 0;
    QTest::newRow("down on the last") << 3 << 2 << "macroMoveStepDownButton" << QStringList{"n0", "n1", "n2"} << 2;
    QTest::newRow("up") << 3 << 2 << "macroMoveStepUpButton" << QStringList{"n0", "n2", "n1"} << 1;
    QTest::newRow("down") << 3 << 0 << "macroMoveStepDownButton" << QStringList{"n1", "n0", "n2"} << 1;
    QTest::newRow("duplicate") << 3 << 1 << "macroDuplicateStepButton" << QStringList{"n0", "n1", "n1", "n2"} << 2;
    QTest::newRow("duplicate without a row") << 2 << -1 << "macroDuplicateStepButton" << QStringList{"n0", "n1"} << -1;
}

void TestMacroEditorOperations::deleteMoveDuplicateSteps()
{
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(QStringList, expected);
    QFETCH(int, expectedRow);

    EditorRig rig;
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro(rig.notes(count))}));
    // Loading a macro into the editor selects a step by itself, so the rows that start without a
    // selection have to clear it explicitly.
    if (row >= 0)
        rig.selectRow(row);
    else
        rig.table()->selectionModel()->clear();
    QTest::mouseClick(rig.button(qPrintable(button)), Qt::LeftButton);
    QCOMPARE(labels(rig.model.macros().at(0).steps), expected);
    QVERIFY(rig.inSync());
    QCOMPARE(rig.currentRow(), expectedRow);
    // As many different ids as steps: after "duplicate" the label "n1" occurs twice, yet the four
    // steps must have four ids.
    QSet<QString> ids;
    for (const MacroStep& step : rig.steps()->steps)
        ids.insert(step.id);
    QCOMPARE(ids.size(), expected.size());
    // The details follow the selection.
    const bool shown = rig.details()->findChild<QComboBox*>(QStringLiteral("macroStepTypeCombo")) != nullptr;
    QCOMPARE(shown, expectedRow >= 0);
}

// The target survives a change of type even where the new type does not use it, as in cue to
// waitUntil. A step that had none gets the selected clip when it becomes a cue. The scheduled time
// exists only while the step is a waitUntil.
void TestMacroEditorOperations::changeStepType_data()
{
    QTest::addColumn<Type>("from");
    QTest::addColumn<bool>("withTarget");
    QTest::addColumn<Type>("to");
    QTest::addColumn<bool>("expectTarget");
    QTest::addColumn<bool>("expectTime");
    QTest::addColumn<QString>("operation");

    QTest::newRow("cue to take keeps the target") << Type::Cue << true << Type::Take << true << false << QString();
    QTest::newRow("note to cue takes the selected clip") << Type::Note << false << Type::Cue << true << false << QString();
    QTest::newRow("cue to waitUntil") << Type::Cue << true << Type::WaitUntil << true << true << QString();
    QTest::newRow("waitUntil to delay clears the time") << Type::WaitUntil << false << Type::Delay << false << false << QString();
    QTest::newRow("to runtimeSetting") << Type::Note << false << Type::RuntimeSetting << false << false << QStringLiteral("masterVolume");
    QTest::newRow("to transport") << Type::Note << false << Type::Transport << false << false << QStringLiteral("play");
}

void TestMacroEditorOperations::changeStepType()
{
    QFETCH(Type, from);
    QFETCH(bool, withTarget);
    QFETCH(Type, to);
    QFETCH(bool, expectTarget);
    QFETCH(bool, expectTime);
    QFETCH(QString, operation);

    EditorRig rig;
    // The step points at the first clip while the second gets selected below, so a kept target
    // (first id) can be told from one taken from the list (second id).
    MacroStep step = rig.step(from, withTarget ? rig.ids.at(0) : 0);
    step.label = QStringLiteral("kept");
    // A non-zero value, so that a reset is visible: the change to a runtime setting puts it back
    // to 0, the other changes leave 5.0 alone.
    step.value = 5.0;
    if (from == Type::WaitUntil)
        step.scheduledAt = QDateTime(QDate(2030, 1, 1), QTime(8, 0));
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro({step})}));
    rig.sources()->setCurrentRow(1);
    // QPointer turns null when the widget is destroyed, which lets the test see the exact widget
    // go, and not merely that some panel is shown.
    QPointer<QWidget> panel = rig.details();

    const QDateTime before = QDateTime::currentDateTime();
    auto* typeCombo = panel->findChild<QComboBox*>(QStringLiteral("macroStepTypeCombo"));
    pick(typeCombo, typeCombo->findData(int(to)));
    const QDateTime after = QDateTime::currentDateTime();

    const MacroStep stored = rig.model.macros().at(0).steps.at(0);
    QVERIFY(rig.inSync());
    QCOMPARE(stored.type, to);
    QCOMPARE(stored.label, QStringLiteral("kept"));
    QCOMPARE(stored.itemId, expectTarget ? (withTarget ? rig.ids.at(0) : rig.ids.at(1)) : quint64(0));
    QCOMPARE(stored.scheduledAt.isValid(), expectTime);
    if (expectTime) {
        QVERIFY(stored.scheduledAt >= before.addSecs(60));
        QVERIFY(stored.scheduledAt <= after.addSecs(60));
    }
    QCOMPARE(stored.operation, operation);
    QCOMPARE(stored.value, to == Type::RuntimeSetting ? 0.0 : 5.0);
    // The panel that sent the pick is replaced only on the next event-loop turn.
    QVERIFY(panel);
    // The pick is handled inside a signal of a combo box that belongs to this panel, so destroying
    // the panel right there would delete the sender in the middle of its own signal. The wait runs
    // the event loop and with it the deferred replacement.
    QTRY_VERIFY_WITH_TIMEOUT(!panel, kDeadlineMs);
    QCOMPARE(rig.details()->findChild<QComboBox*>(QStringLiteral("macroStepTypeCombo"))->currentData().toInt(), int(to));
}

void TestMacroEditorOperations::runnerActiveRefusesEdits()
{
    EditorRig rig;
    // The wait ends 600 seconds ahead on the clock of the rig, which keeps the run active at its
    // first step for the whole test.
    MacroStep wait = rig.waitUntil(rig.clock.wall.addSecs(600));
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro({wait, rig.step(Type::Note)})}));
    QVERIFY(rig.runner->start(rig.model.macros().at(0)));
    QVERIFY(rig.runner->isActive());
    const QList<MacroDefinition> before = rig.model.macros();
    for (const char* name : {"macroNewButton", "macroDuplicateButton", "macroDeleteButton", "macroAddStepButton",
                             "macroAddTimeCueButton", "macroDuplicateStepButton", "macroDeleteStepButton",
                             "macroMoveStepUpButton", "macroMoveStepDownButton"}) {
        // The controls are disabled; the operations refuse on their own as well.
        QPushButton* button = rig.button(name);
        // isEnabledTo() looks at the button and its parents up to the window, so a button that is
        // disabled through a group around it counts as well.
        QVERIFY2(!button->isEnabledTo(rig.window.get()), name);
        button->click();
    }
    QVERIFY(!rig.details()->isEnabled());
    QCOMPARE(rig.model.macros(), before);
    QCOMPARE(rig.steps()->rowCount(), 2);
    QVERIFY(rig.message().isEmpty());
    // The run is still waiting at this point, so it is ended here rather than left active while
    // the rig is torn down.
    rig.runner->stop();
}

// The model takes a list as a whole or not at all. After a refusal the editor holds one step more
// than the model, and the next change that fits brings the two together again.
void TestMacroEditorOperations::commitOverTheLimitsKeepsTheSteps()
{
    EditorRig rig;
    QList<MacroStep> many(kMaxMacroStepCount);
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro(many)}));
    // With the last row current, the added step goes to the very end, at index kMaxMacroStepCount,
    // since rows count from 0.
    rig.selectRow(int(kMaxMacroStepCount) - 1);

    auto* typeCombo = child<QComboBox>(*rig.window, "macroAddStepTypeCombo");
    typeCombo->setCurrentIndex(typeCombo->findData(int(Type::Note)));
    QTest::mouseClick(rig.button("macroAddStepButton"), Qt::LeftButton);
    QVERIFY(!rig.message().isEmpty());
    QCOMPARE(rig.model.macros().at(0).steps.size(), kMaxMacroStepCount);
    // The extra step stays in the editor until it is removed.
    QCOMPARE(rig.steps()->rowCount(), int(kMaxMacroStepCount) + 1);
    // The extra step is the selected one, so the delete click below removes exactly that step and
    // brings the list back to the limit.
    QCOMPARE(rig.currentRow(), int(kMaxMacroStepCount));
    QTest::mouseClick(rig.button("macroDeleteStepButton"), Qt::LeftButton);
    QCOMPARE(rig.steps()->rowCount(), int(kMaxMacroStepCount));
    // The deletion commits the list again, this time within the limit, so nothing of the refused
    // state is left.
    QVERIFY(rig.inSync());

    // More macros than the model takes.
    QList<MacroDefinition> full(kMaxMacroCount);
    // Default macros without steps are enough here, as the limit concerns their number.
    QVERIFY(rig.model.setMacros(full));
    QTest::mouseClick(rig.button("macroNewButton"), Qt::LeftButton);
    QVERIFY(!rig.message().isEmpty());
    // The refused macro does not reach the model, which stays at its limit.
    QCOMPARE(rig.model.macros().size(), kMaxMacroCount);
}

// The message of a refused edit has to outlive the reloads that follow it, or the operator would
// lose the reason along with the edit. It ends with the next edit that is stored.
void TestMacroEditorOperations::refusalSurvivesALanguageSwitch()
{
    EditorRig rig;
    rig.addTwoMacros();
    plovis::UiLanguageManager manager(qApp);
    rig.window->setLanguageManager(&manager);
    // A step the model refuses: the edit is not stored and the editor says so.
    rig.steps()->steps[0].type = MacroStepType(42);
    QTest::mouseClick(rig.button("macroSaveButton"), Qt::LeftButton);
    const QString refusal = rig.message();
    QVERIFY(!refusal.isEmpty());

    // The switch reloads the working copy from the model; the refusal must stay in view.
    QString error;
    QVERIFY2(manager.setLanguage(plovis::UiLanguage::Japanese, &error), qPrintable(error));
    // Compared with the text from before the switch: the message is kept word for word and not
    // translated again.
    QCOMPARE(rig.message(), refusal);
    // Another change of the document reloads as well.
    QVERIFY(rig.model.setMacros(rig.model.macros() << MacroRunnerRig::macro({})));
    QCOMPARE(rig.message(), refusal);
    // A stored edit ends it: the next rebuild shows no message.
    QTest::mouseClick(rig.button("macroSaveButton"), Qt::LeftButton);
    // The save above went through because the reloads had replaced the step of type 42 with the
    // stored one. Going back to English also leaves the application in the language whose texts
    // the following tests compare.
    QVERIFY(manager.setLanguage(plovis::UiLanguage::English, &error));
    QVERIFY(rig.message().isEmpty());
}

// Composes a macro through the controls, passes the document through the writer and the reader in
// memory, and imports the result into a second rig with a model of its own.
void TestMacroEditorOperations::savedAndReopenedProjectKeepsTheMacros()
{
    EditorRig rig;
    QTest::mouseClick(rig.button("macroNewButton"), Qt::LeftButton);
    rig.sources()->setCurrentRow(0);
    QTest::mouseClick(rig.button("macroAddTimeCueButton"), Qt::LeftButton);
    // The time cue button makes cue, wait and take in that order, so row 2 is the take, whose
    // details hold the transition and its duration.
    rig.selectRow(2);
    QComboBox* transition = unnamedCombo(rig.details(), true);
    QVERIFY(transition);
    transition->setCurrentIndex(1);
    // A take has a single spin box in its details, so it can be found by class. It shows seconds:
    // 1.5 is stored as 1500 ms.
    auto* duration = rig.details()->findChild<QDoubleSpinBox*>();
    duration->setValue(1.5);
    QSignalSpy save(rig.window.get(), &MacroEditorWindow::saveRequested);
    QTest::mouseClick(rig.button("macroSaveButton"), Qt::LeftButton);
    // One click must ask for the save exactly once; the edits themselves are already in the model.
    QCOMPARE(save.size(), 1);
    QVERIFY(rig.inSync());
    const QList<MacroDefinition> composed = rig.model.macros();
    QCOMPARE(composed.at(0).steps.at(2).crossfade, true);
    QCOMPARE(composed.at(0).steps.at(2).crossfadeDurationMs, 1500);

    QString error;
    const std::optional<PlaylistDocument> reread =
        parsePlaylistDocument(serializePlaylistDocument(rig.model.toDocument(), false), &error);
    QVERIFY2(reread, qPrintable(error));
    EditorRig reopened;
    QVERIFY2(reopened.model.importPlaylistDocument(*reread, &error), qPrintable(error));
    // The document keeps the instant of a time; a local time comes back in UTC or as an offset.
    QCOMPARE(inUtc(reopened.model.macros()), inUtc(composed));
    QCOMPARE(reopened.macroCombo()->currentText(), QStringLiteral("Macro 1"));
    QCOMPARE(reopened.steps()->steps, reopened.model.macros().at(0).steps);
}

// --- the details panel ------------------------------------------------------------------------

void TestMacroEditorOperations::panelRowsFollowTheType_data()
{
    QTest::addColumn<Type>("type");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("controls");

    const QStringList common{QStringLiteral("macroStepDetailsTitle"), QStringLiteral("macroStepTypeCombo"),
                             QStringLiteral("macroStepLabelEdit")};
    const QString target = QStringLiteral("macroStepTargetCombo");
    QTest::newRow("cue") << Type::Cue << QString() << common + QStringList{target};
    QTest::newRow("take") << Type::Take << QString()
                          << common + QStringList{target, "QComboBox", "QDoubleSpinBox", "QCheckBox"};
    // Each setting of a clip has two controls, one for its value and one that switches it into the
    // patch. The 15 key paths give 30 names; with the target, the apply button and the three
    // common entries the panel has 35.
    QStringList patchRows{target};
    for (const char* keyPath : {"startMode", "fadeIn.enabled", "fadeIn.durationMs", "endMode", "fadeOut.enabled",
                                "fadeOut.durationMs", "endCrossfade.enabled", "endCrossfade.durationMs", "repeatCount",
                                "repeatEndMode", "gotoTargetItemId", "inPointMs", "outPointMs", "nominalVolumeTenthsDb",
                                "nominalAudioDelayFrames"})
        patchRows << QStringLiteral("macroPatchValue_") + QLatin1String(keyPath)
                  << QStringLiteral("macroPatchEnable_") + QLatin1String(keyPath);
    patchRows << QStringLiteral("macroApplyItemSettingsButton");
    QTest::newRow("itemSettings") << Type::ItemSettings << QString() << common + patchRows;
    QTest::newRow("waitUntil") << Type::WaitUntil << QString() << common + QStringList{"macroStepScheduledAt"};
    QTest::newRow("delay") << Type::Delay << QString() << common + QStringList{"macroStepDelaySeconds"};
    QTest::newRow("volume") << Type::RuntimeSetting << QStringLiteral("itemVolume")
                            << common + QStringList{"macroStepOperationCombo", "QDoubleSpinBox"};
    QTest::newRow("mute") << Type::RuntimeSetting << QStringLiteral("mute")
                          << common + QStringList{"macroStepOperationCombo", "QComboBox"};
    QTest::newRow("transport") << Type::Transport << QStringLiteral("offAir")
                               << common + QStringList{"macroStepOperationCombo"};
    QTest::newRow("manualWait") << Type::ManualWait << QString() << common;
    QTest::newRow("note") << Type::Note << QString() << common;
}

void TestMacroEditorOperations::panelRowsFollowTheType()
{
    QFETCH(Type, type);
    QFETCH(QString, operation);
    QFETCH(QStringList, controls);

    EditorRig rig;
    MacroStep step = rig.step(type, macroStepHasTarget(type) ? rig.ids.at(0) : 0);
    step.operation = operation;
    // Markup in the description, so that a label or edit that interprets it instead of showing it
    // as typed would be noticed.
    step.label = QStringLiteral("<b>label</b>");
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro({step})}));
    // Filling the panel writes nothing back.
    QSignalSpy changed(&rig.model, &PlaylistModel::macrosChanged);
    // Clearing and selecting again makes the panel fill itself while the spy is listening. A
    // control that reported its initial value as an edit would raise the count above 0.
    rig.table()->selectionModel()->clear();
    rig.selectRow(0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(rig.model.macros().at(0).steps.at(0), step);

    QWidget* panel = rig.details();
    QCOMPARE(panel->objectName(), QStringLiteral("macroStepDetailsBody"));
    QStringList shown = panelControls(panel);
    shown.removeAll(QString());
    QStringList wanted = controls;
    // The order of the child widgets does not matter, so both lists are sorted. Repeated entries
    // stay, so a control that appears twice is still a difference.
    std::sort(shown.begin(), shown.end());
    std::sort(wanted.begin(), wanted.end());
    QCOMPARE(shown, wanted);
    QCOMPARE(panel->findChild<QLineEdit*>(QStringLiteral("macroStepLabelEdit"))->text(), step.label);
    // A QLabel detects rich text by default and would render the tags of a description, so each
    // label of the panel has to be set to plain text.
    for (QLabel* label : panel->findChildren<QLabel*>())
        QCOMPARE(label->textFormat(), Qt::PlainText);

    // A description edit by the operator is stored.
    auto* labelEdit = panel->findChild<QLineEdit*>(QStringLiteral("macroStepLabelEdit"));
    labelEdit->setFocus();
    // Selecting the old text first makes the typed keys replace it. Key events are used instead of
    // setText() so that the change arrives the way an operator makes it.
    labelEdit->selectAll();
    QTest::keyClicks(labelEdit, QStringLiteral("new"));
    QCOMPARE(rig.model.macros().at(0).steps.at(0).label, QStringLiteral("new"));
    QVERIFY(rig.inSync());
}

// The time on show is a suggestion: it must not get into the step until the operator changes it,
// so looking at a step does not schedule it.
void TestMacroEditorOperations::waitUntilWithoutTimeShowsAMinuteAhead()
{
    EditorRig rig;
    MacroStep wait = rig.step(Type::WaitUntil);
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro({wait})}));
    const QDateTime before = QDateTime::currentDateTime();
    // Selecting the row again fills the panel between the two clock readings, which the range
    // below relies on.
    rig.table()->selectionModel()->clear();
    rig.selectRow(0);
    const QDateTime after = QDateTime::currentDateTime();
    auto* edit = rig.details()->findChild<QDateTimeEdit*>(QStringLiteral("macroStepScheduledAt"));
    QVERIFY(edit);
    // Shown to the second; the step keeps its invalid time.
    QVERIFY(edit->dateTime() >= before.addSecs(59));
    QVERIFY(edit->dateTime() <= after.addSecs(61));
    QVERIFY(!rig.model.macros().at(0).steps.at(0).scheduledAt.isValid());
    QVERIFY(!rig.steps()->steps.at(0).scheduledAt.isValid());
    // The table does not show the suggestion either: the time cell of a step without a valid time
    // stays empty.
    QCOMPARE(rig.steps()->data(rig.steps()->index(0, 4)).toString(), QString());

    const QDateTime when(QDate(2031, 5, 6), QTime(7, 8, 9));
    edit->setDateTime(when);
    QCOMPARE(rig.model.macros().at(0).steps.at(0).scheduledAt, when);
    QVERIFY(rig.inSync());
}

void TestMacroEditorOperations::numbersRoundHalfAwayFromZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("factor");
    QTest::addColumn<qint64>("lowest");
    QTest::addColumn<qint64>("highest");
    QTest::addColumn<qint64>("expected");

    // 0.0125 × 1000 is 12.5 and goes up to 13; further down -0.25 × 10 is -2.5 and goes to -3,
    // away from zero on both sides.
    QTest::newRow("half a millisecond up") << 0.0125 << 1000.0 << qint64(0) << qint64(604800000) << qint64(13);
    QTest::newRow("seven days") << 604800.0 << 1000.0 << qint64(0) << qint64(604800000) << qint64(604800000);
    // 1e300 is far outside the range of qint64, and converting such a double is undefined in C++.
    // The bounds therefore have to apply before the conversion, not after it.
    QTest::newRow("over the top") << 1e300 << 1000.0 << qint64(0) << qint64(604800000) << qint64(604800000);
    QTest::newRow("negative half") << -0.25 << 10.0 << qint64(-960) << qint64(60) << qint64(-3);
    QTest::newRow("-12.3 dB") << -12.3 << 10.0 << qint64(-960) << qint64(60) << qint64(-123);
    QTest::newRow("below the bottom") << -1e300 << 10.0 << qint64(-960) << qint64(60) << qint64(-960);
    // NaN compares false with any bound, so it needs a defined result of its own: the lowest
    // value. Infinity counts as over the top and gives the highest.
    QTest::newRow("NaN") << qQNaN() << 10.0 << qint64(-960) << qint64(60) << qint64(-960);
    QTest::newRow("infinity") << qInf() << 1000.0 << qint64(100) << qint64(60000) << qint64(60000);
}

void TestMacroEditorOperations::numbersRoundHalfAwayFromZero()
{
    QFETCH(double, value);
    QFETCH(double, factor);
    QFETCH(qint64, lowest);
    QFETCH(qint64, highest);
    QFETCH(qint64, expected);
    // The value is multiplied by the factor, rounded and held within the two bounds, both of which
    // are allowed results.
    QCOMPARE(roundedScaled(value, factor, lowest, highest), expected);
}

void TestMacroEditorOperations::volumeInTenthsOfADecibel()
{
    EditorRig rig;
    MacroStep volume = rig.step(Type::RuntimeSetting);
    volume.operation = QStringLiteral("masterVolume");
    // The step stores tenths and the box shows whole decibels with one decimal: -123.0 divided by
    // 10 is -12.3 dB.
    volume.value = -123.0;
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro({volume})}));
    auto* box = rig.details()->findChild<QDoubleSpinBox*>();
    QVERIFY(box);
    QCOMPARE(box->value(), -12.3);
    QCOMPARE(box->suffix(), QStringLiteral(" dB"));
    box->setValue(-0.25); // one decimal: -0.3 shown, -3 stored
    QCOMPARE(rig.model.macros().at(0).steps.at(0).value, -3.0);
    // Back to the starting value, which shows that -12.3 has the same stored form in both
    // directions and does not drift by a tenth.
    box->setValue(-12.3);
    QCOMPARE(rig.model.macros().at(0).steps.at(0).value, -123.0);
    QVERIFY(rig.inSync());
}

void TestMacroEditorOperations::operationSwitchResetsTheValue()
{
    EditorRig rig;
    MacroStep volume = rig.step(Type::RuntimeSetting);
    volume.operation = QStringLiteral("masterVolume");
    // A volume of -6.0 dB. Taken over as a playback rate, -60 would make no sense, which is why a
    // change of operation replaces the value as well.
    volume.value = -60.0;
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro({volume})}));

    QPointer<QWidget> panel = rig.details();
    auto* operation = panel->findChild<QComboBox*>(QStringLiteral("macroStepOperationCombo"));
    pick(operation, operation->findData(QStringLiteral("playbackRate")));
    QCOMPARE(rig.model.macros().at(0).steps.at(0).value, 1.0);
    QCOMPARE(rig.model.macros().at(0).steps.at(0).operation, QStringLiteral("playbackRate"));
    // The row for the value depends on the operation, so the panel is rebuilt. The rate combo box
    // can be looked up only once the old panel is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!panel, kDeadlineMs);
    QComboBox* rate = unnamedCombo(rig.details(), 1.0);
    QVERIFY(rate);
    QCOMPARE(rate->count(), 7);
    QCOMPARE(rate->currentText(), QString::fromUtf8("1×"));
    QCOMPARE(rate->itemText(1), QString::fromUtf8("0.75×"));
    // Moves the rate off its default of 1.0, so the next switch has a value that must not carry
    // over into the volume.
    pick(rate, rate->findData(1.5));
    QCOMPARE(rig.model.macros().at(0).steps.at(0).value, 1.5);

    // The pointer became null with the first rebuild and the old combo box went with that panel,
    // so both are fetched again.
    panel = rig.details();
    operation = panel->findChild<QComboBox*>(QStringLiteral("macroStepOperationCombo"));
    pick(operation, operation->findData(QStringLiteral("masterVolume")));
    QCOMPARE(rig.model.macros().at(0).steps.at(0).value, 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(!panel, kDeadlineMs);
    auto* box = rig.details()->findChild<QDoubleSpinBox*>();
    QVERIFY(box);
    QCOMPARE(box->value(), 0.0);
    QVERIFY(rig.inSync());

    // A value that is no item (only the working copy can hold one) shows none and stays.
    rig.steps()->steps[0].operation = QStringLiteral("playbackRate");
    rig.steps()->steps[0].value = 1.1;
    rig.table()->selectionModel()->clear();
    rig.selectRow(0);
    // The combo box is found by 1.0, one of its items; 1.1 is none, so no item is current. Falling
    // back to the nearest rate would show something the step does not hold.
    QCOMPARE(unnamedCombo(rig.details(), 1.0)->currentIndex(), -1);
    QCOMPARE(rig.steps()->steps.at(0).value, 1.1);

    // The deferred rebuild is dropped when the window goes first.
    operation = rig.details()->findChild<QComboBox*>(QStringLiteral("macroStepOperationCombo"));
    // The pick queues a rebuild, the window is destroyed before it can run, and processEvents()
    // then gives anything left in the queue its chance. A rebuild that still reached for the
    // window would crash here.
    pick(operation, operation->findData(QStringLiteral("mute")));
    rig.window.reset();
    QCoreApplication::processEvents();
}

void TestMacroEditorOperations::takeTransitionRows()
{
    EditorRig rig;
    MacroStep take = rig.step(Type::Take, rig.ids.at(0));
    // A duration other than the default of 1000 ms, to show that the box displays the stored one
    // even while the transition is a cut and the box is disabled.
    take.crossfadeDurationMs = 2500;
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro({take})}));
    QComboBox* transition = unnamedCombo(rig.details(), true);
    auto* duration = rig.details()->findChild<QDoubleSpinBox*>();
    QVERIFY(transition && duration);
    QCOMPARE(transition->currentText(), QStringLiteral("CUT"));
    QVERIFY(!duration->isEnabled());
    QCOMPARE(duration->value(), 2.5);

    // The change of transition enables the duration in the same panel at once, so the box fetched
    // above stays valid and no wait is needed.
    transition->setCurrentIndex(1);
    QVERIFY(duration->isEnabled());
    duration->setValue(1.235); // 1234.99… ms in binary: the nearest whole number
    auto* ready = rig.details()->findChild<QCheckBox*>();
    ready->setChecked(true);
    const MacroStep stored = rig.model.macros().at(0).steps.at(0);
    QVERIFY(stored.crossfade);
    QCOMPARE(stored.crossfadeDurationMs, 1235);
    QVERIFY(stored.requireReady);
    QVERIFY(rig.inSync());
}

void TestMacroEditorOperations::targetCombo()
{
    EditorRig rig;
    // The item id exists in this document but the step names another document, so the clip is
    // selected in the combo box and the warning is shown beside it.
    MacroStep foreign = rig.step(Type::Cue, rig.ids.at(1));
    foreign.documentId = QStringLiteral("00000000-0000-0000-0000-000000000001");
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro({foreign})}));
    QPointer<QWidget> panel = rig.details();
    auto* combo = panel->findChild<QComboBox*>(QStringLiteral("macroStepTargetCombo"));
    QVERIFY(combo);
    // "No target" comes first, followed by one item per clip, so the clip at index i of the ids is
    // item i + 1.
    QCOMPARE(combo->count(), 1 + rig.ids.size());
    QCOMPARE(combo->itemText(0), QStringLiteral("No target"));
    QCOMPARE(combo->currentData().toULongLong(), rig.ids.at(1));
    QVERIFY(panel->findChild<QLabel*>(QStringLiteral("macroStepTargetWarning")));

    // "No target" stamps this document; the warning goes with the rebuild.
    pick(combo, 0);
    MacroStep stored = rig.model.macros().at(0).steps.at(0);
    QCOMPARE(stored.itemId, quint64(0));
    QCOMPARE(stored.documentId, rig.model.documentId());
    QTRY_VERIFY_WITH_TIMEOUT(!panel, kDeadlineMs);
    QVERIFY(!rig.details()->findChild<QLabel*>(QStringLiteral("macroStepTargetWarning")));
    combo = rig.details()->findChild<QComboBox*>(QStringLiteral("macroStepTargetCombo"));
    // Item 2 is the clip with index 1, because "No target" takes item 0.
    pick(combo, 2);
    QCOMPARE(rig.model.macros().at(0).steps.at(0).itemId, rig.ids.at(1));

    // A removed clip is one more item at the end, selected.
    const quint64 gone = rig.ids.at(1);
    QVERIFY(rig.model.removeItem(gone));
    const QString missing = QStringLiteral("Missing clip: %1").arg(gone);
    // The lookup is repeated on each poll because the rebuild replaces the combo box; a pointer
    // taken before the wait would refer to a destroyed widget.
    QTRY_COMPARE_WITH_TIMEOUT(rig.details()->findChild<QComboBox*>(QStringLiteral("macroStepTargetCombo"))->currentText(),
                              missing, kDeadlineMs);
    combo = rig.details()->findChild<QComboBox*>(QStringLiteral("macroStepTargetCombo"));
    // rig.ids still contains the removed clip. With three clips at the start there are "No
    // target", the two that remain and the missing one: 4, which is 3 + 1.
    QCOMPARE(combo->count(), rig.ids.size() + 1);
    QCOMPARE(combo->currentIndex(), combo->count() - 1);
    QCOMPARE(combo->currentData().toULongLong(), gone);
    QVERIFY(rig.inSync());
}

PLOVIS_TEST_MAIN(TestMacroEditorOperations)
#include "tst_macroeditoroperations.moc"
