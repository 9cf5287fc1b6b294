#pragma once

// The part of a recording that holds the played sound: from skipFrames after the first sample
// whose left channel is audible (above 0.01), at most maxFrames of it; empty when nothing is
// audible or too little follows. Interleaved float samples.
//
// A loaded machine leaves gaps in what a sound server records (the client's buffer ran dry and
// silence was played): withoutGaps splits them off, so a level is measured over the sound the
// program made and the gaps are counted apart.

#include <QByteArray>

namespace plovis::test {

QByteArray audibleSection(const QByteArray& interleavedFloat, int channels, int skipFrames, int maxFrames);

struct GapFreeSound
{
    QByteArray sound;  // the frames between the gaps, joined
    int gaps = 0;      // runs of at least minGapFrames frames silent on every channel
    int gapFrames = 0;
};
GapFreeSound withoutGaps(const QByteArray& interleavedFloat, int channels, int minGapFrames);

} // namespace plovis::test
