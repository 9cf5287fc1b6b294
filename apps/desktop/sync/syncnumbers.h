#pragma once

// The one conversion of numbers that come from the peer or from the settings file, and the
// saturating arithmetic on them. JSON and
// settings numbers arrive as doubles; converting a non-finite or out-of-range double to an
// integer is undefined, so such a value counts as missing and the caller applies its default.

#include <QJsonValue>
#include <QtGlobal>
#include <QVariant>

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace plovis::sync {

// The value truncated toward zero when it is finite and fits Int; empty otherwise.
template <typename Int>
std::optional<Int> syncIntegerFromDouble(double value)
{
    static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
    if (!std::isfinite(value))
        return std::nullopt;
    const double truncated = std::trunc(value);
    // Both bounds are exact powers of two in a double; the upper one is exclusive.
    const double lowest = double(std::numeric_limits<Int>::min());
    const double aboveHighest = 2.0 * double(Int(1) << (std::numeric_limits<Int>::digits - 1));
    if (truncated < lowest || truncated >= aboveHighest)
        return std::nullopt;
    return Int(truncated);
}

// A JSON number converted as above; any other JSON type is missing too.
template <typename Int>
std::optional<Int> syncIntegerFromJson(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    return syncIntegerFromDouble<Int>(value.toDouble());
}

// A settings value: missing when absent, non-finite or out of range; a text that is not a
// number reads as 0 (what the settings library gives for it).
template <typename Int>
std::optional<Int> syncIntegerFromSetting(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return Int(0);
    return syncIntegerFromDouble<Int>(number);
}

// a - b and a + b held to the 64-bit range: times and positions from the peer may be anything,
// and their sums and differences must not wrap.
inline qint64 syncSaturatedSub(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

inline qint64 syncSaturatedAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

} // namespace plovis::sync
