// ProgramAudioOutput on a test device sink: building, the device changes with and without
// fallback, a worker that cannot start, stop while a change runs, the setters, the routing
// applied in place, the NDI taps, a device lost while playing, and the rest with nothing to
// play.

#include "audio/programaudiooutput.h"

#include "app/settingsstore.h"
#include "audio/programaudiodescription.h"
#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/testdevicesink.h"
#include "support/testmain.h"

#include <QSettings>
#include <QtTest>

#include <QElapsedTimer>

#include <cmath>
#include <thread>

namespace {

constexpr const char* kSink = "plovistestdevicesink";
// Limit for one wait. settle() can wait up to four times, so it may take 120 s before it gives up.
constexpr int kChangeTimeoutMs = 30000;

// Returns a new reference that the caller must release, or null if no element has that name. The
// pipeline must have been built before.
GstElement* element(ProgramAudioOutput& output, const char* name)
{
    return gst_bin_get_by_name(GST_BIN(output.pipelineElement()), name);
}

bool hasElement(ProgramAudioOutput& output, const char* name)
{
    GstElement* e = element(output, name);
    if (e)
        gst_object_unref(e);
    // The reference is already gone here; the pointer is only compared with null and not followed.
    return e != nullptr;
}

template<typename T>
T property(ProgramAudioOutput& output, const char* name, const char* property, T missing)
{
    GstElement* e = element(output, name);
    if (!e)
        return missing;
    T value{};
    g_object_get(e, property, &value, nullptr);
    gst_object_unref(e);
    return value;
}

double doubleProperty(ProgramAudioOutput& output, const char* name, const char* property)
{
    // The leading colons are needed because the parameter called property hides the function
    // template. NaN marks a missing element and equals none of the expected numbers.
    return ::property<double>(output, name, property, std::nan(""));
}

guint uintProperty(ProgramAudioOutput& output, const char* name, const char* property)
{
    return ::property<guint>(output, name, property, G_MAXUINT);
}

QString textProperty(ProgramAudioOutput& output, const char* name, const char* property)
{
    GstElement* e = element(output, name);
    // A missing element and a null property give different texts, because a null device is a valid
    // result: it selects the default device.
    if (!e)
        return QStringLiteral("<missing>");
    gchar* value = nullptr;
    g_object_get(e, property, &value, nullptr);
    gst_object_unref(e);
    const QString text = value ? QString::fromUtf8(value) : QStringLiteral("<null>");
    // For a string property g_object_get hands out a copy, which the caller has to free; g_free
    // accepts null.
    g_free(value);
    return text;
}

GstState pipelineState(ProgramAudioOutput& output)
{
    GstState state = GST_STATE_VOID_PENDING;
    // A timeout of 0 reads the current state without waiting, so during a change this can still be
    // the old one.
    gst_element_get_state(output.pipelineElement(), &state, nullptr, 0);
    return state;
}

// Waits for the running change and collects it, again while collecting starts a next one.
bool settle(ProgramAudioOutput& output, bool allowReopen = true)
{
    // One round collects the running change; another is needed when collecting starts the change
    // for a newer request. The bound turns endless reopening into a failed test instead of a hang.
    for (int round = 0; round < 4; ++round) {
        if (!QTest::qWaitFor([&] { return !output.isDeviceChangeRunning(); }, kChangeTimeoutMs))
            return false;
        // reopenDevice() does both jobs: it collects a finished change and may start the next one.
        // A change therefore counts as present until this call, even when its worker has ended.
        output.reopenDevice(allowReopen);
        if (!output.hasDeviceChange())
            return true;
    }
    return false;
}

void storeRouting(const plovis::AudioRoutingConfig& routing)
{
    // A failing QVERIFY returns from this helper only; the test is marked as failed but runs on.
    // The tests store the routing before they create the output.
    QVERIFY(saveAudioRouting(routing));
}

AudioRoutingOutput deviceOutput(const QString& id, int channels, int delayMs)
{
    AudioRoutingOutput output;
    output.deviceId = id;
    output.channels = channels;
    output.delayMs = delayMs;
    // Deck channel 1 goes to output channel 1 at full gain, which reads 1:1:1 as matrix text.
    output.deckMatrix[0][0] = 1.0f;
    return output;
}

// A worker starter that keeps the work until the test lets it run.
struct HeldWorkers
{
    std::function<void()> held;
    // When set, the starter returns false, as if no thread could be created, and keeps nothing.
    bool refuse = false;

    ProgramAudioOutput::WorkerStarter starter()
    {
        // The lambda holds a pointer to this object, so the object must outlive the output. The
        // tests declare it first for that reason.
        return [this](std::function<void()> work) {
            if (refuse)
                return false;
            // There is room for one piece of work. Starting another before runHeld() would replace
            // it, so a doubled change would lose the first.
            held = std::move(work);
            return true;
        };
    }

    void runHeld()
    {
        // Runs the work on a thread of its own, as in real use, and waits for it. Afterwards the
        // change is finished but not yet collected. Call it only with work held, since an empty
        // function throws when called.
        std::thread worker(std::move(held));
        worker.join();
        // A moved-from std::function has an unspecified content, so it is emptied explicitly.
        held = nullptr;
    }
};

// Notes the names of elements that post errors. A sync bus handler runs on whichever thread posts
// the message, so the list is guarded by a mutex and read as a copy.
struct RecordedBus
{
    QMutex mutex;
    QStringList errorSources;

