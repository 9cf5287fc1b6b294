/*
 * Carries composed frames from a producer thread to a window through a ring of slots, each guarded
 * by a keyed mutex. The producer fills a slot and signals; the presenter thread wakes, takes the
 * newest published frame, frees all the slots it took and presents. The calls go in the order
 * createSharedTextures(), startThread(), publish() or publishFrame(), then stop(). Device, swap
 * chain and latest texture are made, used and released on the presenter thread. The two sides
 * share the slots, some atomics and a few locked settings, and fatal_ ends the work of both.
 */
#include "video/programpresenter.h"

#include <QDebug>
#include <QStringList>

#include <glib.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>
#include <utility>

using plovis::platform::GpuKeyedAcquire;
using plovis::platform::GpuTexture;
using plovis::platform::SwapChainPresentResult;

namespace {

// The failure codes the lines carry, in the form operators and logs know them.
constexpr unsigned long kOutOfMemory = 0x8007000eUL;
constexpr unsigned long kInvalidCall = 0x887a0001UL;
constexpr unsigned long kDeviceRemoved = 0x887a0005UL;
constexpr unsigned long kUnspecifiedFailure = 0x80004005UL;
// A slot's key tells whose turn it is: the producer releases with the published key, the presenter
// with the free key. The slot's other fields are touched under the same mutex, so they need no
// lock of their own.
constexpr std::uint64_t kFreeKey = 0;
constexpr std::uint64_t kPublishedKey = 1;

// The steady clock does not jump when the wall time is set, so differences between two readings
// are never negative.
std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double millisecondsSince(std::int64_t startNs)
{
    return double(steadyNs() - startNs) / 1e6;
}

void addTime(double sums[4], double maxima[4], int index, double ms)
{
    sums[index] += ms;
    maxima[index] = std::max(maxima[index], ms);
}

} // namespace

// ---------------------------------------------------------------- presenter

ProgramPresenter::ProgramPresenter(std::uint32_t width, std::uint32_t height, quintptr window)
    : width_(width)
    , height_(height)
    , window_(window)
{
}

// stop() joins the thread first, so the release below cannot run beside it.
ProgramPresenter::~ProgramPresenter()
{
    stop();
    releaseDeviceResources();
}

// Once fatal_ is set, acceptsFrame() refuses further frames and run() leaves its loop after its
// next consumeLatest().
void ProgramPresenter::fail(const char* step, unsigned long code)
{
    g_printerr("%s failed: HRESULT=0x%08lx\n", step, code);
    fatal_.store(true);
}

// Must succeed before startThread(). A bad window, display or adapter is only reported and returns
// false, while a failed texture also sets fatal_ and drops the slots made so far.
bool ProgramPresenter::createSharedTextures(const std::shared_ptr<plovis::platform::GpuDevice>& producer,
                                            const DisplayTarget& display)
{
    if (!producer || !display.monitor || !display.found || !window_
        || !plovis::platform::swapChainSystem().windowExists(window_)) {
        g_printerr("Program presenter requires a valid product window and display adapter\n");
        return false;
    }
    display_ = display;
    if (producer->adapterLuid() != display_.adapterLuid) {
        g_printerr("Program presenter producer device is on the wrong adapter\n");
        return false;
    }
    producerDevice_ = producer;
    events_.reset();
    // A size over the limit is cut to one above it, so it stays recognizably too large yet fits an
    // int; 4294967295 converted directly would become -1.
    const int w = int(std::min<std::uint32_t>(width_, plovis::platform::kGpuMaxTextureSize + 1));
    const int h = int(std::min<std::uint32_t>(height_, plovis::platform::kGpuMaxTextureSize + 1));
    for (RingSlot& slot : slots_) {
        slot = RingSlot{};
        slot.texture = producer->createSharedTexture(w, h);
        if (!slot.texture) {
            fail("Create shared Program presenter texture", kOutOfMemory);
            releaseSharedTextures();
            return false;
        }
    }
    {
        std::lock_guard lock(displayStateLock_);
        displayName_ = display_.gdiDeviceName;
        displayRefreshNumerator_ = display_.refreshNumerator;
        displayRefreshDenominator_ = display_.refreshDenominator;
    }
    // Set last, because startThread() and acceptsFrame() take this flag as the sign that every
    // slot has a texture.
    ringReady_.store(true);
    return true;
}

