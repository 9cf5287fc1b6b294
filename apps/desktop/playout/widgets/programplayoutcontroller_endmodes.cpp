#include "playout/widgets/programplayoutcontroller.h"

#include "playlist/playlistmodel.h"
#include "playout/playoutselection.h"
#include "playout/widgets/programpanel.h"
#include "video/levelclamp.h"

#include "playout/widgets/programplayoutcontroller_p.h"

#include <algorithm>

void ProgramPlayoutController::constructEndModes()
{
}

qint64 ProgramPlayoutController::onAirDurationMs()
{
    return programStillClock.isValid() ? programStillClock.end : backend->onAirDurationMs();
}

qint64 ProgramPlayoutController::onAirPositionMs()
{
    return programStillClock.isValid() ? programStillClock.positionOrNone() : backend->onAirPositionMs();
}

qint64 ProgramPlayoutController::effectiveEndMs(qint64 durationMs) const
{
    const DeckClipSnapshot* loaded = programClip.loadedClip();
    if (!loaded)
        return durationMs;
    const qint64 out = loaded->outPointMs ? *loaded->outPointMs : durationMs;
    if (durationMs < 0)
        return out;
    return (durationMs < out && out >= 0) ? durationMs : out;
}

bool ProgramPlayoutController::prepareAutoTarget(PlayoutLayer, qint64, qint64)
{
    return false;
}

bool ProgramPlayoutController::runAutoTransition()
{
    return false;
}

bool ProgramPlayoutController::runAutoRepeat(const PlaylistItem&)
{
    return false;
}

void ProgramPlayoutController::failEndMode(const QString& reason)
{
    showWarning(reason);
}

void ProgramPlayoutController::cancelAutoTransition(bool, PlayoutLayer layer)
{
    if (layer == PlayoutLayer::Dsk)
        resetDskAuto(true);
    else
        resetProgramAuto();
}

void ProgramPlayoutController::resetProgramAuto()
{
    programAuto = AutoTransitionState{};
}

void ProgramPlayoutController::resetDskAuto(bool)
{
    dskAuto = AutoTransitionState{};
}

std::optional<PlaylistItem> ProgramPlayoutController::preparedAutoItem(PlayoutLayer)
{
    return std::nullopt;
}

bool ProgramPlayoutController::isRepeatEndAction()
{
    return false;
}

qint64 ProgramPlayoutController::endCrossfadeDurationMs(qint64)
{
    return 0;
}

void ProgramPlayoutController::refreshRepeatPassDisplay()
{
}

void ProgramPlayoutController::publishShowTimeRange(qint64)
{
}

void ProgramPlayoutController::refreshProjectedEnd(qint64)
{
}

bool ProgramPlayoutController::applyBeforeOnAirHook(quint64 itemId)
{
    return beforeOnAirHook && itemId != 0 && beforeOnAirHook(itemId);
}

void ProgramPlayoutController::publishItemLevels(double)
{
}

void ProgramPlayoutController::startItemFadeOut(qint64, qint64)
{
}

void ProgramPlayoutController::resetItemFadesAfterPass(bool)
{
}

void ProgramPlayoutController::refreshTimeDisplays()
{
    const DeckClipSnapshot* loaded = programClip.loadedClip();
    if (!programPanel || !loaded || programStillClock.isValid())
        return;
    const qint64 position = seekEchoMs ? *seekEchoMs : backend->onAirPositionMs();
    if (position < 0)
        return;
    programPanel->setPositionMs(position);
    const qint64 duration = backend->onAirDurationMs();
    if (duration >= 0)
        programPanel->setDurationMs(duration);
    const qint64 end = loaded->outPointMs ? *loaded->outPointMs : duration;
    if (end >= 0)
        programPanel->setRemainingMs(std::max<qint64>(0, end - position));
}

// ---- levels, fades, FTB ----

void ProgramPlayoutController::applyItemLevel()
{
    backend->setItemVideoLevel(float(clampUnit(itemFadeInLevel * itemFadeOutLevel)));
}

void ProgramPlayoutController::startItemFadeIn(const PlaylistItemSettings& settings)
{
    itemFadeInAnimation.stop();
    if (!settings.fadeIn.enabled) {
        itemFadeInLevel = 1.0;
        applyItemLevel();
        return;
    }
    itemFadeInAnimation.setDuration(int(clampTransitionMs(settings.fadeIn.durationMs)));
    itemFadeInAnimation.setStartValue(0.0);
    itemFadeInAnimation.setEndValue(1.0);
    itemFadeInAnimation.start();
}

void ProgramPlayoutController::resetItemFades(bool)
{
    itemFadeInAnimation.stop();
    itemFadeInLevel = 1.0;
    itemFadeOutLevel = 1.0;
    applyItemLevel();
}

