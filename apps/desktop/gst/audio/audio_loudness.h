#pragma once

// plovisloudness (PlovisLoudness): ITU-R BS.1770 momentary loudness (400 ms) of interleaved
// stereo 32-bit float at 48000 Hz, published as "momentary" in LUFS (-70 floor). Audio
// passes through untouched.
//
//   gst-launch-1.0 audiotestsrc freq=997 volume=0.1 ! audio/x-raw,format=F32LE,rate=48000,channels=2 !
//       plovisloudness ! fakesink
//
// The meter restarts on start, stop, FLUSH_STOP and STREAM_START.

#include <gst/base/gstbasetransform.h>

G_BEGIN_DECLS

#define PLOVIS_TYPE_LOUDNESS (plovis_loudness_get_type())
#define PLOVIS_LOUDNESS(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVIS_TYPE_LOUDNESS, PlovisLoudness))

typedef struct _PlovisLoudness PlovisLoudness;
typedef struct _PlovisLoudnessClass PlovisLoudnessClass;

struct _PlovisLoudness
{
    GstBaseTransform parent;
    struct PlovisLoudnessState* state;
};

struct _PlovisLoudnessClass
{
    GstBaseTransformClass parent_class;
};

GType plovis_loudness_get_type(void);

G_END_DECLS

// Registers "plovisloudness" once per process; false before gst_init. Any thread.
bool registerLoudnessElement();

// "momentary" of the named loudness element inside the bin (nested bins searched); -70 when
// the object is not a bin or holds no such element. Any thread; never blocks on the meter.
double readMomentaryLoudness(GstElement* bin, const char* name);
