#pragma once

// A user-facing message that is translated when it is shown, not when it is made: either a text
// ID with ordered arguments for its place markers, or an English runtime message (a literal)
// that translateRuntimeMessage renders for a Japanese UI. Because the ID and the arguments are
// kept, a message on screen can be shown again in another language after a switch.
// Value type, implicitly shared; GUI thread for text().

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class LocalizedText
{
public:
    LocalizedText() = default;
    // A text ID (ASCII, dotted lower case with underscores), no arguments.
    LocalizedText(const char* textId);

    static LocalizedText fromLiteral(const QString& literal);

    // A copy with one more argument; integers are written in decimal.
    LocalizedText arg(const QString& value) const;
    LocalizedText arg(qint32 value) const;
    LocalizedText arg(qint64 value) const;

    // The display text in the current UI language. For a text ID: its translation with the
    // arguments filling "%1".."%99" in one pass (lowest marker number first, so argument text is
    // never expanded again); the literal is ignored. Without an ID: the translated literal.
    QString text() const;

    const QByteArray& textId() const { return textId_; }
    const QStringList& arguments() const { return arguments_; }
    const QString& literal() const { return literal_; }
    bool isEmpty() const { return textId_.isEmpty() && literal_.isEmpty(); }

    friend bool operator==(const LocalizedText& a, const LocalizedText& b)
    {
        return a.textId_ == b.textId_ && a.arguments_ == b.arguments_ && a.literal_ == b.literal_;
    }
    friend bool operator!=(const LocalizedText& a, const LocalizedText& b) { return !(a == b); }

private:
    QByteArray textId_;
    QStringList arguments_;
    QString literal_;
};

// Fills the place markers "%1".."%99" of text in one pass: the lowest marker number takes the
// first argument, the next the second, and so on; a marker without an argument stays, surplus
// arguments change nothing, and markers inside the arguments are left alone.
QString substitutePlaceMarkers(const QString& text, const QStringList& arguments);
