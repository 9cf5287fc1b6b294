#include "playout/standbydeck.h"

#include "playlist/playlistmodel.h"
#include "playout/playoutbackend.h"
#include "playout/playoutlog.h"
#include "playout/playoutselection.h"

#include <algorithm>

namespace {

constexpr int kMaxStandbyRetries = 50;
constexpr qint64 kStartOverrideMarginMs = 200;
// A waiting TAKE's deck this little behind its start plays as it stands (less than a frame at
// 60 fps).
constexpr qint64 kTakeStartToleranceMs = 12;
// How far ahead a move of the deck aims at first: a paused deck's seek and new picture take
// some tens of ms; a move that lands ahead waits, one that lands behind teaches a longer lead.
constexpr qint64 kTakeStartFirstLeadMs = 60;
constexpr qint64 kTakeStartMaxLeadMs = 400;
constexpr int kTakeStartMaxMoves = 3;

} // namespace

StandbyDeck::StandbyDeck(const PlayoutContext& context_, Hooks hooks_)
    : context(context_)
    , hooks(std::move(hooks_))
{
}

void StandbyDeck::setAllowSameItemRetake(bool allow)
{
    if (allowSameItemRetake == allow)
        return;
    allowSameItemRetake = allow;
    syncWithSelection();
}

void StandbyDeck::setPendingLibraryTake(std::optional<quint64> itemId)
{
    if (pendingLibraryTakeItemId == itemId)
        return;
    pendingLibraryTakeItemId = itemId;
    hooks.libraryStateChanged();
}

void StandbyDeck::setStartOverride(quint64 itemId, std::optional<qint64> startMs)
{
    if (startMs)
        startOverride = StartOverride{itemId, *startMs};
    else
        startOverride.reset();
}

void StandbyDeck::setPendingTakeStart(quint64 itemId, std::function<qint64()> positionNow, qint64 toleranceMs)
{
    if (positionNow)
        pendingTakeStart = PendingTakeStart{itemId, std::move(positionNow), -1, -1, kTakeStartFirstLeadMs, 0,
                                            toleranceMs < 0 ? kTakeStartToleranceMs : std::min(toleranceMs, kTakeStartToleranceMs)};
    else
        pendingTakeStart.reset();
}

void StandbyDeck::setCue(quint64 itemId, PlaylistCueState state, const QString& message)
{
    if (context.model)
        context.model->setCueState(itemId, state, message);
}

bool StandbyDeck::holds(quint64 itemId) const
{
    return (standbyRequest && standbyRequest->itemId == itemId) || (preparedStandby && preparedStandby->itemId == itemId);
}

void StandbyDeck::syncWithSelection()
{
    if (!context.selection || !context.model || hooks.isHeldAgainstSelection())
        return;
    std::optional<ClipPlayoutRequest> wanted;
    if (const auto item = context.selection->selectedItemInfo(); item && item->id != 0) {
        const bool unusable = context.model->isItemAnalyzing(item->id) || context.model->isItemOffline(item->id);
        const bool sameAsOnAir = !allowSameItemRetake && item->id == context.model->onAirItemId();
        if (!unusable && !sameAsOnAir)
            wanted = buildPlayoutRequest(*item);
    }
    request(wanted, false);
}

void StandbyDeck::request(const std::optional<ClipPlayoutRequest>& request, bool forceRetry, bool fromMacro)
{
    if (!context.model)
        return;
    if (!fromMacro)
        hooks.replaceMacroReservation(request);
    if (request && sameRequest(request, preparedStandby)
        && (!forceRetry || context.backend.cueStatus() != int(DeckCueState::Failed))) {
        standbyRequest.reset();
        if (preparing)
            standbyCueState = 0;
        preparing = false;
        if (pendingManualTakeItemId && *pendingManualTakeItemId != request->itemId)
            pendingManualTakeItemId.reset();
        return;
    }
    standbyRequest = request;
    const quint64 wantedId = request ? request->itemId : 0;
    if (pendingManualTakeItemId && *pendingManualTakeItemId != wantedId)
        pendingManualTakeItemId.reset();
    if (pendingLibraryTakeItemId && *pendingLibraryTakeItemId != wantedId)
        setPendingLibraryTake(std::nullopt);
    if (startOverride && startOverride->itemId != wantedId)
        startOverride.reset();
    preparing = true;
    if (context.backend.isCrossfading()) {
        if (request)
            setCue(request->itemId, PlaylistCueState::Requested);
        else
            context.model->clearCue();
        return;
    }
    prepare();
}