    static GstBusSyncReply callback(GstBus*, GstMessage* message, gpointer userData)
    {
        auto* self = static_cast<RecordedBus*>(userData);
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            QMutexLocker lock(&self->mutex);
            self->errorSources.append(QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))));
        }
        // PASS leaves the message on the bus, so the recorder only listens in.
        return GST_BUS_PASS;
    }

    QStringList sources()
    {
        QMutexLocker lock(&mutex);
        return errorSources;
    }
};

// Counts the buffers that reach an element's sink pad.
struct BufferCount
{
    // Atomic because the probe counts on a streaming thread while the test reads on its own.
    std::atomic<int> buffers{0};

    // The probe keeps a plain pointer to this object, so it must stay alive until the pipeline has
    // stopped.
    void watch(ProgramAudioOutput& output, const char* name)
    {
        GstElement* sink = element(output, name);
        QVERIFY(sink);
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        gst_object_unref(sink);
        QVERIFY(pad);
        // A C callback cannot be a capturing lambda, so the counter travels as user data.
        // Returning OK lets the buffer go on to the sink and keeps the probe installed.
        gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer count) {
                ++static_cast<BufferCount*>(count)->buffers;
                return GST_PAD_PROBE_OK;
            },
            this, nullptr);
        gst_object_unref(pad);
    }
};

} // namespace

