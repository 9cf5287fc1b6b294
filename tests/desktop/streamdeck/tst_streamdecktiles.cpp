/*
 * Checks the texts and pixels of the Stream Deck pictures drawn from a DeckState: time and level
 * formatting, key tiles, label fitting, the touch strip and the info LCD. A typical test sets up a
 * state, renders one picture offscreen and counts or probes exact colours in it, so no device is
 * needed. Tests with a data function run once per row of that function. The last test joins the
 * key tiles and screens of every family into one sheet, pins a few points on it and saves it as a
 * PNG for a person to look at.
 */
#include "streamdeck/streamdecktiles.h"

#include "streamdeck/streamdeckconfig.h"
#include "streamdeck/streamdeckmodels.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QPainter>
#include <QtTest>

#include <limits>

using namespace plovis::streamDeck;

// styles() carries a whole DeckState in a data column, and QTest stores column values by their
// meta type.
Q_DECLARE_METATYPE(plovis::streamDeck::DeckState)

namespace {

// The expected palette, written out as numbers so that a changed colour in the renderer fails
// here. Comparisons mask with 0xFFFFFF, which drops the alpha byte that qRgb sets to 255.
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kTileGrey = qRgb(37, 41, 48);
const QRgb kOnAirRed = qRgb(211, 47, 47);
const QRgb kTeal = qRgb(43, 209, 190);
const QRgb kDimGrey = qRgb(107, 112, 121);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kLightGrey = qRgb(200, 204, 210);
const QRgb kLightRed = qRgb(255, 107, 107);
const QRgb kDarkTeal = qRgb(20, 133, 122);
const QRgb kStandbyDark = qRgb(28, 31, 36);
const QRgb kGreen = qRgb(46, 157, 79);
const QRgb kAmber = qRgb(245, 166, 35);

// Counts the pixels of exactly this colour, so antialiased edge pixels with blended values are not
// included. Tests therefore use a lower bound for text and an exact count for flat areas and bars.
int countColour(const QImage& image, QRgb colour, const QRect& area = QRect())
{
    // Only a rectangle with neither width nor height means the whole image. QRect(10, 93, 0, 3)
    // still has a height, so it is not null and counts 0 pixels, which the "off" row of
    // levelBars() needs. Clipping to the image keeps pixel() within its valid range.
    const QRect r = area.isNull() ? image.rect() : area & image.rect();
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=
    // here.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return count;
}

// The smallest rectangle holding every pixel of the colour; empty when none has it.
QRect colourBounds(const QImage& image, QRgb colour)
{
    // Uniting a null rectangle with a pixel gives just that pixel, so the bounds start at the
    // first match and not at 0,0.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// A playing clip with 65 s left, which tiles show as 01:05. The standby fields keep their
// defaults, so a test that needs a ready standby clip sets it itself.
DeckState onAirState()
{
    DeckState state;
    state.onAir = true;
    state.onAirPlaying = true;
    state.onAirName = QStringLiteral("clip.mov");
    state.remainingMs = 65'000;
    return state;
}

// Every family's default pages with the LCD below, under a scripted state, for a person to
// look at: the clip on air and playing, the next one ready, the clip muted.
QImage gallerySheet()
{
    // Volumes are in tenths of a dB: -125 is -12.5 dB and 60 is 6.0 dB. The state is fixed, which
    // lets gallery() compare two sheets for equality.
    DeckState state = onAirState();
    state.standbyName = QStringLiteral("Interview part 2.mov");
    state.standbyReady = true;
    state.itemMuted = true;
    state.itemVolume = -125;
    state.masterVolume = 0;
    state.editVolume = 60;
    constexpr int gap = 6;
    QList<QImage> rows;
    for (int number : allStreamDeckFamilies()) {
        const StreamDeckFamily& family = streamDeckFamily(number);
        const QJsonObject layout = streamDeckLayoutFor(defaultStreamDeckConfig(), number);
        const QJsonArray pages = layout.value("pages").toArray();
        const int a = family.keyImageSize;
        // Each column brings its own gap, the last one too. Four keys of 96 pixels take 4 * (96 +
        // 6) = 408, and the next page starts another 3 * 6 = 18 pixels further, at 426.
        const int pageWidth = family.columns * (a + gap);
        const int lcdHeight = family.lcdSize.isEmpty() ? 0 : family.lcdSize.height() + gap;
        // The row is as wide as its pages side by side or its screen, whichever is wider. std::max
        // needs the explicit int because pages.size() is a qsizetype while the screen's width is
        // an int.
        QImage row(std::max<int>(pages.size() * (pageWidth + 3 * gap), family.lcdSize.width() + gap),
                   family.rows * (a + gap) + lcdHeight, QImage::Format_RGB32);
        // A new QImage holds uninitialised memory; without the fill the gaps between keys would
        // differ from run to run and break the comparison of two sheets.
        row.fill(qRgb(90, 90, 90));
        QPainter painter(&row);
        for (qsizetype p = 0; p < pages.size(); ++p) {
            const QJsonArray ids = pages.at(p).toArray();
            for (int key = 0; key < family.keyCount; ++key) {
                // A layout may list fewer actions than the panel has keys. The remaining keys are
                // drawn as "None", which gives a black tile.
                const QString id = key < ids.size() ? ids.at(key).toString() : QStringLiteral("None");
                // % and / bind as tightly as * and group from the left, so this is (key % columns)
                // * step across and (key / columns) * step down. Key 5 on a panel with 3 columns
                // lands in column 2, row 1.
                const QPoint at(int(p) * (pageWidth + 3 * gap) + key % family.columns * (a + gap),
                                key / family.columns * (a + gap));
                painter.drawImage(at, renderKeyTile(id, state, {int(p), int(pages.size())}, a));
            }
        }
        const QPoint lcdAt(0, family.rows * (a + gap));
        // Family 4 is the one whose layout has dials, so its screen is drawn from them. Another
        // family with a screen gets the info LCD, and one without draws nothing here.
        if (number == 4)
            painter.drawImage(lcdAt, renderTouchStrip(layout.value("dials").toVariant().toStringList(), state,
                                                      family.lcdSize));
        else if (!family.lcdSize.isEmpty())
            painter.drawImage(lcdAt, renderInfoLcd(state, family.lcdSize));
        rows.append(row);
    }
    // The sheet takes the widest row and the sum of all heights, with 3 * gap after each row. The
    // drawing loop below must step by the same amount, or rows would overlap or be cut off.
    int width = 0;
    int height = 0;
    for (const QImage& row : rows) {
        width = std::max(width, row.width());
        height += row.height() + 3 * gap;
    }
    QImage sheet(width + 2 * gap, height + gap, QImage::Format_RGB32);
    sheet.fill(qRgb(90, 90, 90));
    QPainter painter(&sheet);
    int y = gap;
    for (const QImage& row : rows) {
        painter.drawImage(gap, y, row);
        y += row.height() + 3 * gap;
    }
    return sheet;
}

} // namespace

// Each slot stands alone: the class has no fields, and every test builds its own state. A slot
// ending in _data fills the table for the slot of the same name.
class TestStreamDeckTiles : public QObject
{
    Q_OBJECT

private slots:
    void deckTimes_data()
    {
        // Times round up to the next started second, so 3'599'001 ms becomes 3600 s and switches
        // to the form with hours. Negative values, down to the smallest qint64, read as no time.
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing on air") << qint64(-1) << "--:--";
        QTest::newRow("0") << qint64(0) << "00:00";
        QTest::newRow("1 ms is a started second") << qint64(1) << "00:01";
        QTest::newRow("9:05") << qint64(545'000) << "09:05";
        QTest::newRow("59:59") << qint64(3'599'000) << "59:59";
        QTest::newRow("an hour") << qint64(3'599'001) << "1:00:00";
        // 9223372036854775807 ms hold 9223372036854775 whole seconds, which is 2562047788015 h and
        // 775 s, or 12:55. At this end of the range the started second is not added, as 776 s
        // would read 12:56.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "2562047788015:12:55";
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "--:--";
    }

    void deckTimes()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatDeckTime(ms), text);
    }

