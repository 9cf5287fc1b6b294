#include "playout/multirowtiming.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kMaxMs = std::numeric_limits<qint64>::max();
constexpr qint64 kMinMs = std::numeric_limits<qint64>::min();
// Drift between the main clip's position and the row clock that is left alone while playing.
constexpr qint64 kDriftToleranceMs = 151;
// A seek stays this far before the row end, so that the row does not end on the seek itself.
constexpr qint64 kSeekEndMarginMs = 120;

} // namespace

qint64 addSaturatedMs(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? kMaxMs : kMinMs;
    return sum;
}

qint64 subSaturatedMs(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? kMaxMs : kMinMs;
    return difference;
}

qint64 mulSaturatedMs(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? kMinMs : kMaxMs;
    return product;
}

bool rowOutlastsMainClip(bool hasExtraClips, int longestColumn, qint64 rowLengthMs, qint64 mainClipMs)
{
    return hasExtraClips && longestColumn != 0 && mainClipMs >= 1
        && subSaturatedMs(rowLengthMs, kMultiRowMarginMs) > mainClipMs;
}

qint64 expectedRowTimeMs(const MultiRowState& row, qint64 mainPositionMs)
{
    const qint64 offsetMs = row.repeat ? mulSaturatedMs(row.passCount, row.out1Ms) : row.startMs;
    return addSaturatedMs(mainPositionMs, offsetMs);
}

bool isRowClockInStep(qint64 expectedRowMs, qint64 rowTimeMs)
{
    const qint64 driftMs = subSaturatedMs(expectedRowMs, rowTimeMs);
    return driftMs > -kDriftToleranceMs && driftMs < kDriftToleranceMs;
}

MultiRowSeekTarget planMultiRowSeek(const MultiRowState& row, qint64 rowMs)
{
    MultiRowSeekTarget target;
    target.rowMs = std::clamp<qint64>(rowMs, 0, std::max<qint64>(0, subSaturatedMs(row.rowLengthMs, kSeekEndMarginMs)));
    target.passCount = row.passCount;
    if (row.repeat) {
        target.passCount = int(std::min<qint64>(target.rowMs / row.out1Ms, std::numeric_limits<int>::max()));
        target.mainPositionMs = target.rowMs % row.out1Ms;
    } else if (target.rowMs < row.startMs) {
        target.phase = 0;
    } else if (target.rowMs < addSaturatedMs(row.startMs, row.out1Ms)) {
        target.mainPositionMs = target.rowMs - row.startMs;
    } else {
        target.phase = 2;
    }
    return target;
}
