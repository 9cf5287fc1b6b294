// The settings dialog's switcher page: what each model shows, each model keeping its own
// connection, the transport choice, the connection line, storing on editing's end only, hostile
// "switcher/" keys and a store that fails. Offscreen, against the isolated settings file.
#include "settings/widgets/controllersettingsdialog.h"
#include "switcher/switchercontroller.h"
#include "switcher/switchercontrolsettings.h"

#include "app/settingsstore.h"
#include "settingstestfiles.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTranslator>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

namespace {

using settings_test::child;
using settings_test::fileBytes;
using settings_test::writeFileBytes;

// Visibility within the card: the page itself is hidden while another page is current.
QWidget* card(const ControllerSettingsDialog& dialog)
{
    // Throughout these tests rows are judged visible relative to this card, so most of them never
    // need to show the dialog.
    return child<QWidget>(dialog, "switcherSettingsCard");
}

QComboBox* modelBox(const ControllerSettingsDialog& dialog)
{
    return child<QComboBox>(dialog, "rolandModelComboBox");
}

// Item data holds the enum value as an int, so the order of the list doesn't matter. Choosing the
// model that is already current changes no index and therefore triggers nothing.
void chooseModel(const ControllerSettingsDialog& dialog, SwitcherModel model)
{
    QComboBox* box = modelBox(dialog);
    box->setCurrentIndex(box->findData(int(model)));
}

// Text typed into a field, then its editing ended as the operator's Tab or Return would.
void typeAndFinish(QLineEdit* edit, const QString& text)
{
    // Setting text from code does not emit editingFinished, and the page stores a text field on
    // that signal. It is emitted by hand here, which also spares the test from needing keyboard
    // focus.
    edit->setText(text);
    emit edit->editingFinished();
}

void setPort(QSpinBox* box, int port)
{
    box->setValue(port);
    emit box->editingFinished();
}

// Every text the page shows outside the password field: labels, tooltips, item texts.
QString shownTexts(const ControllerSettingsDialog& dialog)
{
    // Used to search the page for a leaked password, so it walks every child widget, hidden ones
    // too.
    QStringList texts;
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        texts << widget->toolTip() << widget->accessibleName() << widget->accessibleDescription();
        if (auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        if (auto* box = qobject_cast<const QCheckBox*>(widget))
            texts << box->text();
        // Only fields that echo normally are read. The password field echoes dots and is left out,
        // as it rightly holds the secret.
        if (auto* line = qobject_cast<const QLineEdit*>(widget); line && line->echoMode() == QLineEdit::Normal)
            texts << line->text();
    }
    return texts.join(QLatin1Char('\n'));
}

// Loads the settings afresh on each call and doesn't ask the dialog, so it tells what was saved,
// not what is shown.
plovis::SwitcherControlSettings stored()
{
    return plovis::loadSwitcherControlSettings();
}

} // namespace

// Each test starts without a settings file and builds its own dialog. A test that needs stored
// values writes them before it constructs the dialog, then changes widgets and compares the page,
// the emitted signal and the stored record.
class TestSwitcherSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachModelShowsItsRows_data();
    void eachModelShowsItsRows();
    void eachModelKeepsItsOwnConnection();
    void usbMidiOnALanModel();
    void serialNameAndDeviceIdStored();
    void connectionLine_data();
    void connectionLine();
    void hostStoredTrimmedWhenEditingEnds();
    void hostileSwitcherKeys_data();
    void hostileSwitcherKeys();
    void failedSaveIsReportedAndEmitsNothing();
    void checkButtonClosesTheDialogForOneWindow();

private:
    QString path_;
    // Installing a translator doesn't hand over ownership, so it has to live as long as the test
    // object.
    QTranslator english_;
};

// The tests compare English texts, so the translation is installed before the first dialog is
// built. The device list program is pointed at a path that doesn't exist, which keeps the results
// independent of the machine's audio devices.
void TestSwitcherSettingsPage::initTestCase()
{
    QVERIFY(english_.load(QStringLiteral(":/i18n/plovis_en.qm")));
    QCoreApplication::installTranslator(&english_);
    ControllerSettingsDialog::setAudioDeviceListProgramForTests(QStringLiteral("/nonexistent/list-program"));
}

// Removal may fail because there is no file yet, which is fine, so the result is ignored.
void TestSwitcherSettingsPage::init()
{
    path_ = settingsFilePath();
    QFile::remove(path_);
}

