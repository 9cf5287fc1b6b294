// The playout controller's own cost on the GUI thread, on the scriptable engine so that only the
// controller is measured: one TAKE (takeOnAir of a prepared standby: the checks, the deck
// switch, the panel, the model and its signals) and one 100 ms ON AIR poll of a playing clip.
// Then the real engine: the TAKE from the operator's request to the first presented frame of
// the new clip, in compositor ticks (60 per second).

#include "support/mediagenerator.h"

#include "app/widgets/userinfocenter.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "video/dualdeckengine.h"
#include "video/fakedualdeckengine.h"
#include "video/programgpuoutput.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gst/gst.h>

#include <memory>

namespace {

// The destructor runs the members in reverse order, so the controller goes before the window,
// model, panel, selection and info it was given pointers to. Keep it declared after them.
struct Playout
{
    // On the fake engine when one is given, else on the real one in the program window.
    Playout(const QStringList& files, std::shared_ptr<FakeDualDeckEngine> engine)
    {
        QList<PlaylistItemRequest> requests;
        for (const QString& file : files) {
            PlaylistItemRequest request;
            request.filePath = file;
            request.mediaType = PlaylistMediaType::Video;
            request.settings.startMode = PlaylistStartMode::Play;
            requests.append(request);
        }
        ids = model.addItems(requests);
        program.resize(1920, 1080);
        // A fake engine stays shared with the benchmark, which goes on scripting and advancing it
        // after the controller has taken over the backend.
        std::unique_ptr<DualDeckBackend> backend =
            engine ? DualDeckBackend::createFake(engine)
                   : DualDeckEngine::createBackend(&program, panel.onAirMonitorContainer(), false);
        controller = std::make_unique<ProgramPlayoutController>(std::move(backend), [this] { program.update(); }, &panel,
                                                                &selection, &model, &info, nullptr);
    }

    QWidget program;
    PlaylistModel model;
    ControllerOperations operations;
    ProgramPanel panel{nullptr, &operations};
    ModelPlayoutSelection selection{&model};
    UserInfoCenter info;
    std::unique_ptr<ProgramPlayoutController> controller;
    QList<quint64> ids;
};

// Opening for writing creates each file with zero bytes: the paths exist but hold no media, so
// they suit the fake engine only. Callers declare the directory before the Playout, so the files
// outlive it.
QStringList emptyFiles(QTemporaryDir& dir, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files << dir.filePath(QStringLiteral("clip%1.mp4").arg(i));
        QFile file(files.last());
        file.open(QIODevice::WriteOnly);
    }
    return files;
}

// The two clips alternate (0, 1, 0, ...), so each TAKE is of the clip that the previous one did
// not put on air.
void BM_TakeOnAirFake(benchmark::State& state)
{
    QTemporaryDir dir;
    auto engine = std::make_shared<FakeDualDeckEngine>();
    Playout playout(emptyFiles(dir, 2), engine);
    int next = 0;
    for (auto _ : state) {
        const quint64 id = playout.ids[next];
        next ^= 1;
        // Selecting, polling and copying the item come before the clock starts, so preparing the
        // standby is not counted.
        playout.selection.select(id);
        playout.controller->pollOnAir();
        const PlaylistItem item = *playout.model.item(id);
        QElapsedTimer clock;
        clock.start();
        const bool taken = playout.controller->takeOnAir(item, false, 1000);
        // Manual time is in seconds: 2500 ns is reported as 0.0000025.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!taken) {
            state.SkipWithError("TAKE refused");
            break;
        }
    }
}
// Without UseManualTime the library would ignore the iteration times set above and time the whole
// loop body.
BENCHMARK(BM_TakeOnAirFake)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_OnAirPollFake(benchmark::State& state)
{
    QTemporaryDir dir;
    auto engine = std::make_shared<FakeDualDeckEngine>();
    FakeCueOutcome longClip;
    // 2^40 ms is about 35 years. At 100 ms an iteration the clip would end only after some 11
    // billion polls, so the loop stays on a playing clip.
    longClip.durationMs = std::int64_t(1) << 40;
    engine->scriptCue(longClip);
    Playout playout(emptyFiles(dir, 2), engine);
    playout.selection.select(playout.ids[0]);
    playout.controller->pollOnAir();
    playout.controller->takeSelectedPlaylistItemOnAir();
    playout.selection.select(playout.ids[1]);  // a standby prepared beside it, as in use
    for (auto _ : state) {
        engine->advanceMs(100);
        playout.controller->pollOnAir();
    }
    // Also catches a first TAKE that failed, since the polls would then have measured an idle
    // controller.
    if (playout.model.onAirItemId() != playout.ids[0])
        state.SkipWithError("the clip left ON AIR");
}
BENCHMARK(BM_OnAirPollFake)->Unit(benchmark::kMicrosecond);

// Keeps the GUI thread's events running while waiting. The 2 ms sleep makes the wait slightly
// longer than asked.
void pump(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

// The time per iteration includes the cue wait and the closing pump, so the result to read is the
// press_to_picture_ticks counter.
void BM_TakePressToPictureReal(benchmark::State& state)
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 2; ++i) {
        files << dir.filePath(QStringLiteral("clip%1.mkv").arg(i));
        plovis::test::MediaSpec media;
        media.width = 1920;
        media.height = 1080;
        media.durationMs = 4000;
        if (!plovis::test::generateMediaFile(files.last(), media, nullptr)) {
            state.SkipWithError("no clip");
            return;
        }
    }
    auto owner = std::make_unique<Playout>(files, nullptr);
    Playout* playout = owner.get();
    if (!playout->controller->isBackendStarted()) {
        state.SkipWithError("engine did not start");
        return;
    }
    ProgramGpuOutput* output = playout->controller->playoutBackend().engine().gpuOutput();
    int next = 0;
    double ticksTotal = 0;
    int takes = 0;
    for (auto _ : state) {
        const quint64 id = playout->ids[next];
        next ^= 1;
        playout->selection.select(id);
        QElapsedTimer wait;
        wait.start();
        while (playout->model.cueState() != PlaylistCueState::Ready && wait.elapsed() < 30000)
            pump(5);
        // Read once the cue wait is over, so only ticks from the request onwards count.
        const std::uint64_t ticksBefore = output->renderStats().renderCount;
        playout->controller->takeSelectedPlaylistItemOnAir();
        // Asked after the TAKE, because the TAKE switches decks and the new clip's deck is the one
        // to watch.
        const int deck = playout->controller->playoutBackend().onAirDeckIndex();
        wait.restart();
        // The position is negative until the deck has presented a frame. Sleeping 200 µs is short
        // against a tick of about 16.7 ms.
        while (output->presentedPositionMs(deck) < 0 && wait.elapsed() < 10000)
            QThread::usleep(200);
        // A count going from 1000 to 1003 adds 3 ticks, about 50 ms.
        ticksTotal += double(output->renderStats().renderCount - ticksBefore);
        ++takes;
        pump(300);
    }
    state.counters["press_to_picture_ticks"] = takes ? ticksTotal / takes : -1.0;
    // Shutdown finishes asynchronously, so events are pumped until it is confirmed, before the
    // Playout is destroyed.
    playout->controller->shutdown();
    while (!playout->controller->isShutdownConfirmed())
        pump(25);
}
BENCHMARK(BM_TakePressToPictureReal)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin on construction. A value already
    // set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
