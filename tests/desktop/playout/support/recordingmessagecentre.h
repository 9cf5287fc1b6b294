#pragma once

// A stand-in for the controller window's message centre: it keeps every message the playout
// controller posts, in order, as the centre received it (no queue, no repeats dropped), so a
// test sees each message and which call carried it. Plain object; GUI thread only.

#include "app/localizedtext.h"

#include <QList>
#include <QString>
#include <QStringList>

class RecordingMessageCentre
{
public:
    enum class Severity { Warning, Error };

    struct Message
    {
        Severity severity = Severity::Warning;
        QString source;
        LocalizedText text;
        QString detail;
        // Posted through the literal overload rather than as a translated text.
        bool literal = false;
    };

    // The calls PlayoutMessages makes on a centre.
    void showWarning(const QString& source, const LocalizedText& text, const QString& detail);
    void showWarning(const QString& source, const QString& literal, const QString& detail);
    void showError(const QString& source, const LocalizedText& text, const QString& detail);
    void showError(const QString& source, const QString& literal, const QString& detail);

    // The text ID of each message received, or its literal text when it has none, in order.
    QStringList texts() const;
    // The last message received; an empty one when none was.
    Message last() const { return messages.isEmpty() ? Message() : messages.constLast(); }
    bool isEmpty() const { return messages.isEmpty(); }
    // A message posted with this text ID or this literal.
    bool told(const QString& textIdOrLiteral) const;
    // The messages of this severity from this source.
    int count(Severity severity, const QString& source) const;
    void clear() { messages.clear(); }

    QList<Message> messages;
};
