#include "playlist/documentlimits.h"

#include "playlist/macrosection.h"
#include "playlist/playlistdocumentreader.h"
#include "playlist/playlistdocumentwriter.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Values, characters and over-long strings of a value and everything in it; bytes are left to
// the caller, who knows where the value sits.
DocumentCost costOfValue(const QJsonValue& root)
{
    DocumentCost cost;
    const auto countString = [&cost](const QString& text) {
        cost.characters += text.size();
        if (text.size() > kPlaylistJsonMaxStringLength)
            ++cost.overlongStrings;
    };
    QList<QJsonValue> pending{root};
    while (!pending.isEmpty()) {
        const QJsonValue value = pending.takeLast();
        ++cost.values;
        if (value.isString()) {
            countString(value.toString());
        } else if (value.isArray()) {
            for (const QJsonValue& element : value.toArray())
                pending.append(element);
        } else if (value.isObject()) {
            const QJsonObject object = value.toObject();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                countString(it.key());
                pending.append(it.value());
            }
        }
    }
    return cost;
}

QByteArray indentedText(const QJsonValue& value)
{
    return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented)
                            : QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
}

// An element of an array, written `depth` levels deep: every line of its own text gains four
// spaces a level, and it is followed by a comma and a line break. The last element of an array
// has no comma: documentTotals takes that byte off.
DocumentCost elementCost(const QJsonValue& value, int depth)
{
    DocumentCost cost = costOfValue(value);
    const QByteArray text = indentedText(value);
    cost.bytes = text.size() + text.count('\n') * 4LL * depth + 1;
    return cost;
}

// Where the writer puts playlist headers and clips.
constexpr int kPlaylistDepth = 2;
constexpr int kClipDepth = 4;

QString limitMessage(const char* text, qint64 limit)
{
    return QString::fromLatin1(text).arg(limit);
}

// What the escape of an ASCII character adds to its one byte: short escapes take two bytes,
// other control characters six (\u00XX).
qint64 escapeExtra(char16_t u)
{
    if (u >= 0x20 && u != '"' && u != '\\')
        return 0;
    const bool shortEscape = u == '"' || u == '\\' || u == '\b' || u == '\f' || u == '\n' || u == '\r' || u == '\t';
    return shortEscape ? 1 : 5;
}

// Bytes of a string as JsonStreamWriter writes it, quotes included.
qint64 quotedBytes(QStringView text)
{
    qint64 bytes = 2 + text.size();
    const char16_t* src = text.utf16();
    const char16_t* const end = src + text.size();
    while (src != end) {
        const char16_t u = *src++;
        if (u < 0x80) {
            bytes += escapeExtra(u);
        } else if (u < 0x800) {
            bytes += 1;
        } else if (!QChar::isSurrogate(u)) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
            ++src;
            bytes += 2;  // four bytes for the two units
        } else {
            bytes += 5;  // a lone surrogate is written as an escape
        }
    }
    return bytes;
}

qint64 quotedBytes(QLatin1StringView text)
{
    qint64 bytes = 2 + text.size();
    for (const char c : text) {
        const auto u = uchar(c);
        bytes += u >= 0x80 ? 1 : escapeExtra(u);
    }
    return bytes;
}

qint64 decimalBytes(qint64 value)
{
    // The magnitude of the lowest value does not fit; its digits are those of the highest.
    qint64 bytes = value < 0 ? 2 : 1;
    quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    while (magnitude >= 10) {
        magnitude /= 10;
        ++bytes;
    }
    return bytes;
}

// Counts the writer's calls as the indented text would hold them, with the layout rules of
// JsonStreamWriter: four spaces a level, ",\n" between members, "\n" before a closing bracket
// of a non-empty container, "\n" after the root.
class WrittenCostCounter final : public PlaylistDocumentSink
{
public:
    DocumentCost cost;

