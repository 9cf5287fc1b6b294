// Steady ON AIR playback of a generated 1920x1080 clip through the dual-deck engine (decode,
// upload, compose at 60 fps, present, 15 fps monitor, and the sound converted, trimmed, metered
// and handed on in step with the clock) as CPU seconds per second of programme, beside the same
// work as one GStreamer pipeline in this process, in the same run:
//   filesrc ! decodebin, video: queue ! videoconvert ! 1920x1080 BGRA ! compositor at 60 (and,
//   as the second peer row, 25) fps ! tee, one branch to an app sink that copies every frame as
//   the offscreen window's memory swap chain does at each present, the other through a leaky
//   queue, videorate at most 15 fps and videoscale to 960x540 to a copying app sink (the
//   monitor); sound: audioconvert ! audioresample ! F32 48 kHz ! scaletempo ! level (5 ms,
//   messages popped from the bus) ! volume ! a clocked fake sink. The engine's sound also goes
//   through its 16-channel trim into the program's audio bridge; the peer leaves that step out.
// The engine composes and presents only the ticks whose picture changes, so the peer runs at 60
// and at the clip's own 25 fps. BM_OnAirBesidePipelineRounds runs the three in rounds and
// reports each round's ratios (median, lowest, highest): the figures to quote on a loaded machine.
// The frames after a TAKE (FramesAfterTake): a 1080p clip cued, taken (a cut) and played, its
// sound to a PulseAudio daemon of the benchmark's own (a null sink), and each of its frames noted
// when the compositor's tick first shows it: when the first frame shows, when the next one and
// the tenth follow, and how far the tenth is behind the clip's own rate from the first (aim:
// about zero, the second frame one frame period after the first: the cut waits for the clip's
// first played frame, which leaves with its sound the output's latency after the play); the
// first Arg 1 is the same clip without its sound, the second Arg its frame rate (60 or 25).
// Medians of five TAKEs.
// The engine idle with a clip cued on the standby deck (IdleWithClipCued, Arg 0), its sound
// output open on the same sound server, beside the engine idle with nothing cued (Arg 1): the
// process's cores over 5 s, once the ON AIR sound's hold before it may rest has passed (aim:
// below 0.05 cores in the running program), and those of the ON AIR sound's mixer thread alone.
// The sound of a TAKE (TakeSoundSpan): a 1 s clip with a tone throughout cued and taken, the
// sound server's sink recorded, and the span of the tone heard (aim: the whole 1000 ms), taken
// once the ON AIR sound rests (Arg 0: cued for 4 s, past its hold) and while it is awake (Arg 1:
// taken 0.3 s after the cue).
// The gaps in the sound of a TAKE (SoundGapsAfterTake): a 10 s 1080p clip with a tone throughout
// taken and played, the sound server's sink recorded; the silent runs of 1 ms or more between the
// tone's first and last sample (the device sink ran dry), and the tone's span (aim: no gap, the
// whole 10 s). Run it beside other load to see the output's margin.
// Also the TAKE-to-first-presented-frame latency in compositor ticks, and the resident memory
// each pass of End Mode Repeat leaves behind: while a pass plays to its end, the same 1 s clip
// is cued on the other deck, then taken (a cut, so the old deck's graph is retired) and played;
// "bytes_per_repeat" is the slope of the settled resident size (sampled once the previous
// pass's graph is freed) over the measured passes, after a few passes that fill the pools.

#include "support/audiblesection.h"
#include "support/mediagenerator.h"
#include "support/privatepulseserver.h"

#include "video/dualdeckbackend.h"
#include "video/dualdeckengine.h"
#include "video/programgpuoutput.h"

#include "benchmarkmain.h"
#include "bench/processcpu.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <vector>

