// The program NDI output against the stand-in runtime: the sender threads each settings
// generation starts, the names they publish, where the program sound goes, and the intake
// rules for pictures and sound. The add-on sits beside this binary as it does beside the program.

#include "networkvideo/networkvideoaddon.h"
#include "networkvideo/networkvideoruntime.h"
#include "networkvideo/programndisender.h"
#include "networkvideo/programndistate.h"
#include "support/ndistandin.h"
#include "support/testmain.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Drives the process-wide output state from both ends: settings go in through
// applyNetworkVideoSettings(), pictures and sound through the publish calls, and a separately
// loaded receiving side looks at what comes out. Tests with real senders first wait for the active
// mask, thread count and generation to agree, and switch the output off before they end. Intake
// tests use ManualGeneration instead, so no sender empties the slots they inspect. A second kind
// of run, chosen by an environment variable, makes sender creation fail and skips tests that need
// working senders. Order matters, since the last test stops the output for the whole process.
constexpr int kDeadlineMs = 20000;

// Polls every 10 ms and lets the event loop run in between. A condition that already holds returns
// at once, and it is tested once more after the deadline, so a change during the final wait still
// counts.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = kDeadlineMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QTest::qWait(10);
    }
    return true;
}

// The four switches follow the order of the mask bits: composite 1, fill 2, key 4, alpha 8.
// Composite and key together thus make 5.
NetworkVideoSettings output(bool enabled, bool composite, bool fill, bool key, bool alpha,
                            const QString& name = QStringLiteral("Hall"))
{
    NetworkVideoSettings settings;
    settings.enabled = enabled;
    settings.name = name;
    settings.composite = composite;
    settings.fill = fill;
    settings.key = key;
    settings.alpha = alpha;
    return settings;
}

// Stereo float, frames × 2 channels; flags as given.
GstBuffer* stereoBuffer(int frames, float value = 0.25f, GstBufferFlags flags = GstBufferFlags(0))
{
    // A stereo float frame is 8 bytes, so the usual 480 frames make 3840 bytes, which is 10 ms at
    // 48 kHz.
    const gsize size = gsize(frames) * 2 * sizeof(float);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    std::vector<float> samples(std::size_t(frames) * 2, value);
    // Copies the samples into the buffer's own memory, so the vector may go out of scope while the
    // buffer lives on.
    gst_buffer_fill(buffer, 0, samples.data(), size);
    GST_BUFFER_FLAG_SET(buffer, flags);
    return buffer;
}

// Takes a raw byte count so that a test can build sizes that are not whole frames, or no bytes at
// all. The memory is zeroed because a new allocation has undefined contents.
GstBuffer* bytesBuffer(gsize size)
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    gst_buffer_memset(buffer, 0, 0, size);
    return buffer;
}

// Consumes the caller's reference: the buffer is released after the call, so a test can pass a
// freshly made one inline and must not use it again.
void push(GstBuffer* buffer, std::int64_t timecode, int channels = 2, int tap = 0)
{
    pushProgramAudio(buffer, timecode, channels, tap);
    gst_buffer_unref(buffer);
}

// The count tells whether any sound arrived; the timecode is that of the latest frame and lets
// pictureAge() recognise the one chunk it injected.
struct Captured
{
    int audioFrames = 0;
    std::int64_t lastTimecode = 0;
};

void keepVideo(void*, const NvVideoFrame*) {}
void keepAudio(void* user, const NvAudioFrame* frame)
{
    auto* captured = static_cast<Captured*>(user);
    ++captured->audioFrames;
    captured->lastTimecode = frame->timecode;
}

void addName(void* user, const char* name)
{
    static_cast<QStringList*>(user)->append(QString::fromUtf8(name));
}

