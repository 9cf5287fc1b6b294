#include "playlist/playlistdocumentreader.h"
#include "playlist/playlistdocumentreader_p.h"

#include "playlist/clipids.h"
#include "playlist/macrosection.h"
#include "playlist/uuidtext.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QList>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString keyPath(const QString& path, const QString& key)
{
    return path + u'.' + key;
}

bool fail(QString* errorText, const QString& message)
{
    return setErrorText(errorText, message);
}

QString playlistPath(qsizetype playlistIndex)
{
    return QStringLiteral("root.playlists[%1]").arg(playlistIndex);
}

bool readOptionalMs(const QJsonObject& object, const QString& key, PlaylistOptionalMs& out,
                    QString* errorText, const QString& path)
{
    out.reset();
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    qint64 ms = 0;
    if (!readJsonInteger(object, key, 0, kPlaylistJsonMaxSafeInteger, ms, errorText, path))
        return false;
    out = ms;
    return true;
}

bool readGotoTarget(const QJsonObject& object, quint64& target, QString* errorText,
                    const QString& path)
{
    target = 0;
    const QJsonValue value = object.value(QLatin1String("gotoTargetItemId"));
    if (value.isUndefined() || value.isNull())
        return true;
    const quint64 id = value.isString() ? positiveIdFromText(value.toString()) : 0;
    if (id == 0)
        return fail(errorText, QStringLiteral("%1.gotoTargetItemId must be a positive integer "
                                              "string or null.")
                                   .arg(path));
    target = id;
    return true;
}

bool readRepeat(const QJsonObject& object, PlaylistItemSettings& s, QString* errorText,
                const QString& path)
{
    s.repeatCount = 0;
    s.repeatEndMode = PlaylistRepeatEndMode::Pause;
    const QString countKey = QStringLiteral("repeatCount");
    const QJsonValue count = object.value(countKey);
    const QJsonValue endMode = object.value(QLatin1String("repeatEndMode"));
    if (count.isUndefined() != endMode.isUndefined())
        return fail(errorText, QStringLiteral("%1.repeatCount and %1.repeatEndMode must be "
                                              "provided together.")
                                   .arg(path));
    if (count.isUndefined())
        return true;
    if (!count.isNull() && !readJsonInt(object, countKey, 1, 9999, s.repeatCount, errorText, path))
        return false;
    if (!endMode.isNull()
        && !(endMode.isString() && parseRepeatEndMode(endMode.toString(), s.repeatEndMode)))
        return fail(errorText, QStringLiteral("%1.repeatEndMode is not supported.").arg(path));
    return true;
}

bool readChannelTrims(const QJsonObject& object, PlaylistItemSettings& s, QString* errorText,
                      const QString& path)
{
    s.channelTrimTenthsDb.fill(0);
    const QJsonValue value = object.value(QLatin1String("channelTrimTenthsDb"));
    if (value.isUndefined())
        return true;
    const auto refuse = [&] {
        return fail(errorText,
                    QStringLiteral("%1.channelTrimTenthsDb is not supported.").arg(path));
    };
    if (!value.isArray())
        return refuse();
    const QJsonArray trims = value.toArray();
    if (trims.size() > kPlaylistChannelCount)
        return refuse();
    for (const QJsonValue& trim : trims) {
        if (!trim.isDouble())
            return refuse();
    }
    for (qsizetype i = 0; i < trims.size(); ++i) {
        const std::optional<qint64> exact = jsonExactInteger(trims.at(i));
        qint64 trim = 0;
        if (exact && *exact >= std::numeric_limits<qint32>::min()
            && *exact <= std::numeric_limits<qint32>::max())
            trim = *exact;
        s.channelTrimTenthsDb[static_cast<size_t>(i)] =
            static_cast<qint32>(std::clamp<qint64>(trim, -600, 120));
    }
    return true;
}

