// ProgramGpuOutput: creation, start, the bus, stop and destruction.

#include "video/programgpuoutput.h"

#include "gst/video/video_elements.h"
#include "video/capturesinkframe.h"
#include "video/decoderselection.h"
#include "video/gpudevicecontext.h"
#include "video/gpuenvironment.h"

#include "platform/swapchain/swapchain.h"

#include <gst/video/videooverlay.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleepTick()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::mutex retainedMutex;
// Deliberately never freed: a retained compositor may still be entered by a streaming thread.
std::vector<std::unique_ptr<ProgramGpuOutput>>* retainedOutputs = new std::vector<std::unique_ptr<ProgramGpuOutput>>;

// The compositor that is running now, for a look at its picture from elsewhere in the process.
std::mutex runningMutex;
ProgramGpuOutput* runningOutput = nullptr;

// Sets the element to NULL and waits (10 ms steps, 5 s) until it is there.
bool waitForNullState(GstElement* element, const char* name)
{
    if (!element)
        return true;
    if (gst_element_set_state(element, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE) {
        g_printerr("%s rejected NULL state\n", name);
        return false;
    }
    const std::int64_t deadline = steadyNs() + std::int64_t(5) * 1000000000;
    for (;;) {
        GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
        const GstStateChangeReturn result = gst_element_get_state(element, &current, &pending, 0);
        if (result != GST_STATE_CHANGE_FAILURE && current == GST_STATE_NULL)
            return true;
        if (result == GST_STATE_CHANGE_FAILURE || steadyNs() >= deadline) {
            g_printerr("%s did not reach NULL (current=%s pending=%s)\n", name, gst_element_state_get_name(current),
                       gst_element_state_get_name(pending));
            return false;
        }
        sleepTick();
    }
}

template<typename T>
void unrefObject(T*& object)
{
    if (object)
        gst_object_unref(object);
    object = nullptr;
}

} // namespace

int retainedProgramOutputCount()
{
    std::lock_guard lock(retainedMutex);
    return int(retainedOutputs->size());
}

void stopRetainedProgramOutputsForTesting()
{
    std::lock_guard lock(retainedMutex);
    for (auto& output : *retainedOutputs)
        output->stop();
}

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
    , rateIntervalStartNs_(steadyNs())
{
    for (auto& slot : slots_)
        slot = std::make_unique<ProgramInputSlot>(&releaseWorker_);
    gst_segment_init(&throttleSegment_, GST_FORMAT_TIME);
}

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

void ProgramGpuOutput::destroy(std::unique_ptr<ProgramGpuOutput>& holder)
{
    if (!holder)
        return;
    if (!holder->stop()) {
        std::lock_guard lock(retainedMutex);
        retainedOutputs->push_back(std::move(holder));
        return;
    }
    holder->releaseWorker_.stop();
    holder.reset();
}

bool ProgramGpuOutput::start()
{
    if (startAttempted_)
        return running_.load() && !stopping_.load() && !rendererFailed_.load() && !presenter_.isFatal();
    startAttempted_ = true;
    if (startSteps())
        return true;
    stop();
    return false;
}

bool ProgramGpuOutput::startSteps()
{
    auto& windows = plovis::platform::swapChainSystem();
    if (!programWindow_ || !monitorWindow_ || width_ == 0 || height_ == 0 || !windows.windowExists(programWindow_)
        || !windows.windowExists(monitorWindow_)) {
        g_printerr("Program GPU compositor received invalid output windows or geometry\n");
        return false;
    }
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
    display.crossAdapter = selection.luid != display.adapterLuid;
    display.adapterLuid = selection.luid;
    adapterLuid_ = selection.luid;
    configureDecoderDevice(adapterLuid_, preferences.softwareDecoding);
    if (!releaseWorker_.start())
        g_printerr("Program sample release worker could not start; releasing inline\n");
    device_ = plovis::platform::GpuDevice::create(adapterLuid_);
    if (!device_) {
        g_printerr("Failed to create the Program GstD3D11Device\n");
        return false;
    }
    if (!presenter_.createSharedTextures(device_, display) || !presenter_.startThread())
        return false;
    if (!buildPipeline())
        return false;
    plovis::PreviewOutputTargets targets;
    {
        std::lock_guard lock(targetsLock_);
        targets = previewTargets_;
    }
    if (!targets.isEmpty())
        startPreviewOutputs(targets);
    if (!waitForPlaying() || !waitForFirstPresent())
        return false;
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

bool ProgramGpuOutput::waitForPlaying()
{
    const std::int64_t deadline = steadyNs() + std::int64_t(kStartWaitMs) * 1000000;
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

bool ProgramGpuOutput::waitForFirstPresent()
{
    const std::int64_t deadline = steadyNs() + std::int64_t(kStartWaitMs) * 1000000;
    for (;;) {
        if (rendererFailed_.load() || presenter_.isFatal() || pollBus(nullptr))
            return false;
        if (renderCount_.load() > 0 && presenter_.presentCount() > 0)
            return true;
        if (steadyNs() >= deadline) {
            g_printerr("Program GPU output timed out before its first Fullscreen present\n");
            return false;
        }
        sleepTick();
    }
}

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
    pipeline_ = parsed;
    setGpuDeviceContext(pipeline_, device_);
    overlay_ = gst_bin_get_by_name(GST_BIN(pipeline_), "program-gpu-overlay");
    monitorQueue_ = gst_bin_get_by_name(GST_BIN(pipeline_), "program-gpu-monitor-queue");
    monitorSink_ = gst_bin_get_by_name(GST_BIN(pipeline_), "program-gpu-monitor-sink");
    if (!overlay_ || !monitorQueue_ || !monitorSink_ || !GST_IS_VIDEO_OVERLAY(monitorSink_))
        return false;
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(monitorSink_), guintptr(monitorWindow_));
    gst_video_overlay_handle_events(GST_VIDEO_OVERLAY(monitorSink_), FALSE);
    monitorPad_ = gst_element_get_static_pad(monitorQueue_, "src");
    if (!monitorPad_)
        return false;
    probeId_ = gst_pad_add_probe(monitorPad_,
                                 GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                                 &ProgramGpuOutput::monitorThrottle, this, nullptr);
    drawHandlerId_ = g_signal_connect(overlay_, "draw", G_CALLBACK(&ProgramGpuOutput::drawThunk), this);
    repeatHandlerId_ = g_signal_connect(overlay_, "repeat", G_CALLBACK(&ProgramGpuOutput::repeatThunk), this);
    drawnHandlerId_ = g_signal_connect(overlay_, "drawn", G_CALLBACK(&ProgramGpuOutput::drawnThunk), this);
    bus_ = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus_, &ProgramGpuOutput::handleProgramBusSync, this, nullptr);
    return true;
}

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

