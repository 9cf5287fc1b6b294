// The audio output page: device boxes before and after the first device list, what each choice
// stores and announces, failed writes, the state lines, the level meter card, and hostile values
// in the settings file.
#include "settings/widgets/audiooutputsettingspage.h"
#include "settings/widgets/controllersettingsdialog.h"

#include "app/settingsstore.h"
#include "audio/audiooutputdevice.h"
#include "audio/audiooutputdevicemonitor.h"
#include "audiolevels/leveldisplaynotifier.h"
#include "audiolevels/leveldisplaysettings.h"
#include "settingstestfiles.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Opens the whole settings dialog, feeds its device monitor from a small shell script that prints
// a prepared JSON answer, and works the audio page through widgets found by object name.
// openDialog() names the list program, builds the dialog and waits for the devices, so the checks
// after it see a filled box. Outcomes are read from the settings file, the dialog's signals and
// the label texts. init() and cleanup() remove the settings file, and cleanup() also resets the
// list program, which is set on the class and would otherwise carry over to the next test.
constexpr int kListTimeoutMs = 20000;
// The default is the second device, so a page that simply took the first one for "System Default"
// would show Speakers instead of Headphones.
const QByteArray kTwoDevices =
    R"({"default":"sink-b","devices":[{"id":"sink-a","name":"Speakers"},{"id":"sink-b","name":"Headphones"}]})";

using settings_test::child;
using settings_test::fileBytes;
using settings_test::writeFileBytes;

// Keeps the order of the items, so a comparison also fails when entries are only rearranged.
QStringList itemTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

class TestAudioOutputSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void deviceItemsBeforeAndAfterTheFirstList();
    void choices_data();
    void choices();
    void failedWritesRestoreAndReport();
    void stateLines_data();
    void stateLines();
    void meterCard();
    void meterCardFollowsALanguageSwitch();
    void hostileValuesShowDefaultsAndOpeningWritesNothing();

private:
    QString listProgram(const QByteArray& answer);
    // A dialog on the given list; waits for that list when one is given.
    std::unique_ptr<ControllerSettingsDialog> openDialog(const QByteArray& answer);

    QString path_;
    // A member because installing a translator doesn't copy it: it has to live as long as its
    // texts are needed.
    QTranslator english_;
    QTemporaryDir dir_;
    // Number of list programs written so far; it keeps the file names in dir_ apart.
    int scripts_ = 0;
};

void TestAudioOutputSettingsPage::initTestCase()
{
    QVERIFY(english_.load(QStringLiteral(":/i18n/plovis_en.qm")));
    QCoreApplication::installTranslator(&english_);
    QVERIFY(dir_.isValid());
}

void TestAudioOutputSettingsPage::init()
{
    // Removing the file here as well gives a test a clean start even if an earlier run left one
    // behind.
    path_ = settingsFilePath();
    QFile::remove(path_);
}

void TestAudioOutputSettingsPage::cleanup()
{
    QFile::remove(path_);
    ControllerSettingsDialog::setAudioDeviceListProgramForTests(QString());
}

// Writes the answer to one file and a script that prints it to another, so the JSON needs no shell
// quoting. The counter goes up in the first name and is reused in the second: the first call makes
// answer-1.json and list-1.sh. An empty path comes back if either file can't be opened.
QString TestAudioOutputSettingsPage::listProgram(const QByteArray& answer)
{
    const QString answerPath = dir_.filePath(QStringLiteral("answer-%1.json").arg(++scripts_));
    QFile answerFile(answerPath);
    if (!answerFile.open(QIODevice::WriteOnly))
        return QString();
    answerFile.write(answer);
    answerFile.close();
    const QString path = dir_.filePath(QStringLiteral("list-%1.sh").arg(scripts_));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QStringLiteral("#!/bin/sh\ncat '%1'\n").arg(answerPath).toUtf8());
    // Closing writes out the buffered text and ends the write access; Linux refuses to run a file
    // that is still open for writing.
    file.close();
    // A newly created file has no execute permission, and the script is started as a program.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

