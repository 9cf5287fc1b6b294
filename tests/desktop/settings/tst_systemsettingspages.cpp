// The appearance, language and time pages and the GPU card of the video output page: the text
// size slider and its timer, stored values read back with clamps, the time card's saves and
// signals, the language switch, the adapter list and restart note, the playout priority, and
// hostile or unusable settings files.
#include "settings/widgets/appearancesettingspage.h"
#include "settings/widgets/controllersettingsdialog.h"
#include "settings/widgets/gpusettingscard.h"
#include "settings/widgets/timelanguagesettingspage.h"

#include "app/settingsstore.h"
#include "app/uilanguagemanager.h"
#include "app/widgets/uimetrics.h"
#include "platform/performance/performancemode.h"
#include "platform/performance/processresources.h"
#include "settingstestfiles.h"
#include "support/testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Upper bound for the waits on timers and posted events. QTest::qWaitFor returns as soon as its
// condition holds, so a passing run does not spend this time; it only decides how long a stuck one
// takes to fail.
constexpr int kTimerWaitMs = 10000;

using settings_test::child;
using settings_test::fileBytes;
using settings_test::writeFileBytes;

// Reads through a QSettings of its own, so a check looks at what was stored and not at what a
// widget shows. A key that is not there gives an invalid QVariant, which textSizeSlider relies on
// to prove that nothing was saved. INI values are text, so callers compare with strings such as
// "true".
QVariant storedValue(const QString& key)
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    return settings.value(key);
}

// Every resource call succeeds, and nothing of this process changes.
class QuietResources : public plovis::platform::ProcessResources
{
public:
    bool setCpuPriority(bool) override { return true; }
    bool disablePowerThrottling() override { return true; }
    void restorePowerThrottling() override {}
    bool raiseTimer() override { return true; }
    void restoreTimer() override {}
    bool setGpuPriority(bool) override { return true; }
    // 8 GiB in bytes: 8 << 30 is 2 to the power 33, which does not fit in a 32-bit int, hence the
    // cast before the shift.
    std::optional<std::uint64_t> totalPhysicalMemory() override { return std::uint64_t(8) << 30; }
    bool setResidentMemoryFloor(std::uint64_t, std::uint64_t) override { return true; }
    void clearResidentMemoryLimits() override {}
    // Set: a system without the power, GPU and memory claims (as Linux is).
    bool lacking = false;
    // These three answers follow the flag while the calls above go on returning true. A note that
    // says "not available" therefore comes from the capability answer and not from a refused call.
    bool hasPowerThrottling() const override { return !lacking; }
    bool hasGpuPriority() const override { return !lacking; }
    bool hasResidentMemoryFloor() const override { return !lacking; }
};

// Gives the adapter box one entry after the automatic one, so tests can choose it at index 1.
const char* const kOneAdapter = R"({"adapters":[
  {"description":"Render Card","vendorId":"0x10de","deviceId":"0x2204","subSysId":"0x1","revision":1,"luid":"0x10"}]})";
// The two entries differ in nothing but their luid, so the box shows the same text twice.
// adapterItems checks that the ids behind the equal texts still differ.
const char* const kTwinAdapters = R"({"adapters":[
  {"description":"Twin","vendorId":"0x1002","deviceId":"0x73bf","subSysId":"0x2","revision":3,"luid":"0x20"},
  {"description":"Twin","vendorId":"0x1002","deviceId":"0x73bf","subSysId":"0x2","revision":3,"luid":"0x21"}]})";

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test function and around each
// data row. The settings file, the GPU properties of the application object, the font and the text
// size level belong to the whole process, so init and cleanup bring them back to a known state; a
// test that changes anything else has to undo it itself.
class TestSystemSettingsPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Appearance.
    void textSizeSlider_data();
    void textSizeSlider();
    void storedTextSize_data();
    void storedTextSize();
    void fullScreenFollowsTheChoice();
    void unusableFileReportsEverySave();

    // Language and time.
    void storedTimeZone_data();
    void storedTimeZone();
    void timeSettingsChanged_data();
    void timeSettingsChanged();
    void hostileTimeValuesAndQuietOpening();
    void timeSyncState();
    void languageSwitchRetitlesTheDialog();

    // GPU.
    void adapterItems_data();
    void adapterItems();
    void restartNoteBothWays();
    void runtimeText();
    void playoutPriority();
    void playoutPriorityWithoutSomeClaims_data();
    void playoutPriorityWithoutSomeClaims();

