#pragma once

#include "edit/audiowaveformextraction.h"

#include <QList>

// Folds samples into peaks of 256; a block may span several buffers.
class WaveformPeakReducer
{
public:
    void addSamples(const float* samples, qsizetype count);
    // The peak of a last, shorter block, when there is one.
    void finish();
    // The peaks gathered since the last take.
    QList<float> takePending();
    bool hasPending() const { return !pending_.isEmpty(); }

private:
    QList<float> pending_;
    float runningPeak_ = 0.0f;
    int count_ = 0;
};
