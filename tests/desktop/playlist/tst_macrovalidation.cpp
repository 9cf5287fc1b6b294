// Macro validation: list limits, the shared ID space, every step test in its order, the runtime
// rules, and the target check.

#include "playlist/macrovalidation.h"

#include "support/testmain.h"

#include <QJsonDocument>
#include <QTest>
#include <QUuid>

#include <functional>
#include <limits>

namespace {

using StepEdit = std::function<void(MacroStep&)>;

const QString kDocument = QStringLiteral("6f1c2a9e-3b7d-4e58-9a01-2c3d4e5f6a7b");
// A second valid ID that is not the checked document's, for steps that point elsewhere.
const QString kOtherDocument = QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
// Matches the default name in macroWith() and a step in first place; tests that use another name
// or position spell out their own prefix.
const QString kPrefix = QStringLiteral("Macro Show, step 1: ");

// The macro draws a new ID from its default constructor, while the steps keep the IDs they bring.
// Passing the same step twice is therefore a way to provoke a duplicate.
MacroDefinition macroWith(const QList<MacroStep>& steps, const QString& name = QStringLiteral("Show"))
{
    MacroDefinition macro;
    macro.name = name;
    macro.steps = steps;
    return macro;
}

// By default the step belongs to kDocument, the document the target checks run against, so a test
// sets another ID just where it wants a mismatch.
MacroStep stepOf(MacroStepType type, quint64 itemId = 0, const QString& documentId = kDocument)
{
    MacroStep step;
    step.type = type;
    step.itemId = itemId;
    step.documentId = documentId;
    return step;
}

QJsonObject patchOf(const char* json)
{
    // Text that is not a JSON object yields an empty patch without any error, so a typing slip in
    // a test's JSON would show up merely as a missing setting.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// Needed so that the edits can be stored in a QTest column and fetched again.
Q_DECLARE_METATYPE(StepEdit)

class TestMacroValidation : public QObject {
    Q_OBJECT

private slots:
    void emptyListPasses();
    void macroCountLimit();
    void stepCountLimit();
    void sharedIdSpace();
    void macroIds_data();
    void macroIds();
    void stepTests_data();
    void stepTests();
    void successClearsErrorText();
    void macroNameIsText_data();
    void macroNameIsText();
    void targets();
    void gotoTargets();
};

void TestMacroValidation::emptyListPasses()
{
    QString error = QStringLiteral("stale");
    QVERIFY(validateMacros({}, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(checkGotoTarget({}, kDocument, {}).isEmpty());
}

void TestMacroValidation::macroCountLimit()
{
    // The list default-constructs its 1000 elements one by one, so each macro has its own ID.
    // Filling it with copies of one macro would fail on duplicate IDs.
    QList<MacroDefinition> macros(1000);
    QVERIFY(validateMacros(macros));
    // One more fails before any macro is looked at, even a broken one.
    macros.append(MacroDefinition());
    // This ID would give the "invalid or duplicated" message if the macros were examined before
    // they were counted.
    macros.first().id = QStringLiteral("broken");
    QString error;
    QVERIFY(!validateMacros(macros, &error));
    QCOMPARE(error, QStringLiteral("Too many macros."));
}

void TestMacroValidation::stepCountLimit()
{
    MacroDefinition macro;
    // resize() constructs the new steps separately, which gives them the 10000 different IDs that
    // validation asks for.
    macro.steps.resize(10000);
    QVERIFY(validateMacros({macro}));
    macro.steps.append(MacroStep());
    QString error;
    QVERIFY(!validateMacros({macro}, &error));
    QCOMPARE(error, QStringLiteral("Too many macro steps."));
}

void TestMacroValidation::sharedIdSpace()
{
    QString error;
    MacroDefinition first = macroWith({MacroStep()});
    // A step with its own macro's ID.
    MacroStep clash;
    MacroDefinition own = macroWith({clash});
    // The step is reported, not the macro, because the macro's ID is taken into the shared set
    // before its steps are looked at.
    own.id = clash.id;
    QVERIFY(!validateMacros({own}, &error));
    QCOMPARE(error, kPrefix + QStringLiteral("Invalid or duplicate step ID."));

    // A step of a later macro repeating an earlier step's ID.
    MacroDefinition second = macroWith({first.steps.first()}, QStringLiteral("Second"));
    // The set of used IDs spans the whole list: the copied step is the only step of its own macro
    // and still clashes with the one in the first.
    QVERIFY(!validateMacros({first, second}, &error));
    QCOMPARE(error, QStringLiteral("Macro Second, step 1: Invalid or duplicate step ID."));

    // A macro whose ID equals a step ID of an earlier macro.
    MacroDefinition third;
    // Macros and steps share one set, so a macro can also collide with a step that came before it.
    // The message is then the macro's, without a step prefix.
    third.id = first.steps.first().id;
    QVERIFY(!validateMacros({first, third}, &error));
    QCOMPARE(error, QStringLiteral("Macro ID is invalid or duplicated: %1.").arg(third.id));

    // The same UUID written with braces or in upper case is another ID.
    MacroDefinition braced;
    braced.id = QLatin1Char('{') + first.id + QLatin1Char('}');
    MacroDefinition upper;
    upper.id = first.id.toUpper();
    // IDs are compared as text, so the three spellings count as different although they stand for
    // the same UUID.
    QVERIFY(validateMacros({first, braced, upper}, &error));
}

void TestMacroValidation::macroIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << QUuid::createUuid().toString(QUuid::WithoutBraces) << true;
    QTest::newRow("braces") << QUuid::createUuid().toString(QUuid::WithBraces) << true;
    // The nil UUID is well formed but still refused as an ID.
    QTest::newRow("nil") << "00000000-0000-0000-0000-000000000000" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("not a uuid") << "macro-1" << false;
}

void TestMacroValidation::macroIds()
{
    QFETCH(QString, id);
    QFETCH(bool, valid);
    MacroDefinition macro;
    macro.id = id;
    QString error;
    QCOMPARE(validateMacros({macro}, &error), valid);
    if (!valid)
        QCOMPARE(error, QStringLiteral("Macro ID is invalid or duplicated: %1.").arg(id));
}

void TestMacroValidation::stepTests_data()
{
    QTest::addColumn<StepEdit>("edit");
    QTest::addColumn<QString>("error");  // without the prefix; empty = valid
    // Converts its arguments to the exact column types. A bare lambda or string literal streamed
    // directly would not have the type StepEdit or QString that the table was declared with.
    const auto row = [](const char* name, StepEdit edit, const QString& error) {
        QTest::newRow(name) << edit << error;
    };
    // Chained arg() calls fill the lowest marker first, so the order is name, minimum, maximum:
    // "masterVolume must be an integer from -960 to 60."
    const QString range = QStringLiteral("%1 must be an integer from %2 to %3.");
    row("default note", [](MacroStep&) {}, {});
    row("nil step id", [](MacroStep& s) { s.id = QStringLiteral("00000000-0000-0000-0000-000000000000"); },
        "Invalid or duplicate step ID.");
    row("braced step id", [](MacroStep& s) { s.id = QUuid::createUuid().toString(QUuid::WithBraces); }, {});
    row("unknown type", [](MacroStep& s) { s.type = static_cast<MacroStepType>(9); }, "Unknown step type.");
    row("negative type", [](MacroStep& s) { s.type = static_cast<MacroStepType>(-1); }, "Unknown step type.");
    row("bad document", [](MacroStep& s) { s.documentId = QStringLiteral("doc"); }, "Invalid document ID.");
    row("nil document", [](MacroStep& s) { s.documentId = QStringLiteral("00000000-0000-0000-0000-000000000000"); },
        "Invalid document ID.");
    row("document set", [](MacroStep& s) { s.documentId = kDocument; }, {});
    // The edits leave the type at Note, so these rows show that the delay limits apply to steps
    // that are not delays.
    row("delay 7 days", [](MacroStep& s) { s.durationMs = 604800000; }, {});
    row("delay 0", [](MacroStep& s) { s.durationMs = 0; }, {});
    row("delay one more", [](MacroStep& s) { s.durationMs = 604800001; }, "Delay must be between 0 and 7 days.");
    row("note with delay -1", [](MacroStep& s) { s.durationMs = -1; }, "Delay must be between 0 and 7 days.");
    // The smallest qint64 has no positive counterpart, so a check that negated the value first
    // would overflow.
    row("delay min int64", [](MacroStep& s) { s.durationMs = std::numeric_limits<qint64>::min(); },
        "Delay must be between 0 and 7 days.");
    row("crossfade 100", [](MacroStep& s) { s.crossfadeDurationMs = 100; }, {});
    row("crossfade 60000", [](MacroStep& s) { s.crossfadeDurationMs = 60000; }, {});
    row("crossfade 99", [](MacroStep& s) { s.crossfadeDurationMs = 99; }, "Invalid crossfade duration.");
    row("crossfade 60001", [](MacroStep& s) { s.crossfadeDurationMs = 60001; }, "Invalid crossfade duration.");
    // Comparisons with NaN are false, so a test of the form "below minimum or above maximum" would
    // not catch it; it needs a finiteness test of its own.
    row("value NaN", [](MacroStep& s) { s.value = std::numeric_limits<double>::quiet_NaN(); }, "Value must be finite.");
    row("value infinite", [](MacroStep& s) { s.value = -std::numeric_limits<double>::infinity(); },
        "Value must be finite.");
    row("disabled step still tested", [](MacroStep& s) { s.enabled = false; s.crossfadeDurationMs = 0; },
        "Invalid crossfade duration.");
    // The tests run in order: the first failing one speaks.
    row("type before document", [](MacroStep& s) {
        s.type = static_cast<MacroStepType>(12);
        s.documentId = QStringLiteral("x");
    }, "Unknown step type.");
    row("delay before crossfade", [](MacroStep& s) { s.durationMs = -5; s.crossfadeDurationMs = 0; },
        "Delay must be between 0 and 7 days.");
    row("value before runtime rule", [](MacroStep& s) {
        s.type = MacroStepType::RuntimeSetting;
        s.operation = QStringLiteral("bogus");
        // Both the operation and the value are bad here. The message about the value shows that
        // the general field tests come before the rules for runtime operations.
        s.value = std::numeric_limits<double>::infinity();
    }, "Value must be finite.");
    // The edit runs after this function has returned, so operation and value are captured by copy.
    // The pointer stays valid because the callers pass literals.
    const auto runtime = [](const char* operation, double value) {
        return StepEdit([operation, value](MacroStep& s) {
            s.type = MacroStepType::RuntimeSetting;
            s.operation = QString::fromLatin1(operation);
            s.value = value;
        });
    };
    row("master volume -960", runtime("masterVolume", -960), {});
    row("master volume 60", runtime("masterVolume", 60), {});
    // 6.5 lies within -960 to 60 and is refused for not being whole, with the same message as a
    // value outside the range.
    row("master volume 6.5", runtime("masterVolume", 6.5), range.arg("masterVolume").arg(-960).arg(60));
    row("item volume 61", runtime("itemVolume", 61), range.arg("itemVolume").arg(-960).arg(60));
    row("item volume -961", runtime("itemVolume", -961), range.arg("itemVolume").arg(-960).arg(60));
    row("mute 0", runtime("mute", 0), {});
    row("mute 1", runtime("mute", 1), {});
    row("mute 0.5", runtime("mute", 0.5), "mute must be 0 or 1.");
    row("mute 2", runtime("mute", 2), "mute must be 0 or 1.");
    // These rates have exact binary forms, so they can be compared for equality without a
    // tolerance. The 1.1 tried below lies between two of them and is refused, not rounded to a
    // neighbour.
    for (double rate : {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0})
        QTest::addRow("rate %g", rate) << runtime("playbackRate", rate) << QString();
    row("rate 1.1", runtime("playbackRate", 1.1), "Unsupported playback rate.");
    row("rate 0", runtime("playbackRate", 0), "Unsupported playback rate.");
    // Operation names are case-sensitive, and the message repeats the name as it was given.
    row("unknown runtime", runtime("MasterVolume", 0), "Unknown runtime operation: MasterVolume.");
    row("empty runtime", runtime("", 0), "Unknown runtime operation: .");
    // Runtime operations mean nothing on other step types.
    row("operation on a note", [](MacroStep& s) { s.operation = QStringLiteral("bogus"); s.value = 7; }, {});
    const auto transport = [](const char* operation) {
        return StepEdit([operation](MacroStep& s) {
            s.type = MacroStepType::Transport;
            s.operation = QString::fromLatin1(operation);
        });
    };
    row("transport play", transport("play"), {});
    row("transport pause", transport("pause"), {});
    row("transport offAir", transport("offAir"), {});
    row("transport Play", transport("Play"), "Unknown transport operation.");
    row("transport stop", transport("stop"), "Unknown transport operation.");
    row("patch unknown key", [](MacroStep& s) { s.settingsPatch = patchOf(R"({"aspectMode": 1})"); },
        "Unknown clip setting: aspectMode.");
    // The patch is checked whatever the step type, so a note with a bad repeat count fails too.
    row("patch bad value on a note", [](MacroStep& s) { s.settingsPatch = patchOf(R"({"repeatCount": 0})"); },
        range.arg("repeatCount").arg(1).arg(9999));
    // Non-strict: In and Out are not compared, nor is a GOTO target required.
    row("patch out before in", [](MacroStep& s) {
        s.type = MacroStepType::ItemSettings;
        // Out at 100 lies before In at 5000, yet the patch passes: each value is checked by
        // itself, not against the other.
        s.settingsPatch = patchOf(R"({"inPointMs": 5000, "outPointMs": 100})");
    }, {});
    row("patch goto without target", [](MacroStep& s) {
        s.type = MacroStepType::ItemSettings;
        s.settingsPatch = patchOf(R"({"endMode": "goto"})");
    }, {});
}

void TestMacroValidation::stepTests()
{
    QFETCH(StepEdit, edit);
    QFETCH(QString, error);
    MacroStep step;
    edit(step);
    QString message;
    QCOMPARE(validateMacros({macroWith({step})}, &message), error.isEmpty());
    // The whole text is compared, prefix included, and a passing row must leave it empty. One
    // check thus covers both the verdict and which test spoke first.
    QCOMPARE(message, error.isEmpty() ? QString() : kPrefix + error);
}

void TestMacroValidation::successClearsErrorText()
{
    MacroStep good;
    MacroStep bad;
    bad.durationMs = -1;
    QString error;
    QVERIFY(!validateMacros({macroWith({good, good})}, &error));  // the second copy repeats the ID
    QCOMPARE(error, QStringLiteral("Macro Show, step 2: Invalid or duplicate step ID."));
    QVERIFY(!validateMacros({macroWith({good, bad})}, &error));
    QCOMPARE(error, QStringLiteral("Macro Show, step 2: Delay must be between 0 and 7 days."));
    // The text still holds the step 2 message from the call before, so the empty text afterwards
    // proves that success clears it.
    QVERIFY(validateMacros({macroWith({good})}, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(!validateMacros({macroWith({bad})}, nullptr));
}

void TestMacroValidation::macroNameIsText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("first marker") << "%1 opener";
    // With chained arg() calls a marker inside the name would be filled as well: "Macro %1, step
    // %2" given "Act %2" and then 2 would become "Macro Act 2, step 2". The name has to come out
    // as "Act %2".
    QTest::newRow("second marker") << "Act %2";
    QTest::newRow("both markers") << "%2 and %1";
    QTest::newRow("percent") << "100% show";
}

// A macro named with place markers is named as written, in the validation and the target check.
void TestMacroValidation::macroNameIsText()
{
    QFETCH(QString, name);
    MacroStep good;
    MacroStep bad;
    bad.durationMs = -1;
    QString error;
    QVERIFY(!validateMacros({macroWith({good, bad}, name)}, &error));
    QCOMPARE(error, QStringLiteral("Macro ") + name + QStringLiteral(", step 2: Delay must be between 0 and 7 days."));
    const QStringList issues =
        checkGotoTarget({macroWith({stepOf(MacroStepType::Take, 6)}, name)}, kDocument, {5});
    QCOMPARE(issues, QStringList{QStringLiteral("Macro ") + name + QStringLiteral(", step 1: Target clip 6 is missing.")});
}

void TestMacroValidation::targets()
{
    MacroStep take = stepOf(MacroStepType::Take, 0);
    MacroStep disabledTake = take;
    // The copy gets its own ID so that the two takes remain separate steps.
    disabledTake.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    disabledTake.enabled = false;
    const MacroStep cue = stepOf(MacroStepType::Cue, 5);
    const MacroStep cueMissing = stepOf(MacroStepType::Cue, 6);
    // Clip 5 does exist in the checked set, so what is wrong with this step and the next is the
    // document alone.
    const MacroStep otherDocument = stepOf(MacroStepType::ItemSettings, 5, kOtherDocument);
    const MacroStep unassigned = stepOf(MacroStepType::Take, 5, QString());
    // Clip 99 is not in the set, but a note has no target, so no issue is expected. The same goes
    // for the delay with its empty document ID.
    const MacroStep note = stepOf(MacroStepType::Note, 99);
    const MacroStep delay = stepOf(MacroStepType::Delay, 0, QString());

    const QStringList issues = checkGotoTarget(
        {macroWith({disabledTake, take, cue, note}), macroWith({cueMissing, otherDocument, unassigned, delay}, "B")},
        kDocument, {5});
    // The disabled take gives no issue but still counts as step 1, so the enabled one is step 2.
    // Numbering starts again in macro B. A step with the wrong document gets that issue and no
    // message about a missing clip.
    const QStringList expected = {
        QStringLiteral("Macro Show, step 2: Target clip 0 is missing."),
        QStringLiteral("Macro B, step 1: Target clip 6 is missing."),
        QStringLiteral("Macro B, step 2: Target belongs to a different or unassigned document."),
        QStringLiteral("Macro B, step 3: Target belongs to a different or unassigned document."),
    };
    QCOMPARE(issues, expected);
}

void TestMacroValidation::gotoTargets()
{
    const auto itemSettings = [](quint64 itemId, const char* patch, const QString& documentId) {
        MacroStep step = stepOf(MacroStepType::ItemSettings, itemId, documentId);
        step.settingsPatch = patchOf(patch);
        return step;
    };
    // Clips 5 and 8 exist; 7 and 9 are used below as missing ones.
    const QSet<quint64> present = {5, 8};
    // The position in this list, counted from 1, is the step number in the expected issues. Step 5
    // names clip 7, which is missing, but its foreign document is reported instead. Its GOTO
    // target 8 exists, yet is refused too, because the step belongs to another document.
    const QList<MacroStep> steps = {
        itemSettings(5, R"({"gotoTargetItemId": "8"})", kDocument),    // fine
        itemSettings(5, R"({"gotoTargetItemId": "9"})", kDocument),    // target missing
        itemSettings(5, R"({"gotoTargetItemId": "x"})", kDocument),    // reads as 0
        itemSettings(5, R"({"gotoTargetItemId": 8})", kDocument),      // not a string: not looked at
        itemSettings(7, R"({"gotoTargetItemId": "8"})", kOtherDocument),  // both issues
        itemSettings(7, R"({"gotoTargetItemId": null})", kDocument),   // clip missing only
    };
    // Its clip exists and its GOTO target 9 does not. As step 7 it must add no issue, since the
    // GOTO entry of a take is not looked at.
    MacroStep takeWithPatch = stepOf(MacroStepType::Take, 5);
    takeWithPatch.settingsPatch = patchOf(R"({"gotoTargetItemId": "9"})");  // only itemSettings steps
    QList<MacroStep> all = steps;
    all.append(takeWithPatch);

    const QString gotoIssue = QStringLiteral("GOTO target is missing or belongs to another document.");
    const QStringList expected = {
        QStringLiteral("Macro Show, step 2: ") + gotoIssue,
        QStringLiteral("Macro Show, step 3: ") + gotoIssue,
        QStringLiteral("Macro Show, step 5: Target belongs to a different or unassigned document."),
        QStringLiteral("Macro Show, step 5: ") + gotoIssue,
        QStringLiteral("Macro Show, step 6: Target clip 7 is missing."),
    };
    // The full list is compared, so an extra issue or a different order fails as well. Within step
    // 5 the document issue comes before the GOTO issue.
    QCOMPARE(checkGotoTarget({macroWith(all)}, kDocument, present), expected);
}

PLOVIS_TEST_GUILESS_MAIN(TestMacroValidation)
#include "tst_macrovalidation.moc"
