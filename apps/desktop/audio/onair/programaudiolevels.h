#pragma once

// The ON AIR level and loudness readings, shared by the engine's meter tap that measures them
// and the audio controller that shows them. Plain values, no Qt.

// One stereo reading in dBFS, -60 being the floor.
struct StereoLevelReading
{
    double peakLeftDb = -60.0;
    double peakRightDb = -60.0;
    double rmsLeftDb = -60.0;
    double rmsRightDb = -60.0;
    bool clipped = false;

    // All five values equal; a NaN makes two readings unequal.
    bool operator==(const StereoLevelReading&) const = default;
};

// The ON AIR deck's own input level, its item level in the ON AIR audio pipeline and the
// master level.
struct AudioLevelSnapshot
{
    StereoLevelReading deckInput;
    StereoLevelReading item;
    StereoLevelReading master;
};

// Momentary loudness of the ON AIR item and of the program, LUFS; -70 when missing.
struct LoudnessReading
{
    double itemLufs = -70.0;
    double programLufs = -70.0;
};
