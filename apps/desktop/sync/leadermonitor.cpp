/*
 * Turns a stream of leader heartbeats into one reported problem kind. check() is the entry: a
 * state that cannot be judged resets everything, a changed item, epoch or rate starts a new
 * timeline, and any other state may add a sample. After warm-up judge() names the kind seen at
 * this moment, and problemSeen() or noProblemSeen() applies the hold time before a report is made
 * or cleared. The samples carry leader time, while jumps, warm-up and holds carry local time, so
 * the two must never be subtracted from each other.
 */
#include "sync/leadermonitor.h"

#include "sync/syncnumbers.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace plovis::sync {

namespace {

// Rates closer than this count as the same, so that a rounding difference does not restart the
// timeline and its warm-up.
constexpr double kRateTolerance = 0.000001;

// The leader's send times come from the peer and may be anything: their differences saturate
// (syncSaturatedSub) instead of wrapping.

// Only a playing timed clip can be judged. A non-finite rate (which no sane leader sends)
// counts as not playing, so that no arithmetic below ever sees it.
bool isEligible(const SyncPlayState& leader)
{
    // check() dereferences the epoch and addSample() subtracts positions without a guard, so both
    // rely on the epoch and position tests here.
    return leader.epoch.has_value() && leader.timed.value_or(false) && leader.item != 0 && leader.play
        && std::isfinite(leader.rate) && leader.rate > 0.0 && !leader.ftb && leader.pos >= 0;
}

} // namespace

QString leaderProblemName(int problem)
{
    switch (problem) {
    case LeaderMonitor::kStalled:
        return QStringLiteral("stalled");
    case LeaderMonitor::kFrozen:
        return QStringLiteral("frozen");
    case LeaderMonitor::kJumping:
        return QStringLiteral("jumping");
    default:
        return {};
    }
}

void LeaderMonitor::reset()
{
    // While active is false the old item, epoch, rate and warm-up end are not read, so they may
    // stay; startTimeline() sets them anew.
    active = false;
    samples.clear();
    jumpTimes.clear();
    lastJump.clear();
    reportedDetail.clear();
    problemSinceMs = 0;
    healthySince = 0;
    reportedProblem = kNone;
}

int LeaderMonitor::check(const SyncPlayState& leader, qint64 leaderSentMs, qint64 now)
{
    if (!isEligible(leader)) {
        reset();
        return kNone;
    }
    // This must come before samples.last(): an active timeline holds at least one sample. A
    // timeline change also drops an earlier report at once, without the healthy hold.
    if (!active || leader.item != item || *leader.epoch != epoch || std::abs(leader.rate - rate) > kRateTolerance) {
        startTimeline(leader, leaderSentMs, now);
        return reportedProblem;
    }
    // Repeated or late heartbeats add no sample, which keeps leader times strictly rising, but
    // they are still judged below.
    if (leaderSentMs > samples.last().leaderTimeMs)
        addSample(leader, leaderSentMs, now);

    while (!jumpTimes.isEmpty() && syncSaturatedSub(now, jumpTimes.first()) > settings.jumpWindowMs)
        jumpTimes.removeFirst();

    // Even the leader's own stall flag is ignored during warm-up.
    if (now < warmupEndsAt)
        return noProblemSeen(now);
    const int kind = judge(leader);
    return kind == kNone ? noProblemSeen(now) : problemSeen(kind, leader, now);
}

void LeaderMonitor::startTimeline(const SyncPlayState& leader, qint64 leaderSentMs, qint64 now)
{
    reset();
    active = true;
    item = leader.item;
    epoch = *leader.epoch;
    rate = leader.rate;
    warmupEndsAt = syncSaturatedAdd(now, settings.warmupMs);
    samples.append({leaderSentMs, leader.pos});
}

