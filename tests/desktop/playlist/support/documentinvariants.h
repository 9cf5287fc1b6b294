#pragma once

// The document-level invariant of every model: its snapshot as a document passes
// validatePlaylistDocument. Kept apart from the model invariants so both can grow independently.

#include "playlist/playlistmodel.h"
#include "playlist/playlisttypes.h"

#include <QString>

namespace plovis::test {

// The model as a document, built from its public queries (headers in display order, clips per
// playlist in row order, the counter, macros and document ID).
PlaylistDocument documentSnapshot(const PlaylistModel& model);

// Empty when the document is valid, else the validation message.
QString checkDocumentValid(const PlaylistDocument& document);
QString checkDocumentValid(const PlaylistModel& model);

} // namespace plovis::test
