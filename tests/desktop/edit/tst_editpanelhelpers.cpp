/*
 * Checks the EDIT panel's small helpers one by one: the stored deck time mode, the painted frame
 * and glow, the focus policy of buttons and the "active" property. The stored modes go through an
 * ini file, which initTestCase sets up before the other tests run. Painting is judged in two ways:
 * by single pixels of an image or a grabbed widget, and by a paint device that records pens
 * instead of drawing. The UI scale is shared by the whole program, so tests that change it set it
 * back to 1.0 before their first check, because a failed check leaves the function at once.
 */
#include "edit/decktimemode.h"
#include "edit/widgets/hardwarepanelwidget.h"
#include "edit/widgets/monitorglow.h"
#include "edit/widgets/panelstyle.h"

#include "app/settingsstore.h"
#include "app/widgets/uimetrics.h"
#include "support/testmain.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Records the pen of every path a painter draws.
class PenRecorder : public QPaintDevice
{
public:
    // Pen width in the painter's units and opacity from 0 to 1, in the order in which the paths
    // are drawn.
    struct Stroke
    {
        double width;
        double alpha;
    };

    QList<Stroke> strokes;

    // QPainter asks for the engine through this const method but needs a writable one, which is
    // why engine_ is mutable.
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // Describes a plain 400 by 400 device at 96 dpi, so that the painter adds no scaling of its
    // own to the pens.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 400;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt divides this value by the same factor to get the fractional pixel ratio, so it
            // comes out as 1.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming all features keeps QPainter from emulating some of them, so that paths reach
        // drawPath with the pen they were drawn with. The constructor only stores the owner, which
        // is still being constructed at that point.
        explicit Engine(PenRecorder* owner)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , owner_(owner)
        {
        }
        // QPainter stays inactive if begin() returns false, and nothing would be recorded.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            // The state holds a valid pen only when the pen flag is set. The last pen is kept for
            // the paths that follow.
            if (state.state() & DirtyPen)
                pen_ = state.pen();
        }
        void drawPath(const QPainterPath&) override
        {
            owner_->strokes.append({pen_.widthF(), pen_.color().alphaF()});
        }
        // Pure virtual in QPaintEngine, so it must exist even though pixmaps are not recorded.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        Type type() const override { return User; }

    private:
        PenRecorder* owner_;
        QPen pen_;
    };

    mutable Engine engine_{this};
};

// The panel side of the monitor glow: a frame holding the video surface.
class GlowPanel : public QWidget
{
public:
    // The black background makes any glow visible as a colour. The frame covers x 40 to 139 and y
    // 30 to 89, and the pixel positions in the monitor glow tests depend on these numbers.
    GlowPanel()
    {
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Qt::black);
        setPalette(colours);
        resize(200, 150);
        frame = new QWidget(this);
        frame->setGeometry(40, 30, 100, 60);
        surface = new QWidget(frame);
    }

    QWidget* frame = nullptr;
    QWidget* surface = nullptr;
    // Kept apart from "surface" so that a test can pass no surface, or one from another widget
    // tree.
    const QWidget* glowSurface = nullptr;
    bool showsFile = false;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        // Runs after the normal painting of the panel but before its children are painted. The
        // frame fills no background of its own, so a glow painted inside it would show in the
        // grabbed image.
        paintMonitorGlow(this, glowSurface, showsFile);
    }
};

} // namespace

class TestEditPanelHelpers : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;