// Clears the slots without taking their mutexes, so the presenter thread must not be reading them
// any more.
void ProgramPresenter::releaseSharedTextures()
{
    ringReady_.store(false);
    for (RingSlot& slot : slots_)
        slot = RingSlot{};
    producerDevice_.reset();
}

// Returns only when the thread has reported the result of createDevice() or the timeout has
// passed. A thread that ended by itself is still joinable and blocks a new start until stop(); as
// that also drops the ring, createSharedTextures() must run again too.
bool ProgramPresenter::startThread()
{
    if (!ringReady_.load() || thread_.joinable())
        return false;
    {
        // Reset before the thread exists, so a result left from an earlier start cannot be taken
        // for the new one.
        std::lock_guard lock(initLock_);
        initDone_ = false;
        initOk_ = false;
    }
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& error) {
        g_printerr("Program presenter thread creation failed: %s\n", error.what());
        fatal_.store(true);
        return false;
    }
    // The swap chain has its own display connection, so the GUI thread need not pump window
    // messages while it waits.
    std::unique_lock lock(initLock_);
    // The predicate covers both a thread that reported before this wait began and a wake-up
    // without cause.
    const bool done = initCondition_.wait_for(lock, std::chrono::milliseconds(initTimeoutMs_), [this] { return initDone_; });
    const bool ok = done && initOk_;
    lock.unlock();
    if (ok)
        return true;
    // After a timeout the thread may still be inside createDevice(). The stop signal makes it
    // leave at its first event wait even if the setup then succeeds, and join() waits for that, so
    // this call can last longer than the timeout.
    events_.signalStop();
    join();
    g_printerr("Program presenter thread failed to initialize\n");
    return false;
}

void ProgramPresenter::join()
{
    if (thread_.joinable())
        thread_.join();
}

// The join comes before the release because the thread reads the slots until it ends. For the same
// reason this must not be called on the presenter thread, which cannot join itself. Without a
// running thread the join is skipped.
void ProgramPresenter::stop()
{
    events_.signalStop();
    join();
    releaseSharedTextures();
}

void ProgramPresenter::setKeystone(const Homography& homography, bool enabled)
{
    {
        std::lock_guard lock(keystoneLock_);
        homography_ = homography;
    }
    // Stored after the matrix, so a presenter that sees the pass enabled also finds the new
    // matrix.
    keystoneEnabled_.store(enabled);
    // The thread presents only when a frame arrives, so over a still picture the change would stay
    // unseen until a new frame is asked for.
    frameWanted_.store(true);
}

void ProgramPresenter::setTestPattern(bool enabled)
{
    testPattern_.store(enabled);
    frameWanted_.store(true);
}

// These values only feed the timing line; the swap chain was created with the refresh rate in
// display_.
void ProgramPresenter::setDisplayState(const QString& displayName, std::uint32_t refreshNumerator,
                                       std::uint32_t refreshDenominator, bool foreground)
{
    std::lock_guard lock(displayStateLock_);
    displayName_ = displayName;
    displayRefreshNumerator_ = refreshNumerator;
    displayRefreshDenominator_ = refreshDenominator;
    foreground_ = foreground;
}

// Turns the time between two presents into a count of skipped 16.667 ms intervals. 50 ms rounds to
// 3 intervals, of which the last ended in a present, so 2 were missed. Gaps up to 25 ms count as
// jitter, and those of 1000 ms or more as a pause, giving 0.
std::uint64_t ProgramPresenter::missedIntervalsForGap(double deltaMs)
{
    // Written as a negated range so that NaN also returns 0.
    if (!(deltaMs > 25.0 && deltaMs < 1000.0))
        return 0;
    const auto intervals = std::uint64_t(deltaMs / 16.667 + 0.5);
    return intervals > 0 ? intervals - 1 : 0;
}