    void beginObject() override { open(); }
    void endObject() override { close(); }
    void beginArray() override { open(); }
    void endArray() override { close(); }
    void key(QLatin1StringView name) override
    {
        nextMember();
        countText(name.size());
        cost.bytes += quotedBytes(name) + 2;  // ": "
        m_afterKey = true;
    }
    void string(QStringView text) override
    {
        value();
        countText(text.size());
        cost.bytes += quotedBytes(text);
    }
    void string(QLatin1StringView text) override
    {
        value();
        countText(text.size());
        cost.bytes += quotedBytes(text);
    }
    void integer(qint64 number) override
    {
        value();
        cost.bytes += decimalBytes(number);
    }
    void floating(double number) override
    {
        if (!std::isfinite(number)) {
            null();
        } else if (std::trunc(number) == number && std::abs(number) <= 9007199254740992.0) {
            integer(static_cast<qint64>(number));
        } else {
            value();
            cost.bytes += QByteArray::number(number, 'g', QLocale::FloatingPointShortest).size();
        }
    }
    void boolean(bool flag) override
    {
        value();
        cost.bytes += flag ? 4 : 5;
    }
    void null() override
    {
        value();
        cost.bytes += 4;
    }
    void macros(const QList<MacroDefinition>& macros) override
    {
        // Written from the array's own indented text, as the text writer does; macros are few.
        const QJsonArray array = serializeMacros(macros);
        place();
        const DocumentCost inner = costOfValue(array);
        cost.values += inner.values;
        cost.characters += inner.characters;
        cost.overlongStrings += inner.overlongStrings;
        const QByteArray text = indentedText(array);
        cost.bytes += (text.size() - 1) + (text.count('\n') - 1) * 4LL * m_depth;
    }

private:
    void countText(qsizetype size)
    {
        cost.characters += size;
        if (size > kPlaylistJsonMaxStringLength)
            ++cost.overlongStrings;
    }
    void nextMember()
    {
        if (m_hasMembers.back())
            cost.bytes += 2;
        m_hasMembers.back() = true;
        cost.bytes += 4LL * m_depth;
    }
    // Where a value starts: right after its key, or as the next element of an array.
    void place()
    {
        if (m_afterKey)
            m_afterKey = false;
        else if (m_depth > 0)
            nextMember();
    }
    void value()
    {
        place();
        ++cost.values;
    }
    void open()
    {
        value();
        cost.bytes += 2;  // the bracket and its line break
        m_hasMembers.append(false);
        ++m_depth;
    }
    void close()
    {
        if (m_hasMembers.back())
            cost.bytes += 1;
        m_hasMembers.removeLast();
        --m_depth;
        cost.bytes += 4LL * m_depth + 1;
        if (m_depth == 0)
            cost.bytes += 1;
    }

    int m_depth = 0;
    bool m_afterKey = false;
    QVarLengthArray<bool, 16> m_hasMembers;
};

} // namespace

DocumentCost documentTextCost(const QString& text)
{
    DocumentCost cost;
    cost.characters = text.size();
    cost.overlongStrings = text.size() > kPlaylistJsonMaxStringLength ? 1 : 0;
    cost.bytes = quotedBytes(QStringView(text)) - 2;
    return cost;
}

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
    // The count answers without building the JSON, except where the message depends on where in
    // the document two limits break.
    if (const std::optional<QString> problem = documentLimitProblemOfTotals(countWrittenDocument(document, audioOnly)))
        return *problem;
    return documentTreeLimitProblem(document, audioOnly);
}

QString documentTreeLimitProblem(const PlaylistDocument& document, bool audioOnly)
{
    const QJsonObject root = playlistDocumentJson(document, audioOnly);
    if (const QString problem = documentJsonLimitProblem(root); !problem.isEmpty())
        return problem;
    if (playlistDocumentText(root).size() > kPlaylistJsonMaxBytes)
        return limitMessage("Playlist file exceeds %1 bytes.", kPlaylistJsonMaxBytes);
    return QString();
}

namespace {

// A document of one empty playlist; copies share its ID, so none draws a fresh one.
const PlaylistDocument& oneEmptyPlaylist()
{
    static const PlaylistDocument document = [] {
        PlaylistDocument empty;
        PlaylistInfo header;
        header.number = 1;
        empty.playlists = {header};
        empty.items.clear();
        return empty;
    }();
    return document;
}

} // namespace

DocumentCost clipCost(const PlaylistItem& item)
{
    // The writer's own form of the clip, in a document that holds nothing else.
    PlaylistDocument document = oneEmptyPlaylist();
    PlaylistItem& written = document.items.emplace_back(item);
    written.playlistNumber = document.playlists.first().number;
    const QJsonValue clip = playlistDocumentJson(document, false)
                                .value(QLatin1String("playlists")).toArray().at(0).toObject()
                                .value(QLatin1String("items")).toArray().at(0);
    return elementCost(clip, kClipDepth);
}

DocumentCost costUnderDecimalId(DocumentCost cost, quint64 countedId, quint64 itemId)
{
    const auto decimalDigits = [](quint64 value) {
        qint64 digits = 1;
        for (; value >= 10; value /= 10)
            ++digits;
        return digits;
    };
    const qint64 digits = decimalDigits(itemId) - decimalDigits(countedId);
    cost.characters += digits;
    cost.bytes += digits;
    return cost;
}

DocumentCost playlistHeaderCost(const PlaylistInfo& header)
{
    PlaylistDocument document = oneEmptyPlaylist();
    document.playlists = {header};
    return elementCost(playlistDocumentJson(document, false).value(QLatin1String("playlists")).toArray().at(0),
                       kPlaylistDepth);
}

