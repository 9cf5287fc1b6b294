#pragma once

// The macro editor window's private part: the window itself (layout, macro list, sources, run
// views) and the editing operations. GUI thread only.

#include "macros/macroeditortexts.h"
#include "macros/macrorunner.h"
#include "macros/steptablemodel.h"
#include "macros/widgets/macroeditorwindow.h"
#include "macros/widgets/zoneddatetimeedit.h"
#include "playlist/macrorecords.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTableView;
class QTimer;
class QVBoxLayout;

class MacroEditorWindow::Private
{
public:
    Private(MacroEditorWindow* window_, PlaylistModel* model_, MacroRunner* runner_)
        : window(window_)
        , model(model_)
        , runner(runner_)
    {
    }

    void build();
    void buildHeaderRow(QVBoxLayout* layout);
    QWidget* buildSourcePane();
    QWidget* buildStepPane();
    void buildRunRow(QVBoxLayout* layout);
    void configureStepTable();
    void fitStepColumns();
    QPushButton* addButton(QBoxLayout* row, const char* japaneseText, const char* englishText,
                           const QString& objectName, std::function<void()> action);

    void refreshMacroList();
    void selectMacro(const QString& id);
    void refreshSourcePlaylists();
    void refreshSourceItems();
    quint64 selectedSourceItemId() const;
    int currentMacroIndex() const;
    MacroStep* currentStep() const;
    int currentRow() const;
    void selectRow(int row);
    void showMessage(const QString& text);
    QDateTime editorNow() const;
    void runOrPreflight(bool run);
    void refreshRunView();
    void rebuildStepDetails();
    // The details panel anew on the next event-loop turn, after the handler that asks for it
    // has returned; dropped when the window goes first.
    void rebuildStepDetailsLater();
    bool commitMacros();
    void noteStepEdited();
    void save();
    void addFiles();

    // Editing operations.
    void createMacro(bool duplicate);
    void deleteMacro();
    void renameMacro();
    void insertSteps(const QList<MacroStep>& steps);
    void addStep();
    void addTimedOperation();
    void duplicateStep();
    void deleteStep();
    void moveStep(int delta);
    void changeStepType(MacroStepType type);
    // Replaces the shown steps (model reset), selects `row` (when in range), then refreshes and
    // commits as an edit does and rebuilds the details in any case.
    void replaceSteps(const QList<MacroStep>& steps, int row);
    bool runnerActive() const { return runner && runner->isActive(); }
    void refreshTable()
    {
        if (stepModel)
            stepModel->refreshAll();
    }

    QString localized(const char* japaneseText, const char* englishText) const
    {
        return localizedText(japanese, japaneseText, englishText);
    }
    QString stepTargetText(quint64 itemId) const;
    QString playlistLabel(int number) const;

    MacroEditorWindow* window = nullptr;
    PlaylistModel* model = nullptr;
    MacroRunner* runner = nullptr;
    QPointer<plovis::UiLanguageManager> languageManager;
    QPointer<plovis::NetworkTimeClock> networkClock;
    bool japanese = false;
    bool committing = false;
    bool updating = false;
    QList<MacroDefinition> macros;
    QString currentMacroId;
    QString preflightReport;
    // The model's text for the last refused commit, until a commit succeeds: a rebuild (a
    // language change) must not hide that the working copy was not stored.
    QString refusalText;
    // The log text last put into the view; the view is read-only, so it is what the view shows.
    QString shownLogText;
    bool logShown = false;

    QWidget* content = nullptr;
    QSplitter* splitter = nullptr;
    QWidget* headerRow = nullptr;
    QComboBox* macroDefinitionCombo = nullptr;
    QLineEdit* macroNameEdit = nullptr;
    QComboBox* macroSourcePlaylistCombo = nullptr;
    QLineEdit* macroSourceSearch = nullptr;
    QListWidget* macroSourceItems = nullptr;
    QComboBox* macroAddStepTypeCombo = nullptr;
    ZonedDateTimeEdit* macroTimeCueDateTime = nullptr;
    QComboBox* timeCueKindCombo = nullptr;
    QTableView* macroStepTable = nullptr;
    StepTableModel* stepModel = nullptr;
    QScrollArea* macroStepDetails = nullptr;
    QLabel* macroEditorMessage = nullptr;
    QPushButton* macroRunButton = nullptr;
    QPushButton* macroPauseButton = nullptr;
    QPushButton* macroResumeButton = nullptr;
    QPushButton* macroStopButton = nullptr;
    QLabel* macroExecutionStatus = nullptr;
    QLabel* macroClockStatus = nullptr;
    QLabel* macroNextSchedule = nullptr;
    QPlainTextEdit* macroExecutionLog = nullptr;
    QTimer* refreshTimer = nullptr;
};
