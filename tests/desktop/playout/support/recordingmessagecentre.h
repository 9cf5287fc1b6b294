#pragma once

// A stand-in for the controller window's message centre (UserInfoCenter) behind PlayoutMessages:
// it keeps every warning and error the playout controller posts, in order, with nothing dropped
// as repeated and nothing timed out, so a test sees each call. GUI thread only.

#include "app/localizedtext.h"

#include <QList>
#include <QString>

class RecordingMessageCentre
{
public:
    enum class Severity
    {
        Warning,
        Error,
    };

    struct Message
    {
        Severity severity = Severity::Warning;
        QString source;
        LocalizedText text;
        QString detail;
    };

    // The calls PlayoutMessages makes.
    void showWarning(const QString& source, const LocalizedText& text, const QString& detail);
    void showWarning(const QString& source, const QString& literal, const QString& detail);
    void showError(const QString& source, const LocalizedText& text, const QString& detail);

    // A message posted with this text ID or this literal.
    bool told(const QString& textIdOrLiteral) const;
    // The messages of this severity from this source.
    int count(Severity severity, const QString& source) const;

    QList<Message> messages;
};
