// ProgramGpuOutput: creation, start, the bus, stop and destruction.

#include "video/programgpuoutput.h"

#include "app/levelclamp.h"
#include "gst/video/video_elements.h"
#include "video/capturesinkframe.h"
#include "video/decoderselection.h"
#include "video/gpudevicecontext.h"
#include "video/gpuenvironment.h"

#include "audio/ndiprogramaudio.h"

#include "platform/gpu/gpu.h"

#include "platform/swapchain/swapchain.h"

#include <QDebug>
#include <QGuiApplication>

#include <gst/base/gstbasesink.h>
#include <gst/video/video.h>
#include <gst/video/videooverlay.h>

#include <algorithm>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>

using plovis::platform::GpuTexture;

namespace {

// Monotonic nanoseconds for deadlines and intervals, so a change of the wall clock cannot shorten
// or stretch a wait.
std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The pause between two looks in the polling loops below. A deadline can therefore be overshot by
// about one such step.
void sleepTick()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Guards retainedOutputs. stopRetainedProgramOutputsForTesting holds it while each output stops,
// so a destroy() that has to retain its output waits for that.
std::mutex retainedMutex;
// Deliberately never freed: a retained compositor may still be entered by a streaming thread.
std::vector<std::unique_ptr<ProgramGpuOutput>>* retainedOutputs = new std::vector<std::unique_ptr<ProgramGpuOutput>>;

// The compositor that is running now, for a look at its picture from elsewhere in the process.
std::mutex runningMutex;
// Not an owner. It is set as the last part of a successful start and cleared in detach() and the
// destructor, under runningMutex, so a caller holding the mutex can use the object without it
// being destroyed meanwhile.
ProgramGpuOutput* runningOutput = nullptr;

// Sets the element to NULL and waits (10 ms steps, 5 s) until it is there.
bool waitForNullState(GstElement* element, const char* name)
{
    // A missing element counts as already stopped. stop() relies on this after a start that failed
    // before the pipeline existed.
    if (!element)
        return true;
    if (gst_element_set_state(element, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE) {
        g_printerr("%s rejected NULL state\n", name);
        return false;
    }
    // The cast comes before the multiplication because five thousand million does not fit a 32-bit
    // int.
    const std::int64_t deadline = steadyNs() + std::int64_t(5) * 1000000000;
    for (;;) {
        GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
        // The zero timeout makes this a look at the state and not a wait, so the deadline below
        // decides when to give up.
        const GstStateChangeReturn result = gst_element_get_state(element, &current, &pending, 0);
        if (result != GST_STATE_CHANGE_FAILURE && current == GST_STATE_NULL)
            return true;
        // Failure and timeout share one exit, and the message names the state the element is stuck
        // in and the one it was heading for.
        if (result == GST_STATE_CHANGE_FAILURE || steadyNs() >= deadline) {
            g_printerr("%s did not reach NULL (current=%s pending=%s)\n", name, gst_element_state_get_name(current),
                       gst_element_state_get_name(pending));
            return false;
        }
        sleepTick();
    }
}

// Takes the pointer by reference and clears it, so a second call on the same member does nothing.
template<typename T>
void unrefObject(T*& object)
{
    if (object)
        gst_object_unref(object);
    object = nullptr;
}

// The same monotonic clock in microseconds, the unit of the snapshot times of presented frames and
// of the held cut's deadline.
std::int64_t steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Turns a steadyUs() stamp into an age. A stamp of zero or less means nothing has happened yet and
// gives -1; otherwise the age is cut to whole milliseconds, so 2500 us ago gives 2.
std::int64_t ageMs(std::int64_t thenUs)
{
    return thenUs <= 0 ? -1 : std::max<std::int64_t>(0, (steadyUs() - thenUs) / 1000);
}

// Checks DSK numbers as well, since both kinds are numbered 0 and 1. In slots_ the decks use 0 and
// 1 and the DSKs 2 and 3.
bool validDeck(int index)
{
    return index == 0 || index == 1;
}

// -1 stands for an unknown duration, for which presentedStreamTimeNs puts in one 60 Hz tick.
std::int64_t sampleDurationNs(GstSample* sample)
{
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    return buffer && GST_BUFFER_DURATION_IS_VALID(buffer) ? std::int64_t(GST_BUFFER_DURATION(buffer)) : -1;
}

double sampleRate(GstSample* sample)
{
    const GstSegment* segment = gst_sample_get_segment(sample);
    return segment && segment->format == GST_FORMAT_TIME ? segment->rate * segment->applied_rate : 1.0;
}

// The buffer PTS in stream time when the segment allows, else the PTS; -1 without one.
std::int64_t sampleStreamTime(GstSample* sample)
{
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
        return -1;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    const GstSegment* segment = gst_sample_get_segment(sample);
    if (segment && segment->format == GST_FORMAT_TIME) {
        // Maps the PTS through the segment: with start 10 s, time 0 and applied rate 1, a PTS of
        // 12 s gives 2 s. A PTS outside the segment gives no valid time, and the raw PTS is
        // returned below.
        const GstClockTime streamTime = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, pts);
        if (GST_CLOCK_TIME_IS_VALID(streamTime))
            return std::int64_t(streamTime);
    }
    return std::int64_t(pts);
}

// A drawn program frame mapped for reading for as long as anyone holds the texture (the
// presenter's ring slot, this tick's extra outputs); the mapping keeps the buffer referenced,
// so its pool cannot hand it out to be drawn again meanwhile.
std::shared_ptr<GpuTexture> lendFrame(GstBuffer* buffer, const std::shared_ptr<plovis::platform::GpuDevice>& device,
                                      std::uint32_t width, std::uint32_t height)
{
    // Keeps the mapping and the texture laid over it in one object, so that both end together when
    // the last holder lets go.
    struct Lent
    {
        GstVideoFrame frame{};
        bool mapped = false;
        std::unique_ptr<GpuTexture> texture;
        ~Lent()
        {
            // The texture points into the mapped plane, so it has to go before the unmap.
            texture.reset();
            if (mapped)
                gst_video_frame_unmap(&frame);
        }
    };
    GstVideoInfo info;
    if (!buffer || !gst_video_info_set_format(&info, GST_VIDEO_FORMAT_BGRA, width, height))
        return nullptr;
    // Shared from the start, so each early return below runs the destructor and undoes a mapping
    // already made.
    auto lent = std::make_shared<Lent>();
    lent->mapped = gst_video_frame_map(&lent->frame, &info, buffer, GST_MAP_READ);
    if (!lent->mapped)
        return nullptr;
    lent->texture = GpuTexture::wrap(device, static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&lent->frame, 0)),
                                     GST_VIDEO_FRAME_WIDTH(&lent->frame), GST_VIDEO_FRAME_HEIGHT(&lent->frame),
                                     GST_VIDEO_FRAME_PLANE_STRIDE(&lent->frame, 0), plovis::platform::GpuFormat::Bgra8);
    if (!lent->texture)
        return nullptr;
    // Read before lent is moved from in the next statement. The returned pointer shares ownership
    // of the whole Lent object but points at its texture, so a holder of the texture also keeps
    // the mapping alive.
    GpuTexture* texture = lent->texture.get();
    return std::shared_ptr<GpuTexture>(std::move(lent), texture);
}

} // namespace

