/*
 * Builds the ON AIR audio pipeline from a text description, adjusts it while it runs and takes it
 * down. start() fixes the list of extra outputs, and later calls find their elements by names made
 * from the deck or the output's number, so those names must match the description. Gain, mute and
 * fade are stored separately and multiplied in one place. reopenDevice drives device changes and
 * rest switches so that they do not overlap, and stop() has to confirm NULL before the references
 * are dropped.
 */
#include "audio/programaudiooutput.h"

#include "audio/audiooutputdevice.h"
#include "audio/gapsilenceprobe.h"
#include "audio/programaudiodescription.h"
#include "gst/audio/audio_delay.h"
#include "gst/audio/audio_elements.h"

#include <gst/base/gstaggregator.h>

#include <QDebug>
#include <QObject>

#include <cmath>

namespace {

constexpr const char* kDefaultSinkFactory = "pulsesink";

// How far ahead of the clock the device sinks are fed. The decks hold each picture back by the
// output's whole latency, so whatever the sink keeps queued ahead is the time a TAKE (and every
// seek) shows its first frame standing still: with pulsesink's own 200 ms buffer that is a
// latency of about 150 ms. 40 ms, written in 10 ms blocks as before, keeps 30 ms in hand for a
// writer that a loaded machine holds up; a buffer that runs dry costs a gap, the clock keeps
// picture and sound together.
constexpr gint64 kDeviceBufferTimeUs = 40000;
constexpr gint64 kDeviceLatencyTimeUs = 10000;
// The share of the output's latency left to the elements between the mixers and a device sink
// (a few filters of each 10 ms block). GStreamer's own 20 ms adds to every picture's wait, and
// with it a mixer's block reaches the sink more than the sink's 40 ms ahead of its time and waits
// there: on a loaded machine the tone the sink played then had gaps (up to a second in 30 s)
// where with 5 ms it had none or one.
constexpr guint64 kDeviceProcessingDeadlineNs = 5000000;

// Sinks without the audio base sink's properties (a test sink) keep their own buffering.
void setDeviceBuffering(GstElement* sink)
{
    // g_object_set is variadic and reads these properties as 64-bit integers, so the constants
    // must keep their gint64 type; a plain int would be read wrongly.
    if (elementHasProperty(sink, "buffer-time") && elementHasProperty(sink, "latency-time"))
        g_object_set(sink, "buffer-time", kDeviceBufferTimeUs, "latency-time", kDeviceLatencyTimeUs, nullptr);
    if (elementHasProperty(sink, "processing-deadline"))
        g_object_set(sink, "processing-deadline", kDeviceProcessingDeadlineNs, nullptr);
}

// What a buffer probe on an NDI tap needs; freed with the probe.
struct NdiTapContext
{
    std::shared_ptr<const ProgramAudioNdiTaps> taps;
    GstElement* pipeline;   // not held: the pipeline outlives its pads' probes
    int channels;
    int tap;
};

// Runs on the streaming thread, so it works from its context alone and not from the output's
// members. Returning OK lets the buffer travel on.
GstPadProbeReturn ndiAudioProbe(GstPad* pad, GstPadProbeInfo* info, gpointer userData)
{
    const auto* context = static_cast<const NdiTapContext*>(userData);
    forwardProgramAudio(*context->taps, pad, GST_PAD_PROBE_INFO_BUFFER(info), context->pipeline, context->channels,
                        context->tap);
    return GST_PAD_PROBE_OK;
}

// tap is 0 for the main signal (holdElements) and 1 for an extra output (installNdiTaps).
void addNdiProbe(GstPad* pad, const std::shared_ptr<const ProgramAudioNdiTaps>& taps, GstElement* pipeline,
                 int channels, int tap)
{
    auto* context = new NdiTapContext{taps, pipeline, channels, tap};
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, ndiAudioProbe, context,
                      [](gpointer data) { delete static_cast<NdiTapContext*>(data); });
}

// The caller owns the returned reference and must unref it; null when the bin or the element does
// not exist.
GstElement* elementByName(GstElement* bin, const QString& name)
{
    if (!bin)
        return nullptr;
    return gst_bin_get_by_name(GST_BIN(bin), name.toUtf8().constData());
}

