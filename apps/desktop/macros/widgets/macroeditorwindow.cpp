#include "macros/widgets/macroeditorwindow_p.h"

#include "app/uilanguagemanager.h"
#include "app/widgets/uimetrics.h"
#include "edit/widgets/panelstyle.h" // plainToolTip
#include "hostservices/networktimeclock.h"
#include "macros/macroeditortexts.h"
#include "macros/macrorunner.h"
#include "macros/steptablemodel.h"
#include "macros/widgets/macrostepdetailspanel.h"
#include "playlist/playlistmodel.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimeZone>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kRefreshIntervalMs = 250;
constexpr int kLogBlockLimit = 1000;

QLabel* makePlainLabel(QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QString runnerStateName(bool japanese, MacroRunner::State state)
{
    switch (state) {
    case MacroRunner::State::Stopped:
        return localizedText(japanese, "停止", "Stopped");
    case MacroRunner::State::Running:
        return localizedText(japanese, "実行中", "Running");
    case MacroRunner::State::Waiting:
        return localizedText(japanese, "待機中", "Waiting");
    case MacroRunner::State::Paused:
        return localizedText(japanese, "一時停止", "Paused");
    case MacroRunner::State::Completed:
        return localizedText(japanese, "完了", "Completed");
    case MacroRunner::State::Error:
        return localizedText(japanese, "エラー", "Error");
    }
    return {};
}

QString freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

// --- building ------------------------------------------------------------------------------

QPushButton* MacroEditorWindow::Private::addButton(QBoxLayout* row, const char* japaneseText,
                                                   const char* englishText, const QString& objectName,
                                                   std::function<void()> action)
{
    auto* button = new QPushButton(localized(japaneseText, englishText));
    button->setObjectName(objectName);
    row->addWidget(button, 0);
    if (action)
        QObject::connect(button, &QPushButton::clicked, window, [action = std::move(action)] { action(); });
    return button;
}

void MacroEditorWindow::Private::build()
{
    const int rememberedRow = macroStepTable ? currentRow() : -1;
    const int rememberedPlaylist = macroSourcePlaylistCombo ? macroSourcePlaylistCombo->currentData().toInt()
                                   : model                  ? model->activePlaylistNumber()
                                                            : 0;
    const QString rememberedSearch = macroSourceSearch ? macroSourceSearch->text() : QString();

    // The old table's model dies with its view.
    delete content;
    stepModel = nullptr;
    shownLogText.clear();
    logShown = false;

    content = new QWidget(window);
    window->layout()->addWidget(content);
    auto* layout = new QVBoxLayout(content);
    const int margin = uiScaled(12);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(uiScaled(8));
    window->setWindowTitle(localized("Orvane マクロエディター", "Orvane Macro Editor"));

    buildHeaderRow(layout);
    splitter = new QSplitter(Qt::Horizontal, content);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter, 1);
    splitter->addWidget(buildSourcePane());
    splitter->addWidget(buildStepPane());
    fitStepColumns();
    macroStepDetails = new QScrollArea(splitter);
    macroStepDetails->setObjectName(QStringLiteral("macroStepDetails"));
    macroStepDetails->setWidgetResizable(true);
    macroStepDetails->setMinimumWidth(uiScaled(300));
    splitter->addWidget(macroStepDetails);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);
    splitter->setSizes({uiScaled(260), uiScaled(620), uiScaled(360)});

    macroEditorMessage = makePlainLabel(content, QStringLiteral("macroEditorMessage"));
    macroEditorMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(macroEditorMessage, 0);
    showMessage(refusalText);
    buildRunRow(layout);

    refreshMacroList();
    refreshSourcePlaylists();
    const int playlistIndex = macroSourcePlaylistCombo->findData(rememberedPlaylist);
    if (playlistIndex >= 0)
        macroSourcePlaylistCombo->setCurrentIndex(playlistIndex);
    macroSourceSearch->setText(rememberedSearch);
    if (rememberedRow >= 0 && rememberedRow < stepModel->steps.size())
        selectRow(rememberedRow);
    rebuildStepDetails();
    refreshRunView();
}

