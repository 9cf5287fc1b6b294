/*
 * Shows and stores the program and PFL output devices, two options about the default device, and
 * the level meter display. For the program output the page keeps two ids apart: the stored one,
 * which the box shows, and the active one, which setActiveOutputDevices reports back and the state
 * text names. A device choice is written first, then announced by a signal, and stays marked as
 * pending until a new status arrives. Device list changes, reloads and language changes all go
 * through refreshAudioOutputDevices, which rebuilds both boxes from the stored ids.
 */
#include "settings/widgets/audiooutputsettingspage.h"

#include "app/widgets/settingsstylesheet.h"
#include "settings/widgets/settingscardparts.h"
#include "app/widgets/uimetrics.h"
#include "audio/audiooutputdevicemonitor.h"
#include "audiolevels/leveldisplaysettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Returns the first row whose data is a string equal to the id, or -1. The type check matters for
// an empty id: an item without data also converts to an empty string, but must not match.
int indexOfText(const QComboBox* box, const QString& data)
{
    for (int i = 0; i < box->count(); ++i) {
        const QVariant item = box->itemData(i);
        if (item.typeId() == QMetaType::QString && item.toString() == data)
            return i;
    }
    return -1;
}

// One device box: the default (or none) item, for PFL the default device, the listed devices,
// and an "Unavailable" item for a stored id that the list does not hold. Never starts a save.
void fillOutputDeviceCombo(QComboBox* box, const QString& currentId, bool program,
                           const QList<AudioOutputDevice>& devices)
{
    // Clearing the box, adding the first item and selecting a row all change the current index.
    // Unblocked, that would run saveOutputDeviceSelection and overwrite the stored id with the
    // first row's. The earlier state is restored at the end, so a caller's own block survives.
    const bool wasBlocked = box->blockSignals(true);
    box->clear();
    // The empty id has two meanings: the default device for the program output, no device for PFL.
    // PFL therefore needs a separate id for the default.
    box->addItem(qtTrId(program ? "settings.output.default" : "settings.output.none"), QString());
    if (!program)
        box->addItem(qtTrId("settings.output.default"), kSystemDefaultAudioDeviceId);
    for (const AudioOutputDevice& device : devices)
        box->addItem(device.name, device.id);
    // Keeps a missing device selected instead of silently changing the choice. With two devices
    // listed, the program box has rows 0 to 2 and an unknown id becomes row 3. Once the device is
    // listed again, the next refill finds it as a normal row.
    int index = indexOfText(box, currentId);
    if (index < 0) {
        box->addItem(qtTrId("settings.output.unavailable").arg(currentId), currentId);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
    box->blockSignals(wasBlocked);
}


} // namespace

AudioOutputSettingsPage::AudioOutputSettingsPage(QWidget* parent, const QString& listProgram)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("audioOutputSettingsPage"));
    storedProgramId_ = programOutputDeviceId();
    storedPflId_ = editPflOutputDeviceId();
    // Until setActiveOutputDevices reports something else, the stored device is taken to be the
    // one in use and its status to be applied.
    activeProgramId_ = storedProgramId_;
    applyStatusId_ = QStringLiteral("settings.output.applied");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(uiScaled(12));
    buildDeviceCard(layout);
    buildMeterCard(layout);
    layout->addStretch(1);

    // Created after the cards, because its devicesChanged signal leads to code that fills their
    // boxes. The device boxes are still empty at this point and get their items at the first
    // refresh.
    monitor_ = new AudioOutputDeviceMonitor(this, listProgram);

    // Connected only after the cards have loaded their stored values, so building the page saves
    // nothing.
    connect(fallback_, &QCheckBox::toggled, this, [this](bool on) { saveCheckBox(fallback_, on, &setUseDefaultWhenMissing); });
    connect(follow_, &QCheckBox::toggled, this, [this](bool on) { saveCheckBox(follow_, on, &setFollowDefaultDevice); });
    connect(unitBox_, &QComboBox::currentIndexChanged, this, &AudioOutputSettingsPage::saveLevelDisplay);
    connect(alignmentBox_, &QComboBox::currentIndexChanged, this, &AudioOutputSettingsPage::saveLevelDisplay);
    connect(splBox_, &QDoubleSpinBox::valueChanged, this, &AudioOutputSettingsPage::saveLevelDisplay);
    connect(monitor_, &AudioOutputDeviceMonitor::devicesChanged, this, &AudioOutputSettingsPage::refreshAudioOutputDevices);
    connect(programBox_, &QComboBox::currentIndexChanged, this, [this] { saveOutputDeviceSelection(true); });
    connect(pflBox_, &QComboBox::currentIndexChanged, this, [this] { saveOutputDeviceSelection(false); });
}