bool readSettingsTail(const QJsonObject& object, PlaylistItemSettings& s, QString* errorText,
                      const QString& path)
{
    if (object.contains(QLatin1String("nominalAudioDelayFrames"))
        && !readJsonInt(object, QStringLiteral("nominalAudioDelayFrames"), 0, 6,
                        s.nominalAudioDelayFrames, errorText, path))
        return false;
    if (!readChannelTrims(object, s, errorText, path))
        return false;
    s.audioChannelMask = -1;
    if (object.contains(QLatin1String("audioChannelMask"))
        && !readJsonInt(object, QStringLiteral("audioChannelMask"), -1, 65535,
                        s.audioChannelMask, errorText, path))
        return false;
    if (!readOptionalMs(object, QStringLiteral("thumbnailPositionMs"), s.thumbnailPositionMs,
                        errorText, path)
        || !readOptionalMs(object, QStringLiteral("showStartMs"), s.showStartMs, errorText, path)
        || !readOptionalMs(object, QStringLiteral("showEndMs"), s.showEndMs, errorText, path))
        return false;
    s.rowTiming = object.value(QLatin1String("rowTiming")) == QJsonValue(QStringLiteral("repeat"))
        ? PlaylistRowTiming::Repeat
        : PlaylistRowTiming::Once;
    s.rowLength = object.value(QLatin1String("rowLength")) == QJsonValue(QStringLiteral("out1"))
        ? PlaylistRowLength::Out1
        : PlaylistRowLength::Longest;
    s.rowStartMs = 0;
    if (object.contains(QLatin1String("rowStartMs"))
        && !readJsonInteger(object, QStringLiteral("rowStartMs"), 0, kPlaylistJsonMaxSafeInteger,
                            s.rowStartMs, errorText, path))
        return false;
    s.aspectMode = PlaylistAspectMode::Fit;
    const QJsonValue aspect = object.value(QLatin1String("aspectMode"));
    if (!aspect.isUndefined()
        && !(aspect.isString() && parseAspectMode(aspect.toString(), s.aspectMode)))
        return fail(errorText, QStringLiteral("%1.aspectMode is not supported.").arg(path));
    return readJsonInt(object, QStringLiteral("nominalVolumeTenthsDb"),
                       std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                       s.nominalVolumeTenthsDb, errorText, path);
}

// Reading state of one call; discarded at its end.
struct ReadState {
    const PlaylistCancelFlag* cancelFlag = nullptr;
    QString* errorText = nullptr;
    PlaylistDocument document;
    QSet<qint32> playlistNumbers;
    QSet<quint64> clipIds;
    QSet<quint64> skippedIds;
    qsizetype clipEntries = 0;
};

bool readRootHeader(const QJsonObject& root, ReadState& state, bool& audioOnly)
{
    QString* errorText = state.errorText;
    const QString rootPath = QStringLiteral("root");
    if (root.value(QLatin1String("format")).toString() != QLatin1String("plovis-playlist"))
        return fail(errorText, QStringLiteral("This is not a Orvane playlist document."));
    qint32 version = 0;
    if (!readJsonInt(root, QStringLiteral("version"), 1, std::numeric_limits<qint32>::max(),
                     version, errorText, rootPath))
        return false;
    if (version != 1)
        return fail(errorText,
                    QStringLiteral("Playlist document version %1 is not supported.").arg(version));
    if (root.contains(QLatin1String("nextItemId"))) {
        QString text;
        if (!readJsonString(root, QStringLiteral("nextItemId"), text, errorText, rootPath))
            return false;
        bool ok = false;
        const quint64 next = text.toULongLong(&ok, 10);
        if (!ok || next == 0 || QString::number(next) != text)
            return fail(errorText,
                        QStringLiteral("root.nextItemId must be a positive integer ID string."));
        state.document.nextItemId = next;
    }
    if (root.contains(QLatin1String("documentId"))) {
        const QJsonValue id = root.value(QLatin1String("documentId"));
        if (!id.isString() || !isValidUuidText(id.toString()))
            return fail(errorText, QStringLiteral("root.documentId must be a UUID."));
        state.document.documentId = id.toString();
    }
    if (root.contains(QLatin1String("audioOnly"))
        && !readJsonBool(root, QStringLiteral("audioOnly"), audioOnly, errorText, rootPath))
        return false;
    std::optional<QList<MacroDefinition>> macros =
        parseMacros(root.value(QLatin1String("macros")), errorText);
    if (!macros)
        return false;
    state.document.macros = std::move(*macros);
    if (root.contains(QLatin1String("manualCrossfadeDurationMs"))
        && !readJsonInteger(root, QStringLiteral("manualCrossfadeDurationMs"), 100, 60000,
                            state.document.manualCrossfadeDurationMs, errorText, rootPath))
        return false;
    return readJsonInt(root, QStringLiteral("activePlaylistNumber"), 1,
                       std::numeric_limits<qint32>::max(), state.document.activePlaylistNumber,
                       errorText, rootPath);
}

