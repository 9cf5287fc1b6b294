#include "playout/onairtransport.h"

#include "media/sourcetimecode.h"
#include "playlist/playlistmodel.h"
#include "playout/clipplayoutrequest.h"
#include "playout/onairtiming.h"
#include "playout/playoutbackend.h"
#include "playout/playoutlog.h"
#include "playout/programplayoutcontroller.h"

#include <algorithm>

namespace {

constexpr int kSeekEchoPolls = 20;

} // namespace

OnAirTransport::OnAirTransport(const PlayoutContext& context_, ProgramPlayoutController& controller_, Hooks hooks_)
    : context(context_)
    , controller(controller_)
    , hooks(std::move(hooks_))
{
}

void OnAirTransport::fail(const QString& message)
{
    controller.setOnAirError(message);
    controller.showWarning(message);
}

void OnAirTransport::play()
{
    if (hooks.playRow())
        return;
    if (hooks.resumeRepeat())
        return;
    OnAirClipState& onAir = context.onAir;
    PlayoutBackend& backend = context.backend;
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    if (loaded && onAir.stillClock.isValid()) {
        playStill(*loaded);
        return;
    }
    bool restarted = false;
    if (loaded
        && (onAir.clip.phase() == DeckClipPhase::Held
            || (loaded->outPointMs && backend.onAirPositionMs() >= *loaded->outPointMs))) {
        if (!backend.seekOnAir(loaded->inPointMs)) {
            fail(QStringLiteral("Failed to seek to the In point before playback."));
            hooks.refreshTimeDisplays();
            return;
        }
        restarted = true;
        onAir.seekEchoMs = loaded->inPointMs;
        onAir.seekEchoPolls = kSeekEchoPolls;
        if (context.panel) {
            context.panel->setPositionMs(loaded->inPointMs);
            if (loaded->outPointMs)
                context.panel->setRemainingMs(*loaded->outPointMs - loaded->inPointMs);
        }
        const auto item = context.model ? context.model->item(loaded->id) : std::nullopt;
        if (item)
            hooks.startItemFadeIn(item->settings);
        else
            hooks.resetItemFades();
    }
    if (!backend.playOnAir()) {
        if (restarted)
            hooks.resetItemFades();
        fail(QStringLiteral("Playback failed."));
        return;
    }
    loaded = onAir.clip.loadedClip();
    if (loaded) {
        onAir.clip.replay();
        hooks.setMetering(backend.onAirDeckHasAudio());
    } else {
        hooks.setMetering(false);
    }
    qCInfo(lcPlayout, "PLAY item=%llu", static_cast<unsigned long long>(loaded ? loaded->id : 0));
    if (context.panel)
        context.panel->setPlaybackState(loaded != nullptr, true);
    controller.refreshOnAirDisplay();
}

// A timed still plays on its clock; a parked one is restored first (PLAY follows once it is).
void OnAirTransport::playStill(const DeckClipSnapshot& loaded)
{
    OnAirClipState& onAir = context.onAir;
    const int restored = context.backend.restoreOnAirFrame();
    if (restored == 2) {
        onAir.resumePlayAfterRestore = false;
        fail(QStringLiteral("Could not restore the still image for playback."));
        return;
    }
    if (restored == 1) {
        onAir.resumePlayAfterRestore = true;
        if (context.panel)
            context.panel->setPlaybackState(true, false);
        return;
    }
    onAir.resumePlayAfterRestore = false;
    ++onAir.epoch;
    if (onAir.clip.phase() == DeckClipPhase::Held || onAir.stillClock.position >= onAir.stillClock.end) {
        onAir.stillClock.restart(true);
        onAir.stillClockTimer.restart();
        onAir.stillClockEnded = false;
        if (context.model) {
            if (const auto item = context.model->item(loaded.id))
                hooks.startItemFadeIn(item->settings);
        }
    } else {
        onAir.stillClock.activate();
        onAir.stillClockTimer.restart();
    }
    onAir.clip.replay();
    hooks.setMetering(false);
    if (context.panel)
        context.panel->setPlaybackState(true, true);
    controller.refreshOnAirDisplay();
}

