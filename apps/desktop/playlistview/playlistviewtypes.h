#pragma once

// Registration of the value types of the playlist views (PlaylistBulkOperation,
// PlaylistItemAction) under their own names, for queued connections and look-ups by name.
// Exact-type argument checks compare QMetaType::fromType, which needs no registration; this
// adds the names. Idempotent; any thread.

void registerPlaylistViewMetaTypes();