// Estimates the position on screen now by letting the frame's stream time run on at its rate, but
// no further than the frame's own duration. A frame at 10 s, rate 2 and duration 40 ms, gives
// 10.030 s after 15 ms and stops at 10.040 s from 20 ms on. -1 means the frame has no time.
std::int64_t presentedStreamTimeNs(const PresentedDeckFrame& frame, std::int64_t nowUs)
{
    if (frame.streamTimeNs < 0)
        return -1;
    // A rate that is not finite or is negative becomes 0, which holds the position still. The
    // upper bound of 4 limits how fast the estimate can run.
    const double rate = std::isfinite(frame.rate) ? std::clamp(frame.rate, 0.0, 4.0) : 0.0;
    constexpr std::int64_t kTickNs = 1000000000 / 60;
    // An unknown duration counts as one tick, 16,666,666 ns, and a very long one as one second, so
    // a stalled deck cannot let the position drift further than that.
    const std::int64_t durationNs = frame.durationNs > 0 ? std::min<std::int64_t>(frame.durationNs, 1000000000) : kTickNs;
    // The clamp works in microseconds, before the conversion to nanoseconds, so the product stays
    // at one second or below. A snapshot time later than nowUs counts as zero elapsed.
    const std::int64_t shownNs = std::clamp<std::int64_t>(nowUs - frame.snapshotTimeUs, 0, 1000000) * 1000;
    return frame.streamTimeNs + std::min<std::int64_t>(std::llround(double(shownNs) * rate), durationNs);
}

int retainedProgramOutputCount()
{
    std::lock_guard lock(retainedMutex);
    return int(retainedOutputs->size());
}

// Tries stop() again on each output that destroy() had to keep. The objects stay in the list
// whether or not it succeeds, so the count does not fall.
void stopRetainedProgramOutputsForTesting()
{
    std::lock_guard lock(retainedMutex);
    for (auto& output : *retainedOutputs)
        output->stop();
}

// The pipeline text in buildPipeline names plovis elements that gst_parse_launch can find only
// once they are registered, so registration comes first. Nothing runs until start().
std::unique_ptr<ProgramGpuOutput> ProgramGpuOutput::create(quintptr programWindow, quintptr monitorWindow,
                                                           std::uint32_t width, std::uint32_t height)
{
    registerVideoElements();
    return std::unique_ptr<ProgramGpuOutput>(new ProgramGpuOutput(programWindow, monitorWindow, width, height));
}

ProgramGpuOutput::ProgramGpuOutput(quintptr programWindow, quintptr monitorWindow, std::uint32_t width,
                                   std::uint32_t height)
    : programWindow_(programWindow)
    , monitorWindow_(monitorWindow)
    , width_(width)
    , height_(height)
    , renderer_(width, height)
    , presenter_(width, height, programWindow)
{
    // The slots share one release worker, which has to outlast their use of it. stop() therefore
    // stops the worker before it clears the slots' last frames.
    for (auto& slot : slots_)
        slot = std::make_unique<ProgramInputSlot>(&releaseWorker_);
}

// The running pointer is cleared before the teardown, so captureRunningMonitorFrame cannot reach a
// half-stopped object. The worker is stopped once more because stop() can return early, before it
// gets that far.
ProgramGpuOutput::~ProgramGpuOutput()
{
    {
        std::lock_guard lock(runningMutex);
        if (runningOutput == this)
            runningOutput = nullptr;
    }
    stop();
    releaseWorker_.stop();
}

// Takes the output out of the holder, which is empty afterwards on both paths.
void ProgramGpuOutput::destroy(std::unique_ptr<ProgramGpuOutput>& holder)
{
    if (!holder)
        return;
    // When stop() fails, a streaming thread may still call into this object, so it is moved to the
    // retained list instead of being freed.
    if (!holder->stop()) {
        std::lock_guard lock(retainedMutex);
        retainedOutputs->push_back(std::move(holder));
        return;
    }
    holder->releaseWorker_.stop();
    holder.reset();
}

// One object gets one attempt at starting. Later calls start nothing and only report whether the
// first attempt succeeded and the output is still good.
bool ProgramGpuOutput::start()
{
    if (startAttempted_)
        return running_.load() && !stopping_.load() && !rendererFailed_.load() && !presenter_.isFatal();
    startAttempted_ = true;
    if (startSteps())
        return true;
    // Undoes whatever part of the start was reached. If this fails, stopped_ stays false and a
    // later stop() or destroy() tries again.
    stop();
    return false;
}

// Builds from the outside in: windows, GPU, device, presenter, pipeline, preview screens, then the
// wait for a first picture. On failure it just returns, leaving what it made in the members for
// start() to clean up through stop().
bool ProgramGpuOutput::startSteps()
{
    auto& windows = plovis::platform::swapChainSystem();
    if (!programWindow_ || !monitorWindow_ || width_ == 0 || height_ == 0 || !windows.windowExists(programWindow_)
        || !windows.windowExists(monitorWindow_)) {
        g_printerr("Program GPU compositor received invalid output windows or geometry\n");
        return false;
    }
    // Found from the window and not from a setting, so the program window must already be on its
    // display when start() is called.
    DisplayTarget display = resolveWindowDisplay(programWindow_);
    if (!display.monitor || !display.found) {
        g_printerr("Could not resolve the product Fullscreen display adapter\n");
        return false;
    }
    const GpuPreferences preferences = startupGpuPreferences();
    const GpuSelection selection = chooseGpuAdapter(listGpuAdapters(), preferences.adapterId, display.adapterLuid);
    if (selection.luid == 0) {
        g_printerr("No available GPU matches the Program output display\n");
        return false;
    }
    // Has to be computed before the next line overwrites the display's adapter with the chosen
    // one, or the two would compare equal. With the display on adapter 7 and adapter 9 chosen,
    // this is true.
    display.crossAdapter = selection.luid != display.adapterLuid;
    display.adapterLuid = selection.luid;
    adapterLuid_ = selection.luid;
    configureDecoderDevice(adapterLuid_, preferences.softwareDecoding);
    // A missing worker does not stop the start: samples are then released on the calling thread,
    // which costs time there but loses nothing.
    if (!releaseWorker_.start())
        g_printerr("Program sample release worker could not start; releasing inline\n");
    device_ = plovis::platform::GpuDevice::create(adapterLuid_);
    if (!device_) {
        g_printerr("Failed to create the Program GstD3D11Device\n");
        return false;
    }
    // The presenter must be running before the pipeline, because the first drawn frame is
    // published to it at once.
    if (!presenter_.createSharedTextures(device_, display) || !presenter_.startThread())
        return false;
    if (!buildPipeline())
        return false;
    plovis::PreviewOutputTargets targets;
    {
        // Targets given to setExtraOutputs before the start were only stored, as there was no
        // device yet. They are copied out here because startPreviewOutputs takes this lock itself.
        std::lock_guard lock(targetsLock_);
        targets = previewTargets_;
    }
    if (!targets.isEmpty())
        startPreviewOutputs(targets);
    // Reaching PLAYING does not prove that a picture gets out, so the second wait asks for a real
    // render and a real present.
    if (!waitForPlaying() || !waitForFirstPresent())
        return false;
    // Set only after the first present. Until then isHealthy() is false, and mixes and inputs are
    // refused.
    running_.store(true);
    {
        std::lock_guard lock(runningMutex);
        runningOutput = this;
    }
    publishActiveGpu(selection, preferences.softwareDecoding);
    std::fprintf(stdout, "Program GPU compositor started: %ux%u/60, display refresh=%u/%u\n", width_, height_,
                 display.refreshNumerator, display.refreshDenominator);
    std::fflush(stdout);
    return true;
}

// Polls for PLAYING for up to kStartWaitMs. The failure paths leave the loop for the one message
// at the end.
bool ProgramGpuOutput::waitForPlaying()
{
    const std::int64_t deadline = steadyNs() + std::int64_t(kStartWaitMs) * 1000000;
    // Only an outright failure ends the wait here; other results, such as an asynchronous change,
    // are followed up by the loop.
    bool playing = gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    while (playing) {
        GstState current = GST_STATE_VOID_PENDING;
        if (gst_element_get_state(pipeline_, &current, nullptr, 0) == GST_STATE_CHANGE_FAILURE) {
            playing = false;
            break;
        }
        if (current == GST_STATE_PLAYING)
            return true;
        if (steadyNs() >= deadline) {
            playing = false;
            break;
        }
        sleepTick();
    }
    g_printerr("Program GPU output failed to enter PLAYING\n");
    return false;
}

