#pragma once

// One named PCM channel between a plovisaudiosink (the sender) and a plovisaudiosrc (the
// receiver), shared by reference between them and found through a process-wide registry
// that holds only weak entries: a channel lives exactly as long as a started element holds it.

#include <gst/gst.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace plovis::gstaudio {

constexpr std::uint32_t kBridgeRate = 48000;
constexpr std::uint64_t kBridgeChunkFrames = 960;  // 20 ms

struct BridgeChannel
{
    BridgeChannel() { g_weak_ref_init(&receiverElement, nullptr); }
    ~BridgeChannel()
    {
        for (GstBuffer* block : queue)
            gst_buffer_unref(block);
        g_weak_ref_clear(&receiverElement);
    }
    BridgeChannel(const BridgeChannel&) = delete;
    BridgeChannel& operator=(const BridgeChannel&) = delete;

    std::mutex mutex;  // guards everything below
    std::condition_variable wake;
    std::deque<GstBuffer*> queue;  // owned blocks stamped with their due clock time; front = oldest
    std::uint64_t queuedBytes = 0;
    std::uint64_t frontOffset = 0;
    std::uint64_t maxQueuedTime = 200000000;  // ns
    std::uint32_t channelCount = 2;
    std::uint64_t senderLatency = 0;  // ns
    const void* sender = nullptr;
    bool receiving = false;
    bool discontinuityPending = true;
    std::uint64_t epoch = 0;
    GWeakRef receiverElement;

    // Delivery statistics of the current window.
    std::uint64_t overflowClears = 0;
    std::uint64_t chunks = 0;
    std::uint64_t lateChunks = 0;
    std::int64_t maxLateness = 0;
    std::uint64_t minQueuedBytes = ~std::uint64_t(0);
    std::uint64_t maxQueuedBytes = 0;
    std::int64_t windowStart = 0;  // steady clock ns, 0 = not started
    bool lastReportWarning = false;
};

using BridgeChannelPtr = std::shared_ptr<BridgeChannel>;

BridgeChannelPtr acquireChannel(const std::string& name);

// Mutex held: drops the queue and starts a new epoch. Wakes nobody.
void resetChannel(BridgeChannel& channel);
// Resets when `sink` is the sender (and with detach leaves the channel without one); wakes all.
void resetFromSender(BridgeChannel& channel, const void* sink, bool detach);
// Stores the sender's latency and asks the receiving pipeline to recompute its latency.
void reportSenderLatency(BridgeChannel& channel, GstClockTime latency, const void* sink);

inline std::uint64_t bridgeFramesToNs(std::uint64_t frames)
{
    return gst_util_uint64_scale(frames, GST_SECOND, kBridgeRate);
}

inline std::uint64_t bridgeNsToBytes(std::uint64_t ns, std::uint32_t bytesPerFrame)
{
    return gst_util_uint64_scale(ns, std::uint64_t(bytesPerFrame) * kBridgeRate, GST_SECOND);
}

} // namespace plovis::gstaudio
