// Devices, textures, keyed mutexes and the row pool of the CPU compositor.

#include "platform/gpu/gpu.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include <time.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plovis::platform {

namespace {

std::atomic<bool> creationFaults[int(GpuCreationStep::Count)];

constexpr std::size_t kAlignment = 64;

} // namespace

void setGpuCreationFault(GpuCreationStep step, bool fail)
{
    if (step < GpuCreationStep::Count)
        creationFaults[int(step)].store(fail);
}

bool gpuCreationFault(GpuCreationStep step)
{
    return step < GpuCreationStep::Count && creationFaults[int(step)].load();
}

// ---------------------------------------------------------------- row pool

GpuRowPool::GpuRowPool(int threadCount)
{
    const int extra = std::clamp(threadCount, 1, 64) - 1;
    workers_.reserve(std::size_t(extra));
    for (int i = 0; i < extra; ++i) {
        try {
            workers_.emplace_back([this] { workerLoop(); });
        } catch (const std::system_error&) {
            break;  // fewer helpers; the caller still does the work
        }
    }
}

GpuRowPool::~GpuRowPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_.store(true);
    }
    wake_.notify_all();
    for (auto& worker : workers_)
        worker.join();
}

namespace {

// Waking a sleeping thread can take longer than a chunk of rows, so both sides spin this long
// before they sleep: long enough for the next call of the same tick (a pass right after the
// compose), short of the milliseconds between frames, where a spin would only burn CPU.
constexpr auto kSpinTime = std::chrono::microseconds(100);
// The workers spin after a call only while one of this many gaps between calls was shorter than
// the spin: a pool called once a frame lets them sleep at once.
constexpr unsigned kGapHistory = 4;

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

std::uint64_t threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::uint64_t(now.tv_sec) * 1000000000u + std::uint64_t(now.tv_nsec);
}

// Spins until done() or the spin time is over; the CPU time it took is added to spent.
template <typename Done>
void spinBriefly(const Done& done, std::atomic<std::uint64_t>& spent)
{
    if (done())
        return;
    const std::uint64_t cpuStart = threadCpuNanoseconds();
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    while (!done()) {
        for (int i = 0; i < 64; ++i)
            cpuRelax();
        if (std::chrono::steady_clock::now() >= until)
            break;
    }
    spent.fetch_add(threadCpuNanoseconds() - cpuStart, std::memory_order_relaxed);
}

} // namespace

bool GpuRowPool::runChunks()
{
    const auto* kernel = kernel_;
    bool ranAny = false;
    for (;;) {
        const int begin = nextRow_.fetch_add(chunkRows_);
        if (begin >= rowCount_)
            return ranAny;
        (*kernel)(begin, std::min(rowCount_, begin + chunkRows_));
        ranAny = true;
    }
}

void GpuRowPool::workerLoop()
{
    std::uint64_t seen = 0;
    for (;;) {
        if (spinAfterCall_.load(std::memory_order_relaxed))
            spinBriefly([&] { return stopping_.load() || generation_.load() != seen; }, spinCpuNanoseconds_);
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_.load() || generation_.load() != seen; });
        if (stopping_.load())
            return;
        seen = generation_.load();
        busyWorkers_.fetch_add(1);
        lock.unlock();
        runChunks();
        lock.lock();
        if (busyWorkers_.fetch_sub(1) == 1)
            done_.notify_all();
    }
}

void GpuRowPool::parallelRows(int rowCount, const std::function<void(int, int)>& kernel)
{
    if (rowCount <= 0)
        return;
    if (workers_.empty() || rowCount < 2) {
        kernel(0, rowCount);
        return;
    }
    std::lock_guard call(callMutex_);
    // Whether the next call will likely come before a spinning worker would go to sleep.
    const auto start = std::chrono::steady_clock::now();
    shortGaps_ = ((shortGaps_ << 1) | (start - lastCallEnd_ < kSpinTime ? 1u : 0u)) & ((1u << kGapHistory) - 1);
    spinAfterCall_.store(shortGaps_ != 0, std::memory_order_relaxed);
    {
        std::unique_lock lock(mutex_);
        // A worker that joined the previous job late may still be leaving it; the job fields
        // change only once it is out.
        done_.wait(lock, [&] { return busyWorkers_.load() == 0; });
        kernel_ = &kernel;
        rowCount_ = rowCount;
        // Several chunks per thread keep the threads level when rows cost differently.
        chunkRows_ = std::max(1, rowCount / (threadCount() * 4));
        nextRow_.store(0);
        generation_.fetch_add(1);
    }
    wake_.notify_all();
    runChunks();
    // Workers that have not joined yet find no rows left; wait only for those inside a chunk.
    spinBriefly([&] { return busyWorkers_.load() == 0; }, spinCpuNanoseconds_);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return busyWorkers_.load() == 0; });
    lastCallEnd_ = std::chrono::steady_clock::now();
}