// A missing element is skipped silently, which lets callers address elements that a given
// description may not contain. The reference ends after setter returns, so setter must not keep
// the pointer.
template<typename Setter>
void withElement(GstElement* bin, const QString& name, Setter setter)
{
    if (GstElement* element = elementByName(bin, name)) {
        setter(element);
        gst_object_unref(element);
    }
}

void setText(GstElement* bin, const QString& name, const char* property, const QString& value)
{
    withElement(bin, name, [&](GstElement* element) {
        g_object_set(element, property, value.toUtf8().constData(), nullptr);
    });
}

void setDouble(GstElement* bin, const QString& name, const char* property, double value)
{
    withElement(bin, name, [&](GstElement* element) { g_object_set(element, property, value, nullptr); });
}

// Any number but 0 gives deck-b, so callers check the range or loop over 0 and 1. deckElement(1,
// "-item-delay") gives "deck-b-item-delay".
const char* deckName(int deck)
{
    return deck == 0 ? "deck-a" : "deck-b";
}

QString deckElement(int deck, const char* suffix)
{
    return QString::fromLatin1(deckName(deck)) + QLatin1String(suffix);
}

void releaseElement(GstElement*& element)
{
    if (element) {
        gst_object_unref(element);
        element = nullptr;
    }
}

} // namespace

ProgramAudioOutput::ProgramAudioOutput()
    : ProgramAudioOutput(Dependencies{programAudioNdiTaps(), {}})
{
}

ProgramAudioOutput::ProgramAudioOutput(Dependencies dependencies_)
    : dependencies(std::move(dependencies_))
    , ndiTaps(std::make_shared<const ProgramAudioNdiTaps>(dependencies.ndi))
    , device(dependencies.startWorker)
{
    routing.mainMatrix = AudioChannelMatrix{};
}

ProgramAudioOutput::~ProgramAudioOutput()
{
    releasePipeline();
}

