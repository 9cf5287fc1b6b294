#pragma once

// The render statistics of the program compositor: ticks rendered and when, the phase the render
// thread is in and since when, the render thread's id, and the "PROGRAM_FPS" rates over 5 s
// intervals. Owned by ProgramGpuOutput; the render thread writes the counters and the phase
// (atomics), any thread reads them; the rate interval is the GUI thread's.

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

// Counter deltas over an interval, the form of the PROGRAM_FPS line.
QString formatProgramFpsLine(double intervalSeconds, std::uint64_t inputA, std::uint64_t inputB, std::uint64_t render,
                             std::uint64_t fresh, std::uint64_t present, std::uint64_t baseUpdates);

class ProgramRenderStatistics
{
public:
    ProgramRenderStatistics();

    static QString phaseName(int phase);

    // Render thread.
    void setPhase(int phase);
    // Remembers the calling thread as the render thread (once).
    void noteRenderThread();
    void countRender();
    // A rendered tick whose deck frame went out as it is, not composed (counted as rendered too).
    void countPassThrough() { passThroughCountValue.fetch_add(1); }

    std::uint64_t renderCount() const { return renderCountValue.load(); }
    std::uint64_t passThroughCount() const { return passThroughCountValue.load(); }
    std::int64_t lastRenderTimeUs() const { return lastRenderTimeUsValue.load(); }
    int phase() const { return renderPhase.load(); }
    std::int64_t phaseStartUs() const { return phaseStartUsValue.load(); }
    std::uint32_t renderThread() const { return renderThreadId.load(); }

    // GUI thread. counters: input A, input B, rendered, consumed, presented, fresh presents.
    static constexpr int kCounterCount = 6;
    using Counters = std::array<std::uint64_t, kCounterCount>;
    // True when the interval since the last line is at least 5 s (nowNs: steady clock).
    bool rateIntervalDue(std::int64_t nowNs) const;
    // The PROGRAM_FPS line of the interval ending at nowNs; the next interval starts there.
    QString takeRateLine(std::int64_t nowNs, const Counters& counters);

private:
    std::atomic<std::uint64_t> renderCountValue{0};
    std::atomic<std::uint64_t> passThroughCountValue{0};
    std::atomic<std::int64_t> lastRenderTimeUsValue{0};
    std::atomic<int> renderPhase{0};
    std::atomic<std::int64_t> phaseStartUsValue{0};
    std::atomic<std::uint32_t> renderThreadId{0};
    Counters rateBaselines{};
    std::int64_t rateIntervalStartNs = 0;
};
