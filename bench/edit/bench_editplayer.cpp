// The EDIT preview player against a plain playbin of the same generated file, in the same run:
// an accurate seek to a frame until the new frame is prerolled (both wait on their pipeline's
// state), and a load until the player is ready (polled, as the EDIT tick does) beside playbin
// reaching PAUSED. Both rows wait on the pipeline more than they compute, so they run on real
// time, with a fixed count of seeks and loads a repetition (on CPU time 1,000 iterations of
// waiting could not finish three repetitions within 10 minutes).

#include "bench/videooutput/benchmarkmain.h"

#include "bench/edit/editplayerpoll.h"
#include "edit/player/editplayer.h"
#include "support/mediagenerator.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

constexpr qint64 kTargetsMs[] = {4000, 1200, 7360, 2520, 5800, 640, 8800, 3080};

struct Media
{
    QTemporaryDir folder;
    QString path;
    QByteArray uri;
    bool ok = false;

    Media()
    {
        path = folder.filePath(QStringLiteral("bench.mkv"));
        plovis::test::MediaSpec spec;
        spec.durationMs = 10000;
        spec.width = 1280;
        spec.height = 720;
        ok = folder.isValid() && plovis::test::generateMediaFile(path, spec);
        uri = QUrl::fromLocalFile(path).toEncoded();
    }
};

Media& media()
{
    static Media generated;
    return generated;
}

bool settled(GstElement* playbin)
{
    return gst_element_get_state(playbin, nullptr, nullptr, 20 * GST_SECOND) == GST_STATE_CHANGE_SUCCESS;
}

void finish(std::unique_ptr<EditPlayer>& player)
{
    player->shutdown();
    pollEditPlayerUntil(*player, [&] { return player->isShutdownComplete(); });
    player.reset();
}

void BM_EditPlayerSeekToFrame(benchmark::State& state)
{
    if (!media().ok)
        return state.SkipWithError("media generation failed");
    auto player = std::make_unique<EditPlayer>(nullptr);
    if (!player->load(media().path) || !pollEditPlayerUntil(*player, [&] { return player->isReady(); }))
        return state.SkipWithError("the EDIT player did not load");
    std::size_t next = 0;
    for (auto _ : state) {
        const qint64 target = kTargetsMs[next++ % std::size(kTargetsMs)];
        // Until the new frame has prerolled: the position answers with the target at once.
        if (!player->seekAccurate(target) || !settled(player->playbinForTesting())
            || !pollEditPlayerUntil(*player, [&] { return player->positionMs() == target; })) {
            state.SkipWithError("seek did not complete");
            break;
        }
    }
    finish(player);
}

void BM_PlaybinSeekToFrame(benchmark::State& state)
{
    if (!media().ok)
        return state.SkipWithError("media generation failed");
    GstElement* playbin = makePeerPlaybin(media().uri, true);
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    if (!settled(playbin))
        state.SkipWithError("playbin did not preroll");
    std::size_t next = 0;
    for (auto _ : state) {
        const qint64 target = kTargetsMs[next++ % std::size(kTargetsMs)];
        if (!gst_element_seek_simple(playbin, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                     target * GST_MSECOND)
            || !settled(playbin)) {
            state.SkipWithError("seek did not complete");
            break;
        }
    }
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
}

void BM_EditPlayerLoadToReady(benchmark::State& state)
{
    if (!media().ok)
        return state.SkipWithError("media generation failed");
    auto player = std::make_unique<EditPlayer>(nullptr);
    for (auto _ : state) {
        if (!player->load(media().path) || !pollEditPlayerUntil(*player, [&] { return player->isReady(); })) {
            state.SkipWithError("the EDIT player did not load");
            break;
        }
        state.PauseTiming();
        player->unload();
        pollEditPlayerUntil(*player, [&] { return !player->isBusy(); });
        state.ResumeTiming();
    }
    finish(player);
}

void BM_PlaybinLoadToPaused(benchmark::State& state)
{
    if (!media().ok)
        return state.SkipWithError("media generation failed");
    GstElement* playbin = makePeerPlaybin(media().uri, true);
    for (auto _ : state) {
        g_object_set(playbin, "uri", media().uri.constData(), nullptr);
        gst_element_set_state(playbin, GST_STATE_PAUSED);
        if (!settled(playbin)) {
            state.SkipWithError("playbin did not preroll");
            break;
        }
        state.PauseTiming();
        gst_element_set_state(playbin, GST_STATE_NULL);
        state.ResumeTiming();
    }
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
}

} // namespace

// Each seek target five times over (eight targets), each load 20 times.
BENCHMARK(BM_EditPlayerSeekToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_PlaybinSeekToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_EditPlayerLoadToReady)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PlaybinLoadToPaused)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv)
{
    return runOutputBenchmarks<QGuiApplication>(argc, argv);
}