private:
    // Replaces the simulated adapter list. A dialog that is already open needs
    // refreshGpuSettings() before it shows the new list.
    void writeAdapters(const char* json);

    QString path_;
    // Installed for the whole run because many checks compare English texts. A test that removes
    // it has to install it again.
    QTranslator english_;
    QTemporaryDir dir_;
    // The application font as it was before any text size was applied.
    QFont appFont_;
    // The card receives a pointer to this object, so it must live as long as any dialog of the
    // suite. The `lacking` flag is shared in the same way and has to be false again after a test
    // that sets it.
    QuietResources resources_;
};

void TestSystemSettingsPages::initTestCase()
{
    QVERIFY(english_.load(QStringLiteral(":/i18n/plovis_en.qm")));
    QCoreApplication::installTranslator(&english_);
    QVERIFY(dir_.isValid());
    // The variable names the file, not its content, so writeAdapters can change the list for each
    // test without touching the environment again. It is set before the first dialog is built.
    qputenv("ORVANE_GPU_SIMULATION", QFile::encodeName(dir_.filePath(QStringLiteral("adapters.json"))));
    // Taken before any test changes the text size; a later reading could already be a scaled font.
    appFont_ = QApplication::font();
    GpuSettingsCard::setProcessResourcesForTests(&resources_);
    ControllerSettingsDialog::setAudioDeviceListProgramForTests(QStringLiteral("/nonexistent/list-program"));
}

void TestSystemSettingsPages::init()
{
    path_ = settingsFilePath();
    // Each row starts without a settings file, so a value left by an earlier row or run cannot
    // pass for a default.
    QFile::remove(path_);
    writeAdapters(R"({"adapters":[]})");
    // The restart note is judged against these startup values: the automatic adapter (empty id)
    // and software decoding off. restartNoteBothWays depends on them, since going back to exactly
    // this pair has to clear the pending text.
    qApp->setProperty("gpu.preferencesFrozen", true);
    qApp->setProperty("gpu.startupAdapterId", QString());
    qApp->setProperty("gpu.startupSoftwareDecoding", false);
    // Setting an invalid QVariant removes a dynamic property, so the three values below are
    // absent, not empty. In that state the runtime label says that nothing has started, until
    // runtimeText fills them in.
    qApp->setProperty("gpu.activeName", QVariant());
    qApp->setProperty("gpu.activeSoftwareDecoding", QVariant());
    qApp->setProperty("gpu.requestedAdapterMissing", QVariant());
}

void TestSystemSettingsPages::cleanup()
{
    // Also takes away the FIFO that unusableFileReportsEverySave leaves at this path. Cleanup runs
    // after a failed test as well, so the next test does not meet a FIFO, on which a plain open
    // for reading can block.
    QFile::remove(path_);
    // The level goes back first and the font last, so whatever the level change does to the
    // application font is overwritten by the saved one. textSizeSlider takes its reference size
    // from that font.
    setTextSizeLevel(0);
    QApplication::setFont(appFont_);
}