// ---------------------------------------------------------------- producer side

bool ProgramPresenter::acceptsFrame(const GpuTexture* frame)
{
    if (!ringReady_.load() || !frame || fatal_.load())
        return false;
    // A wrong format or size is fatal for the presenter, whereas a null frame or a ring that is
    // not ready is merely refused.
    if (frame->format() != plovis::platform::GpuFormat::Bgra8 || frame->width() != int(width_)
        || frame->height() != int(height_)) {
        g_printerr("Program presenter texture mismatch format=%u size=%ux%u samples=%u\n",
                   frame->format() == plovis::platform::GpuFormat::Bgra8 ? 87u : 28u, unsigned(frame->width()),
                   unsigned(frame->height()), 1u);
        fatal_.store(true);
        return false;
    }
    return true;
}

// A free slot, else the oldest published one, held by the producer; -1 when the ring is full
// (every slot held by the presenter), -2 on a failed acquire.
int ProgramPresenter::takeFreeSlot()
{
    // All slots are tried for the free key before any published one is taken back. Taking a
    // published slot discards a frame that was never shown, which keeps the producer from waiting
    // for a slow display.
    for (const std::uint64_t key : {kFreeKey, kPublishedKey}) {
        for (int attempt = 0; attempt < kRingSlots; ++attempt) {
            // Starting behind the last written slot makes the first published one found the
            // oldest.
            const int index = int((nextWriteIndex_ + std::uint64_t(attempt)) % kRingSlots);
            // A zero timeout means a slot held by the presenter is passed over, not waited for.
            const GpuKeyedAcquire result = slots_[std::size_t(index)].texture->keyedMutex.acquire(key, 0);
            if (result == GpuKeyedAcquire::Acquired)
                return index;
            if (result == GpuKeyedAcquire::Failed) {
                fail("Program producer AcquireSync", kInvalidCall);
                return -2;
            }
        }
    }
    return -1;
}

// Needs the slot's mutex held by the caller. Everything the presenter reads must be written before
// the release, which hands the slot over.
int ProgramPresenter::finishPublish(int taken, const DeckTimestamps& deckTimestamps)
{
    RingSlot& slot = slots_[std::size_t(taken)];
    slot.deckTimestamps = deckTimestamps;
    // Numbers rise with each publish, so consumeLatest() can tell the newest slot whatever its
    // index.
    slot.sequence = publishCounter_.fetch_add(1) + 1;
    if (!slot.texture->keyedMutex.release(kPublishedKey)) {
        fail("Program producer ReleaseSync", kInvalidCall);
        return PublishFatal;
    }
    // In a ring of three, writing slot 2 makes slot 0 the next to try.
    nextWriteIndex_ = std::uint64_t(taken + 1) % kRingSlots;
    // Signalled after the release, so the woken thread can already acquire the slot.
    events_.signalFrame();
    return Published;
}

int ProgramPresenter::publish(GpuTexture* frame, const DeckTimestamps& deckTimestamps)
{
    if (!acceptsFrame(frame))
        return PublishFatal;
    const int taken = takeFreeSlot();
    if (taken < 0)
        return taken == -1 ? NoFreeSlot : PublishFatal;
    RingSlot& slot = slots_[std::size_t(taken)];
    // consumeLatest() prefers a lent frame to the slot's own texture, so one left from an
    // overwritten publish would hide the copy made here.
    slot.lent.reset();
    plovis::platform::copyGpuTexture(*frame, *slot.texture->texture);
    return finishPublish(taken, deckTimestamps);
}

// Lends the frame instead of copying it. The slot shares ownership until the presenter is done
// with it or a later publish replaces it, so its pixels must stay unchanged meanwhile.
int ProgramPresenter::publishFrame(std::shared_ptr<const GpuTexture> frame, const DeckTimestamps& deckTimestamps)
{
    if (!acceptsFrame(frame.get()))
        return PublishFatal;
    const int taken = takeFreeSlot();
    if (taken < 0)
        return taken == -1 ? NoFreeSlot : PublishFatal;
    slots_[std::size_t(taken)].lent = std::move(frame);
    return finishPublish(taken, deckTimestamps);
}

