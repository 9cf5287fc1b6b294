/*
 * Draws the pictures for keys, the small info display and the touch strip from a DeckState. For a
 * key, keyTileStyle first turns the action id and state into texts, colours and an icon without
 * painting, then renderKeyTile lays them out for the tile's size. Labels are fitted by measuring
 * text at many sizes, so fonts, metrics, advances and elided texts are kept in per-thread stores
 * that need no locking. Nearly all sizes are integer percentages of the image's edge or height, so
 * one layout serves every panel.
 */
#include "streamdeck/streamdecktiles.h"

#include "audiolevels/faderlaw.h"
#include "operations/catalog/controlleractioncatalog.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <unordered_map>

namespace plovis::streamDeck {

namespace {

const QColor kTileGrey(37, 41, 48);
const QColor kStandbyDark(28, 31, 36);
const QColor kOnAirRed(211, 47, 47);
const QColor kOnAirDarkRed(58, 13, 13);
const QColor kLightRed(255, 107, 107);
const QColor kAmber(245, 166, 35);
const QColor kGreen(46, 157, 79);
const QColor kTeal(43, 209, 190);
const QColor kDarkTeal(20, 133, 122);
const QColor kBarTrack(62, 67, 76);
const QColor kDimGrey(107, 112, 121);
const QColor kLightGrey(200, 204, 210);
const QColor kWhite(255, 255, 255);
// Also a marker: renderKeyTile takes a black background without label or detail as an empty key,
// and a black foreground as a sign to draw the secondary text black too.
const QColor kBlack(0, 0, 0);

const QString kEmDash = QString(QChar(0x2014));

// A refresh draws with the same few fonts: kept per size, each keeps the font engine it found
// (a new font looks it up again).
const QFont& fontFor(int pixelSize, bool bold)
{
    // References handed out stay valid: an unordered_map does not move its elements when it grows,
    // and nothing is erased here.
    thread_local std::unordered_map<int, QFont> cache;
    // Size and weight in one number: 12 px bold is 25, 12 px normal 24. Sizes below 1 share the
    // entry of 1, matching the clamp in deckFont.
    const int key = std::max(1, pixelSize) * 2 + (bold ? 1 : 0);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, deckFont(pixelSize, bold)).first;
    return it->second;
}

// Label fitting measures the same few sizes on every refresh; metrics are kept per size.
const QFontMetrics& metricsFor(int pixelSize, bool bold)
{
    thread_local std::unordered_map<int, QFontMetrics> cache;
    const int key = std::max(1, pixelSize) * 2 + (bold ? 1 : 0);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, QFontMetrics(fontFor(pixelSize, bold))).first;
    return it->second;
}

// And the same few texts: shaping one costs more than drawing it, and a refresh shapes each
// label many times while fitting it. Their advances and elided forms are kept per thread, the
// whole store dropped when it grows past a bound (texts that change, such as times, come and go).
struct MeasuredText
{
    int font;  // pixel size * 2 + bold
    int width; // the elision width; -1 for an advance
    QString text;
    bool operator==(const MeasuredText&) const = default;
};

// QHash finds this by argument-dependent lookup. It must hash no field that operator== leaves out,
// or equal keys could miss each other.
size_t qHash(const MeasuredText& key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.width, key.text);
}

constexpr qsizetype kMeasuredTextBound = 4096;

int advanceOf(const QString& text, int pixelSize, bool bold)
{
    thread_local QHash<MeasuredText, int> advances;
    // Tested before the insertion, so a store holds at most 4097 entries.
    if (advances.size() > kMeasuredTextBound)
        advances.clear();
    const MeasuredText key{std::max(1, pixelSize) * 2 + (bold ? 1 : 0), -1, text};
    auto it = advances.constFind(key);
    if (it == advances.constEnd())
        it = advances.insert(key, metricsFor(pixelSize, bold).horizontalAdvance(text));
    // Returned by value, so a later clear cannot pull it away from the caller.
    return *it;
}

