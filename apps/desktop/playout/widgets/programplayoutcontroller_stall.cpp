/*
 * Judges whether the program output has stalled and reports it in the log and to the user.
 * checkProgramStall() starts from classifyStall(), which copies the render status, clip phase and
 * fade coverage into one sample and hands it to classifyProgramStall() for the verdict.
 * isProgramStalled() asks for the same verdict without reporting. The other methods tell callers
 * whether the render loop is fresh and whether the on-air position can be used as media time,
 * sharing the same deck-busy and end-of-clip tests.
 */
#include "playout/widgets/programplayoutcontroller.h"

#include "app/widgets/userinfocenter.h"
#include "playlist/playlistmodel.h"

#include "playout/widgets/programplayoutcontroller_p.h"

namespace {

bool isPlayingOrLoaded(DeckClipPhase phase)
{
    return phase == DeckClipPhase::Loaded || phase == DeckClipPhase::Playing;
}

// The deck is parked (holding its last frame) or still preparing: its frames do not flow.
bool isDeckBusy(const ProgramRenderStatus& status)
{
    return status.deckBusy || status.deckResumePending || status.deckReplacing;
}

// Already true while the end of stream is only pending, so draining counts as the end.
bool isDeckAtEnd(const ProgramRenderStatus& status)
{
    return status.endOfStreamPending || status.deckEndOfStream;
}

// A missing model or record counts as not a still image.
bool isStillImageClip(const PlaylistModel* model, quint64 itemId)
{
    if (!model)
        return false;
    const std::optional<PlaylistItem> item = model->item(itemId);
    return item && item->mediaType == PlaylistMediaType::StillImage;
}

} // namespace

void ProgramPlayoutController::checkProgramStall()
{
    const ProgramStallKind kind = classifyStall();
    if (kind == ProgramStallKind::None)
        return;
    DualDeckBackend& engine = backend->engine();
    // Asked only once a stall is found, so a check without one leaves stallLogGeneration and
    // stallLogged alone. A refusal skips both the log line and the user message.
    if (!claimProgramStallReport(engine.renderStatus().onAirSwitchCount, stallLogGeneration, stallLogged))
        return;

    const DeckClipSnapshot* loaded = programClip.loadedClip();
    // These values are read anew after the verdict, so times in the log line can differ slightly
    // from those that were classified.
    ProgramStallLogFields fields;
    fields.kind = kind;
    // An id of 0 means no loaded clip; cueItemId uses 0 in the same way when no standby is
    // prepared.
    fields.itemId = loaded ? loaded->id : 0;
    fields.phase = int(programClip.phase());
    fields.playing = isOnAirPlaying();
    fields.rate = playbackRate;
    fields.ftbCoverage = ftbCoverage;
    fields.positionMs = engine.onAirPositionMs();
    fields.presentedMs = presentedPositionMs();
    fields.epoch = outputEpoch();
    fields.sinceChangeMs = engine.msSinceOnAirChange();
    fields.cueItemId = preparedStandby ? preparedStandby->itemId : 0;
    fields.cueState = standbyCueState;
    fields.statusText = engine.statusText();
    qCWarning(lcPlayout).noquote() << formatProgramStallLine(fields);

    if (userInfoCenter)
        userInfoCenter->showError(QStringLiteral("PROGRAM"), LocalizedText(QT_TRID_NOOP("program.error.output_stalled")));
}

// The render fields are filled even with nothing on air, so the render loop is still judged then.
ProgramStallKind ProgramPlayoutController::classifyStall()
{
    DualDeckBackend& engine = backend->engine();
    const ProgramRenderStatus status = engine.renderStatus();
    ProgramStallSample sample;
    sample.renderRunning = status.renderRunning;
    sample.renderFrameAgeMs = status.renderAgeMs;

    const DeckClipSnapshot* loaded = programClip.loadedClip();
    // If one of these conditions fails, the on-air fields keep their defaults.
    if (loaded && status.onAirDeck >= 0 && isPlayingOrLoaded(programClip.phase())) {
        sample.onAirActive = true;
        // A valid still clock rules out file playback even if the engine reports playing.
        sample.playingFile = !programStillClock.isValid() && engine.isOnAirPlaying();
        sample.deckVideoFile = status.onAirHasVideo;
        sample.stillImage = isStillImageClip(playlistModel, loaded->id);
        sample.deckBusy = isDeckBusy(status);
        sample.fullyBlack = ftbCoverage >= 1.0;
        sample.rate = playbackRate;
        sample.sinceChangeMs = engine.msSinceOnAirChange();
        sample.deckFrameAgeMs = status.deckFrameAgeMs;
        sample.deckFrameIntervalMs = status.deckFrameIntervalMs;
        // The position test below is a fallback, asked only when neither end flag is set and a
        // video file is playing.
        sample.atEnd = isDeckAtEnd(status);
        // The last frames before the end may legitimately repeat while the deck drains.
        if (!sample.atEnd && sample.playingFile && sample.deckVideoFile && !sample.stillImage)
            sample.atEnd = isNearOnAirEnd(status.deckFrameIntervalMs);
    }
    return classifyProgramStall(sample);
}

// Measures against the effective end, which may differ from the media duration passed in.
bool ProgramPlayoutController::isNearOnAirEnd(qint64 frameIntervalMs)
{
    DualDeckBackend& engine = backend->engine();
    return isWithinEndMargin(engine.onAirPositionMs(), effectiveEndMs(engine.onAirDurationMs()), frameIntervalMs);
}

bool ProgramPlayoutController::isProgramStalled()
{
    return classifyStall() != ProgramStallKind::None;
}

bool ProgramPlayoutController::isRenderFresh() const
{
    const ProgramRenderStatus status = backend->engine().renderStatus();
    return isRenderLoopFresh(status.renderRunning, status.renderAgeMs);
}

bool ProgramPlayoutController::isOnAirPositionTimed()
{
    const DeckClipSnapshot* loaded = programClip.loadedClip();
    if (!loaded)
        return false;
    // A row outside its main clip runs on the row clock, not on media time.
    if (multiRow.active && multiRow.rowItemId == loaded->id && (multiRow.completed || multiRow.phase != 1))
        return false;
    // Stricter than classifyStall(): a clip that is merely Loaded does not qualify.
    if (programClip.phase() != DeckClipPhase::Playing || programStillClock.isValid())
        return false;
    // With a model, a missing record answers false; without a model this test is skipped and the
    // deck state decides.
    if (playlistModel) {
        const std::optional<PlaylistItem> item = playlistModel->item(loaded->id);
        if (!item || item->mediaType == PlaylistMediaType::StillImage)
            return false;
    }
    const ProgramRenderStatus status = backend->engine().renderStatus();
    if (status.onAirDeck < 0 || isDeckAtEnd(status) || isDeckBusy(status))
        return false;
    return !isNearOnAirEnd(status.deckFrameIntervalMs);
}

// Returns -1 when there is no loaded clip or the clip is a still, so callers must test for it
// before using the value as a time.
qint64 ProgramPlayoutController::presentedPositionMs()
{
    const DeckClipSnapshot* loaded = programClip.loadedClip();
    if (!loaded || programStillClock.isValid() || isStillImageClip(playlistModel, loaded->id))
        return -1;
    return backend->engine().presentedPositionMs();
}
