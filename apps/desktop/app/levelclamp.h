#pragma once

// Clamps for levels, coverages and any value that comes from outside. A NaN maps to the
// lower bound: std::clamp passes NaN through, and a NaN crossfade or fade level would
// otherwise black out (or poison) every pixel it touches. Infinities clamp as usual.

#include <cmath>
#include <type_traits>

// low when value is NaN or below low, high when above high, else value. Requires low <= high.
template <typename T>
constexpr T clampOrLow(T value, T low, T high)
{
    static_assert(std::is_arithmetic_v<T>);
    if (!(value >= low))  // also true for NaN
        return low;
    return value > high ? high : value;
}

// A level, coverage or mix in 0..1; NaN gives 0.
constexpr float clampUnit(float value)
{
    return clampOrLow(value, 0.0f, 1.0f);
}

constexpr double clampUnit(double value)
{
    return clampOrLow(value, 0.0, 1.0);
}
