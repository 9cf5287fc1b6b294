/*
 * Builds the routing tab and carries an AudioRoutingConfig to the widgets and back.
 * buildRoutingPage() creates the controls and fills them from the current configuration; from then
 * on the widgets hold the pending edits, and routingFromUi() reads them for the delay summary and
 * for Apply. The edits take effect only in applyRoutingPage(), which saves first and then calls
 * the hook. Extra outputs live in outputRows, one row of widgets for each, and the position there
 * gives the number in the title.
 */
#include "audioroutingpage.h"

#include "audiochannelwindow_p.h"

#include "app/widgets/nditrademarknotice.h"
#include "app/widgets/uimetrics.h"
#include "audio/audiooutputdevicemonitor.h"
#include "audio/ndiprogramaudio.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace plovis {

namespace {

// The id stored as deviceId for NDI. If it changed, a routing saved with the old one would no
// longer match the built-in entry and would show up as an unlisted device.
const QString kNdiDeviceId = QStringLiteral("plovis:ndi");

// Rows 0 to 15 are the decks, shown as 1 to 16; rows 16 and 17 are the two sides of the mix.
QString routingSourceLabel(int row)
{
    if (row < 16)
        return qtTrId("routing.source.deck").arg(row + 1);
    return qtTrId(row == 16 ? "routing.source.mix_l" : "routing.source.mix_r");
}

QSpinBox* delaySpin(QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(0, kAudioRoutingMaxDelayMs);
    spin->setSuffix(QStringLiteral(" ms"));
    return spin;
}

// The matrix cell a source row of an extra output addresses.
float& sourceCell(AudioRoutingOutput& output, int row, int column)
{
    // Row 17, column 0 is mixMatrix[1][0]. Nothing checks the range here, so callers keep the row
    // below kRoutingSourceRows and the column below 16.
    return row < 16 ? output.deckMatrix[std::size_t(row)][std::size_t(column)]
                    : output.mixMatrix[std::size_t(row - 16)][std::size_t(column)];
}

float sourceCell(const AudioRoutingOutput& output, int row, int column)
{
    return sourceCell(const_cast<AudioRoutingOutput&>(output), row, column);
}

} // namespace

AudioRoutingPage::AudioRoutingPage(AudioChannelWindow* window, const AudioChannelWindow::Hooks& hooks,
                                   AudioRoutingConfig& routing, AudioOutputDeviceMonitor* const& deviceMonitor)
    : window(window), hooks(hooks), routing(routing), deviceMonitor(deviceMonitor)
{
}

