/*
 * Draws the clips of a list view as rows or icon-mode tiles and answers their sizes. paint()
 * gathers the model's roles into a RowState, has the style draw the bare item panel, and then puts
 * a picture of everything above it on the painter. That picture comes from a cache looked up by
 * LayerKey, or is painted once and kept; where a picture cannot stand in, the same functions paint
 * directly. The cache also holds the view pointers, and view() refreshes them, so it has to run
 * before the clip list pointer is read. Drawing and size hints share scaled lengths, so a change
 * to one usually needs the other.
 */
#include "playlistview/widgets/playlistitemdelegate.h"
#include "playlistview/widgets/playlistitemdelegate_p.h"

#include "app/widgets/uimetrics.h"
#include "playlistview/playlistformatting.h"
#include "playlistview/playlistitemroles.h"
#include "playlistview/widgets/keptpicture.h"
#include "playlistview/widgets/multirowcell.h"
#include "playlistview/widgets/playlistlistwidget.h"
#include "playlistview/widgets/rowpainting.h"

#include <QApplication>
#include <QCache>
#include <QFontMetrics>
#include <QHash>
#include <QListView>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace playlist_view {

namespace {

// Lengths go through S() and font pixel sizes through F(). Both uiScale() and textSizeLevel() are
// compared in layerKey() and listRowHeights(), so nothing worked out at an old setting is used
// again after a change.
int S(int px)
{
    return uiScaled(px);
}

int F(int px)
{
    return uiScaledFontPixels(px);
}

// The view's "multiRowMode" property. The clip list keeps it in a flag: reading a dynamic
// property by name first walks every static property of the view's classes (about 0.4 µs), and
// a layout asks for it once per row.
bool multiRowModeOf(const QListView* view, const PlaylistListWidget* list)
{
    // The flag answers for the clip list; another QListView falls back to the slower dynamic
    // property, and a null view counts as not multi-row.
    if (list)
        return list->multiRowMode();
    return view && view->property("multiRowMode").toBool();
}

const QColor kOnAirGlow(0xed, 0x55, 0x5c);
const QColor kDskStripe(0x65, 0xa7, 0xd8);
const QColor kEditStripe(0x65, 0xd3, 0x6b);
const QColor kDsk(0x35, 0x7e, 0xb5);
const QColor kStandby(0x2B, 0xD1, 0xBE);
// The colour of kStandby again (0x2B, 0xD1, 0xBE is 43, 209, 190) at alpha 38, about 15 % opaque,
// so the row stays readable under the fill.
const QColor kStandbyFill(43, 209, 190, 38);
const QColor kEditGlow(0x5f, 0xc3, 0x6a);
const QColor kOnAirBadge(0xa9, 0x2e, 0x36);
const QColor kSameStandbyBadge(0xb8, 0x74, 0x1a);
const QColor kEditBadge(0x37, 0x7c, 0x43);
const QColor kOutputLabelBadge(0x1d, 0x83, 0x78);

// A clip's name keeps to its title's one line: drawText would stack the lines of a name with
// line breaks (pasted from a run sheet, read from a project) over the fact rows.
QString singleLineName(QString name)
{
    // Works on the by-value copy, so the model's string keeps its breaks. Characters are swapped
    // one for one: a "\r\n" pair becomes two spaces.
    for (QChar& c : name) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return name;
}

// With bold false the weight is left as the given font has it, not reset to normal. The pixel size
// is held at 1 or more because QFont refuses zero and negative sizes.
QFont derivedFont(QFont font, int pixelSize, bool bold = true)
{
    if (bold)
        font.setWeight(QFont::Bold);
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// A level from outside: NaN and infinities count as 0, the rest is bounded to 0..1.
double boundedLevel(const QVariant& value)
{
    const double level = value.toDouble();
    // The check has to come before the clamp: comparisons with NaN are false, so std::clamp would
    // hand NaN back and it would reach the opacities and the cache key.
    if (!std::isfinite(level))
        return 0.0;
    return std::clamp(level, 0.0, 1.0);
}

// What one paint() works out about a row before drawing. It is filled in steps: view and tile
// first, because readState() reads them, then the cell and separator fields, and last the style
// option with the colours derived from its palette.
struct RowState {
    const QListView* view = nullptr;
    bool tile = false;
    bool pressed = false;
    bool selected = false;
    bool onAirFlag = false;
    bool dskFlag = false;
    bool editFlag = false;
    double level = 0;
    // The on-air flag or a progress level above 0, so the marks stay while the level is still
    // running down after the flag has gone.
    bool onAirShown = false;
    bool active = false;
    // Selected while flagged on air. Such a clip gets the "same standby" badge in place of the
    // standby fill and frame.
    bool standbyOnAir = false;
    // Height kept free at the bottom of a list row for the separator bar; 0 means no bar, and
    // tiles leave it at 0.
    int separatorGap = 0;
    int nextTop = 0;  // top of the next row, for the separator bar
    bool loadingLeftOut = false;  // the LOADING panel and the thumbnail outline are painted apart
    // The area the row is drawn in: the option rectangle less the separator gap, or for a tile the
    // card inside it.
    QRect cell;  // R
    // The option after initStyleOption(), so its font and palette carry what the model sets for
    // the clip; the plain option passed beside it does not.
    QStyleOptionViewItem item;
    QColor text;
    QColor secondary;
    QColor tertiary;
    QColor boxOutline;
    QColor boxFill;
};

int viewSpacing(const QListView* view)
{
    return view ? view->spacing() : 0;
}

// Needs state.view and state.tile to be set already. Roles the model does not answer read as 0 or
// false, which stands for an idle clip.
void readState(RowState& state, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const int flags = index.data(ItemStateFlagsRole).toInt();
    // The view is dereferenced only behind state.tile, which paint() sets only when there is a
    // view. A list row therefore does not read the property and is not shown as pressed.
    state.pressed = state.tile
        && index.data(ItemIdRole).toULongLong() == state.view->property("pressedTileItemId").toULongLong();
    state.selected = option.state & QStyle::State_Selected;
    state.onAirFlag = flags & ItemOnAirFlag;
    state.dskFlag = flags & ItemDskFlag;
    state.editFlag = flags & ItemEditFlag;
    state.level = boundedLevel(index.data(ProgressRole));
    // With the flag off and the level at 0.4 the clip still counts as on air here; it stops once
    // the level reads 0.
    state.onAirShown = state.onAirFlag || state.level > 0;
    state.active = state.onAirShown || state.dskFlag;
    state.standbyOnAir = state.selected && state.onAirFlag;
}

// The shadow under a tile's card: the card rectangle moved down by S(3).
QRect cardShadowRect(const QStyleOptionViewItem& option)
{
    // Uses the same insets as placeCard(), and a pressed card moves down by the same S(3), so it
    // lands exactly on its shadow. Unscaled, a 150x120 tile at the origin has a 144x113 card at y
    // 2 and its shadow at y 5.
    return option.rect.adjusted(S(3), S(2), -S(3), -S(5)).translated(0, S(3));
}

QColor cardShadowColour(const QStyleOptionViewItem& option, bool pressed)
{
    return withAlpha(option.palette.color(QPalette::Shadow), pressed ? 45 : 120);
}

void drawCardShadow(QPainter* painter, const QRect& shadow, const QColor& colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawRoundedRect(shadow, S(4), S(4), Qt::AbsoluteSize);
    painter->restore();
}

void placeCard(const QStyleOptionViewItem& option, RowState& state)
{
    // Keep these insets equal to those in cardShadowRect(), or card and shadow drift apart. The
    // larger bottom inset leaves room for the S(3) shift within the tile.
    const QRect inner = option.rect.adjusted(S(3), S(2), -S(3), -S(5));
    state.cell = state.pressed ? inner.translated(0, S(3)) : inner;
}

// Lets the style draw only the item's background, on a copy of the option with icon, text and
// selection taken out. It runs outside the kept picture, so what the style shows for hover or
// focus needs no place in LayerKey.
void paintItemPanel(QPainter* painter, const QStyleOptionViewItem& option, RowState& state)
{
    QStyleOptionViewItem item = state.item;
    item.icon = QIcon();
    item.text.clear();
    item.features &= ~(QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay);
    // Without this the style would paint its own selection under the row; the selected look is the
    // standby frame from paintKeyStates().
    item.state &= ~QStyle::State_Selected;
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    Q_UNUSED(option);
}

// Paints the coloured states from the bottom up: item colour, DSK tint, on-air glow, stripes,
// standby frame, edit mark. The order matters since the tints and fills are translucent and later
// ones cover earlier ones. Thumbnail and texts are drawn afterwards.
void paintKeyStates(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const RowState& state)
{
    const QRect& r = state.cell;
    const QColor tint = itemColorTint(index.data(ItemColorRole).toInt());
    if (tint.isValid())
        painter->fillRect(r.adjusted(1, 1, -1, -1), tint);
    // The DSK tint gives way as the level rises: alpha 55 at level 0, 28 at level 0.5 (27.5
    // rounded), and no fill at level 1.
    if (state.dskFlag && state.level < 1)
        painter->fillRect(r.adjusted(1, 1, -1, -1), withAlpha(kDsk, qRound((1 - state.level) * 55)));

    const GlowContext glow{painter, state.view, option.rect, r, S(6)};
    if (state.level > 0)
        paintGlowRing(glow, 0, kOnAirGlow, state.level);

    StripeContext stripes{painter, r.left() + 2, r};
    paintStateStripe(stripes, state.onAirShown, kOnAirGlow, 0.65 * state.level, 3);
    paintStateStripe(stripes, state.dskFlag, kDskStripe, 1.0, 3);
    // While on-air marks are shown the edit stripe gets the lower values, in line with the edit
    // frame below, so on air stays the dominant state.
    if (state.onAirShown)
        paintStateStripe(stripes, state.editFlag, kEditStripe, 0.3, 1);
    else
        paintStateStripe(stripes, state.editFlag, kEditStripe, 0.65, 3);

    // A selected clip that is flagged on air gets no standby fill or frame; its badge tells the
    // state instead.
    if (state.selected && !state.standbyOnAir) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->fillRect(r.adjusted(1, 1, -1, -1), kStandbyFill);
        painter->setPen(QPen(kStandby, S(2), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 3, 3);
        painter->restore();
    }
    if (state.editFlag) {
        // The ring around the cell is used by the on-air glow, so an edited clip on air gets a
        // thin, faint frame 5 pixels inside the cell. Otherwise the edit state has the ring to
        // itself.
        if (state.onAirShown) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            QColor frame = kEditGlow;
            frame.setAlphaF(0.3f);
            painter->setPen(QPen(frame, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(r).adjusted(5, 5, -5, -5), 2, 2);
            painter->restore();
        } else {
            paintGlowRing(glow, 0, kEditGlow, 1.0);
        }
    }
}

// Fills the thumbnail area by precedence: the analysis overlay beats offline, and offline beats
// loading. Under the overlay the picture, or plain black without one, is still drawn and then
// darkened. showsLoadingPanel() repeats this precedence and has to change with it.
void paintThumbnailBlock(QPainter* painter, const QModelIndex& index, const RowState& state, const QRect& t)
{
    const QPixmap pixmap = index.data(ThumbnailRole).value<QPixmap>();
    const bool offline = index.data(OfflineRole).toBool();
    const bool overlay = index.data(AnalysisOverlayRole).toBool();
    // A negative value means no progress bar. The upper bound of 1000 keeps the fill inside its
    // track; a model without the role reads as 0, which gives an empty track.
    const int permille = std::clamp(index.data(AnalysisPermilleRole).toInt(), -1, 1000);
    const QFont& itemFont = state.item.font;
    if (offline && !overlay) {
        painter->fillRect(t, QColor(0xc6, 0x28, 0x28));
        painter->setFont(state.tile ? derivedFont(itemFont, F(11)) : derivedFont(painter->font(), F(12)));
        painter->setPen(Qt::white);
        painter->drawText(t.adjusted(4, 4, -4, -4), Qt::AlignCenter, QStringLiteral("MEDIA OFFLINE"));
    } else if (index.data(ThumbnailLoadingRole).toBool() && !overlay) {
        // Leaves before the outline as well, because paintListLoadingPanel() draws both the panel
        // and the outline over the finished picture.
        if (state.loadingLeftOut)
            return;
        paintLoadingOverlay(painter, t, state.tile ? itemFont : painter->font());
    } else {
        painter->fillRect(t, Qt::black);
        if (!pixmap.isNull())
            painter->drawPixmap(t, pixmap);
    }
    painter->setPen(QColor(0x45, 0x4b, 0x4e));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen makes drawRect() cover one pixel more than the rectangle's width and height,
    // hence the -1 that keeps the outline inside the thumbnail.
    painter->drawRect(t.adjusted(0, 0, -1, -1));
    if (!overlay)
        return;
    painter->fillRect(t.adjusted(1, 1, -1, -1), QColor(8, 12, 16, 218));
    painter->setFont(derivedFont(itemFont, state.tile ? F(9) : F(10)));
    painter->setPen(Qt::white);
    // The larger bottom inset keeps the wrapped text clear of the progress track, which sits at
    // the lower edge.
    painter->drawText(t.adjusted(S(5), S(5), -S(5), -S(12)), Qt::AlignCenter | Qt::TextWordWrap,
                      index.data(AnalysisTextRole).toString());
    if (permille < 0)
        return;
    const QRect track = state.tile ? QRect(t.left() + S(5), t.bottom() - S(8), t.width() - S(10), S(4))
                                   : QRect(t.left() + S(5), t.bottom() - S(9), t.width() - S(10), S(5));
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 55));
    painter->drawRoundedRect(track, S(2), S(2));
    QRect fill = track;
    // Multiplies before the integer division, which rounds down: a 110 pixel track at 505 permille
    // gets 55 pixels. Dividing first would give 0 for anything under 1000.
    fill.setWidth(track.width() * permille / 1000);
    painter->setBrush(state.item.palette.color(QPalette::Highlight));
    painter->drawRoundedRect(fill, S(2), S(2));
    painter->restore();
}