void AudioOutputSettingsPage::buildDeviceCard(QVBoxLayout* pageLayout)
{
    QGroupBox* card = applySettingsTitle(this, "settings.category.audio_output");
    card->setObjectName(QStringLiteral("audioOutputSettingsCard"));
    QVBoxLayout* layout = settingsCardLayout(card, 12);
    programLabel_ = settingsRoleLabel(card, "fieldLabel", false);
    programBox_ = new QComboBox(card);
    programBox_->setObjectName(QStringLiteral("programOutputDeviceComboBox"));
    programLabel_->setBuddy(programBox_);
    pflLabel_ = settingsRoleLabel(card, "fieldLabel", false);
    pflBox_ = new QComboBox(card);
    pflBox_->setObjectName(QStringLiteral("editPflOutputDeviceComboBox"));
    pflLabel_->setBuddy(pflBox_);
    fallback_ = new QCheckBox(card);
    fallback_->setObjectName(QStringLiteral("defaultAudioFallbackCheckBox"));
    fallback_->setChecked(useDefaultWhenMissing());
    follow_ = new QCheckBox(card);
    follow_->setObjectName(QStringLiteral("followDefaultDeviceCheckBox"));
    follow_->setChecked(followDefaultDevice());
    followDescription_ = settingsRoleLabel(card, "description", true);
    followDescription_->setObjectName(QStringLiteral("followDefaultDeviceDescription"));
    sameDeviceWarning_ = settingsRoleLabel(card, "error", true);
    sameDeviceWarning_->setObjectName(QStringLiteral("audioOutputSameDeviceWarning"));
    // Stays hidden until refreshAudioOutputState has compared the devices.
    sameDeviceWarning_->hide();
    state_ = settingsRoleLabel(card, "status", true);
    state_->setObjectName(QStringLiteral("programOutputDeviceState"));
    error_ = settingsRoleLabel(card, "error", true);
    error_->setObjectName(QStringLiteral("audioOutputErrorLabel"));
    for (QWidget* widget : std::initializer_list<QWidget*>{programLabel_, programBox_, pflLabel_, pflBox_, fallback_,
                                                            follow_, followDescription_, sameDeviceWarning_, state_,
                                                            error_})
        layout->addWidget(widget);
    pageLayout->addWidget(card);
}

void AudioOutputSettingsPage::buildMeterCard(QVBoxLayout* pageLayout)
{
    QGroupBox* card = applySettingsTitle(this, "settings.meter.title");
    card->setObjectName(QStringLiteral("levelMeterSettingsCard"));
    QVBoxLayout* layout = settingsCardLayout(card, 10);
    const LevelDisplaySettings stored = loadLevelDisplaySettings();

    auto* unitLabel = settingsRoleLabel(card, "fieldLabel", false);
    unitLabel_ = unitLabel;
    unitLabel->setText(qtTrId("settings.meter.unit"));
    unitBox_ = new QComboBox(card);
    unitBox_->setObjectName(QStringLiteral("levelMeterUnitComboBox"));
    unitLabel->setBuddy(unitBox_);
    // Relies on the unit constants being consecutive from MeterUnitDbfs to MeterUnitVu. The unit
    // number is kept as item data, and that is what saveLevelDisplay stores, not the row.
    for (int unit = MeterUnitDbfs; unit <= MeterUnitVu; ++unit) {
        QString text = meterUnitLabel(unit, MeterAlignmentSmpte);
        if (unit == MeterUnitDbm)
            text = QStringLiteral("dBm (600 \u03A9)");
        else if (unit == MeterUnitLoudness)
            text = QStringLiteral("LUFS / LKFS");
        unitBox_->addItem(text, unit);
    }
    // findData gives -1 for a stored unit that is not in the list; the first row is selected then.
    // The alignment box does the same.
    unitBox_->setCurrentIndex(std::max(0, unitBox_->findData(stored.unit)));

    auto* alignmentLabel = settingsRoleLabel(card, "fieldLabel", false);
    alignmentLabel_ = alignmentLabel;
    alignmentLabel->setText(qtTrId("settings.meter.alignment"));
    alignmentBox_ = new QComboBox(card);
    alignmentBox_->setObjectName(QStringLiteral("levelMeterAlignmentComboBox"));
    alignmentLabel->setBuddy(alignmentBox_);
    alignmentBox_->addItem(qtTrId("settings.meter.alignment.smpte"), int(MeterAlignmentSmpte));
    alignmentBox_->addItem(qtTrId("settings.meter.alignment.ebu"), int(MeterAlignmentEbu));
    alignmentBox_->setCurrentIndex(std::max(0, alignmentBox_->findData(stored.alignment)));

    splLabel_ = settingsRoleLabel(card, "fieldLabel", false);
    splLabel_->setText(qtTrId("settings.meter.spl"));
    splBox_ = new QDoubleSpinBox(card);
    splBox_->setObjectName(QStringLiteral("levelMeterSplSpinBox"));
    splLabel_->setBuddy(splBox_);
    // The range must be set before the value: the default maximum of a QDoubleSpinBox is 99.99, so
    // a stored 110 would be cut. With this range, a stored 150 is shown as 130 and a stored 20 as
    // 40.
    splBox_->setRange(40.0, 130.0);
    splBox_->setDecimals(1);
    splBox_->setSingleStep(1.0);
    splBox_->setSuffix(QStringLiteral(" dB SPL"));
    splBox_->setValue(stored.splAtAlignment);
    // The sound pressure reference is shown only for the dB SPL unit; saveLevelDisplay repeats
    // this test whenever the unit changes.
    const bool spl = stored.unit == MeterUnitDbSpl;
    splLabel_->setVisible(spl);
    splBox_->setVisible(spl);

    auto* description = settingsRoleLabel(card, "status", true);
    meterDescription_ = description;
    description->setText(qtTrId("settings.meter.description"));
    meterError_ = settingsRoleLabel(card, "error", true);
    meterError_->setObjectName(QStringLiteral("levelMeterErrorLabel"));
    for (QWidget* widget : std::initializer_list<QWidget*>{unitLabel, unitBox_, alignmentLabel, alignmentBox_,
                                                            splLabel_, splBox_, description, meterError_})
        layout->addWidget(widget);
    pageLayout->addWidget(card);
}

