#include "support/audiblesection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plovis::test {

QByteArray audibleSection(const QByteArray& recording, int channels, int skipFrames, int maxFrames)
{
    const qsizetype frameBytes = qsizetype(channels) * qsizetype(sizeof(float));
    const qsizetype frames = frameBytes > 0 ? recording.size() / frameBytes : 0;
    for (qsizetype frame = 0; frame < frames; ++frame) {
        float left = 0.0f;
        std::memcpy(&left, recording.constData() + frame * frameBytes, sizeof(float));
        if (std::fabs(left) > 0.01f) {
            const qsizetype from = frame + skipFrames;
            const qsizetype count = std::min<qsizetype>(maxFrames, frames - from);
            return count > 0 ? recording.mid(from * frameBytes, count * frameBytes) : QByteArray();
        }
    }
    return QByteArray();
}

namespace {

// Below what any sound a test plays comes near outside its zero crossings (-80 dBFS).
constexpr float kSilent = 1.0e-4f;

bool silentFrame(const char* frame, int channels)
{
    for (int channel = 0; channel < channels; ++channel) {
        float sample = 0.0f;
        std::memcpy(&sample, frame + qsizetype(channel) * qsizetype(sizeof(float)), sizeof(float));
        if (!(std::fabs(sample) <= kSilent))
            return false;
    }
    return true;
}

} // namespace

GapFreeSound withoutGaps(const QByteArray& recording, int channels, int minGapFrames)
{
    GapFreeSound result;
    const qsizetype frameBytes = qsizetype(channels) * qsizetype(sizeof(float));
    const qsizetype frames = frameBytes > 0 ? recording.size() / frameBytes : 0;
    qsizetype runStart = 0;  // first frame of the current silent run
    qsizetype kept = 0;      // frames before runStart already copied
    auto endRun = [&](qsizetype end) {
        if (end - runStart >= qsizetype(std::max(1, minGapFrames))) {
            result.sound.append(recording.constData() + kept * frameBytes, (runStart - kept) * frameBytes);
            kept = end;
            ++result.gaps;
            result.gapFrames += int(end - runStart);
        }
    };
    for (qsizetype frame = 0; frame < frames; ++frame) {
        if (!silentFrame(recording.constData() + frame * frameBytes, channels)) {
            endRun(frame);
            runStart = frame + 1;
        }
    }
    endRun(frames);
    if (kept < frames)
        result.sound.append(recording.constData() + kept * frameBytes, (frames - kept) * frameBytes);
    return result;
}

} // namespace plovis::test
