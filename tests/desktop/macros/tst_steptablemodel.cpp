// The macro editor's step table: drops guarded by token, range and no-op destinations, the lock
// while a macro runs, check-box edits, the details and run-state texts and the header.

#include "macros/steptablemodel.h"

#include "support/testmain.h"

#include <QJsonObject>
#include <QLocale>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Steps labelled "s0", "s1", … (note steps show their label as details).
QList<MacroStep> labelledSteps(int count)
{
    // A default-constructed step is an enabled note, so tests that need another type or a disabled
    // step change it afterwards.
    QList<MacroStep> steps;
    for (int i = 0; i < count; ++i) {
        MacroStep step;
        step.label = QStringLiteral("s%1").arg(i);
        steps << step;
    }
    return steps;
}

// Reads the order straight from the model's public step list. Since each label is tied to one
// step, comparing labels shows both that a move happened and that no step was lost or doubled.
QStringList labels(const StepTableModel& model)
{
    QStringList result;
    for (const MacroStep& step : model.steps)
        result << step.label;
    return result;
}

// Wraps raw bytes in the model's own MIME type without going through mimeData(), so a test can
// offer payloads that the model would never produce itself.
std::unique_ptr<QMimeData> payload(const QByteArray& bytes)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(StepTableModel::kMimeType), bytes);
    return mime;
}

} // namespace

// Each test builds its own model and sets its public fields and callbacks directly, so no state
// passes from one test or data row to the next. Qt Test runs a slot once for every row that its
// "_data" partner adds.
class TestStepTableModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the tests. With the C locale as default, text formatted
    // through QLocale() has a point as decimal separator, as the expected "1.5 s" and "2.500 s"
    // do.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void drop_data();
    void drop();
    void dropRefusesForeignAndMalformedPayloads_data();
    void dropRefusesForeignAndMalformedPayloads();
    void dragPayloadNamesTokenAndFirstRow();
    void lockedRefusesEverything();
    void checkBoxEdits_data();
    void checkBoxEdits();
    void detailsTexts_data();
    void detailsTexts();
    void runStateTexts_data();
    void runStateTexts();
    void headerTexts_data();
    void headerTexts();
    void refreshAllCoversEveryCell();
    void toolTipGoesThroughTheWindowsFilter();
};

// "row" names the gap to insert into, counted before the move: 0 is above the first step, 3 below
// the last, and -1 means that the view named no gap. "movedRow" is where the step ends up, or -1
// when the drop is refused.
void TestStepTableModel::drop_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("movedRow");

    const QStringList unchanged{"s0", "s1", "s2"};
    // Gap 1 lies directly below row 0, so the order would stay the same. Qt's beginMoveRows() also
    // rejects such a destination, so it has to be refused before rows are touched.
    QTest::newRow("0 onto the gap below itself") << 0 << 1 << false << unchanged << -1;
    QTest::newRow("onto its own position") << 1 << 1 << false << unchanged << -1;
    QTest::newRow("last to the end") << 2 << 3 << false << unchanged << -1;
    // Without a row the drop goes to the end, here gap 3, which is directly below row 2 and
    // therefore changes nothing.
    QTest::newRow("last to the end, no row given") << 2 << -1 << false << unchanged << -1;
    // Three steps have the gaps 0 to 3, so 4 is out of range and is refused rather than clamped to
    // the end.
    QTest::newRow("destination beyond the end") << 0 << 4 << false << unchanged << -1;
    QTest::newRow("0 of 3 to the end") << 0 << 3 << true << QStringList{"s1", "s2", "s0"} << 2;
    QTest::newRow("0 of 3 to the end, no row given") << 0 << -1 << true << QStringList{"s1", "s2", "s0"} << 2;
    QTest::newRow("last to the top") << 2 << 0 << true << QStringList{"s2", "s0", "s1"} << 0;
    // Moving down, the final row is one less than the gap: taking s0 out shifts s1 up to row 0, so
    // gap 2 becomes row 1. Moving up, as in the row above, gap and final row are equal.
    QTest::newRow("0 below 1") << 0 << 2 << true << QStringList{"s1", "s0", "s2"} << 1;
}