private slots:
    void initTestCase()
    {
        qApp->setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("user.ini")));
    }

    void deckTimeModes_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("mode");
        // An invalid variant stands for a missing key, the one case in which the caller's default
        // of 1 is used.
        QTest::newRow("absent gives the default") << QVariant() << 1;
        QTest::newRow("2") << QVariant(2) << 2;
        QTest::newRow("3 clamps to 2") << QVariant(3) << 2;
        QTest::newRow("negative clamps to 0") << QVariant(-4) << 0;
        // Text that is present but not a number gives 0, not the default.
        QTest::newRow("text reads as 0") << QVariant(QStringLiteral("remain")) << 0;
        // The number does not fit into an int, where a plain toInt() would fail and give 0. It
        // still has to clamp to the upper end, 2.
        QTest::newRow("beyond int") << QVariant(QStringLiteral("99999999999")) << 2;
    }

    void deckTimeModes()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, mode);
        {
            // The block ends the life of this QSettings, which writes its changes out before
            // loadDeckTimeMode reads them.
            QSettings store(settingsFilePath(), QSettings::IniFormat);
            // Clears what the previous row stored, as the "absent" case needs the key to be
            // missing.
            store.remove("time/deckMode/edit");
            if (stored.isValid())
                store.setValue("time/deckMode/edit", stored);
        }
        QCOMPARE(loadDeckTimeMode("edit", 1), mode);
    }

    void deckTimeModeRoundTrip()
    {
        saveDeckTimeMode("onAir", 2);
        // The default 0 differs from the saved 2, so the result can only come from the store.
        QCOMPARE(loadDeckTimeMode("onAir", 0), 2);
        QCOMPARE(QSettings(settingsFilePath(), QSettings::IniFormat).value("time/deckMode/onAir").toInt(), 2);
        // Each deck has its own key. "edit2" was never saved and gives the default, whatever the
        // earlier test left under "edit".
        QCOMPARE(loadDeckTimeMode("edit2", 0), 0);
    }

    void hardwarePanelPaintsPaletteColours()
    {
        HardwarePanelWidget panel(1);
        QCOMPARE(panel.variant(), 1);
        QPalette palette = panel.palette();
        // Mid is expected as the border and Base as the fill: the middle of the top edge must be
        // red and the centre blue.
        palette.setColor(QPalette::Mid, QColor("#ff0000"));
        palette.setColor(QPalette::Base, QColor("#0000ff"));
        panel.setPalette(palette);
        panel.resize(100, 60);
        const QImage image = panel.grab().toImage();
        QCOMPARE(image.pixelColor(50, 30), QColor("#0000ff"));
        QCOMPARE(image.pixelColor(50, 0), QColor("#ff0000"));
        QVERIFY(image.pixelColor(0, 0).alpha() < 255 || image.pixelColor(0, 0) != QColor("#0000ff")); // rounded
    }

    void glowStaysOutsideTheRect()
    {
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::black);
        {
            // The painter must be finished before the pixels are read, hence the inner block here
            // and in the tests below.
            QPainter painter(&image);
            paintPanelGlow(painter, QRectF(50, 50, 100, 100), QColor("#ed555c"));
        }
        // Pixel 51 lies just inside the left edge at 50. Strokes centred on the outline would
        // colour it, so the inner half has to be cut away.
        QCOMPARE(image.pixelColor(100, 100), QColor(Qt::black));
        QCOMPARE(image.pixelColor(51, 100), QColor(Qt::black));
        QVERIFY(image.pixelColor(49, 100).red() > 0);
        QVERIFY(image.pixelColor(44, 100).red() > 0); // the widest stroke reaches 7.2 px out
        QCOMPARE(image.pixelColor(40, 100), QColor(Qt::black));
        QVERIFY(image.pixelColor(49, 100).red() > image.pixelColor(44, 100).red()); // denser at the edge
    }

    void glowStrokes_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QList<double>>("widths");
        // The widths are fixed multiples of uiScaled(6), from 2.4 down to 0.2 times. At scale 1
        // that gives 6 x 2.4 = 14.4 first and 6 x 0.2 = 1.2 last.
        QTest::newRow("scale 1") << 1.0 << QList<double>{14.4, 12, 9.6, 7.2, 4.8, 3, 1.2};
        // uiScaled(6) is 9 at 1.5.
        QTest::newRow("scale 1.5") << 1.5 << QList<double>{21.6, 18, 14.4, 10.8, 7.2, 4.5, 1.8};
    }

    void glowStrokes()
    {
        QFETCH(double, scale);
        QFETCH(QList<double>, widths);
        setUiScale(scale);
        PenRecorder recorder;
        {
            QPainter painter(&recorder);
            // A fully opaque colour, so that the recorded opacities are those of the strokes
            // alone.
            paintPanelGlow(painter, QRectF(50, 50, 100, 100), QColor(10, 20, 30, 255));
        }
        setUiScale(1.0);
        // From the widest and faintest stroke to the narrowest and strongest, matched with the
        // widths by index.
        const QList<double> alphas{0.025, 0.035, 0.05, 0.075, 0.11, 0.18, 0.28};
        QCOMPARE(recorder.strokes.size(), widths.size());
        for (int i = 0; i < widths.size(); ++i) {
            QVERIFY2(qFuzzyCompare(recorder.strokes.at(i).width, widths.at(i)), qPrintable(QString::number(i)));
            // The tolerance leaves room for rounding in the colour: half a step of an 8-bit alpha
            // is about 0.00196.
            QVERIFY2(std::abs(recorder.strokes.at(i).alpha - alphas.at(i)) < 0.002, qPrintable(QString::number(i)));
        }
    }

    void glowReach_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("reach");
        // An upper limit, 12 pixels times the scale, and not the exact extent: at scale 1 the
        // widest stroke ends 7.2 pixels out.
        QTest::newRow("scale 1") << 1.0 << 12;
        QTest::newRow("scale 1.5") << 1.5 << 18;
        QTest::newRow("scale 2") << 2.0 << 24;
    }

    // Every painted pixel lies outside the rect and within reach of it, the strongest at its edge.
    void glowReach()
    {
        QFETCH(double, scale);
        QFETCH(int, reach);
        setUiScale(scale);
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        const QRect rect(100, 100, 200, 100);
        {
            QPainter painter(&image);
            // A clip set by the caller still holds.
            painter.setClipRect(QRect(0, 0, 400, 150));
            // If the helper replaced the caller's clip with its own, pixels at y 150 and below
            // would be painted and the loop would report them.
            paintPanelGlow(painter, rect, QColor("#5fc36a"));
        }
        setUiScale(1.0);
        const QRect allowed = rect.adjusted(-reach, -reach, reach, reach);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).alpha() == 0)
                    continue;
                QVERIFY2(allowed.contains(x, y) && !rect.contains(x, y) && y < 150,
                         qPrintable(QStringLiteral("painted at %1,%2").arg(x).arg(y)));
            }
        }
        QVERIFY(image.pixelColor(99, 125).alpha() > image.pixelColor(95, 125).alpha());
        QVERIFY(image.pixelColor(95, 125).alpha() > 0);
        // Two pixels below the rect, well within reach of the glow, but empty because the caller's
        // clip ends at y 150.
        QCOMPARE(image.pixelColor(200, 201).alpha(), 0);
    }

    void monitorGlow_data()
    {
        QTest::addColumn<bool>("withSurface");
        QTest::addColumn<bool>("showsFile");
        QTest::addColumn<bool>("glow");
        // The glow needs both a surface and a file; the other rows take away one of them.
        QTest::newRow("a file in the monitor") << true << true << true;
        QTest::newRow("no file") << true << false << false;
        QTest::newRow("no video surface") << false << true << false;
    }

    void monitorGlow()
    {
        QFETCH(bool, withSurface);
        QFETCH(bool, showsFile);
        QFETCH(bool, glow);
        GlowPanel panel;
        panel.glowSurface = withSurface ? panel.surface : nullptr;
        panel.showsFile = showsFile;
        const QImage image = panel.grab().toImage();
        // One pixel left of the frame, which begins at x 40, and halfway down its side.
        const QColor edge = image.pixelColor(39, 60);
        if (glow) {
            QVERIFY(edge.green() > edge.red() && edge.green() > edge.blue());
            QVERIFY(image.pixelColor(70, 29).green() > 0);
        } else {
            QCOMPARE(edge, QColor(Qt::black));
        }
        // Inside the frame nothing is painted, and x 20 is twenty pixels away from it, beyond the
        // limit of 12 at scale 1.
        QCOMPARE(image.pixelColor(41, 60), QColor(Qt::black));
        QCOMPARE(image.pixelColor(20, 60), QColor(Qt::black));
    }

    void monitorGlowNeedsAFrameInThePanel()
    {
        GlowPanel panel;
        panel.showsFile = true;
        // The glow is drawn around the parent of the surface, so a surface without a parent must
        // paint nothing.
        QWidget orphan; // a surface without a parent frame
        panel.glowSurface = &orphan;
        QCOMPARE(panel.grab().toImage().pixelColor(39, 60), QColor(Qt::black));
        // This surface has a parent frame, but the frame is not inside the panel and has no
        // position in the panel's coordinates.
        QWidget elsewhere; // a frame outside the panel
        auto* surface = new QWidget(&elsewhere);
        panel.glowSurface = surface;
        QCOMPARE(panel.grab().toImage().pixelColor(39, 60), QColor(Qt::black));
    }

    void tabFocusOnly()
    {
        QWidget root;
        auto* push = new QPushButton(&root);
        auto* tool = new QToolButton(&root);
        // A tool button starts with TabFocus, so another policy is set first to make the change
        // visible.
        tool->setFocusPolicy(Qt::StrongFocus);
        auto* none = new QPushButton(&root);
        none->setFocusPolicy(Qt::NoFocus);
        // Nested one level deeper, as buttons are not always direct children of the root.
        auto* noneTool = new QToolButton(new QWidget(&root));
        noneTool->setFocusPolicy(Qt::NoFocus);
        // A child in the object tree but a window of its own. Its buttons keep their policies,
        // including the one nested deeper.
        auto* separate = new QWidget(&root, Qt::Window);
        auto* elsewhere = new QPushButton(separate);
        auto* elsewhereTool = new QToolButton(new QWidget(separate));
        elsewhereTool->setFocusPolicy(Qt::ClickFocus);
        makeButtonsTabFocusOnly(&root);
        QCOMPARE(push->focusPolicy(), Qt::TabFocus);
        QCOMPARE(tool->focusPolicy(), Qt::TabFocus);
        // A button that takes no focus at all must not become reachable by Tab.
        QCOMPARE(none->focusPolicy(), Qt::NoFocus);
        QCOMPARE(noneTool->focusPolicy(), Qt::NoFocus);
        QCOMPARE(elsewhere->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(elsewhereTool->focusPolicy(), Qt::ClickFocus);
    }

    void activePropertyChangesOnlyOnDifference()
    {
        QPushButton button;
        setActiveProperty(&button, false);
        // An unset property already reads as false, so setting false must not create it.
        QVERIFY(!button.property("active").isValid());
        setActiveProperty(&button, true);
        QCOMPARE(button.property("active"), QVariant(true));
        setActiveProperty(&button, false);
        // Once it has been true the property stays and holds a real false.
        QCOMPARE(button.property("active"), QVariant(false));
    }
};

PLOVIS_TEST_MAIN(TestEditPanelHelpers)
#include "tst_editpanelhelpers.moc"
