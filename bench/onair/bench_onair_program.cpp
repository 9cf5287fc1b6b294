// The whole `orvane` program on an X server of its own: CPU seconds per programme second with
// nothing ON AIR (a generated project, once start-up has settled) and with one generated
// 1920x1080 60 fps clip with sound ON AIR (Start Mode Play; the first clip is selected with Down
// and taken with Return, real key events through XTest), its output window beside the
// controller on a 6720x1080 screen, in the same run as three peers into the same X server:
// `gst-launch-1.0 playbin` of the same clip, and `filesrc ! decodebin ! videoconvert !
// videoscale ! compositor ! videoconvert ! ximagesink` of it at 1080p60 (the program's own frame
// rate), both shown at 1920x1080, and the same compositor pipeline doing the rest of the program's visible work
// ON AIR in its cheapest plain form (a tee to a 15 fps 960x540 monitor in a second window, a
// 5 ms level on its sound whose messages gst-launch reads), the peer that does the same work.
// The peers run alone one after another, and the same-work peer runs once more at the same time
// as the program ON AIR, its windows right of the program's (the fairer comparison: see
// programIdleAndOnAirBesidePlaybin).
// All play their sound to the same sound server: a PulseAudio daemon of
// the benchmark's own with a null sink (the program's `pulsesink`, playbin's and the
// pipeline's `pulsesink`; the peer beside the program to the server's second null sink), so each
// does the same sound work. CPU is utime + stime of
// /proc/<pid>/stat with those of the programs the process started (reaped or still running), so
// the load of other processes on a shared machine does not count; wall time only paces it. Wakeups are the voluntary + involuntary context switches of every thread
// (/proc/<pid>/task/*/status) a second. Frames shown: the program's PROGRAM_FPS records, the peers'
// fpsdisplaysink readings.
//
// Counters (medians of the rounds): load1, idle_cpu, onair_cpu (and idle_gui_cpu,
// onair_gui_cpu: the program's GUI thread alone), onair_present_fps,
// onair_deck_fps, onair_rss_mib, the same for playbin_, compositor_ and samework_, the ratios
// onair_per_playbin, onair_per_compositor, onair_per_samework (beside the mean of the same-work
// spans just before and just after the program; onair_per_samework_after the one after alone,
// samework_before_cpu the one before), rss_per_playbin,
// rss_per_compositor, the context switches a second idle_ctxsw_per_s, onair_ctxsw_per_s,
// playbin_ctxsw_per_s, compositor_ctxsw_per_s, samework_ctxsw_per_s, and taken (1 when every
// round's log shows the TAKE). Side by side: onair_per_samework_side (the ratio of the program's
// and the peer's cores over the same seconds), onair_side_cpu, onair_side_present_fps,
// onair_side_rss_mib, onair_side_ctxsw_per_s, the same for samework_side_ (its _fps),
// side_load1, and the servers' cores xserver_cpu (the program ON AIR alone), xserver_side_cpu,
// soundserver_side_cpu. Each round prints its line and the busiest threads (cores and context
// switches a second each) of the program ON AIR alone and of the same-work peer to stderr.
// BM_ProgramIdleAndOnAir25fpsBesidePlaybin is the same row on a 1080p 25 fps clip beside the same
// pipelines at 25 fps (the compositor pipeline's output at 25/1).
// A further row keeps a 4 s clip ON AIR on End Mode Repeat for minutes and reports the slope of
// the program's resident memory (see BM_ProgramOnRepeatResidentMemoryNoPeer).
// Another opens a generated project of many clips (1,000 unless ORVANE_BENCH_BIG_CLIPS says) and
// keeps a 1080p60 clip ON AIR while the clips' media facts come in (see
// BM_ProjectProbingWhileOnAir1080p60NoPeer). Another opens a 10,000-clip project twice and measures
// the idle program of the second opening (BM_IdleAfterReopeningProjectNoPeer).
// ORVANE_BENCH_SECONDS sets the measured span (default 10), ORVANE_BENCH_ROUNDS the rounds of the
// first rows (default 3); ORVANE_BENCH_PROGRAM runs another build of the program (a
// before-and-after comparison).
//
// Each row takes minutes (about 2 a round for the rows beside the peers, 6 for Repeat, about 3 for the
// probing of 1,000 clips), so the whole program takes about 30 minutes. Run one row at a time: each
// row makes its own clips, project, X server and sound server, and a filter runs nothing of the
// others, e.g.
//   bench_onair_program --benchmark_filter='BM_ProgramIdleAndOnAirBesidePlaybin$'
//   bench_onair_program --benchmark_filter='BM_ProgramIdleAndOnAir25fpsBesidePlaybin'
//   bench_onair_program --benchmark_filter='BM_ProgramIdleAndOnAirBesidePlaybinLayout/Y444'
// Every row is one repetition of its rounds (the rounds are its repetitions, interleaved with
// the peers): --benchmark_repetitions is ignored, so --benchmark_repetitions=3 runs the whole
// program once (about 40 minutes); the figures of a row are its counters (medians of its rounds).

#include "support/mediagenerator.h"
#include "support/privatepulseserver.h"

#include "playlist/playlistfiles.h"
#include "playlist/playlisttypes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

int measuredSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ORVANE_BENCH_SECONDS", &ok);
    return ok && seconds >= 2 && seconds <= 120 ? seconds : 10;
}

// The fields of a /proc stat line after the command name (which may hold spaces and
// parentheses, so the fields start after the last ')'); the state is the first.
std::optional<QList<QByteArray>> statFields(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // cstime, field 17 of the line, is the 15th after the name.
    if (fields.size() < 15)
        return std::nullopt;
    return fields;
}

double ticksToSeconds(const QByteArray& ticks)
{
    return ticks.toDouble() / double(sysconf(_SC_CLK_TCK));
}

// utime + stime in seconds from a /proc stat file (a process's, all its threads and those that
// ended, or one thread's); empty once it is gone.
std::optional<double> statCpuSeconds(const QString& path)
{
    const std::optional<QList<QByteArray>> fields = statFields(path);
    if (!fields)
        return std::nullopt;
    return ticksToSeconds(fields->at(11)) + ticksToSeconds(fields->at(12));
}

// utime + stime of a process (all its threads) in seconds and of the programs it started:
// those it has reaped (cutime + cstime) and those still running, found by their parent id, with
// theirs. The program starts a short device listing every few seconds; its work counts as the
// program's, as a peer's work in its own threads counts as the peer's. Empty once it is gone.
std::optional<double> processCpuSeconds(qint64 pid)
{
    struct Entry
    {
        qint64 parent = 0;
        double seconds = 0.0;  // its own and its reaped children's
    };
    const auto entryOf = [](const QString& path) -> std::optional<Entry> {
        const std::optional<QList<QByteArray>> fields = statFields(path);
        if (!fields)
            return std::nullopt;
        return Entry{fields->at(1).toLongLong(), ticksToSeconds(fields->at(11)) + ticksToSeconds(fields->at(12))
                                                     + ticksToSeconds(fields->at(13)) + ticksToSeconds(fields->at(14))};
    };
    const std::optional<Entry> self = entryOf(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!self)
        return std::nullopt;
    std::map<qint64, Entry> byPid;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 other = name.toLongLong(&number);
        if (!number || other == pid)
            continue;
        if (const std::optional<Entry> entry = entryOf(QStringLiteral("/proc/%1/stat").arg(other)))
            byPid[other] = *entry;
    }
    double seconds = self->seconds;
    std::vector<qint64> parents{pid};
    while (!parents.empty()) {
        const qint64 parent = parents.back();
        parents.pop_back();
        for (const auto& [child, entry] : byPid) {
            if (entry.parent != parent)
                continue;
            seconds += entry.seconds;
            parents.push_back(child);
        }
    }
    return seconds;
}

// Voluntary + involuntary context switches of one thread (its /proc status file): each is a
// wakeup of the thread (a voluntary one is a sleep it woke from, an involuntary one a preemption).
double threadSwitches(const QString& statusPath)
{
    QFile file(statusPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0.0;
    double switches = 0.0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
            switches += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
    }
    return switches;
}

// One thread at one moment: its name, CPU seconds and context switches so far.
struct ThreadSample
{
    QByteArray name;
    double cpuSeconds = 0.0;
    double switches = 0.0;
};

// A process at one moment: its whole CPU seconds (empty once it is gone) and each living thread.
struct ProcessSample
{
    std::optional<double> cpuSeconds;
    std::map<qint64, ThreadSample> threads;
};

ProcessSample sampleProcess(qint64 pid)
{
    ProcessSample sample;
    sample.cpuSeconds = processCpuSeconds(pid);
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& entry : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = tasks + QLatin1Char('/') + entry;
        const std::optional<double> cpu = statCpuSeconds(task + QStringLiteral("/stat"));
        if (!cpu)
            continue;  // ended meanwhile
        QFile comm(task + QStringLiteral("/comm"));
        const QByteArray name = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray("?");
        sample.threads[entry.toLongLong()] = ThreadSample{name, *cpu, threadSwitches(task + QStringLiteral("/status"))};
    }
    return sample;
}

// One thread's share of a span.
struct ThreadUse
{
    QByteArray name;
    qint64 tid = 0;
    double cores = 0.0;
    double switchesPerSecond = 0.0;
};

// What a process used over a span: cores (the whole process), its main thread's cores (the GUI
// thread of a Qt program), context switches a second summed over its threads, and each thread
// (most cores first); -1 when it ended meanwhile. A thread that ended within the span takes its
// switches with it (its CPU stays in the process's figure): the programs measured keep theirs.
struct SpanUse
{
    double cores = -1.0;
    double mainCores = -1.0;
    double switchesPerSecond = -1.0;
    std::vector<ThreadUse> threads;
};

