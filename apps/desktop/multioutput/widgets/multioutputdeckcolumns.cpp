// The group box of each extra deck: its controls, how they are filled from the configuration,
// their texts and the status line.

#include "multioutput/widgets/multioutputdeckcolumns.h"

#include "audio/audiooutputdevicemonitor.h"
#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/multioutputassignments.h"
#include "multioutput/widgets/multioutputwindow.h"
#include "multioutput/widgets/ndidestinationcombo.h"
#include "multioutput/widgets/screendisplayname.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace plovis {

namespace {

bool validDeck(int deckIndex)
{
    return deckIndex >= 0 && deckIndex < MultiOutputWindow::MultiOutputWindow::kDeckCount;
}

int outputNumber(int deckIndex)
{
    return deckIndex + 2;
}

// Selects the item whose data equals value exactly; index 0 when none does.
void selectItemWithData(QComboBox* combo, const QString& value)
{
    int index = 0;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toString() == value) {
            index = i;
            break;
        }
    }
    combo->setCurrentIndex(index);
}

} // namespace

MultiOutputDeckColumns::MultiOutputDeckColumns(MultiOutputWindow& window)
    : owner(window)
{
}

QGroupBox* MultiOutputDeckColumns::buildColumn(int deckIndex)
{
    if (!validDeck(deckIndex))
        return nullptr;
    MultiOutputDeckControls& c = columns[std::size_t(deckIndex)];
    buildLayout(deckIndex, c);
    wire(deckIndex, c);
    return c.groupBox;
}

void MultiOutputDeckColumns::buildLayout(int deckIndex, MultiOutputDeckControls& c)
{
    const int n = outputNumber(deckIndex);
    c.groupBox = new QGroupBox(&owner);
    c.groupBox->setObjectName(QStringLiteral("multiOutputColumn%1").arg(n));
    auto* column = new QVBoxLayout(c.groupBox);

    auto* header = new QHBoxLayout;
    c.titleLabel = new QLabel(c.groupBox);
    QFont titleFont = c.titleLabel->font();
    titleFont.setWeight(QFont::Bold);
    c.titleLabel->setFont(titleFont);
    c.enabledCheck = new QCheckBox(c.groupBox);
    header->addWidget(c.titleLabel);
    header->addStretch(1);
    header->addWidget(c.enabledCheck);
    column->addLayout(header);

    auto* form = new QFormLayout;
    c.displayLabel = new QLabel(c.groupBox);
    c.targetStack = new QStackedWidget(c.groupBox);
    auto* monitorPage = new QWidget(c.targetStack);
    auto* monitorRow = new QHBoxLayout(monitorPage);
    monitorRow->setContentsMargins(0, 0, 0, 0);
    c.screenCombo = new QComboBox(monitorPage);
    c.scalingLabel = new QLabel(monitorPage);
    c.scalingCombo = new QComboBox(monitorPage);
    c.scalingCombo->setObjectName(QStringLiteral("multiOutputScaling%1").arg(n));
    // Its texts change with the language while the window is open: the box follows them (the
    // width of the first texts cut the longer Japanese ones).
    c.scalingCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The texts come with retranslate.
    c.scalingCombo->addItem(QString(), false);
    c.scalingCombo->addItem(QString(), true);
    monitorRow->addWidget(c.screenCombo, 1);
    monitorRow->addWidget(c.scalingLabel);
    monitorRow->addWidget(c.scalingCombo);
    c.targetStack->addWidget(monitorPage);
    form->addRow(c.displayLabel, c.targetStack);

    c.ndiLabel = new QLabel(c.groupBox);
    c.ndiCombo = new NdiDestinationCombo(n, c.groupBox);
    form->addRow(c.ndiLabel, c.ndiCombo);

    c.audioLabel = new QLabel(c.groupBox);
    auto* audioRow = new QHBoxLayout;
    c.audioEnabledCheck = new QCheckBox(c.groupBox);
    c.audioDeviceCombo = new QComboBox(c.groupBox);
    audioRow->addWidget(c.audioEnabledCheck);
    audioRow->addWidget(c.audioDeviceCombo, 1);
    form->addRow(c.audioLabel, audioRow);
    column->addLayout(form);

    // Only the monitor target exists now; the chooser is kept, hidden, for stored targets.
    c.targetCombo = new QComboBox(c.groupBox);
    c.targetCombo->hide();

    auto* syncRow = new QHBoxLayout;
    c.syncCheck = new QCheckBox(c.groupBox);
    syncRow->addStretch(1);
    syncRow->addWidget(c.syncCheck);
    column->addLayout(syncRow);

    c.rowsTable = new QTableWidget(0, 3, c.groupBox);
    c.rowsTable->setObjectName(QStringLiteral("multiOutputRows%1").arg(n));
    c.rowsTable->verticalHeader()->hide();
    c.rowsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.rowsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    c.rowsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.rowsTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    c.rowsTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    c.rowsTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    column->addWidget(c.rowsTable, 1);

    auto* assignRow = new QHBoxLayout;
    c.assignButton = new QPushButton(c.groupBox);
    c.clearButton = new QPushButton(c.groupBox);
    assignRow->addWidget(c.assignButton);
    assignRow->addWidget(c.clearButton);
    assignRow->addStretch(1);
    column->addLayout(assignRow);

    auto* transportRow = new QHBoxLayout;
    c.takeButton = new QPushButton(c.groupBox);
    c.playButton = new QPushButton(c.groupBox);
    c.pauseButton = new QPushButton(c.groupBox);
    c.blackButton = new QPushButton(c.groupBox);
    transportRow->addWidget(c.takeButton);
    transportRow->addWidget(c.playButton);
    transportRow->addWidget(c.pauseButton);
    transportRow->addWidget(c.blackButton);
    column->addLayout(transportRow);

    c.statusLabel = new QLabel(c.groupBox);
    c.statusLabel->setObjectName(QStringLiteral("multiOutputStatus%1").arg(n));
    c.statusLabel->setWordWrap(true);
    // File names and error details come from outside.
    c.statusLabel->setTextFormat(Qt::PlainText);
    column->addWidget(c.statusLabel);

    // Media is assigned through the assign bar and the playlist menu; these stay built but hidden.
    for (QWidget* hidden : std::initializer_list<QWidget*>{c.rowsTable, c.assignButton, c.clearButton, c.takeButton,
                                                           c.playButton, c.pauseButton, c.blackButton})
        hidden->hide();
}

