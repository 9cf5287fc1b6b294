#include "support/recordingmessagecentre.h"

void RecordingMessageCentre::showWarning(const QString& source, const LocalizedText& text, const QString& detail)
{
    messages.append({Severity::Warning, source, text, detail, false});
}

void RecordingMessageCentre::showWarning(const QString& source, const QString& literal, const QString& detail)
{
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
