/*
 * Assembles tooltip markup from plain text, passing the title, each line and the description
 * through escapeTooltipText.
 */
#include "app/widgets/richtooltip.h"

#include "app/widgets/uimetrics.h"

QString escapeTooltipText(const QString& text)
{
    // Escaping comes first; the other way round the inserted break tags would be escaped too.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

QString richTooltipHtml(const QString& title, const QStringList& lines, const QString& description)
{
    QString html = QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>")
                       .arg(uiScaled(400));
    // Each piece gets its single arg() before it is appended, so a "%1" inside a text is never
    // filled in.
    html += QStringLiteral("<div style=\"font-weight:700; color:#E3E2E8;\">%1</div>").arg(escapeTooltipText(title));
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        html += QStringLiteral("<div style=\"color:#E3E2E8; margin-top:2px;\">%1</div>").arg(escapeTooltipText(line));
    }
    if (!description.isEmpty())
        html += QStringLiteral("<div style=\"color:#9EA3AD; margin-top:6px;\">%1</div>")
                    .arg(escapeTooltipText(description));
    html += QStringLiteral("</td></tr></table>");
    return html;
}
