#include "audiolevels/stereometerballistics.h"

#include "app/levelclamp.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

constexpr double kFallDbPerSecond = 72.0;
constexpr qint64 kPeakHoldMs = 1500;
constexpr qint64 kLampHoldMs = 500;
constexpr double kMeterCeilingDb = 60.0;
constexpr double kMaxVuStepSeconds = 0.25;
constexpr double kVuIntegrationStep = 0.001;
// Spring and damping of the needle: 99 % after about 0.3 s, about 1 % overshoot.
constexpr double kVuSpring = 184.6881;
constexpr double kVuDamping = 22.1517;

double sanitized(double db)
{
    return clampOrLow(db, kMeterFloorDb, kMeterCeilingDb);
}

bool needleMoving(double position, double velocity, double target)
{
    const double scale = std::max(0.0001, target);
    return std::abs(position - target) > 0.002 * scale || std::abs(velocity) > 0.02 * scale;
}

} // namespace

double meterLinear(double db)
{
    if (!(db > kMeterFloorDb))
        return 0.0;
    return std::pow(10.0, db / 20.0);
}

double meterDb(double amplitude)
{
    if (!(amplitude > 0.0))
        return kMeterFloorDb;
    return std::max(20.0 * std::log10(amplitude), kMeterFloorDb);
}

std::pair<bool, bool> StereoMeterBallistics::stepNeedles(qint64 nowNs, double leftRms, double rightRms)
{
    vu_[0].target = meterLinear(leftRms);
    vu_[1].target = meterLinear(rightRms);
    const double dt = vuClock_.running
        ? clampOrLow(vuClock_.elapsedSeconds(nowNs), 0.0, kMaxVuStepSeconds) : 0.0;
    vuClock_.start(nowNs);

    bool moving = false;
    bool moved = false;
    for (Needle& needle : vu_) {
        const double before = meterDb(needle.position);
        for (double left = dt; left > 0.0; left -= kVuIntegrationStep) {
            const double h = std::min(kVuIntegrationStep, left);
            needle.velocity += ((needle.target - needle.position) * kVuSpring - needle.velocity * kVuDamping) * h;
            needle.position = std::max(0.0, needle.position + needle.velocity * h);
        }
        moving = moving || needleMoving(needle.position, needle.velocity, needle.target);
        moved = moved || std::abs(meterDb(needle.position) - before) >= 0.1;
    }
    if (!moving) {
        for (Needle& needle : vu_) {
            needle.position = needle.target;
            needle.velocity = 0.0;
        }
    }
    return {moving, moved};
}

bool StereoMeterBallistics::updateHolds(qint64 nowNs, double leftPeak, double rightPeak)
{
    const auto hold = [nowNs](double& held, Clock& clock, double peak) {
        if (!clock.running || peak >= held || clock.elapsedMs(nowNs) > kPeakHoldMs) {
            const double before = held;
            held = peak;
            clock.start(nowNs);
            return std::abs(held - before) >= 0.1;
        }
        return false;
    };
    hold(leftPeakHold_, leftPeakClock_, leftPeak);
    hold(rightPeakHold_, rightPeakClock_, rightPeak);
    return hold(maxHoldLevel_, maxHoldClock_, std::max(leftPeak, rightPeak));
}

StereoMeterBallistics::Step StereoMeterBallistics::setLevels(qint64 nowNs, const LevelDisplaySettings& settings,
                                                           double leftPeak, double rightPeak, bool clip,
                                                           double leftRms, double rightRms)
{
    const double a = sanitized(leftPeak);
    const double b = sanitized(rightPeak);
    if (!lampClock_.running)
        lampClock_.start(nowNs);
    const double loudest = std::max(a, b);

    bool vuMoving = false;
    bool vuChanged = false;
    if (settings.unit == MeterUnitVu) {
        if (loudest > settings.permittedMaximumDbfs())
            clip = true;
        std::tie(vuMoving, vuChanged) = stepNeedles(nowNs, sanitized(leftRms), sanitized(rightRms));
    } else {
        vuClock_.invalidate();
    }

    if (clip)
        lampUntilMs_ = lampClock_.elapsedMs(nowNs) + kLampHoldMs;

    Step step;
    step.repaint = updateHolds(nowNs, a, b);

    const bool wasLit = lampLit_;
    lampLit_ = lampClock_.elapsedMs(nowNs) < lampUntilMs_;

    const double dt = decayClock_.running && animating_ ? decayClock_.elapsedSeconds(nowNs) : 0.0;
    const double oldLeft = leftLevel_;
    const double oldRight = rightLevel_;
    if (decayClock_.running) {
        leftLevel_ = a >= leftLevel_ ? a : std::max(leftLevel_ - kFallDbPerSecond * dt, a);
        rightLevel_ = b >= rightLevel_ ? b : std::max(rightLevel_ - kFallDbPerSecond * dt, b);
    } else {
        leftLevel_ = a;
        rightLevel_ = b;
    }
    decayClock_.start(nowNs);

    step.repaint = step.repaint || std::abs(leftLevel_ - oldLeft) >= 0.25 || std::abs(rightLevel_ - oldRight) >= 0.25
        || lampLit_ != wasLit || vuChanged;
    animating_ = lampLit_ || a < leftLevel_ || b < rightLevel_ || vuMoving;
    step.animating = animating_;
    return step;
}

bool StereoMeterBallistics::reset()
{
    const bool visible = leftLevel_ != kMeterFloorDb || rightLevel_ != kMeterFloorDb || lampLit_;
    *this = StereoMeterBallistics();
    return visible;
}
