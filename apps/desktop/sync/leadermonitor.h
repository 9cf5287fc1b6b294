#pragma once

// The follower's judgement of the leader's ON AIR output from the playout states of the
// leader's heartbeats: stalled (the leader says so), frozen (the position stands still although
// the clip plays) or jumping (the position keeps jumping although clip, output epoch and rate
// stay). Position samples are timed with the leader's send clock, so network jitter does not
// look like a position error; the local clock times only warm-up and persistence. Owned by the
// coordinator and called once per leader heartbeat; GUI thread, no locks.

#include "sync/leadermonitortuning.h"
#include "sync/syncplaystate.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace plovis::sync {

// The ID of a problem kind: 1 "stalled", 2 "frozen", 3 "jumping"; any other value gives an
// empty string.
QString leaderProblemName(int problem);

class LeaderMonitor
{
public:
    // Problem kinds, as check() and problem() give them.
    static constexpr int kNone = 0;
    static constexpr int kStalled = 1;
    static constexpr int kFrozen = 2;
    static constexpr int kJumping = 3;

    explicit LeaderMonitor(const LeaderMonitorTuning& tuning = {}) : settings(tuning) {}

    // One leader heartbeat: its playout state, its send time on the leader's sync clock and the
    // local sync clock now (ms). Returns the reported problem kind, 0 to 3.
    int check(const SyncPlayState& leader, qint64 leaderSentMs, qint64 now);
    // Forgets the tracked timeline and clears a reported problem at once (no log).
    void reset();

    // Local time since which a problem is seen, 0 none.
    qint64 problemSince() const { return problemSinceMs; }
    // The reported problem kind, 0 none.
    int problem() const { return reportedProblem; }
    // The text of the reported problem, empty when none is reported.
    QString detail() const { return reportedDetail; }
    const LeaderMonitorTuning& tuning() const { return settings; }

private:
    struct Sample
    {
        qint64 leaderTimeMs = 0;
        qint64 positionMs = 0;
    };

    void startTimeline(const SyncPlayState& leader, qint64 leaderSentMs, qint64 now);
    void addSample(const SyncPlayState& leader, qint64 leaderSentMs, qint64 now);
    // The kind seen now, kNone when healthy; its text only when a report is made.
    int judge(const SyncPlayState& leader) const;
    QString problemText(int kind, const SyncPlayState& leader) const;
    int problemSeen(int kind, const SyncPlayState& leader, qint64 now);
    int noProblemSeen(qint64 now);

    LeaderMonitorTuning settings;
    bool active = false;
    quint64 item = 0;
    quint64 epoch = 0;
    double rate = 1.0;
    qint64 warmupEndsAt = 0;   // local time
    QList<Sample> samples;     // oldest first
    QList<qint64> jumpTimes;   // local times, oldest first
    QString lastJump;
    qint64 problemSinceMs = 0;
    qint64 healthySince = 0;
    int reportedProblem = 0;
    QString reportedDetail;
};

} // namespace plovis::sync
