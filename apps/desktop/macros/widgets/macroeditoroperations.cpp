// The macro editor's editing operations: macros created, duplicated, renamed and deleted, steps
// added, inserted as timed operations, duplicated, deleted, moved and retyped. Each ends in a
// commit of the whole list; a refused commit keeps the working copy and shows the model's text.
// While the runner is active every operation returns without a change or a message.
#include "macros/widgets/macroeditorwindow_p.h"

#include "playlist/playlistmodel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QUuid>

namespace {

QString freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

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
