// The clip-settings form of an itemSettings step, offscreen against a real model and runner:
// what each row shows from the patch, the clip or a new clip, the patch each editor writes, and
// "Apply to clip now" with its refusals.
#include "macroeditorrig.h"

#include "macros/widgets/clipsettingspatcheditor.h"
#include "playlist/clipsettingspatch.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QLocale>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

using Type = MacroStepType;

namespace {

// A dot leads into a nested object: "fadeIn.durationMs" is the member durationMs of fadeIn. The
// order matters twice: rowNamesAndGotoList() expects the row names in it, and the seeded random
// test picks paths by index.
const QStringList kKeyPaths{
    "startMode",  "fadeIn.enabled", "fadeIn.durationMs", "endMode", "fadeOut.enabled", "fadeOut.durationMs",
    "endCrossfade.enabled", "endCrossfade.durationMs", "repeatCount", "repeatEndMode", "gotoTargetItemId",
    "inPointMs", "outPointMs", "nominalVolumeTenthsDb", "nominalAudioDelayFrames"};

// Text that does not parse gives an empty object, so a typo in a row looks like an empty patch
// rather than an error.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// QJsonObject keeps its keys sorted, so expected texts must list them alphabetically: "durationMs"
// comes before "enabled" whatever the order of writing.
QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A clip whose settings differ from a new clip's wherever the form shows them.
PlaylistItemSettings distinctSettings()
{
    // Times are in milliseconds and volume in tenths of a dB, while the form shows seconds and dB:
    // 2500 reads as 2.5, 8000 as 8 and -55 as -5.5. The rows of initialRows_data() and
    // writtenPatch_data() rely on these numbers.
    PlaylistItemSettings s;
    s.startMode = PlaylistStartMode::Play;
    s.endMode = PlaylistEndMode::Next;
    s.fadeIn = {true, 2500};
    s.fadeOut = {false, 1500};
    s.endCrossfade = {true, 700};
    s.repeatCount = 4;
    s.repeatEndMode = PlaylistRepeatEndMode::Stop;
    s.inPointMs = 1200;
    s.outPointMs = 8000;
    s.nominalVolumeTenthsDb = -55;
    s.nominalAudioDelayFrames = 3;
    return s;
}

// Finds the rows of the settings form by a fixed prefix plus the key path, inside the panel the
// details area shows now. Pointers to a row belong to that panel, so fetch them again after
// another step is shown.
struct PatchRig : EditorRig
{
    // One itemSettings step on `itemId` with `patch`, current in the table.
    void showStep(quint64 itemId, const QJsonObject& patch, const QString& documentId = QString())
    {
        // step() fills in this model's document id; a non-empty documentId replaces it, to make a
        // step that points into a foreign document.
        MacroStep s = step(Type::ItemSettings, itemId);
        s.settingsPatch = patch;
        if (!documentId.isEmpty())
            s.documentId = documentId;
        QVERIFY(model.setMacros({macro({s})}));
        // Without the clear, row 0 could still be current and selectRow(0) would signal no change;
        // with it, the details area is told of a new current row each time.
        table()->selectionModel()->clear();
        selectRow(0);
    }
    // Null when the details area shows no such row, so tests verify the pointer before they use
    // it.
    QCheckBox* enable(const QString& keyPath)
    {
        return details()->findChild<QCheckBox*>(QStringLiteral("macroPatchEnable_") + keyPath);
    }
    QWidget* editor(const QString& keyPath)
    {
        return details()->findChild<QWidget*>(QStringLiteral("macroPatchValue_") + keyPath);
    }
    QPushButton* apply() { return details()->findChild<QPushButton*>(QStringLiteral("macroApplyItemSettingsButton")); }
    // Read from the stored macro, not from the form, so a comparison proves that an edit got as
    // far as the model. Needs a stored macro with at least one step.
    QJsonObject patch() { return model.macros().at(0).steps.at(0).settingsPatch; }
    // The editor's text as the operator reads it (special texts included, suffix left off).
    QString shown(const QString& keyPath)
    {
        QWidget* widget = editor(keyPath);
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            return combo->currentText();
        // The number comes from value(), not text(), which drops suffix and trailing zeros: 8.000
        // reads as "8". QString::number() keeps six significant digits, so a longer value is
        // compared in rounded form.
        if (auto* box = qobject_cast<QDoubleSpinBox*>(widget)) {
            // Qt shows the special text exactly when the value is at the minimum, and this test
            // mirrors that rule.
            if (!box->specialValueText().isEmpty() && box->value() == box->minimum())
                return box->specialValueText();
            return QString::number(box->value());
        }
        if (auto* box = qobject_cast<QSpinBox*>(widget)) {
            if (!box->specialValueText().isEmpty() && box->value() == box->minimum())
                return box->specialValueText();
            return QString::number(box->value());
        }
        // Reached for a missing editor too, because qobject_cast passes null through.
        return QString();
    }
    // Sets an editor as the operator would: a combo box item by its text, a spin box by value.
    void setShown(const QString& keyPath, const QVariant& value)
    {
        // A text the combo box lacks gives index -1 and clears the choice. A value the editor
        // already has emits no change signal, so the patch then keeps what checking the row wrote.
        QWidget* widget = editor(keyPath);
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            combo->setCurrentIndex(combo->findText(value.toString()));
        else if (auto* box = qobject_cast<QDoubleSpinBox*>(widget))
            box->setValue(value.toDouble());
        else if (auto* box = qobject_cast<QSpinBox*>(widget))
            box->setValue(value.toInt());
    }
};

} // namespace

