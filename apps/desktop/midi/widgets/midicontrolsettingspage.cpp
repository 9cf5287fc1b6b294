/*
 * Lets the operator assign MIDI notes and controllers to actions, one table row per action. The
 * editor widgets show the selected row; a manual edit or a learned message goes through
 * applyEditor into the in-memory bindings, and only save checks them and writes them to the
 * settings file. Two flags steer this: updatingEditor mutes the editor while code fills it, and
 * learning lets the next fitting message set type, channel and number. One timer polls the device
 * discovery, another limits how often the label for received messages changes.
 */
#include "midi/widgets/midicontrolsettingspage.h"

#include "app/settingsstore.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "midi/midicontrolconfig.h"
#include "midi/midicontrolinput.h"
#include "operations/catalog/controlleractioncatalog.h"
#include "operations/widgets/shortcutbindings.h"
#include "settings/transfer/settingstransfer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace plovis {

namespace {

// These strings are stored in the bindings and also end the translation ids, as in
// midi.mode.absolute. "absolute" has to stay first, because loadEditor falls back to index 0 for
// an unknown mode.
const char* const kModes[] = {"absolute", "twos-complement", "binary-offset", "signed-bit", "signed-bit-2"};

QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Returns the first entry with this data, or -1. Callers that may miss raise -1 to 0, which is the
// placeholder, unassigned or absolute entry.
int indexOfData(const QComboBox* combo, const QString& data)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toString() == data)
            return i;
    }
    return -1;
}

void keepSizeWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// The name inside a stored device id; empty when the text is not the JSON array it should be.
QString deviceNameOf(const QString& id)
{
    const QJsonDocument document = QJsonDocument::fromJson(id.toUtf8());
    if (!document.isArray() || document.array().isEmpty())
        return {};
    const QJsonValue first = document.array().first();
    return first.isString() ? first.toString() : QString();
}

} // namespace