void MacroEditorWindow::Private::buildHeaderRow(QVBoxLayout* layout)
{
    headerRow = new QWidget(content);
    auto* row = new QHBoxLayout(headerRow);
    row->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(headerRow, 0);

    macroDefinitionCombo = new QComboBox(headerRow);
    macroDefinitionCombo->setObjectName(QStringLiteral("macroDefinitionCombo"));
    macroDefinitionCombo->setAccessibleName(localized("マクロ選択", "Select macro"));
    macroDefinitionCombo->setMinimumContentsLength(14);
    row->addWidget(macroDefinitionCombo, 1);
    QObject::connect(macroDefinitionCombo, &QComboBox::currentIndexChanged, window, [this] {
        if (!updating)
            selectMacro(macroDefinitionCombo->currentData().toString());
    });

    macroNameEdit = new QLineEdit(headerRow);
    macroNameEdit->setObjectName(QStringLiteral("macroNameEdit"));
    macroNameEdit->setPlaceholderText(localized("マクロ名", "Macro name"));
    macroNameEdit->setAccessibleName(macroNameEdit->placeholderText());
    row->addWidget(macroNameEdit, 1);
    QObject::connect(macroNameEdit, &QLineEdit::editingFinished, window, [this] { renameMacro(); });

    addButton(row, "新規", "New", QStringLiteral("macroNewButton"), [this] { createMacro(false); });
    addButton(row, "複製", "Duplicate", QStringLiteral("macroDuplicateButton"), [this] { createMacro(true); });
    addButton(row, "削除", "Delete", QStringLiteral("macroDeleteButton"), [this] { deleteMacro(); });
    addButton(row, "保存", "Save", QStringLiteral("macroSaveButton"), [this] { save(); });
    addButton(row, "実行前チェック", "Preflight", QStringLiteral("macroPreflightButton"),
              [this] { runOrPreflight(false); });
}

QWidget* MacroEditorWindow::Private::buildSourcePane()
{
    auto* pane = new QGroupBox(localized("プレイリスト", "Playlist clips"));
    auto* column = new QVBoxLayout(pane);

    macroSourcePlaylistCombo = new QComboBox(pane);
    macroSourcePlaylistCombo->setObjectName(QStringLiteral("macroSourcePlaylistCombo"));
    macroSourcePlaylistCombo->setAccessibleName(localized("参照プレイリスト", "Source playlist"));
    column->addWidget(macroSourcePlaylistCombo);
    QObject::connect(macroSourcePlaylistCombo, &QComboBox::currentIndexChanged, window, [this] {
        if (!updating)
            refreshSourceItems();
    });

    macroSourceSearch = new QLineEdit(pane);
    macroSourceSearch->setObjectName(QStringLiteral("macroSourceSearch"));
    macroSourceSearch->setPlaceholderText(localized("クリップを検索", "Search clips"));
    macroSourceSearch->setAccessibleName(macroSourceSearch->placeholderText());
    column->addWidget(macroSourceSearch);
    QObject::connect(macroSourceSearch, &QLineEdit::textChanged, window, [this] { refreshSourceItems(); });

    macroSourceItems = new QListWidget(pane);
    macroSourceItems->setObjectName(QStringLiteral("macroSourceItems"));
    macroSourceItems->setAccessibleName(localized("参照クリップ一覧", "Source clips"));
    column->addWidget(macroSourceItems, 1);

    macroAddStepTypeCombo = new QComboBox(pane);
    macroAddStepTypeCombo->setObjectName(QStringLiteral("macroAddStepTypeCombo"));
    macroAddStepTypeCombo->setAccessibleName(localized("追加ステップの種類", "Step type to add"));
    for (MacroStepType type : allStepTypes())
        macroAddStepTypeCombo->addItem(stepTypeDisplayName(japanese, type), int(type));
    column->addWidget(macroAddStepTypeCombo);

    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    addButton(buttons, "ステップに追加", "Add step", QStringLiteral("macroAddStepButton"), [this] { addStep(); });
    addButton(buttons, "このプレイリストにファイル追加", "Add files to this playlist",
              QStringLiteral("macroAddFilesButton"), [this] { addFiles(); });

    auto* timed = new QGroupBox(localized("時刻指定を追加", "Add timed operation"), pane);
    auto* timedColumn = new QVBoxLayout(timed);
    column->addWidget(timed);
    macroTimeCueDateTime = new ZonedDateTimeEdit(editorNow().addSecs(60), timed);
    macroTimeCueDateTime->setObjectName(QStringLiteral("macroTimeCueDateTime"));
    macroTimeCueDateTime->setCalendarPopup(true);
    macroTimeCueDateTime->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm:ss"));
    macroTimeCueDateTime->setAccessibleName(localized("実行日と時刻", "Execution date and time"));
    timedColumn->addWidget(macroTimeCueDateTime);
    timeCueKindCombo = new QComboBox(timed);
    timeCueKindCombo->addItem(localized("その時刻にON AIR", "ON AIR at this time"), true);
    timeCueKindCombo->addItem(localized("その時刻にスタンバイ", "Prepare for ON AIR at this time"), false);
    timedColumn->addWidget(timeCueKindCombo);
    auto* timedButtons = new QHBoxLayout;
    timedColumn->addLayout(timedButtons);
    addButton(timedButtons, "時刻指定を追加", "Add timed operation", QStringLiteral("macroAddTimeCueButton"),
              [this] { addTimedOperation(); });
    return pane;
}