// Slots ending in _data supply the rows for the slot of the same name. A test that needs the
// window builds its own rig on the stack, so no model, runner or form state passes from one row to
// the next.
class TestClipSettingsPatchEditor : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other slots, so widgets built later take the C locale and its decimal point.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void patchPaths_data();
    void patchPaths();
    void initialRows_data();
    void initialRows();
    void writtenPatch_data();
    void writtenPatch();
    void rowNamesAndGotoList();
    void applyValidPatch();
    void applyRefusals_data();
    void applyRefusals();
    void applyWhileRunningDoesNothing();
    void randomEditsGiveAcceptedPatches();
};

void TestClipSettingsPatchEditor::patchPaths_data()
{
    QTest::addColumn<QJsonObject>("patch");
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QJsonValue>("value"); // undefined removes
    QTest::addColumn<QString>("expected");

    // Undefined and null differ throughout: undefined takes the key out of the patch, null is a
    // value that stays in it, as the row with repeatCount shows.
    const QJsonValue remove(QJsonValue::Undefined);
    QTest::newRow("top level") << QJsonObject() << "endMode" << QJsonValue("stop") << R"({"endMode":"stop"})";
    QTest::newRow("top-level null stays") << QJsonObject() << "repeatCount" << QJsonValue(QJsonValue::Null)
                                          << R"({"repeatCount":null})";
    QTest::newRow("nested") << QJsonObject() << "fadeIn.durationMs" << QJsonValue(2500) << R"({"fadeIn":{"durationMs":2500}})";
    QTest::newRow("nested beside a sibling") << json(R"({"fadeIn":{"enabled":true}})") << "fadeIn.durationMs"
                                             << QJsonValue(100) << R"({"fadeIn":{"durationMs":100,"enabled":true}})";
    // fadeIn holds durationMs alone, so removing that member leaves an empty object, which must go
    // as well; endMode is untouched.
    QTest::newRow("last nested member removes the object")
        << json(R"({"fadeIn":{"durationMs":2500},"endMode":"stop"})") << "fadeIn.durationMs" << remove
        << R"({"endMode":"stop"})";
    QTest::newRow("nested removal keeps a sibling") << json(R"({"fadeIn":{"durationMs":2500,"enabled":true}})")
                                                    << "fadeIn.durationMs" << remove << R"({"fadeIn":{"enabled":true}})";
    QTest::newRow("top-level removal") << json(R"({"endMode":"stop"})") << "endMode" << remove << "{}";
}

