// The settings dialog's switcher page: the model, its connection and the follow options, stored
// on every change through the switcher's own settings store, and the connection line.

#include "settings/widgets/controllersettingsdialog.h"

#include "app/runtimemessagetranslation.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "settings/widgets/settingscardparts.h"
#include "settings/widgets/switcherpagewidgets_p.h"
#include "switcher/switchercontroller.h"
#include "switcher/widgets/switchercheckwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A switcher's text never renders as markup in a tooltip.
QString plainToolTip(const QString& text)
{
    // Qt guesses the format of a tooltip from its content. Escaping alone could show raw entities,
    // because the escaped text may no longer look like rich text; the paragraph wrapper makes Qt
    // decode them, so the reader sees the original characters.
    return Qt::mightBeRichText(text) ? QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>") : text;
}

// The label stays empty here; updateSwitcherTexts() and retranslateSwitcherPage() fill it. The
// buddy link ties the label to its field for keyboard focus and screen readers.
QLabel* fieldLabel(QWidget* parent, QWidget* buddy)
{
    QLabel* label = settingsRoleLabel(parent, "fieldLabel", false);
    label->setBuddy(buddy);
    return label;
}

// The form becomes the row's own layout. Zero margins keep a nested row in line with the controls
// that sit directly in the card.
QFormLayout* bareForm(QWidget* row)
{
    auto* form = new QFormLayout(row);
    form->setContentsMargins(0, 0, 0, 0);
    return form;
}

// Model items carry the enum value as an int. A missing value reads as 0 and so gives the model
// numbered 0, not an error.
SwitcherModel modelOfData(const QVariant& data)
{
    return SwitcherModel(data.toInt());
}

} // namespace