// Refused once a pipeline exists or stop() has begun. A false return after parsing leaves what was
// built in the members for releasePipeline to free, so the same object cannot be started again. No
// state is set here; the change that reopenDevice starts brings the pipeline to PLAYING.
bool ProgramAudioOutput::start(BusCallback busCallback, gpointer userData, const QString& deviceId,
                               const char* sinkFactory)
{
    if (pipeline || stopping.load())
        return false;
    if (!registerAudioElements()) {
        qWarning().noquote() << "Failed to register the PROGRAM audio transport";
        return false;
    }
    const QByteArray factory(sinkFactory ? sinkFactory : kDefaultSinkFactory);
    // The name becomes part of the launch text, where a space or an exclamation mark would be read
    // as further pipeline syntax.
    if (!isPlainElementFactoryName(factory)) {
        qWarning().noquote() << "Failed to create dual-deck Program output: invalid sink element name";
        return false;
    }
    routing = loadAudioRouting();
    // Entry k - 1 of this list belongs to the elements named "io-k-...". The list must stay as
    // built for as long as the pipeline exists, because applyDeckRouting relies on that numbering.
    enabledOutputs = enabledAudioRoutingOutputs(routing, ndiOutputsEnabled());
    const QString description = programAudioPipelineDescription(routing, enabledOutputs, factory);

    GError* error = nullptr;
    GstElement* parsed = gst_parse_launch(description.toUtf8().constData(), &error);
    // The parser can report an error and still return a pipeline, so an error is just logged here
    // and the check of the pipeline below decides.
    if (error) {
        qWarning().noquote() << "Failed to create dual-deck Program output:" << QString::fromUtf8(error->message);
        g_error_free(error);
    }
    // The parsed element comes with a floating reference; sinking it makes it this object's own,
    // given back in releasePipeline.
    if (parsed)
        pipeline = GST_ELEMENT(gst_object_ref_sink(parsed));
    if (!pipeline || !GST_IS_PIPELINE(pipeline))
        return false;

    // The bridge carries clock times of the system clock, so this pipeline must run on it
    // whatever clock a device sink offers (the drift follower tracks the device clock).
    GstClock* clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(pipeline), clock);
    gst_object_unref(clock);
    QStringList mixers{QStringLiteral("program-audio-mixer"), QStringLiteral("program-mc-mixer")};
    for (int k = 1; k <= enabledOutputs.size(); ++k)
        mixers.append(QStringLiteral("io-%1-mixer").arg(k));
    for (const QString& name : mixers) {
        // Without this, a live mixer would wait until its deadline for pads that have not yet
        // delivered a buffer.
        withElement(pipeline, name, [](GstElement* mixer) {
            if (GST_IS_AGGREGATOR(mixer))
                gst_aggregator_set_ignore_inactive_pads(GST_AGGREGATOR(mixer), TRUE);
        });
    }

    installBufferProbe(pipeline, "program-audio-output");
    for (int k = 1; k <= enabledOutputs.size(); ++k) {
        if (enabledOutputs.at(k - 1).deviceId != kNdiAudioDeviceId)
            installBufferProbe(pipeline, QStringLiteral("io-%1-output").arg(k).toUtf8().constData());
    }

    // Must come before the main sink is set up below, which reads the id back through
    // appliedDevice().
    device.setBuiltDevice(deviceId);
    QList<ProgramAudioDevice::ExtraOutput> deviceOutputs;
    for (int k = 1; k <= enabledOutputs.size(); ++k) {
        const AudioRoutingOutput& output = enabledOutputs.at(k - 1);
        // NDI outputs are left out, so positions in this list differ from k and each entry carries
        // its element name. With a device, NDI and a device as outputs 1 to 3, the entries are
        // "io-1-delay" and "io-3-delay".
        if (output.deviceId != kNdiAudioDeviceId)
            deviceOutputs.append({QStringLiteral("io-%1-delay").arg(k).toUtf8(), output.deviceId, output.channels});
    }
    device.setExtraOutputs(deviceOutputs);
    withElement(pipeline, QStringLiteral("program-audio-output"), [&](GstElement* sink) {
        if (elementHasProperty(sink, "device"))
            setMainSinkDevice(sink, audioSinkDeviceValue(device.appliedDevice()));
        setDeviceBuffering(sink);
    });
    // Every device sink alike: the pipeline plays at the latency of its slowest sink.
    for (int k = 1; k <= enabledOutputs.size(); ++k) {
        withElement(pipeline, QStringLiteral("io-%1-output").arg(k), [&](GstElement* sink) {
            if (elementHasProperty(sink, "device"))
                setSinkDevice(sink, audioSinkDeviceValue(enabledOutputs.at(k - 1).deviceId));
            setDeviceBuffering(sink);
        });
    }

    installNdiTaps();
    holdElements();
    rest.attach(pipeline);
    // Later calls work on these held elements directly, so a description lacking one of them fails
    // the start. Elements looked up by name at each use are not checked here.
    if (!takeVolume[0] || !takeVolume[1] || !itemLevel[0] || !itemLevel[1] || !programVolume || !limiter
        || !programLevel)
        return false;
    bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    if (!bus)
        return false;

    // Hooked up last, so that callbacks do not meet a half-built object.
    busHookup.install(bus, busCallback, userData, this);
    return true;
}

void ProgramAudioOutput::installNdiTaps()
{
    bool extraTap = false;
    // The loop ends at the first NDI output whose pad could be tapped: if outputs 2 and 4 are both
    // NDI, output 2 alone is forwarded.
    for (int k = 1; k <= enabledOutputs.size() && !extraTap; ++k) {
        const AudioRoutingOutput& output = enabledOutputs.at(k - 1);
        if (output.deviceId != kNdiAudioDeviceId)
            continue;
        withElement(pipeline, QStringLiteral("io-%1-output").arg(k), [&](GstElement* sink) {
            if (GstPad* pad = gst_element_get_static_pad(sink, "sink")) {
                addNdiProbe(pad, ndiTaps, pipeline, output.channels, 1);
                gst_object_unref(pad);
                extraTap = true;
                qInfo().noquote() << "AUDIO_ROUTING NDI audio from extra output" << k << "channels" << output.channels;
            }
        });
    }
    if (ndiTaps->setProgramAudioTap)
        ndiTaps->setProgramAudioTap(extraTap);
}

// Each element found is held with its own reference until releasePipeline, which spares a search
// by name on every volume or level access.
void ProgramAudioOutput::holdElements()
{
    for (int deck = 0; deck < 2; ++deck) {
        takeVolume[deck] = elementByName(pipeline, deckElement(deck, "-take-volume"));
        itemLevel[deck] = elementByName(pipeline, deckElement(deck, "-item-audio-level"));
    }
    programVolume = elementByName(pipeline, QStringLiteral("program-audio-volume"));
    limiter = elementByName(pipeline, QStringLiteral("program-audio-limiter"));
    // setLimiter may have run before the pipeline existed; the values it stored are applied here.
    if (limiter)
        g_object_set(limiter, "enabled", gboolean(limiterEnabled), "ceiling", limiterCeilingDb, nullptr);
    programLevel = elementByName(pipeline, QStringLiteral("program-audio-level"));
    if (programLevel) {
        if (GstPad* pad = gst_element_get_static_pad(programLevel, "src")) {
            addNdiProbe(pad, ndiTaps, pipeline, 2, 0);
            gst_object_unref(pad);
        }
    }
}

