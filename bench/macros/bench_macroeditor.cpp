// The macro editor's run view refresh (every 250 ms while the window is open) when nothing
// changed, with a 1000-line log and a 200-step table shown; beside it, in the same run, a plain
// QPlainTextEdit given the same 1000 lines with setPlainText, which is what a refresh would cost
// if it replaced the log every time, and a bare view that only checks its line count and last
// line, which is what an unchanged refresh needs at least. Then the commit of the whole macro
// list on Save, beside the playlist document writer serialising the same list. Compare the rows
// of one run with each other.
#include "macros/macrorunner.h"
#include "macros/widgets/macroeditorwindow.h"

#include "macros/steptablemodel.h"
#include "operations/controlleroperations.h"
#include "playlist/macrovalidation.h"
#include "playlist/playlistdocumentwriter.h"
#include "playlist/playlistmodel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QPushButton>
#include <QComboBox>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kLogLines = 1000;
constexpr int kTableSteps = 200;

// A document with a macro of 1000 timed waits (its preflight report is the 1000-line log) and a
// macro of 200 steps, which the window shows while the report stays in the log.
struct Editor
{
    Editor()
    {
        MacroDefinition timed;
        timed.name = QStringLiteral("Timed");
        const QDateTime start = QDateTime::currentDateTime().addDays(1);
        for (int i = 0; i < kLogLines; ++i) {
            MacroStep wait;
            wait.type = MacroStepType::WaitUntil;
            wait.scheduledAt = start.addSecs(i);
            timed.steps << wait;
        }
        MacroDefinition shown;
        shown.name = QStringLiteral("Shown");
        for (int i = 0; i < kTableSteps; ++i) {
            MacroStep step;
            step.type = i % 2 ? MacroStepType::Delay : MacroStepType::Note;
            step.label = QStringLiteral("step %1").arg(i);
            shown.steps << step;
        }
        model.setMacros({timed, shown});
        window = std::make_unique<MacroEditorWindow>(&model, &runner);
        window->show();
        window->findChild<QPushButton*>(QStringLiteral("macroPreflightButton"))->click();
        window->findChild<QComboBox*>(QStringLiteral("macroDefinitionCombo"))->setCurrentIndex(1);
        QApplication::processEvents();
    }

    int logBlocks() const
    {
        return window->findChild<QPlainTextEdit*>(QStringLiteral("macroExecutionLog"))->document()->blockCount();
    }

    PlaylistModel model;
    ControllerOperations operations;
    MacroRunner runner{&model, &operations, {}};
    std::unique_ptr<MacroEditorWindow> window;
};

void BM_RefreshRunViewUnchanged(benchmark::State& state)
{
    Editor editor;
    if (editor.logBlocks() < kLogLines) {
        state.SkipWithError("the log does not hold the preflight report");
        return;
    }
    for (auto _ : state)
        editor.window->refreshRunView();
    state.counters["logBlocks"] = editor.logBlocks();
}
BENCHMARK(BM_RefreshRunViewUnchanged)->Unit(benchmark::kMicrosecond);

// The peer row: the same 1000 lines put into a bare log view each time.
void BM_PlainTextEditSetPlainText(benchmark::State& state)
{
    QStringList lines;
    for (int i = 0; i < kLogLines; ++i)
        lines << QStringLiteral("Step %1: 12/28/26 9:%2 AM UTC").arg(i + 1).arg(i % 60, 2, 10, QLatin1Char('0'));
    const QString text = lines.join(QLatin1Char('\n'));
    QPlainTextEdit view;
    view.setMaximumBlockCount(kLogLines);
    view.show();
    QApplication::processEvents();
    for (auto _ : state)
        view.setPlainText(text);
}
BENCHMARK(BM_PlainTextEditSetPlainText)->Unit(benchmark::kMicrosecond);