void MultiOutputDeckColumns::wire(int deckIndex, MultiOutputDeckControls& c)
{
    MultiOutputWindow* w = &owner;
    const auto apply = [w] {
        if (!w->updatingControls)
            w->applyFromControls();
    };
    QObject::connect(c.enabledCheck, &QCheckBox::toggled, w, apply);
    QObject::connect(c.screenCombo, &QComboBox::currentIndexChanged, w, apply);
    QObject::connect(c.scalingCombo, &QComboBox::currentIndexChanged, w, apply);
    QObject::connect(c.audioDeviceCombo, &QComboBox::currentIndexChanged, w, apply);
    QObject::connect(c.audioEnabledCheck, &QCheckBox::toggled, w, apply);
    QObject::connect(c.syncCheck, &QCheckBox::toggled, w, apply);

    QStackedWidget* stack = c.targetStack;
    QObject::connect(c.targetCombo, &QComboBox::currentIndexChanged, w, [w, stack, apply](int index) {
        stack->setCurrentIndex(std::max(index, 0));
        apply();
    });

    // The decks are looked up at each click: the window may replace them.
    QObject::connect(c.assignButton, &QPushButton::clicked, w, [this, deckIndex] { chooseFileForRow(deckIndex); });
    QObject::connect(c.clearButton, &QPushButton::clicked, w, [this, deckIndex] {
        if (const quint64 itemId = currentRowItem(deckIndex))
            owner.assignments->assign(deckIndex, itemId, QString());
    });
    QObject::connect(c.rowsTable, &QTableWidget::cellDoubleClicked, w, [this, deckIndex](int row, int) {
        if (const quint64 itemId = rowItem(row))
            owner.assignments->loadAssignedClip(deckIndex, itemId, false);
    });
    QObject::connect(c.takeButton, &QPushButton::clicked, w, [this, deckIndex] {
        if (const quint64 itemId = currentRowItem(deckIndex))
            owner.assignments->loadAssignedClip(deckIndex, itemId, true);
    });
    QObject::connect(c.playButton, &QPushButton::clicked, w, [w, deckIndex] {
        if (AuxOutputDeck* deck = w->decks[deckIndex])
            deck->play();
    });
    QObject::connect(c.pauseButton, &QPushButton::clicked, w, [w, deckIndex] {
        if (AuxOutputDeck* deck = w->decks[deckIndex])
            deck->pause();
    });
    QObject::connect(c.blackButton, &QPushButton::clicked, w, [w, deckIndex] {
        if (AuxOutputDeck* deck = w->decks[deckIndex])
            deck->stop();
    });
}

