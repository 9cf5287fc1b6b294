// The byte-level building blocks of the package reader: raw inflate, the duplicate-key scan of
// the manifest and the text checks of licence documents.

#include "addonpackage_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QList>
#include <QSet>
#include <QString>

#include <zlib.h>

namespace addonpackage {

bool inflateRawEntry(const char* compressed, qint64 compressedSize, qint64 size, QByteArray* output)
{
    if (compressedSize < 0 || size < 0 || compressedSize > kMaxPackageBytes || size > kMaxUncompressedBytes)
        return false;
    QByteArray buffer(size, Qt::Uninitialized);
    // zlib refuses a null output pointer even when no output space is asked for.
    char emptyOutput = 0;
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed));
    stream.avail_in = static_cast<uInt>(compressedSize);
    stream.next_out = reinterpret_cast<Bytef*>(size > 0 ? buffer.data() : &emptyOutput);
    stream.avail_out = static_cast<uInt>(size);
    const int result = inflate(&stream, Z_FINISH);
    const bool complete = result == Z_STREAM_END && stream.avail_in == 0 && stream.total_out == static_cast<uLong>(size);
    inflateEnd(&stream);
    if (!complete)
        return false;
    *output = std::move(buffer);
    return true;
}

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text of a quoted JSON string (quotes included), decoded as the only element of an array.
bool decodeJsonString(QByteArrayView quoted, QString* text)
{
    QByteArray array;
    array.reserve(quoted.size() + 2);
    array.append('[').append(quoted.data(), quoted.size()).append(']');
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(array, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1
        || !document.array().at(0).isString())
        return false;
    *text = document.array().at(0).toString();
    return true;
}

} // namespace

bool jsonHasNoDuplicateKeys(const QByteArray& json)
{
    QList<QSet<QString>> openObjects;
    const qsizetype size = json.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = json.at(i);
        if (c == '{') {
            openObjects.append(QSet<QString>());
        } else if (c == '}') {
            if (openObjects.isEmpty())
                return false;
            openObjects.removeLast();
        } else if (c == '"') {
            qsizetype close = i + 1;
            while (close < size && json.at(close) != '"')
                close += json.at(close) == '\\' ? 2 : 1;
            if (close >= size)
                return false;
            qsizetype next = close + 1;
            while (next < size && isJsonSpace(json.at(next)))
                ++next;
            if (next < size && json.at(next) == ':' && !openObjects.isEmpty()) {
                QString key;
                if (!decodeJsonString(QByteArrayView(json.constData() + i, close + 1 - i), &key))
                    return false;
                QSet<QString>& keys = openObjects.last();
                if (keys.contains(key))
                    return false;
                keys.insert(key);
            }
            i = close;
        }
    }
    return openObjects.isEmpty();
}

bool isRoundTripUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

bool isUtf8TextDocument(const QByteArray& bytes)
{
    return !bytes.isEmpty() && bytes.size() <= kMaxLicenceDocumentBytes && !bytes.contains('\0')
           && isRoundTripUtf8(bytes);
}

} // namespace addonpackage
