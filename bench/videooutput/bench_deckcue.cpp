// CUE of a generated 1920x1080 H.264 clip on a deck until it is ready (PAUSED at the In point
// and its first frame held by a running compositor), beside what a user would run instead:
// a plain playbin with fake sinks reaching PAUSED on the same file (gst-launch-1.0 playbin
// uri=… video-sink=fakesink audio-sink=fakesink). Wall time per cue.

#include "support/mediagenerator.h"

#include "video/decksourcesession.h"
#include "video/programgpuoutput.h"

#include "benchmarkmain.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QWindow>

namespace {

QString clipPath()
{
    // Both statics are set up on the first call and kept for the process, so the two rows share
    // one file. A failed generation is kept too, as an empty path, which callers test for.
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("clip1080.mkv"));
        plovis::test::MediaSpec media;
        media.width = 1920;
        media.height = 1080;
        media.durationMs = 4000;
        QString error;
        if (!plovis::test::generateMediaFile(file, media, &error))
            return QString();
        return file;
    }();
    return path;
}

void BM_DeckCueToReady(benchmark::State& state)
{
    const QString clip = clipPath();
    QWindow program, monitor;
    program.resize(1920, 1080);
    monitor.resize(960, 540);
    program.create();
    monitor.create();
    auto output = ProgramGpuOutput::create(program.winId(), monitor.winId(), 1920, 1080);
    // With an empty clip the `||` stops before the output is started.
    if (clip.isEmpty() || !output->start()) {
        state.SkipWithError("no clip or no compositor");
        return;
    }
    DeckSourceSession deck;
    // Built before attachDeck, which is handed this deck's pipeline and app sink.
    deck.build(0, 1920, 1080, nullptr, nullptr);
    deck.setGpuOutput(output.get());
    output->attachDeck(0, deck.pipeline(), deck.appSink());
    DeckCueRequest request;
    request.filePath = clip;
    // 1000 ms lies inside the 4000 ms clip and matches the peer's seek to GST_SECOND.
    request.inMs = 1000;
    for (auto _ : state) {
        deck.cue(request);
        DeckCueStatus status = deck.pollStatus();
        while (status.preparationState == DeckPreparationState::Loading) {
            // The poll step adds roughly half a millisecond at most to a cue's measured time,
            // barring scheduling delay.
            QThread::usleep(500);
            status = deck.pollStatus();
        }
        if (status.preparationState != DeckPreparationState::Ready) {
            state.SkipWithError(status.message.toUtf8().constData());
            break;
        }
    }
    deck.detachBus();
    deck.stop();
    output->stop();
}

// Each iteration builds and tears down its own playbin inside the timed loop, while the deck row
// cues one deck again and again.
void BM_PlaybinToPaused(benchmark::State& state)
{
    const QString clip = clipPath();
    if (clip.isEmpty()) {
        state.SkipWithError("no clip");
        return;
    }
    const QByteArray uri = QUrl::fromLocalFile(clip).toEncoded();
    for (auto _ : state) {
        GstElement* playbin = makePeerPlaybin(uri, false);
        gst_element_set_state(playbin, GST_STATE_PAUSED);
        // The change to PAUSED completes asynchronously; this waits up to 10 s for the preroll, so
        // that the seek finds a prerolled pipeline.
        gst_element_get_state(playbin, nullptr, nullptr, 10 * GST_SECOND);
        // FLUSH drops the prerolled data and prerolls again at the target; ACCURATE asks for
        // exactly 1 s rather than a nearby keyframe.
        gst_element_seek_simple(playbin, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                GST_SECOND);
        // Waits for that second preroll, since the seek call returns before it is done.
        gst_element_get_state(playbin, nullptr, nullptr, 10 * GST_SECOND);
        // An element must be in NULL before its last reference goes.
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
    }
}

} // namespace

BENCHMARK(BM_DeckCueToReady)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PlaybinToPaused)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv)
{
    return runOutputBenchmarks<QGuiApplication>(argc, argv);
}