// The pointer is borrowed: it stays valid until releasePipeline, and callers must not unref it.
GstElement* ProgramAudioOutput::deckItemLevelElement(int deck) const
{
    return deck == 0 || deck == 1 ? itemLevel[deck] : nullptr;
}

// The volume serves as a gate, 1.0 open and 0.0 closed, on the main path and on the "-mc" path.
// The delays are reset on closing and left alone on opening. A deck without an "-mc" gate skips
// that path, its delay reset included.
void ProgramAudioOutput::setDeckTakeActive(int deck, bool active)
{
    if ((deck != 0 && deck != 1) || !takeVolume[deck])
        return;
    const QByteArray delay = deckElement(deck, "-item-delay").toUtf8();
    if (!active)
        resetDelayElement(pipeline, delay.constData());
    g_object_set(takeVolume[deck], "volume", active ? 1.0 : 0.0, nullptr);
    withElement(pipeline, deckElement(deck, "-take-volume-mc"), [&](GstElement* gate) {
        if (!active)
            resetDelayElement(pipeline, deckElement(deck, "-item-delay-mc").toUtf8().constData());
        g_object_set(gate, "volume", active ? 1.0 : 0.0, nullptr);
    });
    if (!stopping.load())
        rest.setGateOpen(deck, active);
}

void ProgramAudioOutput::setItemDelayFrames(int deck, int frames)
{
    // Negative counts are refused because the cast to unsigned would turn -1 into 4294967295
    // frames. Zero is valid.
    if ((deck != 0 && deck != 1) || frames < 0 || !pipeline)
        return;
    setDelayFrames(pipeline, deckElement(deck, "-item-delay").toUtf8().constData(), unsigned(frames));
    setDelayFrames(pipeline, deckElement(deck, "-item-delay-mc").toUtf8().constData(), unsigned(frames));
}

void ProgramAudioOutput::setMasterDelayFrames(int frames)
{
    if (frames < 0 || !pipeline)
        return;
    // Both paths get the same delay, so they stay aligned with each other.
    setDelayFrames(pipeline, "program-audio-delay", unsigned(frames));
    setDelayFrames(pipeline, "program-mc-delay", unsigned(frames));
}

void ProgramAudioOutput::setMasterVolume(double linearGain)
{
    // Limits the gain to 0..2, so 2.5 becomes 2.0. NaN fails both comparisons and ends as 0.0,
    // which is silence.
    masterGain = linearGain > 2.0 ? 2.0 : (linearGain > 0.0 ? linearGain : 0.0);
    applyProgramVolume();
}

void ProgramAudioOutput::setMasterMute(bool muted)
{
    masterMuted = muted;
    applyProgramVolume();
}

void ProgramAudioOutput::setFadeAmount(double amount)
{
    // Limits the amount to 0..1; here NaN ends as 0.0, which means no fade.
    fadeAmount = amount > 1.0 ? 1.0 : (amount > 0.0 ? amount : 0.0);
    applyProgramVolume();
}

// A fade of 0.25 at gain 2.0 gives 0.75 * 2.0 = 1.5, and mute gives 0 whatever the rest. As mute
// leaves masterGain alone, unmuting restores the former level.
void ProgramAudioOutput::applyProgramVolume()
{
    if (!programVolume)
        return;
    const double volume = (1.0 - fadeAmount) * masterGain * (masterMuted ? 0.0 : 1.0);
    g_object_set(programVolume, "volume", volume, nullptr);
    setDouble(pipeline, QStringLiteral("program-mc-volume"), "volume", volume);
}

