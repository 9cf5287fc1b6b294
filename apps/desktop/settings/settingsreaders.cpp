/*
 * Reads and writes playlist, ON AIR and a few display options in the settings store. The readers
 * without a store open the file through one helper and pass it to a reader that takes a store;
 * booleans go through one strict parser, so odd values end in the option's default. The two
 * writers check the store, set their keys and report success only after a checked sync. The toggle
 * mode rule, which rules out retake, is applied both on writing and on reading.
 */
#include "settings/settingsreaders.h"

#include "app/settingsstore.h"

#include <QSettings>
#include <QString>
#include <QVariant>

namespace {

const QString kEditActivationMode = QStringLiteral("playlist/editActivationMode");
const QString kAutoSelectNext = QStringLiteral("playlist/autoSelectNextItemAfterOnAir");
const QString kPreferAlbumArt = QStringLiteral("playlist/preferAudioAlbumArt");
const QString kAllowRetake = QStringLiteral("onAir/allowSameItemRetake");
const QString kToggleMode = QStringLiteral("onAir/toggleMode");
const QString kShowRateControls = QStringLiteral("onAir/showPlaybackRateControls");
const QString kDisableFtb = QStringLiteral("onAir/disableFtbButton");

// The store lives until the reader has returned, so a reader must return a value and nothing that
// points into the store. Each call opens the file again; to read several options from one state,
// open a store once and use the overloads that take it.
template <typename Reader>
auto readFromFile(Reader reader)
{
    const auto store = openSettingsFile();
    return reader(*store);
}

// A failed write must not pass for a saved one: a store without a file (an unusable settings
// file) or a read-only one counts as failed before anything is written.
bool syncWritten(QSettings& store)
{
    // The sync comes first because it can change the store's state; the file name and writability
    // are then checked as they stand afterwards.
    return syncSettingsChecked(store) && !store.fileName().isEmpty() && store.isWritable();
}

} // namespace

bool readSettingsBool(const QSettings& store, const QString& key, bool fallback)
{
    const QVariant value = store.value(key);
    // A value set in this process can still be a real boolean, while one read from an INI file
    // arrives as text. A missing key gives an invalid variant, which is neither and falls through
    // to the fallback.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() != QMetaType::QString)
        return fallback;
    // Spaces and letter case are forgiven, other spellings are not: " TRUE " gives true, while
    // "yes" or "2" gives the fallback.
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    return fallback;
}

bool readPlaylistEditActivationMode(const QSettings& store)
{
    bool ok = false;
    const qlonglong mode = store.value(kEditActivationMode, 0).toLongLong(&ok);
    // Only the number 1 turns the mode on. A stored 2 or a text that is no number reads as off.
    return ok && mode == 1;
}

bool readAutoSelectNextItemAfterOnAir(const QSettings& store)
{
    return readSettingsBool(store, kAutoSelectNext, false);
}

bool readPreferAudioAlbumArt(const QSettings& store)
{
    return readSettingsBool(store, kPreferAlbumArt, false);
}

bool readAllowSameItemRetake(const QSettings& store)
{
    // Checked on reading too, since an edited file can hold both options as true; toggle mode then
    // wins.
    if (readOnAirToggleMode(store))
        return false;
    return readSettingsBool(store, kAllowRetake, false);
}

bool readOnAirToggleMode(const QSettings& store)
{
    return readSettingsBool(store, kToggleMode, false);
}

bool readShowPlaybackRateControls(const QSettings& store)
{
    // The one option here that defaults to on, so a damaged value leaves the controls visible.
    return readSettingsBool(store, kShowRateControls, true);
}

bool readDisableFtbButton(const QSettings& store)
{
    return readSettingsBool(store, kDisableFtb, false);
}

bool readPlaylistEditActivationMode()
{
    return readFromFile([](const QSettings& s) { return readPlaylistEditActivationMode(s); });
}

bool readAutoSelectNextItemAfterOnAir()
{
    return readFromFile([](const QSettings& s) { return readAutoSelectNextItemAfterOnAir(s); });
}

bool readPreferAudioAlbumArt()
{
    return readFromFile([](const QSettings& s) { return readPreferAudioAlbumArt(s); });
}

bool readAllowSameItemRetake()
{
    return readFromFile([](const QSettings& s) { return readAllowSameItemRetake(s); });
}

bool readOnAirToggleMode()
{
    return readFromFile([](const QSettings& s) { return readOnAirToggleMode(s); });
}

bool readShowPlaybackRateControls()
{
    return readFromFile([](const QSettings& s) { return readShowPlaybackRateControls(s); });
}

bool readDisableFtbButton()
{
    return readFromFile([](const QSettings& s) { return readDisableFtbButton(s); });
}

bool writeOnAirSettings(QSettings& store, bool allowSameItemRetake, bool showPlaybackRateControls,
                        bool disableFtbButton, bool toggleMode)
{
    // Refused before the first setValue, so the store's values in memory stay as they were as
    // well.
    if (store.fileName().isEmpty() || !store.isWritable())
        return false;
    store.setValue(kToggleMode, toggleMode);
    // With both arguments true, retake is stored as false. Switching toggle mode off later
    // therefore does not bring retake back by itself.
    store.setValue(kAllowRetake, allowSameItemRetake && !toggleMode);
    store.setValue(kShowRateControls, showPlaybackRateControls);
    store.setValue(kDisableFtb, disableFtbButton);
    return syncWritten(store);
}

bool writePlaylistSettings(QSettings& store, bool editOnSelection, bool autoSelectNextItemAfterOnAir,
                           bool preferAudioAlbumArt)
{
    if (store.fileName().isEmpty() || !store.isWritable())
        return false;
    // Stored as a number, not a boolean, to match the reader, which compares with 1.
    store.setValue(kEditActivationMode, editOnSelection ? 1 : 0);
    store.setValue(kAutoSelectNext, autoSelectNextItemAfterOnAir);
    store.setValue(kPreferAlbumArt, preferAudioAlbumArt);
    return syncWritten(store);
}

bool readRemainingTotalDefault()
{
    return readFromFile([](const QSettings& s) { return readSettingsBool(s, QStringLiteral("time/remainingTotal"), false); });
}

bool readControllerFullscreen()
{
    return readFromFile(
        [](const QSettings& s) { return readSettingsBool(s, QStringLiteral("appearance/controllerFullscreen"), false); });
}

bool readControllerScaleWithResolution()
{
    return readFromFile([](const QSettings& s) {
        return readSettingsBool(s, QStringLiteral("appearance/controllerScaleWithResolution"), false);
    });
}
