#include "sync/rttsamplewindow.h"

#include "sync/syncnumbers.h"

#include <algorithm>
#include <limits>

namespace plovis::sync {

namespace {

// The four clock readings of a sample are whole milliseconds, each cut short by up to one.
constexpr qint64 kReadingSlackMs = 2;

} // namespace

RttSample RttSampleWindow::add(const RttSample& sample)
{
    samples.append(sample);
    while (samples.size() > kMaxSamples)
        samples.removeFirst();
    return RttSample{best().rttMs, clockOffsetMs()};
}

RttSample RttSampleWindow::best() const
{
    RttSample bestSample = samples.isEmpty() ? RttSample{} : samples.first();
    for (const RttSample& sample : samples) {
        if (sample.rttMs < bestSample.rttMs)
            bestSample = sample;
    }
    return bestSample;
}

qint64 RttSampleWindow::clockOffsetMs() const
{
    if (samples.isEmpty())
        return 0;
    // Relative to the best sample and in doubled units, so that nothing a peer sends can
    // overflow and odd round trips keep their half millisecond. An offset further than this
    // from the best one cannot agree with it anyway.
    const qint64 reference = best().offsetMs;
    constexpr qint64 kFarMs = qint64(1) << 40;
    qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 highest = std::numeric_limits<qint64>::max();
    for (const RttSample& sample : samples) {
        const qint64 rtt = std::clamp<qint64>(sample.rttMs, 0, kFarMs);
        const qint64 offset = std::clamp<qint64>(syncSaturatedSub(sample.offsetMs, reference), -kFarMs, kFarMs);
        lowest = std::max(lowest, 2 * offset - rtt - 2 * kReadingSlackMs);
        highest = std::min(highest, 2 * offset + rtt + 2 * kReadingSlackMs);
    }
    if (lowest > highest)
        return reference;
    // The middle, rounded towards negative infinity as the samples' own offsets are.
    const qint64 twiceMiddle = lowest + (highest - lowest) / 2;
    const qint64 middle = twiceMiddle >= 0 ? twiceMiddle / 2 : -((-twiceMiddle + 1) / 2);
    return syncSaturatedAdd(reference, middle);
}

} // namespace plovis::sync