quint64 MultiOutputDeckColumns::rowItem(int row) const
{
    const QList<MultiOutputHooks::Row>& rows = owner.assignments->cachedRows();
    if (row < 0 || row >= rows.size())
        return 0;
    return rows.at(row).itemId;
}

quint64 MultiOutputDeckColumns::currentRowItem(int deckIndex) const
{
    const QTableWidget* table = columns[std::size_t(deckIndex)].rowsTable;
    return table ? rowItem(table->currentRow()) : 0;
}

void MultiOutputDeckColumns::chooseFileForRow(int deckIndex)
{
    const quint64 itemId = currentRowItem(deckIndex);
    if (!itemId)
        return;
    // Starts where the row's current file lies; unlike the playlist menu there is no fallback
    // to the folder of the clip's own file.
    const QString current = owner.assignments->assignedPath(deckIndex, itemId);
    const QString file = QFileDialog::getOpenFileName(&owner, qtTrId("multi_output.assign"),
                                                      QFileInfo(current).absolutePath(), QString());
    if (!file.isEmpty())
        owner.assignments->assign(deckIndex, itemId, file);
}

void MultiOutputDeckColumns::loadFromConfig()
{
    // Filling the controls must not run the apply path: loading never saves.
    const bool wasUpdating = owner.updatingControls;
    owner.updatingControls = true;
    if (owner.modeCheck)
        owner.modeCheck->setChecked(owner.config.enabled);
    for (int i = 0; i < MultiOutputWindow::kDeckCount; ++i) {
        MultiOutputDeckControls& c = columns[std::size_t(i)];
        if (!c.groupBox)
            continue;
        const AuxOutputConfig& aux = owner.config.aux[i];
        c.groupBox->setEnabled(owner.config.enabled);
        c.enabledCheck->setChecked(aux.enabled);
        const int target = aux.target == 2 ? 1 : 0;
        c.targetCombo->setCurrentIndex(target);
        c.targetStack->setCurrentIndex(target);
        fillScreenCombo(i);
        c.scalingCombo->setCurrentIndex(aux.scaling == AuxOutputConfig::Scaling::Fit ? 1 : 0);
        c.audioEnabledCheck->setChecked(aux.audioEnabled);
        fillAudioDeviceCombo(i);
        c.syncCheck->setChecked(aux.sync);
    }
    owner.updatingControls = wasUpdating;
}

QString MultiOutputDeckColumns::screenUseMark(int deckIndex, const QString& screenName) const
{
    const int user = owner.screenUser(deckIndex, screenName);
    if (user == MultiOutputWindow::kScreenFree)
        return {};
    if (user == MultiOutputWindow::kScreenOfController)
        return qtTrId("multi_output.screen_controller");
    return qtTrId("multi_output.screen_in_use_by").arg(qtTrId("multi_output.output_title").arg(user));
}

