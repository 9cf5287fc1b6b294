#include "controller/playlistrefusals.h"

#include "app/localizedtext.h"
#include "app/widgets/userinfocenter.h"
#include "playlist/playlistmodel.h"

bool refuseWhileOnAir(const PlaylistModel* model, UserInfoCenter* infoCenter, const char* textId)
{
    if (!model || model->onAirItemId() == 0)
        return false;
    if (infoCenter)
        infoCenter->showWarning(QStringLiteral("PLAYLIST"), LocalizedText(textId), QString());
    return true;
}

void notifyPlaylistActionUnavailable(UserInfoCenter* infoCenter, const char* commandTextId)
{
    if (!infoCenter)
        return;
    infoCenter->showWarning(QStringLiteral("PLAYLIST"),
                            LocalizedText("playlist.conversion.playlist_action_unavailable").arg(qtTrId(commandTextId)));
}