void ProgramAudioOutput::setLimiter(bool enabled, double ceilingDb)
{
    limiterEnabled = enabled;
    limiterCeilingDb = ceilingDb > 0.0 ? 0.0 : (ceilingDb < -12.0 ? -12.0 : ceilingDb);
    // NaN passes through the limits above, as both comparisons are false, so it needs a test of
    // its own. Ordinary values end in -12..0 dB: 3 becomes 0 and -20 becomes -12.
    if (std::isnan(limiterCeilingDb))
        limiterCeilingDb = -12.0;
    if (limiter)
        g_object_set(limiter, "enabled", gboolean(limiterEnabled), "ceiling", limiterCeilingDb, nullptr);
}

double ProgramAudioOutput::gainReduction() const
{
    double reduction = 0.0;
    if (limiter)
        g_object_get(limiter, "gain-reduction", &reduction, nullptr);
    return reduction;
}

// Changes gains, matrices and delays on the existing pipeline without rebuilding it. Device,
// channel count and number of extra outputs are fixed by start() and are not changed here.
void ProgramAudioOutput::applyDeckRouting(const plovis::AudioRoutingConfig& changed)
{
    if (!pipeline)
        return;
    const QString trims = masterTrimGainsText(changed);
    const QString matrix = mainMatrixText(changed);
    for (int deck = 0; deck < 2; ++deck) {
        setText(pipeline, deckElement(deck, "-master-trim"), "input-gains", trims);
        setText(pipeline, deckElement(deck, "-downmix"), "matrix", matrix);
    }
    withElement(pipeline, QStringLiteral("program-io-delay"),
                [&](GstElement* delay) { g_object_set(delay, "delay-ms", guint(changed.mainDelayMs), nullptr); });
    const QList<AudioRoutingOutput> outputs = enabledAudioRoutingOutputs(changed, ndiOutputsEnabled());
    for (int k = 1; k <= enabledOutputs.size() && k <= outputs.size(); ++k) {
        const AudioRoutingOutput& built = enabledOutputs.at(k - 1);
        const AudioRoutingOutput& wanted = outputs.at(k - 1);
        // Outputs are matched by position. If X and Y were built and the new list holds just Y,
        // position 1 compares X with Y and is skipped, and position 2 is not reached; both keep
        // their former settings.
        if (built.deviceId != wanted.deviceId || built.channels != wanted.channels)
            continue;
        const QString name = QStringLiteral("io-%1").arg(k);
        withElement(pipeline, name + QLatin1String("-delay"),
                    [&](GstElement* delay) { g_object_set(delay, "delay-ms", guint(wanted.delayMs), nullptr); });
        setText(pipeline, name + QLatin1String("-deck"), "matrix", formatChannelMatrix(wanted.deckMatrix));
        setText(pipeline, name + QLatin1String("-mix"), "matrix", formatChannelMatrix(wanted.mixMatrix));
    }
    routing = changed;
}

DriftFollowStatus ProgramAudioOutput::driftFollowStatus() const
{
    DriftFollowStatus status;
    // The default status is returned while nothing plays, so callers must look at valid before
    // using the figures.
    if (!pipeline || !device.isOutputReady())
        return status;
    GstElement* follow = elementByName(pipeline, QStringLiteral("program-audio-follow"));
    if (!follow)
        return status;
    // g_object_get writes a gboolean, which is as wide as an int; a bool in its place would be
    // overrun.
    gboolean active = FALSE;
    gboolean synced = FALSE;
    g_object_get(follow, "active", &active, "synced", &synced, "ppm", &status.ppm, "error-ms", &status.errorMs,
                 "progress", &status.progress, nullptr);
    gst_object_unref(follow);
    status.valid = true;
    status.active = active;
    status.synced = active && synced;
    return status;
}