// The returned scroll area has no parent yet, so the caller must place it in one. Most controls
// are made without texts, which retranslateRouting() supplies.
QWidget* AudioRoutingPage::buildRoutingPage()
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("audioRoutingPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(uiScaled(10));

    stereoRadio = new QRadioButton(page);
    stereoRadio->setObjectName(QStringLiteral("audioRoutingStereoMode"));
    customRadio = new QRadioButton(page);
    customRadio->setObjectName(QStringLiteral("audioRoutingCustomMode"));
    auto* modes = new QButtonGroup(page);
    modes->setExclusive(true);
    modes->addButton(stereoRadio);
    modes->addButton(customRadio);
    layout->addWidget(stereoRadio);
    layout->addWidget(customRadio);

    auto* mainGroup = new QGroupBox(page);
    auto* mainLayout = new QVBoxLayout(mainGroup);
    auto* mainRow = new QHBoxLayout;
    mainTitle = new QLabel(mainGroup);
    mainTitle->setObjectName(QStringLiteral("audioRoutingMainTitle"));
    setBold(mainTitle);
    mainTitle->setTextFormat(Qt::PlainText); // holds a device name
    mainDelayLabel = new QLabel(mainGroup);
    mainDelay = delaySpin(mainGroup);
    mainDelay->setObjectName(QStringLiteral("audioRoutingMainDelay"));
    mainRow->addWidget(mainTitle, 1);
    mainRow->addWidget(mainDelayLabel);
    mainRow->addWidget(mainDelay);
    mainLayout->addLayout(mainRow);
    mainHint = new QLabel(mainGroup);
    mainHint->setWordWrap(true);
    mainLayout->addWidget(mainHint);
    mainMatrixWidget = new QWidget(mainGroup);
    auto* mainGrid = new QGridLayout(mainMatrixWidget);
    mainGrid->setHorizontalSpacing(uiScaled(4));
    mainGrid->setVerticalSpacing(uiScaled(2));
    for (int w = 1; w <= kChannels; ++w)
        mainGrid->addWidget(new QLabel(QString::number(w), mainMatrixWidget), 0, w, Qt::AlignCenter);
    mainGrid->addWidget(new QLabel(QStringLiteral("L"), mainMatrixWidget), 1, 0);
    mainGrid->addWidget(new QLabel(QStringLiteral("R"), mainMatrixWidget), 2, 0);
    for (int k = 0; k < kChannels; ++k) {
        for (int side = 0; side < 2; ++side) {
            auto* box = new QCheckBox(mainMatrixWidget);
            box->setObjectName(QStringLiteral("audioRoutingMain%1%2").arg(k + 1).arg(side == 0 ? QStringLiteral("L") : QStringLiteral("R")));
            mainGrid->addWidget(box, 1 + side, k + 1, Qt::AlignCenter);
            // Two boxes per channel, left first: channel 3 right is 2 * 2 + 1 = 5. routingToUi()
            // and routingFromUi() rely on the same order.
            mainChecks[std::size_t(2 * k + side)] = box;
            QObject::connect(box, &QCheckBox::toggled, window, [this] { updateSyncSummary(); });
        }
    }
    mainLayout->addWidget(mainMatrixWidget);
    layout->addWidget(mainGroup);

    auto* pflRow = new QHBoxLayout;
    pflLabel = new QLabel(page);
    pflPair = new QComboBox(page);
    pflPair->setObjectName(QStringLiteral("audioRoutingPflPair"));
    // The text counts channels from 1, the item data from 0: the entry 15 / 16 carries 14, which
    // is what pflChannelOffset stores.
    for (int first = 1; first <= 15; first += 2)
        pflPair->addItem(QStringLiteral("%1 / %2").arg(first).arg(first + 1), first - 1);
    pflRow->addWidget(pflLabel);
    pflRow->addWidget(pflPair);
    pflRow->addStretch(1);
    layout->addLayout(pflRow);

    matrixHint = new QLabel(page);
    matrixHint->setWordWrap(true);
    layout->addWidget(matrixHint);

    outputsLayout = new QVBoxLayout;
    outputsLayout->setSpacing(uiScaled(10));
    layout->addLayout(outputsLayout);

    addButton = new QPushButton(page);
    addButton->setObjectName(QStringLiteral("audioRoutingAddOutput"));
    layout->addWidget(addButton, 0, Qt::AlignLeft);

    auto* syncGroup = new QGroupBox(page);
    auto* syncLayout = new QVBoxLayout(syncGroup);
    syncTitle = new QLabel(syncGroup);
    setBold(syncTitle);
    syncSummary = new QLabel(syncGroup);
    syncSummary->setObjectName(QStringLiteral("audioRoutingSyncSummary"));
    syncSummary->setWordWrap(true);
    syncSummary->setTextFormat(Qt::PlainText); // device names
    syncSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    alignButton = new QPushButton(syncGroup);
    alignButton->setObjectName(QStringLiteral("audioRoutingAlign"));
    syncLayout->addWidget(syncTitle);
    syncLayout->addWidget(syncSummary);
    syncLayout->addWidget(alignButton, 0, Qt::AlignLeft);
    layout->addWidget(syncGroup);

    auto* applyRow = new QHBoxLayout;
    status = new QLabel(page);
    status->setObjectName(QStringLiteral("audioRoutingStatus"));
    status->setWordWrap(true);
    applyButton = new QPushButton(page);
    applyButton->setObjectName(QStringLiteral("audioRoutingApply"));
    applyButton->setDefault(true);
    applyRow->addWidget(status, 1);
    applyRow->addWidget(applyButton);
    layout->addLayout(applyRow);

    layout->addWidget(createNdiTrademarkNotice(page));
    layout->addStretch(1);
    area->setWidget(page);

    // The two radio buttons exclude each other, so listening to one catches every change of mode.
    QObject::connect(stereoRadio, &QRadioButton::toggled, window, [this] { updateRoutingEnabledState(); });
    QObject::connect(mainDelay, &QSpinBox::valueChanged, window, [this] { updateSyncSummary(); });
    QObject::connect(addButton, &QPushButton::clicked, window, [this] {
        if (outputRows.size() >= kAudioRoutingMaxOutputs)
            return;
        AudioRoutingOutput output;
        // Both matrices are cleared before deck 1 goes to channel 1 and deck 2 to channel 2, so a
        // new output starts with just this pair, whatever the struct's defaults are.
        output.deckMatrix = AudioChannelMatrix{};
        output.mixMatrix = AudioChannelMatrix{};
        output.deckMatrix[0][0] = 1.0f;
        output.deckMatrix[1][1] = 1.0f;
        addRoutingOutputRow(output);
        updateRoutingEnabledState();
    });
    QObject::connect(alignButton, &QPushButton::clicked, window, [this] { alignDelays(); });
    QObject::connect(applyButton, &QPushButton::clicked, window, [this] { applyRoutingPage(); });

    // Last, because it fills the controls made above and adds rows to outputsLayout. The signals
    // are connected by now, so setting values here already runs the update methods.
    routingToUi();
    return area;
}

