#pragma once

// ndisink (PlovisNdiSink): sends the pictures it receives as one NDI source through the network
// video add-on. Registered under that factory name only when no installed element has it and the
// add-on is installed, so a pipeline that asks for "ndisink" gets an installed plug-in first,
// then this one, and without either the caller's own "not available" path.
//
//   appsrc ! videoconvert ! video/x-raw,format=UYVY ! ndisink ndi-name="Stage OUT2"
//
// UYVY (BT.709, limited range) is turned into BGRX and sent as it arrives; the element has its
// own add-on context, made at start and used by one thread at a time (start, the streaming
// thread, stop). "ndi-name" (string): the source name; empty means "Orvane-NDI-OUTPUT".
// A start that cannot load the add-on or make the sender fails with an element error.

#include <gst/base/gstbasesink.h>

#include <cstdint>

G_BEGIN_DECLS

#define PLOVIS_TYPE_NDI_SINK (plovis_ndi_sink_get_type())
#define PLOVIS_NDI_SINK(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVIS_TYPE_NDI_SINK, PlovisNdiSink))

typedef struct _PlovisNdiSink PlovisNdiSink;
typedef struct _PlovisNdiSinkClass PlovisNdiSinkClass;

struct _PlovisNdiSink
{
    GstBaseSink parent;
    struct PlovisNdiSinkState* state;
};

struct _PlovisNdiSinkClass
{
    GstBaseSinkClass parent_class;
};

GType plovis_ndi_sink_get_type(void);

G_END_DECLS

// Registers "ndisink" once per process when no element factory of that name exists and the
// network video add-on is installed; true when an "ndisink" factory is then registered. Any
// thread; false before gst_init.
bool registerNdiSinkElement();

// UYVY rows (BT.709 limited range) to BGRX rows of width × 4 bytes; width is even.
void uyvyToBgrx(const std::uint8_t* source, int sourceStride, int width, int height, std::uint8_t* target,
                int targetStride);
