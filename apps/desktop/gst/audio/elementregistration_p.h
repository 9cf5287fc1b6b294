#pragma once

// The registration convention of the program's own elements: registered in-process, once,
// with rank NONE and no plugin, so they are only ever reached by name in pipeline
// descriptions. Before gst_init() nothing is registered and false is returned, so a later
// call still registers; a failed registration is not retried.

#include <gst/gst.h>

#include <mutex>

namespace plovis::gstaudio {

template<typename Step>
bool registerOnce(std::once_flag& once, bool& outcome, Step step)
{
    if (!gst_is_initialized())
        return false;
    std::call_once(once, [&] { outcome = step(); });
    return outcome;
}

inline bool registerElementFactory(const char* name, GType type)
{
    return gst_element_register(nullptr, name, GST_RANK_NONE, type) != FALSE;
}

// The "channels" of the first structure of the caps when it lies in 1..16, else 0.
int capsChannelCount(const GstCaps* caps);

// Posts an ERROR message from the element with the text and no debug text.
void postElementError(GstElement* element, GQuark domain, gint code, const char* text);

// A named element anywhere inside a bin (nested bins searched), with a reference; null when
// the object is not a bin or holds no such element.
GstElement* findElementInBin(GstElement* bin, const char* name);

} // namespace plovis::gstaudio
