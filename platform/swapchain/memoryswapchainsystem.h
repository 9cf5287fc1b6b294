#pragma once

#include "platform/swapchain/swapchain.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace plovis::platform {

// A system of memory swap chains for tests: every window is alive unless marked gone; the
// chains it made stay reachable (by window) so tests can read them while they live.
class MemorySwapChainSystem final : public SwapChainSystem
{
public:
    bool windowExists(quintptr window) override;
    std::unique_ptr<SwapChain> create(quintptr window, const SwapChainDescription& description,
                                      const std::shared_ptr<GpuDevice>& device, SwapChainError* error,
                                      QString* errorText) override;

    void setWindowGone(quintptr window, bool gone);
    void setCreationFails(bool fails);
    // Results injected into every chain made from now on (before its first present).
    void setInitialPresentResults(const std::vector<SwapChainPresentResult>& results);
    // The newest live chain for the window; null when none lives.
    MemorySwapChain* chainFor(quintptr window);
    int createdCount() const;

private:
    void forget(MemorySwapChain* chain);

    mutable std::mutex mutex_;
    std::vector<quintptr> goneWindows_;
    std::vector<std::pair<quintptr, MemorySwapChain*>> chains_;
    std::vector<SwapChainPresentResult> initialResults_;
    bool creationFails_ = false;
    int created_ = 0;
};

} // namespace plovis::platform
