// The MIDI settings page offscreen against a real input on simulated ports: the bindings table
// and editor, MIDI Learn and reassignment, what ends learning, the save checks and Save through
// the whole-settings path (also when the store fails), the device list with a saved device that
// comes and goes, and the note hold and display period on an injected clock.

#include "midi/widgets/midicontrolsettingspage.h"

#include "app/settingsstore.h"
#include "midi/midicontrolconfig.h"
#include "midi/midicontrolinput.h"
#include "operations/catalog/controlleractioncatalog.h"
#include "platform/midi/simulatedmidi.h"
#include "settings/transfer/settingstransfer.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

using plovis::MidiControlInput;
using plovis::MidiControlSettingsPage;

namespace {

// The id is the port name and 0 as a compact JSON array, so "Pad" becomes ["Pad",0]. The tests
// compare it as plain text with the device combo's item data and the stored device, so a different
// layout of the same JSON would not match.
QString deviceId(const QString& name)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{name, 0}).toJson(QJsonDocument::Compact));
}

// The tests take an action's table row to be its position in midiBindableActionIds(), so the table
// has to list the actions in that order. An unknown id ends the run here; a row of -1 would give a
// null table item further on.
int rowOf(const QString& actionId)
{
    const int row = int(midiBindableActionIds().indexOf(actionId));
    if (row < 0)
        qFatal("no bindable action %s", qPrintable(actionId));
    return row;
}

// One page with a real input in settings mode, as the dialog has it.
struct Rig
{
    // Settings mode is switched on before the page gets the input, so the page never sees it in
    // its normal mode. With withInput false, input stays null and hear() must not be used.
    explicit Rig(bool withInput = true)
    {
        if (withInput) {
            input = std::make_unique<MidiControlInput>(nullptr, [](const QString&) {});
            input->setSettingsMode(true);
            page.setInput(input.get());
        }
    }
    // Looks a child up by object name at any depth, so the names of the page's widgets are part of
    // what these tests rely on. A missing name stops at the assert in builds that have asserts on.
    template <typename T>
    T* find(const char* name) const
    {
        T* widget = page.findChild<T*>(QLatin1String(name));
        Q_ASSERT(widget);
        return widget;
    }
    QTableWidget* table() const { return find<QTableWidget>("midiBindingsTable"); }
    QComboBox* type() const { return find<QComboBox>("midiMessageType"); }
    QPushButton* learn() const { return find<QPushButton>("midiLearnButton"); }
    QString status() const { return find<QLabel>("midiSettingsStatus")->text(); }
    // The connection line: the one unnamed status label.
    QString connection() const
    {
        for (QLabel* label : page.findChildren<QLabel*>()) {
            if (label->objectName().isEmpty() && label->property("settingsRole").toString() == QLatin1String("status"))
                return label->text();
        }
        return QStringLiteral("<none>");
    }
    // Column 0 holds the action's name, column 1 its fixed key and column 2 the MIDI assignment.
    QString assignment(const QString& actionId) const { return table()->item(rowOf(actionId), 2)->text(); }
    // Changes the current cell as a click on the row would, which makes the editor show that
    // action. Selecting the row that is already current changes nothing.
    void select(const QString& actionId) const { table()->setCurrentCell(rowOf(actionId), 0); }
    // Goes by the item data ("note", "cc"), which stays the same in each language, and not by the
    // shown text.
    void chooseType(const QString& data) const { type()->setCurrentIndex(type()->findData(data)); }
    // Emits the input's own signal, so a message reaches the page without a port or a backend. The
    // tests look at the page straight after the call and so need the page to handle the signal at
    // once, in the same thread.
    void hear(const QString& kind, int channel, int number, int value, bool pressed = true) const
    {
        emit input->received(kind, channel, number, value, pressed);
    }
    // For buttons that are looked up by their visible text. This works while the English
    // translator is installed; the result is null when no button has that text.
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* candidate : page.findChildren<QPushButton*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    // Declared before the page and so destroyed after it: the page never outlives the input it was
    // given.
    std::unique_ptr<MidiControlInput> input;
    MidiControlSettingsPage page;
};

} // namespace

// The tests share one settings file, one simulated backend and the installed translator. The file
// is rewritten before each test, but the ports are not reset: one added in a test stays for those
// that run after it. A test that swaps the translator has to put the English one back.
class TestMidiControlSettingsPage : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Members because an installed translator has to stay alive for as long as the application
    // uses it.
    QTranslator english_;
    QTranslator japanese_;
    plovis::platform::SimulatedMidi midi_;
    int padPort_ = -1;

    // The same path goes into the application property in initTestCase, so the page and the
    // helpers below work on one file.
    QString settingsPath() const { return dir_.filePath(QStringLiteral("user.ini")); }

    // The QSettings object lives just for this call, and its destructor writes the file. A page
    // built afterwards therefore reads the new values. The whole config is one map under one key,
    // so a call replaces enabled, device and bindings together.
    void storeConfig(bool enabled, const QString& device, const QJsonObject& bindings)
    {
        QSettings store(settingsPath(), QSettings::IniFormat);
        store.setValue(QLatin1String(kMidiSettingsKey),
                       QJsonObject{{"enabled", enabled}, {"device", device}, {"bindings", bindings}}.toVariantMap());
    }
    // Opens the file anew each time, so a comparison sees what was really stored. A missing key
    // gives an empty object.
    QJsonObject storedConfig() const
    {
        QSettings store(settingsPath(), QSettings::IniFormat);
        return QJsonObject::fromVariantMap(store.value(QLatin1String(kMidiSettingsKey)).toMap());
    }