void OnAirTransport::pause()
{
    if (hooks.pauseRow())
        return;
    hooks.suspendRepeat();
    OnAirClipState& onAir = context.onAir;
    if (onAir.stillClock.isValid()) {
        onAir.resumePlayAfterRestore = false;
        const qint64 elapsed = std::max<qint64>(0, onAir.stillClockTimer.restart());
        onAir.stillClockEnded = onAir.stillClock.advance(elapsed) || onAir.stillClockEnded;
        onAir.stillClock.deactivate();
        ++onAir.epoch;
    } else {
        if (!context.backend.pauseOnAir()) {
            fail(QStringLiteral("Pause failed."));
            return;
        }
        qCInfo(lcPlayout, "PAUSE");
    }
    hooks.setMetering(false);
    if (context.panel)
        context.panel->setPlaybackState(onAir.clip.loadedClip() != nullptr, false);
    controller.refreshOnAirDisplay();
}

bool OnAirTransport::stepFrames(int frameCount)
{
    const OnAirClipState& onAir = context.onAir;
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    if (!loaded || frameCount == 0 || onAir.stillClock.isValid() || context.backend.isOnAirPlaying())
        return false;
    qint64 position = context.backend.onAirPositionMs();
    if (onAir.seekEchoMs)
        position = *onAir.seekEchoMs;
    if (pendingSeekMs)
        position = *pendingSeekMs;
    if (position < 0)
        return false;
    int numerator = 0;
    int denominator = 1;
    if (const auto info = cachedSourceTimecodeInfo(loaded->filePath)) {
        numerator = info->fpsNum;
        denominator = info->fpsDen;
    }
    hooks.leaveEndBehind();
    pendingSeekMs = positionAfterFrameStep(position, frameCount, numerator, denominator);
    if (context.panel)
        context.panel->setPositionMs(*pendingSeekMs);
    return true;
}

void OnAirTransport::setRate(double rate)
{
    OnAirClipState& onAir = context.onAir;
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    const auto item = loaded && context.model ? context.model->item(loaded->id) : std::nullopt;
    if (!item || item->sourceType != PlaylistSourceType::File || int(item->mediaType) > 2 || !(rate > 0.0)) {
        if (context.panel)
            context.panel->setPlaybackRate(onAir.playbackRate);
        return;
    }
    if (context.backend.setOnAirRate(rate)) {
        onAir.playbackRate = rate;
        if (context.panel)
            context.panel->setPlaybackRate(rate);
        controller.refreshOnAirDisplay();
    } else {
        if (context.panel)
            context.panel->setPlaybackRate(onAir.playbackRate);
        controller.showWarning(QStringLiteral("Playback rate change failed."));
    }
}

bool OnAirTransport::requestSeek(qint64 positionMs)
{
    if (positionMs < 0 || !context.onAir.clip.loadedClip())
        return false;
    hooks.leaveEndBehind();
    pendingSeekMs = positionMs;
    return true;
}

void OnAirTransport::applyPendingSeek(const DeckClipSnapshot* loaded, qint64 endMs)
{
    if (!pendingSeekMs)
        return;
    // Positions from outside (MIDI, macros, frame steps) end inside the clip, or at least
    // inside what the engine can express.
    const qint64 targetMs = onAirSeekTargetMs(*pendingSeekMs, loaded, endMs);
    pendingSeekMs.reset();
    OnAirClipState& onAir = context.onAir;
    const bool clockWasActive = onAir.stillClock.isActive();
    bool sought = true;
    if (onAir.stillClock.isValid())
        onAir.stillClock.seek(targetMs);
    else
        sought = context.backend.seekOnAir(targetMs);
    if (!sought) {
        fail(QStringLiteral("ON AIR seek failed."));
        hooks.refreshTimeDisplays();
        return;
    }
    if (onAir.stillClock.isValid()) {
        ++onAir.epoch;
        onAir.stillClockTimer.restart();
        onAir.stillClockEnded = clockWasActive && onAir.stillClock.position >= onAir.stillClock.end;
        if (onAir.stillClockEnded)
            onAir.stillClock.deactivate();
    }
    onAir.seekEchoMs = targetMs;
    onAir.seekEchoPolls = kSeekEchoPolls;
    if (loaded)
        onAir.clip.replay();
    controller.refreshOnAirDisplay();
}

void OnAirTransport::resumeAfterRestore()
{
    if (!context.onAir.resumePlayAfterRestore)
        return;
    context.onAir.resumePlayAfterRestore = false;
    play();
}
