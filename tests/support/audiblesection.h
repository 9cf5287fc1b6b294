#pragma once

// The part of a recording that holds the played sound: from skipFrames after the first sample
// whose left channel is audible (above 0.01), at most maxFrames of it; empty when nothing is
// audible or too little follows. Interleaved float samples.

#include <QByteArray>

namespace plovis::test {

QByteArray audibleSection(const QByteArray& interleavedFloat, int channels, int skipFrames, int maxFrames);

} // namespace plovis::test
