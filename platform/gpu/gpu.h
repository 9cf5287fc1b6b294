#pragma once

// The GPU as the video engine sees it: adapters with their outputs, devices, textures in
// system memory, keyed shared textures and a row pool that runs the pixel kernels.
//
// Linux backing: there is no Direct3D here, so the engine composes on the CPU. A built-in
// "CPU compositor" adapter is always listed (it is a hardware adapter for the engine's
// purposes, never flagged software) and owns every display; real GPUs found under
// /sys/class/drm are listed after it for information. Textures are 64-byte aligned BGRA
// blocks; shared textures live in one address space and are guarded by atomic keys.
//
// Test double: setGpuSystem() installs another adapter and display source; the environment
// variable "ORVANE_GPU_SIMULATION" names a JSON file that replaces the adapter list (read
// again on every enumeration, so a test can change it between calls); setGpuCreationFault()
// makes one creation step fail.

#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace plovis::platform {

// ---------------------------------------------------------------- adapters and displays

struct GpuOutputDescription
{
    QString deviceName;  // the display's device name, also the key for refresh-rate queries
    int left = 0, top = 0, right = 0, bottom = 0;  // desktop rectangle
    bool descriptionReadable = true;
    quintptr monitor = 0;  // the monitor this output shows (0 = unknown)
};

struct GpuAdapterDescription
{
    QString description;
    bool descriptionReadable = true;
    std::uint32_t vendorId = 0, deviceId = 0, subSysId = 0, revision = 0;
    std::int64_t luid = 0;  // high part << 32 | low part
    bool software = false;
    std::optional<std::array<std::uint16_t, 4>> driverVersion;  // highest part first
    std::uint64_t dedicatedVideoMemory = 0;  // bytes
    std::uint64_t sharedSystemMemory = 0;    // bytes
    QList<GpuOutputDescription> outputs;
};

// The built-in adapter on which the engine composes.
inline constexpr std::int64_t kCpuCompositorLuid = 1;
inline const char* const kCpuCompositorName = "CPU compositor";
GpuAdapterDescription cpuCompositorAdapter();

enum class GpuPreference { HighPerformance, MinimumPower };

// The monitor nearest to a window, as far as the platform knows it.
struct GpuWindowDisplay
{
    quintptr monitor = 0;  // 0 = none
    QString deviceName;
};

// Source of adapters and displays; one process-wide instance (gpuSystem()).
class GpuSystem
{
public:
    virtual ~GpuSystem() = default;
    // Adapters in enumeration order, software ones included (callers filter); nullopt when
    // the list cannot be read at all (the "no factory" case).
    virtual std::optional<QList<GpuAdapterDescription>> enumerateAdapters() = 0;
    // Index into enumerateAdapters() of the first adapter by preference; nullopt when the
    // platform cannot rank adapters.
    virtual std::optional<int> adapterByPreference(GpuPreference preference) = 0;
    // The monitor nearest to a native window; nullopt for a null or vanished window, or when
    // the monitor cannot be read.
    virtual std::optional<GpuWindowDisplay> displayForWindow(quintptr window) = 0;
    // Refresh rate of the display with this device name (compared ignoring case).
    virtual bool refreshRate(const QString& deviceName, std::uint32_t* numerator,
                             std::uint32_t* denominator) = 0;
};

// The installed system: the test double when one was set, else the Linux one. GUI thread.
GpuSystem& gpuSystem();
// Installs a test double (nullptr restores the Linux system). The caller keeps ownership.
void setGpuSystem(GpuSystem* system);
// Reads a simulation file (see README.md); nullopt when it cannot be read or parsed.
std::optional<QList<GpuAdapterDescription>> readSimulatedAdapters(const QString& path,
                                                                  QString* error = nullptr);

// ---------------------------------------------------------------- fault injection

enum class GpuCreationStep { Device, Texture, SharedTexture, Count };
// While set, every creation of that step fails as an out-of-memory would. Any thread.
void setGpuCreationFault(GpuCreationStep step, bool fail);
bool gpuCreationFault(GpuCreationStep step);

// ---------------------------------------------------------------- row pool

