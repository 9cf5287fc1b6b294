#pragma once

// The last 32 round-trip samples of the heartbeat, the best of them (the smallest round trip,
// the oldest of equal ones) and the clock offset the link uses.
//
// Each sample bounds the true offset: it lies between the sample's offset minus and plus half
// its round trip (the heartbeat cannot have travelled faster than 0 either way). The clock
// offset is the middle of what every sample in the window allows, which uses the quickest trip
// of each direction seen in the window; the best sample alone would move by up to half its round
// trip each time it leaves the window, and with it every position projected through the link
// (the footer offset jittered with the network delay). When the samples disagree (a clock step)
// the best sample's offset is used. Owned by the heartbeat pump on its thread.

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

    // Appends the sample, dropping the oldest beyond 32, and returns the best round trip of
    // those kept with the window's clock offset.
    RttSample add(const RttSample& sample);
    void clear() { samples.clear(); }
    qsizetype size() const { return samples.size(); }
    bool isEmpty() const { return samples.isEmpty(); }
    // The best sample; only when not empty.
    RttSample best() const;
    // Peer clock minus local clock from every sample kept; 0 when empty.
    qint64 clockOffsetMs() const;

private:
    QList<RttSample> samples;  // oldest first
};

} // namespace plovis::sync