QString elidedTo(const QString& text, int pixelSize, bool bold, int width)
{
    thread_local QHash<MeasuredText, QString> store;
    if (store.size() > kMeasuredTextBound)
        store.clear();
    // The width belongs to the key, since one text is cut differently for each room it is given.
    const MeasuredText key{std::max(1, pixelSize) * 2 + (bold ? 1 : 0), width, text};
    auto it = store.constFind(key);
    if (it == store.constEnd())
        it = store.insert(key, metricsFor(pixelSize, bold).elidedText(text, Qt::ElideRight, width));
    return *it;
}

QImage blankImage(const QSize& size, const QColor& fill)
{
    // At least 1 x 1, because an empty size would give a null image that cannot be painted on.
    // RGB32 is also the format the JPEG encoder reads without converting.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Breaks the detail text into at most three centred lines. `a` is the tile's edge, `m` the margin,
// `w` the width left between the margins and `t` the pixel size of the font.
void drawWrappedDetail(QPainter& painter, const KeyTileStyle& style, const QColor& color, int a, int m, int w,
                       int t)
{
    const QFontMetrics& metrics = metricsFor(t, true);
    const int h = metrics.height();
    QStringList lines;
    QString rest = style.detail.trimmed();
    while (!rest.isEmpty() && lines.size() < 3) {
        qsizetype n = rest.size();
        // Stops at one character even if that is too wide, so each pass takes something off `rest`
        // and the loop ends.
        while (n >= 2 && advanceOf(rest.left(n), t, true) > w)
            --n;
        if (n < rest.size()) {
            // Looks one character past the cut, so a word that ends exactly there is kept whole:
            // if six characters of "Volume up" fit, the space at index 6 is found and the line is
            // "Volume". Without a space the word itself is cut.
            const qsizetype space = rest.left(n + 1).lastIndexOf(QLatin1Char(' '));
            if (space > 0)
                n = space;
        }
        lines.append(rest.left(n).trimmed());
        rest = rest.mid(n).trimmed();
    }
    // Text left over after the third line is joined to it and elided, so the tile shows that
    // something is missing.
    if (!rest.isEmpty() && !lines.isEmpty())
        lines.last() = elidedTo(lines.last() + QLatin1Char(' ') + rest, t, true, w);
    painter.setFont(fontFor(t, true));
    painter.setPen(color);
    // Centres the block vertically: three lines of 14 px on a 72 px tile start at (72 - 42) / 2 =
    // 15.
    int y = (a - h * int(lines.size())) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRect(m, y, w, h), Qt::AlignCenter, line);
        y += h;
    }
}

} // namespace

// Label and caption for actions with a fixed wording. keyTileStyle handles ids with computed texts
// before it looks here, so a row for one of those would have no effect.
const QHash<QString, KeyTileLabel>& keyTileLabelTable()
{
    static const QHash<QString, KeyTileLabel> table = {
        {"OffAir", {"OFF AIR", {}}},
        {"ToggleFtb", {"FTB", {}}},
        {"ToggleItemMute", {"MUTE", "CLIP"}},
        {"ItemFadeIn", {"F/I", "CLIP"}},
        {"ItemFadeOut", {"F/O", "CLIP"}},
        {"MasterFadeIn", {"F/I", "MASTER"}},
        {"MasterFadeOut", {"F/O", "MASTER"}},
        {"TogglePfl", {"PFL", {}}},
        {"LoadEdit", {"EDIT", "LOAD"}},
        {"OnAirFrameBack", {"-1F", "ON AIR"}},
        {"OnAirFrameForward", {"+1F", "ON AIR"}},
        {"EditPlay", {"PLAY", "EDIT"}},
        {"EditPause", {"PAUSE", "EDIT"}},
        {"IncreaseItemVolume", {"+1 dB", "CLIP"}},
        {"DecreaseItemVolume", {"-1 dB", "CLIP"}},
        {"IncreaseMasterVolume", {"+1 dB", "MASTER"}},
        {"DecreaseMasterVolume", {"-1 dB", "MASTER"}},
        {"PlaylistRepeatAll", {"REPEAT", "PLAYLIST"}},
        {"PlaylistPlayOnce", {"ONCE", "PLAYLIST"}},
        {"OpenSettings", {"SETUP", {}}},
    };
    return table;
}