namespace {

constexpr int kSeconds = 5;

constexpr int kRepeatClipMs = 1000;
constexpr int kRepeatWarmupPasses = 4;
constexpr int kRepeatMeasuredPasses = 24;
constexpr int kWaitMs = 30000;

// A generated 1920x1080 clip of the given length and rate, made once each.
QString clipPath(int durationMs, int framesPerSecond = 25, bool sound = true)
{
    static QTemporaryDir folder;
    static std::map<std::tuple<int, int, bool>, QString> paths;
    const auto key = std::make_tuple(durationMs, framesPerSecond, sound);
    auto found = paths.find(key);
    if (found != paths.end())
        return found->second;
    const QString file = folder.filePath(
        QStringLiteral("onair1080-%1-%2-%3.mkv").arg(durationMs).arg(framesPerSecond).arg(sound ? "av" : "v"));
    plovis::test::MediaSpec media;
    media.kind = sound ? plovis::test::MediaSpec::Kind::VideoWithAudio : plovis::test::MediaSpec::Kind::VideoOnly;
    media.width = 1920;
    media.height = 1080;
    media.framesPerSecond = framesPerSecond;
    media.durationMs = durationMs;
    const QString path = plovis::test::generateMediaFile(file, media, nullptr) ? file : QString();
    paths.emplace(key, path);
    return path;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void pumpFor(int milliseconds, DualDeckBackend* backend)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents();
        if (backend)
            backend->reportGpuOutputError();
        QThread::msleep(10);
    }
}

// The engine on two plain widgets standing for the program and monitor windows; stopped and
// confirmed when it goes.
struct OnAirRig
{
    QWidget program, monitor;
    std::unique_ptr<DualDeckBackend> backend;

    OnAirRig()
    {
        program.resize(1920, 1080);
        monitor.resize(960, 540);
        backend = DualDeckEngine::createBackend(&program, &monitor, false);
    }
    ~OnAirRig()
    {
        backend->stop();
        while (!backend->isShutdownConfirmed())
            pumpFor(25, nullptr);
    }
    bool started() const { return backend->isStarted(); }
};

// A row's clip and its started engine; false, with the row skipped, when either is missing.
bool readyForRow(benchmark::State& state, const OnAirRig& rig, const QString& clip)
{
    if (!clip.isEmpty() && rig.started())
        return true;
    state.SkipWithError("no clip or engine");
    return false;
}

// One measured span of the engine: the clip cued, taken (its first frame awaited), played for
// half a second and then measured; CPU s a second of programme, -1 when the TAKE is refused.
double measureEngineSpan(DualDeckBackend* backend, const QString& clip, double* takeToFrameTicks)
{
    DeckCueRequest cue;
    cue.filePath = clip;
    backend->cueFile(cue);
    while (backend->cueStatus() == int(DeckCueState::Preparing))
        pumpFor(5, backend);
    ProgramGpuOutput* output = backend->gpuOutput();
    const std::uint64_t ticksBefore = output->renderStats().renderCount;
    if (!backend->take(false, 1.0f, nullptr))
        return -1.0;
    const int deck = backend->onAirDeckIndex();
    // Not played, the TAKE cuts to the prerolled picture at the event loop's next turn.
    while (output->presentedPositionMs(deck) < 0) {
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    *takeToFrameTicks = double(output->renderStats().renderCount - ticksBefore);
    backend->playOnAir();
    pumpFor(500, backend);
    const double cpu = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    pumpFor(kSeconds * 1000, backend);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double perSecond = (processCpuSeconds() - cpu) / seconds;
    backend->clearOnAir();
    return perSecond;
}

void BM_OnAirPlayback(benchmark::State& state)
{
    const QString clip = clipPath((kSeconds + 3) * 1000);
    OnAirRig rig;
    if (!readyForRow(state, rig, clip))
        return;
    DualDeckBackend* backend = rig.backend.get();
    for (auto _ : state) {
        double ticks = 0;
        const double cpu = measureEngineSpan(backend, clip, &ticks);
        if (cpu < 0) {
            state.SkipWithError("TAKE refused");
            break;
        }
        state.counters["take_to_frame_ticks"] = ticks;
        state.counters["cpu_s_per_programme_s"] = cpu;
    }
}

double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) : -1.0;
}