// ---------------------------------------------------------------- textures

GpuTexture::~GpuTexture()
{
    if (owned_)
        std::free(data_);
}

std::unique_ptr<GpuTexture> GpuTexture::wrap(std::shared_ptr<GpuDevice> device, std::uint8_t* data,
                                             int width, int height, int rowPitch, GpuFormat format)
{
    if (!data || width <= 0 || height <= 0 || width > kGpuMaxTextureSize || height > kGpuMaxTextureSize
        || rowPitch < width * 4)
        return nullptr;
    std::unique_ptr<GpuTexture> texture(new GpuTexture);
    texture->device_ = std::move(device);
    texture->data_ = data;
    texture->width_ = width;
    texture->height_ = height;
    texture->rowPitch_ = rowPitch;
    texture->format_ = format;
    return texture;
}

GpuKeyedAcquire GpuKeyedMutex::acquire(std::uint64_t key, int timeoutMs)
{
    if (key & kHeld)
        return GpuKeyedAcquire::Failed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        std::uint64_t expected = key;
        if (state_.compare_exchange_strong(expected, key | kHeld, std::memory_order_acquire))
            return GpuKeyedAcquire::Acquired;
        if (timeoutMs <= 0 || std::chrono::steady_clock::now() >= deadline)
            return GpuKeyedAcquire::TimedOut;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

bool GpuKeyedMutex::release(std::uint64_t key)
{
    if (key & kHeld)
        return false;
    std::uint64_t current = state_.load(std::memory_order_relaxed);
    while (current & kHeld) {
        if (state_.compare_exchange_weak(current, key, std::memory_order_release))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- devices

GpuDevice::GpuDevice(std::int64_t adapterLuid, int threadCount)
    : adapterLuid_(adapterLuid)
    , pool_(threadCount)
{
}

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
    const std::size_t pitch = (std::size_t(width) * 4 + kAlignment - 1) / kAlignment * kAlignment;
    const std::size_t bytes = pitch * std::size_t(height);
    auto* data = static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, bytes));
    if (!data)
        return nullptr;
    std::memset(data, 0, bytes);
    std::shared_ptr<GpuTexture> texture(new GpuTexture);
    texture->device_ = shared_from_this();
    texture->data_ = data;
    texture->owned_ = true;
    texture->width_ = width;
    texture->height_ = height;
    texture->rowPitch_ = int(pitch);
    texture->format_ = format;
    return texture;
}

GpuMapResult GpuDevice::mapForRead(const GpuTexture* staging, bool doNotWait, GpuMappedTexture* mapped)
{
    if (!staging || staging->device() != this || !mapped)
        return GpuMapResult::Failed;
    const auto takeOne = [](std::atomic<int>& counter) {
        int left = counter.load();
        while (left > 0 && !counter.compare_exchange_weak(left, left - 1)) {
        }
        return left > 0;
    };
    if (takeOne(failingMaps_))
        return GpuMapResult::Failed;
    if (doNotWait && takeOne(stillDrawingMaps_))
        return GpuMapResult::StillDrawing;
    mapped->data = staging->data();
    mapped->rowPitch = staging->rowPitch();
    return GpuMapResult::Mapped;
}

std::shared_ptr<GpuSharedTexture> GpuDevice::createSharedTexture(int width, int height, GpuFormat format)
{
    if (gpuCreationFault(GpuCreationStep::SharedTexture))
        return nullptr;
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
    const std::size_t head = std::min(bytes, (16 - (reinterpret_cast<std::uintptr_t>(destination) & 15)) & 15);
    std::memcpy(destination, source, head);
    std::size_t offset = head;
    for (; offset + 64 <= bytes; offset += 64) {
        const auto* from = reinterpret_cast<const __m128i*>(source + offset);
        auto* to = reinterpret_cast<__m128i*>(destination + offset);
        const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
        const __m128i c = _mm_loadu_si128(from + 2), d = _mm_loadu_si128(from + 3);
        _mm_stream_si128(to, a);
        _mm_stream_si128(to + 1, b);
        _mm_stream_si128(to + 2, c);
        _mm_stream_si128(to + 3, d);
    }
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
    if (GpuDevice* device = destination.device())
        device->rowPool().parallelRows(rows, copyRows);
    else
        copyRows(0, rows);
    return true;
}

} // namespace

bool copyGpuTexture(const GpuTexture& source, GpuTexture& destination)
{
    return copyTexture(source, destination, false);
}

bool copyGpuTextureStreaming(const GpuTexture& source, GpuTexture& destination)
{
    return copyTexture(source, destination, true);
}

} // namespace plovis::platform
