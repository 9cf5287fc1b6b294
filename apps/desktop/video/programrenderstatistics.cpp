#include "video/programrenderstatistics.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace {

std::int64_t steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

QString formatProgramFpsLine(double intervalSeconds, std::uint64_t inputA, std::uint64_t inputB, std::uint64_t render,
                             std::uint64_t fresh, std::uint64_t present, std::uint64_t baseUpdates)
{
    auto rate = [&](std::uint64_t count) { return QString::number(double(count) / intervalSeconds); };
    return QStringLiteral("PROGRAM_FPS interval=") + QString::number(intervalSeconds) + QStringLiteral(" inputA=")
        + rate(inputA) + QStringLiteral(" inputB=") + rate(inputB) + QStringLiteral(" render=") + rate(render)
        + QStringLiteral(" fresh=") + rate(fresh) + QStringLiteral(" present=") + rate(present)
        + QStringLiteral(" baseUpdates=") + rate(baseUpdates);
}

ProgramRenderStatistics::ProgramRenderStatistics()
    : rateIntervalStartNs(steadyNs())
{
}

QString ProgramRenderStatistics::phaseName(int phase)
{
    static const char* const names[] = {"idle",   "layers", "snapshot-deck-a", "snapshot-deck-b",
                                        "snapshot-dsk", "render", "publish", "extra-outputs"};
    return phase >= 0 && phase < 8 ? QString::fromLatin1(names[phase]) : QStringLiteral("unknown");
}

void ProgramRenderStatistics::setPhase(int phase)
{
    renderPhase.store(phase);
    phaseStartUsValue.store(steadyUs());
}

void ProgramRenderStatistics::noteRenderThread()
{
    if (renderThreadId.load() == 0)
        renderThreadId.store(std::uint32_t(syscall(SYS_gettid)));
}

void ProgramRenderStatistics::countRender()
{
    renderCountValue.fetch_add(1);
    lastRenderTimeUsValue.store(steadyUs());
}

bool ProgramRenderStatistics::rateIntervalDue(std::int64_t nowNs) const
{
    return double(nowNs - rateIntervalStartNs) / 1e9 >= 5.0;
}

QString ProgramRenderStatistics::takeRateLine(std::int64_t nowNs, const Counters& counters)
{
    const double interval = double(nowNs - rateIntervalStartNs) / 1e9;
    const QString line = formatProgramFpsLine(interval, counters[0] - rateBaselines[0], counters[1] - rateBaselines[1],
                                              counters[2] - rateBaselines[2], counters[3] - rateBaselines[3],
                                              counters[4] - rateBaselines[4], counters[5] - rateBaselines[5]);
    rateBaselines = counters;
    rateIntervalStartNs = nowNs;
    return line;
}
