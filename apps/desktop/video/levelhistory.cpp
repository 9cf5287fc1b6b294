/*
 * Holds level readings per queue until the running time reaches them; the last one due then
 * becomes the current reading.
 */
#include "video/levelhistory.h"

void LevelHistory::append(Queue queue, const LevelEntry& entry)
{
    std::deque<LevelEntry>& entries = queues_[queue];
    entries.push_back(entry);
    // A full queue loses its oldest entry, which then never becomes current.
    while (entries.size() > kMaxEntries)
        entries.pop_front();
}

void LevelHistory::advanceTo(Queue queue, std::int64_t runningTimeNs)
{
    // Cast to unsigned below, a negative time would be huge and drain the queue.
    if (runningTimeNs < 0)
        return;
    std::deque<LevelEntry>& entries = queues_[queue];
    while (!entries.empty() && entries.front().runningTimeNs <= std::uint64_t(runningTimeNs)) {
        const LevelEntry& entry = entries.front();
        current_[queue] = {entry.peakLeftDb, entry.peakRightDb, entry.rmsLeftDb, entry.rmsRightDb, entry.clipped};
        entries.pop_front();
    }
}

void LevelHistory::clear()
{
    for (int queue = 0; queue < 3; ++queue) {
        queues_[queue].clear();
        current_[queue] = StereoLevelReading{};
    }
}
