/*
 * Turns state and error messages into log lines, and an error also into a BusErrorInfo for the
 * caller; neither function keeps state or releases the message.
 */
#include "video/busmessages.h"

#include <QDebug>

void logStateChangedMessage(GstMessage* message)
{
    const char* source = GST_MESSAGE_SRC(message) ? GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) : "(NULL)";
    GstState oldState, newState, pending;
    gst_message_parse_state_changed(message, &oldState, &newState, &pending);
    qDebug().noquote() << "GST_STATE" << source << gst_element_state_get_name(oldState) << "->"
                       << gst_element_state_get_name(newState) << "pending=" << gst_element_state_get_name(pending);
}

BusErrorInfo logBusError(GstMessage* message, const QString& fallbackText)
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    qWarning().noquote() << "GST_BUS" << (error && error->message ? error->message : "Unknown error")
                         << (debug ? debug : "");
    BusErrorInfo info;
    info.text = error && error->message ? QString::fromUtf8(error->message) : fallbackText;
    // Needs both the resource domain and one of the three codes, because code numbers repeat
    // between GStreamer's error domains.
    info.resourceMissing = error && error->domain == GST_RESOURCE_ERROR
        && (error->code == GST_RESOURCE_ERROR_NOT_FOUND || error->code == GST_RESOURCE_ERROR_OPEN_READ
            || error->code == GST_RESOURCE_ERROR_READ);
    // The parse call hands out copies that belong to this function; both releases accept null.
    g_clear_error(&error);
    g_free(debug);
    return info;
}