// ---------------------------------------------------------------- presenter thread

bool ProgramPresenter::createDevice()
{
    // Runs on the presenter thread before the result is reported, so a failure here becomes the
    // false that startThread() returns. Whatever was already made is released by run().
    if (!plovis::platform::swapChainSystem().windowExists(window_)) {
        g_printerr("Program presenter target window is no longer valid\n");
        fatal_.store(true);
        return false;
    }
    QString error;
    presenterDevice_ = plovis::platform::GpuDevice::create(display_.adapterLuid, &error, 2);
    if (!presenterDevice_) {
        if (display_.adapterLuid != plovis::platform::kCpuCompositorLuid)
            g_printerr("Program presenter could not find the display adapter\n");
        else
            fail("Create Program presenter device", kOutOfMemory);
        fatal_.store(true);
        return false;
    }
    latestTexture_ = presenterDevice_->createTexture(int(width_), int(height_));
    if (!latestTexture_) {
        fail("Create Program presenter latest texture", kOutOfMemory);
        return false;
    }
    plovis::platform::SwapChainDescription description;
    description.width = int(width_);
    description.height = int(height_);
    description.bufferCount = kSwapChainBuffers;
    description.maximumFrameLatency = kMaximumFrameLatency;
    description.refreshNumerator = display_.refreshNumerator;
    description.refreshDenominator = display_.refreshDenominator;
    plovis::platform::SwapChainError why = plovis::platform::SwapChainError::None;
    swapChain_ = plovis::platform::swapChainSystem().create(window_, description, presenterDevice_, &why, &error);
    if (!swapChain_) {
        if (why == plovis::platform::SwapChainError::WindowGone) {
            g_printerr("Program presenter target window is no longer valid\n");
            fatal_.store(true);
        } else {
            fail("Create product Fullscreen swap chain",
                 why == plovis::platform::SwapChainError::OutOfMemory ? kOutOfMemory : kInvalidCall);
        }
        return false;
    }
    qInfo().noquote().nospace() << "PROGRAM_PRESENT_CONFIG swapchain=0x"
                                << QString::number(quintptr(swapChain_.get()), 16)
                                << " buffers=" << swapChain_->bufferCount()
                                << " maxLatency=" << swapChain_->maximumFrameLatency()
                                << " syncInterval=0 presentFlags=8 flags=64";
    return true;
}