// Reads only the stored ids again. The active program id stays, since it changes only through
// setActiveOutputDevices.
void AudioOutputSettingsPage::reloadAudioOutputSelection()
{
    storedProgramId_ = programOutputDeviceId();
    storedPflId_ = editPflOutputDeviceId();
    refreshAudioOutputDevices();
}

void AudioOutputSettingsPage::refreshAudioOutputDevices()
{
    if (!monitor_)
        return;
    const QList<AudioOutputDevice> devices = monitor_->devices();
    fillOutputDeviceCombo(programBox_, storedProgramId_, true, devices);
    fillOutputDeviceCombo(pflBox_, storedPflId_, false, devices);
    refreshAudioOutputState();
}

// Handles both boxes; program selects which box, stored id, setter and signal are used. Choosing
// the id that is already stored does nothing.
void AudioOutputSettingsPage::saveOutputDeviceSelection(bool program)
{
    QComboBox* box = program ? programBox_ : pflBox_;
    if (box->currentIndex() < 0)
        return;
    const QString id = box->currentData().toString();
    // A reference, so the assignment after a successful write updates the member itself.
    QString& stored = program ? storedProgramId_ : storedPflId_;
    if (id == stored)
        return;
    const bool written = program ? setProgramOutputDeviceId(id) : setEditPflOutputDeviceId(id);
    if (!written) {
        setError(true);
        // The stored id is still the old one here, so refilling the boxes moves the selection back
        // to it without starting another save.
        refreshAudioOutputDevices();
        return;
    }
    // The id and the pending status are set before the signal goes out. A directly connected
    // receiver may call setActiveOutputDevices during the emit; its newer status is then kept and
    // shown by the refresh at the end.
    stored = id;
    setError(false);
    if (program) {
        applyStatusId_ = QStringLiteral("settings.output.pending");
        emit programOutputDeviceChanged(id);
    } else {
        emit editPflOutputDeviceChanged(id);
    }
    refreshAudioOutputState();
}

// Shared by both check boxes, with write as the setter of the option. The box has already changed
// when this runs, so a failed write has to turn it back.
void AudioOutputSettingsPage::saveCheckBox(QCheckBox* box, bool on, bool (*write)(bool))
{
    if (write(on)) {
        setError(false);
        return;
    }
    // Without the blocker, turning the box back would emit toggled and start a second write with
    // the old value.
    const QSignalBlocker blocker(box);
    box->setChecked(!on);
    setError(true);
}

