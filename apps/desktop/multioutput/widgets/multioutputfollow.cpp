// Deck follow: keeps OUT2 and OUT3 in step with the ON AIR clip and its MULTI row. Every step
// reads the ON AIR state through the hooks, plans each synced deck at the row position and sends
// the deck only the commands that change something; drift is corrected with leads learned from
// the previous corrections.

#include "multioutput/widgets/multioutputfollow.h"

#include "multioutput/combinedtiming.h"
#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/multioutputassignments.h"
#include "multioutput/widgets/multioutputwindow.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace plovis {

namespace {

Q_LOGGING_CATEGORY(lcMultiSync, "orvane.multioutput.follow")

constexpr int kSyncTickSteps = 25;  // one drift check per second at the 40 ms step

constexpr qint64 kSeekLeadCapMs = 400;
constexpr qint64 kLoadLeadCapMs = 1500;
constexpr qint64 kStartLeadCapMs = 300;
constexpr qint64 kLeadAverageRangeMs = 100;  // a measurement this close to the lead refines it
constexpr qint64 kDefaultStartLeadMs = 60;   // before the deck measured its output latency
constexpr qint64 kMaxLatencyStartLeadMs = 200;

constexpr qint64 kAheadToleranceMs = 40;   // a deck further ahead is held
constexpr qint64 kBehindToleranceMs = 50;  // a deck further behind is seeked
constexpr qint64 kWaitingSeekToleranceMs = 20;
constexpr qint64 kRestartSeekToleranceMs = 40;
constexpr qint64 kEndedSeekToleranceMs = 80;
constexpr qint64 kWrapBackMs = 200;        // a loop target this far back means the loop wrapped
constexpr qint64 kJumpBackMs = 300;        // the row position moved back by more than this
constexpr qint64 kJumpForwardMs = 1000;    // or forward by more than this

constexpr int kSettleAfterStart = 10;
constexpr int kSettleAfterPreparedLoad = 12;
constexpr int kSettleAfterSeek = 15;
constexpr int kSettleAfterLoad = 20;

enum PendingLead { NoLead = 0, SeekLead = 1, LoadLead = 2, StartLead = 3 };

// Positions come from clip settings and decks; keep the sums in range instead of wrapping.
qint64 addMs(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 subtractMs(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return difference;
}

bool differsBy(qint64 a, qint64 b, qint64 toleranceMs)
{
    const qint64 difference = subtractMs(a, b);
    return difference > toleranceMs || difference < -toleranceMs;
}

} // namespace

MultiOutputFollow::MultiOutputFollow(MultiOutputWindow& window)
    : owner(window)
{
}

MultiOutputFollow::OnAir MultiOutputFollow::readOnAir() const
{
    const MultiOutputHooks& hooks = owner.hooks;
    OnAir onAir;
    onAir.itemId = hooks.onAirItemId ? hooks.onAirItemId() : 0;
    if (hooks.isOnAirRunning)
        onAir.running = hooks.isOnAirRunning();
    else if (hooks.isOnAirPlaying)
        onAir.running = hooks.isOnAirPlaying();

    qint64 position = -1;
    if (hooks.onAirElapsedMs) {
        position = hooks.onAirElapsedMs();
    } else {
        const qint64 raw = hooks.onAirPositionMs ? hooks.onAirPositionMs() : -1;
        const qint64 inPoint = onAir.itemId != 0 && hooks.itemInPointMs ? hooks.itemInPointMs(onAir.itemId) : 0;
        // A position before the In point is the clip's start, not a negative time.
        position = raw < 0 ? -1 : std::max<qint64>(subtractMs(raw, inPoint), 0);
    }
    onAir.rowPositionMs = position < 0 ? -1 : position;
    return onAir;
}

void MultiOutputFollow::followDeck(int deckIndex, const RowTimeline& timeline,
                                         const OnAir& onAir, bool syncTick, bool& soloEnded)
{
    const AuxOutputConfig& output = owner.config.aux[std::size_t(deckIndex)];
    AuxOutputDeck* deck = owner.decks[std::size_t(deckIndex)];
    if (!output.enabled || !output.sync || !deck)
        return;

    const quint64 previous = follow.lastOnAirItemId;
    const bool changed = onAir.itemId != previous;
    if (owner.assignments->soloRowItemId(deckIndex) != 0) {
        // A solo keeps the deck until the ON AIR clip changes; stopping the other deck's solo does not end it.
        if (!changed || previous == MultiOutputFollowState::kAfterSolo)
            return;
        owner.assignments->forgetSolo(deckIndex);
        soloEnded = true;
    }

    DeckStep step;
    step.index = deckIndex;
    step.deck = deck;
    step.inPointMs = onAir.itemId != 0 ? owner.assignments->assignedInPointMs(deckIndex, onAir.itemId) : 0;
    step.plan = computeDeckFollowPlan(timeline, deckIndex + 1, std::max<qint64>(onAir.rowPositionMs, 0));
    const RowColumnTiming& column = timeline.columns[std::size_t(deckIndex) + 1];
    step.still = column.still;
    step.columnLengthMs = column.lengthMs;
    step.targetMs = addMs(step.plan.targetMs, step.inPointMs);
    step.loop = deckLoopRange(timeline, deckIndex, step.inPointMs);

    if (changed)
        loadForNewClip(step, onAir);
    else if (!followSameClip(step, onAir, syncTick))
        return;

    MultiOutputDeckFollowState& state = follow.decks[std::size_t(deckIndex)];
    state.lastPlanPlay = step.plan.play;
    state.lastTargetMs = step.plan.targetMs;
}

void MultiOutputFollow::loadForNewClip(const DeckStep& step, const OnAir& onAir)
{
    AuxOutputDeck* deck = step.deck;
    const QString path =
        onAir.itemId != 0 ? owner.assignments->assignedPath(step.index, onAir.itemId) : QString();
    if (path.isEmpty()) {
        deck->stop();
        return;
    }
    deck->setBlack(!step.plan.play && !step.plan.visible);

    MultiOutputDeckFollowState& state = follow.decks[std::size_t(step.index)];
    const bool playWhenReady = onAir.running && step.plan.play;
    const bool startNow = playWhenReady && !step.still;
    const QString trims = owner.assignments->assignedChannelTrims(step.index, onAir.itemId);
    qint64 leadMs = 0;
    if (deck->isPreparedReady(path, step.loop)) {
        if (startNow)
            leadMs = deckStartLeadMs(step.index);
        state.pendingLead = startNow ? StartLead : NoLead;
        state.settleCalls = kSettleAfterPreparedLoad;
    } else {
        // Opening a file takes longer; never lead past the end of the clip's 
        if (startNow) {
            const qint64 remainingMs = subtractMs(subtractMs(step.plan.endMs, step.plan.targetMs), 1);
            leadMs = std::min(std::max<qint64>(remainingMs, 0), state.loadLeadMs);
        }
        state.pendingLead = startNow ? LoadLead : NoLead;
        state.settleCalls = kSettleAfterLoad;
    }
    deck->load(path, playWhenReady, addMs(step.targetMs, leadMs), step.loop, trims);
    state.appliedLeadMs = leadMs;
}

bool MultiOutputFollow::followSameClip(const DeckStep& step, const OnAir& onAir,
                                             bool syncTick)
{
    AuxOutputDeck* deck = step.deck;
    if (deck->sourcePath().isEmpty())
        return false;
    if (onAir.itemId != 0)
        deck->setChannelTrims(owner.assignments->assignedChannelTrims(step.index, onAir.itemId));
    deck->setBlack(!step.plan.play && !step.plan.visible);
    if (!onAir.running)
        followWhileStopped(step, onAir);
    else if (!step.plan.play)
        followWhileHeld(step);
    else
        followWhilePlaying(step, onAir, syncTick);
    return true;
}

void MultiOutputFollow::followWhileStopped(const DeckStep& step, const OnAir& onAir)
{
        if (follow.lastOnAirRunning && step.deck->state() == AuxOutputDeck::State::Playing)
        step.deck->pause();
    // A paused ON AIR clip that is scrubbed takes the deck with it.
    if (!step.still && onAir.rowPositionMs >= 0
        && (onAir.rowPositionMs != follow.lastRowPositionMs || follow.lastOnAirRunning))
        step.deck->seek(step.targetMs);
}

void MultiOutputFollow::followWhileHeld(const DeckStep& step)
{
    AuxOutputDeck* deck = step.deck;
    if (deck->state() == AuxOutputDeck::State::Playing)
        deck->pause();
    if (step.still || deck->state() != AuxOutputDeck::State::Paused)
        return;
    const qint64 positionMs = deck->positionMs();
    if (step.plan.waiting) {
        // Wait at the clip's start, ahead by the start lead, so that starting needs no seek.
        const qint64 startMs = addMs(step.inPointMs, deckStartLeadMs(step.index));
        if (positionMs >= 0 && differsBy(positionMs, startMs, kWaitingSeekToleranceMs))
            deck->seek(startMs);
    } else if (step.plan.ended && step.plan.visible) {
        if (positionMs < 0 || differsBy(positionMs, step.targetMs, kEndedSeekToleranceMs))
            deck->seek(step.targetMs);
    }
}

void MultiOutputFollow::followWhilePlaying(const DeckStep& step, const OnAir& onAir,
                                                 bool syncTick)
{
    AuxOutputDeck* deck = step.deck;
        MultiOutputDeckFollowState& state = follow.decks[std::size_t(step.index)];
    const AuxOutputDeck::State deckState = deck->state();
    const qint64 targetInClipMs = step.plan.targetMs;
    const qint64 lastRowMs = follow.lastRowPositionMs;

    const bool restart = !state.lastPlanPlay || !follow.lastOnAirRunning;
    const bool wrapped = step.plan.loop && !step.still && !deck->hasLoopRange()
        && targetInClipMs < subtractMs(state.lastTargetMs, kWrapBackMs);
    const bool endedInLoop = step.plan.loop && !step.still && deckState == AuxOutputDeck::State::Ended
        && step.columnLengthMs > 0 && targetInClipMs < subtractMs(step.columnLengthMs, kWrapBackMs);
    const bool jumped = !step.still && onAir.rowPositionMs >= 0 && lastRowMs >= 0
        && (onAir.rowPositionMs < lastRowMs - kJumpBackMs || onAir.rowPositionMs - kJumpForwardMs > lastRowMs);

    if (!restart && !wrapped && !endedInLoop && !jumped) {
        if (deckState == AuxOutputDeck::State::Paused) {
            deck->play();
            state.settleCalls = kSettleAfterStart;
        } else if (deckState == AuxOutputDeck::State::Playing && !step.still) {
            if (state.settleCalls > 0) {
                if (--state.settleCalls == 0)
                    correctOutputDeckSync(step.index, deck, step.targetMs);
            } else if (syncTick) {
                correctOutputDeckSync(step.index, deck, step.targetMs);
            }
        }
        return;
    }
    if (step.still) {
        deck->play();
        return;
    }
    if (wrapped || endedInLoop || jumped) {
        seekWithLearnedLead(step.index, deck, step.targetMs);
        deck->play();
        return;
    }
    const qint64 leadMs = deckStartLeadMs(step.index);
    const qint64 startMs = addMs(step.targetMs, leadMs);
    const qint64 positionMs = deck->positionMs();
    if (positionMs < 0 || differsBy(positionMs, startMs, kRestartSeekToleranceMs))
        deck->seek(startMs);
    state.appliedLeadMs = leadMs;
    state.pendingLead = StartLead;
    state.settleCalls = kSettleAfterStart;
    deck->play();
}

RowTimeline MultiOutputFollow::combinedTiming(quint64 itemId) const
{
    RowTimingContext context;
    context.multiDeckActive = owner.config.multiDeckMode && !owner.suspended;
    for (int i = 0; i < MultiOutputWindow::kDeckCount; ++i) {
        RowTimingDeck& deck = context.decks[std::size_t(i)];
        const AuxOutputConfig& output = owner.config.aux[std::size_t(i)];
        deck.follows = output.enabled && output.sync;
        if (owner.decks[std::size_t(i)]) {
            deck.sourcePath = owner.decks[std::size_t(i)]->sourcePath();
            deck.durationMs = owner.decks[std::size_t(i)]->durationMs();
        }
    }
    if (owner.hooks.itemPlayableMs)
        context.playableMs = [this](quint64 id) { return owner.hooks.itemPlayableMs(id); };
    return plovis::combinedTiming(owner.hooks.model, itemId, context);
}

void MultiOutputFollow::step()
{
    owner.assignments->followSelection();
    if (!owner.config.multiDeckMode || owner.suspended)
        return;

    const MultiOutputFollow::OnAir onAir = readOnAir();
    const quint64 previous = follow.lastOnAirItemId;
    const bool changed = onAir.itemId != previous;
    // The operator took only OUT1 to air: OUT2 and OUT3 keep what they play.
    const bool keepDecks = changed && onAir.itemId != 0 && previous != MultiOutputFollowState::kAfterSolo
        && follow.soloOut1Armed;
    if (changed && onAir.itemId != 0)
        follow.soloOut1Armed = false;

    const RowTimeline timeline = onAir.itemId != 0 ? combinedTiming(onAir.itemId) : RowTimeline{};

    bool syncTick = false;
    if (onAir.running && ++follow.syncCounter >= kSyncTickSteps) {
        syncTick = true;
        follow.syncCounter = 0;
    }

    if (!keepDecks) {
        bool soloEnded = false;
        for (int i = 0; i < MultiOutputWindow::kDeckCount; ++i)
            followDeck(i, timeline, onAir, syncTick, soloEnded);
        if (soloEnded && owner.hooks.refreshViews) {
            QTimer::singleShot(0, &owner, [this] {
                if (owner.hooks.refreshViews)
                    owner.hooks.refreshViews();
            });
        }
    }

    follow.lastOnAirItemId = onAir.itemId;
    follow.lastOnAirRunning = onAir.running;
    follow.lastRowPositionMs = onAir.rowPositionMs;
    prepareNextRow(onAir.itemId);
}

AuxLoopRange MultiOutputFollow::deckLoopRange(const RowTimeline& timeline, int deckIndex, qint64 inPointMs)
{
    if (deckIndex < 0 || deckIndex >= MultiOutputWindow::kDeckCount)
        return {};
    const int columnIndex = deckIndex + 1;
    const RowColumnTiming& column = timeline.columns[std::size_t(columnIndex)];
    qint64& loopPeriodMs = follow.decks[std::size_t(deckIndex)].loopPeriodMs;
    // The longest column sets the row and never needs to loop inside it.
    if (column.present && !column.still && column.lengthMs > 0 && columnIndex != timeline.longestColumn
        && timeline.rowLengthMs > 0 && column.repeat) {
        loopPeriodMs = column.lengthMs;
        return {inPointMs, addMs(inPointMs, column.lengthMs)};
    }
    loopPeriodMs = 0;
    return {};
}

qint64 MultiOutputFollow::deckStartLeadMs(int deckIndex) const
{
    if (deckIndex < 0 || deckIndex >= MultiOutputWindow::kDeckCount)
        return kDefaultStartLeadMs;
    const qint64 learnedMs = follow.decks[std::size_t(deckIndex)].startLeadMs;
    if (learnedMs > 0)
        return learnedMs;
    const AuxOutputDeck* deck = owner.decks[std::size_t(deckIndex)];
    const qint64 latencyMs = deck ? deck->outputLatencyMs() : 0;
    if (latencyMs < 1)
        return kDefaultStartLeadMs;
    return std::min(latencyMs, kMaxLatencyStartLeadMs);
}

void MultiOutputFollow::correctOutputDeckSync(int deckIndex, AuxOutputDeck* deck, qint64 targetMs)
{
    if (deckIndex < 0 || deckIndex >= MultiOutputWindow::kDeckCount || !deck)
        return;
    const qint64 positionMs = deck->positionMs();
    if (positionMs < 0)
        return;
    MultiOutputDeckFollowState& state = follow.decks[std::size_t(deckIndex)];

    qint64 errorMs = subtractMs(targetMs, positionMs);  // positive: the deck is behind
    const qint64 periodMs = state.loopPeriodMs;
    if (deck->hasLoopRange() && periodMs > 0) {
        // Across the loop's seam the nearer way round is the real error.
        errorMs %= periodMs;
        if (errorMs < 0)
            errorMs += periodMs;
        if (errorMs > periodMs / 2)
            errorMs -= periodMs;
    }

    const qint64 measuredMs = addMs(state.appliedLeadMs, errorMs);
    switch (state.pendingLead) {
    case SeekLead:
        updateLearnedLead(state.seekLeadMs, measuredMs, kSeekLeadCapMs);
        break;
    case LoadLead:
        updateLearnedLead(state.loadLeadMs, measuredMs, kLoadLeadCapMs);
        break;
    case StartLead:
        updateLearnedLead(state.startLeadMs, measuredMs, kStartLeadCapMs);
        break;
    default:
        break;
    }
    state.pendingLead = NoLead;

    const int outputNumber = deckIndex + 2;
    if (errorMs < -kAheadToleranceMs) {
        const qint64 aheadMs = -errorMs;
        qCInfo(lcMultiSync, "MULTI SYNC hold deck= %d aheadMs= %lld", outputNumber, static_cast<long long>(aheadMs));
        deck->holdFor(aheadMs);
        state.settleCalls = kSettleAfterSeek;
    } else if (errorMs > kBehindToleranceMs) {
        qCInfo(lcMultiSync, "MULTI SYNC correct deck= %d errorMs= %lld seekLeadMs= %lld startLeadMs= %lld",
               outputNumber, static_cast<long long>(errorMs), static_cast<long long>(state.seekLeadMs),
               static_cast<long long>(state.startLeadMs));
        seekWithLearnedLead(deckIndex, deck, targetMs);
    }
}

void MultiOutputFollow::updateLearnedLead(qint64& lead, qint64 measuredMs, qint64 capMs)
{
    const qint64 valueMs = measuredMs > capMs ? capMs : std::max<qint64>(measuredMs, 0);
    // Close measurements are averaged so that one noisy check does not throw the lead away.
    if (lead > 0 && !differsBy(valueMs, lead, kLeadAverageRangeMs))
        lead = (valueMs + lead) / 2;
    else
        lead = valueMs;
}

void MultiOutputFollow::seekWithLearnedLead(int deckIndex, AuxOutputDeck* deck, qint64 targetMs)
{
    if (deckIndex < 0 || deckIndex >= MultiOutputWindow::kDeckCount || !deck)
        return;
    MultiOutputDeckFollowState& state = follow.decks[std::size_t(deckIndex)];
    state.appliedLeadMs = state.seekLeadMs;
    state.pendingLead = SeekLead;
    deck->seek(addMs(targetMs, state.seekLeadMs));
    state.settleCalls = kSettleAfterSeek;
}

void MultiOutputFollow::prepareNextRow(quint64 onAirItemId)
{
    const quint64 nextItemId = owner.hooks.nextItemId ? owner.hooks.nextItemId() : 0;
    const RowTimeline timeline =
        nextItemId != 0 && nextItemId != onAirItemId ? combinedTiming(nextItemId) : RowTimeline{};
    for (int i = 0; i < MultiOutputWindow::kDeckCount; ++i) {
        AuxOutputDeck* deck = owner.decks[std::size_t(i)];
        if (!deck)
            continue;
        const AuxOutputConfig& output = owner.config.aux[std::size_t(i)];
        const QString path =
            timeline.hasExtraClips ? owner.assignments->assignedPath(i, nextItemId) : QString();
        if (!output.enabled || !output.sync || path.isEmpty()) {
            deck->discardPrepared();
            continue;
        }
        const qint64 inPointMs = owner.assignments->assignedInPointMs(i, nextItemId);
        const DeckFollowPlan plan = computeDeckFollowPlan(timeline, i + 1, 0);
        // The loop period belongs to the row ON AIR; the next row's is only needed for its range.
        qint64& loopPeriodMs = follow.decks[std::size_t(i)].loopPeriodMs;
        const qint64 onAirLoopPeriodMs = loopPeriodMs;
        const AuxLoopRange loop = deckLoopRange(timeline, i, inPointMs);
        loopPeriodMs = onAirLoopPeriodMs;
        const bool still = timeline.columns[std::size_t(i) + 1].still;
        const qint64 leadMs = plan.play && !still ? deckStartLeadMs(i) : 0;
        deck->prepare(path, addMs(addMs(plan.targetMs, leadMs), inPointMs), loop, owner.assignments->assignedChannelTrims(i, nextItemId));
    }
}

} // namespace plovis
