#pragma once

// The table behind the macro editor's step list: one row per step of the shown macro in six
// columns (#, Enabled, Action, Target, Details, State), the enabled check box, the run state of
// each step while the runner works on the shown macro, and reordering by an internal move drag.
// The editor window owns the steps (it edits them in place and commits them) and writes the run
// fields directly, resetting the model when it replaces the whole list. A drag carries this
// model's token, so drops from another model, window or an earlier build of the table are
// refused. Qt Core only, GUI thread.

#include "playlist/macrorecords.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>

class PlaylistModel;

class StepTableModel : public QAbstractTableModel
{
public:
    static constexpr int kColumnCount = 6;
    static const char* const kMimeType;

    explicit StepTableModel(PlaylistModel* model, QObject* parent = nullptr);
    ~StepTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // One data-changed notice over every cell (when there are rows), then the header.
    void refreshAll();
    // Replaces the whole list (model reset).
    void resetSteps(const QList<MacroStep>& newSteps);

    QList<MacroStep> steps;
    bool japanese = false;
    bool locked = false;                // the runner is active
    QString runningMacroId;
    QString shownMacroId;
    int runnerStepIndex = -1;
    int runnerState = 0;                // MacroRunner::State
    QString runnerStateText;
    std::function<void()> stepsChanged;  // after a drop and after a check-box edit
    std::function<void(int row)> rowMoved; // after a drop, with the step's new row
    // Column 3 for steps with a target clip ("Playlist / row / name", "Missing clip: …");
    // the window gives it, since it names playlists. Empty: the clip ID in decimal.
    std::function<QString(quint64 itemId)> targetText;
    // The tool-tip form of a cell's text (clip and macro names come from documents, so the
    // window makes sure they never read as markup). Empty: the display text.
    std::function<QString(const QString& text)> toolTip;
    PlaylistModel* model = nullptr;     // not owned
    const QString dragToken;

private:
    QVariant displayText(const MacroStep& step, const QModelIndex& index) const;
    QString detailsText(const MacroStep& step) const;
    QVariant runStateText(const MacroStep& step, int row) const;
};
