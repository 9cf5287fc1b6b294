#pragma once

// Rich-text tooltips of the footer items and status indicators: a fixed-width table with a bold
// title line, optional detail lines and an optional dimmer description. Pure; reads the UI scale.

#include <QString>
#include <QStringList>

// The text HTML-escaped with every line feed turned into "<br>".
QString escapeTooltipText(const QString& text);

// Every inserted text is escaped, so outside text (file and device names) is never markup.
QString richTooltipHtml(const QString& title, const QStringList& lines, const QString& description);