void TestClipSettingsPatchEditor::patchPaths()
{
    QFETCH(QJsonObject, patch);
    QFETCH(QString, keyPath);
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);

    // Changes the fetched patch in place; both checks below read the changed object.
    setPatchValue(patch, keyPath, value);
    QCOMPARE(compact(patch), expected);
    // Serves the removal rows as well: their value is undefined, which is also what a lookup of an
    // absent path returns.
    QCOMPARE(patchValue(patch, keyPath), value);
    // A dotted path whose outer object is absent must give undefined too, not an empty object or
    // null.
    QVERIFY(patchValue(patch, QStringLiteral("noSuchKey.member")).isUndefined());
}

// A row takes its value from the patch if the key is there, else from the clip, else from the
// settings of a new clip. The check mark tells the first case from the other two, so "checked" is
// true just where the patch names the key.
void TestClipSettingsPatchEditor::initialRows_data()
{
    QTest::addColumn<QJsonObject>("patch");
    QTest::addColumn<bool>("clipFound");
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("shown");

    QTest::newRow("clip fade-in duration") << QJsonObject() << true << "fadeIn.durationMs" << false << "2.5";
    QTest::newRow("clip end mode") << QJsonObject() << true << "endMode" << false << "NEXT";
    QTest::newRow("patch end mode over the clip's") << json(R"({"endMode":"stop"})") << true << "endMode" << true
                                                   << "STOP";
    QTest::newRow("clip repeat count") << QJsonObject() << true << "repeatCount" << false << "4";
    // A null in the patch counts as present: it wins over the clip's 4 and shows as Infinite, with
    // the row checked.
    QTest::newRow("patch null repeat count") << json(R"({"repeatCount":null})") << true << "repeatCount" << true
                                             << "Infinite";
    QTest::newRow("clip out point") << QJsonObject() << true << "outPointMs" << false << "8";
    QTest::newRow("patch null out point") << json(R"({"outPointMs":null})") << true << "outPointMs" << true << "Unset";
    QTest::newRow("clip volume") << QJsonObject() << true << "nominalVolumeTenthsDb" << false << "-5.5";
    QTest::newRow("patch volume") << json(R"({"nominalVolumeTenthsDb":-123})") << true << "nominalVolumeTenthsDb"
                                  << true << "-12.3";
    // Ids of goto targets are decimal text in a patch. One that matches no clip still gets an
    // entry, so the form can show what the step holds.
    QTest::newRow("patch missing goto clip") << json(R"({"gotoTargetItemId":"42"})") << true << "gotoTargetItemId"
                                             << true << "Missing clip: 42";
    // From here on the step's clip is not found, so the rows show a new clip's settings instead of
    // distinctSettings().
    QTest::newRow("new clip end mode") << QJsonObject() << false << "endMode" << false << "PAUSE";
    QTest::newRow("new clip fade duration") << QJsonObject() << false << "fadeOut.durationMs" << false << "1";
    QTest::newRow("new clip fade switch") << QJsonObject() << false << "endCrossfade.enabled" << false << "OFF";
    QTest::newRow("new clip out point") << QJsonObject() << false << "outPointMs" << false << "Unset";
    QTest::newRow("new clip repeat count") << QJsonObject() << false << "repeatCount" << false << "Infinite";
    QTest::newRow("new clip goto") << QJsonObject() << false << "gotoTargetItemId" << false << "Unset";
}