void ProgramPlayoutController::startCrossfadeAnimation(qint64 durationMs)
{
    if (!backend->isCrossfading())
        return;
    crossfadeAnimation.stop();
    crossfadeAnimation.setDuration(int(clampTransitionMs(durationMs)));
    crossfadeAnimation.setStartValue(0.0);
    crossfadeAnimation.setEndValue(1.0);
    crossfadeAnimation.start();
}

void ProgramPlayoutController::finishCrossfade()
{
    crossfadeMix = 1.0;
    crossfadeOutgoingItemId = 0;
    crossfadeOutgoingLevel = 0.0;
    applyItemLevel();
}

void ProgramPlayoutController::applyFtbCoverage(double coverage)
{
    ftbAudioTimer.stop();
    ftbCoverage = clampUnit(coverage);
    backend->setFtbCoverage(ftbCoverage);
    if (programPanel)
        programPanel->setFtbCoverage(ftbCoverage);
    emit ftbCoverageChanged(ftbCoverage);
}

void ProgramPlayoutController::toggleFtb()
{
    if (shuttingDown)
        return;
    ftbActive = !ftbActive;
    ftbAnimation.stop();
    ftbAnimation.setStartValue(ftbCoverage);
    ftbAnimation.setEndValue(ftbActive ? 1.0 : 0.0);
    ftbBlinkTimer.start();
    ftbAnimation.start();
    qCInfo(lcPlayout, "FTB active=%s", ftbActive ? "true" : "false");
    emit ftbChanged(ftbActive);
}

// The picture leaves black at once; the sound follows 300 ms later.
void ProgramPlayoutController::resetFtb()
{
    const bool wasActive = ftbActive;
    ftbAnimation.stop();
    ftbBlinkTimer.stop();
    ftbActive = false;
    ftbBlinkOn = false;
    ftbCoverage = 0.0;
    backend->setFtbCoverageWithAudio(0.0, false);
    if (programPanel) {
        programPanel->setFtbCoverage(0.0);
        programPanel->setFtbActive(false);
    }
    emit ftbCoverageChanged(0.0);
    ftbAudioTimer.start();
    if (wasActive)
        emit ftbChanged(false);
}

// A pass of the ON AIR clip ended: its End Mode decides.
void ProgramPlayoutController::handleProgramCompletion(qint64)
{
    const DeckClipSnapshot* loaded = programClip.loadedClip();
    if (!loaded || !playlistModel)
        return;
    if (handleMultiRowCompletion(loaded))
        return;
    const quint64 itemId = loaded->id;
    const qint64 inMs = loaded->inPointMs;
    const std::optional<PlaylistEndMode> action = programClip.completePass();
    if (!action) {
        showWarning(QStringLiteral("Could not retrieve the latest playlist clip information during end processing."));
        return;
    }
    qCInfo(lcPlayout, "AUTO PROGRAM completion item=%llu endMode=%s", static_cast<unsigned long long>(itemId),
           qUtf8Printable(endModeName(*action)));
    switch (*action) {
    case PlaylistEndMode::Repeat:
        if (!backend->seekOnAir(inMs) || !backend->playOnAir())
            showWarning(QStringLiteral("Could not execute End Mode \"Repeat\"."));
        return;
    case PlaylistEndMode::Stop:
    case PlaylistEndMode::Pause:
        backend->pauseOnAir();
        setMetering(false);
        if (programPanel)
            programPanel->setPlaybackState(true, false);
        return;
    case PlaylistEndMode::Next:
    case PlaylistEndMode::Goto: {
        const quint64 target = playlistModel->nextItemForEndMode(itemId, int(*action), 0);
        const auto next = target ? playlistModel->item(target) : std::nullopt;
        if (!next) {
            backend->pauseOnAir();
            programClip.hold();
            if (programPanel)
                programPanel->setPlaybackState(true, false);
            return;
        }
        qCInfo(lcPlayout, "AUTO PROGRAM next item=%llu target=%llu", static_cast<unsigned long long>(itemId),
               static_cast<unsigned long long>(target));
        const ClipPlayoutRequest req = buildPlayoutRequest(*next);
        if (preparedStandby && *preparedStandby == req && backend->cueStatus() == int(DeckCueState::Ready)) {
            const bool crossfade = next->settings.endCrossfade.enabled;
            if (!takeOnAir(*next, crossfade, next->settings.endCrossfade.durationMs))
                showWarning(QStringLiteral("Could not execute End Mode \"Next\"."));
            return;
        }
        programAuto.targetItemId = target;
        requestStandby(req, true);
        return;
    }
    }
}