private slots:
    // All of this has to be in place before the first page or input is built: the texts the tests
    // compare, the settings path the page uses and the backend that lists the ports.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(english_.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QVERIFY(japanese_.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        QCoreApplication::installTranslator(&english_);
        qApp->setProperty("plovis.settingsFile", settingsPath());
        padPort_ = midi_.addInputPort(QStringLiteral("Pad"));
        plovis::platform::setMidiBackend(&midi_);
    }
    void cleanupTestCase()
    {
        // A discovery worker may still be listing; the backend outlives it within the process.
        QTest::qWait(200);
    }
    // Runs before each test function and also before each data row, so no row sees what the
    // previous one saved. The starting point is control disabled, "Pad" as the saved device and no
    // bindings; tests that need something else store it before they build the Rig.
    void init()
    {
        QFile::remove(settingsPath());
        storeConfig(false, deviceId(QStringLiteral("Pad")), {});
    }

    void assignmentColumn_data()
    {
        QTest::addColumn<QJsonObject>("bindings");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty bindings") << QJsonObject() << "TakeOnAir" << "Unassigned";
        QTest::newRow("empty bindings, volume") << QJsonObject() << "SetEditVolume" << "Unassigned";
        // Channels are stored as they are shown, counted from 1: a stored channel 3 reads "Ch 3".
        QTest::newRow("cc") << QJsonObject{{"OffAir", QJsonObject{{"type", "cc"}, {"channel", 3}, {"number", 7}}}}
                            << "OffAir" << "CC  Ch 3  #7";
        QTest::newRow("note") << QJsonObject{{"TakeOnAir", QJsonObject{{"type", "note"}, {"channel", 1}, {"number", 36}}}}
                              << "TakeOnAir" << "Note  Ch 1  #36";
    }
    void assignmentColumn()
    {
        QFETCH(QJsonObject, bindings);
        QFETCH(QString, action);
        QFETCH(QString, shown);
        storeConfig(false, QString(), bindings);
        Rig rig;
        QCOMPARE(rig.assignment(action), shown);
        // Without bindings, every row has to read Unassigned, not just the action named in the
        // data row.
        if (bindings.isEmpty()) {
            for (int row = 0; row < rig.table()->rowCount(); ++row)
                QCOMPARE(rig.table()->item(row, 2)->text(), QStringLiteral("Unassigned"));
        }
        // The fixed key of a fixed action shows beside it.
        QCOMPARE(rig.table()->item(rowOf(QStringLiteral("OpenSettings")), 1)->text(),
                 QKeySequence(QStringLiteral("Ctrl+Alt+S")).toString(QKeySequence::NativeText));
    }

    // Selects a volume action and then a button action and compares the table's geometry. The
    // volume controls are hidden for the second one, but the space they took must stay reserved,
    // or the table would jump with each change of row.
    void volumeRowsKeepTheirHeight()
    {
        Rig rig;
        rig.page.resize(700, 900);
        rig.page.show();
        // The page must be on screen: isVisible() is false for a child of a page that is not
        // shown, and the layout has to have real sizes.
        QVERIFY(QTest::qWaitForWindowExposed(&rig.page));
        // The table takes the page's spare height: it would grow into rows that gave theirs up.
        QTableWidget* table = rig.table();
        auto* mode = rig.find<QComboBox>("midiCcMode");
        rig.select(QStringLiteral("SetMasterVolume"));
        // Lets pending layout work run before the geometry is read. Without it a late resize of
        // the table could go unseen and the comparison would hold for the wrong reason.
        QCoreApplication::processEvents();
        QVERIFY(mode->isVisible());
        const QRect volumeTable = table->geometry();
        rig.select(QStringLiteral("TakeOnAir"));
        QCoreApplication::processEvents();
        QVERIFY(mode->isHidden());
        QVERIFY(rig.find<QCheckBox>("midiPickup")->isHidden());
        QCOMPARE(table->geometry(), volumeTable);
    }

    // A volume needs a range of values, which a note does not give, so choosing Note for a volume
    // action ends up as CC. The combo, the working binding and the table must agree on that; the
    // new binding starts at channel 1, number 0 with the fader scale.
    void noteOnAVolumeActionBecomesCc()
    {
        Rig rig;
        rig.select(QStringLiteral("SetItemVolume"));
        rig.chooseType(QStringLiteral("note"));
        QCOMPARE(rig.type()->currentData().toString(), QStringLiteral("cc"));
        const QJsonObject binding = rig.page.workingBindings().value(QLatin1String("SetItemVolume")).toObject();
        QCOMPARE(binding.value(QLatin1String("type")).toString(), QStringLiteral("cc"));
        QCOMPARE(binding.value(QLatin1String("scale")).toString(), QStringLiteral("fader"));
        QCOMPARE(rig.assignment(QStringLiteral("SetItemVolume")), QStringLiteral("CC  Ch 1  #0"));
    }

    void clearButtonRemovesTheBinding()
    {
        storeConfig(false, QString(), {{"OffAir", QJsonObject{{"type", "cc"}, {"channel", 3}, {"number", 7}}}});
        Rig rig;
        // Found by its text, so it can be null; it is checked before use.
        QPushButton* clear = rig.button(QStringLiteral("Clear assignment"));
        QVERIFY(clear);
        rig.select(QStringLiteral("OffAir"));
        clear->click();
        QVERIFY(!rig.page.workingBindings().contains(QLatin1String("OffAir")));
        QCOMPARE(rig.assignment(QStringLiteral("OffAir")), QStringLiteral("Unassigned"));
        QCOMPARE(rig.status(), QStringLiteral("Assignment changed. Save to apply."));
        // Nothing to clear: no change is reported.
        rig.select(QStringLiteral("TakeOnAir"));
        // Empties the label by hand, so that any text after the second click can come only from
        // that click.
        rig.find<QLabel>("midiSettingsStatus")->clear();
        clear->click();
        QVERIFY(rig.status().isEmpty());
    }

    // Each row: the action, the type chosen before Learn, the prompt, then messages heard in
    // order (kind, channel, number, value, pressed) and the binding learnt at the end (none:
    // still learning).
    void learn_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typeBefore");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QVariantList>("messages");
        QTest::addColumn<QJsonObject>("learnt");
        // Which prompt appears depends on what Learn listens for: a button action with no type
        // chosen waits for a note, while a volume action or a button set to CC waits for a CC.
        const QString notePrompt =
            QStringLiteral("Press the button to detect a Note input. For a CC button, select CC before MIDI Learn.");
        const QString ccPrompt = QStringLiteral("Operate the button, knob or fader to assign.");
        // Packs one message in the order in which learn() unpacks it: kind, channel, number,
        // value, pressed.
        const auto msg = [](const char* kind, int channel, int number, int value, bool pressed) {
            return QVariant(QVariantList{QString::fromLatin1(kind), channel, number, value, pressed});
        };
        QTest::newRow("button: a CC is only shown") << "TakeOnAir" << "" << notePrompt
                                                     << QVariantList{msg("cc", 1, 20, 127, true)} << QJsonObject();
        QTest::newRow("button: a Note Off is ignored") << "TakeOnAir" << "" << notePrompt
                                                        << QVariantList{msg("note", 2, 40, 0, false)} << QJsonObject();
        // The first two messages are passed over, the CC because the button waits for a note and
        // the Note Off because it is a release. The third, channel 2 number 40, is learnt; its
        // value 100 is not part of the binding.
        QTest::newRow("button: a Note On is learnt")
            << "TakeOnAir" << "" << notePrompt
            << QVariantList{msg("cc", 1, 20, 127, true), msg("note", 2, 40, 0, false), msg("note", 2, 40, 100, true)}
            << QJsonObject{{"type", "note"}, {"channel", 2}, {"number", 40}};
        QTest::newRow("button set to CC learns a CC")
            << "OffAir" << "cc" << ccPrompt << QVariantList{msg("note", 1, 36, 100, true), msg("cc", 4, 21, 127, true)}
            << QJsonObject{{"type", "cc"}, {"channel", 4}, {"number", 21}};
        QTest::newRow("volume: a note is ignored") << "SetMasterVolume" << "" << ccPrompt
                                                    << QVariantList{msg("note", 1, 36, 100, true)} << QJsonObject();
        // Channel 5 and number 7 come from the message and the rest from the editor as learn()
        // sets it. The range is kept in tenths, so -12.5 becomes -125 and 3.0 becomes 30.
        QTest::newRow("volume: a CC takes the editor's settings")
            << "SetMasterVolume" << "" << ccPrompt << QVariantList{msg("cc", 5, 7, 64, true)}
            << QJsonObject{{"type", "cc"},        {"channel", 5},    {"number", 7},    {"scale", "fader"},
                           {"mode", "binary-offset"}, {"pickup", false}, {"reverse", true}, {"minimum", -125},
                           {"maximum", 30}};
    }
    void learn()
    {
        QFETCH(QString, action);
        QFETCH(QString, typeBefore);
        QFETCH(QString, prompt);
        QFETCH(QVariantList, messages);
        QFETCH(QJsonObject, learnt);
        Rig rig;
        rig.select(action);
        if (!typeBefore.isEmpty())
            rig.chooseType(typeBefore);
        // Moves the editor away from its defaults before Learn, so the expected binding shows that
        // learning keeps these settings. The unnamed widgets are found by their order in the page:
        // the last check box is reverse, the first double spin box the minimum and the second the
        // maximum. Adding or moving such widgets in the page means changing these lookups.
        if (isVolumeActionId(action)) {
            auto* mode = rig.find<QComboBox>("midiCcMode");
            mode->setCurrentIndex(mode->findData(QStringLiteral("binary-offset")));
            rig.page.findChildren<QCheckBox*>().last()->setChecked(true); // reverse
            rig.page.findChildren<QDoubleSpinBox*>().at(0)->setValue(-12.5);
            rig.page.findChildren<QDoubleSpinBox*>().at(1)->setValue(3.0);
        }
        QVERIFY(rig.learn()->isEnabled());
        rig.learn()->click();
        QCOMPARE(rig.status(), prompt);
        for (const QVariant& message : std::as_const(messages)) {
            const QVariantList m = message.toList();
            rig.hear(m.at(0).toString(), m.at(1).toInt(), m.at(2).toInt(), m.at(3).toInt(), m.at(4).toBool());
        }
        // Nothing was learnt: Learn stays pressed and the prompt stays up. The rows that end here
        // have an empty typeBefore, so a binding of type note or cc fails the check; for the
        // volume row this means that editing mode and range of an unassigned action creates no
        // binding.
        if (learnt.isEmpty()) {
            QVERIFY(rig.learn()->isChecked());
            QCOMPARE(rig.status(), prompt);
            const QJsonObject kept = rig.page.workingBindings().value(action).toObject();
            QVERIFY(kept.isEmpty() || kept.value(QLatin1String("type")) == QJsonValue(typeBefore));
            return;
        }
        // A learnt message ends learning by itself. The binding is compared as a whole object, so
        // a missing or an extra key fails too.
        QVERIFY(!rig.learn()->isChecked());
        QCOMPARE(rig.status(), QStringLiteral("Input detected. Save to apply."));
        QCOMPARE(rig.page.workingBindings().value(action).toObject(), learnt);
    }

    void learningTakesTheInputFromTwoActions()
    {
        Rig rig;
        // The same note typed for two actions by hand (Save would refuse it).
        for (const char* action : {"ToggleFtb", "OffAir"}) {
            // Both actions end with a note on channel 1, number 36. The editor accepts the
            // duplicate in the working bindings, which is how one learnt message can have two
            // owners.
            rig.select(QString::fromLatin1(action));
            rig.chooseType(QStringLiteral("note"));
            rig.find<QSpinBox>("midiNumber")->setValue(36);
        }
        rig.select(QStringLiteral("TakeOnAir"));
        rig.learn()->click();
        // The heard note matches both typed bindings, so both have to be removed, not just the
        // first one found.
        rig.hear(QStringLiteral("note"), 1, 36, 100);
        const QJsonObject bindings = rig.page.workingBindings();
        QVERIFY(!bindings.contains(QLatin1String("OffAir")));
        QVERIFY(!bindings.contains(QLatin1String("ToggleFtb")));
        QCOMPARE(rig.assignment(QStringLiteral("OffAir")), QStringLiteral("Unassigned"));
        // In the order of the bindings' keys.
        const QStringList moved{controllerActionTextKey(QStringLiteral("OffAir")),
                                controllerActionTextKey(QStringLiteral("ToggleFtb"))};
        // controllerActionTextKey gives the text that the table shows for the action, so it can go
        // into the message as it is. OffAir comes first although ToggleFtb was typed first.
        QCOMPARE(rig.status(), qtTrId("midi.reassigned")
                                   .arg(moved.join(QStringLiteral(" / ")), controllerActionTextKey(QStringLiteral("TakeOnAir"))));
        // If the translation were missing, both sides of the comparison above would be the same
        // bare id without the names. The separator shows that the names really went in.
        QVERIFY(rig.status().contains(QStringLiteral(" / ")));
    }

    void whatEndsLearning_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("status");
        QTest::newRow("channel by hand") << "channel" << "Assignment changed. Save to apply.";
        QTest::newRow("row change") << "row" << "";
        QTest::newRow("device change") << "device" << "";
        QTest::newRow("reload") << "reload" << "";
        QTest::newRow("page hidden") << "hide" << "";
        QTest::newRow("saved") << "save" << "MIDI settings saved. Control resumes when Settings closes.";
    }
    void whatEndsLearning()
    {
        QFETCH(QString, edit);
        QFETCH(QString, status);
        Rig rig;
        // The page has to be shown first: hiding a page that was never visible would be no change
        // and could not end learning.
        rig.page.show();
        rig.select(QStringLiteral("TakeOnAir"));
        rig.learn()->click();
        QVERIFY(rig.learn()->isChecked());
        // One edit per data row; the last branch, loadSettings(), stands for "reload". The device
        // edit goes to entry 0, the entry for no device, which is a real change because init()
        // saved "Pad".
        if (edit == QLatin1String("hide"))
            rig.page.hide();
        else if (edit == QLatin1String("save"))
            rig.find<QPushButton>("midiSaveButton")->click();
        else if (edit == QLatin1String("channel"))
            rig.find<QSpinBox>("midiChannel")->setValue(9);
        else if (edit == QLatin1String("row"))
            rig.select(QStringLiteral("OffAir"));
        else if (edit == QLatin1String("device"))
            rig.find<QComboBox>("midiInputDevice")->setCurrentIndex(0);
        else
            rig.page.loadSettings();
        // Each edit ends learning, but the status differs: a changed value or a save reports
        // itself, while the others leave the line empty so that no prompt stays behind.
        QVERIFY(!rig.learn()->isChecked());
        QCOMPARE(rig.status(), status);
        // A note heard afterwards is only shown.
        const QJsonObject before = rig.page.workingBindings();
        // Channel 3, number 50 is used by no binding here, so taking it over would show as a
        // change in the working bindings.
        rig.hear(QStringLiteral("note"), 3, 50, 100);
        QCOMPARE(rig.page.workingBindings(), before);
    }

    void saveChecks_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("withDevice");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<QString>("status");
        QTest::newRow("enabled without a device") << true << false << false << "Select a MIDI input";
        QTest::newRow("disabled without a device") << false << false << false
                                                   << "MIDI settings saved. Control resumes when Settings closes.";
        QTest::newRow("enabled with a device") << true << true << false
                                               << "MIDI settings saved. Control resumes when Settings closes.";
        // The names appear as TakeOnAir / OffAir, although the test types OffAir first and the
        // keys sort the other way. The text is translated here while the row is built, which works
        // because initTestCase has already installed the translator.
        QTest::newRow("a typed duplicate")
            << false << true << true
            << qtTrId("midi.duplicate").arg(controllerActionTextKey(QStringLiteral("TakeOnAir")) + QStringLiteral(" / ")
                                            + controllerActionTextKey(QStringLiteral("OffAir")));
    }
    void saveChecks()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, withDevice);
        QFETCH(bool, duplicate);
        QFETCH(QString, status);
        // Replaces the "Pad" that init() saved, so the rows without a device really start without
        // one.
        storeConfig(false, QString(), {});
        const QJsonObject before = storedConfig();
        Rig rig;
        QSignalSpy saved(&rig.page, &MidiControlSettingsPage::saved);
        rig.find<QCheckBox>("midiEnabled")->setChecked(enabled);
        auto* device = rig.find<QComboBox>("midiInputDevice");
        if (withDevice) {
            // The ports are listed in the background, so the entry appears some time after the
            // page is built. Choosing it before that would set index -1.
            QTRY_VERIFY(device->findData(deviceId(QStringLiteral("Pad"))) >= 0);
            device->setCurrentIndex(device->findData(deviceId(QStringLiteral("Pad"))));
        }
        for (const char* action : {"OffAir", "TakeOnAir"}) {
            rig.select(QString::fromLatin1(action));
            rig.chooseType(QStringLiteral("note"));
            // With duplicate both actions get number 36. Otherwise the length of the name serves
            // as a number that differs: 6 for OffAir and 9 for TakeOnAir.
            rig.find<QSpinBox>("midiNumber")->setValue(duplicate ? 36 : QByteArray(action).size());
        }
        rig.find<QPushButton>("midiSaveButton")->click();
        QCOMPARE(rig.status(), status);
        const bool written = status.startsWith(QStringLiteral("MIDI settings saved."));
        QCOMPARE(saved.count(), written ? 1 : 0);
        // The label's error property marks a refused save and must be false again after one that
        // worked.
        QCOMPARE(rig.find<QLabel>("midiSettingsStatus")->property("error").toBool(), !written);
        const QJsonObject stored = storedConfig();
        // A refused save writes nothing at all: the file still holds exactly what it held before.
        if (!written) {
            QCOMPARE(stored, before);
            return;
        }
        // The config has to be stored as a map and not, for example, as JSON text; storedConfig()
        // reads it with toMap().
        QCOMPARE(QSettings(settingsPath(), QSettings::IniFormat).value(QLatin1String(kMidiSettingsKey)).typeId(),
                 QMetaType::QVariantMap);
        QVERIFY(normalizeMidiControlConfig(stored).isEmpty());
        QCOMPARE(stored.value(QLatin1String("enabled")).toBool(), enabled);
        QCOMPARE(stored.value(QLatin1String("device")).toString(), withDevice ? deviceId(QStringLiteral("Pad")) : QString());
        QCOMPARE(stored.value(QLatin1String("bindings")).toObject(), rig.page.workingBindings());
        // QJsonObject returns its keys sorted, so this fixed list also shows that nothing beyond
        // the three entries was stored.
        QCOMPARE(stored.keys(), (QStringList{"bindings", "device", "enabled"}));
    }

    // The editor works in decibels with decimals and the stored binding in whole tenths: -12.5 is
    // saved as -125 and 3.0 as 30. Both ways are checked, through Save and through a reload.
    void rangeInTenthsOfADecibel()
    {
        Rig rig;
        rig.select(QStringLiteral("SetEditVolume"));
        rig.chooseType(QStringLiteral("cc"));
        rig.page.findChildren<QDoubleSpinBox*>().at(0)->setValue(-12.5);
        rig.page.findChildren<QDoubleSpinBox*>().at(1)->setValue(3.0);
        rig.find<QPushButton>("midiSaveButton")->click();
        const QJsonObject binding =
            storedConfig().value(QLatin1String("bindings")).toObject().value(QLatin1String("SetEditVolume")).toObject();
        QCOMPARE(binding.value(QLatin1String("minimum")).toInt(), -125);
        QCOMPARE(binding.value(QLatin1String("maximum")).toInt(), 30);
        // Read back into the editor as decibels.
        rig.page.loadSettings();
        // Selected again so that the editor shows this action whichever row the reload leaves
        // current.
        rig.select(QStringLiteral("SetEditVolume"));
        QCOMPARE(rig.page.findChildren<QDoubleSpinBox*>().at(0)->value(), -12.5);
        QCOMPARE(rig.page.findChildren<QDoubleSpinBox*>().at(1)->value(), 3.0);
    }

    // A store that reports an error after the write: the file and the page's bindings stay.
    void failedStoreKeepsEverything()
    {
        storeConfig(true, deviceId(QStringLiteral("Pad")),
                    {{"TakeOnAir", QJsonObject{{"type", "note"}, {"channel", 1}, {"number", 36}}}});
        const QJsonObject before = storedConfig();
        Rig rig;
        rig.select(QStringLiteral("OffAir"));
        rig.chooseType(QStringLiteral("cc"));
        // Taken after the edit: a failed save must keep the user's unsaved change in the page
        // while the file keeps the old config.
        const QJsonObject edited = rig.page.workingBindings();
        QSignalSpy saved(&rig.page, &MidiControlSettingsPage::saved);
        setSettingsApplyFaultForTests([] { return true; });
        rig.find<QPushButton>("midiSaveButton")->click();
        // The fault is not bound to this page, so it is taken away right after the one click. Left
        // in place, it would make the saves of later tests fail as well.
        setSettingsApplyFaultForTests({});
        QCOMPARE(saved.count(), 0);
        QCOMPARE(rig.status(), qtTrId("settings.manage.failed"));
        QVERIFY(rig.find<QLabel>("midiSettingsStatus")->property("error").toBool());
        QCOMPARE(storedConfig(), before);
        QCOMPARE(rig.page.workingBindings(), edited);
    }

    void savedDeviceAbsentThenBack()
    {
        // The backend has no port of this name yet; it is added halfway through the test.
        const QString id = deviceId(QStringLiteral("Stage Pad"));
        storeConfig(true, id, {});
        Rig rig;
        auto* device = rig.find<QComboBox>("midiInputDevice");
        // After the first listing (which has "Pad" but not this one) it is still the saved entry.
        QTRY_VERIFY(device->findData(deviceId(QStringLiteral("Pad"))) >= 0);
        QCOMPARE(device->currentData().toString(), id);
        QCOMPARE(device->currentText(), QStringLiteral("Saved input (unavailable): Stage Pad"));
        QCOMPARE(device->itemText(0), QStringLiteral("Select a MIDI input"));
        // The port appears in the backend first and is picked up by the listing that Refresh
        // starts. It stays in the shared backend for the tests that follow.
        midi_.addInputPort(QStringLiteral("Stage Pad"));
        auto* refresh = rig.button(QStringLiteral("Refresh"));
        // A click on a disabled button does nothing, so the test waits until Refresh can be used.
        QTRY_VERIFY(refresh->isEnabled());
        refresh->click();
        QTRY_COMPARE(device->currentText(), QStringLiteral("Stage Pad"));
        QCOMPARE(device->currentData().toString(), id);
        // The entry for the returned device has to replace the unavailable one, not stand beside
        // it.
        for (int i = 0; i < device->count(); ++i)
            QVERIFY(!device->itemText(i).startsWith(QStringLiteral("Saved input")));
        // The input opens the page's choice while it is in settings mode.
        QTRY_COMPARE(rig.input->statusTextId(), QStringLiteral("midi.connected"));
    }

    // The saved id is not JSON, so no port name can be read from it. The entry is still listed as
    // unavailable, with the general name "MIDI input" in place of a port's name.
    void savedIdThatIsNoDeviceId()
    {
        storeConfig(false, QStringLiteral("not json"), {});
        Rig rig;
        QCOMPARE(rig.find<QComboBox>("midiInputDevice")->currentText(), QStringLiteral("Saved input (unavailable): MIDI input"));
    }

    // The times below are the injected clock's. The label changes no sooner than 33 after a
    // message, and a note holds it for about 1000 against CC messages. Timers still run on real
    // time, so the waits give them a chance to fire, and the clock decides whether the label may
    // change.
    void heldNoteAndDisplayPeriodOnAnInjectedClock()
    {
        Rig rig;
        qint64 clock = 0;
        rig.page.setClock([&clock] { return clock; });
        auto* label = rig.find<QLabel>("midiLastReceived");
        QCOMPARE(label->text(), QStringLiteral("Waiting for MIDI input."));
        const QString note = QStringLiteral("Received: Note On / Ch 1 / #36 / Value 100");
        rig.hear(QStringLiteral("note"), 1, 36, 100);
        // This CC arrives 10 after the note, in the same display period. The note wins although
        // the CC is newer; otherwise a moving fader would hide a short press.
        clock = 10;
        rig.hear(QStringLiteral("cc"), 1, 7, 1);
        QTest::qWait(120); // real time passes, the injected clock does not
        QCOMPARE(label->text(), QStringLiteral("Waiting for MIDI input."));
        clock = 33;
        QTRY_COMPARE(label->text(), note);
        // One short of 1000 after the note was heard, so this CC must not replace it.
        clock = 999;
        rig.hear(QStringLiteral("cc"), 1, 7, 2);
        QTest::qWait(80);
        QCOMPARE(label->text(), note);
        // A steady stream: the label changes once per period, not only once the stream pauses.
        clock = 1000;
        rig.hear(QStringLiteral("cc"), 1, 7, 3);
        clock = 1020;
        // Two more messages arrive within the period that began at 1000. At 1033 the label shows
        // the newest of the three, value 5, and not value 3, which began the period.
        rig.hear(QStringLiteral("cc"), 1, 7, 4);
        rig.hear(QStringLiteral("cc"), 1, 7, 5);
        QTest::qWait(80);
        QCOMPARE(label->text(), note);
        clock = 1033;
        QTRY_COMPARE(label->text(), QStringLiteral("Received: CC / Ch 1 / #7 / Value 5"));
        // A Note Off is shown as such and holds the label again.
        clock = 2000;
        rig.hear(QStringLiteral("note"), 1, 36, 0, false);
        // 40 after the Note Off, so past its display period, and the label may change.
        clock = 2040;
        QTRY_COMPARE(label->text(), QStringLiteral("Received: Note Off / Ch 1 / #36 / Value 0"));
        rig.hear(QStringLiteral("cc"), 1, 7, 9);
        // 60 after the CC and 100 after the Note Off: long enough for the display period, but
        // still within the note's hold.
        clock = 2100;
        QTest::qWait(80);
        QCOMPARE(label->text(), QStringLiteral("Received: Note Off / Ch 1 / #36 / Value 0"));
    }

    void pickupOnlyForAbsolute_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("pickup");
        QTest::newRow("absolute") << "absolute" << true;
        QTest::newRow("twos-complement") << "twos-complement" << false;
        QTest::newRow("signed-bit-2") << "signed-bit-2" << false;
    }
    // Pickup can be used only while the mode is absolute. Each row checks the state for a stored
    // mode and then switches the combo the other way, so both loading and editing have to update
    // the check box.
    void pickupOnlyForAbsolute()
    {
        QFETCH(QString, mode);
        QFETCH(bool, pickup);
        storeConfig(false, QString(),
                    {{"SetMasterVolume", QJsonObject{{"type", "cc"}, {"channel", 1}, {"number", 7}, {"scale", "fader"},
                                                     {"mode", mode}}}});
        Rig rig;
        rig.select(QStringLiteral("SetMasterVolume"));
        QCOMPARE(rig.find<QCheckBox>("midiPickup")->isEnabled(), pickup);
        auto* modes = rig.find<QComboBox>("midiCcMode");
        modes->setCurrentIndex(modes->findData(pickup ? QStringLiteral("binary-offset") : QStringLiteral("absolute")));
        QCOMPARE(rig.find<QCheckBox>("midiPickup")->isEnabled(), !pickup);
    }

    void withoutAnInput()
    {
        // Starts without an input, so Learn has nothing to listen to and stays off even with an
        // action selected.
        Rig rig(false);
        rig.select(QStringLiteral("TakeOnAir"));
        QVERIFY(!rig.learn()->isEnabled());
        QCOMPARE(rig.connection(), QStringLiteral("MIDI control is disabled."));
        // With an input and the device "Select a MIDI input", Learn stays off too.
        auto input = std::make_unique<MidiControlInput>(nullptr, [](const QString&) {});
        // This input belongs to the test and not to the Rig, so it can be destroyed below while
        // the page is still in use.
        input->setSettingsMode(true);
        rig.page.setInput(input.get());
        // Read straight after setInput(), without a wait, so the device search has not reported a
        // result yet.
        QCOMPARE(rig.connection(), QStringLiteral("Searching for MIDI input devices..."));
        // A chosen device is enough for Learn: the "Pad" saved by init() counts even though
        // nothing is connected yet.
        QVERIFY(rig.learn()->isEnabled());
        rig.find<QComboBox>("midiInputDevice")->setCurrentIndex(0);
        QVERIFY(!rig.learn()->isEnabled());
        // An input that goes away: the page is without one again.
        auto* device = rig.find<QComboBox>("midiInputDevice");
        // No wait for a listing is needed, because the saved device has its own entry in the combo
        // from the start.
        device->setCurrentIndex(device->findData(deviceId(QStringLiteral("Pad"))));
        QVERIFY(rig.learn()->isEnabled());
        // Destroys the input without telling the page through setInput(nullptr). The page has to
        // notice this by itself and drop its pointer, or the selection below would work with a
        // dead object.
        input.reset();
        QCOMPARE(rig.connection(), QStringLiteral("MIDI control is disabled."));
        rig.select(QStringLiteral("OffAir"));
        QVERIFY(!rig.learn()->isEnabled());
    }

    // Pictured in both languages (build/tests/artifacts) for a look at the texts' fit; a
    // language change retranslates every text and is no edit.
    void languageChangeIsNoEdit()
    {
        storeConfig(false, QString(),
                    {{"SetMasterVolume", QJsonObject{{"type", "cc"}, {"channel", 1}, {"number", 7}, {"scale", "fader"}}}});
        Rig rig;
        rig.page.resize(900, 900);
        rig.select(QStringLiteral("SetMasterVolume"));
        rig.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.page));
        // The pictures are for the eye and take no part in the checks that follow.
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(artifacts);
        rig.page.grab().save(artifacts + QStringLiteral("/midi_settings_page_en.png"));
        // Taken before the switch. Refilling the combos and the table with new texts can fire the
        // same signals as a user's edit, and those must not alter the bindings.
        const QJsonObject before = rig.page.workingBindings();
        QCoreApplication::removeTranslator(&english_);
        QCoreApplication::installTranslator(&japanese_);
        // A failing QCOMPARE returns from the function at once. The guard puts the English texts
        // back on that way out too, as the other tests compare against them.
        const auto restore = qScopeGuard([this] {
            QCoreApplication::removeTranslator(&japanese_);
            QCoreApplication::installTranslator(&english_);
        });
        // Widgets get the language change as a posted event, so the page is not retranslated until
        // the events have run.
        QCoreApplication::processEvents();
        QTest::qWait(100); // the layout settles on the longer texts
        rig.page.grab().save(artifacts + QStringLiteral("/midi_settings_page_ja.png"));
        QCOMPARE(rig.table()->horizontalHeaderItem(2)->text(), qtTrId("midi.assignment"));
        // Shows that the Japanese text is really in use; with English still active the comparison
        // above would hold as well.
        QVERIFY(qtTrId("midi.assignment") != QStringLiteral("MIDI assignment"));
        QCOMPARE(rig.find<QComboBox>("midiCcMode")->itemText(0), qtTrId("midi.mode.absolute"));
        QCOMPARE(rig.type()->itemText(0), qtTrId("midi.unassigned"));
        QCOMPARE(rig.type()->itemText(1), QStringLiteral("Note"));
        QCOMPARE(rig.table()->item(rowOf(QStringLiteral("SetMasterVolume")), 0)->text(),
                 controllerActionTextKey(QStringLiteral("SetMasterVolume")));
        QCOMPARE(rig.page.workingBindings(), before);
        // The status line reports edits, so an empty one shows that the retranslation was not
        // taken for a change.
        QVERIFY(rig.status().isEmpty());
    }

    // The whole road on the simulated port: the page picks the port, the input in settings mode
    // opens it and a note pressed on it is learnt.
    void learnFromTheSimulatedPort()
    {
        // Starts with no saved device, so picking "Pad" below is a change that makes the input
        // open the port.
        storeConfig(false, QString(), {});
        Rig rig;
        auto* device = rig.find<QComboBox>("midiInputDevice");
        QTRY_VERIFY(device->findData(deviceId(QStringLiteral("Pad"))) >= 0);
        device->setCurrentIndex(device->findData(deviceId(QStringLiteral("Pad"))));
        // The input opens the port some time after the choice. A note injected earlier would have
        // no open port to arrive on, so both the port and the page's connection line are awaited.
        QTRY_VERIFY(midi_.inputOpen(padPort_));
        QTRY_COMPARE(rig.connection(), QStringLiteral("MIDI input connected."));
        rig.select(QStringLiteral("TakeOnAir"));
        rig.learn()->click();
        // The bytes are a Note On: 0x91 carries channel nibble 1, shown as channel 2, 0x2a is note
        // 42 and 0x64 is value 100.
        QVERIFY(midi_.inject(padPort_, QByteArray::fromHex("912a64")));
        // Unlike with hear(), the message travels through the backend and the input, so the result
        // is awaited and not read at once.
        QTRY_COMPARE(rig.assignment(QStringLiteral("TakeOnAir")), QStringLiteral("Note  Ch 2  #42"));
        QCOMPARE(rig.status(), QStringLiteral("Input detected. Save to apply."));
        QTRY_COMPARE(rig.find<QLabel>("midiLastReceived")->text(), QStringLiteral("Received: Note On / Ch 2 / #42 / Value 100"));
    }
};

PLOVIS_TEST_MAIN(TestMidiControlSettingsPage)
#include "tst_midicontrolsettingspage.moc"
