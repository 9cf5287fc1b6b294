#pragma once

// Clip settings patches: JSON objects of clip-setting keys that macro steps apply to a clip.

#include "playlist/playlisttypes.h"

#include <QJsonObject>
#include <QString>

// Applies `patch` to a copy of `base`, its keys in ascending text order; the first refused key
// ends the call. Strict form also requires Out after In and a GOTO target where GOTO is used.
// Success: `output` receives the result and the error text is emptied. Failure: false, `output`
// untouched, one message. `base` is never changed; a null `output` is refused.
bool mergeClipSettingsPatch(const PlaylistItemSettings& base, const QJsonObject& patch,
                            PlaylistItemSettings* output, QString* errorText, bool strict);

// The strict form, for patches about to change a real clip.
bool applyClipSettingsPatchStrict(const PlaylistItemSettings& base, const QJsonObject& patch,
                                  PlaylistItemSettings* output, QString* errorText = nullptr);
