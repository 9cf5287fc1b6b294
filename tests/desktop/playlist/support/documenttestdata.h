#pragma once

// A playlist document for the document tests: every field away from its default, as far as the
// reader and the validation allow (three playlists, four clips, two macros).

#include "playlist/playlisttypes.h"

namespace plovis::test {

// A clip with its ID, playlist, row and the file path /media/<id>.mp4; everything else default.
PlaylistItem documentClip(quint64 id, int playlistNumber, int row);

PlaylistDocument documentWithEveryField();

} // namespace plovis::test
