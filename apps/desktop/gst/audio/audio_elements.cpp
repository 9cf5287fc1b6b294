#include "gst/audio/audio_elements.h"

#include "gst/audio/audio_channel_map.h"
#include "gst/audio/audio_delay.h"
#include "gst/audio/audio_drift_follow.h"
#include "gst/audio/audio_effects.h"
#include "gst/audio/audio_loudness.h"
#include "gst/audio/program_audio_bridge.h"

bool registerAudioElements()
{
    // Every registration runs, so one refused factory does not hide the others.
    bool ok = registerAudioBridgeElements();
    ok = registerChannelMapElement() && ok;
    ok = registerAudioDelayElement() && ok;
    ok = registerAudioLimiterElement() && ok;
    ok = registerLoudnessElement() && ok;
    ok = registerDriftFollowElement() && ok;
    return ok;
}
