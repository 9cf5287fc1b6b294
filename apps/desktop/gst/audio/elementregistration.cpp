/*
 * Small helpers shared by the elements: reading a channel count from caps, posting errors and
 * finding elements by name.
 */
#include "gst/audio/elementregistration_p.h"

namespace plovis::gstaudio {

int capsChannelCount(const GstCaps* caps)
{
    const GstStructure* structure = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    gint channels = 0;
    // A channel range or list is not an int, so unfixed caps also give 0.
    if (!structure || !gst_structure_get_int(structure, "channels", &channels) || channels < 1 || channels > 16)
        return 0;
    return channels;
}

void postElementError(GstElement* element, GQuark domain, gint code, const char* text)
{
    // The message takes ownership of its text, hence the copy.
    gst_element_message_full(element, GST_MESSAGE_ERROR, domain, code, g_strdup(text), nullptr, __FILE__,
                             G_STRFUNC, __LINE__);
}

GstElement* findElementInBin(GstElement* bin, const char* name)
{
    if (!bin || !GST_IS_BIN(bin) || !name)
        return nullptr;
    return gst_bin_get_by_name(GST_BIN(bin), name);
}

} // namespace plovis::gstaudio
