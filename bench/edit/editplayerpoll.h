#pragma once

// The EDIT player advanced as the EDIT tick does, for the benchmarks that drive one directly.

#include "edit/player/editplayer.h"

#include <chrono>
#include <functional>
#include <thread>

// Polls the player until the condition holds; false after 20 s.
inline bool pollEditPlayerUntil(EditPlayer& player, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        player.poll();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}
