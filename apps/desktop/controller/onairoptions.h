#pragma once

// The ON AIR options that the composition root hands to the panels and the playout controller:
// "onAir/toggleMode" (the playlist's ON AIR button turns into OFF AIR while a clip is ON AIR, so
// the ON AIR panel's own OFF AIR button goes), "onAir/disableFtbButton",
// "onAir/showPlaybackRateControls" and "onAir/allowSameItemRetake", and the player background
// colour "player/backgroundColor", which the ON AIR panel's colour button stores back.
// Owned by MainController::Impl; every target is held by guarded pointer and may be gone, a gone
// target is skipped. GUI thread only.

#include "settings/settingsreaders.h"

#include <QColor>
#include <QPointer>

class PlaylistPanel;
class ProgramPanel;
class ProgramPlayoutController;
class QSettings;
class UserInfoCenter;

// "player/backgroundColor" as "#" and six hexadecimal digits; anything else is black.
QColor readPlayerBackgroundColor(QSettings& store);

struct OnAirSettingsValues
{
    bool allowSameItemRetake = false;
    bool showPlaybackRateControls = true;
    bool disableFtbButton = false;
    bool toggleMode = false;
};

OnAirSettingsValues readOnAirSettings(QSettings& store);

class OnAirOptions
{
public:
    struct Services
    {
        QPointer<ProgramPanel> programPanel;
        QPointer<PlaylistPanel> playlistPanel;
        QPointer<ProgramPlayoutController> playout;
        UserInfoCenter* userInfoCenter = nullptr;  // failure notices; may be null
    };

    explicit OnAirOptions(Services services);

    // Start-up and after a settings import: the stored ON AIR options and the background colour.
    void applyStoredSettings();
    void applyOnAirSettings(const OnAirSettingsValues& values);
    // The stored colour to the program output and the ON AIR panel.
    void applyPlayerBackground();
    // The ON AIR panel's choice: stored, then applied; a failed write is reported and changes nothing.
    bool storePlayerBackgroundColor(const QColor& color);
    // The panel's playerBackgroundRequested to storePlayerBackgroundColor; once.
    void connectPanel();

private:
    Services services_;
};
