// The multi-row strip: layout, height, providers and what each cell shows.

#include "playlistview/widgets/multirowcell.h"

#include "delegatetestsupport.h"
#include "support/testmain.h"

#include <QTest>

using namespace playlist_view;
using plovis::test::ClipLook;
using plovis::test::DelegateTestView;

namespace {

// Tests the multi-row strip in two ways: the geometry of multiRowCellLayout() and
// multiRowItemHeight() as plain numbers, and the painted result as pixels. A pixel test adds a
// clip to a DelegateTestView, asks for its size, paints it with this margin around it, and builds
// the same layout from the same rectangle to know where to probe. The cell and label providers are
// global state that outlives a single test, so whoever sets one has to clear it again.
constexpr int kMargin = 8;

// Compares each channel on its own and ignores alpha; every channel must lie within the tolerance.
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Gives the colour as #rrggbb for the failure message of QVERIFY2, so that a failed probe shows
// what was really painted.
QByteArray describe(const QColor& c)
{
    return c.name().toLatin1();
}

} // namespace

class TestMultiRowCell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { plovis::test::useStablePaintingSetup(); }
    // Runs before every data row. The scale has to be set here because layout() changes it and
    // cleanup() does not restore it; without this, the tests after the "1800 at 2" row would run
    // at scale 2.
    void init()
    {
        setUiScale(1.0);
        setMultiRowCellProvider({});
    }
    void cleanup() { setMultiRowCellProvider({}); }

    void layout_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("cell0");
        QTest::addColumn<QRect>("cell2");
        QTest::addColumn<QRect>("startChip");
        QTest::addColumn<QRect>("endChip");
        QTest::addColumn<int>("height");
        // The cells share what is left between the number column and the chips: from 34 to 862 are
        // 828 pixels, less two gaps of 6 gives 816, or 272 for each of three cells. 272 * 9 / 16
        // is 153, and 4 pixels above and below make the row 161 high. The two chips of 36 with a
        // gap of 8 are centred on the cell: (153 - 80) / 2 rounds down to 36, plus 4 is 40.
        QTest::newRow("900") << 1.0 << 900 << QRect(34, 4, 272, 153) << QRect(590, 4, 272, 153)
                             << QRect(868, 40, 28, 36) << QRect(868, 84, 28, 36) << 161;
        // 316 pixels for three cells round down to 105 each. The cell is only 59 high, too low for
        // two chips of 36, so they shrink to (59 - 8) / 2 = 25.
        QTest::newRow("400") << 1.0 << 400 << QRect(34, 4, 105, 59) << QRect(256, 4, 105, 59)
                             << QRect(368, 4, 28, 25) << QRect(368, 37, 28, 25) << 67;
        // Narrow: the minimum cell width, cells run past the chip column.
        QTest::newRow("100") << 1.0 << 100 << QRect(34, 4, 16, 9) << QRect(78, 4, 16, 9)
                             << QRect(68, 4, 28, 0) << QRect(68, 12, 28, 0) << 17;
        // Even with no width the cells keep 16 by 9 pixels, and the row stays 17 high. The chip
        // column is placed from the right edge, which puts it at a negative x, and the chips have
        // no height left.
        QTest::newRow("0") << 1.0 << 0 << QRect(34, 4, 16, 9) << QRect(78, 4, 16, 9)
                           << QRect(-32, 4, 28, 0) << QRect(-32, 12, 28, 0) << 17;
        // Twice the 900 row except for the chips' top: the cell height of 306 halves evenly, (306
        // - 160) / 2 + 8 = 81, where doubling the rounded 40 would give 80.
        QTest::newRow("1800 at 2") << 2.0 << 1800 << QRect(68, 8, 544, 306) << QRect(1180, 8, 544, 306)
                                   << QRect(1736, 81, 56, 72) << QRect(1736, 169, 56, 72) << 322;
    }

    void layout()
    {
        QFETCH(double, scale);
        QFETCH(int, width);
        QFETCH(QRect, cell0);
        QFETCH(QRect, cell2);
        QFETCH(QRect, startChip);
        QFETCH(QRect, endChip);
        QFETCH(int, height);
        setUiScale(scale);
        // The height of 100 does not limit the cells: at width 900 they still come out 153 high.
        // Width and UI scale decide.
        const MultiRowCellLayout layout = multiRowCellLayout(QRect(0, 0, width, 100));
        QCOMPARE(layout.numberRect, QRect(uiScaled(4), uiScaled(4), uiScaled(26), uiScaled(22)));
        QCOMPARE(layout.cellRects[0], cell0);
        QCOMPARE(layout.cellRects[2], cell2);
        // The middle cell sits halfway between the outer two, so both gaps are equal: (34 + 590) /
        // 2 = 312 at width 900.
        QCOMPARE(layout.cellRects[1].left(), (cell0.left() + cell2.left()) / 2);
        QCOMPARE(layout.startChipRect, startChip);
        QCOMPARE(layout.endChipRect, endChip);
        QCOMPARE(multiRowItemHeight(width), height);
    }

    void heightGrowsWithTheCells()
    {
        // About 9 pixels for every 16 of cell width: 48 more list pixels widen each cell by 16.
        QCOMPARE(multiRowItemHeight(948) - multiRowItemHeight(900), 9);
    }

    void providers()
    {
        QVERIFY(!multiRowCellFor(1, 1).assigned);
        int calls = 0;
        // The lambda holds a reference to the local counter, so it must be removed before this
        // function returns. The counter also proves that each lookup asks the provider once and
        // that a cleared provider is not asked again.
        setMultiRowCellProvider([&calls](quint64 id, int output) {
            ++calls;
            plovis::MultiRowCell cell;
            cell.assigned = id == 5 && output == 2;
            return cell;
        });
        QVERIFY(multiRowCellFor(5, 2).assigned);
        QVERIFY(!multiRowCellFor(5, 1).assigned);
        QCOMPARE(calls, 2);
        setMultiRowCellProvider({});
        QVERIFY(!multiRowCellFor(5, 2).assigned);
        QCOMPARE(calls, 2);

        // init() and cleanup() reset only the cell provider, so this test has to clear the label
        // provider itself.
        setMultiOutputLabelProvider([](quint64) { return QStringList{QStringLiteral("OUT2")}; });
        QCOMPARE(multiOutputLabelProvider()(1), QStringList{QStringLiteral("OUT2")});
        setMultiOutputLabelProvider({});
        QVERIFY(!multiOutputLabelProvider());
    }

    void extraCellsStayEmptyUntilTheProviderAnswers()
    {
        DelegateTestView view(false, true);
        QListWidgetItem* item = plovis::test::addClip(view.list, ClipLook{});
        const QSize size = view.sizeOf(item);
        // The strip is laid out in the item's rectangle less its bottom pixel line. The probes
        // below hit the right cells only if this rectangle matches the one used for painting.
        const MultiRowCellLayout layout = multiRowCellLayout(QRect(QPoint(kMargin, kMargin), size).adjusted(0, 0, 0, -1));
        // Probes near the lower left corner of a cell, a little inside its edges.
        const auto probe = [&](int cell) {
            const QRect& r = layout.cellRects[size_t(cell)];
            return QPoint(r.left() + uiScaled(10), r.bottom() - 3);
        };
        QImage image = view.paint(item, size, false, kMargin);
        const QColor rowBackground(0x1B, 0x22, 0x2B);
        QVERIFY2(near(image.pixelColor(probe(1)), rowBackground), describe(image.pixelColor(probe(1))));
        QVERIFY(near(image.pixelColor(probe(2)), rowBackground));

        // 42 is the id that ClipLook gives by default. Only output 1 is assigned, so cell 1 turns
        // black at the next paint while cell 2 keeps the row background.
        setMultiRowCellProvider([](quint64 id, int output) {
            plovis::MultiRowCell cell;
            cell.assigned = id == 42 && output == 1;
            return cell;
        });
        image = view.paint(item, size, false, kMargin);
        QVERIFY2(near(image.pixelColor(probe(1)), Qt::black), describe(image.pixelColor(probe(1))));
        QVERIFY(near(image.pixelColor(probe(2)), rowBackground));
    }

    void offlineBeatsLoadingAndThumbnail()
    {
        DelegateTestView view(false, true);
        ClipLook look;
        // The thumbnail is on by default in ClipLook, so all three states compete for the first
        // cell and the offline red has to win.
        look.offline = true;
        look.loading = true;
        QListWidgetItem* item = plovis::test::addClip(view.list, look);
        const QSize size = view.sizeOf(item);
        const MultiRowCellLayout layout = multiRowCellLayout(QRect(QPoint(kMargin, kMargin), size).adjusted(0, 0, 0, -1));
        const QImage image = view.paint(item, size, false, kMargin);
        const QPoint corner = layout.cellRects[0].topLeft() + QPoint(uiScaled(8), uiScaled(4));
        QVERIFY2(near(image.pixelColor(corner), QColor(0xC6, 0x28, 0x28)), describe(image.pixelColor(corner)));
    }

    void onAirWinsOverSelection_data()
    {
        QTest::addColumn<bool>("onAir");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("outline");
        QTest::addColumn<QColor>("badge");
        QTest::newRow("on air and selected") << true << true << QColor(0xE0, 0x32, 0x2F) << QColor(0xE0, 0x32, 0x2F);
        QTest::newRow("selected") << false << true << QColor(0x2B, 0xD1, 0xBE) << QColor(0x2B, 0xD1, 0xBE);
        // The expected outline equals the row background, which means that no outline is drawn.
        QTest::newRow("neither") << false << false << QColor(0x1B, 0x22, 0x2B) << QColor(0x2B, 0x36, 0x41);
    }

    void onAirWinsOverSelection()
    {
        QFETCH(bool, onAir);
        QFETCH(bool, selected);
        QFETCH(QColor, outline);
        QFETCH(QColor, badge);
        DelegateTestView view(false, true);
        ClipLook look;
        look.flags = onAir ? ItemOnAirFlag : 0;
        QListWidgetItem* item = plovis::test::addClip(view.list, look);
        const QSize size = view.sizeOf(item);
        const QRect row = QRect(QPoint(kMargin, kMargin), size).adjusted(0, 0, 0, -1);
        const MultiRowCellLayout layout = multiRowCellLayout(row);
        // Selection travels as a style state through paint(); addClip() does not store the
        // selected field of ClipLook.
        const QImage image = view.paint(item, size, selected, kMargin);
        const QPoint edge(row.left() + 1, row.center().y());
        QVERIFY2(near(image.pixelColor(edge), outline, 24), describe(image.pixelColor(edge)));
        const QPoint badgeCorner = layout.numberRect.topLeft() + QPoint(3, 3);
        QVERIFY2(near(image.pixelColor(badgeCorner), badge), describe(image.pixelColor(badgeCorner)));
    }

    void chipsHideWhileAnalysing()
    {
        DelegateTestView view(false, true);
        ClipLook look;
        QListWidgetItem* ready = plovis::test::addClip(view.list, look);
        // addClip() has already copied the values into the first item, so changing the look
        // affects only the second one.
        look.overlay = true;
        QListWidgetItem* analysing = plovis::test::addClip(view.list, look);
        const QSize size = view.sizeOf(ready);
        const MultiRowCellLayout layout = multiRowCellLayout(QRect(QPoint(kMargin, kMargin), size).adjusted(0, 0, 0, -1));
        // The point lies on the left edge of the start chip at half its height. Both items are
        // painted at the same size, so it serves for both pictures: chip green when ready, bare
        // row background while analysing.
        const QPoint chipEdge = layout.startChipRect.topLeft() + QPoint(1, layout.startChipRect.height() / 2);
        QVERIFY(near(view.paint(ready, size, false, kMargin).pixelColor(chipEdge), QColor(0x7F, 0xD8, 0x8A), 30));
        QVERIFY(near(view.paint(analysing, size, false, kMargin).pixelColor(chipEdge), QColor(0x1B, 0x22, 0x2B)));
    }
};

PLOVIS_TEST_MAIN(TestMultiRowCell)
#include "tst_multirowcell.moc"