struct Badge {
    QString text;
    QColor colour;
    double opacity = 1;
};

// Collects the badges in the order they are drawn. Gathering comes before painting because the
// badge size depends on the width of all of them together.
QList<Badge> listBadges(const QModelIndex& index, const RowState& state)
{
    QList<Badge> badges;
    // The badge takes the progress level as its opacity, so it fades together with the on-air
    // glow.
    if (state.onAirShown && !state.standbyOnAir)
        badges.append({qtTrId("playlist.on_air"), kOnAirBadge, state.level});
    if (state.standbyOnAir)
        badges.append({qtTrId("playlist.badge.same_standby"), kSameStandbyBadge, 1});
    const int status = index.data(ItemStatusRole).toInt();
    // Status 4 yields an empty display and so no badge in a list row, while a tile passes it to
    // itemStatusDisplay() like the others. A clip that is on air and selected shows no status
    // badge either.
    const ItemStatusDisplay display = status == 4 ? ItemStatusDisplay{} : itemStatusDisplay(status);
    if (!state.standbyOnAir && !display.text.isEmpty())
        badges.append({display.text, display.color.darker(160), 1});
    if (state.editFlag)
        badges.append({qtTrId("info.source.edit"), kEditBadge, 1});
    if (state.dskFlag)
        badges.append({QStringLiteral("DSK"), kDsk, 1});
    // The provider may be unset, which leaves the output badges out. layerTexts() asks it for the
    // same labels, so changed labels also lead to a new picture.
    if (const MultiOutputLabelProvider& labels = multiOutputLabelProvider()) {
        for (const QString& label : labels(index.data(ItemIdRole).toULongLong()))
            badges.append({label, kOutputLabelBadge, 1});
    }
    return badges;
}

