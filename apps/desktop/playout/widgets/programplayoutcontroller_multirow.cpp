/*
 * Keeps a clock for the whole row while another column outlasts the main clip, and fits the main
 * clip into it. Phase 0 waits before the main clip, phase 1 follows its position and phase 2 runs
 * on after it. extendMultiRow starts, corrects and ends the row, handleMultiRowCompletion turns
 * the main clip's end into another pass or phase 2, and the play, pause and seek methods act on
 * the same multiRow state. Whoever moves the running clock must set clockBaseMs and restart
 * rowTimer together; epoch is raised where the clock jumps, stops or resumes.
 */
#include "playout/widgets/programplayoutcontroller.h"

#include "playlist/playlistmodel.h"
#include "playout/widgets/programpanel.h"

#include "playout/widgets/programplayoutcontroller_p.h"

#include <algorithm>
#include <limits>

// The row clock of a MULTI row whose extra outputs run longer than the ON AIR clip. Row times
// come from the row timeline provider and, on a following machine, from the sync link
// (seekMultiRow), so every sum and difference saturates instead of wrapping.

namespace {

constexpr qint64 kMaxMs = std::numeric_limits<qint64>::max();
constexpr qint64 kMinMs = std::numeric_limits<qint64>::min();

qint64 addSaturated(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells the
    // direction.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? kMaxMs : kMinMs;
    return sum;
}

qint64 subSaturated(qint64 a, qint64 b)
{
    qint64 difference = 0;
    // Here the sign works the other way round: subtracting a negative number can only overflow
    // upwards.
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? kMaxMs : kMinMs;
    return difference;
}

qint64 mulSaturated(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? kMinMs : kMaxMs;
    return product;
}

// Drift between the main clip's position and the row clock that is left alone while playing.
constexpr qint64 kDriftToleranceMs = 151;
// A row must outlast its main clip by more than this to get a row clock.
constexpr qint64 kRowMarginMs = 40;
// The row ends this early so that the End Mode is not late by a poll.
constexpr qint64 kRowEndLeadMs = 20;
// The main clip starts this early after a start delay.
constexpr qint64 kStartLeadMs = 100;
// A seek stays this far before the row end, so that the row does not end on the seek itself.
constexpr qint64 kSeekEndMarginMs = 120;
// The frame a paused End Mode holds: just before the main clip's end.
constexpr qint64 kLastFrameMs = 40;
// Joining a row this close to the main clip's start counts as starting at the top.
constexpr qint64 kTopWindowMs = 300;
// Start value of seekEchoPolls after a seek. While an echo is set and the count is above 0,
// extendMultiRow does not correct the row clock from the reported position, which may still be the
// old one.
constexpr int kSeekEchoPolls = 20;

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

void ProgramPlayoutController::constructMultiRow()
{
    multiRow.reset();
}

bool ProgramPlayoutController::isMultiRowActive() const
{
    const DeckClipSnapshot* loaded = programClip.loadedClip();
    // The id must match as well, so that state left from the previous clip does not pass for a row
    // of the loaded one.
    return loaded && multiRow.active && multiRow.rowItemId == loaded->id;
}

qint64 ProgramPlayoutController::multiRowDurationMs() const
{
    return isMultiRowActive() ? multiRow.rowLengthMs : -1;
}

qint64 ProgramPlayoutController::multiRowElapsedMs() const
{
    return multiRow.rowTimeMs();
}

bool ProgramPlayoutController::isOnAirRunning()
{
    if (!programClip.loadedClip())
        return false;
    // Outside its main clip the row runs on its own clock; the deck stands still.
    if (isMultiRowActive() && (multiRow.completed || multiRow.phase != 1))
        return multiRow.clockRunning && !multiRow.completed;
    return isOnAirPlaying();
}

// Moves the row one step on from the reported position. True means that the row has just ended and
// handleProgramCompletion has run; every other case gives false, including the call that starts a
// row.
bool ProgramPlayoutController::extendMultiRow(const DeckClipSnapshot* clip, qint64 positionMs, qint64 endMs)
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
    // A finished row stays finished while the clip stands still. Once it plays again, the row is
    // set up anew from its top.
    if (multiRow.completed) {
        if (!isOnAirPlaying())
            return false;
        multiRow.startFromTop = true;
        multiRow.completed = false;
        multiRow.active = false;
    }

    const plovis::RowTimeline timeline = rowTimelineProvider(clip->id);
    const plovis::RowColumnTiming& main = timeline.columns[0];
    const qint64 out1Ms = main.lengthMs;
    // With a main clip of 10000 ms, a row of 10040 gets no clock, but one of 10041 does.
    const bool longer = timeline.hasExtraClips && timeline.longestColumn != 0 && out1Ms >= 1
        && subSaturated(timeline.rowLengthMs, kRowMarginMs) > out1Ms;
    // Position inside the clip: with the In point at 2000, a deck position of 5500 gives 3500. An
    // unknown, negative position counts as 0.
    const qint64 mainPositionMs = positionMs >= 0
        ? std::clamp<qint64>(subSaturated(positionMs, clip->inPointMs), 0, std::max<qint64>(0, out1Ms))
        : 0;

