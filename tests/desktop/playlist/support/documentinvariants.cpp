#include "support/documentinvariants.h"

#include "playlist/documentvalidation.h"
#include "support/playlistmodeltestaccess.h"

namespace plovis::test {

PlaylistDocument documentSnapshot(const PlaylistModel& model)
{
    PlaylistDocument document;
    document.documentId = model.documentId();
    document.macros = model.macros();
    document.nextItemId = PlaylistModelTestAccess::nextItemId(model);
    document.playlists = model.playlists();
    document.activePlaylistNumber = model.activePlaylistNumber();
    document.manualCrossfadeDurationMs = model.manualCrossfadeDurationMs();
    for (const PlaylistInfo& info : document.playlists) {
        const int count = model.itemCount(info.number);
        for (int row = 0; row < count; ++row) {
            if (const std::optional<PlaylistItem> item = model.item(model.itemIdAt(info.number, row)))
                document.items.append(*item);
        }
    }
    return document;
}

QString checkDocumentValid(const PlaylistDocument& document)
{
    QString error;
    if (validatePlaylistDocument(document, &error))
        return {};
    return QStringLiteral("document invalid: %1").arg(error);
}

QString checkDocumentValid(const PlaylistModel& model)
{
    return checkDocumentValid(documentSnapshot(model));
}

} // namespace plovis::test