bool readClip(const QJsonValue& entry, const QString& path, qint32 playlistNumber, int& row,
              ReadState& state)
{
    QString* errorText = state.errorText;
    if (!entry.isObject())
        return fail(errorText, QStringLiteral("%1 must be an object.").arg(path));
    const QJsonObject object = entry.toObject();
    PlaylistItem item;
    QString idText;
    if (!readJsonString(object, QStringLiteral("id"), idText, errorText, path))
        return false;
    item.id = positiveIdFromText(idText);
    if (item.id == 0)
        return fail(errorText, QStringLiteral("%1.id must be a positive integer string.").arg(path));
    if (state.clipIds.contains(item.id))
        return fail(errorText, QStringLiteral("Playlist clip ID %1 is duplicated.").arg(item.id));
    state.clipIds.insert(item.id);
    item.playlistNumber = playlistNumber;

    QString sourceType;
    QString mediaType;
    if (!readJsonString(object, QStringLiteral("filePath"), item.filePath, errorText, path)
        || !readJsonString(object, QStringLiteral("displayName"), item.displayName, errorText,
                           path)
        || !readJsonString(object, QStringLiteral("sourceType"), sourceType, errorText, path))
        return false;
    if (sourceType == QLatin1String("uvc")) {
        warnSkippedLiveInput(item.id, item.displayName, path);
        state.skippedIds.insert(item.id);
        return true;
    }
    if (!readJsonString(object, QStringLiteral("mediaType"), mediaType, errorText, path))
        return false;
    if (isRemovedItemKind(sourceType, mediaType)) {
        warnSkippedRemovedKind(item.id, item.filePath, path);
        state.skippedIds.insert(item.id);
        return true;
    }
    item.row = ++row;
    if (!parseSourceType(sourceType, item.sourceType))
        return fail(errorText, QStringLiteral("%1.sourceType is not supported.").arg(path));
    if (!parseMediaType(mediaType, item.mediaType))
        return fail(errorText, QStringLiteral("%1.mediaType is not supported.").arg(path));
    const QJsonValue color = object.value(QLatin1String("color"));
    if (!color.isUndefined() && !(color.isString() && parseItemColor(color.toString(), item.color)))
        return fail(errorText, QStringLiteral("%1.color is not supported.").arg(path));
    if (object.contains(QLatin1String("separatorBelow"))
        && !readJsonBool(object, QStringLiteral("separatorBelow"), item.separatorBelow, errorText,
                         path))
        return false;
    if (!parseItemSettings(object.value(QLatin1String("settings")), item.settings, errorText,
                           path + QStringLiteral(".settings")))
        return false;
    const QJsonValue rowItem = object.value(QLatin1String("rowItem"));
    if (!rowItem.isUndefined())
        item.rowItem = positiveIdFromText(rowItem.toString());
    // Anything but false keeps the mark: a damaged mark must not make a peer's file servable.
    const QJsonValue peerNamed = object.value(QLatin1String("peerNamed"));
    item.peerNamed = !peerNamed.isUndefined() && !(peerNamed.isBool() && !peerNamed.toBool());
    state.document.items.append(std::move(item));
    return true;
}

