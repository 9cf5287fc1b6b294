// Media probing after a project opens: every clip of a generated project (links to one 1080p
// H.264 + AAC file, so each clip is its own job) asked of the playlist's thumbnail store as the
// playlist panel asks on open, beside the same probe done in this process without the program: on
// two threads (the thumbnailer's pool has two), each file through the pipeline a user would write
// for a first-frame thumbnail and its facts (uridecodebin ! queue ! videoconvert ! videoscale
// add-borders ! 240x136 RGBA ! appsink), PAUSED, its preroll frame copied out, the duration
// asked, then NULL; in the same run. Reported, median of three: CPU seconds a clip (every thread
// of the process, the peer's likewise), the cores in use while probing, the share of the probing CPU
// spent on threads below normal priority, the RSS while probing beside the RSS of the same
// project before probing began, and the GUI thread's CPU a clip (the store's and thumbnailer's
// side of each answer).

#include "media/mediathumbnailer.h"
#include "media/playlistthumbnailstore.h"
#include "playlist/playlistmodel.h"
#include "bench/videooutput/benchmarkmain.h"
#include "support/mediagenerator.h"

#include <benchmark/benchmark.h>

#include <gst/app/gstappsink.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QUrl>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using plovis::test::MediaSpec;

constexpr int kClips = 200;       // through the store, per trial
constexpr int kPeerFiles = 100;   // through the in-process peer, per trial

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// `count` links to one generated 1080p clip with sound; empty when the encoders are missing.
QStringList clipLinks(int count)
{
    static QStringList links;
    if (links.size() >= count)
        return links.mid(0, count);
    const QString source = folder().filePath(QStringLiteral("clip1080.mp4"));
    MediaSpec spec;
    spec.kind = MediaSpec::Kind::VideoWithAudio;
    spec.durationMs = 4000;
    spec.width = 1920;
    spec.height = 1080;
    if (!QFileInfo::exists(source) && !plovis::test::generateMediaFile(source, spec))
        return {};
    QDir(folder().path()).mkdir(QStringLiteral("links"));
    links.clear();
    for (int i = 0; i < count; ++i) {
        const QString link = folder().filePath(QStringLiteral("links/%1.mp4").arg(i, 5, 10, QLatin1Char('0')));
        if (!QFileInfo(link).isSymLink() && !QFile::link(source, link))
            return {};
        links.append(link);
    }
    return links;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 rssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Samples every thread of the process every 20 ms: its CPU ticks and its nice value, the last
// reading of each thread kept, and the largest RSS seen.
class ThreadSampler
{
public:
    // The threads that already exist count only their CPU from now on: GStreamer's pooled
    // streaming threads live on from the peer's pipelines into the store's.
    ThreadSampler()
    {
        sample();
        for (auto& [tid, reading] : readings)
            reading.base = reading.ticks;
        worker = std::thread([this] { run(); });
    }
    ~ThreadSampler() { stop(); }
    void stop()
    {
        done.store(true);
        if (worker.joinable())
            worker.join();
    }
    // Share of the sampled CPU ticks (threads other than the GUI thread) at a nice value above 0.
    double lowPriorityShare(pid_t guiThread) const
    {
        double low = 0;
        double all = 0;
        for (const auto& [tid, reading] : readings) {
            if (tid == guiThread)
                continue;
            const double ticks = double(reading.ticks - reading.base);
            all += ticks;
            if (reading.nice > 0)
                low += ticks;
        }
        return all > 0 ? low / all : 0;
    }
    qint64 peakRssKiB() const { return peakRss; }

private:
    struct Reading {
        long long ticks = 0;
        long long base = 0;
        long nice = 0;
    };
    void run()
    {
        while (!done.load()) {
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        sample();
    }
    void sample()
    {
        peakRss = std::max(peakRss, rssKiB());
        const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& task : tasks) {
            // A thread may end between the listing and the read: its file then reads empty.
            QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const std::string text = stat.readAll().toStdString();
            const auto close = text.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream fields(text.substr(close + 2));
            std::string field;
            long long utime = 0;
            long long stime = 0;
            long nice = 0;
            // Fields from the state (3rd) on: utime is the 14th, stime the 15th, nice the 19th.
            for (int index = 3; fields >> field && index <= 19; ++index) {
                if (index == 14)
                    utime = std::stoll(field);
                else if (index == 15)
                    stime = std::stoll(field);
                else if (index == 19)
                    nice = std::stol(field);
            }
            Reading& reading = readings[task.toInt()];
            reading.ticks = std::max(reading.ticks, utime + stime);
            reading.nice = std::max(reading.nice, nice);
        }
    }
    std::atomic_bool done{false};
    std::map<int, Reading> readings;
    qint64 peakRss = 0;
    std::thread worker;
};

struct ProbeRun {
    double cpuSecondsPerClip = 0;
    double cores = 0;
    double lowPriorityShare = 0;
    double rssRatio = 0;
    double rssGrowthMiB = 0;
    double guiMsPerClip = 0;
    bool ok = false;
};

PlaylistDocument projectOf(const QStringList& files)
{
    PlaylistDocument document;
    PlaylistInfo info;
    info.number = 1;
    document.playlists.append(info);
    quint64 id = 0;
    for (const QString& file : files) {
        PlaylistItem item;
        item.id = ++id;
        item.playlistNumber = 1;
        item.row = int(id);
        item.filePath = file;
        item.displayName = QFileInfo(file).fileName();
        item.mediaType = PlaylistMediaType::Video;
        document.items.append(item);
    }
    document.nextItemId = id + 1;
    return document;
}

// The project opened, then every clip asked for as the playlist panel asks; ends when every
// clip has its facts or after five minutes.
ProbeRun probeProject(const QStringList& files)
{
    ProbeRun run;
    PlaylistModel model(nullptr, [](const QString&) { return true; }, 10000);
    const QSet<quint64> offline;
    if (!model.importPlaylistDocument(projectOf(files), nullptr, &offline))
        return run;
    PlaylistThumbnailStore store(&model, true, nullptr);
    // A project opened for the first time: no facts of an earlier round.
    MediaFactsCache noEarlierFacts{QString()};
    store.setMediaFactsCache(&noEarlierFacts);
    int answered = 0;
    QObject::connect(&store, &PlaylistThumbnailStore::thumbnailChanged, [&](quint64 itemId) {
        if (store.hasThumbnail(itemId))
            ++answered;
    });
    const qint64 idleRss = rssKiB();
    ThreadSampler sampler;
    const double cpuStart = cpuSeconds(RUSAGE_SELF);
    const double guiStart = threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    for (int row = 0; row < model.activeItemCount(); ++row)
        store.requestThumbnail(model.activeItemIdAt(row));
    // Answers and the timer wake the loop; the GUI thread sleeps in between, as in the program.
    QTimer wake;
    wake.start(100);
    while (answered < files.size() && wall.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double cpu = cpuSeconds(RUSAGE_SELF) - cpuStart;
    run.guiMsPerClip = (threadCpuMs() - guiStart) / files.size();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    sampler.stop();
    run.ok = answered == files.size() && store.mediaDuration(1).has_value();
    run.cpuSecondsPerClip = cpu / files.size();
    run.cores = cpu / seconds;
    run.lowPriorityShare = sampler.lowPriorityShare(gettid());
    run.rssRatio = double(sampler.peakRssKiB()) / double(idleRss);
    run.rssGrowthMiB = double(sampler.peakRssKiB() - idleRss) / 1024.0;
    return run;
}

// One file through the peer's pipeline: its first frame at thumbnail size and its duration;
// false when either is missing.
bool probeInPipeline(const QString& file)
{
    const QByteArray description =
        "uridecodebin uri=\"" + QUrl::fromLocalFile(file).toEncoded()
        + "\" ! queue max-size-buffers=2 ! videoconvert ! videoscale add-borders=true ! "
          "video/x-raw,format=RGBA,width=240,height=136,pixel-aspect-ratio=1/1 ! "
          "appsink name=sink sync=false max-buffers=1 drop=true";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.constData(), &error);
    g_clear_error(&error);
    if (!pipeline)
        return false;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    bool ok = false;
    if (sink && gst_element_set_state(pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE
        && gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND) == GST_STATE_CHANGE_SUCCESS) {
        if (GstSample* sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), 5 * GST_SECOND)) {
            GstMapInfo map;
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                QImage image(240, 136, QImage::Format_RGBA8888);
                if (map.size >= std::size_t(image.sizeInBytes())) {
                    std::memcpy(image.bits(), map.data, std::size_t(image.sizeInBytes()));
                    gint64 duration = -1;
                    ok = gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration) && duration > 0;
                }
                gst_buffer_unmap(buffer, &map);
            }
            gst_sample_unref(sample);
        }
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    if (sink)
        gst_object_unref(sink);
    gst_object_unref(pipeline);
    return ok;
}

