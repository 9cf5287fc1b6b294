#include "playout/programstall.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// A frame is overdue after three frame intervals, never sooner than one second.
qint64 frameTimeoutMs(qint64 frameIntervalMs)
{
    const qint64 interval = std::max<qint64>(frameIntervalMs, 0);
    if (interval > std::numeric_limits<qint64>::max() / 3)
        return std::numeric_limits<qint64>::max();
    return std::max<qint64>(1000, 3 * interval);
}

} // namespace

ProgramStallKind classifyProgramStall(const ProgramStallSample& sample)
{
    if (!sample.renderRunning)
        return ProgramStallKind::None;
    if (sample.renderFrameAgeMs >= 1000)
        return ProgramStallKind::Render;
    // Only a video file that should be moving can stop moving.
    if (!sample.onAirActive || !sample.playingFile || !sample.deckVideoFile || sample.stillImage || sample.atEnd
        || sample.deckBusy || sample.fullyBlack)
        return ProgramStallKind::None;
    if (sample.rate == 0.0)
        return ProgramStallKind::None;
    // The new deck gets time to deliver after a TAKE.
    if (sample.sinceChangeMs >= 0 && sample.sinceChangeMs <= 1499)
        return ProgramStallKind::None;
    if (sample.deckFrameAgeMs < 0)
        return ProgramStallKind::None;
    const qint64 timeoutMs = frameTimeoutMs(sample.deckFrameIntervalMs);
    if (sample.sinceChangeMs >= 0 && sample.deckFrameAgeMs > sample.sinceChangeMs) {
        // No frame since the TAKE yet: a slow start is not a stall.
        return sample.sinceChangeMs >= std::max<qint64>(5000, timeoutMs) ? ProgramStallKind::OnAirFrames
                                                                          : ProgramStallKind::None;
    }
    return sample.deckFrameAgeMs >= timeoutMs ? ProgramStallKind::OnAirFrames : ProgramStallKind::None;
}

const char* stallKindName(ProgramStallKind kind)
{
    switch (kind) {
    case ProgramStallKind::Render:
        return "render";
    case ProgramStallKind::OnAirFrames:
        return "on-air-frames";
    case ProgramStallKind::None:
        break;
    }
    return "none";
}

bool isRenderLoopFresh(bool renderRunning, qint64 renderFrameAgeMs)
{
    return renderRunning && quint64(renderFrameAgeMs) <= 999;
}

bool isWithinEndMargin(qint64 positionMs, qint64 endMs, qint64 frameIntervalMs)
{
    if (positionMs < 0 || endMs < 0)
        return false;
    const qint64 intervalMs = std::clamp<qint64>(frameIntervalMs, 0, std::numeric_limits<qint64>::max() / 2);
    const qint64 marginMs = std::max<qint64>(500, 2 * intervalMs);
    return positionMs >= endMs - marginMs;
}

bool claimProgramStallReport(quint64 onAirChangeCount, quint64& reportedChangeCount, bool& reported)
{
    if (reported && reportedChangeCount == onAirChangeCount)
        return false;
    reported = true;
    reportedChangeCount = onAirChangeCount;
    return true;
}

QString formatProgramStallLine(const ProgramStallLogFields& fields)
{
    QStringList parts{
        QStringLiteral("PROGRAM_STALL kind=") + QLatin1String(stallKindName(fields.kind)),
        QStringLiteral("item=") + QString::number(fields.itemId),
        QStringLiteral("phase=") + QString::number(fields.phase),
        QStringLiteral("playing=") + QLatin1Char(fields.playing ? '1' : '0'),
        QStringLiteral("rate=") + QString::number(fields.rate, 'g', 6),
        QStringLiteral("ftb=") + QString::number(fields.ftbCoverage, 'g', 6),
        QStringLiteral("positionMs=") + QString::number(fields.positionMs),
        QStringLiteral("presentedMs=") + QString::number(fields.presentedMs),
        QStringLiteral("epoch=") + QString::number(fields.epoch),
        QStringLiteral("sinceChangeMs=") + QString::number(fields.sinceChangeMs),
        QStringLiteral("cue=") + QString::number(fields.cueItemId),
        QStringLiteral("cueState=") + QString::number(fields.cueState),
    };
    if (!fields.statusText.isEmpty())
        parts.append(fields.statusText);
    return parts.join(QLatin1Char(' '));
}