void TestStepTableModel::drop()
{
    QFETCH(int, source);
    QFETCH(int, row);
    QFETCH(bool, accepted);
    QFETCH(QStringList, order);
    QFETCH(int, movedRow);

    StepTableModel model(nullptr);
    model.steps = labelledSteps(3);
    int changes = 0;
    QList<int> moves;
    model.stepsChanged = [&] { ++changes; };
    model.rowMoved = [&](int moved) { moves << moved; };
    // A real row move lets attached views keep their selection and persistent indexes, which a
    // model reset would drop.
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);

    // mimeData() hands ownership to the caller, as Qt's item models do, hence the smart pointer.
    std::unique_ptr<QMimeData> mime(model.mimeData({model.index(source, 0)}));
    QCOMPARE(model.dropMimeData(mime.get(), Qt::MoveAction, row, -1, {}), accepted);
    QCOMPARE(labels(model), order);
    // An accepted drop reports exactly once through each callback and the signal; a refused one
    // must stay silent, or listeners would take an unchanged macro for an edited one.
    QCOMPARE(changes, accepted ? 1 : 0);
    QCOMPARE(moves, accepted ? QList<int>{movedRow} : QList<int>{});
    QCOMPARE(moved.size(), accepted ? 1 : 0);
}

void TestStepTableModel::dropRefusesForeignAndMalformedPayloads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ontoRow");

    // "@" stands for this model's token.
    QTest::newRow("valid, for reference") << QByteArray("@:0") << int(Qt::MoveAction) << -1 << false;
    // From here on every row differs from the reference in one respect only, so a refusal can be
    // put down to that respect.
    QTest::newRow("copy action") << QByteArray("@:0") << int(Qt::CopyAction) << -1 << false;
    QTest::newRow("column 1") << QByteArray("@:0") << int(Qt::MoveAction) << 1 << false;
    QTest::newRow("onto a row") << QByteArray("@:0") << int(Qt::MoveAction) << -1 << true;
    QTest::newRow("no row part") << QByteArray("@") << int(Qt::MoveAction) << -1 << false;
    QTest::newRow("three parts") << QByteArray("@:0:1") << int(Qt::MoveAction) << -1 << false;
    QTest::newRow("empty row") << QByteArray("@:") << int(Qt::MoveAction) << -1 << false;
    QTest::newRow("negative row") << QByteArray("@:-1") << int(Qt::MoveAction) << -1 << false;
    // Common integer parsing such as QString::toInt() accepts a leading plus sign and surrounding
    // blanks, so this row and the next fail if the model relies on the conversion alone.
    QTest::newRow("signed row") << QByteArray("@:+0") << int(Qt::MoveAction) << -1 << false;
    QTest::newRow("blank in row") << QByteArray("@: 0") << int(Qt::MoveAction) << -1 << false;
    // Rows 0 to 2 exist; 3 is valid as a destination gap but not as the source of a move.
    QTest::newRow("row past the steps") << QByteArray("@:3") << int(Qt::MoveAction) << -1 << false;
    // The number does not fit in 64 bits, so the conversion has to fail instead of wrapping round
    // to some existing row.
    QTest::newRow("huge row") << QByteArray("@:99999999999999999999") << int(Qt::MoveAction) << -1 << false;
    QTest::newRow("empty payload") << QByteArray() << int(Qt::MoveAction) << -1 << false;
}

void TestStepTableModel::dropRefusesForeignAndMalformedPayloads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, action);
    QFETCH(int, column);
    QFETCH(bool, ontoRow);

    StepTableModel model(nullptr);
    model.steps = labelledSteps(3);
    // The token belongs to the model instance, so it can only be filled in here and not in the
    // data function.
    bytes.replace('@', model.dragToken.toUtf8());
    const auto mime = payload(bytes);
    // The expectation hangs on the row's name: only a tag that starts with "valid" is expected to
    // be accepted, so renaming that row turns its check round.
    const bool reference = QByteArray(QTest::currentDataTag()).startsWith("valid");
    // A valid parent index is how Qt reports a drop on top of a cell; a drop between rows comes
    // with an invalid parent.
    const QModelIndex parent = ontoRow ? model.index(1, 0) : QModelIndex();
    QCOMPARE(model.dropMimeData(mime.get(), Qt::DropAction(action), 3, column, parent), reference);
    QCOMPARE(labels(model), reference ? QStringList({"s1", "s2", "s0"}) : QStringList({"s0", "s1", "s2"}));
}

