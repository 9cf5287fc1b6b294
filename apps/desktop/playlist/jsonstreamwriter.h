#pragma once

// Indented JSON text written member by member into one byte array, with no value tree in
// between. The text is byte for byte what QJsonDocument::toJson(QJsonDocument::Indented) gives
// for the same values: four spaces a level, one member per line, "key": value, its string
// escapes and its number forms. Members go out in the order they are written, so a caller that
// stands in for a QJsonObject writes its keys in ascending order. One writer per text; any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QStringView>
#include <QVarLengthArray>
#include <QtGlobal>

class JsonStreamWriter
{
public:
    // `expectedBytes` is only a first reservation.
    explicit JsonStreamWriter(qsizetype expectedBytes = 4096);

    // A container as the whole text, an array element or, after key(), a member value.
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // The next member's key; its value follows with one of the value calls.
    void key(QLatin1StringView name);

    void string(QStringView text);
    void string(QLatin1StringView text);
    void integer(qint64 value);
    // As QJsonValue(double) is written: integral values up to 2^53 in plain digits, others in
    // the shortest form that reads back (with an exponent where shorter), non-finite as null.
    void floating(double value);
    void boolean(bool value);
    void null();
    // A value given as the indented text of a QJsonDocument (its trailing line break included);
    // it is indented to the current level.
    void indentedDocument(QByteArrayView text);

    // The finished text; the writer is spent.
    QByteArray take();

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);
    void indent(int levels);
    void quoted(QStringView text);
    void quoted(QLatin1StringView text);
    void reserve(qsizetype more);
    void put(char c);
    void put(const char* data, qsizetype size);

    QByteArray m_text;
    char* m_cursor = nullptr;
    char* m_end = nullptr;
    int m_depth = 0;
    bool m_afterKey = false;
    QVarLengthArray<bool, 16> m_hasMembers;  // per open container
};
