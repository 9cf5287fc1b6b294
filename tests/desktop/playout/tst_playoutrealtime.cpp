// The program output keeps the clock on a loaded machine: three 10 s clips (End Mode Next, Next,
// Stop) play through the playout controller and the real engine while the machine has three
// runnable threads per core besides the playout's: busy loops, as many as other work on the
// machine leaves room for. Each clip flashes a white picture and beeps at the same instants (every second from
// 0.5 s); the beeps are found in the recorded monitor of a private sound server as they are
// heard, the flashes where the compositor takes them (the deck's app sink handing over a frame,
// after the picture delay that matches the ON AIR output's latency), both on the steady clock.
// Every clip must end within 10.2 s of its start, and picture and sound must meet as a viewer
// would accept: the median flash and nine of ten flashes within 40 ms before and 60 ms after
// their heard beeps (the tolerance of sound leading and lagging a picture at a broadcast output).
// One late flash on a loaded machine is not what a viewer judges. A clip made with its sound
// 100 ms late must fail that judgement, and with the program sound delayed the footer's A/V
// figure must move with what is measured. Run serially: it loads the whole machine. When other
// work alone keeps the machine above that load for long, the figures are reported and the
// bounds not judged.

#include "realplayoutrig.h"

#include "app/widgets/userinfocenter.h"
#include "controller/footerstatus.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/padvideoframe.h"
#include "support/privatepulseserver.h"
#include "support/testmain.h"
#include "video/dualdeckbackend.h"
#include "video/programgpuoutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <gst/gst.h>
#include <gst/video/video.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using Action = ControllerOperations::Action;

namespace {

constexpr int kWait = 30000;
constexpr int kClipMs = 10000;
constexpr int kFirstFlashMs = 500;
constexpr int kFlashPeriodMs = 1000;
constexpr int kFlashMs = 80;
constexpr int kFlashesPerClip = (kClipMs - kFirstFlashMs + kFlashPeriodMs - 1) / kFlashPeriodMs;
constexpr int kClipWidth = 1920;
constexpr int kClipHeight = 1080;
constexpr int kClipFps = 50;
constexpr int kRate = 48000;
// Three runnable threads per core besides the playout's: a load like the one where the decks
// fell behind (27..47 on 15 cores).
constexpr int kLoopsPerCore = 3;
// Beyond this share of the chain spent above the load under test the machine measured something
// else than the playout, and the clip times are only reported.
constexpr double kMaximumOverloadedShare = 0.1;
// Picture after sound (ms) a viewer accepts: sound may lead by 40 ms and lag by 60 ms.
constexpr double kSoundLeadsAtMostMs = 40.0;
constexpr double kSoundLagsAtMostMs = 60.0;
// How late each clip's beeps stand behind its flashes (ms); set while a clip is made.
int g_beepShiftMs = 0;

std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool inFlash(std::uint64_t timeNs, int shiftMs = 0)
{
    const std::uint64_t ms = timeNs / 1000000;
    const std::uint64_t first = std::uint64_t(kFirstFlashMs + shiftMs);
    return ms >= first && (ms - first) % kFlashPeriodMs < std::uint64_t(kFlashMs);
}

// Whether picture and sound meet as a viewer accepts (see the top of the file); the offsets are
// picture after sound, sorted.
bool inStepForAViewer(const std::vector<double>& sortedOffsetsMs)
{
    if (sortedOffsetsMs.empty())
        return false;
    const auto accepted = [](double ms) { return ms <= kSoundLeadsAtMostMs && ms >= -kSoundLagsAtMostMs; };
    const double median = sortedOffsetsMs[sortedOffsetsMs.size() / 2];
    const auto within = std::count_if(sortedOffsetsMs.begin(), sortedOffsetsMs.end(), accepted);
    return accepted(median) && within * 10 >= std::ptrdiff_t(sortedOffsetsMs.size()) * 9;
}

void bindToParent(QProcess& process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// White luma over the flash frames of a black picture.
GstPadProbeReturn whitenFlashFrames(GstPad*, GstPadProbeInfo* info, gpointer)
{
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    if (GST_BUFFER_PTS_IS_VALID(buffer) && inFlash(GST_BUFFER_PTS(buffer))) {
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
            std::memset(map.data, 235, std::size_t(kClipWidth) * kClipHeight);  // the Y plane of I420
            gst_buffer_unmap(buffer, &map);
        }
    }
    return GST_PAD_PROBE_OK;
}

// Silence outside the beeps of a 1 kHz sine (S16 stereo).
GstPadProbeReturn gateBeeps(GstPad*, GstPadProbeInfo* info, gpointer)
{
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    if (!GST_BUFFER_OFFSET_IS_VALID(buffer))
        return GST_PAD_PROBE_OK;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE))
        return GST_PAD_PROBE_OK;
    auto* samples = reinterpret_cast<std::int16_t*>(map.data);
    const std::size_t frames = map.size / 4;
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint64_t sample = GST_BUFFER_OFFSET(buffer) + i;
        if (!inFlash(sample * GST_SECOND / kRate, g_beepShiftMs))
            samples[2 * i] = samples[2 * i + 1] = 0;
    }
    gst_buffer_unmap(buffer, &map);
    return GST_PAD_PROBE_OK;
}

