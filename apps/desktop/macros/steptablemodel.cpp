/*
 * Presents the step list as an editable table whose cell texts are worked out on each request from
 * the steps, the language flag and the run fields the owner writes. Because those fields are plain
 * members, a direct write reaches a view only after refreshAll or resetSteps. Check-box edits and
 * drops change the list here, notify views first and then call the owner's callbacks. While locked
 * is set, both kinds of change are refused.
 */
#include "macros/steptablemodel.h"

#include "macros/macroeditortexts.h"

#include <QLocale>
#include <QMimeData>
#include <QUuid>

#include <algorithm>

namespace {

// MacroRunner::State::Completed; the model stays free of the runner's header.
constexpr int kCompletedState = 4;

} // namespace

const char* const StepTableModel::kMimeType = "application/x-plovis-macro-step";

StepTableModel::StepTableModel(PlaylistModel* model_, QObject* parent)
    : QAbstractTableModel(parent)
    , model(model_)
    , dragToken(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

StepTableModel::~StepTableModel() = default;

int StepTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(steps.size());
}

int StepTableModel::columnCount(const QModelIndex&) const
{
    return kColumnCount;
}

QString StepTableModel::detailsText(const MacroStep& step) const
{
    switch (step.type) {
    case MacroStepType::Take: {
        QString text = step.crossfade
            ? QStringLiteral("Crossfade %1 s").arg(shortestNumberText(double(step.crossfadeDurationMs) / 1000.0))
            : QStringLiteral("CUT");
        if (step.requireReady)
            text += localizedText(japanese, " / 準備済み必須", " / ready required");
        return text;
    }
    case MacroStepType::WaitUntil:
        return dateTimeText(step.scheduledAt);
    case MacroStepType::Delay:
        // The decimal sign follows the default locale: 2500 ms reads "2.500 s" in English.
        return QLocale().toString(double(step.durationMs) / 1000.0, 'f', 3) + QStringLiteral(" s");
    case MacroStepType::ItemSettings:
        return localizedText(japanese, "%1設定を変更", "%1 settings to change").arg(step.settingsPatch.size());
    case MacroStepType::RuntimeSetting:
        return step.operation + QStringLiteral(" = %1").arg(shortestNumberText(step.value));
    case MacroStepType::Transport:
        return step.operation;
    default:
        return step.label;
    }
}

QVariant StepTableModel::runStateText(const MacroStep& step, int row) const
{
    // The order of the checks matters: a disabled step reads as disabled even when the runner has
    // passed it or the macro has completed.
    if (!step.enabled)
        return localizedText(japanese, "無効", "Disabled");
    if (runningMacroId != shownMacroId)
        return {};
    if (row == runnerStepIndex)
        return runnerStateText;
    // With the runner at index 2, rows 0 and 1 are done, row 2 shows the runner's text and row 3
    // stays blank until completion. An index of -1 matches no row.
    if (row < runnerStepIndex || runnerState == kCompletedState)
        return localizedText(japanese, "完了", "Done");
    return {};
}

QVariant StepTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= steps.size())
        return {};
    const MacroStep& step = steps.at(index.row());
    if (index.column() == 1 && role == Qt::CheckStateRole)
        return step.enabled ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const QVariant text = displayText(step, index);
    // Only strings go through the hook; the row number of column 0 is an int and is returned as it
    // is.
    if (role == Qt::ToolTipRole && toolTip && text.typeId() == QMetaType::QString)
        return toolTip(text.toString());
    return text;
}

QVariant StepTableModel::displayText(const MacroStep& step, const QModelIndex& index) const
{
    const int row = index.row();
    switch (index.column()) {
    case 0:
        return row + 1;
    case 2:
        return stepTypeDisplayName(japanese, step.type);
    case 3:
        if (!macroStepHasTarget(step.type))
            return QString();
        return targetText ? targetText(step.itemId) : QString::number(step.itemId);
    case 4:
        return detailsText(step);
    case 5:
        return runStateText(step, row);
    default:
        return {};
    }
}