// Also clears away the FIFO if the failed-save test stops halfway, so the next test doesn't trip
// over it.
void TestSwitcherSettingsPage::cleanup()
{
    QFile::remove(path_);
}

// The model column is both the enum value and the combo box's item data. The rows column lists the
// visible groups as words; an empty string means that none of the four is shown. A password length
// of 0 stands for a model without a password row.
void TestSwitcherSettingsPage::eachModelShowsItsRows_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("transportRow");
    QTest::addColumn<QString>("rows"); // of lan, password, serial, midi
    QTest::addColumn<int>("passwordLength");
    QTest::addColumn<int>("sources");
    QTest::addColumn<bool>("takeOnAirEnabled");

    QTest::newRow("V-8HD") << 0 << "V-8HD (USB MIDI)" << false << "" << 0 << 8 << true;
    QTest::newRow("VR-50HD MK II") << 1 << "VR-50HD MK II (LAN) — trial" << false << "lan" << 0 << 4 << true;
    // The one model here whose on-air follow option is disabled; the page must then give the
    // reason in its help and tooltip.
    QTest::newRow("V-600UHD") << 2 << "V-600UHD (LAN) — trial" << false << "lan password" << 4 << 8 << false;
    // Read as: model 3 has a transport choice, shows the LAN and password rows, takes a password
    // of 4 characters and offers sources 1 to 16.
    QTest::newRow("V-160HD") << 3 << "V-160HD (LAN / USB MIDI) — trial" << true << "lan password" << 4 << 16 << true;
    QTest::newRow("V-80HD") << 4 << "V-80HD (LAN / USB MIDI) — trial" << true << "lan password" << 8 << 8 << true;
    QTest::newRow("V-1-4K") << 5 << "V-1-4K (LAN / USB MIDI) — trial" << true << "lan password" << 8 << 5 << true;
    QTest::newRow("V-1HD+") << 6 << "V-1HD+ (RS-232 / USB–RS-232) — trial" << false << "serial" << 0 << 4 << true;
    QTest::newRow("V-1SDI") << 7 << "V-1SDI (USB MIDI) — trial" << false << "" << 0 << 4 << true;
    // The only row that expects the device id field; the other USB MIDI models show no connection
    // field at all or start on LAN.
    QTest::newRow("V-1HD") << 8 << "V-1HD (USB MIDI) — trial" << false << "midi" << 0 << 4 << true;
    QTest::newRow("V-02HD MK II") << 9 << "V-02HD MK II (USB MIDI) — trial" << false << "" << 0 << 2 << true;
    QTest::newRow("VR-4HD") << 10 << "VR-4HD (USB MIDI) — trial" << false << "" << 0 << 4 << true;
    QTest::newRow("VR-6HD") << 11 << "VR-6HD (LAN / USB MIDI) — trial" << true << "lan password" << 4 << 6 << true;
    QTest::newRow("VR-120HD") << 12 << "VR-120HD (LAN / USB MIDI) — trial" << true << "lan password" << 4 << 12 << true;
}

