/*
 * Keeps the latest 16 peaks of each of two decks under one mutex; a deck that is stale, out of
 * range or not yet stored reads as -60 in every channel.
 */
#include "video/deckbuslevels.h"

ChannelLevels DeckBusLevels::silence()
{
    ChannelLevels levels;
    levels.fill(-60.0);
    return levels;
}

void DeckBusLevels::store(int deck, const double peaks[16], Clock::time_point arrival)
{
    if (deck != 0 && deck != 1)
        return;
    std::lock_guard lock(lock_);
    for (int channel = 0; channel < 16; ++channel)
        levels_[deck][std::size_t(channel)] = peaks[channel];
    times_[deck] = arrival;
    seen_[deck] = true;
}

ChannelLevels DeckBusLevels::read(int deck, Clock::time_point now) const
{
    if (deck != 0 && deck != 1)
        return silence();
    std::lock_guard lock(lock_);
    // seen_ covers a deck without a store, whose times_ is only the clock's epoch.
    if (!seen_[deck] || now - times_[deck] > kFreshness)
        return silence();
    return levels_[deck];
}
