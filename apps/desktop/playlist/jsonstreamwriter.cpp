/*
 * Appends JSON text straight into a byte array that is kept larger than the text so far: m_cursor
 * marks the end of the text, m_end the end of the array. A value call first goes through
 * beforeValue(), which writes the separator and indentation due at that place, or nothing right
 * after a key. Opening and closing a container move m_depth and m_hasMembers together, so begin
 * and end calls must pair up and key() needs an open container. take() comes last, since it cuts
 * the array to the written length and hands it out.
 */
#include "playlist/jsonstreamwriter.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

char hexDigit(unsigned value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

constexpr double kTwoPow53 = 9007199254740992.0;

} // namespace

JsonStreamWriter::JsonStreamWriter(qsizetype expectedBytes)
{
    reserve(std::max<qsizetype>(expectedBytes, 64));
}

// Guarantees `more` writable bytes at m_cursor. The array at least doubles when it grows, so many
// small appends stay cheap: with 60 of 64 bytes used, a request for 10 gives max(70, 128) = 128.
// Resizing can move the bytes, so both pointers are derived again from the saved length.
void JsonStreamWriter::reserve(qsizetype more)
{
    if (m_end - m_cursor >= more)
        return;
    const qsizetype used = m_cursor ? m_cursor - m_text.data() : 0;
    const qsizetype wanted = std::max(used + more, m_text.size() * 2);
    m_text.resize(wanted);
    m_cursor = m_text.data() + used;
    m_end = m_text.data() + m_text.size();
}

void JsonStreamWriter::put(char c)
{
    reserve(1);
    *m_cursor++ = c;
}

void JsonStreamWriter::put(const char* data, qsizetype size)
{
    reserve(size);
    std::memcpy(m_cursor, data, size_t(size));
    m_cursor += size;
}

void JsonStreamWriter::indent(int levels)
{
    const qsizetype spaces = qsizetype(levels) * 4;
    reserve(spaces);
    std::memset(m_cursor, ' ', size_t(spaces));
    m_cursor += spaces;
}

// After key() the line already has its separator and indentation, so the flag is just cleared. The
// root value has neither. An array element ends the previous line with a comma, if there was one,
// and starts its own.
void JsonStreamWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_depth == 0)
        return;
    if (m_hasMembers.back())
        put(",\n", 2);
    m_hasMembers.back() = true;
    indent(m_depth);
}

void JsonStreamWriter::open(char bracket)
{
    beforeValue();
    put(bracket);
    put('\n');
    m_hasMembers.append(false);
    ++m_depth;
}

void JsonStreamWriter::close(char bracket)
{
    // open() has already ended the bracket's line, so an empty container needs no further break
    // here; after a member the line is still open.
    if (m_hasMembers.back())
        put('\n');
    m_hasMembers.removeLast();
    --m_depth;
    indent(m_depth);
    put(bracket);
    if (m_depth == 0)
        put('\n');
}

void JsonStreamWriter::beginObject()
{
    open('{');
}

void JsonStreamWriter::endObject()
{
    close('}');
}

void JsonStreamWriter::beginArray()
{
    open('[');
}

void JsonStreamWriter::endArray()
{
    close(']');
}

void JsonStreamWriter::key(QLatin1StringView name)
{
    if (m_hasMembers.back())
        put(",\n", 2);
    // Set here because beforeValue() returns early for the value that follows and would not record
    // the member.
    m_hasMembers.back() = true;
    indent(m_depth);
    quoted(name);
    put(": ", 2);
    m_afterKey = true;
}

void JsonStreamWriter::string(QLatin1StringView text)
{
    beforeValue();
    quoted(text);
}

void JsonStreamWriter::string(QStringView text)
{
    beforeValue();
    quoted(text);
}

void JsonStreamWriter::quoted(QLatin1StringView text)
{
    // Printable ASCII other than quote and backslash is the same in Latin-1 and UTF-8 and can be
    // copied whole. A character from 0x80 up takes two bytes in UTF-8, so such text goes the
    // UTF-16 way.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = uchar(c);
        return u >= 0x20 && u < 0x80 && u != '"' && u != '\\';
    });
    if (!plain) {
        quoted(QStringView(QString(text)));
        return;
    }
    reserve(text.size() + 2);
    *m_cursor++ = '"';
    std::memcpy(m_cursor, text.data(), size_t(text.size()));
    m_cursor += text.size();
    *m_cursor++ = '"';
}