// Least-squares slope of the samples against their index.
double slope(const std::vector<double>& values)
{
    const double n = double(values.size());
    double sumX = 0, sumY = 0, sumXY = 0, sumXX = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        sumX += double(i);
        sumY += values[i];
        sumXY += double(i) * values[i];
        sumXX += double(i) * double(i);
    }
    const double denominator = n * sumXX - sumX * sumX;
    return denominator > 0 ? (n * sumXY - sumX * sumY) / denominator : 0.0;
}

bool alive(GWeakRef* ref)
{
    GObject* object = static_cast<GObject*>(g_weak_ref_get(ref));
    if (object)
        g_object_unref(object);
    return object != nullptr;
}

// One pass: CUE on the CUE deck until ready, TAKE, PLAY; false when any step is refused.
bool startPass(DualDeckBackend& backend, const QString& clip)
{
    DeckCueRequest request;
    request.filePath = clip;
    if (!backend.cueFile(request))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (backend.cueStatus() == int(DeckCueState::Preparing) && clock.elapsed() < kWaitMs)
        pumpFor(5, &backend);
    return backend.cueStatus() == int(DeckCueState::Ready) && backend.take(false, 1.0f, nullptr)
        && backend.playOnAir();
}

// Until the ON AIR deck's end of stream; false on another event or a time-out.
bool playToEnd(DualDeckBackend& backend)
{
    QString text;
    bool fromAudio = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitMs) {
        pumpFor(5, &backend);
        if (const int event = backend.takePendingError(&text, &fromAudio))
            return event == int(OnAirEventCode::EndOfStream);
    }
    return false;
}

void BM_RepeatPassNoPeer(benchmark::State& state)
{
    const QString clip = clipPath(kRepeatClipMs);
    OnAirRig rig;
    DualDeckBackend& backend = *rig.backend;
    if (clip.isEmpty() || !rig.started()) {
        state.SkipWithError("no clip or engine");
        return;
    }
    for (auto _ : state) {
        std::vector<double> settled;
        GWeakRef previous;
        g_weak_ref_init(&previous, nullptr);
        for (int pass = 0; pass < kRepeatWarmupPasses + kRepeatMeasuredPasses; ++pass) {
            if (!startPass(backend, clip)) {
                state.SkipWithError("a repeat was refused");
                break;
            }
            // The old graph stops in the background; sample once it is freed.
            QElapsedTimer clock;
            clock.start();
            while (alive(&previous) && clock.elapsed() < kWaitMs)
                pumpFor(5, &backend);
            if (pass >= kRepeatWarmupPasses)
                settled.push_back(residentBytes());
            g_weak_ref_set(&previous, backend.deckPipeline(backend.onAirDeckIndex()));
            if (!playToEnd(backend)) {
                state.SkipWithError("a pass did not end");
                break;
            }
        }
        g_weak_ref_clear(&previous);
        state.counters["bytes_per_repeat"] = slope(settled);
        state.counters["resident_mib"] = settled.empty() ? 0.0 : settled.back() / (1024.0 * 1024.0);
        backend.clearOnAir();
    }
}

// Copies every frame it is given into a buffer of its own, as a memory swap chain's present.
struct CopyingSink
{
    std::vector<guint8> copy;
    std::uint64_t frames = 0;

    static GstFlowReturn onSample(GstAppSink* sink, gpointer data)
    {
        auto* self = static_cast<CopyingSink*>(data);
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample)
            return GST_FLOW_EOS;
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            self->copy.resize(map.size);
            std::memcpy(self->copy.data(), map.data, map.size);
            gst_buffer_unmap(buffer, &map);
            ++self->frames;
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }
    void attach(GstElement* pipeline, const char* name)
    {
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), name);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &CopyingSink::onSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        gst_object_unref(sink);
    }
};

void popMessagesFor(int milliseconds, GstBus* bus)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents();
        while (GstMessage* message = gst_bus_pop(bus))
            gst_message_unref(message);
        QThread::msleep(10);
    }
}