void TestSystemSettingsPages::writeAdapters(const char* json)
{
    // Truncating matters because the lists differ in length: the tail of a longer one would make a
    // shorter one invalid JSON. The file is closed when the function returns, so its content is
    // complete before the card reads it.
    QFile file(dir_.filePath(QStringLiteral("adapters.json")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
}

// `held` tells a mouse drag from key steps, and `values` are the slider positions passed on the
// way. In the first row the drag goes 1, 2, 1, 0 and ends where it began, so the key must stay
// absent even though Large was passed.
void TestSystemSettingsPages::textSizeSlider_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("level");  // applied and stored afterwards (0: nothing stored)
    QTest::newRow("Small, Large, Small while held stores nothing") << true << QList<int>{1, 2, 1, 0} << 0;
    QTest::newRow("released on Large") << true << QList<int>{1, 2} << 2;
    QTest::newRow("keyboard step") << false << QList<int>{1} << 1;
    QTest::newRow("keys back to Small") << false << QList<int>{1, 0} << 0;
}

// Plays a drag or key steps and checks the three stages: the timer stays off while the slider is
// held, nothing is applied while the timer runs, and the level, the stored value and the font all
// follow once it has run out.
void TestSystemSettingsPages::textSizeSlider()
{
    QFETCH(bool, held);
    QFETCH(QList<int>, values);
    QFETCH(int, level);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    auto* slider = child<QSlider>(dialog, "uiTextSizeSlider");
    QTimer* timer = dialog.appearancePage()->textSizeTimer();
    // The unscaled size, read before the slider moves; the last check multiplies it by the factor
    // of the level.
    const qreal pointSize = QApplication::font().pointSizeF();
    if (held) {
        slider->setSliderDown(true);
        emit slider->sliderPressed();
    }
    // While the slider is held a change must not start the timer. Without a hold each step leaves
    // it running.
    for (int value : values) {
        slider->setValue(value);
        QCOMPARE(timer->isActive(), !held);
    }
    // No event loop has run since the first change, so the timer cannot have fired; a level other
    // than 0 here would mean that the slider applies its value directly.
    QCOMPARE(textSizeLevel(), 0);
    // The release is what starts the timer after a drag, also when the slider is back at its first
    // position.
    if (held) {
        slider->setSliderDown(false);
        emit slider->sliderReleased();
    }
    QVERIFY(timer->isActive());
    // The wait processes events, which the timer needs to fire. The checks below follow at once,
    // so applying and saving must be finished by the time the timer reads as inactive.
    QVERIFY(QTest::qWaitFor([&] { return !timer->isActive(); }, kTimerWaitMs));
    QCOMPARE(textSizeLevel(), level);
    // Level 2 is stored as the text "2". Level 0 expects an invalid QVariant, that is, no key at
    // all, which is stricter than expecting a stored "0".
    QCOMPARE(storedValue("accessibility/textSize"), level ? QVariant(QString::number(level)) : QVariant());
    // Each level adds a fifth of the base size: level 1 gives 1.2 times and level 2 gives 1.4
    // times, so 10 points become 14. QCOMPARE compares floating-point values with a tolerance, so
    // rounding does no harm.
    QCOMPARE(QApplication::font().pointSizeF(), pointSize * (1.0 + 0.2 * level));
}

// Levels run from 0 to 2. A number outside is pulled to the nearer end (5 becomes 2, -1 becomes
// 0), and text that gives no usable number becomes 0. 1e300 must still count as too large although
// it does not fit in an int.
void TestSystemSettingsPages::storedTextSize_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("level");
    QTest::newRow("5 is Large") << QByteArray("5") << 2;
    QTest::newRow("-1 is Small") << QByteArray("-1") << 0;
    QTest::newRow("1e300 is Large") << QByteArray("1e300") << 2;
    QTest::newRow("nan is Small") << QByteArray("nan") << 0;
    QTest::newRow("words are Small") << QByteArray("large") << 0;
    QTest::newRow("1 is Medium") << QByteArray("1") << 1;
}

// Reading a stored size back must be free of side effects: the slider and the applied level show
// the clamped value, while the file keeps the text it had.
void TestSystemSettingsPages::storedTextSize()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, level);
    // Written as raw bytes and not through QSettings, so that the reader meets exactly the text of
    // the row.
    writeFileBytes(path_, "[accessibility]\ntextSize=" + stored + "\n");
    const QByteArray before = fileBytes(path_);
    QCOMPARE(storedTextSizeLevel(), level);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    dialog.reloadFromSettings();
    QCOMPARE(child<QSlider>(dialog, "uiTextSizeSlider")->value(), level);
    QCOMPARE(textSizeLevel(), level);
    // Moving the slider to the stored level must not count as a change by the user. A running
    // timer would later save the clamped level over the original text.
    QVERIFY(!dialog.appearancePage()->textSizeTimer()->isActive());
    // With "5" in the file the slider stands at 2, yet the file must still say 5.
    QCOMPARE(fileBytes(path_), before);
}

// Ticking the box puts the controller window in full screen, and unticking it leaves full screen
// for the maximised state. The last part covers a window that has left full screen on its own
// while the box is still ticked.
void TestSystemSettingsPages::fullScreenFollowsTheChoice()
{
    // Declared before the dialog on purpose. The controller is the dialog's parent, and a parent
    // deletes its children; with the order turned round it would try to delete a dialog that lives
    // on the stack.
    QWidget controller;
    controller.show();
    ControllerSettingsDialog dialog(nullptr, &controller);
    auto* box = child<QCheckBox>(dialog, "controllerFullscreenCheckBox");
    box->click();
    QVERIFY(controller.isFullScreen());
    QCOMPARE(storedValue("appearance/controllerFullscreen").toString(), QStringLiteral("true"));
    box->click();
    QVERIFY(!controller.isFullScreen());
    QVERIFY(controller.isMaximized());
    QCOMPARE(storedValue("appearance/controllerFullscreen").toString(), QStringLiteral("false"));
    // Unticking while merely maximised changes only the setting.
    box->click();
    // Takes the window out of full screen without going through the box.
    controller.showMaximized();
    {
        // The box has to be ticked for the next click to be an untick. Blocking its signals sets
        // the tick without running the handler, which would put the window back in full screen.
        const QSignalBlocker blocker(box);
        box->setChecked(true);
    }
    box->click();
    QVERIFY(controller.isMaximized());
}