void paintListBadges(QPainter* painter, const QModelIndex& index, const RowState& state, const QRect& thumbnail,
                     const QRect& facts, int wrapX, int badgeY)
{
    const QList<Badge> badges = listBadges(index, state);
    QStringList texts;
    for (const Badge& badge : badges)
        texts.append(badge.text);
    // One set of metrics is chosen for all badges before the first is painted, so a crowded row
    // shrinks them evenly.
    const detail::RowBadgeMetrics metrics = detail::rowBadgeMetrics(state.item.font, texts, thumbnail.width());
    RowBadgeContext context{painter, state.item.font, metrics.pixelSize, metrics.innerMargin, metrics.gap,
                            thumbnail.left(),         false, thumbnail, wrapX, facts, badgeY, S(14)};
    for (const Badge& badge : badges)
        paintRowBadge(context, true, badge.text, badge.colour, badge.opacity);
}

// Stacks the start and end mode boxes in the status column and centres the pair on the cell rather
// than on the content rectangle, whose top and bottom insets differ.
void paintModeBoxes(QPainter* painter, const QModelIndex& index, const RowState& state, const QRect& statusColumn)
{
    const QRect inner = statusColumn.adjusted(S(4), 0, 0, 0);
    const QFont captionFont = derivedFont(state.item.font, F(9));
    const QFontMetrics caption(captionFont);
    // The chip grows with the text size: it is at least S(22) high, and otherwise the F(10) text
    // plus S(8) of room.
    const int chipHeight = std::max(S(22), F(10) + S(8));
    const int boxHeight = caption.height() + S(1) + chipHeight;
    // The blank strip between the top of the caption's line and the top of its capitals; centring
    // without it would make the boxes look too low.
    const int a = caption.ascent() - caption.capHeight();
    const QRect& r = state.cell;
    // Centres what is visible, that is, both boxes without the blank strip on top. With a cell 103
    // high, boxes of 40, a gap of 4 and a strip of 3, the top is (103 + 3 - 80 - 4) / 2 - 3 = 8.
    // The capitals then start at 11 and the lower box ends at 92, which leaves 11 on both sides.
    const int top = r.top() + (r.height() + a - 2 * boxHeight - S(4)) / 2 - a;
    const ModeBoxContext context{painter,      state.item.font,      caption.height(), captionFont,
                                 state.tertiary, index.data(AnalyzingRole).toBool(), state.text, chipHeight,
                                 state.boxOutline, state.boxFill};
    paintModeBox(context, QRect(inner.left(), top, inner.width(), boxHeight), qtTrId("playlist.item.start_label"),
                 index.data(StartModeTextRole).toString());
    paintModeBox(context, QRect(inner.left(), top + boxHeight + S(4), inner.width(), boxHeight),
                 qtTrId("playlist.item.end_label"), index.data(EndModeTextRole).toString());
}

int nextRowTop(const QStyleOptionViewItem& option, const QModelIndex& index, const QListView* view)
{
    // Stands in for the last row, or when the view has no rectangle for the next one: one spacing
    // below this row and one above the next. QRect::bottom() is the last pixel inside, hence the +
    // 1; top 100, height 115 and spacing 2 give 219.
    int nextTop = option.rect.bottom() + 1 + 2 * viewSpacing(view);
    const QAbstractItemModel* model = index.model();
    if (view && model && index.row() + 1 < model->rowCount(index.parent())) {
        const QRect next = view->visualRect(index.sibling(index.row() + 1, index.column()));
        if (next.isValid())
            nextTop = next.top();
    }
    return nextTop;
}

// Centres the bar between the cell and the next row. With the cell's bottom at 202 and the next
// top at 219, 16 pixels are free and a bar of 3 starts at 209.5. The half pixel is why this is a
// QRectF and why layerRect() rounds it outwards.
QRectF separatorBarRect(const RowState& state)
{
    const int barHeight = S(3);
    const QRect& r = state.cell;
    const int free = state.nextTop - r.bottom() - 1;
    return QRectF(r.left(), r.bottom() + 1 + (free - barHeight) * 0.5, r.width(), barHeight);
}

void paintSeparatorBar(QPainter* painter, const QStyleOptionViewItem& option, const RowState& state)
{
    painter->fillRect(separatorBarRect(state), option.palette.color(QPalette::Text));
}

// The vertical insets add up to 2 * S(8) + S(3), the same sum listRowHeights() adds to the
// content; changing one alone clips the row or leaves a blank strip.
QRect listContentRect(const RowState& state)
{
    return state.cell.adjusted(S(8), S(8) + S(3), -(S(8) + S(4)), -S(8));
}

