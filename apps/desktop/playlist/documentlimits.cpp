#include "playlist/documentlimits.h"

#include "playlist/macrosection.h"
#include "playlist/playlistdocumentreader.h"
#include "playlist/playlistdocumentwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace {

// Upper bounds of what the written JSON holds.
struct JsonCost
{
    qint64 values = 0;
    qint64 characters = 0; // string values and keys
    qint64 bytes = 0;
    qint64 longest = 0; // the longest string value or key
};

// Bytes a string may take in the text: quotes, escapes (at most six bytes for a control
// character) and UTF-8 (at most three bytes per UTF-16 code unit).
qint64 textBytesBound(const QString& text)
{
    qint64 bytes = 2;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            bytes += 6;
        else if (u == u'"' || u == u'\\')
            bytes += 2;
        else if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else
            bytes += 3;
    }
    return bytes;
}

JsonCost costOfValue(const QJsonValue& root)
{
    JsonCost cost;
    QList<QJsonValue> pending{root};
    while (!pending.isEmpty()) {
        const QJsonValue value = pending.takeLast();
        ++cost.values;
        if (value.isString()) {
            cost.characters += value.toString().size();
            cost.longest = std::max<qint64>(cost.longest, value.toString().size());
        } else if (value.isArray()) {
            for (const QJsonValue& element : value.toArray())
                pending.append(element);
        } else if (value.isObject()) {
            const QJsonObject object = value.toObject();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                cost.characters += it.key().size();
                cost.longest = std::max<qint64>(cost.longest, it.key().size());
                pending.append(it.value());
            }
        }
    }
    return cost;
}

// The indented text of a value placed `depth` levels deep: every line gains four spaces a level.
qint64 indentedBytes(const QJsonValue& value, int depth)
{
    const QByteArray text = value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented)
                                             : QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
    return text.size() + text.count('\n') * 4LL * depth + 2;
}

// Room for the variable parts a probe cannot fix: longer enumeration names, numbers written
// with more digits, a trailing comma.
constexpr qint64 kSlackCharactersPerRecord = 128;
constexpr qint64 kSlackBytesPerRecord = 256;

// One clip written with every optional member, every number at its widest and empty texts,
// placed where clips sit (four levels deep). Its text parts are added per clip.
const JsonCost& fixedClipCost()
{
    static const JsonCost cost = [] {
        PlaylistItem probe;
        probe.id = std::numeric_limits<quint64>::max();
        probe.rowItem = std::numeric_limits<quint64>::max();
        PlaylistItemSettings& s = probe.settings;
        constexpr qint64 wide = std::numeric_limits<qint64>::min();
        s.inPointMs = wide;
        s.outPointMs = wide;
        s.fadeIn = s.fadeOut = s.endCrossfade = {true, wide};
        s.gotoTargetItemId = std::numeric_limits<quint64>::max();
        s.repeatCount = std::numeric_limits<qint32>::min();
        s.nominalVolumeTenthsDb = s.nominalAudioDelayFrames = std::numeric_limits<qint32>::min();
        s.channelTrimTenthsDb.fill(std::numeric_limits<qint32>::min());
        s.audioChannelMask = std::numeric_limits<qint32>::max();
        s.thumbnailPositionMs = s.showStartMs = s.showEndMs = wide;
        s.rowTiming = PlaylistRowTiming::Repeat;
        s.rowStartMs = std::numeric_limits<qint64>::max();
        s.rowLength = PlaylistRowLength::Out1;
        s.aspectMode = PlaylistAspectMode::Fill;
        PlaylistDocument document;
        PlaylistInfo playlist;
        playlist.number = 1;
        document.playlists = {playlist};
        probe.playlistNumber = 1;
        document.items = {probe};
        const QJsonValue clip = playlistDocumentJson(document, false)
                                    .value(QLatin1String("playlists")).toArray().at(0).toObject()
                                    .value(QLatin1String("items")).toArray().at(0);
        JsonCost fixed = costOfValue(clip);
        fixed.characters += kSlackCharactersPerRecord;
        fixed.bytes = indentedBytes(clip, 4) + kSlackBytesPerRecord;
        return fixed;
    }();
    return cost;
}

// One playlist header with every optional member and an empty name (two levels deep).
const JsonCost& fixedPlaylistCost()
{
    static const JsonCost cost = [] {
        PlaylistDocument document;
        PlaylistInfo playlist;
        playlist.number = std::numeric_limits<qint32>::min();
        playlist.library = true;
        playlist.auxOutput = std::numeric_limits<qint32>::max();
        document.playlists = {playlist};
        document.items.clear();
        const QJsonValue header = playlistDocumentJson(document, false).value(QLatin1String("playlists")).toArray().at(0);
        JsonCost fixed = costOfValue(header);
        fixed.characters += kSlackCharactersPerRecord;
        fixed.bytes = indentedBytes(header, 2) + kSlackBytesPerRecord;
        return fixed;
    }();
    return cost;
}

