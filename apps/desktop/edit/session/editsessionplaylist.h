#pragma once

// What the EDIT session needs of the playlist besides the model: the clip the operator has
// selected, and the check that a clip's media is analysed enough to load. The composition root
// fills both from the playlist panel, so the session includes no playlist widget. Either may be
// empty (no playlist: tests and benchmarks). Called on the GUI thread only.

#include "playlist/playlisttypes.h"

#include <QtGlobal>

#include <functional>
#include <optional>

struct EditSessionPlaylist
{
    // The selected clip; empty when nothing is selected or the playlist is gone. Empty function:
    // EDIT of the selection does nothing.
    std::function<std::optional<PlaylistItem>()> selectedItem;
    // False, with the playlist's warning, while the clip's media is still being analysed; true
    // once the playlist is gone. Empty function: every clip is ready.
    std::function<bool(quint64 itemId)> ensureReadyForEdit;
};