void TestSwitcherSettingsPage::eachModelShowsItsRows()
{
    QFETCH(int, model);
    QFETCH(QString, item);
    QFETCH(bool, transportRow);
    QFETCH(QString, rows);
    QFETCH(int, passwordLength);
    QFETCH(int, sources);
    QFETCH(bool, takeOnAirEnabled);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    QSignalSpy changed(&dialog, &ControllerSettingsDialog::switcherControlSettingsChanged);
    QComboBox* box = modelBox(dialog);
    // Equals the number of rows in the table, so a model added to the page without a row here
    // fails the test.
    QCOMPARE(box->count(), 13);
    QCOMPARE(box->itemText(box->findData(model)), item);
    // The V-8HD is shown first: it is chosen again from another model.
    if (model == 0)
        chooseModel(dialog, SwitcherModel::V14K);
    chooseModel(dialog, SwitcherModel(model));
    // For model 0 the detour through another model emits once and the return emits again, hence 2.
    // Any other model is one change away from the initial one.
    QCOMPARE(changed.size(), model == 0 ? 2 : 1);
    QCOMPARE(changed.last().first().value<plovis::SwitcherControlSettings>().model, SwitcherModel(model));
    QCOMPARE(stored().model, SwitcherModel(model));

    const auto shown = [&dialog](QWidget* widget) { return widget->isVisibleTo(card(dialog)); };
    QCOMPARE(shown(child<QComboBox>(dialog, "rolandTransportComboBox")), transportRow);
    // A substring search is enough, because none of the four words is contained in another.
    QCOMPARE(shown(child<QWidget>(dialog, "rolandLanSettings")), rows.contains(u"lan"));
    auto* password = child<QLineEdit>(dialog, "rolandPasswordEdit");
    QCOMPARE(shown(password), rows.contains(u"password"));
    QCOMPARE(shown(child<QLineEdit>(dialog, "rolandSerialEdit")), rows.contains(u"serial"));
    QCOMPARE(shown(child<QSpinBox>(dialog, "rolandMidiIdSpin")), rows.contains(u"midi"));
    // Without a password row the field's length and name mean nothing, so they are checked only
    // for models that have one.
    if (passwordLength > 0) {
        QCOMPARE(password->maxLength(), passwordLength);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(password->accessibleName(), QStringLiteral("Network password (%1 characters)").arg(passwordLength));
    }
    auto* source = child<QSpinBox>(dialog, "rolandV8HdSourceSpinBox");
    QCOMPARE(source->minimum(), 1);
    QCOMPARE(source->maximum(), sources);
    auto* takeOnAir = child<QCheckBox>(dialog, "rolandTakeOnAirWhenProgramSelectedCheckBox");
    QCOMPARE(takeOnAir->isEnabled(), takeOnAirEnabled);
    const QString help = child<QLabel>(dialog, "rolandModelHelp")->text();
    const QString noReceive = qtTrId("switcher.trial.no_receive");
    // The same sentence has to appear in the help and as the disabled box's tooltip, and in
    // neither place when the option works.
    QCOMPARE(help.contains(noReceive), !takeOnAirEnabled);
    QCOMPARE(takeOnAir->toolTip(), takeOnAirEnabled ? QString() : noReceive);
    QCOMPARE(help.contains(qtTrId("switcher.trial.unverified")), model != 0);
    // Every model fades on its own transport.
    QVERIFY(child<QCheckBox>(dialog, "rolandFtbFollowsProgramCheckBox")->isEnabled());

    // The follow texts carry the source number, whichever value is typed.
    source->setValue(sources);
    QCOMPARE(child<QCheckBox>(dialog, "rolandTakeProgramWhenOnAirCheckBox")->text(),
             QStringLiteral("When Orvane goes ON AIR, put source %1 on Program Out").arg(sources));
    QCOMPARE(takeOnAir->text(), QStringLiteral("When source %1 is switched on the Roland, take Orvane ON AIR").arg(sources));
    // Source numbers are stored as soon as the value changes; no editingFinished was emitted here.
    // For the V-160HD the texts above name source 16 and the record must hold 16.
    QCOMPARE(plovis::switcherConnectionForModel(stored()).sourceNumber, sources);
}

// Goes from one LAN model to another and back. Both use the same widgets, so a value that isn't
// swapped on a model change would show up under the wrong model.
void TestSwitcherSettingsPage::eachModelKeepsItsOwnConnection()
{
    ControllerSettingsDialog dialog(nullptr, nullptr);
    auto* host = child<QLineEdit>(dialog, "rolandHostEdit");
    auto* port = child<QSpinBox>(dialog, "rolandPortSpinBox");
    auto* password = child<QLineEdit>(dialog, "rolandPasswordEdit");
    chooseModel(dialog, SwitcherModel::Vr50HdMk2);
    typeAndFinish(host, QStringLiteral("10.0.0.5"));
    setPort(port, 9001);
    chooseModel(dialog, SwitcherModel::V600Uhd);
    QCOMPARE(host->text(), QString());
    QCOMPARE(port->value(), 8023);
    typeAndFinish(host, QStringLiteral("10.0.0.6"));
    // Four characters, the most this model's field accepts; a longer one would be cut and the
    // comparisons below would fail. The percent sign makes the URL-encoded form differ from the
    // plain one, so the file is searched for both.
    const QString secret = QStringLiteral("Qz7%");
    typeAndFinish(password, secret);
    chooseModel(dialog, SwitcherModel::Vr50HdMk2);
    QCOMPARE(host->text(), QStringLiteral("10.0.0.5"));
    QCOMPARE(port->value(), 9001);
    QVERIFY(!password->isVisibleTo(card(dialog)));
    chooseModel(dialog, SwitcherModel::V600Uhd);
    QCOMPARE(host->text(), QStringLiteral("10.0.0.6"));
    QCOMPARE(password->text(), secret);

    // The password reaches the record and the sealed store only.
    QCOMPARE(plovis::switcherConnectionForModel(stored()).password, secret);
    const QByteArray bytes = fileBytes(path_);
    // Proves that the file was read and holds this model's profile. Without it the two searches
    // below would also pass on an empty file.
    QVERIFY(bytes.contains("v600uhd"));
    QVERIFY(!bytes.contains(secret.toUtf8()));
    QVERIFY(!bytes.contains(QUrl::toPercentEncoding(secret)));
    QVERIFY(!shownTexts(dialog).contains(secret));
}