// Goes through the controls of several pages while no save can succeed. Each has to report the
// failure in its own label, and the text size, the adapter and the priority have to go back to the
// value that is really in force.
void TestSystemSettingsPages::unusableFileReportsEverySave()
{
    // Built while the path is still free, so opening the dialog meets no FIFO and only the later
    // saves do. init has removed any file there, which mkfifo needs because it fails on an
    // existing name.
    ControllerSettingsDialog dialog(nullptr, nullptr);
    QSignalSpy time(&dialog, &ControllerSettingsDialog::timeSettingsChanged);
    // The file turns into a FIFO while the dialog is open (root ignores permission bits).
    QCOMPARE(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);

    auto* slider = child<QSlider>(dialog, "uiTextSizeSlider");
    slider->setValue(2);
    QTimer* timer = dialog.appearancePage()->textSizeTimer();
    QVERIFY(QTest::qWaitFor([&] { return !timer->isActive(); }, kTimerWaitMs));
    // The failed save takes the slider back to Small, and the level with it, so that the page does
    // not show a size that would be lost at the next start.
    QCOMPARE(slider->value(), 0);
    QCOMPARE(textSizeLevel(), 0);
    QCOMPARE(child<QLabel>(dialog, "uiTextSizeStatusLabel")->text(),
             QStringLiteral("Could not save the text size. Please try again."));
    // The Controller size reports in the same label as the text size, so its message has to
    // replace the one checked just before.
    child<QComboBox>(dialog, "controllerScaleComboBox")->setCurrentIndex(1);
    QCOMPARE(child<QLabel>(dialog, "uiTextSizeStatusLabel")->text(),
             QStringLiteral("Could not save the Controller size setting."));
    child<QCheckBox>(dialog, "controllerFullscreenCheckBox")->click();
    // The fullscreen choice has no label of its own and reports in the skin line; the "error"
    // property marks the text as a failure.
    auto* skinLine = child<QLabel>(dialog, "appliedSkinLabel");
    QCOMPARE(skinLine->text(), QStringLiteral("Could not save the fullscreen setting."));
    QCOMPARE(skinLine->property("error").toBool(), true);

    child<QSpinBox>(dialog, "currentTimeFontSize")->setValue(20);
    QCOMPARE(child<QLabel>(dialog, "timeStatusLabel")->text(), QStringLiteral("Could not save time settings."));
    // Listeners are told about time settings only after a successful save.
    QCOMPARE(time.size(), 0);

    auto* adapters = child<QComboBox>(dialog, "gpuAdapterComboBox");
    // The list was empty when the dialog opened, so an adapter is added and the card refreshed to
    // have something to choose at index 1.
    writeAdapters(kOneAdapter);
    dialog.gpuSettingsCard()->refreshGpuSettings();
    adapters->setCurrentIndex(1);
    // QComboBox emits activated() for a choice by the user and not for setCurrentIndex(), so the
    // test emits it by hand. The other adapter tests do the same.
    emit adapters->activated(1);
    QCOMPARE(child<QLabel>(dialog, "gpuErrorLabel")->text(), QStringLiteral("Could not save the GPU settings."));
    // Back to the automatic item, because the chosen adapter was not stored.
    QCOMPARE(adapters->currentIndex(), 0);
    auto* priority = child<QCheckBox>(dialog, "prioritizePlayoutCheckBox");
    priority->click();
    // The box is ticked while nothing is stored, so the click unticks it and the failed save has
    // to tick it again.
    QVERIFY(priority->isChecked());
    QCOMPARE(child<QLabel>(dialog, "gpuErrorLabel")->text(),
             QStringLiteral("Could not save the playout priority setting."));
    // Still there but not a regular file: no save replaced the FIFO with a new file or removed it.
    QVERIFY(!QFileInfo(path_).isFile());
    QVERIFY(QFileInfo::exists(path_));
}

