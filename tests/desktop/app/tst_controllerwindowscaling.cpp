/*
 * Tests the scaling of the controller window, from its arithmetic up to live windows. The first
 * cases feed tables of numbers to plain functions, with ModelContent standing in for widgets when
 * fitControllerWindow runs. The later ones show a window, attach a ControllerWindowScaling, then
 * resize it or change its content and check uiScale() and the widgets' values against those at
 * scale 1.0. The scale, the application font and the application style sheet are shared by the
 * whole process, so init() resets them before a case starts. Fits run from the event loop after a
 * resize or layout request, which is why the cases wait or retry before they read results.
 */
#include "app/widgets/controllerwindowscaling.h"
#include "app/widgets/controllerwindowscaling_p.h"

#include "app/widgets/controllerskin.h"
#include "app/widgets/uimetrics.h"
#include "support/logcapture.h"
#include "support/offscreenscreens.h"
#include "support/restyleprobe.h"
#include "support/testmain.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace plovis;

namespace {

// Everything the scaling touches, read back from the live objects.
struct Snapshot
{
    QFont appFont;
    QString appStyleSheet;
    // The per-widget lists follow findChildren order, so the same index in minimumSizes,
    // maximumSizes, fonts and styleSheets belongs to the same widget. A widget added or removed
    // between two snapshots makes them unequal.
    QList<QSize> minimumSizes;
    QList<QSize> maximumSizes;
    QList<QFont> fonts;
    QList<QString> styleSheets;
    QList<QSize> iconSizes;
    QSize gridSize;
    int listSpacing = 0;
    QList<QMargins> margins;
    // One entry per layout, followed by the grid's horizontal and vertical spacing.
    QList<int> spacings;
    QList<QSize> spacerSizes;

    // Exact member-by-member equality, with no tolerance for a pixel lost to rounding. A new field
    // is compared at once, but it needs its own line in differenceTo to show up in a failure
    // message.
    bool operator==(const Snapshot&) const = default;

    // The first field that differs, for a readable failure.
    QString differenceTo(const Snapshot& o) const
    {
        QString out;
        QDebug debug(&out);
        // The checks are independent of each other, so several fields can be reported in one text;
        // equal snapshots give an empty string.
        if (appFont != o.appFont) debug << "appFont" << appFont << o.appFont;
        if (appStyleSheet != o.appStyleSheet) debug << "appStyleSheet";
        if (minimumSizes != o.minimumSizes) debug << "minimumSizes" << minimumSizes << o.minimumSizes;
        if (maximumSizes != o.maximumSizes) debug << "maximumSizes" << maximumSizes << o.maximumSizes;
        if (fonts != o.fonts) debug << "fonts" << fonts << o.fonts;
        if (styleSheets != o.styleSheets) debug << "styleSheets" << styleSheets << o.styleSheets;
        if (iconSizes != o.iconSizes) debug << "iconSizes" << iconSizes << o.iconSizes;
        if (gridSize != o.gridSize || listSpacing != o.listSpacing) debug << "list" << gridSize << o.gridSize;
        if (margins != o.margins) debug << "margins" << margins << o.margins;
        if (spacings != o.spacings) debug << "spacings" << spacings << o.spacings;
        if (spacerSizes != o.spacerSizes) debug << "spacers" << spacerSizes << o.spacerSizes;
        return out;
    }
};

// A small window holding the kinds of value the scaling has to handle: fonts in points and in
// pixels, a widget style sheet, icon sizes, limits that must not scale, nested layouts and a
// spacer. The raw pointers belong to the window or its layouts and dangle once window is reset.
struct Sampler
{
    std::unique_ptr<QWidget> window;
    QPushButton* button = nullptr;
    QLabel* label = nullptr;
    QListWidget* list = nullptr;
    QSpacerItem* spacer = nullptr;
    QGridLayout* grid = nullptr;

