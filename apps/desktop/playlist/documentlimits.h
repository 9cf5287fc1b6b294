#pragma once

// The reader's limits on a document as the writer will write it: what the model accepts, opens
// or merges must stay savable, and a saved file must open again. No state; any thread. The model's
// running totals are DocumentTally (documenttally.h).

#include "playlist/playlisttypes.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The limits of the reader on a root object from playlistDocumentJson, except the byte limit,
// which is checked on its text.
QString documentJsonLimitProblem(const QJsonObject& root);

// The reader's message for the first limit the written document would break (bytes, values,
// string lengths, playlists, clips); empty when it fits. Counts the written document, and builds
// its JSON only where the totals cannot tell (documentTreeLimitProblem); edits of the model count
// with DocumentTally instead.
QString documentLimitProblem(const PlaylistDocument& document, bool audioOnly = false);
// The same answer from the whole document's JSON and text, always built.
QString documentTreeLimitProblem(const PlaylistDocument& document, bool audioOnly = false);

// What one part of the written document (audioOnly not set) adds to the whole, exactly.
struct DocumentCost
{
    qint64 values = 0;
    qint64 characters = 0;      // of string values and keys, in UTF-16 code units
    qint64 bytes = 0;           // of the indented UTF-8 text, separators included
    qint64 overlongStrings = 0; // string values and keys longer than the reader takes

    DocumentCost& operator+=(const DocumentCost& other)
    {
        values += other.values;
        characters += other.characters;
        bytes += other.bytes;
        overlongStrings += other.overlongStrings;
        return *this;
    }
    DocumentCost& operator-=(const DocumentCost& other)
    {
        values -= other.values;
        characters -= other.characters;
        bytes -= other.bytes;
        overlongStrings -= other.overlongStrings;
        return *this;
    }
    friend bool operator==(const DocumentCost&, const DocumentCost&) = default;
};

// The whole written document as the limits see it.
struct DocumentTotals
{
    DocumentCost cost;
    qint64 playlists = 0;
    qint64 clips = 0;
    friend bool operator==(const DocumentTotals&, const DocumentTotals&) = default;
};

// The parts. A clip and a playlist header count as elements of their arrays (a header with an
// empty clip list); the root counts without playlists and with an empty macro array.
DocumentCost clipCost(const PlaylistItem& item);
// The cost of the same clip (or root) under another clip ID (or counter): both are written as
// decimal strings, so only their digits count.
DocumentCost costUnderDecimalId(DocumentCost cost, quint64 countedId, quint64 itemId);
DocumentCost playlistHeaderCost(const PlaylistInfo& header);
// What a text adds to the empty string in its place.
DocumentCost documentTextCost(const QString& text);
DocumentCost macroSectionCost(const QList<MacroDefinition>& macros);
DocumentCost documentRootCost(const QString& documentId, quint64 nextItemId, qint32 activePlaylistNumber,
                              qint64 manualCrossfadeDurationMs);

// Adds up the parts: `nonEmptyPlaylists` of the playlists hold at least one clip.
DocumentTotals documentTotals(const DocumentCost& root, const DocumentCost& headers, qint64 playlists,
                              const DocumentCost& clips, qint64 clipCount, qint64 nonEmptyPlaylists,
                              const DocumentCost& macros);

// The same totals for the whole written document, counted from its values as the writer walks
// them: no JSON tree and no text is built.
DocumentTotals countWrittenDocument(const PlaylistDocument& document, bool audioOnly = false);
// The same totals from the document's JSON tree and its QJsonDocument text; slow, the measure
// the count is checked against.
DocumentTotals countDocumentTree(const PlaylistDocument& document, bool audioOnly = false);

// The message of documentLimitProblem for a document with these totals, empty when it fits;
// nullopt when the message depends on where in the document the limits break (values and
// string limits at once), which only documentLimitProblem can tell.
std::optional<QString> documentLimitProblemOfTotals(const DocumentTotals& totals);

