/*
 * Cuts outside text to length, then escapes it, then adds break points; in this order a cut never
 * splits an escape marker, but the result can exceed maxLength.
 */
#include "addons/widgets/addonoutsidetext.h"

namespace {

bool isBidiFormatting(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
           || (c >= 0x2066 && c <= 0x2069);
}

bool needsEscape(char32_t c)
{
    if (c == U'\n')
        return false;
    // C0, DEL and C1 controls; the line and paragraph separators break lines like a control.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || isBidiFormatting(c);
}

constexpr qsizetype kLongestUnbrokenRun = 64;

} // namespace

QString escapeOutsideText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (needsEscape(c.unicode())) {
            // Four padded hex digits, upper-cased: 0x1b is written as 001B.
            escaped += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString elidedOutsideText(const QString& text, qsizetype maxLength)
{
    QString cut = text;
    // A zero or negative maxLength leaves the text uncut.
    if (maxLength > 0 && cut.size() > maxLength) {
        qsizetype length = maxLength - 1;
        // Drops the whole surrogate pair rather than leave its first half alone before the
        // ellipsis.
        if (length > 0 && cut.at(length - 1).isHighSurrogate())
            --length;
        cut = cut.left(length) + QChar(0x2026);
    }
    const QString escaped = escapeOutsideText(cut);
    QString shown;
    shown.reserve(escaped.size());
    qsizetype run = 0;
    for (const QChar c : escaped) {
        run = c.isSpace() ? 0 : run + 1;
        // The 65th character gets the break before it and starts the next run at 1; a low
        // surrogate defers the break by one character, keeping its pair together.
        if (run > kLongestUnbrokenRun && !c.isLowSurrogate()) {
            shown += QChar(0x200B);
            run = 1;
        }
        shown += c;
    }
    return shown;
}
