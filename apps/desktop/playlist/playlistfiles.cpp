#include "playlist/playlistfiles.h"

#include "playlist/documentlimits.h"
#include "playlist/documentvalidation.h"
#include "playlist/macrorecords.h"
#include "playlist/playlistdocumentwriter.h"
#include "platform/files/filereplacement.h"
#include "platform/files/regularfilelookup.h"
#include "platform/files/regularfiles.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>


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
    // Read straight into the text, a chunk at a time (the cancel flag is looked at between); the
    // byte past the size is where the end of the file shows.
    qsizetype filled = 0;
    bytes.resize(file.size() + 1);
    while (true) {
        if (checkImportCancelled(cancelFlag, errorText))
            return false;
        if (filled == bytes.size()) {
            // Only a file that grows during the read gets here.
            if (filled > kPlaylistFileMaxBytes)
                return setErrorText(errorText, tooLarge());
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, kPlaylistFileMaxBytes + 1));
        }
        const qint64 read = file.read(bytes.data() + filled,
                                      std::min<qsizetype>(kPlaylistFileReadChunkBytes, bytes.size() - filled));
        if (read < 0)
            return setErrorText(errorText, QStringLiteral("Could not read the playlist file:\n%1")
                                               .arg(file.errorString()));
        if (read == 0)
            break;
        filled += qsizetype(read);
    }
    if (filled > kPlaylistFileMaxBytes)
        return setErrorText(errorText, tooLarge());
    bytes.truncate(filled);
    return true;
}

// Each clip's path made absolute against the working directory, an empty display name set to
// the file name, and whether its file is missing or not a regular file. A folder that holds many
// of the clips is listed once and its clips found in the listing; the other clips' files are
// checked one by one. The folders and checks are spread over a few threads: a project holds
// thousands of clips, and on a share every check waits for a round trip. `alongside` runs on the
// calling thread once the paths are absolute, while the checks run (it may only read `items`).
// Stops early when cancelled (the caller looks at the flag).
std::vector<bool> resolveClipFiles(QList<PlaylistItem>& items, const PlaylistCancelFlag* cancelFlag,
                                   const std::function<void()>& alongside)
{
    constexpr qsizetype kClipsPerThread = 500;
    constexpr qsizetype kMaxThreads = 4;
    // A folder is listed when it holds at least this many clips and at most kEntriesPerClip
    // entries for each of them.
    constexpr qsizetype kListedFolderClips = 32;
    constexpr qsizetype kEntriesPerClip = 8;
    const qsizetype count = items.size();
    // Byte flags: threads write neighbouring entries.
    std::vector<char> missing(size_t(count), 0);
    PlaylistItem* const records = items.data();  // detached here, before any thread touches it
    QHash<QString, QList<qsizetype>> clipsByFolder;
    for (qsizetype index = 0; index < count; ++index) {
        PlaylistItem& item = records[index];
        item.filePath = absoluteClipPath(item.filePath);
        if (item.displayName.isEmpty())
            item.displayName = clipFileName(item.filePath);
        clipsByFolder[item.filePath.left(std::max<qsizetype>(1, item.filePath.lastIndexOf(QLatin1Char('/'))))]
            .append(index);
    }

    // A task is a folder to list, or a run of clips to check one by one; a listing that fails
    // leaves its clips to be checked so.
    struct Task
    {
        const QString* folder = nullptr;
        const QList<qsizetype>* clips = nullptr;
        qsizetype first = 0;
        qsizetype last = 0;
        bool list = false;
    };
    std::vector<Task> tasks;
    std::mutex tasksLock;
    const auto addChecks = [&tasks](const QString* folder, const QList<qsizetype>* clips) {
        for (qsizetype first = 0; first < clips->size(); first += kClipsPerThread)
            tasks.push_back({folder, clips, first, std::min(clips->size(), first + kClipsPerThread), false});
    };
    for (auto folder = clipsByFolder.cbegin(); folder != clipsByFolder.cend(); ++folder) {
        if (folder.value().size() >= kListedFolderClips)
            tasks.push_back({&folder.key(), &folder.value(), 0, folder.value().size(), true});
        else
            addChecks(&folder.key(), &folder.value());
    }
    const auto cancelled = [cancelFlag] { return cancelFlag && cancelFlag->load(std::memory_order_relaxed); };
    const auto work = [&] {
        // Clips of one folder follow each other: each is looked up in the folder by its name.
        plovis::platform::RegularFileLookup files;
        while (!cancelled()) {
            Task task;
            {
                const std::lock_guard<std::mutex> hold(tasksLock);
                if (tasks.empty())
                    return;
                task = tasks.back();
                tasks.pop_back();
            }
            if (task.list) {
                const std::optional<QSet<QByteArray>> regular =
                    plovis::platform::regularFileNamesIn(*task.folder, task.clips->size() * kEntriesPerClip);
                if (!regular) {
                    const std::lock_guard<std::mutex> hold(tasksLock);
                    addChecks(task.folder, task.clips);
                    continue;
                }
                for (qsizetype index : *task.clips)
                    missing[size_t(index)] = !regular->contains(QFile::encodeName(clipFileName(records[index].filePath)));
                continue;
            }
            for (qsizetype at = task.first; at < task.last && !cancelled(); ++at) {
                const qsizetype index = task.clips->at(at);
                // False for a path that does not exist as well.
                missing[size_t(index)] = !files.isRegularFile(records[index].filePath);
            }
        }
    };
    const qsizetype threads = std::clamp<qsizetype>(count / kClipsPerThread, 1, kMaxThreads);
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(threads - 1));
    for (qsizetype part = 1; part < threads; ++part)
        helpers.emplace_back(work);
    if (alongside)
        alongside();
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (cancelled())
        return {};
    return std::vector<bool>(missing.cbegin(), missing.cend());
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
    // Counted as the document will be written again, once the paths are absolute: a path that
    // grew when made absolute (or a display name filled in) must not make the project unsavable
    // after it was opened. The count runs while the clips' files are checked.
    QString problem;
    const std::vector<bool> missing = resolveClipFiles(document->items, cancelFlag, [&] {
        problem = documentLimitProblem(*document, loaded.audioOnly);
    });
    if (checkImportCancelled(cancelFlag, errorText))
        return std::nullopt;
    if (!problem.isEmpty()) {
        setErrorText(errorText, problem);
        return std::nullopt;
    }
    for (qsizetype index = 0; index < document->items.size(); ++index) {
        if (missing[size_t(index)])
            loaded.offlineItemIds.insert(document->items.at(index).id);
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
    QSaveFile file(plovis::platform::saveFileTarget(path));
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
    QString reason;
    if (!plovis::platform::commitSaveFile(file, &reason))
        return setErrorText(errorText, QStringLiteral("Could not finish writing the playlist "
                                                      "file:\n%1")
                                           .arg(reason));
    if (errorText)
        errorText->clear();
    return true;
}
