/*
 * Appends each posted message to one list and answers a test's questions by scanning that list, so
 * the answers cover what arrived since the last clear.
 */
#include "support/recordingmessagecentre.h"

#include <algorithm>

void RecordingMessageCentre::showWarning(const QString& source, const LocalizedText& text, const QString& detail)
{
    messages.append({Severity::Warning, source, text, detail, false});
}

void RecordingMessageCentre::showWarning(const QString& source, const QString& literal, const QString& detail)
{
    // The literal is wrapped as a LocalizedText so both overloads fill the same Message; the final
    // true is what still tells them apart.
    messages.append({Severity::Warning, source, LocalizedText::fromLiteral(literal), detail, true});
}

void RecordingMessageCentre::showError(const QString& source, const LocalizedText& text, const QString& detail)
{
    messages.append({Severity::Error, source, text, detail, false});
}

void RecordingMessageCentre::showError(const QString& source, const QString& literal, const QString& detail)
{
    messages.append({Severity::Error, source, LocalizedText::fromLiteral(literal), detail, true});
}

QStringList RecordingMessageCentre::texts() const
{
    QStringList out;
    for (const Message& message : messages)
        out << (message.text.textId().isEmpty() ? message.text.literal() : QString::fromLatin1(message.text.textId()));
    return out;
}

bool RecordingMessageCentre::told(const QString& textIdOrLiteral) const
{
    // Text IDs compare as bytes and literals as QString, so the one argument is needed in both
    // forms.
    const QByteArray textId = textIdOrLiteral.toUtf8();
    return std::any_of(messages.cbegin(), messages.cend(), [&](const Message& message) {
        return message.text.textId() == textId || message.text.literal() == textIdOrLiteral;
    });
}

int RecordingMessageCentre::count(Severity severity, const QString& source) const
{
    // Both severity and source must match exactly; count_if yields a wider type than int, hence
    // the cast.
    return int(std::count_if(messages.cbegin(), messages.cend(), [&](const Message& message) {
        return message.severity == severity && message.source == source;
    }));
}
