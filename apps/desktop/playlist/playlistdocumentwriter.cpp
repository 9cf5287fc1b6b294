/*
 * Writes the playlist document, or a single clip, settings or fade object of it, as JSON. One set
 * of template functions walks the model and sends keys and values to a sink, and the sink decides
 * the form: JsonTreeSink builds a QJsonObject, JsonTextSink produces the text directly, and a
 * PlaylistDocumentSink takes the same calls from outside. Every value in an object must directly
 * follow its key call, and every begin needs its matching end. Because the forms share the walk, a
 * change to a key or to a rule for leaving one out reaches them all.
 */
#include "playlist/playlistdocumentwriter.h"

#include "playlist/enumtexts.h"
#include "playlist/jsonstreamwriter.h"
#include "playlist/macrosection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVarLengthArray>

#include <algorithm>

namespace {

// Builds the QJsonObject form from the same calls the text writer takes.
class JsonTreeSink
{
public:
    // The pending key is stored with the new level, since the keys written inside it will
    // overwrite m_key.
    void beginObject() { m_levels.append({pendingKey(), {}, {}, false}); }
    void endObject() { closeLevel(); }
    void beginArray() { m_levels.append({pendingKey(), {}, {}, true}); }
    void endArray() { closeLevel(); }
    // Only a view is kept until the value is put, so the name must stay alive that long; the
    // writers below pass literals.
    void key(QLatin1StringView name) { m_key = name; }
    void string(QStringView text) { put(text.toString()); }
    // The copy into a QString is needed: decimal passes a view of a buffer on its own stack.
    void string(QLatin1StringView text) { put(QString(text)); }
    void integer(qint64 value) { put(QJsonValue(value)); }
    void floating(double value) { put(QJsonValue(value)); }
    void boolean(bool value) { put(QJsonValue(value)); }
    void null() { put(QJsonValue(QJsonValue::Null)); }
    void macros(const QList<MacroDefinition>& macros) { put(serializeMacros(macros)); }

    // Meaningful only after the outermost endObject, as m_result is set when the last open level
    // closes.
    QJsonObject takeObject() { return m_result.toObject(); }

private:
    struct Level {
        QLatin1StringView key;  // of this container in its parent
        QJsonObject object;
        QJsonArray array;
        bool isArray;
    };

    QLatin1StringView pendingKey() const { return m_key; }

    // Closes the innermost container and hands it to its parent as a value. The level is removed
    // before put is called, because put writes into whatever is then the last level.
    void closeLevel()
    {
        Level level = std::move(m_levels.back());
        m_levels.removeLast();
        // Brings back the container's own key. When a clip's "settings" object closes, m_key still
        // holds the last key written inside it, and the insert would go under that name.
        m_key = level.key;
        if (level.isArray)
            put(level.array);
        else
            put(level.object);
    }

    // With no level open the value is the result itself. In an array the key is ignored; in an
    // object a repeated key would replace the earlier value.
    void put(const QJsonValue& value)
    {
        if (m_levels.isEmpty())
            m_result = value;
        else if (m_levels.back().isArray)
            m_levels.back().array.append(value);
        else
            m_levels.back().object.insert(m_key, value);
    }