void StandbyDeck::prepare()
{
    PlayoutBackend& backend = context.backend;
    preparing = false;
    if (backend.releaseStandbyPlayer()) {
        retryCount = 0;
        preparedStandby.reset();
        standbyCueState = 0;
        if (!standbyRequest) {
            if (context.model)
                context.model->clearCue();
            return;
        }
        const bool autoPlanned = hooks.isEndModePlanned(*standbyRequest);
        if (!allowSameItemRetake && context.model && standbyRequest->itemId == context.model->onAirItemId()
            && !autoPlanned) {
            standbyRequest.reset();
            context.model->clearCue();
            return;
        }
        setCue(standbyRequest->itemId, PlaylistCueState::Requested);
        cue();
        return;
    }
    if (!standbyRequest) {
        retryCount = 0;
        pendingManualTakeItemId.reset();
        standbyCueState = 3;
        if (preparedStandby)
            setCue(preparedStandby->itemId, PlaylistCueState::Failed, backend.lastError());
        return;
    }
    if (retryCount < kMaxStandbyRetries) {
        ++retryCount;
        preparing = true;
        setCue(standbyRequest->itemId, PlaylistCueState::Requested);
        return;
    }
    qCWarning(lcPlayout, "CUE standby player could not be freed item=%llu error=%s",
              static_cast<unsigned long long>(standbyRequest->itemId), qUtf8Printable(backend.lastError()));
    retryCount = 0;
    pendingManualTakeItemId.reset();
    standbyCueState = 3;
    setCue(standbyRequest->itemId, PlaylistCueState::Failed, backend.lastError());
}

void StandbyDeck::cue()
{
    if (!standbyRequest || !context.model)
        return;
    const ClipPlayoutRequest& req = *standbyRequest;
    if (req.sourceType == 0 && context.model->isItemOffline(req.itemId)) {
        pendingManualTakeItemId.reset();
        setCue(req.itemId, PlaylistCueState::Failed,
               QStringLiteral("The registered file could not be found.\n") + req.filePath);
        return;
    }
    DeckCueRequest cue;
    cue.sourceKind = 0;
    cue.filePath = req.filePath;
    cue.inMs = req.inMs;
    cue.outMs = req.outMs ? *req.outMs : -1;
    cue.rate = req.rate;
    cue.aspectMode = PlaylistAspectMode((req.aspectMode >= 0 && req.aspectMode <= 2) ? req.aspectMode : 0);
    if (startOverride && startOverride->itemId == req.itemId) {
        const qint64 start = startOverride->startMs;
        if (req.inMs < start && (!req.outMs || start < *req.outMs - kStartOverrideMarginMs))
            cue.inMs = start;
    }
    startOverride.reset();
    cuedInMs = cue.inMs;
    if (context.backend.cueFile(cue)) {
        qCInfo(lcPlayout, "CUE item=%llu in=%lld out=%lld file=%s", static_cast<unsigned long long>(req.itemId),
               static_cast<long long>(cue.inMs), static_cast<long long>(cue.outMs), qUtf8Printable(req.filePath));
        preparedStandby = req;
        standbyCueState = 1;
        setCue(req.itemId, PlaylistCueState::Preparing);
    } else {
        qCWarning(lcPlayout, "CUE refused item=%llu error=%s", static_cast<unsigned long long>(req.itemId),
                  qUtf8Printable(context.backend.lastError()));
        pendingManualTakeItemId.reset();
        setCue(req.itemId, PlaylistCueState::Failed, context.backend.lastError());
    }
}

void StandbyDeck::poll()
{
    if (preparing) {
        if (context.backend.isCrossfading())
            return;
        prepare();
    }
    if (preparedStandby && context.model) {
        const int status = context.backend.cueStatus();
        if (status != standbyCueState) {
            if (!followStatus(status))
                return;
        } else if (status == int(DeckCueState::Ready) && pendingTakeStart && pendingManualTakeItemId == pendingTakeStart->itemId) {
            // The deck stands early at the TAKE's start and waits for its moment.
            performPendingManualTake(*pendingManualTakeItemId);
        }
    }
    hooks.processMacroReservation();
}