void TestSwitcherSettingsPage::usbMidiOnALanModel()
{
    {
        // The inner block matters: QSettings writes its changes out at the latest when it is
        // destroyed, and the dialog must find them on disk.
        QSettings settings(path_, QSettings::IniFormat);
        settings.setValue("switcher/roland/model", "v160hd");
        // The profile names no transport, so the page is expected to start on LAN.
        settings.setValue("switcher/roland/profiles",
                          QVariantMap{{"v160hd", QVariantMap{{"host", "192.168.2.10"}, {"ftbFollowsProgram", true}}}});
    }
    ControllerSettingsDialog dialog(nullptr, nullptr);
    auto* transport = child<QComboBox>(dialog, "rolandTransportComboBox");
    auto* ftb = child<QCheckBox>(dialog, "rolandFtbFollowsProgramCheckBox");
    auto* help = child<QLabel>(dialog, "rolandModelHelp");
    auto* lan = child<QWidget>(dialog, "rolandLanSettings");
    const QString midiHelp = qtTrId("settings.switcher.roland.midi_help");
    const QString noFade = qtTrId("switcher.trial.no_fade");
    QVERIFY(ftb->isEnabled() && ftb->isChecked());
    QVERIFY(lan->isVisibleTo(card(dialog)));
    QVERIFY(help->text().contains(QStringLiteral("LAN FTB requires firmware 3.30 or later")));

    // The transport items carry a bool as data, true for USB MIDI and false for LAN.
    transport->setCurrentIndex(transport->findData(true));
    QVERIFY(!lan->isVisibleTo(card(dialog)));
    QVERIFY(help->text().contains(midiHelp));
    QVERIFY(help->text().contains(noFade));
    QVERIFY(!help->text().contains(QStringLiteral("LAN FTB")));
    QVERIFY(!ftb->isEnabled());
    // The box is unchecked only on the page. The stored preference stays true, as checked below,
    // so going back to LAN can tick it again.
    QVERIFY(!ftb->isChecked());
    QCOMPARE(ftb->toolTip(), noFade);
    const SwitcherConnectionSettings overUsb = plovis::switcherConnectionForModel(stored());
    QVERIFY(overUsb.useUsbMidi);
    QVERIFY(overUsb.ftbFollowsProgram); // the preference waits for a transport that fades
    // The hidden LAN host must survive the switch as well, or returning to LAN would lose the
    // address.
    QCOMPARE(overUsb.host, QStringLiteral("192.168.2.10"));

    transport->setCurrentIndex(transport->findData(false));
    QVERIFY(lan->isVisibleTo(card(dialog)));
    QVERIFY(!help->text().contains(midiHelp));
    QVERIFY(ftb->isEnabled() && ftb->isChecked());
    QCOMPARE(ftb->toolTip(), QString());
    QVERIFY(!plovis::switcherConnectionForModel(stored()).useUsbMidi);
}