// Shared by paintListRow() and paintListLoadingPanel(), so that the panel painted later lands
// exactly on the spot left open in the picture.
QRect listThumbnailRect(const RowState& state)
{
    const QRect content = listContentRect(state);
    return QRect(content.left(), content.top(), S(120), S(68));
}

// The LOADING panel of a list row over the row's picture: nothing else of the row falls on the
// thumbnail after it, so drawing it last gives the same picture.
void paintListLoadingPanel(QPainter* painter, const RowState& state)
{
    const QRect t = listThumbnailRect(state);
    painter->save();
    paintLoadingOverlay(painter, t, painter->font());
    // The same outline as in paintThumbnailBlock(); a different colour here would make the frame
    // change when loading ends.
    painter->setPen(QColor(0x45, 0x4b, 0x4e));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(t.adjusted(0, 0, -1, -1));
    painter->restore();
}

// Lays a row out in three columns: a thumbnail of fixed size on the left, mode boxes S(96) wide on
// the right, and the facts in whatever is left between them. Only the facts column gives way when
// the view narrows.
void paintListRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, const RowState& state)
{
    const QRect content = listContentRect(state);
    const QRect thumbnail = listThumbnailRect(state);
    paintThumbnailBlock(painter, index, state, thumbnail);

    const QRect statusColumn(content.right() + 1 - S(96), content.top(), S(96), content.height());
    // The width is held at 0 in a very narrow view. Unscaled, in a cell 600 wide starting at 0,
    // the thumbnail ends at 127, the facts start at 139, the status column starts at 492, and 492
    // - 139 - 14 = 339 pixels remain.
    const QRect facts(thumbnail.right() + S(12), content.top(),
                      std::max(0, statusColumn.left() - (thumbnail.right() + S(12)) - S(14)), content.height());
    const int titleHeight = std::max(S(20), F(14) + S(6));
    const int lineHeight = S(2) + F(14);
    const int y1 = content.top() + S(2) + titleHeight;
    const int y2 = y1 + S(1) + lineHeight;
    const int y3 = y2 + S(1) + lineHeight;

    const QFont& itemFont = state.item.font;
    const auto text = [&index](int role) { return index.data(role).toString(); };
    // Both fact rows are measured in one call, since they share their three columns; the fonts
    // come back with the columns because narrowing may pick a smaller size.
    const detail::FactLayout factLayout = detail::factLayout(
        facts, itemFont,
        {{text(InPointTextRole), text(OutPointTextRole), text(DurationTextRole)},
         {text(ResolutionTextRole), text(TypeTextRole), text(VolumeTextRole)}});
    const detail::FactColumns& columns = factLayout.columns;
    const detail::FactFonts& factFonts = factLayout.fonts;
    // The wrap position is the left edge of the second fact column, and the badge line sits S(14)
    // above the content's lower edge.
    paintListBadges(painter, index, state, thumbnail, facts, facts.left() + columns.spacing + columns.widths[0],
                    content.bottom() + 1 - S(14));

    const QRect number(facts.left(), facts.top(), S(32), titleHeight);
    painter->setPen(state.boxOutline);
    painter->setBrush(state.boxFill);
    painter->drawRoundedRect(number, S(2), S(2));
    painter->setFont(derivedFont(itemFont, F(12)));
    painter->setPen(state.text);
    painter->drawText(number, Qt::AlignCenter, QString::number(index.data(RowNumberRole).toInt()));
    const QRect title(number.right() + S(7), facts.top(), std::max(0, facts.right() - (number.right() + S(7)) + 1),
                      titleHeight);
    const QFont titleFont = derivedFont(itemFont, F(14));
    painter->setFont(titleFont);
    // Eliding in the middle keeps both the start and the end of a long name readable, where
    // similar clip names tend to differ.
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(singleLineName(index.data(DisplayNameRole).toString()),
                                                         Qt::ElideMiddle, title.width()));

    const LabeledValuesContext lines{painter,     facts,    lineHeight, columns.widths[0], columns.widths[1],
                                     columns.spacing, factFonts.label, state.tertiary, factFonts.time,
                                     factFonts.value, factFonts.labelSpacing};
    paintLabeledValues(lines, y1,
                       {{{qtTrId("playlist.item.in_label"), text(InPointTextRole), true},
                         {qtTrId("playlist.item.out_label"), text(OutPointTextRole), true},
                         {qtTrId("playlist.item.duration_label"), text(DurationTextRole), true}}},
                       state.text);
    paintLabeledValues(lines, y2,
                       {{{qtTrId("playlist.item.resolution_label"), text(ResolutionTextRole), false},
                         {qtTrId("playlist.item.type_label"), text(TypeTextRole), false},
                         {qtTrId("playlist.item.volume_label"), text(VolumeTextRole), false}}},
                       state.secondary);
    // Without audio text the line is left out, but its height stays reserved in listRowHeights(),
    // so a row does not change size when the text arrives.
    if (!text(AudioTextRole).isEmpty())
        paintLabeledValues(lines, y3, {{{qtTrId("playlist.item.audio_label"), text(AudioTextRole), false}, {}, {}}},
                           state.secondary);

    paintModeBoxes(painter, index, state, statusColumn);
    // The bar lies below the cell, partly in the spacing to the next row. layerRect() widens the
    // picture for it; otherwise it would be cut off.
    if (state.separatorGap != 0)
        paintSeparatorBar(painter, option, state);
}

