#pragma once

// Drawing routines behind the playlist rows: the animated LOADING panel, the status text, the
// Start/End Mode chips, the six pieces of the list and tile painting (glow ring, state stripe,
// tile badge, row badge, labelled values, mode box) and the small pixmaps of the panel's
// controls and rows. They draw with the caller's painter on the GUI thread and keep no state,
// except the repaint request flag and the cached status icons.

#include "playlist/playlisttypes.h"
#include "playlistview/playlistformatting.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <array>
#include <functional>

class QListView;
class QPainter;

namespace playlist_view {

// The LOADING panel into `cell`; raises the repaint request flag. The segment position follows
// the local time of day (or the clock set below).
void paintLoadingOverlay(QPainter* painter, const QRect& cell, const QFont& base);
// The same at a given time of day in ms (taken modulo 1200).
void paintLoadingOverlayAt(QPainter* painter, const QRect& cell, const QFont& base, qint64 msOfDay);
// The track and the moving segment (not yet cut to the track) of the LOADING panel.
QRect loadingTrackRect(const QRect& cell);
QRect loadingSegmentRect(const QRect& track, qint64 msOfDay);
// Replaces the time of day the LOADING panel follows (ms since midnight); empty: local time.
// For tests and benchmarks that need stable pictures.
void setLoadingOverlayClock(std::function<qint64()> clock);

// The process-wide flag that a LOADING paint raises; the panel's repaint timer takes it.
bool& repaintRequestFlag();
// The flag's value; the flag is false afterwards.
bool takeRepaintRequest();

// The status text right-aligned in `area`; nothing (painter untouched) for an empty text.
void paintStatusText(QPainter* painter, const QRect& area, const QFont& base, const ItemStatusDisplay& display);
// Width of the text in the status font; 0 for an empty text.
int statusTextWidth(const QFont& base, const QString& text);

// A Start Mode chip (start, mode = PlaylistStartMode) or an End Mode chip (mode = PlaylistEndMode).
void paintModeChip(QPainter* painter, const QRect& chip, bool start, int mode);
// Filled glyphs in the painter's brush, centred vertically on cy, of size s.
void drawPlayGlyph(QPainter* painter, double x, double cy, double s);
void drawPauseGlyph(QPainter* painter, double cx, double cy, double s);

// Shared by the glow ring: where the ring may fall.
struct GlowContext {
    QPainter* painter = nullptr;
    const QListView* view = nullptr;  // its spacing bounds the glow; none: 0
    QRect optionRect;
    QRect tileRect;
    int baseWidth = 0;
};
// A translucent ring around tileRect, drawn only outside it and within the view spacing.
void paintGlowRing(const GlowContext& context, int inset, const QColor& colour, double strength);

struct StripeContext {
    QPainter* painter = nullptr;
    int x = 0;  // running position, advanced by each visible stripe
    QRect rowRect;
};
void paintStateStripe(StripeContext& context, bool visible, const QColor& colour, double opacity, int width);

struct TileBadgeContext {
    QPainter* painter = nullptr;
    QFont font;  // the item font
    QRect tileRect;
    int y = 0;   // running position, advanced by each visible badge
};
void paintTileBadge(TileBadgeContext& context, bool visible, const QString& text, const QColor& colour, double opacity);

struct RowBadgeContext {
    QPainter* painter = nullptr;
    QFont font;  // the item font
    int pixelSize = 0;
    int innerMargin = 0;
    int gap = 0;
    int x = 0;             // running position
    bool moved = false;    // the badges already continue in the second area
    QRect firstArea;       // under the thumbnail
    int secondStartX = 0;  // where they continue
    QRect secondArea;      // the fact area
    int y = 0;
    int height = 0;
};
// Returns whether the badge was drawn (a badge that does not fit is dropped, x unchanged).
bool paintRowBadge(RowBadgeContext& context, bool visible, const QString& text, const QColor& colour, double opacity);

struct LabeledValue {
    QString label;
    QString value;
    bool emphasis = false;  // the first value font instead of the second
};

struct LabeledValuesContext {
    QPainter* painter = nullptr;
    QRect area;
    int lineHeight = 0;
    int columnWidth0 = 0;
    int columnWidth1 = 0;
    int columnGap = 0;
    QFont labelFont;
    QColor labelColour;
    QFont emphasisValueFont;
    QFont valueFont;
    int labelSpacing = 0;
};
void paintLabeledValues(const LabeledValuesContext& context, int y, const std::array<LabeledValue, 3>& entries,
                        const QColor& valueColour);

struct ModeBoxContext {
    QPainter* painter = nullptr;
    QFont font;  // the item font
    int captionHeight = 0;
    QFont captionFont;
    QColor captionColour;
    bool highlight = false;  // the mode text in the caption colour
    QColor textColour;
    int chipHeight = 0;
    QColor chipPen;
    QColor chipFill;
};
void paintModeBox(const ModeBoxContext& context, const QRect& box, const QString& caption, const QString& modeText);

// The cached 12x12 icon of a PlaylistItemStatus 0..4 (other values: the icon of 0).
const QIcon& statusIcon(int status);
QIcon makeStatusIcon(int status);
// The tile view button (true) or the list view button (false).
QIcon viewModeIcon(bool tiles);
// The colour swatch of a PlaylistItemColor.
QIcon itemColorIcon(int color);
// The placeholder shown while the clip's thumbnail is being made.
QPixmap generatingThumbnailPixmap(const PlaylistItem& item);

} // namespace playlist_view