// A few worker threads that split rows of one kernel call; the calling thread takes part,
// so a call with one thread runs inline. parallelRows blocks until every row is done and
// must not be called from inside a kernel. Calls from several threads are serialised.
// Waking a sleeping thread can take longer than a chunk of rows, so the caller spins for up to
// 0.1 ms while the last chunks finish, and the workers spin as long after a call while calls
// have lately come that close together (passes of one tick); a pool called once a frame has
// them sleep at once.
class GpuRowPool
{
public:
    explicit GpuRowPool(int threadCount);
    ~GpuRowPool();
    GpuRowPool(const GpuRowPool&) = delete;
    GpuRowPool& operator=(const GpuRowPool&) = delete;

    int threadCount() const { return int(workers_.size()) + 1; }
    void parallelRows(int rowCount, const std::function<void(int rowBegin, int rowEnd)>& kernel);

    // CPU time all threads of the pool spent spinning so far (waiting for work or for the last
    // chunks), in nanoseconds: what a measurement of the kernels' own cost leaves out.
    std::uint64_t spinCpuNanoseconds() const { return spinCpuNanoseconds_.load(std::memory_order_relaxed); }

private:
    void workerLoop();
    bool runChunks();

    std::mutex callMutex_;  // one call at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
    // The job: written under mutex_ while no worker is inside it; workers join under mutex_.
    const std::function<void(int, int)>* kernel_ = nullptr;
    int rowCount_ = 0, chunkRows_ = 1;
    std::atomic<int> nextRow_{0};
    // Also read without the lock, by threads that spin briefly before they sleep.
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<int> busyWorkers_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> spinCpuNanoseconds_{0};
    // Under callMutex_: when the last call ended, and which of the last gaps were short.
    std::chrono::steady_clock::time_point lastCallEnd_{};
    unsigned shortGaps_ = 0;
    std::atomic<bool> spinAfterCall_{false};
};

// ---------------------------------------------------------------- devices and textures

enum class GpuFormat { Bgra8, Rgba8 };  // four bytes per pixel, alpha in the fourth byte

class GpuDevice;

// The outcome of a map for reading: StillDrawing only for a map that was told not to wait.
enum class GpuMapResult { Mapped, StillDrawing, Failed };
struct GpuMappedTexture
{
    const std::uint8_t* data = nullptr;
    int rowPitch = 0;
};

// One 2D texture of four-byte pixels. Owned textures are 64-byte aligned with a row pitch
// that is a multiple of 64; wrapped ones borrow memory that must outlive them. A texture is
// written by one thread at a time (the renderer of a tick); nothing here locks it.
class GpuTexture
{
public:
    ~GpuTexture();
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;

    // Borrowed memory, e.g. a mapped frame of a pipeline. Null when the geometry is invalid.
    static std::unique_ptr<GpuTexture> wrap(std::shared_ptr<GpuDevice> device, std::uint8_t* data,
                                            int width, int height, int rowPitch, GpuFormat format);

    int width() const { return width_; }
    int height() const { return height_; }
    int rowPitch() const { return rowPitch_; }
    GpuFormat format() const { return format_; }
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::uint8_t* row(int y) { return data_ + std::size_t(y) * std::size_t(rowPitch_); }
    const std::uint8_t* row(int y) const { return data_ + std::size_t(y) * std::size_t(rowPitch_); }
    GpuDevice* device() const { return device_.get(); }
    const std::shared_ptr<GpuDevice>& deviceRef() const { return device_; }

private:
    friend class GpuDevice;
    GpuTexture() = default;

    std::shared_ptr<GpuDevice> device_;
    std::uint8_t* data_ = nullptr;
    bool owned_ = false;
    int width_ = 0, height_ = 0, rowPitch_ = 0;
    GpuFormat format_ = GpuFormat::Bgra8;
};

enum class GpuKeyedAcquire { Acquired, TimedOut, Failed };