QString streamDeckActionText(const QString& actionId)
{
    // These three ids have texts of their own; every other id is passed on to
    // controllerActionTextKey.
    if (actionId == QLatin1String("None"))
        return qtTrId("streamdeck.action.none");
    if (actionId == QLatin1String("PageNext"))
        return qtTrId("streamdeck.action.page_next");
    if (actionId == QLatin1String("PagePrevious"))
        return qtTrId("streamdeck.action.page_previous");
    return controllerActionTextKey(actionId);
}

// Rounds up to whole seconds, so a countdown reaches 00:00 only at 0 ms: 1 ms shows 00:01 and
// 59001 ms shows 01:00. A negative time shows dashes.
QString formatDeckTime(qint64 ms)
{
    if (ms < 0)
        return QStringLiteral("--:--");
    // Clamped before adding, so the largest value cannot overflow.
    const qint64 s = (std::min<qint64>(ms, std::numeric_limits<qint64>::max() - 999) + 999) / 1000;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // Hours appear only from 3600 s on and are not padded: 3600000 ms gives 1:00:00.
    if (s < 3600)
        return two(s / 60) + QLatin1Char(':') + two(s % 60);
    return QString::number(s / 3600) + QLatin1Char(':') + two((s / 60) % 60) + QLatin1Char(':') + two(s % 60);
}

// Takes tenths of a decibel: -35 gives "-3.5 dB", -959 still gives "-95.9 dB", and anything lower
// counts as silence.
QString formatDeckLevel(int tenthsDb)
{
    if (tenthsDb < -959)
        return QStringLiteral("-inf dB");
    return QString::number(tenthsDb / 10.0, 'f', 1) + QStringLiteral(" dB");
}

QFont deckFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Segoe UI"));
    // Pixels rather than points, so a tile does not depend on the screen's resolution; Qt accepts
    // only sizes above 0.
    font.setPixelSize(std::max(1, pixelSize));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Tries sizes from the largest down, at each size one line first and then two. A larger two-line
// label therefore wins over a smaller one-line label.
FittedLabel fitKeyLabelFont(const QString& text, int maxWidth, int largestPixelSize, int smallestPixelSize)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int size = largestPixelSize; size >= smallestPixelSize; --size) {
        if (advanceOf(text, size, true) <= maxWidth)
            return {fontFor(size, true), {text}};
        // Moves the break one word at a time and takes the first that fits: "ON AIR NOW" is tried
        // as "ON" / "AIR NOW", then "ON AIR" / "NOW". A single word has no break to try.
        for (qsizetype split = 1; split < words.size(); ++split) {
            const QString first = words.mid(0, split).join(QLatin1Char(' '));
            const QString second = words.mid(split).join(QLatin1Char(' '));
            if (advanceOf(first, size, true) <= maxWidth && advanceOf(second, size, true) <= maxWidth)
                return {fontFor(size, true), {first, second}};
        }
    }
    // Nothing fitted, so the text is elided at the smallest size. This is also reached at once
    // when the largest size is below the smallest, as on very small tiles.
    return {fontFor(smallestPixelSize, true),
            {elidedTo(text, smallestPixelSize, true, maxWidth)}};
}

