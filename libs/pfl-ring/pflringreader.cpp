/*
 * Turns the slots of the ring into a continuous stereo stream that follows the output device's
 * clock. For each call, render picks up generation and control changes, steers its read position
 * towards the device time, then asks findSample for one interpolated frame at a time. findSample
 * draws slots through takeCurrent and takeNextPflSlot, and keeps at most two private copies,
 * m_current and m_next. Missing audio is bridged by fading the last sample, and a jump by a
 * decaying tail added to the new signal.
 */
#include "pflringreader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace plovis {
namespace {

constexpr double kNanosecondsPerSecond = 1e9;
// Read positions are converted to integer ns only inside this range.
constexpr double kLargestPositionNs = 9.0e18;

bool isValidFrameCount(std::uint32_t frameCount)
{
    return frameCount >= 1 && frameCount <= kPflFramesPerSlot;
}

float sanitise(float sample)
{
    // Tested before clamping because std::clamp passes NaN through. It runs on the interpolated
    // value, so infinity minus infinity between two samples is caught too.
    if (!std::isfinite(sample))
        return 0.0f;
    return std::clamp(sample, -1.0f, 1.0f);
}

// (t - slotTimeNs) in frames; +inf or -inf when the difference does not fit in 64 bits.
double framesSince(std::int64_t t, std::int64_t slotTimeNs)
{
    std::int64_t difference = 0;
    // The sign follows the slot stamp: subtracting a negative stamp overflows upwards, so
    // findSample retires the slot as long past; otherwise the slot counts as not yet due.
    if (__builtin_sub_overflow(t, slotTimeNs, &difference))
        return slotTimeNs < 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    return static_cast<double>(difference) * kPflSampleRate / kNanosecondsPerSecond;
}

} // namespace

bool takeNextPflSlot(PflSharedBlock& block, PflSlot& into)
{
    const std::uint32_t consumer = pflLoad(block.consumerIndex, std::memory_order_acquire);
    const std::uint32_t producer = pflLoad(block.producerIndex, std::memory_order_acquire);
    if (consumer == producer)
        return false;
    // Unsigned subtraction survives index wrap-around: producer 2 and consumer 4294967294 give 4
    // waiting slots.
    if (producer - consumer > kPflSlotCount) {
        pflStore(block.consumerIndex, producer, std::memory_order_release);
        return false;
    }
    std::memcpy(static_cast<void*>(&into), &block.ringSlots[consumer & kPflSlotMask], sizeof into);
    pflStore(block.consumerIndex, consumer + 1, std::memory_order_release);
    return true;
}

void PflRingReader::startCrossfade()
{
    // The tail starts at the level last played, so the output continues from there while the new
    // signal rises from gain 0.
    m_tailLeft = m_gain * m_lastLeft;
    m_tailRight = m_gain * m_lastRight;
    m_tailGain = 1.0f;
    m_gain = 0.0f;
}

void PflRingReader::render(PflSharedBlock& block, float* out, std::size_t frameCount, std::int64_t startNs)
{
    const std::uint32_t generation = pflLoad(block.generation);
    const bool enabled = pflLoad(block.listen) != 0 && pflLoad(block.feedActive) != 0;
    if (generation != m_generation) {
        // Clearing m_started re-anchors the position and also skips the threshold test below. A
        // second startCrossfade in the same call would take its tail from a gain of 0 and lose the
        // fade.
        m_generation = generation;
        m_currentValid = m_nextValid = false;
        m_started = false;
        startCrossfade();
    }
    const double target = static_cast<double>(startNs) - kOutputLatencyNs;
    if (m_started && std::fabs(target - m_readPosition) > kReanchorThresholdNs) {
        startCrossfade();
        m_started = false;
    }
    if (!m_started) {
        m_readPosition = target;
        m_started = true;
    }
    // The error in seconds times 0.05 is the speed change: 10 ms behind gives 0.0005, or 0.05 %
    // faster. From 40 ms the limit of 0.002 applies.
    const double correction = std::clamp((target - m_readPosition) / kNanosecondsPerSecond * kRateCorrectionPerSecond,
                                         -kMaxRateCorrection, kMaxRateCorrection);
    m_lastStep = (1.0 + correction) * kNominalStepNs;
    // While disabled, the ring is emptied at each call, so old audio cannot surface when listening
    // resumes.
    if (!enabled) {
        m_currentValid = m_nextValid = false;
        pflStore(block.consumerIndex, pflLoad(block.producerIndex, std::memory_order_acquire), std::memory_order_release);
    }
    for (std::size_t frame = 0; frame < frameCount; ++frame) {
        // Converting a double outside the int64 range is undefined, so such a position yields no
        // sample. NaN fails this comparison as well.
        const bool positionUsable = std::fabs(m_readPosition) < kLargestPositionNs;
        const auto t = positionUsable ? static_cast<std::int64_t>(m_readPosition) : 0;
        m_readPosition += m_lastStep;
        float left = 0.0f;
        float right = 0.0f;
        float outLeft = 0.0f;
        float outRight = 0.0f;
        if (enabled && positionUsable && findSample(block, t, left, right)) {
            m_gain = std::min(m_gain + kRampStep, 1.0f);
            m_lastLeft = left;
            m_lastRight = right;
            outLeft = left * m_gain;
            outRight = right * m_gain;
        } else {
            // Without a sample, the last one is held and faded, reaching silence after about 240
            // frames from full gain.
            m_gain = std::max(m_gain - kRampStep, 0.0f);
            outLeft = m_gain * m_lastLeft;
            outRight = m_gain * m_lastRight;
        }
        m_tailGain = std::max(m_tailGain - kRampStep, 0.0f);
        out[2 * frame] = outLeft + m_tailGain * m_tailLeft;
        out[2 * frame + 1] = outRight + m_tailGain * m_tailRight;
    }
}