// Creates the widgets and fills them from the stored settings. The change signals are connected
// separately in connectSwitcherControls(), which needs the page made here, so this first filling
// writes nothing back. Several texts stay empty until retranslateSwitcherPage() runs.
void ControllerSettingsDialog::buildSwitcherPage()
{
    switcherPage_ = std::make_unique<SwitcherPage>();
    SwitcherPage& p = *switcherPage_;
    // Loaded before the widgets exist because it is the base record: switcherSettingsFromUi()
    // starts from it, and the call at the end displays it.
    p.current = plovis::SwitcherController::loadSettings();
    switcherFrame_ = buildSettingsPage(stack_, QString(), QString());
    switcherFrame_.page->setObjectName(QStringLiteral("switcherSettings"));
    QGroupBox* card = applySettingsTitle(switcherFrame_.page, QT_TRID_NOOP("settings.group.roland"));
    card->setObjectName(QStringLiteral("switcherSettingsCard"));
    QVBoxLayout* layout = settingsCardLayout(card, 12);

    p.enabled = new QCheckBox(card);
    p.enabled->setObjectName(QStringLiteral("rolandV8HdEnabledCheckBox"));
    layout->addWidget(p.enabled);

    auto* modelRow = new QHBoxLayout;
    p.model = new QComboBox(card);
    p.model->setObjectName(QStringLiteral("rolandModelComboBox"));
    for (const SwitcherModelInfo& info : switcherModelTable()) {
        // The model goes into the item data, so lookups do not depend on the item's position. The
        // text is provisional; updateSwitcherTexts() rewrites it.
        p.model->addItem(QString::fromUtf8(info.name) + QStringLiteral(" (")
                             + switcherTransportName(int(info.defaultTransport)) + QLatin1Char(')'),
                         int(info.model));
    }
    p.modelLabel = fieldLabel(card, p.model);
    modelRow->addWidget(p.modelLabel);
    modelRow->addWidget(p.model, 1);
    layout->addLayout(modelRow);

    // Transport, LAN, serial and MIDI controls each sit in a widget of their own, so that
    // showSwitcherSettings() can hide a group together with its labels.
    p.transportRow = new QWidget(card);
    p.transport = new QComboBox(p.transportRow);
    p.transport->setObjectName(QStringLiteral("rolandTransportComboBox"));
    // The data is the useUsbMidi flag. Keep LAN at index 0 and USB MIDI at index 1, since
    // showSwitcherSettings() selects by index while switcherSettingsFromUi() reads the data.
    p.transport->addItem(QStringLiteral("LAN"), false);
    p.transport->addItem(QStringLiteral("USB MIDI"), true);
    p.transportLabel = fieldLabel(p.transportRow, p.transport);
    bareForm(p.transportRow)->addRow(p.transportLabel, p.transport);
    layout->addWidget(p.transportRow);

    p.lanRow = new QWidget(card);
    p.lanRow->setObjectName(QStringLiteral("rolandLanSettings"));
    p.lanForm = bareForm(p.lanRow);
    // The password row comes and goes with the model, so the widget's minimum size has to follow
    // the form's.
    p.lanForm->setSizeConstraint(QLayout::SetMinimumSize);
    p.host = new QLineEdit(p.lanRow);
    p.host->setObjectName(QStringLiteral("rolandHostEdit"));
    // Fifteen characters hold the longest dotted IPv4 address: four groups of three digits plus
    // three dots. A longer host name does not fit.
    p.host->setMaxLength(15);
    p.host->setPlaceholderText(QStringLiteral("192.168.2.1"));
    p.hostLabel = fieldLabel(p.lanRow, p.host);
    p.lanForm->addRow(p.hostLabel, p.host);
    p.port = new QSpinBox(p.lanRow);
    p.port->setObjectName(QStringLiteral("rolandPortSpinBox"));
    p.port->setRange(1, 65535);
    p.port->setKeyboardTracking(false);
    p.portLabel = fieldLabel(p.lanRow, p.port);
    p.lanForm->addRow(p.portLabel, p.port);
    p.password = new QLineEdit(p.lanRow);
    p.password->setObjectName(QStringLiteral("rolandPasswordEdit"));
    p.password->setEchoMode(QLineEdit::Password);
    p.passwordLabel = fieldLabel(p.lanRow, p.password);
    p.lanForm->addRow(p.passwordLabel, p.password);
    layout->addWidget(p.lanRow);

    p.serialRow = new QWidget(card);
    auto* serialForm = bareForm(p.serialRow);
    p.serial = new QLineEdit(p.serialRow);
    p.serial->setObjectName(QStringLiteral("rolandSerialEdit"));
    p.serial->setMaxLength(12);
    p.serial->setPlaceholderText(QStringLiteral("COM3"));
    p.serialLabel = fieldLabel(p.serialRow, p.serial);
    serialForm->addRow(p.serialLabel, p.serial);
    p.baud = new QComboBox(p.serialRow);
    p.baud->setObjectName(QStringLiteral("rolandBaudCombo"));
    p.baud->addItem(QStringLiteral("38400"), 38400);
    p.baud->addItem(QStringLiteral("115200"), 115200);
    p.baudLabel = fieldLabel(p.serialRow, p.baud);
    serialForm->addRow(p.baudLabel, p.baud);
    layout->addWidget(p.serialRow);

    p.midiRow = new QWidget(card);
    p.midiId = new QSpinBox(p.midiRow);
    p.midiId->setObjectName(QStringLiteral("rolandMidiIdSpin"));
    // The value is shown in hexadecimal but stays a plain int: 0x10 on screen is stored as 16, and
    // the upper limit 31 reads as 0x1F.
    p.midiId->setRange(0, 31);
    p.midiId->setDisplayIntegerBase(16);
    p.midiId->setPrefix(QStringLiteral("0x"));
    // valueChanged triggers a save, so it must wait until typing ends. Otherwise entering 1F would
    // first store device 1.
    p.midiId->setKeyboardTracking(false);
    p.midiLabel = fieldLabel(p.midiRow, p.midiId);
    bareForm(p.midiRow)->addRow(p.midiLabel, p.midiId);
    layout->addWidget(p.midiRow);

    p.help = settingsRoleLabel(card, "description", true);
    p.help->setObjectName(QStringLiteral("rolandModelHelp"));
    layout->addWidget(p.help);

    auto* sourceRow = new QHBoxLayout;
    sourceRow->setContentsMargins(0, 0, 0, 0);
    sourceRow->setSpacing(uiScaled(10));
    p.source = new QSpinBox(card);
    p.source->setObjectName(QStringLiteral("rolandV8HdSourceSpinBox"));
    p.sourceLabel = fieldLabel(card, p.source);
    p.sourceLabel->setObjectName(QStringLiteral("rolandV8HdSourceLabel"));
    sourceRow->addWidget(p.sourceLabel);
    sourceRow->addWidget(p.source);
    sourceRow->addStretch(1);
    layout->addLayout(sourceRow);

    // Adds the box to the card at once, so the order of the calls is the order on screen.
    const auto addBox = [&](const char* name) {
        auto* box = new QCheckBox(card);
        box->setObjectName(QLatin1String(name));
        layout->addWidget(box);
        return box;
    };
    p.takeProgram = addBox("rolandTakeProgramWhenOnAirCheckBox");
    p.takeOnAir = addBox("rolandTakeOnAirWhenProgramSelectedCheckBox");
    p.ftb = addBox("rolandFtbFollowsProgramCheckBox");

    p.connection = settingsRoleLabel(card, "connection", false);
    p.connection->setObjectName(QStringLiteral("rolandConnectionLabel"));
    layout->addWidget(p.connection);
    p.check = new QPushButton(card);
    p.check->setObjectName(QStringLiteral("rolandCheckButton"));
    layout->addWidget(p.check);
    switcherFrame_.layout->addWidget(card);

    p.status = settingsRoleLabel(switcherFrame_.page, "status", true);
    p.status->setObjectName(QStringLiteral("switcherStatusLabel"));
    p.status->setProperty("error", false);
    switcherFrame_.layout->addWidget(p.status);
    switcherFrame_.layout->addStretch(1);
    stack_->addWidget(switcherFrame_.page);

    // showSwitcherSettings() does not touch the enable box, so its stored state is set here.
    p.enabled->setChecked(p.current.enabled);
    p.check->setEnabled(switcher_ != nullptr);
    connect(p.check, &QPushButton::clicked, this, [this] { openSwitcherCheck(); });
    showSwitcherSettings(p.current);
}

