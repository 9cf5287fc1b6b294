#pragma once

// The limits by which a follower judges the leader's ON AIR output (`LeaderMonitor`). Set once
// when the monitor is made and never changed; the defaults are the ones the link runs with.

#include <QtGlobal>

namespace plovis::sync {

struct LeaderMonitorTuning
{
    // The sample window: the frozen check needs samples spanning at least this much leader
    // time, and older samples are dropped beyond it.
    qint64 windowMs = 1000;
    // A problem must be seen this long (local time) before it is reported, and the output must
    // be healthy this long before a report is cleared.
    qint64 holdMs = 1000;
    // After a new timeline starts, no jump is counted and no problem is judged for this long.
    qint64 warmupMs = 1500;
    // Jumps are counted within this span of local time.
    qint64 jumpWindowMs = 15000;
    // A position more than this far behind the expected one is a jump.
    qint64 backToleranceMs = 200;
    // A position more than this far ahead of the expected one is a jump.
    qint64 forwardToleranceMs = 500;
    // Frozen when the position advanced less than this fraction of what the rate implies.
    double minProgressRatio = 0.5;

    bool operator==(const LeaderMonitorTuning&) const = default;
};

} // namespace plovis::sync