// The intake alone: a generation made active by hand while no sender runs.
struct ManualGeneration
{
    // Everything changes under the state's lock, and the slots are emptied so that leftovers of an
    // earlier test cannot pass for a result. The mask is stored before the generation, so a reader
    // that finds the generation active also finds its mask.
    ManualGeneration(std::uint32_t mask)
    {
        ProgramNdiState& state = programNdiState();
        std::lock_guard lock(state.mutex);
        state.senderSlots.fill(NdiFrameSlot{});
        // Forgets where earlier sound ended, so that the first buffer of the test is not lined up
        // with it.
        state.nextAudioTimecode = 0;
        generation = state.settingsGeneration.load();
        state.activeMask.store(mask);
        state.activeGeneration.store(generation);
    }
    // Ends the generation and empties the slots, so that real senders started by a later test find
    // no hand-made content.
    ~ManualGeneration()
    {
        ProgramNdiState& state = programNdiState();
        std::lock_guard lock(state.mutex);
        state.activeMask.store(0);
        state.activeGeneration.store(0);
        state.senderSlots.fill(NdiFrameSlot{});
    }
    // Returns a copy taken under the lock, so the checks can run without holding it. The index is
    // that of a slot, not of a sender kind: composite uses slot 0, fill and key share slot 1, and
    // alpha uses slot 2.
    NdiFrameSlot slot(int index) const
    {
        ProgramNdiState& state = programNdiState();
        std::lock_guard lock(state.mutex);
        return state.senderSlots[std::size_t(index)];
    }
    std::int64_t generation = 0;
};

// Keeps the order of the queue, oldest chunk first, so one comparison covers both the times and
// the sequence.
std::vector<std::int64_t> timecodes(const NdiFrameSlot& slot)
{
    std::vector<std::int64_t> result;
    for (const NdiAudioChunk& chunk : slot.audio)
        result.push_back(chunk.timecode);
    return result;
}

} // namespace

Q_DECLARE_METATYPE(NetworkVideoSettings)

class TestProgramNdiOutput : public QObject
{
    Q_OBJECT

    QTemporaryDir discovery_;
    // Held by pointer so that the last test can destroy it at a moment of its choosing, after the
    // worker has finished.
    std::unique_ptr<plovis::NetworkVideoRuntime> runtime_;
    // The receiving side's own load of the add-on, apart from what the output uses. It stays
    // unloaded in the fault run, which is why cleanup asks whether it is usable.
    NetworkVideoAddon receiverSide_;
    bool faultRun_ = false;

    // The names are collected by the callback during the call, so the list is complete when the
    // call returns.
    QStringList sources()
    {
        QStringList names;
        receiverSide_.api->nvEnumerateSources(receiverSide_.context, addName, &names);
        return names;
    }

    // Pushes 10 ms of sound every pass until the receiver got some or the time is up.
    int audioFramesReceived(NvReceiver receiver, int timeoutMs)
    {
        Captured captured;
        QDeadlineTimer deadline(timeoutMs);
        while (captured.audioFrames == 0 && !deadline.hasExpired()) {
            // Sound is offered again on every pass, because what was sent before the receiver had
            // connected would not reach it.
            push(stereoBuffer(480), 0);
            receiverSide_.api->nvCapture(receiverSide_.context, receiver, 1, keepVideo, keepAudio, &captured, 20);
        }
        return captured.audioFrames;
    }