// Call after buildSwitcherPage(). Simple controls go straight to saveSwitcherSettings(), which
// reads the whole page again; controls that change other parts of the page update those first and
// save afterwards.
void ControllerSettingsDialog::connectSwitcherControls()
{
    SwitcherPage& p = *switcherPage_;
    connect(p.enabled, &QCheckBox::toggled, this, &ControllerSettingsDialog::saveSwitcherSettings);
    connect(p.model, &QComboBox::currentIndexChanged, this, [this] {
        // The fields still show the previous model's connection, and switcherSettingsFromUi() does
        // not read the model box. Reading the page before swapping the model keeps those values
        // with the model they were entered for.
        plovis::SwitcherControlSettings record = switcherSettingsFromUi();
        record.model = modelOfData(switcherPage_->model->currentData());
        // This makes the new model current and loads its connection into the fields.
        // saveSwitcherSettings() takes the model from p.current, so without this step it would
        // store the previous model again.
        showSwitcherSettings(record);
        saveSwitcherSettings();
    });
    // editingFinished comes on Enter or loss of focus, so a half-typed text is neither stored nor
    // announced. The host and serial fields work the same way.
    connect(p.password, &QLineEdit::editingFinished, this, &ControllerSettingsDialog::saveSwitcherSettings);
    connect(p.transport, &QComboBox::currentIndexChanged, this, [this] {
        // The transport decides whether the LAN fields show and whether fading is possible, so the
        // page is laid out again before saving. The fade box is read while it still has its old
        // enabled state, which lets a ticked preference survive a move to a transport without
        // fading.
        showSwitcherSettings(switcherSettingsFromUi());
        saveSwitcherSettings();
    });
    connect(p.serial, &QLineEdit::editingFinished, this, &ControllerSettingsDialog::saveSwitcherSettings);
    connect(p.baud, &QComboBox::currentIndexChanged, this, &ControllerSettingsDialog::saveSwitcherSettings);
    connect(p.midiId, &QSpinBox::valueChanged, this, &ControllerSettingsDialog::saveSwitcherSettings);
    connect(p.host, &QLineEdit::editingFinished, this, &ControllerSettingsDialog::saveSwitcherSettings);
    connect(p.port, &QSpinBox::editingFinished, this, &ControllerSettingsDialog::saveSwitcherSettings);
    connect(p.source, &QSpinBox::valueChanged, this, [this] {
        // Two check box texts quote the source number and have to change with it.
        retranslateSwitcherFollowTexts();
        saveSwitcherSettings();
    });
    connect(p.takeProgram, &QCheckBox::toggled, this, &ControllerSettingsDialog::saveSwitcherSettings);
    connect(p.takeOnAir, &QCheckBox::toggled, this, &ControllerSettingsDialog::saveSwitcherSettings);
    connect(p.ftb, &QCheckBox::toggled, this, &ControllerSettingsDialog::saveSwitcherSettings);
    // Without a controller no state changes arrive, and the line is refreshed just by
    // showSwitcherStateOfController().
    if (switcher_) {
        connect(switcher_.data(), &plovis::SwitcherController::connectionStateChanged, this,
                &ControllerSettingsDialog::updateSwitcherConnectionStatus);
    }
}