QWidget* MacroEditorWindow::Private::buildStepPane()
{
    auto* pane = new QGroupBox(localized("ステップ", "Steps"));
    auto* column = new QVBoxLayout(pane);
    macroStepTable = new QTableView(pane);
    macroStepTable->setObjectName(QStringLiteral("macroStepTable"));
    macroStepTable->setAccessibleName(localized("実行ステップ一覧", "Execution steps"));
    column->addWidget(macroStepTable, 1);
    configureStepTable();

    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    addButton(buttons, "複製", "Duplicate", QStringLiteral("macroDuplicateStepButton"), [this] { duplicateStep(); });
    addButton(buttons, "削除", "Delete", QStringLiteral("macroDeleteStepButton"), [this] { deleteStep(); });
    addButton(buttons, "上へ", "Move up", QStringLiteral("macroMoveStepUpButton"), [this] { moveStep(-1); });
    addButton(buttons, "下へ", "Move down", QStringLiteral("macroMoveStepDownButton"), [this] { moveStep(1); });
    buttons->addStretch(1);
    return pane;
}

// Each column at least as wide as its title, in either language and at any text size: measured
// once the table is in the window, whose skin sets the titles in bold with 6 px of padding on
// each side.
void MacroEditorWindow::Private::fitStepColumns()
{
    QHeaderView* header = macroStepTable->horizontalHeader();
    header->ensurePolished();
    const int widths[] = {40, 60, 115, 180, 190};
    QFont titleFont = header->font();
    titleFont.setBold(true);
    const QFontMetrics titleMetrics(titleFont);
    for (int column = 0; column < 5; ++column) {
        const QString title = stepModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const int titleWidth = titleMetrics.horizontalAdvance(title) + uiScaled(16);
        macroStepTable->setColumnWidth(column,
                                       std::max({uiScaled(widths[column]), titleWidth, header->sectionSizeHint(column)}));
    }
}

void MacroEditorWindow::Private::configureStepTable()
{
    stepModel = new StepTableModel(model, macroStepTable);
    stepModel->japanese = japanese;
    stepModel->targetText = [this](quint64 itemId) { return stepTargetText(itemId); };
    stepModel->toolTip = [](const QString& text) { return plainToolTip(text); };
    stepModel->stepsChanged = [this] { noteStepEdited(); };
    stepModel->rowMoved = [this](int row) {
        selectRow(row);
        rebuildStepDetails();
    };
    macroStepTable->setModel(stepModel);
    macroStepTable->setSelectionMode(QAbstractItemView::SingleSelection);
    macroStepTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    macroStepTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    macroStepTable->setDragDropMode(QAbstractItemView::InternalMove);
    macroStepTable->setDragDropOverwriteMode(false);
    macroStepTable->setDefaultDropAction(Qt::MoveAction);
    macroStepTable->setDropIndicatorShown(true);
    macroStepTable->verticalHeader()->hide();
    QHeaderView* header = macroStepTable->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    QObject::connect(macroStepTable->selectionModel(), &QItemSelectionModel::currentRowChanged, window, [this] {
        if (!updating)
            rebuildStepDetails();
    });
}

void MacroEditorWindow::Private::buildRunRow(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    layout->addLayout(row, 0);
    macroRunButton = addButton(row, "実行", "Run", QStringLiteral("macroRunButton"), [this] { runOrPreflight(true); });
    macroPauseButton = addButton(row, "一時停止", "Pause", QStringLiteral("macroPauseButton"), [this] {
        if (runner)
            runner->pause();
    });
    macroResumeButton = addButton(row, "再開", "Resume", QStringLiteral("macroResumeButton"), [this] {
        if (runner)
            runner->resume();
    });
    macroStopButton = addButton(row, "停止", "Stop", QStringLiteral("macroStopButton"), [this] {
        if (runner)
            runner->stop();
    });
    macroExecutionStatus = makePlainLabel(content, QStringLiteral("macroExecutionStatus"));
    row->addWidget(macroExecutionStatus, 1);

    macroClockStatus = makePlainLabel(content, QStringLiteral("macroClockStatus"));
    layout->addWidget(macroClockStatus);
    macroNextSchedule = makePlainLabel(content, QStringLiteral("macroNextSchedule"));
    layout->addWidget(macroNextSchedule);
    macroExecutionLog = new QPlainTextEdit(content);
    macroExecutionLog->setObjectName(QStringLiteral("macroExecutionLog"));
    macroExecutionLog->setReadOnly(true);
    macroExecutionLog->setAccessibleName(localized("実行結果ログ", "Execution log"));
    macroExecutionLog->setMaximumBlockCount(kLogBlockLimit);
    macroExecutionLog->setMaximumHeight(uiScaled(130));
    layout->addWidget(macroExecutionLog);
}

