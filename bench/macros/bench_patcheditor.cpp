// The step details panel built for a clip-settings step (the target selection plus the patch
// form, whose GOTO list holds every clip again) beside the panel of a CUE step, which has the
// same target selection and nothing else, with 100 and 1000 clips in the playlist. The panel is
// rebuilt on every step selection, so the form should cost about one more clip list, not more.
// Compare the rows of one run with each other.
#include "macros/widgets/macrostepdetailspanel.h"

#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Panels
{
    explicit Panels(int clips)
    {
        // Clips need a file that exists; all of them share one.
        PlaylistItemRequest request;
        request.filePath = dir.filePath(QStringLiteral("clip.mp4"));
        QFile file(request.filePath);
        file.open(QIODevice::WriteOnly);
        request.mediaType = PlaylistMediaType::Video;
        ids = model.addItems(QList<PlaylistItemRequest>(clips, request));
    }
    void build(MacroStepType type)
    {
        step.type = type;
        step.itemId = ids.value(ids.size() / 2);
        step.documentId = model.documentId();
        StepDetailsHooks hooks;
        hooks.model = &model;
        hooks.currentStep = [this] { return &step; };
        hooks.targetText = [](quint64 itemId) { return QStringLiteral("Demo / %1 / clip").arg(itemId); };
        MacroStepDetailsPanel panel(std::move(hooks));
        benchmark::DoNotOptimize(&panel);
    }

    QTemporaryDir dir;
    PlaylistModel model;
    QList<quint64> ids;
    MacroStep step;
};

void BM_ClipSettingsPanel(benchmark::State& state)
{
    Panels panels(int(state.range(0)));
    if (panels.ids.size() != state.range(0)) {
        state.SkipWithError("the clips were not added");
        return;
    }
    for (auto _ : state)
        panels.build(MacroStepType::ItemSettings);
}
BENCHMARK(BM_ClipSettingsPanel)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CuePanel(benchmark::State& state)
{
    Panels panels(int(state.range(0)));
    for (auto _ : state)
        panels.build(MacroStepType::Cue);
}
BENCHMARK(BM_CuePanel)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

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
