// libFuzzer target: the heartbeat plaintext of a datagram that passed the tag, read with
// parseHeartbeat(bytes, now) (now from the first 8 bytes). Whatever the numbers: no overflow
// (UBSan), a sample only for a round trip of 0 to 4999 ms, and its offset as defined.

#include "sync/heartbeatmessage.h"

#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace plovis::sync;

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "sync heartbeat fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    const qint64 now = qFromBigEndian<qint64>(data);
    const QByteArray plaintext(reinterpret_cast<const char*>(data + 8), qsizetype(size - 8));
    const std::optional<HeartbeatReading> reading = parseHeartbeat(plaintext, now);
    if (!reading || !reading->sample)
        return 0;
    const RttSample sample = *reading->sample;
    if (sample.rttMs < 0 || sample.rttMs > kMaxRttSampleMs)
        fail("sample outside 0 to 4999 ms");
    if (sample.offsetMs - sample.rttMs / 2 != reading->peerSentMs - now)
        fail("offset is not rtt / 2 + t - now");
    RttSampleWindow window;
    if (!(window.add(sample) == sample))
        fail("a lone sample is not the best");
    return 0;
}