DocumentCost macroSectionCost(const QList<MacroDefinition>& macros)
{
    if (macros.isEmpty())
        return {};
    // The array is the value of a root member: one level deep. The root's count holds the
    // empty array ("[", a line break, four spaces, "]": seven bytes) and its one value.
    const QJsonArray array = serializeMacros(macros);
    DocumentCost cost = costOfValue(array);
    const QByteArray text = indentedText(array);
    cost.values -= 1;
    cost.bytes = (text.size() - 1) + (text.count('\n') - 1) * 4LL - 7;
    return cost;
}

DocumentCost documentRootCost(const QString& documentId, quint64 nextItemId, qint32 activePlaylistNumber,
                              qint64 manualCrossfadeDurationMs)
{
    PlaylistDocument document = oneEmptyPlaylist();
    document.playlists.clear();
    document.documentId = documentId;
    document.nextItemId = nextItemId;
    document.activePlaylistNumber = activePlaylistNumber;
    document.manualCrossfadeDurationMs = manualCrossfadeDurationMs;
    const QJsonObject root = playlistDocumentJson(document, false);
    DocumentCost cost = costOfValue(root);
    cost.bytes = playlistDocumentText(root).size();
    return cost;
}

DocumentTotals documentTotals(const DocumentCost& root, const DocumentCost& headers, qint64 playlists,
                              const DocumentCost& clips, qint64 clipCount, qint64 nonEmptyPlaylists,
                              const DocumentCost& macros)
{
    DocumentTotals totals;
    totals.cost = root;
    totals.cost += headers;
    totals.cost += clips;
    totals.cost += macros;
    // The last element of every non-empty array has no comma.
    totals.cost.bytes -= nonEmptyPlaylists + (playlists > 0 ? 1 : 0);
    totals.playlists = playlists;
    totals.clips = clipCount;
    return totals;
}

DocumentTotals countWrittenDocument(const PlaylistDocument& document, bool audioOnly)
{
    DocumentTotals totals;
    WrittenCostCounter counter;
    writePlaylistDocument(counter, document, audioOnly);
    totals.cost = counter.cost;
    totals.playlists = document.playlists.size();
    // Every playlist writes the clips of its number.
    QHash<int, qint64> clipsOf;
    for (const PlaylistItem& item : document.items)
        ++clipsOf[item.playlistNumber];
    for (const PlaylistInfo& playlist : document.playlists)
        totals.clips += clipsOf.value(playlist.number);
    return totals;
}

DocumentTotals countDocumentTree(const PlaylistDocument& document, bool audioOnly)
{
    const QJsonObject root = playlistDocumentJson(document, audioOnly);
    DocumentTotals totals;
    totals.cost = costOfValue(root);
    totals.cost.bytes = playlistDocumentText(root).size();
    const QJsonArray playlists = root.value(QLatin1String("playlists")).toArray();
    totals.playlists = playlists.size();
    for (const QJsonValue& playlist : playlists)
        totals.clips += playlist.toObject().value(QLatin1String("items")).toArray().size();
    return totals;
}

std::optional<QString> documentLimitProblemOfTotals(const DocumentTotals& totals)
{
    // The order of documentLimitProblem: playlists, clips, the value walk, bytes.
    if (totals.playlists > kPlaylistDocumentMaxPlaylists)
        return limitMessage("Playlist document exceeds %1 playlists.", kPlaylistDocumentMaxPlaylists);
    if (totals.clips > kPlaylistDocumentMaxClips)
        return limitMessage("Playlist document exceeds %1 clips.", kPlaylistDocumentMaxClips);
    // The walk stops at the first limit it meets; with only one of them broken, that is the one.
    const bool tooManyValues = totals.cost.values > kPlaylistJsonMaxValues;
    const bool overlong = totals.cost.overlongStrings > 0;
    const bool tooManyCharacters = totals.cost.characters > kPlaylistJsonMaxTotalStringLength;
    if (int(tooManyValues) + int(overlong) + int(tooManyCharacters) > 1)
        return std::nullopt;
    if (tooManyValues)
        return limitMessage("Playlist JSON exceeds %1 values.", kPlaylistJsonMaxValues);
    if (overlong)
        return limitMessage("Playlist JSON string exceeds %1 characters.", kPlaylistJsonMaxStringLength);
    if (tooManyCharacters)
        return limitMessage("Playlist JSON strings exceed %1 characters in total.",
                            kPlaylistJsonMaxTotalStringLength);
    if (totals.cost.bytes > kPlaylistJsonMaxBytes)
        return limitMessage("Playlist file exceeds %1 bytes.", kPlaylistJsonMaxBytes);
    return QString();
}

