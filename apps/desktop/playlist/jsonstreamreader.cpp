/*
 * Reads JSON in one pass over the caller's bytes, handing out one value at a time instead of
 * building a tree. A caller alternates nextMember or nextElement with readValue or skipValue, and
 * finishes with atEnd; a stack of levels remembers which containers are open. Failure is
 * permanent: fail() sets a flag and moves the cursor to the end. Since nextMember and nextElement
 * return false both at a closing bracket and on failure, the two must be told apart by the failure
 * state.
 */
#include "playlist/jsonstreamreader.h"

#include <cstring>
#include <limits>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Takes an unsigned byte, since a signed char would turn bytes from 0x80 up negative and upset the
// range test.
bool isPlainByte(uchar c)
{
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// Eight bytes at a time: indentation and plain string bytes make up most of a document.
constexpr quint64 kEveryByte = 0x0101010101010101ULL;
constexpr quint64 kHighBits = 0x8080808080808080ULL;
// Multiplying by kEveryByte copies one byte into all eight places, so the comparison works in
// either byte order.
constexpr quint64 kEightSpaces = kEveryByte * quint64(' ');

// Copied rather than read through a cast pointer, because p may be unaligned. The caller must make
// sure that eight bytes remain.
quint64 loadWord(const char* p)
{
    quint64 word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Whether any byte of the word is zero; exact for the word as a whole.
constexpr bool hasZeroByte(quint64 word)
{
    // Subtracting 1 turns a zero byte into 0xff and so sets its high bit; ~word drops bytes that
    // had it already. A borrow can also flag a 0x01 next to a zero byte, but then the word does
    // hold a zero, so the yes or no stays right.
    return ((word - kEveryByte) & ~word & kHighBits) != 0;
}

// Whether every byte of the word passes isPlainByte.
constexpr bool isPlainWord(quint64 word)
{
    if ((word & kHighBits) != 0)
        return false;
    // With no high bit set, a byte below 0x20 is the only one the subtraction turns negative.
    if (((word - kEveryByte * 0x20) & kHighBits) != 0)
        return false;
    // XOR with a repeated character leaves zero exactly where that character stands.
    return !hasZeroByte(word ^ (kEveryByte * quint64('"'))) && !hasZeroByte(word ^ (kEveryByte * quint64('\\')));
}

// Characters whose handling by QJsonDocument and QString this reader does not vouch for.
bool isDoubtful(char32_t point)
{
    // Covers the byte order mark and the Unicode noncharacters; the mask catches the last two code
    // points of every plane, such as U+1FFFE and U+1FFFF.
    return point == 0xfeff || (point >= 0xfdd0 && point <= 0xfdef) || (point & 0xfffe) == 0xfffe;
}

// Expects a valid code point that is no surrogate, which its caller has ensured. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void appendUtf8(QByteArray& out, char32_t point)
{
    if (point < 0x80) {
        out.append(char(point));
    } else if (point < 0x800) {
        out.append(char(0xc0 | (point >> 6)));
        out.append(char(0x80 | (point & 0x3f)));
    } else if (point < 0x10000) {
        out.append(char(0xe0 | (point >> 12)));
        out.append(char(0x80 | ((point >> 6) & 0x3f)));
        out.append(char(0x80 | (point & 0x3f)));
    } else {
        out.append(char(0xf0 | (point >> 18)));
        out.append(char(0x80 | ((point >> 12) & 0x3f)));
        out.append(char(0x80 | ((point >> 6) & 0x3f)));
        out.append(char(0x80 | (point & 0x3f)));
    }
}

// One UTF-8 sequence from `p` (its first byte at or above 0x80), strictly: no overlong forms,
// no surrogates, nothing above U+10FFFF. Returns the byte count, 0 when invalid.
int decodeUtf8(const uchar* p, const uchar* end, char32_t& point)
{
    const uchar lead = p[0];
    int size = 0;
    char32_t minimum = 0;
    // Leads 0xc0 and 0xc1 are left out because they could only start overlong forms, and those
    // above 0xf4 because they exceed U+10FFFF.
    if (lead >= 0xc2 && lead <= 0xdf) {
        size = 2;
        point = lead & 0x1f;
        minimum = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        size = 3;
        point = lead & 0x0f;
        minimum = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        size = 4;
        point = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // Must precede the loop, which reads the following bytes without looking at the end.
    if (end - p < size)
        return 0;
    for (int i = 1; i < size; ++i) {
        if ((p[i] & 0xc0) != 0x80)
            return 0;
        point = (point << 6) | (p[i] & 0x3f);
    }
    // The minimum catches overlong forms that a valid lead lets through: E0 80 80 decodes to 0,
    // which is below 0x800.
    if (point < minimum || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
        return 0;
    return size;
}

} // namespace

// Keeps pointers into the text and copies none of it, so the bytes must outlive the reader and the
// string views it gives out.
JsonStreamReader::JsonStreamReader(QByteArrayView text, const Limits& limits)
    : m_begin(text.data())
    , m_cursor(text.data())
    , m_end(text.data() + text.size())
    , m_limits(limits)
{
    // A byte order mark is QJsonDocument's to judge.
    if (text.startsWith("\xef\xbb\xbf"))
        fail();
}

// Returns false so that a caller can fail and return in one statement.
bool JsonStreamReader::fail()
{
    m_failed = true;
    m_cursor = m_end;
    return false;
}

void JsonStreamReader::skipSpace()
{
    while (m_cursor != m_end) {
        // The length test stands before loadWord, which would otherwise read past the end of the
        // text.
        if (*m_cursor == ' ' && m_end - m_cursor >= 8 && loadWord(m_cursor) == kEightSpaces) {
            m_cursor += 8;
            continue;
        }
        if (!isSpace(*m_cursor))
            return;
        ++m_cursor;
    }
}

// Keys pass through here as well as string values, so both use up the total. A string exactly as
// long as the limit still passes.
bool JsonStreamReader::countString(qsizetype utf16Length)
{
    m_stringTotal += utf16Length;
    if (utf16Length > m_limits.stringLength || m_stringTotal > m_limits.totalStringLength)
        return fail();
    return true;
}

bool JsonStreamReader::enter(bool isObject)
{
    if (m_levels.size() >= kMaxDepth)
        return fail();
    m_levels.append({isObject, false});
    return true;
}

// Of an object or array only the opening bracket is consumed; its content is left to nextMember,
// nextElement or skipEntered. Each container counts as one value besides those inside it, while
// keys are not counted as values.
bool JsonStreamReader::readValue()
{
    if (m_failed)
        return false;
    skipSpace();
    if (m_cursor == m_end)
        return fail();
    m_valueStart = m_cursor;
    if (++m_values > m_limits.values)
        return fail();
    switch (*m_cursor) {
    case '{':
        ++m_cursor;
        m_type = Type::Object;
        return enter(true);
    case '[':
        ++m_cursor;
        m_type = Type::Array;
        return enter(false);
    case '"':
        ++m_cursor;
        m_type = Type::String;
        return readString();
    case 't':
        m_type = Type::Bool;
        m_boolean = true;
        return readLiteral("true", 4);
    case 'f':
        m_type = Type::Bool;
        m_boolean = false;
        return readLiteral("false", 5);
    case 'n':
        m_type = Type::Null;
        return readLiteral("null", 4);
    // Anything else is tried as a number, so a stray letter or bracket fails at the first digit
    // test.
    default:
        m_type = Type::Integer;
        return readNumber();
    }
}

// Does not look at what follows the word: in "trueX" the X is refused by the next step, which
// expects a comma, a bracket or the end.
bool JsonStreamReader::readLiteral(const char* word, qsizetype size)
{
    if (m_end - m_cursor < size || std::memcmp(m_cursor, word, size_t(size)) != 0)
        return fail();
    m_cursor += size;
    return true;
}

bool JsonStreamReader::readNumber()
{
    const char* p = m_cursor;
    const bool negative = p != m_end && *p == '-';
    if (negative)
        ++p;
    if (p == m_end || !isDigit(*p))
        return fail();
    // Accumulated negatively: -2^63 is representable, 2^63 is not.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    bool overflow = false;
    const char* digits = p;
    while (p != m_end && isDigit(*p)) {
        const int digit = *p - '0';
        // Asks beforehand whether value * 10 - digit would fall below the lowest number. At
        // -922337203685477580 a further 8 just reaches -2^63, while a 9 sets the overflow flag.
        // Scanning goes on so that the syntax is still checked.
        if (value < (lowest + digit) / 10)
            overflow = true;
        else
            value = value * 10 - digit;
        ++p;
    }
    // A lone 0 is fine, but 007 is not valid JSON.
    if (*digits == '0' && p - digits > 1)
        return fail();
    if (!negative) {
        // Without a minus sign this is 2^63, which cannot be negated within 64 bits.
        if (value == lowest)
            overflow = true;
        else
            value = -value;
    }
    bool integral = true;
    // The way it is written decides, not the value: 1.0 and 1e3 are not integers here.
    if (p != m_end && *p == '.') {
        integral = false;
        ++p;
        if (p == m_end || !isDigit(*p))
            return fail();
        while (p != m_end && isDigit(*p))
            ++p;
    }
    if (p != m_end && (*p == 'e' || *p == 'E')) {
        integral = false;
        ++p;
        if (p != m_end && (*p == '+' || *p == '-'))
            ++p;
        if (p == m_end || !isDigit(*p))
            return fail();
        while (p != m_end && isDigit(*p))
            ++p;
    }
    // Fractions, exponents and overflowing integers pass only with m_anyNumbers set; their type is
    // then Number and m_integer is 0.
    if ((!integral || overflow) && !m_anyNumbers)
        return fail();
    m_cursor = p;
    m_type = integral && !overflow ? Type::Integer : Type::Number;
    m_integer = integral && !overflow ? value : 0;
    return true;
}

// Starts just after the opening quote. A string of plain bytes becomes a view into the text
// without a copy, and its byte count is also its UTF-16 length. At the first other byte
// readEscapedString takes over from there, so nothing is scanned twice.
bool JsonStreamReader::readString()
{
    const char* p = m_cursor;
    while (m_end - p >= 8 && isPlainWord(loadWord(p)))
        p += 8;
    while (p != m_end && isPlainByte(uchar(*p)))
        ++p;
    if (p != m_end && *p == '"') {
        m_string = QByteArrayView(m_cursor, p - m_cursor);
        m_cursor = p + 1;
        return countString(m_string.size());
    }
    return readEscapedString(p);
}

// The string from m_cursor, plain up to `plainEnd`, with escapes or non-ASCII characters after.
bool JsonStreamReader::readEscapedString(const char* plainEnd)
{
    const auto* p = reinterpret_cast<const uchar*>(plainEnd);
    const auto* const end = reinterpret_cast<const uchar*>(m_end);
    qsizetype utf16Length = plainEnd - m_cursor;
    bool escaped = false;
    // Ends the life of an earlier m_string that pointed into this buffer, so a string must be used
    // or copied before the next one is read.
    m_unescaped.clear();
    while (true) {
        if (p == end)
            return fail();
        const uchar c = *p;
        if (c == '"')
            break;
        if (isPlainByte(c)) {
            if (escaped)
                m_unescaped.append(char(c));
            ++p;
            ++utf16Length;
        } else if (c >= 0x80) {
            char32_t point = 0;
            const int size = decodeUtf8(p, end, point);
            if (size == 0 || isDoubtful(point))
                return fail();
            if (escaped)
                m_unescaped.append(reinterpret_cast<const char*>(p), size);
            p += size;
            // A character beyond U+FFFF takes four bytes here but two UTF-16 units, a surrogate
            // pair.
            utf16Length += point >= 0x10000 ? 2 : 1;
        } else if (c == '\\') {
            // Copying begins only at the first escape, with all that came before it. A string with
            // non-ASCII characters but no escapes therefore stays a view into the text.
            if (!escaped) {
                escaped = true;
                m_unescaped.append(m_cursor, reinterpret_cast<const char*>(p) - m_cursor);
            }
            if (end - p < 2)
                return fail();
            const char kind = char(p[1]);
            p += 2;
            // Every escape counts as one unit; a surrogate pair adds its second one further down.
            ++utf16Length;
            switch (kind) {
            case '"': m_unescaped.append('"'); break;
            case '\\': m_unescaped.append('\\'); break;
            case '/': m_unescaped.append('/'); break;
            case 'b': m_unescaped.append('\b'); break;
            case 'f': m_unescaped.append('\f'); break;
            case 'n': m_unescaped.append('\n'); break;
            case 'r': m_unescaped.append('\r'); break;
            case 't': m_unescaped.append('\t'); break;
            case 'u': {
                const auto hex4 = [&](const uchar* at) {
                    if (end - at < 4)
                        return -1;
                    int value = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int digit = hexValue(char(at[i]));
                        if (digit < 0)
                            return -1;
                        value = value * 16 + digit;
                    }
                    return value;
                };
                const int unit = hex4(p);
                if (unit < 0)
                    return fail();
                p += 4;
                char32_t point = char32_t(unit);
                if (unit >= 0xdc00 && unit <= 0xdfff)
                    return fail();
                if (unit >= 0xd800 && unit <= 0xdbff) {
                    // Only a whole pair; a lone half is QJsonDocument's to judge.
                    if (end - p < 6 || p[0] != '\\' || p[1] != 'u')
                        return fail();
                    const int low = hex4(p + 2);
                    // Also catches bad hex digits, for which hex4 gives -1.
                    if (low < 0xdc00 || low > 0xdfff)
                        return fail();
                    p += 6;
                    // For D83D followed by DE00: 0x3D shifted by 10 is 0xF400, and with 0x200 and
                    // 0x10000 this makes U+1F600.
                    point = 0x10000 + ((char32_t(unit) - 0xd800) << 10) + (char32_t(low) - 0xdc00);
                    ++utf16Length;
                }
                if (isDoubtful(point))
                    return fail();
                appendUtf8(m_unescaped, point);
                break;
            }
            default:
                return fail();
            }
        } else {
            return fail();  // a raw control character
        }
    }
    const char* close = reinterpret_cast<const char*>(p);
    m_string = escaped ? QByteArrayView(m_unescaped) : QByteArrayView(m_cursor, close - m_cursor);
    m_cursor = close + 1;
    return countString(utf16Length);
}

// True means that a member or element should follow and the comma before it is consumed; false
// without a failure means that the container was closed. Asking for the wrong kind of container
// fails.
bool JsonStreamReader::advance(bool inObject, char closing)
{
    if (m_failed || m_levels.isEmpty() || m_levels.back().isObject != inObject)
        return fail();
    skipSpace();
    if (m_cursor == m_end)
        return fail();
    Level& level = m_levels.back();
    if (*m_cursor == closing) {
        ++m_cursor;
        m_levels.removeLast();
        return false;
    }
    // A trailing comma is not noticed here but by the next step, which finds the closing bracket
    // where a key or value must stand.
    if (level.hasMembers) {
        if (*m_cursor != ',')
            return fail();
        ++m_cursor;
    }
    level.hasMembers = true;
    return true;
}

// On success the key is in m_string and the cursor is past the colon, so readValue or skipValue
// must come next. A string value replaces the key, which has to be used before that.
bool JsonStreamReader::nextMember()
{
    if (!advance(true, '}'))
        return false;
    skipSpace();
    if (m_cursor == m_end || *m_cursor != '"')
        return fail();
    ++m_cursor;
    if (!readString())
        return false;
    skipSpace();
    if (m_cursor == m_end || *m_cursor != ':')
        return fail();
    ++m_cursor;
    return true;
}

bool JsonStreamReader::nextElement()
{
    return advance(false, ']');
}

// Belongs directly after readValue. It works through the levels in a loop rather than by
// recursion, and what it skips is still checked and counted against the limits.
bool JsonStreamReader::skipEntered()
{
    if (m_failed)
        return false;
    // Tested once before the loop, because the inner values overwrite m_type.
    if (m_type != Type::Object && m_type != Type::Array)
        return true;
    // The depth to get back to: with the container just entered as level 3, the loop ends when two
    // levels are left.
    const qsizetype outer = m_levels.size() - 1;
    while (m_levels.size() > outer) {
        const bool more = m_levels.back().isObject ? nextMember() : nextElement();
        // A failed step returns false too but leaves the levels in place, so without this test the
        // loop would never end.
        if (m_failed)
            return false;
        if (more && !readValue())
            return false;
    }
    return true;
}

bool JsonStreamReader::skipValue()
{
    return readValue() && skipEntered();
}

// The flag is tested first because a failure also puts the cursor at the end. Called while a
// container is open or text remains, this itself fails the reader.
bool JsonStreamReader::atEnd()
{
    if (m_failed || !m_levels.isEmpty())
        return fail();
    skipSpace();
    return m_cursor == m_end || fail();
}
