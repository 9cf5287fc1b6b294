/*
 * Turns successive clock readings into a resampling rate and, for large errors, an immediate
 * timeline jump. step() first filters the raw reading, then compares it with the offset already
 * applied; an error beyond the jump threshold is handed out whole, a smaller one goes through a
 * proportional-integral controller. The resulting rate enters a short history, from which the
 * synced state is judged. Times are in seconds on the caller's clock, and a negative stored time
 * means "not set", so readings of that clock must not be negative.
 */
#include "gst/audio/kernels/driftfollowloop.h"

#include <algorithm>
#include <cmath>

namespace {
std::int64_t nearestInt64(double value)
{
    return std::int64_t(std::llround(value));
}
} // namespace

void DriftFollowLoop::restart()
{
    // With no earlier step the next dt is 0, and the unknown calibration makes that step reseed
    // the filter from its raw reading.
    lastLoop_ = -1.0;
    calibrationKnown_ = false;
    deviceStart_ = -1.0;
    steadyStart_ = -1.0;
    integral_ = 0.0;
    rate_ = 0.0;
    resumed_ = false;
    resumedStart_ = false;
    resetSyncState();
}

void DriftFollowLoop::resetSyncState()
{
    followStart_ = -1.0;
    lastJump_ = -1.0;
    historyFirst_ = 0;
    historyCount_ = 0;
    synced_ = false;
    progress_ = 0.0;
}

void DriftFollowLoop::appendHistory(double now)
{
    if (historyCount_ == 0
        || now - historyTime_[(historyFirst_ + historyCount_ - 1) % kHistoryCapacity] >= 1.0) {
        if (historyCount_ == kHistoryCapacity) {
            historyFirst_ = (historyFirst_ + 1) % kHistoryCapacity;
            --historyCount_;
        }
        const int slot = (historyFirst_ + historyCount_) % kHistoryCapacity;
        historyTime_[slot] = now;
        historyRate_[slot] = rate_;
        ++historyCount_;
    }
    // Entries about a second apart and at most 30.5 s old let a full window span the 29.5 s that
    // settling asks for: at 31 s the entry of 0 s leaves, and 1 to 31 s remain.
    while (historyCount_ > 0 && now - historyTime_[historyFirst_] > 30.5) {
        historyFirst_ = (historyFirst_ + 1) % kHistoryCapacity;
        --historyCount_;
    }
}

void DriftFollowLoop::updateSynced(double now, double error, DriftLoopStep* result)
{
    const bool following = followStart_ >= 0.0;
    const double followed = following ? now - followStart_ : 0.0;
    result->followSeconds = followed;
    if (!synced_ && following && followed >= 180.0 && (lastJump_ < 0.0 || now - lastJump_ >= 30.0)) {
        synced_ = true;
        result->events |= DriftLoopStep::SyncedByLimit;
    }
    // Settling needs a small error and also a rate that stayed within 20 ppm over the window,
    // since a small error alone can be a passing zero crossing.
    if (!synced_ && following && followed >= 60.0 && (lastJump_ < 0.0 || now - lastJump_ >= 10.0)
        && std::fabs(error) <= 0.002 && historyCount_ > 1) {
        const int newest = (historyFirst_ + historyCount_ - 1) % kHistoryCapacity;
        double lowest = historyRate_[historyFirst_];
        double highest = lowest;
        for (int i = 0; i < historyCount_; ++i) {
            const double rate = historyRate_[(historyFirst_ + i) % kHistoryCapacity];
            lowest = std::min(lowest, rate);
            highest = std::max(highest, rate);
        }
        if (historyTime_[newest] - historyTime_[historyFirst_] >= 29.5 && highest - lowest <= 2e-5) {
            synced_ = true;
            result->events |= DriftLoopStep::SyncedBySettling;
        }
    }
    if (synced_)
        progress_ = 1.0;
    else if (following)
        progress_ = std::min(std::max(followed / 180.0, 0.0), 0.99);
    else
        progress_ = 0.0;
}