// The peer: the clip decoded, converted to the window's BGRA, composed at `rate` fps and handed
// to copying app sinks for the window and the 15 fps monitor, its sound converted, metered and
// clocked.
QString composedPipelineDescription(const QString& clip, int rate)
{
    return QStringLiteral(
               "filesrc location=\"%1\" ! decodebin name=decode "
               "decode. ! queue max-size-buffers=2 max-size-bytes=0 max-size-time=0 ! videoconvert ! "
               "video/x-raw,format=BGRA,width=1920,height=1080 ! compositor name=mix background=black ! "
               "video/x-raw,format=BGRA,width=1920,height=1080,framerate=%2/1 ! tee name=split "
               "split. ! queue max-size-buffers=1 max-size-bytes=0 max-size-time=0 ! "
               "appsink name=program sync=true emit-signals=false enable-last-sample=false "
               "split. ! queue leaky=downstream max-size-buffers=1 max-size-bytes=0 max-size-time=0 ! "
               "videorate drop-only=true max-rate=15 ! videoscale ! video/x-raw,width=960,height=540 ! "
               "appsink name=monitor sync=false enable-last-sample=false "
               "decode. ! queue ! audioconvert ! audioresample ! "
               "audio/x-raw,format=F32LE,rate=48000,layout=interleaved ! scaletempo ! "
               "level post-messages=true interval=5000000 ! volume ! fakesink sync=true")
        .arg(clip)
        .arg(rate);
}

// One span of the peer: CPU s a second of programme and the window's frames a second; false
// with the error text when the pipeline does not build.
bool measureComposedPipeline(const QString& description, double* cpuPerSecond, double* programFps, QString* error)
{
    GError* gerror = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &gerror);
    if (gerror || !pipeline) {
        *error = QString::fromUtf8(gerror ? gerror->message : "no pipeline");
        g_clear_error(&gerror);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    CopyingSink program, monitor;
    program.attach(pipeline, "program");
    monitor.attach(pipeline, "monitor");
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND);
    popMessagesFor(500, bus);
    const double cpu = processCpuSeconds();
    const std::uint64_t framesBefore = program.frames;
    QElapsedTimer clock;
    clock.start();
    popMessagesFor(kSeconds * 1000, bus);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    *cpuPerSecond = (processCpuSeconds() - cpu) / seconds;
    *programFps = double(program.frames - framesBefore) / seconds;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    return true;
}