// The COM name is stored as the operator names it (the RS-232 layer maps it to a device); the
// device id is shown in hexadecimal.
void TestSwitcherSettingsPage::serialNameAndDeviceIdStored()
{
    // Sets one field on each of two models, then returns to the first to see that its port name
    // and baud rate were kept.
    ControllerSettingsDialog dialog(nullptr, nullptr);
    chooseModel(dialog, SwitcherModel::V1HdPlus);
    typeAndFinish(child<QLineEdit>(dialog, "rolandSerialEdit"), QStringLiteral("COM12"));
    auto* baud = child<QComboBox>(dialog, "rolandBaudCombo");
    // The rate is looked up by item data, not by its text or position.
    baud->setCurrentIndex(baud->findData(115200));
    SwitcherConnectionSettings c = plovis::switcherConnectionForModel(stored());
    QCOMPARE(c.serialPort, QStringLiteral("COM12"));
    QCOMPARE(c.baudRate, 115200);

    chooseModel(dialog, SwitcherModel::V1Hd);
    auto* id = child<QSpinBox>(dialog, "rolandMidiIdSpin");
    // Value shown for a model with no stored device id; 16 is 0x10.
    QCOMPARE(id->value(), 16);
    id->setValue(31);
    // 31 is 1 × 16 + 15, so the box shows 0x1f, prefix included, while the record keeps the plain
    // number 31.
    QCOMPARE(id->text(), QStringLiteral("0x1f"));
    QCOMPARE(plovis::switcherConnectionForModel(stored()).midiDeviceId, 31);
    chooseModel(dialog, SwitcherModel::V1HdPlus);
    QCOMPARE(child<QLineEdit>(dialog, "rolandSerialEdit")->text(), QStringLiteral("COM12"));
    QCOMPARE(baud->currentData().toInt(), 115200);
}

// The cases follow an order of precedence: a disabled switcher wins over everything, then ready,
// then a detail that begins with "Released", and whatever is left reads "No Connection". The
// detail goes to the tooltip only when it adds something, so "Connected" and "Disabled" leave it
// empty.
void TestSwitcherSettingsPage::connectionLine_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("off, whatever the controller says") << false << true << "Connected" << "Disabled" << "";
    QTest::newRow("ready") << true << true << "Connected" << "Ready" << "";
    QTest::newRow("released") << true << false << "Released: the secondary PC controls the switcher"
                              << "Controlled by the secondary PC" << "Released: the secondary PC controls the switcher";
    // Differs from the row above in the first letter's case, and that alone makes it an ordinary
    // failure. The detail is still shown as the tooltip.
    QTest::newRow("released is case-sensitive") << true << false << "released: later" << "No Connection" << "released: later";
    // Qt renders a tooltip that looks like markup as rich text. The detail is therefore escaped
    // and wrapped in a paragraph, so the tags appear as typed characters.
    QTest::newRow("markup from the device stays text")
        << true << false << "<b>V-160HD</b>: refused" << "No Connection" << "<p>&lt;b&gt;V-160HD&lt;/b&gt;: refused</p>";
    QTest::newRow("no controller") << true << false << "Disabled" << "No Connection" << "";
    QTest::newRow("no detail") << true << false << "" << "No Connection" << "";
}

void TestSwitcherSettingsPage::connectionLine()
{
    QFETCH(bool, enabled);
    QFETCH(bool, ready);
    QFETCH(QString, detail);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    auto* label = child<QLabel>(dialog, "rolandConnectionLabel");
    // The state before any status arrives: switched off, and with no controller there is nothing
    // to check, so the button is disabled.
    QCOMPARE(label->text(), QStringLiteral("Disabled"));
    QVERIFY(!child<QPushButton>(dialog, "rolandCheckButton")->isEnabled());
    // Enabling comes before the status, since the line depends on both. In the first row the box
    // is already clear and nothing changes.
    child<QCheckBox>(dialog, "rolandV8HdEnabledCheckBox")->setChecked(enabled);
    dialog.updateSwitcherConnectionStatus(ready, detail);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->toolTip(), toolTip);
    QCOMPARE(label->isEnabled(), enabled);
    // The property combines both inputs: in the first row the controller says ready, yet it must
    // be false because the switcher is off.
    QCOMPARE(label->property("ready").toBool(), enabled && ready);
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void TestSwitcherSettingsPage::hostStoredTrimmedWhenEditingEnds()
{
    {
        QSettings settings(path_, QSettings::IniFormat);
        // Picks a model with a LAN row, as the host field must be visible to take focus and keys.
        settings.setValue("switcher/roland/model", "v600uhd");
    }
    ControllerSettingsDialog dialog(nullptr, nullptr);
    dialog.selectPage(QStringLiteral("switcher"));
    dialog.show();
    // Real key events are sent in this test, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy changed(&dialog, &ControllerSettingsDialog::switcherControlSettingsChanged);
    // Taken after the dialog opened, so a difference later can come only from the typing.
    const QByteArray before = fileBytes(path_);
    auto* host = child<QLineEdit>(dialog, "rolandHostEdit");
    host->setFocus();
    // One space before the address and one after it; both must be gone from the stored host, but
    // not a single keystroke may be stored by itself.
    QTest::keyClicks(host, QStringLiteral(" 10.1.2.3"));
    QTest::keyClick(host, Qt::Key_Space);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(fileBytes(path_), before);
    // Return ends the editing. Exactly one change is emitted for the whole entry, and the signal,
    // the record and the page's own settings all carry the trimmed host.
    QTest::keyClick(host, Qt::Key_Return);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(plovis::switcherConnectionForModel(changed.first().first().value<plovis::SwitcherControlSettings>()).host,
             QStringLiteral("10.1.2.3"));
    QCOMPARE(plovis::switcherConnectionForModel(stored()).host, QStringLiteral("10.1.2.3"));
    QCOMPARE(child<QLabel>(dialog, "switcherStatusLabel")->text(),
             QStringLiteral("Switcher Control settings are saved automatically."));
    // The owner's read after closing carries what the page shows.
    QCOMPARE(plovis::switcherConnectionForModel(dialog.switcherSettingsFromPage()).host, QStringLiteral("10.1.2.3"));
}

