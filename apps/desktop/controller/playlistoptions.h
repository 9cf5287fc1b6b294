#pragma once

// The playlist options that the composition root hands to the playlist panel and the playout
// controller: "playlist/editActivationMode" (1: a clip opens in EDIT when it is selected),
// "playlist/autoSelectNextItemAfterOnAir" (NEXT STANDBY) and "playlist/preferAudioAlbumArt".
// The panel's NEXT STANDBY box writes its choice back to the settings file and the playout.
// Owned by MainController::Impl; targets are held by guarded pointer and may be gone, a gone
// target is skipped. GUI thread only.

#include <QPointer>

class PlaylistPanel;
class ProgramPlayoutController;
class QSettings;

struct PlaylistSettingsValues
{
    bool editOnSelection = false;
    bool autoSelectNext = false;
    bool preferAudioAlbumArt = false;
};

PlaylistSettingsValues readPlaylistSettings(QSettings& store);

class PlaylistOptions
{
public:
    struct Services
    {
        QPointer<PlaylistPanel> playlistPanel;
        QPointer<ProgramPlayoutController> playout;
    };

    explicit PlaylistOptions(Services services);

    // Start-up and after a settings import: the stored options.
    void applyStoredSettings();
    // Pushes the values into the panel (its NEXT STANDBY box without a signal) and the playout;
    // the first call with a panel connects the panel's NEXT STANDBY box to applyAutoNextToggle.
    void applyPlaylistSettings(const PlaylistSettingsValues& values);
    // The operator ticked or cleared NEXT STANDBY: stored, given to the playout, logged.
    void applyAutoNextToggle(bool enabled);

private:
    Services services_;
    bool autoNextConnected_ = false;
};
