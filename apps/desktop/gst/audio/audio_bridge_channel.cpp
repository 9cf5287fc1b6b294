/*
 * Finds or creates the channel for a name, empties it, and passes the sender's latency on to the
 * receiver. The registry lock covers only the lookup; the contents of a channel are guarded by its
 * own mutex. Functions that take a sink act only while that sink is the channel's sender, so a
 * sink that has been replaced cannot disturb its successor.
 */
#include "gst/audio/audio_bridge_channel_p.h"

#include <map>

namespace plovis::gstaudio {

namespace {

struct ChannelRegistry
{
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<BridgeChannel>> entries;
};

ChannelRegistry& registry()
{
    static ChannelRegistry* instance = new ChannelRegistry;  // lives until the process ends
    return *instance;
}

} // namespace

BridgeChannelPtr acquireChannel(const std::string& name)
{
    ChannelRegistry& reg = registry();
    std::lock_guard lock(reg.mutex);
    for (auto it = reg.entries.begin(); it != reg.entries.end();) {
        if (it->second.expired())
            it = reg.entries.erase(it);
        else
            ++it;
    }
    // A new name gets an empty entry, for which lock() fails just as for an expired one. The
    // registry lock is held throughout, so two elements starting at once share one channel.
    std::weak_ptr<BridgeChannel>& entry = reg.entries[name];
    BridgeChannelPtr channel = entry.lock();
    if (!channel) {
        channel = std::make_shared<BridgeChannel>();
        entry = channel;
    }
    return channel;
}

void resetChannel(BridgeChannel& channel)
{
    for (GstBuffer* block : channel.queue)
        gst_buffer_unref(block);
    channel.queue.clear();
    channel.queuedBytes = 0;
    channel.frontOffset = 0;
    channel.discontinuityPending = true;
    // Lets render notice a reset that happened while it prepared a block without the mutex.
    ++channel.epoch;
}

void resetFromSender(BridgeChannel& channel, const void* sink, bool detach)
{
    std::unique_lock lock(channel.mutex);
    if (channel.sender != sink)
        return;
    resetChannel(channel);
    if (detach)
        channel.sender = nullptr;
    lock.unlock();
    channel.wake.notify_all();
}

void reportSenderLatency(BridgeChannel& channel, GstClockTime latency, const void* sink)
{
    if (!GST_CLOCK_TIME_IS_VALID(latency))
        latency = 0;
    GstElement* receiver = nullptr;
    {
        std::lock_guard lock(channel.mutex);
        // Render reports for each block, so an unchanged latency must end here without a message.
        if (channel.sender != sink || channel.senderLatency == latency)
            return;
        channel.senderLatency = latency;
        receiver = static_cast<GstElement*>(g_weak_ref_get(&channel.receiverElement));
    }
    if (!receiver)
        return;
    // Posted after the mutex is released, because a bus sync handler runs inside this call and may
    // need the channel. The weak reference gave a strong one, which is dropped below.
    gst_element_post_message(receiver, gst_message_new_latency(GST_OBJECT(receiver)));
    gst_object_unref(receiver);
}

} // namespace plovis::gstaudio
