// The macro editor's run view refresh (every 250 ms while the window is open) when nothing
// changed, with a 1000-line log and a 200-step table shown; beside it, in the same run, a plain
// QPlainTextEdit given the same 1000 lines with setPlainText, which is what a refresh would cost
// if it replaced the log every time. Compare the rows of one run with each other.
#include "macros/macrorunner.h"
#include "macros/widgets/macroeditorwindow.h"

#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QComboBox>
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