    if (!multiRow.active) {
        if (!longer) {
            // If the row grows longer later, it is joined where the clip stands then, not sent
            // back to its top.
            multiRow.startFromTop = false;
            return false;
        }
        // Read before the start delay below can pause the deck, which would hide that the
        // programme was running.
        const bool playing = isOnAirPlaying();
        multiRow.active = true;
        multiRow.rowLengthMs = timeline.rowLengthMs;
        multiRow.out1Ms = out1Ms;
        multiRow.repeat = main.repeat;
        // Repeats fill the row from 0. A single pass is placed so that it still fits: in a row of
        // 30000 with a clip of 10000, a start of 25000 becomes 20000.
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
        // Start delay: the clip is parked at its In point, with its first frame held or the output
        // blank, while the row clock counts from 0.
        if (multiRow.startMs >= 1 && atTop) {
            multiRow.phase = 0;
            multiRow.clockBaseMs = 0;
            const auto record = playlistModel ? playlistModel->item(clip->id) : std::nullopt;
            // A clip with start mode Play runs through the delay even if the deck does not report
            // playback yet.
            const bool run = playing || (record && record->settings.startMode == PlaylistStartMode::Play);
            applyMultiRowPhaseEnd(0);
            if (!programStillClock.isValid())
                backend->seekOnAir(clip->inPointMs);
            multiRow.clockRunning = run;
            if (programPanel)
                programPanel->setPlaybackState(true, run);
        } else {
            multiRow.phase = 1;
            // Joining 3500 ms into a clip that starts at 5000 in the row sets the clock to 8500.
            multiRow.clockBaseMs = addSaturated(multiRow.startMs, atTop ? 0 : mainPositionMs);
            if (!atTop)
                ++epoch;  // joined in the middle: the row clock jumped
        }
        return false;
    }

    // Edits to the row are picked up while it runs, but repeat and startMs keep the values from
    // the row's start.
    if (longer) {
        multiRow.rowLengthMs = timeline.rowLengthMs;
        multiRow.out1Ms = out1Ms;
        multiRow.startsPaused = main.startPaused;
        multiRow.endsWithPause = main.endPaused;
    } else if (multiRow.phase == 1) {
        // The main clip now lasts as long as the row and can end by itself. In phases 0 and 2 the
        // deck is parked, so there the clock goes on with the old lengths.
        multiRow.active = false;
        return false;
    }

