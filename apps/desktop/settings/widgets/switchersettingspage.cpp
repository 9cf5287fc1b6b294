#include "settings/widgets/switchersettingspage.h"

#include "app/runtimemessagetranslation.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "settings/widgets/settingscardparts.h"
#include "switcher/switchercontroller.h"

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
    return Qt::mightBeRichText(text) ? QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>") : text;
}

QLabel* fieldLabel(QWidget* parent, QWidget* buddy)
{
    QLabel* label = settingsRoleLabel(parent, "fieldLabel", false);
    label->setBuddy(buddy);
    return label;
}

QFormLayout* bareForm(QWidget* row)
{
    auto* form = new QFormLayout(row);
    form->setContentsMargins(0, 0, 0, 0);
    return form;
}

SwitcherModel modelOfData(const QVariant& data)
{
    return SwitcherModel(data.toInt());
}

} // namespace

SwitcherSettingsPage::SwitcherSettingsPage(QWidget* page, QVBoxLayout* pageLayout,
                                           plovis::SwitcherController* switcher)
    : switcher_(switcher)
    , current_(plovis::SwitcherController::loadSettings())
{
    buildCard(page, pageLayout);
}

SwitcherSettingsPage::~SwitcherSettingsPage() = default;

void SwitcherSettingsPage::buildCard(QWidget* page, QVBoxLayout* pageLayout)
{
    QGroupBox* card = applySettingsTitle(page, QT_TRID_NOOP("settings.group.roland"));
    card->setObjectName(QStringLiteral("switcherSettingsCard"));
    QVBoxLayout* layout = settingsCardLayout(card, 12);

    enabled_ = new QCheckBox(card);
    enabled_->setObjectName(QStringLiteral("rolandV8HdEnabledCheckBox"));
    layout->addWidget(enabled_);

    auto* modelRow = new QHBoxLayout;
    model_ = new QComboBox(card);
    model_->setObjectName(QStringLiteral("rolandModelComboBox"));
    for (const SwitcherModelInfo& info : switcherModelTable()) {
        model_->addItem(QString::fromUtf8(info.name) + QStringLiteral(" (")
                             + switcherTransportName(int(info.defaultTransport)) + QLatin1Char(')'),
                         int(info.model));
    }
    modelLabel_ = fieldLabel(card, model_);
    modelRow->addWidget(modelLabel_);
    modelRow->addWidget(model_, 1);
    layout->addLayout(modelRow);

    transportRow_ = new QWidget(card);
    transport_ = new QComboBox(transportRow_);
    transport_->setObjectName(QStringLiteral("rolandTransportComboBox"));
    transport_->addItem(QStringLiteral("LAN"), false);
    transport_->addItem(QStringLiteral("USB MIDI"), true);
    transportLabel_ = fieldLabel(transportRow_, transport_);
    bareForm(transportRow_)->addRow(transportLabel_, transport_);
    layout->addWidget(transportRow_);

    lanRow_ = new QWidget(card);
    lanRow_->setObjectName(QStringLiteral("rolandLanSettings"));
    lanForm_ = bareForm(lanRow_);
    lanForm_->setSizeConstraint(QLayout::SetMinimumSize);
    host_ = new QLineEdit(lanRow_);
    host_->setObjectName(QStringLiteral("rolandHostEdit"));
    host_->setMaxLength(15);
    host_->setPlaceholderText(QStringLiteral("192.168.2.1"));
    hostLabel_ = fieldLabel(lanRow_, host_);
    lanForm_->addRow(hostLabel_, host_);
    port_ = new QSpinBox(lanRow_);
    port_->setObjectName(QStringLiteral("rolandPortSpinBox"));
    port_->setRange(1, 65535);
    port_->setKeyboardTracking(false);
    portLabel_ = fieldLabel(lanRow_, port_);
    lanForm_->addRow(portLabel_, port_);
    password_ = new QLineEdit(lanRow_);
    password_->setObjectName(QStringLiteral("rolandPasswordEdit"));
    password_->setEchoMode(QLineEdit::Password);
    passwordLabel_ = fieldLabel(lanRow_, password_);
    lanForm_->addRow(passwordLabel_, password_);
    layout->addWidget(lanRow_);

    serialRow_ = new QWidget(card);
    auto* serialForm = bareForm(serialRow_);
    serial_ = new QLineEdit(serialRow_);
    serial_->setObjectName(QStringLiteral("rolandSerialEdit"));
    serial_->setMaxLength(12);
    serial_->setPlaceholderText(QStringLiteral("COM3"));
    serialLabel_ = fieldLabel(serialRow_, serial_);
    serialForm->addRow(serialLabel_, serial_);
    baud_ = new QComboBox(serialRow_);
    baud_->setObjectName(QStringLiteral("rolandBaudCombo"));
    baud_->addItem(QStringLiteral("38400"), 38400);
    baud_->addItem(QStringLiteral("115200"), 115200);
    baudLabel_ = fieldLabel(serialRow_, baud_);
    serialForm->addRow(baudLabel_, baud_);
    layout->addWidget(serialRow_);

    midiRow_ = new QWidget(card);
    midiId_ = new QSpinBox(midiRow_);
    midiId_->setObjectName(QStringLiteral("rolandMidiIdSpin"));
    midiId_->setRange(0, 31);
    midiId_->setDisplayIntegerBase(16);
    midiId_->setPrefix(QStringLiteral("0x"));
    midiId_->setKeyboardTracking(false);
    midiLabel_ = fieldLabel(midiRow_, midiId_);
    bareForm(midiRow_)->addRow(midiLabel_, midiId_);
    layout->addWidget(midiRow_);

    help_ = settingsRoleLabel(card, "description", true);
    help_->setObjectName(QStringLiteral("rolandModelHelp"));
    layout->addWidget(help_);

    auto* sourceRow = new QHBoxLayout;
    sourceRow->setContentsMargins(0, 0, 0, 0);
    sourceRow->setSpacing(uiScaled(10));
    source_ = new QSpinBox(card);
    source_->setObjectName(QStringLiteral("rolandV8HdSourceSpinBox"));
    sourceLabel_ = fieldLabel(card, source_);
    sourceLabel_->setObjectName(QStringLiteral("rolandV8HdSourceLabel"));
    sourceRow->addWidget(sourceLabel_);
    sourceRow->addWidget(source_);
    sourceRow->addStretch(1);
    layout->addLayout(sourceRow);

    const auto addBox = [&](const char* name) {
        auto* box = new QCheckBox(card);
        box->setObjectName(QLatin1String(name));
        layout->addWidget(box);
        return box;
    };
    takeProgram_ = addBox("rolandTakeProgramWhenOnAirCheckBox");
    takeOnAir_ = addBox("rolandTakeOnAirWhenProgramSelectedCheckBox");
    ftb_ = addBox("rolandFtbFollowsProgramCheckBox");

    connection_ = settingsRoleLabel(card, "connection", false);
    connection_->setObjectName(QStringLiteral("rolandConnectionLabel"));
    layout->addWidget(connection_);
    check_ = new QPushButton(card);
    check_->setObjectName(QStringLiteral("rolandCheckButton"));
    layout->addWidget(check_);
    pageLayout->addWidget(card);

    status_ = settingsRoleLabel(page, "status", true);
    status_->setObjectName(QStringLiteral("switcherStatusLabel"));
    status_->setProperty("error", false);
    pageLayout->addWidget(status_);
    pageLayout->addStretch(1);
}

