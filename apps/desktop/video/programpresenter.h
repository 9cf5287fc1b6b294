#pragma once

// Shows the program compositor's frames in a window (the program output, or a preview output).
//
// Between the compositor's device and the presenter's own device lies a ring of eight keyed
// shared textures: the compositor publishes each finished frame into a free slot without
// waiting (key 0 free, key 1 published), and the presenter thread takes the newest published
// frame, copies it into the back buffer (or, for the keystone pass, a texture of its own) and
// presents it without waiting for the display (a mailbox: the newest frame always wins, older
// ones are freed unseen). A frame the producer will not write again can be lent to a slot
// instead of copied into it (publishFrame): the slot holds it until the slot is freed. A lent
// frame in memory the display reads (GpuFrameMemory) at the window's size is presented from
// there, without the copy, and the swap chain holds it until the display has read it.
//
// Threads: construction, createSharedTextures, startThread, stop, join, destruction and the
// keystone writes on the GUI thread; publish on the compositor's render thread; everything on
// the presenter device and the swap chain on the presenter thread. The counters are atomics
// for health checks and statistics. Failure lines go to standard error (g_printerr); the
// PROGRAM_PRESENT_CONFIG and PROGRAM_PRESENT_TIMING lines to the application log.

#include "video/gpuenvironment.h"
#include "video/outputkernels.h"
#include "video/presenterevents.h"

#include "platform/gpu/gpu.h"
#include "platform/swapchain/swapchain.h"