void drawKeyTileIcon(QPainter& painter, KeyTileIcon icon, const QRectF& rect, const QColor& color)
{
    if (icon == KeyTileIcon::NoIcon)
        return;
    // Shapes are fractions of the shorter side around the centre, so they keep their form in any
    // rectangle. With s = 20 the play triangle runs from 7.6 left to 9 right of the centre and is
    // 18 high.
    const double s = std::min(rect.width(), rect.height());
    const double cx = rect.center().x();
    const double cy = rect.center().y();
    QPainterPath path;
    const auto triangle = [&path](QPointF a, QPointF b, QPointF c) {
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
        path.closeSubpath();
    };
    switch (icon) {
    case KeyTileIcon::PlayIcon:
        triangle({cx - 0.38 * s, cy - 0.45 * s}, {cx + 0.45 * s, cy}, {cx - 0.38 * s, cy + 0.45 * s});
        break;
    case KeyTileIcon::PauseIcon:
        path.addRect(QRectF(cx - 0.42 * s, cy - 0.45 * s, 0.3 * s, 0.9 * s));
        path.addRect(QRectF(cx + 0.12 * s, cy - 0.45 * s, 0.3 * s, 0.9 * s));
        break;
    case KeyTileIcon::UpArrow:
        triangle({cx, cy - 0.4 * s}, {cx + 0.5 * s, cy + 0.35 * s}, {cx - 0.5 * s, cy + 0.35 * s});
        break;
    case KeyTileIcon::DownArrow:
        triangle({cx, cy + 0.4 * s}, {cx + 0.5 * s, cy - 0.35 * s}, {cx - 0.5 * s, cy - 0.35 * s});
        break;
    case KeyTileIcon::LeftArrow:
        triangle({cx - 0.4 * s, cy}, {cx + 0.35 * s, cy - 0.5 * s}, {cx + 0.35 * s, cy + 0.5 * s});
        break;
    case KeyTileIcon::RightArrow:
        triangle({cx + 0.4 * s, cy}, {cx - 0.35 * s, cy - 0.5 * s}, {cx - 0.35 * s, cy + 0.5 * s});
        break;
    case KeyTileIcon::NoIcon: break;
    }
    // Gives the caller its pen and brush back after the fill.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
    painter.restore();
}

