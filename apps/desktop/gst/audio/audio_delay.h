#pragma once

// plovisaudiodelay (PlovisAudioDelay): the lip-sync delay, 0 to 6 video frames at 30 fps
// (1600 samples per channel a frame) on interleaved 32-bit float at 48000 Hz, 1 to 16
// channels, in place. It reports no latency: the delay is an audible shift.
//
//   gst-launch-1.0 audiotestsrc ! audio/x-raw,format=F32LE,rate=48000,channels=2 !
//       plovisaudiodelay frames=2 ! autoaudiosink
//
// The line is cleared (silence first) on start, stop, flushes, STREAM_START, SEGMENT, EOS,
// DISCONT buffers and every change of "frames"; an all-zero output buffer is flagged GAP.

#include <gst/base/gstbasetransform.h>

G_BEGIN_DECLS

#define PLOVIS_TYPE_AUDIO_DELAY (plovis_audio_delay_get_type())
#define PLOVIS_AUDIO_DELAY(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVIS_TYPE_AUDIO_DELAY, PlovisAudioDelay))
#define PLOVIS_IS_AUDIO_DELAY(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVIS_TYPE_AUDIO_DELAY))

typedef struct _PlovisAudioDelay PlovisAudioDelay;
typedef struct _PlovisAudioDelayClass PlovisAudioDelayClass;

struct _PlovisAudioDelay
{
    GstBaseTransform parent;
    struct PlovisAudioDelayState* state;
};

struct _PlovisAudioDelayClass
{
    GstBaseTransformClass parent_class;
};

GType plovis_audio_delay_get_type(void);

G_END_DECLS

// Registers "plovisaudiodelay" once per process; false before gst_init. Any thread.
bool registerAudioDelayElement();

// Sets "frames" of the named delay inside the bin (nested bins searched). False for a null
// or non-bin object, frames above 6, or a missing element. Application thread.
bool setDelayFrames(GstElement* bin, const char* name, unsigned frames);

// Clears the named delay's line (it starts again from silence); silently nothing when the
// bin or a plovisaudiodelay of that name is missing. Application thread.
void resetDelayElement(GstElement* bin, const char* name);
