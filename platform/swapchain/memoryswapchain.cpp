#include "platform/swapchain/swapchain.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace plovis::platform {

// ---------------------------------------------------------------- vertical blank

VblankTimer::VblankTimer(std::uint32_t refreshNumerator, std::uint32_t refreshDenominator, int maximumPending)
    : maximumPending_(std::max(1, maximumPending))
    , lastTick_(std::chrono::steady_clock::now())
{
    // An unknown refresh rate paces at 60 Hz, the rate the program output runs at.
    if (refreshNumerator == 0 || refreshDenominator == 0) {
        refreshNumerator = 60;
        refreshDenominator = 1;
    }
    const auto nanoseconds = std::uint64_t(1000000000) * refreshDenominator / refreshNumerator;
    period_ = std::chrono::nanoseconds(std::max<std::uint64_t>(nanoseconds, 1000000));
}

void VblankTimer::advanceLocked(std::chrono::steady_clock::time_point now)
{
    if (manual_ || now < lastTick_ + period_)
        return;
    const auto ticks = (now - lastTick_) / period_;
    pending_ = int(std::min<std::int64_t>(maximumPending_, pending_ + std::int64_t(ticks)));
    lastTick_ += period_ * ticks;
}

LatencyWaitResult VblankTimer::wait(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;) {
        std::chrono::steady_clock::time_point next;
        {
            std::lock_guard lock(mutex_);
            const auto now = std::chrono::steady_clock::now();
            advanceLocked(now);
            if (pending_ > 0) {
                --pending_;
                return LatencyWaitResult::Signalled;
            }
            if (now >= deadline)
                return LatencyWaitResult::TimedOut;
            next = manual_ ? deadline : std::min(deadline, lastTick_ + period_);
        }
        std::this_thread::sleep_until(std::min(next, std::chrono::steady_clock::now() + std::chrono::milliseconds(1)));
    }
}

void VblankTimer::setManual(bool manual)
{
    std::lock_guard lock(mutex_);
    manual_ = manual;
    lastTick_ = std::chrono::steady_clock::now();
}

void VblankTimer::signal()
{
    std::lock_guard lock(mutex_);
    pending_ = std::min(maximumPending_, pending_ + 1);
}

// ---------------------------------------------------------------- stretch

void stretchBgra(const GpuTexture& source, std::uint8_t* destination, int destinationWidth, int destinationHeight,
                 int destinationPitch, GpuRowPool* pool)
{
    if (!destination || destinationWidth <= 0 || destinationHeight <= 0 || source.width() <= 0 || source.height() <= 0)
        return;
    const bool sameSize = source.width() == destinationWidth && source.height() == destinationHeight;
    std::vector<int> columns;
    if (!sameSize) {
        columns.resize(std::size_t(destinationWidth));
        for (int x = 0; x < destinationWidth; ++x)
            columns[std::size_t(x)] = int((std::int64_t(x) * 2 + 1) * source.width() / (std::int64_t(destinationWidth) * 2));
    }
    auto rows = [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::uint8_t* out = destination + std::size_t(y) * std::size_t(destinationPitch);
            if (sameSize) {
                std::memcpy(out, source.row(y), std::size_t(destinationWidth) * 4);
                continue;
            }
            const int sourceY = int((std::int64_t(y) * 2 + 1) * source.height() / (std::int64_t(destinationHeight) * 2));
            const auto* in = reinterpret_cast<const std::uint32_t*>(source.row(sourceY));
            auto* pixels = reinterpret_cast<std::uint32_t*>(out);
            for (int x = 0; x < destinationWidth; ++x)
                pixels[x] = in[columns[std::size_t(x)]];
        }
    };
    if (pool)
        pool->parallelRows(destinationHeight, rows);
    else
        rows(0, destinationHeight);
}

// ---------------------------------------------------------------- memory swap chain

MemorySwapChain::MemorySwapChain(const SwapChainDescription& description, std::shared_ptr<GpuDevice> device)
    : description_(description)
    , device_(std::move(device))
    , vblank_(description.refreshNumerator, description.refreshDenominator, description.maximumFrameLatency)
{
    if (device_) {
        for (int i = 0; i < std::max(1, description.bufferCount); ++i) {
            auto buffer = device_->createTexture(description.width, description.height);
            if (!buffer) {
                buffers_.clear();
                break;
            }
            buffers_.push_back(std::move(buffer));
        }
    }
    if (buffers_.empty())
        failure_ = QStringLiteral("memory swap chain buffers could not be made");
}

MemorySwapChain::~MemorySwapChain()
{
    if (onDestroyed_)
        onDestroyed_(this);
}

GpuTexture* MemorySwapChain::backBuffer()
{
    return buffers_.empty() ? nullptr : buffers_[std::size_t(backIndex_)].get();
}