// Adds a row for each stored output and removes none, so it belongs to the one call while the page
// is being built.
void AudioRoutingPage::routingToUi()
{
    stereoRadio->setChecked(!routing.multichannel);
    customRadio->setChecked(routing.multichannel);
    mainDelay->setValue(routing.mainDelayMs);
    // An offset that matches no pair, for example 3, selects the first entry, and the next Apply
    // then stores 0.
    const int pair = pflPair->findData(routing.pflChannelOffset);
    pflPair->setCurrentIndex(pair >= 0 ? pair : 0);
    for (int k = 0; k < kChannels; ++k) {
        // The page knows only on and off. A gain other than zero shows as checked, so 0.5 comes
        // back from routingFromUi() as 1.0.
        mainChecks[std::size_t(2 * k)]->setChecked(routing.mainMatrix[std::size_t(k)][0] != 0.0f);
        mainChecks[std::size_t(2 * k + 1)]->setChecked(routing.mainMatrix[std::size_t(k)][1] != 0.0f);
    }
    for (const AudioRoutingOutput& output : routing.outputs)
        addRoutingOutputRow(output);
    updateRoutingEnabledState();
}

void AudioRoutingPage::refreshMainOutputName()
{
    mainTitle->setText(qtTrId("routing.main_title").arg(mainOutputDeviceName()));
    updateSyncSummary();
}

// Output titles are numbered by position, so this has to run after a row is added or removed, not
// only on a language change.
void AudioRoutingPage::retranslateRouting()
{
    stereoRadio->setText(qtTrId("routing.mode.stereo"));
    customRadio->setText(qtTrId("routing.mode.custom"));
    mainTitle->setText(qtTrId("routing.main_title").arg(mainOutputDeviceName()));
    mainHint->setText(qtTrId("routing.main_hint"));
    mainDelayLabel->setText(qtTrId("routing.delay"));
    matrixHint->setText(qtTrId("routing.matrix_hint"));
    pflLabel->setText(qtTrId("routing.pfl_pair"));
    pflPair->setToolTip(qtTrId("routing.pfl_pair_tooltip"));
    addButton->setText(qtTrId("routing.add"));
    syncTitle->setText(qtTrId("routing.sync_title"));
    alignButton->setText(qtTrId("routing.align"));
    alignButton->setToolTip(qtTrId("routing.align_hint"));
    applyButton->setText(qtTrId("routing.apply"));
    for (int p = 0; p < outputRows.size(); ++p) {
        RoutingOutputRow& row = outputRows[p];
        row.title->setText(qtTrId("routing.extra_title").arg(p + 1));
        row.use->setText(qtTrId("routing.enabled"));
        row.remove->setText(qtTrId("routing.remove"));
        // The device list's own first items follow the language too (the devices keep their names).
        if (row.device && row.device->count() >= 2) {
            // Indices 0 and 1 are the order in which fillDeviceCombo() adds these entries. Only
            // the text changes; the selection and the stored ids stay.
            row.device->setItemText(0, qtTrId("routing.system_default"));
            row.device->setItemText(1, qtTrId("routing.device_ndi"));
        }
    }
    updateSyncSummary();
}

