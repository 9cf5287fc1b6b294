// The painted transport glyphs and their icons, the button helpers of the transport row and the
// short light of a clicked button.

#include "edit/widgets/buttonflash.h"
#include "edit/widgets/transporticons.h"

#include "app/widgets/uimetrics.h"
#include "support/testmain.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

using Points = QList<QPointF>;

// Image pixels per logical unit: a 16 by 16 glyph is checked as a 64 by 64 image, a 30 by 16 one
// as 120 by 64.
constexpr int kIconScale = 4;

QImage iconImage(int glyph, QIcon::Mode mode)
{
    const QPixmap pixmap = transportIcon(glyph).pixmap(transportIconSize(glyph), kIconScale, mode, QIcon::Off);
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The icon pixel at the centre of a quarter-unit cell of the logical point.
QColor iconPixel(const QImage& image, QPointF logical)
{
    // The product is cut to a whole pixel, then moved one further in: point (7, 8) reads pixel
    // (29, 33), and x = 0.25 reads column 2.
    return image.pixelColor(int(logical.x() * kIconScale) + 1, int(logical.y() * kIconScale) + 1);
}

// Divides position and size alike, so pixel bounds become logical ones: (32, 16, 40, 32) over 4 is
// (8, 4, 10, 8).
QRectF operator/(const QRectF& rect, double divisor)
{
    return QRectF(rect.x() / divisor, rect.y() / divisor, rect.width() / divisor, rect.height() / divisor);
}

// The painted pixels of the image inside the logical columns [left, right), as a logical rect.
QRectF paintedBounds(const QImage& image, double left, double right)
{
    // A default QRect is null, and uniting it with a first pixel gives just that pixel, so no
    // start value is needed.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        // The bound is clipped to the image: with right at 16 the product is 64, but an image
        // drawn at one pixel per unit is just 16 wide.
        for (int x = int(left * kIconScale); x < std::min(image.width(), int(right * kIconScale)); ++x) {
            // Faint antialiased edge pixels count as painted too.
            if (image.pixelColor(x, y).alpha() > 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    if (bounds.isNull())
        return {};
    return QRectF(bounds.x(), bounds.y(), bounds.width(), bounds.height()) / double(kIconScale);
}

// A clock the test steps by hand, standing in for the flash timer.
class FakeFlashClock
{
public:
    // The installed function captures this clock, so the clock has to live as long as it stays
    // installed; the destructor replaces it with an empty one so that later tests don't call into
    // a dead object.
    FakeFlashClock()
    {
        setButtonFlashTimer([this](QObject* context, int delayMs, std::function<void()> done) {
            delays.push_back(delayMs);
            pending.push_back({nowMs + delayMs, QPointer<QObject>(context), std::move(done)});
        });
    }
    ~FakeFlashClock() { setButtonFlashTimer({}); }

    // Runs every wait that falls due up to the time, earliest first.
    void advanceTo(int ms)
    {
        // The list is searched afresh on each pass, because a callback may add a new wait that
        // also falls due before the target time.
        for (;;) {
            auto next = std::min_element(pending.begin(), pending.end(),
                                         [](const Pending& a, const Pending& b) { return a.dueMs < b.dueMs; });
            // An empty list makes min_element return end, which has to be ruled out before dueMs
            // is read.
            if (next == pending.end() || next->dueMs > ms)
                break;
            // The entry is moved out and erased before it runs, as a callback that adds a wait
            // could reallocate the vector and leave the iterator dangling.
            Pending due = std::move(*next);
            pending.erase(next);
            // Time stands at the due moment during the callback, so a wait begun there counts from
            // that moment and not from the target time.
            nowMs = due.dueMs;
            // The QPointer turns null when its object is destroyed, and the wait is then dropped
            // without a call.
            if (due.context)
                due.done();
        }
        nowMs = ms;
    }

    // Every delay asked for, in order. Entries stay after their wait has run, so a test can check
    // how many waits were started and how long each was.
    std::vector<int> delays;

private:
    struct Pending
    {
        // Absolute time on this clock: a wait of 140 begun at 100 is due at 240.
        int dueMs;
        QPointer<QObject> context;
        std::function<void()> done;
    };
    std::vector<Pending> pending;
    int nowMs = 0;
};

// A button that was never flashed may lack the property; the invalid QVariant then reads as false,
// which means dark.
bool lit(const QWidget& widget)
{
    return widget.property("active").toBool();
}

} // namespace

class TestEditTransportButtons : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row as well, so the 1.5 scale set by transportButtons can't leak into
    // the sizes expected by the next row.
    void cleanup() { setUiScale(1.0); }

    // Points well inside a shape must carry the colour, points in the gaps must stay clear;
    // a label must paint inside its own columns, about its rect's centre.
    void glyphShapes_data()
    {
        QTest::addColumn<int>("glyph");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Points>("inside");
        QTest::addColumn<Points>("outside");
        QTest::addColumn<QRectF>("label");
        QTest::addColumn<QString>("text");
        // A null rectangle marks a glyph without text, and glyphShapes stops before the label
        // checks for it.
        const QRectF none;
        QTest::newRow("0 jump to start") << 0 << QSize(16, 16) << Points{{4, 8}, {11, 8}}
                                         << Points{{8, 4}, {14.5, 8}, {4, 1.5}} << none << QString();
        // Points are in logical units of the glyph's box. The label rectangle covers the columns
        // from 8 to 30, so its centre is (19, 8) and the shape to its left is not measured as
        // text.
        QTest::newRow("1 jump to IN") << 1 << QSize(30, 16) << Points{{5, 8}} << Points{{5, 2}, {0.25, 8}}
                                      << QRectF(8, 0, 22, 16) << QString("IN");
        QTest::newRow("2 rewind") << 2 << QSize(16, 16) << Points{{6, 8}, {12, 8}}
                                  << Points{{4, 4}, {10, 4}, {15, 8}} << none << QString();
        QTest::newRow("3 pause") << 3 << QSize(16, 16) << Points{{5.5, 8}, {10.5, 8}}
                                 << Points{{8, 8}, {5.5, 1.5}, {5.5, 14}} << none << QString();
        QTest::newRow("4 play") << 4 << QSize(16, 16) << Points{{7, 8}} << Points{{12, 4}, {4, 8}, {14, 8}} << none << QString();
        QTest::newRow("5 forward") << 5 << QSize(16, 16) << Points{{4, 8}, {10, 8}} << Points{{6, 4}, {15, 8}}
                                   << none << QString();
        QTest::newRow("6 jump to OUT") << 6 << QSize(30, 16) << Points{{3, 8}} << Points{{6, 4}, {0.25, 2}}
                                       << QRectF(8, 0, 22, 16) << QString("OUT");
        QTest::newRow("7 jump to end") << 7 << QSize(16, 16) << Points{{5, 8}, {12, 8}} << Points{{9, 4}, {14, 8}}
                                       << none << QString();
        QTest::newRow("8 frame back") << 8 << QSize(30, 16) << Points{{2, 8}, {8, 8}} << Points{{3.5, 8}, {5, 4}}
                                      << QRectF(10, 0, 20, 16) << QString("1F");
        QTest::newRow("9 frame forward") << 9 << QSize(30, 16) << Points{{22, 8}, {28, 8}}
                                         << Points{{24, 4}, {29.5, 8}} << QRectF(0, 0, 20, 16) << QString("1F");
    }

    void glyphShapes()
    {
        QFETCH(int, glyph);
        QFETCH(QSize, size);
        QFETCH(Points, inside);
        QFETCH(Points, outside);
        QFETCH(QRectF, label);
        QFETCH(QString, text);
        QCOMPARE(transportIconSize(glyph), size);
        const QImage image = iconImage(glyph, QIcon::Normal);
        QCOMPARE(image.size(), size * kIconScale);
        // The colour has to match exactly, so a listed point must keep clear of antialiased edges,
        // where the alpha is lower.
        for (const QPointF& point : inside)
            QVERIFY2(iconPixel(image, point) == QColor("#E3E2E8"), qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
        for (const QPointF& point : outside)
            QVERIFY2(iconPixel(image, point).alpha() == 0, qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
        if (label.isNull())
            return;
        const QRectF painted = paintedBounds(image, label.left(), label.right());
        QVERIFY(!painted.isNull());
        QVERIFY(label.contains(painted));
        // For IN, with the label centre at (19, 8), the painted text may be centred from 17.5 to
        // 20.5 across and from 6.5 to 9.5 down.
        QVERIFY(std::abs(painted.center().x() - label.center().x()) < 1.5);
        QVERIFY(std::abs(painted.center().y() - label.center().y()) < 1.5);
        // Bold 10 px capitals: clearly taller than half the box, never the whole box.
        QVERIFY(painted.height() > 5 && painted.height() < 10);
        // Where Segoe UI is missing the label is bold DejaVu Sans, as on the operator's picture.
        QImage reference(image.size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, which paintedBounds would count as painted.
        reference.fill(Qt::transparent);
        {
            // The inner block ends the painter before the reference image is read.
            QPainter painter(&reference);
            painter.setRenderHint(QPainter::Antialiasing, true);
            // Scaling the painter lets the text use the same logical rectangle and 10 px size as
            // the icon while filling its four times larger image.
            painter.scale(kIconScale, kIconScale);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setWeight(QFont::Bold);
            font.setPixelSize(10);
            painter.setFont(font);
            painter.setPen(QColor("#E3E2E8"));
            painter.drawText(label, Qt::AlignCenter, text);
        }
        // Both bounds lie on quarter units, so they can be compared exactly; another font size,
        // weight or alignment would show up here.
        QCOMPARE(painted, paintedBounds(reference, label.left(), label.right()));
    }

    void unknownGlyphsDrawNothing_data()
    {
        // The values just outside the valid range of 0 to 9. They still get the plain 16 by 16
        // size, but both the direct drawing and the icon stay empty.
        QTest::addColumn<int>("glyph");
        QTest::newRow("10") << 10;
        QTest::newRow("-1") << -1;
    }

    void unknownGlyphsDrawNothing()
    {
        QFETCH(int, glyph);
        QCOMPARE(transportIconSize(glyph), QSize(16, 16));
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            drawTransportGlyph(painter, glyph, Qt::white);
        }
        QVERIFY(paintedBounds(image, 0, 16).isNull());
        QVERIFY(paintedBounds(iconImage(glyph, QIcon::Normal), 0, 16).isNull());
    }

    void iconModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("normal") << int(QIcon::Normal) << QColor("#E3E2E8");
        QTest::newRow("active") << int(QIcon::Active) << QColor("#FFFFFF");
        QTest::newRow("disabled") << int(QIcon::Disabled) << QColor("#73757E");
    }

    void iconModes()
    {
        QFETCH(int, mode);
        QFETCH(QColor, colour);
        const QIcon icon = transportIcon(Play);
        const QPixmap pixmap = icon.pixmap(QSize(16, 16), kIconScale, QIcon::Mode(mode), QIcon::Off);
        QCOMPARE(pixmap.devicePixelRatio(), double(kIconScale));
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        // The same two points as in the play row of glyphShapes: one in the filled shape, which
        // takes the colour of the mode, and one in the gap, which stays clear in each mode.
        QCOMPARE(iconPixel(image, {7, 8}), colour);
        QCOMPARE(iconPixel(image, {14, 8}).alpha(), 0);
    }

    void transportButtons_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("glyph");
        QTest::addColumn<QSize>("iconSize");
        QTest::newRow("play at 1") << 1.0 << int(Play) << QSize(16, 16);
        QTest::newRow("jump to IN at 1") << 1.0 << int(JumpToIn) << QSize(30, 16);
        // Both sides grow with the scale: 16 becomes 24, and 30 by 16 becomes 45 by 24.
        QTest::newRow("play at 1.5") << 1.5 << int(Play) << QSize(24, 24);
        QTest::newRow("frame forward at 1.5") << 1.5 << int(FrameForward) << QSize(45, 24);
    }

    void transportButtons()
    {
        QFETCH(double, scale);
        QFETCH(int, glyph);
        QFETCH(QSize, iconSize);
        // Set before the button exists, since its icon size is compared right after creation.
        setUiScale(scale);
        QWidget row;
        // Passing the row installs the layout on it, so added buttons become children of the row
        // and are destroyed with it.
        auto* layout = new QHBoxLayout(&row);
        QPushButton* first = addPushButton(layout, QStringLiteral("APPLY"));
        QPushButton* button = createTransportButton(layout, glyph);
        QCOMPARE(first->text(), QStringLiteral("APPLY"));
        QCOMPARE(first->parentWidget(), &row);
        QCOMPARE(layout->count(), 2);
        QCOMPARE(layout->itemAt(1)->widget(), button);
        QCOMPARE(layout->stretch(1), 0);
        QCOMPARE(layout->itemAt(1)->alignment(), Qt::Alignment());
        QVERIFY(button->text().isEmpty());
        QCOMPARE(button->iconSize(), iconSize);
        QVERIFY(!button->icon().isNull());
    }

    // Each row: when the button is clicked, then when it must be lit or dark.
    void flashTimeline_data()
    {
        QTest::addColumn<QList<int>>("clicksMs");
        QTest::addColumn<QList<int>>("litMs");
        QTest::addColumn<QList<int>>("darkMs");
        // The light covers the time from 0 up to but not including 140: still lit at 139, dark at
        // 140.
        QTest::newRow("one click") << QList<int>{0} << QList<int>{0, 139} << QList<int>{140, 400};
        // The first click's wait ends at 140 but must not put out the light, because the click at
        // 100 extends it to 240.
        QTest::newRow("two clicks 100 ms apart") << QList<int>{0, 100} << QList<int>{140, 239} << QList<int>{240};
        QTest::newRow("a click after the light went out")
            << QList<int>{0, 200} << QList<int>{139, 200, 339} << QList<int>{150, 340};
        QTest::newRow("three quick clicks") << QList<int>{0, 50, 100} << QList<int>{190, 239} << QList<int>{240};
    }

    void flashTimeline()
    {
        QFETCH(QList<int>, clicksMs);
        QFETCH(QList<int>, litMs);
        QFETCH(QList<int>, darkMs);
        FakeFlashClock clock;
        QPushButton button;
        connect(&button, &QPushButton::clicked, &button, [&button] { flashButton(&button); });
        struct Moment
        {
            int ms;
            int kind; // 0 click, 1 must be lit, 2 must be dark
        };
        QList<Moment> moments;
        // Clicks go in first and the sort is stable, so at equal times the click comes before the
        // check: the click at 200 precedes the lit check at 200.
        for (int ms : clicksMs)
            moments.append({ms, 0});
        for (int ms : litMs)
            moments.append({ms, 1});
        for (int ms : darkMs)
            moments.append({ms, 2});
        std::stable_sort(moments.begin(), moments.end(), [](const Moment& a, const Moment& b) { return a.ms < b.ms; });
        for (const Moment& moment : moments) {
            // Waits due at exactly this moment run before the check, which is why the button must
            // already be dark at 140. The sorted order also keeps the clock from being set back.
            clock.advanceTo(moment.ms);
            if (moment.kind == 0)
                QTest::mouseClick(&button, Qt::LeftButton);
            else
                QVERIFY2(lit(button) == (moment.kind == 1), qPrintable(QStringLiteral("at %1 ms").arg(moment.ms)));
        }
        // Each click raises the counter by one and starts one wait: three quick clicks give 3 and
        // the delays 140, 140, 140.
        QCOMPARE(button.property("flashGeneration").toInt(), clicksMs.size());
        QCOMPARE(clock.delays, std::vector<int>(clicksMs.size(), 140));
    }

    void flashWithTheRealTimer()
    {
        auto* button = new QPushButton;
        flashButton(button);
        QVERIFY(lit(*button));
        // Returns as soon as the light is out; the long limit just gives a busy machine room.
        QTRY_VERIFY_WITH_TIMEOUT(!lit(*button), 10000);
        // Deleted while lit: the pending timer dies with it.
        flashButton(button);
        delete button;
        // Waits past the end of the flash, so a callback that still reached the deleted button
        // would run inside this test.
        QTest::qWait(2 * kButtonFlashMs);
    }

    void flashOfAnObjectThatIsNoWidget()
    {
        FakeFlashClock clock;
        QObject object;
        flashButton(&object);
        flashButton(&object);
        clock.advanceTo(1000);
        // Without a widget the clicks are still counted, but the property for the light is never
        // created, even after both waits have run out.
        QCOMPARE(object.property("flashGeneration").toInt(), 2);
        QVERIFY(!object.property("active").isValid());
        // A null button must be accepted without a crash.
        flashButton(nullptr);
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included here, after the
// class.
PLOVIS_TEST_MAIN(TestEditTransportButtons)
#include "tst_edittransportbuttons.moc"