// Waits up to kStartWaitMs until at least one tick was rendered and one picture presented, so a
// start that reports success has shown something.
bool ProgramGpuOutput::waitForFirstPresent()
{
    const std::int64_t deadline = steadyNs() + std::int64_t(kStartWaitMs) * 1000000;
    for (;;) {
        // Trouble is looked for before success, so an error on the bus fails the start even if a
        // picture came out. pollBus takes messages off the bus, so this look also consumes and
        // prints them.
        if (rendererFailed_.load() || presenter_.isFatal() || pollBus(nullptr))
            return false;
        if (statistics_.renderCount() > 0 && presenter_.presentCount() > 0)
            return true;
        if (steadyNs() >= deadline) {
            g_printerr("Program GPU output timed out before its first Fullscreen present\n");
            return false;
        }
        sleepTick();
    }
}

// Assembles the pipeline and leaves it stopped. A tiny live source gives the 60 Hz beat, the
// overlay turns each beat into a program frame, and a tee feeds two branches: a synchronised
// fakesink that keeps the pace, and a leaky, throttled queue that scales to 960x540 for the
// monitor window.
bool ProgramGpuOutput::buildPipeline()
{
    // A program raster of twice the monitor's size is halved by a 2x2 box filter, a fraction of
    // the general scaler's cost.
    const QString monitorScaler = width_ == 1920 && height_ == 1080
        ? QStringLiteral("plovisupload name=program-gpu-monitor-scale add-borders=false n-threads=1")
        : QStringLiteral("videoscale");
    // Only constants and formatted numbers go into the description. The test source only paces
    // the ticks: the overlay makes the program frames itself, so nothing fills a full frame that
    // the tick overwrites anyway.
    const QString description =
        QStringLiteral(
            "videotestsrc is-live=true pattern=black ! video/x-raw,format=BGRA,width=16,height=16,"
            "pixel-aspect-ratio=1/1,framerate=60/1 ! plovisoverlay name=program-gpu-overlay width=%1 height=%2 ! "
            "video/x-raw,format=BGRA,width=%1,height=%2,pixel-aspect-ratio=1/1,framerate=60/1 ! tee name=program-gpu-tee "
            "program-gpu-tee. ! queue name=program-gpu-clock-queue max-size-buffers=1 max-size-bytes=0 max-size-time=0 ! "
            "fakesink name=program-gpu-clock-sink sync=true enable-last-sample=false "
            "program-gpu-tee. ! queue name=program-gpu-monitor-queue leaky=downstream max-size-buffers=1 "
            "max-size-bytes=0 max-size-time=0 ! %3 ! video/x-raw,format=BGRA,width=960,height=540,"
            "pixel-aspect-ratio=1/1 ! plovissurfacesink name=program-gpu-monitor-sink sync=false async=false qos=false "
            "enable-last-sample=true")
            .arg(width_)
            .arg(height_)
            .arg(monitorScaler);
    GError* error = nullptr;
    GstElement* parsed = gst_parse_launch(description.toUtf8().constData(), &error);
    // gst_parse_launch can return an element together with an error. That counts as failure here,
    // and the partial element is released.
    if (error) {
        g_printerr("Program GPU output parse error: %s\n", error->message);
        g_clear_error(&error);
        unrefObject(parsed);
        return false;
    }
    if (!parsed || !GST_IS_PIPELINE(parsed)) {
        unrefObject(parsed);
        return false;
    }
    // From here on the member owns the pipeline, so the later failure returns need no cleanup of
    // their own: stop() does it.
    pipeline_ = parsed;
    // Given before the first state change, so the elements find this device when they open instead
    // of making one each.
    setGpuDeviceContext(pipeline_, device_);
    overlay_ = gst_bin_get_by_name(GST_BIN(pipeline_), "program-gpu-overlay");
    monitorQueue_ = gst_bin_get_by_name(GST_BIN(pipeline_), "program-gpu-monitor-queue");
    monitorSink_ = gst_bin_get_by_name(GST_BIN(pipeline_), "program-gpu-monitor-sink");
    if (!overlay_ || !monitorQueue_ || !monitorSink_ || !GST_IS_VIDEO_OVERLAY(monitorSink_))
        return false;
    // Set up front so the sink has its window before it starts. handleProgramBusSync gives the
    // same handle if the sink asks for one later.
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(monitorSink_), guintptr(monitorWindow_));
    // Tells the sink to leave mouse and keyboard input on the window alone.
    gst_video_overlay_handle_events(GST_VIDEO_OVERLAY(monitorSink_), FALSE);
    // The throttle decides where frames enter the monitor queue, on the tick's thread: the
    // monitor's thread then wakes only for the frames it shows (15 of the 60 a second), not to
    // drop the others.
    monitorPad_ = gst_element_get_static_pad(monitorQueue_, "sink");
    if (!monitorPad_)
        return false;
    // The clock sink holds each tick for the source's latency (one frame) and its processing
    // deadline. basesink's 20 ms for a live pipeline would make that more than two frames: the
    // clock queue's one buffer stays full and every tick blocks on it. Half a frame keeps the
    // hold between one frame and two, so each side finds the queue as it needs it (a buffer
    // waiting when the sink is done, room when the next tick comes) and neither wakes the other.
    if (GstElement* clockSink = gst_bin_get_by_name(GST_BIN(pipeline_), "program-gpu-clock-sink")) {
        // GST_SECOND / 120 is 8.3 ms. With the source's 16.7 ms the hold is 25 ms, between one
        // frame (16.7) and two (33.3); with the default 20 ms it would be 36.7 ms.
        gst_base_sink_set_processing_deadline(GST_BASE_SINK(clockSink), GST_SECOND / 120);
        gst_object_unref(clockSink);
    }
    // The throttle sees buffers and also downstream events. It is used by address with no destroy
    // callback, so throttle_ must outlive the probe, which removeHandlers takes off.
    probeId_ = gst_pad_add_probe(monitorPad_,
                                 GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                                 &ProgramMonitorThrottle::probe, &throttle_, nullptr);
    // These handlers run on the tick's thread. The repeat and pass handlers may answer a tick
    // without composing; otherwise the draw handler makes the picture. The ids are kept so
    // removeHandlers can disconnect them.
    drawHandlerId_ = g_signal_connect(overlay_, "draw", G_CALLBACK(&ProgramGpuOutput::drawThunk), this);
    repeatHandlerId_ = g_signal_connect(overlay_, "repeat", G_CALLBACK(&ProgramGpuOutput::repeatThunk), this);
    passHandlerId_ = g_signal_connect(overlay_, "pass", G_CALLBACK(&ProgramGpuOutput::passThunk), this);
    drawnHandlerId_ = g_signal_connect(overlay_, "drawn", G_CALLBACK(&ProgramGpuOutput::drawnThunk), this);
    bus_ = gst_element_get_bus(pipeline_);
    // Runs on whichever thread posts a message, before the message is queued, so a window request
    // is answered while the sink is still waiting for it.
    gst_bus_set_sync_handler(bus_, &ProgramGpuOutput::handleProgramBusSync, this, nullptr);
    return true;
}

