#pragma once

// The reader side of the PFL ring, as `orvane-pfl-output` plays it: taking slots, and turning
// them into a continuous output stream on the device's clock (a frame stamped t is heard at
// t + 80 ms), with a bounded rate correction, linear interpolation across slot boundaries and
// 5 ms ramps over every discontinuity (new generation, re-anchoring, underrun, PFL off).
//
// The section is untrusted input. Every slot is copied out whole before it is looked at; a slot
// whose generation is not the current one or whose frame count is not 1 to 480 is dropped; every
// sample index is derived from a checked frame count, so no field value can make the reader read
// outside the 247040 mapped bytes or outside its own copies. Time arithmetic on stamps is
// overflow-checked and non-finite samples become 0.
//
// Thread: one reader thread (the PFL program's render loop). Allocates nothing.

#include "pflsharedblock.h"

#include <cstddef>
#include <cstdint>

namespace plovis {

// Takes the oldest published slot: copies it into `into` and then moves the consumer index on
// (release), so the writer may reuse the slot at once. False when the ring is empty. A producer
// index more than 64 slots ahead (which no honest writer leaves) empties the ring instead.
bool takeNextPflSlot(PflSharedBlock& block, PflSlot& into);

class PflRingReader {
public:
    static constexpr double kOutputLatencyNs = 80000000.0;
    static constexpr double kReanchorThresholdNs = 100000000.0;
    static constexpr double kNominalStepNs = 1e9 / 48000.0;
    static constexpr double kRateCorrectionPerSecond = 0.05;
    static constexpr double kMaxRateCorrection = 0.002;
    static constexpr float kRampStep = 0.004166667f; // 1/240: a full ramp lasts 5 ms
    static constexpr std::int64_t kSlotBoundaryToleranceNs = 500000;
    static constexpr int kMaxSlotAttemptsPerFrame = 65;

    // Fills frameCount interleaved stereo frames into out (2 * frameCount floats); the first is
    // heard at startNs on the monotonic clock.
    void render(PflSharedBlock& block, float* out, std::size_t frameCount, std::int64_t startNs);

    // State, for tests and diagnostics.
    bool isAnchored() const { return m_started; }
    double readPositionNs() const { return m_readPosition; }
    double lastStepNs() const { return m_lastStep; }
    std::uint32_t generation() const { return m_generation; }

private:
    bool findSample(PflSharedBlock& block, std::int64_t t, float& left, float& right);
    bool takeCurrent(PflSharedBlock& block);
    bool isUsableNext() const;
    void startCrossfade();

    PflSlot m_current{};
    PflSlot m_next{};
    bool m_nextValid = false;
    bool m_currentValid = false;
    std::uint32_t m_generation = 0;
    float m_gain = 0.0f;
    float m_lastLeft = 0.0f;
    float m_lastRight = 0.0f;
    bool m_started = false;
    double m_readPosition = 0.0; // ns, source time of the next output frame
    double m_lastStep = kNominalStepNs;
    float m_tailLeft = 0.0f;
    float m_tailRight = 0.0f;
    float m_tailGain = 0.0f;
};

} // namespace plovis