void MultiOutputDeckColumns::fillScreenCombo(int deckIndex)
{
    QComboBox* combo = columns[std::size_t(deckIndex)].screenCombo;
    const QString& configured = owner.config.aux[deckIndex].screen;
    combo->clear();
    bool listed = false;
    int firstOffered = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        // A screen another output uses is listed, as in the Preview Output page, but cannot be
        // chosen.
        combo->addItem(displayName(screen), screen->name());
        if (screenUseMark(deckIndex, screen->name()).isEmpty() && firstOffered < 0)
            firstOffered = combo->count() - 1;
        listed = listed || screen->name() == configured;
    }
    const QString none = QString::fromLatin1(kNoOutputScreen);
    combo->addItem(qtTrId("settings.video_output.display_none"), none);
    if (firstOffered < 0)
        firstOffered = combo->count() - 1;
    listed = listed || configured == none;
    // A disconnected monitor stays selectable by its name.
    if (!listed && !configured.isEmpty())
        combo->addItem(configured, configured);
    markScreens(deckIndex);
    // No screen chosen yet: the first one the output may use, which the next apply stores.
    if (configured.isEmpty())
        combo->setCurrentIndex(firstOffered);
    else
        selectItemWithData(combo, configured);
}

void MultiOutputDeckColumns::markScreens(int deckIndex)
{
    QComboBox* combo = columns[std::size_t(deckIndex)].screenCombo;
    auto* model = combo ? qobject_cast<QStandardItemModel*>(combo->model()) : nullptr;
    if (!model)
        return;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int row = 0; row < combo->count() && row < screens.size(); ++row) {
        const QString name = combo->itemData(row).toString();
        const auto screen = std::find_if(screens.begin(), screens.end(), [&name](QScreen* s) { return s->name() == name; });
        if (screen == screens.end())
            continue;
        const QString mark = screenUseMark(deckIndex, name);
        // Text and state in place: the current item and its signals stay untouched.
        const QString text = displayName(*screen) + mark;
        if (combo->itemText(row) != text)
            combo->setItemText(row, text);
        if (QStandardItem* item = model->item(row); item && item->isEnabled() != mark.isEmpty())
            item->setEnabled(mark.isEmpty());
    }
}

void MultiOutputDeckColumns::refreshScreenMarks()
{
    for (int i = 0; i < MultiOutputWindow::kDeckCount; ++i) {
        if (columns[std::size_t(i)].screenCombo)
            markScreens(i);
    }
}

void MultiOutputDeckColumns::fillAudioDeviceCombo(int deckIndex)
{
    QComboBox* combo = columns[std::size_t(deckIndex)].audioDeviceCombo;
    combo->clear();
    combo->addItem(qtTrId("routing.system_default"), QString());
    if (owner.deviceMonitor) {
        for (const AudioOutputDevice& device : owner.deviceMonitor->devices())
            combo->addItem(device.name, device.id);
    }
    // A configured device that is not listed shows the system default; the next apply stores it.
    selectItemWithData(combo, owner.config.aux[deckIndex].audioDeviceId);
}

void MultiOutputDeckColumns::updateStatus()
{
    for (int i = 0; i < MultiOutputWindow::kDeckCount; ++i) {
        const MultiOutputDeckControls& c = columns[std::size_t(i)];
        if (!c.statusLabel)
            continue;
        QString text;
        if (!owner.config.multiDeckMode) {
            text = qtTrId("multi_output.mode_off");
        } else {
            text = deckStateText(i);
            if (const AuxOutputDeck* deck = owner.decks[i]) {
                const QString path = deck->sourcePath();
                if (!path.isEmpty())
                    text += QStringLiteral("  ") + QFileInfo(path).fileName();
                if (deck->state() == AuxOutputDeck::State::Error)
                    text += QStringLiteral("  ") + deck->errorText();
            }
            if (owner.config.aux[i].enabled)
                text += screenRefusal(i);
        }
        c.statusLabel->setText(text);
        const bool transport = owner.config.multiDeckMode && owner.config.aux[i].enabled;
        for (QPushButton* button : {c.takeButton, c.playButton, c.pauseButton, c.blackButton})
            button->setEnabled(transport);
    }
}

QString MultiOutputDeckColumns::screenRefusal(int deckIndex) const
{
    const int user = owner.screenUser(deckIndex, owner.config.aux[deckIndex].screen);
    if (user == MultiOutputWindow::kScreenFree)
        return {};
    const QString reason = user == MultiOutputWindow::kScreenOfController
        ? qtTrId("multi_output.error.controller_screen").arg(outputNumber(deckIndex))
        : qtTrId("multi_output.error.screen_in_use")
              .arg(outputNumber(deckIndex))
              .arg(qtTrId("multi_output.output_title").arg(user));
    return QStringLiteral("  ") + reason;
}

