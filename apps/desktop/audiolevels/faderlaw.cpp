/*
 * Converts fader values to travel and to linear gain and back, with separate formulas below and
 * above 0 dB that meet at kFaderZeroTravel. The strip meter reuses the fader's travel formula, so
 * a bar and a fader at the same dB stand at the same height.
 */
#include "audiolevels/faderlaw.h"

#include "app/levelclamp.h"

#include <algorithm>
#include <cmath>

namespace {

// Written as the difference, not as 0.2: the law's upper segment is defined by it.
constexpr double kUpperTravel = 1.0 - kFaderZeroTravel;

} // namespace

double faderTravelForValue(int value)
{
    if (value <= kFaderMinimum)
        return 0.0;
    // The fourth root makes this 0.8 * 10^(value / 800): -200 gives about 0.45. The lowest value
    // above off, -959, already sits near 0.051, so travel jumps from there to 0.
    if (value <= 0)
        return kFaderZeroTravel * std::pow(std::pow(10.0, value / 200.0), 0.25);
    return clampUnit(value * kUpperTravel / 60.0 + kFaderZeroTravel);
}

int faderValueForTravel(double travel)
{
    const double t = clampUnit(travel);
    if (t <= 0.0)
        return kFaderMinimum;
    // Inverts the two segments of faderTravelForValue: 0.4 gives -241, 0.9 gives 30.
    const long value = t <= kFaderZeroTravel ? std::lround(800.0 * std::log10(t / kFaderZeroTravel))
                                             : std::lround((t - kFaderZeroTravel) * 60.0 / kUpperTravel);
    return static_cast<int>(std::clamp<long>(value, kFaderMinimum, kFaderMaximum));
}

double faderGainForValue(int value)
{
    if (value <= kFaderMinimum)
        return 0.0;
    return std::pow(10.0, value / 200.0);
}

int faderValueForGain(double gain, int low, int high)
{
    int value = kFaderMinimum;
    if (std::isfinite(gain) && gain > 0.0) {
        // The log of a finite positive double lies within about ±61700 tenths: no overflow.
        value = static_cast<int>(std::lround(200.0 * std::log10(gain)));
    }
    // std::clamp needs low <= high; with crossed limits, low wins.
    return std::clamp(value, low, std::max(low, high));
}

QString formatFaderDb(int value)
{
    if (value == kFaderMinimum)
        return QStringLiteral("\u2212\u221E");
    const QString sign = value >= 0 ? QStringLiteral("+") : QString();
    return sign + QString::number(value / 10.0, 'f', 2);
}

double stripMeterTravel(double levelDb)
{
    // Negated so that NaN, which fails every comparison, also returns 0.
    if (!(levelDb > -60.0))
        return 0.0;
    const int tenths = static_cast<int>(std::lround(std::min(levelDb, 6.0) * 10.0));
    return faderTravelForValue(tenths);
}