void SwitcherSettingsPage::showStoredSettings()
{
    enabled_->setChecked(current_.enabled);
    check_->setEnabled(switcher_ != nullptr);
    connect(check_, &QPushButton::clicked, this, &SwitcherSettingsPage::checkRequested);
    showSettings(current_);
}

void SwitcherSettingsPage::reloadFromSettings()
{
    const plovis::SwitcherControlSettings record = plovis::SwitcherController::loadSettings();
    enabled_->setChecked(record.enabled);
    showSettings(record);
}

void SwitcherSettingsPage::connectControls()
{
    connect(enabled_, &QCheckBox::toggled, this, &SwitcherSettingsPage::save);
    connect(model_, &QComboBox::currentIndexChanged, this, [this] {
        plovis::SwitcherControlSettings record = settingsFromUi();
        record.model = modelOfData(model_->currentData());
        showSettings(record);
        save();
    });
    connect(password_, &QLineEdit::editingFinished, this, &SwitcherSettingsPage::save);
    connect(transport_, &QComboBox::currentIndexChanged, this, [this] {
        showSettings(settingsFromUi());
        save();
    });
    connect(serial_, &QLineEdit::editingFinished, this, &SwitcherSettingsPage::save);
    connect(baud_, &QComboBox::currentIndexChanged, this, &SwitcherSettingsPage::save);
    connect(midiId_, &QSpinBox::valueChanged, this, &SwitcherSettingsPage::save);
    connect(host_, &QLineEdit::editingFinished, this, &SwitcherSettingsPage::save);
    connect(port_, &QSpinBox::editingFinished, this, &SwitcherSettingsPage::save);
    connect(source_, &QSpinBox::valueChanged, this, [this] {
        retranslateFollowTexts();
        save();
    });
    connect(takeProgram_, &QCheckBox::toggled, this, &SwitcherSettingsPage::save);
    connect(takeOnAir_, &QCheckBox::toggled, this, &SwitcherSettingsPage::save);
    connect(ftb_, &QCheckBox::toggled, this, &SwitcherSettingsPage::save);
    if (switcher_) {
        connect(switcher_.data(), &plovis::SwitcherController::connectionStateChanged, this,
                &SwitcherSettingsPage::updateConnectionStatus);
    }
}

