#include "playlistview/widgets/rowpainting.h"

#include "app/widgets/uimetrics.h"

#include <QFontMetrics>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace playlist_view {

namespace {

std::function<qint64()>& loadingClock()
{
    static std::function<qint64()> clock;
    return clock;
}

QColor withAlphaF(QColor colour, double alpha)
{
    colour.setAlphaF(static_cast<float>(std::clamp(std::isfinite(alpha) ? alpha : 0.0, 0.0, 1.0)));
    return colour;
}

QFont boldPixelFont(QFont font, int pixelSize)
{
    font.setWeight(QFont::Bold);
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

QPixmap transparentPixmap(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void drawFilledPolygon(QPainter* painter, std::initializer_list<QPointF> points)
{
    painter->drawPolygon(QPolygonF(QList<QPointF>(points)));
}

void drawEndGlyph(QPainter* painter, int mode, const QColor& accent, double cx, double cy, double s)
{
    switch (mode) {
    case 0:
        painter->drawRect(QRectF(cx - 0.85 * s, cy - 0.85 * s, 1.7 * s, 1.7 * s));
        break;
    case 1:
        drawPauseGlyph(painter, cx, cy, s);
        break;
    case 2:
        painter->setPen(QPen(accent, std::max(1.5, 0.35 * s)));
        painter->setBrush(Qt::NoBrush);
        painter->drawArc(QRectF(cx - s, cy - s, 2 * s, 2 * s), 960, 4320);
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        drawFilledPolygon(painter, {{cx - 0.05 * s, cy - 1.32 * s}, {cx + 0.1 * s, cy - 0.27 * s}, {cx + s, cy - 0.92 * s}});
        break;
    case 3:
        drawPlayGlyph(painter, cx - 0.35 * s, cy, s);
        painter->drawRect(QRectF(cx + 0.6 * s, cy - s, 0.4 * s, 2 * s));
        break;
    case 4: {
        painter->setPen(QPen(accent, std::max(1.5, 0.35 * s)));
        painter->setBrush(Qt::NoBrush);
        QPainterPath path(QPointF(cx - s, cy - s));
        path.lineTo(cx - s, cy + 0.3 * s);
        path.lineTo(cx + 0.5 * s, cy + 0.3 * s);
        painter->drawPath(path);
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        drawFilledPolygon(painter, {{cx + 0.3 * s, cy - 0.4 * s}, {cx + 0.3 * s, cy + s}, {cx + 1.1 * s, cy + 0.3 * s}});
        break;
    }
    default:
        break;
    }
}

} // namespace

QRect loadingTrackRect(const QRect& cell)
{
    const int bar = std::max(2, uiScaled(3));
    return QRect(cell.left() + uiScaled(6), cell.bottom() + 1 - bar - uiScaled(6), std::max(1, cell.width() - uiScaled(12)),
                 bar);
}

QRect loadingSegmentRect(const QRect& track, qint64 msOfDay)
{
    const qint64 t = ((msOfDay % 1200) + 1200) % 1200;
    const int segmentWidth = std::max(uiScaled(10), track.width() / 3);
    const qint64 travel = (static_cast<qint64>(track.width()) + segmentWidth) * t / 1200;
    return QRect(track.left() - segmentWidth + static_cast<int>(travel), track.top(), segmentWidth, track.height());
}

void setLoadingOverlayClock(std::function<qint64()> clock)
{
    loadingClock() = std::move(clock);
}

void paintLoadingOverlay(QPainter* painter, const QRect& cell, const QFont& base)
{
    qint64 ms = 0;
    if (loadingClock()) {
        ms = loadingClock()();
    } else {
        const QTime now = QTime::currentTime();
        ms = now.isValid() ? now.msecsSinceStartOfDay() : 0;
    }
    paintLoadingOverlayAt(painter, cell, base, ms);
}

void paintLoadingOverlayAt(QPainter* painter, const QRect& cell, const QFont& base, qint64 msOfDay)
{
    painter->save();
    painter->fillRect(cell, QColor(QStringLiteral("#13202C")));
    painter->setFont(boldPixelFont(base, uiScaledFontPixels(11)));
    painter->setPen(QColor(QStringLiteral("#7FD3FF")));
    const int bar = std::max(2, uiScaled(3));
    painter->drawText(cell.adjusted(4, 4, -4, -4 - bar), Qt::AlignCenter, QStringLiteral("LOADING"));
    const QRect track = loadingTrackRect(cell);
    painter->fillRect(track, QColor(QStringLiteral("#22384A")));
    const QRect segment = loadingSegmentRect(track, msOfDay).intersected(track);
    if (!segment.isEmpty())
        painter->fillRect(segment, QColor(QStringLiteral("#3FB5FF")));
    painter->restore();
    repaintRequestFlag() = true;
}

bool& repaintRequestFlag()
{
    static bool requested = false;
    return requested;
}

bool takeRepaintRequest()
{
    const bool requested = repaintRequestFlag();
    repaintRequestFlag() = false;
    return requested;
}

void paintStatusText(QPainter* painter, const QRect& area, const QFont& base, const ItemStatusDisplay& display)
{
    if (display.text.isEmpty())
        return;
    painter->save();
    painter->setFont(boldPixelFont(base, uiScaled(10)));
    painter->setPen(display.color);
    painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, display.text);
    painter->restore();
}

int statusTextWidth(const QFont& base, const QString& text)
{
    if (text.isEmpty())
        return 0;
    return QFontMetrics(boldPixelFont(base, uiScaled(10))).horizontalAdvance(text);
}

void drawPlayGlyph(QPainter* painter, double x, double cy, double s)
{
    drawFilledPolygon(painter, {{x - 0.7 * s, cy - s}, {x - 0.7 * s, cy + s}, {x + 0.9 * s, cy}});
}

void drawPauseGlyph(QPainter* painter, double cx, double cy, double s)
{
    painter->drawRect(QRectF(cx - 0.9 * s, cy - s, 0.6 * s, 2 * s));
    painter->drawRect(QRectF(cx + 0.3 * s, cy - s, 0.6 * s, 2 * s));
}

void paintModeChip(QPainter* painter, const QRect& chip, bool start, int mode)
{
    const QColor accent(start ? QStringLiteral("#7FD88A") : QStringLiteral("#E8A93A"));
    painter->save();
    painter->setPen(QPen(QColor(QStringLiteral("#2C3743")), 1));
    painter->setBrush(QColor(QStringLiteral("#222B36")));
    painter->drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    const int strip = uiScaled(3);
    const int stripX = start ? chip.left() : chip.right() + 1 - strip;
    painter->fillRect(QRect(stripX, chip.top() + 1, strip, chip.height() - 2), accent);

    QRectF glyphArea(chip);
    if (start)
        glyphArea.setLeft(glyphArea.left() + strip);
    else
        glyphArea.setRight(glyphArea.right() - strip);
    const double cx = glyphArea.center().x();
    const double cy = glyphArea.center().y();
    const double s = 0.24 * std::min(glyphArea.width(), glyphArea.height());
    painter->setPen(Qt::NoPen);
    painter->setBrush(accent);
    if (start) {
        if (mode == 1)
            drawPlayGlyph(painter, cx, cy, s);
        else
            drawPauseGlyph(painter, cx, cy, s);
    } else {
        drawEndGlyph(painter, mode, accent, cx, cy, s);
    }
    painter->restore();
}

void paintGlowRing(const GlowContext& context, int inset, const QColor& colour, double strength)
{
    QPainter* painter = context.painter;
    painter->save();
    const int spacing = context.view ? context.view->spacing() : 0;
    QPainterPath allowed;
    allowed.addRect(QRectF(context.optionRect.adjusted(-spacing, -spacing, spacing, spacing)));
    QPainterPath tile;
    tile.addRoundedRect(QRectF(context.tileRect), 3, 3);
    painter->setClipPath(allowed.subtracted(tile), Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    const QRectF ring = QRectF(context.tileRect).adjusted(inset, inset, -inset, -inset);
    static constexpr std::array<std::pair<double, double>, 7> strokes{
        {{12, 0.025}, {10, 0.035}, {8, 0.05}, {6, 0.075}, {4, 0.11}, {2.5, 0.18}, {1, 0.28}}};
    for (const auto& [k, alpha] : strokes) {
        painter->setPen(QPen(withAlphaF(colour, strength * alpha), context.baseWidth * k / 5.0));
        painter->drawRoundedRect(ring, 3, 3);
    }
    painter->restore();
}

void paintStateStripe(StripeContext& context, bool visible, const QColor& colour, double opacity, int width)
{
    if (!visible)
        return;
    const QRect& row = context.rowRect;
    context.painter->fillRect(QRect(context.x, row.top() + 3, width, row.height() - 6),
                              withAlphaF(colour, colour.alphaF() * opacity));
    context.x += width + 1;
}

void paintTileBadge(TileBadgeContext& context, bool visible, const QString& text, const QColor& colour, double opacity)
{
    if (!visible)
        return;
    QPainter* painter = context.painter;
    const QFont font = boldPixelFont(context.font, uiScaled(8));
    const int width = QFontMetrics(font).horizontalAdvance(text) + uiScaled(8);
    const QRect badge(context.tileRect.right() - width - uiScaled(3), context.y, width, uiScaled(15));
    painter->save();
    painter->setFont(font);
    painter->setBrush(withAlphaF(colour, opacity * 220.0 / 255.0));
    painter->setPen(withAlphaF(colour.lighter(155), opacity));
    painter->drawRoundedRect(badge, uiScaled(2), uiScaled(2));
    painter->setPen(withAlphaF(Qt::white, opacity));
    painter->drawText(badge, Qt::AlignCenter, text);
    painter->restore();
    context.y = badge.bottom() + uiScaled(3);
}

bool paintRowBadge(RowBadgeContext& context, bool visible, const QString& text, const QColor& colour, double opacity)
{
    if (!visible)
        return false;
    const QFont font = boldPixelFont(context.font, context.pixelSize);
    const int width = context.innerMargin + QFontMetrics(font).horizontalAdvance(text);
    if (!context.moved && context.x + width - 1 > context.firstArea.right()) {
        context.moved = true;
        context.x = context.secondStartX;
    }
    if (context.x + width - 1 > context.secondArea.right())
        return false;
    QPainter* painter = context.painter;
    const QRect badge(context.x, context.y, width, context.height);
    painter->save();
    painter->setFont(font);
    painter->setBrush(withAlphaF(colour, opacity * 190.0 / 255.0));
    painter->setPen(withAlphaF(colour.lighter(150), opacity));
    painter->drawRoundedRect(badge, uiScaled(2), uiScaled(2));
    painter->setPen(withAlphaF(Qt::white, opacity));
    painter->drawText(badge, Qt::AlignCenter, text);
    painter->restore();
    context.x = badge.right() + context.gap;
    return true;
}

void paintLabeledValues(const LabeledValuesContext& context, int y, const std::array<LabeledValue, 3>& entries,
                        const QColor& valueColour)
{
    QPainter* painter = context.painter;
    const QRect line(context.area.left(), y, context.area.width(), context.lineHeight);
    const std::array<int, 2> widths{context.columnWidth0, context.columnWidth1};
    int x = line.left();
    painter->save();
    for (int i = 0; i < 3; ++i) {
        const int width = i < 2 ? widths[size_t(i)] : line.right() + 1 - x;
        const QRect column(x, line.top(), std::max(0, width), line.height());
        x += width + context.columnGap;
        const LabeledValue& entry = entries[size_t(i)];
        if (entry.label.isEmpty())
            continue;
        painter->setFont(context.labelFont);
        painter->setPen(context.labelColour);
        painter->drawText(column, Qt::AlignLeft | Qt::AlignVCenter, entry.label);
        const int labelWidth = QFontMetrics(context.labelFont).horizontalAdvance(entry.label) + context.labelSpacing;
        const QRect valueRect = column.adjusted(labelWidth, 0, 0, 0);
        const QFont& font = entry.emphasis ? context.emphasisValueFont : context.valueFont;
        painter->setFont(font);
        painter->setPen(valueColour);
        const QString value = QFontMetrics(font).elidedText(entry.value, Qt::ElideRight, std::max(0, valueRect.width()));
        painter->drawText(valueRect, Qt::AlignLeft | Qt::AlignVCenter, value);
    }
    painter->restore();
}

void paintModeBox(const ModeBoxContext& context, const QRect& box, const QString& caption, const QString& modeText)
{
    QPainter* painter = context.painter;
    painter->save();
    painter->setFont(context.captionFont);
    painter->setPen(context.captionColour);
    painter->drawText(QRect(box.left(), box.top(), box.width(), context.captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      caption);
    const QRect chip(box.left(), box.bottom() - context.chipHeight + 1, box.width(), context.chipHeight);
    painter->setPen(context.chipPen);
    painter->setBrush(context.chipFill);
    painter->drawRoundedRect(chip, uiScaled(2), uiScaled(2));
    const QFont font = boldPixelFont(context.font, uiScaledFontPixels(10));
    painter->setFont(font);
    painter->setPen(context.highlight ? context.captionColour : context.textColour);
    const QString text = QFontMetrics(font).elidedText(modeText, Qt::ElideRight, std::max(0, chip.width() - uiScaled(6)));
    painter->drawText(chip.adjusted(uiScaled(3), 0, -uiScaled(3), 0), Qt::AlignCenter, text);
    painter->restore();
}

QIcon makeStatusIcon(int status)
{
    QPixmap pixmap = transparentPixmap(QSize(12, 12));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    switch (status) {
    case 1:
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(QStringLiteral("#65a7d8")));
        painter.drawEllipse(QRect(3, 3, 6, 6));
        break;
    case 2:
        painter.setPen(QPen(QColor(QStringLiteral("#f0b55b")), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRect(2, 2, 8, 8));
        break;
    case 3:
        painter.setPen(QPen(QColor(QStringLiteral("#ef7d6d")), 2));
        painter.drawLine(3, 3, 9, 9);
        painter.drawLine(9, 3, 3, 9);
        break;
    case 4:
        painter.setPen(QColor(QStringLiteral("#ff6b6b")));
        painter.setBrush(QColor(QStringLiteral("#d62f3a")));
        painter.drawEllipse(QRect(2, 2, 8, 8));
        break;
    default:
        break;
    }
    painter.end();
    return QIcon(pixmap);
}

const QIcon& statusIcon(int status)
{
    static const std::array<QIcon, 5> icons{makeStatusIcon(0), makeStatusIcon(1), makeStatusIcon(2), makeStatusIcon(3),
                                            makeStatusIcon(4)};
    return icons[status >= 0 && status < 5 ? size_t(status) : 0];
}

QIcon viewModeIcon(bool tiles)
{
    QPixmap pixmap = transparentPixmap(uiScaledSize(16, 16));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(QStringLiteral("#d7dcde")), std::max(1, uiScaled(2)), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const double u = uiScale();
    if (tiles) {
        painter.drawRect(QRectF(3 * u, 3 * u, 10 * u, 10 * u));
        painter.drawLine(QPointF(8 * u, 3 * u), QPointF(8 * u, 13 * u));
        painter.drawLine(QPointF(3 * u, 8 * u), QPointF(13 * u, 8 * u));
    } else {
        for (double y : {4.0, 8.0, 12.0})
            painter.drawLine(QPointF(3 * u, y * u), QPointF(13 * u, y * u));
    }
    painter.end();
    return QIcon(pixmap);
}

QIcon itemColorIcon(int color)
{
    QPixmap pixmap = transparentPixmap(uiScaledSize(14, 14));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect swatch = pixmap.rect().adjusted(1, 1, -2, -2);
    const QColor tint = itemColorTint(color);
    if (color != 0 && tint.isValid()) {
        QColor base = tint;
        base.setAlpha(255);
        painter.setPen(QPen(base.darker(150), 1));
        painter.setBrush(base);
        painter.drawRoundedRect(swatch, 2, 2);
    } else {
        painter.setPen(QPen(QColor(QStringLiteral("#8b9499")), 1));
        painter.setBrush(QColor(QStringLiteral("#2b3033")));
        painter.drawRoundedRect(swatch, 2, 2);
        painter.drawLine(swatch.topLeft(), swatch.bottomRight());
    }
    painter.end();
    return QIcon(pixmap);
}

QPixmap generatingThumbnailPixmap(const PlaylistItem& item)
{
    QImage image(uiScaled(120), uiScaled(68), QImage::Format_RGBA8888);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSizeF(8);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#d4dadd")));
    painter.drawText(image.rect().adjusted(3, 3, -3, -15), Qt::AlignCenter,
                     mediaTypeDisplayText(static_cast<int>(item.mediaType)));
    font.setWeight(QFont::Normal);
    font.setPointSizeF(6.5);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#879095")));
    painter.drawText(image.rect().adjusted(3, 3, -3, -3), Qt::AlignHCenter | Qt::AlignBottom, qtTrId("media.generating"));
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace playlist_view