bool makeFlashClip(const QString& path, int beepShiftMs)
{
    g_beepShiftMs = beepShiftMs;
    const int frames = kClipMs * kClipFps / 1000;
    const int audioBuffers = kClipMs * kRate / 1000 / 480;
    const QString description =
        QStringLiteral("videotestsrc name=v num-buffers=%1 pattern=black ! "
                       "video/x-raw,format=I420,width=%2,height=%3,framerate=%4/1 ! "
                       "x264enc speed-preset=ultrafast key-int-max=%4 ! h264parse ! queue ! matroskamux name=mux ! "
                       "filesink name=out "
                       "audiotestsrc name=a num-buffers=%5 samplesperbuffer=480 wave=sine freq=1000 volume=0.5 ! "
                       "audio/x-raw,format=S16LE,rate=48000,channels=2,layout=interleaved ! flacenc ! queue ! mux.")
            .arg(frames)
            .arg(kClipWidth)
            .arg(kClipHeight)
            .arg(kClipFps)
            .arg(audioBuffers);
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
    if (!pipeline)
        return false;
    auto probe = [&](const char* name, GstPadProbeCallback callback) {
        GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline), name);
        GstPad* pad = gst_element_get_static_pad(element, "src");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, callback, nullptr, nullptr);
        gst_object_unref(pad);
        gst_object_unref(element);
    };
    probe("v", whitenFlashFrames);
    probe("a", gateBeeps);
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(out, "location", path.toUtf8().constData(), nullptr);
    gst_object_unref(out);
    const bool ok = plovis::test::runPipelineToEnd(pipeline);
    gst_object_unref(pipeline);
    return ok;
}

// Threads of the whole machine that are running or ready to run, from the kernel's count.
int machineRunnable()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 3 ? fields.at(3).split('/').value(0).toInt() : -1;
}

// This process's threads that are running or ready to run.
int ownRunnable()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/stat")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = file.readAll();
        const qsizetype close = stat.lastIndexOf(')');
        if (close >= 0 && close + 2 < stat.size() && stat.at(close + 2) == 'R')
            ++count;
    }
    return count;
}