plovis::SwitcherControlSettings SwitcherSettingsPage::settingsFromUi() const
{
    plovis::SwitcherControlSettings settings = current_;
    settings.enabled = enabled_->isChecked();
    SwitcherConnectionSettings c = plovis::switcherConnectionForModel(settings);
    c.host = host_->text().trimmed();
    c.port = port_->value();
    c.password = password_->text();
    c.serialPort = serial_->text();
    c.baudRate = baud_->currentData().toInt();
    c.midiDeviceId = midiId_->value();
    c.useUsbMidi = transport_->currentData().toBool();
    c.sourceNumber = source_->value();
    c.takeProgramWhenOnAir = takeProgram_->isChecked();
    c.takeOnAirWhenProgramSelected = takeOnAir_->isChecked();
    // A disabled box shows the flag off; the stored preference waits for a transport that fades.
    if (ftb_->isEnabled())
        c.ftbFollowsProgram = ftb_->isChecked();
    settings.setConnection(c);
    return settings;
}

void SwitcherSettingsPage::showSettings(const plovis::SwitcherControlSettings& settings)
{
    const QSignalBlocker blockModel(model_);
    const QSignalBlocker blockTransport(transport_);
    const QSignalBlocker blockSource(source_);
    const QSignalBlocker blockTakeProgram(takeProgram_);
    const QSignalBlocker blockTakeOnAir(takeOnAir_);
    const QSignalBlocker blockFtb(ftb_);
    const QSignalBlocker blockBaud(baud_);
    const QSignalBlocker blockMidi(midiId_);

    current_ = settings;
    const SwitcherModel model = settings.model;
    const SwitcherModelInfo& info = switcherModelInfo(model);
    const SwitcherConnectionSettings c = plovis::switcherConnectionForModel(settings);
    const SwitcherTransport transport = effectiveSwitcherTransport(model, c);
    const bool fade = switcherModelSupportsFade(model, int(transport));

    model_->setCurrentIndex(std::max(model_->findData(int(model)), 0));
    transportRow_->setVisible(switcherModelUsesLanSysEx(model));
    transport_->setCurrentIndex(c.useUsbMidi ? 1 : 0);
    lanRow_->setVisible(transport == SwitcherTransport::Lan);
    host_->setText(c.host);
    port_->setValue(c.port);
    lanForm_->setRowVisible(password_, info.networkPasswordLength > 0);
    password_->setMaxLength(std::max(info.networkPasswordLength, 1));
    password_->setText(c.password);
    serialRow_->setVisible(info.defaultTransport == SwitcherTransport::Serial);
    serial_->setText(c.serialPort);
    baud_->setCurrentIndex(std::max(baud_->findData(c.baudRate), 0));
    midiRow_->setVisible(model == SwitcherModel::V1Hd);
    midiId_->setValue(c.midiDeviceId);
    source_->setRange(1, info.inputCount);
    source_->setValue(c.sourceNumber);
    takeProgram_->setChecked(c.takeProgramWhenOnAir);
    takeOnAir_->setEnabled(info.inputReceive);
    takeOnAir_->setChecked(c.takeOnAirWhenProgramSelected);
    ftb_->setEnabled(fade);
    ftb_->setChecked(fade && c.ftbFollowsProgram);
    retranslateFollowTexts();
    updateTexts();
}

void SwitcherSettingsPage::retranslateFollowTexts()
{
    const QString source = QString::number(source_->value());
    takeProgram_->setText(qtTrId("settings.switcher.roland_v8hd.take_program_when_on_air").arg(source));
    takeOnAir_->setText(qtTrId("settings.switcher.roland_v8hd.take_on_air_when_program_selected").arg(source));
}