// --- macro list and selection ----------------------------------------------------------------

void MacroEditorWindow::Private::refreshMacroList()
{
    // The editor's own commit comes back as macrosChanged; its working copy is newer already.
    if (committing || !macroDefinitionCombo)
        return;
    macros = model ? model->macros() : QList<MacroDefinition>{};
    updating = true;
    macroDefinitionCombo->clear();
    for (const MacroDefinition& macro : std::as_const(macros))
        macroDefinitionCombo->addItem(macro.name, macro.id);
    int index = macroDefinitionCombo->findData(currentMacroId);
    if (index < 0 && macroDefinitionCombo->count() > 0)
        index = 0;
    macroDefinitionCombo->setCurrentIndex(index);
    updating = false;
    selectMacro(index >= 0 ? macroDefinitionCombo->itemData(index).toString() : QString());
}

void MacroEditorWindow::Private::selectMacro(const QString& id)
{
    currentMacroId = id;
    const int macroIndex = currentMacroIndex();
    const MacroStep* shownStep = currentStep();
    const QString rememberedStepId = shownStep ? shownStep->id : QString();

    updating = true;
    stepModel->shownMacroId = id;
    stepModel->resetSteps(macroIndex >= 0 ? macros.at(macroIndex).steps : QList<MacroStep>{});
    macroNameEdit->setText(macroIndex >= 0 ? macros.at(macroIndex).name : QString());
    macroNameEdit->setEnabled(macroIndex >= 0);
    int row = -1;
    for (int i = 0; i < stepModel->steps.size(); ++i) {
        if (stepModel->steps.at(i).id == rememberedStepId) {
            row = i;
            break;
        }
    }
    if (row < 0 && !stepModel->steps.isEmpty())
        row = 0;
    if (row >= 0)
        selectRow(row);
    updating = false;
    rebuildStepDetails();
    refreshRunView();
}

int MacroEditorWindow::Private::currentMacroIndex() const
{
    if (currentMacroId.isEmpty())
        return -1;
    for (int i = 0; i < macros.size(); ++i) {
        if (macros.at(i).id == currentMacroId)
            return i;
    }
    return -1;
}

