/*
 * Wraps a shared_ptr to the device in a boxed GType, so that GStreamer can copy and free it inside
 * a context's structure with the reference count kept right. An owner of a device sets such a
 * context or answers queries with one. An element without a device asks its peers, then its
 * parents, and reads the device out of the context that arrives.
 */
#include "video/gpudevicecontext.h"

namespace {

using DeviceRef = std::shared_ptr<plovis::platform::GpuDevice>;

// Each boxed copy is a new heap shared_ptr holding one more reference, and freeDeviceRef() must
// delete it.
gpointer copyDeviceRef(gpointer boxed)
{
    return new DeviceRef(*static_cast<DeviceRef*>(boxed));
}

void freeDeviceRef(gpointer boxed)
{
    delete static_cast<DeviceRef*>(boxed);
}

GType deviceRefType()
{
    // The local static registers the type once, even with several threads calling; a type name can
    // be registered only once.
    static const GType type = g_boxed_type_register_static("PlovisGpuDeviceRef", copyDeviceRef, freeDeviceRef);
    return type;
}

void storeDevice(GstStructure* structure, const DeviceRef& device)
{
    // The structure makes its own copy through copyDeviceRef(), so this local may go at return.
    DeviceRef copy = device;
    gst_structure_set(structure, "device", deviceRefType(), &copy, nullptr);
}

bool queryPeers(GstElement* element, GstPadDirection direction, GstQuery* query)
{
    GstIterator* pads = direction == GST_PAD_SRC ? gst_element_iterate_src_pads(element)
                                                 : gst_element_iterate_sink_pads(element);
    bool answered = false;
    GValue item = G_VALUE_INIT;
    while (!answered && gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
        answered = gst_pad_peer_query(GST_PAD(g_value_get_object(&item)), query);
        // Drops the pad reference held by the value before the next pass reuses it.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
    return answered;
}

} // namespace

GstContext* createGpuDeviceContext(const DeviceRef& device)
{
    GstContext* context = gst_context_new(kGpuDeviceContextType, TRUE);
    storeDevice(gst_context_writable_structure(context), device);
    return context;
}

DeviceRef gpuDeviceFromContext(GstContext* context)
{
    // Both the context type and the field's type are checked, because the cast below is valid only
    // for our boxed type.
    if (!context || g_strcmp0(gst_context_get_context_type(context), kGpuDeviceContextType) != 0)
        return nullptr;
    const GValue* value = gst_structure_get_value(gst_context_get_structure(context), "device");
    if (!value || !G_VALUE_HOLDS(value, deviceRefType()))
        return nullptr;
    const auto* device = static_cast<const DeviceRef*>(g_value_get_boxed(value));
    return device ? *device : nullptr;
}

void setGpuDeviceContext(GstElement* element, const DeviceRef& device)
{
    if (!element || !device)
        return;
    GstContext* context = createGpuDeviceContext(device);
    gst_element_set_context(element, context);
    // The element holds its own reference, so ours is given up here.
    gst_context_unref(context);
}

bool answerGpuDeviceContextQuery(GstQuery* query, const DeviceRef& device)
{
    const gchar* type = nullptr;
    // The query type is tested before parsing, as the parse call accepts only context queries.
    if (!device || GST_QUERY_TYPE(query) != GST_QUERY_CONTEXT || !gst_query_parse_context_type(query, &type)
        || g_strcmp0(type, kGpuDeviceContextType) != 0)
        return false;
    GstContext* context = createGpuDeviceContext(device);
    gst_query_set_context(query, context);
    gst_context_unref(context);
    return true;
}

DeviceRef requestGpuDevice(GstElement* element)
{
    if (!element)
        return nullptr;
    GstQuery* query = gst_query_new_context(kGpuDeviceContextType);
    DeviceRef device;
    if (queryPeers(element, GST_PAD_SRC, query) || queryPeers(element, GST_PAD_SINK, query)) {
        GstContext* context = nullptr;
        gst_query_parse_context(query, &context);
        if (context) {
            gst_element_set_context(element, context);
            device = gpuDeviceFromContext(context);
        }
    }
    gst_query_unref(query);
    if (device)
        return device;
    // Bins answer NEED_CONTEXT synchronously with a context set on them.
    GstMessage* message = gst_message_new_need_context(GST_OBJECT_CAST(element), kGpuDeviceContextType);
    gst_element_post_message(element, message);
    // The message is posted before the lock is taken: the answer runs set_context on this element,
    // which takes the same lock. The lock then guards the walk over the contexts list.
    GST_OBJECT_LOCK(element);
    for (GList* item = element->contexts; item && !device; item = item->next)
        device = gpuDeviceFromContext(static_cast<GstContext*>(item->data));
    GST_OBJECT_UNLOCK(element);
    return device;
}
