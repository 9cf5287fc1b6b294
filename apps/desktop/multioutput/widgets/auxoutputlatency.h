#pragma once

// The latency of an extra output deck: a job on a detached thread measures the video and sound
// output pipelines and gives both one common latency, which the deck subtracts from its position
// while playing. Owned by the deck's private side, which it is given at construction and reads
// (video and sound outputs); requested and finished on the GUI thread.

#include <QtGlobal>

#include <gst/gst.h>

#include <atomic>
#include <memory>

namespace plovis {

class AuxOutputDeckPrivate;

struct AuxLatencyJob
{
    std::atomic<bool> running{false};
    std::atomic<bool> again{false};
    std::atomic<bool> recalculate{false};
};

class AuxOutputLatency
{
public:
    explicit AuxOutputLatency(AuxOutputDeckPrivate& deck);
    AuxOutputLatency(const AuxOutputLatency&) = delete;
    AuxOutputLatency& operator=(const AuxOutputLatency&) = delete;

    // recalculate: the pipelines recompute their latency first. A request while a job runs
    // runs once more after it.
    void requestLatencyUpdate(bool recalculate);
    void finishLatencyJob(GstClockTime latency, GstElement* jobVideoOutput);

    qint64 outputLatencyMs = 0;  // 0 until measured
    std::shared_ptr<AuxLatencyJob> latencyJob = std::make_shared<AuxLatencyJob>();

private:
    AuxOutputDeckPrivate& d;
};

} // namespace plovis
