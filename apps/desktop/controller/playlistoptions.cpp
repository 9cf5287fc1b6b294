#include "controller/playlistoptions.h"

#include "app/settingsstore.h"
#include "controller/controllerlog.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playout/programplayoutcontroller.h"
#include "settings/settingsreaders.h"

#include <QSettings>

namespace {

const QString kAutoSelectNextKey = QStringLiteral("playlist/autoSelectNextItemAfterOnAir");

} // namespace

PlaylistSettingsValues readPlaylistSettings(QSettings& store)
{
    PlaylistSettingsValues values;
    values.editOnSelection = readPlaylistEditActivationMode(store);
    values.autoSelectNext = readAutoSelectNextItemAfterOnAir(store);
    values.preferAudioAlbumArt = readPreferAudioAlbumArt(store);
    return values;
}

PlaylistOptions::PlaylistOptions(Services services)
    : services_(std::move(services))
{
}

void PlaylistOptions::applyStoredSettings()
{
    const auto store = openSettingsFile();
    applyPlaylistSettings(readPlaylistSettings(*store));
}

void PlaylistOptions::applyPlaylistSettings(const PlaylistSettingsValues& values)
{
    PlaylistPanel* panel = services_.playlistPanel.data();
    if (panel) {
        panel->setEditActivationMode(values.editOnSelection ? 1 : 0);
        panel->setPreferAudioAlbumArt(values.preferAudioAlbumArt);
    }
    if (services_.playout)
        services_.playout->setAutoSelectNextItemAfterOnAir(values.autoSelectNext);
    if (!panel)
        return;
    panel->setAutoNextChecked(values.autoSelectNext);
    if (!autoNextConnected_) {
        autoNextConnected_ = true;
        QObject::connect(panel, &PlaylistPanel::autoNextToggled, panel,
                         [this](bool enabled) { applyAutoNextToggle(enabled); });
    }
}

void PlaylistOptions::applyAutoNextToggle(bool enabled)
{
    {
        const auto store = openSettingsFile();
        store->setValue(kAutoSelectNextKey, enabled);
        if (!syncSettingsChecked(*store))
            qCWarning(lcController).noquote() << "Could not store" << kAutoSelectNextKey;
    }
    if (services_.playout)
        services_.playout->setAutoSelectNextItemAfterOnAir(enabled);
    qCInfo(lcController).noquote() << QStringLiteral("NEXT STANDBY %1").arg(enabled ? QStringLiteral("on") : QStringLiteral("off"));
}
