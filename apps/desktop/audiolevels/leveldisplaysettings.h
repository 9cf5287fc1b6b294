#pragma once

// In which unit the level meters speak, which analogue alignment applies and which sound
// pressure the reference level stands for. Stored under "audio/meterUnit",
// "audio/meterAlignment" and "audio/meterSplAtAlignment"; held in memory by the one
// plovis::LevelDisplayNotifier (leveldisplaynotifier.h), which the meters read at every paint and which announces every
// save. GUI thread only (the notifier's creation is safe against concurrent first use).

#include <QString>

enum MeterUnit : int {
    MeterUnitDbfs = 0,
    MeterUnitDbu = 1,
    MeterUnitDbv = 2,
    MeterUnitDbm = 3,
    MeterUnitDbSpl = 4,
    MeterUnitLoudness = 5, // LUFS (EBU) or LKFS (SMPTE)
    MeterUnitVu = 6,
};

enum MeterAlignment : int {
    MeterAlignmentSmpte = 0, // -20 dBFS = +4 dBu, loudness target -24 LKFS
    MeterAlignmentEbu = 1,   // -18 dBFS = 0 dBu, loudness target -23 LUFS
};

struct LevelDisplaySettings
{
    int unit = MeterUnitDbfs;           // a MeterUnit, 0..6
    int alignment = MeterAlignmentSmpte; // a MeterAlignment, 0..1
    double splAtAlignment = 85.0;       // dB SPL at the reference level, 40..130

    QString unitLabel() const;
    double referenceDbfs() const;
    double referenceDbu() const;
    double loudnessTarget() const;
    double permittedMaximumDbfs() const;
    // A level in dBFS in the chosen unit (LUFS/LKFS and dBFS unchanged, VU 0 at the reference).
    double toDisplayLevel(double dbfs) const;

    friend bool operator==(const LevelDisplaySettings&, const LevelDisplaySettings&) = default;
};

// "dBFS", "dBu", "dBV", "dBm", "dB SPL", "LUFS"/"LKFS" (by alignment) or "VU"; "dBFS" for any
// other unit.
QString meterUnitLabel(int unit, int alignment);

// Reads the three keys from the settings file: a missing key gives its default, a value that is
// no number reads as 0, and every value is clamped to its range (NaN to the lower bound).
LevelDisplaySettings loadLevelDisplaySettings();
// Writes the three keys, syncs, then makes the notifier reload (and announce) whatever the
// outcome. True when the settings file reported no error after the sync.
bool saveLevelDisplaySettings(const LevelDisplaySettings& settings);