QString MultiOutputDeckColumns::deckStateText(int deckIndex) const
{
    const AuxOutputDeck* deck = owner.outputDeck(deckIndex);
    if (!deck)
        return qtTrId("multi_output.state.idle");
    QString text;
    switch (deck->state()) {
    case AuxOutputDeck::State::Loading:
        text = qtTrId("multi_output.state.loading");
        break;
    case AuxOutputDeck::State::Paused:
        text = qtTrId("multi_output.state.paused");
        break;
    case AuxOutputDeck::State::Playing:
        text = qtTrId("multi_output.state.playing");
        break;
    case AuxOutputDeck::State::Ended:
        text = qtTrId("multi_output.state.ended");
        break;
    case AuxOutputDeck::State::Error:
        text = qtTrId("multi_output.state.error");
        break;
    case AuxOutputDeck::State::Idle:
        text = qtTrId("multi_output.state.idle");
        break;
    }
    const qint64 durationMs = deck->durationMs();
    const qint64 positionMs = deck->positionMs();
    if (durationMs > 0 && positionMs >= 0)
        text += QStringLiteral("  -%1 s").arg(double(durationMs - positionMs) / 1000.0, 0, 'f', 1);
    return text;
}

void MultiOutputDeckColumns::retranslate(int deckIndex)
{
    if (!validDeck(deckIndex))
        return;
    MultiOutputDeckControls& c = columns[std::size_t(deckIndex)];
    if (!c.groupBox)
        return;
    const int n = outputNumber(deckIndex);
    c.titleLabel->setText(qtTrId("multi_output.output_title").arg(n));
    c.enabledCheck->setText(qtTrId("routing.enabled"));
    c.displayLabel->setText(qtTrId("multi_output.display"));
    c.ndiLabel->setText(qtTrId("ndi_outputs.destination"));
    c.audioLabel->setText(qtTrId("multi_output.audio"));

    {
        const QSignalBlocker blocker(c.targetCombo);
        const int index = c.targetCombo->currentIndex();
        c.targetCombo->clear();
        c.targetCombo->addItem(qtTrId("multi_output.target.monitor"));
        c.targetCombo->addItem(qtTrId("multi_output.target.ndi"));
        c.targetCombo->setCurrentIndex(index < 1 ? 0 : index);
    }

    // The choosers' own texts too: they were filled in the language of their last load.
    if (const int none = c.screenCombo->findData(QString::fromLatin1(kNoOutputScreen)); none >= 0)
        c.screenCombo->setItemText(none, qtTrId("settings.video_output.display_none"));
    markScreens(deckIndex);
    if (c.audioDeviceCombo->count() > 0)
        c.audioDeviceCombo->setItemText(0, qtTrId("routing.system_default"));

    c.scalingLabel->setText(qtTrId("settings.video_output.scaling"));
    c.scalingCombo->setItemText(0, qtTrId("settings.video_output.scaling_stretch"));
    c.scalingCombo->setItemText(1, qtTrId("settings.video_output.scaling_fit"));
    c.audioEnabledCheck->setText(qtTrId("multi_output.audio_enabled"));
    c.syncCheck->setText(qtTrId("multi_output.sync"));
    c.syncCheck->setToolTip(qtTrId("multi_output.sync_tooltip"));

    c.rowsTable->setHorizontalHeaderLabels({QStringLiteral("#"), qtTrId("multi_output.column.on_air"),
                                            qtTrId("multi_output.column.this_output").arg(n)});

    c.assignButton->setText(qtTrId("multi_output.assign"));
    c.clearButton->setText(qtTrId("multi_output.clear"));
    c.takeButton->setText(QStringLiteral("TAKE"));
    c.playButton->setText(QStringLiteral("PLAY"));
    c.pauseButton->setText(QStringLiteral("PAUSE"));
    c.blackButton->setText(qtTrId("multi_output.black"));
}

} // namespace plovis