void AudioOutputSettingsPage::saveLevelDisplay()
{
    LevelDisplaySettings settings;
    settings.unit = unitBox_->currentData().toInt();
    settings.alignment = alignmentBox_->currentData().toInt();
    // The value is stored even while the box is hidden, so it is still there when the user returns
    // to dB SPL.
    settings.splAtAlignment = splBox_->value();
    const bool spl = settings.unit == MeterUnitDbSpl;
    splLabel_->setVisible(spl);
    splBox_->setVisible(spl);
    // The meters follow the choice this session even when it cannot be kept.
    const bool saved = saveLevelDisplaySettings(settings);
    meterError_->setText(saved ? QString() : qtTrId("settings.meter.save_failed"));
}

// One label serves the device boxes and the check boxes, so a later success of either clears it.
// An empty text means no error, and retranslateUi depends on that.
void AudioOutputSettingsPage::setError(bool failed)
{
    error_->setText(failed ? qtTrId("settings.output.save_failed") : QString());
}

// Takes the device in use and the id of a status text, not the text itself, so the status can be
// translated again on every refresh. Repeated reports of the same state return early.
void AudioOutputSettingsPage::setActiveOutputDevices(const QString& programDeviceId, const QString& applyStatusTextId)
{
    if (programDeviceId == activeProgramId_ && applyStatusTextId == applyStatusId_)
        return;
    activeProgramId_ = programDeviceId;
    applyStatusId_ = applyStatusTextId;
    refreshAudioOutputState();
}

void AudioOutputSettingsPage::refreshAudioOutputState()
{
    const QString defaultId = monitor_ ? monitor_->defaultDeviceId() : QString();
    // PFL is compared with the stored and the active program device, because they differ while a
    // change is pending. With A still active and B just stored, PFL is checked against both.
    const bool same = sameAudioDevice(storedProgramId_, storedPflId_, defaultId)
                      || sameAudioDevice(activeProgramId_, storedPflId_, defaultId);
    sameDeviceWarning_->setText(qtTrId("settings.output.same_device"));
    sameDeviceWarning_->setVisible(same);

    // An empty active id means the default device. The text then names the real device behind it,
    // such as "Default — Speakers" when the default text is "Default". A device that is not listed
    // is shown by its raw id.
    const bool followsDefault = activeProgramId_.isEmpty();
    QString name = followsDefault ? qtTrId("settings.output.default") : activeProgramId_;
    const QString wanted = followsDefault ? defaultId : activeProgramId_;
    if (monitor_ && !wanted.isEmpty()) {
        for (const AudioOutputDevice& device : monitor_->devices()) {
            if (device.id != wanted)
                continue;
            name = followsDefault ? qtTrId("settings.output.default") + QStringLiteral(" \u2014 ") + device.name
                                  : device.name;
            break;
        }
    }
    // The temporary byte array lives until the end of this statement, so the pointer passed to
    // qtTrId stays valid during the call.
    state_->setText(qtTrId("settings.output.current_program").arg(name) + QLatin1Char('\n')
                    + qtTrId(applyStatusId_.toLatin1().constData()));
    repolishSettingsWidget(state_);
}

void AudioOutputSettingsPage::reloadFromSettings()
{
    fallback_->setChecked(useDefaultWhenMissing());
    follow_->setChecked(followDefaultDevice());
    reloadAudioOutputSelection();
}

void AudioOutputSettingsPage::retranslateUi()
{
    programLabel_->setText(qtTrId("settings.output.program_device"));
    programBox_->setAccessibleName(programLabel_->text());
    pflLabel_->setText(qtTrId("settings.output.pfl_device"));
    pflBox_->setAccessibleName(pflLabel_->text());
    fallback_->setText(qtTrId("settings.output.fallback_default"));
    follow_->setText(qtTrId("settings.output.follow_default"));
    followDescription_->setText(qtTrId("settings.output.follow_default_description"));
    // The level meter card follows too.
    unitLabel_->setText(qtTrId("settings.meter.unit"));
    alignmentLabel_->setText(qtTrId("settings.meter.alignment"));
    // Rows are found by their data, so these texts stay right if the order of the items changes.
    // Setting a text does not change the current index and starts no save.
    alignmentBox_->setItemText(alignmentBox_->findData(int(MeterAlignmentSmpte)), qtTrId("settings.meter.alignment.smpte"));
    alignmentBox_->setItemText(alignmentBox_->findData(int(MeterAlignmentEbu)), qtTrId("settings.meter.alignment.ebu"));
    splLabel_->setText(qtTrId("settings.meter.spl"));
    meterDescription_->setText(qtTrId("settings.meter.description"));
    // An error on display is written again in the new language; an empty label stays empty.
    if (!error_->text().isEmpty())
        setError(true);
    // The fixed device items, the warning and the state text hold translated words, so all are
    // rebuilt. The selection comes from the stored ids and stays the same.
    refreshAudioOutputDevices();
}
