#include "edit/waveformpeakreducer.h"

#include <algorithm>
#include <cmath>

void WaveformPeakReducer::addSamples(const float* samples, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        // NaN never wins the comparison, so it does not count as a peak.
        runningPeak_ = std::max(runningPeak_, std::fabs(samples[i]));
        if (++count_ == kWaveformSamplesPerPeak) {
            pending_.append(std::min(runningPeak_, 1.0f));
            count_ = 0;
            runningPeak_ = 0.0f;
        }
    }
}

void WaveformPeakReducer::finish()
{
    if (count_ > 0)
        pending_.append(std::min(runningPeak_, 1.0f));
    count_ = 0;
    runningPeak_ = 0.0f;
}

QList<float> WaveformPeakReducer::takePending()
{
    return std::exchange(pending_, {});
}
