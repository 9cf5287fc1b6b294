#pragma once

// Swap chains: the presenter's way of showing frames in a native window.
//
// Linux backing: MIT-SHM images put onto the X11 window from the presenting thread through a
// display connection of its own (plain XPutImage when the server has no shared memory). The
// buffers keep the size they were made with; a window of another size gets them stretched to
// its area. A present never waits for the server: when every buffer is still being read by
// the server the present reports StillDrawing. The display's pacing is a simulated vertical
// blank at its refresh rate behind a frame-latency wait (at most two frames ahead).
//
// Test double: MemorySwapChain keeps the last presented image for tests to read, can be told
// to report an occluded, busy or failed present, and has a vertical blank that a test can
// drive by hand. setSwapChainSystem() installs a system that makes such chains (or any other).

#include "platform/gpu/gpu.h"
#include "platform/swapchain/vblanktimer.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace plovis::platform {

struct SwapChainDescription
{
    int width = 0;                 // buffer size in pixels
    int height = 0;
    int bufferCount = 3;
    int maximumFrameLatency = 2;   // frames that may be queued ahead of the display
    std::uint32_t refreshNumerator = 60;  // display refresh for the simulated vertical blank
    std::uint32_t refreshDenominator = 1;
    bool keepAspect = false;       // a window of another shape shows the buffers fitted, black around
};

enum class SwapChainPresentResult {
    Presented,     // the frame went to the window (an unmapped window counts as presented)
    Occluded,      // nothing of the window can be seen; not an error
    StillDrawing,  // every buffer is still in use by the display; not an error
    Failed,        // the chain is unusable; failureText() says why
};

// One swap chain on one window. Made, used and destroyed on one thread (the presenter's).
class SwapChain
{
public:
    virtual ~SwapChain() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int bufferCount() const = 0;
    virtual int maximumFrameLatency() const = 0;
    // The buffer the next present shows (description size, BGRA); null when the chain failed.
    virtual GpuTexture* backBuffer() = 0;
    // Shows the back buffer; never blocks.
    virtual SwapChainPresentResult present() = 0;
    // A frame shown from where it lies, without the copy into the back buffer: prepareDirect
    // answers whether presentDirect can show this frame next (frame memory the display reads,
    // see GpuFrameMemory, of the chain's size in packed rows, with room among the frames in
    // flight); when not, copy it into backBuffer() and present(). presentDirect holds the frame
    // until the display has read it, then lets it go; it never blocks.
    virtual bool prepareDirect(const GpuTexture& /*frame*/) { return false; }
    virtual SwapChainPresentResult presentDirect(std::shared_ptr<const GpuTexture> /*frame*/)
    {
        return SwapChainPresentResult::Failed;
    }
    // Shows a frame of any size as present() would show it copied into the back buffer; a chain
    // that stretches its buffers onto the window may stretch straight from the frame instead,
    // leaving the back buffer as it was. The frame is read before the call returns.
    virtual SwapChainPresentResult presentFrame(const GpuTexture& frame)
    {
        GpuTexture* back = backBuffer();
        if (!back)
            return SwapChainPresentResult::Failed;
        copyGpuTexture(frame, *back);
        return present();
    }
    // The frame-latency waitable: waits at most timeoutMs until the display takes another frame.
    virtual LatencyWaitResult waitForFrameLatency(int timeoutMs) = 0;
    virtual QString failureText() const = 0;
};

// Why a swap chain could not be made.
enum class SwapChainError { None, WindowGone, Unavailable, OutOfMemory };

// Makes swap chains and answers whether a native window still exists. Any thread.
class SwapChainSystem
{
public:
    virtual ~SwapChainSystem() = default;
    virtual bool windowExists(quintptr window) = 0;
    // `device` lends its row pool to stretching; the chain keeps a reference.
    virtual std::unique_ptr<SwapChain> create(quintptr window, const SwapChainDescription& description,
                                              const std::shared_ptr<GpuDevice>& device, SwapChainError* error,
                                              QString* errorText) = 0;
};

// The installed system: the test double when set, else the X11 one (a memory one on a Qt
// platform other than xcb, so headless runs of the program still present somewhere).
SwapChainSystem& swapChainSystem();
// Installs a test double (nullptr restores the default). The caller keeps ownership.
void setSwapChainSystem(SwapChainSystem* system);

// The test double. Everything may be called from any thread; present and the back buffer
// belong to the presenting thread.
class MemorySwapChain final : public SwapChain
{
public:
    MemorySwapChain(const SwapChainDescription& description, std::shared_ptr<GpuDevice> device);
    ~MemorySwapChain() override;

    int width() const override { return description_.width; }
    int height() const override { return description_.height; }
    int bufferCount() const override { return description_.bufferCount; }
    int maximumFrameLatency() const override { return description_.maximumFrameLatency; }
    GpuTexture* backBuffer() override;
    SwapChainPresentResult present() override;
    bool prepareDirect(const GpuTexture& frame) override;
    SwapChainPresentResult presentDirect(std::shared_ptr<const GpuTexture> frame) override;
    LatencyWaitResult waitForFrameLatency(int timeoutMs) override;
    QString failureText() const override;

    // Results the next presents report instead of presenting (queued, oldest first).
    void injectPresentResults(const std::vector<SwapChainPresentResult>& results);
    // Direct presents, off until a test allows them: frames in frame memory of the chain's size
    // are then shown from where they lie and held, as a display would read them, until the test
    // lets them go (at most bufferCount at a time).
    void setDirectPresentAllowed(bool allowed);
    void completeDirectFrames();
    int heldDirectFrames() const;
    std::uint64_t directPresentedCount() const;
    VblankTimer& vblank() { return vblank_; }

    // Copy of the last presented image (BGRA, tightly packed); empty before the first.
    std::vector<std::uint8_t> lastImage() const;
    std::uint64_t presentedCount() const;
    std::uint64_t presentCalls() const;

private:
    // The next injected result, when one is queued (under the lock).
    bool takeInjected(SwapChainPresentResult* result);
    void keepImage(const GpuTexture& image);  // under the lock

    SwapChainDescription description_;
    std::shared_ptr<GpuDevice> device_;
    std::vector<std::shared_ptr<GpuTexture>> buffers_;
    int backIndex_ = 0;
    VblankTimer vblank_;
    mutable std::mutex mutex_;  // guards the fields below
    std::deque<SwapChainPresentResult> injected_;
    std::vector<std::uint8_t> lastImage_;
    std::uint64_t presented_ = 0;
    std::uint64_t calls_ = 0;
    bool directAllowed_ = false;
    std::vector<std::shared_ptr<const GpuTexture>> directFrames_;
    std::uint64_t directPresented_ = 0;
    QString failure_;
    std::function<void(MemorySwapChain*)> onDestroyed_;  // set once by the system that made it
    friend class MemorySwapChainSystem;
};

// Stretches a BGRA picture over another (nearest sample, rows split over the pool when given).
void stretchBgra(const GpuTexture& source, std::uint8_t* destination, int destinationWidth, int destinationHeight,
                 int destinationPitch, GpuRowPool* pool);

} // namespace plovis::platform
