#include "multioutput/widgets/auxoutputlink.h"

#include "multioutput/widgets/auxoutputsupport.h"

#include <gst/app/gstappsrc.h>

namespace plovis {

namespace {

// The pipeline is running: PLAYING now (or PAUSED on its way there) with a base time.
bool isRunning(GstElement* pipeline)
{
    if (GST_STATE_TARGET(pipeline) != GST_STATE_PLAYING)
        return false;
    const GstState now = GST_STATE(pipeline);
    const GstState next = GST_STATE_NEXT(pipeline);
    if (now != GST_STATE_PLAYING && !(now == GST_STATE_PAUSED && next == GST_STATE_PLAYING))
        return false;
    return gst_element_get_base_time(pipeline) != 0;
}

} // namespace

AuxOutputLink::~AuxOutputLink()
{
    clearOutputs();
    if (lastVideoBuffer)
        gst_buffer_unref(lastVideoBuffer);
    if (videoCaps)
        gst_caps_unref(videoCaps);
}

void AuxOutputLink::clearAudioOutput()
{
    if (audioSrc)
        gst_object_unref(audioSrc);
    if (audioOutput)
        gst_object_unref(audioOutput);
    if (audioCaps)
        gst_caps_unref(audioCaps);
    audioSrc = audioOutput = nullptr;
    audioCaps = nullptr;
    lastAudioEnd = GST_CLOCK_TIME_NONE;
}

void AuxOutputLink::clearOutputs()
{
    clearAudioOutput();
    if (videoSrc)
        gst_object_unref(videoSrc);
    if (videoOutput)
        gst_object_unref(videoOutput);
    videoSrc = videoOutput = nullptr;
    lastVideoPts = GST_CLOCK_TIME_NONE;
}

void AuxOutputLink::pushVideoSample(GstSample* sample)
{
    if (sample) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstCaps* caps = gst_sample_get_caps(sample);
        if (!buffer || !caps)
            return;
        gst_buffer_replace(&lastVideoBuffer, buffer);
        if (!videoCaps || !gst_caps_is_equal(caps, videoCaps)) {
            gst_caps_replace(&videoCaps, caps);
            if (!videoSrc)
                return;
            gst_app_src_set_caps(GST_APP_SRC(videoSrc), videoCaps);
        }
    }
    if (!videoSrc || !lastVideoBuffer || !videoOutput || !isRunning(videoOutput))
        return;
    const GstClockTime base = gst_element_get_base_time(videoOutput);
    const GstClockTime clock = gst_clock_get_time(auxSystemClock());
    GstClockTime now = clock > base ? clock - base : 0;
    // Pictures sent again at once stay at least 1 ms apart.
    if (GST_CLOCK_TIME_IS_VALID(lastVideoPts) && now < lastVideoPts + GST_MSECOND)
        now = lastVideoPts + GST_MSECOND;
    lastVideoPts = now;
    GstBuffer* copy = gst_buffer_copy(lastVideoBuffer);
    GST_BUFFER_PTS(copy) = now;
    GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DURATION(copy) = GST_CLOCK_TIME_NONE;
    gst_app_src_push_buffer(GST_APP_SRC(videoSrc), copy);
    lastVideoPushMs = qint64(clock / GST_MSECOND);
}

void AuxOutputLink::pushAudioSample(GstSample* sample, GstClockTime clockTime)
{
    std::lock_guard guard(lock);
    GstElement* pipeline = audioOutput ? audioOutput : videoOutput;
    if (!audioSrc || !pipeline || !GST_CLOCK_TIME_IS_VALID(clockTime) || !isRunning(pipeline))
        return;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    const GstClockTime base = gst_element_get_base_time(pipeline);
    if (!buffer || !caps || clockTime < base)
        return;
    GstClockTime pts = clockTime - base;
    const GstClockTime clock = gst_clock_get_time(auxSystemClock());
    const GstClockTime now = clock > base ? clock - base : 0;
    if (pts + 20 * GST_MSECOND < now)
        pts = now;  // late sound plays at once rather than being dropped
    if (!audioCaps || !gst_caps_is_equal(caps, audioCaps)) {
        gst_caps_replace(&audioCaps, caps);
        gst_app_src_set_caps(GST_APP_SRC(audioSrc), audioCaps);
    }
    GstBuffer* copy = gst_buffer_copy(buffer);
    GST_BUFFER_PTS(copy) = pts;
    GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
    if (GST_CLOCK_TIME_IS_VALID(lastAudioEnd) && pts > lastAudioEnd + 10 * GST_MSECOND)
        GST_BUFFER_FLAG_SET(copy, GST_BUFFER_FLAG_DISCONT);
    const GstClockTime duration = GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0;
    lastAudioEnd = pts + duration;
    gst_app_src_push_buffer(GST_APP_SRC(audioSrc), copy);
}

} // namespace plovis
