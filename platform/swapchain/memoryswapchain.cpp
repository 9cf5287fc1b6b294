#include "platform/swapchain/swapchain.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace plovis::platform {

// ---------------------------------------------------------------- stretch

namespace {

// One row of a nearest-sample stretch: four pixels a step, loads before stores (the rows never
// overlap), so the gathers run ahead of the writes.
void stretchRow(const std::uint32_t* __restrict in, std::uint32_t* __restrict out, const int* __restrict columns,
                int width)
{
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const std::uint32_t a = in[columns[x]], b = in[columns[x + 1]], c = in[columns[x + 2]], d = in[columns[x + 3]];
        out[x] = a;
        out[x + 1] = b;
        out[x + 2] = c;
        out[x + 3] = d;
    }
    for (; x < width; ++x)
        out[x] = in[columns[x]];
}

} // namespace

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
    const int* columnIndex = columns.data();
    auto rows = [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::uint8_t* out = destination + std::size_t(y) * std::size_t(destinationPitch);
            if (sameSize) {
                std::memcpy(out, source.row(y), std::size_t(destinationWidth) * 4);
                continue;
            }
            const int sourceY = int((std::int64_t(y) * 2 + 1) * source.height() / (std::int64_t(destinationHeight) * 2));
            stretchRow(reinterpret_cast<const std::uint32_t*>(source.row(sourceY)), reinterpret_cast<std::uint32_t*>(out),
                       columnIndex, destinationWidth);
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

bool MemorySwapChain::takeInjected(SwapChainPresentResult* result)
{
    if (injected_.empty())
        return false;
    *result = injected_.front();
    injected_.pop_front();
    if (*result == SwapChainPresentResult::Failed && failure_.isEmpty())
        failure_ = QStringLiteral("injected present failure");
    return true;
}

void MemorySwapChain::keepImage(const GpuTexture& image)
{
    const std::size_t line = std::size_t(image.width()) * 4;
    lastImage_.resize(line * std::size_t(image.height()));  // kept between presents: no allocation per frame
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(lastImage_.data() + std::size_t(y) * line, image.row(y), line);
    ++presented_;
}

SwapChainPresentResult MemorySwapChain::present()
{
    std::lock_guard lock(mutex_);
    ++calls_;
    SwapChainPresentResult injected = SwapChainPresentResult::Presented;
    if (takeInjected(&injected) && injected != SwapChainPresentResult::Presented)
        return injected;
    if (buffers_.empty())
        return SwapChainPresentResult::Failed;
    const GpuTexture& buffer = *buffers_[std::size_t(backIndex_)];
    backIndex_ = (backIndex_ + 1) % int(buffers_.size());
    keepImage(buffer);
    return SwapChainPresentResult::Presented;
}

bool MemorySwapChain::prepareDirect(const GpuTexture& frame)
{
    std::lock_guard lock(mutex_);
    if (!directAllowed_ || int(directFrames_.size()) >= std::max(1, description_.bufferCount)
        || frame.width() != description_.width || frame.height() != description_.height
        || frame.rowPitch() != frame.width() * 4)
        return false;
    const auto memory = GpuFrameMemory::find(frame.data(), std::size_t(frame.rowPitch()) * std::size_t(frame.height()));
    return memory && memory->handle >= 0;
}

SwapChainPresentResult MemorySwapChain::presentDirect(std::shared_ptr<const GpuTexture> frame)
{
    std::lock_guard lock(mutex_);
    ++calls_;
    SwapChainPresentResult injected = SwapChainPresentResult::Presented;
    if (takeInjected(&injected) && injected != SwapChainPresentResult::Presented)
        return injected;
    if (!frame || !directAllowed_)
        return SwapChainPresentResult::Failed;
    keepImage(*frame);
    ++directPresented_;
    directFrames_.push_back(std::move(frame));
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

void MemorySwapChain::setDirectPresentAllowed(bool allowed)
{
    std::lock_guard lock(mutex_);
    directAllowed_ = allowed;
}

void MemorySwapChain::completeDirectFrames()
{
    std::vector<std::shared_ptr<const GpuTexture>> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(directFrames_);
    }
    // Released outside the lock: a frame's owner may run code of its own on release.
}

int MemorySwapChain::heldDirectFrames() const
{
    std::lock_guard lock(mutex_);
    return int(directFrames_.size());
}

std::uint64_t MemorySwapChain::directPresentedCount() const
{
    std::lock_guard lock(mutex_);
    return directPresented_;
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

} // namespace plovis::platform
