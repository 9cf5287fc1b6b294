// Devices of the CPU compositor, their textures and copies.

#include "platform/gpu/gpu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plovis::platform {

namespace {

// Static storage starts these at false, so no creation step fails until a test asks for it.
std::atomic<bool> creationFaults[int(GpuCreationStep::Count)];

constexpr std::size_t kAlignment = 64;
// From this size on a texture is a mapping of its own: the kernel's zero pages, resident only
// where something writes. The presenter's ring and the renderer's transparent target are full
// frames that stay unwritten while the frames are lent or no alpha output runs.
constexpr std::size_t kMappedTextureBytes = 256 * 1024;

} // namespace

void setGpuCreationFault(GpuCreationStep step, bool fail)
{
    // Count is a valid enum value but sizes the array, so using it as an index would land one past
    // the end.
    if (step < GpuCreationStep::Count)
        creationFaults[int(step)].store(fail);
}

bool gpuCreationFault(GpuCreationStep step)
{
    return step < GpuCreationStep::Count && creationFaults[int(step)].load();
}

// ---------------------------------------------------------------- devices

GpuDevice::GpuDevice(std::int64_t adapterLuid, int threadCount)
    : adapterLuid_(adapterLuid)
    , pool_(threadCount)
{
}

// Destroying pool_ joins its worker threads, so the last reference must not be dropped inside a
// kernel running on one of them.
GpuDevice::~GpuDevice() = default;

std::shared_ptr<GpuDevice> GpuDevice::create(std::int64_t adapterLuid, QString* error, int threadCount)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return std::shared_ptr<GpuDevice>();
    };
    if (gpuCreationFault(GpuCreationStep::Device))
        return fail(QStringLiteral("device creation refused"));
    // Only the CPU compositor composes; the other adapters are listed for information.
    if (adapterLuid != kCpuCompositorLuid)
        return fail(QStringLiteral("adapter 0x%1 cannot compose").arg(quint64(adapterLuid), 0, 16));
    try {
        // The constructor is private, so make_shared cannot call it. Ownership by a shared_ptr
        // also has to exist before createTexture runs, because that calls shared_from_this.
        return std::shared_ptr<GpuDevice>(new GpuDevice(adapterLuid, threadCount));
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("out of memory"));
    }
}

std::shared_ptr<GpuTexture> GpuDevice::createTexture(int width, int height, GpuFormat format)
{
    if (gpuCreationFault(GpuCreationStep::Texture) || width <= 0 || height <= 0
        || width > kGpuMaxTextureSize || height > kGpuMaxTextureSize)
        return nullptr;
    // Rounds the row up to a multiple of 64 bytes so that every row starts aligned: 100 pixels are
    // 400 bytes and get a pitch of 448, while 16 pixels fit 64 exactly.
    const std::size_t pitch = (std::size_t(width) * 4 + kAlignment - 1) / kAlignment * kAlignment;
    const std::size_t bytes = pitch * std::size_t(height);
    std::uint8_t* data = nullptr;
    // A 256 x 256 texture has a pitch of 1024 and so exactly 262144 bytes, which is already
    // mapped; one row less comes from the heap.
    const bool mapped = bytes >= kMappedTextureBytes;
    if (mapped) {
        void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data = block == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(block);
    } else {
        // aligned_alloc wants a size that is a multiple of the alignment, which the rounded pitch
        // guarantees. Its memory is not cleared, unlike an anonymous mapping, hence the memset
        // that makes both kinds start as zeros.
        data = static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, bytes));
        if (data)
            std::memset(data, 0, bytes);
    }
    if (!data)
        return nullptr;
    std::shared_ptr<GpuTexture> texture(new GpuTexture);
    texture->device_ = shared_from_this();
    texture->data_ = data;
    texture->owned_ = true;
    // Records which allocator the block came from: a mapping keeps the length that munmap needs, a
    // heap block keeps 0.
    texture->mappedBytes_ = mapped ? bytes : 0;
    texture->width_ = width;
    texture->height_ = height;
    texture->rowPitch_ = int(pitch);
    texture->format_ = format;
    return texture;
}

std::shared_ptr<GpuTexture> GpuDevice::createStagingTextureOver(std::uint8_t* data, int width, int height,
                                                                int rowPitch, GpuFormat format)
{
    // Shares the Texture fault with createTexture. Size and pitch are not checked here but left to
    // wrap.
    if (gpuCreationFault(GpuCreationStep::Texture))
        return nullptr;
    return GpuTexture::wrap(shared_from_this(), data, width, height, rowPitch, format);
}

GpuMapResult GpuDevice::mapForRead(const GpuTexture* staging, bool doNotWait, GpuMappedTexture* mapped)
{
    // These refusals come before the simulated counters, so an invalid call does not use one up.
    if (!staging || staging->device() != this || !mapped)
        return GpuMapResult::Failed;
    // Takes one from the counter without letting it drop below zero, even with several threads
    // mapping. A failed exchange reloads left, and the result is the value before the decrement: a
    // counter of 2 gives true, true, then false.
    const auto takeOne = [](std::atomic<int>& counter) {
        int left = counter.load();
        while (left > 0 && !counter.compare_exchange_weak(left, left - 1)) {
        }
        return left > 0;
    };
    // Failures go first and leave the other counter alone: with one failure and one StillDrawing
    // set, doNotWait maps answer Failed, StillDrawing, Mapped.
    if (takeOne(failingMaps_))
        return GpuMapResult::Failed;
    // The order of the test matters: a map that may wait never reaches takeOne and so leaves the
    // count for later doNotWait maps.
    if (doNotWait && takeOne(stillDrawingMaps_))
        return GpuMapResult::StillDrawing;
    // This is the texture's own memory, not a copy, so the pointer is good only while the texture
    // lives and later copies into it show through.
    mapped->data = staging->data();
    mapped->rowPitch = staging->rowPitch();
    return GpuMapResult::Mapped;
}