SwapChainPresentResult MemorySwapChain::present()
{
    {
        std::lock_guard lock(mutex_);
        ++calls_;
        if (!injected_.empty()) {
            const SwapChainPresentResult result = injected_.front();
            injected_.pop_front();
            if (result == SwapChainPresentResult::Failed && failure_.isEmpty())
                failure_ = QStringLiteral("injected present failure");
            if (result != SwapChainPresentResult::Presented)
                return result;
        }
        if (buffers_.empty())
            return SwapChainPresentResult::Failed;
    }
    const GpuTexture& buffer = *buffers_[std::size_t(backIndex_)];
    const std::size_t line = std::size_t(buffer.width()) * 4;
    backIndex_ = (backIndex_ + 1) % int(buffers_.size());
    std::lock_guard lock(mutex_);
    lastImage_.resize(line * std::size_t(buffer.height()));  // kept between presents: no allocation per frame
    for (int y = 0; y < buffer.height(); ++y)
        std::memcpy(lastImage_.data() + std::size_t(y) * line, buffer.row(y), line);
    ++presented_;
    return SwapChainPresentResult::Presented;
}

LatencyWaitResult MemorySwapChain::waitForFrameLatency(int timeoutMs)
{
    return vblank_.wait(timeoutMs);
}

QString MemorySwapChain::failureText() const
{
    std::lock_guard lock(mutex_);
    return failure_;
}

void MemorySwapChain::injectPresentResults(const std::vector<SwapChainPresentResult>& results)
{
    std::lock_guard lock(mutex_);
    injected_.insert(injected_.end(), results.begin(), results.end());
}

std::vector<std::uint8_t> MemorySwapChain::lastImage() const
{
    std::lock_guard lock(mutex_);
    return lastImage_;
}

std::uint64_t MemorySwapChain::presentedCount() const
{
    std::lock_guard lock(mutex_);
    return presented_;
}

std::uint64_t MemorySwapChain::presentCalls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

// ---------------------------------------------------------------- memory system

bool MemorySwapChainSystem::windowExists(quintptr window)
{
    std::lock_guard lock(mutex_);
    return window != 0 && std::find(goneWindows_.begin(), goneWindows_.end(), window) == goneWindows_.end();
}

std::unique_ptr<SwapChain> MemorySwapChainSystem::create(quintptr window, const SwapChainDescription& description,
                                                         const std::shared_ptr<GpuDevice>& device,
                                                         SwapChainError* error, QString* errorText)
{
    auto fail = [&](SwapChainError why, const QString& text) -> std::unique_ptr<SwapChain> {
        if (error)
            *error = why;
        if (errorText)
            *errorText = text;
        return nullptr;
    };
    if (!windowExists(window))
        return fail(SwapChainError::WindowGone, QStringLiteral("window gone"));
    std::vector<SwapChainPresentResult> initial;
    {
        std::lock_guard lock(mutex_);
        if (creationFails_)
            return fail(SwapChainError::Unavailable, QStringLiteral("injected swap chain creation failure"));
        initial = initialResults_;
    }
    auto chain = std::make_unique<MemorySwapChain>(description, device);
    if (!chain->backBuffer())
        return fail(SwapChainError::OutOfMemory, chain->failureText());
    chain->injectPresentResults(initial);
    chain->onDestroyed_ = [this](MemorySwapChain* gone) { forget(gone); };
    std::lock_guard lock(mutex_);
    chains_.emplace_back(window, chain.get());
    ++created_;
    if (error)
        *error = SwapChainError::None;
    return chain;
}

void MemorySwapChainSystem::forget(MemorySwapChain* chain)
{
    std::lock_guard lock(mutex_);
    chains_.erase(std::remove_if(chains_.begin(), chains_.end(), [&](const auto& entry) { return entry.second == chain; }),
                  chains_.end());
}

void MemorySwapChainSystem::setWindowGone(quintptr window, bool gone)
{
    std::lock_guard lock(mutex_);
    goneWindows_.erase(std::remove(goneWindows_.begin(), goneWindows_.end(), window), goneWindows_.end());
    if (gone)
        goneWindows_.push_back(window);
}

void MemorySwapChainSystem::setCreationFails(bool fails)
{
    std::lock_guard lock(mutex_);
    creationFails_ = fails;
}

void MemorySwapChainSystem::setInitialPresentResults(const std::vector<SwapChainPresentResult>& results)
{
    std::lock_guard lock(mutex_);
    initialResults_ = results;
}

MemorySwapChain* MemorySwapChainSystem::chainFor(quintptr window)
{
    std::lock_guard lock(mutex_);
    for (auto it = chains_.rbegin(); it != chains_.rend(); ++it) {
        if (it->first == window)
            return it->second;
    }
    return nullptr;
}

int MemorySwapChainSystem::createdCount() const
{
    std::lock_guard lock(mutex_);
    return created_;
}

} // namespace plovis::platform
