#pragma once

// Locating the GStreamer runtime before GStreamer is first initialised.
//
// Release layout (the distribution marker beside the executable): the runtime is the folder
// "gstreamer/lib" of the application directory, and the plug-in variables are pointed at it so
// the program never picks up a system plug-in by accident. Development layout: the runtime is
// the folder of the GStreamer library the program was linked against; the environment variable
// "ORVANE_GSTREAMER_RUNTIME_DIR" names another folder to use instead (also the way to check the
// no-runtime path). Nothing is changed in the development layout.

#include <QString>

// The core library file the runtime folder must hold.
QString gstreamerCoreLibraryName();

// True when the folder holds the core library.
bool hasGStreamerCoreLibrary(const QString& runtimeDirectory);

// Applies the layout rules for this application directory (environment variables in the
// release layout) and answers whether a runtime was found.
bool configureGStreamerRuntime(const QString& applicationDirectory);

// The same for the running program's directory.
bool configureGStreamerRuntime();