// Returns a reference to the page's working record, which the next edit overwrites; copy it to
// keep a snapshot. The page must have been built.
const plovis::SwitcherControlSettings& ControllerSettingsDialog::switcherControlSettings() const
{
    return switcherPage_->current;
}

// Reads the page without changing it or storing anything. It starts from a copy of p.current, so
// values that have no control here are carried over, and the model is the one in p.current, not
// the one selected in the box.
plovis::SwitcherControlSettings ControllerSettingsDialog::switcherSettingsFromUi() const
{
    const SwitcherPage& p = *switcherPage_;
    plovis::SwitcherControlSettings settings = p.current;
    settings.enabled = p.enabled->isChecked();
    // A copy of the current model's connection. Edits to it reach the result through
    // setConnection() below.
    SwitcherConnectionSettings c = plovis::switcherConnectionForModel(settings);
    c.host = p.host->text().trimmed();
    c.port = p.port->value();
    c.password = p.password->text();
    c.serialPort = p.serial->text();
    c.baudRate = p.baud->currentData().toInt();
    c.midiDeviceId = p.midiId->value();
    c.useUsbMidi = p.transport->currentData().toBool();
    c.sourceNumber = p.source->value();
    c.takeProgramWhenOnAir = p.takeProgram->isChecked();
    c.takeOnAirWhenProgramSelected = p.takeOnAir->isChecked();
    // A disabled box shows the flag off; the stored preference waits for a transport that fades.
    if (p.ftb->isEnabled())
        c.ftbFollowsProgram = p.ftb->isChecked();
    settings.setConnection(c);
    return settings;
}

// The counterpart of switcherSettingsFromUi(): makes the record current, then sets values,
// visibility and enabled states from it. It stores nothing; callers that need that call
// saveSwitcherSettings() afterwards.
void ControllerSettingsDialog::showSwitcherSettings(const plovis::SwitcherControlSettings& settings)
{
    SwitcherPage& p = *switcherPage_;
    // Without the blockers the first changed control would start a save in the middle of the
    // filling, and a mix of old and new widget values would overwrite p.current. The text fields
    // and the port need none, because setting them from code does not emit editingFinished.
    const QSignalBlocker blockModel(p.model);
    const QSignalBlocker blockTransport(p.transport);
    const QSignalBlocker blockSource(p.source);
    const QSignalBlocker blockTakeProgram(p.takeProgram);
    const QSignalBlocker blockTakeOnAir(p.takeOnAir);
    const QSignalBlocker blockFtb(p.ftb);
    const QSignalBlocker blockBaud(p.baud);
    const QSignalBlocker blockMidi(p.midiId);

    // Must come before updateSwitcherTexts(), which takes the model and the connection from
    // p.current.
    p.current = settings;
    const SwitcherModel model = settings.model;
    const SwitcherModelInfo& info = switcherModelInfo(model);
    const SwitcherConnectionSettings c = plovis::switcherConnectionForModel(settings);
    // Visibility and fading follow the effective transport, whereas the transport box below shows
    // the stored flag.
    const SwitcherTransport transport = effectiveSwitcherTransport(model, c);
    const bool fade = switcherModelSupportsFade(model, int(transport));

    // findData() gives -1 for a model that is not in the list; the lower bound of 0 then selects
    // the first item instead of clearing the box.
    p.model->setCurrentIndex(std::max(p.model->findData(int(model)), 0));
    p.transportRow->setVisible(switcherModelUsesLanSysEx(model));
    p.transport->setCurrentIndex(c.useUsbMidi ? 1 : 0);
    p.lanRow->setVisible(transport == SwitcherTransport::Lan);
    p.host->setText(c.host);
    p.port->setValue(c.port);
    p.lanForm->setRowVisible(p.password, info.networkPasswordLength > 0);
    // The limit has to be set before the text, because QLineEdit cuts text to its current limit:
    // with an old limit of 4, a password of 8 characters would lose its second half.
    p.password->setMaxLength(std::max(info.networkPasswordLength, 1));
    p.password->setText(c.password);
    p.serialRow->setVisible(info.defaultTransport == SwitcherTransport::Serial);
    p.serial->setText(c.serialPort);
    // A rate that is not offered falls back to the first item. A stored 9600 is not found, -1
    // becomes 0, and the box shows 38400.
    p.baud->setCurrentIndex(std::max(p.baud->findData(c.baudRate), 0));
    p.midiRow->setVisible(model == SwitcherModel::V1Hd);
    p.midiId->setValue(c.midiDeviceId);
    // Range first, since QSpinBox clamps values. Going from a model with 4 inputs to one with 8, a
    // stored source 6 would otherwise be shown as 4.
    p.source->setRange(1, info.inputCount);
    p.source->setValue(c.sourceNumber);
    p.takeProgram->setChecked(c.takeProgramWhenOnAir);
    p.takeOnAir->setEnabled(info.inputReceive);
    // Unlike the fade box below, this one keeps its tick while disabled, so reading the page back
    // returns the stored flag unchanged.
    p.takeOnAir->setChecked(c.takeOnAirWhenProgramSelected);
    p.ftb->setEnabled(fade);
    // Shown unticked where the transport cannot fade. switcherSettingsFromUi() skips the disabled
    // box, so the stored preference is not lost.
    p.ftb->setChecked(fade && c.ftbFollowsProgram);
    // The source box is blocked here, so its own handler does not renew these texts.
    retranslateSwitcherFollowTexts();
    updateSwitcherTexts();
}