void TestClipSettingsPatchEditor::initialRows()
{
    QFETCH(QJsonObject, patch);
    QFETCH(bool, clipFound);
    QFETCH(QString, keyPath);
    QFETCH(bool, checked);
    QFETCH(QString, shown);

    PatchRig rig;
    // Must come before showStep(), since the form reads the clip's settings when it is built.
    QVERIFY(rig.model.setItemSettings(rig.ids.at(0), distinctSettings()));
    QSignalSpy changed(&rig.model, &PlaylistModel::macrosChanged);
    rig.showStep(clipFound ? rig.ids.at(0) : 999999, patch);
    // showStep() stores macros itself and so may already have fired the spy; the later check
    // compares with this count, not with zero.
    const int commitsBefore = changed.size();
    QVERIFY(rig.enable(keyPath));
    QCOMPARE(rig.enable(keyPath)->isChecked(), checked);
    // An unchecked row displays a value but cannot be edited, so its editor must be disabled.
    QCOMPARE(rig.editor(keyPath)->isEnabled(), checked);
    QCOMPARE(rig.shown(keyPath), shown);
    // An unchecked form still allows the apply; what it needs is a clip that exists.
    QCOMPARE(rig.apply()->isEnabled(), clipFound);
    // Building the form changes nothing.
    rig.selectRow(0);
    QCOMPARE(changed.size(), commitsBefore);
    QCOMPARE(rig.patch(), patch);
}

void TestClipSettingsPatchEditor::writtenPatch_data()
{
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QVariant>("edit"); // invalid: only check the row
    QTest::addColumn<QString>("expected");

    // No edit follows the check here, so the patch must receive the value the row was already
    // showing, the clip's 2500 ms.
    QTest::newRow("checked fade-in duration takes the clip's") << "fadeIn.durationMs" << QVariant()
                                                               << R"({"fadeIn":{"durationMs":2500}})";
    // Seconds become whole milliseconds: 1.234 * 1000 must give 1234, so a conversion that cut off
    // the fraction could end at 1233.
    QTest::newRow("fade 1.234 s") << "fadeOut.durationMs" << QVariant(1.234) << R"({"fadeOut":{"durationMs":1234}})";
    QTest::newRow("volume -12.3 dB") << "nominalVolumeTenthsDb" << QVariant(-12.3) << R"({"nominalVolumeTenthsDb":-123})";
    QTest::newRow("delay 2 frames") << "nominalAudioDelayFrames" << QVariant(2.0) << R"({"nominalAudioDelayFrames":2})";
    // 0 is this box's lowest value, shown as Infinite, and is written as null rather than as 0.
    QTest::newRow("repeat Infinite") << "repeatCount" << QVariant(0) << R"({"repeatCount":null})";
    QTest::newRow("repeat 3") << "repeatCount" << QVariant(3) << R"({"repeatCount":3})";
    // The box starts at -1, one unit below the valid range, and that value means Unset and is
    // written as null. This keeps 0 free as a real out point, which the next row checks.
    QTest::newRow("out Unset") << "outPointMs" << QVariant(-1.0) << R"({"outPointMs":null})";
    QTest::newRow("out 0") << "outPointMs" << QVariant(0.0) << R"({"outPointMs":0})";
    QTest::newRow("goto Unset") << "gotoTargetItemId" << QVariant("Unset") << R"({"gotoTargetItemId":null})";
    QTest::newRow("end mode STOP") << "endMode" << QVariant("STOP") << R"({"endMode":"stop"})";
    QTest::newRow("after repeat GOTO") << "repeatEndMode" << QVariant("GOTO") << R"({"repeatEndMode":"goto"})";
    // The clip has fadeOut off, so choosing ON is a real change of the combo box and not a repeat
    // of the value it shows.
    QTest::newRow("fade-in switch ON") << "fadeOut.enabled" << QVariant("ON") << R"({"fadeOut":{"enabled":true}})";
    QTest::newRow("in point") << "inPointMs" << QVariant(2.5) << R"({"inPointMs":2500})";
}

void TestClipSettingsPatchEditor::writtenPatch()
{
    QFETCH(QString, keyPath);
    QFETCH(QVariant, edit);
    QFETCH(QString, expected);

    PatchRig rig;
    QVERIFY(rig.model.setItemSettings(rig.ids.at(0), distinctSettings()));
    rig.showStep(rig.ids.at(0), QJsonObject());
    QVERIFY(rig.enable(keyPath));
    // Checking the row already writes the shown value to the step; the edit below then replaces
    // it.
    rig.enable(keyPath)->setChecked(true);
    QVERIFY(rig.editor(keyPath)->isEnabled());
    if (edit.isValid())
        rig.setShown(keyPath, edit);
    QCOMPARE(compact(rig.patch()), expected);
    // The step table and the stored macro must hold the same patch, not just the stored one.
    QVERIFY(rig.inSync());
    // Unchecking takes the key path out again, with its object when that holds nothing else.
    rig.enable(keyPath)->setChecked(false);
    QCOMPARE(compact(rig.patch()), QStringLiteral("{}"));
}