std::unique_ptr<ControllerSettingsDialog> TestAudioOutputSettingsPage::openDialog(const QByteArray& answer)
{
    // No answer: a list program that fails, so the boxes keep what they had before any list.
    ControllerSettingsDialog::setAudioDeviceListProgramForTests(answer.isEmpty() ? dir_.filePath("missing")
                                                                                 : listProgram(answer));
    // Built after the list program is set, so that the first listing already uses it.
    auto dialog = std::make_unique<ControllerSettingsDialog>(nullptr, nullptr);
    if (!answer.isEmpty()) {
        AudioOutputDeviceMonitor* monitor = dialog->audioOutputPage()->deviceMonitor();
        // Waits for a non-empty list, so an answer without devices would use up the whole timeout.
        // A timeout only warns; the checks in the calling test then fail on the missing items.
        if (!QTest::qWaitFor([&] { return !monitor->devices().isEmpty(); }, kListTimeoutMs))
            qWarning("no device list");
    }
    return dialog;
}

void TestAudioOutputSettingsPage::deviceItemsBeforeAndAfterTheFirstList()
{
    writeFileBytes(path_, "[audio]\nprogramOutputDeviceId=sink-x\neditPflOutputDeviceId=@system-default\n");
    ControllerSettingsDialog::setAudioDeviceListProgramForTests(listProgram(kTwoDevices));
    // Built directly and not through openDialog(), which would wait for the list and skip the
    // state this test wants to see first.
    ControllerSettingsDialog dialog(nullptr, nullptr);
    auto* program = child<QComboBox>(dialog, "programOutputDeviceComboBox");
    auto* pfl = child<QComboBox>(dialog, "editPflOutputDeviceComboBox");
    // Attached before the event loop runs, so a fast list program can't announce its devices
    // unnoticed.
    QSignalSpy changed(dialog.audioOutputPage()->deviceMonitor(), &AudioOutputDeviceMonitor::devicesChanged);
    // Before the first list: the fixed items and the stored device that nothing lists yet.
    QCOMPARE(itemTexts(program), (QStringList{"System Default", "Unavailable — sink-x"}));
    // The stored sink-x is unknown so far and gets an item of its own after the fixed one, which
    // keeps the choice visible.
    QCOMPARE(program->currentIndex(), 1);
    QCOMPARE(itemTexts(pfl), (QStringList{"No Device", "System Default"}));
    QCOMPARE(pfl->currentIndex(), 1);
    QVERIFY(QTest::qWaitFor([&] { return changed.size() > 0; }, kListTimeoutMs));
    QCOMPARE(itemTexts(program), (QStringList{"System Default", "Speakers", "Headphones", "Unavailable — sink-x"}));
    // The unavailable item moves from index 1 to 3 when two devices are inserted before it. The
    // selection follows the stored id, not the position.
    QCOMPARE(program->currentIndex(), 3);
    QCOMPARE(itemTexts(pfl), (QStringList{"No Device", "System Default", "Speakers", "Headphones"}));
    QCOMPARE(pfl->currentData().toString(), kSystemDefaultAudioDeviceId);
    // Refilling announced nothing and stored nothing.
    QCOMPARE(programOutputDeviceId(), QStringLiteral("sink-x"));
}

// An empty id has two meanings: system default for ON AIR, no device for PFL, whose system default
// has the id "@system-default". The rows with 0 choose what is already current.
void TestAudioOutputSettingsPage::choices_data()
{
    QTest::addColumn<bool>("program");
    QTest::addColumn<QString>("choose");  // item data to choose
    QTest::addColumn<QString>("stored");  // the stored id afterwards
    QTest::addColumn<int>("announced");
    QTest::newRow("ON AIR device") << true << "sink-b" << "sink-b" << 1;
    QTest::newRow("ON AIR system default stores empty") << true << "" << "" << 1;
    QTest::newRow("ON AIR unavailable item again") << true << "sink-x" << "sink-x" << 0;
    QTest::newRow("PFL system default") << false << "@system-default" << "@system-default" << 1;
    QTest::newRow("PFL no device stores empty") << false << "" << "" << 1;
    QTest::newRow("PFL same device again") << false << "sink-a" << "sink-a" << 0;
}