// Answers window requests and filters the bus. A sync handler that returns GST_BUS_DROP owns the
// message and has to unref it, which both dropping paths do; GST_BUS_PASS leaves it to the bus.
GstBusSyncReply ProgramGpuOutput::handleProgramBusSync(GstBus*, GstMessage* message, gpointer self)
{
    if (gst_is_video_overlay_prepare_window_handle_message(message)) {
        GstObject* source = GST_MESSAGE_SRC(message);
        if (source && GST_IS_VIDEO_OVERLAY(source))
            gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(source),
                                                guintptr(static_cast<ProgramGpuOutput*>(self)->monitorWindow_));
        gst_message_unref(message);
        return GST_BUS_DROP;
    }
    // Only errors and warnings are ever read (pollBus); the rest would pile up on the bus.
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type != GST_MESSAGE_ERROR && type != GST_MESSAGE_WARNING) {
        gst_message_unref(message);
        return GST_BUS_DROP;
    }
    return GST_BUS_PASS;
}

// Empties the bus of errors and warnings, prints them, and returns whether an error was among
// them. Warnings alone give false. The text pointer may be null; otherwise the first error found
// is written to it, if it is empty.
bool ProgramGpuOutput::pollBus(QString* text)
{
    // There is no bus before buildPipeline or after stop().
    if (!bus_)
        return false;
    bool sawError = false;
    while (GstMessage* message =
               gst_bus_pop_filtered(bus_, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_WARNING))) {
        const char* source = GST_MESSAGE_SRC(message) ? GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) : nullptr;
        // A message need not have a source, and a null string must not reach the print calls.
        if (!source)
            source = "(NULL)";
        GError* error = nullptr;
        gchar* debug = nullptr;
        const bool isError = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
        if (isError)
            gst_message_parse_error(message, &error, &debug);
        else
            gst_message_parse_warning(message, &error, &debug);
        // Points into error when there is one, so it must not be used after g_clear_error below.
        const char* what = error && error->message ? error->message : (isError ? "unknown error" : "unknown warning");
        if (isError) {
            sawError = true;
            g_printerr("Program GPU output ERROR from %s: %s\n", source, what);
            if (text && text->isEmpty())
                *text = QStringLiteral("Program GPU output ERROR from %1: %2")
                            .arg(QString::fromUtf8(source), QString::fromUtf8(what));
        } else {
            g_printerr("Program GPU output WARNING from %s: %s\n", source, what);
        }
        if (debug)
            g_printerr("  debug: %s\n", debug);
        g_clear_error(&error);
        g_free(debug);
        gst_message_unref(message);
    }
    return sawError;
}

// Meant to be called regularly: besides looking for a fatal error it writes the frame rate line
// and passes on the display state, each at its own interval. A fatal error is reported once, after
// which the answer is false.
bool ProgramGpuOutput::fatalErrorText(QString* text)
{
    logFrameRate();
    refreshPresenterDisplayState();
    QString local;
    // Lets the code below write a text without checking whether the caller wanted one.
    QString& out = text ? *text : local;
    out.clear();
    // The two calls above still run after a report, but the bus is no longer read.
    if (stopping_.load() || fatalReported_)
        return false;
    // The bus is asked first because its text names the failing element; the two general texts
    // stand in when it holds no error.
    if (!pollBus(&out)) {
        if (rendererFailed_.load())
            out = QStringLiteral("Program GPU renderer failed to draw an output frame.");
        else if (presenter_.isFatal())
            out = QStringLiteral("Program GPU presenter stopped after a fatal error.");
        else
            return false;
    }
    // The loss of the device replaces whichever text was found above.
    if (device_ && device_->removedReason() != 0)
        out = reportGpuDeviceRemoved(device_->removedReason());
    // From here on acceptsLayerChanges() and isHealthy() are false, so mixes and new inputs are
    // refused, but the pipeline itself stays as it is until stop().
    fatalReported_ = true;
    running_.store(false);
    return true;
}

bool ProgramGpuOutput::isHealthy() const
{
    return running_.load() && !stopping_.load() && !rendererFailed_.load() && !presenter_.isFatal();
}

// Cuts the callbacks from GStreamer into this object. Disconnecting a signal does not wait for a
// handler already running, so what the handlers use is freed only after the pipeline has reached
// NULL.
void ProgramGpuOutput::removeHandlers()
{
    if (handlersRemoved_)
        return;
    // A stop() that is tried again comes through here a second time, and the ids must not be
    // disconnected twice.
    handlersRemoved_ = true;
    if (bus_)
        gst_bus_set_sync_handler(bus_, nullptr, nullptr, nullptr);
    if (monitorPad_ && probeId_)
        gst_pad_remove_probe(monitorPad_, probeId_);
    if (overlay_ && drawHandlerId_)
        g_signal_handler_disconnect(overlay_, drawHandlerId_);
    if (overlay_ && repeatHandlerId_)
        g_signal_handler_disconnect(overlay_, repeatHandlerId_);
    if (overlay_ && passHandlerId_)
        g_signal_handler_disconnect(overlay_, passHandlerId_);
    if (overlay_ && drawnHandlerId_)
        g_signal_handler_disconnect(overlay_, drawnHandlerId_);
    probeId_ = 0;
    passHandlerId_ = 0;
    drawHandlerId_ = 0;
    repeatHandlerId_ = 0;
    drawnHandlerId_ = 0;
}

bool ProgramGpuOutput::detach()
{
    {
        std::lock_guard lock(runningMutex);
        if (runningOutput == this)
            runningOutput = nullptr;
    }
    // Has to come before running_ turns false, because setDeckMix refuses changes once the output
    // is not healthy.
    setDeckMix(-1, 0.0f, -1, 0.0f);
    running_.store(false);
    stopping_.store(true);
    // Goes to the layer model directly, past the health check, which would refuse it by now.
    layers_.clearDskMix();
    // The result is kept and not returned at once, so the handlers are removed even when an input
    // could not be detached.
    const bool detached = detachAllInputs();
    removeHandlers();
    return detached;
}

// Can be called again after a failure. It returns false while an input or the pipeline has not
// stopped, and then frees nothing, because a streaming thread may still be using it. After a
// success, further calls return true at once.
bool ProgramGpuOutput::stop()
{
    if (stopped_)
        return true;
    // A failed detach skips the wait, so the pipeline is not set to NULL while an input is still
    // held.
    if (!detach() || !waitForNullState(pipeline_, "Program GPU output"))
        return false;
    // The presenters are moved out under the lock and destroyed after it is released, so joining
    // their threads does not hold up others who need the list.
    std::vector<PreviewPresenterEntry> previews;
    {
        std::lock_guard lock(extraOutputsLock_);
        previews.swap(previewPresenters_);
    }
    previews.clear();  // destruction stops each presenter's thread
    presenter_.stop();
    renderer_.release();
    // The layers are handed over while the worker still runs, and it is stopped after both.
    releaseLayers(&nextLayers_);
    releaseLayers(&composedLayers_);
    releaseWorker_.stop();
    for (auto& slot : slots_)
        slot->clearFrame();  // the worker is stopped: unreffed here
    // The child elements' and the pad's own references go before the pipeline's. The device goes
    // last, as everything above was built on it.
    unrefObject(monitorPad_);
    unrefObject(bus_);
    unrefObject(monitorSink_);
    unrefObject(monitorQueue_);
    unrefObject(overlay_);
    unrefObject(pipeline_);
    device_.reset();
    stopped_ = true;
    return true;
}

// Gives a function that yields the monitor picture, or an empty function when the output is not
// up, so a caller has to test it before calling. The picture comes from the monitor branch and is
// 960x540, not the program's size.
std::function<QImage()> ProgramGpuOutput::captureMonitorFrame()
{
    if (!running_.load() || stopping_.load() || rendererFailed_.load() || presenter_.isFatal() || !monitorSink_)
        return {};
    return captureSinkFrame(monitorSink_);
}

// The lock is held across the call, so the output cannot be destroyed while its sink is being
// read.
std::function<QImage()> ProgramGpuOutput::captureRunningMonitorFrame()
{
    std::lock_guard lock(runningMutex);
    return runningOutput ? runningOutput->captureMonitorFrame() : std::function<QImage()>();
}

