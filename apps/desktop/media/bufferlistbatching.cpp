#include "media/bufferlistbatching.h"

#include <mutex>

namespace {

// The longest list, whatever its span: buffers without timestamps, or a span that never fills.
constexpr guint kMostBuffers = 32;

// What is gathered at a pad. Buffers and serialized events arrive on the streaming thread;
// a flush can come from any thread.
struct Gathering
{
    std::mutex mutex;
    GstBufferList* list = nullptr;
    GstClockTime firstPts = GST_CLOCK_TIME_NONE;
    GstClockTime span = 0;

    ~Gathering() { drop(); }

    GstBufferList* take()
    {
        std::lock_guard lock(mutex);
        GstBufferList* taken = list;
        list = nullptr;
        firstPts = GST_CLOCK_TIME_NONE;
        return taken;
    }
    void drop()
    {
        if (GstBufferList* taken = take())
            gst_buffer_list_unref(taken);
    }
    // Takes the caller's reference; true when the list is due.
    bool add(GstBuffer* buffer)
    {
        std::lock_guard lock(mutex);
        if (!list) {
            list = gst_buffer_list_new_sized(16);
            firstPts = GST_BUFFER_PTS(buffer);
        }
        GstClockTime end = GST_BUFFER_PTS(buffer);
        if (GST_CLOCK_TIME_IS_VALID(end) && GST_BUFFER_DURATION_IS_VALID(buffer))
            end += GST_BUFFER_DURATION(buffer);
        gst_buffer_list_add(list, buffer);
        return gst_buffer_list_length(list) >= kMostBuffers
            || (GST_CLOCK_TIME_IS_VALID(firstPts) && GST_CLOCK_TIME_IS_VALID(end) && end >= firstPts
                && end - firstPts >= span);
    }
};

GstFlowReturn sendGathered(GstPad* pad, Gathering& gathering)
{
    GstBufferList* list = gathering.take();
    return list ? gst_pad_chain_list(pad, list) : GST_FLOW_OK;
}

GstPadProbeReturn gather(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    Gathering& gathering = *static_cast<Gathering*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        GST_PAD_PROBE_INFO_DATA(info) = nullptr;  // handled: the list holds it now
        GST_PAD_PROBE_INFO_FLOW_RETURN(info) = gathering.add(buffer) ? sendGathered(pad, gathering) : GST_FLOW_OK;
        return GST_PAD_PROBE_HANDLED;
    }
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        // A list from upstream (or the one sent here) goes on after what was gathered before it.
        sendGathered(pad, gathering);
        return GST_PAD_PROBE_OK;
    }
    if (info->type & (GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH)) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_START || GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP)
            gathering.drop();
        else if (GST_EVENT_IS_SERIALIZED(event))
            sendGathered(pad, gathering);
        return GST_PAD_PROBE_OK;
    }
    if (info->type & GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM) {
        if (GST_QUERY_IS_SERIALIZED(GST_PAD_PROBE_INFO_QUERY(info)))
            sendGathered(pad, gathering);
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

namespace plovis {

void batchBuffersIntoLists(GstPad* sinkPad, GstClockTime span)
{
    if (!sinkPad || GST_PAD_DIRECTION(sinkPad) != GST_PAD_SINK)
        return;
    auto* gathering = new Gathering;
    gathering->span = span;
    gst_pad_add_probe(sinkPad,
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
                                      | GST_PAD_PROBE_TYPE_EVENT_FLUSH | GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM),
                      gather, gathering, [](gpointer data) { delete static_cast<Gathering*>(data); });
}

} // namespace plovis
