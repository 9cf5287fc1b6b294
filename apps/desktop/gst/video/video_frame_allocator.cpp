#include "gst/video/video_frame_allocator.h"

#include "platform/gpu/gpuframememory.h"

#include <cstring>
#include <memory>

namespace {

constexpr const char* kMemoryType = "PlovisVideoFrameMemory";

// A GstMemory over a frame block; shares hold the same block.
struct FrameMemory
{
    GstMemory memory;
    std::shared_ptr<plovis::platform::GpuFrameMemory> block;
};

gpointer mapFrameMemory(GstMemory* memory, gsize /*maxsize*/, GstMapFlags /*flags*/)
{
    return reinterpret_cast<FrameMemory*>(memory)->block->data();
}

void unmapFrameMemory(GstMemory* /*memory*/) {}

GstMemory* shareFrameMemory(GstMemory* memory, gssize offset, gssize size)
{
    auto* from = reinterpret_cast<FrameMemory*>(memory);
    GstMemory* parent = memory->parent ? memory->parent : memory;
    if (size == -1)
        size = gssize(memory->size) - offset;
    auto* shared = new FrameMemory{{}, from->block};
    gst_memory_init(GST_MEMORY_CAST(shared),
                    GstMemoryFlags(GST_MINI_OBJECT_FLAGS(parent) | GST_MINI_OBJECT_FLAG_LOCK_READONLY),
                    memory->allocator, parent, memory->maxsize, memory->align, memory->offset + gsize(offset),
                    gsize(size));
    return GST_MEMORY_CAST(shared);
}

// A copy is a frame nobody presents: plain system memory.
GstMemory* copyFrameMemory(GstMemory* memory, gssize offset, gssize size)
{
    if (offset < 0 || gsize(offset) > memory->size)
        return nullptr;
    if (size == -1 || gsize(size) > memory->size - gsize(offset))
        size = gssize(memory->size - gsize(offset));
    GstMemory* copy = gst_allocator_alloc(nullptr, gsize(size), nullptr);
    GstMapInfo map;
    if (!copy || !gst_memory_map(copy, &map, GST_MAP_WRITE)) {
        if (copy)
            gst_memory_unref(copy);
        return nullptr;
    }
    const auto* from = reinterpret_cast<FrameMemory*>(memory)->block->data() + memory->offset + gsize(offset);
    std::memcpy(map.data, from, gsize(size));
    gst_memory_unmap(copy, &map);
    return copy;
}

} // namespace

#define plovis_video_frame_allocator_parent_class parent_class
G_DEFINE_TYPE(PlovisVideoFrameAllocator, plovis_video_frame_allocator, GST_TYPE_ALLOCATOR)

static GstMemory* plovis_video_frame_allocator_alloc(GstAllocator* allocator, gsize size, GstAllocationParams* params)
{
    const gsize prefix = params ? params->prefix : 0;
    const gsize padding = params ? params->padding : 0;
    const gsize align = params ? params->align : 0;
    // The block starts on a page, which satisfies any alignment a pool asks for.
    const gsize maxsize = prefix + size + padding;
    std::shared_ptr<plovis::platform::GpuFrameMemory> block = plovis::platform::GpuFrameMemory::create(maxsize);
    if (!block)
        return nullptr;
    auto* memory = new FrameMemory{{}, std::move(block)};
    gst_memory_init(GST_MEMORY_CAST(memory), params ? params->flags : GstMemoryFlags(0), allocator, nullptr, maxsize,
                    align, prefix, size);
    return GST_MEMORY_CAST(memory);
}

static void plovis_video_frame_allocator_free(GstAllocator* /*allocator*/, GstMemory* memory)
{
    delete reinterpret_cast<FrameMemory*>(memory);
}

static void plovis_video_frame_allocator_class_init(PlovisVideoFrameAllocatorClass* klass)
{
    GstAllocatorClass* allocator_class = GST_ALLOCATOR_CLASS(klass);
    allocator_class->alloc = plovis_video_frame_allocator_alloc;
    allocator_class->free = plovis_video_frame_allocator_free;
}

static void plovis_video_frame_allocator_init(PlovisVideoFrameAllocator* self)
{
    GstAllocator* allocator = GST_ALLOCATOR(self);
    allocator->mem_type = kMemoryType;
    allocator->mem_map = mapFrameMemory;
    allocator->mem_unmap = unmapFrameMemory;
    allocator->mem_share = shareFrameMemory;
    allocator->mem_copy = copyFrameMemory;
}

GstAllocator* plovisVideoFrameAllocator()
{
    static GstAllocator* const instance = [] {
        auto* allocator = GST_ALLOCATOR(g_object_new(PLOVIS_TYPE_VIDEO_FRAME_ALLOCATOR, nullptr));
        gst_object_ref_sink(allocator);
        GST_OBJECT_FLAG_SET(allocator, GST_OBJECT_FLAG_MAY_BE_LEAKED);
        return allocator;
    }();
    return instance;
}

void offerVideoFrameAllocator(GstQuery* query)
{
    if (!query)
        return;
    if (gst_query_get_n_allocation_params(query) == 0) {
        gst_query_add_allocation_param(query, plovisVideoFrameAllocator(), nullptr);
        return;
    }
    // Downstream may answer with the default allocator (none named) and its parameters: ours takes
    // its place with the same parameters. A named allocator stays.
    GstAllocator* named = nullptr;
    GstAllocationParams params;
    gst_query_parse_nth_allocation_param(query, 0, &named, &params);
    if (named) {
        gst_object_unref(named);
        return;
    }
    gst_query_set_nth_allocation_param(query, 0, plovisVideoFrameAllocator(), &params);
}
