// The clip delegate: sizes, pixel probes of the key states and a gallery of every look at UI
// scale 1 and 2, compared with the pictures in goldens/ (update_goldens.sh writes them anew).

#include "playlistview/widgets/playlistitemdelegate.h"

#include "delegatetestsupport.h"
#include "playlistview/widgets/multirowcell.h"
#include "playlistview/widgets/playlistitemdelegate_p.h"
#include "support/testmain.h"

#include <QDir>
#include <QTest>
#include <QTranslator>

using namespace playlist_view;
using plovis::test::ClipLook;
using plovis::test::DelegateTestView;

namespace {

// Border left around a painted item so that drawing outside the cell, such as the glow, lands in
// the picture. Probes add it to turn a point of the item into a point of the image.
constexpr int kMargin = 10;
// The glow test expects exactly this colour where nothing was painted, so it has to match the fill
// behind the pictures it probes.
const QColor kBackground(0x20, 0x20, 0x20);

// Gives the colour as "#rrggbb" in a byte array, which QVERIFY2 can take as its message; the
// temporary lives until the check has ended.
QByteArray describe(const QColor& c)
{
    return c.name().toLatin1();
}

// The pressed mark sits beside the look because it reaches the delegate through a property of the
// view, not through the item's data.
struct GalleryEntry {
    const char* name;
    ClipLook look;
    bool pressed = false;
};

// The order here is the order in the gallery pictures, and keptPictureLooksAsPaintedDirectly finds
// an entry by its index. Adding, moving or changing an entry therefore calls for new goldens.
QList<GalleryEntry> galleryEntries()
{
    QList<GalleryEntry> entries;
    // Each entry starts from a default look and the edit changes only what the name speaks of, so
    // entries don't inherit anything from the one before.
    const auto add = [&entries](const char* name, auto&& edit, bool pressed = false) {
        ClipLook look;
        edit(look);
        entries.append({name, look, pressed});
    };
    add("idle", [](ClipLook&) {});
    add("on air", [](ClipLook& l) { l.flags = ItemOnAirFlag; l.level = 1; l.status = 4; });
    add("outgoing crossfade 0.5", [](ClipLook& l) { l.level = 0.5; });
    add("dsk", [](ClipLook& l) { l.flags = ItemDskFlag; });
    add("edit", [](ClipLook& l) { l.flags = ItemEditFlag; });
    add("edit on air", [](ClipLook& l) { l.flags = ItemEditFlag | ItemOnAirFlag; l.level = 1; });
    add("standby", [](ClipLook& l) { l.selected = true; l.status = 2; });
    add("standby = on air", [](ClipLook& l) { l.selected = true; l.flags = ItemOnAirFlag; l.level = 1; l.status = 4; });
    add("pressed tile", [](ClipLook&) {}, true);
    add("offline", [](ClipLook& l) { l.offline = true; });
    add("loading", [](ClipLook& l) { l.loading = true; l.thumbnail = false; });
    add("analysing -1", [](ClipLook& l) { l.overlay = true; l.permille = -1; });
    add("analysing 0", [](ClipLook& l) { l.overlay = true; l.permille = 0; });
    add("analysing 1000", [](ClipLook& l) { l.overlay = true; l.permille = 1000; });
    add("separator", [](ClipLook& l) { l.separator = true; });
    add("cue failed", [](ClipLook& l) { l.status = 3; l.audio.clear(); });
    // These four entries share one name; the data rows that use them add the index to stay
    // distinct. They bring the list to 20 entries.
    for (int colour = 1; colour <= 4; ++colour)
        add("colour", [colour](ClipLook& l) { l.color = colour; });
    return entries;
}

enum class Look { List, Tile, MultiRow };

// All entries in one picture: rows stacked, tiles six to a line.
QImage gallerySheet(Look lookMode)
{
    DelegateTestView view(lookMode == Look::Tile, lookMode == Look::MultiRow);
    const QList<GalleryEntry> entries = galleryEntries();
    QList<QImage> pictures;
    for (const GalleryEntry& entry : entries) {
        QListWidgetItem* item = plovis::test::addClip(view.list, entry.look);
        // The property belongs to the view, which all entries share. It is set before each paint,
        // and 0 clears the mark of the pressed entry, as no entry changes its id.
        view.list.setProperty("pressedTileItemId", QVariant::fromValue<qulonglong>(entry.pressed ? entry.look.id : 0));
        QSize size = view.sizeOf(item);
        // Only the width is replaced, so rows keep the height the delegate asks for: with a
        // separator 115 instead of 103 at scale 1.
        if (lookMode == Look::List)
            size.setWidth(uiScaled(760));
        pictures.append(view.paint(item, size, entry.look.selected, uiScaled(kMargin)));
    }
    // The height is the sum over the first picture of each line. With 20 tiles, lines start at 0,
    // 6, 12 and 18, so four heights are added; this relies on the pictures of one line being
    // equally high.
    const int perLine = lookMode == Look::Tile ? 6 : 1;
    const QSize cell = pictures.first().size();
    int height = 0;
    for (int i = 0; i < pictures.size(); i += perLine)
        height += pictures.at(i).height();
    QImage sheet(cell.width() * perLine, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(kBackground);
    QPainter painter(&sheet);
    int y = 0;
    for (int i = 0; i < pictures.size(); ++i) {
        painter.drawImage((i % perLine) * cell.width(), y, pictures.at(i));
        // Moves down after the last picture of a line, for tiles at index 5, 11 and 17, and after
        // the very last one, which may leave its line unfilled. With one picture per line it moves
        // each time.
        if (i % perLine == perLine - 1 || i + 1 == pictures.size())
            y += pictures.at(i).height();
    }
    // The return value is formed before local objects are destroyed, so the painter has to let go
    // of the sheet here rather than in its destructor.
    painter.end();
    return sheet;
}

// Share of pixels whose channels differ by more than 48 from the golden picture.
double differingShare(const QImage& actual, const QImage& golden)
{
    // A picture of another size counts as wholly different, which fails the gallery's limit. It
    // also keeps the loops below, which run over the size of a, from reading outside b.
    if (actual.size() != golden.size())
        return 1.0;
    // A golden read from a PNG may come in another pixel format than the painted sheet. Both are
    // brought to 32 bits per pixel so that a line can be read as QRgb values.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage b = golden.convertToFormat(QImage::Format_ARGB32);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // The worst of the three colour channels decides, and alpha is left out. A pixel that
            // is off by 48 in red still passes, one off by 49 counts, however close its green and
            // blue are.
            const int d = std::max({std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                    std::abs(qBlue(ra[x]) - qBlue(rb[x]))});
            differing += d > 48;
        }
    }
    return double(differing) / (double(a.width()) * a.height());
}