void JsonStreamWriter::quoted(QStringView text)
{
    // A UTF-16 unit takes at most six bytes: an escape, or three bytes of UTF-8 (a pair four).
    reserve(text.size() * 6 + 2);
    // The loop writes without bounds checks, relying on the reservation above; m_cursor is stored
    // back once at the end.
    char* out = m_cursor;
    *out++ = '"';
    const char16_t* src = text.utf16();
    const char16_t* const end = src + text.size();
    while (src != end) {
        const char16_t u = *src++;
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\') {
                *out++ = char(u);
                continue;
            }
            *out++ = '\\';
            switch (u) {
            case '"': *out++ = '"'; break;
            case '\\': *out++ = '\\'; break;
            case '\b': *out++ = 'b'; break;
            case '\f': *out++ = 'f'; break;
            case '\n': *out++ = 'n'; break;
            case '\r': *out++ = 'r'; break;
            case '\t': *out++ = 't'; break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hexDigit(u >> 4);
                *out++ = hexDigit(u & 0xf);
            }
        } else if (u < 0x800) {
            *out++ = char(0xc0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            *out++ = char(0xe0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
            // The low surrogate is consumed here too, so the pair yields one four-byte sequence:
            // D83D DE00 is U+1F600, written F0 9F 98 80.
            const char32_t point = QChar::surrogateToUcs4(u, *src++);
            *out++ = char(0xf0 | (point >> 18));
            *out++ = char(0x80 | ((point >> 12) & 0x3f));
            *out++ = char(0x80 | ((point >> 6) & 0x3f));
            *out++ = char(0x80 | (point & 0x3f));
        } else {
            // A lone surrogate has no UTF-8 form; QJsonDocument writes it as an escape.
            *out++ = '\\';
            *out++ = 'u';
            *out++ = hexDigit((u >> 12) & 0xf);
            *out++ = hexDigit((u >> 8) & 0xf);
            *out++ = hexDigit((u >> 4) & 0xf);
            *out++ = hexDigit(u & 0xf);
        }
    }
    *out++ = '"';
    m_cursor = out;
}

void JsonStreamWriter::integer(qint64 value)
{
    beforeValue();
    // The longest qint64 takes 20 characters, sign included, so to_chars cannot run out of room.
    reserve(24);
    m_cursor = std::to_chars(m_cursor, m_end, value).ptr;
}

void JsonStreamWriter::floating(double value)
{
    // null() and integer() call beforeValue() themselves, so it must not run before these
    // branches, or the separator would be written twice.
    if (!std::isfinite(value)) {
        null();
        return;
    }
    // QJsonDocument writes an integral double up to 2^53 as an integer, any other in the
    // shortest form, with an exponent where that is shorter (1e+16).
    if (std::trunc(value) == value && std::abs(value) <= kTwoPow53) {
        integer(static_cast<qint64>(value));
        return;
    }
    const QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    beforeValue();
    put(text.constData(), text.size());
}

void JsonStreamWriter::boolean(bool value)
{
    beforeValue();
    if (value)
        put("true", 4);
    else
        put("false", 5);
}

void JsonStreamWriter::null()
{
    beforeValue();
    put("null", 4);
}

// The final line break is dropped so that the next separator or bracket follows directly. The
// first line continues where beforeValue() left off, and each later one gets the current
// indentation in front of its own: at depth 1, a member indented by four spaces ends up at eight.
void JsonStreamWriter::indentedDocument(QByteArrayView text)
{
    beforeValue();
    if (text.endsWith('\n'))
        text.chop(1);
    // JSON text holds no raw line break inside a string, so every one starts a line.
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype newline = text.indexOf('\n', from);
        const qsizetype to = newline < 0 ? text.size() : newline + 1;
        put(text.data() + from, to - from);
        if (newline >= 0)
            indent(m_depth);
        from = to;
    }
}

QByteArray JsonStreamWriter::take()
{
    m_text.resize(m_cursor ? m_cursor - m_text.data() : 0);
    // The pointers refer to the array being handed out, so they are cleared before it leaves.
    m_cursor = m_end = nullptr;
    return std::move(m_text);
}