    Sampler()
    {
        window = std::make_unique<QWidget>();
        window->setObjectName("controllerWindow");
        auto* outer = new QVBoxLayout(window.get());
        outer->setContentsMargins(12, 10, 12, 10);
        outer->setSpacing(9);
        auto* row = new QHBoxLayout;
        outer->addLayout(row);
        button = new QPushButton("TAKE", window.get());
        button->setObjectName("playlistOnAirButton");
        button->setMinimumSize(120, 44);
        button->setIconSize(QSize(16, 16));
        button->setStyleSheet("QPushButton { padding: 0px 10px 2px 10px; border: 1px solid #3E434C; }");
        // One font is sized in points and the label's in pixels, because a QFont holds just one of
        // the two and the scaling must keep whichever unit was set.
        QFont pointFont = button->font();
        pointFont.setPointSizeF(10.0);
        button->setFont(pointFont);
        row->addWidget(button);
        // The spacer is a layout item and not a QObject, so findChildren cannot reach it; the
        // pointer is kept for reading its size later.
        spacer = new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
        row->addSpacerItem(spacer);
        label = new QLabel("REMAINING", window.get());
        label->setObjectName("programRemainingTime");
        QFont pixelFont = label->font();
        pixelFont.setPixelSize(13);
        label->setFont(pixelFont);
        // The minimum of 1 and the maximum height of 16777215, Qt's value for "no limit", have to
        // survive scaling unchanged. The maximum width of 400 is an ordinary value that does
        // scale.
        label->setMinimumWidth(1);
        label->setMaximumSize(400, 16777215);
        row->addWidget(label);
        grid = new QGridLayout;
        // The two spacings differ so that mixing them up would show in a snapshot.
        grid->setHorizontalSpacing(7);
        grid->setVerticalSpacing(3);
        outer->addLayout(grid);
        list = new QListWidget(window.get());
        list->setObjectName("playlistList");
        list->setGridSize(QSize(90, 30));
        list->setSpacing(5);
        list->addItems({"clip-01.mp4", "clip-02.mp4"});
        grid->addWidget(list, 0, 0);
        // The buttons take columns 1 to 3 beside the list; a later case deletes the one in column
        // 3.
        for (int i = 0; i < 3; ++i) {
            auto* b = new QPushButton(QStringLiteral("B%1").arg(i), window.get());
            b->setMinimumSize(70, 33);
            grid->addWidget(b, 0, i + 1);
        }
        // The size at attaching becomes the reference, so later cases get their scale from height
        // / 800: 640 gives 0.8 and 600 gives 0.75.
        window->resize(1000, 800);
    }

    // Shows the window and attaches the scaling as start-up does; the first fit has run after it.
    bool showAndAttach()
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        // The scaling is a child of the window, which deletes it, so no pointer is kept here.
        new ControllerWindowScaling(window.get());
        // The first fit is not run by the constructor but from the event loop, and this wait lets
        // it happen.
        QTest::qWait(80);
        return true;
    }

    // Reads the live state again on each call. The window itself is left out, as findChildren
    // returns descendants only; its own minimum is managed by the scaling and may change.
    Snapshot snapshot() const
    {
        Snapshot s;
        s.appFont = QApplication::font();
        s.appStyleSheet = qApp->styleSheet();
        // The search is recursive, so it also covers the inner widgets of the list, such as its
        // viewport.
        for (QWidget* w : window->findChildren<QWidget*>()) {
            s.minimumSizes << w->minimumSize();
            s.maximumSizes << w->maximumSize();
            s.fonts << w->font();
            s.styleSheets << w->styleSheet();
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                s.iconSizes << b->iconSize();
        }
        s.gridSize = list->gridSize();
        s.listSpacing = list->spacing();
        // Nested layouts are QObject children of the layout they were added to, so this finds the
        // row and the grid as well as the outer layout.
        for (QLayout* l : window->findChildren<QLayout*>()) {
            s.margins << l->contentsMargins();
            s.spacings << l->spacing();
        }
        // QGridLayout::spacing() returns -1 when its two spacings differ, as they do here with 7
        // and 3, so the loop above cannot see a change in them.
        s.spacings << grid->horizontalSpacing() << grid->verticalSpacing();
        s.spacerSizes << spacer->sizeHint();
        return s;
    }
};

// Content whose minimum grows with the scale, the way real widgets do.
struct ModelContent
{
    QSize atScaleOne;
    // Starts at zero, so contentMinimum reports an empty size until a scale has been applied. The
    // fit must therefore apply before it measures.
    double scale = 0.0;
    // The scales in the order they were applied, intermediate ones included, so that a case can
    // check more than the final one.
    QList<double> applied;

    // The hooks hold pointers to this model and to the caller's list, so both must outlive them.
    // With atScaleOne 1800x800, applying 0.825 makes contentMinimum return 1485x660.
    ControllerFitHooks hooks(QList<double>* shrinkScales)
    {
        ControllerFitHooks h;
        h.applyScale = [this](double s) {
            scale = s;
            applied << s;
        };
        h.contentMinimum = [this] {
            return QSize(int(std::lround(atScaleOne.width() * scale)), int(std::lround(atScaleOne.height() * scale)));
        };
        // Records the call and changes nothing, so the list's length is the number of shrink steps
        // the fit took.
        h.shrinkStep = [shrinkScales](QSize, QSize, double s) { *shrinkScales << s; };
        return h;
    }
};

// A row that lays itself out again when the style or font changes, as a dialog button box does:
// the spacers it drops leave its layout (kept here, where a button box deletes them).
class RelayingRow : public QWidget
{
public:
    explicit RelayingRow(QWidget* parent)
        : QWidget(parent)
        , row(new QHBoxLayout(this))
    {
        row->addWidget(new QPushButton("OK", this));
        // The spacer sits at index 1, behind the button; changeEvent relies on that position.
        row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    }
    // takeAt hands ownership of an item to the caller, so the dropped spacers are no longer freed
    // by the layout and must be deleted here.
    ~RelayingRow() override { qDeleteAll(dropped); }

    QHBoxLayout* row;
    QList<QLayoutItem*> dropped;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
            // Takes out the old spacer and puts an equal one in the same place, so index 1 is a
            // spacer again at the next change. Keeping the old one alive lets a case read its size
            // and notice a write to it after it left the layout.
            dropped << row->takeAt(1);
            row->insertSpacerItem(1, new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        }
        QWidget::changeEvent(event);
    }
};