// Arg: the compositor's output rate.
void BM_ComposedPipelinePlayback(benchmark::State& state)
{
    const QString clip = clipPath((kSeconds + 3) * 1000);
    if (clip.isEmpty()) {
        state.SkipWithError("no clip");
        return;
    }
    const QString description = composedPipelineDescription(clip, int(state.range(0)));
    for (auto _ : state) {
        double cpu = 0, fps = 0;
        QString error;
        if (!measureComposedPipeline(description, &cpu, &fps, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.counters["cpu_s_per_programme_s"] = cpu;
        state.counters["program_fps"] = fps;
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1.0 : values[values.size() / 2];
}

// The two rows above in rounds (ORVANE_BENCH_ROUNDS, default 5, at most 9): each round the
// engine's span, then the peer's at 60 and at 25 fps, so a round's three figures share the
// machine's load; the ratios are each round's own, reported as median, lowest and highest, with
// the medians of the CPU figures. Each round's line goes to stderr.
void BM_OnAirBesidePipelineRounds(benchmark::State& state)
{
    const QString clip = clipPath((kSeconds + 3) * 1000);
    OnAirRig rig;
    if (!readyForRow(state, rig, clip))
        return;
    bool ok = false;
    const int requested = qEnvironmentVariableIntValue("ORVANE_BENCH_ROUNDS", &ok);
    const int rounds = ok && requested >= 1 && requested <= 9 ? requested : 5;
    DualDeckBackend* backend = rig.backend.get();
    for (auto _ : state) {
        std::vector<double> engine, at60, at25, per60, per25;
        for (int round = 1; round <= rounds; ++round) {
            double ticks = 0;
            const double ours = measureEngineSpan(backend, clip, &ticks);
            if (ours < 0) {
                state.SkipWithError("TAKE refused");
                return;
            }
            pumpFor(300, backend);
            double peer60 = 0, peer25 = 0, fps = 0;
            QString error;
            if (!measureComposedPipeline(composedPipelineDescription(clip, 60), &peer60, &fps, &error)
                || !measureComposedPipeline(composedPipelineDescription(clip, 25), &peer25, &fps, &error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            engine.push_back(ours);
            at60.push_back(peer60);
            at25.push_back(peer25);
            per60.push_back(peer60 > 0 ? ours / peer60 : -1.0);
            per25.push_back(peer25 > 0 ? ours / peer25 : -1.0);
            std::fprintf(stderr, "round %d: engine %.3f, pipeline at 60 fps %.3f (%.2fx), at 25 fps %.3f (%.2fx)\n",
                         round, ours, peer60, per60.back(), peer25, per25.back());
        }
        state.counters["engine_cpu"] = median(engine);
        state.counters["pipeline60_cpu"] = median(at60);
        state.counters["pipeline25_cpu"] = median(at25);
        state.counters["per_pipeline60"] = median(per60);
        state.counters["per_pipeline60_low"] = *std::min_element(per60.begin(), per60.end());
        state.counters["per_pipeline60_high"] = *std::max_element(per60.begin(), per60.end());
        state.counters["per_pipeline25"] = median(per25);
        state.counters["per_pipeline25_low"] = *std::min_element(per25.begin(), per25.end());
        state.counters["per_pipeline25_high"] = *std::max_element(per25.begin(), per25.end());
    }
}

// The engine with its sound on a PulseAudio daemon of the bench's own (a null sink), the sound
// output opened and settled. False, with the row skipped, when either does not start.
struct SoundedOnAirRig
{
    plovis::test::PrivatePulseServer soundServer;
    std::unique_ptr<OnAirRig> rig;

    bool start(benchmark::State& state, const QString& clip)
    {
        QString error;
        if (!soundServer.start(&error)) {
            state.SkipWithError(qPrintable(error));
            return false;
        }
        soundServer.exportToEnvironment();
        rig = std::make_unique<OnAirRig>();
        if (clip.isEmpty() || !rig->started()) {
            state.SkipWithError("no clip or engine");
            return false;
        }
        pumpFor(1500, rig->backend.get());
        return true;
    }
};

// CUE on the CUE deck until its preparation ends.
void cueAndWait(DualDeckBackend* backend, const QString& clip)
{
    DeckCueRequest cue;
    cue.filePath = clip;
    backend->cueFile(cue);
    while (backend->cueStatus() == int(DeckCueState::Preparing))
        pumpFor(5, backend);
}

// Arg 0: the clip with its sound; 1: without. Second Arg: frames per second.
void BM_FramesAfterTake(benchmark::State& state)
{
    const int kRate = int(state.range(1));
    constexpr int kTakes = 5;
    const bool sound = state.range(0) == 0;
    const QString clip = clipPath(3000, kRate, sound);
    SoundedOnAirRig sounded;
    if (!sounded.start(state, clip))
        return;
    DualDeckBackend* backend = sounded.rig->backend.get();
    ProgramGpuOutput* output = backend->gpuOutput();
    std::vector<double> first, second, tenth, behind, delay;
    for (auto _ : state) {
        for (int take = 0; take < kTakes; ++take) {
            cueAndWait(backend, clip);
            // A cued clip waits a while before its TAKE, as an operator's does.
            pumpFor(1000, backend);
            // Each frame of the deck as a tick first shows it, in ms after the TAKE.
            std::mutex shownLock;
            std::vector<double> shownAt;
            int deck = -1;
            const auto takenAt = std::chrono::steady_clock::now();
            output->setShownHookForTesting([&](int shownDeck, std::int64_t) {
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - takenAt).count();
                std::lock_guard lock(shownLock);
                if (shownDeck == deck)
                    shownAt.push_back(ms);
            });
            {
                std::lock_guard lock(shownLock);
                deck = backend->cueDeckIndex();
            }
            if (!backend->take(false, 1.0f, nullptr) || !backend->playOnAir()) {
                output->setShownHookForTesting({});
                state.SkipWithError("TAKE refused");
                return;
            }
            QElapsedTimer clock;
            clock.start();
            const auto shownCount = [&] {
                std::lock_guard lock(shownLock);
                return shownAt.size();
            };
            while (shownCount() < 10 && clock.elapsed() < 3000) {
                QCoreApplication::processEvents();
                backend->reportGpuOutputError();
                QThread::msleep(10);
            }
            output->setShownHookForTesting({});
            delay.push_back(double(backend->outputTapInfo().pictureDelayMs));
            if (shownAt.size() < 10) {
                state.SkipWithError("fewer than ten frames shown");
                return;
            }
            first.push_back(shownAt[0]);
            second.push_back(shownAt[1]);
            tenth.push_back(shownAt[9]);
            behind.push_back(shownAt[9] - shownAt[0] - 9 * 1000.0 / kRate);
            pumpFor(300, backend);
            backend->clearOnAir();
            pumpFor(300, backend);
        }
    }
    state.counters["first_frame_ms"] = median(first);
    state.counters["second_frame_ms"] = median(second);
    state.counters["tenth_frame_ms"] = median(tenth);
    state.counters["tenth_behind_rate_ms"] = median(behind);
    state.counters["picture_delay_ms"] = median(delay);
}

// Arg 0: a clip cued; 1: nothing cued.
void BM_IdleWithClipCued(benchmark::State& state)
{
    // The ON AIR sound's mixer thread, which runs the program chain down to the device sink.
    constexpr const char* kMixerThread = "program-audio-m";
    const bool cued = state.range(0) == 0;
    const QString clip = clipPath(3000, 60, true);
    SoundedOnAirRig sounded;
    if (!sounded.start(state, clip))
        return;
    DualDeckBackend* backend = sounded.rig->backend.get();
    double cores = 0.0;
    double mixerCores = 0.0;
    for (auto _ : state) {
        if (cued) {
            cueAndWait(backend, clip);
        }
        pumpFor(4000, backend);
        const double cpu = processCpuSeconds();
        const double mixerCpu = threadsCpuSeconds(kMixerThread);
        QElapsedTimer clock;
        clock.start();
        pumpFor(kSeconds * 1000, backend);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        cores += (processCpuSeconds() - cpu) / seconds;
        mixerCores += (threadsCpuSeconds(kMixerThread) - mixerCpu) / seconds;
        if (cued)
            backend->releaseStandbyPlayer();
    }
    state.counters["cores"] = benchmark::Counter(cores, benchmark::Counter::kAvgIterations);
    state.counters["mixer_thread_cores"] = benchmark::Counter(mixerCores, benchmark::Counter::kAvgIterations);
}

// The first and last frame of the left channel above -26 dBFS; -1, -1 when there is none.
std::pair<qsizetype, qsizetype> toneFrames(const QByteArray& interleaved)
{
    const auto* samples = reinterpret_cast<const float*>(interleaved.constData());
    const qsizetype frames = interleaved.size() / qsizetype(2 * sizeof(float));
    qsizetype first = -1, last = -1;
    for (qsizetype frame = 0; frame < frames; ++frame) {
        if (std::fabs(samples[2 * frame]) > 0.05f) {
            if (first < 0)
                first = frame;
            last = frame;
        }
    }
    return {first, last};
}

// Milliseconds from the first to the last frame of the left channel above -26 dBFS.
double toneSpanMs(const QByteArray& interleaved)
{
    const auto [first, last] = toneFrames(interleaved);
    return first < 0 ? 0.0 : double(last - first + 1) / 48.0;
}

// CUE the clip, wait cuedMs, then TAKE and play it for playMs with the sound server's sink
// recorded from 0.5 s before the TAKE; the recording, or nothing (the state told why).
std::optional<QByteArray> recordTake(benchmark::State& state, SoundedOnAirRig& sounded, const QString& clip,
                                     int cuedMs, int playMs)
{
    DualDeckBackend* backend = sounded.rig->backend.get();
    cueAndWait(backend, clip);
    pumpFor(cuedMs, backend);
    plovis::test::PulseMonitorRecorder recorder(sounded.soundServer);
    QString error;
    if (!recorder.start(QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkA), &error)) {
        state.SkipWithError(qPrintable(error));
        return std::nullopt;
    }
    pumpFor(500, backend);
    if (!backend->take(false, 1.0f, nullptr) || !backend->playOnAir()) {
        state.SkipWithError("TAKE refused");
        return std::nullopt;
    }
    pumpFor(playMs, backend);
    QByteArray recording = recorder.stop();
    backend->clearOnAir();
    pumpFor(300, backend);
    return recording;
}

// Arg 0: taken from rest; 1: taken while the sound is awake.
void BM_TakeSoundSpan(benchmark::State& state)
{
    const bool fromRest = state.range(0) == 0;
    const QString clip = clipPath(1000, 25, true);
    SoundedOnAirRig sounded;
    if (!sounded.start(state, clip))
        return;
    std::vector<double> spans;
    for (auto _ : state) {
        const std::optional<QByteArray> recording = recordTake(state, sounded, clip, fromRest ? 4000 : 300, 2500);
        if (!recording)
            return;
        spans.push_back(toneSpanMs(*recording));
    }
    state.counters["tone_ms"] = median(spans);
    state.counters["shortest_tone_ms"] = spans.empty() ? -1.0 : *std::min_element(spans.begin(), spans.end());
}

void BM_SoundGapsAfterTake(benchmark::State& state)
{
    constexpr int kClipMs = 10000;
    const QString clip = clipPath(kClipMs, 25, true);
    SoundedOnAirRig sounded;
    if (!sounded.start(state, clip))
        return;
    std::vector<double> gaps, gapMs, spans;
    for (auto _ : state) {
        const std::optional<QByteArray> taken = recordTake(state, sounded, clip, 300, kClipMs + 1000);
        if (!taken)
            return;
        const QByteArray& recording = *taken;
        // Between the tone's first and last audible frame only: before and after it is silence.
        const auto [first, last] = toneFrames(recording);
        if (first < 0) {
            state.SkipWithError("no tone heard");
            return;
        }
        const QByteArray tone = recording.mid(first * 2 * qsizetype(sizeof(float)),
                                              (last - first + 1) * 2 * qsizetype(sizeof(float)));
        const plovis::test::GapFreeSound cut = plovis::test::withoutGaps(tone, 2, 48);
        gaps.push_back(double(cut.gaps));
        gapMs.push_back(double(cut.gapFrames) / 48.0);
        spans.push_back(double(last - first + 1) / 48.0);
    }
    state.counters["gaps"] = benchmark::Counter(std::accumulate(gaps.begin(), gaps.end(), 0.0));
    state.counters["gap_ms"] = benchmark::Counter(std::accumulate(gapMs.begin(), gapMs.end(), 0.0));
    state.counters["tone_ms"] = median(spans);
}

} // namespace

BENCHMARK(BM_OnAirPlayback)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ComposedPipelinePlayback)->Arg(60)->Arg(25)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_OnAirBesidePipelineRounds)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RepeatPassNoPeer)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FramesAfterTake)->ArgsProduct({{0, 1}, {60, 25}})->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleWithClipCued)->Arg(0)->Arg(1)->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TakeSoundSpan)->Arg(0)->Arg(1)->Iterations(5)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SoundGapsAfterTake)->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    return runOutputBenchmarks<QApplication>(argc, argv);
}