#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class ProgramPresenter
{
public:
    static constexpr int kRingSlots = 8;
    static constexpr int kSwapChainBuffers = 3;
    static constexpr int kMaximumFrameLatency = 2;
    enum PublishResult { Published = 0, NoFreeSlot = 1, PublishFatal = 2 };
    using DeckTimestamps = std::array<std::int64_t, 2>;  // -1 = deck not composed

    ProgramPresenter(std::uint32_t width, std::uint32_t height, quintptr window);
    ~ProgramPresenter();
    ProgramPresenter(const ProgramPresenter&) = delete;
    ProgramPresenter& operator=(const ProgramPresenter&) = delete;

    // GUI thread. Creates the ring on the compositor's device for this display.
    bool createSharedTextures(const std::shared_ptr<plovis::platform::GpuDevice>& producer,
                              const DisplayTarget& display);
    // GUI thread. Starts the presenter thread and waits (at most the init time-out, 8 s) until
    // it has made its device and swap chain.
    bool startThread();
    // GUI thread: signals the stop event, joins the thread and releases the ring.
    void stop();
    void join();

    // Render thread: copies the frame into a free slot (else the oldest published one).
    int publish(plovis::platform::GpuTexture* frame, const DeckTimestamps& deckTimestamps);
    // Render thread: the same without the copy; the slot keeps the frame (and whatever its
    // owner ties to it) until the presenter has taken it or passed it over, so the frame must
    // not change any more.
    int publishFrame(std::shared_ptr<const plovis::platform::GpuTexture> frame, const DeckTimestamps& deckTimestamps);

    // GUI thread writes, presenter reads at every present.
    void setKeystone(const Homography& homography, bool enabled);
    void setTestPattern(bool enabled);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    quintptr window() const { return window_; }
    bool isRingReady() const { return ringReady_.load(); }
    bool isRunning() const { return thread_.joinable(); }
    std::uint64_t presentCount() const { return presentCount_.load(); }
    std::uint64_t missedIntervalCount() const { return missedIntervals_.load(); }
    std::uint64_t consumedCount() const { return consumedCount_.load(); }
    std::uint64_t freshPresentCount() const { return freshPresentCount_.load(); }
    // Presents of a lent frame straight from its memory, without the copy into the back buffer.
    std::uint64_t directPresentCount() const { return directPresentCount_.load(); }
    std::uint64_t publishCount() const { return publishCounter_.load(); }
    bool isFatal() const { return fatal_.load(); }
    // The presenter thread's system thread id (diagnostics, benchmarks); 0 before it runs.
    std::uint32_t threadId() const { return threadId_.load(); }
    // Render thread: true once after the picture must be presented again although it did not
    // change (a keystone or test-pattern change, a present that found no frame to show), so the
    // compositor composes and publishes the next tick instead of repeating it.
    bool takeFrameRequest() { return frameWanted_.exchange(false); }
    // Any thread: the window lost its picture (uncovered, shown again); the next tick is
    // composed and presented even when nothing changed.
    void requestRepaint() { frameWanted_.store(true); }

    // Any thread: what the timing line names as the window's display right now and whether
    // this process owns the foreground (the GUI thread keeps them current).
    void setDisplayState(const QString& displayName, std::uint32_t refreshNumerator,
                         std::uint32_t refreshDenominator, bool foreground);

    // The missed display refreshes a present `deltaMs` after the previous one stands for.
    static std::uint64_t missedIntervalsForGap(double deltaMs);

    // Steps of the thread body. Tests call them directly on one thread (without startThread)
    // to drive the ring and the mailbox step by step.
    bool createDevice();
    bool consumeLatest();
    bool present();
    void releaseDeviceResources();
    plovis::platform::SwapChain* swapChain() const { return swapChain_.get(); }
    std::uint64_t lastConsumedSequence() const { return lastConsumedSequence_; }
    DeckTimestamps latestTimestamps() const { return latestTimestamps_; }

    // Tests: the init time-out, a hook run at the start of the thread's initialisation, and a
    // keystone pass whose preparation fails (then the plain copy is shown).
    void setInitTimeoutForTesting(int milliseconds) { initTimeoutMs_ = milliseconds; }
    void setInitHookForTesting(std::function<void()> hook) { initHook_ = std::move(hook); }
    void setKeystoneFaultForTesting(bool fail) { keystoneFault_ = fail; }
    int keystonePrepareAttempts() const { return keystonePrepareAttempts_; }
    plovis::platform::GpuSharedTexture* ringSlotForTesting(int index) { return slots_[std::size_t(index)].texture.get(); }

private:
    struct RingSlot
    {
        std::shared_ptr<plovis::platform::GpuSharedTexture> texture;
        std::uint64_t sequence = 0;  // 0 = never published; written and read under the slot's key
        DeckTimestamps deckTimestamps{-1, -1};
        std::shared_ptr<const plovis::platform::GpuTexture> lent;  // the published frame when lent, under the key
    };

    bool acceptsFrame(const plovis::platform::GpuTexture* frame);
    int takeFreeSlot();
    int finishPublish(int slot, const DeckTimestamps& deckTimestamps);

    bool finishPresent(plovis::platform::SwapChainPresentResult result);
    void run();
    bool drawKeystone(plovis::platform::GpuTexture& backBuffer);
    bool prepareKeystone();
    void releaseSharedTextures();
    void fail(const char* step, unsigned long code);
    void writeTimingLine(double interval, std::uint64_t loops, std::uint64_t mailboxMisses,
                         std::uint64_t latencyTimeouts, const double sums[4], const double maxima[4],
                         std::uint64_t publishedBase);

    const std::uint32_t width_;
    const std::uint32_t height_;
    const quintptr window_;
    DisplayTarget display_;
    std::shared_ptr<plovis::platform::GpuDevice> producerDevice_;
    std::array<RingSlot, kRingSlots> slots_;
    std::uint64_t nextWriteIndex_ = 0;  // producer only
    std::atomic<std::uint64_t> publishCounter_{0};
    std::atomic<bool> ringReady_{false};
    PresenterEvents events_;
    std::thread thread_;

    std::mutex initLock_;
    std::condition_variable initCondition_;
    bool initDone_ = false;
    bool initOk_ = false;
    int initTimeoutMs_ = 8000;
    std::function<void()> initHook_;

    // Presenter thread only.
    std::shared_ptr<plovis::platform::GpuDevice> presenterDevice_;
    std::shared_ptr<plovis::platform::GpuTexture> latestTexture_;
    std::unique_ptr<plovis::platform::SwapChain> swapChain_;
    std::uint64_t lastConsumedSequence_ = 0;
    std::int64_t lastPresentTimeNs_ = 0;
    DeckTimestamps latestTimestamps_{-1, -1};
    DeckTimestamps lastPresentedTimestamps_{-1, -1};
    plovis::platform::GpuTexture* latestInBack_ = nullptr;  // the back buffer the consumed frame went into
    std::shared_ptr<const plovis::platform::GpuTexture> direct_;  // the consumed frame, shown from where it lies
    bool latestValid_ = false;                              // latestTexture_ holds the consumed frame
    std::uint64_t publishedAtLastPresent_ = 0;
    bool notPresented_ = false;
    std::uint64_t busyCount_ = 0;
    std::uint64_t occludedCount_ = 0;
    bool keystoneReady_ = false;
    bool keystoneAttempted_ = false;
    bool keystoneFault_ = false;
    int keystonePrepareAttempts_ = 0;

    std::atomic<bool> frameWanted_{false};
    std::atomic<std::uint64_t> presentCount_{0};
    std::atomic<std::uint64_t> missedIntervals_{0};
    std::atomic<std::uint64_t> consumedCount_{0};
    std::atomic<std::uint64_t> freshPresentCount_{0};
    std::atomic<std::uint64_t> directPresentCount_{0};
    std::atomic<std::uint64_t> copyWaitTimeouts_{0};
    std::atomic<bool> fatal_{false};
    std::atomic<std::uint32_t> threadId_{0};

    std::mutex keystoneLock_;  // guards homography_
    Homography homography_ = kIdentityHomography;
    std::atomic<bool> keystoneEnabled_{false};
    std::atomic<bool> testPattern_{false};

    std::mutex displayStateLock_;  // guards the four fields below
    QString displayName_;
    std::uint32_t displayRefreshNumerator_ = 0;
    std::uint32_t displayRefreshDenominator_ = 0;
    bool foreground_ = false;
};