SpanUse useBetween(qint64 pid, const ProcessSample& before, const ProcessSample& after, double wall)
{
    SpanUse use;
    if (!before.cpuSeconds || !after.cpuSeconds || wall <= 0)
        return use;
    use.cores = (*after.cpuSeconds - *before.cpuSeconds) / wall;
    double switches = 0.0;
    for (const auto& [tid, thread] : after.threads) {
        const auto earlier = before.threads.find(tid);
        const bool old = earlier != before.threads.end();
        const ThreadUse part{thread.name, tid, (thread.cpuSeconds - (old ? earlier->second.cpuSeconds : 0.0)) / wall,
                             (thread.switches - (old ? earlier->second.switches : 0.0)) / wall};
        switches += part.switchesPerSecond * wall;
        if (tid == pid)
            use.mainCores = old ? part.cores : -1.0;
        use.threads.push_back(part);
    }
    use.switchesPerSecond = switches / wall;
    std::sort(use.threads.begin(), use.threads.end(),
              [](const ThreadUse& a, const ThreadUse& b) { return a.cores > b.cores; });
    return use;
}

// What each of the processes used over the same next `seconds` of wall time (one entry a pid,
// in order; -1 figures for a pid of 0 or one that ended meanwhile).
std::vector<SpanUse> usesOver(const std::vector<qint64>& pids, int seconds)
{
    std::vector<ProcessSample> before;
    for (const qint64 pid : pids)
        before.push_back(pid > 0 ? sampleProcess(pid) : ProcessSample{});
    QElapsedTimer clock;
    clock.start();
    QThread::msleep(static_cast<unsigned long>(seconds) * 1000);
    std::vector<ProcessSample> after;
    for (const qint64 pid : pids)
        after.push_back(pid > 0 ? sampleProcess(pid) : ProcessSample{});
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    std::vector<SpanUse> uses;
    for (std::size_t i = 0; i < pids.size(); ++i)
        uses.push_back(useBetween(pids[i], before[i], after[i], wall));
    return uses;
}

// Cores the process used over the next `seconds` of wall time (and, when asked, its main
// thread); -1 when it ended meanwhile.
double coresOver(qint64 pid, int seconds, double* mainThreadCores = nullptr)
{
    const SpanUse use = usesOver({pid}, seconds).front();
    if (mainThreadCores)
        *mainThreadCores = use.mainCores;
    return use.cores;
}

// The few Xlib and XTest calls the operator needs, loaded at run time (no X headers needed):
// Display* is opaque, Window and Atom are unsigned long, Bool is int.
class XOperator
{
public:
    explicit XOperator(const QByteArray& displayName)
    {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!x11 || !xtst)
            return;
        bool ok = true;
        auto get = [&](void* library, const char* name, auto& function) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            ok = ok && function;
        };
        get(x11, "XOpenDisplay", openDisplay_);
        get(x11, "XCloseDisplay", closeDisplay_);
        get(x11, "XDefaultRootWindow", rootWindow_);
        get(x11, "XQueryTree", queryTree_);
        get(x11, "XInternAtom", internAtom_);
        get(x11, "XGetWindowProperty", getProperty_);
        get(x11, "XFree", free_);
        get(x11, "XSetInputFocus", setFocus_);
        get(x11, "XRaiseWindow", raise_);
        get(x11, "XKeysymToKeycode", keycode_);
        get(x11, "XSync", sync_);
        get(x11, "XMoveResizeWindow", moveResize_);
        get(x11, "XGetGeometry", geometry_);
        get(xtst, "XTestFakeKeyEvent", fakeKey_);
        if (ok)
            display_ = openDisplay_(displayName.constData());
    }
    ~XOperator()
    {
        if (display_)
            closeDisplay_(display_);
    }

    bool available() const { return display_ != nullptr; }

    // A top-level window whose _NET_WM_NAME contains the text; 0 when there is none.
    unsigned long findWindow(const QString& text)
    {
        unsigned long root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!queryTree_(display_, rootWindow_(display_), &root, &parent, &children, &count))
            return 0;
        const unsigned long nameAtom = internAtom_(display_, "_NET_WM_NAME", 0);
        unsigned long found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            unsigned long type = 0, items = 0, after = 0;
            int format = 0;
            unsigned char* value = nullptr;
            if (getProperty_(display_, children[i], nameAtom, 0, 1024, 0, 0, &type, &format, &items, &after, &value) == 0
                && value) {
                if (QString::fromUtf8(reinterpret_cast<const char*>(value), qsizetype(items)).contains(text))
                    found = children[i];
                free_(value);
            }
        }
        if (children)
            free_(children);
        return found;
    }

    // The top-level windows of GStreamer's own video sinks (ximagesink names its class so) and
    // their widths.
    std::vector<std::pair<unsigned long, int>> sinkWindows()
    {
        unsigned long root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::vector<std::pair<unsigned long, int>> found;
        if (!queryTree_(display_, rootWindow_(display_), &root, &parent, &children, &count))
            return found;
        const unsigned long classAtom = internAtom_(display_, "WM_CLASS", 0);
        for (unsigned int i = 0; i < count; ++i) {
            unsigned long type = 0, items = 0, after = 0;
            int format = 0;
            unsigned char* value = nullptr;
            if (getProperty_(display_, children[i], classAtom, 0, 256, 0, 0, &type, &format, &items, &after, &value) != 0
                || !value)
                continue;
            // Two NUL-ended strings: the instance, then the class.
            const bool sink = QByteArray(reinterpret_cast<const char*>(value), qsizetype(items)).contains("GStreamer");
            free_(value);
            int x = 0, y = 0;
            unsigned int width = 0, height = 0, border = 0, depth = 0;
            if (sink && geometry_(display_, children[i], &root, &x, &y, &width, &height, &border, &depth))
                found.push_back({children[i], int(width)});
        }
        if (children)
            free_(children);
        return found;
    }

    // Gives the window the keyboard (there is no window manager) and types one key.
    void typeKey(unsigned long window, unsigned long keysym)
    {
        raise_(display_, window);
        setFocus_(display_, window, 2 /* RevertToParent */, 0 /* CurrentTime */);
        sync_(display_, 0);
        QThread::msleep(200);
        const unsigned int code = keycode_(display_, keysym);
        fakeKey_(display_, code, 1, 0);
        fakeKey_(display_, code, 0, 30);
        sync_(display_, 0);
    }

    // Puts a top-level window on the given area of the screen (there is no window manager to refuse).
    void place(unsigned long window, int x, int y, int width, int height)
    {
        moveResize_(display_, window, x, y, unsigned(width), unsigned(height));
        sync_(display_, 0);
    }

private:
    void* (*openDisplay_)(const char*) = nullptr;
    int (*closeDisplay_)(void*) = nullptr;
    unsigned long (*rootWindow_)(void*) = nullptr;
    int (*queryTree_)(void*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned int*) = nullptr;
    unsigned long (*internAtom_)(void*, const char*, int) = nullptr;
    int (*getProperty_)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*, int*,
                        unsigned long*, unsigned long*, unsigned char**) = nullptr;
    int (*free_)(void*) = nullptr;
    int (*setFocus_)(void*, unsigned long, int, unsigned long) = nullptr;
    int (*raise_)(void*, unsigned long) = nullptr;
    unsigned char (*keycode_)(void*, unsigned long) = nullptr;
    int (*sync_)(void*, int) = nullptr;
    int (*moveResize_)(void*, unsigned long, int, int, unsigned int, unsigned int) = nullptr;
    int (*geometry_)(void*, unsigned long, unsigned long*, int*, int*, unsigned int*, unsigned int*, unsigned int*,
                     unsigned int*) = nullptr;
    int (*fakeKey_)(void*, unsigned int, int, unsigned long) = nullptr;
    void* display_ = nullptr;
};

constexpr unsigned long kKeyDown = 0xff54;
constexpr unsigned long kKeyReturn = 0xff0d;

// An Xvfb of our own on a display number nobody uses, one screen of the given size.
class VirtualServer
{
public:
    explicit VirtualServer(const QString& size = QStringLiteral("1920x1080"))
    {
        for (int number = 300 + int(getpid() % 400); number < 1100; ++number) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
                || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                continue;
            process_.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"),
                                                    QStringLiteral("0"), size + QStringLiteral("x24"),
                                                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!process_.waitForStarted(5000))
                return;
            for (int i = 0; i < 200 && process_.state() == QProcess::Running; ++i) {
                if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
                    name_ = QStringLiteral(":%1").arg(number).toLatin1();
                    QThread::msleep(200);
                    return;
                }
                QThread::msleep(50);
            }
            process_.kill();
            process_.waitForFinished();
        }
    }
    ~VirtualServer()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    QByteArray name() const { return name_; }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
    QByteArray name_;
};

void endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(8000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool logShows(const QString& folder, const QByteArray& text)
{
    QDirIterator files(folder, {QStringLiteral("*.jsonl")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
    }
    return false;
}

// Resident bytes of a process; -1 once it is gone.
double residentMiB(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return -1.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
                             : -1.0;
}

// The records of the program's log in the order written (parts by name, lines in order).
QList<QJsonObject> logRecords(const QString& folder)
{
    QStringList files;
    QDirIterator iterator(folder, {QStringLiteral("*.jsonl")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (iterator.hasNext())
        files.append(iterator.next());
    std::sort(files.begin(), files.end());
    QList<QJsonObject> records;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd())
            records.append(QJsonDocument::fromJson(file.readLine()).object());
    }
    return records;
}

// Their messages.
QStringList logMessages(const QString& folder)
{
    QStringList messages;
    for (const QJsonObject& record : logRecords(folder))
        messages.append(record.value(QStringLiteral("message")).toString());
    return messages;
}

// The number after "name=" in a record; -1 when it is not there.
double fieldOf(const QString& message, const QString& name)
{
    const QString key = name + QLatin1Char('=');
    const qsizetype at = message.indexOf(key);
    if (at < 0)
        return -1.0;
    const qsizetype from = at + key.size();
    qsizetype to = from;
    while (to < message.size() && message.at(to) != QLatin1Char(' '))
        ++to;
    bool ok = false;
    const double value = message.mid(from, to - from).toDouble(&ok);
    return ok ? value : -1.0;
}

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What one process did over a measured span: cores, frames shown per second, resident MiB at
// its end, context switches a second (-1 where not measured), and its threads.
struct SpanFigures
{
    double cores = -1.0;
    double presentedFps = -1.0;
    double residentMiB = -1.0;
    double switchesPerSecond = -1.0;
    std::vector<ThreadUse> threads;
};

// The frames rendered a second in fpsdisplaysink's last-message lines (one reading a second). An
// interval without drops reads "current: N, average: M", one with drops "fps: N, drop rate: M":
// both are read, else a peer that drops frames would have no reading or only its good seconds.
std::vector<double> fpsReadings(const QByteArray& output)
{
    std::vector<double> readings;
    const QByteArray key = "last-message = rendered: ";
    for (qsizetype at = output.indexOf(key); at >= 0; at = output.indexOf(key, at + 1)) {
        const qsizetype lineEnd = output.indexOf('\n', at);
        const QByteArray line = output.mid(at, lineEnd < 0 ? -1 : lineEnd - at);
        qsizetype from = -1;
        for (const QByteArray& rate : {QByteArrayLiteral(", current: "), QByteArrayLiteral(", fps: ")}) {
            if (const qsizetype found = line.indexOf(rate); found >= 0) {
                from = found + rate.size();
                break;
            }
        }
        if (from < 0)
            continue;
        qsizetype to = from;
        while (to < line.size() && (std::isdigit(static_cast<unsigned char>(line.at(to))) || line.at(to) == '.'))
            ++to;
        bool ok = false;
        const double value = line.mid(from, to - from).toDouble(&ok);
        if (ok)
            readings.push_back(value);
    }
    return readings;
}

// A gst-launch-1.0 pipeline (-v, so its fpsdisplaysink prints a reading a second) running while
// this lives, its output in a file.
class PeerRun
{
public:
    PeerRun(const QProcessEnvironment& environment, const QStringList& arguments, const QString& outputFile)
        : outputFile_(outputFile)
    {
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(outputFile, QIODevice::Truncate);
        process_.start(QStringLiteral("gst-launch-1.0"), QStringList{QStringLiteral("-v")} + arguments);
        started_ = process_.waitForStarted(10000);
    }
    ~PeerRun() { endProcess(process_); }

    bool started() const { return started_; }
    qint64 pid() const { return process_.processId(); }
    // The readings from here on are the span's.
    void markSpanStart() { spanStart_ = QFileInfo(outputFile_).size(); }
    // The median reading since the mark; -1 without one.
    double fpsSinceMark() const
    {
        QFile output(outputFile_);
        return output.open(QIODevice::ReadOnly) && output.seek(spanStart_) ? medianOf(fpsReadings(output.readAll()))
                                                                            : -1.0;
    }

private:
    QProcess process_;
    QString outputFile_;
    qint64 spanStart_ = 0;
    bool started_ = false;
};

// A peer pipeline measured alone over `seconds` once it has run for three: cores, the median
// reading within the span, RSS at its end, context switches a second.
SpanFigures measurePeer(const QProcessEnvironment& environment, int seconds, const QStringList& arguments,
                        const QString& outputFile)
{
    PeerRun peer(environment, arguments, outputFile);
    SpanFigures figures;
    if (peer.started()) {
        QThread::sleep(3);
        peer.markSpanStart();
        const SpanUse use = usesOver({peer.pid()}, seconds).front();
        figures.cores = use.cores;
        figures.switchesPerSecond = use.switchesPerSecond;
        figures.threads = use.threads;
        figures.residentMiB = residentMiB(peer.pid());
        figures.presentedFps = peer.fpsSinceMark();
    }
    return figures;
}

// fpsdisplaysink around ximagesink, without its text overlay: the frames the peer shows, counted.
QString countedXImageSink()
{
    return QStringLiteral("fpsdisplaysink video-sink=ximagesink text-overlay=false fps-update-interval=1000 sync=true");
}

// A one-clip project (Start Mode Play, the given End Mode) in the folder; empty on failure.
QString writeOneClipProject(const QTemporaryDir& folder, const QString& clip, PlaylistEndMode endMode,
                            QString* error)
{
    PlaylistDocument document;
    document.playlists.append(PlaylistInfo{1, QStringLiteral("Bench"), false, false, 0});
    document.activePlaylistNumber = 1;
    PlaylistItem item;
    item.id = document.nextItemId++;
    item.row = 1;
    item.playlistNumber = 1;
    item.filePath = clip;
    item.displayName = QStringLiteral("OnAir1080");
    item.mediaType = PlaylistMediaType::Video;
    item.settings.startMode = PlaylistStartMode::Play;
    item.settings.endMode = endMode;
    document.items.append(item);
    const QString project = folder.filePath(QStringLiteral("OnAirBench.orvane"));
    return writePlaylistFile(project, document, error) ? project : QString();
}

// The program's environment: our display, a home of its own, no network time, no session bus;
// the given sound server when there is one.
QProcessEnvironment programEnvironment(const QByteArray& display, const QString& home,
                                       const QString& soundServer = QString())
{
    QDir().mkpath(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("ORVANE_NTP_SERVER"), QStringLiteral("off"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!soundServer.isEmpty())
        environment.insert(QStringLiteral("PULSE_SERVER"), soundServer);
    return environment;
}

// Starts the program on the project and waits (up to 60 s) for its controller window; 0 when
// it did not appear.
unsigned long startProgram(QProcess& program, const QProcessEnvironment& environment, const QString& project,
                           XOperator& x)
{
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    const QString path = qEnvironmentVariable("ORVANE_BENCH_PROGRAM", QStringLiteral(ORVANE_PROGRAM_PATH));
    program.start(path, {QStringLiteral("--open-project"), project});
    if (!program.waitForStarted(10000))
        return 0;
    unsigned long window = 0;
    for (int i = 0; i < 600 && !window && program.state() == QProcess::Running; ++i) {
        QThread::msleep(100);
        window = x.findWindow(QStringLiteral("OnAirBench"));
    }
    return window;
}

// startProgram for a benchmark row: the row is skipped (and the program ended) when the
// window did not appear.
unsigned long startProgramForRow(benchmark::State& state, QProcess& program, const QProcessEnvironment& environment,
                                 const QString& project, XOperator& x)
{
    const unsigned long window = startProgram(program, environment, project, x);
    if (!window) {
        endProcess(program);
        state.SkipWithError("the controller window did not appear");
    }
    return window;
}

// A 1080p clip of `seconds` at `fps` with sound in MP4: a moving pattern (every frame differs) and
// a tone, its picture encoded from pictureFormat (8-bit 4:2:0 as most clips are, or another layout).
bool generateClip1080WithSound(const QString& clip, int seconds, int fps, QString* error,
                               const QString& pictureFormat = QStringLiteral("I420"))
{
    // A 10-bit clip on a loaded machine takes minutes to encode: bounded by 15, not the default 60 s.
    constexpr int kEncodeSeconds = 900;
    const bool ok = plovis::test::runPipelineDescription(
        QStringLiteral("videotestsrc num-buffers=%1 pattern=smpte horizontal-speed=8 ! "
                       "video/x-raw,width=1920,height=1080,framerate=%5/1 ! videoconvert ! %4 ! queue ! mux. "
                       "audiotestsrc num-buffers=%2 samplesperbuffer=1024 ! audio/x-raw,rate=48000,channels=2 ! "
                       "audioconvert ! avenc_aac ! aacparse ! queue ! mux. mp4mux name=mux ! filesink location=\"%3\"")
            .arg(seconds * fps)
            .arg(seconds * 48000 / 1024 + 1)
            .arg(clip, plovis::test::h264EncoderDescription(fps, pictureFormat))
            .arg(fps),
        {}, error, kEncodeSeconds);
    if (!ok && error && error->isEmpty())
        *error = QStringLiteral("encoding %1 took more than %2 s").arg(clip).arg(kEncodeSeconds);
    return ok;
}

// The one-minute load average now (the machine is shared: each figure goes with it).
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1.0;
}

// Takes the program's logs out of the way of the next round: removed, or kept under another
// suffix (".round<n>") when ORVANE_BENCH_KEEP is set.
void setLogsAside(const QString& folder, int round)
{
    const bool keep = qEnvironmentVariableIsSet("ORVANE_BENCH_KEEP");
    QDirIterator files(folder, {QStringLiteral("*.jsonl")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (keep)
            QFile::rename(path, path + QStringLiteral(".round%1").arg(round));
        else
            QFile::remove(path);
    }
}

// The program's presented and delivered frame rates from the PROGRAM_FPS records whose interval
// lies wholly within [from, to] (medians); -1 when there is none.
std::pair<double, double> programFrameRates(const QList<QJsonObject>& records, const QDateTime& from,
                                            const QDateTime& to)
{
    std::vector<double> presented, delivered;
    for (const QJsonObject& record : records) {
        const QString message = record.value(QStringLiteral("message")).toString();
        if (!message.startsWith(QStringLiteral("PROGRAM_FPS ")))
            continue;
        const QDateTime end =
            QDateTime::fromString(record.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
        const double interval = fieldOf(message, QStringLiteral("interval"));
        if (!end.isValid() || interval < 0 || end > to || end.addMSecs(qint64(-interval * 1000.0)) < from)
            continue;
        presented.push_back(fieldOf(message, QStringLiteral("present")));
        delivered.push_back(fieldOf(message, QStringLiteral("inputA")) + fieldOf(message, QStringLiteral("inputB")));
    }
    return {medianOf(presented), medianOf(delivered)};
}

// The time of the TAKE's record; `otherwise` when there is none.
QDateTime takeTime(const QList<QJsonObject>& records, const QDateTime& otherwise)
{
    for (const QJsonObject& record : records) {
        if (record.value(QStringLiteral("message")).toString().startsWith(QStringLiteral("TAKE item=1 ")))
            return QDateTime::fromString(record.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    }
    return otherwise;
}

// The sound server's daemon: the process whose command line names the configuration in the
// server's folder; 0 when none is found.
qint64 soundServerPid(const QString& address)
{
    const QString socket = address.mid(address.indexOf(QLatin1Char(':')) + 1);
    const QByteArray configuration = (QFileInfo(socket).absolutePath() + QStringLiteral("/daemon.pa")).toLocal8Bit();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (number && commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(configuration))
            return pid;
    }
    return 0;
}

// The peers' gst-launch-1.0 arguments on one clip at `fps`; sameWorkBeside is the same-work
// peer playing to the sound server's second sink, for the span beside the program.
struct PeerPipelines
{
    QStringList playbin, compositor, sameWork, sameWorkBeside;
};

PeerPipelines peerPipelines(const QString& clip, int fps)
{
    PeerPipelines pipelines;
    pipelines.playbin = {QStringLiteral("playbin"),
                         QStringLiteral("uri=") + QString::fromLatin1(QUrl::fromLocalFile(clip).toEncoded()),
                         QStringLiteral("audio-sink=pulsesink"),
                         // A bin of more than the sink, else gst-launch ghosts its pad twice.
                         QStringLiteral("video-sink=identity ! ") + countedXImageSink()};
    // The same clip decoded, mixed into 1080p frames at `fps` as the program makes them and
    // converted to what the window takes. The conversion after the mix is the cheapest plain way:
    // without it the compositor converts while it mixes, which costs more (1.06 to 1.15x). Only
    // the file name may hold spaces: it stays one argument. `mixOut` takes the mix to the
    // window, `soundOut` the sound to the sound server.
    const auto compositorPipeline = [&](const QString& mixOut, const QString& soundOut) {
        return QStringList{QStringLiteral("filesrc"), QStringLiteral("location=") + clip}
            + QStringLiteral("! decodebin name=decoder decoder. ! videoconvert ! videoscale ! compositor ! "
                             "video/x-raw,width=1920,height=1080,framerate=%1/1 ! %2 decoder. ! audioconvert ! "
                             "audioresample ! %3")
                  .arg(fps)
                  .arg(mixOut, soundOut)
                  .split(QLatin1Char(' '));
    };
    pipelines.compositor =
        compositorPipeline(QStringLiteral("videoconvert ! ") + countedXImageSink(), QStringLiteral("pulsesink"));
    // The same pipeline doing the rest of what the program visibly does ON AIR, each in its
    // cheapest plain form: a 15 fps 960x540 monitor of the mix (a leaky queue, so it never holds
    // the output back, dropping to 15 fps before it scales) in a second window, and a meter of
    // its sound at the program's 5 ms whose messages are read (gst-launch's bus watch takes every
    // message; without -m it does not print them, as the program does not).
    const QString mixAndMonitor =
        QStringLiteral("tee name=mix mix. ! queue ! videoconvert ! %1 mix. ! queue leaky=downstream "
                       "max-size-buffers=2 max-size-bytes=0 max-size-time=0 ! videorate drop-only=true max-rate=15 ! "
                       "videoscale ! video/x-raw,width=960,height=540 ! videoconvert ! ximagesink")
            .arg(countedXImageSink());
    const QString meter = QStringLiteral("level interval=5000000 post-messages=true ! pulsesink");
    pipelines.sameWork = compositorPipeline(mixAndMonitor, meter);
    // A sink's latency follows the lowest its streams ask for: on the program's sink the peer
    // would be woken at the program's sound timing (10 ms, about +20 % of its cores and +250
    // switches a second), not its own as when it plays alone. The second null sink is the same.
    pipelines.sameWorkBeside = compositorPipeline(
        mixAndMonitor, meter + QStringLiteral(" device=") + QLatin1String(plovis::test::PrivatePulseServer::kSinkB));
    return pipelines;
}

// What a row's rounds share: the environments, the project, the peers, the two servers.
struct RowSetup
{
    QProcessEnvironment programEnvironment;
    QProcessEnvironment peerEnvironment;
    QString project;
    QString home;
    QString peerOutput;
    PeerPipelines pipelines;
    qint64 xServerPid = 0, soundServerPid = 0;
    int seconds = 10;
};

// One round of the row below: the program idle and ON AIR, then ON AIR beside the same-work peer,
// then the three peers alone.
struct BesidePeersRound
{
    int number = 0;
    double load = -1.0;
    double sideLoad = -1.0;       // when the side-by-side span began
    double idleCores = -1.0;
    double idleGuiCores = -1.0;   // the GUI thread alone
    double idleSwitches = -1.0;   // context switches a second
    double onAirGuiCores = -1.0;
    double deckFps = -1.0;
    bool taken = false;
    SpanFigures program, playbin, compositor;
    SpanFigures sameWork;  // the compositor pipeline with the program's monitor and meter
    SpanFigures sameWorkBefore;  // the same, just before the program starts
    double xServerCores = -1.0, soundServerCores = -1.0;  // over the program's span ON AIR alone
    // The program ON AIR and the same-work peer over the same seconds, and the servers both use.
    SpanFigures sideProgram, sideSameWork;
    double sideXServerCores = -1.0, sideSoundServerCores = -1.0;
    bool sidePlaced = false;  // the peer's windows were put beside the program's
};

constexpr int kAreaWidth = 1920;
constexpr int kAreaHeight = 1080;
constexpr int kMonitorWidth = 960;
constexpr int kMonitorHeight = 540;

// The same-work peer started while the program is ON AIR, its output window right of the
// controller and its monitor right of that (ximagesink opens them at the screen's corner, over
// the program's output), and both measured over the same `seconds` once the peer has run for
// three, with the X server and the sound server they share. The program's frame rate over the
// span comes from its log afterwards: the span's times are kept in *from and *to.
void measureSideBySide(const RowSetup& setup, XOperator& x, qint64 programPid, BesidePeersRound* round,
                       QDateTime* from, QDateTime* to)
{
    std::vector<unsigned long> before;  // none of the peer's
    for (const auto& [window, width] : x.sinkWindows())
        before.push_back(window);
    PeerRun peer(setup.peerEnvironment, setup.pipelines.sameWorkBeside, setup.peerOutput);
    if (!peer.started())
        return;
    QElapsedTimer clock;
    clock.start();
    while (!round->sidePlaced && clock.elapsed() < 10000) {
        int placed = 0;
        for (const auto& [window, width] : x.sinkWindows()) {
            if (std::find(before.begin(), before.end(), window) != before.end())
                continue;
            if (width == kAreaWidth) {
                x.place(window, 2 * kAreaWidth, 0, kAreaWidth, kAreaHeight);
                ++placed;
            } else if (width == kMonitorWidth) {
                x.place(window, 3 * kAreaWidth, 0, kMonitorWidth, kMonitorHeight);
                ++placed;
            }
        }
        round->sidePlaced = placed == 2;
        if (!round->sidePlaced)
            QThread::msleep(50);
    }
    if (!round->sidePlaced)
        return;
    QThread::msleep(static_cast<unsigned long>(std::max<qint64>(3000 - clock.elapsed(), 1000)));
    round->sideLoad = loadAverage();
    peer.markSpanStart();
    *from = QDateTime::currentDateTimeUtc();
    const std::vector<SpanUse> uses =
        usesOver({programPid, peer.pid(), setup.xServerPid, setup.soundServerPid}, setup.seconds);
    *to = QDateTime::currentDateTimeUtc();
    round->sideProgram.cores = uses[0].cores;
    round->sideProgram.switchesPerSecond = uses[0].switchesPerSecond;
    round->sideProgram.threads = uses[0].threads;
    round->sideSameWork.cores = uses[1].cores;
    round->sideSameWork.switchesPerSecond = uses[1].switchesPerSecond;
    round->sideSameWork.threads = uses[1].threads;
    round->sideSameWork.residentMiB = residentMiB(peer.pid());
    round->sideSameWork.presentedFps = peer.fpsSinceMark();
    round->sideXServerCores = uses[2].cores;
    round->sideSoundServerCores = uses[3].cores;
}

// The program on its project with its output window on the left 1920x1080 of the screen and
// the controller right of it, idle for `seconds`, then the first clip taken and ON AIR for
// `seconds`, then ON AIR beside the same-work peer for `seconds`. False when a window did not
// appear.
bool measureProgramRound(const RowSetup& setup, XOperator& x, BesidePeersRound* round)
{
    QProcess program;
    const unsigned long controller = startProgram(program, setup.programEnvironment, setup.project, x);
    unsigned long output = 0;
    for (int i = 0; i < 50 && controller && !output; ++i) {
        output = x.findWindow(QStringLiteral("Orvane Player"));
        if (!output)
            QThread::msleep(100);
    }
    if (!output) {
        endProcess(program);
        return false;
    }
    const auto placeWindows = [&] {
        x.place(output, 0, 0, kAreaWidth, kAreaHeight);
        x.place(controller, kAreaWidth, 0, kAreaWidth, kAreaHeight);
    };
    placeWindows();
    QThread::sleep(5);  // start-up work (media checks, first paints) settles
    placeWindows();     // again, in case start-up placed one of them after the first time
    const SpanUse idle = usesOver({program.processId()}, setup.seconds).front();
    round->idleCores = idle.cores;
    round->idleGuiCores = idle.mainCores;
    round->idleSwitches = idle.switchesPerSecond;
    x.typeKey(controller, kKeyDown);    // selects the first clip; its standby is prepared
    QThread::sleep(4);
    const QDateTime keyTime = QDateTime::currentDateTimeUtc();
    x.typeKey(controller, kKeyReturn);  // TAKE; Start Mode Play starts it
    QThread::sleep(2);
    const std::vector<SpanUse> alone =
        usesOver({program.processId(), setup.xServerPid, setup.soundServerPid}, setup.seconds);
    const QDateTime aloneEnd = QDateTime::currentDateTimeUtc();
    round->program.cores = alone[0].cores;
    round->onAirGuiCores = alone[0].mainCores;
    round->program.switchesPerSecond = alone[0].switchesPerSecond;
    round->program.threads = alone[0].threads;
    round->xServerCores = alone[1].cores;
    round->soundServerCores = alone[2].cores;
    round->program.residentMiB = residentMiB(program.processId());
    QDateTime sideFrom, sideTo;
    measureSideBySide(setup, x, program.processId(), round, &sideFrom, &sideTo);
    round->sideProgram.residentMiB = residentMiB(program.processId());
    endProcess(program);
    round->taken = logShows(setup.home, "TAKE item=1 ");
    const QList<QJsonObject> records = logRecords(setup.home);
    std::tie(round->program.presentedFps, round->deckFps) =
        programFrameRates(records, takeTime(records, keyTime), aloneEnd);
    if (sideFrom.isValid())
        round->sideProgram.presentedFps = programFrameRates(records, sideFrom, sideTo).first;
    setLogsAside(setup.home, round->number);  // the next round reads its own records
    return true;
}

// The three peers alone, one after another, on the same clip into the same X server and sound
// server, each shown at 1920x1080 and `fps` frames a second.
void measurePeersRound(const RowSetup& setup, BesidePeersRound* round)
{
    // The same-work peer first: it closes the bracket around the program's span.
    round->sameWork = measurePeer(setup.peerEnvironment, setup.seconds, setup.pipelines.sameWork, setup.peerOutput);
    round->playbin = measurePeer(setup.peerEnvironment, setup.seconds, setup.pipelines.playbin, setup.peerOutput);
    round->compositor = measurePeer(setup.peerEnvironment, setup.seconds, setup.pipelines.compositor, setup.peerOutput);
}

double ratioOf(double ours, double theirs)
{
    return ours >= 0 && theirs > 0 ? ours / theirs : -1.0;
}

// The program's span alone beside the mean of the same-work peer's spans just before and just
// after it: a load that moves steadily across the round moves both sides alike.
double bracketedSameWorkRatio(const BesidePeersRound& round)
{
    if (round.sameWorkBefore.cores <= 0 || round.sameWork.cores <= 0)
        return -1.0;
    return ratioOf(round.program.cores, (round.sameWorkBefore.cores + round.sameWork.cores) / 2.0);
}

// A line of a round's busiest threads of a process (cores and context switches a second each).
void printThreads(int round, const char* what, const std::vector<ThreadUse>& threads, std::size_t shown)
{
    QByteArray text;
    for (std::size_t i = 0; i < std::min(shown, threads.size()); ++i) {
        text += QStringLiteral("%1%2[%3] %4 cores %5/s")
                    .arg(i ? QStringLiteral(", ") : QString(), QString::fromLatin1(threads[i].name))
                    .arg(threads[i].tid)
                    .arg(threads[i].cores, 0, 'f', 3)
                    .arg(threads[i].switchesPerSecond, 0, 'f', 0)
                    .toLatin1();
    }
    std::fprintf(stderr, "round %d %s (%zu threads): %s\n", round, what, threads.size(), text.constData());
    // Threads of one name summed (a decoder's frame threads share their creator's name).
    std::map<QByteArray, std::pair<int, double>> byName;
    for (const ThreadUse& thread : threads) {
        auto& [count, cores] = byName[thread.name];
        ++count;
        cores += thread.cores;
    }
    std::vector<std::pair<QByteArray, std::pair<int, double>>> sums(byName.begin(), byName.end());
    std::sort(sums.begin(), sums.end(), [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
    text.clear();
    for (std::size_t i = 0; i < std::min(shown, sums.size()); ++i) {
        text += QStringLiteral("%1%2 x%3 %4")
                    .arg(i ? QStringLiteral(", ") : QString(), QString::fromLatin1(sums[i].first))
                    .arg(sums[i].second.first)
                    .arg(sums[i].second.second, 0, 'f', 3)
                    .toLatin1();
    }
    std::fprintf(stderr, "round %d %s by name: %s\n", round, what, text.constData());
}

// A round's line, then the busiest threads of the program ON AIR alone and of the same-work peer
// alone and side by side, on stderr.
void printRound(const BesidePeersRound& round)
{
    std::fprintf(stderr,
                 "round %d load %.1f: program %.3f cores (GUI thread %.3f) %.1f fps %.0f MiB (decks %.1f fps, "
                 "idle %.3f, GUI thread %.3f), "
                 "playbin %.3f cores %.1f fps %.0f MiB, compositor %.3f cores %.1f fps %.0f MiB; "
                 "%.2fx the compositor pipeline, %.2fx playbin; the same work %.3f cores %.1f fps %.0f MiB, "
                 "%.2fx it (before the program %.3f cores %.1f fps, %.2fx the two); side by side (load %.1f, windows %s): program %.3f cores %.1f fps, the same work %.3f "
                 "cores %.1f fps, %.2fx it, X server %.3f cores (alone %.3f), sound server %.3f (alone %.3f); "
                 "switches/s: program %.0f (idle %.0f, side by side %.0f), playbin %.0f, compositor %.0f, the same "
                 "work %.0f (side by side %.0f)\n",
                 round.number, round.load, round.program.cores, round.onAirGuiCores, round.program.presentedFps,
                 round.program.residentMiB, round.deckFps, round.idleCores, round.idleGuiCores, round.playbin.cores,
                 round.playbin.presentedFps, round.playbin.residentMiB, round.compositor.cores,
                 round.compositor.presentedFps, round.compositor.residentMiB,
                 ratioOf(round.program.cores, round.compositor.cores), ratioOf(round.program.cores, round.playbin.cores),
                 round.sameWork.cores, round.sameWork.presentedFps, round.sameWork.residentMiB,
                 ratioOf(round.program.cores, round.sameWork.cores), round.sameWorkBefore.cores,
                 round.sameWorkBefore.presentedFps, bracketedSameWorkRatio(round), round.sideLoad,
                 round.sidePlaced ? "apart" : "NOT PLACED", round.sideProgram.cores, round.sideProgram.presentedFps,
                 round.sideSameWork.cores, round.sideSameWork.presentedFps,
                 ratioOf(round.sideProgram.cores, round.sideSameWork.cores), round.sideXServerCores,
                 round.xServerCores, round.sideSoundServerCores, round.soundServerCores,
                 round.program.switchesPerSecond, round.idleSwitches, round.sideProgram.switchesPerSecond,
                 round.playbin.switchesPerSecond, round.compositor.switchesPerSecond, round.sameWork.switchesPerSecond,
                 round.sideSameWork.switchesPerSecond);
    printThreads(round.number, "program threads ON AIR alone", round.program.threads, 12);
    printThreads(round.number, "program threads side by side", round.sideProgram.threads, 12);
    printThreads(round.number, "same-work peer threads alone", round.sameWork.threads, 8);
    printThreads(round.number, "same-work peer threads side by side", round.sideSameWork.threads, 8);
}

// The whole program beside the peers, `rounds` times (ORVANE_BENCH_ROUNDS, default 3) on one
// 1080p clip with sound at `fps`: the program's output window and the controller side by side on
// the left of a 6720x1080 screen, the peers' windows 1920x1080 right of them, all playing to one
// sound server of the row's own. Each counter is the median over the rounds; a ratio is the
// median of the rounds' own ratios.
//
// The sequential ratios (onair_per_samework and the others) set the program's span beside a
// peer's span taken seconds to minutes later: each carries how the shared machine's load moved
// in between (a round's ratio swung 0.72 to 1.24x), and at low load it reads higher (idle CPUs
// sleep deeper and clock down, so each of the program's many cross-thread wakeups costs more).
// So the same-work peer runs just before the program and again just after it, and
// onair_per_samework sets the program beside the mean of the two: a load that moves steadily
// over the round moves both sides alike.
// onair_per_samework_side runs the program ON AIR and the same-work peer at the same time over
// the same seconds, so both see the same load, clock speeds, caches and memory traffic: what
// moves one moves the other, and the ratio keeps only what differs between them. What could
// still tilt it: the single-threaded Xvfb or the sound server becoming the bottleneck (a client
// waiting on it sleeps rather than spends, and drops frames), so the round line gives both
// servers' cores alone and side by side and both frame rates over the span, which must stay at
// the clip's rate; the peer's windows go beside the program's, as neither may cover the other
// (a covered window costs the X server less, not its client); and a shared sound sink, whose
// latency the lower of the two streams sets, would make the peer refill at the program's sound
// timing, so the peer plays to the server's second sink. Each also slows the other a little by
// sharing cores and memory; that is alike for both, and the sequential figures stay beside it
// for the cost of each alone.
void programIdleAndOnAirBesidePlaybin(benchmark::State& state, const QString& pictureFormat, int fps = 60)
{
    const int seconds = measuredSeconds();
    bool ok = false;
    const int requestedRounds = qEnvironmentVariableIntValue("ORVANE_BENCH_ROUNDS", &ok);
    const int rounds = ok && requestedRounds >= 1 && requestedRounds <= 9 ? requestedRounds : 3;
    QTemporaryDir folder;
    // The program's home (settings, logs) is kept for a look afterwards when asked.
    folder.setAutoRemove(!qEnvironmentVariableIsSet("ORVANE_BENCH_KEEP"));
    if (!folder.autoRemove())
        std::fprintf(stderr, "bench folder %s\n", qPrintable(folder.path()));
    const QString clip = folder.filePath(QStringLiteral("onair1080p%1.mp4").arg(fps));
    QString error;
    // Long enough for both spans ON AIR (alone, then beside the peer) and their settling.
    if (!folder.isValid() || !generateClip1080WithSound(clip, 2 * seconds + 15, fps, &error, pictureFormat)) {
        state.SkipWithError(qPrintable(QStringLiteral("no clip: ") + error));
        return;
    }
    RowSetup setup;
    setup.seconds = seconds;
    setup.project = writeOneClipProject(folder, clip, PlaylistEndMode::Stop, &error);
    if (setup.project.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("no project: ") + error));
        return;
    }
    VirtualServer server(QStringLiteral("%1x%2").arg(3 * kAreaWidth + kMonitorWidth).arg(kAreaHeight));
    if (server.name().isEmpty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    XOperator x(server.name());
    if (!x.available()) {
        state.SkipWithError("libX11/libXtst not loadable or display not reachable");
        return;
    }
    plovis::test::PrivatePulseServer soundServer;
    if (!soundServer.start(&error)) {
        state.SkipWithError(qPrintable(QStringLiteral("no sound server: ") + error));
        return;
    }
    setup.home = folder.filePath(QStringLiteral("home"));
    setup.programEnvironment = programEnvironment(server.name(), setup.home, soundServer.serverAddress());
    // The peers get the user's own environment (and GStreamer registry: a fresh one would be
    // scanned first), only the display and the sound server are ours.
    setup.peerEnvironment = QProcessEnvironment::systemEnvironment();
    setup.peerEnvironment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.name()));
    setup.peerEnvironment.insert(QStringLiteral("PULSE_SERVER"), soundServer.serverAddress());
    setup.peerOutput = folder.filePath(QStringLiteral("peer.log"));
    setup.pipelines = peerPipelines(clip, fps);
    setup.xServerPid = server.pid();
    setup.soundServerPid = soundServerPid(soundServer.serverAddress());

    for (auto _ : state) {
        std::vector<BesidePeersRound> done;
        for (int i = 0; i < rounds; ++i) {
            BesidePeersRound round;
            round.number = i + 1;
            round.load = loadAverage();
            round.sameWorkBefore =
                measurePeer(setup.peerEnvironment, setup.seconds, setup.pipelines.sameWork, setup.peerOutput);
            if (!measureProgramRound(setup, x, &round)) {
                state.SkipWithError("a window of the program did not appear");
                break;
            }
            measurePeersRound(setup, &round);
            printRound(round);
            done.push_back(round);
        }
        if (done.size() != std::size_t(rounds))
            break;
        const auto median = [&done](auto figure) {
            std::vector<double> values;
            for (const BesidePeersRound& round : done)
                values.push_back(figure(round));
            return medianOf(values);
        };
        state.counters["load1"] = median([](const auto& r) { return r.load; });
        state.counters["idle_cpu"] = median([](const auto& r) { return r.idleCores; });
        state.counters["idle_gui_cpu"] = median([](const auto& r) { return r.idleGuiCores; });
        state.counters["idle_ctxsw_per_s"] = median([](const auto& r) { return r.idleSwitches; });
        // A span's four figures as counters: <prefix>_cpu, _<fps>, _rss_mib and _ctxsw_per_s.
        const auto spanCounters = [&](const std::string& prefix, const char* fps, auto span) {
            state.counters[prefix + "_cpu"] = median([&](const auto& r) { return span(r).cores; });
            state.counters[prefix + "_" + fps] = median([&](const auto& r) { return span(r).presentedFps; });
            state.counters[prefix + "_rss_mib"] = median([&](const auto& r) { return span(r).residentMiB; });
            state.counters[prefix + "_ctxsw_per_s"] = median([&](const auto& r) { return span(r).switchesPerSecond; });
        };
        spanCounters("onair", "present_fps", [](const BesidePeersRound& r) { return r.program; });
        spanCounters("playbin", "fps", [](const BesidePeersRound& r) { return r.playbin; });
        spanCounters("compositor", "fps", [](const BesidePeersRound& r) { return r.compositor; });
        spanCounters("samework", "fps", [](const BesidePeersRound& r) { return r.sameWork; });
        spanCounters("onair_side", "present_fps", [](const BesidePeersRound& r) { return r.sideProgram; });
        spanCounters("samework_side", "fps", [](const BesidePeersRound& r) { return r.sideSameWork; });
        state.counters["onair_gui_cpu"] = median([](const auto& r) { return r.onAirGuiCores; });
        state.counters["onair_deck_fps"] = median([](const auto& r) { return r.deckFps; });
        state.counters["samework_before_cpu"] = median([](const auto& r) { return r.sameWorkBefore.cores; });
        state.counters["onair_per_samework"] = median([&](const auto& r) { return bracketedSameWorkRatio(r); });
        state.counters["onair_per_samework_after"] =
            median([&](const auto& r) { return ratioOf(r.program.cores, r.sameWork.cores); });
        state.counters["onair_per_playbin"] = median([&](const auto& r) { return ratioOf(r.program.cores, r.playbin.cores); });
        state.counters["onair_per_compositor"] =
            median([&](const auto& r) { return ratioOf(r.program.cores, r.compositor.cores); });
        state.counters["rss_per_playbin"] =
            median([&](const auto& r) { return ratioOf(r.program.residentMiB, r.playbin.residentMiB); });
        state.counters["rss_per_compositor"] =
            median([&](const auto& r) { return ratioOf(r.program.residentMiB, r.compositor.residentMiB); });
        state.counters["side_load1"] = median([](const auto& r) { return r.sideLoad; });
        state.counters["onair_per_samework_side"] =
            median([&](const auto& r) { return ratioOf(r.sideProgram.cores, r.sideSameWork.cores); });
        state.counters["xserver_cpu"] = median([](const auto& r) { return r.xServerCores; });
        state.counters["xserver_side_cpu"] = median([](const auto& r) { return r.sideXServerCores; });
        state.counters["soundserver_side_cpu"] = median([](const auto& r) { return r.sideSoundServerCores; });
        state.counters["taken"] = std::all_of(done.begin(), done.end(), [](const auto& r) { return r.taken; }) ? 1 : 0;
        const bool measured = std::all_of(done.begin(), done.end(), [](const BesidePeersRound& r) {
            return r.idleCores >= 0 && r.program.cores >= 0 && r.playbin.cores >= 0 && r.compositor.cores >= 0
                && r.sameWork.cores >= 0 && r.sameWorkBefore.cores >= 0 && r.sideProgram.cores >= 0 && r.sideSameWork.cores >= 0;
        });
        if (!measured)
            state.SkipWithError("a process ended during its measurement (or the peer's windows were not placed)");
    }
}

void BM_ProgramIdleAndOnAirBesidePlaybin(benchmark::State& state)
{
    programIdleAndOnAirBesidePlaybin(state, QStringLiteral("I420"));
}

BENCHMARK(BM_ProgramIdleAndOnAirBesidePlaybin)->Unit(benchmark::kSecond);

// A 1080p 25 fps clip ON AIR beside the same two pipelines at 25 fps.
void BM_ProgramIdleAndOnAir25fpsBesidePlaybin(benchmark::State& state)
{
    programIdleAndOnAirBesidePlaybin(state, QStringLiteral("I420"), 25);
}

BENCHMARK(BM_ProgramIdleAndOnAir25fpsBesidePlaybin)->Unit(benchmark::kSecond);

// The same row on clips of the other layouts a deck meets: 10-bit 4:2:0 and 4:2:2 (broadcast), 4:4:4.
void BM_ProgramIdleAndOnAirBesidePlaybinLayout(benchmark::State& state, const char* pictureFormat)
{
    programIdleAndOnAirBesidePlaybin(state, QString::fromLatin1(pictureFormat));
}

BENCHMARK_CAPTURE(BM_ProgramIdleAndOnAirBesidePlaybinLayout, I420_10LE, "I420_10LE")
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ProgramIdleAndOnAirBesidePlaybinLayout, I422_10LE, "I422_10LE")
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ProgramIdleAndOnAirBesidePlaybinLayout, Y444, "Y444")
    ->Unit(benchmark::kSecond);

// Least-squares slope of (seconds, MiB) pairs, in MiB a minute.
double slopePerMinute(const std::vector<std::pair<double, double>>& samples)
{
    const double n = double(samples.size());
    double sumX = 0, sumY = 0, sumXY = 0, sumXX = 0;
    for (const auto& [x, y] : samples) {
        sumX += x;
        sumY += y;
        sumXY += x * y;
        sumXX += x * x;
    }
    const double denominator = n * sumXX - sumX * sumX;
    return denominator > 0 ? 60.0 * (n * sumXY - sumX * sumY) / denominator : 0.0;
}

// The whole program with a 4 s 1080p clip ON AIR on End Mode Repeat (taken as above), its
// resident memory read every second from 90 s to the end of the span (330 s from the TAKE,
// ORVANE_BENCH_REPEAT_SECONDS sets another end, at least 120): the growth of the median and of
// the minimum from the first 30 s to the last 30 s, the least-squares slope, and whether the
// log shows the TAKE and a repeat. No outside peer: the program against itself.
void BM_ProgramOnRepeatResidentMemoryNoPeer(benchmark::State& state)
{
    bool ok = false;
    const int requested = qEnvironmentVariableIntValue("ORVANE_BENCH_REPEAT_SECONDS", &ok);
    const int span = ok && requested >= 120 ? requested : 330;
    constexpr int kSettledSecond = 90;
    QTemporaryDir folder;
    folder.setAutoRemove(!qEnvironmentVariableIsSet("ORVANE_BENCH_KEEP"));
    const QString clip = folder.filePath(QStringLiteral("repeat1080.mp4"));
    plovis::test::MediaSpec media;
    media.width = 1920;
    media.height = 1080;
    media.framesPerSecond = 25;
    media.durationMs = 4000;
    QString error;
    const QString project = folder.isValid() && plovis::test::generateMediaFile(clip, media, &error)
        ? writeOneClipProject(folder, clip, PlaylistEndMode::Repeat, &error)
        : QString();
    VirtualServer server;
    XOperator x(server.name());
    if (project.isEmpty() || server.name().isEmpty() || !x.available()) {
        state.SkipWithError(qPrintable(QStringLiteral("no clip, project or X server: ") + error));
        return;
    }
    const QString home = folder.filePath(QStringLiteral("home"));
    const QProcessEnvironment environment = programEnvironment(server.name(), home);
    for (auto _ : state) {
        QProcess program;
        const unsigned long window = startProgramForRow(state, program, environment, project, x);
        if (!window)
            break;
        QThread::sleep(5);
        x.typeKey(window, kKeyDown);
        QThread::sleep(4);
        x.typeKey(window, kKeyReturn);
        std::vector<std::pair<double, double>> settled;
        double atSettled = -1.0;
        double last = -1.0;
        QElapsedTimer clock;
        clock.start();
        for (int second = 1; second <= span; ++second) {
            QThread::msleep(qMax<qint64>(0, second * 1000 - clock.elapsed()));
            last = residentMiB(program.processId());
            if (last < 0)
                break;
            if (second == kSettledSecond)
                atSettled = last;
            if (second >= kSettledSecond)
                settled.push_back({double(second), last});
        }
        endProcess(program);
        state.counters["taken"] = logShows(home, "TAKE item=1 ") ? 1 : 0;
        state.counters["repeated"] = logShows(home, "AUTO PROGRAM repeat item=1") ? 1 : 0;
        // Each pass swaps deck graphs, so the RSS saws up and down by tens of MiB within a pass:
        // the first and the last 30 s are compared by their medians and their minimums.
        const auto between = [&settled](double from, double to) {
            std::vector<double> values;
            for (const auto& [second, mib] : settled) {
                if (second >= from && second < to)
                    values.push_back(mib);
            }
            std::sort(values.begin(), values.end());
            return values;
        };
        const std::vector<double> first = between(kSettledSecond, kSettledSecond + 30);
        const std::vector<double> lastWindow = between(span - 30, span + 1);
        if (!first.empty() && !lastWindow.empty()) {
            state.counters["rss_median_growth_mib"] = lastWindow[lastWindow.size() / 2] - first[first.size() / 2];
            state.counters["rss_minimum_growth_mib"] = lastWindow.front() - first.front();
        }
        state.counters["rss_mib_at_90s"] = atSettled;
        state.counters["rss_mib_at_end"] = last;
        state.counters["rss_mib_per_minute"] = slopePerMinute(settled);
        state.counters["span_s"] = span;
        if (last < 0 || atSettled < 0)
            state.SkipWithError("the program ended during the span");
    }
}
BENCHMARK(BM_ProgramOnRepeatResidentMemoryNoPeer)->Unit(benchmark::kSecond);

// A 1080p60 H.264 clip of `seconds` (even) in AVI: two seconds of a moving pattern encoded once as
// a byte stream, repeated end to end and put in a container that counts frames, so the long clip
// costs seconds to make.
bool generateLongClip1080p60(const QTemporaryDir& folder, const QString& clip, int seconds, QString* error)
{
    const QString piece = folder.filePath(QStringLiteral("piece1080p60.h264"));
    const QString stream = folder.filePath(QStringLiteral("long1080p60.h264"));
    if (!plovis::test::runPipelineDescription(
            QStringLiteral("videotestsrc num-buffers=120 pattern=smpte horizontal-speed=8 ! "
                           "video/x-raw,width=1920,height=1080,framerate=60/1 ! videoconvert ! video/x-raw,format=I420 ! "
                           "x264enc speed-preset=ultrafast key-int-max=60 ! video/x-h264,stream-format=byte-stream ! "
                           "filesink location=\"%1\"")
                .arg(piece),
            {}, error))
        return false;
    QFile in(piece);
    QFile out(stream);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + stream;
        return false;
    }
    const QByteArray bytes = in.readAll();
    for (int i = 0; i < seconds / 2; ++i)
        out.write(bytes);
    out.close();
    const bool ok = plovis::test::runPipelineDescription(
        QStringLiteral("filesrc location=\"%1\" ! video/x-h264,stream-format=byte-stream,framerate=60/1 ! h264parse ! "
                       "avimux ! filesink location=\"%2\"")
            .arg(stream, clip),
        {}, error);
    QFile::remove(stream);
    return ok;
}

