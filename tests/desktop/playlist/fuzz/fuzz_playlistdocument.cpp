// libFuzzer target: any bytes through the document reader, which must read them exactly as the
// read over a QJsonDocument tree does (document or message); whatever it accepts must pass the
// validation the same way twice, be written as QJsonDocument writes it and survive writing and
// reading back unchanged.

#include "playlist/documentvalidation.h"
#include "playlist/playlistdocumentreader.h"
#include "playlist/playlistdocumentreader_p.h"
#include "playlist/playlistdocumentwriter.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void discardMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

[[noreturn]] void broken(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "playlist document fuzz: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// A written document may be larger than what was read (indentation, keys written with their
// defaults); only the reader's size limits may refuse it then.
bool isLimitMessage(const QString& message)
{
    return message.startsWith(QLatin1String("Playlist JSON exceeds"))
        || message.startsWith(QLatin1String("Playlist JSON strings exceed"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Skipped legacy clips are logged; keep the fuzzer's output readable.
    qInstallMessageHandler(discardMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    bool audioOnly = false;
    const std::optional<PlaylistDocument> document =
        parsePlaylistDocument(bytes, &error, nullptr, &audioOnly);
    if (bytes.size() <= kPlaylistJsonMaxBytes) {
        QString treeError;
        bool treeAudioOnly = false;
        std::optional<PlaylistDocument> tree =
            parsePlaylistDocumentTree(bytes, &treeError, nullptr, &treeAudioOnly);
        if (treeError != error || tree.has_value() != document.has_value())
            broken("the streaming and the tree read disagree:", error + " / " + treeError);
        // A document without an ID gets a fresh one on each read.
        if (tree && !bytes.contains(tree->documentId.toUtf8()))
            tree->documentId = document->documentId;
        if (tree && (!(*tree == *document) || treeAudioOnly != audioOnly))
            broken("the streaming and the tree read give different documents");
    }
    if (!document) {
        if (error.isEmpty())
            broken("refused without a message");
        return 0;
    }
    if (!error.isEmpty())
        broken("accepted with a message", error);

    QString validationError;
    const bool valid = validatePlaylistDocument(*document, &validationError);
    if (valid == !validationError.isEmpty())
        broken("validation result and message disagree", validationError);

    const QByteArray written = serializePlaylistDocument(*document, audioOnly);
    if (written != QJsonDocument(playlistDocumentJson(*document, audioOnly)).toJson(QJsonDocument::Indented))
        broken("written otherwise than QJsonDocument writes");
    bool audioOnlyAgain = !audioOnly;
    const std::optional<PlaylistDocument> again =
        parsePlaylistDocument(written, &error, nullptr, &audioOnlyAgain);
    if (!again) {
        if (isLimitMessage(error))
            return 0;
        broken("written document not read back:", error);
    }
    if (!(*again == *document) || audioOnlyAgain != audioOnly)
        broken("round trip changed the document");
    QString againError;
    if (validatePlaylistDocument(*again, &againError) != valid || againError != validationError)
        broken("round trip changed the validation", againError);
    if (serializePlaylistDocument(*again, audioOnly) != written)
        broken("writing is not stable");
    return 0;
}
