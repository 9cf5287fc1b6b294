#pragma once

// "plovistestdevicesink": a stand-in audio device sink for headless tests. An audio base sink
// with a "device" property, like the real device sinks, that consumes its samples in real time.
// Tests make it refuse devices (opening fails with a resource error, so the pipeline does not
// reach PLAYING) or lose its device while playing (an error message on the bus).

#include <gst/gst.h>

#include <QString>
#include <QStringList>

namespace plovis::test {

// Registers the element once per process; false before gst_init.
bool registerTestDeviceSink();

// Devices every test device sink refuses to open from now on (process-wide; an empty text
// stands for the default device).
void setRefusedTestDevices(const QStringList& devices);

// The devices opened by test device sinks since the last clear, in order ("" for the default).
QStringList openedTestDevices();
void clearOpenedTestDevices();

// Posts an error from the sink as a lost device would (any thread).
void postTestDeviceLost(GstElement* sink);

} // namespace plovis::test