void TestClipSettingsPatchEditor::rowNamesAndGotoList()
{
    PatchRig rig;
    rig.showStep(rig.ids.at(0), QJsonObject());
    QStringList accessible;
    for (const QString& keyPath : kKeyPaths) {
        QVERIFY2(rig.enable(keyPath), qPrintable(keyPath));
        QVERIFY2(rig.editor(keyPath), qPrintable(keyPath));
        // The editor has no visible label of its own, so assistive tools must hear the text of the
        // check box beside it.
        QCOMPARE(rig.editor(keyPath)->accessibleName(), rig.enable(keyPath)->text());
        accessible << rig.enable(keyPath)->text();
    }
    QCOMPARE(accessible, (QStringList{"START MODE", "Fade In", "Fade In duration", "END MODE", "Fade Out",
                                      "Fade Out duration", "End Crossfade", "End Crossfade duration", "REPEAT count",
                                      "After REPEAT", "GOTO target", "In", "Out", "Nominal volume",
                                      "Nominal audio delay"}));
    // The GOTO list: "Unset", then every clip of the regular playlists with its target text.
    auto* gotoCombo = qobject_cast<QComboBox*>(rig.editor(QStringLiteral("gotoTargetItemId")));
    auto* targetCombo = child<QComboBox>(*rig.window, "macroStepTargetCombo");
    // Both lists have a single entry ahead of the clips, so one index means the same clip in both.
    QCOMPARE(gotoCombo->count(), targetCombo->count());
    QCOMPARE(gotoCombo->itemText(0), QStringLiteral("Unset"));
    QCOMPARE(gotoCombo->itemData(0).toString(), QString());
    for (int i = 1; i < gotoCombo->count(); ++i) {
        QCOMPARE(gotoCombo->itemText(i), targetCombo->itemText(i));
        // The goto list carries ids as text, the form a patch uses, while the step target list
        // carries numbers; the number is turned into text for the comparison.
        QCOMPARE(gotoCombo->itemData(i).toString(), QString::number(targetCombo->itemData(i).toULongLong()));
    }
}

void TestClipSettingsPatchEditor::applyValidPatch()
{
    PatchRig rig;
    const quint64 id = rig.ids.at(1);
    rig.showStep(id, json(R"({"fadeIn":{"enabled":true,"durationMs":2500},"endMode":"stop"})"));
    // Taken from the model before the click, to show afterwards that applying writes to the clip
    // and not to the step.
    const QJsonObject patch = rig.patch();
    QSignalSpy settingsChanged(&rig.model, &PlaylistModel::itemSettingsChanged);
    QTest::mouseClick(rig.apply(), Qt::LeftButton);
    // The patch changes two settings, fade-in and end mode, but they must land as one change.
    QCOMPARE(settingsChanged.size(), 1);
    const PlaylistItemSettings stored = rig.model.item(id)->settings;
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(stored.fadeIn, (PlaylistFadeSettings{true, 2500}));
    QCOMPARE(stored.endMode, PlaylistEndMode::Stop);
    QCOMPARE(rig.message(), QStringLiteral("Clip settings applied."));
    // The apply leaves the step as it was.
    QCOMPARE(rig.patch(), patch);
}