// Splits the card into a thumbnail and a title bar S(25) high beneath it. Unscaled, a 144x113 cell
// has a 132x101 card: 72 for the thumbnail, 4 between, 25 for the title. A card too low for both
// leaves the thumbnail with height 0.
void paintTile(QPainter* painter, const QModelIndex& index, const RowState& state)
{
    const QRect& r = state.cell;
    const QRect card = r.adjusted(S(6), S(6), -S(6), -S(6));
    const QRect thumbnail(card.left(), card.top(), card.width(), std::max(0, card.height() - S(4) - S(25)));
    const QRect titleBar(card.left(), thumbnail.bottom() + S(4) + 1, card.width(), S(25));
    paintThumbnailBlock(painter, index, state, thumbnail);

    const QFont& itemFont = state.item.font;
    const QFont numberFont = derivedFont(itemFont, F(11));
    const QString number = QString::number(index.data(RowNumberRole).toInt());
    // The box is at least S(24) wide and grows with the number's own width, so a long row number
    // is not cut.
    const QRect box(thumbnail.left() + S(3), thumbnail.top() + S(3),
                    std::max(S(24), QFontMetrics(numberFont).horizontalAdvance(number) + S(10)), S(18));
    painter->setPen(QColor(255, 255, 255, 205));
    painter->setBrush(QColor(10, 14, 16, 205));
    painter->drawRoundedRect(box, S(2), S(2));
    painter->setFont(numberFont);
    painter->setPen(Qt::white);
    painter->drawText(box, Qt::AlignCenter, number);

    TileBadgeContext badges{painter, itemFont, thumbnail, thumbnail.top() + S(3)};
    paintTileBadge(badges, state.onAirShown, qtTrId("playlist.on_air"), kOnAirBadge, state.level);
    paintTileBadge(badges, state.standbyOnAir, qtTrId("playlist.badge.same_standby"), kSameStandbyBadge, 1);
    paintTileBadge(badges, state.dskFlag, QStringLiteral("DSK"), kDsk, 1);
    paintTileBadge(badges, state.editFlag, qtTrId("info.source.edit"), kEditBadge, 1);

    const ItemStatusDisplay status = itemStatusDisplay(index.data(ItemStatusRole).toInt());
    const int statusWidth = statusTextWidth(itemFont, status.text);
    paintStatusText(painter, titleBar, itemFont, status);
    // The status text shares the bar, so the title gives up its width and S(4) more; without a
    // status text the title has the whole bar.
    const QRect title = statusWidth == 0 ? titleBar : titleBar.adjusted(0, 0, -(statusWidth + S(4)), 0);
    const QFont titleFont = derivedFont(itemFont, F(12));
    painter->setFont(titleFont);
    painter->setPen(state.text);
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(singleLineName(index.data(DisplayNameRole).toString()),
                                                         Qt::ElideMiddle, std::max(0, title.width())));
    if (index.data(SeparatorBelowRole).toBool()) {
        painter->setPen(QPen(withAlpha(state.text, 190), S(2), Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        painter->drawLine(QPoint(r.left() + S(6), r.bottom() - 1), QPoint(r.right() - S(6), r.bottom() - 1));
    }
}

// Everything a list row or tile draws over the style's item panel depends on, its position
// aside. Two paints with equal keys draw the same picture.
struct LayerKey {
    bool tile = false;
    bool loadingLeftOut = false;
    bool selected = false;
    bool pressed = false;
    bool offline = false;
    bool overlay = false;
    bool analysing = false;
    int flags = 0;
    int status = 0;
    int colour = 0;
    int rowNumber = 0;
    int permille = 0;
    int separatorGap = 0;
    int nextTop = 0;  // relative to the option rectangle's top
    int spacing = 0;
    int renderHints = 0;
    int textSizeLevel = 0;
    double level = 0;
    double scale = 1;
    qreal devicePixelRatio = 1;
    qint64 thumbnail = 0;  // QPixmap::cacheKey
    qint64 optionPalette = 0;  // QPalette::cacheKey, which leaves out the current colour group
    qint64 itemPalette = 0;
    int optionColourGroup = 0;
    int itemColourGroup = 0;
    QSize size;
    QFont itemFont;
    QFont painterFont;
    QStringList texts;  // role texts, translated texts, status text and output labels

    bool operator==(const LayerKey& other) const = default;
};

// Hashes only the fields that tell most pictures apart. That is enough, because equal keys still
// hash equally and operator== compares the remaining fields when two hashes meet.
size_t qHash(const LayerKey& key, size_t seed = 0)
{
    seed = qHashMulti(seed, key.tile, key.selected, key.flags, key.status, key.rowNumber, key.thumbnail,
                      key.size.width(), key.size.height(), key.level);
    return qHashRange(key.texts.cbegin(), key.texts.cend(), seed);
}

// The texts of the roles and of the translations a list row or tile shows, in a fixed order.
QStringList layerTexts(const QModelIndex& index, const RowState& state)
{
    const auto role = [&index](int r) { return index.data(r).toString(); };
    QStringList texts{role(DisplayNameRole), role(AnalysisTextRole), qtTrId("playlist.on_air"),
                      qtTrId("playlist.badge.same_standby"), qtTrId("info.source.edit"),
                      itemStatusDisplay(index.data(ItemStatusRole).toInt()).text};
    // A tile draws none of the facts, mode boxes or output labels below, so a change in them
    // leaves its picture valid.
    if (state.tile)
        return texts;
    texts << role(InPointTextRole) << role(OutPointTextRole) << role(DurationTextRole) << role(ResolutionTextRole)
          << role(TypeTextRole) << role(VolumeTextRole) << role(AudioTextRole) << role(StartModeTextRole)
          << role(EndModeTextRole);
    for (const char* id : {"playlist.item.in_label", "playlist.item.out_label", "playlist.item.duration_label",
                           "playlist.item.resolution_label", "playlist.item.type_label", "playlist.item.volume_label",
                           "playlist.item.audio_label", "playlist.item.start_label", "playlist.item.end_label"})
        texts << qtTrId(id);
    if (const MultiOutputLabelProvider& labels = multiOutputLabelProvider()) {
        const QStringList outputs = labels(index.data(ItemIdRole).toULongLong());
        texts << QString::number(outputs.size()) << outputs;
    }
    return texts;
}

// Describes what the drawing functions are about to read. state has to be complete, including
// loadingLeftOut, and a newly drawn role needs a field or text here, or an outdated picture would
// be found.
LayerKey layerKey(const QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                  const RowState& state)
{
    LayerKey key;
    key.tile = state.tile;
    key.loadingLeftOut = state.loadingLeftOut;
    key.selected = state.selected;
    key.pressed = state.pressed;
    key.offline = index.data(OfflineRole).toBool();
    key.overlay = index.data(AnalysisOverlayRole).toBool();
    key.analysing = index.data(AnalyzingRole).toBool();
    key.flags = index.data(ItemStateFlagsRole).toInt();
    key.status = index.data(ItemStatusRole).toInt();
    key.colour = index.data(ItemColorRole).toInt();
    key.rowNumber = index.data(RowNumberRole).toInt();
    key.permille = index.data(AnalysisPermilleRole).toInt();
    key.separatorGap = state.separatorGap;
    // Taken relative to the row, so scrolling keeps the key: a row at 300 with the next at 419
    // gives 119, and still does at 200 and 319. Without a separator nextTop is not worked out, and
    // 0 stands in.
    key.nextTop = state.separatorGap != 0 ? state.nextTop - option.rect.top() : 0;
    key.spacing = viewSpacing(state.view);
    key.renderHints = int(painter->renderHints());
    key.textSizeLevel = textSizeLevel();
    key.level = state.level;
    key.scale = uiScale();
    key.devicePixelRatio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // QPixmap gives altered contents another cache key, so a new thumbnail is noticed without
    // comparing pixels.
    key.thumbnail = index.data(ThumbnailRole).value<QPixmap>().cacheKey();
    key.optionPalette = option.palette.cacheKey();
    key.itemPalette = state.item.palette.cacheKey();
    key.optionColourGroup = int(option.palette.currentColorGroup());
    key.itemColourGroup = int(state.item.palette.currentColorGroup());
    key.size = option.rect.size();
    key.itemFont = state.item.font;
    key.painterFont = painter->font();
    key.texts = layerTexts(index, state);
    return key;
}

// Mirrors the precedence in paintThumbnailBlock(): offline and the analysis overlay both hide the
// LOADING panel. If the two disagreed, a row would lack the panel or show it over something else.
bool showsLoadingPanel(const QModelIndex& index)
{
    return index.data(ThumbnailLoadingRole).toBool() && !index.data(OfflineRole).toBool()
        && !index.data(AnalysisOverlayRole).toBool();
}

// A LOADING panel moves with the clock, so it is painted afresh every time (in a list row over
// the row's picture, in a tile with the whole tile); so is everything painted through a painter
// the picture could not stand in for (scaled, rotated, translucent, not at whole pixels or at a
// fractional device pixel ratio).
bool layerFits(const QPainter* painter, const QModelIndex& index, bool tile)
{
    const QTransform& transform = painter->transform();
    // Scrolling and widget offsets are plain translations by whole pixels and pass; a fraction
    // would make the picture be resampled and blur its text.
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx())
        || transform.dy() != std::floor(transform.dy()))
        return false;
    if (painter->opacity() != 1.0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // At a fractional device pixel ratio a row does not start on a whole device pixel.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    if (ratio != std::floor(ratio))
        return false;
    // The index is read only for a tile, which lets paintCardShadow() ask with an empty one.
    return !tile || !showsLoadingPanel(index);
}

