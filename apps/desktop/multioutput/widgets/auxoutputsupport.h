#pragma once

// What every part of an extra output deck shares: the output and preview sizes, the one system
// clock the deck pipelines run on, detached deck threads, and small GStreamer helpers. Any
// thread unless said otherwise.

#include <QImage>
#include <QString>

#include <gst/gst.h>

#include <functional>
#include <memory>

namespace plovis {

inline constexpr int kAuxOutputWidth = 1920;
inline constexpr int kAuxOutputHeight = 1080;
inline constexpr int kAuxPreviewWidth = 320;
inline constexpr int kAuxPreviewHeight = 180;

// A frame of the source's video as the small preview the monitors show (null when the sample
// cannot be read).
QImage auxPreviewImage(GstSample* sample);

// The process-wide system clock every deck pipeline runs on.
GstClock* auxSystemClock();
// The system clock in ms.
qint64 auxSystemClockMs();
// Detached deck threads (pipeline stops, starts, latency jobs) still running; tests wait for 0.
int auxOutputThreadsRunning();

// Starts a detached deck thread (counted by auxOutputThreadsRunning).
void startAuxThread(std::function<void()> work);
// Stops a pipeline to NULL and drops it on a detached thread; `keep` is dropped after it.
// A pipeline that does not stop is kept for good, with keep; label names it in the warning.
void stopAuxPipelineDetached(GstElement* pipeline, const QString& label, std::shared_ptr<void> keep = {},
                             std::function<void()> after = {});
// The text of an ERROR or WARNING message (fallback when it has none) and its debug string.
QString auxBusMessageText(GstMessage* message, const QString& fallback, QString* debug = nullptr);
// The element of that name inside the bin (nested bins searched), with a reference; or null.
GstElement* findAuxElement(GstElement* bin, const char* name);

} // namespace plovis