// A missing key and an unusable one are treated differently: without a key the zone is Asia/Tokyo,
// while an id that is not known gives the entry for the system zone, whose data is empty. The next
// save then stores that empty id, so Mars/Olympus does not stay in the file.
void TestSystemSettingsPages::storedTimeZone_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shown");  // item data
    QTest::addColumn<QString>("saved");  // "time/timeZone" after the next save
    QTest::newRow("missing is Asia/Tokyo") << QByteArray() << "Asia/Tokyo" << "Asia/Tokyo";
    QTest::newRow("unknown is the system zone") << QByteArray("[time]\ntimeZone=Mars/Olympus\n") << "" << "";
    QTest::newRow("markup is the system zone") << QByteArray("[time]\ntimeZone=<b>UTC</b>\n") << "" << "";
    QTest::newRow("a known zone") << QByteArray("[time]\ntimeZone=Europe/Berlin\n") << "Europe/Berlin"
                                  << "Europe/Berlin";
}

// Checks which entry a stored zone selects, then saves through another control to see which id is
// written.
void TestSystemSettingsPages::storedTimeZone()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    // The list of zones comes from the platform, so a named zone may be absent there. The rows
    // that expect the system zone have an empty id and run everywhere.
    if (!shown.isEmpty() && !QTimeZone::isTimeZoneIdAvailable(shown.toLatin1()))
        QSKIP("the platform does not list this zone");
    if (!file.isEmpty())
        writeFileBytes(path_, file);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    auto* zone = child<QComboBox>(dialog, "timeZoneCombo");
    QCOMPARE(zone->currentData().toString(), shown);
    if (shown.isEmpty())
        QCOMPARE(zone->currentText(), QStringLiteral("System time zone"));
    // Changing the font size is enough to write the zone too, because the time card saves its
    // values together.
    child<QSpinBox>(dialog, "currentTimeFontSize")->setValue(30);
    QCOMPARE(storedValue("time/timeZone").toString(), saved);
}

// `remainingChanged` is the argument the signal should carry: true only when the choice between
// clip and total has changed, false for the other controls.
void TestSystemSettingsPages::timeSettingsChanged_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("remainingChanged");
    QTest::newRow("zone only") << "timeZoneCombo" << false;
    QTest::newRow("single clip to total") << "timeRemainingDefaultCombo" << true;
    QTest::newRow("font size") << "currentTimeFontSize" << false;
}

// Changes one control of the time card and expects exactly one signal, the right flag in it, a
// stored value and no error text.
void TestSystemSettingsPages::timeSettingsChanged()
{
    QFETCH(QString, control);
    QFETCH(bool, remainingChanged);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    QSignalSpy spy(&dialog, &ControllerSettingsDialog::timeSettingsChanged);
    // The row gives only an object name. The cast yields null for the spin box, which sends the
    // font size row to the other branch.
    if (auto* box = qobject_cast<QComboBox*>(dialog.findChild<QWidget*>(control)))
        box->setCurrentIndex(box->currentIndex() == 1 ? 2 : 1);
    else
        child<QSpinBox>(dialog, "currentTimeFontSize")->setValue(20);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toBool(), remainingChanged);
    // remainingTotal is written with every save of the card, so the rows that leave it alone
    // expect a stored "false" and not an absent key.
    QCOMPARE(storedValue("time/remainingTotal").toString(), QLatin1String(remainingChanged ? "true" : "false"));
    QCOMPARE(child<QLabel>(dialog, "timeStatusLabel")->text(), QString());
}

// Fills several pages with unusable values, opens, retranslates and reloads the dialog, and
// expects defaults on screen with the file unchanged. Filling the controls from the file must not
// set off their save handlers.
void TestSystemSettingsPages::hostileTimeValuesAndQuietOpening()
{
    const QString longId(10000, QLatin1Char('a'));
    const QByteArray bytes = "[time]\nfontSize=inf\nremainingTotal=maybe\n[appearance]\ncontrollerSkin=" + longId.toLatin1()
                             + "\ncontrollerFullscreen=2\n[ui]\nlanguage=<i>xx</i>\n[video]\ngpuAdapterId=<b>"
                             + longId.toLatin1() + "</b>\n";
    writeFileBytes(path_, bytes);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    // Retranslating and reloading both happen before the file is compared, so a save set off by
    // either would show there.
    dialog.retranslateUi();
    dialog.reloadFromSettings();
    QCOMPARE(child<QSpinBox>(dialog, "currentTimeFontSize")->value(), 12);
    QCOMPARE(child<QComboBox>(dialog, "timeRemainingDefaultCombo")->currentIndex(), 0);
    QVERIFY(!child<QCheckBox>(dialog, "controllerFullscreenCheckBox")->isChecked());
    QCOMPARE(child<QComboBox>(dialog, "controllerSkinComboBox")->currentText(), QStringLiteral("Orvane Flat"));
    QCOMPARE(child<QComboBox>(dialog, "languageComboBox")->currentIndex(), 0);
    auto* adapters = child<QComboBox>(dialog, "gpuAdapterComboBox");
    QCOMPARE(adapters->currentText(), QStringLiteral("Saved GPU is unavailable (automatic fallback)"));
    // The text shown is a fixed sentence, while the item's data keeps the saved id whole, so the
    // long id is neither displayed nor lost.
    QCOMPARE(adapters->currentData().toString(), "<b>" + longId + "</b>");
    // The NDI trademark notice of the add-on page is the program's own link, rich text by design.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        QVERIFY2(label->textFormat() == Qt::PlainText || label->text().isEmpty() || !label->text().contains('<')
                     || label->objectName() == QLatin1String("ndiTrademarkNotice"),
                 qPrintable(label->objectName()));
    // Has to come before the next write, which replaces these bytes.
    QCOMPARE(fileBytes(path_), bytes);
    writeFileBytes(path_, "[time]\nfontSize=100\n");
    dialog.reloadFromSettings();
    // A readable number that is too large is clamped, 100 to 48, whereas the unreadable size above
    // gave the default of 12.
    QCOMPARE(child<QSpinBox>(dialog, "currentTimeFontSize")->value(), 48);
}

