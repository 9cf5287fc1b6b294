/*
 * Copies sound passing a pad into the PFL ring together with the time at which it is due. Events
 * keep the context's segment current and mark breaks in the sound by bumping the generation;
 * buffers use that segment to turn their timestamp into a running time and then into a monotonic
 * time. A buffer that cannot be stamped is left out of the ring but still flows on to the sink.
 */
#include "edit/player/editpflprobe.h"

#include "libs/pfl-ring/pflringwriter.h"

namespace {

void handleEvent(EditPflProbeContext& context, GstEvent* event)
{
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_SEGMENT: {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        // A segment in another format leaves the last TIME segment in place, while the generation
        // is bumped all the same.
        if (segment && segment->format == GST_FORMAT_TIME)
            gst_segment_copy_into(segment, &context.segment);
        context.feed->bumpGeneration();
        break;
    }
    case GST_EVENT_FLUSH_START:
    case GST_EVENT_EOS:
        context.feed->bumpGeneration();
        break;
    default:
        break;
    }
}

// The monotonic time at which the element's clock reaches runningTime; false without a clock
// or base time.
bool dueTime(GstElement* element, GstClockTime runningTime, std::int64_t* dueNs)
{
    GstClock* clock = element ? gst_element_get_clock(element) : nullptr;
    if (!clock)
        return false;
    const GstClockTime clockNow = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const GstClockTime baseTime = gst_element_get_base_time(element);
    if (!GST_CLOCK_TIME_IS_VALID(baseTime) || !GST_CLOCK_TIME_IS_VALID(clockNow))
        return false;
    // Both clocks are read close together, so their difference converts pipeline time to monotonic
    // time. With base time 1000, running time 4200 and the clock at 5000, the sound is due 200
    // after now.
    const std::int64_t monotonicNow = plovis::monotonicNanoseconds();
    *dueNs = monotonicNow + std::int64_t(baseTime) + std::int64_t(runningTime) - std::int64_t(clockNow);
    return true;
}

void writeBuffer(EditPflProbeContext& context, GstBuffer* buffer)
{
    plovis::PflSharedBlock* block = context.feed->block();
    if (!block)
        return;
    // Checked before the timing work and the mapping, so a buffer nobody listens to costs two
    // loads.
    if (plovis::pflLoad(block->listen) == 0 || plovis::pflLoad(block->feedActive) == 0)
        return;
    // Scans and any other rate would put the sound out of step with its stamps.
    if (context.segment.rate != 1.0)
        return;
    if (!GST_BUFFER_PTS_IS_VALID(buffer))
        return;
    // Gives no valid time for a timestamp outside the segment; such a buffer is not written.
    const GstClockTime runningTime =
        gst_segment_to_running_time(&context.segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    std::int64_t dueNs = 0;
    if (!GST_CLOCK_TIME_IS_VALID(runningTime) || !dueTime(context.element, runningTime, &dueNs))
        return;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    // Whole stereo float frames, at most one second: the writer refuses anything else whole.
    plovis::writePflAudio(*block, map.data, map.size, dueNs);
    gst_buffer_unmap(buffer, &map);
}

// Deleting the context also drops its share of the feed.
void freeContext(gpointer data)
{
    delete static_cast<EditPflProbeContext*>(data);
}

} // namespace

GstPadProbeReturn editPflAudioProbe(GstPad*, GstPadProbeInfo* info, gpointer userData)
{
    auto* context = static_cast<EditPflProbeContext*>(userData);
    if (!context || !context->feed)
        return GST_PAD_PROBE_OK;
    if (GST_PAD_PROBE_INFO_TYPE(info) & (GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH)) {
        if (GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info))
            handleEvent(*context, event);
    } else if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info))
            writeBuffer(*context, buffer);
    }
    return GST_PAD_PROBE_OK;
}

// The probe owns the context through freeContext, but element is stored without a reference, so it
// must outlive the probe.
gulong addEditPflProbe(GstPad* pad, std::shared_ptr<plovis::EditPflFeed> feed, GstElement* element)
{
    if (!pad || !feed)
        return 0;
    auto* context = new EditPflProbeContext;
    context->feed = std::move(feed);
    context->element = element;
    // Starts as an open TIME segment at rate 1.0, so the context is usable before the first
    // SEGMENT event arrives.
    gst_segment_init(&context->segment, GST_FORMAT_TIME);
    const auto types = GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
                                       | GST_PAD_PROBE_TYPE_EVENT_FLUSH);
    return gst_pad_add_probe(pad, types, editPflAudioProbe, context, freeContext);
}