// The big project: the ON AIR clip first (Start Mode Play), then links to one short
// 1080p clip with sound, each its own file for the thumbnailer; no clip has a known length.
QString writeBigProject(const QTemporaryDir& folder, const QString& onAirClip, const QString& probedClip, int clips,
                        QString* error)
{
    PlaylistDocument document;
    document.playlists.append(PlaylistInfo{1, QStringLiteral("Bench"), false, false, 0});
    document.activePlaylistNumber = 1;
    QDir(folder.path()).mkdir(QStringLiteral("links"));
    document.items.reserve(clips);
    for (int row = 1; row <= clips; ++row) {
        PlaylistItem item;
        item.id = document.nextItemId++;
        item.row = row;
        item.playlistNumber = 1;
        item.mediaType = PlaylistMediaType::Video;
        if (row == 1) {
            item.filePath = onAirClip;
            item.settings.startMode = PlaylistStartMode::Play;
        } else {
            item.filePath = folder.filePath(QStringLiteral("links/%1.mp4").arg(row, 5, 10, QLatin1Char('0')));
            if (!QFile::link(probedClip, item.filePath)) {
                *error = QStringLiteral("cannot link ") + item.filePath;
                return {};
            }
        }
        item.displayName = QStringLiteral("Clip %1").arg(row);
        document.items.append(item);
    }
    const QString project = folder.filePath(QStringLiteral("OnAirBenchBig.orvane"));
    return writePlaylistFile(project, document, error) ? project : QString();
}