// The area the layer covers: the option rectangle, the view spacing around it (where the glow
// falls) and the separator bar.
QRect layerRect(const QStyleOptionViewItem& option, const RowState& state)
{
    const int spacing = viewSpacing(state.view);
    QRect area = option.rect.adjusted(-spacing, -spacing, spacing, spacing);
    if (state.separatorGap != 0)
        area = area.united(separatorBarRect(state).toAlignedRect());
    return area;
}

// The one road for drawing straight to the view and for drawing into a kept picture, so both look
// alike. It works in the view's coordinates and hands the painter back with its settings restored.
void paintLayerContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                       const RowState& state)
{
    painter->save();
    paintKeyStates(painter, option, index, state);
    if (state.tile)
        paintTile(painter, index, state);
    else
        paintListRow(painter, option, index, state);
    painter->restore();
}

// The list row heights at the current UI scale and text size. A relayout of a list whose rows
// differ (a separator) asks for every row's size, so the dozen scaled lengths are worked out
// once per scale rather than once per row.
struct ListRowHeights {
    // A scale of 0 matches no real one, so the first call works the heights out.
    double scale = 0;
    int textSizeLevel = -1;
    int plain = 0;
    int separated = 0;
};

const ListRowHeights& listRowHeights()
{
    // Shared by all delegates and not locked, which relies on views laying out and painting on the
    // GUI thread.
    static ListRowHeights heights;
    if (heights.scale != uiScale() || heights.textSizeLevel != textSizeLevel()) {
        heights.scale = uiScale();
        heights.textSizeLevel = textSizeLevel();
        const int textColumn = S(4) + 3 * (F(14) + S(2)) + 2 * S(1) + F(14) + S(6);
        const int thumbnailColumn = S(68) + S(14) + S(2);
        const int content = std::max(textColumn, thumbnailColumn) + 2 * S(8) + S(3);
        heights.plain = std::max(S(103), content);
        // The same S(12) that paint() takes off the cell again, so a row with a separator has a
        // cell as high as one without.
        heights.separated = heights.plain + S(12);
    }
    return heights;
}

// What a tile's shadow depends on apart from its place. Tiles of one size share a shadow picture,
// with another one for the pressed state, whose alpha differs.
struct ShadowKey {
    QSize size;
    QRgb colour = 0;
    int renderHints = 0;
    qreal devicePixelRatio = 1;
    bool operator==(const ShadowKey& other) const = default;
};

size_t qHash(const ShadowKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.size.width(), key.size.height(), key.colour, key.renderHints, key.devicePixelRatio);
}

} // namespace