// The load under test: busy loops in child processes that die with the test, so many that the
// machine has `loops` runnable threads besides the playout's own. Other work on the machine
// counts against them: a regulator stops and resumes loops so that the load the playout meets
// stays the one under test however busy the machine already is. It notes the load it kept.
class CpuHog
{
public:
    ~CpuHog() { stop(); }
    bool start(int loops)
    {
        target_ = loops;
        for (int i = 0; i < loops; ++i) {
            auto process = std::make_unique<QProcess>();
            // A process group of its own: a stopped loop in the test's group would have the kernel
            // hang up the whole group when another member exits while it is orphaned (a detached run).
            process->setChildProcessModifier([] {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                ::setpgid(0, 0);
            });
            process->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            if (!process->waitForStarted(10000))
                return false;
            pids_.push_back(pid_t(process->processId()));
            processes_.push_back(std::move(process));
        }
        running_ = loops;
        regulator_ = std::thread([this] { regulate(); });
        return true;
    }
    void stop()
    {
        stopping_.store(true);
        if (regulator_.joinable())
            regulator_.join();
        for (auto& process : processes_) {
            ::kill(pid_t(process->processId()), SIGCONT);
            process->kill();
            process->waitForFinished(10000);
        }
        processes_.clear();
        pids_.clear();
    }

    // Mean runnable threads besides the playout's, and the share of samples in which other work
    // alone was above the load under test (every loop stopped).
    double meanLoad() const { return samples_ ? loadSum_ / samples_ : 0.0; }
    double overloadedShare() const { return samples_ ? double(overloaded_) / samples_ : 0.0; }
    double meanLoops() const { return samples_ ? loopSum_ / samples_ : 0.0; }

private:
    void regulate()
    {
        double others = -1.0;
        while (!stopping_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const int machine = machineRunnable();
            if (machine < 0)
                continue;
            // The reader itself is runnable while it reads.
            const double now = std::max(0, machine - running_ - ownRunnable());
            others = others < 0 ? now : others + 0.2 * (now - others);
            const int wanted = std::clamp(target_ - int(std::lround(others)), 0, target_);
            for (; running_ < wanted; ++running_)
                ::kill(pids_[std::size_t(running_)], SIGCONT);
            for (; running_ > wanted; --running_)
                ::kill(pids_[std::size_t(running_ - 1)], SIGSTOP);
            loadSum_ += others + running_;
            loopSum_ += running_;
            overloaded_ += others > target_ ? 1 : 0;
            ++samples_;
        }
    }

    int target_ = 0;
    int running_ = 0;
    std::vector<pid_t> pids_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    std::thread regulator_;
    std::atomic<bool> stopping_{false};
    // Written by the regulator only, read after stop().
    double loadSum_ = 0.0;
    double loopSum_ = 0.0;
    int overloaded_ = 0;
    int samples_ = 0;
};

// Records a sink's monitor through parec, read on a thread of its own that notes when each
// block arrives: a sample cannot arrive before it is played, so the earliest arrival less the
// samples before it places the recording on the steady clock.
class TimedMonitorRecorder
{
public:
    explicit TimedMonitorRecorder(const plovis::test::PrivatePulseServer& server)
        : address_(server.serverAddress())
    {
    }
    ~TimedMonitorRecorder() { stop(); }