QString ProgramGpuOutput::renderPhaseName(int phase)
{
    return ProgramRenderStatistics::phaseName(phase);
}

// ---------------------------------------------------------------- layer model

bool ProgramGpuOutput::acceptsLayerChanges() const
{
    return isHealthy() && !fatalReported_;
}

// Deck -1 at level 0 leaves a layer empty, as detach() does for both. False means the output is
// not healthy or the layer model refused the mix.
bool ProgramGpuOutput::setDeckMix(int firstDeck, float firstLevel, int secondDeck, float secondLevel)
{
    return acceptsLayerChanges() && layers_.setDeckMix(firstDeck, firstLevel, secondDeck, secondLevel);
}

// Asks for a mix that waits until waitDeck has played on, but for at most maxHoldMs.
bool ProgramGpuOutput::holdDeckCut(int firstDeck, float firstLevel, int secondDeck, float secondLevel, int waitDeck,
                                   int maxHoldMs)
{
    if (!acceptsLayerChanges() || !validDeck(waitDeck))
        return false;
    // The count at this moment is the baseline. takeLayers gives the layer model the current count
    // on each tick, so it can see when the deck has moved past it.
    const std::uint64_t played = slots_[std::size_t(waitDeck)]->playedSamples();
    // The limit is kept as a point in time: 200 ms becomes now plus 200,000 us, and a negative
    // value counts as no wait at all.
    return layers_.holdDeckCut(firstDeck, firstLevel, secondDeck, secondLevel, waitDeck, played,
                               steadyUs() + std::int64_t(std::max(0, maxHoldMs)) * 1000);
}

// The new limit counts from now and not from the old one.
void ProgramGpuOutput::extendHeldCut(int maxHoldMs)
{
    layers_.extendHeldCut(steadyUs() + std::int64_t(std::max(0, maxHoldMs)) * 1000);
}

bool ProgramGpuOutput::makeHeldCut()
{
    return layers_.makeHeldCut();
}

// The position of the frame held in the slot, which need not be on screen yet; presentedPositionMs
// tells what is shown. Returns -1 for a bad deck, an empty slot or a frame without a time.
std::int64_t ProgramGpuOutput::heldDeckPositionMs(int deck)
{
    if (!validDeck(deck))
        return -1;
    GstSample* sample = slots_[std::size_t(deck)]->peek();
    if (!sample)
        return -1;
    const std::int64_t streamTimeNs = sampleStreamTime(sample);
    // peek() gave a reference of its own, which is returned once the time has been read.
    gst_sample_unref(sample);
    return streamTimeNs < 0 ? -1 : streamTimeNs / 1000000;
}

// The hook is called from the tick with presentedLock_ held, so it must be quick and must not call
// presentedPositionMs or this setter.
void ProgramGpuOutput::setShownHookForTesting(std::function<void(int, std::int64_t)> hook)
{
    std::lock_guard lock(presentedLock_);
    shownHook_ = std::move(hook);
}

bool ProgramGpuOutput::setDskMix(int firstDsk, float firstLevel, int secondDsk, float secondLevel)
{
    return acceptsLayerChanges() && layers_.setDskMix(firstDsk, firstLevel, secondDsk, secondLevel);
}

// This level, the coverage and the background colour are passed on without the health check that
// the mixes go through, so they can be set before the start.
void ProgramGpuOutput::setItemLevel(float level)
{
    layers_.setItemLevel(level);
}

void ProgramGpuOutput::setFtbCoverage(float coverage)
{
    layers_.setFtbCoverage(coverage);
}

void ProgramGpuOutput::setBackgroundColor(std::uint32_t rgb)
{
    layers_.setBackgroundColor(rgb);
}

// Leaves the layer model as finishTick does after a real DSK failure: mix cleared, failure flag
// set.
void ProgramGpuOutput::injectDskCompositionFailureForTesting()
{
    layers_.clearDskMix();
    layers_.setDskCompositionFailed(true);
}

void ProgramGpuOutput::deckMix(int* first, float* firstLevel, int* second, float* secondLevel)
{
    layers_.deckMix(first, firstLevel, second, secondLevel);
}

void ProgramGpuOutput::dskMix(int* first, float* firstLevel, int* second, float* secondLevel)
{
    layers_.dskMix(first, firstLevel, second, secondLevel);
}

bool ProgramGpuOutput::takeDskCompositionFailure()
{
    return layers_.takeDskCompositionFailure();
}

// Acts for output 1 only and ignores other numbers. keystoneRenderer_ works on the pictures for
// the NDI senders; the full-screen picture has its own keystone in the presenter.
void ProgramGpuOutput::setOutputKeystone(int output, const Homography& matrix, bool enabled)
{
    if (output == 1)
        keystoneRenderer_.setKeystone(matrix, enabled);
}

void ProgramGpuOutput::setOutputTestPattern(int output, bool enabled)
{
    if (output == 1)
        keystoneRenderer_.setTestPattern(enabled);
}

void ProgramGpuOutput::setPresenterKeystone(const Homography& matrix, bool enabled)
{
    presenter_.setKeystone(matrix, enabled);
}

void ProgramGpuOutput::setPresenterTestPattern(bool enabled)
{
    presenter_.setTestPattern(enabled);
}

// ---------------------------------------------------------------- inputs

bool ProgramGpuOutput::attachInput(int slotIndex, GstElement* element, GstElement* appSink, int timeoutMs)
{
    // The slot index is not checked here: attachDeck passes 0 or 1 and attachDsk 2 or 3, both
    // after validDeck.
    if (!acceptsLayerChanges() || !element || !appSink || !GST_IS_APP_SINK(appSink))
        return false;
    ProgramInputSlot& slot = *slots_[std::size_t(slotIndex)];
    GstAppSink* sink = GST_APP_SINK(appSink);
    // Attaching the same sink again succeeds and leaves its frames alone.
    if (slot.isAttachedSink(sink))
        return true;
    // The old sink has to be gone before the new one is installed. If it does not let go in time,
    // the attach fails.
    if (!slot.detach(true, timeoutMs))
        return false;
    // The element gets the shared device before its sink is connected, so the frames it delivers
    // are on the device the compositor draws with.
    setGpuDeviceContext(element, device_);
    return slot.install(sink);
}

bool ProgramGpuOutput::attachDeck(int deck, GstElement* element, GstElement* appSink)
{
    if (!validDeck(deck))
        return false;
    // The sink moves off the other deck, whose held frame stays on screen until replaced.
    ProgramInputSlot& other = *slots_[std::size_t(1 - deck)];
    // The health check is part of the condition so that an attach about to be refused does not
    // first take the sink from the other deck. For deck 0 the other is 1 - 0 = 1.
    if (appSink && GST_IS_APP_SINK(appSink) && other.sink() == GST_APP_SINK(appSink) && acceptsLayerChanges()
        && !other.detach(false, kAttachTimeoutMs))
        return false;
    return attachInput(deck, element, appSink, kAttachTimeoutMs);
}

// DSK 0 uses slot 2 and DSK 1 slot 3. Unlike attachDeck, this does not move a sink over from the
// other DSK.
bool ProgramGpuOutput::attachDsk(int dsk, GstElement* element, GstElement* appSink)
{
    return validDeck(dsk) && attachInput(2 + dsk, element, appSink, kAttachTimeoutMs);
}

bool ProgramGpuOutput::detachAllInputs()
{
    bool ok = true;
    // detach() stands before the && so that it runs for each slot even after one has failed.
    for (auto& slot : slots_)
        ok = slot->detach(true, 0) && ok;
    return ok;
}