// Takes the number from the spin box rather than from p.current, because the source handler calls
// this before the new value is saved.
void ControllerSettingsDialog::retranslateSwitcherFollowTexts()
{
    SwitcherPage& p = *switcherPage_;
    const QString source = QString::number(p.source->value());
    p.takeProgram->setText(qtTrId("settings.switcher.roland_v8hd.take_program_when_on_air").arg(source));
    p.takeOnAir->setText(qtTrId("settings.switcher.roland_v8hd.take_on_air_when_program_selected").arg(source));
}

// Sets the texts that depend on the model and transport, along with the field labels. It runs
// after each showSwitcherSettings() and on retranslation, and relies on p.current being up to
// date.
void ControllerSettingsDialog::updateSwitcherTexts()
{
    SwitcherPage& p = *switcherPage_;
    p.modelLabel->setText(qtTrId("settings.switcher.roland.model"));
    p.transportLabel->setText(qtTrId("settings.switcher.roland.transport"));
    p.hostLabel->setText(qtTrId("settings.switcher.roland.host"));
    p.portLabel->setText(qtTrId("settings.switcher.roland.port"));
    // Accessible names are copied from the labels, so this has to follow the label texts above.
    p.model->setAccessibleName(p.modelLabel->text());
    p.transport->setAccessibleName(p.transportLabel->text());
    p.host->setAccessibleName(p.hostLabel->text());
    p.port->setAccessibleName(p.portLabel->text());

    const SwitcherModel model = p.current.model;
    const SwitcherModelInfo& info = switcherModelInfo(model);
    const SwitcherConnectionSettings c = plovis::switcherConnectionForModel(p.current);
    const SwitcherTransport transport = effectiveSwitcherTransport(model, c);
    const bool fade = switcherModelSupportsFade(model, int(transport));

    // The text quotes the required length. For a model with length 0, showSwitcherSettings() hides
    // this row.
    p.passwordLabel->setText(qtTrId("switcher.trial.password").arg(info.networkPasswordLength));
    p.password->setAccessibleName(p.passwordLabel->text());
    p.serialLabel->setText(qtTrId("switcher.trial.serial_port"));
    p.serial->setAccessibleName(p.serialLabel->text());
    p.baudLabel->setText(qtTrId("switcher.trial.baud_rate"));
    p.baud->setAccessibleName(p.baudLabel->text());
    p.midiLabel->setText(qtTrId("switcher.trial.device_id"));
    p.midiId->setAccessibleName(p.midiLabel->text());
    p.check->setText(qtTrId("switcher.check.title"));

    // Collects one line for each condition that applies, in display order. Vr120Hd over USB MIDI,
    // for example, gets the unverified note, its input label, the MIDI help and its USB help,
    // followed by the no-receive and no-fade notes if they apply.
    QStringList lines;
    if (model != SwitcherModel::V8Hd)
        lines << qtTrId("switcher.trial.unverified");
    lines << switcherInputLabel(model);
    if (transport == SwitcherTransport::UsbMidi)
        lines << qtTrId("settings.switcher.roland.midi_help");
    if (model == SwitcherModel::V8Hd)
        lines << qtTrId("switcher.trial.v8_pgm_mode");
    else if (model == SwitcherModel::V1Sdi || model == SwitcherModel::V1Hd)
        lines << qtTrId("switcher.trial.pgm_mode");
    if (info.defaultTransport == SwitcherTransport::Serial)
        lines << qtTrId("switcher.trial.serial_help");
    if (model == SwitcherModel::Vr50HdMk2)
        lines << qtTrId("settings.switcher.roland.lan_help");
    else if (model == SwitcherModel::V600Uhd)
        lines << qtTrId("switcher.trial.v600_help");
    else if (model == SwitcherModel::Vr120Hd)
        lines << qtTrId(transport == SwitcherTransport::Lan ? "switcher.trial.vr120_help" : "switcher.trial.vr120_usb_help");
    // An empty minimum means there is no firmware note for the model. The note is limited to LAN.
    const QString firmware = switcherFadeFirmwareMinimum(model);
    if (transport == SwitcherTransport::Lan && !firmware.isEmpty())
        lines << qtTrId("switcher.trial.fade_firmware").arg(firmware);
    if (!info.inputReceive)
        lines << qtTrId("switcher.trial.no_receive");
    if (!fade)
        lines << qtTrId("switcher.trial.no_fade");
    p.help->setText(lines.join(QLatin1Char('\n')));
    // The tooltips say why a box is disabled, so their conditions must match the setEnabled()
    // calls in showSwitcherSettings(). An empty text removes a tooltip left by the previous model.
    p.takeOnAir->setToolTip(info.inputReceive ? QString() : qtTrId("switcher.trial.no_receive"));
    p.ftb->setToolTip(fade ? QString() : qtTrId("switcher.trial.no_fade"));

    // Items are renamed in place, not rebuilt: selection and item data stay, and
    // currentIndexChanged does not fire, so no save starts. A model that uses LAN SysEx reads as
    // name, then default transport and USB MIDI in brackets; models other than V8Hd get the trial
    // suffix as well.
    for (int i = 0; i < p.model->count(); ++i) {
        const SwitcherModelInfo& row = switcherModelInfo(modelOfData(p.model->itemData(i)));
        QString text = QString::fromUtf8(row.name) + QStringLiteral(" (") + switcherTransportName(int(row.defaultTransport));
        if (switcherModelUsesLanSysEx(row.model))
            text += QStringLiteral(" / USB MIDI");
        text += QLatin1Char(')');
        if (row.model != SwitcherModel::V8Hd)
            text += qtTrId("switcher.trial.suffix");
        p.model->setItemText(i, text);
    }
}

