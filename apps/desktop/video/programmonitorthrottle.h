#pragma once

// The monitor throttle of the program compositor: a pad probe where frames enter the ON AIR
// monitor's queue that lets one frame through per period of the process-wide monitor rate
// (15 fps by default), and a repeat of the picture the monitor shows already only once a
// second, so the monitor's thread wakes only for the frames it shows. Owned by
// ProgramGpuOutput; its state is touched only by the thread that pushes into that queue (the
// tick's streaming thread).

#include <gst/gst.h>

#include <cstdint>

// Monitor throttle period of every compositor: 1000000000 / fps ns, fps below 2 counts as 1.
void setProgramMonitorFrameRate(int framesPerSecond);
std::uint64_t programMonitorPeriodNs();
// Frames that passed the monitor throttle, process-wide.
std::uint64_t programMonitorFrameCount();

class ProgramMonitorThrottle
{
public:
    ProgramMonitorThrottle();
    ~ProgramMonitorThrottle();
    ProgramMonitorThrottle(const ProgramMonitorThrottle&) = delete;
    ProgramMonitorThrottle& operator=(const ProgramMonitorThrottle&) = delete;

    // The pad probe (buffers and downstream events); self is the throttle.
    static GstPadProbeReturn probe(GstPad* pad, GstPadProbeInfo* info, gpointer self);

private:
    GstClock* clock = nullptr;  // the system clock, obtained once (its lookup takes a global lock)
    GstSegment segment{};
    std::uint64_t lastRunningTime = GST_CLOCK_TIME_NONE;
    std::uint64_t lastTimeSlot = GST_CLOCK_TIME_NONE;
    std::uint64_t lastPassedNs = GST_CLOCK_TIME_NONE;  // system clock time of the last frame let through
    bool monitorShowsLastPicture = false;              // no changed frame held back since then
};