// Builds the widgets, connects them, then loads. The combos and ranges are filled before the
// connections exist, so no edit handler runs during the build.
MidiControlSettingsPage::MidiControlSettingsPage(QWidget* parent)
    : QWidget(parent)
    , discovery(std::make_shared<MidiDeviceDiscovery>(&enumerateMidiDevices))
    , actionIds(midiBindableActionIds())
{
    setObjectName(QStringLiteral("midiControlSettingsPage"));
    setSettingsRole(this, "page");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(uiScaled(20), uiScaled(20), uiScaled(20), uiScaled(20));
    layout->setSpacing(uiScaled(10));

    title = plainLabel(this);
    setSettingsRole(title, "pageTitle");
    layout->addWidget(title);
    description = plainLabel(this);
    setSettingsRole(description, "description");
    description->setWordWrap(true);
    layout->addWidget(description);
    enabledBox = new QCheckBox(this);
    enabledBox->setObjectName(QStringLiteral("midiEnabled"));
    layout->addWidget(enabledBox);

    auto* deviceRow = new QHBoxLayout;
    deviceLabel = plainLabel(this);
    deviceCombo = new QComboBox(this);
    deviceCombo->setObjectName(QStringLiteral("midiInputDevice"));
    deviceLabel->setBuddy(deviceCombo);
    refreshButton = new QPushButton(this);
    deviceRow->addWidget(deviceLabel);
    deviceRow->addWidget(deviceCombo, 1);
    deviceRow->addWidget(refreshButton);
    layout->addLayout(deviceRow);

    connectionStatus = plainLabel(this);
    setSettingsRole(connectionStatus, "status");
    connectionStatus->setWordWrap(true);
    layout->addWidget(connectionStatus);
    lastReceived = plainLabel(this);
    lastReceived->setObjectName(QStringLiteral("midiLastReceived"));
    layout->addWidget(lastReceived);

    // Rows follow actionIds in number and order, so a row index is also the index of its action.
    // currentActionId and refreshBindingsTable rely on that; sorting the table would break it.
    table = new QTableWidget(int(actionIds.size()), 3, this);
    table->setObjectName(QStringLiteral("midiBindingsTable"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(uiScaled(32));
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // Each cell gets its item here, since refreshBindingsTable writes to item() without a null
    // check.
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            table->setItem(row, column, item);
        }
    }
    layout->addWidget(table, 1);

    auto* editorRow = new QHBoxLayout;
    typeCombo = new QComboBox(this);
    typeCombo->setObjectName(QStringLiteral("midiMessageType"));
    // Empty data at index 0 means unassigned. The position matters: retranslate labels index 0 and
    // the clear button selects it.
    typeCombo->addItem(QString(), QString());
    typeCombo->addItem(QStringLiteral("Note"), QStringLiteral("note"));
    typeCombo->addItem(QStringLiteral("CC"), QStringLiteral("cc"));
    channelBox = new QSpinBox(this);
    channelBox->setObjectName(QStringLiteral("midiChannel"));
    channelBox->setRange(1, 16);
    numberBox = new QSpinBox(this);
    numberBox->setObjectName(QStringLiteral("midiNumber"));
    numberBox->setRange(0, 127);
    learnButton = new QPushButton(this);
    learnButton->setObjectName(QStringLiteral("midiLearnButton"));
    learnButton->setCheckable(true);
    clearButton = new QPushButton(this);
    for (QWidget* widget : std::initializer_list<QWidget*>{typeCombo, channelBox, numberBox, learnButton, clearButton})
        editorRow->addWidget(widget);
    layout->addLayout(editorRow);

    auto* modeRow = new QHBoxLayout;
    ccModeCombo = new QComboBox(this);
    ccModeCombo->setObjectName(QStringLiteral("midiCcMode"));
    for (const char* mode : kModes)
        ccModeCombo->addItem(QString(), QString::fromLatin1(mode));
    pickupBox = new QCheckBox(this);
    pickupBox->setObjectName(QStringLiteral("midiPickup"));
    reverseBox = new QCheckBox(this);
    modeRow->addWidget(ccModeCombo, 1);
    modeRow->addWidget(pickupBox);
    modeRow->addWidget(reverseBox);
    layout->addLayout(modeRow);

    auto* rangeRow = new QHBoxLayout;
    rangeLabel = plainLabel(this);
    const auto rangeBox = [this] {
        auto* box = new QDoubleSpinBox(this);
        box->setRange(-96.0, 6.0);
        box->setDecimals(1);
        box->setSuffix(QStringLiteral(" dB"));
        return box;
    };
    minimumBox = rangeBox();
    maximumBox = rangeBox();
    rangeRow->addWidget(rangeLabel);
    rangeRow->addWidget(minimumBox);
    rangeRow->addWidget(maximumBox);
    rangeRow->addStretch(1);
    layout->addLayout(rangeRow);
    // Rows 9 and 10 keep their height while a button action is selected.
    for (QWidget* widget : std::initializer_list<QWidget*>{ccModeCombo, pickupBox, reverseBox, rangeLabel, minimumBox,
                                                          maximumBox})
        keepSizeWhenHidden(widget);

    settingsStatus = plainLabel(this);
    settingsStatus->setObjectName(QStringLiteral("midiSettingsStatus"));
    setSettingsRole(settingsStatus, "status");
    settingsStatus->setWordWrap(true);
    settingsStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    settingsStatus->setFixedHeight(3 * settingsStatus->fontMetrics().lineSpacing());
    layout->addWidget(settingsStatus);

    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    saveButton = new QPushButton(this);
    saveButton->setObjectName(QStringLiteral("midiSaveButton"));
    setSettingsRole(saveButton, "primaryButton");
    saveRow->addWidget(saveButton);
    layout->addLayout(saveRow);

    receivedDisplayTimer.setSingleShot(true);
    receivedDisplayTimer.setTimerType(Qt::PreciseTimer);
    discoveryTimer.setInterval(kDiscoveryPollMs);

    connect(refreshButton, &QPushButton::clicked, this, &MidiControlSettingsPage::refreshDevices);
    connect(deviceCombo, &QComboBox::currentIndexChanged, this, &MidiControlSettingsPage::onDeviceChanged);
    connect(table, &QTableWidget::currentCellChanged, this, &MidiControlSettingsPage::loadEditor);
    // The editor widgets share one handler, which rebuilds the whole binding instead of patching
    // one field. False marks the change as made by hand.
    const auto edited = [this] { applyEditor(false); };
    connect(typeCombo, &QComboBox::currentIndexChanged, this, edited);
    connect(ccModeCombo, &QComboBox::currentIndexChanged, this, edited);
    connect(channelBox, &QSpinBox::valueChanged, this, edited);
    connect(numberBox, &QSpinBox::valueChanged, this, edited);
    connect(minimumBox, &QDoubleSpinBox::valueChanged, this, edited);
    connect(maximumBox, &QDoubleSpinBox::valueChanged, this, edited);
    connect(pickupBox, &QCheckBox::toggled, this, edited);
    connect(reverseBox, &QCheckBox::toggled, this, edited);
    connect(learnButton, &QPushButton::toggled, this, &MidiControlSettingsPage::setLearning);
    // Removal goes through the type combo: the index change runs applyEditor, which deletes the
    // binding for an empty type. If the combo is already at 0, no signal comes and nothing
    // changes.
    connect(clearButton, &QPushButton::clicked, this, [this] { typeCombo->setCurrentIndex(0); });
    connect(saveButton, &QPushButton::clicked, this, &MidiControlSettingsPage::save);
    connect(&discoveryTimer, &QTimer::timeout, this, &MidiControlSettingsPage::pollDeviceDiscovery);
    connect(&receivedDisplayTimer, &QTimer::timeout, this, &MidiControlSettingsPage::showPendingReceived);
    discoveryTimer.start();

    // The connections are live by now, so loadSettings depends on blocked signals and
    // updatingEditor to keep loaded values from counting as edits.
    loadSettings();
    retranslate();
}