void ProgramGpuOutput::setDeckAcceptsFrames(int deck, bool accepts)
{
    if (validDeck(deck))
        slots_[std::size_t(deck)]->setAccepting(accepts);
}

bool ProgramGpuOutput::releaseDeckFrame(int deck)
{
    return validDeck(deck) && slots_[std::size_t(deck)]->releaseFrame(kAttachTimeoutMs);
}

void ProgramGpuOutput::clearDeckFrame(int deck)
{
    if (validDeck(deck))
        slots_[std::size_t(deck)]->clearFrame();
}

void ProgramGpuOutput::clearDskFrame(int dsk)
{
    if (!validDeck(dsk))
        return;
    // An earlier composition failure is forgotten together with the frame that was on that DSK.
    layers_.setDskCompositionFailed(false);
    slots_[std::size_t(2 + dsk)]->clearFrame();
}

bool ProgramGpuOutput::hasDeckFrame(int deck)
{
    return validDeck(deck) && slots_[std::size_t(deck)]->hasFrame();
}

bool ProgramGpuOutput::hasDskFrame(int dsk)
{
    return validDeck(dsk) && slots_[std::size_t(2 + dsk)]->hasFrame();
}

std::uint64_t ProgramGpuOutput::deckFrameGaps(int deck)
{
    return validDeck(deck) ? slots_[std::size_t(deck)]->frameGaps() : 0;
}

// Estimates where the deck's picture on screen is now, from the record the last tick left. Returns
// -1 when nothing with a time was shown.
std::int64_t ProgramGpuOutput::presentedPositionMs(int deck)
{
    if (!validDeck(deck))
        return -1;
    PresentedDeckFrame record;
    {
        std::lock_guard lock(presentedLock_);
        // Copied so the lock is held briefly: the tick needs it too.
        record = presented_[deck];
    }
    if (record.streamTimeNs < 0 || record.snapshotTimeUs <= 0)
        return -1;
    if (slots_[std::size_t(deck)]->generation() != record.generation)
        return -1;  // the held frame was released or replaced through a release since that tick
    return presentedStreamTimeNs(record, steadyUs()) / 1000000;
}

// ---------------------------------------------------------------- the tick

gboolean ProgramGpuOutput::drawThunk(GstElement*, gpointer device, gpointer frame, guint64, guint64, gpointer self)
{
    // The last argument is the object given to g_signal_connect in buildPipeline.
    return static_cast<ProgramGpuOutput*>(self)->onOverlayDraw(static_cast<plovis::platform::GpuDevice*>(device),
                                                               static_cast<GpuTexture*>(frame));
}

gboolean ProgramGpuOutput::repeatThunk(GstElement*, guint64, guint64, gpointer self)
{
    return static_cast<ProgramGpuOutput*>(self)->onOverlayRepeat();
}

gpointer ProgramGpuOutput::passThunk(GstElement*, guint64, guint64, gpointer self)
{
    return static_cast<ProgramGpuOutput*>(self)->onOverlayPass();
}

void ProgramGpuOutput::drawnThunk(GstElement*, gpointer buffer, gpointer self)
{
    static_cast<ProgramGpuOutput*>(self)->onOverlayDrawn(static_cast<GstBuffer*>(buffer));
}

// Takes one consistent picture of what this tick should show: the mixes first, since they say
// which slots are needed, then the samples, then the levels. The samples stay borrowed until
// releaseLayers.
void ProgramGpuOutput::takeLayers(TickLayers* layers)
{
    statistics_.noteRenderThread();
    statistics_.setPhase(1);
    TickLayers& t = *layers;
    layers_.readMixes(t, [this](int deck) { return slots_[std::size_t(deck)]->playedSamples(); });
    // One number serves all the borrowing of this tick, so a slot asked twice, as when one deck
    // fills both layers, can tell that it is the same tick.
    const std::uint64_t tick = ++tickSerial_;
    for (int layer = 0; layer < 2; ++layer) {
        // A layer without a deck or at level 0 keeps a null sample and costs nothing.
        if (validDeck(t.decks[layer]) && t.deckLevels[layer] > 0.0f) {
            statistics_.setPhase(t.decks[layer] == 0 ? 2 : 3);
            t.samples[layer] =
                slots_[std::size_t(t.decks[layer])]->borrow(tick, &t.generations[layer], &t.passedOn[layer]);
        }
    }
    statistics_.setPhase(4);
    for (int layer = 0; layer < 2; ++layer) {
        if (validDeck(t.dsks[layer]) && t.dskLevels[layer] > 0.0f)
            t.samples[2 + layer] = slots_[std::size_t(2 + t.dsks[layer])]->borrow(tick, nullptr, &t.passedOn[2 + layer]);
    }
    layers_.readLevels(t);
    const std::uint32_t senderMask = programNdiGeneration() ? programNdiSenderMask() : 0;
    // 0xe covers bits 1 to 3, the senders that need the picture on a transparent ground. A mask of
    // 1 gives false, 5 gives true.
    t.transparentWanted = (senderMask & 0xeu) != 0;
    // Tells layers that were read and turned out empty from layers not read at all.
    t.taken = true;
}

// Hands over the four samples and the four the slots moved on from in a single call. Entries may
// be null, and the reset makes a second call harmless.
void ProgramGpuOutput::releaseLayers(TickLayers* layers)
{
    GstSample* held[8];
    std::copy(std::begin(layers->samples), std::end(layers->samples), held);
    std::copy(std::begin(layers->passedOn), std::end(layers->passedOn), held + 4);
    releaseWorker_.release(held, 8);
    *layers = TickLayers{};
}

// The NDI senders and the preview outputs take every tick's frame; a repeat would starve them.
bool ProgramGpuOutput::extraOutputsIdle()
{
    if (programNdiGeneration() != 0 || previewNdiGeneration() != 0)
        return false;
    // The tick must not wait for a thread that is changing the preview list. Without the lock the
    // answer is false, which costs one draw and loses no frame.
    std::unique_lock lock(extraOutputsLock_, std::try_to_lock);
    return lock.owns_lock() && previewPresenters_.empty();
}

// Answers whether the last picture can stand for this tick too. On false, the layers just read
// stay in nextLayers_ for the handlers that follow, so the slots are not borrowed from twice in a
// tick.
bool ProgramGpuOutput::onOverlayRepeat()
{
    // Gives back layers that an earlier tick read and did not use.
    releaseLayers(&nextLayers_);
    takeLayers(&nextLayers_);
    // The presenter's request for a frame is asked for last, so it is taken only when nothing else
    // already calls for a draw.
    if (rendererFailed_.load() || !composedLayers_.taken || !nextLayers_.samePicture(composedLayers_)
        || !extraOutputsIdle() || presenter_.takeFrameRequest()) {
        statistics_.setPhase(0);
        return false;  // the draw that follows composes these layers
    }
    // The same picture is already held in composedLayers_, so this second set can go.
    releaseLayers(&nextLayers_);
    // A repeated tick counts as rendered, so the statistics do not show a still picture as a
    // stalled output.
    statistics_.countRender();
    statistics_.setPhase(0);
    return true;
}

