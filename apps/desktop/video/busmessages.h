#pragma once

// The bus messages every program pipeline handles alike: the "GST_STATE" debug line and the
// "GST_BUS" warning of an error, with the error's text and whether a file was missing or
// unreadable (the media offline case). GUI thread, from popped bus queues.

#include <QString>

#include <gst/gst.h>

struct BusErrorInfo
{
    QString text;                  // the error message, or the fallback without one
    bool resourceMissing = false;  // resource error NOT_FOUND, OPEN_READ or READ
};

void logStateChangedMessage(GstMessage* message);
BusErrorInfo logBusError(GstMessage* message, const QString& fallbackText);
