#pragma once

// The document-level invariant of every model: its export (toDocument) passes
// validatePlaylistDocument. checkModelInvariants runs it for every model it checks.

#include "playlist/playlistmodel.h"
#include "playlist/playlisttypes.h"

#include <QString>

namespace plovis::test {

// The model as a document: its own export.
PlaylistDocument documentSnapshot(const PlaylistModel& model);

// Empty when the document is valid, else the validation message.
QString checkDocumentValid(const PlaylistDocument& document);
QString checkDocumentValid(const PlaylistModel& model);

} // namespace plovis::test
