// The program output end to end at 1920x1080.
//
// BM_ProgramTick: one compositor tick on one thread as the pipeline runs it (render two decks
// at 0.5, a DSK with alpha and FTB 0.3 over a background; lend the frame to the presenter's
// ring), then the presenter's side (take the newest frame into the back buffer of a memory swap
// chain and present it). "CPU" is
// the process's CPU time per frame, all threads counted. After the run the GStreamer
// `compositor` peer of bench_programcompositor is run beside it, when that program is built.
//
// BM_MonitorStretch: the ON AIR monitor's frame stretched onto its window.
//
// BM_ProgramOutputSustainedNoPeer: the real compositor pipeline (60 fps tick, presenter thread,
// 15 fps monitor) with one 1080p deck for five seconds; counters give the sustained rates, the
// CPU time per second of programme, and the cores and wakeups a second (voluntary context
// switches) of the tick's, the monitor's and the presenter's threads.

#include "gst/video/video_elements.h"
#include "video/gpudevicemeta.h"
#include "video/programgpuoutput.h"
#include "video/programlayerrenderer.h"
#include "video/programpresenter.h"

#include "platform/swapchain/memoryswapchainsystem.h"
#include "platform/swapchain/swapchain.h"

#include "benchmarkmain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include <gst/gst.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace plovis::platform;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

GstSample* pictureSample(const std::shared_ptr<GpuDevice>& device, std::uint32_t pixel, bool lowerThird)
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(kWidth) * kHeight * 4, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    auto* pixels = reinterpret_cast<std::uint32_t*>(map.data);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[std::size_t(y) * kWidth + x] = lowerThird && y < 800 ? 0u : (pixel ^ std::uint32_t(x * 7 + y));
    gst_buffer_unmap(buffer, &map);
    addGpuDeviceMeta(buffer, device);
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width", G_TYPE_INT, kWidth,
                                        "height", G_TYPE_INT, kHeight, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1,
                                        "framerate", GST_TYPE_FRACTION, 60, 1, nullptr);
    GstSample* sample = gst_sample_new(buffer, caps, nullptr, nullptr);
    gst_caps_unref(caps);
    gst_buffer_unref(buffer);
    return sample;
}

DisplayTarget benchDisplay()
{
    DisplayTarget display;
    display.monitor = 1;
    display.found = true;
    display.adapterLuid = kCpuCompositorLuid;
    display.refreshNumerator = 60;
    display.refreshDenominator = 1;
    return display;
}

void BM_ProgramTick(benchmark::State& state)
{
    MemorySwapChainSystem windows;
    setSwapChainSystem(&windows);
    auto device = GpuDevice::create(kCpuCompositorLuid, nullptr, 4);
    GstSample* deckA = pictureSample(device, 0xff204060u, false);
    GstSample* deckB = pictureSample(device, 0xff604020u, false);
    GstSample* dsk = pictureSample(device, 0xc0f0f0f0u, true);
    ProgramLayerRenderer renderer(kWidth, kHeight);
    renderer.init(device);
    auto frame = device->createTexture(kWidth, kHeight);
    ProgramPresenter presenter(kWidth, kHeight, 0x1);
    if (!presenter.createSharedTextures(device, benchDisplay()) || !presenter.createDevice()) {
        state.SkipWithError("presenter could not be prepared");
        setSwapChainSystem(nullptr);
        return;
    }
    std::int64_t pts = 0;
    bool dskFailed = false;
    for (auto _ : state) {
        renderer.render(frame.get(), deckA, 0.5f, deckB, 1.0f, 1.0f, dsk, 1.0f, nullptr, 0.0f, 0.3f, 0x203040,
                        &dskFailed);
        presenter.publishFrame(frame, {pts++, -1});
        presenter.consumeLatest();
        presenter.present();
    }
    state.counters["presents"] = double(presenter.presentCount());
    presenter.releaseDeviceResources();
    presenter.stop();
    gst_sample_unref(deckA);
    gst_sample_unref(deckB);
    gst_sample_unref(dsk);
    setSwapChainSystem(nullptr);
}

// CPU seconds and voluntary context switches (each one a sleep the thread was woken from) of
// one thread of this process; zeros once it is gone.
struct ThreadUse
{
    double cpuSeconds = 0;
    double wakeups = 0;
};

ThreadUse threadUse(std::uint32_t tid)
{
    ThreadUse use;
    if (tid == 0)
        return use;
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            use.cpuSeconds = (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(tid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                use.wakeups = line.mid(line.indexOf(':') + 1).trimmed().toDouble();
        }
    }
    return use;
}

// The thread of this process with that name (the first), 0 when none.
std::uint32_t threadNamed(const QByteArray& name)
{
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return task.toUInt();
    }
    return 0;
}