// Says "LIVE" for "playlist.on_air" and nothing else, like a language installed after the first paint.
class LiveTranslator : public QTranslator
{
public:
    // Nothing is loaded from a file, so the base class would call this translator empty, and Qt
    // does not announce a language change for an empty one.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        // A null string means "no translation here", so Qt goes on to the next translator or the
        // source text. An empty but non-null string would be taken as the translation and blank
        // out the other texts.
        return QByteArray(sourceText) == "playlist.on_air" ? QStringLiteral("LIVE") : QString();
    }
};

// The item painted alone at a device pixel ratio (the way a high-density screen paints it), in
// a colour group (an inactive window's), through a painter set up as the list view sets it up
// (smooth pixmap transformation on).
QImage paintAtRatio(const DelegateTestView& view, QListWidgetItem* item, const QSize& size, qreal ratio,
                    QPalette::ColorGroup group = QPalette::Active, bool selected = false)
{
    QStyleOptionViewItem option;
    // Takes font, palette and state from the view first; the lines below then override the parts
    // the caller chooses. In the other order the view's values would win.
    view.list.initViewItemOption(&option);
    option.palette.setCurrentColorGroup(group);
    option.rect = QRect(QPoint(kMargin, kMargin), size);
    option.state |= QStyle::State_Enabled;
    // The option is built by hand, so the selection is passed in here instead of being set in the
    // list.
    if (selected)
        option.state |= QStyle::State_Selected;
    // The image is sized in device pixels while painting goes on in logical ones. A 760 x 103 row
    // with its margins is 780 x 123, which makes 1560 x 246 pixels at ratio 2; the ratio set below
    // scales the painter to match.
    QImage image((size + QSize(2 * kMargin, 2 * kMargin)) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(kBackground);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.setFont(option.font);
    view.list.itemDelegate()->paint(&painter, option, view.list.indexFromItem(item));
    painter.end();
    return image;
}

// The cast is not checked at run time: it relies on DelegateTestView installing a
// PlaylistItemDelegate on its list.
const PlaylistItemDelegate* delegateOf(const DelegateTestView& view)
{
    return static_cast<const PlaylistItemDelegate*>(view.list.itemDelegate());
}

// The largest difference of one channel between two pictures of the same size.
int largestChannelDifference(const QImage& a, const QImage& b)
{
    // Both pictures must have the same size and the same 32-bit format, as nothing is converted or
    // checked here. Unlike differingShare this counts alpha too, and compares the stored channel
    // values as they are.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            largest = std::max({largest, std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                std::abs(qBlue(ra[x]) - qBlue(rb[x])), std::abs(qAlpha(ra[x]) - qAlpha(rb[x]))});
    }
    return largest;
}

} // namespace

class TestPlaylistItemDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { plovis::test::useStablePaintingSetup(); }
    // Runs before each test function and each data row. A failed check leaves its function at
    // once, so the scale a row has set is undone here and not at its end.
    void init() { setUiScale(1.0); }

    // A separator makes a list row 12 higher at scale 1 (103 to 115) and 24 at scale 2 (206 to
    // 230). A tile keeps its size with or without one.
    void sizes_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<QSize>("tile");
        QTest::addColumn<int>("rowHeight");
        QTest::newRow("1") << 1.0 << false << QSize(150, 120) << 103;
        QTest::newRow("1 separator") << 1.0 << true << QSize(150, 120) << 115;
        QTest::newRow("2") << 2.0 << false << QSize(300, 240) << 206;
        QTest::newRow("2 separator") << 2.0 << true << QSize(300, 240) << 230;
    }

    void sizes()
    {
        QFETCH(double, scale);
        QFETCH(bool, separator);
        QFETCH(QSize, tile);
        QFETCH(int, rowHeight);
        // The scale is set before the views are built, so both their setup and the size requests
        // see it.
        setUiScale(scale);
        ClipLook look;
        look.separator = separator;
        DelegateTestView list;
        QCOMPARE(list.sizeOf(plovis::test::addClip(list.list, look)).height(), rowHeight);
        DelegateTestView tiles(true);
        QCOMPARE(tiles.sizeOf(plovis::test::addClip(tiles.list, look)), tile);
        // A tile view with the multi-row property still shows tiles.
        DelegateTestView tilesMulti(true, true);
        QCOMPARE(tilesMulti.sizeOf(plovis::test::addClip(tilesMulti.list, look)), tile);
        DelegateTestView multi(false, true);
        // A multi-row cell fills the viewport less the spacing on both sides, and its height
        // follows from that width. The expected height comes from multiRowItemHeight, so this
        // checks that the delegate uses it, not the number itself.
        const int width = multi.list.viewport()->width() - 2 * multi.list.spacing();
        QCOMPARE(multi.sizeOf(plovis::test::addClip(multi.list, look)), QSize(width, multiRowItemHeight(width)));
    }

    void selectedOnAirHasNoStandbyFrame()
    {
        DelegateTestView view;
        ClipLook look;
        QListWidgetItem* standby = plovis::test::addClip(view.list, look);
        look.flags = ItemOnAirFlag;
        look.level = 1;
        QListWidgetItem* onAir = plovis::test::addClip(view.list, look);
        const QSize size(760, 103);
        // The middle of the 760 wide row, one pixel below its top edge, where a frame shows and no
        // text or thumbnail should lie.
        const QPoint frame(kMargin + 380, kMargin + 1);
        const QColor teal(0x2B, 0xD1, 0xBE);
        const QColor framed = view.paint(standby, size, true, kMargin).pixelColor(frame);
        // The limits are kept apart: green must be above 150 with the frame and below 120 without
        // it, so a faint frame fails one check or the other.
        QVERIFY2(framed.green() > 150 && framed.blue() > 130, describe(framed));
        const QColor unframed = view.paint(onAir, size, true, kMargin).pixelColor(frame);
        QVERIFY2(unframed.green() < 120, describe(unframed));
    }

    // The glow falls only into the spacing around the cell, and only while the level is above 0.
    void glowOutsideTheCellWithinTheSpacing()
    {
        DelegateTestView view;
        ClipLook look;
        look.flags = ItemOnAirFlag;
        // Both clips carry the on-air flag and differ only in the level, so a difference between
        // the pictures comes from the level and not from the flag.
        QListWidgetItem* levelZero = plovis::test::addClip(view.list, look);
        look.level = 1;
        QListWidgetItem* levelOne = plovis::test::addClip(view.list, look);
        const QSize size(760, 103);
        const QImage dark = view.paint(levelZero, size, false, kMargin);
        const QImage lit = view.paint(levelOne, size, false, kMargin);
        const int spacing = view.list.spacing();
        const QPoint justOutside(kMargin + 380, kMargin - 1);
        // Two pixels past the spacing above the cell. The point must still lie in the image, so
        // kMargin has to be at least the spacing plus 2.
        const QPoint beyondSpacing(kMargin + 380, kMargin - spacing - 2);
        const QPoint justInside(kMargin + 380, kMargin + 2);
        QCOMPARE(dark.pixelColor(justOutside), kBackground);
        const QColor glow = lit.pixelColor(justOutside);
        QVERIFY2(glow.red() > glow.green() + 20, describe(glow));
        QCOMPARE(lit.pixelColor(beyondSpacing), kBackground);
        // The glow must stay out of the cell itself, so a pixel just inside has exactly the same
        // colour at level 0 and at level 1.
        QCOMPARE(lit.pixelColor(justInside), dark.pixelColor(justInside));
    }

    void dskTintFadesWithTheLevel()
    {
        DelegateTestView view;
        const QSize size(760, 103);
        const QPoint inside(kMargin + 300, kMargin + 5);
        // Every call adds a clip of its own, so a probe does not depend on what an earlier clip in
        // the view looked like.
        const auto blueAt = [&](int flags, double level) {
            ClipLook look;
            look.flags = flags;
            look.level = level;
            return view.paint(plovis::test::addClip(view.list, look), size, false, kMargin).pixelColor(inside);
        };
        const QColor none = blueAt(0, 0);
        const QColor full = blueAt(ItemDskFlag, 0);
        const QColor half = blueAt(ItemDskFlag, 0.5);
        const QColor gone = blueAt(ItemDskFlag, 1);
        QVERIFY2(full.blue() > half.blue() && half.blue() > none.blue(), describe(full) + describe(half) + describe(none));
        // The tint is strongest at level 0 and weakens as the level rises. At 1 nothing of it may
        // be left, so the pixel equals that of a clip without the flag.
        QCOMPARE(gone, none);
        // A level that is not a number counts as 0.
        QCOMPARE(blueAt(ItemDskFlag, qQNaN()), full);
        // Infinity is treated like a missing level too. Limiting it to 1 instead would take the
        // tint away and give the colour of "gone".
        QCOMPARE(blueAt(ItemDskFlag, qInf()), full);
    }

    void offlineBeatsLoadingAndThumbnail()
    {
        DelegateTestView view;
        ClipLook look;
        look.offline = true;
        look.loading = true;
        const QImage image = view.paint(plovis::test::addClip(view.list, look), QSize(760, 103), false, kMargin);
        // Three pixels in from the thumbnail's corner at (8, 11) of the row, which is (21, 24) in
        // the image. The exact colour there shows that neither the loading panel nor a picture was
        // drawn over the offline one.
        const QPoint thumbnailCorner(kMargin + 8 + 3, kMargin + 11 + 3);
        QCOMPARE(image.pixelColor(thumbnailCorner), QColor(0xc6, 0x28, 0x28));
    }

    // A name that holds line breaks (pasted from a run sheet, read from a project) keeps to the
    // title's one line: it looks as the same name with spaces.
    void lineBreaksInTheNameDrawAsSpaces_data()
    {
        QTest::addColumn<bool>("tiles");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spaced");
        // One space stands for each character, so a carriage return with its line feed gives two
        // spaces, and a trailing break leaves a trailing space. The last pair is 320 characters
        // long, far more than a title line holds.
        const struct {
            const char* row;
            QString name;
            QString spaced;
        } names[] = {
            {"line feed", QStringLiteral("Part A\nPart B"), QStringLiteral("Part A Part B")},
            {"carriage return and line feed", QStringLiteral("Part A\r\nPart B"), QStringLiteral("Part A  Part B")},
            {"trailing line feed", QStringLiteral("Opening Titles\n"), QStringLiteral("Opening Titles ")},
            {"line separator", QStringLiteral("Part A\u2028Part B"), QStringLiteral("Part A Part B")},
            {"paragraph separator", QStringLiteral("Part A\u2029Part B"), QStringLiteral("Part A Part B")},
            {"long with line feeds", QString(QStringLiteral("Segment\n")).repeated(40),
             QString(QStringLiteral("Segment ")).repeated(40)},
        };
        for (const bool tiles : {false, true}) {
            for (const auto& entry : names)
                QTest::addRow("%s %s", tiles ? "tile" : "list", entry.row) << tiles << entry.name << entry.spaced;
        }
    }

    void lineBreaksInTheNameDrawAsSpaces()
    {
        QFETCH(bool, tiles);
        QFETCH(QString, name);
        QFETCH(QString, spaced);
        DelegateTestView view(tiles);
        const QSize size = tiles ? QSize(150, 120) : QSize(760, 103);
        QListWidgetItem* broken = plovis::test::addClip(view.list, ClipLook{});
        broken->setData(DisplayNameRole, name);
        QListWidgetItem* oneLine = plovis::test::addClip(view.list, ClipLook{});
        oneLine->setData(DisplayNameRole, spaced);
        // Both clips are painted at the same place and size and differ only in the name, so the
        // comparison covers the whole picture, including where a long title is cut.
        QCOMPARE(view.paint(broken, size, false, kMargin), view.paint(oneLine, size, false, kMargin));
    }

    void loadingRaisesTheRepaintRequest()
    {
        DelegateTestView view;
        ClipLook look;
        look.loading = true;
        QListWidgetItem* loading = plovis::test::addClip(view.list, look);
        // The look is still marked as loading when the overlay is switched on, so the second clip
        // has both. It must not ask for a repaint: the overlay takes the place of the loading
        // panel.
        look.overlay = true;
        QListWidgetItem* analysing = plovis::test::addClip(view.list, look);
        // The request is one flag for the whole program, and reading it clears it, as the last two
        // checks show. This call drops whatever earlier paints have left.
        takeRepaintRequest();
        view.paint(analysing, QSize(760, 103), false, kMargin);
        QVERIFY(!takeRepaintRequest());
        view.paint(loading, QSize(760, 103), false, kMargin);
        QVERIFY(takeRepaintRequest());
        QVERIFY(!takeRepaintRequest());
    }

    void badgesTurnCompactOnOverflow()
    {
        // One label fits into 120 pixels and gets the normal size. Four labels in the same width
        // do not, so the font goes from 9 to 8 pixels and the gap from 5 to 3.
        const QFont font;
        const detail::RowBadgeMetrics normal = detail::rowBadgeMetrics(font, {QStringLiteral("EDIT")}, uiScaled(120));
        QCOMPARE(normal.pixelSize, 9);
        QCOMPARE(normal.gap, 5);
        const detail::RowBadgeMetrics compact = detail::rowBadgeMetrics(
            font, {QStringLiteral("ON AIR"), QStringLiteral("Standby ready"), QStringLiteral("EDIT"), QStringLiteral("DSK")},
            uiScaled(120));
        QCOMPARE(compact.pixelSize, 8);
        QCOMPARE(compact.innerMargin, 5);
        QCOMPARE(compact.gap, 3);
    }

    void factColumnsGiveWayInProportionWhenNarrow()
    {
        const QFont item;
        const detail::FactFonts fonts{detail::factLabelFont(item), detail::factValueFont(item),
                                      detail::factMonospaceFont(item), uiScaled(3)};
        QVERIFY(fonts.time.fixedPitch());
        QCOMPARE(fonts.time.styleHint(), QFont::Monospace);
        const detail::FactColumns wide = detail::factColumns(QRect(0, 0, 900, 80), fonts);
        // With room to spare the columns follow their texts and are not equal thirds.
        QVERIFY(wide.widths[0] != wide.widths[1]);
        QVERIFY(wide.spacing >= uiScaled(4));
        const detail::FactColumns narrow = detail::factColumns(QRect(0, 0, 200, 80), fonts);
        QCOMPARE(narrow.spacing, uiScaled(4));
        // The three widths and two gaps must fill the row exactly: 200 less 2 x 4 leaves 192 at
        // scale 1, with no pixel lost to rounding. The first column stays wider than the third, so
        // the shrinking keeps the proportions.
        QCOMPARE(narrow.widths[0] + narrow.widths[1] + narrow.widths[2], 200 - 2 * uiScaled(4));
        QVERIFY(narrow.widths[0] > narrow.widths[2]);
        // A row's own wider value widens its column.
        detail::FactTexts row;
        row.values[1] = QStringLiteral("MXF (ProRes 422 HQ)");
        QVERIFY(detail::factColumns(QRect(0, 0, 900, 80), fonts, row).widths[1] > wide.widths[1]);
    }

    void outputLabelsAppearOnlyFromTheProvider()
    {
        DelegateTestView view;
        QListWidgetItem* item = plovis::test::addClip(view.list, ClipLook{});
        const QImage without = view.paint(item, QSize(760, 103), false, kMargin);
        // The provider answers only for id 42, which the default look has to carry: with another
        // id the two pictures would be equal and the test would fail.
        setMultiOutputLabelProvider([](quint64 id) { return id == 42 ? QStringList{QStringLiteral("OUT2")} : QStringList{}; });
        const QImage with = view.paint(item, QSize(760, 103), false, kMargin);
        // The provider is global, so it is removed before the checks; a failed check returns at
        // once and would leave it to the following tests.
        setMultiOutputLabelProvider({});
        QVERIFY(with != without);
        QCOMPARE(view.paint(item, QSize(760, 103), false, kMargin), without);
    }

    // The row pictures the delegate keeps are painted again whenever anything they show changes:
    // each change below, made after a first paint, shows exactly as a delegate that never saw
    // the row before paints it; an unchanged row is not painted again.
    void keptPicturesFollowEveryInput_data()
    {
        QTest::addColumn<bool>("tiles");
        QTest::addColumn<QString>("change");
        for (const bool tiles : {false, true}) {
            const QStringList changes{QStringLiteral("title"),        QStringLiteral("state flags"),
                                      QStringLiteral("level"),        QStringLiteral("thumbnail"),
                                      QStringLiteral("item font"),    QStringLiteral("palette"),
                                      QStringLiteral("ui scale"),     QStringLiteral("text size"),
                                      QStringLiteral("language"),     QStringLiteral("selection"),
                                      QStringLiteral("pixel ratio"),  QStringLiteral("output labels"),
                                      QStringLiteral("status"),       QStringLiteral("colour group"),
                                      QStringLiteral("fractional pixel ratio")};
            for (const QString& change : changes) {
                if (tiles && change == QLatin1String("output labels"))
                    continue;  // tiles show no output labels
                QTest::addRow("%s %s", tiles ? "tile" : "list", qPrintable(change)) << tiles << change;
            }
        }
    }

    void keptPicturesFollowEveryInput()
    {
        QFETCH(bool, tiles);
        QFETCH(QString, change);
        LiveTranslator live;
        // Restores the global settings even when a check returns early. The guard is declared
        // after the translator and so runs before it is destroyed, while it can still be removed.
        const auto cleanup = qScopeGuard([&live] {
            QCoreApplication::removeTranslator(&live);
            setMultiOutputLabelProvider({});
            setTextSizeLevel(0);
            setUiScale(1.0);
        });
        ClipLook look;
        look.flags = ItemOnAirFlag;
        look.level = 1;
        const QSize size = tiles ? QSize(150, 120) : QSize(760, 103);
        bool selected = false;
        qreal ratio = 1;
        QPalette::ColorGroup group = QPalette::Active;
        // Ratio and colour group need the hand-built option of paintAtRatio, everything else goes
        // through the view's helper. A data row changes one input only, so the selection is not
        // needed in the first case.
        const auto paint = [&](const DelegateTestView& view, QListWidgetItem* item) {
            return ratio != 1 || group != QPalette::Active ? paintAtRatio(view, item, size, ratio, group)
                                                           : view.paint(item, size, selected, kMargin);
        };
        // What the change does to a row; global changes are made once, before the second paint.
        const auto editItem = [&](DelegateTestView& view, QListWidgetItem* item) {
            if (change == QLatin1String("title"))
                item->setData(DisplayNameRole, QStringLiteral("Late news closer.mp4"));
            else if (change == QLatin1String("state flags"))
                item->setData(ItemStateFlagsRole, int(ItemEditFlag));
            else if (change == QLatin1String("level"))
                item->setData(ProgressRole, 0.4);
            else if (change == QLatin1String("status"))
                item->setData(ItemStatusRole, 3);
            else if (change == QLatin1String("thumbnail")) {
                QPixmap red(240, 136);
                red.fill(Qt::red);
                item->setData(ThumbnailRole, red);
            } else if (change == QLatin1String("item font")) {
                QFont font = item->font();
                font.setItalic(true);
                item->setFont(font);
            } else if (change == QLatin1String("palette")) {
                // Without a group, setColor changes the text colour in all groups, so it replaces
                // both colours given to the view at the start.
                QPalette palette = view.list.palette();
                palette.setColor(QPalette::Text, QColor(0xff, 0xd0, 0x40));
                view.list.setPalette(palette);
            }
        };
        DelegateTestView view(tiles);
        // Active and inactive text get clearly different colours here, so the colour group row has
        // a visible change to show.
        QPalette twoGroups = view.list.palette();
        twoGroups.setColor(QPalette::Active, QPalette::Text, QColor(0xe6, 0xe9, 0xec));
        twoGroups.setColor(QPalette::Inactive, QPalette::Text, QColor(0x90, 0x98, 0xa0));
        view.list.setPalette(twoGroups);
        QListWidgetItem* item = plovis::test::addClip(view.list, look);
        const QImage before = paint(view, item);
        // The count goes up when the delegate paints a kept picture. If it stays the same over a
        // second, equal paint, that paint was served from the picture.
        const int painted = delegateOf(view)->layerPaintCount();
        QCOMPARE(paint(view, item), before);
        QCOMPARE(delegateOf(view)->layerPaintCount(), painted);

        editItem(view, item);
        if (change == QLatin1String("ui scale"))
            setUiScale(1.5);
        else if (change == QLatin1String("text size"))
            setTextSizeLevel(2);
        else if (change == QLatin1String("language"))
            QCoreApplication::installTranslator(&live);
        else if (change == QLatin1String("selection"))
            selected = true;
        else if (change == QLatin1String("pixel ratio"))
            ratio = 2;
        else if (change == QLatin1String("fractional pixel ratio"))
            ratio = 1.5;
        else if (change == QLatin1String("colour group"))
            group = QPalette::Inactive;
        else if (change == QLatin1String("output labels"))
            setMultiOutputLabelProvider([](quint64) { return QStringList{QStringLiteral("OUT2")}; });
        const QImage after = paint(view, item);

        // Built after the global changes, so its delegate has no picture from before them and
        // shows what the right result is.
        DelegateTestView fresh(tiles);
        // The first view was made before a possible scale change. Its spacing is taken over, since
        // the glow depends on the room around the cell.
        fresh.list.setSpacing(view.list.spacing());
        fresh.list.setPalette(twoGroups);
        QListWidgetItem* freshItem = plovis::test::addClip(fresh.list, look);
        editItem(fresh, freshItem);
        QCOMPARE(after, paint(fresh, freshItem));
        // Proves that the change was visible at all; otherwise a stale picture could pass. At
        // another ratio the image has another size and would differ in any case.
        if (ratio == 1)
            QVERIFY(after != before);
    }

    // A row or tile drawn from its kept picture looks as painted directly, in every look, at
    // ratio 1 and 2: translucent strokes that overlap (text on a box fill, a tint under
    // everything) round differently in the picture, by at most 2 of 255 per channel.
    void keptPictureLooksAsPaintedDirectly_data()
    {
        QTest::addColumn<bool>("tiles");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("entry");
        const QList<GalleryEntry> entries = galleryEntries();
        for (const bool tiles : {false, true}) {
            for (const qreal ratio : {1.0, 2.0}) {
                for (int i = 0; i < entries.size(); ++i) {
                    if (!tiles && entries.at(i).pressed)
                        continue;  // only tiles are pressed
                    // The index at the end keeps the names apart, because the colour entries share
                    // one. Lists skip the pressed entry, so there are 19 list rows and 20 tile
                    // rows for each ratio.
                    QTest::addRow("%s x%g %s %d", tiles ? "tile" : "list", ratio, entries.at(i).name, i)
                        << tiles << ratio << i;
                }
            }
        }
    }

    void keptPictureLooksAsPaintedDirectly()
    {
        QFETCH(bool, tiles);
        QFETCH(qreal, ratio);
        QFETCH(int, entry);
        const GalleryEntry look = galleryEntries().at(entry);
        const QSize size = tiles ? QSize(150, 120) : QSize(760, look.look.separator ? 115 : 103);
        DelegateTestView kept(tiles);
        DelegateTestView direct(tiles);
        static_cast<PlaylistItemDelegate*>(direct.list.itemDelegate())->setKeepsPictures(false);
        QImage pictures[2];
        // The comparison with the address of direct gives the index: 0 for the view that keeps
        // pictures, 1 for the one that paints directly.
        for (DelegateTestView* view : {&kept, &direct}) {
            QListWidgetItem* item = plovis::test::addClip(view->list, look.look);
            view->list.setProperty("pressedTileItemId", QVariant::fromValue<qulonglong>(look.pressed ? look.look.id : 0));
            const QImage first = paintAtRatio(*view, item, size, ratio, QPalette::Active, look.look.selected);
            // The second paint of the kept view comes from its picture.
            pictures[view == &direct] = paintAtRatio(*view, item, size, ratio, QPalette::Active, look.look.selected);
            QCOMPARE(pictures[view == &direct], first);
        }
        // Two paints of a kept row cost one layer paint. A loading tile makes none, so it is
        // painted directly each time, and the delegate with pictures switched off does not count
        // at all.
        QCOMPARE(delegateOf(kept)->layerPaintCount(), look.look.loading && tiles ? 0 : 1);
        QCOMPARE(delegateOf(direct)->layerPaintCount(), 0);
        const int difference = largestChannelDifference(pictures[0], pictures[1]);
        QVERIFY2(difference <= 2, qPrintable(QString::number(difference)));
    }

    // A LOADING row keeps moving: its panel is painted on every paint, over the kept picture.
    void loadingPanelMovesOverTheKeptPicture()
    {
        DelegateTestView view;
        ClipLook look;
        look.loading = true;
        look.thumbnail = false;
        QListWidgetItem* item = plovis::test::addClip(view.list, look);
        const QImage early = view.paint(item, QSize(760, 103), false, kMargin);
        setLoadingOverlayClock([] { return qint64(100); });
        // Clears the request of the first paint, so the check below shows that a paint over the
        // kept picture asks for the next one as well.
        takeRepaintRequest();
        const QImage later = view.paint(item, QSize(760, 103), false, kMargin);
        QVERIFY(takeRepaintRequest());
        // The clock is global and is put back before the first check can return. The last picture
        // equals the early one only if the clock read 600 then too.
        setLoadingOverlayClock([] { return qint64(600); });
        QVERIFY(later != early);
        QCOMPARE(view.paint(item, QSize(760, 103), false, kMargin), early);
        QCOMPARE(delegateOf(view)->layerPaintCount(), 1);
    }

    // A row whose texts keep changing (the ON AIR clip's times) keeps only its newest pictures:
    // older states are painted afresh, the newest come from the cache.
    void changingRowKeepsItsNewestPictures()
    {
        DelegateTestView view;
        ClipLook look;
        QListWidgetItem* item = plovis::test::addClip(view.list, look);
        // Each second gives a text of its own, such as "00:00:03" for 3, and so a new state of the
        // same row to paint and keep.
        const auto show = [&](int second) {
            item->setData(DurationTextRole, QStringLiteral("00:00:%1").arg(second, 2, 10, QLatin1Char('0')));
            view.paint(item, QSize(760, 103), false, kMargin);
        };
        for (int second = 1; second <= 6; ++second)
            show(second);
        const int painted = delegateOf(view)->layerPaintCount();
        QCOMPARE(painted, 6);
        // After six states, the newest and the fourth newest are still kept and add nothing to the
        // count. The oldest has been dropped, so showing it costs one more layer paint.
        show(6);
        show(3);
        QCOMPARE(delegateOf(view)->layerPaintCount(), painted);
        show(1);
        QCOMPARE(delegateOf(view)->layerPaintCount(), painted + 1);
    }

    void gallery_data()
    {
        QTest::addColumn<int>("look");
        QTest::addColumn<double>("scale");
        for (double scale : {1.0, 2.0}) {
            QTest::addRow("list %g", scale) << int(Look::List) << scale;
            QTest::addRow("tile %g", scale) << int(Look::Tile) << scale;
            QTest::addRow("multirow %g", scale) << int(Look::MultiRow) << scale;
        }
    }

    void gallery()
    {
        QFETCH(int, look);
        QFETCH(double, scale);
        setUiScale(scale);
        // Indexed by the Look value, so the names must stay in the order of the enumerators.
        // Together with the scale they form the file name, for example
        // playlist_delegate_list_x1.png.
        static const char* names[] = {"list", "tile", "multirow"};
        const QString name = QStringLiteral("playlist_delegate_%1_x%2.png").arg(QLatin1String(names[look])).arg(scale);
        const QImage sheet = gallerySheet(Look(look));
        // Saving is optional and comes before the comparison, so a failing run still leaves its
        // picture to look at.
        const QString artifacts = qEnvironmentVariable("PLAYLIST_ARTIFACT_DIR");
        if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
            QVERIFY(sheet.save(artifacts + QLatin1Char('/') + name));
        const QString goldens = qEnvironmentVariable("PLAYLIST_GOLDEN_DIR");
        QVERIFY(!goldens.isEmpty());
        // Being set is enough, even to an empty value. The sheet then becomes the golden and the
        // row ends without comparing anything.
        if (qEnvironmentVariableIsSet("PLAYLIST_UPDATE_GOLDENS")) {
            QVERIFY(QDir().mkpath(goldens));
            QVERIFY(sheet.save(goldens + QLatin1Char('/') + name));
            return;
        }
        const QImage golden(goldens + QLatin1Char('/') + name);
        QVERIFY2(!golden.isNull(), qPrintable(QStringLiteral("missing golden ") + name));
        const double share = differingShare(sheet, golden);
        // Up to half a percent of the pixels may differ, which leaves room for small changes at
        // edges and in text. The message shows the share in percent, so 0.012 reads as 1.2.
        QVERIFY2(share < 0.005, qPrintable(QStringLiteral("%1: %2 % of the pixels differ").arg(name).arg(share * 100)));
    }
};

PLOVIS_TEST_MAIN(TestPlaylistItemDelegate)
#include "tst_playlistitemdelegate.moc"