void TestAudioOutputSettingsPage::choices()
{
    QFETCH(bool, program);
    QFETCH(QString, choose);
    QFETCH(QString, stored);
    QFETCH(int, announced);
    writeFileBytes(path_, "[audio]\nprogramOutputDeviceId=sink-x\neditPflOutputDeviceId=sink-a\n");
    // Taken before the dialog opens, so a write during opening would show up too in the rows
    // without a change.
    const QByteArray before = fileBytes(path_);
    auto dialog = openDialog(kTwoDevices);
    QSignalSpy programSpy(dialog.get(), &ControllerSettingsDialog::programOutputDeviceChanged);
    // Both signals are watched, because a choice in one box must not be announced as a change of
    // the other.
    QSignalSpy pflSpy(dialog.get(), &ControllerSettingsDialog::editPflOutputDeviceChanged);
    auto* box = child<QComboBox>(*dialog, program ? "programOutputDeviceComboBox" : "editPflOutputDeviceComboBox");
    const int index = box->findData(choose);
    // Without this check a missing item would give -1, and setting index -1 clears the box instead
    // of choosing something.
    QVERIFY(index >= 0);
    // Setting the index that is already current emits no change, which is why those rows expect no
    // signal and an untouched file.
    box->setCurrentIndex(index);
    QSignalSpy& spy = program ? programSpy : pflSpy;
    QCOMPARE(spy.size(), announced);
    QCOMPARE((program ? pflSpy : programSpy).size(), 0);
    if (!announced)
        QCOMPARE(fileBytes(path_), before);
    else
        QCOMPARE(spy.first().first().toString(), stored);
    // A new ON AIR device waits for ON AIR to stop until the owner reports otherwise.
    if (announced && program)
        QVERIFY(child<QLabel>(*dialog, "programOutputDeviceState")->text().endsWith(qtTrId("settings.output.pending")));
    QCOMPARE(program ? programOutputDeviceId() : editPflOutputDeviceId(), stored);
    QCOMPARE(child<QLabel>(*dialog, "audioOutputErrorLabel")->text(), QString());
}

