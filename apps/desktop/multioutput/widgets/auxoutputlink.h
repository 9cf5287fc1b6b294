#pragma once

// Carries samples from the source being shown into the two output pipelines of an extra output
// deck, re-stamped onto the outputs' running time. One per deck, shared by the deck and every
// source it builds: streaming threads push into it (under lock), the GUI thread sets and clears
// the outputs.

#include <QtGlobal>

#include <gst/gst.h>

#include <atomic>
#include <mutex>

namespace plovis {

struct AuxOutputLink
{
    std::mutex lock;  // guards every field below except lastVideoPushMs
    GstElement* videoOutput = nullptr;
    GstElement* videoSrc = nullptr;   // "aux-video-src"
    GstElement* audioOutput = nullptr;
    GstElement* audioSrc = nullptr;   // "aux-audio-src"
    GstCaps* videoCaps = nullptr;     // kept when the outputs close
    GstCaps* audioCaps = nullptr;
    GstBuffer* lastVideoBuffer = nullptr;  // kept when the outputs close
    GstClockTime lastVideoPts = GST_CLOCK_TIME_NONE;
    GstClockTime lastAudioEnd = GST_CLOCK_TIME_NONE;
    std::atomic<qint64> lastVideoPushMs{0};  // system clock, ms

    ~AuxOutputLink();
    // Both require lock to be held.
    void clearOutputs();
    void clearAudioOutput();
    // With lock held. Null sample: the stored last buffer again.
    void pushVideoSample(GstSample* sample);
    // Takes lock itself. clockTime: the sample's system clock time (none = dropped).
    void pushAudioSample(GstSample* sample, GstClockTime clockTime);
};

} // namespace plovis