    // Waits for three things at once: the mask, the number of threads, and a generation that is 0
    // exactly when the mask is. The thread count also covers threads of the previous generation,
    // so success means that they have ended too. The count is not the number of set bits, since
    // fill and key run on one thread: mask 15 goes with 3 threads.
    void applyAndSettle(const NetworkVideoSettings& settings, std::uint32_t mask, int threads)
    {
        applyNetworkVideoSettings(settings);
        QVERIFY2(waitFor([&] {
                     return activeProgramNdiSenderMask() == mask && runningProgramNdiSenderThreads() == threads
                         && (mask == 0) == (activeProgramNdiGeneration() == 0);
                 }),
                 qPrintable(QStringLiteral("mask %1 threads %2")
                                .arg(activeProgramNdiSenderMask())
                                .arg(runningProgramNdiSenderThreads())));
    }

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(discovery_.isValid());
        // Set before the runtime is created and the add-on is loaded. Senders and receiver live in
        // this one process, so both see the same folder, and the folder is new for every run.
        qputenv("ORVANE_NDI_STANDIN_DIR", discovery_.path().toUtf8());
        faultRun_ = !qEnvironmentVariableIsEmpty("ORVANE_NDI_STANDIN_FAULT");
        QVERIFY2(isNetworkVideoAddonInstalled(), qPrintable(networkVideoAddonPath()));
        runtime_ = std::make_unique<plovis::NetworkVideoRuntime>();
        QVERIFY(!runtime_->networkVideoWorkerFinished());
        if (!faultRun_) {
            receiverSide_ = loadNetworkVideoAddon();
            QVERIFY2(receiverSide_.usable(), qPrintable(receiverSide_.error));
        }
    }

    void cleanupTestCase()
    {
        if (receiverSide_.usable())
            releaseNetworkVideoAddon(receiverSide_);
    }

    // The names are listed by kind, and an empty entry means that this kind must be neither active
    // nor published. Key carries no sound: alone it expects none, and with all four enabled the
    // sound kinds are 0, 1 and 3.
    void senders_data()
    {
        QTest::addColumn<NetworkVideoSettings>("settings");
        QTest::addColumn<std::uint32_t>("mask");
        QTest::addColumn<int>("threads");
        QTest::addColumn<QStringList>("names");  // published, by kind; empty: no sender
        QTest::addColumn<QList<int>>("soundKinds");
        const QString host = plovis::test::ndiStandInHost();
        const auto full = [&](const QString& name) { return host + " (" + name + ")"; };
        QTest::newRow("composite alone") << output(true, true, false, false, false) << 1u << 1
                                         << QStringList{full("Hall"), "", "", ""} << QList<int>{0};
        QTest::newRow("fill alone") << output(true, false, true, false, false) << 2u << 1
                                    << QStringList{"", full("Hall Fill"), "", ""} << QList<int>{1};
        QTest::newRow("key alone") << output(true, false, false, true, false) << 4u << 1
                                   << QStringList{"", "", full("Hall Key"), ""} << QList<int>{};
        QTest::newRow("all four, default name")
            << output(true, true, true, true, true, QStringLiteral("  ")) << 15u << 3
            << QStringList{full("Orvane-NDI-OUTPUT"), full("Orvane-NDI-OUTPUT Fill"), full("Orvane-NDI-OUTPUT Key"),
                           full("Orvane-NDI-OUTPUT Alpha")}
            << QList<int>{0, 1, 3};
    }
    void senders()
    {
        if (faultRun_)
            QSKIP("the fault run checks the failing sender only");
        QFETCH(NetworkVideoSettings, settings);
        QFETCH(std::uint32_t, mask);
        QFETCH(int, threads);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, soundKinds);
        applyAndSettle(settings, mask, threads);
        const ProgramNdiStatus status = programNdiStatus();
        // The loop also visits the kinds that are switched off, so a sender started by mistake
        // fails the row.
        for (int kind = 0; kind < 4; ++kind) {
            QCOMPARE(status.status[kind].publishedName, names.at(kind));
            QCOMPARE(status.status[kind].active, !names.at(kind).isEmpty());
        }
        // The status speaks for the sending side; this asks the receiving side, where a new source
        // may appear a little later.
        QVERIFY(waitFor([&] {
            const QStringList found = sources();
            return std::all_of(names.begin(), names.end(),
                               [&](const QString& name) { return name.isEmpty() || found.contains(name); });
        }));
        for (int kind = 0; kind < 4; ++kind) {
            if (names.at(kind).isEmpty())
                continue;
            NvReceiver receiver =
                receiverSide_.api->nvCreateReceiver(receiverSide_.context, names.at(kind).toUtf8().constData(), 1);
            QVERIFY(receiver);
            // Absence is watched for a generous second; presence until the deadline.
            const bool sound = soundKinds.contains(kind);
            const int frames = audioFramesReceived(receiver, sound ? kDeadlineMs : 1000);
            receiverSide_.api->nvDestroyReceiver(receiverSide_.context, receiver);
            QVERIFY2((frames > 0) == sound, qPrintable(names.at(kind)));
        }
        // Off again: the threads end on their own, nothing joins them.
        applyAndSettle(output(false, true, false, false, false), 0, 0);
        // Withdrawal is checked through discovery as well, because a thread count of 0 does not by
        // itself show that the names are gone. The empty entries of unused kinds are left out of
        // the search.
        QVERIFY(waitFor([&] {
            const QStringList found = sources();
            return std::none_of(names.begin(), names.end(),
                                [&](const QString& name) { return !name.isEmpty() && found.contains(name); });
        }));
    }

    // A picture that has waited 250 ms is dropped, while sound from the same slot still goes out.
    // Both rows therefore wait for the sound and differ in the picture count alone.
    void pictureAge_data()
    {
        QTest::addColumn<int>("ageMs");
        QTest::addColumn<int>("sent");
        QTest::newRow("fresh") << 0 << 1;
        QTest::newRow("250 ms old") << 250 << 0;
    }
    void pictureAge()
    {
        if (faultRun_)
            QSKIP("the fault run checks the failing sender only");
        QFETCH(int, ageMs);
        QFETCH(int, sent);
        applyAndSettle(output(true, true, false, false, false, QStringLiteral("Age")), 1, 1);
        const QString name = programNdiStatus().status[0].publishedName;
        QVERIFY(waitFor([&] { return sources().contains(name); }));
        NvReceiver receiver = receiverSide_.api->nvCreateReceiver(receiverSide_.context, name.toUtf8().constData(), 1);
        QVERIFY(receiver);
        // The connection is proven with sound alone, so no picture is published that could disturb
        // the count taken next.
        QVERIFY(audioFramesReceived(receiver, kDeadlineMs) > 0);  // connected
        const std::int64_t sentBefore = programNdiStatus().status[0].framesSent;
        // Picture and sound wait in the slot together; the sender takes both in one move.
        {
            // Filled by hand because the age is the point: the capture time is moved back by
            // ageMs, so 250 becomes 250'000'000 ns. Picture and sound are set under one lock with
            // a single notification, otherwise the sender could wake between the two.
            ProgramNdiState& state = programNdiState();
            std::lock_guard lock(state.mutex);
            NdiFrameSlot& slot = state.senderSlots[0];
            slot.frame = QByteArray(4 * 2 * 4, 'p');
            slot.width = 4;
            slot.height = 2;
            slot.generation = state.activeGeneration.load();
            slot.capturedAt = ndiSteadyNowNs() - std::int64_t(ageMs) * 1000000;
            // Carries timecode 1, which the sound pushed before cannot have: that was offered at
            // time 0 and continues in steps of 100'000 for each 10 ms.
            slot.audio.push_back(NdiAudioChunk{QByteArray(480 * 8, '\0'), slot.generation, ndiSteadyNowNs(), 1, 2});
            slot.audioBytes = 480 * 8;
            state.changed.notify_all();
        }
        // Its timecode marks the injected sound among what was pushed before.
        Captured captured;
        QDeadlineTimer deadline(kDeadlineMs);
        // Sound still queued from the connection phase may arrive first, so the loop reads on
        // until the marked chunk appears. That gives the row with the old picture a definite end,
        // instead of guessing how long to wait for something that should not come.
        while (captured.lastTimecode != 1 && !deadline.hasExpired())
            receiverSide_.api->nvCapture(receiverSide_.context, receiver, 1, keepVideo, keepAudio, &captured, 50);
        receiverSide_.api->nvDestroyReceiver(receiverSide_.context, receiver);
        QCOMPARE(captured.lastTimecode, std::int64_t(1));
        QCOMPARE(programNdiStatus().status[0].framesSent - sentBefore, std::int64_t(sent));
        applyAndSettle(output(false, true, false, false, false), 0, 0);
    }

    // The counter rises when the effective settings change, not with every call. Equal settings
    // leave it alone; a new name raises it even while the output is off, but starts no thread.
    void generations()
    {
        if (faultRun_)
            QSKIP("the fault run checks the failing sender only");
        ProgramNdiState& state = programNdiState();
        applyAndSettle(output(false, true, false, false, false), 0, 0);
        const std::int64_t start = state.settingsGeneration.load();
        applyNetworkVideoSettings(output(false, true, false, false, false));
        QCOMPARE(state.settingsGeneration.load(), start);  // equal settings
        applyNetworkVideoSettings(output(false, true, false, false, false, QStringLiteral("Other")));
        QCOMPARE(state.settingsGeneration.load(), start + 1);  // a name change while off
        QCOMPARE(runningProgramNdiSenderThreads(), 0);

        // While suppressed, enabling counts as still off, so the generation stays at start + 1.
        // The request is remembered nevertheless: lifting the suppression makes one new
        // generation, start + 2, and its sender starts without the settings being applied again.
        setNetworkVideoSuppressed(true);
        applyNetworkVideoSettings(output(true, true, false, false, false, QStringLiteral("Other")));
        QCOMPARE(state.settingsGeneration.load(), start + 1);  // still off while suppressed
        // Gives a thread that was started by mistake time to show up before the count is read.
        QTest::qWait(100);
        QCOMPARE(runningProgramNdiSenderThreads(), 0);
        QCOMPARE(activeProgramNdiGeneration(), std::int64_t(0));
        setNetworkVideoSuppressed(true);
        QCOMPARE(state.settingsGeneration.load(), start + 1);
        setNetworkVideoSuppressed(false);
        QCOMPARE(state.settingsGeneration.load(), start + 2);
        QVERIFY(waitFor([] { return activeProgramNdiSenderMask() == 1u && runningProgramNdiSenderThreads() == 1; }));

        // Repeated changes: every generation's threads end without a join.
        for (int round = 0; round < 5; ++round) {
            // Even rounds ask for composite, fill and key, which need two threads; odd rounds ask
            // for composite, key and alpha, which need three. The name changes as well, so each
            // round is a new generation.
            applyNetworkVideoSettings(output(true, true, round % 2 == 0, true, round % 2 == 1,
                                             QStringLiteral("Round %1").arg(round)));
            // Three is the most that one generation needs. Staying above it would mean that
            // threads of earlier rounds pile up; the exact count is not awaited until the output
            // is switched off below.
            QVERIFY(waitFor([] { return runningProgramNdiSenderThreads() <= 3; }));
        }
        applyAndSettle(output(false, true, false, false, false), 0, 0);
    }

    // The size limits are 8192 by 4320, both included, hence the rows on either side of them. In
    // the zero rows the byte counts do match, 0 against 0, so it is the dimension itself that gets
    // them refused. A layer may be empty, but otherwise must have the size of the frame: 31 bytes
    // instead of 32 drops the whole picture.
    void pictures_data()
    {
        QTest::addColumn<int>("generationOffset");  // from the active generation
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("layerBytes");  // -1: the right size
        QTest::addColumn<QList<int>>("holding");  // slots that hold it
        QTest::newRow("taken for composite and fill") << 0 << 4 << 2 << -1 << QList<int>{0, 1};
        QTest::newRow("empty layer") << 0 << 4 << 2 << 0 << QList<int>{0, 1};
        QTest::newRow("stale generation") << -1 << 4 << 2 << -1 << QList<int>{};
        QTest::newRow("no generation") << -1000000 << 4 << 2 << -1 << QList<int>{};
        QTest::newRow("8193 wide") << 0 << 8193 << 1 << -1 << QList<int>{};
        QTest::newRow("8192 wide") << 0 << 8192 << 1 << -1 << QList<int>{0, 1};
        QTest::newRow("8191 wide") << 0 << 8191 << 1 << -1 << QList<int>{0, 1};
        QTest::newRow("4321 high") << 0 << 1 << 4321 << -1 << QList<int>{};
        QTest::newRow("4320 high") << 0 << 1 << 4320 << -1 << QList<int>{0, 1};
        QTest::newRow("4319 high") << 0 << 1 << 4319 << -1 << QList<int>{0, 1};
        QTest::newRow("one pixel") << 0 << 1 << 1 << -1 << QList<int>{0, 1};
        QTest::newRow("zero high") << 0 << 2 << 0 << 0 << QList<int>{};
        QTest::newRow("zero wide") << 0 << 0 << 2 << 0 << QList<int>{};
        QTest::newRow("layer of the wrong size") << 0 << 4 << 2 << 31 << QList<int>{};
    }
    void pictures()
    {
        // The fault run's failing sender comes and goes on its own thread and may take a slot
        // between the publish and the look; the normal run checks the slots.
        if (faultRun_)
            QSKIP("the fault run checks the failing sender only");
        QFETCH(int, generationOffset);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, layerBytes);
        QFETCH(QList<int>, holding);
        // A sender thread of an earlier run still winding down would take the slot it finds
        // between the publish and the look.
        QVERIFY(waitFor([] { return runningProgramNdiSenderThreads() == 0; }));
        // Composite and fill are active and alpha is not, so slot 2 has to stay empty in every
        // row.
        ManualGeneration active(1u | 2u);
        // Widened before the multiplication, so the product is not computed in int.
        const qsizetype bytes = qsizetype(width) * height * 4;
        const QByteArray frame(bytes, 'f');
        // Filled with another letter than the frame, so a mix-up of the two would show in the
        // comparison.
        const QByteArray layer(layerBytes < 0 ? bytes : layerBytes, 'l');
        // The offset of -1000000 is cut off at 0, the value that means no generation; -1 gives the
        // one before the active.
        const std::int64_t generation = std::max<std::int64_t>(0, active.generation + generationOffset);
        publishProgramNdiFrame(frame, layer, width, height, generation, 1234);
        // The publish never waits for the state's lock: a frame offered while another thread of
        // the process holds it is dropped by design. Offered again until a slot that must hold it
        // does, the check stays about the picture, not about who held the lock.
        for (int attempt = 0; !holding.isEmpty() && active.slot(holding.first()).generation == 0 && attempt < 50; ++attempt) {
            // At most 50 repeats of 10 ms, about half a second in total. Rows that expect a
            // refusal are offered once.
            QTest::qWait(10);
            publishProgramNdiFrame(frame, layer, width, height, generation, 1234);
        }
        // Goes through the three slots and not just those that should be filled, so a picture that
        // lands in a wrong slot is noticed.
        for (int index = 0; index < 3; ++index) {
            const NdiFrameSlot slot = active.slot(index);
            QCOMPARE(slot.generation != 0, holding.contains(index));
            if (holding.contains(index)) {
                QCOMPARE(slot.frame, frame);
                QCOMPARE(slot.layer, layer);
                QCOMPARE(slot.timecode, std::int64_t(1234));
                QCOMPARE(slot.width, width);
            }
        }
    }

    // At 48 kHz, 200 ms of stereo float is 9600 frames of 8 bytes, or 76800 bytes; 76808 is a
    // single frame more. The rows with 16 and 17 channels are each exactly one frame, 64 and 68
    // bytes, so the channel count alone decides them. Sound from a tap other than 0 is ignored.
    void soundSizes_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("tap");
        QTest::addColumn<bool>("queued");
        QTest::newRow("200 ms stereo") << 76800 << 2 << 0 << true;
        QTest::newRow("over 200 ms") << 76808 << 2 << 0 << false;
        QTest::newRow("not whole frames") << 10 << 2 << 0 << false;
        QTest::newRow("empty") << 0 << 2 << 0 << false;
        QTest::newRow("16 channels") << 64 << 16 << 0 << true;
        QTest::newRow("17 channels") << 68 << 17 << 0 << false;
        QTest::newRow("other tap") << 8 << 2 << 1 << false;
    }
    void soundSizes()
    {
        QFETCH(int, bytes);
        QFETCH(int, channels);
        QFETCH(int, tap);
        QFETCH(bool, queued);
        ManualGeneration active(1u | 4u);  // composite and key: slot 1 queues nothing for key
        push(bytesBuffer(gsize(bytes)), 5000, channels, tap);
        QCOMPARE(active.slot(0).audio.size(), std::size_t(queued ? 1 : 0));
        QVERIFY(active.slot(1).audio.empty());
        if (queued) {
            // The byte total kept beside the queue has to agree with its contents, because the 200
            // ms bound is measured in bytes.
            QCOMPARE(active.slot(0).audioBytes, std::int64_t(bytes));
            QCOMPARE(active.slot(0).audio.front().timecode, std::int64_t(5000));
        }
    }

    // Timecodes count in units of 100 ns, so 10 ms are 100'000. Each buffer is expected to start
    // where the previous one ended, and the given time wins only when it is more than 1'000'000
    // away or the buffer is marked as discontinuous.
    void soundTimecodesAndBounds()
    {
        ManualGeneration active(2u | 8u);  // fill and alpha
        // 10 ms buffers 30 ms apart stay 10 ms apart.
        push(stereoBuffer(480), 10'000'000);
        // Expected at 10'100'000, so the given time is 200'000, or 20 ms, off. That is within the
        // tolerance, and the expected time is kept.
        push(stereoBuffer(480), 10'300'000);
        QCOMPARE(timecodes(active.slot(1)), (std::vector<std::int64_t>{10'000'000, 10'100'000}));
        // Fill and alpha sit in different slots but get the same sound with the same times.
        QCOMPARE(timecodes(active.slot(2)), timecodes(active.slot(1)));
        // A jump beyond 100 ms, and a discontinuity, take the given time.
        push(stereoBuffer(480), 10'200'000 + 1'000'001);
        // The time expected here is 11'300'000. The push before it was expected at 10'200'000 and
        // came 1'000'001 later, one unit beyond the tolerance, so its own time was used.
        push(stereoBuffer(480), 50'000'000, 2);
        push(stereoBuffer(480, 0.5f, GST_BUFFER_FLAG_DISCONT), 60'000'000);
        QCOMPARE(timecodes(active.slot(1)),
                 (std::vector<std::int64_t>{10'000'000, 10'100'000, 11'200'001, 50'000'000, 60'000'000}));
        // A gap is sent as silence of the same size.
        push(stereoBuffer(480, 0.5f, GST_BUFFER_FLAG_GAP), 60'150'000);
        // The samples pushed were 0.5, so the zeros show that the contents were replaced. Its time
        // is the expected 60'100'000 and not the given 60'150'000, which lies just 5 ms off.
        const NdiAudioChunk gap = active.slot(1).audio.back();
        QCOMPARE(gap.pcm, QByteArray(480 * 8, '\0'));
        QCOMPARE(gap.timecode, std::int64_t(60'100'000));
        // Filled up to 200 ms, a further 100 ms pushes out the oldest.
        {
            // Takes over the state while the outer generation still exists and leaves nothing
            // active when it ends, so no sound may be pushed for the outer one after this block.
            ManualGeneration bounded(1u);
            // 4800 stereo frames are 38400 bytes, or 100 ms. Two of them fill the bound of 76800
            // exactly; a third would make 115200, so the chunk from 1'000'000 is removed and the
            // newest is kept.
            push(stereoBuffer(4800), 1'000'000);
            push(stereoBuffer(4800), 2'000'000);
            QCOMPARE(bounded.slot(0).audioBytes, std::int64_t(76800));
            push(stereoBuffer(4800), 3'000'000);
            QCOMPARE(bounded.slot(0).audioBytes, std::int64_t(76800));
            QCOMPARE(timecodes(bounded.slot(0)), (std::vector<std::int64_t>{2'000'000, 3'000'000}));
            // Another channel count empties the queue first.
            push(bytesBuffer(4), 0, 1);
            // The 4 bytes are one mono frame. Chunks of different channel counts never share the
            // queue, so both stereo chunks are gone and the byte total starts over.
            QCOMPARE(bounded.slot(0).audio.size(), std::size_t(1));
            QCOMPARE(bounded.slot(0).audioBytes, std::int64_t(4));
        }
    }

    // Fill and key are made by one thread and stand or fall together: when key cannot be created,
    // fill is not left running alone. Both report the same error, and neither the mask nor the
    // generation becomes active. Since the fault spares the first sender of the process, that one
    // has to be this test's fill, which is why the tests that start senders before it skip in this
    // run.
    void keyFailsAfterFill()
    {
        if (!faultRun_)
            QSKIP("needs the stand-in's sender fault (its own test run)");
        // The first sender of the process is made, every later one fails.
        applyNetworkVideoSettings(output(true, false, true, true, false));
        QVERIFY(waitFor([] {
            const ProgramNdiStatus status = programNdiStatus();
            return status.status[1].error == QStringLiteral("NDI output could not be started.")
                && status.status[2].error == status.status[1].error;
        }));
        const ProgramNdiStatus status = programNdiStatus();
        QVERIFY(!status.status[1].active && !status.status[2].active);
        QCOMPARE(activeProgramNdiSenderMask(), 0u);
        QCOMPARE(activeProgramNdiGeneration(), std::int64_t(0));
        QCOMPARE(runningProgramNdiSenderThreads(), 1);  // waiting for its retry
        // The thread is still alive without an active sender, so switching off must also end its
        // wait for the retry, not just a running output.
        applyAndSettle(output(false, true, false, false, false), 0, 0);
    }

    // Last: the process-wide stop cannot be undone.
    void stopEndsEverything()
    {
        // Composite, fill and alpha occupy the three slots, so the stop meets the largest number
        // of threads, 3. In the fault run the senders may never get that far, so the stop comes
        // without waiting for them.
        applyNetworkVideoSettings(output(true, true, true, false, true));
        if (!faultRun_)
            QVERIFY(waitFor([] { return activeProgramNdiGeneration() != 0 && runningProgramNdiSenderThreads() == 3; }));
        // Generation and mask have to be 0 as soon as this returns, so that no more pictures or
        // sound are taken in. The threads may take longer, and their end is awaited separately.
        runtime_->stopNetworkVideo();
        QCOMPARE(activeProgramNdiGeneration(), std::int64_t(0));
        QCOMPARE(activeProgramNdiSenderMask(), 0u);
        QVERIFY(waitFor([this] { return runtime_->networkVideoWorkerFinished(); }));
        // Read without waiting: once the worker reports that it has finished, no sender thread may
        // be left.
        QCOMPARE(runningProgramNdiSenderThreads(), 0);
        const ProgramNdiStatus status = programNdiStatus();
        QVERIFY(!status.anyFrameSent);
        for (const NdiSenderStatus& sender : status.status)
            QVERIFY(!sender.active);
        // Destroyed only after the worker has finished, and before the receiving side is released
        // in cleanupTestCase().
        runtime_.reset();
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestProgramNdiOutput)
#include "tst_programndioutput.moc"
