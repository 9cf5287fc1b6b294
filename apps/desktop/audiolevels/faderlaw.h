#pragma once

// The travel law of the volume faders and the strip meters beside them. Fader values are int
// tenths of a dB from -960 (off) to 60 (+6.0 dB); 0 dB sits at 80 % of the travel, the range
// below follows 0.8 x 10^(dB / 80) and the range above is linear up to the top. Pure functions.

#include <QString>

inline constexpr int kFaderMinimum = -960; // off
inline constexpr int kFaderMaximum = 60;   // +6.0 dB
inline constexpr double kFaderZeroTravel = 0.8;

// Fraction of the travel from the bottom (0..1) for a fader value.
double faderTravelForValue(int value);
// Fader value for a fraction of the travel (clamped to 0..1, NaN as 0); -960..60. Travel below
// about 0.0505 reads as off.
int faderValueForTravel(double travel);

// Linear gain of a fader value: 0.0 for -960 (or below), else 10^(value / 200).
double faderGainForValue(int value);
// The fader value of a linear gain: lround(200 x log10(gain)) for a finite gain above 0, else
// -960; clamped to low..high.
int faderValueForGain(double gain, int low = kFaderMinimum, int high = kFaderMaximum);

// "+0.00", "-12.50", "+6.00"; U+2212 U+221E for -960.
QString formatFaderDb(int value);

// Travel of a strip meter bar for a level in dB: the fader law at the level rounded to tenths
// (at most +6 dB); 0 at or below -60 dB (and for NaN).
double stripMeterTravel(double levelDb);
