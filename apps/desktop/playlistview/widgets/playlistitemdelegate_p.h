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
    bool fits = false;  // every column as wide as its texts need
};
// The fonts the fact lines are drawn in and the space between a label and its value.
struct FactFonts {
    QFont label;
    QFont value;
    QFont time;  // fixed pitch, for the times
    int labelSpacing = 0;
};
// What a row's columns hold besides their labels: each column's time and value.
struct FactTexts {
    std::array<QString, 3> times;
    std::array<QString, 3> values;
};
// Each column as wide as its labels, the space after them and the widest of its time and value,
// at least as wide as usual texts need; narrower in proportion when the area has no room.
FactColumns factColumns(const QRect& facts, const FactFonts& fonts, const FactTexts& row = {});

// Pixel size, inner margin and gap of the row badges: compact when the texts together are
// wider than the thumbnail.
struct RowBadgeMetrics {
    int pixelSize = 0;
    int innerMargin = 0;
    int gap = 0;
};
RowBadgeMetrics rowBadgeMetrics(const QFont& itemFont, const QStringList& texts, int thumbnailWidth);

// The fact fonts at the largest value size, from F(14) down to F(12), whose columns fit the area,
// and those columns.
struct FactLayout {
    FactFonts fonts;
    FactColumns columns;
};
FactLayout factLayout(const QRect& facts, const QFont& itemFont, const FactTexts& row);

// The fonts of the fact lines, derived from the item font; the values at F(14) unless a pixel
// size is given.
QFont factLabelFont(const QFont& itemFont);
QFont factValueFont(const QFont& itemFont, int pixelSize = 0);
QFont factMonospaceFont(const QFont& itemFont, int pixelSize = 0);

} // namespace playlist_view::detail