void TestAudioOutputSettingsPage::failedWritesRestoreAndReport()
{
    // follow is stored as true so that the later click tries to switch it off and has a ticked
    // state to come back to.
    writeFileBytes(path_, "[audio]\nprogramOutputDeviceId=sink-a\nfollowDefaultDevice=true\n");
    auto dialog = openDialog(kTwoDevices);
    QSignalSpy programSpy(dialog.get(), &ControllerSettingsDialog::programOutputDeviceChanged);
    QSignalSpy pflSpy(dialog.get(), &ControllerSettingsDialog::editPflOutputDeviceChanged);
    // The file turns into a FIFO while the dialog is open (root ignores permission bits).
    QVERIFY(QFile::remove(path_));
    QCOMPARE(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
    auto* program = child<QComboBox>(*dialog, "programOutputDeviceComboBox");
    auto* pfl = child<QComboBox>(*dialog, "editPflOutputDeviceComboBox");
    auto* error = child<QLabel>(*dialog, "audioOutputErrorLabel");
    program->setCurrentIndex(program->findData(QStringLiteral("sink-b")));
    QCOMPARE(error->text(), QStringLiteral("Could not save the output device setting."));
    // The box returns to the stored sink-a, so it doesn't show a device that was not saved.
    QCOMPARE(program->currentData().toString(), QStringLiteral("sink-a"));
    pfl->setCurrentIndex(pfl->findData(QStringLiteral("sink-b")));
    // No PFL device was stored, so going back means the empty id, which is "No Device".
    QCOMPARE(pfl->currentData().toString(), QString());
    QCOMPARE(programSpy.size() + pflSpy.size(), 0);
    // A check box goes back to its state before the click, without writing again.
    error->clear();
    auto* follow = child<QCheckBox>(*dialog, "followDefaultDeviceCheckBox");
    QVERIFY(follow->isChecked());
    // The click unticks the box, the save fails, and the page ticks it again before click()
    // returns.
    follow->click();
    QVERIFY(follow->isChecked());
    QCOMPARE(error->text(), QStringLiteral("Could not save the output device setting."));
    auto* fallback = child<QCheckBox>(*dialog, "defaultAudioFallbackCheckBox");
    fallback->click();
    QVERIFY(!fallback->isChecked());
    // The level meter card reports its failure in a label of its own, apart from the device error.
    child<QComboBox>(*dialog, "levelMeterUnitComboBox")->setCurrentIndex(6);
    QCOMPARE(child<QLabel>(*dialog, "levelMeterErrorLabel")->text(), QStringLiteral("Could not save the level meter setting."));
    // The FIFO stays a FIFO.
    QVERIFY(!QFileInfo(path_).isFile());
    // Together with the line before: the path still exists and is still no regular file, so the
    // failed saves neither deleted nor replaced it.
    QVERIFY(QFileInfo::exists(path_));
    // Back to a regular file: the next choice is stored and clears the message.
    QVERIFY(QFile::remove(path_));
    // This counts as a change only because the box went back to sink-a after the failure; had it
    // stayed on sink-b, no signal would come and nothing would be saved.
    program->setCurrentIndex(program->findData(QStringLiteral("sink-b")));
    QCOMPARE(error->text(), QString());
    QCOMPARE(programSpy.size(), 1);
    QCOMPARE(programOutputDeviceId(), QStringLiteral("sink-b"));
}

// An empty active id means the system default, which the list resolves to sink-b, Headphones. The
// warning compares the active device with the PFL device, not the stored one: with sink-b stored
// but sink-a active and sink-a for PFL it shows.
void TestAudioOutputSettingsPage::stateLines_data()
{
    QTest::addColumn<QString>("storedProgram");
    QTest::addColumn<QString>("storedPfl");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("same");
    QTest::newRow("default device named") << "" << "" << "" << "settings.output.applied"
                                          << "Current ON AIR output: System Default — Headphones" << false;
    QTest::newRow("listed device") << "sink-a" << "" << "sink-a" << "settings.output.applying"
                                   << "Current ON AIR output: Speakers" << false;
    QTest::newRow("unlisted device shows its id") << "gone" << "" << "gone" << "settings.output.failed"
                                                  << "Current ON AIR output: gone" << false;
    QTest::newRow("default is the PFL device") << "" << "sink-b" << "" << "settings.output.applied"
                                               << "Current ON AIR output: System Default — Headphones" << true;
    QTest::newRow("active device is the PFL device") << "sink-b" << "sink-a" << "sink-a" << "settings.output.applied"
                                                     << "Current ON AIR output: Speakers" << true;
    QTest::newRow("markup id as plain text") << "<b>x</b>" << "" << "<b>x</b>" << "settings.output.applied"
                                             << "Current ON AIR output: <b>x</b>" << false;
}

void TestAudioOutputSettingsPage::stateLines()
{
    QFETCH(QString, storedProgram);
    QFETCH(QString, storedPfl);
    QFETCH(QString, active);
    QFETCH(QString, status);
    QFETCH(QString, expected);
    QFETCH(bool, same);
    QVERIFY(setProgramOutputDeviceId(storedProgram));
    QVERIFY(setEditPflOutputDeviceId(storedPfl));
    auto dialog = openDialog(kTwoDevices);
    dialog->setActiveOutputDevices(active, status);
    auto* state = child<QLabel>(*dialog, "programOutputDeviceState");
    // Device ids come from outside the program; as plain text the markup row shows its tags
    // literally.
    QCOMPARE(state->textFormat(), Qt::PlainText);
    QCOMPARE(state->text().section(QLatin1Char('\n'), 0, 0), expected);
    // The first line names the output and the rest is the status, passed in as a text id and
    // translated by the label's owner.
    QCOMPARE(state->text().section(QLatin1Char('\n'), 1), qtTrId(status.toLatin1().constData()));
    // isHidden() tells whether the label itself was hidden. isVisible() would be false throughout,
    // because the dialog is not shown here.
    QCOMPARE(!child<QLabel>(*dialog, "audioOutputSameDeviceWarning")->isHidden(), same);
}

void TestAudioOutputSettingsPage::meterCard()
{
    auto dialog = openDialog(QByteArray());
    auto* unit = child<QComboBox>(*dialog, "levelMeterUnitComboBox");
    auto* spl = child<QDoubleSpinBox>(*dialog, "levelMeterSplSpinBox");
    QCOMPARE(itemTexts(unit), (QStringList{"dBFS", "dBu", "dBV", "dBm (600 Ω)", "dB SPL", "LUFS / LKFS", "VU"}));
    QVERIFY(spl->isHidden());
    QSignalSpy notified(&plovis::LevelDisplayNotifier::instance(), &plovis::LevelDisplayNotifier::changed);
    // Index 4 is dB SPL, the one unit in this test that brings up the SPL box.
    unit->setCurrentIndex(4);
    QVERIFY(!spl->isHidden());
    spl->setValue(94.5);
    unit->setCurrentIndex(6);
    QVERIFY(spl->isHidden());
    // The hidden value is stored with the others; every meter of the program was told.
    const LevelDisplaySettings stored = loadLevelDisplaySettings();
    QCOMPARE(stored.unit, 6);
    QCOMPARE(stored.splAtAlignment, 94.5);
    QCOMPARE(plovis::LevelDisplayNotifier::instance().settings().unit, 6);
    // Three changes, three notices: unit to 4, SPL value to 94.5, unit to 6.
    QCOMPARE(notified.size(), 3);
    child<QComboBox>(*dialog, "levelMeterAlignmentComboBox")->setCurrentIndex(1);
    QCOMPARE(loadLevelDisplaySettings().alignment, 1);
    QCOMPARE(child<QLabel>(*dialog, "levelMeterErrorLabel")->text(), QString());
}

// Switched to Japanese while the dialog is open: the level meter card follows with the rest.
void TestAudioOutputSettingsPage::meterCardFollowsALanguageSwitch()
{
    auto dialog = openDialog(QByteArray());
    auto* unit = child<QComboBox>(*dialog, "levelMeterUnitComboBox");
    auto* alignment = child<QComboBox>(*dialog, "levelMeterAlignmentComboBox");
    QVERIFY(unit);
    QTranslator japanese;
    QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
    QCoreApplication::installTranslator(&japanese);
    const auto restore = qScopeGuard([&japanese] { QCoreApplication::removeTranslator(&japanese); });
    QCoreApplication::sendPostedEvents();
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    for (const char* id : {"settings.meter.unit", "settings.meter.alignment", "settings.meter.description"}) {
        // qtTrId() returns the id itself when no translation is found, so this makes sure there is
        // a Japanese text to look for.
        QVERIFY2(qtTrId(id) != QString::fromLatin1(id), id);
        QVERIFY2(texts.contains(qtTrId(id)), id);
    }
    QVERIFY(!texts.contains(QStringLiteral("Display unit")));
    QCOMPARE(alignment->itemText(0), qtTrId("settings.meter.alignment.smpte"));
}

// Out-of-range values end in different ways: unit 99 becomes the last unit, VU, alignment -3
// becomes index 0, and an SPL value of nan becomes 40. Device ids are kept as they are, the
// 10000-character one in full.
void TestAudioOutputSettingsPage::hostileValuesShowDefaultsAndOpeningWritesNothing()
{
    const QString longId(10000, QLatin1Char('x'));
    writeFileBytes(path_, "[audio]\nmeterUnit=99\nmeterAlignment=-3\nmeterSplAtAlignment=nan\n"
                          "programOutputDeviceId=<img src=x>\neditPflOutputDeviceId="
                              + longId.toLatin1() + "\nfollowDefaultDevice=maybe\n");
    const QByteArray before = fileBytes(path_);
    auto dialog = openDialog(kTwoDevices);
    dialog->retranslateUi();
    // Both calls refill the boxes. If refilling counted as a choice, the corrected values would be
    // written and the byte comparison at the end would fail.
    dialog->reloadFromSettings();
    QCOMPARE(child<QComboBox>(*dialog, "levelMeterUnitComboBox")->currentText(), QStringLiteral("VU"));
    QCOMPARE(child<QComboBox>(*dialog, "levelMeterAlignmentComboBox")->currentIndex(), 0);
    QCOMPARE(child<QDoubleSpinBox>(*dialog, "levelMeterSplSpinBox")->value(), 40.0);
    QCOMPARE(child<QComboBox>(*dialog, "programOutputDeviceComboBox")->currentText(),
             QStringLiteral("Unavailable — <img src=x>"));
    QCOMPARE(child<QComboBox>(*dialog, "editPflOutputDeviceComboBox")->currentData().toString(), longId);
    QCOMPARE(fileBytes(path_), before);
}

PLOVIS_TEST_MAIN(TestAudioOutputSettingsPage)
#include "tst_audiooutputsettingspage.moc"
