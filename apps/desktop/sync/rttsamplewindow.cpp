#include "sync/rttsamplewindow.h"

namespace plovis::sync {

RttSample RttSampleWindow::add(const RttSample& sample)
{
    samples.append(sample);
    while (samples.size() > kMaxSamples)
        samples.removeFirst();
    return best();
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

} // namespace plovis::sync