// Stereo mode disables the custom controls but leaves them in place with their values, so
// switching back to custom finds the edits again. routingFromUi() still collects them meanwhile.
void AudioRoutingPage::updateRoutingEnabledState()
{
    const bool custom = customRadio->isChecked();
    mainMatrixWidget->setEnabled(custom);
    for (RoutingOutputRow& row : outputRows)
        row.box->setEnabled(custom);
    addButton->setEnabled(custom && outputRows.size() < kAudioRoutingMaxOutputs);
    matrixHint->setVisible(custom);
    updateSyncSummary();
}

// Takes the initial values from output and connects the signals afterwards, so filling the
// controls triggers no updates. Serves stored outputs as well as the Add button; both callers
// refresh the enabled state when they are done.
void AudioRoutingPage::addRoutingOutputRow(const AudioRoutingOutput& output)
{
    RoutingOutputRow row;
    auto* box = new QGroupBox;
    box->setObjectName(QStringLiteral("audioRoutingOutput%1").arg(outputRows.size() + 1));
    row.box = box;
    auto* layout = new QVBoxLayout(box);
    auto* top = new QHBoxLayout;
    row.title = new QLabel(box);
    setBold(row.title);
    row.use = new QCheckBox(box);
    row.use->setObjectName(QStringLiteral("routingUse"));
    row.use->setChecked(output.enabled);
    auto* deviceLabel = new QLabel(qtTrId("routing.device"), box);
    deviceLabel->setObjectName(QStringLiteral("routingDeviceLabel"));
    row.device = new QComboBox(box);
    row.device->setObjectName(QStringLiteral("routingDevice"));
    row.device->setMinimumWidth(uiScaled(260));
    fillDeviceCombo(row.device, output.deviceId, output.deviceName);
    auto* channelsLabel = new QLabel(qtTrId("routing.channels"), box);
    channelsLabel->setObjectName(QStringLiteral("routingChannelsLabel"));
    row.channels = new QSpinBox(box);
    row.channels->setObjectName(QStringLiteral("routingChannels"));
    row.channels->setRange(1, 16);
    row.channels->setValue(output.channels);
    auto* delayLabel = new QLabel(qtTrId("routing.delay"), box);
    delayLabel->setObjectName(QStringLiteral("routingDelayLabel"));
    row.delay = delaySpin(box);
    row.delay->setObjectName(QStringLiteral("routingDelay"));
    row.delay->setValue(output.delayMs);
    row.remove = new QPushButton(box);
    row.remove->setObjectName(QStringLiteral("routingRemove"));
    top->addWidget(row.title);
    top->addWidget(row.use);
    top->addSpacing(uiScaled(8));
    top->addWidget(deviceLabel);
    top->addWidget(row.device, 1);
    top->addWidget(channelsLabel);
    top->addWidget(row.channels);
    top->addWidget(delayLabel);
    top->addWidget(row.delay);
    top->addWidget(row.remove);
    layout->addLayout(top);
    row.matrixWidget = new QWidget(box);
    row.matrixGrid = new QGridLayout(row.matrixWidget);
    row.matrixGrid->setHorizontalSpacing(uiScaled(4));
    row.matrixGrid->setVerticalSpacing(uiScaled(1));
    layout->addWidget(row.matrixWidget);
    outputsLayout->addWidget(box);
    // The list keeps a copy of row, so the matrix is built on outputRows.last(): check boxes
    // recorded in the local would be missing from the list.
    outputRows.append(row);
    rebuildOutputMatrix(outputRows.last(), output);

    // Looks the row up by its box at signal time. Adding or removing rows can move the list's
    // elements, so a captured pointer or index could refer to another row or to freed memory.
    const auto find = [this, box]() -> RoutingOutputRow* {
        for (RoutingOutputRow& candidate : outputRows) {
            if (candidate.box == box)
                return &candidate;
        }
        return nullptr;
    };
    QObject::connect(row.channels, &QSpinBox::valueChanged, window, [this, find](int channels) {
        if (RoutingOutputRow* r = find())
            resizeOutputMatrix(*r, channels);
    });
    QObject::connect(row.delay, &QSpinBox::valueChanged, window, [this] { updateSyncSummary(); });
    QObject::connect(row.device, &QComboBox::currentIndexChanged, window, [this] { updateSyncSummary(); });
    QObject::connect(row.use, &QCheckBox::toggled, window, [this] { updateSyncSummary(); });
    QObject::connect(row.remove, &QPushButton::clicked, window, [this, box] { removeRoutingOutputRow(box); });
    window->retranslate();
}