    if (multiRow.phase == 1) {
        const bool playing = isOnAirPlaying();
        if (positionMs >= 0 && (!seekEchoMs || seekEchoPolls < 1)) {
            const qint64 offsetMs =
                multiRow.repeat ? mulSaturated(multiRow.passCount, multiRow.out1Ms) : multiRow.startMs;
            // The main clip leads the clock here: at 3500 ms, after two full passes of 10000, the
            // row should stand at 23500.
            const qint64 expectedMs = addSaturated(mainPositionMs, offsetMs);
            const qint64 driftMs = subSaturated(expectedMs, multiRow.rowTimeMs());
            const bool inStep = driftMs > -kDriftToleranceMs && driftMs < kDriftToleranceMs;
            // While both run, a drift of 150 ms is left alone and 151 is corrected. If either
            // stands still, the clock is set to the exact position.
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
        // With a start at 5000 the clip begins at 4900 on the clock. The clock is not moved on to
        // 5000, and the lead of 100 stays inside the drift tolerance, so phase 1 does not correct
        // it.
        if (nowMs >= subSaturated(multiRow.startMs, kStartLeadMs)) {
            multiRow.clockBaseMs = nowMs;
            multiRow.rowTimer.restart();
            multiRow.phase = 1;
            startMultiRowMainClip(clip);
        }
    }

    if (multiRow.clockRunning && multiRow.rowTimeMs() >= subSaturated(multiRow.rowLengthMs, kRowEndLeadMs)) {
        qCInfo(lcPlayout, "MULTI ROW end item=%llu rowMs=%lld", static_cast<unsigned long long>(clip->id),
               static_cast<long long>(multiRow.rowLengthMs));
        // Phase 1 still has the main clip on the output; the other phases set theirs when they
        // were entered.
        if (multiRow.phase == 1)
            blankMultiRowOutput();
        // Set before the End Mode runs, so that calls coming back from it, such as
        // playMultiRowClock, see a finished row.
        multiRow.completed = true;
        handleProgramCompletion(endMs);
        return true;
    }
    return false;
}

// Called when the main clip ends. True means that the row goes on and the End Mode has to wait;
// false lets it run.
bool ProgramPlayoutController::handleMultiRowCompletion(const DeckClipSnapshot* clip)
{
    if (!clip || !multiRow.active || multiRow.completed || multiRow.rowItemId != clip->id || multiRow.phase != 1)
        return false;
    const qint64 nowMs = multiRow.rowTimeMs();
    if (nowMs >= subSaturated(multiRow.rowLengthMs, kRowMarginMs))
        return false;  // the row ends with this pass: the End Mode runs
    programStillClockEnded = false;
    if (multiRow.repeat) {
        bool restarted = false;
        // A valid programStillClock drives the clip in place of the deck, here as in the methods
        // below.
        if (programStillClock.isValid()) {
            programStillClock.restart(true);
            restarted = true;
        } else {
            // The deck plays only after an accepted seek; if either call fails, the row goes on in
            // phase 2 as if the clip did not repeat.
            restarted = backend->seekOnAir(clip->inPointMs) && backend->playOnAir();
        }
        if (restarted) {
            if (multiRow.passCount < std::numeric_limits<int>::max())
                ++multiRow.passCount;
            // Only the main clip goes back to its In point. The row time continues, and passCount
            // supplies the offset for the next drift check.
            multiRow.clockBaseMs = nowMs;
            multiRow.rowTimer.restart();
            ++epoch;
            if (programStillClock.isValid())
                programStillClockTimer.restart();
            seekEchoMs = clip->inPointMs;
            seekEchoPolls = kSeekEchoPolls;
            if (programPanel)
                programPanel->setPositionMs(clip->inPointMs);
            return true;
        }
        qCWarning(lcPlayout, "MULTI ROW restart failed item=%llu", static_cast<unsigned long long>(clip->id));
    }
    multiRow.phase = 2;
    multiRow.clockBaseMs = nowMs;
    multiRow.rowTimer.restart();
    // The ended deck no longer moves the clock, so it must run by itself from here.
    multiRow.clockRunning = true;
    if (programStillClock.isValid())
        programStillClock.finish();
    applyMultiRowPhaseEnd(2);
    return true;
}

void ProgramPlayoutController::startMultiRowMainClip(const DeckClipSnapshot* clip)
{
    if (!clip)
        return;
    bool started = false;
    if (programStillClock.isValid()) {
        programStillClock.restart(true);
        programStillClockTimer.restart();
        programStillClockEnded = false;
        started = true;
    } else {
        // Both always run: a refused seek still leaves the deck playing from where it stood.
        const bool sought = backend->seekOnAir(clip->inPointMs);
        const bool played = backend->playOnAir();
        started = sought && played;
    }
    ++epoch;
    seekEchoMs = clip->inPointMs;
    seekEchoPolls = kSeekEchoPolls;
    const auto record = playlistModel ? playlistModel->item(clip->id) : std::nullopt;
    // A clip that starts paused already showed its first frame during the delay; a fade-in would
    // make that picture drop out first.
    if (!record || multiRow.startsPaused)
        resetItemFades();
    else
        startItemFadeIn(record->settings);
    // Blanking or holding the output switched the meters off, so they come back on with the sound.
    if (started && !programStillClock.isValid() && backend->onAirDeckHasAudio())
        setMetering(true);
    if (!started) {
        const QString message = QStringLiteral("Playback failed.");
        setOnAirError(message);
        showWarning(message);
    }
}

void ProgramPlayoutController::applyMultiRowPhaseEnd(int phase)
{
    const bool hold = phase == 0 ? multiRow.startsPaused : multiRow.endsWithPause;
    if (hold)
        holdMultiRowOutput();
    else
        blankMultiRowOutput();
}

void ProgramPlayoutController::blankMultiRowOutput()
{
    if (programStillClock.isValid())
        programStillClock.deactivate();
    else
        backend->pauseOnAir();
    // The animations stop before the level is set; one still running could write its own level
    // over the 0.
    itemFadeInAnimation.stop();
    itemFadeOutAnimation.stop();
    backend->setItemVideoLevel(0.0F);
    if (programPanel)
        programPanel->applyItemFadeLevel(0.0);
    setMetering(false);
}

void ProgramPlayoutController::holdMultiRowOutput()
{
    if (programStillClock.isValid())
        programStillClock.deactivate();
    else
        backend->pauseOnAir();
    resetItemFades();
    setMetering(false);
}

// True means that the row clock has taken the play command. In phase 1 and without a row it is
// false, and the deck has to play.
bool ProgramPlayoutController::playMultiRowClock()
{
    if (!isMultiRowActive())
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
        // The timer starts afresh, so the time spent paused is not counted; the position itself
        // was kept in clockBaseMs.
        multiRow.rowTimer.restart();
        multiRow.clockRunning = true;
        ++epoch;
    }
    if (programPanel)
        programPanel->setPlaybackState(true, true);
    return true;
}