// With ORVANE_BENCH_KEEP set the row's folder stays, and its path is told.
void keepFolderWhenAsked(QTemporaryDir& folder)
{
    folder.setAutoRemove(!qEnvironmentVariableIsSet("ORVANE_BENCH_KEEP"));
    if (!folder.autoRemove())
        std::fprintf(stderr, "bench folder %s\n", qPrintable(folder.path()));
}

// False, and the row skipped, without a project or a usable X server.
bool bigProjectRowReady(benchmark::State& state, const QString& project, const VirtualServer& server,
                        const XOperator& x, const QString& error)
{
    if (!project.isEmpty() && !server.name().isEmpty() && x.available())
        return true;
    state.SkipWithError(qPrintable(QStringLiteral("no clips, project or X server: ") + error));
    return false;
}

// The program opens a generated project of ORVANE_BENCH_BIG_CLIPS clips (default 1,000, at most
// 10,000: 10,000 take the facts some minutes; the figure to compare is the facts' ms a clip) (the
// first clip a 1080p60 clip, the others links to one 4 s 1080p clip with sound), the first clip is selected and taken at once
// (Down, Return through XTest, as above), and the program runs until its log shows the
// MEDIA_FACTS record (every clip's media facts, durations included, came in) or
// ORVANE_BENCH_BIG_LIMIT_SECONDS (default 360) pass. From the program's PROGRAM_FPS records (one
// every 5 s) of the intervals wholly after the TAKE and before the record (or the clip's end):
// frames presented per second, minimum and median, the intervals below 59.5, and the frames
// the decks delivered per second (minimum and median); for comparison, the median of frames
// presented per second over the 35 s after the record, the same clip ON AIR with no probing. Also:
// the seconds the facts took (the record's own figure) and their ms a clip, the clips with a duration, the program's cores and peak RSS over the
// span. ORVANE_BENCH_BIG_ONAIR_SECONDS sets the ON AIR clip's length (default 720, at least 60).
// No outside peer: the figure is against real time.
void BM_ProjectProbingWhileOnAir1080p60NoPeer(benchmark::State& state)
{
    constexpr double kRealTimeFps = 59.5;
    constexpr int kAfterFactsSeconds = 35;
    bool ok = false;
    const int requestedClips = qEnvironmentVariableIntValue("ORVANE_BENCH_BIG_CLIPS", &ok);
    const int clips = ok && requestedClips >= 2 && requestedClips <= 10000 ? requestedClips : 1000;
    const int requestedLength = qEnvironmentVariableIntValue("ORVANE_BENCH_BIG_ONAIR_SECONDS", &ok);
    const int onAirSeconds = ok && requestedLength >= 60 ? requestedLength / 2 * 2 : 720;
    const int requestedLimit = qEnvironmentVariableIntValue("ORVANE_BENCH_BIG_LIMIT_SECONDS", &ok);
    const int limitSeconds = ok && requestedLimit >= 30 ? requestedLimit : 360;
    QTemporaryDir folder;
    keepFolderWhenAsked(folder);
    const QString onAirClip = folder.filePath(QStringLiteral("onair1080p60.avi"));
    const QString probedClip = folder.filePath(QStringLiteral("probed1080.mp4"));
    plovis::test::MediaSpec probed;
    probed.width = 1920;
    probed.height = 1080;
    probed.durationMs = 4000;
    QString error;
    const QString project = folder.isValid() && generateLongClip1080p60(folder, onAirClip, onAirSeconds, &error)
            && plovis::test::generateMediaFile(probedClip, probed, &error)
        ? writeBigProject(folder, onAirClip, probedClip, clips, &error)
        : QString();
    VirtualServer server;
    XOperator x(server.name());
    if (!bigProjectRowReady(state, project, server, x, error))
        return;
    const QString home = folder.filePath(QStringLiteral("home"));
    const QProcessEnvironment environment = programEnvironment(server.name(), home);
    for (auto _ : state) {
        QProcess program;
        const unsigned long window = startProgramForRow(state, program, environment, project, x);
        if (!window)
            break;
        QElapsedTimer clock;
        clock.start();
        const std::optional<double> cpuBefore = processCpuSeconds(program.processId());
        x.typeKey(window, kKeyDown);
        QThread::sleep(2);
        x.typeKey(window, kKeyReturn);
        const qint64 takenAtMs = clock.elapsed();
        double peakRss = 0;
        bool factsLogged = false;
        while (!factsLogged && clock.elapsed() < qint64(limitSeconds) * 1000) {
            QThread::sleep(5);
            const double rss = residentMiB(program.processId());
            if (rss < 0)
                break;
            peakRss = std::max(peakRss, rss);
            factsLogged = logShows(home, "MEDIA_FACTS");
        }
        const std::optional<double> cpuAfter = processCpuSeconds(program.processId());
        const double wall = double(clock.elapsed()) / 1000.0;
        if (factsLogged)
            QThread::sleep(kAfterFactsSeconds);  // the same clip ON AIR with no probing, for comparison
        endProcess(program);

        const QStringList messages = logMessages(home);
        std::vector<double> presented, delivered, presentedAfter;
        double factsSeconds = -1.0, durations = -1.0;
        bool afterTake = false, afterFacts = false, firstOfSpan = true;
        double onAirElapsed = 0;
        for (const QString& message : messages) {
            if (message.startsWith(QStringLiteral("TAKE item=1 ")))
                afterTake = true;
            if (message.startsWith(QStringLiteral("MEDIA_FACTS "))) {
                factsSeconds = fieldOf(message, QStringLiteral("seconds"));
                durations = fieldOf(message, QStringLiteral("durations"));
                afterFacts = true;
                firstOfSpan = true;
            }
            if (!afterTake || !message.startsWith(QStringLiteral("PROGRAM_FPS ")))
                continue;
            onAirElapsed += fieldOf(message, QStringLiteral("interval"));
            if (firstOfSpan) {  // began before the TAKE or the record
                firstOfSpan = false;
                continue;
            }
            if (onAirElapsed > onAirSeconds - 2)
                break;  // the clip ended
            if (afterFacts) {
                presentedAfter.push_back(fieldOf(message, QStringLiteral("present")));
                continue;
            }
            presented.push_back(fieldOf(message, QStringLiteral("present")));
            delivered.push_back(fieldOf(message, QStringLiteral("inputA")) + fieldOf(message, QStringLiteral("inputB")));
        }
        state.counters["clips"] = clips;
        state.counters["taken"] = afterTake ? 1 : 0;
        state.counters["facts_s"] = factsSeconds;
        state.counters["facts_ms_per_clip"] = factsSeconds >= 0 ? factsSeconds * 1000.0 / clips : -1.0;
        state.counters["durations"] = durations;
        state.counters["take_s"] = double(takenAtMs) / 1000.0;
        state.counters["intervals"] = double(presented.size());
        state.counters["present_fps_min"] = presented.empty() ? -1.0 : *std::min_element(presented.begin(), presented.end());
        state.counters["present_fps_median"] = medianOf(presented);
        state.counters["intervals_below_59_5"] =
            double(std::count_if(presented.begin(), presented.end(), [&](double fps) { return fps < kRealTimeFps; }));
        state.counters["present_fps_after_facts_median"] = medianOf(presentedAfter);
        state.counters["deck_fps_min"] = delivered.empty() ? -1.0 : *std::min_element(delivered.begin(), delivered.end());
        state.counters["deck_fps_median"] = medianOf(delivered);
        state.counters["cores"] = cpuBefore && cpuAfter ? (*cpuAfter - *cpuBefore) / wall : -1.0;
        state.counters["rss_mib_peak"] = peakRss;
        if (!factsLogged)
            state.SkipWithError("no MEDIA_FACTS record within the limit (or the program ended)");
    }
}
BENCHMARK(BM_ProjectProbingWhileOnAir1080p60NoPeer)->Unit(benchmark::kSecond);