// Builds the matrix anew from output, of which only the channel count and the two matrices are
// read. The old check boxes are deleted at once, so a caller that wants their state must copy it
// first, as resizeOutputMatrix() does.
void AudioRoutingPage::rebuildOutputMatrix(RoutingOutputRow& row, const AudioRoutingOutput& output)
{
    while (QLayoutItem* item = row.matrixGrid->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so both go separately; takeAt()
        // returns null on an empty grid and ends the loop.
        delete item->widget();
        delete item;
    }
    row.matrixChecks.clear();
    // A stored count outside 1 to 16 is pulled in, so 0 gives one column and 40 gives sixteen,
    // matching the limits of the channels spin box.
    const int channels = std::clamp(output.channels, 1, 16);
    for (int j = 1; j <= channels; ++j)
        row.matrixGrid->addWidget(new QLabel(QString::number(j), row.matrixWidget), 0, j, Qt::AlignCenter);
    for (int r = 0; r < kRoutingSourceRows; ++r) {
        auto* label = new QLabel(routingSourceLabel(r), row.matrixWidget);
        row.matrixGrid->addWidget(label, r + 1, 0);
        QList<QCheckBox*> boxes;
        for (int j = 1; j <= channels; ++j) {
            auto* check = new QCheckBox(row.matrixWidget);
            check->setObjectName(QStringLiteral("routingMatrix%1_%2").arg(r + 1).arg(j));
            check->setChecked(sourceCell(output, r, j - 1) != 0.0f); // NaN counts as set
            row.matrixGrid->addWidget(check, r + 1, j, Qt::AlignCenter);
            boxes.append(check);
        }
        row.matrixChecks.append(boxes);
    }
    // Clears the stretch left by the previous width, up to column 17, which is the spare one at 16
    // channels. Going from 8 channels to 2 moves the stretch from column 9 to column 3, so the
    // spare width stays to the right of the boxes.
    for (int column = 0; column <= 17; ++column)
        row.matrixGrid->setColumnStretch(column, 0);
    row.matrixGrid->setColumnStretch(channels + 1, 1);
    for (int column = 1; column <= channels; ++column)
        row.matrixGrid->setColumnMinimumWidth(column, uiScaled(26));
}

// Carries the checks over by way of a temporary output. Going from 8 channels to 2 drops the
// checks of channels 3 to 8, and going back to 8 shows those columns empty.
void AudioRoutingPage::resizeOutputMatrix(RoutingOutputRow& row, int channels)
{
    AudioRoutingOutput output;
    output.channels = channels;
    output.deckMatrix = AudioChannelMatrix{};
    output.mixMatrix = AudioChannelMatrix{};
    for (int r = 0; r < row.matrixChecks.size(); ++r) {
        const QList<QCheckBox*>& boxes = row.matrixChecks.at(r);
        for (int j = 0; j < boxes.size() && j < channels; ++j) {
            if (boxes.at(j)->isChecked())
                sourceCell(output, r, j) = 1.0f;
        }
    }
    rebuildOutputMatrix(row, output);
    updateSyncSummary();
}

