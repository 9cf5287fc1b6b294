#pragma once

// The shared refusals of the controller's playlist commands, each reported to the operator with
// the source "PLAYLIST". GUI thread only.

class PlaylistModel;
class UserInfoCenter;

// True, after the warning with the text id, while any clip is ON AIR.
bool refuseWhileOnAir(const PlaylistModel* model, UserInfoCenter* infoCenter, const char* textId);

// "%1 is unavailable while media analysis is in progress." with %1 the translated command name
// (a text id), translated when the notice is posted.
void notifyPlaylistActionUnavailable(UserInfoCenter* infoCenter, const char* commandTextId);
