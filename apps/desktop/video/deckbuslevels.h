#pragma once

#include <array>
#include <chrono>
#include <mutex>

using ChannelLevels = std::array<double, 16>;

// The 16-channel bus peaks of both decks with their arrival; a reading older than 300 ms
// (exactly 300 ms is still fresh) counts as silence. store on streaming threads, read anywhere.
class DeckBusLevels
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFreshness{300};

    void store(int deck, const double peaks[16], Clock::time_point arrival);
    ChannelLevels read(int deck, Clock::time_point now) const;
    static ChannelLevels silence();

private:
    mutable std::mutex lock_;
    ChannelLevels levels_[2]{silence(), silence()};
    Clock::time_point times_[2]{};
    bool seen_[2] = {false, false};
};
