#pragma once

// Layout rules of the list row that tests check without reading pixels.

#include <QFont>
#include <QRect>
#include <QStringList>

#include <array>

namespace playlist_view::detail {

// The three fact columns and the space between them for a fact area.
struct FactColumns {
    std::array<int, 3> widths{};
    int spacing = 0;
};
FactColumns factColumns(const QRect& facts, const QFont& labelFont, const QFont& valueFont, const QFont& monoFont);

// Pixel size, inner margin and gap of the row badges: compact when the texts together are
// wider than the thumbnail.
struct RowBadgeMetrics {
    int pixelSize = 0;
    int innerMargin = 0;
    int gap = 0;
};
RowBadgeMetrics rowBadgeMetrics(const QFont& itemFont, const QStringList& texts, int thumbnailWidth);

// The fonts of the fact lines, derived from the item font.
QFont factLabelFont(const QFont& itemFont);
QFont factValueFont(const QFont& itemFont);
QFont factMonospaceFont(const QFont& itemFont);

} // namespace playlist_view::detail