bool readPlaylist(const QJsonValue& entry, qsizetype playlistIndex, ReadState& state)
{
    const QString path = playlistPath(playlistIndex);
    QString* errorText = state.errorText;
    if (!entry.isObject())
        return fail(errorText, QStringLiteral("%1 must be an object.").arg(path));
    const QJsonObject object = entry.toObject();
    PlaylistInfo info;
    if (object.contains(QLatin1String("manualCrossfadeEnabled"))
        && !readJsonBool(object, QStringLiteral("manualCrossfadeEnabled"),
                         info.manualCrossfadeEnabled, errorText, path))
        return false;
    if (object.contains(QLatin1String("library"))
        && !readJsonBool(object, QStringLiteral("library"), info.library, errorText, path))
        return false;
    if (object.contains(QLatin1String("auxOutput"))
        && !readJsonInt(object, QStringLiteral("auxOutput"), 0, 3, info.auxOutput, errorText,
                        path))
        return false;
    if (!readJsonInt(object, QStringLiteral("number"), 1, std::numeric_limits<qint32>::max(),
                     info.number, errorText, path)
        || !readJsonString(object, QStringLiteral("name"), info.name, errorText, path))
        return false;
    const QJsonValue mode = object.value(QLatin1String("mode"));
    if (!mode.isUndefined() && !(mode.isString() && isKnownPlaylistMode(mode.toString())))
        return fail(errorText, QStringLiteral("%1.mode is not supported.").arg(path));
    if (state.playlistNumbers.contains(info.number))
        return fail(errorText,
                    QStringLiteral("Playlist number %1 is duplicated.").arg(info.number));
    state.playlistNumbers.insert(info.number);
    state.document.playlists.append(info);

    const QJsonValue itemsValue = object.value(QLatin1String("items"));
    if (!itemsValue.isArray())
        return fail(errorText, QStringLiteral("%1.items must be an array.").arg(path));
    const QJsonArray items = itemsValue.toArray();
    if (state.clipEntries + items.size() > kPlaylistDocumentMaxClips)
        return fail(errorText, QStringLiteral("Playlist document exceeds %1 clips.")
                                   .arg(kPlaylistDocumentMaxClips));
    state.clipEntries += items.size();
    int row = 0;
    for (qsizetype j = 0; j < items.size(); ++j) {
        if (checkImportCancelled(state.cancelFlag, errorText))
            return false;
        if (!readClip(items.at(j), clipPath(playlistIndex, j), info.number, row, state))
            return false;
    }
    return true;
}

bool readPlaylists(const QJsonObject& root, ReadState& state)
{
    QString* errorText = state.errorText;
    const QJsonValue value = root.value(QLatin1String("playlists"));
    if (!value.isArray())
        return fail(errorText, QStringLiteral("root.playlists must be an array."));
    const QJsonArray playlists = value.toArray();
    if (playlists.size() > kPlaylistDocumentMaxPlaylists)
        return fail(errorText, QStringLiteral("Playlist document exceeds %1 playlists.")
                                   .arg(kPlaylistDocumentMaxPlaylists));
    for (qsizetype i = 0; i < playlists.size(); ++i) {
        if (checkImportCancelled(state.cancelFlag, errorText))
            return false;
        if (!readPlaylist(playlists.at(i), i, state))
            return false;
    }
    return true;
}

} // namespace

bool checkImportCancelled(const PlaylistCancelFlag* cancelFlag, QString* errorText)
{
    if (!cancelFlag || !cancelFlag->load(std::memory_order_relaxed))
        return false;
    setErrorText(errorText, QStringLiteral("Playlist import was cancelled."));
    return true;
}

