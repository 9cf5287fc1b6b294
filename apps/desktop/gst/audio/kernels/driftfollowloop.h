#pragma once

// The control loop of the device clock follower as a pure step: fed the two clock readings,
// the device clock's calibration and the offset applied so far, it filters the reading and
// returns the relative rate change to resample by, plus whether to shift the output timeline
// at once. No GStreamer types and no clock of its own, so tests drive it with virtual time.
// Not thread-safe; the element calls it under its own lock.

#include <cstdint>

struct DriftCalibration
{
    std::uint64_t internal = 0;
    std::uint64_t external = 0;
    std::uint64_t rateNum = 0;
    std::uint64_t rateDenom = 0;
    bool operator==(const DriftCalibration&) const = default;
};

struct DriftLoopInput
{
    double nowSeconds = 0.0;            // pipeline clock
    double rawSeconds = 0.0;            // device clock minus pipeline clock
    DriftCalibration calibration;
    double appliedOffsetSeconds = 0.0;  // output timeline ahead of the input timeline
    bool haveOutput = false;            // at least one output frame was produced
    bool measureOnly = false;
    double responseSeconds = 30.0;      // 0.5..600
};

struct DriftLoopStep
{
    enum Event : unsigned {
        None = 0,
        Jumped = 1u << 0,        // shift the output timeline by jumpNs now
        LostSync = 1u << 1,      // the jump ended a synced period
        SyncedByLimit = 1u << 2,
        SyncedBySettling = 1u << 3,
        StatusDue = 1u << 4,     // ten-minute status line
        // With Jumped: the offset the device started with, taken during its start-up before
        // the loop synced. Not a fault: not counted as a jump, no lost sync.
        StartAligned = 1u << 5,
    };
    double rate = 0.0;             // relative rate change to apply (1e-6 = 1 ppm)
    bool controlled = false;       // the PI loop ran (error and offset are fresh)
    std::int64_t jumpNs = 0;
    double jumpMs = 0.0;
    double errorSeconds = 0.0;     // after a jump: 0
    double followSeconds = 0.0;    // time since the follow started
    unsigned events = None;
};

class DriftFollowLoop
{
public:
    static constexpr double kMaxRate = 0.001;       // +-1000 ppm
    static constexpr double kJumpThreshold = 0.025; // s
    static constexpr double kOutlierThreshold = 0.03;
    static constexpr double kOutlierAccept = 2.0;
    // A device clock's first readings rest on a latency the device has not settled yet (a
    // PulseAudio sink that idled reports the rest of its idle block, up to 2 s, and its clock
    // stands still once that has run out). So for the first seconds after a device start an
    // outlier is taken as soon as the readings hold steady, instead of after kOutlierAccept:
    // the pipeline stays blocked behind a wrong offset until it is taken.
    static constexpr double kStartupSeconds = 5.0;
    static constexpr double kSteadyTolerance = 0.005;
    static constexpr double kSteadyAccept = 0.25;
    // The largest offset the nanosecond output timeline can be shifted by. A larger error comes
    // from a clock reading that wrapped, not from a device: it is not acted on.
    static constexpr double kMaxJumpSeconds = 9.2e9;

    // A new run (READY to PAUSED): forgets the clocks, the integral and the rate.
    void restart();
    // A new device start: not synced, no history; rate, integral and filter stay.
    void resetSyncState();
    // The pipeline plays again after a pause (PAUSED to PLAYING): the device's next calibration
    // is the same device going on, not a new one. Its start-up offset is still taken as an
    // alignment (no jump counted, no lost sync), and the synced state and its history stay.
    void resume() { resumed_ = true; }

    DriftLoopStep step(const DriftLoopInput& input);

    double rate() const { return rate_; }
    double filteredSeconds() const { return filtered_; }
    bool synced() const { return synced_; }
    double progress() const { return progress_; }
    unsigned jumps() const { return jumps_; }

private:
    void appendHistory(double now);
    void updateSynced(double now, double error, DriftLoopStep* result);

    bool calibrationKnown_ = false;
    DriftCalibration calibration_;
    double filtered_ = 0.0;
    double lastLoop_ = -1.0;
    double outlierStart_ = -1.0;
    double deviceStart_ = -1.0;   // the reading of the current calibration's first pass
    double steadyStart_ = -1.0;   // start of the current run of outliers that agree
    double steadyRaw_ = 0.0;      // the first reading of that run
    double followStart_ = -1.0;
    double lastJump_ = -1.0;
    double lastStatus_ = -1.0;
    double integral_ = 0.0;
    double rate_ = 0.0;
    bool synced_ = false;
    bool resumed_ = false;        // resume() called, no calibration seen since
    bool resumedStart_ = false;   // the current calibration followed a resume
    double progress_ = 0.0;
    unsigned jumps_ = 0;
    // At most one entry a second over 30.5 s: a fixed ring, no allocation on the hot path.
    static constexpr int kHistoryCapacity = 64;
    double historyTime_[kHistoryCapacity] = {};
    double historyRate_[kHistoryCapacity] = {};
    int historyFirst_ = 0;
    int historyCount_ = 0;
};
