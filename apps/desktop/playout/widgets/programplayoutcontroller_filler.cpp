/*
 * Puts a library clip ON AIR over the running programme and later brings the interrupted clip
 * back. takeFillerItem records the return point before the take changes the ON AIR item;
 * returnFromFiller uses that point up and turns it into a start override. Both go through
 * takeItemDirect, which takes a matching Ready standby at once or else requests the cue and marks
 * the clip as a pending take.
 */
#include "playout/widgets/programplayoutcontroller.h"

#include "playlist/playlistmodel.h"
#include "playout/widgets/programpanel.h"

#include "playout/widgets/programplayoutcontroller_p.h"

// Filler Content: the clips of the library playlist, sent ON AIR over whatever runs. The
// regular clip they interrupt is remembered with its position, so that RETURN brings it back
// from there; a chain of fillers returns to the first interrupted clip.

namespace {

bool isFillerClip(const PlaylistModel& model, const std::optional<PlaylistItem>& item)
{
    return item && model.isLibraryPlaylist(item->playlistNumber);
}

} // namespace

bool ProgramPlayoutController::isOnAirFromFillerLibrary() const
{
    if (!playlistModel)
        return false;
    const quint64 onAirId = playlistModel->onAirItemId();
    return onAirId != 0 && isFillerClip(*playlistModel, playlistModel->item(onAirId));
}

bool ProgramPlayoutController::takeFillerItem(quint64 itemId)
{
    // The reservation goes before the checks, so a take that is then refused has ended it too.
    releaseMacroReservation(QStringLiteral("MAL TAKE replaced the macro standby reservation."));
    if (shuttingDown || !playlistModel || !programPanel || !backend->isStarted())
        return false;
    const std::optional<PlaylistItem> item = playlistModel->item(itemId);
    if (!isFillerClip(*playlistModel, item))
        return false;
    if (item->filePath.isEmpty() || playlistModel->isItemAnalyzing(itemId) || playlistModel->isItemOffline(itemId)) {
        showWarning(QStringLiteral("The MAL item is not available.\n") + item->filePath);
        return false;
    }
    const quint64 onAirId = playlistModel->onAirItemId();
    if (itemId == onAirId)
        return false;
    // Only a take from outside the library rewrites the point. Clip 7 at 12000 ms is interrupted
    // by filler 20, then 21 is taken: the second take finds 20 ON AIR, skips this block and keeps
    // 7@12000.
    if (!isOnAirFromFillerLibrary()) {
        fillerReturnPoint.reset();
        if (onAirId != 0) {
            // Only file clips are remembered. After any other source the point stays empty, and
            // RETURN then goes OFF AIR.
            if (const auto onAir = playlistModel->item(onAirId); onAir && onAir->sourceType == PlaylistSourceType::File) {
                const qint64 position = backend->onAirPositionMs();
                fillerReturnPoint = FillerReturnPoint{onAirId, position < 1 ? 0 : position};
            }
        }
    }
    qCInfo(lcPlayout, "%s",
           qUtf8Printable(QStringLiteral("MAL TAKE item=%1 return=%2@%3")
                              .arg(itemId)
                              .arg(fillerReturnPoint ? fillerReturnPoint->itemId : 0)
                              .arg(fillerReturnPoint ? fillerReturnPoint->positionMs : -1)));
    // takeItemDirect obeys an override whatever clip it names, so a leftover one would keep this
    // filler off the prepared standby path.
    standbyStartOverride.reset();
    const bool result = takeItemDirect(itemId);
    emit libraryStateChanged();
    return result;
}

bool ProgramPlayoutController::returnFromFiller()
{
    if (shuttingDown || !playlistModel || !isOnAirFromFillerLibrary())
        return false;
    // Copied out and cleared first: a point serves one RETURN, whether or not the take below
    // succeeds.
    const std::optional<FillerReturnPoint> point = fillerReturnPoint;
    fillerReturnPoint.reset();
    qCInfo(lcPlayout, "%s",
           qUtf8Printable(QStringLiteral("MAL RETURN item=%1@%2")
                              .arg(point ? point->itemId : 0)
                              .arg(point ? point->positionMs : -1)));
    // Without a point, or with its clip deleted or offline, there is nothing to go back to, so the
    // programme is cleared instead.
    if (!point || !playlistModel->item(point->itemId) || playlistModel->isItemOffline(point->itemId)) {
        clearOnAir();
        emit libraryStateChanged();
        // An OFF AIR the engine refused is no RETURN either.
        return playlistModel && playlistModel->onAirItemId() == 0;
    }
    standbyStartOverride = StartOverride{point->itemId, point->positionMs};
    const bool result = takeItemDirect(point->itemId);
    emit libraryStateChanged();
    return result;
}

bool ProgramPlayoutController::takeItemDirect(quint64 itemId)
{
    if (beforeOnAirHook && itemId != 0)
        beforeOnAirHook(itemId);
    if (!playlistModel)
        return false;
    // Read after the hook, so that the request below carries any settings the hook changed.
    const std::optional<PlaylistItem> item = playlistModel->item(itemId);
    if (!item)
        return false;
    if (programAuto.targetItemId)
        cancelAutoTransition(false, PlayoutLayer::Program);
    pendingManualTakeItemId.reset();
    const ClipPlayoutRequest req = buildPlayoutRequest(*item);
    // Compared as whole requests, not by item id, so a clip cued with other settings is not taken
    // as it stands.
    const bool isPrepared = preparedStandby && *preparedStandby == req;
    if (standbyStartOverride) {
        // The deck holds the clip cued at its In point: free it so that the CUE starts at the
        // override, which the release would otherwise drop.
        if (isPrepared) {
            const std::optional<StartOverride> saved = standbyStartOverride;
            requestStandby(std::nullopt, false);
            standbyStartOverride = saved;
        }
    } else if (isPrepared && !standbyPreparing && backend->cueStatus() == int(DeckCueState::Ready)) {
        const bool taken = takePreparedStandby(*item);
        if (taken)
            syncStandbyWithSelection();
        return taken;
    }
    // Here true only means that the cue was requested and the take is pending; the clip need not
    // be ON AIR yet.
    requestStandby(req, true);
    setPendingLibraryTake(itemId);
    pollStandby();
    return true;
}
