#pragma once

// EditPlayerTransport: play, pause, stop, seeks and the fast-forward scan of the "edit-player"
// playbin, with the position, the duration (queried once, then kept) and the frame maths of frame
// steps. Seeks bump the PFL generation first and clamp to [0, duration]; the PFL feed runs only
// while playing at rate 1.0. Part of EditPlayer's private state (editplayer_p.h), which creates
// it with the player and resets it whenever the file is unloaded; GUI thread only.

#include "edit/player/editplayer.h"

#include <gst/gst.h>

class EditPlayerTransport
{
public:
    explicit EditPlayerTransport(EditPlayer::Impl& core);

    EditPlayerTransport(const EditPlayerTransport&) = delete;
    EditPlayerTransport& operator=(const EditPlayerTransport&) = delete;

    bool play();
    bool pause();
    bool stop();  // READY, then PAUSED: back at the start, prerolled
    bool seekKeyUnit(qint64 ms);
    bool seekAccurate(qint64 ms);
    bool startScan(double rate);  // finite rate above 1, from the current position to the end
    bool endScan(bool play, bool toEnd, qint64* positionOut);
    // A retry in software decoding, ready again: back at positionMs (-1: stay), playing if asked.
    void resumeAt(qint64 positionMs, bool play);

    qint64 queryDurationMs();
    // Not playing: the time of the frame on screen, which a pause leaves after the clock.
    qint64 positionMs() const;
    bool isPlaying() const;  // the playbin's state (or pending state) is PLAYING
    qint64 frameDurationMs() const;
    qint64 stepTargetMs(qint64 position, int frames) const;

    // The player's own view: set by play, cleared by pause, stop and every unload.
    bool playing() const { return playingFlag; }
    bool scanning() const { return scanningFlag; }
    void markStopped() { playingFlag = false; }
    // A new file or an unload: not playing, no scan, duration unknown.
    void reset();

private:
    bool seek(qint64 ms, GstSeekFlags flags);
    bool setState(GstState state) const;
    bool frameRate(int* numerator, int* denominator) const;

    EditPlayer::Impl& core;
    bool playingFlag = false;
    bool scanningFlag = false;
    qint64 scanStartMs = 0;
    qint64 durationMs = -1;
};