// The button only emits a request. The busy state comes from outside through
// setTimeSyncInProgress(), so the test plays the part of the dialog's owner.
void TestSystemSettingsPages::timeSyncState()
{
    ControllerSettingsDialog dialog(nullptr, nullptr);
    QSignalSpy requested(&dialog, &ControllerSettingsDialog::timeSynchronizationRequested);
    auto* button = child<QPushButton>(dialog, "timeSyncButton");
    auto* status = child<QLabel>(dialog, "timeStatusLabel");
    button->click();
    QCOMPARE(requested.size(), 1);
    // While the work runs, the fixed progress text is shown and the message passed in is dropped.
    dialog.setTimeSyncInProgress(true, QStringLiteral("ignored"));
    QVERIFY(!button->isEnabled());
    QCOMPARE(status->text(), QStringLiteral("Synchronizing time..."));
    // At the end the message itself is shown. Its tags must appear as typed, because the label is
    // plain text.
    dialog.setTimeSyncInProgress(false, QStringLiteral("<b>done</b>"));
    QVERIFY(button->isEnabled());
    QCOMPARE(status->text(), QStringLiteral("<b>done</b>"));
    QCOMPARE(status->textFormat(), Qt::PlainText);
}

// Switches to Japanese and back through the box of an open dialog; title, status, button and
// stored code have to follow without reopening it.
void TestSystemSettingsPages::languageSwitchRetitlesTheDialog()
{
    // Declared before the dialog, which is given a pointer to it, so it is also destroyed after
    // the dialog.
    plovis::UiLanguageManager languages(qApp);
    QVERIFY(languages.setLanguage(plovis::UiLanguage::English));
    ControllerSettingsDialog dialog(&languages, nullptr);
    const QString englishTitle = dialog.windowTitle();
    auto* box = child<QComboBox>(dialog, "languageComboBox");
    auto* status = child<QLabel>(*dialog.timeLanguagePage(), "languageStatusLabel");
    QSignalSpy changed(&languages, &plovis::UiLanguageManager::languageChanged);
    // English is already current, so choosing it again must not announce a change. Items are found
    // by their data and not by position, so the order of the languages may change.
    box->setCurrentIndex(box->findData(int(plovis::UiLanguage::English)));
    QCOMPARE(changed.size(), 0);
    box->setCurrentIndex(box->findData(int(plovis::UiLanguage::Japanese)));
    QCOMPARE(changed.size(), 1);
    // The title may change only after the event loop has delivered the language change, hence a
    // wait and not a direct comparison. The qtTrId() calls that follow then give the Japanese
    // texts.
    QVERIFY(QTest::qWaitFor([&] { return dialog.windowTitle() != englishTitle; }, kTimerWaitMs));
    QCOMPARE(dialog.windowTitle(), qtTrId("settings.title"));
    QCOMPARE(status->text(), qtTrId("settings.language.changed").arg(QStringLiteral("日本語")));
    QCOMPARE(status->property("error").toBool(), false);
    QCOMPARE(storedValue("ui/language").toString(), QStringLiteral("ja"));
    QCOMPARE(child<QPushButton>(dialog, "timeSyncButton")->text(), qtTrId("settings.time.sync"));
    box->setCurrentIndex(box->findData(int(plovis::UiLanguage::English)));
    QVERIFY(QTest::qWaitFor([&] { return dialog.windowTitle() == englishTitle; }, kTimerWaitMs));
}