MidiControlSettingsPage::~MidiControlSettingsPage() = default;

void MidiControlSettingsPage::setClock(std::function<qint64()> nowMs)
{
    clock = std::move(nowMs);
}

// Milliseconds from the injected clock if there is one, else from the steady clock, which changes
// of the system time do not move. The origin is arbitrary, so only differences between readings
// mean anything.
qint64 MidiControlSettingsPage::now() const
{
    if (clock)
        return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString MidiControlSettingsPage::currentActionId() const
{
    const int row = table->currentRow();
    return row >= 0 && row < actionIds.size() ? actionIds.at(row) : QString();
}

// Unchecking a checked button emits toggled, which runs setLearning(false) and clears the status
// line. A message that should remain must therefore be set after this call.
void MidiControlSettingsPage::endLearning()
{
    learning = false;
    learnButton->setChecked(false);
}

// Replaces the page's state with the stored settings and drops unsaved edits. The store is
// released before refreshBindingsTable opens its own.
void MidiControlSettingsPage::loadSettings()
{
    endLearning();
    QJsonObject value;
    {
        const auto store = openSettingsFile();
        value = loadMidiControlSettings(*store);
    }
    enabledBox->setChecked(value.value(QLatin1String("enabled")).toBool(false));
    bindings = value.value(QLatin1String("bindings")).toObject();
    {
        // For a moment the combo holds just the stored device id, because populateDevices takes
        // the selection to keep from the combo's current data. The blocker keeps onDeviceChanged
        // from running on this interim list.
        const QSignalBlocker blocker(deviceCombo);
        deviceCombo->clear();
        deviceCombo->addItem(QString(), value.value(QLatin1String("device")).toString());
    }
    // The empty list shows the stored device at once as a saved entry; the found devices follow
    // when discovery has a result.
    populateDevices({});
    refreshDevices();
    refreshBindingsTable();
    const int row = table->currentRow() > 0 ? table->currentRow() : 0;
    table->setCurrentCell(row, 0);
    // Setting a cell that is already current emits no signal, so the editor is loaded explicitly
    // to show the fresh bindings.
    loadEditor();
    setSettingsStatus(QString(), false);
}

// Swaps the message source; null leaves the page without one. The old input is disconnected first
// so that it no longer feeds this page, and loadEditor runs last because the learn button depends
// on having an input.
void MidiControlSettingsPage::setInput(MidiControlInput* newInput)
{
    if (input)
        disconnect(input, nullptr, this, nullptr);
    input = newInput;
    if (input) {
        connect(input, &MidiControlInput::connectionChanged, this, &MidiControlSettingsPage::updateStatus);
        connect(input, &MidiControlInput::received, this, &MidiControlSettingsPage::onMidiReceived);
        // An input that goes away leaves the page without one.
        connect(input, &QObject::destroyed, this, &MidiControlSettingsPage::updateStatus);
        input->setSettingsDevice(deviceCombo->currentData().toString());
    }
    updateStatus();
    loadEditor();
}

void MidiControlSettingsPage::refreshDevices()
{
    refreshButton->setEnabled(false);
    discovery->start();
}

// Runs on each tick of discoveryTimer. An empty optional means there is no result yet, unlike a
// result with an empty list, which does refill the combo.
void MidiControlSettingsPage::pollDeviceDiscovery()
{
    std::optional<std::vector<MidiInputDevice>> devices = discovery->takeResult();
    if (!devices)
        return;
    refreshButton->setEnabled(true);
    populateDevices(*devices);
}

// Refills the combo without losing the selection. If the selected device is unplugged, its id is
// missing from the list and gets an entry of its own, so a later save still stores that id and not
// an empty one.
void MidiControlSettingsPage::populateDevices(const std::vector<MidiInputDevice>& devices)
{
    const QString selected = deviceCombo->currentData().toString();
    // Clearing and filling change the current index. Unblocked, onDeviceChanged would end a
    // running learn and pass interim selections to the input.
    const bool wasBlocked = deviceCombo->blockSignals(true);
    deviceCombo->clear();
    deviceCombo->addItem(qtTrId("midi.select_device"), QString());
    for (const MidiInputDevice& device : devices)
        deviceCombo->addItem(device.name, device.id);
    if (!selected.isEmpty() && indexOfData(deviceCombo, selected) < 0) {
        const QString name = deviceNameOf(selected);
        deviceCombo->addItem(qtTrId("midi.saved_device").arg(name.isEmpty() ? qtTrId("midi.device") : name), selected);
    }
    deviceCombo->setCurrentIndex(std::max(indexOfData(deviceCombo, selected), 0));
    if (input)
        input->setSettingsDevice(selected);
    deviceCombo->blockSignals(wasBlocked);
}

// Learning stops because the next message would come from another device. loadEditor then updates
// the learn button, which needs a selected device.
void MidiControlSettingsPage::onDeviceChanged()
{
    endLearning();
    if (input)
        input->setSettingsDevice(deviceCombo->currentData().toString());
    loadEditor();
}

void MidiControlSettingsPage::updateStatus()
{
    QString text;
    if (input) {
        const QString id = input->statusTextId();
        text = qtTrId(id.toLatin1().constData());
        if (id == QLatin1String("midi.open_failed"))
            text = text.arg(input->statusDetail());
    } else {
        text = qtTrId("midi.disabled");
    }
    connectionStatus->setText(text);
}

// Rewrites the rows from two sources: the shortcut column from the settings file, so it shows
// saved keys, and the MIDI column from the in-memory bindings, so it shows edits that are not
// saved yet.
void MidiControlSettingsPage::refreshBindingsTable()
{
    QJsonObject keys;
    {
        const auto store = openSettingsFile();
        keys = readShortcutBindings(*store);
    }
    const QList<ControllerFixedAction>& fixed = controllerActionTextTable();
    for (int row = 0; row < actionIds.size(); ++row) {
        const QString& id = actionIds.at(row);
        table->item(row, 0)->setText(controllerActionTextKey(id));
        QStringList shown;
        for (const QJsonValue& key : keys.value(id).toArray()) {
            // Keys are parsed in portable form and shown in the platform's, so Ctrl+M appears with
            // the Command symbol on macOS. Text that gives an empty sequence is left out.
            const QString text = QKeySequence(key.toString(), QKeySequence::PortableText).toString(QKeySequence::NativeText);
            if (!text.isEmpty())
                shown << text;
        }
        for (const ControllerFixedAction& action : fixed) {
            if (action.id == id && !action.key.isEmpty())
                shown << action.key.toString(QKeySequence::NativeText);
        }
        table->item(row, 1)->setText(shown.join(QStringLiteral(" / ")));
        const QJsonObject binding = bindings.value(id).toObject();
        // A missing binding reads as an empty object. Controller 7 on channel 1 shows as "CC  Ch 1
        // #7"; a type other than "cc" shows as a note.
        table->item(row, 2)->setText(
            binding.isEmpty()
                ? qtTrId("midi.unassigned")
                : QStringLiteral("%1  Ch %2  #%3")
                      .arg(binding.value(QLatin1String("type")).toString() == QLatin1String("cc") ? QStringLiteral("CC")
                                                                                                  : QStringLiteral("Note"))
                      .arg(binding.value(QLatin1String("channel")).toInt())
                      .arg(binding.value(QLatin1String("number")).toInt()));
    }
}

// Fills the editor from the selected row's binding, with channel 1, number 0, absolute mode and
// the full range for what it lacks. Learning ends first, so a message cannot land on a newly
// selected action.
void MidiControlSettingsPage::loadEditor()
{
    endLearning();
    // The setters below can emit change signals; without this flag applyEditor would write
    // half-loaded values over the binding.
    updatingEditor = true;
    const QString id = currentActionId();
    const QJsonObject binding = id.isEmpty() ? QJsonObject() : bindings.value(id).toObject();
    typeCombo->setCurrentIndex(std::max(indexOfData(typeCombo, binding.value(QLatin1String("type")).toString()), 0));
    channelBox->setValue(binding.value(QLatin1String("channel")).toInt(1));
    numberBox->setValue(binding.value(QLatin1String("number")).toInt(0));
    ccModeCombo->setCurrentIndex(std::max(
        indexOfData(ccModeCombo, binding.value(QLatin1String("mode")).toString(QStringLiteral("absolute"))), 0));
    pickupBox->setChecked(binding.value(QLatin1String("pickup")).toBool(false));
    reverseBox->setChecked(binding.value(QLatin1String("reverse")).toBool(false));
    minimumBox->setValue(binding.value(QLatin1String("minimum")).toDouble(-960) / 10.0);
    maximumBox->setValue(binding.value(QLatin1String("maximum")).toDouble(60) / 10.0);
    const bool volume = isVolumeActionId(id);
    for (QWidget* widget : std::initializer_list<QWidget*>{ccModeCombo, pickupBox, reverseBox, rangeLabel, minimumBox,
                                                          maximumBox})
        widget->setVisible(volume);
    // midiValueToVolume returns before its pickup check in the relative modes, so the box is
    // disabled for them.
    pickupBox->setEnabled(ccModeCombo->currentData().toString() == QLatin1String("absolute"));
    learnButton->setEnabled(input && !id.isEmpty() && !deviceCombo->currentData().toString().isEmpty());
    updatingEditor = false;
}

// Builds the binding from the widgets alone, so nothing carries over from the stored one. Volume
// fields are left out for button actions, whatever the hidden widgets hold.
QJsonObject MidiControlSettingsPage::editorBinding(const QString& type) const
{
    QJsonObject binding{{QStringLiteral("type"), type},
                        {QStringLiteral("channel"), channelBox->value()},
                        {QStringLiteral("number"), numberBox->value()}};
    if (isVolumeActionId(currentActionId())) {
        binding.insert(QStringLiteral("scale"), QStringLiteral("fader"));
        binding.insert(QStringLiteral("mode"), ccModeCombo->currentData().toString());
        binding.insert(QStringLiteral("pickup"), pickupBox->isChecked());
        binding.insert(QStringLiteral("reverse"), reverseBox->isChecked());
        // The boxes show dB, the binding holds tenths. Rounding matters because a product such as
        // -122.99999 has to become -123, where a plain cast would give -122.
        binding.insert(QStringLiteral("minimum"), int(std::lround(minimumBox->value() * 10.0)));
        binding.insert(QStringLiteral("maximum"), int(std::lround(maximumBox->value() * 10.0)));
    }
    return binding;
}

// Stores the editor's values for the selected action and returns the ids of the actions that lost
// their input to it, which happens only if learned is set. While the editor is being filled or no
// action is selected, it changes nothing and returns an empty list.
QStringList MidiControlSettingsPage::applyEditor(bool learned)
{
    const QString id = currentActionId();
    if (updatingEditor || id.isEmpty())
        return {};
    // A manual edit cancels a running learn, so a later message cannot overwrite it. This has to
    // come before the status text below, which it would clear.
    if (learning && !learned)
        endLearning();
    QString type = typeCombo->currentData().toString();
    // Volume actions take controllers only, so a chosen note turns into a CC. The flag keeps the
    // index change from running this method again.
    if (isVolumeActionId(id) && type == QLatin1String("note")) {
        updatingEditor = true;
        typeCombo->setCurrentIndex(indexOfData(typeCombo, QStringLiteral("cc")));
        updatingEditor = false;
        type = QStringLiteral("cc");
    }
    QStringList moved;
    if (type.isEmpty()) {
        bindings.remove(id);
    } else {
        const QJsonObject binding = editorBinding(type);
        if (learned) {
            // Only MIDI Learn takes an input away from other actions; Save refuses typed duplicates.
            for (auto it = bindings.begin(); it != bindings.end();) {
                const QJsonObject other = it.value().toObject();
                // Type, channel and number together identify an input. If CC 7 on channel 1 is
                // learned here while another action holds it, that action loses its whole binding
                // and its id is reported to the caller.
                if (it.key() != id && other.value(QLatin1String("type")) == binding.value(QLatin1String("type"))
                    && other.value(QLatin1String("channel")) == binding.value(QLatin1String("channel"))
                    && other.value(QLatin1String("number")) == binding.value(QLatin1String("number"))) {
                    moved << it.key();
                    it = bindings.erase(it);
                } else {
                    ++it;
                }
            }
        }
        bindings.insert(id, binding);
    }
    pickupBox->setEnabled(ccModeCombo->currentData().toString() == QLatin1String("absolute"));
    refreshBindingsTable();
    setSettingsStatus(qtTrId("midi.pending"), false);
    return moved;
}

// Runs on each toggle of the learn button, by click or from code. The kind to accept is fixed now:
// controllers for volume actions or if CC is chosen, otherwise notes, also for an unassigned row.
void MidiControlSettingsPage::setLearning(bool checked)
{
    learning = checked;
    const bool cc = isVolumeActionId(currentActionId()) || typeCombo->currentData().toString() == QLatin1String("cc");
    learnKind = cc ? QStringLiteral("cc") : QStringLiteral("note");
    if (!checked)
        setSettingsStatus(QString(), false);
    else
        setSettingsStatus(qtTrId(cc ? "midi.learning" : "midi.learning_note"), false);
}

// Serves the throttled display first, whether or not learning is on, and then a running learn,
// which takes the first fitting message as the new assignment.
void MidiControlSettingsPage::onMidiReceived(const QString& type, int channel, int number, int value, bool pressed)
{
    const bool note = type == QLatin1String("note");
    const qint64 at = now();
    // A note stays readable for a while against a stream of controller messages.
    if (note || !noteHeldSince || at - *noteHeldSince >= kNoteHoldMs) {
        const QString kind = type == QLatin1String("cc") ? QStringLiteral("CC")
                             : pressed                   ? QStringLiteral("Note On")
                                                         : QStringLiteral("Note Off");
        pendingReceivedText = qtTrId("midi.received").arg(kind).arg(channel).arg(number).arg(value);
        if (note)
            noteHeldSince = at;
        // A running timer is left alone and only the pending text is replaced, so a burst shows
        // its latest text once per period; a restart with each message would keep pushing the
        // update back.
        if (!receivedDisplayTimer.isActive()) {
            displayDueAt = at + kDisplayPeriodMs;
            receivedDisplayTimer.start(kDisplayPeriodMs);
        }
    }
    // Releasing a key must not assign it, and a message of the other kind leaves learning on to
    // wait for a fitting one.
    if (!learning || (note && !pressed) || type != learnKind)
        return;
    // Unmuted, each setter would apply a partly changed binding and, as a manual edit, end the
    // learning. Instead one applyEditor(true) stores all three values together.
    updatingEditor = true;
    typeCombo->setCurrentIndex(std::max(indexOfData(typeCombo, type), 0));
    channelBox->setValue(channel);
    numberBox->setValue(number);
    updatingEditor = false;
    const QStringList moved = applyEditor(true);
    // Unchecking runs setLearning(false), which clears the status, so the result texts have to be
    // set after it.
    learnButton->setChecked(false);
    if (moved.isEmpty()) {
        setSettingsStatus(qtTrId("midi.learned"), false);
        return;
    }
    QStringList labels;
    for (const QString& id : moved)
        labels << controllerActionTextKey(id);
    setSettingsStatus(
        qtTrId("midi.reassigned").arg(labels.join(QStringLiteral(" / ")), controllerActionTextKey(currentActionId())),
        false);
}

void MidiControlSettingsPage::showPendingReceived()
{
    // The timer runs on real time; an injected clock decides when the period is over.
    const qint64 at = now();
    if (displayDueAt && at < *displayDueAt) {
        // The wait is at least 1 ms and at most one period, so an injected clock that stands still
        // is checked again each period.
        receivedDisplayTimer.start(int(std::clamp<qint64>(*displayDueAt - at, 1, kDisplayPeriodMs)));
        return;
    }
    displayDueAt.reset();
    lastReceived->setText(pendingReceivedText);
}

void MidiControlSettingsPage::setSettingsStatus(const QString& text, bool error)
{
    settingsStatus->setText(text);
    // Qt does not re-evaluate style sheet selectors when a dynamic property changes, so the role
    // is set again, but just when the flag really changes. An unset property reads as false.
    if (settingsStatus->property("error").toBool() != error) {
        settingsStatus->setProperty("error", error);
        setSettingsRole(settingsStatus, "status");
    }
}

// Checks first and writes second. A refusal leaves the file and the in-memory bindings as they
// were, so the operator can correct the entry and save again.
void MidiControlSettingsPage::save()
{
    const QString device = deviceCombo->currentData().toString();
    const QJsonObject value{{QStringLiteral("enabled"), enabledBox->isChecked()},
                            {QStringLiteral("device"), device},
                            {QStringLiteral("bindings"), bindings}};
    const QString problem = normalizeMidiControlConfig(value);
    if (!problem.isEmpty()) {
        const bool duplicate = problem.contains(QStringLiteral(" / "));
        // The check names actions by id; the operator knows them by their labels. Whole parts
        // only, so an id inside a longer one stays as it is.
        QStringList parts = problem.split(QStringLiteral(" / "));
        for (QString& part : parts) {
            if (actionIds.contains(part))
                part = controllerActionTextKey(part);
        }
        setSettingsStatus(qtTrId(duplicate ? "midi.duplicate" : "midi.conflict").arg(parts.join(QStringLiteral(" / "))),
                          true);
        return;
    }
    // A missing device is refused only while MIDI is enabled; a disabled setup can be saved
    // without one.
    if (enabledBox->isChecked() && device.isEmpty()) {
        setSettingsStatus(qtTrId("midi.select_device"), true);
        return;
    }
    bool written = false;
    {
        // The whole settings are read, the MIDI entry is replaced and the result applied, so this
        // page does not change other entries. The store closes with this block, before listeners
        // of saved() may open the file.
        const auto store = openSettingsFile();
        QJsonObject snapshot = settingsSnapshot(*store);
        snapshot.insert(QLatin1String(kMidiSettingsKey), value);
        written = applySettingsSnapshot(*store, snapshot);
    }
    if (!written) {
        setSettingsStatus(qtTrId("settings.manage.failed"), true);
        return;
    }
    // The order matters: endLearning may clear the status and a slot on saved() may reload this
    // page, so the success text comes last.
    endLearning();
    emit saved();
    setSettingsStatus(qtTrId("midi.saved"), false);
}

// Sets the texts in the current language, at the end of construction and on a language change.
// Table texts are rebuilt by the refresh below; the device placeholder and saved entry follow when
// discovery delivers and populateDevices runs.
void MidiControlSettingsPage::retranslate()
{
    title->setText(qtTrId("midi.title"));
    description->setText(qtTrId("midi.description"));
    enabledBox->setText(qtTrId("midi.enable"));
    deviceLabel->setText(qtTrId("midi.device"));
    refreshButton->setText(qtTrId("midi.refresh"));
    learnButton->setText(qtTrId("midi.learn"));
    clearButton->setText(qtTrId("midi.remove"));
    saveButton->setText(qtTrId("settings.shortcuts.save"));
    typeCombo->setItemText(0, qtTrId("midi.unassigned"));
    typeCombo->setAccessibleName(qtTrId("midi.type"));
    channelBox->setPrefix(QStringLiteral("Ch "));
    channelBox->setAccessibleName(qtTrId("midi.channel"));
    numberBox->setPrefix(QStringLiteral("# "));
    numberBox->setAccessibleName(qtTrId("midi.number"));
    table->setHorizontalHeaderLabels(
        {qtTrId("settings.shortcuts.action"), qtTrId("settings.category.shortcuts"), qtTrId("midi.assignment")});
    for (int i = 0; i < ccModeCombo->count(); ++i)
        ccModeCombo->setItemText(i, qtTrId(("midi.mode." + ccModeCombo->itemData(i).toString()).toLatin1().constData()));
    ccModeCombo->setAccessibleName(qtTrId("midi.cc_mode"));
    pickupBox->setText(qtTrId("midi.pickup"));
    pickupBox->setToolTip(qtTrId("midi.pickup.help"));
    reverseBox->setText(qtTrId("midi.reverse"));
    rangeLabel->setText(qtTrId("midi.range"));
    minimumBox->setAccessibleName(qtTrId("midi.minimum"));
    maximumBox->setAccessibleName(qtTrId("midi.maximum"));
    if (lastReceived->text().isEmpty())
        lastReceived->setText(qtTrId("midi.waiting"));
    refreshBindingsTable();
    refreshDevices();
    updateStatus();
}

void MidiControlSettingsPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// A page out of sight must not go on waiting for a message, or the next key or fader used in
// normal operation would be assigned.
void MidiControlSettingsPage::hideEvent(QHideEvent* event)
{
    endLearning();
    QWidget::hideEvent(event);
}

} // namespace plovis
