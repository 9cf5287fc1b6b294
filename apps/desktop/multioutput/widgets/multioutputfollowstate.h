#pragma once

// What the deck-follow step of the multi-output window remembers between steps.

#include <QtGlobal>

#include <array>

namespace plovis {

struct MultiOutputDeckFollowState
{
    bool lastPlanPlay = false;
    qint64 lastTargetMs = 0;
    qint64 seekLeadMs = 0;   // cap 400 ms
    qint64 loadLeadMs = 0;   // cap 1500 ms
    qint64 startLeadMs = 0;  // cap 300 ms
    qint64 loopPeriodMs = 0; // 0 = no loop
    int pendingLead = 0;     // 0 none, 1 seek, 2 load, 3 start
    qint64 appliedLeadMs = 0;
    int settleCalls = 0;
};

struct MultiOutputFollowState
{
    // Set after a solo stopped: differs from every clip ID, so the next step reloads the decks.
    static constexpr quint64 kAfterSolo = ~quint64(0);

    quint64 lastOnAirItemId = 0;  // 0 = none (others set it to 0 to force a reload)
    bool lastOnAirRunning = false;
    qint64 lastRowPositionMs = -1;
    int syncCounter = 0;
    bool soloOut1Armed = false;
    std::array<MultiOutputDeckFollowState, 2> decks{};
};

} // namespace plovis