// The program opens a generated project of ORVANE_BENCH_BIG_CLIPS clips (default 10,000: links to
// one small 1 s clip with sound, every clip its own file name), stays until its log shows the
// MEDIA_FACTS record (every clip's facts came in) or ORVANE_BENCH_REOPEN_FIRST_LIMIT_SECONDS
// (default 900) pass, and is ended; then it opens the same project again in the same home and, from
// 10 s after its window appeared, is left idle for ORVANE_BENCH_REOPEN_IDLE_SECONDS (default 60):
// its cores (and its GUI thread's), and the GStreamer warnings and the MEDIA_FACTS records its log
// gained in the second run. Nothing is cued or ON AIR; no peer (the aim: what an idle program with
// nothing open costs, below 0.05 cores). A build that keeps no facts across runs gives the same
// second run whatever the first did, so its first run may be cut short.
void BM_IdleAfterReopeningProjectNoPeer(benchmark::State& state)
{
    bool ok = false;
    const int requestedClips = qEnvironmentVariableIntValue("ORVANE_BENCH_BIG_CLIPS", &ok);
    const int clips = ok && requestedClips >= 2 && requestedClips <= 10000 ? requestedClips : 10000;
    const int requestedLimit = qEnvironmentVariableIntValue("ORVANE_BENCH_REOPEN_FIRST_LIMIT_SECONDS", &ok);
    const int firstLimitSeconds = ok && requestedLimit >= 10 ? requestedLimit : 900;
    const int requestedIdle = qEnvironmentVariableIntValue("ORVANE_BENCH_REOPEN_IDLE_SECONDS", &ok);
    const int idleSeconds = ok && requestedIdle >= 5 && requestedIdle <= 600 ? requestedIdle : 60;
    QTemporaryDir folder;
    keepFolderWhenAsked(folder);
    const QString smallClip = folder.filePath(QStringLiteral("small.mp4"));
    plovis::test::MediaSpec small;
    small.width = 320;
    small.height = 180;
    small.durationMs = 1000;
    QString error;
    const QString project = folder.isValid() && plovis::test::generateMediaFile(smallClip, small, &error)
        ? writeBigProject(folder, smallClip, smallClip, clips, &error)
        : QString();
    VirtualServer server;
    XOperator x(server.name());
    if (!bigProjectRowReady(state, project, server, x, error))
        return;
    const QString home = folder.filePath(QStringLiteral("home"));
    const QProcessEnvironment environment = programEnvironment(server.name(), home);
    for (auto _ : state) {
        QElapsedTimer firstClock;
        firstClock.start();
        {
            QProcess program;
            if (!startProgramForRow(state, program, environment, project, x))
                break;
            while (!logShows(home, "MEDIA_FACTS") && firstClock.elapsed() < qint64(firstLimitSeconds) * 1000
                   && program.state() == QProcess::Running)
                QThread::sleep(5);
            QThread::sleep(7);  // past the facts' own save
            endProcess(program);
        }
        const double firstSeconds = double(firstClock.elapsed()) / 1000.0;
        const QStringList firstMessages = logMessages(home);
        const qsizetype factsRecordsBefore = firstMessages.filter(QStringLiteral("MEDIA_FACTS ")).size();
        const qsizetype recordsBefore = firstMessages.size();
        QProcess program;
        if (!startProgramForRow(state, program, environment, project, x))
            break;
        QThread::sleep(10);
        double guiCores = -1.0;
        const double cores = coresOver(program.processId(), idleSeconds, &guiCores);
        endProcess(program);
        const QStringList messages = logMessages(home);
        // The second run's records follow the first run's.
        const QList<QJsonObject> records = logRecords(home);
        int gstWarnings = 0;
        for (qsizetype at = recordsBefore; at < records.size(); ++at) {
            if (records.at(at).value(QStringLiteral("level")).toString() == QStringLiteral("WARN")
                && records.at(at).value(QStringLiteral("source")).toString().startsWith(QStringLiteral("GST")))
                ++gstWarnings;
        }
        state.counters["clips"] = clips;
        state.counters["first_run_s"] = firstSeconds;
        state.counters["idle_s"] = idleSeconds;
        state.counters["cores"] = cores;
        state.counters["gui_cores"] = guiCores;
        state.counters["second_run_gst_warnings"] = gstWarnings;
        state.counters["second_run_facts_records"] =
            double(messages.filter(QStringLiteral("MEDIA_FACTS ")).size() - factsRecordsBefore);
        state.counters["load"] = loadAverage();
    }
}
BENCHMARK(BM_IdleAfterReopeningProjectNoPeer)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    plovis::test::ensureGStreamer();
    // Each row is one repetition of its rounds (a row's span of minutes stops the library after
    // one iteration); repetitions asked for on the command line are not run again.
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) {
            std::fprintf(stderr, "bench_onair_program: %s ignored, each row is one repetition of its rounds\n", argv[i]);
            continue;
        }
        arguments.push_back(argv[i]);
    }
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
