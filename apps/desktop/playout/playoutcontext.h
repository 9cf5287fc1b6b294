#pragma once

// What the playout controller's concern objects share. The controller owns every part of it,
// creates it before its concerns and destroys it after them; each concern gets one
// PlayoutContext at construction and reaches the engine, the model, the ON AIR panel (its view
// interface), the playlist selection, the message centre and the ON AIR clip state only through
// it. The model, panel and selection are guarded pointers and may die first. GUI thread only.

#include "playlist/deckclipstate.h"
#include "playout/onairfilesize.h"
#include "playout/playoutmessages.h"
#include "playout/programplayoutview.h"
#include "playout/stillimageclock.h"

#include <QElapsedTimer>
#include <QPointer>

#include <atomic>
#include <optional>

class PlayoutBackend;
class PlaylistModel;
class PlayoutSelection;

// The clip ON AIR as every concern sees it. A timed still has no media time: while its clock
// is valid, the clock stands in for the deck's position, duration, playing state and end.
struct OnAirClipState
{
    explicit OnAirClipState(PlaylistModel* model)
        : clip(model)
    {
    }

    DeckClipState clip;
    StillImageClock stillClock;
    QElapsedTimer stillClockTimer;
    bool stillClockEnded = false;
    // Counts jumps of the shown position the engine does not know of (still clock, row clock);
    // the one atomic member.
    std::atomic<quint64> epoch{0};
    // The commanded position the display keeps while the deck catches up, for so many polls.
    std::optional<qint64> seekEchoMs;
    int seekEchoPolls = 0;
    double playbackRate = 1.0;
    // The media length the clip went ON AIR with (-1 not known yet). A file still being written
    // reports a length that grows as it plays; the pass keeps this one. A file whose container
    // only understated its length reports a longer one as it is read, and does not grow on disk:
    // the file's size when the length was learnt tells the two apart.
    qint64 takenDurationMs = -1;
    OnAirFileSize takenFileSize;
    // Decided once a pass, the first time a longer length is reported: one more look at the disk.
    OnAirFileSize laterFileSize;
    std::optional<bool> fileGrew;
    // A parked still is being restored: PLAY follows once it is.
    bool resumePlayAfterRestore = false;
};

struct PlayoutContext
{
    PlayoutBackend& backend;
    QPointer<PlaylistModel> model;
    ProgramPlayoutViewPointer panel;
    QPointer<PlayoutSelection> selection;
    PlayoutMessages messages;
    OnAirClipState& onAir;

    // The ON AIR clip's playing state, duration (-1 unknown, never beyond the length it was
    // taken with) and position, the still clock standing in for the deck.
    bool isOnAirPlaying() const;
    qint64 onAirDurationMs() const;
    // The ON AIR file is larger on disk than when its length was learnt; unknown until the looks
    // at the disk have answered.
    std::optional<bool> onAirFileGrew() const;
    qint64 onAirPositionMs() const;
    quint64 outputEpoch() const;
};
