#include "audio/devicesinkpin.h"

#include "audio/gapsilenceprobe.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace {

// pulsesink tells its upstream in this event that the server moved its stream; by then its
// "device" property names the new device.
constexpr const char* kSinkChangedEvent = "pulse-sink-changed";
constexpr const char* kPinKey = "plovis-device-pin";
constexpr QLatin1StringView kMovedErrorStart("The sound server moved the stream off the audio device ");

struct DevicePin
{
    std::mutex mutex;
    QByteArray device;  // guarded by mutex
    std::atomic<bool> moved{false};
};

void freePin(gpointer data)
{
    delete static_cast<DevicePin*>(data);
}

QByteArray currentDevice(GstElement* sink)
{
    // The element's own lock only: this runs on the sound server's thread.
    gchar* name = nullptr;
    g_object_get(sink, "device", &name, nullptr);
    QByteArray device(name ? name : "");
    g_free(name);
    return device;
}

// Silence rather than no buffers: a sink that gets none never prerolls, and the next state
// change of the whole pipeline (a device reopen, a rest switch) would wait on it.
GstPadProbeReturn silenceWhileMoved(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer || !static_cast<DevicePin*>(data)->moved.load(std::memory_order_acquire))
        return GST_PAD_PROBE_OK;
    silenceProbeBuffer(info);
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn watchMoves(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CUSTOM_UPSTREAM || !gst_event_has_name(event, kSinkChangedEvent))
        return GST_PAD_PROBE_OK;
    auto* pin = static_cast<DevicePin*>(data);
    QByteArray chosen;
    {
        std::lock_guard lock(pin->mutex);
        chosen = pin->device;
    }
    if (chosen.isNull())
        return GST_PAD_PROBE_OK;  // the default device: following the server is the point
    GstElement* sink = gst_pad_get_parent_element(pad);
    if (!sink)
        return GST_PAD_PROBE_OK;
    const QByteArray now = currentDevice(sink);
    if (now != chosen && !pin->moved.exchange(true, std::memory_order_acq_rel)) {
        const QString text = QString(kMovedErrorStart)
            + QStringLiteral("\"%1\" to \"%2\".").arg(QString::fromUtf8(chosen), QString::fromUtf8(now));
        GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND, text.toUtf8().constData());
        gst_element_post_message(sink, gst_message_new_error(GST_OBJECT(sink), error, "device moved"));
        g_error_free(error);
    }
    gst_object_unref(sink);
    return GST_PAD_PROBE_OK;
}

} // namespace

void pinSinkToDevice(GstElement* sink, const QByteArray& device)
{
    if (!sink)
        return;
    auto* pin = static_cast<DevicePin*>(g_object_get_data(G_OBJECT(sink), kPinKey));
    if (!pin) {
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        if (!pad)
            return;
        pin = new DevicePin;
        g_object_set_data_full(G_OBJECT(sink), kPinKey, pin, freePin);
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, watchMoves, pin, nullptr);
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, silenceWhileMoved, pin, nullptr);
        gst_object_unref(pad);
    }
    std::lock_guard lock(pin->mutex);
    pin->device = device;
    pin->moved.store(false, std::memory_order_release);
}

bool isSinkMovedOffDevice(GstElement* sink)
{
    const auto* pin = sink ? static_cast<const DevicePin*>(g_object_get_data(G_OBJECT(sink), kPinKey)) : nullptr;
    return pin && pin->moved.load(std::memory_order_acquire);
}

bool isDeviceMovedError(const QString& text)
{
    return text.startsWith(kMovedErrorStart);
}
