/*
 * Escapes control characters first, then replaces password, host and dotted quads, and cuts last,
 * so that the cut cannot leave part of a password that no longer matches.
 */
#include "switcher/switchertext.h"

#include <QRegularExpression>

QString redactSwitcherText(const QString& text, const QString& password, const QString& host, int maxLength)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            out += QStringLiteral("<%1>").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    if (!password.isEmpty())
        out.replace(password, QStringLiteral("[password omitted]"));
    if (!host.trimmed().isEmpty())
        out.replace(host.trimmed(), QStringLiteral("[address omitted]"));
    static const QRegularExpression dottedQuad(QStringLiteral("\\b(?:[0-9]{1,3}\\.){3}[0-9]{1,3}\\b"));
    out.replace(dottedQuad, QStringLiteral("[address omitted]"));
    // QString::left returns the whole string for a negative length, hence the clamp to 0.
    return out.left(qMax(0, maxLength));
}