// May be called again after false, and returns true at once after a success. stopping is set first
// and is not cleared here, so from the first call on, device requests are ignored even if the stop
// itself has to be repeated.
bool ProgramAudioOutput::stop()
{
    stopping.store(true);
    rest.shutDown();
    detachBus();
    if (stopped.load())
        return true;
    // A worker may still be changing the pipeline's state, and setting NULL now would collide with
    // it. The caller has to try again later.
    if (isDeviceChangeRunning())
        return false;
    if (!pipeline) {
        stopped.store(true);
        return true;
    }
    if (gst_element_set_state(pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE) {
        qWarning().noquote() << "program output" << "rejected GST_STATE_NULL";
        return false;
    }
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    const GstStateChangeReturn wait = gst_element_get_state(pipeline, &current, &pending, kStateWaitNs);
    // A timed-out wait is not a FAILURE, so the state reached is compared as well.
    if (wait == GST_STATE_CHANGE_FAILURE || current != GST_STATE_NULL) {
        qWarning().noquote() << "program output" << "did not reach GST_STATE_NULL; current="
                             << gst_element_state_get_name(current) << "pending="
                             << gst_element_state_get_name(pending);
        return false;
    }
    stopped.store(true);
    return true;
}

// GStreamer elements must be in NULL before their last reference goes. If stop() cannot confirm
// that, the pipeline and its elements are deliberately kept. The lists, the bus hookup and the
// change record are dropped either way; a worker still running holds its own share of the change.
void ProgramAudioOutput::releasePipeline()
{
    if (stop()) {
        if (bus) {
            gst_object_unref(bus);
            bus = nullptr;
        }
        releaseElement(programVolume);
        releaseElement(programLevel);
        releaseElement(limiter);
        releaseElement(itemLevel[0]);
        releaseElement(itemLevel[1]);
        releaseElement(takeVolume[0]);
        releaseElement(takeVolume[1]);
        rest.release();
        releaseElement(pipeline);
    } else {
        qWarning().noquote() << "Skipping unsafe Program audio output release after shutdown could not be confirmed";
    }
    enabledOutputs.clear();
    routing.outputs.clear();
    busHookup.release();
    device.forgetChange();
}

// --- Devices ---

void ProgramAudioOutput::setDeviceId(const QString& id)
{
    if (stopping.load())
        return;
    device.setDeviceId(id);
}

void ProgramAudioOutput::requestApply()
{
    if (stopping.load())
        return;
    device.requestApply();
}

void ProgramAudioOutput::clearRunningFlags()
{
    device.clearRunningFlags();
}

// A rest switch counts too, so stop() waits for both kinds of state change.
bool ProgramAudioOutput::isDeviceChangeRunning() const
{
    return device.isChangeRunning() || rest.isSwitching();
}

QString ProgramAudioOutput::outputApplyStatusText() const
{
    return device.statusText();
}

void ProgramAudioOutput::reopenDevice(bool allowReopen)
{
    // An unfinished change ends the call here, so nothing below touches the pipeline meanwhile. A
    // finished one is collected even when stopping, and before updateLatency, which refuses to run
    // while a change exists.
    if (device.hasChange()) {
        if (!device.isChangeFinished())
            return;
        // Errors the switch itself raised on the bus are not acted on.
        drainBus();
        device.collectChange();
        if (latencyUpdatePending)
            updateLatency();
    }
    if (stopping.load())
        return;
    // A device change and a rest switch never change the pipeline's state at once.
    if (!rest.isSwitching())
        device.reopen(pipeline, allowReopen);
    if (device.hasChange())
        rest.forget();  // the change ends in PLAYING
    // The first argument is true just when the output plays and no change is under way. Without a
    // sending callback, NDI counts as not sending.
    rest.service(device.isOutputReady() && !device.hasChange(), ndiTaps->sending && ndiTaps->sending());
}

void ProgramAudioOutput::drainBus()
{
    if (!bus)
        return;
    // gst_bus_pop does not wait: it returns null once the bus is empty, and each message it
    // returns belongs to the caller.
    while (GstMessage* message = gst_bus_pop(bus))
        gst_message_unref(message);
}

void ProgramAudioOutput::updateLatency()
{
    // Set before the checks, so a refused update stays on record and reopenDevice repeats it after
    // collecting the change.
    latencyUpdatePending = true;
    if (stopping.load() || !pipeline || !device.isOutputReady() || device.hasChange())
        return;
    latencyUpdatePending = false;
    if (!gst_bin_recalculate_latency(GST_BIN(pipeline)))
        qWarning().noquote() << "Could not update PROGRAM audio latency";
    GstQuery* query = gst_query_new_latency();
    if (gst_element_query(pipeline, query)) {
        gboolean live = FALSE;
        GstClockTime minimum = GST_CLOCK_TIME_NONE;
        gst_query_parse_latency(query, &live, &minimum, nullptr);
        // Stored in whole milliseconds, rounded down: 45.9 ms becomes 45. An unknown minimum
        // leaves the previous value in place.
        if (GST_CLOCK_TIME_IS_VALID(minimum))
            latency.store(qint64(minimum / GST_MSECOND));
    }
    gst_query_unref(query);
}

void ProgramAudioOutput::detachBus()
{
    busHookup.detach(bus);
}