void SwitcherSettingsPage::updateTexts()
{
    modelLabel_->setText(qtTrId("settings.switcher.roland.model"));
    transportLabel_->setText(qtTrId("settings.switcher.roland.transport"));
    hostLabel_->setText(qtTrId("settings.switcher.roland.host"));
    portLabel_->setText(qtTrId("settings.switcher.roland.port"));
    model_->setAccessibleName(modelLabel_->text());
    transport_->setAccessibleName(transportLabel_->text());
    host_->setAccessibleName(hostLabel_->text());
    port_->setAccessibleName(portLabel_->text());

    const SwitcherModel model = current_.model;
    const SwitcherModelInfo& info = switcherModelInfo(model);
    const SwitcherConnectionSettings c = plovis::switcherConnectionForModel(current_);
    const SwitcherTransport transport = effectiveSwitcherTransport(model, c);
    const bool fade = switcherModelSupportsFade(model, int(transport));

    passwordLabel_->setText(qtTrId("switcher.trial.password").arg(info.networkPasswordLength));
    password_->setAccessibleName(passwordLabel_->text());
    serialLabel_->setText(qtTrId("switcher.trial.serial_port"));
    serial_->setAccessibleName(serialLabel_->text());
    baudLabel_->setText(qtTrId("switcher.trial.baud_rate"));
    baud_->setAccessibleName(baudLabel_->text());
    midiLabel_->setText(qtTrId("switcher.trial.device_id"));
    midiId_->setAccessibleName(midiLabel_->text());
    check_->setText(qtTrId("switcher.check.title"));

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
    const QString firmware = switcherFadeFirmwareMinimum(model);
    if (transport == SwitcherTransport::Lan && !firmware.isEmpty())
        lines << qtTrId("switcher.trial.fade_firmware").arg(firmware);
    if (!info.inputReceive)
        lines << qtTrId("switcher.trial.no_receive");
    if (!fade)
        lines << qtTrId("switcher.trial.no_fade");
    help_->setText(lines.join(QLatin1Char('\n')));
    takeOnAir_->setToolTip(info.inputReceive ? QString() : qtTrId("switcher.trial.no_receive"));
    ftb_->setToolTip(fade ? QString() : qtTrId("switcher.trial.no_fade"));

    for (int i = 0; i < model_->count(); ++i) {
        const SwitcherModelInfo& row = switcherModelInfo(modelOfData(model_->itemData(i)));
        QString text = QString::fromUtf8(row.name) + QStringLiteral(" (") + switcherTransportName(int(row.defaultTransport));
        if (switcherModelUsesLanSysEx(row.model))
            text += QStringLiteral(" / USB MIDI");
        text += QLatin1Char(')');
        if (row.model != SwitcherModel::V8Hd)
            text += qtTrId("switcher.trial.suffix");
        model_->setItemText(i, text);
    }
}

void SwitcherSettingsPage::retranslate()
{
    enabled_->setText(qtTrId("settings.switcher.roland_v8hd.enable"));
    enabled_->setAccessibleDescription(qtTrId("settings.switcher.roland_v8hd.enable.description"));
    sourceLabel_->setText(qtTrId("settings.switcher.roland_v8hd.source"));
    source_->setAccessibleName(qtTrId("settings.switcher.roland_v8hd.source.accessible"));
    retranslateFollowTexts();
    takeProgram_->setAccessibleDescription(qtTrId("settings.switcher.roland_v8hd.take_program_when_on_air.description"));
    takeOnAir_->setAccessibleDescription(
        qtTrId("settings.switcher.roland_v8hd.take_on_air_when_program_selected.description"));
    ftb_->setText(qtTrId("settings.switcher.roland_v8hd.ftb_follows"));
    ftb_->setAccessibleDescription(qtTrId("settings.switcher.roland_v8hd.ftb_follows.description"));
    updateTexts();
    status_->setAccessibleName(qtTrId("settings.switcher.status_accessible"));
    status_->setText(qtTrId("settings.switcher.saved_automatically"));
    showStateOfController();
}

void SwitcherSettingsPage::save()
{
    const plovis::SwitcherControlSettings settings = settingsFromUi();
    current_ = settings;
    const bool ok = plovis::SwitcherController::saveSettings(settings);
    setSettingsStatusLine(status_, !ok,
                  ok ? QT_TRID_NOOP("settings.switcher.saved_automatically") : QT_TRID_NOOP("settings.switcher.save_failed"));
    if (!ok)
        return;
    emit settingsStored(settings);
    showStateOfController();
}

void SwitcherSettingsPage::showStateOfController()
{
    if (switcher_)
        updateConnectionStatus(switcher_->isReady(), switcher_->statusDetail());
    else
        updateConnectionStatus(false, QStringLiteral("Disabled"));
}

void SwitcherSettingsPage::updateConnectionStatus(bool ready, const QString& detail)
{
    if (!connection_)
        return;
    QLabel* label = connection_;
    // The page's enable box, not the controller's state: the line follows the operator's choice.
    const bool enabled = enabled_->isChecked();
    const bool shownReady = enabled && ready;
    const bool released = enabled && detail.startsWith(QLatin1String("Released:"));
    label->setEnabled(enabled);
    label->setProperty("ready", shownReady);
    const char* textId = !enabled     ? "settings.switcher.connection.disabled"
                         : shownReady ? "settings.switcher.connection.ready"
                         : released   ? "settings.switcher.connection.released"
                                      : "settings.switcher.connection.no_connection";
    label->setText(qtTrId(textId));
    const bool plain = !enabled || shownReady || detail.isEmpty() || detail == QLatin1String("Disabled");
    label->setToolTip(plain ? QString() : plainToolTip(translateRuntimeMessage(detail)));
    repolishSettingsWidget(label);
}
