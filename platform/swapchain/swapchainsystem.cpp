#include "platform/swapchain/memoryswapchainsystem.h"
#include "platform/swapchain/swapchain.h"
#include "platform/swapchain/x11swapchain_p.h"

#include <QGuiApplication>

#include <atomic>

namespace plovis::platform {

namespace {

// Windows of the xcb platform are X11 windows; on any other Qt platform (offscreen runs) the
// frames go to memory, so the program still runs its output without a display server.
bool onX11()
{
    static const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    return x11;
}

class DefaultSwapChainSystem final : public SwapChainSystem
{
public:
    bool windowExists(quintptr window) override
    {
        return onX11() ? x11WindowExists(window) : memory_.windowExists(window);
    }

    std::unique_ptr<SwapChain> create(quintptr window, const SwapChainDescription& description,
                                      const std::shared_ptr<GpuDevice>& device, SwapChainError* error,
                                      QString* errorText) override
    {
        if (onX11())
            return createX11SwapChain(window, description, device, error, errorText);
        return memory_.create(window, description, device, error, errorText);
    }

private:
    MemorySwapChainSystem memory_;
};

std::atomic<SwapChainSystem*> installed{nullptr};

} // namespace

SwapChainSystem& swapChainSystem()
{
    static DefaultSwapChainSystem defaultSystem;
    SwapChainSystem* system = installed.load();
    return system ? *system : defaultSystem;
}

void setSwapChainSystem(SwapChainSystem* system)
{
    installed.store(system);
}

} // namespace plovis::platform