void AudioRoutingPage::removeRoutingOutputRow(QGroupBox* box)
{
    for (int i = 0; i < outputRows.size(); ++i) {
        if (outputRows.at(i).box == box) {
            outputRows.removeAt(i);
            box->hide();
            // The call comes from the clicked signal of a button inside this box; deleting at once
            // would destroy the sender while it is still emitting.
            box->deleteLater();
            break;
        }
    }
    window->retranslate();
    updateRoutingEnabledState();
}

void AudioRoutingPage::fillDeviceCombo(QComboBox* combo, const QString& selectedId, const QString& selectedName)
{
    // Clearing and refilling would otherwise emit currentIndexChanged and run updateSyncSummary()
    // on a half-filled list.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItem(qtTrId("routing.system_default"), QString());
    combo->addItem(qtTrId("routing.device_ndi"), kNdiDeviceId);
    // ndiOutputsEnabled() is asked first, so its reason wins when both apply. An unset
    // videoOutputAllowed hook counts as allowed.
    QString disabledReason;
    if (!ndiOutputsEnabled())
        disabledReason = qtTrId("network_video.output_disabled");
    else if (hooks.videoOutputAllowed && !hooks.videoOutputAllowed())
        disabledReason = qtTrId("project.audio_only_note");
    if (!disabledReason.isEmpty()) {
        // The entry is greyed out but stays in the list, so a routing that already uses NDI still
        // shows and keeps its choice.
        if (auto* model = qobject_cast<QStandardItemModel*>(combo->model()))
            model->item(1)->setEnabled(false);
        combo->setItemData(1, disabledReason, Qt::ToolTipRole);
    }
    bool listed = false;
    for (const AudioOutputDevice& device : deviceMonitor ? deviceMonitor->devices() : QList<AudioOutputDevice>()) {
        combo->addItem(device.name, device.id);
        listed = listed || device.id == selectedId;
    }
    // A selected device that is not in the current list, such as an unplugged one, gets an entry
    // under its saved name, or its id if there is none. Without it the selection would fall back
    // to the system default and Apply would store that.
    if (!selectedId.isEmpty() && selectedId != kNdiDeviceId && !listed)
        combo->addItem(selectedName.isEmpty() ? selectedId : selectedName, selectedId);
    int selected = 0;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toString() == selectedId) {
            selected = i;
            break;
        }
    }
    combo->setCurrentIndex(selected);
}

// The id and name of the selection are read before the refill clears the combo box, so the choice
// survives a device disappearing and coming back.
void AudioRoutingPage::refreshOutputDevices()
{
    for (RoutingOutputRow& row : outputRows)
        fillDeviceCombo(row.device, row.device->currentData().toString(), row.device->currentText());
}

// No hook or no id means the system default; an id the monitor does not list is shown as it is.
QString AudioRoutingPage::mainOutputDeviceName() const
{
    const QString id = hooks.currentProgramDeviceId ? hooks.currentProgramDeviceId() : QString();
    if (id.isEmpty())
        return qtTrId("routing.system_default");
    if (deviceMonitor) {
        for (const AudioOutputDevice& device : deviceMonitor->devices()) {
            if (device.id == id)
                return device.name;
        }
    }
    return id;
}