// Composes the tick's layers into the frame. False means the renderer failed, and that is
// permanent: rendererFailed_ is not reset here, and it makes the output unhealthy.
bool ProgramGpuOutput::onOverlayDraw(plovis::platform::GpuDevice* device, GpuTexture* frame)
{
    TickLayers layers;
    // Uses the layers that the repeat or pass handler has read. Swapping with a fresh set also
    // leaves nextLayers_ empty, so they are not used again on the next tick.
    if (nextLayers_.taken)
        std::swap(layers, nextLayers_);
    else
        takeLayers(&layers);
    // Taken before the drawing, so the time the composition needs does not shift the timecode.
    const std::int64_t timecode = ndiTimecodeNow();
    statistics_.setPhase(5);
    renderer_.setTransparentTargetWanted(layers.transparentWanted);
    bool dskFailed = false;
    std::shared_ptr<plovis::platform::GpuDevice> owner = device ? device->shared_from_this() : nullptr;
    GstSample* const* samples = layers.samples;
    // render() runs only if init() succeeded; both failures are handled alike below.
    const bool rendered = renderer_.init(owner)
        && renderer_.render(frame, samples[0], layers.deckLevels[0], samples[1], layers.deckLevels[1],
                            layers.itemLevel, samples[2], layers.dskLevels[0], samples[3], layers.dskLevels[1],
                            layers.ftbCoverage, layers.backgroundColor, &dskFailed);
    if (!rendered) {
        releaseLayers(&layers);
        releaseLayers(&composedLayers_);
        rendererFailed_.store(true);
        statistics_.setPhase(0);
        return false;
    }
    finishTick(layers, dskFailed, timecode, std::move(owner));
    return true;
}

// Tries to use an input's buffer as the program frame without composing. Null asks for a draw
// instead, and the layers stay ready for it.
GstBuffer* ProgramGpuOutput::onOverlayPass()
{
    if (!nextLayers_.taken)
        takeLayers(&nextLayers_);
    if (rendererFailed_.load())
        return nullptr;
    renderer_.setTransparentTargetWanted(nextLayers_.transparentWanted);
    const TickLayers& next = nextLayers_;
    GstSample* sample = renderer_.passThroughSample(next.samples[0], next.deckLevels[0], next.samples[1],
                                                    next.deckLevels[1], next.itemLevel, next.dskLevels[0],
                                                    next.dskLevels[1], next.ftbCoverage);
    if (!sample) {
        statistics_.setPhase(0);
        return nullptr;  // the draw that follows composes these layers
    }
    // A reference for the caller, taken while the sample is still held. finishTick moves the
    // sample into composedLayers_, and a later tick releases it without regard to this buffer.
    GstBuffer* frame = gst_buffer_ref(gst_sample_get_buffer(sample));
    TickLayers layers;
    std::swap(layers, nextLayers_);
    finishTick(layers, false, ndiTimecodeNow(), device_);
    statistics_.countPassThrough();
    return frame;
}

// A tick's picture is made (composed, or passed on as it is): its decks' records, its layers
// held as the picture on screen, and what "drawn" publishes.
void ProgramGpuOutput::finishTick(TickLayers& layers, bool dskFailed, std::int64_t timecode,
                                  std::shared_ptr<plovis::platform::GpuDevice> device)
{
    // Indexed by deck and not by layer; -1 means the deck showed nothing this tick or its frame
    // had no PTS.
    ProgramPresenter::DeckTimestamps timestamps{-1, -1};
    {
        std::lock_guard lock(presentedLock_);
        // With the same deck in both layers, the record comes from the second layer's sample.
        for (int layer = 0; layer < 2; ++layer) {
            GstSample* sample = layers.samples[layer];
            if (!sample)
                continue;
            const int deck = layers.decks[layer];
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            timestamps[std::size_t(deck)] = buffer && GST_BUFFER_PTS_IS_VALID(buffer) ? std::int64_t(GST_BUFFER_PTS(buffer)) : -1;
            // The record holds stream time for showing a position, while the timestamps above hold
            // the raw PTS.
            const PresentedDeckFrame shown{layers.generations[layer], sampleStreamTime(sample), steadyUs(),
                                           sampleDurationNs(sample), sampleRate(sample)};
            // A frame composed again (another layer changed) keeps the time it was first shown.
            PresentedDeckFrame& record = presented_[deck];
            // Generation and stream time together identify a frame, so the same stream time after
            // a release still counts as newly shown.
            if (record.generation != shown.generation || record.streamTimeNs != shown.streamTimeNs) {
                record = shown;
                if (shownHook_)
                    shownHook_(deck, shown.streamTimeNs);
            }
        }
    }
    // The samples stay held as the picture now on screen; the previous ones go, in one hand-over
    // with those the inputs moved on from.
    std::copy(std::begin(layers.passedOn), std::end(layers.passedOn), composedLayers_.passedOn);
    // These now belong to composedLayers_; left here as well, they would be released twice.
    std::fill(std::begin(layers.passedOn), std::end(layers.passedOn), nullptr);
    // Must run before the new layers are stored below, or it would release the picture now on
    // screen.
    releaseLayers(&composedLayers_);
    // The frame was made without the failed DSK. composedLayers_ stays empty, so the next tick
    // cannot repeat this picture and has to compose again.
    if (dskFailed) {
        releaseLayers(&layers);
        layers_.clearDskMix();
        layers_.setDskCompositionFailed(true);
    } else {
        composedLayers_ = std::exchange(layers, TickLayers{});
    }
    statistics_.countRender();
    // The buffer is not published yet; onOverlayDrawn does that with these values when it receives
    // the finished buffer.
    drawn_ = DrawnFrame{true, timestamps, timecode, std::move(device)};
    statistics_.setPhase(0);
}

// Publishes the finished frame: to the full-screen presenter first, then to the NDI senders and
// preview screens.
void ProgramGpuOutput::onOverlayDrawn(GstBuffer* buffer)
{
    // A tick that was repeated has left nothing to publish.
    if (!drawn_.pending)
        return;
    const DrawnFrame drawn = std::exchange(drawn_, DrawnFrame{});
    statistics_.setPhase(6);
    // The frame is shown from the ring slot it is lent to: the presenter copies it once, into
    // the back buffer, and lets go of it then.
    std::shared_ptr<GpuTexture> frame = lendFrame(buffer, drawn.device, width_, height_);
    if (!frame)
        g_printerr("Program frame could not be mapped for the presenter\n");
    if (!frame || presenter_.publishFrame(frame, drawn.timestamps) == ProgramPresenter::PublishFatal) {
        // Without a frame on screen there is nothing to repeat, so the held layers go. The flag
        // then turns up as a fatal error in fatalErrorText.
        releaseLayers(&composedLayers_);
        rendererFailed_.store(true);
        statistics_.setPhase(0);
        return;
    }
    statistics_.setPhase(7);
    handOffExtraOutputs(frame.get(), drawn.timestamps, drawn.timecode);
    statistics_.setPhase(0);
}

