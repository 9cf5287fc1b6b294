#pragma once

// plovischannelmap (PlovisChannelMap): routes, trims and delays up to 16 channels of
// interleaved 32-bit float at 48000 Hz. Pad mode maps input i to output i (mono to 1 and 2)
// with a gain per channel; otherwise "matrix" mixes inputs into "out-channels" outputs.
// Two outputs are front left and right unless "unpositioned" (from three on they never carry
// positions): a sound device whose channels are not speakers takes the stream only so.
//
//   gst-launch-1.0 audiotestsrc ! audio/x-raw,format=F32LE,rate=48000,channels=16 !
//       plovischannelmap out-channels=2 matrix="1:1:1;2:2:1;3:1:0.5;4:2:0.5" ! fakesink
//
// Never in passthrough: every buffer is written into a new output buffer. A silent result is
// flagged GAP for the elements downstream.

#include "gst/audio/kernels/channelroutingtext.h"

#include <gst/base/gstbasetransform.h>

G_BEGIN_DECLS

#define PLOVIS_TYPE_CHANNEL_MAP (plovis_channel_map_get_type())
#define PLOVIS_CHANNEL_MAP(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVIS_TYPE_CHANNEL_MAP, PlovisChannelMap))
#define PLOVIS_IS_CHANNEL_MAP(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVIS_TYPE_CHANNEL_MAP))

typedef struct _PlovisChannelMap PlovisChannelMap;
typedef struct _PlovisChannelMapClass PlovisChannelMapClass;

struct _PlovisChannelMap
{
    GstBaseTransform parent;
    struct PlovisChannelMapState* state;
};

struct _PlovisChannelMapClass
{
    GstBaseTransformClass parent_class;
};

GType plovis_channel_map_get_type(void);

G_END_DECLS

// Registers "plovischannelmap" once per process; false before gst_init. Any thread.
bool registerChannelMapElement();

// Reads a "level" message structure (may be null) into 16 peak values in dB, -60 where
// missing or not finite; returns how many channels the message carried (at most 16).
int readLevelPeaks16(const GstStructure* structure, double peaks[16]);
