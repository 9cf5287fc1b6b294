#pragma once

// The last 32 round-trip samples of the heartbeat and the best of them: the smallest round
// trip, the oldest of equal ones. Its offset is the clock offset the link uses. Owned by the
// heartbeat pump on its thread.

#include <QList>
#include <QtGlobal>

namespace plovis::sync {

struct RttSample
{
    qint64 rttMs = 0;
    qint64 offsetMs = 0;  // peer clock minus local clock

    bool operator==(const RttSample&) const = default;
};

class RttSampleWindow
{
public:
    static constexpr int kMaxSamples = 32;

    // Appends the sample, dropping the oldest beyond 32, and returns the best of those kept.
    RttSample add(const RttSample& sample);
    void clear() { samples.clear(); }
    qsizetype size() const { return samples.size(); }
    bool isEmpty() const { return samples.isEmpty(); }
    // The best sample; only when not empty.
    RttSample best() const;

private:
    QList<RttSample> samples;  // oldest first
};

} // namespace plovis::sync