    // The deepest nesting is root, playlists, playlist, items, clip, settings and one fade or the
    // trims, 7 levels, so the inline room for 8 avoids a heap allocation for the list. Macros
    // arrive as one finished value and add no level.
    QVarLengthArray<Level, 8> m_levels;
    QLatin1StringView m_key;
    QJsonValue m_result;
};

// The text writer, with the macro array taken from its QJsonDocument text: macros are few, and
// their settings patches are arbitrary JSON that QJsonDocument already writes.
class JsonTextSink : public JsonStreamWriter
{
public:
    using JsonStreamWriter::JsonStreamWriter;
    void macros(const QList<MacroDefinition>& macros)
    {
        indentedDocument(QJsonDocument(serializeMacros(macros)).toJson(QJsonDocument::Indented));
    }
};

template <typename Out, typename Enum>
void enumText(Out& out, const EnumTexts<Enum>& texts, Enum value)
{
    // A value without a text in the table is written under its name instead, so the key never
    // stands without a value.
    if (const std::optional<QLatin1StringView> text = texts.text(value))
        out.string(*text);
    else
        out.string(QStringView(texts.name(value)));
}

// Writes an id as a decimal text, which keeps values above 2^53 exact. The largest quint64 has 20
// digits, so the buffer suffices. Digits come out last first, 305 as 5, 0, 3, and are then
// reversed; the do loop gives 0 its one digit.
template <typename Out>
void decimal(Out& out, quint64 value)
{
    char digits[20];
    qsizetype size = 0;
    do {
        digits[size++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::reverse(digits, digits + size);
    out.string(QLatin1StringView(digits, size));
}

// Every writer below emits its keys in ascending order, the order of a QJsonObject.

template <typename Out>
void writeFade(Out& out, bool enabled, qint64 durationMs)
{
    out.beginObject();
    out.key(QLatin1StringView("durationMs"));
    out.integer(durationMs);
    out.key(QLatin1StringView("enabled"));
    out.boolean(enabled);
    out.endObject();
}

template <typename Out>
void writeFade(Out& out, QLatin1StringView key, const PlaylistFadeSettings& fade)
{
    out.key(key);
    writeFade(out, fade.enabled, fade.durationMs);
}

// The optional positions are written as floating-point numbers; integral values up to 2^53
// read back exactly.
template <typename Out>
void writeOptionalPosition(Out& out, QLatin1StringView key, const PlaylistOptionalMs& ms)
{
    // An empty position writes no key at all; the reader takes absence as no position.
    if (!ms)
        return;
    out.key(key);
    out.floating(static_cast<double>(*ms));
}

template <typename Out>
void writeSettings(Out& out, const PlaylistItemSettings& s)
{
    // Members left out at their default rely on readInto restoring the same value: Fit, mask -1,
    // trims 0, Longest, row start 0 and Once. Changing one of these defaults on one side only
    // would alter settings on the way through a file.
    out.beginObject();
    if (s.aspectMode != PlaylistAspectMode::Fit) {
        out.key(QLatin1StringView("aspectMode"));
        enumText(out, aspectModeTexts(), s.aspectMode);
    }
    if (s.audioChannelMask >= 0) {
        out.key(QLatin1StringView("audioChannelMask"));
        out.integer(s.audioChannelMask);
    }
    const bool anyTrim = std::any_of(s.channelTrimTenthsDb.begin(), s.channelTrimTenthsDb.end(),
                                     [](qint32 trim) { return trim != 0; });
    // A single trim other than 0 brings out the whole array, zeros included, because the position
    // of an entry is its channel.
    if (anyTrim) {
        out.key(QLatin1StringView("channelTrimTenthsDb"));
        out.beginArray();
        for (qint32 trim : s.channelTrimTenthsDb)
            out.integer(trim);
        out.endArray();
    }
    writeFade(out, QLatin1StringView("endCrossfade"), s.endCrossfade);
    out.key(QLatin1StringView("endMode"));
    enumText(out, endModeTexts(), s.endMode);
    writeFade(out, QLatin1StringView("fadeIn"), s.fadeIn);
    writeFade(out, QLatin1StringView("fadeOut"), s.fadeOut);
    out.key(QLatin1StringView("gotoTargetItemId"));
    // No target is written as null and not as "0", which the reader would refuse.
    if (s.gotoTargetItemId != 0)
        decimal(out, s.gotoTargetItemId);
    else
        out.null();
    out.key(QLatin1StringView("inPointMs"));
    out.integer(s.inPointMs);
    out.key(QLatin1StringView("nominalAudioDelayFrames"));
    out.integer(s.nominalAudioDelayFrames);
    out.key(QLatin1StringView("nominalVolumeTenthsDb"));
    out.integer(s.nominalVolumeTenthsDb);
    out.key(QLatin1StringView("outPointMs"));
    if (s.outPointMs)
        out.integer(*s.outPointMs);
    else
        out.null();
    out.key(QLatin1StringView("repeatCount"));
    // A count of 0 becomes null, since the reader accepts numbers from 1 to 9999 only. The key
    // stays because repeatEndMode is always written and the reader wants both or neither.
    if (s.repeatCount != 0)
        out.integer(s.repeatCount);
    else
        out.null();
    out.key(QLatin1StringView("repeatEndMode"));
    enumText(out, repeatEndModeTexts(), s.repeatEndMode);
    if (s.rowLength == PlaylistRowLength::Out1) {
        out.key(QLatin1StringView("rowLength"));
        out.string(QLatin1StringView("out1"));
    }
    if (s.rowStartMs > 0) {
        out.key(QLatin1StringView("rowStartMs"));
        out.floating(static_cast<double>(s.rowStartMs));
    }
    if (s.rowTiming == PlaylistRowTiming::Repeat) {
        out.key(QLatin1StringView("rowTiming"));
        out.string(QLatin1StringView("repeat"));
    }
    writeOptionalPosition(out, QLatin1StringView("showEndMs"), s.showEndMs);
    writeOptionalPosition(out, QLatin1StringView("showStartMs"), s.showStartMs);
    out.key(QLatin1StringView("startMode"));
    enumText(out, startModeTexts(), s.startMode);
    writeOptionalPosition(out, QLatin1StringView("thumbnailPositionMs"), s.thumbnailPositionMs);
    out.endObject();
}

// The item's row and playlistNumber are not written; the reader derives them from the position in
// "items" and from the enclosing playlist.
template <typename Out>
void writeClip(Out& out, const PlaylistItem& item)
{
    out.beginObject();
    out.key(QLatin1StringView("color"));
    enumText(out, itemColorTexts(), item.color);
    out.key(QLatin1StringView("displayName"));
    out.string(QStringView(item.displayName));
    out.key(QLatin1StringView("filePath"));
    out.string(QStringView(item.filePath));
    out.key(QLatin1StringView("id"));
    decimal(out, item.id);
    out.key(QLatin1StringView("mediaType"));
    enumText(out, mediaTypeTexts(), item.mediaType);
    // Only when set: a project without the sync link reads as it always did.
    if (item.peerNamed) {
        out.key(QLatin1StringView("peerNamed"));
        out.boolean(true);
    }
    if (item.rowItem != 0) {
        out.key(QLatin1StringView("rowItem"));
        decimal(out, item.rowItem);
    }
    out.key(QLatin1StringView("separatorBelow"));
    out.boolean(item.separatorBelow);
    out.key(QLatin1StringView("settings"));
    writeSettings(out, item.settings);
    out.key(QLatin1StringView("sourceType"));
    enumText(out, sourceTypeTexts(), item.sourceType);
    out.endObject();
}

template <typename Out>
void writePlaylist(Out& out, const PlaylistInfo& info, const QList<PlaylistItem>& items)
{
    out.beginObject();
    if (info.auxOutput > 0) {
        out.key(QLatin1StringView("auxOutput"));
        out.integer(info.auxOutput);
    }
    out.key(QLatin1StringView("items"));
    out.beginArray();
    // The whole list is passed once per playlist, and the order in it becomes the order in the
    // file and so the rows on the next read. An item whose number matches no playlist is not
    // written.
    for (const PlaylistItem& item : items) {
        if (item.playlistNumber == info.number)
            writeClip(out, item);
    }
    out.endArray();
    if (info.library) {
        out.key(QLatin1StringView("library"));
        out.boolean(true);
    }
    out.key(QLatin1StringView("manualCrossfadeEnabled"));
    out.boolean(info.manualCrossfadeEnabled);
    out.key(QLatin1StringView("name"));
    out.string(QStringView(info.name));
    out.key(QLatin1StringView("number"));
    out.integer(info.number);
    out.endObject();
}

// The format text and the version must be exactly what the reader's readRoot compares with. Flags
// that are false are left out where the reader takes absence as false.
template <typename Out>
void writeDocument(Out& out, const PlaylistDocument& document, bool audioOnly)
{
    out.beginObject();
    out.key(QLatin1StringView("activePlaylistNumber"));
    out.integer(document.activePlaylistNumber);
    if (audioOnly) {
        out.key(QLatin1StringView("audioOnly"));
        out.boolean(true);
    }
    out.key(QLatin1StringView("documentId"));
    out.string(QStringView(document.documentId));
    out.key(QLatin1StringView("format"));
    out.string(QLatin1StringView("plovis-playlist"));
    out.key(QLatin1StringView("macros"));
    out.macros(document.macros);
    out.key(QLatin1StringView("manualCrossfadeDurationMs"));
    out.integer(document.manualCrossfadeDurationMs);
    out.key(QLatin1StringView("nextItemId"));
    decimal(out, document.nextItemId);
    out.key(QLatin1StringView("playlists"));
    out.beginArray();
    for (const PlaylistInfo& info : document.playlists)
        writePlaylist(out, info, document.items);
    out.endArray();
    out.key(QLatin1StringView("version"));
    out.integer(1);
    out.endObject();
}

// A written clip takes about 1.3 kB; reserving near that saves most regrowth.
constexpr qsizetype kExpectedBytesPerClip = 1400;
constexpr qsizetype kExpectedBytesBase = 4096;

} // namespace

QJsonObject fadeSettingsToJson(bool enabled, qint64 durationMs)
{
    JsonTreeSink tree;
    writeFade(tree, enabled, durationMs);
    return tree.takeObject();
}

QJsonObject playlistItemJson(const PlaylistItem& item)
{
    JsonTreeSink tree;
    writeClip(tree, item);
    return tree.takeObject();
}

QJsonObject serializeItemSettings(const PlaylistItemSettings& settings)
{
    JsonTreeSink tree;
    writeSettings(tree, settings);
    return tree.takeObject();
}

QByteArray serializePlaylistDocument(const PlaylistDocument& document, bool audioOnly)
{
    // For 100 clips this starts with 4096 + 140000 = 144096 bytes.
    JsonTextSink text(kExpectedBytesBase + document.items.size() * kExpectedBytesPerClip);
    writeDocument(text, document, audioOnly);
    return text.take();
}

// Gives the same keys and values as the text form, with the macros as the array from
// serializeMacros.
QJsonObject playlistDocumentJson(const PlaylistDocument& document, bool audioOnly)
{
    JsonTreeSink tree;
    writeDocument(tree, document, audioOnly);
    return tree.takeObject();
}

void writePlaylistDocument(PlaylistDocumentSink& sink, const PlaylistDocument& document, bool audioOnly)
{
    writeDocument(sink, document, audioOnly);
}

// QJsonObject keeps its keys sorted, so the key order matches that of writeDocument whatever order
// the members were inserted in.
QByteArray playlistDocumentText(const QJsonObject& root)
{
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
