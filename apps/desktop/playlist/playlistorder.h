#pragma once

// The fixed shape of the playlist order and the naming of the playlists the program creates by
// itself. Pure rules over playlist headers; PlaylistModel applies them.
//
// Shape: regular playlists first (in their own order), then the aux-output playlists sorted by
// their output (ties keep their order), then every library-flagged playlist. The model makes one
// library playlist, but a document may bring several; all of them are kept, last, in their
// relative order, so none of them (nor its clips) is dropped on the next save.

#include "playlist/playlisttypes.h"

#include <QHash>
#include <QList>
#include <QString>

enum class PlaylistKind { Regular, AuxOutput, Library };

// A number without a header counts as regular. The library flag wins over an aux output.
PlaylistKind playlistKind(const QHash<int, PlaylistInfo>& headers, int playlistNumber);

// `order` rearranged into the fixed shape; the same list when it already has it.
QList<int> normalizedPlaylistOrder(const QList<int>& order, const QHash<int, PlaylistInfo>& headers);

// Index of the first dedicated (library or aux-output) playlist; the size of `order` when none.
qsizetype firstDedicatedPlaylistIndex(const QList<int>& order,
                                      const QHash<int, PlaylistInfo>& headers);

// The name a new dedicated playlist is given. Ordinary names: renaming does not change the kind.
QString libraryPlaylistName();
QString auxOutputPlaylistName(int output);

// Outputs that have an aux-output playlist (OUT2 and OUT3).
constexpr bool isAuxOutputWithPlaylist(int output)
{
    return output == 2 || output == 3;
}
