#pragma once

// Which hardware video decoders take part in automatic decoder selection: at the start of the
// program output the decoders bound to the composing adapter rank above every standard rank
// and every other hardware decoder drops out; per media graph decoding can be forced into
// software, and decoders' frame rates for interlaced streams are corrected.
//
// A hardware video decoder is a video decoder factory whose klass contains "Hardware" or whose
// name starts with "d3d11", "d3d12", "nv", "qsv", "amf" or "mf". On Linux these are whatever the
// registry flags as hardware (VA-API elements where installed).

#include <gst/gst.h>

#include <cstdint>

// Results of uridecodebin's "autoplug-select" (GstAutoplugSelectResult of the playback plug-in).
enum class AutoplugSelectResult : int { Try = 0, Expose = 1, Skip = 2 };

inline constexpr int kBoundDecoderRank = 512;  // above GST_RANK_PRIMARY

// GUI thread, once per program-output start, before any deck builds its graph. Ranks the
// hardware decoders of this process's registry: 512 for those whose "adapter-luid" is the
// adapter's (software decoding off), 0 for every other hardware video decoder. Logs one
// "GPU_DECODER" line per hardware decoder.
void configureDecoderDevice(std::int64_t adapterLuid, bool softwareDecoding);

// Connects "element-setup" of a playbin so that each uridecodebin gets attachDecoderSelection.
void attachElementSetup(GstElement* playbin);
// Connects "autoplug-select" to selectDecoder and, for a bin, "deep-element-added" to
// addInterlacedRateProbe and sizeDecoderThreads.
void attachDecoderSelection(GstElement* element);
// Sets or clears the software-only marker: no hardware decoder below this element.
void markSoftwareDecodingOnly(GstElement* element, bool on);
// The object or one of its parents is an element made by a hardware video decoder factory.
bool isInsideHardwareDecoder(GstObject* object);
bool isHardwareDecoderFactory(GstElementFactory* factory);

// "autoplug-select" handler (streaming thread): Skip for a hardware decoder below a
// software-only marker or for interlaced caps, else Try.
int selectDecoder(GstElement* bin, GstPad* pad, GstCaps* caps, GstElementFactory* factory, gpointer userData);
// Frame threads of a software video decoder for one stream: two for each 1920x1080 at 30 fps
// worth of pixels a second (1080p60: 4, 2160p60: 16), at least two, at most `cores`; 0 (the
// decoder's own choice, one a core) when the size is unknown. Each frame thread keeps a
// decoding context and pictures of its own, so one a core on a large machine costs tens of MB
// a stream without decoding any faster than the clip plays.
int decoderThreadsFor(int width, int height, double framesPerSecond, int cores);
// "deep-element-added" handler: a video decoder with an integer "max-threads" still at 0
// (avdec_*) gets decoderThreadsFor its input caps as they arrive, before it opens the codec; a
// count set before (the thumbnails' single thread) stays.
void sizeDecoderThreads(GstBin* bin, GstBin* subBin, GstElement* element, gpointer userData);
// "deep-element-added" handler: puts the interlaced frame-rate probe on a video decoder's src pad.
void addInterlacedRateProbe(GstBin* bin, GstBin* subBin, GstElement* element, gpointer userData);
