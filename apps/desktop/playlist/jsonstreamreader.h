#pragma once

// A pull reader of JSON text for the playlist document: values are read one at a time straight
// from the bytes, with no value tree. It takes only a strict subset of what QJsonDocument takes:
// RFC 8259 JSON in valid UTF-8, without byte order mark, raw control characters, lone
// surrogates or noncharacters in strings, numbers other than integers within 64 bits (unless
// allowed for a stretch), or nesting deeper than 512 levels; and it counts values and string
// lengths against the document reader's limits as it goes. On anything else it stops and
// failed() says so, so its caller hands the text to QJsonDocument, whose message it keeps.
// One reader per text; any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>
#include <QtGlobal>

class JsonStreamReader
{
public:
    // Number: one that is not an integer within 64 bits (only while setAnyNumbers holds).
    enum class Type : quint8 { Null, Bool, Integer, Number, String, Object, Array };

    struct Limits {
        qsizetype values;              // every value, containers included; keys do not count
        qsizetype stringLength;        // UTF-16 code units of one string or key
        qsizetype totalStringLength;   // of all strings and keys, every occurrence counted
    };

    JsonStreamReader(QByteArrayView text, const Limits& limits);

    // The next value: a scalar, or a container that is then entered. False when the text
    // does not go on with a value (and then failed() holds).
    bool readValue();
    Type type() const { return m_type; }
    bool boolean() const { return m_boolean; }
    qint64 integer() const { return m_integer; }
    // The last string value or key read, unescaped, as UTF-8; valid until the next read.
    QByteArrayView utf8() const { return m_string; }
    QString string() const { return QString::fromUtf8(m_string); }

    // In an object: true with the next member's key in utf8(), its value to be read next;
    // false at the object's end, which is then left (or on failure).
    bool nextMember();
    // In an array: true when an element follows, to be read next; false at the array's end,
    // which is then left (or on failure).
    bool nextElement();
    // After readValue(): the rest of a container just entered, nothing for a scalar.
    bool skipEntered();
    // readValue() and skipEntered().
    bool skipValue();

    // Integers beyond 64 bits, fractions and exponents are taken while set (for a stretch of
    // the text that QJsonDocument reads again).
    void setAnyNumbers(bool any) { m_anyNumbers = any; }

    // After the root value: true when only white space remains.
    bool atEnd();

    // Stops the reader; every later call fails.
    bool fail();
    bool failed() const { return m_failed; }

    // Byte offset of the next unread character.
    qsizetype offset() const { return m_cursor - m_begin; }
    // Offset where the last value read began.
    qsizetype valueOffset() const { return m_valueStart - m_begin; }
    QByteArrayView text() const { return QByteArrayView(m_begin, m_end - m_begin); }

private:
    static constexpr int kMaxDepth = 512;

    void skipSpace();
    // The separator or the end of the open container (then left, false).
    bool advance(bool inObject, char closing);
    bool readString();
    bool readEscapedString(const char* plainEnd);
    bool readNumber();
    bool readLiteral(const char* word, qsizetype size);
    bool countString(qsizetype utf16Length);
    bool enter(bool isObject);

    const char* m_begin;
    const char* m_cursor;
    const char* m_end;
    const char* m_valueStart = nullptr;
    Limits m_limits;
    qsizetype m_values = 0;
    qsizetype m_stringTotal = 0;

    Type m_type = Type::Null;
    bool m_boolean = false;
    qint64 m_integer = 0;
    QByteArrayView m_string;
    QByteArray m_unescaped;

    // Per open container: whether it is an object, whether a member was read.
    struct Level {
        bool isObject;
        bool hasMembers;
    };
    QVarLengthArray<Level, 16> m_levels;
    bool m_anyNumbers = false;
    bool m_failed = false;
};