void TestStepTableModel::dragPayloadNamesTokenAndFirstRow()
{
    StepTableModel model(nullptr);
    StepTableModel other(nullptr);
    model.steps = other.steps = labelledSteps(3);
    // Both models hold equal steps, so only the token can tell their drags apart.
    QVERIFY(model.dragToken != other.dragToken);
    QCOMPARE(model.dragToken.size(), 36);

    // Dragging nothing still gives an object, but one without the step format, so no drop target
    // can mistake it for a step.
    const std::unique_ptr<QMimeData> empty(model.mimeData({}));
    QVERIFY(!empty->hasFormat(QString::fromLatin1(StepTableModel::kMimeType)));
    // The first index in the list counts, not the topmost row: rows 2 and 0 in this order give
    // ":2". The column of the index plays no part.
    const std::unique_ptr<QMimeData> mime(model.mimeData({model.index(2, 3), model.index(0, 0)}));
    QCOMPARE(mime->data(QString::fromLatin1(StepTableModel::kMimeType)), model.dragToken.toUtf8() + ":2");

    // Another table's drag is refused even though its rows would fit.
    const std::unique_ptr<QMimeData> foreign(other.mimeData({other.index(0, 0)}));
    QVERIFY(!model.dropMimeData(foreign.get(), Qt::MoveAction, 3, -1, {}));
    QCOMPARE(labels(model), QStringList({"s0", "s1", "s2"}));
    // The same payload works on the table it came from, which shows that the refusal above was due
    // to the token and not to the row or the gap.
    QVERIFY(other.dropMimeData(foreign.get(), Qt::MoveAction, 3, -1, {}));
}

