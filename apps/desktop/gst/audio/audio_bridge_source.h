#pragma once

// plovisaudiosrc (PlovisAudioSource): the receiving end of the PROGRAM audio bridge.
//
//   gst-launch-1.0 plovisaudiosrc channel=deck-a-audio channels=16 buffer-time=200000000
//       latency-time=10000000 ! audioconvert ! autoaudiosink
//
// A live source that waits for real PCM (never silence), hands it on in chunks of at most
// 960 frames stamped with the running time at which each was due, and starts a new segment
// (after FLUSH_START/FLUSH_STOP) whenever the sender's timeline changed. One receiver per
// channel: a second one fails its start with "PROGRAM audio channel already has a receiver".
// The read-only "sending" tells whether a sender is attached to the started channel (any thread).

#include <gst/base/gstpushsrc.h>

G_BEGIN_DECLS

#define PLOVIS_TYPE_AUDIO_SOURCE (plovis_audio_source_get_type())
#define PLOVIS_AUDIO_SOURCE(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVIS_TYPE_AUDIO_SOURCE, PlovisAudioSource))
#define PLOVIS_IS_AUDIO_SOURCE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVIS_TYPE_AUDIO_SOURCE))

typedef struct _PlovisAudioSource PlovisAudioSource;
typedef struct _PlovisAudioSourceClass PlovisAudioSourceClass;

struct _PlovisAudioSource
{
    GstPushSrc parent;
    struct PlovisAudioSourceState* state;
};

struct _PlovisAudioSourceClass
{
    GstPushSrcClass parent_class;
};

GType plovis_audio_source_get_type(void);

G_END_DECLS