    void deckLevels_data()
    {
        QTest::addColumn<int>("tenths");
        QTest::addColumn<QString>("text");
        // -960 is the bottom of the scale and reads as minus infinity; one step above it, -959, is
        // already written as a number. Positive levels carry no plus sign.
        QTest::newRow("off") << -960 << "-inf dB";
        QTest::newRow("-95.9") << -959 << "-95.9 dB";
        QTest::newRow("-12.5") << -125 << "-12.5 dB";
        QTest::newRow("0") << 0 << "0.0 dB";
        QTest::newRow("+6") << 60 << "6.0 dB";
    }

    void deckLevels()
    {
        QFETCH(int, tenths);
        QFETCH(QString, text);
        QCOMPARE(formatDeckLevel(tenths), text);
    }

    void styles_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<DeckState>("state");
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("dimmed");

        // Nothing is on air in this state, only a ready clip in standby, so TAKE shows READY and
        // the name of that clip. With a clip on air the same key shows ON AIR and the remaining
        // time instead.
        DeckState standby;
        standby.standbyName = QStringLiteral("next.mov");
        standby.standbyReady = true;
        const QString dash(QChar(0x2014));
        QTest::newRow("TAKE ready") << "TakeOnAir" << standby << 0 << 1 << "TAKE" << "READY" << "next.mov" << false;
        QTest::newRow("TAKE on air") << "TakeOnAir" << onAirState() << 0 << 1 << "TAKE" << "ON AIR" << "01:05" << false;
        QTest::newRow("PLAY idle") << "ToggleOnAirPlayback" << DeckState() << 0 << 1 << "PLAY" << "" << "" << true;
        // The clip is still on air while paused, so the key keeps the PAUSE label and stays
        // undimmed. It dims and reads PLAY when nothing is on air.
        DeckState paused = onAirState();
        paused.onAirPlaying = false;
        QTest::newRow("PAUSE") << "ToggleOnAirPlayback" << paused << 0 << 1 << "PAUSE" << "" << "" << false;
        // Without a standby clip the detail is an em dash, and the key is not dimmed: it can still
        // select an item.
        QTest::newRow("NEXT no clip") << "SelectNextItem" << DeckState() << 0 << 1 << "NEXT" << "" << dash << false;
        QTest::newRow("PREV tab") << "SelectPreviousItemTab" << standby << 0 << 1 << "PREV" << "" << "next.mov"
                                  << false;
        // The page index counts from 0 and is shown from 1, so index 1 of 3 reads 2/3. With a
        // single page there is nowhere to turn to, and the key is dimmed.
        QTest::newRow("PAGE 1/1") << "PageNext" << DeckState() << 0 << 1 << "PAGE" << "" << "1/1" << true;
        QTest::newRow("PAGE 2/3") << "PagePrevious" << DeckState() << 1 << 3 << "PAGE" << "" << "2/3" << false;
        // The number at the end of the action id becomes the label. Item 12 below covers an id
        // with two digits.
        QTest::newRow("playlist 3") << "ActivatePlaylist3" << DeckState() << 0 << 1 << "3" << "PLAYLIST" << ""
                                    << false;
        QTest::newRow("item 12") << "SelectItem12" << DeckState() << 0 << 1 << "12" << "ITEM" << "" << false;
        QTest::newRow("OFF AIR idle") << "OffAir" << DeckState() << 0 << 1 << "OFF AIR" << "" << "" << true;
        QTest::newRow("OFF AIR on air") << "OffAir" << onAirState() << 0 << 1 << "OFF AIR" << "" << "" << false;
        QTest::newRow("fade in master") << "MasterFadeIn" << DeckState() << 0 << 1 << "F/I" << "MASTER" << ""
                                        << false;
    }

    void styles()
    {
        QFETCH(QString, id);
        QFETCH(DeckState, state);
        QFETCH(int, pageIndex);
        QFETCH(int, pageCount);
        QFETCH(QString, label);
        QFETCH(QString, caption);
        QFETCH(QString, detail);
        QFETCH(bool, dimmed);
        // Covers the texts and the dimmed flag only; colours are checked on the rendered tiles by
        // the tests further down.
        const KeyTileStyle style = keyTileStyle(id, state, {pageIndex, pageCount});
        QCOMPARE(style.label, label);
        QCOMPARE(style.caption, caption);
        QCOMPARE(style.detail, detail);
        QCOMPARE(style.dimmed, dimmed);
    }

    void unknownActionShowsItsWrappedName()
    {
        // An action without a short label of its own still has to be recognisable on the key: the
        // label stays empty and the action's full text goes into the detail, wrapped over lines.
        const KeyTileStyle style = keyTileStyle("PlaylistShuffle", DeckState(), {});
        QVERIFY(style.label.isEmpty());
        QVERIFY(style.wrapDetail);
        QCOMPARE(style.detail, streamDeckActionText("PlaylistShuffle"));
        // The comparison above would also hold if both texts were empty.
        QVERIFY(!style.detail.isEmpty());
        const QImage tile = renderKeyTile("PlaylistShuffle", DeckState(), {}, 72);
        QVERIFY(countColour(tile, kWhite) > 0);
    }

    // Pixel probes of the key tiles at the family sizes.
    void noneIsBlack_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("size");
        QTest::newRow("None 72") << "None" << 72;
        QTest::newRow("empty 120") << "" << 120;
    }

    void noneIsBlack()
    {
        QFETCH(QString, id);
        QFETCH(int, size);
        // The state has a clip on air on purpose: an unused key must stay black whatever is going
        // on. Both "None" and an empty id count as unused.
        const QImage tile = renderKeyTile(id, onAirState(), {}, size);
        QCOMPARE(tile.format(), QImage::Format_RGB32);
        QCOMPARE(tile.size(), QSize(size, size));
        QCOMPARE(countColour(tile, kBlack), size * size);
    }

    void takeOnAirIsRedWithTealFrame_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("ready");
        QTest::newRow("96 ready") << 96 << true;
        QTest::newRow("120 ready") << 120 << true;
        QTest::newRow("80 not ready") << 80 << false;
    }

    void takeOnAirIsRedWithTealFrame()
    {
        QFETCH(int, size);
        QFETCH(bool, ready);
        DeckState state = onAirState();
        state.standbyReady = ready;
        const QImage tile = renderKeyTile("TakeOnAir", state, {}, size);
        // The frame's width by integer division: 96 gives 4, 120 gives 6 and 80 gives 4; the floor
        // of 3 takes effect below 80. Column 1 is thus inside the frame at each size here, and
        // column pen + 2 is just past it.
        const int pen = std::max(3, size / 20);
        QCOMPARE(tile.pixel(1, size / 2) & 0xFFFFFF, (ready ? kTeal : kOnAirRed) & 0xFFFFFF);
        QCOMPARE(tile.pixel(size - 2, size / 2) & 0xFFFFFF, (ready ? kTeal : kOnAirRed) & 0xFFFFFF);
        QCOMPARE(tile.pixel(pen + 2, size / 2) & 0xFFFFFF, kOnAirRed & 0xFFFFFF);
        // White text and the frame may cover part of the tile, but red has to keep more than half
        // of it.
        QVERIFY(countColour(tile, kOnAirRed) > size * size / 2);
        QVERIFY(countColour(tile, kWhite) > 0); // caption and label
    }

    void playIdleIsGrey()
    {
        const QImage tile = renderKeyTile("ToggleOnAirPlayback", DeckState(), {}, 96);
        QCOMPARE(tile.pixel(2, 2) & 0xFFFFFF, kTileGrey & 0xFFFFFF);
        QVERIFY(countColour(tile, kDimGrey) > 20); // triangle and label
        // No white at all proves that both the symbol and the label are dimmed, not just one of
        // them.
        QCOMPARE(countColour(tile, kWhite), 0);
    }

    void playStates_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<QRgb>("ink");
        // The ink changes with the background: white on green while playing, black on amber while
        // paused.
        QTest::newRow("playing") << true << kGreen << kWhite;
        QTest::newRow("paused") << false << kAmber << kBlack;
    }

    void playStates()
    {
        QFETCH(bool, playing);
        QFETCH(QRgb, background);
        QFETCH(QRgb, ink);
        DeckState state = onAirState();
        state.onAirPlaying = playing;
        const QImage tile = renderKeyTile("ToggleOnAirPlayback", state, {}, 96);
        QCOMPARE(tile.pixel(2, 2) & 0xFFFFFF, background & 0xFFFFFF);
        QVERIFY(countColour(tile, ink) > 20);
    }

    void pageTiles()
    {
        // One page: label and "1/1" detail are both drawn dimmed, so neither the normal white nor
        // the normal light grey may appear.
        const QImage single = renderKeyTile("PageNext", DeckState(), {0, 1}, 96);
        QVERIFY(countColour(single, kDimGrey) > 20);
        QCOMPARE(countColour(single, kWhite), 0);
        QCOMPARE(countColour(single, kLightGrey), 0);
        const QImage second = renderKeyTile("PageNext", DeckState(), {1, 3}, 96);
        QVERIFY(countColour(second, kWhite) > 20);
        QVERIFY(countColour(second, kLightGrey) > 0); // the "2/3" detail
        QCOMPARE(countColour(second, kDimGrey), 0);
        // Only the page index differs between these two tiles, so equal pictures would mean that
        // the page number never reaches the drawing.
        QVERIFY(second != renderKeyTile("PageNext", DeckState(), {0, 3}, 96));
    }

    void renderingIsRepeatable_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("size");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<int>("border");  // pixels of the teal frame, 0: none
        // Where the label's white ink lies, drawn with the pinned test font; seen in the gallery.
        QTest::addColumn<QRect>("ink");
        // The frame's pen is max(3, size / 20) wide and lies on whole pixels.
        QTest::newRow("TAKE") << "TakeOnAir" << 96 << kOnAirRed << 4 << QRect(9, 8, 76, 50);
        // The test makes the standby clip ready for every row, yet only TAKE draws the teal frame,
        // so this row and the next have a border of 0.
        QTest::newRow("wrapped") << "PlaylistShuffle" << 72 << kTileGrey << 0 << QRect(5, 20, 61, 31);
        QTest::newRow("NEXT") << "SelectNextItem" << 120 << kTileGrey << 0 << QRect(10, 16, 103, 65);
    }

    // The same tile again after other sizes were measured and drawn (the label metrics are kept
    // per size), and the pixels its style fixes: the frame or the background at the edges, white
    // ink inside, the background around it.
    void renderingIsRepeatable()
    {
        QFETCH(QString, id);
        QFETCH(int, size);
        QFETCH(QRgb, background);
        QFETCH(int, border);
        QFETCH(QRect, ink);
        DeckState state = onAirState();
        state.standbyReady = true;
        const QImage first = renderKeyTile(id, state, {}, size);
        // Sizes below, just beside and above the tested one. If a kept metric were stored under
        // the wrong size, the second rendering would differ from the first.
        for (const int other : {10, size - 1, size + 7, 200})
            (void)renderKeyTile(id, state, {}, other);
        QCOMPARE(renderKeyTile(id, state, {}, size), first);

        QCOMPARE(first.size(), QSize(size, size));
        const QRgb edge = border > 0 ? kTeal : background;
        for (const QPoint& point : {QPoint(0, size / 2), QPoint(size - 1, size / 2), QPoint(size / 2, 0)})
            QCOMPARE(first.pixel(point) & 0xFFFFFF, edge & 0xFFFFFF);
        // The frame's bevelled joins leave the corner pixels to the background.
        for (const QPoint& point : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
            QCOMPARE(first.pixel(point) & 0xFFFFFF, background & 0xFFFFFF);
        if (border > 0) {
            // For TAKE at 96 pixels with a border of 4 the side is 88, so each strip counted below
            // must hold exactly 4 * 88 = 352 teal pixels. A blurred or shifted frame misses that
            // number.
            const int side = size - 2 * border;  // the sides between the joins
            QCOMPARE(countColour(first, kTeal, QRect(0, border, border, side)), border * side);
            QCOMPARE(countColour(first, kTeal, QRect(size - border, border, border, side)), border * side);
            QCOMPARE(countColour(first, kTeal, QRect(border, 0, side, border)), border * side);
            // Column number border is the first one inside the frame, so a frame one pixel too
            // wide fails here.
            QCOMPARE(first.pixel(border, size / 2) & 0xFFFFFF, background & 0xFFFFFF);
        }
        const QRect inside = first.rect().adjusted(border, border, -border, -border);
        QVERIFY(countColour(first, kWhite, inside) > 20);
        QVERIFY(countColour(first, background, inside) > inside.width() * inside.height() / 2);
        // A pixel either way for the font's hinting; a moved, resized or changed label fails.
        const QRect drawn = colourBounds(first, kWhite);
        // right() is left + width - 1, so the TAKE ink of 76 x 50 at 9,8 ends at 84,57. Each of
        // the four edges gets its own tolerance, which catches a change of size as well as a
        // shift.
        QVERIFY2(std::abs(drawn.left() - ink.left()) <= 1 && std::abs(drawn.top() - ink.top()) <= 1
                     && std::abs(drawn.right() - ink.right()) <= 1 && std::abs(drawn.bottom() - ink.bottom()) <= 1,
                 qPrintable(QStringLiteral("ink at %1,%2 %3x%4").arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())));
    }

    void labelPrefersTwoLinesAtTheLargestSize()
    {
        const QString text = QStringLiteral("AB CD");
        const QFontMetrics metrics(deckFont(24, true));
        // One pixel too narrow for the whole text at 24 pixels. The fitting must then choose
        // between a smaller single line and two lines at full size, and is expected to take the
        // two lines.
        const int width = metrics.horizontalAdvance(text) - 1;
        // A precondition on the test font: each word has to fit by itself, or two lines at 24
        // would be impossible.
        QVERIFY(metrics.horizontalAdvance("AB") <= width && metrics.horizontalAdvance("CD") <= width);
        const FittedLabel fitted = fitKeyLabelFont(text, width, 24, 10);
        QCOMPARE(fitted.font.pixelSize(), 24);
        QCOMPARE(fitted.lines, (QStringList{"AB", "CD"}));
        QVERIFY(fitted.font.bold());
    }

    void labelFallsBackToElided()
    {
        // One long word has no place to break and does not fit 20 pixels even at the smallest
        // size, so a single line at size 10 remains, cut with an ellipsis.
        const FittedLabel fitted = fitKeyLabelFont(QStringLiteral("WWWWWWWWWWWW"), 20, 24, 10);
        QCOMPARE(fitted.font.pixelSize(), 10);
        QCOMPARE(fitted.lines.size(), 1);
        QVERIFY(fitted.lines.first().endsWith(QChar(0x2026)));
        // The largest size, 8, lies below the smallest, 10; the smallest wins.
        QCOMPARE(fitKeyLabelFont("AB", 200, 8, 10).font.pixelSize(), 10);
    }

    void levelBars_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("filled");
        QTest::newRow("off") << -960 << 0;
        // The lowest finite level already fills 9 pixels, so it can be told from "off". The scale
        // is not linear in dB: 0 dB fills 144 of 180 pixels, and the last 6 dB take the other 36.
        QTest::newRow("-95.9 dB") << -959 << 9;
        QTest::newRow("0 dB") << 0 << 144;
        QTest::newRow("+6 dB") << 60 << 180;
    }

    void levelBars()
    {
        QFETCH(int, level);
        QFETCH(int, filled);
        DeckState state;
        state.itemVolume = level;
        state.itemMuted = true; // the bar shows the fader position while muted too
        const QImage strip = renderTouchStrip({"ItemVolume"}, state, QSize(200, 100));
        // The track's top row is y 93, from x 10 for 180 pixels.
        QCOMPARE(countColour(strip, kDarkTeal, QRect(0, 93, 200, 3)), filled * 3);
        // The first count covers the full width, this one only the expected part. Equal results
        // mean that the fill starts at x 10, has no holes and does not run past its end; for 0 dB
        // both are 144 * 3 = 432.
        QCOMPARE(countColour(strip, kDarkTeal, QRect(10, 93, filled, 3)), filled * 3);
    }

    void muteOnlyOnTheItemDial()
    {
        DeckState state;
        state.itemMuted = true;
        const QStringList dials = streamDeckLayoutFor(defaultStreamDeckConfig(), 4).value("dials").toVariant().toStringList();
        QCOMPARE(dials, (QStringList{"ItemVolume", "MasterVolume", "EditVolume", "None"}));
        // Four dials share 800 pixels, so each cell is 200 wide. The probes start at y 26 to leave
        // out the bar across the top.
        const QImage strip = renderTouchStrip(dials, state, QSize(800, 100));
        QVERIFY(countColour(strip, kLightRed, QRect(0, 26, 200, 74)) > 10);
        QCOMPARE(countColour(strip, kLightRed, QRect(200, 26, 600, 74)), 0);
        QVERIFY(countColour(strip, kTeal, QRect(400, 26, 200, 74)) > 0);  // EDIT caption
        QCOMPARE(countColour(strip, kTeal, QRect(600, 26, 200, 74)), 0);  // the empty fourth cell
        // The inside of the empty cell must be plain grey throughout: 196 * 69 = 13524 pixels,
        // leaving a margin for the cell's edges.
        QCOMPARE(countColour(strip, kTileGrey, QRect(602, 29, 196, 69)), 196 * 69);
        state.itemMuted = false;
        QCOMPARE(countColour(renderTouchStrip(dials, state, QSize(800, 100)), kLightRed), 0);
    }

    void stripWithoutDials()
    {
        // The bar at the top does not depend on the dials: it still turns red on air, while the
        // area below it stays black.
        const QImage strip = renderTouchStrip({}, onAirState(), QSize(800, 100));
        QCOMPARE(strip.pixel(799, 1) & 0xFFFFFF, kOnAirRed & 0xFFFFFF);
        QCOMPARE(countColour(strip, kBlack, QRect(0, 26, 800, 74)), 800 * 74);
    }

    void standbyInfoLcd()
    {
        const QImage lcd = renderInfoLcd(DeckState(), QSize(248, 58));
        QCOMPARE(lcd.size(), QSize(248, 58));
        QCOMPARE(lcd.pixel(247, 0) & 0xFFFFFF, kStandbyDark & 0xFFFFFF);
        // The LCD is probed by quarters: title at the upper left, time at the upper right, clip
        // name in the lower half. The colour of the title tells standby from on air.
        QVERIFY(countColour(lcd, kDimGrey, QRect(0, 0, 124, 29)) > 10); // "STANDBY"
        QCOMPARE(countColour(lcd, kWhite, QRect(124, 0, 124, 29)), 0);   // no time
        QVERIFY(countColour(lcd, kWhite, QRect(0, 29, 248, 29)) > 0);    // the em dash
        QCOMPARE(countColour(lcd, kLightRed), 0);
        const QImage onAir = renderInfoLcd(onAirState(), QSize(248, 58));
        QVERIFY(countColour(onAir, kLightRed, QRect(0, 0, 124, 29)) > 10);
        QVERIFY(countColour(onAir, kWhite, QRect(124, 0, 124, 31)) > 10);
    }

    // Written to the build tree's test artifacts (or the temporary folder) for a person to check,
    // with pixels pinned where the sheet places each family's keys and screens: the middle of a
    // key's top edge (the frame or the tile's own colour), the LCD's and the strip's corners, and
    // where the TAKE label's ink lies.
    void gallery()
    {
        const QImage sheet = gallerySheet();
        // Two independent renderings must match pixel for pixel; otherwise the pinned points below
        // would not be dependable.
        QCOMPARE(sheet, gallerySheet());
        // The widest row has two pages of four 120 pixel keys: 2 * (4 * 126 + 18) = 1044, plus 2 *
        // 6 gives 1056. The row heights 172, 268, 234, 408 and 358 with 18 after each make 1530,
        // plus 6 gives 1536.
        QCOMPARE(sheet.size(), QSize(1056, 1536));
        // A point is the sheet's margin of 6 plus the place in the row. PLAY on the Mini is the
        // second 80 pixel key: x = 6 + 86 + 40 = 132, and y = 7 is the second pixel row of the
        // tile.
        const struct
        {
            const char* what;
            QPoint at;
            QRgb colour;
        } pinned[] = {
            {"Mini TAKE frame", {46, 7}, kTeal},
            {"Mini PLAY", {132, 7}, kGreen},
            {"Mini MUTE muted", {218, 93}, kOnAirRed},
            {"Neo page 2 F/I", {480, 197}, kTileGrey},
            {"Neo LCD ON AIR", {253, 401}, qRgb(58, 13, 13)},
            {"MK.2 PREV", {42, 561}, kTileGrey},
            {"XL empty eighth key", {768, 735}, kBlack},
            {"+ TAKE frame", {66, 1161}, kTeal},
            {"+ strip ON AIR bar", {805, 1413}, kOnAirRed},
        };
        for (const auto& pin : pinned)
            QVERIFY2((sheet.pixel(pin.at) & 0xFFFFFF) == (pin.colour & 0xFFFFFF),
                     qPrintable(QStringLiteral("%1 is %2").arg(QLatin1String(pin.what), QColor(sheet.pixel(pin.at)).name())));
        // The Neo's row starts at y = 6 + 172 + 18 = 196 and its first key at x 6. Cut out as 96 x
        // 96, it is the TAKE tile of renderingIsRepeatable(), so the same ink rectangle applies.
        const QRect neoTake = colourBounds(sheet.copy(6, 196, 96, 96), kWhite);
        QVERIFY2(std::abs(neoTake.left() - 9) <= 1 && std::abs(neoTake.top() - 8) <= 1 && std::abs(neoTake.width() - 76) <= 2
                     && std::abs(neoTake.height() - 50) <= 2,
                 qPrintable(QStringLiteral("ink at %1,%2 %3x%4").arg(neoTake.x()).arg(neoTake.y()).arg(neoTake.width()).arg(neoTake.height())));
        const QString binDir = qEnvironmentVariable("ORVANE_BIN_DIR");
        const QString folder = binDir.isEmpty() ? QDir::tempPath() : binDir + QStringLiteral("/../tests/artifacts");
        // mkpath() also succeeds when the folder is already there, so repeated runs pass.
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).absoluteFilePath(QStringLiteral("streamdeck_gallery.png"));
        QVERIFY(sheet.save(path, "PNG"));
        // Reading the file back shows that a complete, decodable PNG was written.
        QCOMPARE(QImage(path).size(), sheet.size());
        qInfo().noquote() << "gallery:" << QDir::cleanPath(path);
    }
};

PLOVIS_TEST_GUI_MAIN(TestStreamDeckTiles)
#include "tst_streamdecktiles.moc"
