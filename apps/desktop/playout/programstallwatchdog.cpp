#include "playout/programstallwatchdog.h"

#include "app/localizedtext.h"
#include "playlist/playlistmodel.h"
#include "playout/onairtiming.h"
#include "playout/playoutbackend.h"
#include "playout/playoutlog.h"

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

ProgramStallWatchdog::ProgramStallWatchdog(const PlayoutContext& context_)
    : context(context_)
{
}

void ProgramStallWatchdog::check(double coverage, quint64 cueItemId, int cueState)
{
    const ProgramStallKind kind = classify(coverage);
    if (kind == ProgramStallKind::None)
        return;
    DualDeckBackend& engine = context.backend.engine();
    if (!claimProgramStallReport(engine.renderStatus().onAirSwitchCount, stallLogGeneration, stallLogged))
        return;

    const OnAirClipState& onAir = context.onAir;
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    ProgramStallLogFields fields;
    fields.kind = kind;
    fields.itemId = loaded ? loaded->id : 0;
    fields.phase = int(onAir.clip.phase());
    fields.playing = context.isOnAirPlaying();
    fields.rate = onAir.playbackRate;
    fields.ftbCoverage = coverage;
    fields.positionMs = engine.onAirPositionMs();
    fields.presentedMs = presentedPositionMs();
    fields.epoch = context.outputEpoch();
    fields.sinceChangeMs = engine.msSinceOnAirChange();
    fields.cueItemId = cueItemId;
    fields.cueState = cueState;
    fields.statusText = engine.statusText();
    qCWarning(lcPlayout).noquote() << formatProgramStallLine(fields);

    if (context.messages)
        context.messages.showError(QStringLiteral("PROGRAM"), LocalizedText(QT_TRID_NOOP("program.error.output_stalled")),
                                   QString());
}

ProgramStallKind ProgramStallWatchdog::classify(double coverage) const
{
    DualDeckBackend& engine = context.backend.engine();
    const ProgramRenderStatus status = engine.renderStatus();
    ProgramStallSample sample;
    sample.renderRunning = status.renderRunning;
    sample.renderFrameAgeMs = status.renderAgeMs;

    const OnAirClipState& onAir = context.onAir;
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    if (loaded && status.onAirDeck >= 0 && isPlayingOrLoaded(onAir.clip.phase())) {
        sample.onAirActive = true;
        sample.playingFile = !onAir.stillClock.isValid() && engine.isOnAirPlaying();
        sample.deckVideoFile = status.onAirHasVideo;
        sample.stillImage = isStillImageClip(context.model, loaded->id);
        sample.deckBusy = isDeckBusy(status);
        sample.fullyBlack = coverage >= 1.0;
        sample.rate = onAir.playbackRate;
        sample.sinceChangeMs = engine.msSinceOnAirChange();
        sample.deckFrameAgeMs = status.deckFrameAgeMs;
        sample.deckFrameIntervalMs = status.deckFrameIntervalMs;
        sample.atEnd = isDeckAtEnd(status);
        // The last frames before the end may legitimately repeat while the deck drains.
        if (!sample.atEnd && sample.playingFile && sample.deckVideoFile && !sample.stillImage)
            sample.atEnd = isNearOnAirEnd(status.deckFrameIntervalMs);
    }
    return classifyProgramStall(sample);
}

bool ProgramStallWatchdog::isNearOnAirEnd(qint64 frameIntervalMs) const
{
    DualDeckBackend& engine = context.backend.engine();
    return isWithinEndMargin(engine.onAirPositionMs(),
                             effectiveClipEndMs(context.onAir.clip.loadedClip(), engine.onAirDurationMs()),
                             frameIntervalMs);
}

bool ProgramStallWatchdog::isRenderFresh() const
{
    const ProgramRenderStatus status = context.backend.engine().renderStatus();
    return isRenderLoopFresh(status.renderRunning, status.renderAgeMs);
}

bool ProgramStallWatchdog::isOnAirPositionTimed(bool onRowClock) const
{
    const OnAirClipState& onAir = context.onAir;
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    if (!loaded || onRowClock)
        return false;
    if (onAir.clip.phase() != DeckClipPhase::Playing || onAir.stillClock.isValid())
        return false;
    if (context.model) {
        const std::optional<PlaylistItem> item = context.model->item(loaded->id);
        if (!item || item->mediaType == PlaylistMediaType::StillImage)
            return false;
    }
    const ProgramRenderStatus status = context.backend.engine().renderStatus();
    if (status.onAirDeck < 0 || isDeckAtEnd(status) || isDeckBusy(status))
        return false;
    return !isNearOnAirEnd(status.deckFrameIntervalMs);
}

qint64 ProgramStallWatchdog::presentedPositionMs() const
{
    const OnAirClipState& onAir = context.onAir;
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    if (!loaded || onAir.stillClock.isValid() || isStillImageClip(context.model, loaded->id))
        return -1;
    return context.backend.engine().presentedPositionMs();
}
