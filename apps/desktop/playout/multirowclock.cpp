#include "playout/multirowclock.h"

#include "playlist/playlistmodel.h"
#include "playout/multirowtiming.h"
#include "playout/playoutbackend.h"
#include "playout/playoutlog.h"

#include <algorithm>
#include <limits>

namespace {

// The frame a paused End Mode holds: just before the main clip's end.
constexpr qint64 kLastFrameMs = 40;
// Joining a row this close to the main clip's start counts as starting at the top.
constexpr qint64 kTopWindowMs = 300;
constexpr int kSeekEchoPolls = 20;

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

MultiRowClock::MultiRowClock(const PlayoutContext& context_, Hooks hooks_)
    : context(context_)
    , hooks(std::move(hooks_))
{
}

bool MultiRowClock::isActive() const
{
    const DeckClipSnapshot* loaded = context.onAir.clip.loadedClip();
    return loaded && multiRow.active && multiRow.rowItemId == loaded->id;
}

qint64 MultiRowClock::durationMs() const
{
    return isActive() ? multiRow.rowLengthMs : -1;
}

bool MultiRowClock::isOutsideMainClip() const
{
    return isActive() && (multiRow.completed || multiRow.phase != 1);
}

void MultiRowClock::markRowEnded()
{
    if (!isActive())
        return;
    multiRow.completed = true;
    multiRow.clockBaseMs = multiRow.rowLengthMs;
    multiRow.clockRunning = false;
}

bool MultiRowClock::extend(const DeckClipSnapshot* clip, qint64 positionMs, qint64 endMs)
{
    if (!clip || !rowTimelineProvider) {
        multiRow.reset();
        return false;
    }
    if (clip->id != multiRow.rowItemId) {
        multiRow.reset();
        multiRow.rowItemId = clip->id;
        multiRow.startFromTop = true;
    }
    if (multiRow.completed) {
        if (!context.isOnAirPlaying())
            return false;
        multiRow.startFromTop = true;
        multiRow.completed = false;
        multiRow.active = false;
    }

    const plovis::RowTimeline timeline = rowTimelineProvider(clip->id);
    const plovis::RowColumnTiming& main = timeline.columns[0];
    const qint64 out1Ms = main.lengthMs;
    const bool longer =
        rowOutlastsMainClip(timeline.hasExtraClips, timeline.longestColumn, timeline.rowLengthMs, out1Ms);
    const qint64 mainPositionMs = positionMs >= 0
        ? std::clamp<qint64>(subSaturatedMs(positionMs, clip->inPointMs), 0, std::max<qint64>(0, out1Ms))
        : 0;

    if (!multiRow.active) {
        if (!longer) {
            multiRow.startFromTop = false;
            return false;
        }
        const bool playing = context.isOnAirPlaying();
        multiRow.active = true;
        multiRow.rowLengthMs = timeline.rowLengthMs;
        multiRow.out1Ms = out1Ms;
        multiRow.repeat = main.repeat;
        multiRow.startMs = multiRow.repeat ? 0
                                           : std::clamp<qint64>(main.rowStartMs, 0,
                                                                std::max<qint64>(0, multiRow.rowLengthMs - out1Ms));
        multiRow.startsPaused = main.startPaused;
        multiRow.endsWithPause = main.endPaused;
        multiRow.passCount = 0;
        multiRow.rowTimer.restart();
        multiRow.clockRunning = playing;
        const bool atTop = multiRow.startFromTop || mainPositionMs < kTopWindowMs;
        multiRow.startFromTop = false;
        qCInfo(lcPlayout, "MULTI ROW extended item=%llu rowMs=%lld out1Ms=%lld repeat=%s startMs=%lld",
               static_cast<unsigned long long>(clip->id), static_cast<long long>(multiRow.rowLengthMs),
               static_cast<long long>(out1Ms), boolText(multiRow.repeat), static_cast<long long>(multiRow.startMs));
        if (multiRow.startMs >= 1 && atTop) {
            multiRow.phase = 0;
            multiRow.clockBaseMs = 0;
            const auto record = context.model ? context.model->item(clip->id) : std::nullopt;
            const bool run = playing || (record && record->settings.startMode == PlaylistStartMode::Play);
            applyPhaseEnd(0);
            if (!context.onAir.stillClock.isValid())
                context.backend.seekOnAir(clip->inPointMs);
            multiRow.clockRunning = run;
            if (context.panel)
                context.panel->setPlaybackState(true, run);
        } else {
            multiRow.phase = 1;
            multiRow.clockBaseMs = addSaturatedMs(multiRow.startMs, atTop ? 0 : mainPositionMs);
            if (!atTop)
                ++context.onAir.epoch;  // joined in the middle: the row clock jumped
        }
        return false;
    }

    if (longer) {
        multiRow.rowLengthMs = timeline.rowLengthMs;
        multiRow.out1Ms = out1Ms;
        multiRow.startsPaused = main.startPaused;
        multiRow.endsWithPause = main.endPaused;
    } else if (multiRow.phase == 1) {
        multiRow.active = false;
        return false;
    }

    if (multiRow.phase == 1) {
        const bool playing = context.isOnAirPlaying();
        if (positionMs >= 0 && (!context.onAir.seekEchoMs || context.onAir.seekEchoPolls < 1)) {
            const qint64 expectedMs = expectedRowTimeMs(multiRow, mainPositionMs);
            const bool inStep = isRowClockInStep(expectedMs, multiRow.rowTimeMs());
            if (!(playing && multiRow.clockRunning && inStep)) {
                multiRow.clockBaseMs = expectedMs;
                multiRow.rowTimer.restart();
            }
        }
        multiRow.clockRunning = playing;
    } else if (multiRow.phase == 0) {
        if (!multiRow.clockRunning)
            return false;
        const qint64 nowMs = multiRow.rowTimeMs();
        if (nowMs >= subSaturatedMs(multiRow.startMs, kMultiRowStartLeadMs)) {
            multiRow.clockBaseMs = nowMs;
            multiRow.rowTimer.restart();
            multiRow.phase = 1;
            startMainClip(clip);
        }
    }

    if (multiRow.clockRunning && multiRow.rowTimeMs() >= subSaturatedMs(multiRow.rowLengthMs, kMultiRowEndLeadMs)) {
        qCInfo(lcPlayout, "MULTI ROW end item=%llu rowMs=%lld", static_cast<unsigned long long>(clip->id),
               static_cast<long long>(multiRow.rowLengthMs));
        if (multiRow.phase == 1)
            blankOutput();
        multiRow.completed = true;
        hooks.completeProgram(endMs);
        return true;
    }
    return false;
}

bool MultiRowClock::handleMainClipCompletion(const DeckClipSnapshot* clip)
{
    if (!clip || !multiRow.active || multiRow.completed || multiRow.rowItemId != clip->id || multiRow.phase != 1)
        return false;
    const qint64 nowMs = multiRow.rowTimeMs();
    if (nowMs >= subSaturatedMs(multiRow.rowLengthMs, kMultiRowMarginMs))
        return false;  // the row ends with this pass: the End Mode runs
    context.onAir.stillClockEnded = false;
    if (multiRow.repeat) {
        bool restarted = false;
        if (context.onAir.stillClock.isValid()) {
            context.onAir.stillClock.restart(true);
            restarted = true;
        } else {
            restarted = context.backend.seekOnAir(clip->inPointMs) && context.backend.playOnAir();
        }
        if (restarted) {
            if (multiRow.passCount < std::numeric_limits<int>::max())
                ++multiRow.passCount;
            multiRow.clockBaseMs = nowMs;
            multiRow.rowTimer.restart();
            ++context.onAir.epoch;
            if (context.onAir.stillClock.isValid())
                context.onAir.stillClockTimer.restart();
            context.onAir.seekEchoMs = clip->inPointMs;
            context.onAir.seekEchoPolls = kSeekEchoPolls;
            if (context.panel)
                context.panel->setPositionMs(clip->inPointMs);
            return true;
        }
        qCWarning(lcPlayout, "MULTI ROW restart failed item=%llu", static_cast<unsigned long long>(clip->id));
    }
    multiRow.phase = 2;
    multiRow.clockBaseMs = nowMs;
    multiRow.rowTimer.restart();
    multiRow.clockRunning = true;
    if (context.onAir.stillClock.isValid())
        context.onAir.stillClock.finish();
    applyPhaseEnd(2);
    return true;
}

void MultiRowClock::startMainClip(const DeckClipSnapshot* clip)
{
    if (!clip)
        return;
    bool started = false;
    if (context.onAir.stillClock.isValid()) {
        context.onAir.stillClock.restart(true);
        context.onAir.stillClockTimer.restart();
        context.onAir.stillClockEnded = false;
        started = true;
    } else {
        // Both always run: a refused seek still leaves the deck playing from where it stood.
        const bool sought = context.backend.seekOnAir(clip->inPointMs);
        const bool played = context.backend.playOnAir();
        started = sought && played;
    }
    ++context.onAir.epoch;
    context.onAir.seekEchoMs = clip->inPointMs;
    context.onAir.seekEchoPolls = kSeekEchoPolls;
    const auto record = context.model ? context.model->item(clip->id) : std::nullopt;
    if (!record || multiRow.startsPaused)
        hooks.resetItemFades();
    else
        hooks.startItemFadeIn(record->settings);
    if (started && !context.onAir.stillClock.isValid() && context.backend.onAirDeckHasAudio())
        hooks.setMetering(true);
    if (!started) {
        const QString message = QStringLiteral("Playback failed.");
        hooks.reportFailure(message);
    }
}

void MultiRowClock::applyPhaseEnd(int phase)
{
    const bool hold = phase == 0 ? multiRow.startsPaused : multiRow.endsWithPause;
    if (hold)
        holdOutput();
    else
        blankOutput();
}

void MultiRowClock::blankOutput()
{
    if (context.onAir.stillClock.isValid())
        context.onAir.stillClock.deactivate();
    else
        context.backend.pauseOnAir();
    hooks.blankItemLevel();
    hooks.setMetering(false);
}

void MultiRowClock::holdOutput()
{
    if (context.onAir.stillClock.isValid())
        context.onAir.stillClock.deactivate();
    else
        context.backend.pauseOnAir();
    hooks.resetItemFades();
    hooks.setMetering(false);
}

bool MultiRowClock::play()
{
    if (!isActive())
        return false;
    if (multiRow.completed) {
        // The next poll starts the row again from its top.
        multiRow.active = false;
        multiRow.startFromTop = true;
        return false;
    }
    if (multiRow.phase == 1)
        return false;
    if (!multiRow.clockRunning) {
        multiRow.rowTimer.restart();
        multiRow.clockRunning = true;
        ++context.onAir.epoch;
    }
    if (context.panel)
        context.panel->setPlaybackState(true, true);
    return true;
}

bool MultiRowClock::pause()
{
    if (!isActive() || multiRow.completed || multiRow.phase == 1)
        return false;
    if (multiRow.clockRunning) {
        multiRow.clockBaseMs = multiRow.rowTimeMs();
        multiRow.clockRunning = false;
        ++context.onAir.epoch;
    }
    if (context.panel)
        context.panel->setPlaybackState(true, false);
    return true;
}

bool MultiRowClock::seek(qint64 rowMs)
{
    const DeckClipSnapshot* loaded = context.onAir.clip.loadedClip();
    if (!loaded || !isActive() || multiRow.completed || multiRow.out1Ms < 1)
        return false;
    const MultiRowSeekTarget target = planMultiRowSeek(multiRow, rowMs);
    const qint64 targetMs = target.rowMs;
    const int phase = target.phase;
    const qint64 mainPositionMs = target.mainPositionMs;
    const int previousPhase = multiRow.phase;
    qCInfo(lcPlayout, "MULTI ROW seek item=%llu rowMs=%lld phase=%d was=%d out1Ms=%lld",
           static_cast<unsigned long long>(loaded->id), static_cast<long long>(targetMs), phase, previousPhase,
           static_cast<long long>(mainPositionMs));
    multiRow.clockBaseMs = targetMs;
    multiRow.rowTimer.restart();
    multiRow.passCount = target.passCount;
    multiRow.phase = phase;
    ++context.onAir.epoch;

    const qint64 inMs = loaded->inPointMs;
    const qint64 mainTargetMs = addSaturatedMs(inMs, mainPositionMs);
    const bool phaseChanged = previousPhase != phase;
    if (context.onAir.stillClock.isValid()) {
        if (phase == 1) {
            if (phaseChanged)
                startMainClip(loaded);
            context.onAir.stillClock.seek(mainTargetMs);
        } else if (phaseChanged) {
            applyPhaseEnd(phase);
        }
        return true;
    }

    if (phase == 1) {
        bool result = context.backend.seekOnAir(mainTargetMs);
        if (phaseChanged) {
            if (multiRow.clockRunning) {
                const bool played = context.backend.playOnAir();
                result = result && played;
            }
            const auto record = context.model ? context.model->item(loaded->id) : std::nullopt;
            if (record)
                hooks.startItemFadeIn(record->settings);
            else
                hooks.resetItemFades();
            if (result && multiRow.clockRunning && context.backend.onAirDeckHasAudio())
                hooks.setMetering(true);
        }
        context.onAir.seekEchoMs = mainTargetMs;
        context.onAir.seekEchoPolls = kSeekEchoPolls;
        if (context.panel)
            context.panel->setPositionMs(mainTargetMs);
        return result;
    }
    if (phaseChanged)
        applyPhaseEnd(phase);
    if (phase == 0)
        context.backend.seekOnAir(inMs);
    else if (multiRow.endsWithPause)
        context.backend.seekOnAir(addSaturatedMs(inMs, std::max<qint64>(0, multiRow.out1Ms - kLastFrameMs)));
    return true;
}
