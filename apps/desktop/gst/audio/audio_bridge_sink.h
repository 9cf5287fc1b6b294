#pragma once

// plovisaudiosink (PlovisAudioSink): the sending end of the PROGRAM audio bridge.
//
//   gst-launch-1.0 audiotestsrc is-live=true ! audio/x-raw,format=F32LE,rate=48000,channels=2 !
//       plovisaudiosink channel=deck-a-audio
//
// Renders at each block's synchronisation time (its PTS less "lead-time") and queues a shallow
// copy stamped with the block's due clock time into the channel, only while a receiver is
// attached; otherwise blocks are dropped. FLUSH_START, STREAM_START and SEGMENT empty the
// channel and start a new epoch there.

#include <gst/base/gstbasesink.h>

G_BEGIN_DECLS

#define PLOVIS_TYPE_AUDIO_SINK (plovis_audio_sink_get_type())
#define PLOVIS_AUDIO_SINK(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVIS_TYPE_AUDIO_SINK, PlovisAudioSink))
#define PLOVIS_IS_AUDIO_SINK(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVIS_TYPE_AUDIO_SINK))

typedef struct _PlovisAudioSink PlovisAudioSink;
typedef struct _PlovisAudioSinkClass PlovisAudioSinkClass;

struct _PlovisAudioSink
{
    GstBaseSink parent;
    struct PlovisAudioSinkState* state;
};

struct _PlovisAudioSinkClass
{
    GstBaseSinkClass parent_class;
};

GType plovis_audio_sink_get_type(void);

G_END_DECLS

// Sets stopping, takes the channel out and leaves it without a sender (see detachAudioBridgeSink).
void plovisAudioSinkDetach(PlovisAudioSink* sink);
