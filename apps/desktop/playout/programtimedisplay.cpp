#include "playout/programtimedisplay.h"

#include "media/sourcetimecode.h"

#include <cmath>
#include <limits>

QString formatPanelTime(qint64 ms)
{
    return formatCentisecondTime(ms);
}

bool isEndingSoonMs(qint64 ms)
{
    return ms >= 1 && ms <= 5000;
}

qint64 msAtPlaybackRate(qint64 ms, double rate)
{
    const double scaled = std::ceil(double(std::max<qint64>(ms, 0)) / rate);
    // 2^63 as a double: anything at or above it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(scaled < kLimit))
        return std::numeric_limits<qint64>::max();
    return qint64(scaled);
}

RemainingDisplay remainingDisplay(const ProgramTimeState& state, bool total)
{
    RemainingDisplay display;
    if (state.rangeActive() && !total) {
        const TimecodeDisplayValue value =
            timecodeDisplayValue(state.positionMs, state.inOutRange.inMs, state.inOutRange.outMs, true);
        const qint64 shown = msAtPlaybackRate(value.valueMs, state.playbackRate);
        const QString prefix = value.beforeStart ? QStringLiteral("-")
            : value.pastEnd                      ? QStringLiteral("+")
                                                 : QString();
        display.text = prefix + formatPanelTime(shown);
        display.endingSoon = value.pastEnd || (!value.beforeStart && isEndingSoonMs(shown));
        return display;
    }
    const qint64 shown = total && state.hasTotal ? std::max<qint64>(state.totalMs, 0)
                                                 : msAtPlaybackRate(state.remainingMs, state.playbackRate);
    display.infinite = total && state.totalInfinite;
    display.text = display.infinite ? QString(QChar(0x221E)) : formatPanelTime(shown);
    display.endingSoon = !display.infinite && isEndingSoonMs(shown);
    return display;
}
