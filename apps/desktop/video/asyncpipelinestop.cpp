#include "video/asyncpipelinestop.h"

#include "video/framememory.h"

#include <QDebug>

#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr GstClockTime kStopWait = 2 * GST_SECOND;
constexpr GstClockTime kSettleWait = 5 * GST_SECOND;

std::mutex hookMutex;
std::function<void()> workerHook;  // under hookMutex
std::atomic<bool> startFault{false};

struct RetainedPipeline
{
    GstElement* pipeline;
    std::function<void()> onStopped;
};
std::mutex retainedMutex;
// Never freed: what it holds may still be in use by a streaming thread.
auto* retainedPipelines = new std::vector<RetainedPipeline>;

// Lets a state change still on its way end first (bounded): a playbin taken to NULL while it
// prerolls (READY, PAUSED pending) skips the guard of its PAUSED->READY step, so a streaming
// thread still linking the new streams reconfigures the play sink while NULL renumbers the
// stream synchronizer's pads, and the play sink aborts on a pad name that is already taken.
void settleStateChange(GstElement* pipeline)
{
    GstState current = GST_STATE_VOID_PENDING;
    gst_element_get_state(pipeline, &current, nullptr, kSettleWait);
}

bool stopClean(GstElement* pipeline)
{
    if (!pipeline)
        return true;
    settleStateChange(pipeline);
    if (gst_element_set_state(pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE)
        return false;
    GstState current = GST_STATE_VOID_PENDING;
    return gst_element_get_state(pipeline, &current, nullptr, kStopWait) != GST_STATE_CHANGE_FAILURE
        && current == GST_STATE_NULL;
}

} // namespace

int retainedPipelineCount()
{
    std::lock_guard lock(retainedMutex);
    return int(retainedPipelines->size());
}

void AsyncPipelineStop::setWorkerHookForTesting(std::function<void()> hook)
{
    std::lock_guard lock(hookMutex);
    workerHook = std::move(hook);
}

void AsyncPipelineStop::setStartFaultForTesting(bool fail)
{
    startFault.store(fail);
}

AsyncPipelineStop::~AsyncPipelineStop()
{
    // Only a clean stop releases the pipeline; an unclean one stays reachable for good.
    if (!stoppedCleanly_ && pipeline_) {
        qWarning().noquote() << "Retaining a pipeline whose stop was not confirmed:" << GST_OBJECT_NAME(pipeline_);
        std::lock_guard lock(retainedMutex);
        retainedPipelines->push_back({pipeline_, std::move(onStopped_)});
        pipeline_ = nullptr;
    }
}

std::shared_ptr<AsyncPipelineStop> AsyncPipelineStop::start(GstElement* pipeline, std::function<void()> onStopped,
                                                            std::function<void()> beforeStop)
{
    std::shared_ptr<AsyncPipelineStop> stop(new AsyncPipelineStop);
    stop->pipeline_ = pipeline ? GST_ELEMENT(gst_object_ref(pipeline)) : nullptr;
    stop->onStopped_ = std::move(onStopped);
    try {
        if (startFault.load())
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        std::thread(&AsyncPipelineStop::run, stop, std::move(beforeStop)).detach();
    } catch (const std::system_error& error) {
        g_warning("Could not start pipeline stop worker: %s", error.what());
        stop->finished_.store(true);
    }
    return stop;
}

void AsyncPipelineStop::run(std::shared_ptr<AsyncPipelineStop> self, std::function<void()> beforeStop)
{
    std::function<void()> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = workerHook;
    }
    if (hook)
        hook();
    if (beforeStop)
        beforeStop();
    const bool clean = stopClean(self->pipeline_);
    if (clean) {
        if (self->onStopped_)
            self->onStopped_();
        if (self->pipeline_)
            gst_object_unref(self->pipeline_);
        self->pipeline_ = nullptr;
        self->onStopped_ = nullptr;  // often the last owner of the old graph
    }
    self->stoppedCleanly_ = clean;
    self->finished_.store(true);
    if (clean)
        returnFreedHeapMemory();
}

bool stopPipelineToNull(GstElement* pipeline, const QString& label)
{
    if (!pipeline)
        return true;
    settleStateChange(pipeline);
    if (gst_element_set_state(pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE) {
        qWarning().noquote() << label << "rejected GST_STATE_NULL";
        return false;
    }
    GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    if (gst_element_get_state(pipeline, &current, &pending, kStopWait) == GST_STATE_CHANGE_FAILURE
        || current != GST_STATE_NULL) {
        qWarning().noquote() << label << "did not reach GST_STATE_NULL; current=" << gst_element_state_get_name(current)
                             << "pending=" << gst_element_state_get_name(pending);
        return false;
    }
    return true;
}