// The ON AIR monitor's last step: its 960x540 frame stretched onto a window of the program
// panel's size (565x318 beside a 1920x1080 controller), nearest sample, on one thread as the
// monitor's thread does it.
void BM_MonitorStretch(benchmark::State& state)
{
    auto device = GpuDevice::create(kCpuCompositorLuid, nullptr, 1);
    auto frame = device->createTexture(960, 540);
    for (int y = 0; y < 540; ++y)
        for (int x = 0; x < 960; ++x)
            reinterpret_cast<std::uint32_t*>(frame->row(y))[x] = std::uint32_t(x * 7 + y * 13);
    constexpr int kWindowWidth = 565, kWindowHeight = 318;
    std::vector<std::uint8_t> window(std::size_t(kWindowWidth) * kWindowHeight * 4);
    for (auto _ : state) {
        stretchBgra(*frame, window.data(), kWindowWidth, kWindowHeight, kWindowWidth * 4, nullptr);
        benchmark::DoNotOptimize(window.data());
    }
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_ProgramOutputSustainedNoPeer(benchmark::State& state)
{
    QWindow program, monitor;
    program.resize(kWidth, kHeight);
    monitor.resize(960, 540);
    program.create();
    monitor.create();
    for (auto _ : state) {
        auto output = ProgramGpuOutput::create(program.winId(), monitor.winId(), kWidth, kHeight);
        if (!output->start()) {
            state.SkipWithError("compositor did not start");
            return;
        }
        GstElement* deck = gst_parse_launch(
            "videotestsrc is-live=true pattern=smpte ! video/x-raw,width=1920,height=1080,framerate=60/1 ! "
            "plovisupload ! video/x-raw,format=BGRA,width=1920,height=1080 ! appsink name=sink max-buffers=2 "
            "drop=true sync=true",
            nullptr);
        GstElement* sink = gst_bin_get_by_name(GST_BIN(deck), "sink");
        output->attachDeck(0, deck, sink);
        gst_element_set_state(deck, GST_STATE_PLAYING);
        output->setDeckMix(0, 1.0f, -1, 0.0f);
        QThread::msleep(1000);  // settle
        const std::uint64_t renders = output->renderStats().renderCount, presents = output->presentCount();
        const std::uint64_t monitorFrames = programMonitorFrameCount();
        const std::uint64_t missed = output->missedPresentCount();
        const double cpu = processCpuSeconds();
        // The tick (the overlay's streaming thread), the monitor's thread and the presenter's.
        const std::uint32_t threads[3] = {output->renderStats().renderThreadId, threadNamed("program-gpu-mon"),
                                          output->presenter().threadId()};
        ThreadUse before[3], after[3];
        for (int i = 0; i < 3; ++i)
            before[i] = threadUse(threads[i]);
        QElapsedTimer clock;
        clock.start();
        QThread::msleep(5000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        for (int i = 0; i < 3; ++i)
            after[i] = threadUse(threads[i]);
        const char* names[3] = {"tick", "monitor", "presenter"};
        for (int i = 0; i < 3; ++i) {
            state.counters[std::string(names[i]) + "_cores"] = (after[i].cpuSeconds - before[i].cpuSeconds) / seconds;
            state.counters[std::string(names[i]) + "_wakeups_per_s"] = (after[i].wakeups - before[i].wakeups) / seconds;
        }
        state.counters["render_per_s"] = double(output->renderStats().renderCount - renders) / seconds;
        state.counters["present_per_s"] = double(output->presentCount() - presents) / seconds;
        state.counters["monitor_per_s"] = double(programMonitorFrameCount() - monitorFrames) / seconds;
        state.counters["missed_per_s"] = double(output->missedPresentCount() - missed) / seconds;
        state.counters["cpu_s_per_s"] = (processCpuSeconds() - cpu) / seconds;
        gst_element_set_state(deck, GST_STATE_NULL);
        output->stop();
        gst_object_unref(sink);
        gst_object_unref(deck);
    }
}

// The GStreamer compositor doing the same mix with the same pictures (the warm rows of the
// renderer's benchmark program, whose rows are named "<side>/<variant>"): the medians of this
// process and of its fresh child.
void runCompositorPeer(const char* argv0)
{
    const QString peer = QFileInfo(QString::fromLocal8Bit(argv0)).absoluteDir().filePath(
        QStringLiteral("bench_programcompositor"));
    if (!QFileInfo(peer).isExecutable())
        return;
    const QByteArray command = (QStringLiteral("'") + peer + QStringLiteral("' --benchmark_filter=^Compositor/Warm"))
                                   .toLocal8Bit();
    std::printf("\nPeer: GStreamer compositor, same mix (bench_programcompositor):\n");
    std::fflush(stdout);
    if (FILE* pipe = popen(command.constData(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe))
            if ((std::strstr(line, "Compositor/Warm") && std::strstr(line, "_median")) || std::strstr(line, "Benchmark")
                || std::strstr(line, "----"))
                std::fputs(line, stdout);
        pclose(pipe);
    }
}

} // namespace

BENCHMARK(BM_ProgramTick)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MonitorStretch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProgramOutputSustainedNoPeer)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // The compositor registers the video elements itself when it is created.
    return runOutputBenchmarks<QGuiApplication>(argc, argv, runCompositorPeer);
}