// Sets the page's texts in the current language. It is also needed once after building, since the
// enable box, the source label and the fade box get their texts nowhere else.
void ControllerSettingsDialog::retranslateSwitcherPage()
{
    SwitcherPage& p = *switcherPage_;
    switcherFrame_.title->setText(qtTrId("settings.category.roland"));
    switcherFrame_.description->setText(qtTrId("settings.switcher.roland.description"));
    p.enabled->setText(qtTrId("settings.switcher.roland_v8hd.enable"));
    p.enabled->setAccessibleDescription(qtTrId("settings.switcher.roland_v8hd.enable.description"));
    p.sourceLabel->setText(qtTrId("settings.switcher.roland_v8hd.source"));
    p.source->setAccessibleName(qtTrId("settings.switcher.roland_v8hd.source.accessible"));
    retranslateSwitcherFollowTexts();
    p.takeProgram->setAccessibleDescription(qtTrId("settings.switcher.roland_v8hd.take_program_when_on_air.description"));
    p.takeOnAir->setAccessibleDescription(
        qtTrId("settings.switcher.roland_v8hd.take_on_air_when_program_selected.description"));
    p.ftb->setText(qtTrId("settings.switcher.roland_v8hd.ftb_follows"));
    p.ftb->setAccessibleDescription(qtTrId("settings.switcher.roland_v8hd.ftb_follows.description"));
    updateSwitcherTexts();
    p.status->setAccessibleName(qtTrId("settings.switcher.status_accessible"));
    p.status->setText(qtTrId("settings.switcher.saved_automatically"));
    // The connection line is translated text too, so it is rebuilt from the controller's present
    // state.
    showSwitcherStateOfController();
}