// Raw lines first, then values written as QSettings writes them.
void TestSwitcherSettingsPage::hostileSwitcherKeys_data()
{
    // In each row one of the first two columns is filled and the other empty. Raw bytes cover
    // files that QSettings would not write itself; values cover typed members inside the profile
    // map. The last three columns are what the page must show.
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("host");

    // An unknown model falls back to model 0 with the default port 8023. In an INI key the
    // backslash separates groups, so this is switcher/roland/model.
    QTest::newRow("model 99") << QByteArray("[switcher]\nroland\\model=99\n") << QVariantMap() << 0 << 8023 << "";
    QTest::newRow("model nan") << QByteArray("[switcher]\nroland\\model=nan\n") << QVariantMap() << 0 << 8023 << "";
    QTest::newRow("model in another case")
        << QByteArray("[switcher]\nroland\\model=V160HD\n") << QVariantMap() << 0 << 8023 << "";
    // Unusable profiles don't spoil the model: it stays at 3 and only its connection falls back to
    // defaults.
    QTest::newRow("profiles no map") << QByteArray("[switcher]\nroland\\model=v160hd\nroland\\profiles=not a map\n")
                                     << QVariantMap() << 3 << 8023 << "";
    QTest::newRow("profiles a broken variant")
        << QByteArray("[switcher]\nroland\\model=v160hd\nroland\\profiles=@Variant(\\0\\0\\0\\x7f\n") << QVariantMap()
        << 3 << 8023 << "";
    // The port is limited to 65535, and the number 42 as host gives an empty host instead of the
    // text "42". Broken or unknown neighbours in the map must not disturb the v160hd entry.
    QTest::newRow("profile port 1e9, members of the wrong type")
        << QByteArray()
        << QVariantMap{{"switcher/roland/model", "v160hd"},
                       {"switcher/roland/profiles",
                        QVariantMap{{"v160hd", QVariantMap{{"port", 1e9}, {"host", 42}, {"sourceNumber", "nan"}}},
                                    {"v600uhd", "not an object"}, {"unknown", QVariantMap{{"port", 1}}}}}}
        << 3 << 65535 << "";
    QTest::newRow("profile port nan")
        << QByteArray()
        << QVariantMap{{"switcher/roland/model", "v160hd"},
                       {"switcher/roland/profiles", QVariantMap{{"v160hd", QVariantMap{{"port", qQNaN()}}}}}}
        << 3 << 8023 << "";
    // Older keys outside the profile map are still read for this model. The port is limited to
    // 65535 as in a profile, and the markup in the host stays plain text in the field.
    QTest::newRow("legacy port huge, host with markup")
        << QByteArray("[switcher]\nroland\\model=vr50hd-mk2\nrolandVr50Hd\\port=1000000000\n"
                      "rolandVr50Hd\\host=<b>10.0.0.1</b>\n")
        << QVariantMap() << 1 << 65535 << "<b>10.0.0.1</b>";
    // Here the result is 1, whereas a NaN in a profile gives the default 8023; the two ways of
    // reading differ.
    QTest::newRow("legacy port nan") << QByteArray("[switcher]\nroland\\model=vr50hd-mk2\nrolandVr50Hd\\port=nan\n")
                                     << QVariantMap() << 1 << 1 << "";
}