// Takes every published slot, keeps the highest sequence and frees them all. With 7, 8 and 9
// waiting after 6 was consumed, 9 is kept and 7 and 8 are dropped. On true the chosen frame is in
// exactly one place for present(): direct_, the back buffer in latestInBack_, or latestTexture_
// with latestValid_ set.
bool ProgramPresenter::consumeLatest()
{
    int best = -1;
    // Starting from the last consumed number means a slot must be newer to win.
    std::uint64_t bestSequence = lastConsumedSequence_;
    std::array<bool, kRingSlots> taken{};
    bool ok = true;
    for (int index = 0; index < kRingSlots; ++index) {
        RingSlot& slot = slots_[std::size_t(index)];
        if (!slot.texture)
            continue;
        const GpuKeyedAcquire result = slot.texture->keyedMutex.acquire(kPublishedKey, 0);
        // The slot is free or the producer is writing it, which is no error.
        if (result == GpuKeyedAcquire::TimedOut)
            continue;
        if (result == GpuKeyedAcquire::Failed) {
            g_printerr("%s failed: HRESULT=0x%08lx\n", "Program presenter AcquireSync", kInvalidCall);
            ok = false;
            // Slots acquired before the failure are still released below, then fatal_ is set.
            break;
        }
        taken[std::size_t(index)] = true;
        if (slot.sequence > bestSequence) {
            bestSequence = slot.sequence;
            best = index;
        }
    }
    if (ok && best >= 0) {
        // The copy runs on this thread's pool and is complete on return: no query to poll.
        // Without a keystone pass the frame goes straight into the back buffer it is shown from;
        // the keystone pass reads it from the latest texture.
        const bool keystone = keystoneEnabled_.load() || testPattern_.load();
        const RingSlot& chosen = slots_[std::size_t(best)];
        direct_.reset();
        if (!keystone && swapChain_ && chosen.lent && swapChain_->prepareDirect(*chosen.lent)) {
            // A lent frame in memory the display reads is shown from where it lies: the swap
            // chain holds it until the display has read it.
            direct_ = chosen.lent;
            latestInBack_ = nullptr;
            latestValid_ = false;
        } else {
            // A null back buffer sends the frame to latestTexture_ instead, and present() copies
            // it on from there.
            GpuTexture* back = keystone || !swapChain_ ? nullptr : swapChain_->backBuffer();
            const GpuTexture& frame = chosen.lent ? *chosen.lent : *chosen.texture->texture;
            if (back)
                plovis::platform::copyGpuTextureStreaming(frame, *back);
            else
                plovis::platform::copyGpuTexture(frame, *latestTexture_);
            latestInBack_ = back;
            latestValid_ = !back;
        }
        // Copied while the slot is still held; after the release the producer may overwrite it.
        latestTimestamps_ = slots_[std::size_t(best)].deckTimestamps;
    }
    for (int index = 0; index < kRingSlots; ++index) {
        if (!taken[std::size_t(index)])
            continue;
        // A lent frame goes back to its owner once shown or passed over.
        slots_[std::size_t(index)].lent.reset();
        if (!slots_[std::size_t(index)].texture->keyedMutex.release(kFreeKey)) {
            g_printerr("Program presenter ReleaseSync failed: HRESULT=0x%08lx\n", kInvalidCall);
            ok = false;
        }
    }
    if (!ok) {
        fatal_.store(true);
        return false;
    }
    // Reached when an earlier wake-up already took the frame this signal was for; run() counts it
    // as a mailbox miss.
    if (best < 0)
        return false;
    lastConsumedSequence_ = bestSequence;
    consumedCount_.fetch_add(1);
    return true;
}

// The attempted flag is cleared only on success, so a fault is met once and every later call
// returns false at once.
bool ProgramPresenter::prepareKeystone()
{
    if (keystoneReady_)
        return true;
    if (keystoneAttempted_ || !presenterDevice_ || !latestTexture_)
        return false;
    keystoneAttempted_ = true;
    ++keystonePrepareAttempts_;
    if (keystoneFault_)
        return false;  // stays attempted: no further try for this presenter
    keystoneReady_ = true;
    keystoneAttempted_ = false;
    return true;
}

// Warps latestTexture_ into the back buffer. On false nothing has been drawn, and present() shows
// the plain frame instead of ending the thread.
bool ProgramPresenter::drawKeystone(GpuTexture& backBuffer)
{
    if (!prepareKeystone())
        return false;
    KeystonePass pass;
    {
        // One copy of the matrix serves all rows, so a setKeystone() in mid-frame cannot tear the
        // picture.
        std::lock_guard lock(keystoneLock_);
        pass.homography = homography_;
    }
    pass.pattern = testPattern_.load();
    pass.outsideAlpha = 255;  // opaque black outside the source
    if (!isFiniteHomography(pass.homography))
        return false;
    const GpuTexture& source = *latestTexture_;
    presenterDevice_->rowPool().parallelRows(backBuffer.height(), [&](int begin, int end) {
        keystoneRows(source, backBuffer, pass, begin, end);
    });
    return true;
}

