// 1080p BGRA at 60 fps from a sender process to a receiver here over loopback: the network
// video add-on on the stand-in runtime beside a GStreamer tcpserversink → tcpclientsrc pipeline
// carrying the same raw frames, paced the same way, in the same run. Counters: frames per
// second received and latency in frames (sender's monotonic send time in the first 8 bytes of
// each picture, compared on arrival; CLOCK_MONOTONIC is shared by both processes).
//
// The sender runs as this program with "--addon-sender <add-on>" or "--gst-sender"; it prints
// what the receiver needs on its first line and stops when its standard input closes.

#include "addons/network-video/networkvideoapi.h"

#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// One executable plays both ends of the measurement. main runs a sender when its arguments ask for
// one; otherwise it runs the benchmarks, which start the program again from g_self through
// SenderProcess. The sender prints one line, a source name or a port, and paceFrames then stamps
// and sends pictures. The benchmark connects with that line, throws away what arrived during
// warm-up, and feeds the timed pictures to Arrivals. The sender stays alive until SenderProcess is
// destroyed, so the receiver is taken down first.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 60;
// 1920 * 4 * 1080 = 8,294,400 bytes, about 498 MB a second at 60 fps.
constexpr std::size_t kFrameBytes = std::size_t(kWidth) * 4 * kHeight;
constexpr int kFramesPerRun = 300; // five seconds

// Set in main before any benchmark runs; execv takes it as a path and does no PATH search.
std::string g_self;

std::int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The zero timeout keeps this from delaying the pacing. A closed pipe makes poll report a hang-up
// and read return 0; a byte that did arrive is swallowed and counts as still open.
bool stdinClosed()
{
    pollfd input{0, POLLIN, 0};
    char byte;
    return ::poll(&input, 1, 0) > 0 && ::read(0, &byte, 1) <= 0;
}

// Calls send(picture) at 60 fps until standard input closes.
template<typename Send>
void paceFrames(Send send)
{
    std::vector<std::uint8_t> picture(kFrameBytes, 0x80);
    // Integer division gives 16,666,666 ns, less than a nanosecond short of a true sixtieth.
    const auto period = std::chrono::nanoseconds(1000000000 / kFps);
    auto next = std::chrono::steady_clock::now();
    while (!stdinClosed()) {
        // Stamped before send, so the cost of handing the picture over is part of the measured
        // latency.
        const std::int64_t now = monotonicNs();
        std::memcpy(picture.data(), &now, sizeof now);
        send(picture);
        // The deadline advances from the previous deadline, not from the current time, so one slow
        // send does not shift the later ones. After an overrun sleep_until returns at once until
        // the schedule is caught up.
        next += period;
        std::this_thread::sleep_until(next);
    }
}

// Null when the library, its entry point or the requested interface is not available. The library
// is never closed, as the returned table's functions live in it.
const NetworkVideoApi* loadAddon(const char* path)
{
    void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    auto getApi = library ? reinterpret_cast<NvGetApiFunction>(::dlsym(library, "plovis_network_video_get_api")) : nullptr;
    return getApi ? getApi(2) : nullptr;
}

int runAddonSender(const char* addon)
{
    const NetworkVideoApi* api = loadAddon(addon);
    // A failure at any step carries through as null to the name check. Nothing is printed then,
    // and the parent's start() returns false on the empty line.
    NvContext* context = api ? api->nvCreateContext(nullptr, 0) : nullptr;
    NvSender sender = context ? api->nvCreateSender(context, "bench") : nullptr;
    const char* name = sender ? api->nvSenderSourceName(context, sender) : nullptr;
    if (!name)
        return 1;
    std::printf("%s\n", name);
    // Standard output is a pipe here and so fully buffered; without the flush the parent would
    // keep waiting for the line.
    std::fflush(stdout);
    paceFrames([&](const std::vector<std::uint8_t>& picture) {
        const NvVideoFrame frame{picture.data(), kWidth, kHeight, kWidth * 4, kFps, 1, 1, 0};
        api->nvSendVideo(context, sender, &frame);
    });
    api->nvDestroySender(context, sender);
    api->nvDestroyContext(context);
    return 0;
}