// The fair peer of an unchanged refresh: a bare log view holding the same 1000 lines, asked
// whether its line count and last line are still those of the log, and given nothing.
void BM_PlainTextEditUnchangedCheckPeer(benchmark::State& state)
{
    QStringList lines;
    for (int i = 0; i < kLogLines; ++i)
        lines << QStringLiteral("Step %1: 12/28/26 9:%2 AM UTC").arg(i + 1).arg(i % 60, 2, 10, QLatin1Char('0'));
    QPlainTextEdit view;
    view.setMaximumBlockCount(kLogLines);
    view.setPlainText(lines.join(QLatin1Char('\n')));
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        const QTextDocument* document = view.document();
        const bool same = document->blockCount() == lines.size() && document->lastBlock().text() == lines.last();
        if (!same)
            view.setPlainText(lines.join(QLatin1Char('\n')));
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_PlainTextEditUnchangedCheckPeer)->Unit(benchmark::kMicrosecond);

// The macro lists of the commit rows: 50 macros of 200 steps, one macro at the step limit and
// the macro count limit with 10 steps each. Mixed step types, so every field is written.
QList<MacroDefinition> macroList(int macroCount, int stepCount)
{
    QList<MacroDefinition> macros;
    const QDateTime start = QDateTime::currentDateTime().addDays(1);
    for (int m = 0; m < macroCount; ++m) {
        MacroDefinition macro;
        macro.name = QStringLiteral("Macro %1").arg(m + 1);
        for (int i = 0; i < stepCount; ++i) {
            MacroStep step;
            step.type = MacroStepType(i % 9);
            step.label = QStringLiteral("step %1").arg(i);
            if (step.type == MacroStepType::WaitUntil)
                step.scheduledAt = start.addSecs(i);
            if (step.type == MacroStepType::Transport)
                step.operation = QStringLiteral("play");
            if (step.type == MacroStepType::RuntimeSetting)
                step.operation = QStringLiteral("masterVolume");
            // Targets stay 0: the commit checks the list, not clips of this empty model.
            if (step.type == MacroStepType::Cue || step.type == MacroStepType::Take || step.type == MacroStepType::ItemSettings)
                step.type = MacroStepType::Note;
            macro.steps << step;
        }
        macros << macro;
    }
    return macros;
}

void setCommitArguments(benchmark::internal::Benchmark* bench)
{
    bench->Args({50, 200})->Args({1, int(kMaxMacroStepCount)})->Args({int(kMaxMacroCount), 10});
}

// Save commits the whole list to the model; a changed label each time, so the model stores the
// list rather than finding it equal.
void BM_CommitMacros(benchmark::State& state)
{
    PlaylistModel model;
    ControllerOperations operations;
    MacroRunner runner{&model, &operations, {}};
    QString error;
    if (!model.setMacros(macroList(int(state.range(0)), int(state.range(1))), &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    MacroEditorWindow window(&model, &runner);
    auto* steps = static_cast<StepTableModel*>(window.findChild<QTableView*>(QStringLiteral("macroStepTable"))->model());
    QPushButton* save = window.findChild<QPushButton*>(QStringLiteral("macroSaveButton"));
    int saved = 0;
    QObject::connect(&window, &MacroEditorWindow::saveRequested, [&saved] { ++saved; });
    qint64 round = 0;
    for (auto _ : state) {
        steps->steps[0].label = QString::number(++round);
        save->click();
    }
    if (saved != round)
        state.SkipWithError("a commit was refused");
    state.counters["steps"] = double(state.range(0) * state.range(1));
}
BENCHMARK(BM_CommitMacros)->Apply(setCommitArguments)->Unit(benchmark::kMillisecond);

// The peer row: the playlist document writer serialising a document holding the same list.
void BM_SerializeDocumentMacros(benchmark::State& state)
{
    PlaylistDocument document;
    document.macros = macroList(int(state.range(0)), int(state.range(1)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray text = serializePlaylistDocument(document, false);
        bytes = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SerializeDocumentMacros)->Apply(setCommitArguments)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    app.setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("user.ini")));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
