#pragma once

// Routes GLib's print output and GStreamer's debug messages into the application log
// (applog.h): GLib as source "GLib", GStreamer as "GST/" plus the category name. With debug
// mode off only GStreamer ERROR and WARNING messages are written, and of the warnings from one
// place in GStreamer's code only the first three in ten minutes (the count of the others follows
// when the ten minutes are over). finishLogging removes the
// routing and puts the previous handlers and GStreamer's default output back.

#include <gst/gst.h>

// Installs the GLib print handlers and the GStreamer log function. Call once on the GUI
// thread after gst_init; a second call while installed does nothing.
void installGStreamerLogRedirect();

// GLib print handler (level "INFO") and error-print handler (level "WARN"); the text is
// logged unchanged, a trailing line feed included.
void glibPrintToLog(const gchar* text);
void glibPrintErrToLog(const gchar* text);

// GStreamer log function; called on any thread that logs. User data is ignored.
void gstreamerLogToLog(GstDebugCategory* category, GstDebugLevel level, const gchar* file,
                       const gchar* function, gint line, GObject* object, GstDebugMessage* message,
                       gpointer userData);