int runGstSender()
{
    gst_init(nullptr, nullptr);
    GError* error = nullptr;
    // Port 0 lets the system pick a free one. sync=false leaves the pacing to paceFrames, and a
    // client more than 4 buffers behind is moved to the latest one instead of building up a
    // backlog.
    GstElement* pipeline = gst_parse_launch(
        "appsrc name=src is-live=true format=time "
        "caps=video/x-raw,format=BGRA,width=1920,height=1080,framerate=60/1 "
        "! tcpserversink name=sink host=127.0.0.1 port=0 sync=false buffers-soft-max=4 recover-policy=latest",
        &error);
    if (!pipeline)
        return 1;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    int port = 0;
    // Waits up to 500 * 10 ms = 5 s for the sink to listen. If it never does, "0" is printed,
    // which the benchmark takes as a failed start.
    for (int i = 0; i < 500 && port == 0; ++i) {
        g_object_get(sink, "current-port", &port, nullptr);
        if (port == 0)
            g_usleep(10000);
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    std::uint64_t index = 0;
    paceFrames([&](const std::vector<std::uint8_t>& picture) {
        // A copy is needed because the pipeline holds the buffer after the push, while paceFrames
        // writes the next stamp into the same picture.
        GstBuffer* buffer = gst_buffer_new_memdup(picture.data(), picture.size());
        // Multiplying before dividing keeps rounding from adding up: frame 60 lands on exactly 1
        // s, where 60 truncated durations would give 999,999,960 ns.
        GST_BUFFER_PTS(buffer) = index * GST_SECOND / kFps;
        GST_BUFFER_DURATION(buffer) = GST_SECOND / kFps;
        ++index;
        // The push takes ownership of the buffer, so it is not unreferenced here.
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
    });
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(source);
    gst_object_unref(pipeline);
    return 0;
}

// A sender process with a pipe to its standard input and one from its standard output.
struct SenderProcess
{
    pid_t pid = -1;
    int input = -1;
    std::string firstLine;

    // Blocks until the child has written a full line or closed its output. A failed exec ends the
    // child with 127, which leaves firstLine empty and gives false.
    bool start(const std::vector<std::string>& arguments)
    {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return false;
        pid = ::fork();
        // The child must close its own copy of the input pipe's write end, or it would never see
        // end of file when the parent closes the other.
        if (pid == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input = toChild[1];
        char c;
        while (::read(fromChild[0], &c, 1) == 1 && c != '\n')
            firstLine += c;
        ::close(fromChild[0]);
        return !firstLine.empty();
    }

    ~SenderProcess()
    {
        // Closing comes before waiting: end of file is what ends the sender's loop, so the reverse
        // order would wait forever.
        if (input >= 0)
            ::close(input);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }
};

struct Arrivals
{
    double latencyFramesSum = 0;
    std::int64_t frames = 0;

    void add(const std::uint8_t* picture)
    {
        std::int64_t sent = 0;
        std::memcpy(&sent, picture, sizeof sent);
        // Nanoseconds to frame periods: 25 ms gives 25,000,000 * 60 / 1e9 = 1.5 frames.
        latencyFramesSum += double(monotonicNs() - sent) * kFps / 1e9;
        ++frames;
    }

    void report(benchmark::State& state, double seconds) const
    {
        state.counters["frames_per_s"] = double(frames) / seconds;
        state.counters["latency_frames"] = frames ? latencyFramesSum / double(frames) : 0.0;
    }
};

void BM_AddonLoopback1080p60(benchmark::State& state)
{
    const char* addon = std::getenv("ORVANE_BENCH_NETWORK_VIDEO_ADDON");
    const std::string addonPath = addon ? addon : ORVANE_NETWORK_VIDEO_ADDON;
    SenderProcess sender;
    const NetworkVideoApi* api = loadAddon(addonPath.c_str());
    NvContext* context = api ? api->nvCreateContext(nullptr, 0) : nullptr;
    if (!context || !sender.start({g_self, "--addon-sender", addonPath})) {
        state.SkipWithError("no add-on sender");
        return;
    }
    NvReceiver receiver = api->nvCreateReceiver(context, sender.firstLine.c_str(), 0);
    Arrivals arrivals;
    const auto keep = [](void* user, const NvVideoFrame* frame) { static_cast<Arrivals*>(user)->add(frame->data); };
    // Wait for the first picture before timing.
    for (int i = 0; i < 200 && api->nvCapture(context, receiver, 0, keep, nullptr, &arrivals, 100) != 1; ++i) {
    }
    // Clears the warm-up arrivals in place, so the pointer handed to nvCapture stays valid.
    arrivals = {};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // A timeout retries within the same iteration, so lost pictures lengthen the run and lower
        // frames_per_s instead of using up iterations.
        while (api->nvCapture(context, receiver, 0, keep, nullptr, &arrivals, 100) != 1) {
        }
    }
    arrivals.report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    api->nvDestroyReceiver(context, receiver);
    api->nvDestroyContext(context);
}

void BM_GstTcpLoopback1080p60(benchmark::State& state)
{
    SenderProcess sender;
    if (!sender.start({g_self, "--gst-sender"}) || sender.firstLine == "0") {
        state.SkipWithError("no GStreamer sender");
        return;
    }
    // TCP carries no picture boundaries; rawvideoparse cuts the stream back into whole frames so
    // that the stamp is again at the start of each. The appsink drops its oldest picture when 4
    // are waiting.
    const std::string description = "tcpclientsrc host=127.0.0.1 port=" + sender.firstLine
        + " ! rawvideoparse width=1920 height=1080 format=bgra framerate=60/1"
          " ! appsink name=sink sync=false max-buffers=4 drop=true";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (!pipeline) {
        state.SkipWithError("no tcpclientsrc or rawvideoparse");
        return;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    Arrivals arrivals;
    // True means a sample came, even if it could not be mapped and was not counted. The buffer
    // belongs to the sample, so it is unmapped before the sample is released.
    const auto pullOne = [&](Arrivals& into) {
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 100 * GST_MSECOND);
        if (!sample)
            return false;
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            if (map.size >= 8)
                into.add(map.data);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        return true;
    };
    for (int i = 0; i < 200 && !pullOne(arrivals); ++i) {
    }
    arrivals = {};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        while (!pullOne(arrivals)) {
        }
    }
    arrivals.report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
}

// The fixed count turns off the library's own choice of iterations. Real time is reported because
// the thread mostly waits, which CPU time would not show.
BENCHMARK(BM_AddonLoopback1080p60)->Iterations(kFramesPerRun)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GstTcpLoopback1080p60)->Iterations(kFramesPerRun)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    char self[4096] = {};
    // readlink does not end the string with a NUL, so the returned length sets its size.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    g_self = length > 0 ? std::string(self, std::size_t(length)) : std::string(argv[0]);
    // The sender modes are handled before the benchmark library sees the arguments, since these
    // options are not its own.
    if (argc == 3 && std::strcmp(argv[1], "--addon-sender") == 0)
        return runAddonSender(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--gst-sender") == 0)
        return runGstSender();
    ::signal(SIGPIPE, SIG_IGN);
    gst_init(&argc, &argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