// `current` is the selected index. With nothing stored it is 0, the automatic item; a stored id
// that matches no adapter gets an extra last item, which is index 2 after one real adapter. When
// the list is unavailable, the automatic item remains alone.
void TestSystemSettingsPages::adapterItems_data()
{
    QTest::addColumn<QByteArray>("adapters");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("current");
    QTest::newRow("no stored id") << QByteArray(kOneAdapter) << QByteArray()
                                  << QStringList{"Automatic (ON AIR display GPU)", "Render Card"} << 0;
    QTest::newRow("missing id") << QByteArray(kOneAdapter) << QByteArray("[video]\ngpuAdapterId=gone:0\n")
                                << QStringList{"Automatic (ON AIR display GPU)", "Render Card",
                                               "Saved GPU is unavailable (automatic fallback)"}
                                << 2;
    QTest::newRow("twin adapters") << QByteArray(kTwinAdapters) << QByteArray()
                                   << QStringList{"Automatic (ON AIR display GPU)", "Twin", "Twin"} << 0;
    QTest::newRow("no adapter list") << QByteArray(R"({"factoryUnavailable":true})") << QByteArray()
                                     << QStringList{"Automatic (ON AIR display GPU)"} << 0;
}

// Checks the items and the selection first, then what choosing an item stores.
void TestSystemSettingsPages::adapterItems()
{
    QFETCH(QByteArray, adapters);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, texts);
    QFETCH(int, current);
    writeAdapters(adapters.constData());
    if (!file.isEmpty())
        writeFileBytes(path_, file);
    const QByteArray before = fileBytes(path_);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    auto* box = child<QComboBox>(dialog, "gpuAdapterComboBox");
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    QCOMPARE(shown, texts);
    QCOMPARE(box->currentIndex(), current);
    // Opening the dialog on a missing adapter must not rewrite the saved id; the adapter may be
    // back at the next start.
    QCOMPARE(fileBytes(path_), before);
    // True for the twin row only: the row with the missing id also has three texts, but its last
    // two differ.
    if (texts.size() == 3 && texts[1] == texts[2]) {
        const QString first = box->itemData(1).toString();
        const QString second = box->itemData(2).toString();
        // The ids must agree in everything but the last character, which is 0 for the first twin
        // and 1 for the second.
        QCOMPARE(first.chopped(1), second.chopped(1));
        QVERIFY(first.endsWith(QLatin1Char('0')) && second.endsWith(QLatin1Char('1')));
    }
    // Choosing the current item again stores the same id; the automatic item an empty one.
    const QString stored = box->currentData().toString();
    // In the row with the missing id this chooses the unavailable item again, and "gone:0" has to
    // be stored unchanged.
    emit box->activated(current);
    QCOMPARE(storedValue("video/gpuAdapterId").toString(), stored);
    box->setCurrentIndex(0);
    emit box->activated(0);
    QCOMPARE(storedValue("video/gpuAdapterId").toString(), QString());
    QCOMPARE(box->currentIndex(), 0);
}

// The pending text is a comparison with the startup values and not a flag that stays set: adapter
// 1 makes it pending and adapter 0 clears it, then software decoding does the same on its own.
void TestSystemSettingsPages::restartNoteBothWays()
{
    writeAdapters(kOneAdapter);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    auto* box = child<QComboBox>(dialog, "gpuAdapterComboBox");
    auto* software = child<QCheckBox>(dialog, "softwareDecodingCheckBox");
    auto* restart = child<QLabel>(dialog, "gpuRestartLabel");
    const QString note = qtTrId("settings.gpu.restart_note");
    const QString pending = qtTrId("settings.gpu.restart_pending");
    QCOMPARE(restart->text(), note);
    box->setCurrentIndex(1);
    emit box->activated(1);
    QCOMPARE(restart->text(), pending);
    box->setCurrentIndex(0);
    emit box->activated(0);
    QCOMPARE(restart->text(), note);
    software->click();
    QCOMPARE(restart->text(), pending);
    QCOMPARE(storedValue("video/softwareDecoding").toString(), QStringLiteral("true"));
    software->click();
    QCOMPARE(restart->text(), note);
    // The runtime text does not move with a save.
    QCOMPARE(child<QLabel>(dialog, "gpuRuntimeLabel")->text(), qtTrId("settings.gpu.not_started"));
}

