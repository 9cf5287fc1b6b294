/*
 * Decides whether a whole playlist document is consistent, and turns clip paths into clean
 * absolute ones. The check goes from document-wide values to playlists, then clips, then GOTO
 * targets, and stops at the first broken rule. The order matters: the playlist pass collects the
 * numbers that clips are checked against, and the clip pass collects the IDs that GOTO targets
 * need.
 */
#include "playlist/documentvalidation.h"

#include "playlist/clipids.h"
#include "playlist/macrovalidation.h"
#include "playlist/uuidtext.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// Fills the set while checking, so it must come in empty and is complete only when the result is
// true.
bool checkPlaylists(const PlaylistDocument& document, QSet<qint32>& numbers, QString* errorText)
{
    if (document.playlists.isEmpty())
        return setErrorText(errorText,
                            QStringLiteral("The playlist document contains no playlists."));
    for (const PlaylistInfo& info : document.playlists) {
        if (info.number <= 0)
            return setErrorText(errorText, QStringLiteral("Playlist numbers must be positive."));
        if (numbers.contains(info.number))
            return setErrorText(errorText,
                                QStringLiteral("Playlist number %1 is duplicated.").arg(info.number));
        numbers.insert(info.number);
    }
    // Tested after the loop, since the active playlist may stand anywhere in the list.
    if (!numbers.contains(document.activePlaylistNumber))
        return setErrorText(errorText, QStringLiteral("The active playlist number does not exist."));
    return true;
}

// The ID set and rowsMet describe only the clips before this one. Rows must run 1, 2, 3 within
// each playlist in document order: after row 2 only row 3 passes, and a playlist not met yet reads
// as 0, so its first clip needs row 1. Clips of different playlists may be interleaved.
bool checkClip(const PlaylistItem& item, const QSet<qint32>& numbers, const QSet<quint64>& ids,
               const QHash<qint32, qint32>& rowsMet, QString* errorText)
{
    const auto refuse = [&](const char* message) {
        return setErrorText(errorText, QString::fromLatin1(message).arg(item.id));
    };
    // 0 is kept free because a GOTO target of 0 means that there is none.
    if (item.id == 0)
        return setErrorText(errorText, QStringLiteral("Playlist clip ID 0 is invalid."));
    if (ids.contains(item.id))
        return refuse("Playlist clip ID %1 is duplicated.");
    if (!numbers.contains(item.playlistNumber))
        return setErrorText(errorText, QStringLiteral("Clip ID %1 refers to missing playlist %2.")
                                           .arg(item.id)
                                           .arg(item.playlistNumber));
    // Compared in 64 bits: a row of INT_MAX must not wrap to a match.
    if (static_cast<qint64>(item.row) != qint64(rowsMet.value(item.playlistNumber)) + 1)
        return setErrorText(errorText,
                            QStringLiteral("Playlist %1 has an invalid clip order at ID %2.")
                                .arg(item.playlistNumber)
                                .arg(item.id));
    if (!isValidItemSettings(item.settings))
        return refuse("Clip ID %1 contains invalid settings.");
    // An enum variable can hold a number that has no enumerator; an empty name is how such a value
    // is recognised here and below.
    if (itemColorName(item.color).isEmpty())
        return refuse("Clip ID %1 has an invalid display color.");
    if (mediaTypeName(item.mediaType).isEmpty())
        return refuse("Clip ID %1 has an invalid media type.");
    if (item.sourceType != PlaylistSourceType::File)
        return refuse("Clip ID %1 has an invalid source type.");
    // Trimming serves the test only; the path stays as it is, and whether the file exists is not
    // asked.
    if (QStringView(item.filePath).trimmed().isEmpty())
        return refuse("Clip ID %1 has no media file path.");
    return true;
}

} // namespace

bool validatePlaylistDocument(const PlaylistDocument& document, QString* errorText)
{
    if (!isValidUuidText(document.documentId))
        return setErrorText(errorText, QStringLiteral("Invalid playlist document ID."));
    if (!validateMacros(document.macros, errorText))
        return false;
    // Called only for its verdict; the computed ID is not kept.
    if (!computeNextClipId(document, errorText))
        return false;
    if (document.manualCrossfadeDurationMs < 100 || document.manualCrossfadeDurationMs > 60000)
        return setErrorText(errorText, QStringLiteral("Invalid manual crossfade duration."));
    QSet<qint32> numbers;
    if (!checkPlaylists(document, numbers, errorText))
        return false;

    QSet<quint64> ids;
    ids.reserve(document.items.size());
    QHash<qint32, qint32> rowsMet;
    for (const PlaylistItem& item : document.items) {
        if (!checkClip(item, numbers, ids, rowsMet, errorText))
            return false;
        // Recorded only after the check; done earlier, every clip would count as its own
        // duplicate.
        rowsMet.insert(item.playlistNumber, item.row);
        ids.insert(item.id);
    }
    // Needs a second pass because a clip may jump to one further down, whose ID is not yet known
    // during the first.
    for (const PlaylistItem& item : document.items) {
        const quint64 target = item.settings.gotoTargetItemId;
        if (target != 0 && !ids.contains(target))
            return setErrorText(errorText,
                                QStringLiteral("Clip ID %1 refers to missing GOTO target %2.")
                                    .arg(item.id)
                                    .arg(target));
    }
    if (errorText)
        errorText->clear();
    return true;
}

// A link to a file counts as present and a dangling link does not; a relative path is looked up
// from the working directory.
bool isClipFilePresent(const PlaylistItem& item)
{
    const QFileInfo info(item.filePath);
    return info.exists() && info.isFile();
}

namespace {

// Whether cleanPath would return the path as it is: rooted, with no empty, "." or ".." segment
// and no trailing separator. Most clip paths are, once loaded, and a project checks thousands.
bool isCleanRootedPath(QStringView path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;  // drives, UNC names and both separators: left to QDir
#else
    if (path.isEmpty() || path.front() != QLatin1Char('/'))
        return false;
    // The root alone is clean, but the loop would take it for a path with an empty last segment.
    if (path.size() == 1)
        return true;
    qsizetype segmentStart = 1;
    // Runs one step past the last character so that the end closes a segment too. In "/a/" that
    // last segment is empty, which reveals the trailing separator.
    for (qsizetype at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != QLatin1Char('/'))
            continue;
        const QStringView segment = path.sliced(segmentStart, at - segmentStart);
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
        segmentStart = at + 1;
    }
    return true;
#endif
}

} // namespace

// A clean path comes back untouched. Other absolute paths are tidied as text alone, so "/a/../b"
// becomes "/b" without resolving links; relative ones take the working directory in front.
QString absoluteClipPath(const QString& path)
{
    if (isCleanRootedPath(path))
        return path;
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QFileInfo(path).absoluteFilePath();
}

// Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole text is returned.
QString clipFileName(const QString& absolutePath)
{
    return absolutePath.mid(absolutePath.lastIndexOf(QLatin1Char('/')) + 1);
}