void TestStepTableModel::lockedRefusesEverything()
{
    StepTableModel model(nullptr);
    model.steps = labelledSteps(3);
    // The invalid index stands for the area outside the cells. Its drop flag is what lets a view
    // offer drops between rows.
    QCOMPARE(model.flags({}), Qt::ItemIsDropEnabled);
    QVERIFY(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsUserCheckable));
    QVERIFY(model.flags(model.index(0, 2)).testFlag(Qt::ItemIsDragEnabled));
    QVERIFY(!model.flags(model.index(0, 2)).testFlag(Qt::ItemIsUserCheckable));

    model.locked = true;
    QCOMPARE(model.flags({}), Qt::NoItemFlags);
    // Rows can still be selected while locked, but they lose the drag and check-box flags.
    QCOMPARE(model.flags(model.index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // Flags only guide the views, so setData() and dropMimeData() are also called directly: each
    // has to check the lock itself. Row 0 to gap 3 is a move that an unlocked model accepts.
    QVERIFY(!model.setData(model.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(model.steps.at(0).enabled);
    const std::unique_ptr<QMimeData> mime(model.mimeData({model.index(0, 0)}));
    QVERIFY(!model.dropMimeData(mime.get(), Qt::MoveAction, 3, -1, {}));
    QCOMPARE(labels(model), QStringList({"s0", "s1", "s2"}));
    QCOMPARE(model.supportedDragActions(), Qt::MoveAction);
    QCOMPARE(model.supportedDropActions(), Qt::MoveAction);
}

void TestStepTableModel::checkBoxEdits_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("unticked") << 1 << int(Qt::CheckStateRole) << int(Qt::Unchecked) << true << false;
    QTest::newRow("partial counts as off") << 1 << int(Qt::CheckStateRole) << int(Qt::PartiallyChecked) << true << false;
    // The step is already enabled, yet the edit still counts as accepted and is reported as a
    // change.
    QTest::newRow("ticked") << 1 << int(Qt::CheckStateRole) << int(Qt::Checked) << true << true;
    QTest::newRow("other column") << 2 << int(Qt::CheckStateRole) << int(Qt::Unchecked) << false << true;
    QTest::newRow("edit role") << 1 << int(Qt::EditRole) << int(Qt::Unchecked) << false << true;
}

void TestStepTableModel::checkBoxEdits()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(int, value);
    QFETCH(bool, accepted);
    QFETCH(bool, enabled);

    StepTableModel model(nullptr);
    model.steps = labelledSteps(2);
    int changes = 0;
    model.stepsChanged = [&] { ++changes; };
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The second of two steps is edited, so an edit that lands on the wrong row shows up in the
    // check of step 0 below.
    QCOMPARE(model.setData(model.index(1, column), value, role), accepted);
    QCOMPARE(model.steps.at(1).enabled, enabled);
    QVERIFY(model.steps.at(0).enabled);
    QCOMPARE(changes, accepted ? 1 : 0);
    QCOMPARE(changed.size(), accepted ? 1 : 0);
    QCOMPARE(model.data(model.index(1, 1), Qt::CheckStateRole).toInt(), enabled ? int(Qt::Checked) : int(Qt::Unchecked));
    // Two steps end at row 1; an edit beyond them has to be refused and must not reach past the
    // list.
    QVERIFY(!model.setData(model.index(2, 1), Qt::Unchecked, Qt::CheckStateRole));
}

void TestStepTableModel::detailsTexts_data()
{
    QTest::addColumn<MacroStep>("step");
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<QString>("details");

    MacroStep take;
    take.type = MacroStepType::Take;
    take.crossfade = true;
    take.crossfadeDurationMs = 1500;
    take.requireReady = true;
    QTest::newRow("crossfade, ready required") << take << false << QStringLiteral("Crossfade 1.5 s / ready required");
    QTest::newRow("crossfade, Japanese") << take << true << QString::fromUtf8("Crossfade 1.5 s / 準備済み必須");
    // Each data row holds its own copy of the step, so changing "take" here leaves the rows above
    // as they were. The duration remains 1500 but no longer shows, because a cut has none.
    take.crossfade = false;
    take.requireReady = false;
    QTest::newRow("cut") << take << false << QStringLiteral("CUT");

    MacroStep delay;
    delay.type = MacroStepType::Delay;
    // Delays show three decimals, whereas the crossfade above shows 1500 ms as "1.5 s".
    delay.durationMs = 2500;
    QTest::newRow("delay") << delay << false << QStringLiteral("2.500 s");

    MacroStep settings;
    settings.type = MacroStepType::ItemSettings;
    // Only top-level keys count: "fadeIn" and "inPointMs" make 2, and the two keys nested in
    // "fadeIn" add nothing.
    settings.settingsPatch = QJsonObject{{"fadeIn", QJsonObject{{"enabled", true}, {"durationMs", 500}}},
                                         {"inPointMs", 1000}};
    QTest::newRow("two patch keys") << settings << false << QStringLiteral("2 settings to change");

    MacroStep runtime;
    runtime.type = MacroStepType::RuntimeSetting;
    runtime.operation = QStringLiteral("playbackRate");
    runtime.value = 0.25;
    QTest::newRow("runtime setting") << runtime << false << QStringLiteral("playbackRate = 0.25");

    MacroStep transport;
    transport.type = MacroStepType::Transport;
    transport.operation = QStringLiteral("pause");
    transport.label = QStringLiteral("ignored");
    QTest::newRow("transport") << transport << false << QStringLiteral("pause");

    MacroStep note;
    note.label = QStringLiteral("<b>Doors</b>");
    QTest::newRow("note label as written") << note << false << QStringLiteral("<b>Doors</b>");

    MacroStep wait;
    // A step whose time is unset gives an empty text instead of a formatted invalid time.
    wait.type = MacroStepType::WaitUntil;
    QTest::newRow("wait without a time") << wait << false << QString();
}

void TestStepTableModel::detailsTexts()
{
    QFETCH(MacroStep, step);
    QFETCH(bool, japanese);
    QFETCH(QString, details);

    StepTableModel model(nullptr);
    model.japanese = japanese;
    model.steps = {step};
    QCOMPARE(model.data(model.index(0, 4)).toString(), details);
    // No tool tip callback is set here, so the tool tip is the plain cell text.
    QCOMPARE(model.data(model.index(0, 4), Qt::ToolTipRole).toString(), details);
    // Column 0 numbers the steps from 1. Column 1 holds only the check box and so has no display
    // text.
    QCOMPARE(model.data(model.index(0, 0)).toInt(), 1);
    QVERIFY(!model.data(model.index(0, 1)).isValid());
    QVERIFY(!model.data(model.index(0, 4), Qt::EditRole).isValid());
    QVERIFY(!model.data(model.index(1, 4)).isValid());
}

void TestStepTableModel::runStateTexts_data()
{
    QTest::addColumn<QString>("runningMacroId");
    QTest::addColumn<int>("stepIndex");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("texts");

    // Row 3 is a disabled step; "Waiting" is the runner's state text.
    QTest::newRow("shown macro at row 1")
        << QStringLiteral("shown") << 1 << 2 << QStringList{"Done", "Waiting", "", "Disabled"};
    // Step index and state equal those of the row above; only the macro ID differs. Progress must
    // not show on a macro that isn't the one running, while "Disabled" comes from the step itself
    // and stays.
    QTest::newRow("another macro runs") << QStringLiteral("other") << 1 << 2 << QStringList{"", "", "", "Disabled"};
    QTest::newRow("no step yet") << QStringLiteral("shown") << -1 << 1 << QStringList{"", "", "", "Disabled"};
    // The index is -1 as in the row above, so the state alone decides between blank and "Done".
    // Disabled steps never read "Done", since they were not run.
    QTest::newRow("completed") << QStringLiteral("shown") << -1 << 4 << QStringList{"Done", "Done", "Done", "Disabled"};
}

void TestStepTableModel::runStateTexts()
{
    QFETCH(QString, runningMacroId);
    QFETCH(int, stepIndex);
    QFETCH(int, state);
    QFETCH(QStringList, texts);

    StepTableModel model(nullptr);
    model.steps = labelledSteps(4);
    model.steps[3].enabled = false;
    model.shownMacroId = QStringLiteral("shown");
    model.runningMacroId = runningMacroId;
    model.runnerStepIndex = stepIndex;
    model.runnerState = state;
    model.runnerStateText = QStringLiteral("Waiting");
    for (int row = 0; row < texts.size(); ++row)
        QCOMPARE(model.data(model.index(row, 5)).toString(), texts.at(row));
}

void TestStepTableModel::headerTexts_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<QString>("title");

    QTest::newRow("#") << 0 << false << QStringLiteral("#");
    QTest::newRow("State") << 5 << false << QStringLiteral("State");
    QTest::newRow("Japanese #") << 0 << true << QString::fromUtf8("順番");
    QTest::newRow("Japanese State") << 5 << true << QString::fromUtf8("状態");
    // The valid sections are 0 to 5; this row and the next test the nearest values outside them.
    QTest::newRow("below 0") << -1 << false << QString();
    QTest::newRow("past 5") << 6 << false << QString();
}