int MacroEditorWindow::Private::currentRow() const
{
    if (!macroStepTable || !macroStepTable->selectionModel())
        return -1;
    const QModelIndex current = macroStepTable->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

MacroStep* MacroEditorWindow::Private::currentStep() const
{
    const int row = currentRow();
    if (!stepModel || row < 0 || row >= stepModel->steps.size())
        return nullptr;
    return &stepModel->steps[row];
}

void MacroEditorWindow::Private::selectRow(int row)
{
    if (!macroStepTable || !stepModel || row < 0 || row >= stepModel->steps.size())
        return;
    macroStepTable->selectionModel()->setCurrentIndex(
        stepModel->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// --- sources ----------------------------------------------------------------------------------

void MacroEditorWindow::Private::refreshSourcePlaylists()
{
    if (!macroSourcePlaylistCombo)
        return;
    const QVariant remembered = macroSourcePlaylistCombo->currentData();
    const QSignalBlocker blocker(macroSourcePlaylistCombo);
    macroSourcePlaylistCombo->clear();
    if (model) {
        for (const PlaylistInfo& info : model->playlists()) {
            // The library and the aux-output playlists are not sources for macro steps.
            if (info.library || info.auxOutput > 0)
                continue;
            macroSourcePlaylistCombo->addItem(playlistLabel(info.number), info.number);
        }
    }
    int index = remembered.isValid() ? macroSourcePlaylistCombo->findData(remembered.toInt()) : -1;
    if (index < 0 && model)
        index = macroSourcePlaylistCombo->findData(model->activePlaylistNumber());
    if (index < 0 && macroSourcePlaylistCombo->count() > 0)
        index = 0;
    macroSourcePlaylistCombo->setCurrentIndex(index);
    refreshSourceItems();
    refreshTable();
}

void MacroEditorWindow::Private::refreshSourceItems()
{
    if (!macroSourceItems)
        return;
    const quint64 remembered = selectedSourceItemId();
    macroSourceItems->clear();
    const int number = macroSourcePlaylistCombo->currentIndex() >= 0 ? macroSourcePlaylistCombo->currentData().toInt() : 0;
    const QString filter = macroSourceSearch->text().trimmed();
    const int count = model ? model->itemCount(number) : 0;
    for (int row = 0; row < count; ++row) {
        const quint64 itemId = model->itemIdAt(number, row);
        const QString text = stepTargetText(itemId);
        if (!filter.isEmpty() && !text.contains(filter, Qt::CaseInsensitive))
            continue;
        auto* entry = new QListWidgetItem(text, macroSourceItems);
        entry->setData(Qt::UserRole, QVariant::fromValue<quint64>(itemId));
        entry->setToolTip(plainToolTip(text));
        if (itemId == remembered)
            macroSourceItems->setCurrentItem(entry);
    }
    if (!macroSourceItems->currentItem() && macroSourceItems->count() > 0)
        macroSourceItems->setCurrentRow(0);
}

quint64 MacroEditorWindow::Private::selectedSourceItemId() const
{
    const QListWidgetItem* current = macroSourceItems ? macroSourceItems->currentItem() : nullptr;
    return current ? current->data(Qt::UserRole).toULongLong() : 0;
}

// --- texts ------------------------------------------------------------------------------------

QString MacroEditorWindow::Private::playlistLabel(int number) const
{
    const QString name = model ? model->playlistName(number) : QString();
    if (!name.trimmed().isEmpty())
        return name;
    return localized("プレイリスト %1", "Playlist %1").arg(number);
}

QString MacroEditorWindow::Private::stepTargetText(quint64 itemId) const
{
    const std::optional<PlaylistItem> item = model ? model->item(itemId) : std::nullopt;
    if (!item) {
        if (itemId == 0)
            return localized("対象未指定", "No target");
        return localized("参照切れ: %1", "Missing clip: %1").arg(itemId);
    }
    const QString name = item->displayName.isEmpty() ? QFileInfo(item->filePath).fileName() : item->displayName;
    // One pass: "%1" in a playlist name stays text and does not take the row number.
    return QStringLiteral("%1 / %2 / %3").arg(playlistLabel(item->playlistNumber), QString::number(item->row), name);
}

void MacroEditorWindow::Private::showMessage(const QString& text)
{
    if (!macroEditorMessage)
        return;
    macroEditorMessage->setText(text);
    macroEditorMessage->setVisible(!text.isEmpty());
}

QDateTime MacroEditorWindow::Private::editorNow() const
{
    return networkClock ? networkClock->currentDateTime() : QDateTime::currentDateTime();
}

// --- step details -----------------------------------------------------------------------------

void MacroEditorWindow::Private::rebuildStepDetails()
{
    if (!macroStepDetails)
        return;
    StepDetailsHooks hooks;
    hooks.model = model;
    hooks.japanese = japanese;
    hooks.runnerActive = runnerActive();
    hooks.now = editorNow();
    hooks.currentStep = [this] { return currentStep(); };
    hooks.targetText = [this](quint64 itemId) { return stepTargetText(itemId); };
    hooks.changeType = [this](MacroStepType type) { changeStepType(type); };
    hooks.stepEdited = [this] { noteStepEdited(); };
    hooks.rebuildLater = [this] { rebuildStepDetailsLater(); };
    hooks.runner = runner;
    hooks.showMessage = [this](const QString& text) { showMessage(text); };
    macroStepDetails->setWidget(new MacroStepDetailsPanel(std::move(hooks))); // deletes the previous panel
}

void MacroEditorWindow::Private::rebuildStepDetailsLater()
{
    QTimer::singleShot(0, window, [this] { rebuildStepDetails(); });
}

// --- commits ----------------------------------------------------------------------------------

bool MacroEditorWindow::Private::commitMacros()
{
    if (runnerActive() || updating || !model)
        return false;
    const int index = currentMacroIndex();
    if (index >= 0 && stepModel)
        macros[index].steps = stepModel->steps;
    QString error;
    committing = true;
    const bool committed = model->setMacros(macros, &error);
    committing = false;
    if (committed) {
        refusalText.clear();
    } else {
        refusalText = error;
        showMessage(error);
    }
    return committed;
}

void MacroEditorWindow::Private::noteStepEdited()
{
    if (updating || runnerActive())
        return;
    refreshTable();
    commitMacros();
}

void MacroEditorWindow::Private::save()
{
    if (commitMacros())
        emit window->saveRequested();
}

void MacroEditorWindow::Private::addFiles()
{
    if (runnerActive() || !macroSourcePlaylistCombo || macroSourcePlaylistCombo->currentIndex() < 0)
        return;
    emit window->addFilesRequested(macroSourcePlaylistCombo->currentData().toInt());
}

// --- run --------------------------------------------------------------------------------------

void MacroEditorWindow::Private::runOrPreflight(bool run)
{
    if (!runner || currentMacroIndex() < 0 || runnerActive() || !commitMacros())
        return;
    const MacroDefinition macro = macros.at(currentMacroIndex());
    const QStringList issues = runner->preflightMacro(macro);
    if (!issues.isEmpty()) {
        preflightReport = issues.join(QLatin1Char('\n'));
        showMessage(localized("実行前チェック: %1件の問題があります。下のログを確認してください。",
                              "Preflight: %1 issues found. See the log below.")
                        .arg(issues.size()));
        refreshRunView();
        return;
    }
    QStringList schedule;
    for (int i = 0; i < macro.steps.size(); ++i) {
        const MacroStep& step = macro.steps.at(i);
        if (step.enabled && step.type == MacroStepType::WaitUntil)
            schedule << localized("ステップ %1: %2", "Step %1: %2").arg(i + 1).arg(dateTimeText(step.scheduledAt));
    }
    preflightReport = schedule.join(QLatin1Char('\n'));
    showMessage(localized("実行前チェック: 問題はありません。", "Preflight: no issues found."));
    if (run) {
        preflightReport.clear();
        if (!runner->start(macro))
            showMessage(runner->stateText());
    }
    refreshRunView();
}

void MacroEditorWindow::Private::refreshRunView()
{
    if (!stepModel || !macroExecutionLog)
        return;
    const bool active = runnerActive();
    const MacroRunner::State state = runner ? runner->state() : MacroRunner::State::Stopped;
    const int stepIndex = runner ? runner->currentStepIndex() : -1;
    headerRow->setEnabled(!active);
    splitter->setEnabled(!active);

    const QString stateName = runnerStateName(japanese, state);
    stepModel->locked = active;
    stepModel->runningMacroId = runner ? runner->macro().id : QString();
    stepModel->runnerStepIndex = stepIndex;
    stepModel->runnerState = int(state);
    stepModel->runnerStateText = stateName;
    stepModel->refreshAll();

    macroRunButton->setEnabled(!active && currentMacroIndex() >= 0 && !stepModel->steps.isEmpty());
    macroPauseButton->setEnabled(active && state != MacroRunner::State::Paused);
    macroResumeButton->setEnabled(active && state == MacroRunner::State::Paused);
    macroStopButton->setEnabled(active);

    const QString stateText = runner ? runner->stateText() : QString();
    macroExecutionStatus->setText(localized("%1 / ステップ %2 / %3", "%1 / Step %2 / %3")
                                      .arg(stateName)
                                      .arg(std::max(0, stepIndex + 1))
                                      .arg(stateText));

    const QDateTime now = editorNow();
    const bool synchronized = networkClock && networkClock->isSynchronized();
    macroClockStatus->setText(localized("時計: %1 / %2 / タイムゾーン: %3", "Clock: %1 / %2 / Time zone: %3")
                                  .arg(dateTimeText(now),
                                       synchronized ? localized("ネットワーク同期済み", "Network synchronized")
                                                    : localized("ローカル時計", "Local clock"),
                                       QString::fromUtf8(now.timeZone().id())));

    QString next = localized("なし", "None");
    for (int i = active ? std::max(0, stepIndex) : 0; i < stepModel->steps.size(); ++i) {
        const MacroStep& step = stepModel->steps.at(i);
        if (step.enabled && step.type == MacroStepType::WaitUntil) {
            next = dateTimeText(step.scheduledAt);
            break;
        }
    }
    const qint64 remainingMs = runner ? runner->remainingWaitMs() : 0;
    macroNextSchedule->setText(localized("次の予定: %1 / 残り待機: %2 s", "Next schedule: %1 / Wait remaining: %2 s")
                                   .arg(next, QLocale().toString(double(remainingMs < 1 ? 0 : remainingMs) / 1000.0, 'f', 1)));

    QString logText;
    if (!preflightReport.isEmpty())
        logText = preflightReport + QLatin1Char('\n');
    if (runner)
        logText += runner->logLines().join(QLatin1Char('\n'));
    // Replacing an unchanged log would reset the operator's scroll position and selection.
    if (logShown && logText == shownLogText)
        return;
    shownLogText = logText;
    logShown = true;
    macroExecutionLog->setPlainText(logText);
    macroExecutionLog->moveCursor(QTextCursor::End);
    macroExecutionLog->ensureCursorVisible();
}

// --- the window -------------------------------------------------------------------------------

MacroEditorWindow::MacroEditorWindow(PlaylistModel* model, MacroRunner* runner, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , d(std::make_unique<Private>(this, model, runner))
{
    setObjectName(QStringLiteral("macroEditorWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(uiScaledSize(1380, 840));
    setMinimumSize(uiScaledSize(980, 620));
    d->build();

    if (model) {
        connect(model, &PlaylistModel::macrosChanged, this, [this] { d->refreshMacroList(); });
        connect(model, &PlaylistModel::modelReset, this, [this] {
            d->refreshMacroList();
            d->refreshSourcePlaylists();
            d->rebuildStepDetails();
        });
        const auto playlistsChanged = [this] { d->refreshSourcePlaylists(); };
        connect(model, &PlaylistModel::playlistAdded, this, playlistsChanged);
        connect(model, &PlaylistModel::playlistRemoved, this, playlistsChanged);
        connect(model, &PlaylistModel::playlistOrderChanged, this, playlistsChanged);
        connect(model, &PlaylistModel::playlistNameChanged, this, playlistsChanged);
        connect(model, &PlaylistModel::countChanged, this, [this] {
            d->refreshSourceItems();
            d->refreshTable();
            QTimer::singleShot(0, this, [this] { d->rebuildStepDetails(); });
        });
        const auto clipsChanged = [this] {
            d->refreshSourceItems();
            d->refreshTable();
        };
        connect(model, &PlaylistModel::itemChanged, this, clipsChanged);
        connect(model, &PlaylistModel::itemMoved, this, clipsChanged);
        connect(model, &PlaylistModel::itemMovedToPlaylist, this, clipsChanged);
    }
    if (runner) {
        connect(runner, &MacroRunner::stateChanged, this, [this] { refreshRunView(); });
        connect(runner, &MacroRunner::progressChanged, this, [this] { refreshRunView(); });
        connect(runner, &MacroRunner::logAdded, this, [this] { refreshRunView(); });
    }
    d->refreshTimer = new QTimer(this);
    d->refreshTimer->setInterval(kRefreshIntervalMs);
    connect(d->refreshTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            refreshRunView();
    });
    d->refreshTimer->start();
}

MacroEditorWindow::~MacroEditorWindow()
{
    // The controls' reactions reach the private part; they go while it still exists.
    delete d->content;
    d->content = nullptr;
}

void MacroEditorWindow::setLanguageManager(plovis::UiLanguageManager* manager)
{
    if (d->languageManager)
        disconnect(d->languageManager, nullptr, this, nullptr);
    d->languageManager = manager;
    if (manager) {
        d->japanese = manager->currentLanguage() == plovis::UiLanguage::Japanese;
        connect(manager, &plovis::UiLanguageManager::languageChanged, this, [this](plovis::UiLanguage language) {
            d->japanese = language == plovis::UiLanguage::Japanese;
            d->build();
        });
    }
    d->build();
}

void MacroEditorWindow::setNetworkClock(plovis::NetworkTimeClock* clock)
{
    d->networkClock = clock;
    d->macroTimeCueDateTime->setZonedDateTime(d->editorNow().addSecs(60));
    refreshRunView();
}

void MacroEditorWindow::refreshRunView()
{
    d->refreshRunView();
}

void MacroEditorWindow::closeEvent(QCloseEvent* event)
{
    hide();
    event->ignore();
}

// The macro editor's editing operations: macros created, duplicated, renamed and deleted, steps
// added, inserted as timed operations, duplicated, deleted, moved and retyped. Each ends in a
// commit of the whole list; a refused commit keeps the working copy and shows the model's text.
// While the runner is active every operation returns without a change or a message.

void MacroEditorWindow::Private::createMacro(bool duplicate)
{
    if (runnerActive() || !stepModel)
        return;
    const int index = currentMacroIndex();
    // The table holds the newest steps of the shown macro.
    if (index >= 0)
        macros[index].steps = stepModel->steps;
    MacroDefinition created;
    if (duplicate && index >= 0) {
        created.name = macros.at(index).name + localized(" のコピー", " copy");
        created.steps = macros.at(index).steps;
        for (MacroStep& step : created.steps)
            step.id = freshId();
    } else {
        created.name = localized("マクロ %1", "Macro %1").arg(macros.size() + 1);
    }
    macros.append(created);
    currentMacroId = created.id;
    stepModel->shownMacroId = created.id;
    stepModel->resetSteps(created.steps);
    if (commitMacros())
        refreshMacroList();
}

void MacroEditorWindow::Private::deleteMacro()
{
    const int index = currentMacroIndex();
    if (index < 0 || runnerActive() || !stepModel)
        return;
    macros.removeAt(index);
    currentMacroId.clear();
    stepModel->shownMacroId.clear();
    stepModel->resetSteps({});
    if (commitMacros())
        refreshMacroList();
    else
        rebuildStepDetails();
}

void MacroEditorWindow::Private::renameMacro()
{
    const int index = currentMacroIndex();
    if (index < 0 || runnerActive() || updating)
        return;
    const QString name = macroNameEdit->text().trimmed();
    if (name.isEmpty()) {
        macroNameEdit->setText(macros.at(index).name);
        showMessage(localized("マクロ名を入力してください。", "Enter a macro name."));
        return;
    }
    macros[index].name = name;
    if (macroDefinitionCombo->currentIndex() >= 0)
        macroDefinitionCombo->setItemText(macroDefinitionCombo->currentIndex(), name);
    commitMacros();
}

void MacroEditorWindow::Private::replaceSteps(const QList<MacroStep>& steps, int row)
{
    stepModel->resetSteps(steps);
    selectRow(row);
    noteStepEdited();
    rebuildStepDetails();
}

void MacroEditorWindow::Private::insertSteps(const QList<MacroStep>& inserted)
{
    if (runnerActive() || !stepModel || inserted.isEmpty())
        return;
    if (currentMacroIndex() < 0)
        createMacro(false);
    const int row = currentRow();
    QList<MacroStep> steps = stepModel->steps;
    const int position = row >= 0 ? row + 1 : int(steps.size());
    for (int i = 0; i < inserted.size(); ++i)
        steps.insert(position + i, inserted.at(i));
    replaceSteps(steps, position);
}

void MacroEditorWindow::Private::addStep()
{
    MacroStep step;
    step.type = MacroStepType(macroAddStepTypeCombo->currentData().toInt());
    if (macroStepHasTarget(step.type)) {
        step.itemId = selectedSourceItemId();
        step.documentId = model ? model->documentId() : QString();
    }
    if (step.type == MacroStepType::WaitUntil)
        step.scheduledAt = editorNow().addSecs(60);
    else if (step.type == MacroStepType::RuntimeSetting)
        step.operation = QStringLiteral("masterVolume");
    else if (step.type == MacroStepType::Transport)
        step.operation = QStringLiteral("play");
    insertSteps({step});
}

void MacroEditorWindow::Private::addTimedOperation()
{
    if (runnerActive())
        return;
    const quint64 itemId = selectedSourceItemId();
    if (itemId == 0) {
        showMessage(localized("左の一覧から対象のクリップを選んでください。", "Select a target clip in the left list."));
        return;
    }
    MacroStep cue;
    cue.type = MacroStepType::Cue;
    cue.itemId = itemId;
    cue.documentId = model ? model->documentId() : QString();
    MacroStep wait;
    wait.type = MacroStepType::WaitUntil;
    wait.scheduledAt = macroTimeCueDateTime->zonedDateTime();
    if (timeCueKindCombo->currentData().toBool()) {
        MacroStep take = cue;
        take.id = freshId();
        take.type = MacroStepType::Take;
        take.requireReady = true;
        insertSteps({cue, wait, take});
    } else {
        insertSteps({wait, cue});
    }
}

void MacroEditorWindow::Private::duplicateStep()
{
    const MacroStep* step = currentStep();
    if (!step || runnerActive())
        return;
    MacroStep copy = *step;
    copy.id = freshId();
    insertSteps({copy});
}

void MacroEditorWindow::Private::deleteStep()
{
    const int row = currentRow();
    if (row < 0 || runnerActive() || !stepModel)
        return;
    QList<MacroStep> steps = stepModel->steps;
    steps.removeAt(row);
    replaceSteps(steps, std::min(row, int(steps.size()) - 1));
}

void MacroEditorWindow::Private::moveStep(int delta)
{
    const int row = currentRow();
    if (runnerActive() || row < 0 || !stepModel)
        return;
    const int target = row + delta;
    if (target < 0 || target >= stepModel->steps.size())
        return;
    QList<MacroStep> steps = stepModel->steps;
    steps.move(row, target);
    replaceSteps(steps, target);
}

void MacroEditorWindow::Private::changeStepType(MacroStepType type)
{
    MacroStep* step = currentStep();
    if (!step)
        return;
    step->type = type;
    if (type != MacroStepType::WaitUntil)
        step->scheduledAt = QDateTime();
    if (macroStepHasTarget(type) && step->itemId == 0) {
        step->itemId = selectedSourceItemId();
        step->documentId = model ? model->documentId() : QString();
    }
    if (type == MacroStepType::WaitUntil && !step->scheduledAt.isValid())
        step->scheduledAt = editorNow().addSecs(60);
    if (type == MacroStepType::Transport) {
        step->operation = QStringLiteral("play");
    } else if (type == MacroStepType::RuntimeSetting) {
        step->operation = QStringLiteral("masterVolume");
        step->value = 0.0;
    }
    noteStepEdited();
    // The panel whose combo box reported the pick is still in its handler.
    rebuildStepDetailsLater();
}
