#pragma once

// OnAirTransport: PLAY, PAUSE, frame steps, the playback rate and seeks of the clip ON AIR. A
// seek waits as the pending position until the next ON AIR poll lands it inside the clip; a timed
// still plays and pauses on its clock, and a parked still is restored before it plays again.
// Created and owned by ProgramPlayoutController, whose public transport slots hand on to it and
// whose message and ON AIR error calls it uses; GUI thread only.

#include "playout/playoutcontext.h"

#include <functional>
#include <optional>

class ProgramPlayoutController;
struct DeckClipSnapshot;
struct PlaylistItemSettings;

class OnAirTransport
{
public:
    // What the transport asks of the MULTI row clock, the End Modes, the fades and the metering.
    struct Hooks
    {
        // A MULTI row outside its main clip runs on its row clock: true when it took the call.
        std::function<bool()> playRow;
        std::function<bool()> pauseRow;
        // True when a due repeat ran instead of the play.
        std::function<bool()> resumeRepeat;
        std::function<void()> suspendRepeat;
        // A seek or frame step: a due repeat waits for the end again.
        std::function<void()> leaveEndBehind;
        std::function<void()> refreshTimeDisplays;
        std::function<void(const PlaylistItemSettings&)> startItemFadeIn;
        std::function<void()> resetItemFades;
        std::function<void(bool)> setMetering;
    };

    OnAirTransport(const PlayoutContext& context, ProgramPlayoutController& controller, Hooks hooks);

    OnAirTransport(const OnAirTransport&) = delete;
    OnAirTransport& operator=(const OnAirTransport&) = delete;

    void play();
    void pause();
    // Only while the deck stands still on a clip with media time; false when nothing moved.
    bool stepFrames(int frameCount);
    // Only for a file clip of video or sound and a rate above 0; the panel shows the rate in force.
    void setRate(double rate);
    // False without a clip ON AIR or for a negative position.
    bool requestSeek(qint64 positionMs);
    std::optional<qint64> pendingSeekPosition() const { return pendingSeekMs; }
    void clearPendingSeek() { pendingSeekMs.reset(); }

    // The ON AIR poll: the pending seek lands inside the loaded clip (effective end endMs).
    void applyPendingSeek(const DeckClipSnapshot* loaded, qint64 endMs);
    // The ON AIR poll: a still whose restore was under way when PLAY came plays now.
    void resumeAfterRestore();

private:
    void fail(const QString& message);
    void playStill(const DeckClipSnapshot& loaded);

    PlayoutContext context;
    ProgramPlayoutController& controller;
    Hooks hooks;
    std::optional<qint64> pendingSeekMs;
};