// The key of a shared texture: whoever acquires with the key the texture was last released
// with holds it until it releases it with a (possibly other) key. A zero time-out never waits.
class GpuKeyedMutex
{
public:
    GpuKeyedAcquire acquire(std::uint64_t key, int timeoutMs);
    // False when the mutex was not held.
    bool release(std::uint64_t key);

private:
    static constexpr std::uint64_t kHeld = std::uint64_t(1) << 63;
    std::atomic<std::uint64_t> state_{0};  // the release key, with kHeld while held
};

// A texture shared between devices of one adapter, with its key (0 after creation).
struct GpuSharedTexture
{
    std::shared_ptr<GpuTexture> texture;
    GpuKeyedMutex keyedMutex;
};

// A device on an adapter. Created on any thread; its row pool serves the kernels of
// whoever renders with it. removedReason() is 0 while the device works.
class GpuDevice : public std::enable_shared_from_this<GpuDevice>
{
public:
    // Null with an error text when the adapter is unknown or creation fails.
    static std::shared_ptr<GpuDevice> create(std::int64_t adapterLuid, QString* error = nullptr,
                                             int threadCount = 4);
    ~GpuDevice();

    std::int64_t adapterLuid() const { return adapterLuid_; }
    GpuRowPool& rowPool() { return pool_; }

    // Null when the size is outside 1..16384 or memory is short.
    std::shared_ptr<GpuTexture> createTexture(int width, int height, GpuFormat format = GpuFormat::Bgra8);
    std::shared_ptr<GpuSharedTexture> createSharedTexture(int width, int height,
                                                          GpuFormat format = GpuFormat::Bgra8);

    // A CPU-readable texture for reading results back (one mip level, one sample). Null as
    // createTexture gives it.
    std::shared_ptr<GpuTexture> createStagingTexture(int width, int height, GpuFormat format = GpuFormat::Bgra8)
    {
        return createTexture(width, height, format);
    }
    // Maps a staging texture for reading. A copy into it on this device completes at once, so a
    // map succeeds at once; with doNotWait a simulated device answers StillDrawing first (see
    // simulateStillDrawing), as a GPU that has not reached the copy yet would. Failed for a null
    // texture or one of another device. Nothing to unmap on this device.
    GpuMapResult mapForRead(const GpuTexture* staging, bool doNotWait, GpuMappedTexture* mapped);
    // Test double: that many of the next maps answer StillDrawing (doNotWait maps only) or Failed.
    void simulateStillDrawing(int maps) { stillDrawingMaps_.store(std::max(0, maps)); }
    void simulateMapFailures(int maps) { failingMaps_.store(std::max(0, maps)); }

    // 0 while the device works, else the failure code of its loss (HRESULT form).
    std::uint32_t removedReason() const { return removedReason_.load(); }
    // Loses the device (tests, and a future driver watch).
    void markRemoved(std::uint32_t reason) { removedReason_.store(reason); }

private:
    GpuDevice(std::int64_t adapterLuid, int threadCount);

    std::int64_t adapterLuid_;
    GpuRowPool pool_;
    std::atomic<std::uint32_t> removedReason_{0};
    std::atomic<int> stillDrawingMaps_{0};
    std::atomic<int> failingMaps_{0};
};

inline constexpr int kGpuMaxTextureSize = 16384;

// A render target view of a texture as a reader of it sees it. Textures here have one mip level,
// one array slice and one sample; a view can still name others, which such a reader refuses.
enum class GpuViewDimension { Texture2D, Texture2DArray, Other };
struct GpuTextureView
{
    GpuTexture* texture = nullptr;
    GpuViewDimension dimension = GpuViewDimension::Texture2D;
    int mipSlice = 0;
    int firstArraySlice = 0;
    int arraySize = 1;
    int sampleCount = 1;  // of the texture
};

// Copies the overlapping area of two textures of the same format (CopyResource); false when
// the formats differ. Runs on the destination device's row pool.
bool copyGpuTexture(const GpuTexture& source, GpuTexture& destination);
// The same with streaming stores that bypass the caches: for a destination nothing in this
// process reads again soon (a back buffer the display server reads), where they save the
// destination's reads and leave the caches to the next frame's work.
bool copyGpuTextureStreaming(const GpuTexture& source, GpuTexture& destination);

} // namespace plovis::platform