// Runs on the tick's thread after the main picture is out, so that is not delayed by what happens
// here.
void ProgramGpuOutput::handOffExtraOutputs(GpuTexture* frame, const ProgramPresenter::DeckTimestamps& timestamps,
                                           std::int64_t timecode)
{
    GpuTexture* composite = frame;
    GpuTexture* alpha = renderer_.transparentTarget();
    // Bit 0 asks for the opaque picture and bits 1 to 3 for the transparent one, each with its own
    // keystone pass: a mask of 3 runs both, a mask of 1 only the first. The transparent target may
    // be null.
    if (const std::uint64_t generation = programNdiGeneration()) {
        const std::uint32_t mask = programNdiSenderMask();
        if (mask & 1u)
            composite = keystoneRenderer_.apply(frame, 0);
        if ((mask & 0xeu) && alpha)
            alpha = keystoneRenderer_.apply(alpha, 1);
        (void)generation;
    }
    readbackForNdi(NdiReadbackKind::Program, composite, alpha, timecode);

    // If another thread is changing the preview list, the previews miss this one frame instead of
    // the tick having to wait.
    std::unique_lock lock(extraOutputsLock_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    const std::uint64_t previewGeneration = previewNdiGeneration();
    if (previewGeneration == 0 && previewPresenters_.empty()) {
        // Called with no picture so that the preview readback also hears of a tick without one.
        readbackForNdi(NdiReadbackKind::Preview, nullptr, nullptr, 0);
        return;
    }
    GpuTexture* pictures[2] = {nullptr, nullptr};
    // Makes the preview picture on first demand, with or without guides, and keeps it for this
    // tick. Three screens and the NDI sender all with guides share one composition.
    auto picture = [&](bool guides) {
        GpuTexture*& cached = pictures[guides ? 1 : 0];
        if (!cached)
            cached = previewCompositor_.apply(frame, guides ? 1 : 0);
        return cached;
    };
    for (PreviewPresenterEntry& entry : previewPresenters_) {
        if (entry.presenter && !entry.presenter->isFatal())
            entry.presenter->publish(picture(entry.guides), timestamps);
    }
    GpuTexture* previewSource = previewGeneration ? picture(ndiGuidesEnabled()) : nullptr;
    readbackForNdi(NdiReadbackKind::Preview, previewSource, nullptr, timecode);
}

// ---------------------------------------------------------------- preview presenters

void ProgramGpuOutput::setExtraOutputs(const plovis::PreviewOutputTargets& targets)
{
    startPreviewOutputs(targets);
}

int ProgramGpuOutput::previewPresenterCount()
{
    std::lock_guard lock(extraOutputsLock_);
    return int(previewPresenters_.size());
}

// Brings the preview screens in line with the given targets, matched by window. Screens that stay
// keep their presenter, the others are stopped, and new ones are started outside the lock so the
// tick can go on meanwhile.
void ProgramGpuOutput::startPreviewOutputs(const plovis::PreviewOutputTargets& targets)
{
    {
        std::lock_guard lock(targetsLock_);
        previewTargets_ = targets;
    }
    // Before the start the targets are only remembered; startSteps picks them up.
    if (!device_ || !pipeline_)
        return;
    std::vector<PreviewPresenterEntry> retired;
    plovis::PreviewOutputTargets toStart;
    {
        std::lock_guard lock(extraOutputsLock_);
        std::vector<PreviewPresenterEntry> staying;
        for (PreviewPresenterEntry& entry : previewPresenters_) {
            const auto target = std::find_if(targets.begin(), targets.end(), [&](const plovis::PreviewOutputTarget& t) {
                return t.window == entry.window;
            });
            // A presenter that has failed is retired even if its window is still wanted. As it is
            // then not in the list, the loop below starts a new one for that window.
            if (target != targets.end() && entry.presenter && !entry.presenter->isFatal()) {
                // Guides can be switched without a restart, since they are looked up for each
                // frame.
                entry.guides = target->guides;
                staying.push_back(std::move(entry));
            } else {
                retired.push_back(std::move(entry));
            }
        }
        previewPresenters_ = std::move(staying);
        for (const plovis::PreviewOutputTarget& target : targets) {
            const bool running = std::any_of(previewPresenters_.begin(), previewPresenters_.end(),
                                             [&](const PreviewPresenterEntry& entry) { return entry.window == target.window; });
            // A window named twice in the targets gets one presenter.
            const bool queued = std::any_of(toStart.begin(), toStart.end(), [&](const plovis::PreviewOutputTarget& t) {
                return t.window == target.window;
            });
            if (!running && !queued)
                toStart.append(target);
        }
    }
    // The old presenters end here, before new ones are made, so a window whose presenter failed
    // does not have two at once.
    retired.clear();
    std::vector<PreviewPresenterEntry> started;
    for (const plovis::PreviewOutputTarget& target : toStart) {
        // A window that is zero or has closed meanwhile is skipped, and the other screens still
        // start.
        if (!target.window || !plovis::platform::swapChainSystem().windowExists(target.window))
            continue;
        DisplayTarget display = resolveWindowDisplay(target.window);
        if (!display.monitor || !display.found) {
            qWarning().noquote() << "PREVIEW_OUTPUT display not found for window";
            continue;
        }
        // Compared before the next line overwrites the display's adapter. Previews draw on the
        // adapter chosen for the program, whatever display they are on.
        display.crossAdapter = display.adapterLuid != adapterLuid_;
        display.adapterLuid = adapterLuid_;
        auto presenter = std::make_unique<ProgramPresenter>(width_, height_, target.window);
        if (presenter->createSharedTextures(device_, display) && presenter->startThread())
            started.push_back(PreviewPresenterEntry{std::move(presenter), target.window, target.guides});
        else
            qWarning().noquote() << "PREVIEW_OUTPUT presenter could not start";
    }
    // Only the finished presenters are added under the lock, so the tick sees none that is half
    // started.
    std::lock_guard lock(extraOutputsLock_);
    for (PreviewPresenterEntry& entry : started)
        previewPresenters_.push_back(std::move(entry));
    qInfo().noquote().nospace() << "PREVIEW_OUTPUT screens=" << previewPresenters_.size();
}

// ---------------------------------------------------------------- statistics

ProgramRenderStats ProgramGpuOutput::renderStats()
{
    ProgramRenderStats stats;
    stats.running = running_.load() && !stopping_.load();
    stats.renderCount = statistics_.renderCount();
    stats.passThroughCount = statistics_.passThroughCount();
    // -1 until the first render.
    stats.renderAgeMs = ageMs(statistics_.lastRenderTimeUs());
    stats.presents = presenter_.presentCount();
    stats.phaseName = renderPhaseName(statistics_.phase());
    // Raised to 0 when no phase has begun, unlike the other ages, which then show -1.
    stats.phaseAgeMs = std::max<std::int64_t>(0, ageMs(statistics_.phaseStartUs()));
    stats.renderThreadId = statistics_.renderThread();
    stats.pendingReleases = releaseWorker_.pendingCount();
    stats.releaseHandOvers = releaseWorker_.signalledCount();
    for (int deck = 0; deck < 2; ++deck) {
        ProgramInputSlot& slot = *slots_[std::size_t(deck)];
        ProgramDeckStats& out = stats.decks[deck];
        out.samplesReceived = slot.samplesReceived();
        out.lastSampleAgeMs = ageMs(slot.lastSampleTimeUs());
        // Cut to whole milliseconds: 16,683,333 ns gives 16. An unknown duration gives -1.
        out.frameDurationMs = slot.frameDurationNs() ? std::int64_t(slot.frameDurationNs() / 1000000) : -1;
        out.accepting = slot.isAccepting();
        out.endOfStream = slot.endOfStream();
        out.callbacksRunning = slot.callbacksRunningOrBusy();
    }
    return stats;
}

void ProgramGpuOutput::logFrameRate()
{
    const std::int64_t now = steadyNs();
    if (!statistics_.rateIntervalDue(now) || stopping_.load())
        return;
    // All counters are read together just before the line is made, so the rates in it cover the
    // same interval.
    const ProgramRenderStatistics::Counters counters{slots_[0]->samplesReceived(), slots_[1]->samplesReceived(),
                                                     statistics_.renderCount(),    presenter_.consumedCount(),
                                                     presenter_.presentCount(),    presenter_.freshPresentCount()};
    qInfo().noquote() << statistics_.takeRateLine(now, counters);
}

void ProgramGpuOutput::refreshPresenterDisplayState()
{
    const std::int64_t now = steadyNs();
    // At most once a second, however often fatalErrorText is called.
    if (now - displayStateRefreshNs_ < 1000000000 || !programWindow_)
        return;
    displayStateRefreshNs_ = now;
    const auto display = plovis::platform::gpuSystem().displayForWindow(programWindow_);
    std::uint32_t numerator = 0, denominator = 0;
    // Without a display the rate stays 0/0 and the name passed on below is empty.
    if (display)
        queryDisplayRefreshRate(display->deviceName, &numerator, &denominator);
    // applicationState() belongs to the GUI application, so a process without one counts as not in
    // the foreground.
    const bool foreground = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
    presenter_.setDisplayState(display ? display->deviceName : QString(), numerator, denominator, foreground);
}