namespace detail {

// Works out three column widths that serve both fact rows, and the spacing between them. Sets fits
// when all texts have room at these fonts; otherwise squeezes the columns into the given width.
FactColumns factColumns(const QRect& facts, const FactFonts& fonts, const FactTexts& row)
{
    // Widths as the painter lays the texts out, rounded up: a whole-pixel advance can be a
    // fraction short of the text, which is then elided.
    const auto width = [](const QFont& font, const QString& text) {
        return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    };
    // One pair for each column: the label of the upper row and the one below it, in the order of
    // the texts in FactTexts. QT_TRID_NOOP marks the ids for the translation tools, which cannot
    // see them through the qtTrId() calls on variables.
    const std::array<std::pair<const char*, const char*>, 3> labels{{{QT_TRID_NOOP("playlist.item.in_label"), QT_TRID_NOOP("playlist.item.resolution_label")},
                                                                    {QT_TRID_NOOP("playlist.item.out_label"), QT_TRID_NOOP("playlist.item.type_label")},
                                                                    {QT_TRID_NOOP("playlist.item.duration_label"), QT_TRID_NOOP("playlist.item.volume_label")}}};
    // Every row holds at least these, so the columns of rows with usual texts line up.
    const QString time = QStringLiteral("00:00:00.00");
    const std::array<QString, 3> usualValues{QStringLiteral("3840x2160 60p"), QStringLiteral("MP4 (H.264)"),
                                             QStringLiteral("-96.10 dB")};
    FactColumns columns;
    int total = 0;
    for (size_t i = 0; i < 3; ++i) {
        const int labelWidth = std::max(width(fonts.label, qtTrId(labels[i].first)), width(fonts.label, qtTrId(labels[i].second)));
        const int valueWidth = std::max({width(fonts.time, time), width(fonts.time, row.times[i]),
                                         width(fonts.value, usualValues[i]), width(fonts.value, row.values[i])});
        columns.widths[i] = labelWidth + fonts.labelSpacing + valueWidth;
        total += columns.widths[i];
    }
    const int digit = QFontMetrics(fonts.value).horizontalAdvance(QLatin1Char('0'));
    const int free = facts.width() - total;
    // Two gaps of at least S(4) have to remain, or the texts count as not fitting.
    if (free >= 2 * S(4)) {
        columns.fits = true;
        // A quarter of the free room, held between 3 and 6 digits, then cut so that two gaps still
        // fit. With 39 pixels free and digits of 8, 9 is raised to 24 and cut to 19, and both gaps
        // take 38.
        columns.spacing = std::clamp(free / 4, 3 * digit, 6 * digit);
        columns.spacing = std::min(columns.spacing, free / 2);
        return columns;
    }
    // Too narrow for every text: each column gives up room in proportion to its width.
    columns.spacing = S(4);
    const int room = std::max(0, facts.width() - 2 * columns.spacing);
    int given = 0;
    for (size_t i = 0; i < 2; ++i) {
        // Widened to 64 bits before multiplying, and rounded down. Widths of 120, 130 and 150 in a
        // room of 331 become 99 and 107.
        columns.widths[i] = total > 0 ? int(qint64(columns.widths[i]) * room / total) : room / 3;
        given += columns.widths[i];
    }
    // The last column takes the remainder, 125 in that example, so rounding loses no pixel and the
    // three add up to the room exactly.
    columns.widths[2] = room - given;
    return columns;
}

// Chooses between two badge sizes for the whole row: the normal one, or a smaller one when the
// badges together are wider than the thumbnail. The smaller size is not measured again, so very
// long texts can still exceed that width.
RowBadgeMetrics rowBadgeMetrics(const QFont& itemFont, const QStringList& texts, int thumbnailWidth)
{
    RowBadgeMetrics metrics{S(9), S(8), S(5)};
    const QFontMetrics font(derivedFont(itemFont, metrics.pixelSize));
    // Starts at minus one gap because n badges have n - 1 gaps between them. Texts of 30 and 20
    // with a gap of 5 and a margin of 8 need -5 + 43 + 33 = 71.
    int needed = -metrics.gap;
    for (const QString& text : texts)
        needed += font.horizontalAdvance(text) + metrics.gap + metrics.innerMargin;
    if (needed > thumbnailWidth)
        metrics = {S(8), S(5), S(3)};
    return metrics;
}

QFont factLabelFont(const QFont& itemFont)
{
    return derivedFont(itemFont, F(10));
}

// Tries the value font from F(14) down to F(12), one pixel at a time, and stops at the first size
// that fits. If none does, the smallest stays with its squeezed columns. The label font keeps its
// size throughout.
FactLayout factLayout(const QRect& facts, const QFont& itemFont, const FactTexts& row)
{
    FactLayout layout;
    for (int size = F(14); size >= F(12); --size) {
        layout.fonts = {factLabelFont(itemFont), factValueFont(itemFont, size), factMonospaceFont(itemFont, size), S(3)};
        layout.columns = factColumns(facts, layout.fonts, row);
        if (layout.columns.fits)
            break;
    }
    return layout;
}

QFont factValueFont(const QFont& itemFont, int pixelSize)
{
    // A size of 0 or less asks for the standard F(14). The weight stays that of the item's font.
    return derivedFont(itemFont, pixelSize > 0 ? pixelSize : F(14), false);
}

QFont factMonospaceFont(const QFont& itemFont, int pixelSize)
{
    // Families that exist on Linux first: a lone "Consolas" is resolved by fontconfig to whatever
    // monospace substitute a machine happens to have, which changes the row's width.
    QFont font = factValueFont(itemFont, pixelSize);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK JP"),
                      QStringLiteral("Consolas")});
    // The hint guides Qt's choice of a substitute when none of the named families is installed.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

} // namespace detail

// The pictures of the rows and tiles last painted. A 1080p viewport holds about 10 list rows
// (0.8 MiB each) or 100 tiles (80 KiB each); the budget keeps a few viewports.
struct PlaylistItemDelegate::LayerCache {
    // A clip's row shows one state at a time. One whose state keeps changing (the ON AIR row's
    // progress and times, a pass of Repeat after another) made a picture per repaint that was
    // never drawn again, until they filled the whole budget: a clip keeps its newest few.
    static constexpr qsizetype picturesPerClip = 4;

    void keepPicture(quint64 clipId, LayerKey key, KeptPicture* picture, qint64 kib);

    // The budget is 48 MiB, which at the sizes above holds about 60 list rows or 600 tiles. The
    // cache owns its pictures and deletes the ones it drops.
    QCache<LayerKey, KeptPicture> pictures{48 * 1024};  // cost in KiB
    QHash<quint64, QList<LayerKey>> keysByClip;  // oldest first; pruned with the cache
    // Tile shadows by size, colour and painter: drawn directly, an antialiased rounded
    // rectangle of this size is handed to Qt's thread pool on every paint.
    QCache<ShadowKey, KeptPicture> shadows{64};
    // Counts pictures made for rows and tiles; cache hits, direct painting and tile shadows do not
    // add to it.
    int painted = 0;
    bool keep = true;
    // The parent as a view and as the clip list, looked up again when the parent changes: a
    // relayout asks for the size of every row.
    const QObject* viewParent = nullptr;
    const QListView* view = nullptr;
    const PlaylistListWidget* list = nullptr;
};

// Stores a picture and hands its ownership to the cache. Only the clip's newest picturesPerClip
// stay, the oldest being dropped first. The cache may delete the picture during the call, so the
// caller must have finished drawing with it.
void PlaylistItemDelegate::LayerCache::keepPicture(quint64 clipId, LayerKey key, KeptPicture* picture, qint64 kib)
{
    QList<LayerKey>& keys = keysByClip[clipId];
    // A key can still be listed although the cache has dropped its picture. Removing it first
    // avoids a duplicate, whose later removal would throw out the new picture.
    keys.removeOne(key);
    keys.append(key);
    while (keys.size() > picturesPerClip)
        pictures.remove(keys.takeFirst());
    pictures.insert(std::move(key), picture, kib);
    // Clips whose pictures the cache let go of (or that left the list) are forgotten.
    if (keysByClip.size() <= 2 * pictures.count() + 64)
        return;
    for (auto it = keysByClip.begin(); it != keysByClip.end();) {
        it->removeIf([this](const LayerKey& kept) { return !pictures.contains(kept); });
        // Erasing returns the next position, so the loop has no increment of its own; advancing an
        // erased iterator would be invalid.
        it = it->isEmpty() ? keysByClip.erase(it) : std::next(it);
    }
}

// Draws the shadow under a tile's card from a kept picture where the painter allows it. It has to
// run before the item panel, which then covers all but the part showing below the card.
void PlaylistItemDelegate::paintCardShadow(QPainter* painter, const QStyleOptionViewItem& option, bool pressed) const
{
    const QRect shadow = cardShadowRect(option);
    const QColor colour = cardShadowColour(option, pressed);
    if (!layers->keep || !layerFits(painter, QModelIndex(), false)) {
        drawCardShadow(painter, shadow, colour);
        return;
    }
    const ShadowKey key{shadow.size(), colour.rgba(), int(painter->renderHints()),
                        painter->device() ? painter->device()->devicePixelRatio() : 1.0};
    if (const KeptPicture* cached = layers->shadows.object(key)) {
        cached->draw(painter, shadow.topLeft());
        return;
    }
    // Sized in device pixels, while the drawing stays in logical ones through the ratio set next.
    // layerFits() has let only whole ratios through, so the size comes out exact.
    QImage image(shadow.size() * key.devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(key.devicePixelRatio);
    image.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is handed on; an image should not be
        // read or copied while a painter is still active on it.
        QPainter shadowPainter(&image);
        shadowPainter.setRenderHints(painter->renderHints());
        drawCardShadow(&shadowPainter, QRect(QPoint(0, 0), shadow.size()), colour);
    }
    auto* picture = new KeptPicture(image);
    picture->draw(painter, shadow.topLeft());
    layers->shadows.insert(key, picture);
}