void LeaderMonitor::addSample(const SyncPlayState& leader, qint64 leaderSentMs, qint64 now)
{
    const Sample newest = samples.last();
    // With a rate of 1.0, 100 ms after position 5000 the expected position is 5100; 4850 deviates
    // by -250 and is a jump with the default 200 ms tolerance.
    const qint64 dt = syncSaturatedSub(leaderSentMs, newest.leaderTimeMs);
    // Both positions are 0 or more, so their difference cannot overflow.
    const double deviation = double(leader.pos - newest.positionMs) - double(dt) * rate;
    const bool warmingUp = now < warmupEndsAt;
    const bool jumped = !warmingUp
        && (deviation < -double(settings.backToleranceMs) || deviation > double(settings.forwardToleranceMs));
    if (jumped) {
        jumpTimes.append(now);
        lastJump = QStringLiteral("%1 -> %2 ms").arg(newest.positionMs).arg(leader.pos);
        qInfo().noquote() << "SYNC leader position jumped without a timeline change:" << lastJump << "in" << dt
                          << "ms";
    }
    // During warm-up and after a jump only the new sample stays, so the frozen check never
    // measures across a discontinuity.
    samples.append({leaderSentMs, leader.pos});
    if (warmingUp || jumped)
        samples.remove(0, samples.size() - 1);
    // Keep the second-oldest sample within the window, so the window always spans at least it.
    while (samples.size() > 2 && syncSaturatedSub(samples.last().leaderTimeMs, samples[1].leaderTimeMs) >= settings.windowMs)
        samples.removeFirst();
}

int LeaderMonitor::judge(const SyncPlayState& leader) const
{
    if (leader.stall.value_or(false))
        return kStalled;
    const Sample& first = samples.first();
    const Sample& newest = samples.last();
    const qint64 span = syncSaturatedSub(newest.leaderTimeMs, first.leaderTimeMs);
    const qint64 advance = newest.positionMs - first.positionMs;
    // With the defaults and rate 1.0, a span of 1000 ms is frozen when the position advanced by
    // less than 500 ms.
    if (span >= settings.windowMs && double(span) * settings.minProgressRatio * rate > double(advance))
        return kFrozen;
    // A single jump is tolerated; check() has already removed those older than the jump window.
    if (jumpTimes.size() >= 2)
        return kJumping;
    return kNone;
}

QString LeaderMonitor::problemText(int kind, const SyncPlayState& leader) const
{
    switch (kind) {
    case kStalled:
        return QStringLiteral("the leader reports no new Program frame (position %1 ms)").arg(leader.pos);
    case kFrozen: {
        const Sample& first = samples.first();
        const Sample& newest = samples.last();
        return QStringLiteral("position %1 -> %2 ms in %3 ms at rate %4")
            .arg(first.positionMs)
            .arg(newest.positionMs)
            .arg(syncSaturatedSub(newest.leaderTimeMs, first.leaderTimeMs))
            .arg(rate, 0, 'f', 2);
    }
    case kJumping:
        return QStringLiteral("%1 jumps without a timeline change in %2 s (last %3)")
            .arg(jumpTimes.size())
            .arg(settings.jumpWindowMs / 1000)
            .arg(lastJump);
    default:
        return {};
    }
}

int LeaderMonitor::problemSeen(int kind, const SyncPlayState& leader, qint64 now)
{
    healthySince = 0;
    // The start time survives a change of kind: 600 ms stalled and then 400 ms frozen fills a 1000
    // ms hold and is reported as frozen.
    if (problemSinceMs == 0)
        problemSinceMs = now;
    // A reported problem keeps its kind and text while problems of any kind go on. The text is
    // built only here, not on every heartbeat that sees the problem.
    if (reportedProblem == kNone && syncSaturatedSub(now, problemSinceMs) >= settings.holdMs) {
        reportedProblem = kind;
        reportedDetail = problemText(kind, leader) + QStringLiteral(" item=%1 epoch=%2").arg(item).arg(epoch);
    }
    return reportedProblem;
}

int LeaderMonitor::noProblemSeen(qint64 now)
{
    // One healthy check restarts the hold of a problem not yet reported, while a reported one
    // stays until the output has been healthy for holdMs without a break.
    problemSinceMs = 0;
    if (reportedProblem == kNone)
        return kNone;
    if (healthySince == 0)
        healthySince = now;
    if (syncSaturatedSub(now, healthySince) >= settings.holdMs) {
        qInfo().noquote() << "SYNC leader output healthy again";
        reportedProblem = kNone;
        reportedDetail.clear();
    }
    return reportedProblem;
}

} // namespace plovis::sync
