/*
 * Loads and saves the meter's unit, alignment and SPL reference, and converts dBFS levels to the
 * chosen unit. The alignment selects the reference levels, and a conversion carries the distance
 * from the dBFS reference over to the unit's own reference. Loading limits each value to its
 * range; saving writes the values as given and then makes the shared notifier load them again and
 * signal the change.
 */
#include "audiolevels/leveldisplaysettings.h"

#include "audiolevels/leveldisplaynotifier.h"

#include "app/levelclamp.h"
#include "app/settingsstore.h"

#include <QSettings>
#include <QVariant>

namespace {

// Loading and saving share these keys; after a rename, values stored under the old key are no
// longer found and the fallback applies.
const QString kUnitKey = QStringLiteral("audio/meterUnit");
const QString kAlignmentKey = QStringLiteral("audio/meterAlignment");
const QString kSplKey = QStringLiteral("audio/meterSplAtAlignment");

constexpr double kDbvBelowDbu = 2.218; // 0 dBV = 1 V, 0 dBu = 0.7746 V

int readClampedInt(const QSettings& settings, const QString& key, int fallback, int low, int high)
{
    const QVariant stored = settings.value(key);
    if (!stored.isValid())
        return fallback;
    // Read wide so that a number beyond the int range clamps instead of wrapping.
    bool ok = false;
    const qlonglong value = stored.toLongLong(&ok);
    return int(clampOrLow<qlonglong>(ok ? value : 0, low, high));
}

double readClampedDouble(const QSettings& settings, const QString& key, double fallback, double low,
                         double high)
{
    const QVariant stored = settings.value(key);
    if (!stored.isValid())
        return fallback;
    // The fallback is only for a missing key. Text that does not parse counts as 0.0 and is then
    // limited to the range, so an unreadable SPL value loads as 40, not 85.
    bool ok = false;
    const double value = stored.toDouble(&ok);
    return clampOrLow(ok ? value : 0.0, low, high);
}

} // namespace

QString meterUnitLabel(int unit, int alignment)
{
    switch (unit) {
    case MeterUnitDbu:
        return QStringLiteral("dBu");
    case MeterUnitDbv:
        return QStringLiteral("dBV");
    case MeterUnitDbm:
        return QStringLiteral("dBm");
    case MeterUnitDbSpl:
        return QStringLiteral("dB SPL");
    case MeterUnitLoudness:
        // LUFS and LKFS are two names for the same scale, so the alignment changes only the label
        // here.
        return alignment == MeterAlignmentEbu ? QStringLiteral("LUFS") : QStringLiteral("LKFS");
    case MeterUnitVu:
        return QStringLiteral("VU");
    default:
        return QStringLiteral("dBFS");
    }
}

QString LevelDisplaySettings::unitLabel() const
{
    return meterUnitLabel(unit, alignment);
}

double LevelDisplaySettings::referenceDbfs() const
{
    return alignment == MeterAlignmentEbu ? -18.0 : -20.0;
}

double LevelDisplaySettings::referenceDbu() const
{
    return alignment == MeterAlignmentEbu ? 0.0 : 4.0;
}

double LevelDisplaySettings::loudnessTarget() const
{
    return alignment == MeterAlignmentEbu ? -23.0 : -24.0;
}

double LevelDisplaySettings::permittedMaximumDbfs() const
{
    return alignment == MeterAlignmentEbu ? -9.0 : -10.0;
}

double LevelDisplaySettings::toDisplayLevel(double dbfs) const
{
    // With EBU alignment, -12 dBFS is 6 dB above the -18 reference: it shows as 6 dBu, 3.782 dBV,
    // 6 VU, or 91 dB SPL when splAtAlignment is 85.
    const double aboveReference = dbfs - referenceDbfs();
    switch (unit) {
    case MeterUnitDbu:
    // dBm shares the dBu figures, which agree for a 600 ohm load.
    case MeterUnitDbm:
        return referenceDbu() + aboveReference;
    case MeterUnitDbv:
        return referenceDbu() + aboveReference - kDbvBelowDbu;
    case MeterUnitDbSpl:
        return splAtAlignment + aboveReference;
    case MeterUnitVu:
        return aboveReference;
    // Loudness also lands here: its number passes through unchanged and only the label differs
    // from dBFS.
    default:
        return dbfs;
    }
}

LevelDisplaySettings loadLevelDisplaySettings()
{
    const std::unique_ptr<QSettings> store = openSettingsFile();
    LevelDisplaySettings settings;
    // The limits are the enumerators themselves, so a unit numbered outside
    // MeterUnitDbfs..MeterUnitVu would be clamped away on load.
    settings.unit = readClampedInt(*store, kUnitKey, MeterUnitDbfs, MeterUnitDbfs, MeterUnitVu);
    settings.alignment =
        readClampedInt(*store, kAlignmentKey, MeterAlignmentSmpte, MeterAlignmentSmpte, MeterAlignmentEbu);
    settings.splAtAlignment = readClampedDouble(*store, kSplKey, 85.0, 40.0, 130.0);
    return settings;
}

bool saveLevelDisplaySettings(const LevelDisplaySettings& settings)
{
    // Declared outside the block so that the result outlives the store, which is closed before the
    // reload opens the settings again.
    bool written = false;
    {
        const std::unique_ptr<QSettings> store = openSettingsFile();
        store->setValue(kUnitKey, settings.unit);
        store->setValue(kAlignmentKey, settings.alignment);
        store->setValue(kSplKey, settings.splAtAlignment);
        written = syncSettingsChecked(*store);
    }
    // Runs even when the write failed, so listeners get changed() either way; the caller learns of
    // the failure only from the return value.
    plovis::LevelDisplayNotifier::instance().reload();
    return written;
}