bool ProgramPlayoutController::pauseMultiRowClock()
{
    if (!isMultiRowActive() || multiRow.completed || multiRow.phase == 1)
        return false;
    if (multiRow.clockRunning) {
        // The running time is stored in the base before the clock stops; otherwise the stretch
        // since the last restart would be lost.
        multiRow.clockBaseMs = multiRow.rowTimeMs();
        multiRow.clockRunning = false;
        ++epoch;
    }
    if (programPanel)
        programPanel->setPlaybackState(true, false);
    return true;
}

bool ProgramPlayoutController::seekMultiRow(qint64 rowMs)
{
    const DeckClipSnapshot* loaded = programClip.loadedClip();
    if (!loaded || !isMultiRowActive() || multiRow.completed || multiRow.out1Ms < 1)
        return false;
    // In a row of 30000 ms the latest target is 29880; negative targets become 0.
    const qint64 targetMs =
        std::clamp<qint64>(rowMs, 0, std::max<qint64>(0, subSaturated(multiRow.rowLengthMs, kSeekEndMarginMs)));
    int phase = 1;
    qint64 mainPositionMs = 0;
    int passCount = multiRow.passCount;
    if (multiRow.repeat) {
        // With a main clip of 10000, row time 23500 falls into pass 2 at 3500. The check for
        // out1Ms below 1 above keeps the division valid.
        passCount = int(std::min<qint64>(targetMs / multiRow.out1Ms, std::numeric_limits<int>::max()));
        mainPositionMs = targetMs % multiRow.out1Ms;
    } else if (targetMs < multiRow.startMs) {
        // For a start at 5000 and a clip of 10000, target 3000 lands in phase 0, 8500 in phase 1
        // at 3500, and 15000 in phase 2.
        phase = 0;
    } else if (targetMs < addSaturated(multiRow.startMs, multiRow.out1Ms)) {
        mainPositionMs = targetMs - multiRow.startMs;
    } else {
        phase = 2;
    }
    const int previousPhase = multiRow.phase;
    qCInfo(lcPlayout, "MULTI ROW seek item=%llu rowMs=%lld phase=%d was=%d out1Ms=%lld",
           static_cast<unsigned long long>(loaded->id), static_cast<long long>(targetMs), phase, previousPhase,
           static_cast<long long>(mainPositionMs));
    // clockRunning is left as it is, so a paused row stays paused at its new place.
    multiRow.clockBaseMs = targetMs;
    multiRow.rowTimer.restart();
    multiRow.passCount = passCount;
    multiRow.phase = phase;
    ++epoch;

    const qint64 inMs = loaded->inPointMs;
    const qint64 mainTargetMs = addSaturated(inMs, mainPositionMs);
    const bool phaseChanged = previousPhase != phase;
    if (programStillClock.isValid()) {
        if (phase == 1) {
            // Must come before the seek, because it restarts the still clock and would undo the
            // target position.
            if (phaseChanged)
                startMultiRowMainClip(loaded);
            programStillClock.seek(mainTargetMs);
        } else if (phaseChanged) {
            applyMultiRowPhaseEnd(phase);
        }
        return true;
    }

    if (phase == 1) {
        bool result = backend->seekOnAir(mainTargetMs);
        // Coming from the delay or the tail, the deck was paused and its output held or blank, so
        // playback, fades and meters have to be set up again. Within phase 1 the seek alone is
        // enough.
        if (phaseChanged) {
            if (multiRow.clockRunning) {
                const bool played = backend->playOnAir();
                result = result && played;
            }
            const auto record = playlistModel ? playlistModel->item(loaded->id) : std::nullopt;
            if (record)
                startItemFadeIn(record->settings);
            else
                resetItemFades();
            if (result && multiRow.clockRunning && backend->onAirDeckHasAudio())
                setMetering(true);
        }
        // The echo keeps the next polls from pulling the row clock back to the position before the
        // seek.
        seekEchoMs = mainTargetMs;
        seekEchoPolls = kSeekEchoPolls;
        if (programPanel)
            programPanel->setPositionMs(mainTargetMs);
        return result;
    }
    if (phaseChanged)
        applyMultiRowPhaseEnd(phase);
    // Parks the deck on the frame to be held: the In point before the clip, or 9960 into a clip of
    // 10000 after it. The max covers clips shorter than 40 ms; a blank ending needs no seek.
    if (phase == 0)
        backend->seekOnAir(inMs);
    else if (multiRow.endsWithPause)
        backend->seekOnAir(addSaturated(inMs, std::max<qint64>(0, multiRow.out1Ms - kLastFrameMs)));
    return true;
}
