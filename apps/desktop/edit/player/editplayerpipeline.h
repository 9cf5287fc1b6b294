#pragma once

// The two sink bins of the EDIT playbin. Both are built from constant launch descriptions;
// a parse error is logged as a warning and gives no bin.

#include <QByteArray>

#include <gst/gst.h>

// The video bin, from "edit-video-input" (a two-buffer queue) through conversion to
// BGRA/BGRx, deinterlacing, "edit-aspect-crop" and "edit-scale-convert" to 1280x720 into
// "edit-video-sink": on X11 plovissurfacesink, which fits the frame into the window and shows it
// again on an expose; fakesink on the offscreen platform (tests); autovideosink elsewhere. Each
// keeps the last sample for capture in the same way. A new floating bin, or null.
GstElement* createEditVideoBin();

// Registers the program's own audio elements and builds the 48 kHz float chain: per-channel
// trims "edit-channel-trim", "edit-bus-level", "edit-downmix" to stereo with matrix (the
// routing's main matrix text), "edit-input-audio-level", "edit-nominal-delay",
// "edit-nominal-audio-volume", "edit-audio-level", "edit-loudness" and the clocked fakesink
// "edit-audio-output". A new floating bin, or null.
GstElement* createEditAudioBin(const QByteArray& matrix);

// The video sink factory: "plovissurfacesink" on xcb, "fakesink" on the offscreen platform,
// else "autovideosink".
const char* editVideoSinkFactory();
