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

} // namespace plovis::test