    bool start(const QString& sinkName, QString* error)
    {
        const QString fifo = folder_.filePath(QStringLiteral("monitor.fifo"));
        if (!folder_.isValid() || mkfifo(fifo.toLocal8Bit().constData(), 0600) != 0) {
            *error = QStringLiteral("cannot make the recording pipe");
            return false;
        }
        fd_ = open(fifo.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);  // never waits for the writer
        if (fd_ < 0) {
            *error = QStringLiteral("cannot open the recording pipe");
            return false;
        }
        reader_ = std::thread([this] { readLoop(); });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), address_);
        recorder_.setProcessEnvironment(environment);
        recorder_.setStandardOutputFile(fifo);
        bindToParent(recorder_);
        recorder_.start(QStringLiteral("parec"),
                        {QStringLiteral("--device=%1.monitor").arg(sinkName), QStringLiteral("--format=float32le"),
                         QStringLiteral("--rate=48000"), QStringLiteral("--channels=2"), QStringLiteral("--raw"),
                         QStringLiteral("--latency-msec=5")});
        if (!recorder_.waitForStarted(10000)) {
            *error = QStringLiteral("parec did not start: %1").arg(recorder_.errorString());
            return false;
        }
        return true;
    }

    void stop()
    {
        if (recorder_.state() != QProcess::NotRunning) {
            recorder_.terminate();
            if (!recorder_.waitForFinished(10000)) {
                recorder_.kill();
                recorder_.waitForFinished(5000);
            }
        }
        stopping_.store(true);
        if (reader_.joinable())
            reader_.join();
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

    // Interleaved float stereo and the steady time of its first sample.
    QByteArray samples() const { return data_; }
    std::int64_t firstSampleNs() const { return firstSampleNs_; }
    bool hasReceived() const { return received_.load(); }

private:
    void readLoop()
    {
        char block[65536];
        while (true) {
            pollfd entry{fd_, POLLIN, 0};
            const int ready = ::poll(&entry, 1, 20);
            if (ready <= 0) {
                if (stopping_.load())
                    return;
                continue;
            }
            const ssize_t got = read(fd_, block, sizeof block);
            const std::int64_t now = steadyNs();
            if (got <= 0)
                continue;
            data_.append(block, qsizetype(got));
            received_.store(true);
            const std::int64_t frames = data_.size() / 8;
            firstSampleNs_ = std::min<std::int64_t>(firstSampleNs_, now - frames * 1000000000LL / kRate);
        }
    }

    QString address_;
    QTemporaryDir folder_;
    QProcess recorder_;
    int fd_ = -1;
    std::thread reader_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> received_{false};
    QByteArray data_;
    std::int64_t firstSampleNs_ = INT64_MAX;
};

// Steady times of the beeps' first samples.
std::vector<std::int64_t> beepOnsets(const QByteArray& interleaved, std::int64_t firstSampleNs)
{
    std::vector<std::int64_t> onsets;
    const qsizetype frames = interleaved.size() / 8;
    qsizetype lastLoud = -kRate;
    for (qsizetype frame = 0; frame < frames; ++frame) {
        float left = 0.0f;
        std::memcpy(&left, interleaved.constData() + frame * 8, sizeof left);
        if (std::fabs(left) < 0.05f)
            continue;
        if (frame - lastLoud > kRate * 3 / 10)
            onsets.push_back(firstSampleNs + frame * 1000000000LL / kRate);
        lastLoud = frame;
    }
    return onsets;
}

// One frame a deck's app sink handed to the compositor.
struct HandedFrame
{
    std::int64_t timeNs = 0;
    std::int64_t streamTimeNs = -1;
    bool white = false;
};

// Notes the frames at the compositor input. A buffer probe on each app sink (put there at its
// first preroll) reads the frame entering the sink; the slot's callback hook runs when the sink
// hands that same frame over, after its clock wait, on the same streaming thread.
// The hooks hold the watch, so a hook still running after a failed check never outlives it.
class CompositorInputWatch : public std::enable_shared_from_this<CompositorInputWatch>
{
public:
    void install(ProgramGpuOutput& output)
    {
        for (int deck = 0; deck < 2; ++deck) {
            ProgramInputSlot* slot = &output.inputSlot(deck);
            slot->setCallbackHookForTesting([self = shared_from_this(), slot] { self->onHandOver(slot); });
            slots_.push_back(slot);
        }
    }
    void uninstall()
    {
        for (ProgramInputSlot* slot : slots_)
            slot->setCallbackHookForTesting({});
        slots_.clear();
    }
    // Frames per app sink that played, the sinks in the order of their first preroll: one sink
    // per clip, as every file plays in a graph of its own (graphs that only prerolled are left out).
    std::vector<std::vector<HandedFrame>> clips()
    {
        std::lock_guard lock(mutex_);
        std::vector<std::vector<HandedFrame>> played;
        std::copy_if(frames_.begin(), frames_.end(), std::back_inserter(played),
                     [](const std::vector<HandedFrame>& frames) { return !frames.empty(); });
        return played;
    }

private:
    struct Entering
    {
        std::size_t sinkIndex = 0;
        bool valid = false;
        std::int64_t streamTimeNs = -1;
        bool white = false;
    };

