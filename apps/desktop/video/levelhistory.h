#pragma once

// The tap's queues of level readings by running time. Used under the tap's lock.

#include "audio/onair/programaudiolevels.h"

#include <cstddef>
#include <cstdint>
#include <deque>

struct LevelEntry
{
    std::uint64_t runningTimeNs = 0;
    double peakLeftDb = -60.0, peakRightDb = -60.0, rmsLeftDb = -60.0, rmsRightDb = -60.0;
    bool clipped = false;
};

class LevelHistory
{
public:
    static constexpr std::size_t kMaxEntries = 2048;
    enum Queue { DeckInput = 0, Item = 1, Master = 2 };

    void append(Queue queue, const LevelEntry& entry);
    // Entries at or before the running time become the current reading of their queue.
    void advanceTo(Queue queue, std::int64_t runningTimeNs);
    void clear();
    StereoLevelReading current(Queue queue) const { return current_[queue]; }
    std::size_t size(Queue queue) const { return queues_[queue].size(); }

private:
    std::deque<LevelEntry> queues_[3];
    StereoLevelReading current_[3];
};
