/*
 * Registers the bridge's sink and source element factories under one debug category, and detaches
 * a sink given as a plain GstElement.
 */
#include "gst/audio/program_audio_bridge.h"

#include "gst/audio/audio_bridge_sink.h"
#include "gst/audio/audio_bridge_source.h"
#include "gst/audio/elementregistration_p.h"

GST_DEBUG_CATEGORY(plovis_audio_bridge_debug);

bool registerAudioBridgeElements()
{
    // Both are static so that repeated calls share one flag and one outcome.
    static std::once_flag once;
    static bool outcome = false;
    return plovis::gstaudio::registerOnce(once, outcome, [] {
        GST_DEBUG_CATEGORY_INIT(plovis_audio_bridge_debug, "plovis-audio-bridge", 0,
                                "PROGRAM timestamp-preserving PCM transport");
        // If the sink fails, the source is not tried.
        if (!plovis::gstaudio::registerElementFactory("plovisaudiosink", PLOVIS_TYPE_AUDIO_SINK))
            return false;
        return plovis::gstaudio::registerElementFactory("plovisaudiosrc", PLOVIS_TYPE_AUDIO_SOURCE);
    });
}

void detachAudioBridgeSink(GstElement* element)
{
    // Null or another element type is ignored, so the cast below holds.
    if (!element || !PLOVIS_IS_AUDIO_SINK(element))
        return;
    plovisAudioSinkDetach(PLOVIS_AUDIO_SINK(element));
}
