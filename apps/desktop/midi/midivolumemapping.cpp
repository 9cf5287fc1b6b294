/*
 * Converts both ways between levels and controller steps along one fader law, with step 0 for off
 * and steps 1 to 127 spread over the travel from minimum to maximum. Relative messages shift the
 * current level and leave the pickup state alone. Absolute ones pass through the state kept per
 * action id, so the caller has to hand in the same map each time.
 */
#include "midi/midivolumemapping.h"

#include "audiolevels/faderlaw.h"
#include "midi/midicontrolconfig.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct Travel {
    int minimum;
    int maximum;
    double posMin;
    double span;
};

Travel travelOf(int minimum, int maximum)
{
    const double posMin = faderTravelForValue(minimum);
    return {minimum, maximum, posMin, faderTravelForValue(maximum) - posMin};
}

} // namespace

int volumeToMidiStep(int level, int minimum, int maximum)
{
    if (level <= kFaderMinimum)
        return 0;
    const Travel travel = travelOf(minimum, maximum);
    // An empty or inverted range has no travel to divide by, so a level above off becomes step 1.
    if (!(travel.span > 0.0))
        return 1;
    const long step = std::lround((faderTravelForValue(level) - travel.posMin) * 126.0 / travel.span) + 1;
    return static_cast<int>(std::clamp<long>(step, 1, 127));
}

std::optional<int> midiValueToVolume(MidiPickupStates& states, const QString& actionId, int value,
                                     const QJsonObject& binding, int currentLevel, int rangeMinimum,
                                     int rangeMaximum)
{
    const int minimum = binding.value(QLatin1String("minimum")).toInt(kFaderMinimum);
    const int maximum = binding.value(QLatin1String("maximum")).toInt(kFaderMaximum);
    const QString mode = binding.value(QLatin1String("mode")).toString(QStringLiteral("absolute"));
    const bool reverse = binding.value(QLatin1String("reverse")).toBool(false);
    value = std::clamp(value, 0, 127);

    if (mode != QLatin1String("absolute")) {
        int steps = midiRelativeSteps(mode, value);
        if (reverse)
            steps = -steps;
        if (steps == 0)
            return std::nullopt;
        // Off lies below the binding's range: a step up enters at minimum, or at -950 if minimum
        // is -960.
        if (currentLevel <= kFaderMinimum)
            return steps < 0 ? kFaderMinimum : std::max(minimum, kFaderMinimum + 10);
        if (steps < 0 && currentLevel <= minimum)
            return kFaderMinimum;
        return std::clamp(currentLevel + 10 * steps, minimum, maximum);
    }

    const int n = reverse ? 127 - value : value;
    int level = kFaderMinimum;
    if (n > 0) {
        const Travel travel = travelOf(minimum, maximum);
        const double p = std::clamp(travel.posMin + (n - 1) * travel.span / 126.0, 0.0, 1.0);
        level = std::clamp(faderValueForTravel(p), minimum, maximum);
        // Rounding along the law must not miss unity gain at its own step.
        if (minimum <= 0 && 0 <= maximum && n == volumeToMidiStep(0, minimum, maximum))
            level = 0;
    }

    MidiPickupState& state = states[actionId];
    // The level no longer stands where this control put it, so the control has to catch it again.
    if (state.lastOutput && currentLevel != *state.lastOutput)
        state = MidiPickupState{};
    const int o = volumeToMidiStep(currentLevel, minimum, maximum);
    if (binding.value(QLatin1String("pickup")).toBool(false) && !state.pickedUp) {
        bool caught = std::abs(n - o) <= 1;
        if (0 <= rangeMinimum && rangeMinimum <= rangeMaximum && rangeMaximum <= 127) {
            // The swept range holds raw controller values, so reverse mirrors it and swaps its
            // ends: 20..50 becomes 77..107.
            const int low = reverse ? 127 - rangeMaximum : rangeMinimum;
            const int high = reverse ? 127 - rangeMinimum : rangeMaximum;
            caught = caught || (low <= o && o <= high);
        }
        // Fast moves skip steps: with o = 64, going from 60 to 70 passes the level and counts as
        // caught.
        if (state.lastPosition) {
            const int last = *state.lastPosition;
            caught = caught || (last > o && n <= o) || (last < o && n >= o) || last == o;
        }
        if (!caught) {
            state.lastPosition = n;
            return std::nullopt;
        }
        state.pickedUp = true;
    }
    state.lastPosition = n;
    state.lastOutput = level;
    return level;
}