bool StandbyDeck::followStatus(int status)
{
    PlayoutBackend& backend = context.backend;
    standbyCueState = status;
    const quint64 itemId = preparedStandby->itemId;
    if (status == int(DeckCueState::Ready)) {
        qCInfo(lcPlayout, "CUE ready item=%llu", static_cast<unsigned long long>(itemId));
        setCue(itemId, PlaylistCueState::Ready);
        if (hooks.isEndModeDueFor(itemId)) {
            hooks.runEndModeTransition();
            return false;
        }
        if (!hooks.hasMacroOnAirRequest() && pendingLibraryTakeItemId == itemId) {
            setPendingLibraryTake(std::nullopt);
            if (const auto item = context.model->item(itemId); item && buildPlayoutRequest(*item) == *preparedStandby) {
                if (hooks.takePrepared(*item)) {
                    syncWithSelection();
                    hooks.libraryStateChanged();
                }
            }
            return false;
        }
        if (pendingManualTakeItemId == itemId)
            performPendingManualTake(itemId);
    } else if (status == int(DeckCueState::Failed)) {
        if (backend.isCueDeckOffline())
            context.model->markItemMediaOffline(itemId);
        if (!preparedStandby || preparedStandby->itemId != itemId)
            return false;
        qCWarning(lcPlayout, "CUE failed item=%llu error=%s", static_cast<unsigned long long>(itemId),
                  qUtf8Printable(backend.lastError()));
        setCue(itemId, PlaylistCueState::Failed, backend.lastError());
        pendingManualTakeItemId.reset();
        if (pendingLibraryTakeItemId == itemId) {
            setPendingLibraryTake(std::nullopt);
            hooks.showWarning(backend.lastError());
        }
        if (hooks.isEndModeDueFor(itemId)) {
            hooks.runEndModeTransition();
            return false;
        }
    } else if (status == int(DeckCueState::Preparing)) {
        setCue(itemId, PlaylistCueState::Preparing);
    }
    return true;
}

void StandbyDeck::performPendingManualTake(quint64 itemId)
{
    if (!context.selection || !preparedStandby)
        return;
    const auto selected = context.selection->selectedItemInfo();
    if (!selected || !(buildPlayoutRequest(*selected) == *preparedStandby) || !isAtPendingTakeStart())
        return;
    qCInfo(lcPlayout, "TAKE pending item=%llu performed at ready", static_cast<unsigned long long>(itemId));
    pendingTakeStart.reset();
    hooks.takePrepared(*selected);
}

bool StandbyDeck::isAtPendingTakeStart()
{
    if (!pendingTakeStart || pendingTakeStart->itemId != preparedStandby->itemId)
        return true;
    PendingTakeStart& start = *pendingTakeStart;
    const qint64 wanted = start.positionNow();
    if (wanted < 0)
        return true;
    if (start.deckAtMs < 0)
        start.deckAtMs = cuedInMs;
    if (start.movedAtMs >= 0) {
        // The clip's own clock ran on while the deck moved: that is the lead the next move needs.
        start.leadMs = std::clamp(wanted - start.movedAtMs + kTakeStartToleranceMs, start.leadMs, kTakeStartMaxLeadMs);
        start.movedAtMs = -1;
    }
    // Early: the deck's picture is due later; it waits for that moment.
    const qint64 behindMs = wanted - start.deckAtMs;
    if (behindMs < 0)
        return false;
    // A deck that stands where it was cued may be held to a finer start than one that moved and
    // waited: that one plays once its moment has come, within a poll or two.
    const qint64 toleranceMs = start.moves == 0 ? start.toleranceMs : kTakeStartToleranceMs;
    if (behindMs <= toleranceMs || start.moves >= kTakeStartMaxMoves)
        return true;
    const qint64 target = wanted + start.leadMs;
    const std::optional<qint64>& outMs = preparedStandby->outMs;
    if ((outMs && target >= *outMs - kStartOverrideMarginMs) || !context.backend.seekCue(target))
        return true;
    qCInfo(lcPlayout, "TAKE pending item=%llu deck moved to %lld ms (it stood %lld ms behind)",
           static_cast<unsigned long long>(start.itemId), static_cast<long long>(target), static_cast<long long>(behindMs));
    start.deckAtMs = target;
    start.movedAtMs = wanted;
    ++start.moves;
    standbyCueState = context.backend.cueStatus();
    return false;
}