// The properties are set before the dialog is built, since the label is checked without a refresh.
// The adapter name holds tags that must show literally, and the lines must come in this order:
// adapter, decoding, fallback.
void TestSystemSettingsPages::runtimeText()
{
    qApp->setProperty("gpu.activeName", QStringLiteral("<b>Render Card</b>"));
    qApp->setProperty("gpu.activeSoftwareDecoding", true);
    qApp->setProperty("gpu.requestedAdapterMissing", true);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    auto* runtime = child<QLabel>(dialog, "gpuRuntimeLabel");
    QCOMPARE(runtime->textFormat(), Qt::PlainText);
    const QStringList lines = runtime->text().split(QLatin1Char('\n'));
    QCOMPARE(lines, (QStringList{"Current GPU: <b>Render Card</b>", "Video decoding: Software (GPU rendering remains enabled)",
                                 qtTrId("settings.gpu.fallback")}));
}

// With nothing stored the box is ticked. Each click has to store the choice and apply it at once,
// and the note below the box reports the state reached.
void TestSystemSettingsPages::playoutPriority()
{
    ControllerSettingsDialog dialog(nullptr, nullptr);
    auto* box = child<QCheckBox>(dialog, "prioritizePlayoutCheckBox");
    auto* note = child<QLabel>(dialog, "prioritizePlayoutNote");
    QVERIFY(box->isChecked());
    box->click();
    QVERIFY(!box->isChecked());
    QCOMPARE(storedValue("performance/prioritizePlayout").toString(), QStringLiteral("false"));
    QVERIFY2(note->text().endsWith(QStringLiteral("Now: CPU normal, GPU normal, memory normal")), qPrintable(note->text()));
    box->click();
    // Stops after "memory " because the words that follow are not fixed here; contains() is used
    // where the check above could use endsWith().
    QVERIFY2(note->text().contains(QStringLiteral("Now: CPU high, power throttling off, GPU high, memory ")),
             qPrintable(note->text()));
    QCOMPARE(child<QLabel>(dialog, "gpuErrorLabel")->text(), QString());
}

// The expected text is the end of the note, from "Now:" on. The CPU claim stands without a remark,
// since QuietResources has no switch that takes it away.
void TestSystemSettingsPages::playoutPriorityWithoutSomeClaims_data()
{
    QTest::addColumn<bool>("inJapanese");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English") << false
                             << QStringLiteral("Now: CPU high, power throttling off (not available on this system), GPU high "
                                               "(not available on this system), memory kept resident (not available on this "
                                               "system)");
    QTest::newRow("Japanese") << true
                              << QStringLiteral("現在: CPU 高、省電力による速度制限なし（このシステムにはありません）、GPU 高"
                                                "（このシステムにはありません）、メモリの常駐（このシステムにはありません）");
}

// Claims the system does not have are said to be not available here, in the page's language;
// none of them reads as failed.
void TestSystemSettingsPages::playoutPriorityWithoutSomeClaims()
{
    QFETCH(bool, inJapanese);
    QFETCH(QString, expected);
    // Declared before the scope guard, so it still exists when the guard removes it: locals are
    // destroyed in reverse order.
    QTranslator japanese;
    if (inJapanese) {
        QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        // With English taken out, a text missing in Japanese cannot be filled in from the English
        // catalogue and pass unnoticed.
        QCoreApplication::removeTranslator(&english_);
        QCoreApplication::installTranslator(&japanese);
    }
    // A failing check returns from the function early, so the shared flag and translator are
    // restored by a guard and not by closing lines. The dialog is declared later and is gone by
    // then.
    const auto restore = qScopeGuard([&] {
        resources_.lacking = false;
        QCoreApplication::removeTranslator(&japanese);
        QCoreApplication::installTranslator(&english_);
    });
    // The flag comes first, then the mode is applied, then the dialog opens, so the claims are
    // already lacking when the note is made.
    resources_.lacking = true;
    plovis::applyPerformanceMode(true, resources_);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    auto* note = child<QLabel>(dialog, "prioritizePlayoutNote");
    QVERIFY2(note->text().endsWith(expected), qPrintable(note->text()));
    // Looks for both words in both rows, so a note in the wrong language cannot hide a failure.
    QVERIFY2(!note->text().contains(QLatin1String("failed")) && !note->text().contains(QStringLiteral("失敗")),
             qPrintable(note->text()));
}

PLOVIS_TEST_MAIN(TestSystemSettingsPages)
#include "tst_systemsettingspages.moc"
