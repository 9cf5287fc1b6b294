#pragma once

// plovisdriftfollow (PlovisDriftFollow): makes an audio output follow its device's clock
// smoothly. Sits directly in front of the device sink, switches the sink's own drift
// correction off and resamples by a slowly changing rate of at most +-1000 ppm; only an
// error above 25 ms is corrected at once by shifting the output timestamps. Digital silence is
// counted through at the same rate without filtering once the resampler's history is silent
// ("unfiltered-frames"); the sound after it leaves at the frame the resampler would give it.
//
//   gst-launch-1.0 audiotestsrc is-live=true ! audio/x-raw,format=F32LE,rate=48000,channels=2 !
//       plovisdriftfollow name=program-audio-follow ! pulsesink
//
// The device sink must be an audio base sink linked directly (pulsesink, alsasink), not a
// bin such as autoaudiosink, which the follower cannot look into. Status properties are
// single atomic words, readable from any thread without waiting for the streaming thread.

#include <gst/gst.h>

G_BEGIN_DECLS

#define PLOVIS_TYPE_DRIFT_FOLLOW (plovis_drift_follow_get_type())
#define PLOVIS_DRIFT_FOLLOW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVIS_TYPE_DRIFT_FOLLOW, PlovisDriftFollow))

typedef struct _PlovisDriftFollow PlovisDriftFollow;
typedef struct _PlovisDriftFollowClass PlovisDriftFollowClass;

struct _PlovisDriftFollow
{
    GstElement parent;
    GstPad* sinkpad;
    GstPad* srcpad;
    struct PlovisDriftFollowState* state;
};

struct _PlovisDriftFollowClass
{
    GstElementClass parent_class;
};

GType plovis_drift_follow_get_type(void);

G_END_DECLS

// Registers "plovisdriftfollow" once per process; false before gst_init. Any thread.
bool registerDriftFollowElement();

// The audio base sink reached from the pad through at most 8 elements with a single source
// pad each, with a reference; null when there is none (bins are not searched into).
GstElement* findDownstreamAudioSink(GstPad* srcpad);

// Test rates are honoured within +-100000 ppm: beyond that the output rate approaches zero,
// which the resampler cannot take.
constexpr double kDriftFollowMaxTestPpm = 100000.0;
