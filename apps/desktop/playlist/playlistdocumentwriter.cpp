#include "playlist/playlistdocumentwriter.h"

#include "playlist/macrosection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

namespace {

QJsonValue integer(qint64 value)
{
    return QJsonValue(value);
}

// The optional positions are written as floating-point numbers; integral values up to 2^53
// read back exactly.
QJsonValue floating(qint64 value)
{
    return QJsonValue(static_cast<double>(value));
}

QJsonValue fadeToJson(const PlaylistFadeSettings& fade)
{
    return fadeSettingsToJson(fade.enabled, fade.durationMs);
}

QJsonObject itemToJson(const PlaylistItem& item)
{
    QJsonObject object;
    object.insert(QLatin1String("id"), QString::number(item.id));
    object.insert(QLatin1String("filePath"), item.filePath);
    object.insert(QLatin1String("displayName"), item.displayName);
    object.insert(QLatin1String("sourceType"), sourceTypeName(item.sourceType));
    object.insert(QLatin1String("mediaType"), mediaTypeName(item.mediaType));
    object.insert(QLatin1String("color"), itemColorName(item.color));
    object.insert(QLatin1String("separatorBelow"), item.separatorBelow);
    object.insert(QLatin1String("settings"), serializeItemSettings(item.settings));
    if (item.rowItem != 0)
        object.insert(QLatin1String("rowItem"), QString::number(item.rowItem));
    return object;
}

QJsonObject playlistToJson(const PlaylistInfo& info, const QList<PlaylistItem>& items)
{
    QJsonArray itemArray;
    for (const PlaylistItem& item : items) {
        if (item.playlistNumber == info.number)
            itemArray.append(itemToJson(item));
    }
    QJsonObject object;
    object.insert(QLatin1String("number"), info.number);
    object.insert(QLatin1String("name"), info.name);
    object.insert(QLatin1String("manualCrossfadeEnabled"), info.manualCrossfadeEnabled);
    object.insert(QLatin1String("items"), itemArray);
    if (info.library)
        object.insert(QLatin1String("library"), true);
    if (info.auxOutput > 0)
        object.insert(QLatin1String("auxOutput"), info.auxOutput);
    return object;
}

} // namespace

QJsonObject fadeSettingsToJson(bool enabled, qint64 durationMs)
{
    QJsonObject object;
    object.insert(QLatin1String("enabled"), enabled);
    object.insert(QLatin1String("durationMs"), integer(durationMs));
    return object;
}

QJsonObject serializeItemSettings(const PlaylistItemSettings& s)
{
    QJsonObject object;
    object.insert(QLatin1String("inPointMs"), integer(s.inPointMs));
    object.insert(QLatin1String("startMode"), startModeName(s.startMode));
    object.insert(QLatin1String("endMode"), endModeName(s.endMode));
    object.insert(QLatin1String("fadeIn"), fadeToJson(s.fadeIn));
    object.insert(QLatin1String("fadeOut"), fadeToJson(s.fadeOut));
    object.insert(QLatin1String("endCrossfade"), fadeToJson(s.endCrossfade));
    object.insert(QLatin1String("nominalVolumeTenthsDb"), s.nominalVolumeTenthsDb);
    object.insert(QLatin1String("nominalAudioDelayFrames"), s.nominalAudioDelayFrames);
    object.insert(QLatin1String("outPointMs"),
                  s.outPointMs ? integer(*s.outPointMs) : QJsonValue(QJsonValue::Null));
    object.insert(QLatin1String("gotoTargetItemId"),
                  s.gotoTargetItemId != 0 ? QJsonValue(QString::number(s.gotoTargetItemId))
                                          : QJsonValue(QJsonValue::Null));
    object.insert(QLatin1String("repeatCount"),
                  s.repeatCount != 0 ? QJsonValue(s.repeatCount) : QJsonValue(QJsonValue::Null));
    object.insert(QLatin1String("repeatEndMode"), repeatEndModeName(s.repeatEndMode));

    const bool anyTrim = std::any_of(s.channelTrimTenthsDb.begin(), s.channelTrimTenthsDb.end(),
                                     [](qint32 trim) { return trim != 0; });
    if (anyTrim) {
        QJsonArray trims;
        for (qint32 trim : s.channelTrimTenthsDb)
            trims.append(trim);
        object.insert(QLatin1String("channelTrimTenthsDb"), trims);
    }
    if (s.audioChannelMask >= 0)
        object.insert(QLatin1String("audioChannelMask"), s.audioChannelMask);
    if (s.thumbnailPositionMs)
        object.insert(QLatin1String("thumbnailPositionMs"), floating(*s.thumbnailPositionMs));
    if (s.showStartMs)
        object.insert(QLatin1String("showStartMs"), floating(*s.showStartMs));
    if (s.showEndMs)
        object.insert(QLatin1String("showEndMs"), floating(*s.showEndMs));
    if (s.rowTiming == PlaylistRowTiming::Repeat)
        object.insert(QLatin1String("rowTiming"), QStringLiteral("repeat"));
    if (s.rowStartMs > 0)
        object.insert(QLatin1String("rowStartMs"), floating(s.rowStartMs));
    if (s.rowLength == PlaylistRowLength::Out1)
        object.insert(QLatin1String("rowLength"), QStringLiteral("out1"));
    if (s.aspectMode != PlaylistAspectMode::Fit)
        object.insert(QLatin1String("aspectMode"), aspectModeName(s.aspectMode));
    return object;
}

QByteArray serializePlaylistDocument(const PlaylistDocument& document, bool audioOnly)
{
    return playlistDocumentText(playlistDocumentJson(document, audioOnly));
}

QJsonObject playlistDocumentJson(const PlaylistDocument& document, bool audioOnly)
{
    QJsonArray playlists;
    for (const PlaylistInfo& info : document.playlists)
        playlists.append(playlistToJson(info, document.items));

    QJsonObject root;
    root.insert(QLatin1String("format"), QStringLiteral("plovis-playlist"));
    root.insert(QLatin1String("version"), 1);
    root.insert(QLatin1String("documentId"), document.documentId);
    root.insert(QLatin1String("nextItemId"), QString::number(document.nextItemId));
    root.insert(QLatin1String("macros"), serializeMacros(document.macros));
    root.insert(QLatin1String("activePlaylistNumber"), document.activePlaylistNumber);
    root.insert(QLatin1String("playlists"), playlists);
    root.insert(QLatin1String("manualCrossfadeDurationMs"),
                integer(document.manualCrossfadeDurationMs));
    if (audioOnly)
        root.insert(QLatin1String("audioOnly"), true);
    return root;
}

QByteArray playlistDocumentText(const QJsonObject& root)
{
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