DriftLoopStep DriftFollowLoop::step(const DriftLoopInput& input)
{
    DriftLoopStep result;
    const double now = input.nowSeconds;
    const double raw = input.rawSeconds;
    // A long gap counts as at most one second and a clock step backwards as none, so one late call
    // cannot swing the filter or integral.
    const double dt = lastLoop_ < 0.0 ? 0.0 : std::clamp(now - lastLoop_, 0.0, 1.0);
    lastLoop_ = now;
    // The clamp maps NaN to the lower bound, as the property does.
    const double response = std::isnan(input.responseSeconds) ? 0.5 : std::clamp(input.responseSeconds, 0.5, 600.0);

    if (!calibrationKnown_ || !(input.calibration == calibration_)) {
        // Must be read before resumed_ is cleared on the next line.
        resumedStart_ = calibrationKnown_ && resumed_;
        resumed_ = false;
        calibrationKnown_ = true;
        calibration_ = input.calibration;
        filtered_ = raw;
        outlierStart_ = -1.0;
        steadyStart_ = -1.0;
        deviceStart_ = now;
        if (!resumedStart_) {
            resetSyncState();
            followStart_ = now;
        }
    } else if (std::fabs(raw - filtered_) <= kOutlierThreshold) {
        outlierStart_ = -1.0;
        steadyStart_ = -1.0;
        filtered_ += std::min(dt / response, 1.0) * (raw - filtered_);
    } else {
        if (outlierStart_ < 0.0)
            outlierStart_ = now;
        // Compared with the run's first reading, not the previous one, so a slow creep also
        // restarts the run.
        if (steadyStart_ < 0.0 || std::fabs(raw - steadyRaw_) > kSteadyTolerance) {
            steadyStart_ = now;
            steadyRaw_ = raw;
        }
        const bool settling = deviceStart_ >= 0.0 && now - deviceStart_ < kStartupSeconds;
        if (now - outlierStart_ >= kOutlierAccept || (settling && now - steadyStart_ >= kSteadyAccept)) {
            filtered_ = raw;
            outlierStart_ = -1.0;
            steadyStart_ = -1.0;
        }
    }

    if (!input.haveOutput) {
        result.rate = rate_;
        return result;
    }
    if (input.measureOnly) {
        result.rate = 0.0;
        return result;
    }

    const double k = 0.6 / response;
    // The low-pass trails a steady drift by drift times response; the integral estimates that
    // drift and adds the lag back. At 100 ppm and 30 s that is 3 ms.
    double error = response * integral_ + filtered_ - input.appliedOffsetSeconds;
    // Converting such an error to nanoseconds overflows, and the timeline it would set is lost
    // for good (its input dropped for centuries): keep the rate until the readings are usable.
    if (!(std::fabs(error) < kMaxJumpSeconds)) {
        result.rate = rate_;
        return result;
    }
    if (std::fabs(error) > kJumpThreshold) {
        // The bound above keeps this within 64 bits: 9.2e9 s is 9.2e18 ns, below about 9.22e18.
        result.jumpNs = nearestInt64(error * 1e9);
        result.jumpMs = error * 1000.0;
        result.events |= DriftLoopStep::Jumped;
        const bool startingUp = deviceStart_ >= 0.0 && now - deviceStart_ < kStartupSeconds;
        if (startingUp && (!synced_ || resumedStart_)) {
            result.events |= DriftLoopStep::StartAligned;
        } else {
            ++jumps_;
            lastJump_ = now;
            if (synced_)
                result.events |= DriftLoopStep::LostSync;
            synced_ = false;
        }
        // The jump covers the whole error, so the controller must not correct it again; the rate
        // falls back to the integral alone.
        error = 0.0;
    }
    // With a response of 30 s, k is 0.02 and the integral gain 0.0001: a 10 ms error gives 200 ppm
    // at once and adds 1 ppm per second. The clamp stops windup past the rate limit.
    integral_ = std::clamp(integral_ + k * k * 0.25 * error * dt, -kMaxRate, kMaxRate);
    rate_ = std::clamp(k * error + integral_, -kMaxRate, kMaxRate);
    result.controlled = true;
    result.errorSeconds = error;

    appendHistory(now);
    updateSynced(now, error, &result);

    if (lastStatus_ < 0.0) {
        lastStatus_ = now;
    } else if (now - lastStatus_ >= 600.0) {
        lastStatus_ = now;
        result.events |= DriftLoopStep::StatusDue;
    }
    result.rate = rate_;
    return result;
}