    static GstPadProbeReturn onBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data)
    {
        auto* entering = static_cast<Entering*>(data);
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        entering->valid = false;
        GstVideoFrame frame;
        if (!GST_BUFFER_PTS_IS_VALID(buffer) || !plovis::test::mapPadVideoFrame(pad, buffer, &frame))
            return GST_PAD_PROBE_OK;
        const auto* row = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0))
            + std::size_t(GST_VIDEO_FRAME_HEIGHT(&frame) / 2) * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        const std::uint8_t* pixel = row + std::size_t(GST_VIDEO_FRAME_WIDTH(&frame) / 2) * 4;
        entering->white = pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200;
        gst_video_frame_unmap(&frame);
        entering->streamTimeNs = std::int64_t(GST_BUFFER_PTS(buffer));
        if (GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0)) {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(event, &segment);
            const GstClockTime stream = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
            if (GST_CLOCK_TIME_IS_VALID(stream))
                entering->streamTimeNs = std::int64_t(stream);
            gst_event_unref(event);
        }
        entering->valid = true;
        return GST_PAD_PROBE_OK;
    }

    void onHandOver(ProgramInputSlot* slot)
    {
        const std::int64_t now = steadyNs();
        GstAppSink* sink = slot->sink();
        if (!sink)
            return;
        static GQuark quark = g_quark_from_static_string("orvane-test-entering");
        auto* entering = static_cast<Entering*>(g_object_get_qdata(G_OBJECT(sink), quark));
        if (!entering) {
            entering = new Entering;
            {
                std::lock_guard lock(mutex_);
                entering->sinkIndex = frames_.size();
                frames_.emplace_back();
            }
            g_object_set_qdata_full(G_OBJECT(sink), quark, entering, [](gpointer data) { delete static_cast<Entering*>(data); });
            GstPad* pad = gst_element_get_static_pad(GST_ELEMENT(sink), "sink");
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &CompositorInputWatch::onBuffer, entering, nullptr);
            gst_object_unref(pad);
            return;
        }
        if (!entering->valid)
            return;
        entering->valid = false;
        std::lock_guard lock(mutex_);
        frames_[entering->sinkIndex].push_back(HandedFrame{now, entering->streamTimeNs, entering->white});
    }

    std::vector<ProgramInputSlot*> slots_;
    std::mutex mutex_;
    std::vector<std::vector<HandedFrame>> frames_;  // by sink, in the order of their first preroll
};

} // namespace

class PlayoutRealtimeTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QStringList clips_;
    QString lateSoundClip_;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        plovis::test::ensureGStreamer();
        QVERIFY(folder_.isValid());
        for (int i = 0; i < 3; ++i) {
            clips_ << folder_.filePath(QStringLiteral("flash-%1.mkv").arg(i + 1));
            QVERIFY(makeFlashClip(clips_.last(), 0));
        }
        lateSoundClip_ = folder_.filePath(QStringLiteral("flash-sound-100ms-late.mkv"));
        QVERIFY(makeFlashClip(lateSoundClip_, 100));
    }

    void clipChainKeepsTheClockUnderLoad_data()
    {
        // The chain under load judges everything; the other rows play one clip on a quiet machine
        // and judge only what they are made for.
        QTest::addColumn<bool>("underLoad");
        QTest::addColumn<bool>("soundLateInTheClip");
        QTest::addColumn<int>("masterDelayFrames");
        QTest::newRow("three clips under load") << true << false << 0;
        QTest::newRow("a clip with its sound 100 ms late") << false << true << 0;
        QTest::newRow("program sound delayed 100 ms") << false << false << 3;
    }

    void clipChainKeepsTheClockUnderLoad()
    {
        QFETCH(bool, underLoad);
        QFETCH(bool, soundLateInTheClip);
        QFETCH(int, masterDelayFrames);
        const int clipCount = underLoad ? 3 : 1;

        plovis::test::PrivatePulseServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        server.exportToEnvironment();

        RealPlayoutRig rig;
        rig.build(kWait);
        if (QTest::currentTestFailed())
            return;
        PlaylistModel& model = rig.model;
        ControllerOperations& operations = rig.operations;
        ModelPlayoutSelection& selection = rig.selection;
        DualDeckBackend& engine = rig.engine();
        QVERIFY(engine.gpuOutput());
        auto watch = std::make_shared<CompositorInputWatch>();
        watch->install(*engine.gpuOutput());

        engine.setMasterDelay(masterDelayFrames);

        QList<quint64> ids;
        for (int i = 0; i < clipCount; ++i) {
            PlaylistItemRequest request;
            request.filePath = soundLateInTheClip ? lateSoundClip_ : clips_[i];
            request.mediaType = PlaylistMediaType::Video;
            request.settings.startMode = PlaylistStartMode::Play;
            request.settings.endMode = i + 1 < clipCount ? PlaylistEndMode::Next : PlaylistEndMode::Stop;
            ids << model.addItems({request});
        }
        QCOMPARE(ids.size(), clipCount);

        plovis::test::LogCapture log;
        TimedMonitorRecorder recorder(server);
        QVERIFY2(recorder.start(QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkA), &error),
                 qPrintable(error));
        // A null sink with nothing playing hands its monitor's first block over late (up to a
        // second and more): the chain starts once the recording runs, so no beep falls before it.
        QVERIFY(QTest::qWaitFor([&] { return recorder.hasReceived(); }, kWait));
        selection.select(ids[0]);
        QTRY_COMPARE_WITH_TIMEOUT(model.cueState(), PlaylistCueState::Ready, kWait);

        CpuHog hog;
        QVERIFY(hog.start(underLoad ? kLoopsPerCore * QThread::idealThreadCount() : 0));
        QTest::qWait(500);
        operations.executeFrom("KEYBOARD", Action::TakeSelectedOnAir);
        QCOMPARE(model.onAirItemId(), ids[0]);
        const QString lastEnd = QStringLiteral("AUTO PROGRAM completion item=%1 ").arg(ids.last());
        // The tap as the footer reads it while a clip is ON AIR (between clips the decks hold
        // no picture back).
        ProgramOutputTapInfo onAirTap;
        onAirTap.audioLatencyMs = -1;
        QElapsedTimer chain;
        chain.start();
        while (!log.contains(lastEnd) && chain.elapsed() < 60000) {
            QTest::qWait(100);
            const ProgramOutputTapInfo tap = engine.outputTapInfo();
            if (model.onAirItemId() != 0 && tap.audioLatencyMs >= 0 && tap.pictureDelayMs > 0)
                onAirTap = tap;
        }
        QVERIFY(log.contains(lastEnd));
        hog.stop();
        const QString load = QStringLiteral("load %1 runnable per core (%2 of them busy loops), above the load under test %3% of the time")
                                 .arg(hog.meanLoad() / QThread::idealThreadCount(), 0, 'f', 2)
                                 .arg(hog.meanLoops() / QThread::idealThreadCount(), 0, 'f', 2)
                                 .arg(hog.overloadedShare() * 100.0, 0, 'f', 0);
        QTest::qWait(300);
        recorder.stop();
        watch->uninstall();

        for (int i = 1; i < clipCount; ++i)
            QVERIFY(log.contains(QStringLiteral("TAKE item=%1 previous=%2").arg(ids[i]).arg(ids[i - 1])));

        // As heard: the picture must meet the sound where it leaves, latency and all.
        const qint64 audioLatencyMs = engine.outputTapInfo().audioLatencyMs;
        QVERIFY(audioLatencyMs >= 0);
        const std::vector<std::int64_t> beeps = beepOnsets(recorder.samples(), recorder.firstSampleNs());
        const auto clips = watch->clips();
        QStringList heard;
        for (const std::int64_t onset : beeps)
            heard << QString::number(double(onset - recorder.firstSampleNs()) / 1e6, 'f', 0);
        // Where a beep went missing tells a lost recording block from a lost sound.
        QVERIFY2(int(beeps.size()) == clipCount * kFlashesPerClip,
                 qPrintable(QStringLiteral("%1 beeps of %2 heard at %3 ms of %4 ms recorded (%5)")
                                .arg(beeps.size())
                                .arg(clipCount * kFlashesPerClip)
                                .arg(heard.join(QLatin1Char(' ')))
                                .arg(recorder.samples().size() / 8 * 1000 / kRate)
                                .arg(load)));
        QCOMPARE(int(clips.size()), clipCount);

        double worstOffsetMs = 0.0, longestClipMs = 0.0, worstStepMs = kFlashPeriodMs;
        std::vector<double> offsetsMs;
        QStringList report;
        const std::int64_t beepLeadNs = std::int64_t(kFirstFlashMs + (soundLateInTheClip ? 100 : 0)) * 1000000;
        for (int clip = 0; clip < clipCount; ++clip) {
            const std::int64_t start = beeps[std::size_t(clip * kFlashesPerClip)] - beepLeadNs;
            // Beeps stay one period apart inside a clip: the sound keeps real time. Judged with the
            // other times below, once the load is known to have been the one under test.
            for (int i = 1; i < kFlashesPerClip; ++i) {
                const double step = double(beeps[std::size_t(clip * kFlashesPerClip + i)]
                                           - beeps[std::size_t(clip * kFlashesPerClip + i - 1)]) / 1e6;
                if (std::fabs(step - kFlashPeriodMs) > std::fabs(worstStepMs - kFlashPeriodMs))
                    worstStepMs = step;
            }
            // The clip ends when the next one starts, the last one with its last frame.
            const std::vector<HandedFrame>& frames = clips[std::size_t(clip)];
            QVERIFY(!frames.empty());
            const std::int64_t lastFrameEnd = frames.back().timeNs + 1000000000LL / kClipFps;
            std::int64_t end = lastFrameEnd;
            if (clip + 1 < clipCount)
                end = std::max(end, beeps[std::size_t((clip + 1) * kFlashesPerClip)] - beepLeadNs);
            const double clipMs = double(end - start) / 1e6;
            longestClipMs = std::max(longestClipMs, clipMs);

            // Each flash's first frame handed over, less its distance from the flash's start.
            int matched = 0;
            double clipWorst = 0.0;
            bool previousWhite = false;
            for (const HandedFrame& frame : frames) {
                const bool onset = frame.white && !previousWhite;
                previousWhite = frame.white;
                if (!onset || frame.streamTimeNs < 0)
                    continue;
                const int flash = int((frame.streamTimeNs / 1000000 - kFirstFlashMs + kFlashPeriodMs / 2) / kFlashPeriodMs);
                if (flash < 0 || flash >= kFlashesPerClip)
                    continue;
                const std::int64_t nominal = (std::int64_t(kFirstFlashMs) + std::int64_t(flash) * kFlashPeriodMs) * 1000000;
                const std::int64_t shown = frame.timeNs - (frame.streamTimeNs - nominal);
                const double offsetMs = double(shown - beeps[std::size_t(clip * kFlashesPerClip + flash)]) / 1e6;
                if (std::fabs(offsetMs) > std::fabs(clipWorst))
                    clipWorst = offsetMs;
                offsetsMs.push_back(offsetMs);
                ++matched;
            }
            if (std::fabs(clipWorst) > std::fabs(worstOffsetMs))
                worstOffsetMs = clipWorst;
            report << QStringLiteral("clip %1: %2 ms, %3 frames, %4 flashes matched, worst picture-sound %5 ms")
                          .arg(clip + 1)
                          .arg(clipMs, 0, 'f', 0)
                          .arg(frames.size())
                          .arg(matched)
                          .arg(clipWorst, 0, 'f', 1);
            QVERIFY2(matched >= kFlashesPerClip / 2, qPrintable(report.join(QStringLiteral("; "))));
        }
        // The footer's A/V figure against what was measured: it claims the sound's lag behind the
        // picture as a viewer meets it; the flashes are taken where the compositor takes them, so the
        // display's share is the footer's own fixed estimate (an X server has no scan-out to time).
        const AvIndicatorState footer = avIndicatorState(onAirTap, true, 0);
        QVERIFY(footer.avOffsetMs.has_value());
        std::sort(offsetsMs.begin(), offsetsMs.end());
        const double medianMs = offsetsMs.empty() ? 0.0 : offsetsMs[offsetsMs.size() / 2];
        const double highMs = offsetsMs.empty() ? 0.0 : offsetsMs[std::min(offsetsMs.size() - 1, offsetsMs.size() * 9 / 10)];
        const double lowMs = offsetsMs.empty() ? 0.0 : offsetsMs[offsetsMs.size() / 10];
        const bool inStep = inStepForAViewer(offsetsMs);
        const double measuredMs = medianMs + kVideoPathEstimateMs;
        const double footerMs = -double(*footer.avOffsetMs);
        report << QStringLiteral("picture after sound at the compositor: median %1 ms, 10th to 90th percentile %2 to %3 ms, worst %4 ms (%5)")
                      .arg(medianMs, 0, 'f', 1)
                      .arg(lowMs, 0, 'f', 1)
                      .arg(highMs, 0, 'f', 1)
                      .arg(worstOffsetMs, 0, 'f', 1)
                      .arg(inStep ? QStringLiteral("in step") : QStringLiteral("apart"))
               << QStringLiteral("beep period %1 ms at worst").arg(worstStepMs, 0, 'f', 1)
               << QStringLiteral("picture after sound %1 ms as measured (median), %2 ms as the footer says (A/V %3 ms)")
                      .arg(measuredMs, 0, 'f', 1)
                      .arg(footerMs, 0, 'f', 1)
                      .arg(*footer.avOffsetMs)
               << (underLoad ? load : QStringLiteral("no load added"));
        std::fprintf(stderr, "REALTIME audio latency %lld ms; %s\n", static_cast<long long>(audioLatencyMs),
                     qPrintable(report.join(QStringLiteral("; "))));
        rig.shutDown(kWait);
        if (QTest::currentTestFailed())
            return;
        if (underLoad)
            QTest::setBenchmarkResult(longestClipMs, QTest::WalltimeMilliseconds);
        const QByteArray figures = report.join(QStringLiteral("; ")).toLocal8Bit();
        if (soundLateInTheClip) {
            // What the clip itself holds apart no playout can mend: the judgement must see it.
            QVERIFY2(!inStep, figures.constData());
            return;
        }
        if (underLoad && hog.overloadedShare() > kMaximumOverloadedShare)
            QSKIP(qPrintable(QStringLiteral("the machine was busier than the load under test: ") + report.join(QStringLiteral("; "))));
        // Within a frame of the clip and the 5 ms the beeps' onsets and the frames' times are read to.
        QVERIFY2(std::fabs(footerMs - measuredMs) <= 1000.0 / kClipFps + 5.0, figures.constData());
        if (masterDelayFrames != 0)
            return;  // the operator delayed the sound on purpose: only the footer's figure is judged
        QVERIFY2(std::fabs(worstStepMs - kFlashPeriodMs) < 20.0, figures.constData());
        QVERIFY2(longestClipMs <= 10200.0, figures.constData());
        QVERIFY2(inStep, figures.constData());
    }
};

PLOVIS_TEST_MAIN(PlayoutRealtimeTest)
#include "tst_playoutrealtime.moc"
