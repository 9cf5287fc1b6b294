/*
 * Classifies playlists by their headers and builds the fixed playlist order from those classes.
 * playlistKind alone decides the kind; the reordering and the index search both go through it, so
 * they agree on where the dedicated playlists begin. Nothing here keeps state, and the order
 * passed in is left unchanged.
 */
#include "playlist/playlistorder.h"

#include <algorithm>

PlaylistKind playlistKind(const QHash<int, PlaylistInfo>& headers, int playlistNumber)
{
    const auto it = headers.constFind(playlistNumber);
    if (it == headers.cend())
        return PlaylistKind::Regular;
    if (it->library)
        return PlaylistKind::Library;
    return it->auxOutput > 0 ? PlaylistKind::AuxOutput : PlaylistKind::Regular;
}

QList<int> normalizedPlaylistOrder(const QList<int>& order, const QHash<int, PlaylistInfo>& headers)
{
    QList<int> regular;
    QList<int> auxOutputs;
    QList<int> libraries;
    for (int number : order) {
        switch (playlistKind(headers, number)) {
        case PlaylistKind::Regular:
            regular.append(number);
            break;
        case PlaylistKind::AuxOutput:
            auxOutputs.append(number);
            break;
        case PlaylistKind::Library:
            libraries.append(number);
            break;
        }
    }
    // Every number here has a header, since one without would have been classed as regular, so
    // value() finds a real entry. Playlists 4, 5, 6 on outputs 3, 2, 3 come out as 5, 4, 6.
    std::stable_sort(auxOutputs.begin(), auxOutputs.end(), [&headers](int a, int b) {
        return headers.value(a).auxOutput < headers.value(b).auxOutput;
    });
    regular.append(auxOutputs);
    regular.append(libraries);
    return regular;
}

qsizetype firstDedicatedPlaylistIndex(const QList<int>& order,
                                      const QHash<int, PlaylistInfo>& headers)
{
    for (qsizetype index = 0; index < order.size(); ++index) {
        if (playlistKind(headers, order.at(index)) != PlaylistKind::Regular)
            return index;
    }
    return order.size();
}

QString libraryPlaylistName()
{
    return QStringLiteral("MAL");
}

QString auxOutputPlaylistName(int output)
{
    return QStringLiteral("OUT%1").arg(output);
}
