#include "playout/nextstandbyselector.h"

#include "playlist/playlistmodel.h"
#include "playout/onairtiming.h"
#include "playout/playoutbackend.h"
#include "playout/playoutlog.h"
#include "playout/playoutselection.h"

namespace {

constexpr int kNextStandbyEarliestMs = 300;
constexpr int kNextStandbyLatestMs = 5000;
constexpr qint64 kNextStandbyAdvanceMs = 500;
constexpr qint64 kNextStandbySteadyMs = 400;

} // namespace

NextStandbySelector::NextStandbySelector(const PlayoutContext& context_, std::function<bool()> ftbFading_,
                                         QObject* parent)
    : QObject(parent)
    , context(context_)
    , ftbFading(std::move(ftbFading_))
{
    connect(&nextStandbyTimer, &QTimer::timeout, this, &NextStandbySelector::schedule, Qt::UniqueConnection);
}

void NextStandbySelector::cancel()
{
    nextStandbyTimer.stop();
}

void NextStandbySelector::arm(quint64 onAirItemId, bool deferred)
{
    ++nextStandbyGeneration;
    nextStandbyTimer.stop();
    if (!autoSelectEnabled || !context.selection || onAirItemId == 0)
        return;
    if (context.model) {
        if (const auto item = context.model->item(onAirItemId); item && context.model->isLibraryPlaylist(item->playlistNumber))
            return;
    }
    if (deferred) {
        nextStandbyItemId = onAirItemId;
        nextStandbySelectionAtArm = context.selection->selectedItemId();
        nextStandbyFirstPositionMs = -1;
        nextStandbyFrameKeySinceMs = -1;
        nextStandbyFrameKey = {quint64(context.backend.onAirDeckIndex() + 1), context.backend.epoch()};
        nextStandbyClock.start();
        nextStandbyTimer.setInterval(kOnAirPollIntervalMs);
        nextStandbyTimer.start();
        return;
    }
    const quint64 generation = nextStandbyGeneration;
    QTimer::singleShot(0, this, [this, generation, onAirItemId] {
        if (generation == nextStandbyGeneration && context.selection)
            selectNextAfter(onAirItemId);
    });
}

void NextStandbySelector::selectNextAfter(quint64 itemId)
{
    const bool previous = selectingProgrammatically;
    selectingProgrammatically = true;
    if (context.selection)
        context.selection->selectNextItemAfter(itemId);
    selectingProgrammatically = previous;
}

void NextStandbySelector::schedule()
{
    const DeckClipSnapshot* loaded = context.onAir.clip.loadedClip();
    if (!context.selection || !loaded || loaded->id != nextStandbyItemId
        || context.selection->selectedItemId() != nextStandbySelectionAtArm) {
        nextStandbyTimer.stop();
        return;
    }
    const qint64 t = nextStandbyClock.elapsed();
    if (t < kNextStandbyLatestMs) {
        if (t < kNextStandbyEarliestMs || ftbFading())
            return;
        if (context.isOnAirPlaying()) {
            const qint64 pos = context.backend.onAirPositionMs();
            if (nextStandbyFirstPositionMs < 0 && pos >= 0)
                nextStandbyFirstPositionMs = pos;
            const std::pair<quint64, quint64> key{quint64(context.backend.onAirDeckIndex() + 1), context.backend.epoch()};
            if (key != nextStandbyFrameKey) {
                nextStandbyFrameKey = key;
                nextStandbyFrameKeySinceMs = t;
            } else if (nextStandbyFrameKeySinceMs < 0) {
                nextStandbyFrameKeySinceMs = t;
            }
            if (nextStandbyFirstPositionMs < 0 || pos - nextStandbyFirstPositionMs < kNextStandbyAdvanceMs
                || t - nextStandbyFrameKeySinceMs < kNextStandbySteadyMs)
                return;
        }
    }
    nextStandbyTimer.stop();
    qCInfo(lcPlayout, "NEXT STANDBY after %lld ms (item=%llu)", static_cast<long long>(t),
           static_cast<unsigned long long>(nextStandbyItemId));
    selectNextAfter(nextStandbyItemId);
}