PlaylistItemDelegate::PlaylistItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , layers(std::make_unique<LayerCache>())
{
}

// Gives the parent as a view, or null for another kind of parent. It refreshes layers->list in the
// same step, so paint() and sizeHint() call it before they read that pointer.
const QListView* PlaylistItemDelegate::view() const
{
    if (layers->viewParent != parent() || !layers->viewParent) {
        layers->viewParent = parent();
        layers->view = qobject_cast<const QListView*>(parent());
        layers->list = dynamic_cast<const PlaylistListWidget*>(layers->view);
    }
    return layers->view;
}

// Defined here because LayerCache is complete only in this file, and the unique_ptr needs the full
// type to delete it.
PlaylistItemDelegate::~PlaylistItemDelegate() = default;

int PlaylistItemDelegate::layerPaintCount() const
{
    return layers->painted;
}

void PlaylistItemDelegate::setKeepsPictures(bool keep)
{
    // Switching off only bypasses the cache: pictures already kept stay and are found again when
    // it is switched back on.
    layers->keep = keep;
}

// Paints one clip: state first, then a tile's shadow, the style's panel, and on top either the
// kept picture or fresh drawing. A picture not found is made, drawn and then stored.
void PlaylistItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    RowState state;
    state.view = view();
    state.tile = state.view && state.view->viewMode() == QListView::IconMode;
    // Icon mode wins over the multi-row setting, and multi-row items take their own road without
    // the kept pictures; sizeHint() decides in the same order.
    if (!state.tile && multiRowModeOf(state.view, layers->list)) {
        paintMultiRowItem(painter, option, index);
        return;
    }
    readState(state, option, index);
    state.cell = option.rect;
    if (!state.tile && index.data(SeparatorBelowRole).toBool()) {
        state.separatorGap = S(12);
        // sizeHint() has added this gap to the row's height. Taking it off here leaves it free for
        // the bar and keeps panel and contents out of it.
        state.cell.setBottom(state.cell.bottom() - state.separatorGap);
        state.nextTop = nextRowTop(option, index, state.view);
    }
    if (state.tile) {
        placeCard(option, state);
        paintCardShadow(painter, option, state.pressed);
    }

    state.item = option;
    state.item.rect = state.cell;
    initStyleOption(&state.item, index);
    const QPalette& palette = state.item.palette;
    // The highlighted text colour is meant for a selected row that is idle; one that is on air or
    // has the DSK flag keeps the normal text colour.
    state.text = palette.color(state.selected && !state.active ? QPalette::HighlightedText : QPalette::Text);
    state.secondary = withAlpha(state.text, 185);
    state.tertiary = withAlpha(state.text, 145);
    state.boxOutline = withAlpha(state.text, 95);
    state.boxFill = withAlpha(state.text, 28);
    paintItemPanel(painter, option, state);

    // On this road loadingLeftOut is still false, so the LOADING panel is painted in its usual
    // place within the row.
    if (!layers->keep || !layerFits(painter, index, state.tile)) {
        paintLayerContent(painter, option, index, state);
        return;
    }
    // Has to be set before the key is built: the picture with the open spot and the finished one
    // need different keys.
    state.loadingLeftOut = !state.tile && showsLoadingPanel(index);
    LayerKey key = layerKey(painter, option, index, state);
    const QRect area = layerRect(option, state);
    if (const KeptPicture* cached = layers->pictures.object(key)) {
        cached->draw(painter, area.topLeft());
        if (state.loadingLeftOut)
            paintListLoadingPanel(painter, state);
        return;
    }
    const qreal ratio = key.devicePixelRatio;
    QImage image(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter layerPainter(&image);
        // The drawing code reads some settings from its painter, such as the font for the offline
        // text, so the picture's painter starts with those of the real one.
        layerPainter.setRenderHints(painter->renderHints());
        layerPainter.setFont(painter->font());
        layerPainter.setPen(painter->pen());
        layerPainter.setBrush(painter->brush());
        layerPainter.setLayoutDirection(painter->layoutDirection());
        // Moves the area's corner to the image's origin, so the drawing code can go on using the
        // view's coordinates.
        layerPainter.translate(-area.topLeft());
        paintLayerContent(&layerPainter, option, index, state);
    }
    ++layers->painted;
    auto* layer = new KeptPicture(image);
    // Rounded down to whole KiB but at least 1, so that a tiny picture does not count as free in
    // the cache's budget.
    const qint64 kib = std::max<qint64>(1, layer->bytes() / 1024);
    layer->draw(painter, area.topLeft());
    if (state.loadingLeftOut)
        paintListLoadingPanel(painter, state);
    // Comes last on purpose: the key is moved away here, and QCache deletes a picture at once if
    // it costs more than the whole budget.
    layers->keepPicture(index.data(ItemIdRole).toULongLong(), std::move(key), layer, kib);
}

// Answers from the view's width and the precomputed heights without touching the item's texts.
// Spacing is taken off on both sides, and without a view the width falls back to the base class's
// measurement.
QSize PlaylistItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QListView* view = this->view();
    if (view && view->viewMode() == QListView::IconMode)
        return uiScaledSize(150, 120);
    if (multiRowModeOf(view, layers->list)) {
        const int width = view->viewport()->width() - 2 * view->spacing();
        // The height of a multi-row item depends on its width, so a resized view changes both.
        return QSize(width, multiRowItemHeight(width));
    }
    // The row spans the view; measuring the item text for a width would shape every row's
    // text on each relayout (a move in a 10,000-clip list relays out every row).
    const int width = view ? std::max(1, view->viewport()->width() - 2 * view->spacing())
                           : QStyledItemDelegate::sizeHint(option, index).width();
    const ListRowHeights& heights = listRowHeights();
    // The separator is the only thing in the model that changes a list row's height, so toggling
    // it calls for a new layout, not just a repaint.
    return QSize(width, index.data(SeparatorBelowRole).toBool() ? heights.separated : heights.plain);
}

PlaylistItemDelegate* createPlaylistItemDelegate(QObject* parent)
{
    // The parent owns the delegate and is also the view it takes its mode, width and spacing from;
    // with a null parent the caller has to delete it.
    return new PlaylistItemDelegate(parent);
}

} // namespace playlist_view
