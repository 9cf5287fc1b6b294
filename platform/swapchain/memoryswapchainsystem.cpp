/*
 * Makes in-memory swap chains that the caller owns, and lists raw pointers to them beside their
 * windows for later lookup. A callback placed in each chain takes its entry off that list. The
 * setters steer later create() calls: they can make a window count as gone, make creation fail, or
 * queue present results. One mutex guards this shared state.
 */
#include "platform/swapchain/memoryswapchainsystem.h"

#include <algorithm>

namespace plovis::platform {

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
    // Checked before locking here, because windowExists() takes the same non-recursive mutex.
    if (!windowExists(window))
        return fail(SwapChainError::WindowGone, QStringLiteral("window gone"));
    // Copied under the lock, so the chain is built and filled without holding it.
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
    // Captures a raw this, so the system must outlive its chains. A chain rejected above has no
    // callback and was never listed.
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
    // Erasing first keeps one entry per window however often it is marked, and a window marked
    // again stays listed once.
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
    // New chains are appended, so searching backwards finds the newest when a window has several.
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
