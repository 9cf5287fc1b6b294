#include "edit/edittime.h"

#include <QRegularExpression>

std::optional<qint64> parseEditTime(const QString& text)
{
    // \d would take every Unicode digit; the text is ASCII only. 15 characters at most (six hour
    // digits), so the sum below stays far inside qint64.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,6}):([0-5][0-9]):([0-5][0-9])\\.([0-9]{2})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 hours = match.capturedView(1).toLongLong();
    const qint64 minutes = match.capturedView(2).toLongLong();
    const qint64 seconds = match.capturedView(3).toLongLong();
    const qint64 hundredths = match.capturedView(4).toLongLong();
    return 3600000 * hours + 60000 * minutes + 1000 * seconds + 10 * hundredths;
}