// Most tests follow the same steps: start() builds the pipeline without opening a device,
// reopenDevice() begins the change on a worker, and settle() waits for it and collects it before
// the result is checked. Where the moment between two steps matters, HeldWorkers takes the place
// of the real worker.
class TestProgramAudioOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        plovis::test::ensureGStreamer();
        // The sink must be registered before a pipeline names it, otherwise GStreamer finds no
        // such element.
        QVERIFY(plovis::test::registerTestDeviceSink());
    }

    void init()
    {
        // The refused and opened device lists are shared by all tests in the process, so each test
        // starts with both empty.
        plovis::test::setRefusedTestDevices({});
        plovis::test::clearOpenedTestDevices();
        const auto settings = openSettingsFile();
        // Without stored routing the output is built in stereo. Removing the keys keeps one test's
        // extra outputs or NDI switch from reaching the next.
        settings->remove(QStringLiteral("audio/routing"));
        settings->remove(QStringLiteral("ndiOutputs/config"));
        settings->sync();
    }

    void startBuildsTheStereoPipelineInNull()
    {
        ProgramAudioOutput output;
        QVERIFY(output.start(nullptr, nullptr, QString(), kSink));
        // A second start on a running object is refused and leaves the first pipeline in place.
        QVERIFY(!output.start(nullptr, nullptr, QString(), kSink));
        // start() only builds. The main device is not opened before reopenDevice().
        QCOMPARE(pipelineState(output), GST_STATE_NULL);
        QVERIFY(!output.isOutputReady());
        // Requested and applied are equal right after start, so the state reads "applied".
        QCOMPARE(output.outputApplyStatusText(), QStringLiteral("settings.output.applied"));
        QVERIFY(output.deckItemLevelElement(0));
        QVERIFY(output.deckItemLevelElement(1));
        // Decks are numbered 0 and 1; an index beyond them gives null.
        QVERIFY(!output.deckItemLevelElement(2));
        // Both take gates begin closed while the master volume is open, so nothing is heard until
        // a TAKE.
        QCOMPARE(doubleProperty(output, "deck-a-take-volume", "volume"), 0.0);
        QCOMPARE(doubleProperty(output, "program-audio-volume", "volume"), 1.0);
        QCOMPARE(textProperty(output, "program-audio-output", "device"), QStringLiteral("<null>"));
        for (const char* absent : {"deck-a-bus-tee", "program-mc-mixer", "deck-b-take-volume-mc", "io-1-output"})
            QVERIFY2(!hasElement(output, absent), absent);
        QVERIFY(!output.driftFollowStatus().valid);
        QVERIFY(output.stop());
    }

    void refusedSinkNamesAreNotSpliced()
    {
        ProgramAudioOutput output;
        plovis::test::LogCapture log;
        // The name carries a property and is therefore refused before anything is built. Stopping
        // an output that has no pipeline still succeeds.
        QVERIFY(!output.start(nullptr, nullptr, QString(), "fakesink name=x"));
        QVERIFY(!output.pipelineElement());
        QVERIFY(output.stop());
    }

    void firstOpenThenChangeToAnotherDevice()
    {
        ProgramAudioOutput output;
        QVERIFY(output.start(nullptr, nullptr, QStringLiteral("dev-a"), kSink));
        output.reopenDevice(true);
        QCOMPARE(output.outputApplyStatusText(), QStringLiteral("settings.output.applying"));
        QVERIFY(settle(output));
        QVERIFY(output.isOutputReady());
        QCOMPARE(pipelineState(output), GST_STATE_PLAYING);
        // The test sink records the devices it opened, which shows that no other device was tried
        // on the way.
        QCOMPARE(plovis::test::openedTestDevices(), QStringList{QStringLiteral("dev-a")});

        // Held back while ON AIR: pending until a reopen is allowed.
        output.setDeviceId(QStringLiteral("dev-b"));
        // The argument says whether a reopen is allowed now. With false the new device stays a
        // request: no change starts, and the status reads pending.
        output.reopenDevice(false);
        QVERIFY(!output.hasDeviceChange());
        QCOMPARE(output.outputApplyStatusText(), QStringLiteral("settings.output.pending"));
        output.reopenDevice(true);
        // Asks for a change, not for a running one: the real worker may be done already, but the
        // change stays until it is collected.
        QVERIFY(output.hasDeviceChange());
        QVERIFY(settle(output));
        QCOMPARE(output.appliedDevice(), QStringLiteral("dev-b"));
        QVERIFY(output.isOutputReady());
        QCOMPARE(output.outputApplyStatusText(), QStringLiteral("settings.output.applied"));
        QCOMPARE(textProperty(output, "program-audio-output", "device"), QStringLiteral("dev-b"));
        QVERIFY(output.driftFollowStatus().valid);
        QVERIFY(output.stop());
        QCOMPARE(pipelineState(output), GST_STATE_NULL);
    }

    void systemDefaultOpensTheServerDefault()
    {
        // Tested for null and not just for empty, because a null value is what clears the sink's
        // device property.
        QVERIFY(audioSinkDeviceValue(QString()).isNull());
        QVERIFY(audioSinkDeviceValue(QStringLiteral("@system-default")).isNull());
        QCOMPARE(audioSinkDeviceValue(QStringLiteral("sink-a")), QByteArray("sink-a"));
        ProgramAudioOutput output;
        QVERIFY(output.start(nullptr, nullptr, QStringLiteral("dev-a"), kSink));
        output.reopenDevice(true);
        QVERIFY(settle(output));
        output.setDeviceId(QStringLiteral("@system-default"));
        output.reopenDevice(true);
        QVERIFY(settle(output));
        QCOMPARE(output.appliedDevice(), QStringLiteral("@system-default"));
        // Leaving a named device must reset the property; otherwise the old name would stay and
        // dev-a would be opened again.
        QCOMPARE(textProperty(output, "program-audio-output", "device"), QStringLiteral("<null>"));
        // The default device is recorded as an empty name.
        QCOMPARE(plovis::test::openedTestDevices(), (QStringList{QStringLiteral("dev-a"), QString()}));
        QVERIFY(output.stop());
    }

    void aSinkWithoutDevicesOnlyPlaysTheDefault()
    {
        ProgramAudioOutput output;
        QVERIFY(output.start(nullptr, nullptr, QString(), "fakesink"));
        // fakesink has no device property, so a named device cannot be selected on it. The request
        // fails at once, without starting a worker.
        output.setDeviceId(QStringLiteral("dev-b"));
        output.reopenDevice(true);
        QVERIFY(!output.hasDeviceChange());
        QCOMPARE(output.outputApplyStatusText(), QStringLiteral("settings.output.failed"));
        // Returning to the default is a new request and clears the failure.
        output.setDeviceId(QString());
        output.reopenDevice(true);
        QVERIFY(settle(output));
        QVERIFY(output.isOutputReady());
        QVERIFY(output.stop());
    }

    void aRequestMadeDuringAChangeFollowsIt()
    {
        HeldWorkers workers;
        // The first member of the dependencies, the NDI hooks, stays empty; only the worker
        // starter is replaced.
        ProgramAudioOutput output(ProgramAudioOutput::Dependencies{{}, workers.starter()});
        QVERIFY(output.start(nullptr, nullptr, QStringLiteral("dev-a"), kSink));
        output.reopenDevice(true);
        // Arrives while the work for dev-a is still held. That work keeps its own device, so dev-a
        // is applied first and dev-b needs a second change.
        output.setDeviceId(QStringLiteral("dev-b"));
        output.reopenDevice(true);   // still running: nothing doubled
        workers.runHeld();
        output.reopenDevice(true);   // collects dev-a, starts dev-b
        QCOMPARE(output.appliedDevice(), QStringLiteral("dev-a"));
        QVERIFY(output.isDeviceChangeRunning());
        workers.runHeld();
        output.reopenDevice(true);
        QVERIFY(!output.hasDeviceChange());
        QCOMPARE(output.appliedDevice(), QStringLiteral("dev-b"));

        // A collected failure holds a newer request back until asked again.
        plovis::test::setRefusedTestDevices({QStringLiteral("bad")});
        // The failure of this device is collected after dev-c was requested. The output goes back
        // to dev-b and reads failed, and dev-c waits instead of starting by itself.
        output.setDeviceId(QStringLiteral("bad"));
        output.reopenDevice(true);
        output.setDeviceId(QStringLiteral("dev-c"));
        workers.runHeld();
        output.reopenDevice(true);
        QVERIFY(!output.hasDeviceChange());
        QCOMPARE(output.outputApplyStatusText(), QStringLiteral("settings.output.failed"));
        QCOMPARE(output.appliedDevice(), QStringLiteral("dev-b"));
        // An explicit request lifts the hold and also overrides the false passed to
        // reopenDevice(), so dev-c is opened now.
        output.requestApply();
        output.reopenDevice(false);
        QVERIFY(output.isDeviceChangeRunning());
        workers.runHeld();
        output.reopenDevice(false);
        QCOMPARE(output.appliedDevice(), QStringLiteral("dev-c"));
        QVERIFY(output.stop());
    }

    void failedChangeFallsBackToTheOldDevice()
    {
        plovis::test::setRefusedTestDevices({QStringLiteral("bad")});
        ProgramAudioOutput output;
        QVERIFY(output.start(nullptr, nullptr, QStringLiteral("dev-a"), kSink));
        output.reopenDevice(true);
        QVERIFY(settle(output));
        QVERIFY(output.isOutputReady());

        // The refused device costs the running one its connection: the fallback has to open dev-a
        // again, so the change ends ready but with the status failed.
        output.setDeviceId(QStringLiteral("bad"));
        output.reopenDevice(true);
        QVERIFY(settle(output));
        QCOMPARE(output.appliedDevice(), QStringLiteral("dev-a"));
        QVERIFY(output.isOutputReady());
        QCOMPARE(output.outputApplyStatusText(), QStringLiteral("settings.output.failed"));
        QCOMPARE(pipelineState(output), GST_STATE_PLAYING);
        QCOMPARE(textProperty(output, "program-audio-output", "device"), QStringLiteral("dev-a"));
        // dev-a appears twice, for the first open and for the fallback. The refused device is not
        // recorded as opened.
        QCOMPARE(plovis::test::openedTestDevices(), (QStringList{QStringLiteral("dev-a"), QStringLiteral("dev-a")}));
        // No automatic retry until a new device or an explicit request.
        output.reopenDevice(true);
        QVERIFY(!output.hasDeviceChange());
        // Another device ends the hold after the failure, without an explicit request.
        output.setDeviceId(QStringLiteral("dev-c"));
        output.reopenDevice(true);
        QVERIFY(settle(output));
        QCOMPARE(output.appliedDevice(), QStringLiteral("dev-c"));
        QVERIFY(output.stop());
    }

    void failedFirstOpenHasNoFallback()
    {
        plovis::test::setRefusedTestDevices({QStringLiteral("bad")});
        ProgramAudioOutput output;
        QVERIFY(output.start(nullptr, nullptr, QStringLiteral("bad"), kSink));
        output.reopenDevice(true);
        QVERIFY(settle(output));
        // Nothing was playing before, so there is no device to go back to and the output stays not
        // ready.
        QVERIFY(!output.isOutputReady());
        QCOMPARE(output.outputApplyStatusText(), QStringLiteral("settings.output.failed"));
        QVERIFY(plovis::test::openedTestDevices().isEmpty());
        // Only PLAYING is ruled out, since a failed open may leave the pipeline in another state.
        QVERIFY(pipelineState(output) != GST_STATE_PLAYING);
        QVERIFY(output.stop());
    }

    void requestApplyReopensWhileHeldBackAndLogs()
    {
        ProgramAudioOutput output;
        QVERIFY(output.start(nullptr, nullptr, QString(), kSink));
        plovis::test::LogCapture log;
        output.reopenDevice(true);
        QVERIFY(settle(output));
        // An ordinary open stays silent in the log; the line checked below belongs to an explicit
        // request.
        QVERIFY(!log.contains(QStringLiteral("AUDIO_DEVICE")));
        // The device is the same as the applied one. The request alone is enough for a reopen,
        // even when reopening is otherwise not allowed.
        output.requestApply();
        output.reopenDevice(false);
        QVERIFY(output.hasDeviceChange());
        QVERIFY(settle(output, false));
        QVERIFY(output.isOutputReady());
        // The space after the equals sign comes from the Qt debug stream, which puts one between
        // its values.
        QVERIFY(log.contains(
            QStringLiteral("AUDIO_DEVICE reopening the ON AIR audio output on the Windows default device ready= true")));
        QVERIFY(output.stop());
    }

    void stopIsRefusedWhileAChangeRuns()
    {
        HeldWorkers workers;
        ProgramAudioOutput output(ProgramAudioOutput::Dependencies{{}, workers.starter()});
        QVERIFY(output.start(nullptr, nullptr, QString(), kSink));
        output.reopenDevice(true);
        QVERIFY(output.isDeviceChangeRunning());
        // A worker may be using the pipeline, so stop() returns false and changes nothing. The
        // caller has to try again once the change has ended.
        QVERIFY(!output.stop());
        QCOMPARE(pipelineState(output), GST_STATE_NULL);
        output.reopenDevice(true);  // never doubled
        workers.runHeld();
        QVERIFY(!output.isDeviceChangeRunning());
        // The finished change has not been collected yet; that does not stand in the way of
        // stopping.
        QVERIFY(output.stop());
        QCOMPARE(pipelineState(output), GST_STATE_NULL);
        // Stopping: no further change starts.
        output.setDeviceId(QStringLiteral("dev-b"));
        output.reopenDevice(true);
        QVERIFY(!output.hasDeviceChange());
    }

    void aWorkerThatCannotStartIsReported()
    {
        HeldWorkers workers;
        // The starter reports failure, so the change has to be dropped on the spot. If it were
        // kept, the output would wait for a worker that does not exist.
        workers.refuse = true;
        ProgramAudioOutput output(ProgramAudioOutput::Dependencies{{}, workers.starter()});
        QVERIFY(output.start(nullptr, nullptr, QString(), kSink));
        plovis::test::LogCapture log;
        output.reopenDevice(true);
        QVERIFY(!output.hasDeviceChange());
        QCOMPARE(output.outputApplyStatusText(), QStringLiteral("settings.output.failed"));
        QVERIFY(log.contains(QStringLiteral("AUDIO_DEVICE could not start the ON AIR audio device change")));
        // A later change still works.
        workers.refuse = false;
        // A different device is requested so that the earlier failure no longer holds the change
        // back.
        output.setDeviceId(QStringLiteral("dev-b"));
        output.reopenDevice(true);
        QVERIFY(output.isDeviceChangeRunning());
        workers.runHeld();
        QVERIFY(settle(output));
        QCOMPARE(output.appliedDevice(), QStringLiteral("dev-b"));
        QVERIFY(output.isOutputReady());
        QVERIFY(output.stop());
    }

    void aLostDeviceStopsTheOutputUntilAskedAgain()
    {
        RecordedBus recorded;
        ProgramAudioOutput output;
        QVERIFY(output.start(&RecordedBus::callback, &recorded, QString(), kSink));
        output.reopenDevice(true);
        QVERIFY(settle(output));
        GstElement* sink = element(output, "program-audio-output");
        // Posts the error as if the device had vanished while playing. The reference from
        // element() is released afterwards.
        plovis::test::postTestDeviceLost(sink);
        gst_object_unref(sink);
        // Can be checked without waiting, because a sync handler runs inside the call that posts
        // the message.
        QCOMPARE(recorded.sources(), QStringList{QStringLiteral("program-audio-output")});
        // The test makes this call itself after the bus error. It marks the output as no longer
        // running, which turns the status to failed.
        output.clearRunningFlags();
        QCOMPARE(output.outputApplyStatusText(), QStringLiteral("settings.output.failed"));
        // A plain reopen does not bring a lost device back; only the explicit request below does.
        output.reopenDevice(true);
        QVERIFY(!output.hasDeviceChange());
        output.requestApply();
        output.reopenDevice(false);
        QVERIFY(settle(output));
        QVERIFY(output.isOutputReady());
        QVERIFY(output.stop());
    }

    void latencyIsMeasuredOnceReady()
    {
        ProgramAudioOutput output;
        QVERIFY(output.start(nullptr, nullptr, QString(), kSink));
        // -1 means not measured yet, which keeps it apart from a true latency of 0 ms.
        QCOMPARE(output.latencyMs(), qint64(-1));
        output.updateLatency();  // owed until the output plays
        QCOMPARE(output.latencyMs(), qint64(-1));
        output.reopenDevice(true);
        QVERIFY(settle(output));
        // The measurement follows some time after the output is ready, so the value is polled.
        QTRY_VERIFY_WITH_TIMEOUT(output.latencyMs() >= 0, 10000);
        QVERIFY(output.stop());
    }

    void settersClampAndReachTheElements()
    {
        plovis::AudioRoutingConfig routing;
        routing.multichannel = true;
        // One extra output is enough to have the multichannel elements built, which the checks on
        // the program-mc and take-volume-mc names need.
        routing.outputs = {deviceOutput(QStringLiteral("dev-1"), 2, 0)};
        storeRouting(routing);
        ProgramAudioOutput output;
        output.setMasterVolume(0.5);        // stored only
        output.setLimiter(false, -6.0);     // applied at start
        QVERIFY(output.start(nullptr, nullptr, QString(), kSink));
        // start() leaves the volume at 1.0; the stored 0.5 is not written to the element. The
        // limiter ceiling, in contrast, is already in place.
        QCOMPARE(doubleProperty(output, "program-audio-volume", "volume"), 1.0);
        QCOMPARE(doubleProperty(output, "program-audio-limiter", "ceiling"), -6.0);

        // The volume is limited to 0 to 2, so 3.0 becomes 2.0 and -1.0 becomes 0.0. Both the
        // stereo and the multichannel path must get the same value.
        output.setMasterVolume(3.0);
        QCOMPARE(doubleProperty(output, "program-audio-volume", "volume"), 2.0);
        QCOMPARE(doubleProperty(output, "program-mc-volume", "volume"), 2.0);
        output.setMasterVolume(-1.0);
        QCOMPARE(doubleProperty(output, "program-audio-volume", "volume"), 0.0);
        output.setMasterVolume(1.0);
        // Mute writes 0 to the elements and keeps the set volume, which is why the later checks
        // read 1.0 again.
        output.setMasterMute(true);
        QCOMPARE(doubleProperty(output, "program-audio-volume", "volume"), 0.0);
        QCOMPARE(doubleProperty(output, "program-mc-volume", "volume"), 0.0);
        output.setMasterMute(false);
        // The fade counts down from full: the element gets volume times (1 - fade), so 1.0 is
        // silence and 0.25 leaves 0.75.
        output.setFadeAmount(1.0);
        QCOMPARE(doubleProperty(output, "program-audio-volume", "volume"), 0.0);
        QCOMPARE(doubleProperty(output, "program-mc-volume", "volume"), 0.0);
        // NaN counts as no fade. Passed on, it would turn every product with the volume into NaN.
        output.setFadeAmount(std::nan(""));
        QCOMPARE(doubleProperty(output, "program-audio-volume", "volume"), 1.0);
        output.setFadeAmount(0.25);
        QCOMPARE(doubleProperty(output, "program-audio-volume", "volume"), 0.75);

        // The ceiling is limited to -12 to 0 dB: 3.0 becomes 0.0 and -20.0 becomes -12.0. NaN
        // leaves the reading at -12.0.
        output.setLimiter(true, 3.0);
        QCOMPARE(doubleProperty(output, "program-audio-limiter", "ceiling"), 0.0);
        output.setLimiter(true, -20.0);
        QCOMPARE(doubleProperty(output, "program-audio-limiter", "ceiling"), -12.0);
        output.setLimiter(true, std::nan(""));
        QCOMPARE(doubleProperty(output, "program-audio-limiter", "ceiling"), -12.0);
        QCOMPARE(output.gainReduction(), 0.0);

        // A gate covers both paths of its deck, so the stereo mix and the extra outputs open and
        // close together. Index 2 names no deck, and deck A stays closed.
        output.setDeckTakeActive(1, true);
        QCOMPARE(doubleProperty(output, "deck-b-take-volume", "volume"), 1.0);
        QCOMPARE(doubleProperty(output, "deck-b-take-volume-mc", "volume"), 1.0);
        output.setDeckTakeActive(1, false);
        QCOMPARE(doubleProperty(output, "deck-b-take-volume", "volume"), 0.0);
        QCOMPARE(doubleProperty(output, "deck-b-take-volume-mc", "volume"), 0.0);
        output.setDeckTakeActive(2, true);
        QCOMPARE(doubleProperty(output, "deck-a-take-volume", "volume"), 0.0);

        output.setItemDelayFrames(0, 3);
        QCOMPARE(uintProperty(output, "deck-a-item-delay", "frames"), 3u);
        QCOMPARE(uintProperty(output, "deck-a-item-delay-mc", "frames"), 3u);
        // Delays out of range are ignored, not clamped: after 7 and -1 the value is still 3, where
        // clamping -1 would have given 0. The master delay accepts 6.
        output.setItemDelayFrames(0, 7);
        output.setItemDelayFrames(0, -1);
        QCOMPARE(uintProperty(output, "deck-a-item-delay", "frames"), 3u);
        output.setMasterDelayFrames(6);
        QCOMPARE(uintProperty(output, "program-audio-delay", "frames"), 6u);
        QCOMPARE(uintProperty(output, "program-mc-delay", "frames"), 6u);
        QVERIFY(output.stop());
    }

    // The decks hold every picture back by the output's latency, so a TAKE shows its first frame
    // standing still that long: every device sink, the extra outputs' as well as the main one
    // (the pipeline plays at its slowest sink's latency), keeps little sound queued ahead.
    void theOutputKeepsLittleSoundAhead_data()
    {
        QTest::addColumn<bool>("multichannel");
        QTest::newRow("stereo") << false;
        QTest::newRow("extra outputs") << true;
    }

    void theOutputKeepsLittleSoundAhead()
    {
        QFETCH(bool, multichannel);
        plovis::AudioRoutingConfig routing;
        routing.multichannel = multichannel;
        if (multichannel)
            routing.outputs = {deviceOutput(QStringLiteral("dev-1"), 2, 0), deviceOutput(QStringLiteral("dev-2"), 4, 0)};
        // In the stereo row no outputs are stored, so the main sink is measured alone; the other
        // row adds two device sinks of different widths.
        storeRouting(routing);
        ProgramAudioOutput output;
        QVERIFY(output.start(nullptr, nullptr, QString(), kSink));
        output.reopenDevice(true);
        QVERIFY(settle(output));
        QTRY_VERIFY_WITH_TIMEOUT(output.latencyMs() >= 0, 10000);
        // Here the test sink's 40 ms and four mixers; with the sinks' own 200 ms it is 250 ms.
        QVERIFY2(output.latencyMs() <= 120, qPrintable(QStringLiteral("latency %1 ms").arg(output.latencyMs())));
        QVERIFY(output.stop());
    }

    void routingIsAppliedInPlaceOnlyAtMatchingPositions()
    {
        plovis::AudioRoutingConfig routing;
        routing.multichannel = true;
        routing.outputs = {deviceOutput(QStringLiteral("dev-1"), 2, 10), deviceOutput(QStringLiteral("dev-2"), 2, 20)};
        storeRouting(routing);
        ProgramAudioOutput output;
        QVERIFY(output.start(nullptr, nullptr, QString(), kSink));
        // The extra outputs get their device when the pipeline is built, unlike the main output,
        // which waits for reopenDevice().
        QCOMPARE(textProperty(output, "io-1-output", "device"), QStringLiteral("dev-1"));
        QCOMPARE(textProperty(output, "io-2-output", "device"), QStringLiteral("dev-2"));

        plovis::AudioRoutingConfig changed = routing;
        changed.mainDelayMs = 75;
        changed.masterTrimTenthsDb[3] = -600;
        changed.mainMatrix = AudioChannelMatrix{};
        changed.mainMatrix[4][1] = 0.25f;
        // Another device at position 1 means that the built output no longer matches. Its new
        // delay of 111 must not reach the sink still playing to dev-1, so io-1 keeps 10 ms and its
        // matrix.
        changed.outputs[0].deviceId = QStringLiteral("dev-x");
        changed.outputs[0].delayMs = 111;
        changed.outputs[1].delayMs = 222;
        // Position 2 still has its device, so its values are applied live: the cell [5][1] = 0.5
        // appears as 6:2:0.5 next to the existing 1:1:1.
        changed.outputs[1].deckMatrix[5][1] = 0.5f;
        output.applyDeckRouting(changed);
        QCOMPARE(uintProperty(output, "io-1-delay", "delay-ms"), 10u);
        QCOMPARE(uintProperty(output, "io-2-delay", "delay-ms"), 222u);
        QCOMPARE(textProperty(output, "io-1-deck", "matrix"), QStringLiteral("1:1:1"));
        QCOMPARE(textProperty(output, "io-2-deck", "matrix"), QStringLiteral("1:1:1;6:2:0.5"));
        QCOMPARE(uintProperty(output, "program-io-delay", "delay-ms"), 75u);
        QCOMPARE(textProperty(output, "deck-b-downmix", "matrix"), QStringLiteral("5:2:0.25"));
        // Trim index 3 is the fourth channel, so its gain becomes 0 and its neighbours stay at 1.
        QVERIFY(textProperty(output, "deck-a-master-trim", "input-gains").startsWith(QStringLiteral("1,1,1,0,1")));
        // The built outputs describe the pipeline as it stands, not the latest configuration.
        QCOMPARE(output.builtOutputs().at(0).deviceId, QStringLiteral("dev-1"));

        // Back to stereo: the live fold-down follows the mode at once.
        changed.multichannel = false;
        output.applyDeckRouting(changed);
        // The expected text is computed from the same configuration, so the check is that the mode
        // is taken into account, not which matrix results.
        QCOMPARE(textProperty(output, "deck-a-downmix", "matrix"), formatChannelMatrix(effectiveMainMatrix(changed)));
        // The extra outputs stay in the pipeline with their values, because applying the routing
        // rebuilds nothing.
        QCOMPARE(uintProperty(output, "io-2-delay", "delay-ms"), 222u);
        QVERIFY(output.stop());
    }

    void ndiTaps_data()
    {
        QTest::addColumn<bool>("ndiEnabled");
        QTest::newRow("NDI outputs on") << true;
        QTest::newRow("NDI outputs off") << false;
    }

    void ndiTaps()
    {
        QFETCH(bool, ndiEnabled);
        plovis::AudioRoutingConfig routing;
        routing.multichannel = true;
        AudioRoutingOutput ndi = deviceOutput(kNdiAudioDeviceId, 2, 0);
        AudioRoutingOutput secondNdi = ndi;
        // Two NDI outputs at positions 2 and 3. Both are built, but only the first one feeds the
        // NDI audio.
        routing.outputs = {deviceOutput(QStringLiteral("dev-1"), 3, 0), ndi, secondNdi};
        storeRouting(routing);
        {
            // The block ends the life of the settings object before the output is started. An
            // empty object leaves NDI on, so only the other row carries the switch.
            const auto settings = openSettingsFile();
            settings->setValue(QStringLiteral("ndiOutputs/config"),
                               ndiEnabled ? QStringLiteral("{}") : QStringLiteral("{\"enabled\":false}"));
            settings->sync();
        }
        QList<bool> tapSelections;
        ProgramAudioOutput::Dependencies dependencies;
        dependencies.ndi.setProgramAudioTap = [&](bool fromExtraOutput) { tapSelections.append(fromExtraOutput); };
        ProgramAudioOutput output(dependencies);
        plovis::test::LogCapture log;
        QVERIFY(output.start(nullptr, nullptr, QString(), kSink));
        // The tap is chosen exactly once during start(): true when NDI takes its sound from an
        // extra output, false when it takes the stereo program.
        QCOMPARE(tapSelections, QList<bool>{ndiEnabled});
        QCOMPARE(output.builtOutputs().size(), ndiEnabled ? 3 : 1);
        QCOMPARE(log.contains(QStringLiteral("AUDIO_ROUTING NDI audio from extra output 2 channels 2")), ndiEnabled);
        // A single line in the log shows that the second NDI output did not get a tap of its own.
        QCOMPARE(log.matching(QStringLiteral("AUDIO_ROUTING")).size(), ndiEnabled ? 1 : 0);
        GstElement* ndiSink = element(output, "io-3-output");
        QCOMPARE(ndiSink != nullptr, ndiEnabled);
        if (ndiSink) {
            // The factory is borrowed from the element and must not be released, unlike the
            // element itself.
            QCOMPARE(QString::fromUtf8(GST_OBJECT_NAME(gst_element_get_factory(ndiSink))), QStringLiteral("fakesink"));
            gst_object_unref(ndiSink);
        }
        // Drift is followed only toward a real device, whose clock can differ; the NDI branch ends
        // in a fakesink.
        QVERIFY(hasElement(output, "io-1-follow"));
        QVERIFY(!hasElement(output, "io-2-follow"));
        QVERIFY(output.stop());
    }

    void extraOutputTapCarriesItsChannels()
    {
        plovis::AudioRoutingConfig routing;
        routing.multichannel = true;
        routing.outputs = {deviceOutput(kNdiAudioDeviceId, 4, 0)};
        storeRouting(routing);
        QMutex mutex;
        QSet<QPair<int, int>> seen;  // (tap, channels)
        ProgramAudioOutput::Dependencies dependencies;
        // Called from streaming threads, so the set is guarded here and in the checks below.
        dependencies.ndi.pushProgramAudio = [&](GstBuffer* buffer, qint64, int channels, int tap) {
            QMutexLocker lock(&mutex);
            // A sample takes 4 bytes, so a frame has 16 bytes with 4 channels and 8 with 2. Only
            // buffers holding whole frames count, and a wrong channel count shows up as a missing
            // pair.
            if (gst_buffer_get_size(buffer) % (std::size_t(channels) * 4) == 0)
                seen.insert({tap, channels});
        };
        ProgramAudioOutput output(dependencies);
        QVERIFY(output.start(nullptr, nullptr, QString(), kSink));
        output.reopenDevice(true);
        QVERIFY(settle(output));
        // Waits for both taps: 1 is the extra output with its 4 channels, 0 the stereo program.
        // The additional parentheses keep the commas inside the lambda from splitting the macro's
        // arguments.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     QMutexLocker lock(&mutex);
                                     return seen.contains({1, 4}) && seen.contains({0, 2});
                                 }()),
                                 10000);
        QVERIFY(output.stop());
        QMutexLocker lock(&mutex);
        // Any other mix of tap and channel count would make a third entry.
        QCOMPARE(seen.size(), 2);
    }

    // With no gate open and no NDI sender the pipeline rests after its hold: PAUSED, no silence
    // reaches the device. An opening gate wakes it at once, also with a deck sending on the
    // bridge meanwhile (a cued deck is not heard); an NDI sender keeps it awake.
    void restsWithNothingToPlay_data()
    {
        QTest::addColumn<QString>("wake");
        QTest::newRow("take gate") << QStringLiteral("gate");
        QTest::newRow("deck on the bridge, then its gate") << QStringLiteral("sender");
        QTest::newRow("NDI sender") << QStringLiteral("ndi");
    }

    void restsWithNothingToPlay()
    {
        QFETCH(QString, wake);
        // True from the start only in the NDI row, where a sender has to hold off the rest; the
        // test switches it off later.
        std::atomic<bool> ndiSending{wake == QLatin1String("ndi")};
        ProgramAudioOutput::Dependencies dependencies;
        dependencies.ndi.sending = [&] { return ndiSending.load(); };
        ProgramAudioOutput output(dependencies);
        QVERIFY(output.start(nullptr, nullptr, QString(), kSink));
        output.reopenDevice(true);
        QVERIFY(settle(output));
        BufferCount count;
        count.watch(output, "program-audio-output");
        // Sound must be flowing first, otherwise the silence checked later would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(count.buffers.load() > 5, 10000);
        if (wake == QLatin1String("ndi")) {
            // Well past the hold, still awake and feeding the device.
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 2 * ProgramAudioRest::kHoldMs) {
                // reopenDevice() is also the regular tick in which the output decides whether to
                // rest, so the test has to keep calling it.
                output.reopenDevice(true);
                QTest::qWait(100);
            }
            QVERIFY(!output.isResting());
            // Being awake is not enough; new buffers must still arrive at the device after twice
            // the hold time.
            const int before = count.buffers.load();
            QTRY_VERIFY_WITH_TIMEOUT(count.buffers.load() > before + 5, 10000);
            ndiSending.store(false);
        }
        // The comma makes each poll run a tick before it looks. The rest is announced before the
        // pipeline has reached PAUSED, so the flag, the worker and the state are all awaited.
        QTRY_VERIFY_WITH_TIMEOUT((output.reopenDevice(true), output.isResting() && !output.isDeviceChangeRunning()
                                  && pipelineState(output) == GST_STATE_PAUSED),
                                 30000);
        // Resting: the device is fed nothing (a paused live pipeline makes no buffers).
        const int atRest = count.buffers.load();
        QTest::qWait(300);
        QCOMPARE(count.buffers.load(), atRest);
        // Resting is not a fault: the device counts as ready throughout.
        QCOMPARE(output.isOutputReady(), true);

        GstElement* sender = nullptr;
        if (wake == QLatin1String("sender")) {
            // Plays the part of a cued deck by sending on the channel that deck A's source listens
            // to.
            sender = gst_parse_launch("audiotestsrc is-live=true ! audio/x-raw,format=F32LE,rate=48000,channels=2,"
                                      "layout=interleaved ! plovisaudiosink channel=deck-a-audio",
                                      nullptr);
            QVERIFY(sender);
            // A parsed pipeline comes with a floating reference. Taking it over makes the later
            // unref release the pipeline.
            gst_object_ref_sink(sender);
            // A live pipeline may answer with something other than plain success, so only a
            // failure is excluded.
            QVERIFY(gst_element_set_state(sender, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
            // A cued deck on the bridge is not heard: the output rests on until its gate opens.
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 500) {
                output.reopenDevice(true);
                QTest::qWait(50);
            }
            QVERIFY(output.isResting());
            QCOMPARE(count.buffers.load(), atRest);
            output.setDeckTakeActive(0, true);
            QVERIFY(!output.isResting());
        } else {
            output.setDeckTakeActive(1, true);
            QVERIFY(!output.isResting());  // at once, not at the next tick
        }
        // The flag changes at once, but the pipeline needs time to play again. More than five new
        // buffers show that sound really reaches the device.
        QTRY_VERIFY_WITH_TIMEOUT(pipelineState(output) == GST_STATE_PLAYING && count.buffers.load() > atRest + 5,
                                 10000);
        if (sender) {
            // An element has to be in NULL before its last reference goes.
            gst_element_set_state(sender, GST_STATE_NULL);
            gst_object_unref(sender);
        }
        // Polled because stop() is refused while the change begun by waking up is still running.
        QTRY_VERIFY_WITH_TIMEOUT(output.stop(), 10000);
    }

    void programTapCarriesTheStereoProgram()
    {
        // The stereo program tap feeds NDI with the program mix (here: the mixer's silence).
        std::atomic<int> pushes{0};
        std::atomic<int> wrongTap{0};
        ProgramAudioOutput::Dependencies dependencies;
        // Runs on a streaming thread, where a QVERIFY would not end the test properly. Deviations
        // are counted instead and checked after the stop.
        dependencies.ndi.pushProgramAudio = [&](GstBuffer*, qint64 timecode, int channels, int tap) {
            if (tap != 0 || channels != 2 || timecode <= 0)
                ++wrongTap;
            ++pushes;
        };
        ProgramAudioOutput output(dependencies);
        QVERIFY(output.start(nullptr, nullptr, QString(), kSink));
        output.reopenDevice(true);
        QVERIFY(settle(output));
        QTRY_VERIFY_WITH_TIMEOUT(pushes.load() > 5, 10000);
        QVERIFY(output.stop());
        // Read only after stop(), so that the last pushes are included.
        QCOMPARE(wrongTap.load(), 0);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestProgramAudioOutput)
#include "tst_programaudiooutput.moc"