// Called after consumeLatest() returned true. False ends the presenter thread; a frame the swap
// chain did not take still returns true.
bool ProgramPresenter::present()
{
    if (direct_) {
        const SwapChainPresentResult result = swapChain_->presentDirect(std::exchange(direct_, nullptr));
        if (result == SwapChainPresentResult::Presented)
            directPresentCount_.fetch_add(1);
        return finishPresent(result);
    }
    GpuTexture* back = latestInBack_;
    // The pointer is good for one present only; afterwards that buffer belongs to the display.
    latestInBack_ = nullptr;
    if (!back) {
        back = swapChain_ ? swapChain_->backBuffer() : nullptr;
        if (!back) {
            fail("Get product Fullscreen back buffer", kDeviceRemoved);
            return false;
        }
        if (!latestValid_) {
            // The last frame went to a back buffer already shown; the compositor makes it again.
            frameWanted_.store(true);
            return true;
        }
        const bool keystone = keystoneEnabled_.load() || testPattern_.load();
        // The flags are read again because they may have changed since the frame was consumed. A
        // pass switched off in between, or one that fails, falls back to a plain copy.
        if (!keystone || !drawKeystone(*back))
            plovis::platform::copyGpuTexture(*latestTexture_, *back);
    }
    return finishPresent(swapChain_->present());
}

// Sorts a present result into shown, not shown and failed. Occluded and busy results leave the
// last present time alone, so the next gap is measured from the last frame really shown.
bool ProgramPresenter::finishPresent(SwapChainPresentResult result)
{
    if (result == SwapChainPresentResult::Occluded) {
        notPresented_ = true;
        ++occludedCount_;
        return true;
    }
    if (result == SwapChainPresentResult::StillDrawing) {
        notPresented_ = true;
        ++busyCount_;
        return true;
    }
    notPresented_ = false;
    if (result == SwapChainPresentResult::Failed) {
        fail("Product Fullscreen Present(0)", kUnspecifiedFailure);
        return false;
    }
    presentCount_.fetch_add(1);
    const std::int64_t now = steadyNs();
    // The compositor publishes only frames that changed: a gap counts as missed refreshes only
    // as far as frames were published in it and never shown.
    const std::uint64_t published = publishCounter_.load();
    if (lastPresentTimeNs_ != 0) {
        // The newest published frame is the one being shown, so it is not unseen. From 10 to 13
        // publishes over 50 ms, 2 are unseen and 2 intervals passed, adding 2; with a single
        // publish the same gap adds 0. The test for more than 1 also keeps the unsigned
        // subtraction from wrapping.
        const std::uint64_t unseen = published - publishedAtLastPresent_ > 1 ? published - publishedAtLastPresent_ - 1 : 0;
        missedIntervals_.fetch_add(std::min(unseen, missedIntervalsForGap(double(now - lastPresentTimeNs_) / 1e6)));
    }
    lastPresentTimeNs_ = now;
    publishedAtLastPresent_ = published;
    // Counts presents that brought new deck content: a repeat of the same timestamps is not fresh,
    // nor is a change to -1 for both.
    if (latestTimestamps_ != lastPresentedTimestamps_) {
        if (latestTimestamps_[0] != -1 || latestTimestamps_[1] != -1)
            freshPresentCount_.fetch_add(1);
        lastPresentedTimestamps_ = latestTimestamps_;
    }
    return true;
}

// latestInBack_ is a plain pointer to a swap chain buffer, so it is cleared before the swap chain
// goes. The device goes last, after what was made with it. Repeated calls find empty pointers and
// do nothing.
void ProgramPresenter::releaseDeviceResources()
{
    direct_.reset();
    latestInBack_ = nullptr;
    latestValid_ = false;
    swapChain_.reset();
    keystoneReady_ = false;
    latestTexture_.reset();
    presenterDevice_.reset();
}