// The common end of the edit handlers: reads the page, makes the result current, stores it and
// reports the outcome in the status line.
void ControllerSettingsDialog::saveSwitcherSettings()
{
    SwitcherPage& p = *switcherPage_;
    const plovis::SwitcherControlSettings settings = switcherSettingsFromUi();
    // Updated even if storing fails, so the record keeps matching the page and the next edit tries
    // to store the whole of it again.
    p.current = settings;
    const bool ok = plovis::SwitcherController::saveSettings(settings);
    setStatusLine(p.status, !ok,
                  ok ? QT_TRID_NOOP("settings.switcher.saved_automatically") : QT_TRID_NOOP("settings.switcher.save_failed"));
    // Listeners hear of settings that were stored; after a failure they keep working with the
    // earlier ones.
    if (!ok)
        return;
    emit switcherControlSettingsChanged(settings);
    // The enable box may have changed, and the connection line depends on it.
    showSwitcherStateOfController();
}

// What is needed later is copied to locals before accept(), because closing may lead to the
// dialog's deletion; no member is used after that. The guarded pointers turn null if the
// controller or the parent goes away meanwhile.
void ControllerSettingsDialog::openSwitcherCheck()
{
    // The dialog goes first; the check window belongs to the dialog's parent, one per parent.
    QPointer<plovis::SwitcherController> switcher = switcher_;
    plovis::UiLanguageManager* languages = languages_;
    QPointer<QWidget> owner = parentWidget();
    accept();
    if (switcher)
        plovis::openSwitcherCheckWindow(switcher, languages, owner);
}

// With no controller the detail is "Disabled", which updateSwitcherConnectionStatus() shows
// without a tooltip. With the box ticked the line then reads as no connection.
void ControllerSettingsDialog::showSwitcherStateOfController()
{
    if (switcher_)
        updateSwitcherConnectionStatus(switcher_->isReady(), switcher_->statusDetail());
    else
        updateSwitcherConnectionStatus(false, QStringLiteral("Disabled"));
}

// Serves both as the slot for the controller's state changes and as a direct call from the page.
// Calls made before the page exists are ignored.
void ControllerSettingsDialog::updateSwitcherConnectionStatus(bool ready, const QString& detail)
{
    if (!switcherPage_ || !switcherPage_->connection)
        return;
    QLabel* label = switcherPage_->connection;
    // The page's enable box, not the controller's state: the line follows the operator's choice.
    const bool enabled = switcherPage_->enabled->isChecked();
    const bool shownReady = enabled && ready;
    // Tested on the raw detail: the prefix is a fixed marker that translation could change.
    const bool released = enabled && detail.startsWith(QLatin1String("Released:"));
    label->setEnabled(enabled);
    label->setProperty("ready", shownReady);
    // The first match wins. An unticked box reads disabled even if the controller is ready; a
    // ticked box with a detail starting with "Released:" reads released unless the connection is
    // ready.
    const char* textId = !enabled     ? "settings.switcher.connection.disabled"
                         : shownReady ? "settings.switcher.connection.ready"
                         : released   ? "settings.switcher.connection.released"
                                      : "settings.switcher.connection.no_connection";
    label->setText(qtTrId(textId));
    // The detail becomes a tooltip just where it explains a missing connection. It is translated
    // first and escaped afterwards, so the finished text is what gets checked for markup.
    const bool plain = !enabled || shownReady || detail.isEmpty() || detail == QLatin1String("Disabled");
    label->setToolTip(plain ? QString() : plainToolTip(translateRuntimeMessage(detail)));
    // Qt does not re-evaluate style sheet rules when a dynamic property changes, so the new
    // "ready" value needs a repolish to show.
    repolishSettingsWidget(label);
}
