#pragma once

// plovisaudiolimiter (PlovisAudioLimiter): zero-latency stereo peak limiter on interleaved
// 32-bit float at 48000 Hz, in place. Instant attack from each frame's own peak, 150 ms
// exponential release; "gain-reduction" holds the recent deepest reduction, falling 20 dB/s.
//
//   gst-launch-1.0 audiotestsrc volume=1 ! audio/x-raw,format=F32LE,rate=48000,channels=2 !
//       plovisaudiolimiter ceiling=-1.0 ! autoaudiosink
//
// No lock: the properties are single atomic words; the current gain belongs to the
// streaming thread.

#include <gst/base/gstbasetransform.h>

G_BEGIN_DECLS

#define PLOVIS_TYPE_AUDIO_LIMITER (plovis_audio_limiter_get_type())
#define PLOVIS_AUDIO_LIMITER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVIS_TYPE_AUDIO_LIMITER, PlovisAudioLimiter))

typedef struct _PlovisAudioLimiter PlovisAudioLimiter;
typedef struct _PlovisAudioLimiterClass PlovisAudioLimiterClass;

struct _PlovisAudioLimiter
{
    GstBaseTransform parent;
    struct PlovisAudioLimiterState* state;
};

struct _PlovisAudioLimiterClass
{
    GstBaseTransformClass parent_class;
};

GType plovis_audio_limiter_get_type(void);

G_END_DECLS

// Registers "plovisaudiolimiter" once per process; false before gst_init. Any thread.
bool registerAudioLimiterElement();
