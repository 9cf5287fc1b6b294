#include "support/documentinvariants.h"

#include "playlist/documentvalidation.h"

namespace plovis::test {

PlaylistDocument documentSnapshot(const PlaylistModel& model)
{
    return model.toDocument();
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