void StandbyDeck::onItemOffline(quint64 itemId)
{
    // A standby clip whose file went away is prepared again, so that its CUE shows the missing
    // file and a TAKE can no longer put it ON AIR from the deck that still holds it open.
    if (!holds(itemId) || !context.model)
        return;
    if (const auto item = context.model->item(itemId)) {
        qCWarning(lcPlayout, "CUE standby clip went offline item=%llu", static_cast<unsigned long long>(itemId));
        preparedStandby.reset();
        request(buildPlayoutRequest(*item), true);
    }
}

bool StandbyDeck::isSelectedClipReady() const
{
    if (!context.selection || !preparedStandby)
        return false;
    const auto selected = context.selection->selectedItemInfo();
    return selected && selected->id != 0 && buildPlayoutRequest(*selected) == *preparedStandby
        && context.backend.cueStatus() == int(DeckCueState::Ready);
}

void StandbyDeck::takeWhenReady(const PlaylistItem& selected)
{
    PlayoutBackend& backend = context.backend;
    const quint64 itemId = selected.id;
    const ClipPlayoutRequest req = buildPlayoutRequest(selected);
    if (!preparedStandby) {
        syncWithSelection();
    } else if (!(*preparedStandby == req) || backend.cueStatus() == int(DeckCueState::Failed)) {
        if (*preparedStandby == req && req.sourceType == 0 && backend.cueStatus() == int(DeckCueState::Failed))
            request(req, true);
        else
            syncWithSelection();
    }
    qCInfo(lcPlayout, "TAKE requested item=%llu", static_cast<unsigned long long>(itemId));
    if (pendingTakeStart && pendingTakeStart->itemId != itemId)
        pendingTakeStart.reset();
    if (preparedStandby && *preparedStandby == req) {
        const int status = backend.cueStatus();
        if (status == int(DeckCueState::Ready)) {
            if (isAtPendingTakeStart()) {
                pendingTakeStart.reset();
                hooks.takePrepared(selected);
            } else {
                pendingManualTakeItemId = itemId;
            }
        } else if (status == int(DeckCueState::Failed)) {
            dropManualTake();
            hooks.showWarning(backend.lastError());
        } else {
            pendingManualTakeItemId = itemId;
        }
    } else if (preparing && standbyRequest && *standbyRequest == req) {
        pendingManualTakeItemId = itemId;
    } else {
        dropManualTake();
    }
}

bool StandbyDeck::takeDirect(const PlaylistItem& item)
{
    pendingManualTakeItemId.reset();
    const ClipPlayoutRequest req = buildPlayoutRequest(item);
    const bool prepared = isPrepared(req);
    if (startOverride) {
        // The deck holds the clip cued at its In point: free it so that the CUE starts at the
        // override, which the release would otherwise drop.
        if (prepared) {
            const std::optional<StartOverride> saved = startOverride;
            request(std::nullopt, false);
            startOverride = saved;
        }
    } else if (prepared && !preparing && context.backend.cueStatus() == int(DeckCueState::Ready)) {
        const bool taken = hooks.takePrepared(item);
        if (taken)
            syncWithSelection();
        return taken;
    }
    request(req, true);
    setPendingLibraryTake(item.id);
    poll();
    return true;
}

void StandbyDeck::forgetPreparation()
{
    standbyRequest.reset();
    preparedStandby.reset();
    preparing = false;
    standbyCueState = 0;
}

void StandbyDeck::clearAfterTake()
{
    forgetPreparation();
    pendingManualTakeItemId.reset();
    pendingTakeStart.reset();
}

void StandbyDeck::clear()
{
    clearAfterTake();
    setPendingLibraryTake(std::nullopt);
    startOverride.reset();
}
