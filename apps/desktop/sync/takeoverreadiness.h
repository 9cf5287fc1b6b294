#pragma once

// Whether the following machine could take over right now: the follower's step status (project,
// media, standby clip, ON AIR clip and position) and the readiness derived from it, ready or not
// ready with a set of reasons. Both machines rate with the same rules, so both show the same
// verdict. Plain values and free functions; any thread.

#include "sync/syncplaystate.h"

#include <QStringList>
#include <QtGlobal>

namespace plovis::sync {

// How far the follower is in step with the leader, as last rated.
struct FollowerStatus
{
    bool valid = false;     // a heartbeat was rated since the last mode change
    bool project = true;    // the leader's current project revision is applied
    int media = 0;          // media files still to receive
    int xferPct = -1;       // progress of the file in transfer, -1 none
    bool standby = true;    // the standby clip matches the leader's
    bool onAir = true;      // ON AIR clip, play state, FTB, row clock and position in step
    bool hasOffset = false; // offsetMs is meaningful
    qint64 offsetMs = 0;    // follower position minus leader position
    qint64 seekAge = -1;    // ms since the follower's last correction, -1 unknown

    bool operator==(const FollowerStatus&) const = default;
};

// Readiness reasons, a bit set; the names are those of the log.
enum ReadinessReason : quint32 {
    ReadinessPeer = 0x1,       // "peer": no link, standalone, or nothing rated yet (always alone)
    ReadinessProject = 0x2,    // "project"
    ReadinessMedia = 0x4,      // "media"
    ReadinessStandby = 0x8,    // "standby"
    ReadinessOnAir = 0x10,     // "on-air": ON AIR out of step for 800 ms or more
    ReadinessSwitcher = 0x20,  // "switcher": either machine's switcher not usable
    ReadinessRender = 0x40,    // "render": the follower's rendering unhealthy or stalled
    ReadinessAudio = 0x80,     // "audio"
    ReadinessDemoted = 0x100,  // "demoted"
};

// known is false only before the first verdict and after a stop; OK is known with no reasons.
struct TakeoverReadiness
{
    bool known = false;
    quint32 reasons = 0;

    bool isOk() const { return known && reasons == 0; }
    bool operator==(const TakeoverReadiness&) const = default;
};

struct ReadinessInput
{
    bool linkUp = false;
    bool statusValid = false;
    bool project = true;
    int media = 0;
    bool standby = true;
    bool onAirOk = true;
    SyncPlayState follower;
    SyncPlayState leader;
};

quint32 readinessReasons(const ReadinessInput& input);
// The names of the set bits in bit order ("peer", "project", …).
QStringList readinessReasonNames(quint32 reasons);

} // namespace plovis::sync