void TestStepTableModel::headerTexts()
{
    QFETCH(int, section);
    QFETCH(bool, japanese);
    QFETCH(QString, title);

    StepTableModel model(nullptr);
    model.japanese = japanese;
    const QVariant value = model.headerData(section, Qt::Horizontal, Qt::DisplayRole);
    // Outside the columns an empty text, not an absent value.
    QVERIFY(value.isValid());
    QCOMPARE(value.toString(), title);
    QVERIFY(!model.headerData(section, Qt::Vertical, Qt::DisplayRole).isValid());
    QVERIFY(!model.headerData(section, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

void TestStepTableModel::refreshAllCoversEveryCell()
{
    StepTableModel model(nullptr);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
    model.refreshAll();
    // An empty table has no corner cells to name in dataChanged, so only the header is announced.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(header.size(), 1);

    model.steps = labelledSteps(3);
    model.refreshAll();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(0, 0));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(2, 5));
    // In Qt an empty role list means that all roles may have changed, so views also reread check
    // boxes and tool tips.
    QVERIFY(changed.at(0).at(2).value<QList<int>>().isEmpty());
    QCOMPARE(header.size(), 2);
    // Argument 0 of headerDataChanged is the orientation; 1 and 2 are the first and last section.
    QCOMPARE(header.at(1).at(1).toInt(), 0);
    QCOMPARE(header.at(1).at(2).toInt(), 5);
}

void TestStepTableModel::toolTipGoesThroughTheWindowsFilter()
{
    StepTableModel model(nullptr);
    MacroStep take;
    take.type = MacroStepType::Take;
    take.itemId = 7;
    MacroStep note;
    model.steps = {take, note};
    model.targetText = [](quint64 itemId) { return QStringLiteral("<b>x</b>.mov #%1").arg(itemId); };
    // The brackets make it visible whether a text passed through the callback. The display text
    // must come without them, the tool tip with them.
    model.toolTip = [](const QString& text) { return QStringLiteral("[%1]").arg(text); };
    QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("<b>x</b>.mov #7"));
    QCOMPARE(model.data(model.index(0, 3), Qt::ToolTipRole).toString(), QStringLiteral("[<b>x</b>.mov #7]"));
    // Steps without a target clip name none.
    QCOMPARE(model.data(model.index(1, 3)).toString(), QString());
    // The step number bypasses the filter and stays a number: a filtered "[1]" would convert to 0.
    QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole).toInt(), 1);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this .cpp and
// not in a header.
PLOVIS_TEST_GUILESS_MAIN(TestStepTableModel)
#include "tst_steptablemodel.moc"
