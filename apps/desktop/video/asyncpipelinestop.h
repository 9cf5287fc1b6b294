#pragma once

// Stops a pipeline to NULL on a detached worker, waiting at most 2 s, and releases it only
// when NULL was reached: a pipeline that does not stop is never released (a streaming thread
// may still be inside it). Owners keep the stop until they see a clean finish and keep
// unclean ones for good; after a clean stop the worker gives the freed heap back to the system
// (framememory.h). stopPipelineToNull is the same stop, synchronous, for threads that may block.

#include <QString>

#include <gst/gst.h>

#include <atomic>
#include <functional>
#include <memory>

class AsyncPipelineStop
{
public:
    // Any thread. onStopped runs on the worker after a clean stop; beforeStop first (the
    // owners pass the retire function of the pipeline's preparation). Both must not touch GUI
    // objects.
    static std::shared_ptr<AsyncPipelineStop> start(GstElement* pipeline, std::function<void()> onStopped,
                                                    std::function<void()> beforeStop);
    ~AsyncPipelineStop();

    bool finished() const { return finished_.load(); }
    bool stoppedCleanly() const { return finished_.load() && stoppedCleanly_; }
    // The pipeline still held (null once released after a clean stop).
    GstElement* pipeline() const { return pipeline_; }

    // Tests: every worker first runs this (e.g. to hold stops until the test lets them go);
    // and the next start fails as a thread creation would.
    static void setWorkerHookForTesting(std::function<void()> hook);
    static void setStartFaultForTesting(bool fail);

private:
    AsyncPipelineStop() = default;
    static void run(std::shared_ptr<AsyncPipelineStop> self, std::function<void()> beforeStop);

    std::atomic<bool> finished_{false};
    bool stoppedCleanly_ = false;  // written before finished_
    GstElement* pipeline_ = nullptr;
    std::function<void()> onStopped_;
};

// Pipelines whose stop object went away without a clean stop, kept reachable for good.
int retainedPipelineCount();

// Sets NULL and waits up to 2 s; false (with a warning naming the label) when NULL is refused
// or not reached. Does not release the pipeline.
bool stopPipelineToNull(GstElement* pipeline, const QString& label);
