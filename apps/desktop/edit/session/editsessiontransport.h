#pragma once

// EditSessionTransport: play, pause, stop, the jumps, seeking, frame steps and the scans of the
// clip in EDIT. Slots only record a seek target; the next tick lands it (runPendingSeek) and the
// display holds the target until the player's position arrives (shownPositionMs), for 10 ticks
// after a key-unit seek and 60 after a frame step. Quick frame steps add up. Fast-forward plays
// at 2.0 without sound; rewind is simulated: the player stays paused while each tick moves the
// shown position back at twice the session clock, and one key-unit seek ends it. Created and
// owned by EditSessionController, whose transport slots hand on to it and whose tick runs the
// scan steps; GUI thread only.

#include "edit/session/editsessioncontext.h"

#include <functional>
#include <optional>

class EditSessionSettings;

class EditSessionTransport
{
public:
    // What the transport asks of the meters and of the error report the tick shares.
    struct Hooks
    {
        std::function<void()> resetMeters;
        // An error or a missing medium after the load: only EDIT playback stops.
        std::function<void(const QString&)> reportPlayerFailure;
    };

    EditSessionTransport(const EditSessionContext& context, const EditSessionSettings& settings, Hooks hooks);

    EditSessionTransport(const EditSessionTransport&) = delete;
    EditSessionTransport& operator=(const EditSessionTransport&) = delete;

    void play();
    void pause();
    void stopPlayback();
    void jumpToStart();
    void jumpToIn();
    void jumpToOut();
    void jumpToEnd();
    void seek(qint64 positionMs);
    void stepFrames(int frameCount);
    // direction -1 rewinds, 1 fast-forwards; the same direction again does nothing.
    void startScan(int direction);
    // Ends a scan (boundary: it reached the start or the end); true when none ran or it ended
    // cleanly, and then the call that asked may go on.
    bool finishScan(bool boundary);

    // The tick: lands the recorded seek (a failure is reported), then, while a scan runs, its
    // step (true: the tick has nothing else to show).
    void runPendingSeek();
    bool runScanStep(qint64 durationMs);
    // The position to show for the player's position: the held target until the player comes
    // within its tolerance or the hold runs out.
    qint64 shownPositionMs(qint64 positionMs);
    // The tick's end of stream: stale ones (over a second before the end) are logged and dropped,
    // ones within the grace after a fast-forward skipped, the rest stop playback.
    void takeEndOfStream();
    void countDownEosGrace();

    // Forgets the seek target, the held position and any scan (a new clip, an unload, an error).
    void reset();
    void dropSeek();
    void resetEosGrace() { eosGraceTicks = 0; }

    int scanDirection() const { return scanDirectionValue; }
    std::optional<qint64> heldPositionMs() const { return heldMs; }
    std::optional<qint64> pendingSeekMs() const { return pendingMs; }

private:
    void jumpTo(qint64 positionMs, const QString& label);
    void reportTransport(const QString& label, bool ok);
    void rewindStep();
    void fastForwardStep(qint64 durationMs);

    const EditSessionContext& context;
    const EditSessionSettings& settings;
    Hooks hooks;
    std::optional<qint64> pendingMs;
    bool pendingAccurate = false;
    std::optional<qint64> heldMs;
    int heldTicks = 0;
    qint64 heldToleranceMs = 1000;
    std::optional<qint64> rewindPositionMs;
    std::optional<qint64> rewindStartedAtMs;  // clock time the rewind began
    qint64 rewindStartMs = 0;
    int scanDirectionValue = 0;
    bool resumeAfterScan = false;
    int eosGraceTicks = 0;
};
