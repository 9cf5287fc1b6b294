#pragma once

// Deck follow of the multi-output window: keeps OUT2 and OUT3 in step with the ON AIR clip and
// its MULTI row. Every step (40 ms, driven by the window) reads the ON AIR state through the
// hooks, plans each synced deck at the row position and sends the deck only the commands that
// change something; drift is corrected with leads learned from the previous corrections. Owned
// by the window, which it is given at construction and reads (configuration, hooks, decks,
// assignments); GUI thread only.

#include "multioutput/deckfollowplan.h"
#include "multioutput/rowtimeline.h"
#include "multioutput/widgets/multioutputfollowstate.h"

#include <QtGlobal>

namespace plovis {

class AuxOutputDeck;
class MultiOutputWindow;

class MultiOutputFollow
{
public:
    explicit MultiOutputFollow(MultiOutputWindow& window);
    MultiOutputFollow(const MultiOutputFollow&) = delete;
    MultiOutputFollow& operator=(const MultiOutputFollow&) = delete;

    // One follow step.
    void step();
    // The timing of the MULTI row of clip itemId with the decks as they are now.
    RowTimeline combinedTiming(quint64 itemId) const;
    // The next ON AIR change leaves OUT2 and OUT3 playing what they play.
    void armSoloOut1() { follow.soloOut1Armed = true; }
    // The next step reloads the decks.
    void reloadOnNextStep() { follow.lastOnAirItemId = 0; }
    // The next step reloads the decks although the ON AIR clip is the same (a solo stopped).
    void reloadAfterSolo() { follow.lastOnAirItemId = MultiOutputFollowState::kAfterSolo; }
    quint64 lastOnAirItemId() const { return follow.lastOnAirItemId; }

private:
    friend struct MultiOutputWindowTestAccess;

    struct OnAir
    {
        quint64 itemId = 0;
        bool running = false;
        qint64 rowPositionMs = -1;  // -1 when not available
    };

    // One synced deck in one step.
    struct DeckStep
    {
        int index = 0;
        AuxOutputDeck* deck = nullptr;
        DeckFollowPlan plan;
        bool still = false;
        qint64 inPointMs = 0;
        qint64 targetMs = 0;  // position in the file
        AuxLoopRange loop;
        qint64 columnLengthMs = -1;
    };

    OnAir readOnAir() const;
    void followDeck(int deckIndex, const RowTimeline& timeline, const OnAir& onAir, bool syncTick, bool& soloEnded);
    void loadForNewClip(const DeckStep& step, const OnAir& onAir);
    bool followSameClip(const DeckStep& step, const OnAir& onAir, bool syncTick);
    void followWhileStopped(const DeckStep& step, const OnAir& onAir);
    void followWhileHeld(const DeckStep& step);
    void followWhilePlaying(const DeckStep& step, const OnAir& onAir, bool syncTick);

    AuxLoopRange deckLoopRange(const RowTimeline& timeline, int deckIndex, qint64 inPointMs);
    qint64 deckStartLeadMs(int deckIndex) const;
    void correctOutputDeckSync(int deckIndex, AuxOutputDeck* deck, qint64 targetMs);
    static void updateLearnedLead(qint64& lead, qint64 measuredMs, qint64 capMs);
    void seekWithLearnedLead(int deckIndex, AuxOutputDeck* deck, qint64 targetMs);
    void prepareNextRow(quint64 onAirItemId);

    MultiOutputWindow& owner;
    MultiOutputFollowState follow;
};

} // namespace plovis
