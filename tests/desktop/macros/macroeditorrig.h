/*
 * Tests act on the window's own widgets and read the outcome from them or from the model behind
 * them. MacroRunnerRig builds the model and the runner first, and the window works on that same
 * pair, so an edit, a run and a check meet in one state. The finders search the window again on
 * each call, so a caller gets the widget that exists now, even after a panel was replaced. A test
 * stores macros, picks a step row, and can then ask inSync() whether view and model agree.
 */
#pragma once

// The macro editor window offscreen against a real model and a real runner on the fake engine,
// with finders for its controls by object name.
#include "macrorunnerrig.h"

#include "macros/steptablemodel.h"
#include "macros/widgets/macroeditorwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>

using Type = MacroStepType;

namespace {

// Null, after a warning, when no descendant has both this object name and the type T; the warning
// names the control before a caller dereferences the result.
template <typename T>
T* child(QWidget& window, const char* name)
{
    T* widget = window.findChild<T*>(QLatin1String(name));
    if (!widget)
        qWarning("no %s", name);
    return widget;
}

struct EditorRig : MacroRunnerRig
{
    // The base constructor has already made the runner, so runner.get() is valid here.
    EditorRig() { window = std::make_unique<MacroEditorWindow>(&model, runner.get()); }

    QComboBox* macroCombo() { return child<QComboBox>(*window, "macroDefinitionCombo"); }
    QComboBox* playlistCombo() { return child<QComboBox>(*window, "macroSourcePlaylistCombo"); }
    QLineEdit* search() { return child<QLineEdit>(*window, "macroSourceSearch"); }
    QListWidget* sources() { return child<QListWidget>(*window, "macroSourceItems"); }
    QTableView* table() { return child<QTableView>(*window, "macroStepTable"); }
    // The cast is unchecked: it holds as long as the table shows the StepTableModel itself, with
    // no proxy in between.
    StepTableModel* steps() { return static_cast<StepTableModel*>(table()->model()); }
    QPushButton* button(const char* name) { return child<QPushButton>(*window, name); }
    QString label(const char* name) { return child<QLabel>(*window, name)->text(); }
    QString log() { return child<QPlainTextEdit>(*window, "macroExecutionLog")->toPlainText(); }
    int currentRow() { return table()->selectionModel()->currentIndex().row(); }
    // Picking the row that is already current emits no currentChanged; clear the selection model
    // first to force it.
    void selectRow(int row)
    {
        table()->selectionModel()->setCurrentIndex(steps()->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QStringList sourceTexts()
    {
        QStringList texts;
        for (int i = 0; i < sources()->count(); ++i)
            texts << sources()->item(i)->text();
        return texts;
    }

    // Two macros: "Opening" with three notes, "Closing" with two.
    void addTwoMacros()
    {
        MacroDefinition opening = macro({notes(3)}, QStringLiteral("Opening"));
        MacroDefinition closing = macro({notes(2)}, QStringLiteral("Closing"));
        // QVERIFY returns from this helper alone; the calling test runs on after a failure.
        QVERIFY(model.setMacros({opening, closing}));
    }
    QList<MacroStep> notes(int count) const
    {
        QList<MacroStep> list;
        for (int i = 0; i < count; ++i) {
            MacroStep note = step(Type::Note);
            note.label = QStringLiteral("n%1").arg(i);
            list << note;
        }
        return list;
    }

    // The panel the details area shows now.
    QWidget* details() { return child<QScrollArea>(*window, "macroStepDetails")->widget(); }
    QString message()
    {
        auto* label = child<QLabel>(*window, "macroEditorMessage");
        // isHidden() tells the label's own state; isVisible() would be false in any window not yet
        // shown.
        return label->isHidden() ? QString() : label->text();
    }
    // The model holds what the editor shows: the same macros, and the shown one's steps.
    bool inSync()
    {
        const QList<MacroDefinition> stored = model.macros();
        if (stored.size() != macroCombo()->count())
            return false;
        for (int i = 0; i < stored.size(); ++i) {
            if (stored.at(i).id != macroCombo()->itemData(i).toString() || stored.at(i).name != macroCombo()->itemText(i))
                return false;
        }
        const int shown = macroCombo()->currentIndex();
        // With no macro chosen the index is -1, and the step table must then be empty.
        return shown < 0 ? steps()->steps.isEmpty() : stored.at(shown).steps == steps()->steps;
    }

    // Destroyed before the base struct's members, so the window goes before the runner and model
    // it was given.
    std::unique_ptr<MacroEditorWindow> window;
};

} // namespace
