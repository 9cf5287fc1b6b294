#pragma once

// The macro editor's step details: a form for the step at the table's current row whose rows
// follow the step's type. It is filled from a copy of the step with no reaction connected yet,
// so filling writes nothing back; each operator edit writes one field of the step that is
// current at that moment and then reports it through the window's hooks. The panel keeps no
// state of its own: the window replaces it whenever the step, its type, its target or its
// operation changes (edits that change the set of rows ask for that through `rebuildLater`).
// The model is not owned and must outlive the panel. GUI thread only.

#include "playlist/macrorecords.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>

class MacroRunner;
class PlaylistModel;
class QFormLayout;

struct StepDetailsHooks
{
    PlaylistModel* model = nullptr;
    MacroRunner* runner = nullptr;                       // applies a clip-settings step at once
    bool japanese = false;
    bool runnerActive = false;
    QDateTime now;                                       // the editor's time at build time
    std::function<MacroStep*()> currentStep;             // null when no row is current
    std::function<QString(quint64 itemId)> targetText;   // "Playlist / row / name", "Missing clip: …"
    std::function<void(MacroStepType type)> changeType;  // the operator picked another action
    std::function<void()> stepEdited;                    // after every field edit
    std::function<void()> rebuildLater;                  // a new panel on the next event-loop turn
    std::function<void(const QString&)> showMessage;     // the editor's message line
};

// `scaled` (value x factor) to the nearest whole number, halves away from zero, within
// [lowest, highest]; NaN gives `lowest`. The range is checked before the conversion.
qint64 roundedScaled(double value, double factor, qint64 lowest, qint64 highest);

// The clips a step may name, in playlist and row order: every clip of the playlists that are
// neither the library nor assigned to an auxiliary output.
QList<quint64> macroTargetItemIds(const PlaylistModel& model);

class MacroStepDetailsPanel : public QWidget
{
public:
    explicit MacroStepDetailsPanel(StepDetailsHooks hooks, QWidget* parent = nullptr);

private:
    QString localized(const char* japaneseText, const char* englishText) const;
    void addTypeRows(QFormLayout* form, const MacroStep& step);
    void addTargetRow(QFormLayout* form, const MacroStep& step);
    void addScheduleRows(QFormLayout* form, const MacroStep& step);
    void addTakeRows(QFormLayout* form, const MacroStep& step);
    void addOperationRows(QFormLayout* form, const MacroStep& step);
    void addHint(QFormLayout* form, const QString& text);
    // A row whose label is plain text like every other text of the panel.
    void addRow(QFormLayout* form, const QString& label, QWidget* field);
    // Runs `change` on the current step (nothing when none) and reports the edit.
    void edit(const std::function<void(MacroStep&)>& change);

    StepDetailsHooks hooks_;
};