// Needs loops above 0, which run() checks, since it divides by it.
void ProgramPresenter::writeTimingLine(double interval, std::uint64_t loops, std::uint64_t mailboxMisses,
                                       std::uint64_t latencyTimeouts, const double sums[4], const double maxima[4],
                                       std::uint64_t publishedBase)
{
    QStringList averages, peaks;
    for (int i = 0; i < 4; ++i) {
        // All four sums are divided by the loop count, so a loop that skipped the latency wait or
        // the present lowers that average.
        averages << QString::number(sums[i] / double(loops));
        peaks << QString::number(maxima[i]);
    }
    QString display;
    std::uint32_t numerator = 0, denominator = 0;
    bool foreground = false;
    {
        // Copied out so that the GUI side is not held up while the line is written.
        std::lock_guard lock(displayStateLock_);
        display = displayName_;
        numerator = displayRefreshNumerator_;
        denominator = displayRefreshDenominator_;
        foreground = foreground_;
    }
    qInfo().noquote().nospace() << "PROGRAM_PRESENT_TIMING interval=" << QString::number(interval)
                                << " published=" << QString::number(double(publishCounter_.load() - publishedBase) / interval)
                                << " loops=" << loops << " mailboxMisses=" << mailboxMisses
                                << " latencyTimeouts=" << latencyTimeouts << " busy=" << busyCount_
                                << " copyWaitTimeouts=" << copyWaitTimeouts_.exchange(0)
                                << " occluded=" << occludedCount_
                                << " avgMs(frame/latency/consume/present)=" << averages.join(QLatin1Char('/'))
                                << " maxMs=" << peaks.join(QLatin1Char('/')) << " display=" << display
                                << " refresh=" << numerator << "/" << denominator
                                << " foreground=" << (foreground ? "true" : "false");
}

// Sets up the device, reports the outcome, then repeats frame wait, latency wait, consume and
// present until a stop or a failure.
void ProgramPresenter::run()
{
    threadId_.store(std::uint32_t(syscall(SYS_gettid)));
    if (initHook_)
        initHook_();
    const bool ok = createDevice();
    {
        // Both flags change under the lock startThread() waits with, so it cannot miss the
        // notification.
        std::lock_guard lock(initLock_);
        initOk_ = ok;
        initDone_ = true;
    }
    initCondition_.notify_all();
    if (!ok) {
        releaseDeviceResources();
        return;
    }
    std::int64_t windowStart = steadyNs();
    std::uint64_t loops = 0, mailboxMisses = 0, latencyTimeouts = 0, publishedBase = publishCounter_.load();
    double sums[4] = {0, 0, 0, 0}, maxima[4] = {0, 0, 0, 0};  // frame wait, latency wait, consume, present
    bool latencyReady = false;
    for (;;) {
        const double interval = double(steadyNs() - windowStart) / 1e9;
        // Checked only once per wake-up: after a minute without frames, the next line covers that
        // whole minute and its rates are divided by the real length.
        if (interval >= 5.0 && loops > 0) {
            writeTimingLine(interval, loops, mailboxMisses, latencyTimeouts, sums, maxima, publishedBase);
            windowStart = steadyNs();
            publishedBase = publishCounter_.load();
            loops = mailboxMisses = latencyTimeouts = busyCount_ = occludedCount_ = 0;
            std::fill(sums, sums + 4, 0.0);
            std::fill(maxima, maxima + 4, 0.0);
        }
        ++loops;
        std::int64_t start = steadyNs();
        if (events_.waitStopOrFrame() == PresenterEvents::Woken::Stop)
            break;
        addTime(sums, maxima, 0, millisecondsSince(start));
        if (!latencyReady) {
            start = steadyNs();
            const auto waited = swapChain_->waitForFrameLatency(1);
            addTime(sums, maxima, 1, millisecondsSince(start));
            // A stop may arrive during the latency wait, and is caught here before another frame
            // is consumed.
            if (events_.stopSignalled())
                break;
            // A timeout does not hold the frame back: it is consumed and presented all the same,
            // and the next loop waits for the signal again.
            if (waited == plovis::platform::LatencyWaitResult::TimedOut)
                ++latencyTimeouts;
            latencyReady = waited == plovis::platform::LatencyWaitResult::Signalled;
        }
        start = steadyNs();
        const bool got = consumeLatest();
        addTime(sums, maxima, 2, millisecondsSince(start));
        // The producer thread can set this too, so it is tested even when consumeLatest() itself
        // went well.
        if (fatal_.load())
            break;
        if (!got) {
            ++mailboxMisses;
            // Leaves latencyReady as it is, so a signal already received serves the next frame.
            continue;
        }
        start = steadyNs();
        const bool presented = present();
        addTime(sums, maxima, 3, millisecondsSince(start));
        if (!presented)
            break;
        // A frame-latency signal is used up only by a frame that was really presented.
        latencyReady = latencyReady && notPresented_;
    }
    releaseDeviceResources();
}
