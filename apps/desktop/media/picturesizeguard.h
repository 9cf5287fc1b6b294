#pragma once

// The picture size limit applied inside GStreamer, by what the stream holds rather than by the
// file's name or sniffed type: a PNG behind an ID3 tag is "audio" to a content sniffer, but the
// tag demuxer strips the tag and hands the picture to an image decoder all the same. Every video
// and image decoder of a guarded pipeline has its input checked before it decodes: the size in
// the caps that reach it (parsers and demuxers state it), else the header in its first bytes,
// and for JPEG, VP8 and VP9 every frame header as it arrives, for Theora its identification
// header (a container's size need not be its frames', and these decoders make their pictures
// before they tell their output); its output caps are checked as a last resort. A picture beyond the limits is refused with the
// error message of oversizedPictureText on the bus, posted by the decoder's parent bin (never a
// hardware decoder, so no software retry follows), and the decoder is fed nothing more. A
// software decoder gets only the threads whose pictures fit the decoded-video bound (through
// whichever thread property it has), a stream is refused where its first thread's do not (or,
// for an output larger than its input stated, where the threads it already runs do not), and
// every queue of the pipeline a bound in bytes besides its count of buffers, so that large
// pictures are held a few at a time.

#include "media/picturesizelimit.h"

#include <QSize>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <cstdint>
#include <optional>

namespace plovis {

// Decoders and queues added anywhere inside `bin` from now on are guarded. Any thread, before the
// pipeline leaves NULL; a bin guarded twice is guarded once.
void guardPictureSizes(GstElement* bin);

// The same for every pipeline the discoverer builds. Before its first discovery.
void guardPictureSizes(GstDiscoverer* discoverer);

// The property that sets a software decoder's thread count, 0 being one thread a core in each:
// libavcodec and libde265 "max-threads" (int), libvpx and libaom "threads" (uint), dav1d
// "n-threads" (uint). No name where the decoder has none of them readable and writable.
struct DecoderThreadsProperty
{
    const gchar* name = nullptr;
    GType type = G_TYPE_INVALID;
    guint maximum = 0;
    DecoderThreading threading = DecoderThreading::None;
};

DecoderThreadsProperty decoderThreadsProperty(GstElement* decoder);
// The count as set (0: its own choice); 0 without the property.
std::int64_t decoderThreads(GstElement* decoder, const DecoderThreadsProperty& property);
// Sets the count, within the property's range; nothing without the property.
void setDecoderThreads(GstElement* decoder, const DecoderThreadsProperty& property, int threads);

// The picture size the first structure of the caps states; empty without width and height.
std::optional<QSize> capsPictureSize(const GstCaps* caps);

} // namespace plovis
