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

#include "platform/gpu/gpuframememory.h"
#include "platform/gpu/gpukeyedmutex.h"
#include "platform/gpu/gpurowpool.h"
#include "platform/gpu/gputexture.h"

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

enum class GpuCreationStep { Device, Texture, SharedTexture, FrameSegment, Count };
// While set, every creation of that step fails as an out-of-memory would (a frame segment that
// fails leaves its block in private memory). Any thread.
void setGpuCreationFault(GpuCreationStep step, bool fail);
bool gpuCreationFault(GpuCreationStep step);

// ---------------------------------------------------------------- devices and textures

class GpuDevice;

// The outcome of a map for reading: StillDrawing only for a map that was told not to wait.
enum class GpuMapResult { Mapped, StillDrawing, Failed };
struct GpuMappedTexture
{
    const std::uint8_t* data = nullptr;
    int rowPitch = 0;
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
    // A staging texture over memory the caller holds until the texture is gone: a copy into it
    // lands in that memory and mapForRead gives that memory back, so a reader can hand the bytes
    // on as they are instead of copying them out. Null as createTexture gives it (or when the
    // geometry is invalid).
    std::shared_ptr<GpuTexture> createStagingTextureOver(std::uint8_t* data, int width, int height, int rowPitch,
                                                         GpuFormat format = GpuFormat::Bgra8);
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
// Several such streaming copies in one call of the first destination's row pool, so its threads
// are woken and waited for once (the NDI readback's composite and layer). False, with nothing
// copied, when a pair's formats differ or a texture is missing.
struct GpuTextureCopy
{
    const GpuTexture* source = nullptr;
    GpuTexture* destination = nullptr;
};
bool copyGpuTexturesStreaming(const GpuTextureCopy* copies, int count);

} // namespace plovis::platform
