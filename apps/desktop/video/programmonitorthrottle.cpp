/*
 * Judges each timed buffer by two tests in turn: a repeat test against the time of the last frame
 * let through, then a slot test that divides the system clock into periods. Stream events reset
 * the state both tests compare with. The period and the frame count are atomics shared by all
 * throttles, so a new rate applies from the next buffer.
 */
#include "video/programmonitorthrottle.h"

#include <atomic>

namespace {

std::atomic<std::uint64_t> monitorPeriodNs{66666666};
std::atomic<std::uint64_t> monitorFrames{0};

} // namespace

void setProgramMonitorFrameRate(int framesPerSecond)
{
    // The floor of 1 keeps zero and negative rates out of the division: 0 gives a period of
    // 1000000000 ns, 15 gives 66666666. A rate above 1000000000 gives 0, which turns the slot test
    // off.
    monitorPeriodNs.store(1000000000ull / std::uint64_t(framesPerSecond < 2 ? 1 : framesPerSecond));
}

std::uint64_t programMonitorPeriodNs()
{
    return monitorPeriodNs.load();
}

std::uint64_t programMonitorFrameCount()
{
    return monitorFrames.load();
}

ProgramMonitorThrottle::ProgramMonitorThrottle()
    : clock(gst_system_clock_obtain())
{
    gst_segment_init(&segment, GST_FORMAT_TIME);
}

ProgramMonitorThrottle::~ProgramMonitorThrottle()
{
    gst_object_unref(clock);
}

GstPadProbeReturn ProgramMonitorThrottle::probe(GstPad*, GstPadProbeInfo* info, gpointer self)
{
    auto* output = static_cast<ProgramMonitorThrottle*>(self);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        switch (GST_EVENT_TYPE(event)) {
        case GST_EVENT_SEGMENT: {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(event, &segment);
            if (segment && segment->format == GST_FORMAT_TIME)
                gst_segment_copy_into(segment, &output->segment);
            else
                gst_segment_init(&output->segment, GST_FORMAT_TIME);
            break;
        }
        case GST_EVENT_FLUSH_STOP:
        case GST_EVENT_STREAM_START:
        case GST_EVENT_EOS:
            gst_segment_init(&output->segment, GST_FORMAT_TIME);
            break;
        default:
            return GST_PAD_PROBE_OK;
        }
        // GST_CLOCK_TIME_NONE equals no slot number, so the next buffer passes both tests.
        output->lastRunningTime = GST_CLOCK_TIME_NONE;
        output->lastTimeSlot = GST_CLOCK_TIME_NONE;
        output->lastPassedNs = GST_CLOCK_TIME_NONE;
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer)
        return GST_PAD_PROBE_OK;
    // lastPassedNs is kept here, so a repeat is still held to one per second after a
    // discontinuity.
    if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT)) {
        output->lastRunningTime = GST_CLOCK_TIME_NONE;
        output->lastTimeSlot = GST_CLOCK_TIME_NONE;
    }
    GstClockTime time = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(time))
        time = GST_BUFFER_DTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(time))
        return GST_PAD_PROBE_OK;
    const GstClockTime running = gst_segment_to_running_time(&output->segment, GST_FORMAT_TIME, time);
    // Buffers without a usable running time pass unthrottled and uncounted.
    if (!GST_CLOCK_TIME_IS_VALID(running))
        return GST_PAD_PROBE_OK;
    const std::uint64_t now = gst_clock_get_time(output->clock);
    // A repeat of the picture the monitor shows already: once a second is enough to keep the
    // window and its last sample fresh. A repeat of a picture the throttle held back is shown.
    const bool repeat = GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DROPPABLE);
    if (repeat && output->monitorShowsLastPicture && output->lastPassedNs != GST_CLOCK_TIME_NONE
        && now - output->lastPassedNs < GST_SECOND)
        return GST_PAD_PROBE_DROP;
    if (const std::uint64_t period = monitorPeriodNs.load()) {
        // Slots are fixed stretches of the clock, not distances between frames: at 66666666 ns,
        // frames at 66 ms and 67 ms fall in slots 0 and 1 and both pass.
        const std::uint64_t slot = now / period;
        if (slot == output->lastTimeSlot) {
            // Dropping a changed frame clears the flag, so its later repeat skips the one-second
            // test.
            output->monitorShowsLastPicture = output->monitorShowsLastPicture && repeat;
            return GST_PAD_PROBE_DROP;
        }
        output->lastTimeSlot = slot;
    }
    output->monitorShowsLastPicture = true;
    output->lastPassedNs = now;
    output->lastRunningTime = running;
    monitorFrames.fetch_add(1);
    return GST_PAD_PROBE_OK;
}
