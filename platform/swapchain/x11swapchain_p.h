#pragma once

// The X11 backend of the swap chain facility (see swapchain.h).

#include "platform/swapchain/swapchain.h"

namespace plovis::platform {

// Opens a connection for the call; false without a server or for a window that does not exist.
bool x11WindowExists(quintptr window);
// A chain on the window through a connection of the calling thread; use it on that thread only.
std::unique_ptr<SwapChain> createX11SwapChain(quintptr window, const SwapChainDescription& description,
                                              const std::shared_ptr<GpuDevice>& device, SwapChainError* error,
                                              QString* errorText);

} // namespace plovis::platform