// An absolute tolerance is enough because the compared scales and factors lie between 0.5 and 1.
// It absorbs the rounding of products such as 0.8 * 0.9 and yields false for NaN.
bool fuzzyEqual(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

} // namespace

// QtTest runs the private slots in the order declared. A slot ending in _data fills the rows for
// the slot of the same name, which then runs once per row.
class TestControllerWindowScaling : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each case and before each row of a case with data.
    void init()
    {
        ::setUiScale(1.0);
        ::setTextSizeLevel(0);
        qApp->setStyleSheet(QString());
        // An invalid QVariant removes a dynamic property. Otherwise the unscaled skin sheet of an
        // earlier case would still be stored when the next one starts.
        qApp->setProperty("controllerUnscaledStyleSheet", QVariant());
        QFont font = QApplication::font();
        // Later cases expect the application font to be 9.0 times the scale, whatever the
        // platform's default size is.
        font.setPointSizeF(9.0);
        QApplication::setFont(font);
    }

    // Halves round away from zero for positive values: 3 * 0.5 = 1.5 gives 2 and 5 * 1.5 = 7.5
    // gives 8. Zero, negative values and the "no limit" maximum pass through untouched.
    void scaleMetric_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("expected");
        QTest::newRow("icon 16 at 0.5") << 16 << 0.5 << 8;
        QTest::newRow("no limit stays") << 16777215 << 0.5 << 16777215;
        QTest::newRow("1 stays 1") << 1 << 0.5 << 1;
        QTest::newRow("0 stays 0") << 0 << 0.5 << 0;
        QTest::newRow("negative unchanged") << -1 << 0.5 << -1;
        QTest::newRow("3 at 0.5 rounds up") << 3 << 0.5 << 2;
        QTest::newRow("5 at 1.5") << 5 << 1.5 << 8;
        // A factor that is not a number leaves the value as it was.
        QTest::newRow("nan factor unchanged") << 40 << std::nan("") << 40;
        // The product of 8000000000 does not fit an int, so the result stops at the largest int.
        QTest::newRow("huge saturates") << 2000000000 << 4.0 << std::numeric_limits<int>::max();
    }
    void scaleMetric()
    {
        QFETCH(int, value);
        QFETCH(double, factor);
        QFETCH(int, expected);
        // The qualification is needed because this slot has the same name as the function and
        // hides it inside the class.
        QCOMPARE(plovis::scaleMetric(value, factor), expected);
    }

    void scaleSizesMarginsFonts()
    {
        QCOMPARE(scaleSize(QSize(16, 16), 0.5), QSize(8, 8));
        QCOMPARE(scaleSize(QSize(16777215, 16777215), 0.5), QSize(16777215, 16777215));
        // Margins follow the same rounding: 3 * 0.5 = 1.5 becomes 2, while 0 stays 0.
        QCOMPARE(scaleMargins(QMargins(6, 3, 8, 0), 0.5), QMargins(3, 2, 4, 0));
        QFont pointFont;
        pointFont.setPointSizeF(10.0);
        // A point size may stay fractional, but a pixel size is an int: 13 * 0.5 = 6.5 rounds to
        // 7.
        QCOMPARE(scaleFont(pointFont, 0.5).pointSizeF(), 5.0);
        QFont pixelFont;
        pixelFont.setPixelSize(13);
        QCOMPARE(scaleFont(pixelFont, 0.5).pixelSize(), 7);
    }

    // A tracked value is scaled as base * target / baseScale, from its base and not from the last
    // result, so rounding does not build up over repeated fits.
    void trackedValueKeepsItsOwnBase()
    {
        TrackedValue<int> value;
        value.capture(10, 1.0);
        QCOMPARE(value.scaled(0.5), 5);
        value.lastSeen = value.scaled(0.5); // what an application records
        // The captured 5 equals lastSeen and so counts as the scaling's own output. Taking it as a
        // new base would lose the original 10.
        value.capture(5, 0.5);               // seen again unchanged: base stays 10 at 1.0
        QCOMPARE(value.base, 10);
        QCOMPARE(value.baseScale, 1.0);
        QCOMPARE(value.scaled(1.0), 10);
        value.capture(7, 0.5); // changed by its owner: new base at the scale in force
        QCOMPARE(value.base, 7);
        QCOMPARE(value.baseScale, 0.5);
        // 7 was set while 0.5 was in force, so at 1.0 it is worth 7 * 1.0 / 0.5 = 14.
        QCOMPARE(value.scaled(1.0), 14);
        TrackedValue<QString> sheet;
        sheet.capture("a { border: 2px; font-size: 9pt; }", 1.0);
        // Within a sheet, pixel lengths round to whole numbers, while point sizes keep four
        // decimals.
        QCOMPARE(sheet.scaled(0.5), QStringLiteral("a { border: 1px; font-size: 4.5000pt; }"));
        // At the base scale the text comes back unchanged, so a restored sheet compares equal as a
        // string.
        QCOMPARE(sheet.scaled(1.0), sheet.base);
    }

    // The factor is available height over reference height, held between 0.75 and 1: 936 / 1040 =
    // 0.9, while 520 / 1040 = 0.5 is raised to 0.75. A reference height of zero gives 1 instead of
    // a division by zero.
    void heightFactor_data()
    {
        QTest::addColumn<QSize>("avail");
        QTest::addColumn<QSize>("reference");
        QTest::addColumn<double>("expected");
        QTest::newRow("same") << QSize(1920, 1040) << QSize(1920, 1040) << 1.0;
        QTest::newRow("half height clamps to 0.75") << QSize(1920, 520) << QSize(1920, 1040) << 0.75;
        QTest::newRow("taller clamps to 1") << QSize(1920, 2000) << QSize(1920, 1040) << 1.0;
        QTest::newRow("0.9") << QSize(1920, 936) << QSize(1920, 1040) << 0.9;
        QTest::newRow("zero reference height") << QSize(1920, 500) << QSize(1920, 0) << 1.0;
    }
    void heightFactor()
    {
        QFETCH(QSize, avail);
        QFETCH(QSize, reference);
        QFETCH(double, expected);
        QVERIFY(fuzzyEqual(controllerHeightFactor(avail, reference), expected));
    }

    // The expected scale is baseScale * height factor * fitFactor and does not go below 0.5.
    // fitFactor is the part that shrinks when the content's minimum exceeds the available size,
    // and it is carried from one fit to the next in the state.
    void fit_data()
    {
        QTest::addColumn<QSize>("reference");
        QTest::addColumn<double>("baseScale");
        QTest::addColumn<double>("fitFactorIn");
        QTest::addColumn<QSize>("lastFitSize");
        QTest::addColumn<QSize>("avail");
        QTest::addColumn<QSize>("content");
        QTest::addColumn<double>("expectedScale");
        QTest::addColumn<double>("expectedFitFactor");
        QTest::addColumn<int>("shrinkSteps");
        const QSize ref(1920, 1040);
        QTest::newRow("fits") << ref << 1.0 << 1.0 << QSize() << ref << QSize(1500, 800) << 1.0 << 1.0 << 0;
        // The height factor is 0.75, at which the content needs 750x450. That fits 1920x520, so
        // fitFactor stays 1.
        QTest::newRow("half height") << ref << 1.0 << 1.0 << QSize() << QSize(1920, 520) << QSize(1000, 600)
                                     << 0.75 << 1.0 << 0;
        // Even at 0.5 the content needs 4000x4000. The fit accepts the floor after one step
        // instead of trying further.
        QTest::newRow("cannot fit stops at half") << ref << 1.0 << 1.0 << QSize() << ref << QSize(8000, 8000)
                                                  << 0.5 << 0.5 << 1;
        // An overrun up to the larger of 4 pixels and a fiftieth of the size is tolerated, here
        // 1920 / 50 = 38. 1950 is 30 over and passes.
        QTest::newRow("need within slack fits") << ref << 1.0 << 1.0 << QSize() << ref << QSize(1950, 800) << 1.0
                                                << 1.0 << 0;
        // 1960 is 40 over and so past the 38 allowed. The new factor is available over needed,
        // times 0.99 to leave a small margin: about 0.9698, at which the content needs about 1901.
        QTest::newRow("need just past slack shrinks") << ref << 1.0 << 1.0 << QSize() << ref << QSize(1960, 800)
                                                      << 1920.0 / 1960.0 * 0.99 << 1920.0 / 1960.0 * 0.99 << 1;
        QTest::newRow("narrow window") << ref << 1.0 << 1.0 << QSize() << QSize(1500, 1040) << QSize(1800, 800)
                                       << 1500.0 / 1800.0 * 0.99 << 1500.0 / 1800.0 * 0.99 << 1;
        // The room grew from 1500 to 1920 since the last fit, so the old factor of 0.825 is
        // dropped and the fit starts again from 1, where 1800 fits.
        QTest::newRow("grown after a shrink resets") << ref << 1.0 << 0.825 << QSize(1500, 1040) << ref
                                                     << QSize(1800, 800) << 1.0 << 1.0 << 0;
        // With the same room as last time the factor is kept: 1800 * 0.825 = 1485 fits in 1500, so
        // no new step is taken. Resetting here would shrink again at each fit.
        QTest::newRow("unchanged keeps the shrink") << ref << 1.0 << 0.825 << QSize(1500, 1040)
                                                    << QSize(1500, 1040) << QSize(1800, 800) << 0.825 << 0.825 << 0;
        // 936 / 1040 = 0.9, and 0.8 * 0.9 = 0.72.
        QTest::newRow("base scale below 1") << ref << 0.8 << 1.0 << QSize() << QSize(1920, 936) << QSize(1500, 800)
                                            << 0.72 << 1.0 << 0;
        // The base and height factors alone give 0.8 * 0.75 = 0.6, so fitFactor may fall only to
        // 0.5 / 0.6 before the total reaches the floor of 0.5.
        QTest::newRow("floor follows base and height") << ref << 0.8 << 1.0 << QSize() << QSize(1920, 780)
                                                       << QSize(9000, 9000) << 0.5 << 0.5 / 0.6 << 1;
    }
    void fit()
    {
        QFETCH(QSize, reference);
        QFETCH(double, baseScale);
        QFETCH(double, fitFactorIn);
        QFETCH(QSize, lastFitSize);
        QFETCH(QSize, avail);
        QFETCH(QSize, content);
        QFETCH(double, expectedScale);
        QFETCH(double, expectedFitFactor);
        QFETCH(int, shrinkSteps);
        ControllerFitState state{reference, baseScale, fitFactorIn, lastFitSize};
        ModelContent model{content, 0.0, {}};
        QList<double> shrinks;
        // The state is both input and output: the fit updates fitFactor and lastFitSize in it.
        const double scale = fitControllerWindow(state, avail, model.hooks(&shrinks));
        QVERIFY2(fuzzyEqual(scale, expectedScale), qPrintable(QString::number(scale, 'g', 12)));
        // The returned scale and the last one applied must agree, or the widgets would show
        // another scale than the one reported.
        QVERIFY2(fuzzyEqual(model.scale, expectedScale), "last applied scale");
        QVERIFY2(fuzzyEqual(state.fitFactor, expectedFitFactor), qPrintable(QString::number(state.fitFactor, 'g', 12)));
        QCOMPARE(shrinks.size(), shrinkSteps);
        QCOMPARE(state.lastFitSize, avail);
        // The floor holds for the intermediate attempts too, not just for the result.
        for (double applied : model.applied)
            QVERIFY(applied >= 0.5 - 1e-9);
    }

    void attachWithFittingContentChangesNothing()
    {
        Sampler sampler;
        sampler.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(sampler.window.get()));
        // Taken before attaching, so it holds the values as built, and a scale of 1.0 must leave
        // them exactly so.
        const Snapshot before = sampler.snapshot();
        plovis::test::LogCapture log;
        auto* scaling = new ControllerWindowScaling(sampler.window.get());
        QCOMPARE(scaling->parent(), sampler.window.get());
        QTest::qWait(120);
        QVERIFY(log.contains("CONTROLLER_MINIMUM content QSize("));
        QVERIFY(log.contains(" normal QSize(1000, 800) window minimum QSize("));
        QVERIFY(!log.contains("CONTROLLER_FIT window"));
        QCOMPARE(uiScale(), 1.0);
        QCOMPARE(sampler.snapshot(), before);
        // 750x600 is 0.75 of the normal 1000x800. A larger minimum would stop the window from
        // being made small enough to reach the lowest height factor.
        QVERIFY(sampler.window->minimumWidth() <= 750 && sampler.window->minimumHeight() <= 600);
        // With the default constraint the layout could force its own minimum onto the window and
        // so block the resizing that the scaling answers.
        QCOMPARE(sampler.window->layout()->sizeConstraint(), QLayout::SetNoConstraint);
    }

    void applyRestoreCyclesReturnToTheBases_data()
    {
        QTest::addColumn<bool>("withSkin");
        QTest::newRow("plain application sheet") << false;
        QTest::newRow("skin installed") << true;
    }
    void applyRestoreCyclesReturnToTheBases()
    {
        QFETCH(bool, withSkin);
        // applyControllerSkin installs a sheet of its own and keeps the unscaled text in a
        // property; the other branch uses a plain sheet with a font size and pixel lengths.
        if (withSkin)
            QVERIFY(applyControllerSkin(qApp, u"orvane-flat"));
        else
            qApp->setStyleSheet("QLabel { font-size: 12px; border: 2px solid #3E434C; padding: 3px; }");
        Sampler sampler;
        QVERIFY(sampler.showAndAttach());
        const Snapshot base = sampler.snapshot();

        // The heights go up and down between 0.75 and 0.9875 of 800. The window returns to 800
        // after each one, so drift from any single cycle is caught.
        const int heights[] = {640, 700, 760, 600, 680, 720, 610, 790};
        for (const int height : heights) {
            sampler.window->resize(1000, height);
            const double expected = height / 800.0;
            QTRY_VERIFY2(fuzzyEqual(uiScale(), expected), qPrintable(QString::number(uiScale())));
            // With the skin the sheet's own min-height rules decide the button heights.
            if (!withSkin)
                QCOMPARE(sampler.button->minimumSize(), QSize(qRound(120 * expected), qRound(44 * expected)));
            QCOMPARE(sampler.button->font().pointSizeF(), 10.0 * expected);
            QCOMPARE(sampler.label->minimumWidth(), 1);
            QCOMPARE(sampler.label->maximumHeight(), 16777215);
            QCOMPARE(QApplication::font().pointSizeF(), 9.0 * expected);
            // The sheet in force must equal one worked out afresh from the unscaled text, which
            // shows that it is not scaled from an already scaled sheet.
            if (withSkin)
                QCOMPARE(qApp->styleSheet(),
                         scaleStyleSheetFonts(qApp->property("controllerUnscaledStyleSheet").toString()));

            sampler.window->resize(1000, 800);
            QTRY_COMPARE(uiScale(), 1.0);
            // At 610 the button's minimum of 120x44 became 92x34, and growing those back would
            // give 121x45. An exact match thus shows that the values come from their bases.
            const Snapshot after = sampler.snapshot();
            QVERIFY2(after == base, qPrintable(after.differenceTo(base)));
        }
    }

    // A fit to a new scale restyles the application once and reaches each widget once, however
    // deep it sits; fits that find the same room, or a scale within the tolerance, restyle
    // nothing.
    void aFitRestylesOncePerNewScale()
    {
        QVERIFY(applyControllerSkin(qApp, u"orvane-flat"));
        Sampler sampler;
        QWidget* parent = sampler.window.get();
        QLayout* layout = sampler.window->layout();
        // Nests six widgets inside each other, moving parent and layout inwards each time, so that
        // a label at the bottom would receive repeated style changes if the levels were restyled
        // one by one.
        for (int depth = 0; depth < 6; ++depth) {
            auto* inner = new QWidget(parent);
            layout->addWidget(inner);
            layout = new QVBoxLayout(inner);
            parent = inner;
        }
        auto* deep = new QLabel("deep", parent);
        layout->addWidget(deep);
        // Created before the window is shown, so the zero expected below also covers showing and
        // attaching.
        plovis::test::StyleChangeCounter counter;
        QVERIFY(sampler.showAndAttach());
        QCOMPARE(uiScale(), 1.0);
        QCOMPARE(counter.count(sampler.window.get()), 0);

        sampler.window->resize(1000, 640);
        QTRY_VERIFY(fuzzyEqual(uiScale(), 0.8));
        QCOMPARE(counter.count(sampler.window.get()), 1);
        QCOMPARE(counter.count(deep), 1);
        QCOMPARE(counter.count(sampler.list), 1);

        // The same room again, and a height whose scale lies within 0.2 % of the current one.
        QResizeEvent same(sampler.window->size(), sampler.window->size());
        // The event carries equal old and new sizes and is delivered directly. The wait gives a
        // fit that it might queue the time to run.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendEvent(sampler.window.get(), &same);
            QTest::qWait(60);
        }
        // 641 / 800 = 0.80125 is about 0.16 % from 0.8, so the scale must stay exactly where it
        // is.
        sampler.window->resize(1000, 641);
        QTest::qWait(60);
        QCOMPARE(uiScale(), 0.8);
        QCOMPARE(counter.count(sampler.window.get()), 1);
        QCOMPARE(counter.count(deep), 1);
    }

    void newAndChangedWidgetsTakeTheirValuesAsBase()
    {
        Sampler sampler;
        QVERIFY(sampler.showAndAttach());
        sampler.window->resize(1000, 640);
        QTRY_VERIFY(fuzzyEqual(uiScale(), 0.8));

        // Built while the window shows 0.8: its values are taken as made for 0.8.
        auto* late = new QPushButton("late", sampler.window.get());
        late->setMinimumWidth(40);
        sampler.window->layout()->addWidget(late);
        // Changed by its owner after an application: the new value is the new base at 0.8.
        sampler.button->setMinimumWidth(80);
        // Deleted between two applications: skipped and forgotten.
        delete sampler.grid->itemAtPosition(0, 3)->widget();

        sampler.window->resize(1000, 800);
        QTRY_COMPARE(uiScale(), 1.0);
        // 40 at 0.8 corresponds to 40 / 0.8 = 50 at 1.0, and the button's 80 in the same way to
        // 100.
        QCOMPARE(late->minimumWidth(), 50);
        QCOMPARE(sampler.button->minimumWidth(), 100);
        QCOMPARE(sampler.button->minimumHeight(), 44);
    }

    // The scaling captures the layouts, then changes the application font and style sheet, and
    // only then applies the captured spacer sizes. A layout that rebuilt itself on that change
    // holds other spacers by then: the dropped ones are left alone.
    void aLayoutRebuiltByTheRestyleKeepsItsDroppedSpacersUntouched()
    {
        // The font size makes the sheet's text depend on the scale, so a fit changes the
        // application sheet and the row receives a style change.
        qApp->setStyleSheet("QLabel { font-size: 12px; }");
        Sampler sampler;
        auto* relaying = new RelayingRow(sampler.window.get());
        sampler.window->layout()->addWidget(relaying);
        QVERIFY(sampler.showAndAttach());
        // Showing the window may already have dropped spacers, so what counts is the growth from
        // here on.
        const qsizetype before = relaying->dropped.size();

        sampler.window->resize(1000, 640);
        QTRY_VERIFY(fuzzyEqual(uiScale(), 0.8));
        // Shows that the row did rebuild itself during the fit; without this the loop below might
        // have nothing to prove.
        QVERIFY(relaying->dropped.size() > before);
        for (QLayoutItem* item : std::as_const(relaying->dropped))
            QCOMPARE(item->sizeHint(), QSize(40, 20));
        // The sampler's own row was not rebuilt, so its spacer does take the scale: 40 * 0.8 = 32
        // and 20 * 0.8 = 16.
        QCOMPARE(sampler.spacer->sizeHint(), QSize(32, 16));
    }

    void availableSizeOfNormalAndMaximisedWindows()
    {
        QWidget window;
        window.resize(640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(availableWindowSize(&window), QSize(640, 480));
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        const QRect work = window.screen()->availableGeometry();
        const QPoint origin = window.mapToGlobal(QPoint(0, 0));
        // A maximised client area is cut to the part between its top left corner and the far edges
        // of the work area. The edges are written as position plus size because QRect::right() and
        // bottom() lie one less.
        const QSize expected(std::min(window.width(), work.x() + work.width() - origin.x()),
                             std::min(window.height(), work.y() + work.height() - origin.y()));
        QCOMPARE(availableWindowSize(&window), expected);
    }

    // Shown at its content's size with no window manager to maximise it, the controller window
    // was wider than its screen (1932 on 1920). It is fitted to the screen's work area instead.
    void aWindowLargerThanItsScreenIsFittedToIt()
    {
        Sampler sampler;
        const QRect work = sampler.window->screen()->availableGeometry();
        // Three of these buttons share the grid row with the list, so together they need more than
        // the whole width of the work area and the content has to shrink.
        for (QPushButton* b : sampler.window->findChildren<QPushButton*>())
            b->setMinimumWidth(work.width() / 3);
        sampler.window->resize(work.width() + 12, work.height() - 40);
        // Checks that the starting condition really holds before the window is shown.
        QVERIFY(sampler.window->width() > work.width());
        QVERIFY(sampler.showAndAttach());
        QTRY_VERIFY2(sampler.window->width() <= work.width(), qPrintable(QString::number(sampler.window->width())));
        QVERIFY(uiScale() < 0.99);
        const QSize need = sampler.window->layout()->totalMinimumSize();
        // The same allowance as in the fit itself: a fiftieth of the width, but at least 4 pixels.
        QVERIFY2(need.width() <= work.width() + std::max(4, work.width() / 50), qPrintable(QString::number(need.width())));
        QVERIFY(sampler.window->frameGeometry().left() >= work.left());
    }

    void emptyContentKeepsTheWindowsOwnMinimum_data()
    {
        QTest::addColumn<bool>("withLayout");
        QTest::newRow("no layout") << false;
        QTest::newRow("empty layout") << true;
    }

    // A window with no layout or an empty one has no content minimum to derive a limit from, so
    // the 664 set by its owner must remain.
    void emptyContentKeepsTheWindowsOwnMinimum()
    {
        QFETCH(bool, withLayout);
        QWidget window;
        window.setMinimumWidth(664);
        if (withLayout)
            new QVBoxLayout(&window);
        window.resize(1000, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        new ControllerWindowScaling(&window);
        QTest::qWait(120);
        QCOMPARE(window.minimumWidth(), 664);
    }

    void minimisedWindowIsNotFitted()
    {
        Sampler sampler;
        QVERIFY(sampler.showAndAttach());
        sampler.window->showMinimized();
        QTRY_VERIFY(sampler.window->isMinimized());
        // On a visible window this height would give 0.8, so a scale still at 1.0 after the wait
        // shows that the fit was skipped.
        sampler.window->resize(1000, 640);
        QTest::qWait(120);
        QCOMPARE(uiScale(), 1.0);
    }

    void contentThatDoesNotFitShrinksAndLogs()
    {
        Sampler sampler;
        QVERIFY(sampler.showAndAttach());
        plovis::test::LogCapture log;
        // Grow the content past the window: the fit shrinks until it fits again.
        for (QPushButton* b : sampler.window->findChildren<QPushButton*>())
            b->setMinimumWidth(400);
        // One pixel less triggers a resize, yet 799 / 800 = 0.99875 by height alone. A scale below
        // 0.99 therefore has to come from the content: three grid buttons of 400 do not fit in
        // 1000.
        sampler.window->resize(1000, 799);
        QTRY_VERIFY(log.contains("CONTROLLER_FIT window QSize(1000, 799) needs QSize("));
        QTRY_VERIFY(uiScale() < 0.99);
        QVERIFY(uiScale() >= 0.5);
        const QSize need = sampler.window->layout()->totalMinimumSize();
        QVERIFY2(need.width() <= 1000 + 20, qPrintable(QString::number(need.width())));
    }

    // Content that grows while a maximised window keeps its size (a panel module shown) gets no
    // resize: the scale is refitted all the same, so no widget is squeezed below its minimum.
    void contentThatGrowsInAMaximisedWindowIsRefitted()
    {
        Sampler sampler;
        sampler.window->showMaximized();
        QTRY_VERIFY(sampler.window->isMaximized());
        QVERIFY(QTest::qWaitForWindowExposed(sampler.window.get()));
        new ControllerWindowScaling(sampler.window.get());
        QTest::qWait(80);
        QCOMPARE(uiScale(), 1.0);
        const QSize size = sampler.window->size();
        const QSize avail = availableWindowSize(sampler.window.get());
        plovis::test::LogCapture log;
        auto* module = new QWidget(sampler.window.get());
        module->setObjectName("editMultiRowModule");
        // As tall as the whole available area, so together with the rest of the content it cannot
        // fit at 1.0.
        module->setMinimumHeight(avail.height());
        sampler.window->layout()->addWidget(module);
        // The message starts with "content" here and with "window" after a resize, which tells the
        // two triggers apart.
        QTRY_VERIFY(log.contains("CONTROLLER_FIT content "));
        QTRY_VERIFY(uiScale() < 0.99);
        // The size is unchanged, so the refit came from the layout request and not from a resize.
        QCOMPARE(sampler.window->size(), size);
        const QSize need = sampler.window->layout()->totalMinimumSize();
        QVERIFY2(need.height() <= avail.height() + std::max(4, avail.height() / 50),
                 qPrintable(QStringLiteral("%1 > %2").arg(need.height()).arg(avail.height())));
        QTRY_VERIFY(module->height() >= module->minimumHeight());
        // Looks at direct children of the window, since those are what its layout places; hidden
        // ones have no height to check.
        for (QWidget* w : sampler.window->findChildren<QWidget*>()) {
            if (w->isVisible() && w->parentWidget() == sampler.window.get())
                QVERIFY2(w->height() >= w->minimumHeight(), qPrintable(w->objectName()));
        }
        // A layout request that changes nothing afterwards fits nothing again.
        const double fitted = uiScale();
        log.clear();
        sampler.label->setText(QStringLiteral("REMAINING 00:00:10"));
        // Delivers the posted layout request at once, and the next call then runs whatever it may
        // have queued.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(uiScale(), fitted);
        QVERIFY(!log.contains("CONTROLLER_FIT"));
    }

    // With MULTI or sync on, the window manager gave the controller back its full-screen client
    // size below its title bar (unmaximised), so the footer lay off the screen: a client no
    // larger than the work area does not fit it once its frame is added. It is fitted to the
    // work area frame included.
    void aFramedWindowFitsTheWorkAreaFrameIncluded()
    {
        // The case depends on a window manager adding a frame, which the offscreen platform does
        // not do.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a window manager's frame: see tst_controllerwindowscaling_openbox");
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        window.setObjectName(QStringLiteral("controllerWindow"));
        window.setMinimumWidth(664);
        auto* root = new QVBoxLayout(&window);
        root->setContentsMargins(0, 0, 0, 0);
        root->setSpacing(0);
        auto* panels = new QLabel(QStringLiteral("panels"), &window);
        panels->setMinimumHeight(work.height() / 2);
        // The stretch gives the spare height to the panels, which keeps the footer at the lower
        // edge, the first part to leave the screen.
        root->addWidget(panels, 1);
        auto* footer = new QLabel(QStringLiteral("SECONDARY LOST"), &window);
        footer->setObjectName(QStringLiteral("controllerWoodTrim"));
        footer->setFixedHeight(24);
        root->addWidget(footer);
        // setGeometry places the client area without its frame, so a client filling the work area
        // leaves no room for the title bar.
        window.setGeometry(work);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto describe = [&] {
            const QRect frame = window.frameGeometry();
            return QStringLiteral("frame %1,%2 %3x%4 in work %5,%6 %7x%8, footer bottom %9")
                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                .arg(work.x()).arg(work.y()).arg(work.width()).arg(work.height())
                .arg(footer->mapToGlobal(QPoint(0, footer->height())).y());
        };
        // The frame is the window manager's once it has framed the window.
        QTRY_VERIFY2(window.frameGeometry().height() > window.height(), qPrintable(describe()));
        new ControllerWindowScaling(&window);
        // The mapped point lies one row below the footer's last, while QRect::bottom() is the last
        // row inside, hence the + 1.
        QTRY_VERIFY2_WITH_TIMEOUT(work.contains(window.frameGeometry())
                                      && footer->mapToGlobal(QPoint(0, footer->height())).y() <= work.bottom() + 1,
                                  qPrintable(describe()), 10000);
        QVERIFY(footer->isVisible());
    }

    // A refit still queued when the window goes is dropped with the scaling; nothing runs on
    // the destroyed window.
    void refitQueuedWhenTheWindowGoesIsDropped()
    {
        Sampler sampler;
        QVERIFY(sampler.showAndAttach());
        plovis::test::LogCapture log;
        // Far taller than the window, so a refit that ran would have to shrink and write a log
        // message.
        sampler.button->setMinimumHeight(5000);
        // Delivers only the layout request, so the refit it leads to is still waiting in the queue
        // when the window is destroyed.
        QCoreApplication::sendPostedEvents(sampler.window.get(), QEvent::LayoutRequest);
        sampler.window.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!log.contains("CONTROLLER_FIT"));
    }
};

// One 1920x1080 screen: the windows of the cases (up to 1000x800) fit on it, as on an operator's.
PLOVIS_TEST_MAIN_WITH_SCREENS(TestControllerWindowScaling, R"({"screens": [
            {"name": "Main", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
        ]})")
#include "tst_controllerwindowscaling.moc"