std::shared_ptr<GpuSharedTexture> GpuDevice::createSharedTexture(int width, int height, GpuFormat format)
{
    if (gpuCreationFault(GpuCreationStep::SharedTexture))
        return nullptr;
    // Going through createTexture means the size limits and the Texture fault apply to shared
    // textures too.
    auto texture = createTexture(width, height, format);
    if (!texture)
        return nullptr;
    auto shared = std::make_shared<GpuSharedTexture>();
    shared->texture = std::move(texture);
    return shared;
}

namespace {

// One row past the caches: 16-byte streaming stores, the unaligned ends copied plainly.
void streamRow(std::uint8_t* destination, const std::uint8_t* source, std::size_t bytes)
{
#if defined(__SSE2__)
    // Streaming stores need a 16-byte aligned destination. An address ending in 5 gives a head of
    // 11 bytes, an aligned one gives 0 through the outer mask, and min keeps a very short row from
    // being overrun.
    const std::size_t head = std::min(bytes, (16 - (reinterpret_cast<std::uintptr_t>(destination) & 15)) & 15);
    std::memcpy(destination, source, head);
    std::size_t offset = head;
    for (; offset + 64 <= bytes; offset += 64) {
        const auto* from = reinterpret_cast<const __m128i*>(source + offset);
        auto* to = reinterpret_cast<__m128i*>(destination + offset);
        // Only the destination was aligned; the source may sit at any offset, so it is read with
        // unaligned loads.
        const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
        const __m128i c = _mm_loadu_si128(from + 2), d = _mm_loadu_si128(from + 3);
        _mm_stream_si128(to, a);
        _mm_stream_si128(to + 1, b);
        _mm_stream_si128(to + 2, c);
        _mm_stream_si128(to + 3, d);
    }
    // At most 63 bytes remain: an aligned row of 400 bytes streams 384 and copies the last 16
    // here.
    std::memcpy(destination + offset, source + offset, bytes - offset);
#else
    std::memcpy(destination, source, bytes);
#endif
}

bool copyTexture(const GpuTexture& source, GpuTexture& destination, bool streaming)
{
    if (source.format() != destination.format())
        return false;
    const int rows = std::min(source.height(), destination.height());
    // Every pixel is taken as 4 bytes. Rows are copied one by one because the two pitches may
    // differ, and padding after the shared width stays untouched.
    const std::size_t bytes = std::size_t(std::min(source.width(), destination.width())) * 4;
    auto copyRows = [&](int begin, int end) {
        if (!streaming) {
            for (int y = begin; y < end; ++y)
                std::memcpy(destination.row(y), source.row(y), bytes);
            return;
        }
        for (int y = begin; y < end; ++y)
            streamRow(destination.row(y), source.row(y), bytes);
#if defined(__SSE2__)
        _mm_sfence();  // the streamed rows are visible before the caller hears the copy is done
#endif
    };
    // parallelRows blocks until all rows are done, so the lambda may capture locals by reference.
    // A destination without a device is copied on the calling thread.
    if (GpuDevice* device = destination.device())
        device->rowPool().parallelRows(rows, copyRows);
    else
        copyRows(0, rows);
    return true;
}

} // namespace

bool copyGpuTexturesStreaming(const GpuTextureCopy* copies, int count)
{
    // An empty list succeeds even with a null pointer; a negative count or a null list with
    // entries fails.
    if (!copies || count <= 0)
        return count == 0;
    int totalRows = 0;
    for (int i = 0; i < count; ++i) {
        const GpuTextureCopy& copy = copies[i];
        // All pairs are checked before any row is copied, so a bad later pair cannot leave earlier
        // destinations changed.
        if (!copy.source || !copy.destination || copy.source->format() != copy.destination->format())
            return false;
        totalRows += std::min(copy.source->height(), copy.destination->height());
    }
    // Rows of all copies one after the other; a chunk may run from one copy into the next.
    auto copyRows = [&](int begin, int end) {
        int first = 0;
        for (int i = 0; i < count && begin < end; ++i) {
            const GpuTextureCopy& copy = copies[i];
            const int rows = std::min(copy.source->height(), copy.destination->height());
            const std::size_t bytes = std::size_t(std::min(copy.source->width(), copy.destination->width())) * 4;
            // first is where this copy starts in the joint numbering. With heights 1080 and 540, a
            // chunk 1000..1200 copies rows 1000 to 1079 of the first pair, then rows 0 to 119 of
            // the second.
            for (; begin < end && begin < first + rows; ++begin)
                streamRow(copy.destination->row(begin - first), copy.source->row(begin - first), bytes);
            first += rows;
        }
#if defined(__SSE2__)
        // The fence orders only the stores of its own thread, so each chunk issues one instead of
        // the caller doing it once at the end.
        _mm_sfence();
#endif
    };
    if (GpuDevice* device = copies[0].destination->device())
        device->rowPool().parallelRows(totalRows, copyRows);
    else
        copyRows(0, totalRows);
    return true;
}

bool copyGpuTexture(const GpuTexture& source, GpuTexture& destination)
{
    return copyTexture(source, destination, false);
}

bool copyGpuTextureStreaming(const GpuTexture& source, GpuTexture& destination)
{
    return copyTexture(source, destination, true);
}

} // namespace plovis::platform
