#include "multioutput/deckfollowplan.h"

namespace plovis {

DeckFollowPlan computeDeckFollowPlan(const RowTimeline&, int, qint64)
{
    return {};
}

} // namespace plovis