bool StepTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (locked || !index.isValid() || index.row() >= steps.size() || index.column() != 1
        || role != Qt::CheckStateRole)
        return false;
    // Only the full check state ticks the box; a partial state counts as off.
    steps[index.row()].enabled = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    if (stepsChanged)
        stepsChanged();
    return true;
}

QVariant StepTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return localizedText(japanese, "順番", "#");
    case 1:
        return localizedText(japanese, "有効", "Enabled");
    case 2:
        return localizedText(japanese, "操作", "Action");
    case 3:
        return localizedText(japanese, "対象", "Target");
    case 4:
        return localizedText(japanese, "内容", "Details");
    case 5:
        return localizedText(japanese, "状態", "State");
    default:
        return QString();
    }
}

QStringList StepTableModel::mimeTypes() const
{
    return {QString::fromLatin1(kMimeType)};
}

QMimeData* StepTableModel::mimeData(const QModelIndexList& indexes) const
{
    auto* mime = new QMimeData;
    // Only the row of the first index travels, as token, colon and zero-based row. The token is a
    // UUID without braces, so it holds no colon and the drop can split on it.
    if (!indexes.isEmpty())
        mime->setData(QString::fromLatin1(kMimeType),
                      dragToken.toUtf8() + ':' + QByteArray::number(indexes.first().row()));
    return mime;
}

bool StepTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent)
{
    // A valid parent would mean a drop onto a cell; only drops between rows or on the empty area,
    // where column may be -1, are taken.
    if (locked || action != Qt::MoveAction || parent.isValid() || column > 0 || !data)
        return false;
    const QList<QByteArray> parts = data->data(QString::fromLatin1(kMimeType)).split(':');
    if (parts.size() != 2 || parts.at(0) != dragToken.toUtf8())
        return false;
    // Digits only: toInt alone would take a sign or surrounding blanks.
    const QByteArray& sourceText = parts.at(1);
    // Nine digits at most keep the number below the int limit, so toInt cannot overflow.
    if (sourceText.isEmpty() || sourceText.size() > 9
        || !std::all_of(sourceText.begin(), sourceText.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int count = int(steps.size());
    const int source = sourceText.toInt();
    if (source < 0 || source >= count)
        return false;
    // A negative row means the drop named no position, so the step goes to the end.
    const int destination = row < 0 ? count : row;
    // The destination is a gap counted before the step is taken out. The gaps at source and source
    // + 1 both leave the step where it is, and beginMoveRows would refuse them.
    if (destination > count || destination == source || destination == source + 1)
        return false;
    if (!beginMoveRows({}, source, source, {}, destination))
        return false;
    // Taking the step out shifts later rows up by one: moving row 1 to gap 4 lands on row 3, while
    // moving row 3 to gap 1 lands on row 1.
    const int newRow = source < destination ? destination - 1 : destination;
    steps.move(source, newRow);
    endMoveRows();
    if (stepsChanged)
        stepsChanged();
    // Called last, so the owner has already handled the new order when it learns the row.
    if (rowMoved)
        rowMoved(newRow);
    // removeRows is not overridden, so a view that deletes the source row after a move drag
    // removes nothing here.
    return true;
}

Qt::DropActions StepTableModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions StepTableModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::ItemFlags StepTableModel::flags(const QModelIndex& index) const
{
    // Only the root accepts drops, which keeps them between rows instead of on cells; locking
    // takes that away too.
    if (!index.isValid())
        return locked ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    if (locked)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    if (index.column() == 1)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

void StepTableModel::refreshAll()
{
    // Without rows the last index would be invalid, so the notice is skipped. The header is
    // announced regardless, since its titles depend on the language.
    if (!steps.isEmpty())
        emit dataChanged(index(0, 0), index(int(steps.size()) - 1, kColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void StepTableModel::resetSteps(const QList<MacroStep>& newSteps)
{
    beginResetModel();
    steps = newSteps;
    endResetModel();
}