void TestSwitcherSettingsPage::hostileSwitcherKeys()
{
    QFETCH(QByteArray, raw);
    QFETCH(QVariantMap, values);
    QFETCH(int, model);
    QFETCH(int, port);
    QFETCH(QString, host);
    if (!raw.isEmpty())
        writeFileBytes(path_, raw);
    if (!values.isEmpty()) {
        // Leaving this block writes the values out before the file is read below.
        QSettings settings(path_, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    const QByteArray file = fileBytes(path_);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    QCOMPARE(modelBox(dialog)->currentData().toInt(), model);
    QCOMPARE(child<QSpinBox>(dialog, "rolandPortSpinBox")->value(), port);
    // At most 15 characters are expected, the length of the longest dotted IPv4 address. The
    // markup host has 3 + 8 + 4 = 15, so it just fits whole.
    QCOMPARE(child<QLineEdit>(dialog, "rolandHostEdit")->text(), host.left(15));
    QVERIFY(!child<QCheckBox>(dialog, "rolandV8HdEnabledCheckBox")->isChecked());
    // Reloading goes over the same bad values a second time and must come to the same model.
    dialog.reloadFromSettings();
    QCOMPARE(modelBox(dialog)->currentData().toInt(), model);
    // Opening and reloading store nothing.
    QCOMPARE(fileBytes(path_), file);
}

// First blocks the save and checks that the page says so, then clears the way and checks that the
// next change also stores the one that failed.
void TestSwitcherSettingsPage::failedSaveIsReportedAndEmitsNothing()
{
    ControllerSettingsDialog dialog(nullptr, nullptr);
    QSignalSpy changed(&dialog, &ControllerSettingsDialog::switcherControlSettingsChanged);
    auto* status = child<QLabel>(dialog, "switcherStatusLabel");
    auto* enable = child<QCheckBox>(dialog, "rolandV8HdEnabledCheckBox");
    auto* label = child<QLabel>(dialog, "rolandConnectionLabel");
    QCOMPARE(status->text(), QStringLiteral("Switcher Control settings are saved automatically."));
    // A FIFO in the file's place (root ignores permission bits): nothing can be stored.
    QCOMPARE(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
    enable->click();
    // A failed save doesn't undo the click; the operator's choice stays on the page.
    QVERIFY(enable->isChecked());
    QCOMPARE(status->text(), QStringLiteral("Switcher Control settings could not be saved."));
    QCOMPARE(status->property("error").toBool(), true);
    // Listeners are told only about stored settings, so a failed save must stay silent.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(label->text(), QStringLiteral("Disabled")); // not renewed
    // A FIFO is not a regular file, so this also shows that the save did not replace it with one.
    QVERIFY(!QFileInfo(path_).isFile());
    // The page keeps the choice; the record does too.
    QVERIFY(dialog.switcherControlSettings().enabled);

    QVERIFY(QFile::remove(path_));
    // Any further change triggers a new save, and it writes the whole record. The earlier enable
    // goes along with the model, so stored().enabled is true below after this single signal.
    chooseModel(dialog, SwitcherModel::V600Uhd);
    QCOMPARE(status->property("error").toBool(), false);
    QCOMPARE(status->text(), QStringLiteral("Switcher Control settings are saved automatically."));
    QCOMPARE(changed.size(), 1);
    QVERIFY(stored().enabled);
    // With a successful save the line is renewed: the switcher is now on, but no controller
    // reports a connection.
    QCOMPARE(label->text(), QStringLiteral("No Connection"));
}

void TestSwitcherSettingsPage::checkButtonClosesTheDialogForOneWindow()
{
    // Declared before the owner, so it is destroyed after it, and after any check window that
    // still belongs to the owner.
    plovis::SwitcherController controller(nullptr);
    QWidget owner;
    // Each pass builds and destroys its own dialog. The check window hangs on the owner, so it
    // outlives the dialog, and the second pass must still find exactly one.
    for (int opening = 0; opening < 2; ++opening) {
        ControllerSettingsDialog dialog(&controller, nullptr, &owner);
        auto* check = child<QPushButton>(dialog, "rolandCheckButton");
        // Enabled because the dialog has a controller this time, even though the switcher itself
        // was never switched on.
        QVERIFY(check->isEnabled());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        check->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Retries for a while, so the window may also appear or be replaced after the click has
        // returned.
        QTRY_COMPARE(owner.findChildren<QWidget*>(QStringLiteral("switcherCheckWindow")).size(), 1);
    }
    controller.shutdown();
}

PLOVIS_TEST_MAIN(TestSwitcherSettingsPage)
#include "tst_switchersettingspage.moc"