// Decides what a key shows, without painting. Ids whose look depends on state or on a number in
// the id return early; the others take their wording from the table, and a few of those are then
// recoloured or dimmed by state at the end.
KeyTileStyle keyTileStyle(const QString& id, const DeckState& state, const DeckPageInfo& page)
{
    KeyTileStyle style;
    // Black without any text is what renderKeyTile recognises as an unused key.
    if (id.isEmpty() || id == QLatin1String("None")) {
        style.background = kBlack;
        return style;
    }
    if (id == QLatin1String("TakeOnAir")) {
        style.label = QStringLiteral("TAKE");
        // On air the key counts down the running item; otherwise it names the item on standby.
        if (state.onAir) {
            style.background = kOnAirRed;
            style.caption = QStringLiteral("ON AIR");
            style.detail = formatDeckTime(state.remainingMs);
        } else {
            style.caption = state.standbyReady ? QStringLiteral("READY") : QString();
            style.detail = state.standbyName;
        }
        // Independent of onAir, so a ready standby item is visible while another one runs.
        if (state.standbyReady)
            style.border = kTeal;
        return style;
    }
    if (id == QLatin1String("ToggleOnAirPlayback")) {
        const bool pause = state.onAir && !state.onAirPlaying;
        style.label = pause ? QStringLiteral("PAUSE") : QStringLiteral("PLAY");
        style.icon = pause ? KeyTileIcon::PauseIcon : KeyTileIcon::PlayIcon;
        // Dimmed when nothing is on air; otherwise green while playing and amber, with black text,
        // while not.
        if (!state.onAir) {
            style.dimmed = true;
        } else if (state.onAirPlaying) {
            style.background = kGreen;
        } else {
            style.background = kAmber;
            style.foreground = kBlack;
        }
        return style;
    }
    if (id == QLatin1String("SelectNextItem") || id == QLatin1String("SelectNextItemTab")
        || id == QLatin1String("SelectPreviousItem") || id == QLatin1String("SelectPreviousItemTab")) {
        const bool next = id.startsWith(QLatin1String("SelectNext"));
        style.label = next ? QStringLiteral("NEXT") : QStringLiteral("PREV");
        style.icon = next ? KeyTileIcon::DownArrow : KeyTileIcon::UpArrow;
        // The name shown is the current standby item on both keys, or a dash when there is none.
        style.detail = state.standbyName.isEmpty() ? kEmDash : state.standbyName;
        return style;
    }
    if (id == QLatin1String("PageNext") || id == QLatin1String("PagePrevious")) {
        style.label = QStringLiteral("PAGE");
        style.icon = id == QLatin1String("PageNext") ? KeyTileIcon::RightArrow : KeyTileIcon::LeftArrow;
        // pageIndex counts from 0, so index 0 of three pages reads "1/3".
        style.detail = QStringLiteral("%1/%2").arg(page.pageIndex + 1).arg(page.pageCount);
        // With a single page there is nowhere to turn to.
        style.dimmed = page.pageCount < 2;
        return style;
    }
    if (id.startsWith(QLatin1String("ActivatePlaylist"))) {
        style.caption = QStringLiteral("PLAYLIST");
        // 16 is the length of "ActivatePlaylist", so "ActivatePlaylist3" leaves "3" as the label.
        style.label = id.mid(16);
        return style;
    }
    if (id.startsWith(QLatin1String("SelectItem"))) {
        style.caption = QStringLiteral("ITEM");
        // 10 is the length of "SelectItem": "SelectItem12" leaves "12".
        style.label = id.mid(10);
        return style;
    }
    const auto found = keyTileLabelTable().constFind(id);
    if (found != keyTileLabelTable().constEnd()) {
        style.label = found->label;
        style.caption = found->caption;
    } else {
        // An id without a table row shows its full text. The label stays empty, which
        // renderKeyTile requires before it wraps the detail over the whole tile.
        style.detail = streamDeckActionText(id);
        style.wrapDetail = true;
    }
    // State is laid over the table's look; OFF AIR is dimmed while there is nothing to take off.
    if (id == QLatin1String("OffAir")) {
        style.dimmed = !state.onAir;
    } else if (id == QLatin1String("ToggleFtb") && state.ftbActive) {
        style.background = kAmber;
        style.foreground = kBlack;
    } else if (id == QLatin1String("ToggleItemMute") && state.itemMuted) {
        style.background = kOnAirRed;
    }
    return style;
}

