/*
 * Turns a glyph number into shapes from a constant table, paints them, and wraps the result in
 * icons and buttons. createTransportButton asks transportIcon for the pixmaps, each of which
 * glyphPixmap paints through drawTransportGlyph. The coordinates in the table and the box from
 * transportIconSize belong together: a shape outside its box is cut off in the pixmap. The table
 * order must follow the TransportGlyph numbers.
 */
#include "edit/widgets/transporticons.h"

#include "app/widgets/uimetrics.h"

#include <QBoxLayout>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QPushButton>
#include <QRectF>
#include <QString>

#include <iterator>
#include <span>

namespace {

// One shape of a glyph in logical units.
struct GlyphShape
{
    enum Kind { Triangle, Bar, Label } kind;
    double a, b, c, d, e, f; // triangle: three points; bar and label: x, y, width, height
    const char* text = nullptr;
};

constexpr GlyphShape triangle(double x1, double y1, double x2, double y2, double x3, double y3)
{
    return {GlyphShape::Triangle, x1, y1, x2, y2, x3, y3};
}

// Bars and labels use only a to d; e and f stay 0 and are not read when drawing.
constexpr GlyphShape bar(double x, double y, double width, double height)
{
    return {GlyphShape::Bar, x, y, width, height, 0, 0};
}

constexpr GlyphShape label(const char* text, double x, double y, double width, double height)
{
    return {GlyphShape::Label, x, y, width, height, 0, 0, text};
}

// With y growing downwards, the bar covers x 3 to 5 and the triangle runs from its upright edge at
// x 13 to a tip at (6, 8), so it points left and leaves a gap of 1 unit.
constexpr GlyphShape jumpToStart[] = {bar(3, 3, 2, 10), triangle(13, 3, 13, 13, 6, 8)};
constexpr GlyphShape jumpToIn[] = {triangle(7, 3, 7, 13, 1, 8), label("IN", 8, 0, 22, 16)};
constexpr GlyphShape rewind[] = {triangle(8, 3, 8, 13, 2, 8), triangle(14, 3, 14, 13, 8, 8)};
constexpr GlyphShape pause[] = {bar(4, 3, 3, 10), bar(9, 3, 3, 10)};
constexpr GlyphShape play[] = {triangle(5, 3, 5, 13, 13, 8)};
constexpr GlyphShape forward[] = {triangle(2, 3, 2, 13, 8, 8), triangle(8, 3, 8, 13, 14, 8)};
constexpr GlyphShape jumpToOut[] = {triangle(1, 3, 1, 13, 7, 8), label("OUT", 8, 0, 22, 16)};
constexpr GlyphShape jumpToEnd[] = {triangle(3, 3, 3, 13, 10, 8), bar(11, 3, 2, 10)};
constexpr GlyphShape frameBack[] = {bar(1, 3, 2, 10), triangle(10, 3, 10, 13, 4, 8), label("1F", 10, 0, 20, 16)};
// Mirror image of frameBack about x = 15: the bar at 1 to 3 becomes 27 to 29, and the tip at 4
// becomes 26. Change both together.
constexpr GlyphShape frameForward[] = {label("1F", 0, 0, 20, 16), triangle(20, 3, 20, 13, 26, 8), bar(27, 3, 2, 10)};

// The shapes of each glyph in drawing order, indexed by glyph number.
constexpr std::span<const GlyphShape> glyphTable[] = {jumpToStart, jumpToIn, rewind,   pause,     play,
                                                      forward,     jumpToOut, jumpToEnd, frameBack, frameForward};

// A number outside the table gives an empty span, so the drawing loop does not run and the icon
// stays transparent.
std::span<const GlyphShape> glyphShapes(int glyph)
{
    if (glyph < 0 || glyph >= int(std::size(glyphTable)))
        return {};
    return glyphTable[glyph];
}

QPixmap glyphPixmap(int glyph, const QColor& colour)
{
    // Four device pixels per logical unit: a 30 x 16 glyph is painted into 120 x 64 pixels.
    constexpr int scale = 4;
    const QSize logical = transportIconSize(glyph);
    QPixmap pixmap(logical * scale);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.scale(scale, scale);
        drawTransportGlyph(painter, glyph, colour);
    }
    // Set only after painting. With the ratio already on the pixmap, the painter would apply it on
    // top of its own scale and draw 16 times too large.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

} // namespace

// Antialiasing, pen, brush and, after a label, the font stay changed in the painter; a caller that
// goes on painting must save and restore it.
void drawTransportGlyph(QPainter& painter, int glyph, const QColor& colour)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const GlyphShape& shape : glyphShapes(glyph)) {
        switch (shape.kind) {
        case GlyphShape::Triangle: {
            const QPolygonF points{QPointF(shape.a, shape.b), QPointF(shape.c, shape.d), QPointF(shape.e, shape.f)};
            painter.drawPolygon(points, Qt::OddEvenFill);
            break;
        }
        case GlyphShape::Bar:
            painter.drawRect(QRectF(shape.a, shape.b, shape.c, shape.d));
            break;
        case GlyphShape::Label: {
            QFont font = painter.font();
            // The Windows face first; DejaVu Sans keeps the labels the same on Linux.
            font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans")});
            font.setWeight(QFont::Bold);
            // In logical units like the shapes, so the painter's scale enlarges the text with
            // them, independent of the screen's DPI.
            font.setPixelSize(10);
            painter.setFont(font);
            painter.setPen(colour);
            painter.drawText(QRectF(shape.a, shape.b, shape.c, shape.d), Qt::AlignCenter, QLatin1String(shape.text));
            // Text needs a pen but filled shapes must have none: frameForward draws its label
            // first, and a pen left on would outline and thicken the triangle and bar that follow.
            painter.setPen(Qt::NoPen);
            break;
        }
        }
    }
}

QSize transportIconSize(int glyph)
{
    // The wide cases are the glyphs whose table entry holds a label; a new labelled glyph needs a
    // case here too.
    switch (glyph) {
    case JumpToIn:
    case JumpToOut:
    case FrameBack:
    case FrameForward:
        return QSize(30, 16);
    default:
        return QSize(16, 16);
    }
}

QIcon transportIcon(int glyph)
{
    // For Selected or the On state QIcon falls back to one of these three pixmaps.
    QIcon icon;
    icon.addPixmap(glyphPixmap(glyph, QColor(0xE3, 0xE2, 0xE8)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(glyphPixmap(glyph, QColor(0xFF, 0xFF, 0xFF)), QIcon::Active, QIcon::Off);
    icon.addPixmap(glyphPixmap(glyph, QColor(0x73, 0x75, 0x7E)), QIcon::Disabled, QIcon::Off);
    return icon;
}

QPushButton* addPushButton(QBoxLayout* layout, const QString& text)
{
    auto* button = new QPushButton(text);
    layout->addWidget(button, 0);
    return button;
}

QPushButton* createTransportButton(QBoxLayout* layout, int glyph)
{
    QPushButton* button = addPushButton(layout, QString());
    button->setIcon(transportIcon(glyph));
    const QSize size = transportIconSize(glyph);
    // The pixmap is reduced to this size, so edges stay sharp up to 4 device pixels per logical
    // unit.
    button->setIconSize(uiScaledSize(size.width(), size.height()));
    return button;
}