AudioRoutingConfig AudioRoutingPage::routingFromUi() const
{
    // Starts from the current routing so that settings without a control on this page, such as the
    // master trim, survive.
    AudioRoutingConfig cfg = routing;
    cfg.multichannel = customRadio->isChecked();
    cfg.mainDelayMs = mainDelay->value();
    cfg.pflChannelOffset = pflPair->currentData().toInt();
    cfg.mainMatrix = AudioChannelMatrix{};
    for (int k = 0; k < kChannels; ++k) {
        cfg.mainMatrix[std::size_t(k)][0] = mainChecks[std::size_t(2 * k)]->isChecked() ? 1.0f : 0.0f;
        cfg.mainMatrix[std::size_t(k)][1] = mainChecks[std::size_t(2 * k + 1)]->isChecked() ? 1.0f : 0.0f;
    }
    cfg.outputs.clear();
    for (const RoutingOutputRow& row : outputRows) {
        AudioRoutingOutput output;
        output.deviceId = row.device->currentData().toString();
        output.deviceName = row.device->currentText();
        output.channels = row.channels->value();
        output.delayMs = row.delay->value();
        output.enabled = row.use->isChecked();
        output.deckMatrix = AudioChannelMatrix{};
        output.mixMatrix = AudioChannelMatrix{};
        for (int r = 0; r < row.matrixChecks.size(); ++r) {
            const QList<QCheckBox*>& boxes = row.matrixChecks.at(r);
            for (int j = 0; j < boxes.size(); ++j) {
                if (boxes.at(j)->isChecked())
                    sourceCell(output, r, j) = 1.0f;
            }
        }
        cfg.outputs.append(output);
    }
    return cfg;
}

// The spread compares the outputs that take part: main in either mode, extra ones only when
// enabled and in custom mode. Main at 40 ms with outputs at 0 and 120 gives 120 - 0 = 120. Skipped
// outputs keep their numbers, so the lines match the row titles.
void AudioRoutingPage::updateSyncSummary()
{
    if (!syncSummary)
        return;
    const AudioRoutingConfig cfg = routingFromUi();
    QStringList lines{qtTrId("routing.sync_line")
                          .arg(qtTrId("routing.main_short"), mainOutputDeviceName(), QString::number(cfg.mainDelayMs))};
    int smallest = cfg.mainDelayMs;
    int largest = cfg.mainDelayMs;
    if (cfg.multichannel) {
        for (int p = 0; p < cfg.outputs.size(); ++p) {
            const AudioRoutingOutput& output = cfg.outputs.at(p);
            if (!output.enabled)
                continue;
            lines << qtTrId("routing.sync_line")
                         .arg(qtTrId("routing.extra_title").arg(p + 1), output.deviceName, QString::number(output.delayMs));
            smallest = std::min(smallest, output.delayMs);
            largest = std::max(largest, output.delayMs);
        }
    }
    lines << qtTrId("routing.sync_spread").arg(largest - smallest);
    syncSummary->setText(lines.join(QLatin1Char('\n')));
}

// A delay can only hold a signal back, so the outputs are brought up to the largest value. In
// custom mode, main at 40 ms and enabled outputs at 120 and 60 end at 120; a disabled output at
// 200 neither counts nor changes. Only the controls move until Apply.
void AudioRoutingPage::alignDelays()
{
    int target = mainDelay->value();
    if (customRadio->isChecked()) {
        for (const RoutingOutputRow& row : outputRows) {
            if (row.use->isChecked())
                target = std::max(target, row.delay->value());
        }
    }
    mainDelay->setValue(target);
    for (RoutingOutputRow& row : outputRows) {
        if (row.use->isChecked())
            row.delay->setValue(target);
    }
    updateSyncSummary();
}

void AudioRoutingPage::applyRoutingPage()
{
    // Read before saving, which overwrites it: the restart check at the end compares against the
    // configuration stored until now.
    const AudioRoutingConfig before = loadAudioRouting();
    AudioRoutingConfig cfg = routingFromUi();
    cfg.masterTrimTenthsDb = routing.masterTrimTenthsDb;
    // A routing that could not be stored is neither taken over nor applied: the engines would
    // otherwise run on settings the next start does not know.
    if (!saveAudioRouting(cfg)) {
        status->setText(qtTrId("routing.save_failed"));
        return;
    }
    routing = cfg;
    if (hooks.applyRouting)
        hooks.applyRouting(cfg);
    status->setText(qtTrId(routingNeedsRestart(before, cfg) ? "routing.restart_needed" : "routing.applied"));
}

} // namespace plovis
