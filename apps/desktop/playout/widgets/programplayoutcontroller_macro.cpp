/*
 * Checks macro requests to cue a clip, take it ON AIR, control playback or set the rate, and
 * carries them out. Cue and take requests fill macroReservation and macroOnAirRequest;
 * processMacroReservation then waits while the deck prepares and settles the request once it is
 * Ready or has failed. A play request waits in macroTransportRequest for checkMacroTransport. The
 * bool and error text of a request method tell whether it was accepted, while macroRequestFinished
 * carries the outcome under the request id. A new cue, take or transport request is refused while
 * one is open.
 */
#include "playout/widgets/programplayoutcontroller.h"

#include "playlist/playlistmodel.h"
#include "playout/widgets/programpanel.h"

#include "playout/widgets/programplayoutcontroller_p.h"

#include <algorithm>
#include <array>
#include <cmath>

// Requests of the macro runner. They come from stored macros and the sync link, so every value
// is checked here; a refusal changes nothing and is answered with an English text that the
// macro runner shows as it is.

namespace {

const QString kUnavailable = QStringLiteral("ON AIR is unavailable.");
const QString kRequestPending =
    QStringLiteral("A macro preparation or ON AIR request is already pending, or its ID is invalid.");
const QString kOperationPending = QStringLiteral("A macro operation is already pending, or its ID is invalid.");
const QString kUnsupportedTransport = QStringLiteral("Macro transport requires a supported file ON AIR.");

// Stored with a cue request, whose take flag is false, so this duration never reaches takeOnAir.
constexpr quint64 kMacroCueCrossfadeMs = 1000;
constexpr quint64 kMinMacroCrossfadeMs = 100;
constexpr quint64 kMaxMacroCrossfadeMs = 60000;
// All seven values are exact in binary floating point, so isMacroRate can compare with plain
// equality. A new rate such as 1.1 would have to arrive as the very same double.
constexpr std::array<double, 7> kMacroRates{0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};

// Always returns false, so that a caller can refuse in one return statement; error may be null.
bool refuse(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool accept(QString* error)
{
    // Clears a text left from an earlier call, so that an accepted request does not carry an old
    // refusal.
    if (error)
        error->clear();
    return true;
}

bool isMacroMedia(PlaylistMediaType type)
{
    return type == PlaylistMediaType::Video || type == PlaylistMediaType::Audio
        || type == PlaylistMediaType::StillImage;
}

// Exactly one of the allowed rates: NaN and infinities never compare equal.
bool isMacroRate(double rate)
{
    return std::find(kMacroRates.begin(), kMacroRates.end(), rate) != kMacroRates.end();
}

bool sameRate(double a, double b)
{
    // The tolerance is relative: at rate 2.0 a difference of up to 2e-12 still counts as equal.
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

} // namespace

// Checks without starting anything. A take passes through here twice, on the request and again
// just before takeOnAir, because the clip can go offline or be put on DSK while the deck prepares.
bool ProgramPlayoutController::validateMacroTarget(quint64 itemId, QString* error)
{
    if (shuttingDown || !playlistModel || !programPanel || !backend->isStarted())
        return refuse(error, kUnavailable);
    const std::optional<PlaylistItem> item = itemId != 0 ? playlistModel->item(itemId) : std::nullopt;
    if (!item)
        return refuse(error, QStringLiteral("The macro target no longer exists."));
    // A clip under analysis has no media type yet: it is reported as pending, not as unsupported.
    if (playlistModel->isItemAnalyzing(itemId))
        return refuse(error, QStringLiteral("The macro target is still being imported or converted."));
    if (!isMacroMedia(item->mediaType))
        return refuse(error,
                      QStringLiteral("Macro preparation and ON AIR support video, audio and still-image files only."));
    if (item->filePath.isEmpty() || playlistModel->isItemOffline(itemId))
        return refuse(error, QStringLiteral("The macro target file is unavailable."));
    if (playlistModel->dskItemId() == itemId)
        return refuse(error, QStringLiteral("The macro target is currently used by DSK."));
    if (!allowSameItemRetake && playlistModel->onAirItemId() == itemId)
        return refuse(error, QStringLiteral("Same-clip ON AIR retake is disabled."));
    return accept(error);
}

// True (with the refusal) while a manual TAKE or an End Mode transition holds the standby deck.
bool ProgramPlayoutController::refuseWhileStandbyInUse(QString* error)
{
    // Brings the automatic target up to date with the current position and end first, so that the
    // test below does not judge an older state.
    prepareAutoTarget(PlayoutLayer::Program, onAirPositionMs(), effectiveEndMs(onAirDurationMs()));
    if (pendingManualTakeItemId || programAuto.targetItemId || programAuto.armed || programAuto.due) {
        refuse(error, QStringLiteral("Manual ON AIR or automatic NEXT/GOTO/REPEAT is already using the standby player."));
        return true;
    }
    return false;
}

// Cues a clip for a macro without taking it. An open request blocks this, but a reservation left
// by a finished cue does not: the new clip replaces it.
bool ProgramPlayoutController::reserveMacroStandby(quint64 requestId, quint64 itemId, QString* error)
{
    if (requestId == 0 || macroOnAirRequest || macroTransportRequest)
        return refuse(error, kRequestPending);
    if (!validateMacroTarget(itemId, error) || refuseWhileStandbyInUse(error))
        return false;
    const std::optional<PlaylistItem> item = playlistModel->item(itemId);
    macroReservation = buildPlayoutRequest(*item);
    // The two false flags are take and crossfade: processMacroReservation finishes such a request
    // when the deck is Ready and leaves ON AIR alone.
    macroOnAirRequest = MacroOnAirRequest{requestId, false, false, kMacroCueCrossfadeMs};
    qCInfo(lcPlayout, "MACRO CUE request=%llu item=%llu", static_cast<unsigned long long>(requestId),
           static_cast<unsigned long long>(itemId));
    // Forced: a failed earlier preparation of the same clip is prepared again.
    requestStandby(macroReservation, true, true);
    // This can settle the request at once, so macroRequestFinished may be emitted, even with a
    // failure, before this method returns true.
    processMacroReservation();
    return accept(error);
}

bool ProgramPlayoutController::requestMacroOnAir(quint64 requestId, quint64 itemId, bool requireReady, bool crossfade,
                                                 quint64 crossfadeDurationMs, QString* error)
{
    if (requestId == 0 || macroOnAirRequest || macroTransportRequest)
        return refuse(error, kRequestPending);
    if (!validateMacroTarget(itemId, error))
        return false;
    applyBeforeOnAirHook(itemId);
    // Both limits are inclusive: 100 and 60000 ms pass, 99 is refused. Without a crossfade a 0
    // passes here and is raised to 100 when the request is stored.
    if (crossfade && (crossfadeDurationMs < kMinMacroCrossfadeMs || crossfadeDurationMs > kMaxMacroCrossfadeMs))
        return refuse(error, QStringLiteral("The macro crossfade duration is outside the supported range."));
    if (refuseWhileStandbyInUse(error))
        return false;
    // The hook may have changed the clip's settings: the request is built from what it left.
    const std::optional<PlaylistItem> item = playlistModel ? playlistModel->item(itemId) : std::nullopt;
    if (!item)
        return refuse(error, QStringLiteral("The macro target no longer exists."));
    const ClipPlayoutRequest req = buildPlayoutRequest(*item);
    // The matching request alone is not enough: no preparation may be running and the engine must
    // report the deck Ready as well.
    const bool ready = !standbyPreparing && preparedStandby && *preparedStandby == req
        && backend->cueStatus() == int(DeckCueState::Ready);
    // A timed take cannot wait for a cue, so it is refused now instead of going ON AIR late.
    if (requireReady && !ready)
        return refuse(error, QStringLiteral("Timed ON AIR requires this exact clip to be ready."));
    macroReservation = req;
    // Without a crossfade the duration is not checked: keep it in range for the TAKE.
    macroOnAirRequest = MacroOnAirRequest{requestId, true, crossfade,
                                          std::clamp(crossfadeDurationMs, kMinMacroCrossfadeMs, kMaxMacroCrossfadeMs)};
    qCInfo(lcPlayout, "MACRO ON AIR request=%llu item=%llu requireReady=%s crossfade=%s",
           static_cast<unsigned long long>(requestId), static_cast<unsigned long long>(itemId),
           requireReady ? "true" : "false", crossfade ? "true" : "false");
    // A timed request was just found Ready, so its deck is left as it is; other requests force a
    // new preparation.
    if (!requireReady)
        requestStandby(macroReservation, true, true);
    processMacroReservation();
    return accept(error);
}

// Moves the reservation one step on and may be called repeatedly: it returns without a change
// while the deck is still busy. Failures end the request through failMacroRequests, a changed clip
// through releaseMacroReservation.
void ProgramPlayoutController::processMacroReservation()
{
    if (!macroReservation)
        return;
    if (shuttingDown || !playlistModel) {
        failMacroRequests(kUnavailable);
        return;
    }
    const quint64 itemId = macroReservation->itemId;
    const std::optional<PlaylistItem> item = playlistModel->item(itemId);
    // The request is rebuilt from the model and compared, so a clip deleted or edited since the
    // reservation releases the deck instead of going ON AIR with outdated settings.
    if (!item || !(buildPlayoutRequest(*item) == *macroReservation)) {
        releaseMacroReservation(QStringLiteral("The macro standby clip changed."));
        return;
    }
    // Must come before the preparedStandby test: during a preparation that need not match yet, and
    // the request would fail too early.
    if (standbyPreparing)
        return;
    if (playlistModel->cueItemId() == itemId && playlistModel->cueState() == PlaylistCueState::Failed) {
        failMacroRequests(playlistModel->cueMessage());
        return;
    }
    if (!preparedStandby || !(*preparedStandby == *macroReservation)) {
        failMacroRequests(QStringLiteral("The requested macro clip could not be prepared."));
        return;
    }
    const int status = backend->cueStatus();
    if (status == int(DeckCueState::Failed)) {
        failMacroRequests(backend->lastError());
        return;
    }
    // A reservation kept after a finished cue also stops here, since it has no open request until
    // the macro asks for the take.
    if (status != int(DeckCueState::Ready) || !macroOnAirRequest)
        return;
    prepareAutoTarget(PlayoutLayer::Program, onAirPositionMs(), effectiveEndMs(onAirDurationMs()));
    // Tested again after prepareAutoTarget: the code below dereferences the request and takes the
    // reserved clip, so it cannot rely on checks made before that call.
    if (!macroOnAirRequest || !macroReservation)
        return;
    QString error;
    if (!validateMacroTarget(itemId, &error)) {
        failMacroRequests(error);
        return;
    }
    if (!macroOnAirRequest->take) {
        finishMacroRequest(true, QString());
        return;
    }
    // Copied and cleared before the take, so that a release or failure raised from within
    // takeOnAir finds no macro state and cannot answer this request a second time.
    const MacroOnAirRequest request = *macroOnAirRequest;
    clearMacroState();
    const bool taken = takeOnAir(*item, request.crossfade, qint64(request.crossfadeDurationMs));
    qCInfo(lcPlayout, "MACRO TAKE request=%llu item=%llu result=%s", static_cast<unsigned long long>(request.requestId),
           static_cast<unsigned long long>(itemId), taken ? "true" : "false");
    emit macroRequestFinished(request.requestId, taken,
                              taken ? QString() : QStringLiteral("The prepared macro clip could not be taken ON AIR."));
}

bool ProgramPlayoutController::requestMacroTransport(quint64 requestId, const QString& operation, QString* error)
{
    if (requestId == 0 || macroOnAirRequest || macroTransportRequest)
        return refuse(error, kOperationPending);
    if (shuttingDown || !playlistModel || !backend->isStarted())
        return refuse(error, kUnavailable);
    // Handled before the media check, so it works for any kind of ON AIR item and also succeeds
    // when nothing is ON AIR. It gives up a reserved standby as well.
    if (operation == QLatin1String("offAir")) {
        clearMacroState();
        clearOnAir();
        // The result is read from the model: an item still ON AIR means that the switch did not
        // happen.
        if (playlistModel && playlistModel->onAirItemId() != 0)
            return refuse(error, QStringLiteral("ON AIR could not switch OFF AIR."));
        emit macroRequestFinished(requestId, true, QString());
        return accept(error);
    }
    const quint64 onAirId = playlistModel->onAirItemId();
    const std::optional<PlaylistItem> onAir = onAirId != 0 ? playlistModel->item(onAirId) : std::nullopt;
    if (!onAir || !isMacroMedia(onAir->mediaType))
        return refuse(error, kUnsupportedTransport);
    if (operation == QLatin1String("play")) {
        // Stored before playOnAir so that checkMacroTransport has an item to compare with. It
        // answers at once if playback runs or cannot start, and keeps the request while a frame
        // restore is pending.
        macroTransportRequest = MacroTransportRequest{requestId, onAirId};
        playOnAir();
        checkMacroTransport();
        return accept(error);
    }
    if (operation == QLatin1String("pause")) {
        pauseOnAir();
        // Judged by the resulting state, so pausing a clip that already stands still succeeds too.
        if (isOnAirPlaying())
            return refuse(error, QStringLiteral("ON AIR did not pause."));
        emit macroRequestFinished(requestId, true, QString());
        return accept(error);
    }
    return refuse(error, QStringLiteral("Unknown macro transport operation."));
}

void ProgramPlayoutController::checkMacroTransport()
{
    if (!macroTransportRequest)
        return;
    // OFF AIR or a missing model gives id 0, which never matches, because play requests are stored
    // with a non-zero item id.
    const quint64 onAirId = playlistModel ? playlistModel->onAirItemId() : 0;
    if (onAirId != macroTransportRequest->itemId) {
        finishMacroTransport(false, QStringLiteral("The ON AIR clip changed while macro playback was starting."));
        return;
    }
    if (isOnAirPlaying())
        finishMacroTransport(true, QString());
    else if (!resumePlayAfterRestore)
        finishMacroTransport(false, QStringLiteral("ON AIR playback did not start."));
    // Otherwise the parked frame is still being restored: the play follows it.
}

bool ProgramPlayoutController::setMacroPlaybackRate(double rate, QString* error)
{
    const QString unsupported = QStringLiteral("The macro playback rate or current media is unsupported.");
    if (shuttingDown || !playlistModel || !isMacroRate(rate))
        return refuse(error, unsupported);
    const quint64 onAirId = playlistModel->onAirItemId();
    const std::optional<PlaylistItem> onAir = onAirId != 0 ? playlistModel->item(onAirId) : std::nullopt;
    // Narrower than isMacroMedia: a still image can be played and paused by a macro, but its rate
    // cannot be set.
    if (!onAir || (onAir->mediaType != PlaylistMediaType::Video && onAir->mediaType != PlaylistMediaType::Audio))
        return refuse(error, unsupported);
    setPlaybackRate(rate);
    // The rate is read back after the call, so a change that did not take effect is reported as a
    // refusal.
    if (!sameRate(playbackRate, rate))
        return refuse(error, QStringLiteral("The macro playback rate was not applied."));
    return accept(error);
}

// Clears without any signal, so a caller that still owes an answer must copy the request first, as
// failMacroRequests does.
void ProgramPlayoutController::clearMacroState()
{
    macroReservation.reset();
    macroOnAirRequest.reset();
    // The resume flag is dropped only together with a macro play, so that a resume requested in
    // another way survives.
    if (macroTransportRequest) {
        macroTransportRequest.reset();
        resumePlayAfterRestore = false;
    }
}

// Used when something outside the macro takes over the standby. Listeners hear of it through
// macroIntervention; no macroRequestFinished is emitted here.
void ProgramPlayoutController::releaseMacroReservation(const QString& reason)
{
    if (!hasMacroState())
        return;
    qCInfo(lcPlayout, "MACRO intervention reason=%s", qUtf8Printable(reason));
    clearMacroState();
    emit macroIntervention(reason);
}

void ProgramPlayoutController::failMacroRequests(const QString& reason)
{
    if (!hasMacroState())
        return;
    // Copied because clearMacroState empties both. The signals follow the clearing, so a slot that
    // places a new request is not refused as still pending.
    const std::optional<MacroOnAirRequest> onAirRequest = macroOnAirRequest;
    const std::optional<MacroTransportRequest> transportRequest = macroTransportRequest;
    qCWarning(lcPlayout, "MACRO failed reason=%s", qUtf8Printable(reason));
    clearMacroState();
    emit macroReservationFailed(reason);
    if (onAirRequest)
        emit macroRequestFinished(onAirRequest->requestId, false, reason);
    if (transportRequest)
        emit macroRequestFinished(transportRequest->requestId, false, reason);
}

void ProgramPlayoutController::finishMacroRequest(bool success, const QString& detail)
{
    if (!macroOnAirRequest)
        return;
    const MacroOnAirRequest request = *macroOnAirRequest;
    // Reset before the signal, so that a slot can send the macro's next request straight away.
    macroOnAirRequest.reset();
    // A successful CUE keeps the deck reserved for the macro's later TAKE.
    if (!success || request.take)
        macroReservation.reset();
    emit macroRequestFinished(request.requestId, success, detail);
}

void ProgramPlayoutController::finishMacroTransport(bool success, const QString& detail)
{
    if (!macroTransportRequest)
        return;
    const quint64 requestId = macroTransportRequest->requestId;
    macroTransportRequest.reset();
    // Drops the deferred play too; otherwise the clip could still start after the macro was told
    // that it failed.
    if (!success)
        resumePlayAfterRestore = false;
    emit macroRequestFinished(requestId, success, detail);
}