bool checkJsonStringLimits(qsizetype& total, const QString& text, QString* errorText)
{
    if (text.size() > kPlaylistJsonMaxStringLength)
        return fail(errorText, QStringLiteral("Playlist JSON string exceeds %1 characters.")
                                   .arg(kPlaylistJsonMaxStringLength));
    total += text.size();
    if (total > kPlaylistJsonMaxTotalStringLength)
        return fail(errorText, QStringLiteral("Playlist JSON strings exceed %1 characters in total.")
                                   .arg(kPlaylistJsonMaxTotalStringLength));
    return true;
}

bool countJsonValues(const QJsonObject& root, QString* errorText,
                     const PlaylistCancelFlag* cancelFlag)
{
    const auto tooMany = [&] {
        return fail(errorText, QStringLiteral("Playlist JSON exceeds %1 values.")
                                   .arg(kPlaylistJsonMaxValues));
    };
    QList<QJsonValue> pending{QJsonValue(root)};
    qsizetype visited = 0;
    qsizetype stringTotal = 0;
    while (!pending.isEmpty()) {
        if (checkImportCancelled(cancelFlag, errorText))
            return false;
        const QJsonValue value = pending.takeLast();
        if (++visited > kPlaylistJsonMaxValues)
            return tooMany();
        switch (value.type()) {
        case QJsonValue::String:
            if (!checkJsonStringLimits(stringTotal, value.toString(), errorText))
                return false;
            break;
        case QJsonValue::Array: {
            const QJsonArray array = value.toArray();
            if (visited + pending.size() + array.size() > kPlaylistJsonMaxValues)
                return tooMany();
            for (const QJsonValue& element : array)
                pending.append(element);
            break;
        }
        case QJsonValue::Object: {
            const QJsonObject object = value.toObject();
            if (visited + pending.size() + object.size() > kPlaylistJsonMaxValues)
                return tooMany();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                if (!checkJsonStringLimits(stringTotal, it.key(), errorText))
                    return false;
                pending.append(it.value());
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

bool readJsonBool(const QJsonObject& object, const QString& key, bool& out, QString* errorText,
                  const QString& path)
{
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        return fail(errorText, QStringLiteral("%1 must be true or false.").arg(keyPath(path, key)));
    out = value.toBool();
    return true;
}

bool readJsonString(const QJsonObject& object, const QString& key, QString& out,
                    QString* errorText, const QString& path)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return fail(errorText, QStringLiteral("%1 must be a string.").arg(keyPath(path, key)));
    out = value.toString();
    return true;
}

bool readJsonInteger(const QJsonObject& object, const QString& key, qint64 minimum,
                     qint64 maximum, qint64& out, QString* errorText, const QString& path)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return fail(errorText, QStringLiteral("%1 must be an integer.").arg(keyPath(path, key)));
    const std::optional<qint64> exact = jsonExactInteger(value);
    if (!exact || *exact < minimum || *exact > maximum)
        return fail(errorText, QStringLiteral("%1 is outside the supported integer range.")
                                   .arg(keyPath(path, key)));
    out = *exact;
    return true;
}

bool readJsonInt(const QJsonObject& object, const QString& key, qint32 minimum, qint32 maximum,
                 qint32& out, QString* errorText, const QString& path)
{
    qint64 wide = 0;
    if (!readJsonInteger(object, key, minimum, maximum, wide, errorText, path))
        return false;
    out = static_cast<qint32>(wide);
    return true;
}

bool readFadeSettings(const QJsonObject& object, const QString& key, PlaylistFadeSettings& out,
                      QString* errorText, const QString& path)
{
    const QJsonValue value = object.value(key);
    if (!value.isObject())
        return fail(errorText, QStringLiteral("%1 must be an object.").arg(keyPath(path, key)));
    const QJsonObject fadeObject = value.toObject();
    const QString fadePath = keyPath(path, key);
    PlaylistFadeSettings fade;
    if (!readJsonBool(fadeObject, QStringLiteral("enabled"), fade.enabled, errorText, fadePath)
        || !readJsonInteger(fadeObject, QStringLiteral("durationMs"), 0,
                            kPlaylistJsonMaxSafeInteger, fade.durationMs, errorText, fadePath))
        return false;
    out = fade;
    return true;
}

bool readOptionalFadeSettings(const QJsonObject& object, const QString& key,
                              PlaylistFadeSettings& out, QString* errorText,
                              const QString& path)
{
    if (!object.contains(key))
        return true;
    return readFadeSettings(object, key, out, errorText, path);
}

bool parseItemSettings(const QJsonValue& value, PlaylistItemSettings& settings,
                       QString* errorText, const QString& path)
{
    if (!value.isObject())
        return fail(errorText, QStringLiteral("%1 must be an object.").arg(path));
    const QJsonObject object = value.toObject();
    PlaylistItemSettings s = settings;
    if (!readJsonInteger(object, QStringLiteral("inPointMs"), 0, kPlaylistJsonMaxSafeInteger,
                         s.inPointMs, errorText, path))
        return false;
    if (object.value(QLatin1String("outPointMs")).isNull()) {
        s.outPointMs.reset();
    } else {
        qint64 outPoint = 0;
        if (!readJsonInteger(object, QStringLiteral("outPointMs"), 0, kPlaylistJsonMaxSafeInteger,
                             outPoint, errorText, path))
            return false;
        s.outPointMs = outPoint;
    }
    QString mode;
    if (!readJsonString(object, QStringLiteral("startMode"), mode, errorText, path))
        return false;
    if (!parseStartMode(mode, s.startMode))
        return fail(errorText, QStringLiteral("%1.startMode is not supported.").arg(path));
    if (!readJsonString(object, QStringLiteral("endMode"), mode, errorText, path))
        return false;
    if (!parseEndMode(mode, s.endMode))
        return fail(errorText, QStringLiteral("%1.endMode is not supported.").arg(path));
    if (!readFadeSettings(object, QStringLiteral("fadeIn"), s.fadeIn, errorText, path)
        || !readFadeSettings(object, QStringLiteral("fadeOut"), s.fadeOut, errorText, path)
        || !readOptionalFadeSettings(object, QStringLiteral("endCrossfade"), s.endCrossfade,
                                     errorText, path))
        return false;
    if (!readGotoTarget(object, s.gotoTargetItemId, errorText, path)
        || !readRepeat(object, s, errorText, path) || !readSettingsTail(object, s, errorText, path))
        return false;
    settings = s;
    return true;
}

bool isRemovedItemKind(const QString& sourceType, const QString& mediaType)
{
    return sourceType == QLatin1String("powerpoint") || sourceType == QLatin1String("pdf")
        || mediaType == QLatin1String("presentation") || mediaType == QLatin1String("pdf");
}

bool isKnownPlaylistMode(const QString& mode)
{
    return mode == QLatin1String("standard") || mode == QLatin1String("bgm");
}

quint64 positiveIdFromText(const QString& text)
{
    bool ok = false;
    const quint64 id = text.toULongLong(&ok, 10);
    return ok ? id : 0;
}

quint64 positiveIdFromUtf8(QByteArrayView utf8)
{
    // Plain digits, the written form, without a QString; anything else as QString reads it.
    if (utf8.isEmpty() || utf8.size() > 20)
        return positiveIdFromText(QString::fromUtf8(utf8));
    quint64 id = 0;
    for (const char c : utf8) {
        const unsigned digit = unsigned(c) - '0';
        if (digit > 9)
            return positiveIdFromText(QString::fromUtf8(utf8));
        if (id > (std::numeric_limits<quint64>::max() - digit) / 10)
            return 0;
        id = id * 10 + digit;
    }
    return id;
}

void warnSkippedLiveInput(quint64 id, const QString& displayName, const QString& path)
{
    qWarning().noquote() << "Skipped removed live input item" << id << displayName << "(" << path
                         << ")";
}

void warnSkippedRemovedKind(quint64 id, const QString& filePath, const QString& path)
{
    qWarning().noquote() << "Skipped removed PDF/PowerPoint item" << id << filePath << "(" << path
                         << ")";
}

QString clipPath(qsizetype playlistIndex, qsizetype clipIndex)
{
    return QStringLiteral("%1.items[%2]").arg(playlistPath(playlistIndex)).arg(clipIndex);
}

bool finishReadDocument(PlaylistDocument& document, const QSet<quint64>& skippedIds,
                        const QSet<qint32>& playlistNumbers, QString* errorText)
{
    // A GOTO to a skipped clip has no destination any more.
    if (!skippedIds.isEmpty()) {
        for (PlaylistItem& item : document.items) {
            if (skippedIds.contains(item.settings.gotoTargetItemId))
                item.settings.gotoTargetItemId = 0;
        }
    }
    if (document.playlists.isEmpty())
        return fail(errorText, QStringLiteral("The playlist document contains no playlists."));
    if (!playlistNumbers.contains(document.activePlaylistNumber))
        return fail(errorText, QStringLiteral("The active playlist number does not exist."));
    const std::optional<quint64> next = computeNextClipId(document, errorText);
    if (!next)
        return false;
    document.nextItemId = *next;
    return true;
}

std::optional<PlaylistDocument> parsePlaylistDocumentTree(const QByteArray& bytes,
                                                          QString* errorText,
                                                          const PlaylistCancelFlag* cancelFlag,
                                                          bool* audioOnly)
{
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parseError);
    if (checkImportCancelled(cancelFlag, errorText))
        return std::nullopt;
    if (parseError.error != QJsonParseError::NoError) {
        fail(errorText, QStringLiteral("Invalid JSON at offset %1: %2")
                            .arg(parseError.offset)
                            .arg(parseError.errorString()));
        return std::nullopt;
    }
    if (!json.isObject()) {
        fail(errorText, QStringLiteral("The playlist document root must be an object."));
        return std::nullopt;
    }
    const QJsonObject root = json.object();
    if (!countJsonValues(root, errorText, cancelFlag))
        return std::nullopt;

    ReadState state;
    state.cancelFlag = cancelFlag;
    state.errorText = errorText;
    bool audioOnlyRead = false;
    if (!readRootHeader(root, state, audioOnlyRead) || !readPlaylists(root, state)
        || !finishReadDocument(state.document, state.skippedIds, state.playlistNumbers, errorText))
        return std::nullopt;
    if (audioOnly)
        *audioOnly = audioOnlyRead;
    if (errorText)
        errorText->clear();
    return std::move(state.document);
}

std::optional<PlaylistDocument> parsePlaylistDocument(const QByteArray& bytes, QString* errorText,
                                                      const PlaylistCancelFlag* cancelFlag,
                                                      bool* audioOnly)
{
    if (checkImportCancelled(cancelFlag, errorText))
        return std::nullopt;
    if (bytes.size() > kPlaylistJsonMaxBytes) {
        fail(errorText,
             QStringLiteral("Playlist JSON exceeds %1 bytes.").arg(kPlaylistJsonMaxBytes));
        return std::nullopt;
    }
    PlaylistDocument document;
    bool audioOnlyRead = false;
    switch (readPlaylistDocumentStream(bytes, cancelFlag, document, audioOnlyRead)) {
    case StreamReadOutcome::Read:
        if (audioOnly)
            *audioOnly = audioOnlyRead;
        if (errorText)
            errorText->clear();
        return document;
    case StreamReadOutcome::Cancelled:
        checkImportCancelled(cancelFlag, errorText);
        return std::nullopt;
    case StreamReadOutcome::NotTaken:
        break;
    }
    // Refused (or unusual) documents are read again over the tree, which finds the first
    // problem in the documented order and words it.
    return parsePlaylistDocumentTree(bytes, errorText, cancelFlag, audioOnly);
}