void TestClipSettingsPatchEditor::applyRefusals_data()
{
    // Names the condition applyRefusals() sets up around the step; an empty text means the patch
    // alone causes the refusal.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QJsonObject>("patch");
    QTest::addColumn<QString>("message");

    QTest::newRow("locked clip") << "locked" << json(R"({"endMode":"stop"})") << "Clip settings are locked";
    // 20000 ms lies past the 10000 ms the test sets as the known duration of the clip.
    QTest::newRow("in beyond the known duration") << "duration" << json(R"({"inPointMs":20000})")
                                                  << "In/Out exceeds the known media duration";
    QTest::newRow("missing goto target") << "" << json(R"({"endMode":"goto","gotoTargetItemId":"424242"})")
                                         << "GOTO target is missing";
    // Each value is fine alone; the pair is refused because 1000 comes before 5000.
    QTest::newRow("out before in") << "" << json(R"({"inPointMs":5000,"outPointMs":1000})") << "OUT must be after IN.";
    QTest::newRow("other document") << "document" << json(R"({"endMode":"stop"})")
                                    << "The target belongs to another document. Select it again.";
}

void TestClipSettingsPatchEditor::applyRefusals()
{
    QFETCH(QString, fault);
    QFETCH(QJsonObject, patch);
    QFETCH(QString, message);

    PatchRig rig;
    const quint64 id = rig.ids.at(1);
    // Lock and duration are set before the step is shown and before the settings are copied, so
    // the later comparison sees the effect of the click alone.
    if (fault == QLatin1String("locked"))
        rig.model.setItemSettingsLocked(id, true);
    if (fault == QLatin1String("duration"))
        rig.model.setKnownDuration(id, 10000);
    rig.showStep(id, patch, fault == QLatin1String("document") ? QStringLiteral("00000000-0000-0000-0000-000000000001") : QString());
    const PlaylistItemSettings before = rig.model.item(id)->settings;
    QSignalSpy settingsChanged(&rig.model, &PlaylistModel::itemSettingsChanged);
    // A click on a disabled button would do nothing, so the message checked below also proves that
    // the button was enabled and its handler ran.
    QTest::mouseClick(rig.apply(), Qt::LeftButton);
    QCOMPARE(settingsChanged.size(), 0);
    QCOMPARE(rig.model.item(id)->settings, before);
    // Looks for a part of the message, so text around the reason does not matter; on failure the
    // whole message is printed.
    QVERIFY2(rig.message().contains(message), qPrintable(rig.message()));
}

void TestClipSettingsPatchEditor::applyWhileRunningDoesNothing()
{
    PatchRig rig;
    const quint64 id = rig.ids.at(1);
    MacroStep settings = rig.step(Type::ItemSettings, id);
    settings.settingsPatch = json(R"({"endMode":"stop"})");
    // The manual wait holds the runner active.
    QVERIFY(rig.model.setMacros({MacroRunnerRig::macro({rig.step(Type::ManualWait), settings})}));
    // Row 1 is the settings step; the wait at row 0 is the one the runner stays on.
    rig.selectRow(1);
    QVERIFY(rig.runner->start(rig.model.macros().at(0)));
    // The comma makes each try advance the clocks and poll before it asks for the state; the extra
    // parentheses keep that comma out of the macro's argument list.
    QTRY_VERIFY_WITH_TIMEOUT((rig.tick(), rig.runner->isActive()), 10000);
    QPushButton* apply = rig.apply();
    QVERIFY(apply);
    const PlaylistItemSettings before = rig.model.item(id)->settings;
    QSignalSpy settingsChanged(&rig.model, &PlaylistModel::itemSettingsChanged);
    // Compared afterwards because the refusal is silent here: neither a success nor an error text
    // may appear.
    const QString messageBefore = rig.message();
    // The panel is disabled while the runner is active; the handler refuses on its own too.
    emit apply->clicked();
    QCOMPARE(settingsChanged.size(), 0);
    QCOMPARE(rig.model.item(id)->settings, before);
    QCOMPARE(rig.message(), messageBefore);
    // The manual wait would not end by itself, so the run is stopped before the rig is torn down.
    rig.runner->stop();
}