bool ProgramGpuOutput::pollBus(QString* text)
{
    if (!bus_)
        return false;
    bool sawError = false;
    while (GstMessage* message =
               gst_bus_pop_filtered(bus_, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_WARNING))) {
        const char* source = GST_MESSAGE_SRC(message) ? GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) : nullptr;
        if (!source)
            source = "(NULL)";
        GError* error = nullptr;
        gchar* debug = nullptr;
        const bool isError = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
        if (isError)
            gst_message_parse_error(message, &error, &debug);
        else
            gst_message_parse_warning(message, &error, &debug);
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

bool ProgramGpuOutput::fatalErrorText(QString* text)
{
    logFrameRate();
    refreshPresenterDisplayState();
    QString local;
    QString& out = text ? *text : local;
    out.clear();
    if (stopping_.load() || fatalReported_)
        return false;
    if (!pollBus(&out)) {
        if (rendererFailed_.load())
            out = QStringLiteral("Program GPU renderer failed to draw an output frame.");
        else if (presenter_.isFatal())
            out = QStringLiteral("Program GPU presenter stopped after a fatal error.");
        else
            return false;
    }
    if (device_ && device_->removedReason() != 0)
        out = reportGpuDeviceRemoved(device_->removedReason());
    fatalReported_ = true;
    running_.store(false);
    return true;
}

bool ProgramGpuOutput::isHealthy() const
{
    return running_.load() && !stopping_.load() && !rendererFailed_.load() && !presenter_.isFatal();
}

void ProgramGpuOutput::removeHandlers()
{
    if (handlersRemoved_)
        return;
    handlersRemoved_ = true;
    if (bus_)
        gst_bus_set_sync_handler(bus_, nullptr, nullptr, nullptr);
    if (monitorPad_ && probeId_)
        gst_pad_remove_probe(monitorPad_, probeId_);
    if (overlay_ && drawHandlerId_)
        g_signal_handler_disconnect(overlay_, drawHandlerId_);
    if (overlay_ && repeatHandlerId_)
        g_signal_handler_disconnect(overlay_, repeatHandlerId_);
    if (overlay_ && drawnHandlerId_)
        g_signal_handler_disconnect(overlay_, drawnHandlerId_);
    probeId_ = 0;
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
    setDeckMix(-1, 0.0f, -1, 0.0f);
    running_.store(false);
    stopping_.store(true);
    {
        std::lock_guard lock(dskMix_.lock);
        dskMix_.first = dskMix_.second = -1;
        dskMix_.firstLevel = dskMix_.secondLevel = 0.0f;
    }
    const bool detached = detachAllInputs();
    removeHandlers();
    return detached;
}

bool ProgramGpuOutput::stop()
{
    if (stopped_)
        return true;
    if (!detach() || !waitForNullState(pipeline_, "Program GPU output"))
        return false;
    std::vector<PreviewPresenterEntry> previews;
    {
        std::lock_guard lock(extraOutputsLock_);
        previews.swap(previewPresenters_);
    }
    previews.clear();  // destruction stops each presenter's thread
    presenter_.stop();
    renderer_.release();
    releaseLayers(&nextLayers_);
    releaseLayers(&composedLayers_);
    releaseWorker_.stop();
    for (auto& slot : slots_)
        slot->clearFrame();  // the worker is stopped: unreffed here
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

std::function<QImage()> ProgramGpuOutput::captureMonitorFrame()
{
    if (!running_.load() || stopping_.load() || rendererFailed_.load() || presenter_.isFatal() || !monitorSink_)
        return {};
    return captureSinkFrame(monitorSink_);
}

std::function<QImage()> ProgramGpuOutput::captureRunningMonitorFrame()
{
    std::lock_guard lock(runningMutex);
    return runningOutput ? runningOutput->captureMonitorFrame() : std::function<QImage()>();
}