bool PflRingReader::takeCurrent(PflSharedBlock& block)
{
    if (m_nextValid) {
        m_current = m_next;
        m_nextValid = false;
    } else if (!takeNextPflSlot(block, m_current)) {
        return false;
    }
    // True is returned even for a rejected slot; m_currentValid tells findSample whether to use it
    // or take another.
    m_currentValid = m_current.generation == m_generation && isValidFrameCount(m_current.frameCount);
    return true;
}

bool PflRingReader::isUsableNext() const
{
    if (!m_nextValid || m_next.generation != m_generation || !isValidFrameCount(m_next.frameCount))
        return false;
    // m_current.frameCount is checked, so this duration is at most 10 ms.
    const std::int64_t durationNs = std::int64_t(m_current.frameCount) * 1000000000LL / kPflSampleRate;
    std::int64_t expectedNs = 0;
    std::int64_t gapNs = 0;
    if (__builtin_add_overflow(m_current.timeNs, durationNs, &expectedNs)
        || __builtin_sub_overflow(m_next.timeNs, expectedNs, &gapNs))
        return false;
    // A full slot lasts 10000000 ns, so the next stamp must lie less than 500000 ns either side of
    // that point to be joined.
    return gapNs > -kSlotBoundaryToleranceNs && gapNs < kSlotBoundaryToleranceNs;
}

bool PflRingReader::findSample(PflSharedBlock& block, std::int64_t t, float& left, float& right)
{
    // The attempt limit bounds the work for one output frame even if the producer keeps publishing
    // slots that get dropped.
    for (int attempt = 0; attempt < kMaxSlotAttemptsPerFrame; ++attempt) {
        if (!m_currentValid) {
            if (!takeCurrent(block))
                return false; // ring empty
            if (!m_currentValid)
                continue; // stale or malformed slot dropped
        }
        const std::uint32_t frameCount = m_current.frameCount;
        const double position = framesSince(t, m_current.timeNs);
        if (position >= static_cast<double>(frameCount)) {
            m_currentValid = false; // used up
            continue;
        }
        if (!(position >= 0.0))
            return false; // not yet due (or not a number): stays the current slot
        // With a slot stamped 0 and t = 1010417, position is about 48.5: i is 48 and the result
        // lies halfway between frames 48 and 49.
        const auto i = static_cast<std::uint32_t>(position); // below frameCount <= 480
        const float fraction = static_cast<float>(position - static_cast<double>(i));
        const std::uint32_t j = std::min(i + 1, frameCount - 1);
        const bool lastFrame = i + 1 == frameCount;
        // The last frame needs the following slot's first frame as partner. That slot stays in
        // m_next until takeCurrent promotes it; without a usable one, j equals i and the sample is
        // held.
        if (lastFrame && !m_nextValid)
            m_nextValid = takeNextPflSlot(block, m_next);
        const float* partner = lastFrame && isUsableNext() ? &m_next.samples[0] : &m_current.samples[2 * j];
        const float* sample = &m_current.samples[2 * i];
        left = sanitise(sample[0] + (partner[0] - sample[0]) * fraction);
        right = sanitise(sample[1] + (partner[1] - sample[1]) * fraction);
        return true;
    }
    return false;
}

} // namespace plovis