// Lays the tile out from the outside in: caption at the top, detail at the bottom, then icon and
// label in the band left between them. `top` and `bottom` track that band.
QImage renderKeyTile(const QString& actionId, const DeckState& state, const DeckPageInfo& page, int size)
{
    const int a = std::max(1, size);
    const KeyTileStyle style = keyTileStyle(actionId, state, page);
    QImage image = blankImage(QSize(a, a), style.background);
    if (style.background == kBlack && style.label.isEmpty() && style.detail.isEmpty())
        return image;

    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Margin, usable width and small text size. A 96 px tile gives m = 5, w = 86 and t = 14; the
    // lower limits of 3 and 10 take over on small tiles.
    const int m = std::max(3, a / 18);
    const int w = a - 2 * m;
    const int t = std::max(10, a * 15 / 100);
    const QFont& titleFont = fontFor(t, true);
    const QFontMetrics& titleMetrics = metricsFor(t, true);
    const int h = titleMetrics.height();
    const QColor primary = style.dimmed ? kDimGrey : style.foreground;
    // Light grey would be hard to read on the amber tiles, which are the ones with a black
    // foreground.
    const QColor secondary = style.dimmed ? kDimGrey : (style.foreground == kBlack ? kBlack : kLightGrey);

    // A fully transparent border colour means no border. The pen is centred on the rectangle's
    // edge, so the half-width inset keeps the stroke inside: at 72 px, p = 3 and a 69 px square
    // from 1.5 covers 0 to 72.
    if (style.border.alpha() > 0) {
        const int p = std::max(3, a / 20);
        painter.setPen(QPen(style.border, p, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(p / 2.0, p / 2.0, a - p, a - p));
    }

    int top = m;
    if (!style.caption.isEmpty()) {
        painter.setFont(titleFont);
        // The colour is chosen by the caption's wording, so these strings must match the ones set
        // in keyTileStyle. Both keep their colour even on a dimmed tile.
        painter.setPen(style.caption == QLatin1String("READY")    ? kTeal
                       : style.caption == QLatin1String("ON AIR") ? kWhite
                                                                  : secondary);
        painter.drawText(QRect(m, m, w, h), Qt::AlignCenter, elidedTo(style.caption, t, true, w));
        top = m + h;
    }

    int bottom = a - m;
    if (!style.detail.isEmpty()) {
        if (style.wrapDetail && style.label.isEmpty()) {
            drawWrappedDetail(painter, style, primary, a, m, w, t);
            return image;
        }
        painter.setFont(titleFont);
        painter.setPen(secondary);
        painter.drawText(QRect(m, a - m - h, w, h), Qt::AlignCenter,
                         elidedTo(style.detail, t, true, w));
        bottom = a - m - h;
    }

    // At least 1 px high, even when caption and detail together use up the tile.
    QRect free(m, top, w, std::max(1, bottom - top));
    if (style.icon != KeyTileIcon::NoIcon) {
        // A quarter of the edge, but no more than half the free height, so the label keeps room
        // below it.
        const int s = std::min(a / 4, free.height() / 2);
        const QRect square(free.center().x() - s / 2, free.top() + std::max(1, a / 24), s, s);
        drawKeyTileIcon(painter, style.icon, square, primary);
        const int newTop = square.bottom() + std::max(1, a / 30);
        // Moves only the upper edge; the lower one stays, so the label is centred in what the icon
        // leaves.
        free.setTop(newTop);
    }

    if (!style.label.isEmpty()) {
        // The label aims at 80 % of the free height, not below the small text size, and is capped
        // at 30 % of the edge. A 72 px tile with 64 px free gives min(51, 21) = 21.
        const int largest = std::min(std::max(t, free.height() * 80 / 100), a * 30 / 100);
        const FittedLabel fitted = fitKeyLabelFont(style.label, w, largest, t);
        painter.setFont(fitted.font);
        painter.setPen(primary);
        painter.drawText(free, Qt::AlignCenter, fitted.lines.join(QLatin1Char('\n')));
    }
    return image;
}

// The upper half holds the on-air state and, on air, the countdown; the lower half holds the
// item's name. Font sizes follow the height: 58 px gives 17 px for the state and name and 23 px
// for the time.
QImage renderInfoLcd(const DeckState& state, const QSize& size)
{
    const int W = size.width();
    const int H = size.height();
    QImage image = blankImage(size, state.onAir ? kOnAirDarkRed : kStandbyDark);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int half = H / 2;

    painter.setFont(fontFor(H * 30 / 100, true));
    painter.setPen(state.onAir ? kLightRed : kDimGrey);
    painter.drawText(QRect(6, 0, W / 2, half), Qt::AlignLeft | Qt::AlignVCenter,
                     state.onAir ? QStringLiteral("ON AIR") : QStringLiteral("STANDBY"));

    if (state.onAir) {
        painter.setFont(fontFor(H * 40 / 100, true));
        painter.setPen(kWhite);
        painter.drawText(QRect(W / 2, 0, W / 2 - 6, half + 2), Qt::AlignRight | Qt::AlignVCenter,
                         formatDeckTime(state.remainingMs));
    }

    QString name = state.onAir ? state.onAirName : state.standbyName;
    // A dash shows that there is no name, where an empty half could look like a drawing fault.
    if (name.isEmpty())
        name = kEmDash;
    painter.setFont(fontFor(H * 30 / 100, false));
    painter.setPen(kWhite);
    painter.drawText(QRect(6, half, W - 12, H - half), Qt::AlignLeft | Qt::AlignVCenter,
                     metricsFor(H * 30 / 100, false).elidedText(name, Qt::ElideRight, W - 12));
    return image;
}

// A header band over one cell per dial, in the order of dialIds. At 800 x 100 with four dials the
// band is 26 px high and each cell 200 x 74.
QImage renderTouchStrip(const QStringList& dialIds, const DeckState& state, const QSize& size)
{
    const int W = size.width();
    const int H = size.height();
    QImage image = blankImage(size, kBlack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const int hh = H * 26 / 100;
    painter.fillRect(QRect(0, 0, W, hh), state.onAir ? kOnAirRed : kStandbyDark);
    // One pass of substitution: a "%2" inside the name stays literal.
    const QString header = state.onAir
                               ? QStringLiteral("ON AIR  %1   %2").arg(state.onAirName, formatDeckTime(state.remainingMs))
                               : QStringLiteral("STANDBY   %1").arg(state.standbyName);
    painter.setFont(fontFor(hh * 70 / 100, true));
    painter.setPen(state.onAir ? kWhite : kDimGrey);
    painter.drawText(QRect(10, 0, W - 20, hh), Qt::AlignLeft | Qt::AlignVCenter,
                     metricsFor(hh * 70 / 100, true).elidedText(header, Qt::ElideRight, W - 20));

    const int n = int(dialIds.size());
    // Guards the division when no dial is given; the strip is then only the header over black.
    const int cw = W / std::max(1, n);
    const int ch = H - hh;
    for (int i = 0; i < n; ++i) {
        const QRect cell(i * cw, hh, cw, ch);
        painter.fillRect(cell.adjusted(2, 3, -2, -2), kTileGrey);
        const QString& id = dialIds.at(i);
        QString caption;
        int value = 0;
        if (id == QLatin1String("ItemVolume")) {
            caption = QStringLiteral("CLIP");
            value = state.itemVolume;
        } else if (id == QLatin1String("MasterVolume")) {
            caption = QStringLiteral("MASTER");
            value = state.masterVolume;
        } else if (id == QLatin1String("EditVolume")) {
            caption = QStringLiteral("EDIT");
            value = state.editVolume;
        } else {
            // The grey cell is already painted, so a dial with any other action, or none, shows as
            // a plain tile.
            continue;
        }
        // Only the clip volume has a mute state. MUTE replaces the level text, while the bar below
        // still shows the set value.
        const bool muted = id == QLatin1String("ItemVolume") && state.itemMuted;
        painter.setFont(fontFor(ch * 26 / 100, true));
        painter.setPen(kTeal);
        painter.drawText(cell.adjusted(10, 4, -10, -(ch / 2)), Qt::AlignLeft | Qt::AlignVCenter, caption);
        painter.setFont(fontFor(ch * 36 / 100, true));
        painter.setPen(muted ? kLightRed : kWhite);
        painter.drawText(cell.adjusted(10, ch / 2 - 4, -10, -4), Qt::AlignRight | Qt::AlignVCenter,
                         muted ? QStringLiteral("MUTE") : formatDeckLevel(value));
        // A 3 px bar near the lower edge: a cell ending at row 99 has it on rows 93 to 95, inside
        // the grey tile, which ends at 97.
        const QRect track(cell.left() + 10, cell.bottom() - 6, cw - 20, 3);
        painter.fillRect(track, kBarTrack);
        // The fader's travel is used as a fraction of the bar, so the bar follows the fader's law
        // and not the decibels: a travel of 0.5 on a 180 px track fills 90 px.
        const int filled = int(track.width() * faderTravelForValue(value));
        if (filled > 0)
            painter.fillRect(QRect(track.left(), track.top(), filled, track.height()), kDarkTeal);
    }
    return image;
}

} // namespace plovis::streamDeck
