#pragma once

// The allocator of the frames our video elements make for a window (the decks' uploads, the
// compositor's overlay): memory the display can read straight from (plovis::platform::
// GpuFrameMemory), so a frame that goes to the program window as it is needs no copy into the
// swap chain. Every memory is a block of its own, mapped for as long as it lives.
//
//   GstAllocator* allocator = plovisVideoFrameAllocator();
//   gst_query_add_allocation_param(query, allocator, nullptr);
//
// Its memory shares (sub-buffers) keep the block; copies are plain system memory.

#include <gst/gst.h>

G_BEGIN_DECLS

#define PLOVIS_TYPE_VIDEO_FRAME_ALLOCATOR (plovis_video_frame_allocator_get_type())
#define PLOVIS_IS_VIDEO_FRAME_ALLOCATOR(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVIS_TYPE_VIDEO_FRAME_ALLOCATOR))

typedef struct _PlovisVideoFrameAllocator PlovisVideoFrameAllocator;
typedef struct _PlovisVideoFrameAllocatorClass PlovisVideoFrameAllocatorClass;

struct _PlovisVideoFrameAllocator
{
    GstAllocator parent;
};

struct _PlovisVideoFrameAllocatorClass
{
    GstAllocatorClass parent_class;
};

GType plovis_video_frame_allocator_get_type(void);

G_END_DECLS

// The process's one instance (never freed; the caller does not own it). After gst_init, any thread.
GstAllocator* plovisVideoFrameAllocator();

// Offers the allocator in an allocation query that names none yet (no allocator, or only the
// default one), so the pool the element makes takes its frames from display-readable memory.
void offerVideoFrameAllocator(GstQuery* query);
