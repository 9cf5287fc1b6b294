#include "playlist/playlistfiles.h"

#include "playlist/documentlimits.h"
#include "playlist/documentvalidation.h"
#include "playlist/macrorecords.h"
#include "playlist/playlistdocumentwriter.h"
#include "platform/files/regularfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <limits>
#include <optional>


namespace {

QString openFailed(const QString& reason)
{
    return QStringLiteral("Could not open the playlist file:\n%1").arg(reason);
}

// Opens `path` for reading only when it is a regular file (never blocking on a FIFO swapped in
// after a check); the size limit is the reader's own, checked while reading.
bool openRegularFile(QFile& file, const QString& path, QString* errorText)
{
    QString reason;
    if (!plovis::platform::openRegularFileForReading(file, path, std::numeric_limits<qint64>::max(), &reason))
        return setErrorText(errorText, openFailed(reason));
    return true;
}

QString incomplete(const QString& reason)
{
    return QStringLiteral("Could not write the complete playlist file:\n%1").arg(reason);
}

QString tooLarge()
{
    return QStringLiteral("Playlist file exceeds %1 bytes.").arg(kPlaylistFileMaxBytes);
}

bool readAllBounded(QFile& file, QByteArray& bytes, QString* errorText,
                    const PlaylistCancelFlag* cancelFlag)
{
    if (file.size() > kPlaylistFileMaxBytes)
        return setErrorText(errorText, tooLarge());
    bytes.reserve(file.size());
    while (!file.atEnd()) {
        if (checkImportCancelled(cancelFlag, errorText))
            return false;
        const QByteArray chunk = file.read(kPlaylistFileReadChunkBytes);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return setErrorText(errorText, QStringLiteral("Could not read the playlist file:\n%1")
                                                   .arg(file.errorString()));
            break;
        }
        // Only a file that grows during the read gets here.
        if (bytes.size() + chunk.size() > kPlaylistFileMaxBytes)
            return setErrorText(errorText, tooLarge());
        bytes.append(chunk);
    }
    return true;
}

} // namespace

std::optional<PlaylistDocument> readPlaylistFile(const QString& path, QString* errorText,
                                                 const PlaylistCancelFlag* cancelFlag,
                                                 bool* audioOnly)
{
    if (checkImportCancelled(cancelFlag, errorText))
        return std::nullopt;
    QFile file;
    if (!openRegularFile(file, path, errorText))
        return std::nullopt;
    QByteArray bytes;
    if (!readAllBounded(file, bytes, errorText, cancelFlag))
        return std::nullopt;
    file.close();
    return parsePlaylistDocument(bytes, errorText, cancelFlag, audioOnly);
}

std::optional<LoadedPlaylistFile> loadPlaylistFile(const QString& path, QString* errorText,
                                                   const PlaylistCancelFlag* cancelFlag)
{
    if (checkImportCancelled(cancelFlag, errorText))
        return std::nullopt;
    LoadedPlaylistFile loaded;
    std::optional<PlaylistDocument> document =
        readPlaylistFile(path, errorText, cancelFlag, &loaded.audioOnly);
    if (!document)
        return std::nullopt;
    if (!validatePlaylistDocument(*document, errorText))
        return std::nullopt;
    if (checkImportCancelled(cancelFlag, errorText))
        return std::nullopt;
    for (PlaylistItem& item : document->items) {
        if (checkImportCancelled(cancelFlag, errorText))
            return std::nullopt;
        const QFileInfo info(item.filePath);
        item.filePath = info.absoluteFilePath();
        if (item.displayName.isEmpty())
            item.displayName = info.fileName();
        if (!info.exists() || !info.isFile())
            loaded.offlineItemIds.insert(item.id);
    }
    // Counted as the document will be written again: a path that grew when made absolute (or a
    // display name filled in) must not make the project unsavable after it was opened.
    if (const QString problem = documentLimitProblem(*document, loaded.audioOnly); !problem.isEmpty()) {
        setErrorText(errorText, problem);
        return std::nullopt;
    }
    loaded.document = std::move(*document);
    if (errorText)
        errorText->clear();
    return loaded;
}

bool writePlaylistFile(const QString& path, const PlaylistDocument& document, QString* errorText,
                       bool audioOnly)
{
    const auto openFailedForWriting = [errorText](const QString& reason) {
        return setErrorText(errorText,
                            QStringLiteral("Could not open the playlist file for writing:\n%1").arg(reason));
    };
    // The rename of a save would put a plain file in place of a device, FIFO or socket (links
    // followed, as the save file follows them).
    if (const QString problem = plovis::platform::saveTargetProblem(path); !problem.isEmpty())
        return openFailedForWriting(problem);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return openFailedForWriting(file.errorString());
    // Refused before anything is written: a file the reader refuses would lose the project.
    // The count gives the message, except where it depends on where two limits break: only
    // then is the JSON tree built.
    QByteArray bytes;
    const std::optional<QString> problem = documentLimitProblemOfTotals(countWrittenDocument(document, audioOnly));
    if (problem && !problem->isEmpty()) {
        file.cancelWriting();
        return setErrorText(errorText, incomplete(*problem));
    }
    if (problem)
        bytes = serializePlaylistDocument(document, audioOnly);
    if (bytes.isNull()) {
        const QJsonObject root = playlistDocumentJson(document, audioOnly);
        const QString limitError = documentJsonLimitProblem(root);
        if (!limitError.isEmpty()) {
            file.cancelWriting();
            return setErrorText(errorText, incomplete(limitError));
        }
        bytes = playlistDocumentText(root);
    }
    if (bytes.size() > kPlaylistFileMaxBytes) {
        file.cancelWriting();
        return setErrorText(errorText, incomplete(tooLarge()));
    }
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        // A short write (a full disk, a file size limit) may leave no error description.
        const QString reason = file.error() != QFileDevice::NoError
            ? file.errorString()
            : QStringLiteral("Only %1 of %2 bytes were written.")
                  .arg(std::max<qint64>(written, 0))
                  .arg(bytes.size());
        file.cancelWriting();
        return setErrorText(errorText, incomplete(reason));
    }
    if (!file.commit())
        return setErrorText(errorText, QStringLiteral("Could not finish writing the playlist "
                                                      "file:\n%1")
                                           .arg(file.errorString()));
    if (errorText)
        errorText->clear();
    return true;
}
