#pragma once

// The playlist and ON AIR settings as the settings dialog writes them and the rest of the program
// reads them back. Each reader without a store opens the settings file for the one read
// (openSettingsFile); the overloads read an open store. A stored value that is not a boolean
// ("true"/"false", "1"/"0", or a boolean) reads as the key's default, so an edited or damaged file
// never turns an option on by accident. Any thread with a QCoreApplication.

class QSettings;
class QString;

// The boolean under key, or fallback when the key is missing or holds anything else.
bool readSettingsBool(const QSettings& store, const QString& key, bool fallback);

// "playlist/editActivationMode" is 1 (clips open in EDIT on selection); default 0.
bool readPlaylistEditActivationMode();
bool readPlaylistEditActivationMode(const QSettings& store);
// "playlist/autoSelectNextItemAfterOnAir", default false.
bool readAutoSelectNextItemAfterOnAir();
bool readAutoSelectNextItemAfterOnAir(const QSettings& store);
// "playlist/preferAudioAlbumArt", default false (waveform).
bool readPreferAudioAlbumArt();
bool readPreferAudioAlbumArt(const QSettings& store);
// False while "onAir/toggleMode" is on, else "onAir/allowSameItemRetake" (default false).
bool readAllowSameItemRetake();
bool readAllowSameItemRetake(const QSettings& store);
// "onAir/toggleMode", default false.
bool readOnAirToggleMode();
bool readOnAirToggleMode(const QSettings& store);
// "onAir/showPlaybackRateControls", default true.
bool readShowPlaybackRateControls();
bool readShowPlaybackRateControls(const QSettings& store);
// "onAir/disableFtbButton", default false.
bool readDisableFtbButton();
bool readDisableFtbButton(const QSettings& store);

// The four ON AIR keys, retake stored as false while toggle mode is on; then a sync. True when the
// store is writable and reports no error afterwards.
bool writeOnAirSettings(QSettings& store, bool allowSameItemRetake, bool showPlaybackRateControls,
                        bool disableFtbButton, bool toggleMode);
// The three playlist keys ("playlist/editActivationMode" 1 or 0); then a sync. Success as above.
bool writePlaylistSettings(QSettings& store, bool editOnSelection, bool autoSelectNextItemAfterOnAir,
                           bool preferAudioAlbumArt);

// "time/remainingTotal" (the ON AIR remaining timer shows the total), default false.
bool readRemainingTotalDefault();
// "appearance/controllerFullscreen", default false.
bool readControllerFullscreen();
// "appearance/controllerScaleWithResolution", default false.
bool readControllerScaleWithResolution();
