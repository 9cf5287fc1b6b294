#pragma once

// The moving parts of a stereo level meter: the falling bars (72 dB per second), the peak holds
// (1.5 s), the held maximum for the reading, the overload lamp (500 ms) and, in the VU unit, the
// needle ballistics of a damped spring. Nothing here runs a timer: every measurement advances
// the state by the time that passed since the previous one, read from the time given with it
// (monotonic nanoseconds), so tests drive it with a fake clock. GUI thread (one owner).

#include "audiolevels/leveldisplaysettings.h"

#include <QtGlobal>

#include <utility>

inline constexpr double kMeterFloorDb = -60.0;
inline constexpr double kMeterLoudnessFloor = -70.0;

// 0 at or below -60 dB (and for NaN), else 10^(dB / 20).
double meterLinear(double db);
// -60 for amplitudes at or below 0 (and NaN), else max(20 log10(a), -60).
double meterDb(double amplitude);

class StereoMeterBallistics
{
public:
    struct Step
    {
        bool animating = false; // keep feeding measurements: something still moves
        bool repaint = false;   // something visible moved
    };

    // One measurement at time nowNs. Peaks and RMS in dBFS; NaN counts as silence and values are
    // kept within -60..+60 dB.
    Step setLevels(qint64 nowNs, const LevelDisplaySettings& settings, double leftPeak, double rightPeak,
                   bool clip, double leftRms, double rightRms);
    // Back to the initial state; true when something visible changed (a bar above the floor or
    // the lamp lit).
    bool reset();

    double leftLevel() const { return leftLevel_; }
    double rightLevel() const { return rightLevel_; }
    double leftPeakHold() const { return leftPeakHold_; }
    double rightPeakHold() const { return rightPeakHold_; }
    double maxHoldLevel() const { return maxHoldLevel_; }
    bool lampLit() const { return lampLit_; }
    bool animating() const { return animating_; }
    // VU needle positions and targets as linear amplitudes.
    double vuLeft() const { return vu_[0].position; }
    double vuRight() const { return vu_[1].position; }
    double vuLeftTarget() const { return vu_[0].target; }
    double vuRightTarget() const { return vu_[1].target; }
    double vuLeftVelocity() const { return vu_[0].velocity; }

private:
    // A restartable stopwatch on the caller's clock.
    struct Clock
    {
        bool running = false;
        qint64 startNs = 0;
        void start(qint64 nowNs) { running = true, startNs = nowNs; }
        void invalidate() { running = false; }
        qint64 elapsedMs(qint64 nowNs) const { return (nowNs - startNs) / 1000000; }
        double elapsedSeconds(qint64 nowNs) const { return (nowNs - startNs) / 1e9; }
    };
    struct Needle
    {
        double position = 0.0;
        double velocity = 0.0;
        double target = 0.0;
    };

    // Advances both needles; returns {still moving, moved by 0.1 dB or more}.
    std::pair<bool, bool> stepNeedles(qint64 nowNs, double leftRms, double rightRms);
    bool updateHolds(qint64 nowNs, double leftPeak, double rightPeak);

    double leftLevel_ = kMeterFloorDb;
    double rightLevel_ = kMeterFloorDb;
    Clock decayClock_;
    Clock lampClock_;
    qint64 lampUntilMs_ = 0;
    bool lampLit_ = false;
    bool animating_ = false;
    double maxHoldLevel_ = kMeterFloorDb;
    Clock maxHoldClock_;
    double leftPeakHold_ = kMeterFloorDb;
    double rightPeakHold_ = kMeterFloorDb;
    Clock leftPeakClock_;
    Clock rightPeakClock_;
    Needle vu_[2];
    Clock vuClock_;
};
