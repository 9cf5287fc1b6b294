#include "playout/macrorequests.h"

#include "playlist/playlistmodel.h"
#include "playout/playoutbackend.h"
#include "playout/playoutlog.h"
#include "playout/programplayoutcontroller.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString kUnavailable = QStringLiteral("ON AIR is unavailable.");
const QString kRequestPending =
    QStringLiteral("A macro preparation or ON AIR request is already pending, or its ID is invalid.");
const QString kOperationPending = QStringLiteral("A macro operation is already pending, or its ID is invalid.");
const QString kUnsupportedTransport = QStringLiteral("Macro transport requires a supported file ON AIR.");

constexpr quint64 kMacroCueCrossfadeMs = 1000;
constexpr quint64 kMinMacroCrossfadeMs = 100;
constexpr quint64 kMaxMacroCrossfadeMs = 60000;
constexpr std::array<double, 7> kMacroRates{0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};

bool refuse(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool accept(QString* error)
{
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
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

} // namespace

MacroRequests::MacroRequests(const PlayoutContext& context_, ProgramPlayoutController& controller_, Hooks hooks_)
    : context(context_)
    , controller(controller_)
    , hooks(std::move(hooks_))
{
}

bool MacroRequests::validateTarget(quint64 itemId, QString* error)
{
    if (hooks.isShuttingDown() || !context.model || !context.panel || !context.backend.isStarted())
        return refuse(error, kUnavailable);
    const std::optional<PlaylistItem> item = itemId != 0 ? context.model->item(itemId) : std::nullopt;
    if (!item)
        return refuse(error, QStringLiteral("The macro target no longer exists."));
    // A clip under analysis has no media type yet: it is reported as pending, not as unsupported.
    if (context.model->isItemAnalyzing(itemId))
        return refuse(error, QStringLiteral("The macro target is still being imported or converted."));
    if (!isMacroMedia(item->mediaType))
        return refuse(error,
                      QStringLiteral("Macro preparation and ON AIR support video, audio and still-image files only."));
    if (item->filePath.isEmpty() || context.model->isItemOffline(itemId))
        return refuse(error, QStringLiteral("The macro target file is unavailable."));
    if (context.model->dskItemId() == itemId)
        return refuse(error, QStringLiteral("The macro target is currently used by DSK."));
    if (!hooks.allowsSameItemRetake() && context.model->onAirItemId() == itemId)
        return refuse(error, QStringLiteral("Same-clip ON AIR retake is disabled."));
    return accept(error);
}

// True (with the refusal) while a manual TAKE or an End Mode transition holds the standby deck.
bool MacroRequests::refuseWhileStandbyInUse(QString* error)
{
    hooks.refreshEndModePlan();
    if (hooks.isStandbyHeld()) {
        refuse(error, QStringLiteral("Manual ON AIR or automatic NEXT/GOTO/REPEAT is already using the standby player."));
        return true;
    }
    return false;
}

bool MacroRequests::reserveStandby(quint64 requestId, quint64 itemId, QString* error)
{
    if (requestId == 0 || macroOnAirRequest || macroTransportRequest)
        return refuse(error, kRequestPending);
    if (!validateTarget(itemId, error) || refuseWhileStandbyInUse(error))
        return false;
    const std::optional<PlaylistItem> item = context.model->item(itemId);
    macroReservation = buildPlayoutRequest(*item);
    macroOnAirRequest = MacroOnAirRequest{requestId, false, false, kMacroCueCrossfadeMs};
    qCInfo(lcPlayout, "MACRO CUE request=%llu item=%llu", static_cast<unsigned long long>(requestId),
           static_cast<unsigned long long>(itemId));
    // Forced: a failed earlier preparation of the same clip is prepared again.
    controller.requestStandby(macroReservation, true, true);
    processReservation();
    return accept(error);
}

bool MacroRequests::requestOnAir(quint64 requestId, quint64 itemId, bool requireReady, bool crossfade,
                                                 quint64 crossfadeDurationMs, QString* error)
{
    if (requestId == 0 || macroOnAirRequest || macroTransportRequest)
        return refuse(error, kRequestPending);
    if (!validateTarget(itemId, error))
        return false;
    hooks.beforeOnAir(itemId);
    if (crossfade && (crossfadeDurationMs < kMinMacroCrossfadeMs || crossfadeDurationMs > kMaxMacroCrossfadeMs))
        return refuse(error, QStringLiteral("The macro crossfade duration is outside the supported range."));
    if (refuseWhileStandbyInUse(error))
        return false;
    // The hook may have changed the clip's settings: the request is built from what it left.
    const std::optional<PlaylistItem> item = context.model ? context.model->item(itemId) : std::nullopt;
    if (!item)
        return refuse(error, QStringLiteral("The macro target no longer exists."));
    const ClipPlayoutRequest req = buildPlayoutRequest(*item);
    const std::optional<ClipPlayoutRequest>& prepared = controller.preparedStandbyRequest();
    const bool ready = !hooks.isStandbyPreparing() && prepared && *prepared == req
        && context.backend.cueStatus() == int(DeckCueState::Ready);
    if (requireReady && !ready)
        return refuse(error, QStringLiteral("Timed ON AIR requires this exact clip to be ready."));
    macroReservation = req;
    // Without a crossfade the duration is not checked: keep it in range for the TAKE.
    macroOnAirRequest = MacroOnAirRequest{requestId, true, crossfade,
                                          std::clamp(crossfadeDurationMs, kMinMacroCrossfadeMs, kMaxMacroCrossfadeMs)};
    qCInfo(lcPlayout, "MACRO ON AIR request=%llu item=%llu requireReady=%s crossfade=%s",
           static_cast<unsigned long long>(requestId), static_cast<unsigned long long>(itemId),
           requireReady ? "true" : "false", crossfade ? "true" : "false");
    if (!requireReady)
        controller.requestStandby(macroReservation, true, true);
    processReservation();
    return accept(error);
}

void MacroRequests::processReservation()
{
    if (!macroReservation)
        return;
    if (hooks.isShuttingDown() || !context.model) {
        fail(kUnavailable);
        return;
    }
    const quint64 itemId = macroReservation->itemId;
    const std::optional<PlaylistItem> item = context.model->item(itemId);
    if (!item || !(buildPlayoutRequest(*item) == *macroReservation)) {
        release(QStringLiteral("The macro standby clip changed."));
        return;
    }
    if (hooks.isStandbyPreparing())
        return;
    if (context.model->cueItemId() == itemId && context.model->cueState() == PlaylistCueState::Failed) {
        fail(context.model->cueMessage());
        return;
    }
    if (!controller.preparedStandbyRequest() || !(*controller.preparedStandbyRequest() == *macroReservation)) {
        fail(QStringLiteral("The requested macro clip could not be prepared."));
        return;
    }
    const int status = context.backend.cueStatus();
    if (status == int(DeckCueState::Failed)) {
        fail(context.backend.lastError());
        return;
    }
    if (status != int(DeckCueState::Ready) || !macroOnAirRequest)
        return;
    hooks.refreshEndModePlan();
    if (!macroOnAirRequest || !macroReservation)
        return;
    QString error;
    if (!validateTarget(itemId, &error)) {
        fail(error);
        return;
    }
    if (!macroOnAirRequest->take) {
        finishRequest(true, QString());
        return;
    }
    const MacroOnAirRequest request = *macroOnAirRequest;
    clear();
    const bool taken = controller.takeOnAir(*item, request.crossfade, qint64(request.crossfadeDurationMs));
    qCInfo(lcPlayout, "MACRO TAKE request=%llu item=%llu result=%s", static_cast<unsigned long long>(request.requestId),
           static_cast<unsigned long long>(itemId), taken ? "true" : "false");
    emit requestFinished(request.requestId, taken,
                              taken ? QString() : QStringLiteral("The prepared macro clip could not be taken ON AIR."));
}

bool MacroRequests::requestTransport(quint64 requestId, const QString& operation, QString* error)
{
    if (requestId == 0 || macroOnAirRequest || macroTransportRequest)
        return refuse(error, kOperationPending);
    if (hooks.isShuttingDown() || !context.model || !context.backend.isStarted())
        return refuse(error, kUnavailable);
    if (operation == QLatin1String("offAir")) {
        clear();
        controller.clearOnAir();
        if (context.model && context.model->onAirItemId() != 0)
            return refuse(error, QStringLiteral("ON AIR could not switch OFF AIR."));
        emit requestFinished(requestId, true, QString());
        return accept(error);
    }
    const quint64 onAirId = context.model->onAirItemId();
    const std::optional<PlaylistItem> onAirItem = onAirId != 0 ? context.model->item(onAirId) : std::nullopt;
    if (!onAirItem || !isMacroMedia(onAirItem->mediaType))
        return refuse(error, kUnsupportedTransport);
    if (operation == QLatin1String("play")) {
        macroTransportRequest = MacroTransportRequest{requestId, onAirId};
        controller.playOnAir();
        checkTransport();
        return accept(error);
    }
    if (operation == QLatin1String("pause")) {
        controller.pauseOnAir();
        if (context.isOnAirPlaying())
            return refuse(error, QStringLiteral("ON AIR did not pause."));
        emit requestFinished(requestId, true, QString());
        return accept(error);
    }
    return refuse(error, QStringLiteral("Unknown macro transport operation."));
}

void MacroRequests::checkTransport()
{
    if (!macroTransportRequest)
        return;
    const quint64 onAirId = context.model ? context.model->onAirItemId() : 0;
    if (onAirId != macroTransportRequest->itemId) {
        finishTransport(false, QStringLiteral("The ON AIR clip changed while macro playback was starting."));
        return;
    }
    if (context.isOnAirPlaying())
        finishTransport(true, QString());
    else if (!context.onAir.resumePlayAfterRestore)
        finishTransport(false, QStringLiteral("ON AIR playback did not start."));
    // Otherwise the parked frame is still being restored: the play follows it.
}

bool MacroRequests::setPlaybackRate(double rate, QString* error)
{
    const QString unsupported = QStringLiteral("The macro playback rate or current media is unsupported.");
    if (hooks.isShuttingDown() || !context.model || !isMacroRate(rate))
        return refuse(error, unsupported);
    const quint64 onAirId = context.model->onAirItemId();
    const std::optional<PlaylistItem> onAirItem = onAirId != 0 ? context.model->item(onAirId) : std::nullopt;
    if (!onAirItem || (onAirItem->mediaType != PlaylistMediaType::Video && onAirItem->mediaType != PlaylistMediaType::Audio))
        return refuse(error, unsupported);
    controller.setPlaybackRate(rate);
    if (!sameRate(context.onAir.playbackRate, rate))
        return refuse(error, QStringLiteral("The macro playback rate was not applied."));
    return accept(error);
}

void MacroRequests::clear()
{
    macroReservation.reset();
    macroOnAirRequest.reset();
    if (macroTransportRequest) {
        macroTransportRequest.reset();
        context.onAir.resumePlayAfterRestore = false;
    }
}

void MacroRequests::release(const QString& reason)
{
    if (!hasState())
        return;
    qCInfo(lcPlayout, "MACRO intervention reason=%s", qUtf8Printable(reason));
    clear();
    emit intervention(reason);
}

void MacroRequests::fail(const QString& reason)
{
    if (!hasState())
        return;
    const std::optional<MacroOnAirRequest> onAirRequest = macroOnAirRequest;
    const std::optional<MacroTransportRequest> transportRequest = macroTransportRequest;
    qCWarning(lcPlayout, "MACRO failed reason=%s", qUtf8Printable(reason));
    clear();
    emit reservationFailed(reason);
    if (onAirRequest)
        emit requestFinished(onAirRequest->requestId, false, reason);
    if (transportRequest)
        emit requestFinished(transportRequest->requestId, false, reason);
}

void MacroRequests::finishRequest(bool success, const QString& detail)
{
    if (!macroOnAirRequest)
        return;
    const MacroOnAirRequest request = *macroOnAirRequest;
    macroOnAirRequest.reset();
    // A successful CUE keeps the deck reserved for the macro's later TAKE.
    if (!success || request.take)
        macroReservation.reset();
    emit requestFinished(request.requestId, success, detail);
}

void MacroRequests::finishTransport(bool success, const QString& detail)
{
    if (!macroTransportRequest)
        return;
    const quint64 requestId = macroTransportRequest->requestId;
    macroTransportRequest.reset();
    if (!success)
        context.onAir.resumePlayAfterRestore = false;
    emit requestFinished(requestId, success, detail);
}

void MacroRequests::onItemSettingsChanged(quint64 itemId)
{
    if (!macroReservation || macroReservation->itemId != itemId || !context.model)
        return;
    const std::optional<PlaylistItem> item = context.model->item(itemId);
    if (!item || !(buildPlayoutRequest(*item) == *macroReservation)) {
        if (macroOnAirRequest)
            release(QStringLiteral("The macro standby clip settings changed."));
        else
            clear();
    }
}

void MacroRequests::onItemOffline(quint64 itemId)
{
    if (macroReservation && macroReservation->itemId == itemId)
        fail(QStringLiteral("The macro standby clip became unavailable."));
}