// The root without playlists and macros, its numbers at their widest and an empty ID.
const JsonCost& fixedRootCost()
{
    static const JsonCost cost = [] {
        PlaylistDocument document;
        document.documentId.clear();
        document.nextItemId = std::numeric_limits<quint64>::max();
        document.activePlaylistNumber = std::numeric_limits<qint32>::min();
        document.manualCrossfadeDurationMs = std::numeric_limits<qint64>::min();
        const QJsonObject root = playlistDocumentJson(document, true);
        JsonCost fixed = costOfValue(root);
        fixed.characters += kSlackCharactersPerRecord;
        fixed.bytes = QJsonDocument(root).toJson(QJsonDocument::Indented).size() + kSlackBytesPerRecord;
        return fixed;
    }();
    return cost;
}

QString limitMessage(const char* text, qint64 limit)
{
    return QString::fromLatin1(text).arg(limit);
}

} // namespace

QString documentJsonLimitProblem(const QJsonObject& root)
{
    const QJsonArray playlists = root.value(QLatin1String("playlists")).toArray();
    if (playlists.size() > kPlaylistDocumentMaxPlaylists)
        return limitMessage("Playlist document exceeds %1 playlists.", kPlaylistDocumentMaxPlaylists);
    qsizetype clips = 0;
    for (const QJsonValue& playlist : playlists)
        clips += playlist.toObject().value(QLatin1String("items")).toArray().size();
    if (clips > kPlaylistDocumentMaxClips)
        return limitMessage("Playlist document exceeds %1 clips.", kPlaylistDocumentMaxClips);
    QString error;
    if (!countJsonValues(root, &error, nullptr))
        return error;
    return QString();
}

QString documentLimitProblem(const PlaylistDocument& document, bool audioOnly)
{
    const QJsonObject root = playlistDocumentJson(document, audioOnly);
    if (const QString problem = documentJsonLimitProblem(root); !problem.isEmpty())
        return problem;
    if (playlistDocumentText(root).size() > kPlaylistJsonMaxBytes)
        return limitMessage("Playlist file exceeds %1 bytes.", kPlaylistJsonMaxBytes);
    return QString();
}

bool isSurelyWithinDocumentLimits(const PlaylistDocument& document)
{
    if (document.playlists.size() > kPlaylistDocumentMaxPlaylists
        || document.items.size() > kPlaylistDocumentMaxClips)
        return false;
    const auto fitsOneString = [](const QString& text) { return text.size() <= kPlaylistJsonMaxStringLength; };
    JsonCost total = fixedRootCost();
    if (!fitsOneString(document.documentId))
        return false;
    total.characters += document.documentId.size();
    total.bytes += textBytesBound(document.documentId);
    for (const PlaylistInfo& playlist : document.playlists) {
        if (!fitsOneString(playlist.name))
            return false;
        total.values += fixedPlaylistCost().values;
        total.characters += fixedPlaylistCost().characters + playlist.name.size();
        total.bytes += fixedPlaylistCost().bytes + textBytesBound(playlist.name);
    }
    for (const PlaylistItem& item : document.items) {
        if (!fitsOneString(item.filePath) || !fitsOneString(item.displayName))
            return false;
        total.values += fixedClipCost().values;
        total.characters += fixedClipCost().characters + item.filePath.size() + item.displayName.size();
        total.bytes += fixedClipCost().bytes + textBytesBound(item.filePath) + textBytesBound(item.displayName);
    }
    if (!document.macros.isEmpty()) {
        const QJsonArray macros = serializeMacros(document.macros);
        const JsonCost macroCost = costOfValue(macros);
        total.values += macroCost.values;
        total.characters += macroCost.characters;
        total.bytes += indentedBytes(macros, 1);
        if (macroCost.longest > kPlaylistJsonMaxStringLength)
            return false;
    }
    return total.values <= kPlaylistJsonMaxValues && total.characters <= kPlaylistJsonMaxTotalStringLength
        && total.bytes <= kPlaylistJsonMaxBytes;
}

QString documentLimitProblemForEdit(const PlaylistDocument& document)
{
    return isSurelyWithinDocumentLimits(document) ? QString() : documentLimitProblem(document);
}