// CPU seconds a file of the peer (every thread of the process), the files shared by two threads;
// negative when a file failed.
double pipelinePeerPerFile(const QStringList& files)
{
    std::atomic_int next{0};
    std::atomic_bool failed{false};
    const auto work = [&] {
        for (int index = next++; index < files.size(); index = next++) {
            if (!probeInPipeline(files.at(index)))
                failed.store(true);
        }
    };
    const double start = cpuSeconds(RUSAGE_SELF);
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
    const double perFile = (cpuSeconds(RUSAGE_SELF) - start) / files.size();
    return failed.load() ? -1.0 : perFile;
}

template<typename T>
T median(std::array<T, 3> values)
{
    std::sort(values.begin(), values.end());
    return values[1];
}

void BM_ProbeProjectBesideInProcessPipelines(benchmark::State& state)
{
    const QStringList files = clipLinks(kClips);
    if (files.isEmpty()) {
        state.SkipWithError("the generated clip is missing");
        return;
    }
    for (auto _ : state) {
        std::array<ProbeRun, 3> runs;
        std::array<double, 3> peer{};
        for (int trial = 0; trial < 3; ++trial) {
            runs[trial] = probeProject(files);
            peer[trial] = pipelinePeerPerFile(files.mid(trial * (kClips - kPeerFiles) / 2, kPeerFiles));
            if (!runs[trial].ok || peer[trial] < 0)
                state.SkipWithError("a clip got no facts");
        }
        const auto of = [&runs](double ProbeRun::*field) {
            return median<double>({runs[0].*field, runs[1].*field, runs[2].*field});
        };
        state.counters["ours_cpu_s_per_clip"] = of(&ProbeRun::cpuSecondsPerClip);
        state.counters["peer_cpu_s_per_file"] = median(peer);
        state.counters["ratio"] = of(&ProbeRun::cpuSecondsPerClip) / median(peer);
        state.counters["cores"] = of(&ProbeRun::cores);
        state.counters["low_priority_share"] = of(&ProbeRun::lowPriorityShare);
        state.counters["rss_over_idle"] = of(&ProbeRun::rssRatio);
        state.counters["rss_growth_mib"] = of(&ProbeRun::rssGrowthMiB);
        // The store keeps every clip's 240 x 136 RGBA thumbnail: 127.5 KiB a clip of the growth.
        state.counters["rss_growth_kib_per_clip"] = of(&ProbeRun::rssGrowthMiB) * 1024.0 / kClips;
        state.counters["gui_ms_per_clip"] = of(&ProbeRun::guiMsPerClip);
    }
    state.counters["clips"] = kClips;
}
BENCHMARK(BM_ProbeProjectBesideInProcessPipelines)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runOutputBenchmarks<QGuiApplication>(argc, argv);
}