void TestClipSettingsPatchEditor::randomEditsGiveAcceptedPatches()
{
    QRandomGenerator random(58); // fixed seed: the same sequences every run
    PatchRig rig;
    const quint64 id = rig.ids.at(0);
    QVERIFY(rig.model.setItemSettings(id, distinctSettings()));
    // Starts from an empty patch, and nothing resets it between rounds: the 20 rounds of 12 edits
    // build on each other, so later rounds meet fuller patches.
    rig.showStep(id, QJsonObject());
    const PlaylistItemSettings base = rig.model.item(id)->settings;
    for (int round = 0; round < 20; ++round) {
        for (int edit = 0; edit < 12; ++edit) {
            const QString keyPath = kKeyPaths.at(random.bounded(int(kKeyPaths.size())));
            QCheckBox* enable = rig.enable(keyPath);
            // About one edit in three flips the check mark, which covers removing a key as well as
            // adding one; the rest set a value.
            if (random.bounded(3) == 0) {
                enable->setChecked(!enable->isChecked());
                continue;
            }
            // The editor of an unchecked row is disabled and its value is not part of the patch,
            // so the row is checked before its value is set.
            enable->setChecked(true);
            QWidget* widget = rig.editor(keyPath);
            if (auto* combo = qobject_cast<QComboBox*>(widget)) {
                combo->setCurrentIndex(random.bounded(combo->count()));
            } else if (auto* box = qobject_cast<QDoubleSpinBox*>(widget)) {
                // With "Unset" the lowest value is the unset one, a whole unit below the range.
                const bool unset = !box->specialValueText().isEmpty();
                // For a box from -1 with "Unset" this gives 0, so random values fall in the real
                // range and never between -1 and 0, which stands for no valid setting.
                const double lowest = unset ? box->minimum() + 1.0 : box->minimum();
                if (unset && random.bounded(4) == 0)
                    box->setValue(box->minimum());
                else
                    box->setValue(lowest + random.generateDouble() * (box->maximum() - lowest));
            } else if (auto* box = qobject_cast<QSpinBox*>(widget)) {
                // bounded() leaves out its upper limit, so the + 1 lets the maximum itself occur;
                // 0 can occur too.
                box->setValue(random.bounded(box->maximum() + 1));
            }
        }
        const QJsonObject patch = rig.patch();
        QVERIFY(rig.inSync());
        for (auto it = patch.begin(); it != patch.end(); ++it) {
            PlaylistItemSettings merged;
            QString error;
            // Each key alone: the value forms, not the cross-key rules of a whole patch.
            QVERIFY2(mergeClipSettingsPatch(base, QJsonObject{{it.key(), it.value()}}, &merged, &error, false),
                     qPrintable(it.key() + QStringLiteral(": ") + error));
        }
        // A form built again from that patch shows the same.
        QHash<QString, QString> shown;
        // Unchecked rows are stored as empty text, since their display comes from the clip and not
        // from the patch under test.
        for (const QString& keyPath : kKeyPaths)
            shown.insert(keyPath, rig.enable(keyPath)->isChecked() ? rig.shown(keyPath) : QString());
        // The same step is picked again, so its row must stop being current first; otherwise the
        // old form could stay and the comparison would prove nothing.
        rig.table()->selectionModel()->clear();
        rig.selectRow(0);
        // Runs the event loop until the first row can be found, in case the form is not there at
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(rig.enable(kKeyPaths.first()) != nullptr, 10000);
        for (const QString& keyPath : kKeyPaths) {
            // A null value counts as present, so its row must come back checked.
            QCOMPARE(rig.enable(keyPath)->isChecked(), !patchValue(patch, keyPath).isUndefined());
            if (rig.enable(keyPath)->isChecked())
                QCOMPARE(rig.shown(keyPath), shown.value(keyPath));
        }
        // Rebuilding only displays: rounding in an editor must not find its way back into the
        // stored patch.
        QCOMPARE(rig.patch(), patch);
    }
}

// Supplies main() for this test. The moc output is included after it because the Q_OBJECT class is
// defined in this source file, not in a header.
PLOVIS_TEST_MAIN(TestClipSettingsPatchEditor)
#include "tst_clipsettingspatcheditor.moc"
