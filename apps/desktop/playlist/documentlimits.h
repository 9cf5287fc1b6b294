#pragma once

// The reader's limits on a document as the writer will write it: what the model accepts, opens
// or merges must stay savable, and a saved file must open again. No state; any thread.

#include "playlist/playlisttypes.h"

#include <QJsonObject>
#include <QString>

// The limits of the reader on a root object from playlistDocumentJson, except the byte limit,
// which is checked on its text.
QString documentJsonLimitProblem(const QJsonObject& root);

// The reader's message for the first limit the written document would break (bytes, values,
// string lengths, playlists, clips); empty when it fits. Builds the document's JSON: for single
// edits use documentLimitProblemForEdit.
QString documentLimitProblem(const PlaylistDocument& document, bool audioOnly = false);

// True when a bound taken from the records' sizes alone shows that the document fits; false
// when it may not. Cheap: no JSON is built.
bool isSurelyWithinDocumentLimits(const PlaylistDocument& document);

// As documentLimitProblem, but answered by the bound when that suffices.
QString documentLimitProblemForEdit(const PlaylistDocument& document);
