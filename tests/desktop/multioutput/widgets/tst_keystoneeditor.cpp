// The keystone editor: the corner canvas on its own, and the modal dialog driven as an operator
// would (fields, size controls, canvas drags, Reset, OK, Cancel), checked through the hooks and
// the stand-in decks that every change reaches, and through the saved configuration.

#include "fakeauxoutputdeck.h"
#include "keystonehooklog.h"

#include "app/settingsstore.h"
#include "app/widgets/uimetrics.h"
#include "desktop/widgetsupport/modalscript.h"
#include "multioutput/widgets/keystonecanvas.h"
#include "multioutput/widgets/multioutputkeystones.h"
#include "support/testmain.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTranslator>

#include <cmath>
#include <memory>

namespace plovis {

struct MultiOutputWindowTestAccess
{
    static void ensureKeystoneWindow(MultiOutputWindow& w)
    {
        if (!w.keystones->window())
            w.keystones->buildWindow();
    }
    static QWidget* keystoneWindow(MultiOutputWindow& w) { return w.keystones->window(); }
    static QGridLayout* screensGrid(MultiOutputWindow& w) { return w.keystones->screensGrid; }
    static MultiOutputConfig& config(MultiOutputWindow& w) { return w.config; }
    static void refreshMainScreen(MultiOutputWindow& w) { w.keystones->refreshMainScreen(); }
    static void edit(MultiOutputWindow& w, const QString& target, int index) { w.keystones->editKeystoneTarget(target, index); }
};

} // namespace plovis

using plovis::KeystoneCanvas;
using plovis::KeystoneCorners;
using Access = plovis::MultiOutputWindowTestAccess;

namespace {

const QString kScreen = QStringLiteral("Projector");

KeystoneCorners corners(std::array<QPointF, 4> points)
{
    KeystoneCorners k;
    k.corners = points;
    return k;
}

KeystoneCorners shrunk() { return corners({QPointF(0.1, 0.1), QPointF(0.9, 0.1), QPointF(0.9, 0.9), QPointF(0.1, 0.9)}); }
KeystoneCorners tilted() { return corners({QPointF(0, 0), QPointF(1, 0.1), QPointF(1, 0.9), QPointF(0, 1)}); }

// Each corner moved about the corners' centroid by factor.
KeystoneCorners scaled(const KeystoneCorners& base, double factor)
{
    QPointF c;
    for (const QPointF& p : base.corners)
        c += p;
    c /= 4.0;
    KeystoneCorners result;
    for (int i = 0; i < 4; ++i)
        result.corners[i] = c + (base.corners[i] - c) * factor;
    return result;
}

bool near(const KeystoneCorners& a, const KeystoneCorners& b, double tolerance = 1e-9)
{
    for (int i = 0; i < 4; ++i) {
        if (std::abs(a.corners[i].x() - b.corners[i].x()) > tolerance
            || std::abs(a.corners[i].y() - b.corners[i].y()) > tolerance)
            return false;
    }
    return true;
}

QString describe(const KeystoneCorners& k)
{
    QStringList parts;
    for (const QPointF& p : k.corners)
        parts << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return parts.join(QLatin1Char(' '));
}

#define VERIFY_NEAR(actual, expected)                                                                            \
    QVERIFY2(near((actual), (expected)), qPrintable(describe(actual) + QStringLiteral(" vs ") + describe(expected)))

// Keystones and test pattern switches, in order.
QStringList keystoneAndPatternCalls(const QStringList& calls)
{
    return calls.filter(QRegularExpression(QStringLiteral("^set(Ndi)?Keystone")));
}

QString setKeystoneLine(const KeystoneCorners& k) { return QStringLiteral("setKeystone ") + formatKeystoneCorners(k); }

bool configStoreWorks()
{
    MultiOutputConfig probe;
    probe.screenKeystones.insert(QStringLiteral("probe"), shrunk());
    saveMultiOutputConfig(probe);
    const bool works = loadMultiOutputConfig() == probe;
    QFile::remove(settingsFilePath());
    return works;
}

// The editor dialog's controls, found as the operator sees them.
struct Editor
{
    QDialog* dialog = nullptr;
    KeystoneCanvas* canvas = nullptr;
    std::array<QDoubleSpinBox*, 8> fields{};
    QSlider* slider = nullptr;
    QDoubleSpinBox* size = nullptr;

    explicit Editor(QWidget* w)
        : dialog(qobject_cast<QDialog*>(w))
    {
        canvas = w->findChild<KeystoneCanvas*>();
        for (int corner = 0; corner < 4; ++corner) {
            fields[corner * 2] = w->findChild<QDoubleSpinBox*>(QStringLiteral("keystoneCorner%1X").arg(corner));
            fields[corner * 2 + 1] = w->findChild<QDoubleSpinBox*>(QStringLiteral("keystoneCorner%1Y").arg(corner));
        }
        slider = w->findChild<QSlider*>(QStringLiteral("keystoneSizeSlider"));
        size = w->findChild<QDoubleSpinBox*>(QStringLiteral("keystoneSizeSpin"));
    }

    bool complete() const
    {
        return dialog && canvas && slider && size && std::all_of(fields.begin(), fields.end(), [](auto* f) { return f; });
    }

    KeystoneCorners fieldCorners() const
    {
        KeystoneCorners k;
        for (int i = 0; i < 4; ++i)
            k.corners[i] = QPointF(fields[i * 2]->value() / 100.0, fields[i * 2 + 1]->value() / 100.0);
        return k;
    }

    void press(QDialogButtonBox::StandardButton which) const
    {
        dialog->findChild<QDialogButtonBox*>()->button(which)->click();
    }

    // Drags a corner of the canvas to a point given in picture coordinates.
    void drag(int corner, const QPointF& to) const
    {
        const QPoint from = canvas->toWidget(canvas->corners.corners[corner]).toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        const QPointF target = canvas->toWidget(to);
        QMouseEvent move(QEvent::MouseMove, target, canvas->mapToGlobal(target), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, target.toPoint());
    }
};

// A canvas whose picture rectangle is exactly 640 x 360 at (24, 24).
struct CanvasFixture
{
    QWidget host;
    KeystoneCanvas* canvas = new KeystoneCanvas(&host);
    QList<KeystoneCorners> reported;

    CanvasFixture()
    {
        canvas->resize(688, 408);
        canvas->onCornersChanged = [this](const KeystoneCorners& k) { reported << k; };
        host.resize(700, 420);
        host.show();
    }

    void move(const QPointF& to, Qt::MouseButtons buttons)
    {
        QMouseEvent event(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &event);
    }
};

} // namespace

class TestKeystoneEditor : public QObject
{
    Q_OBJECT

    QTranslator english;
    std::shared_ptr<HookLog> log;
    std::unique_ptr<plovis::MultiOutputWindow> window;
    std::array<FakeAuxOutputDeck*, 2> decks{};

    MultiOutputConfig& config() { return Access::config(*window); }

    void clearLogs()
    {
        log->calls.clear();
        for (FakeAuxOutputDeck* deck : decks)
            deck->calls.clear();
    }

    // Multi-deck mode with both decks enabled on the screen the program output is on.
    void placeEverythingOnTheScreen()
    {
        config().enabled = true;
        config().multiDeckMode = true;
        for (AuxOutputConfig& aux : config().aux) {
            aux.enabled = true;
            aux.screen = kScreen;
        }
        log->screenName = kScreen;
        Access::refreshMainScreen(*window);
        clearLogs();
    }

    // Opens the editor on a target, lets `steps` act in it and closes it with `finish` unless the
    // steps closed it already. False when no dialog opened.
    bool runEditor(const QString& target, int index, const std::function<void(Editor&)>& steps,
                   QDialogButtonBox::StandardButton finish)
    {
        bool opened = false;
        plovis::test::ModalScript script;
        script.expectNamed(QStringLiteral("keystoneEditor"), [&](QWidget* w) {
            opened = true;
            Editor editor(w);
            if (editor.complete())
                steps(editor);
            else
                QTest::qFail("the editor lacks a control", __FILE__, __LINE__);
            if (editor.dialog && editor.dialog->isVisible())
                editor.press(finish);
        });
        Access::edit(*window, target, index);
        return opened;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
    }

    void init()
    {
        QFile::remove(settingsFilePath());
        log = std::make_shared<HookLog>();
        window = std::make_unique<plovis::MultiOutputWindow>(recordingHooks(log));
        decks = plovis::MultiOutputWindowFakeDecks::install(*window);
        Access::ensureKeystoneWindow(*window);
        clearLogs();
    }

    void cleanup()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // --- The canvas on its own ---

    void canvasStartsEmptyHanded()
    {
        KeystoneCanvas canvas;
        QCOMPARE(canvas.minimumSize(), uiScaledSize(384, 216));
        QVERIFY(canvas.hasMouseTracking());
        QVERIFY(isIdentityKeystone(canvas.corners));
        QCOMPARE(canvas.dragIndex, -1);
        QVERIFY(!canvas.onCornersChanged);
    }

    void pictureRectStays16by9AndCentred_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRectF>("picture");
        QTest::newRow("exact") << QSize(688, 408) << QRectF(24, 24, 640, 360);
        QTest::newRow("wide") << QSize(1048, 408) << QRectF(24 + 180, 24, 640, 360);
        QTest::newRow("tall") << QSize(688, 608) << QRectF(24, 24 + 100, 640, 360);
    }

    void pictureRectStays16by9AndCentred()
    {
        QFETCH(QSize, size);
        QFETCH(QRectF, picture);
        KeystoneCanvas canvas;
        canvas.resize(size);
        const QRectF rect = canvas.pictureRect();
        QCOMPARE(rect.left(), picture.left());
        QCOMPARE(rect.top(), picture.top());
        QCOMPARE(rect.width(), picture.width());
        QCOMPARE(rect.height(), picture.height());
        QCOMPARE(canvas.toWidget(QPointF(1, 1)), picture.bottomRight());
        QCOMPARE(canvas.toNormalised(picture.center()), QPointF(0.5, 0.5));
    }

    void pressPicksTheNearestCornerWithin18px_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<int>("expected");
        // Corners of the identity keystone lie at (24, 24), (664, 24), (664, 384), (24, 384).
        QTest::newRow("on top-left") << QPoint(24, 24) << 0;
        QTest::newRow("near bottom-right") << QPoint(674, 394) << 2;
        QTest::newRow("17 px from bottom-left") << QPoint(41, 384) << 3;
        QTest::newRow("18 px away") << QPoint(24, 402) << -1;
        QTest::newRow("middle") << QPoint(344, 204) << -1;
    }

    void pressPicksTheNearestCornerWithin18px()
    {
        QFETCH(QPoint, press);
        QFETCH(int, expected);
        CanvasFixture f;
        QTest::mousePress(f.canvas, Qt::LeftButton, Qt::NoModifier, press);
        QCOMPARE(f.canvas->dragIndex, expected);
        QVERIFY(f.reported.isEmpty());
    }

    void equalDistanceDragsTheLowerIndex()
    {
        CanvasFixture f;
        // Top-left and top-right 10 px either side of the press point.
        f.canvas->corners = corners({QPointF(0.5 - 10.0 / 640, 0.5), QPointF(0.5 + 10.0 / 640, 0.5), QPointF(1, 1), QPointF(0, 1)});
        QTest::mousePress(f.canvas, Qt::RightButton, Qt::NoModifier, QPoint(344, 204));
        QCOMPARE(f.canvas->dragIndex, 0);
    }

    void dragMovesTheCornerWithinLimits()
    {
        CanvasFixture f;
        QTest::mousePress(f.canvas, Qt::LeftButton, Qt::NoModifier, QPoint(664, 24));
        QCOMPARE(f.canvas->dragIndex, 1);

        f.move(QPointF(24 + 320, 24 + 90), Qt::LeftButton);
        QCOMPARE(f.reported.size(), 1);
        KeystoneCorners expected;
        expected.corners[1] = QPointF(0.5, 0.25);
        QCOMPARE(f.reported.last(), expected);
        QCOMPARE(f.canvas->corners, expected);

        // Far outside the picture: limited to -0.25 .. 1.25.
        f.move(QPointF(5000, -5000), Qt::LeftButton);
        QCOMPARE(f.reported.last().corners[1], QPointF(1.25, -0.25));

        // Without the left button a move does nothing.
        f.move(QPointF(344, 204), Qt::RightButton);
        QCOMPARE(f.reported.size(), 2);

        QTest::mouseRelease(f.canvas, Qt::LeftButton, Qt::NoModifier, QPoint(344, 204));
        QCOMPARE(f.canvas->dragIndex, -1);
        QCOMPARE(f.reported.size(), 2);
        f.move(QPointF(344, 204), Qt::LeftButton);
        QCOMPARE(f.reported.size(), 2);
    }

    void pressAwayFromEveryCornerStartsNoDrag()
    {
        CanvasFixture f;
        QTest::mousePress(f.canvas, Qt::LeftButton, Qt::NoModifier, QPoint(344, 204));
        f.move(QPointF(100, 100), Qt::LeftButton);
        QVERIFY(f.reported.isEmpty());
        QVERIFY(isIdentityKeystone(f.canvas->corners));
    }

    void canvasPaints()
    {
        CanvasFixture f;
        f.canvas->corners = tilted();
        f.canvas->dragIndex = 2;
        const QImage image = f.canvas->grab().toImage();
        QCOMPARE(image.pixelColor(2, 2), QColor(QStringLiteral("#0E1013")));
        QCOMPARE(image.pixelColor(664, 24 + 36).rgb(), QColor(QStringLiteral("#2BD1BE")).rgb());  // corner 1 handle
        QCOMPARE(image.pixelColor(664, 24 + 324).rgb(), QColor(Qt::white).rgb());            // dragged corner 2
    }

    // --- The dialog ---

    void screenEditGoesLiveAndOkSaves()
    {
        const bool storeWorks = configStoreWorks();
        placeEverythingOnTheScreen();
        KeystoneCorners edited;
        edited.corners[0] = QPointF(0.1, 0.05);

        QString title;
        KeystoneCorners shownFirst = tilted();
        QStringList hookCallsWhileOpen;
        QStringList deckCallsWhileOpen;
        KeystoneCorners liveKeystone;
        const bool opened = runEditor(kScreen, -1, [&](Editor& e) {
            title = e.dialog->windowTitle();
            shownFirst = e.fieldCorners();
            e.fields[0]->setValue(10);
            e.fields[1]->setValue(5);
            hookCallsWhileOpen = log->calls;
            deckCallsWhileOpen = keystoneAndPatternCalls(decks[0]->calls);
            liveKeystone = config().screenKeystones.value(kScreen);
        }, QDialogButtonBox::Ok);
        QVERIFY(opened);

        QCOMPARE(title, QStringLiteral("Keystone: Projector"));
        QVERIFY(isIdentityKeystone(shownFirst));
        // The test pattern is on before any change, and every change reaches the program output
        // and both decks on the screen.
        QCOMPARE(hookCallsWhileOpen.value(0), QStringLiteral("programPattern 1"));
        QCOMPARE(hookCallsWhileOpen.filter(QStringLiteral("programKeystone 1")).size(), 2);
        QCOMPARE(deckCallsWhileOpen.value(0), QStringLiteral("setKeystoneEditing 1 ndi=0"));
        VERIFY_NEAR(liveKeystone, edited);
        QCOMPARE(log->programMatrix, keystoneHomography(config().screenKeystones.value(kScreen)));
        for (FakeAuxOutputDeck* deck : decks) {
            QCOMPARE(keystoneCalls(deck).last(), setKeystoneLine(config().screenKeystones.value(kScreen)));
            QCOMPARE(keystoneAndPatternCalls(deck->calls).last(), QStringLiteral("setKeystoneEditing 0 ndi=0"));
        }
        QCOMPARE(log->calls.last(), QStringLiteral("programPattern 0"));
        VERIFY_NEAR(config().screenKeystones.value(kScreen), edited);

        QVERIFY2(storeWorks, "the configuration store did not keep the configuration");
        VERIFY_NEAR(loadMultiOutputConfig().screenKeystones.value(kScreen), edited);
    }

    void cancelAfterDraggingRestoresAndSavesNothing()
    {
        placeEverythingOnTheScreen();
        config().screenKeystones.insert(kScreen, tilted());
        saveMultiOutputConfig(config());
        const MultiOutputConfig saved = loadMultiOutputConfig();

        KeystoneCorners duringDrag;
        KeystoneCorners fieldsAfterDrag;
        const bool opened = runEditor(kScreen, -1, [&](Editor& e) {
            QCOMPARE(e.fieldCorners(), tilted());
            e.drag(2, QPointF(0.75, 0.8));
            duringDrag = config().screenKeystones.value(kScreen);
            fieldsAfterDrag = e.fieldCorners();
        }, QDialogButtonBox::Cancel);
        QVERIFY(opened);

        KeystoneCorners dragged = tilted();
        dragged.corners[2] = QPointF(0.75, 0.8);
        VERIFY_NEAR(duringDrag, dragged);
        VERIFY_NEAR(fieldsAfterDrag, dragged);
        QCOMPARE(config().screenKeystones.value(kScreen), tilted());
        QCOMPARE(log->programMatrix, keystoneHomography(tilted()));
        for (FakeAuxOutputDeck* deck : decks)
            QCOMPARE(keystoneCalls(deck).last(), setKeystoneLine(tilted()));
        QCOMPARE(loadMultiOutputConfig(), saved);
    }

    void escapeCancelsToo()
    {
        config().aux[0].keystone = shrunk();
        const bool opened = runEditor(QString(), 0, [&](Editor& e) {
            e.fields[7]->setValue(50);
            QTest::keyClick(e.dialog, Qt::Key_Escape);
        }, QDialogButtonBox::Ok);
        QVERIFY(opened);
        QCOMPARE(config().aux[0].keystone, shrunk());
        QCOMPARE(keystoneCalls(decks[0]).last(), QStringLiteral("setNdiKeystone ") + formatKeystoneCorners(shrunk()));
    }

    void resetThenOkRemovesTheScreenEntry()
    {
        const bool storeWorks = configStoreWorks();
        placeEverythingOnTheScreen();
        config().screenKeystones.insert(kScreen, shrunk());
        saveMultiOutputConfig(config());

        KeystoneCorners canvasAfterReset = shrunk();
        KeystoneCorners fieldsAfterReset = shrunk();
        runEditor(kScreen, -1, [&](Editor& e) {
            e.slider->setValue(1200);
            e.press(QDialogButtonBox::Reset);
            canvasAfterReset = e.canvas->corners;
            fieldsAfterReset = e.fieldCorners();
            QCOMPARE(e.slider->value(), 1000);
            QCOMPARE(e.size->value(), 100.0);
        }, QDialogButtonBox::Ok);

        QVERIFY(isIdentityKeystone(canvasAfterReset));
        QVERIFY(isIdentityKeystone(fieldsAfterReset));
        QVERIFY(!config().screenKeystones.contains(kScreen));
        QCOMPARE(log->calls.filter(QStringLiteral("programKeystone")).last(), QStringLiteral("programKeystone 0"));
        for (FakeAuxOutputDeck* deck : decks)
            QCOMPARE(keystoneCalls(deck).last(), setKeystoneLine(KeystoneCorners{}));
        QVERIFY2(storeWorks, "the configuration store did not keep the configuration");
        QVERIFY(!loadMultiOutputConfig().screenKeystones.contains(kScreen));
    }

    void sliderScalesAboutTheCentroidAndReturnsExactly()
    {
        config().screenKeystones.insert(kScreen, tilted());
        KeystoneCorners at150;
        double fieldAt150 = 0;
        KeystoneCorners backAt100;
        runEditor(kScreen, -1, [&](Editor& e) {
            e.slider->setValue(1500);
            fieldAt150 = e.size->value();
            at150 = config().screenKeystones.value(kScreen);
            e.slider->setValue(1000);
            backAt100 = config().screenKeystones.value(kScreen);
        }, QDialogButtonBox::Ok);
        QCOMPARE(fieldAt150, 150.0);
        VERIFY_NEAR(at150, scaled(tilted(), 1.5));
        QCOMPARE(backAt100, tilted());
    }

    void sizeFieldAndSliderFollowEachOther()
    {
        config().screenKeystones.insert(kScreen, shrunk());
        double fieldAt1234 = 0;
        KeystoneCorners fromSlider;
        int sliderFromField = 0;
        KeystoneCorners fromField;
        runEditor(kScreen, -1, [&](Editor& e) {
            e.slider->setValue(1234);
            fieldAt1234 = e.size->value();
            fromSlider = config().screenKeystones.value(kScreen);
            e.slider->setValue(1000);
            e.size->setValue(123.4);
            sliderFromField = e.slider->value();
            fromField = config().screenKeystones.value(kScreen);
        }, QDialogButtonBox::Ok);
        QCOMPARE(fieldAt1234, 123.4);
        VERIFY_NEAR(fromSlider, scaled(shrunk(), 1.234));
        QCOMPARE(sliderFromField, 1234);
        VERIFY_NEAR(fromField, scaled(shrunk(), 1.234));  // scaled once, not again by the slider
    }

    void cornerEditAfterScalingMakesANewBase()
    {
        config().screenKeystones.insert(kScreen, shrunk());
        KeystoneCorners newBase;
        int sliderAfterEdit = 0;
        double sizeAfterEdit = 0;
        KeystoneCorners rescaled;
        runEditor(kScreen, -1, [&](Editor& e) {
            e.slider->setValue(1500);
            e.fields[3]->setValue(-5);  // top-right Y
            newBase = config().screenKeystones.value(kScreen);
            sliderAfterEdit = e.slider->value();
            sizeAfterEdit = e.size->value();
            e.slider->setValue(1100);
            rescaled = config().screenKeystones.value(kScreen);
        }, QDialogButtonBox::Ok);
        KeystoneCorners expectedBase = scaled(shrunk(), 1.5);
        expectedBase.corners[1].setY(-0.05);
        VERIFY_NEAR(newBase, expectedBase);
        QCOMPARE(sliderAfterEdit, 1000);
        QCOMPARE(sizeAfterEdit, 100.0);
        VERIFY_NEAR(rescaled, scaled(expectedBase, 1.1));
    }

    void growingStopsAtTheStoredRange()
    {
        const KeystoneCorners wide =
            corners({QPointF(-0.4, -0.2), QPointF(1.3, -0.2), QPointF(1.3, 1.2), QPointF(-0.4, 1.2)});
        config().screenKeystones.insert(kScreen, wide);
        KeystoneCorners grown;
        runEditor(kScreen, -1, [&](Editor& e) { e.slider->setValue(1500); }, QDialogButtonBox::Ok);
        grown = config().screenKeystones.value(kScreen);
        for (const QPointF& p : grown.corners) {
            QVERIFY2(p.x() >= -0.5 - 1e-12 && p.x() <= 1.5 + 1e-12, qPrintable(describe(grown)));
            QVERIFY2(p.y() >= -0.5 - 1e-12 && p.y() <= 1.5 + 1e-12, qPrintable(describe(grown)));
        }
        // Still the same shape, grown about its centre by one factor.
        const double factor = (grown.corners[1].x() - grown.corners[0].x()) / (wide.corners[1].x() - wide.corners[0].x());
        QVERIFY(factor > 1.0);
        VERIFY_NEAR(grown, scaled(wide, factor));
    }

    void ndiTargets_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::newRow("program NDI") << 101 << QStringLiteral("Keystone: output 1 to NDI");
        QTest::newRow("OUT2 NDI") << 0 << QStringLiteral("Keystone: Output 2");
        QTest::newRow("OUT3 NDI") << 1 << QStringLiteral("Keystone: Output 3");
    }

    void ndiTargets()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        const bool storeWorks = configStoreWorks();
        placeEverythingOnTheScreen();
        QString seenTitle;
        QStringList hooksWhileOpen;
        runEditor(QString(), index, [&](Editor& e) {
            seenTitle = e.dialog->windowTitle();
            e.fields[4]->setValue(90);  // bottom-right X
            hooksWhileOpen = log->calls;
        }, QDialogButtonBox::Ok);
        QCOMPARE(seenTitle, title);

        KeystoneCorners edited;
        edited.corners[2].setX(0.9);
        const KeystoneCorners stored =
            index == 101 ? config().programOutputKeystones[1] : config().aux[std::size_t(index)].keystone;
        VERIFY_NEAR(stored, edited);
        QVERIFY(config().screenKeystones.isEmpty());
        if (index == 101) {
            QCOMPARE(hooksWhileOpen, QStringList({QStringLiteral("outputPattern 1 1"), QStringLiteral("outputKeystone 1 1")}));
            QCOMPARE(log->calls.last(), QStringLiteral("outputPattern 1 0"));
            QCOMPARE(log->outputMatrix, keystoneHomography(stored));
            QVERIFY(keystoneCalls(decks[0]).isEmpty() && keystoneCalls(decks[1]).isEmpty());
        } else {
            QVERIFY(hooksWhileOpen.isEmpty());
            FakeAuxOutputDeck* deck = decks[std::size_t(index)];
            QCOMPARE(deck->calls.filter(QStringLiteral("setKeystoneEditing")),
                     QStringList({QStringLiteral("setKeystoneEditing 1 ndi=1"), QStringLiteral("setKeystoneEditing 0 ndi=1")}));
            QCOMPARE(keystoneCalls(deck), QStringList{QStringLiteral("setNdiKeystone ") + formatKeystoneCorners(stored)});
            QVERIFY(keystoneCalls(decks[std::size_t(1 - index)]).isEmpty());
        }
        QVERIFY2(storeWorks, "the configuration store did not keep the configuration");
        const MultiOutputConfig saved = loadMultiOutputConfig();
        VERIFY_NEAR(index == 101 ? saved.programOutputKeystones[1] : saved.aux[std::size_t(index)].keystone, edited);
    }

    void otherIndexesOpenNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("-1") << -1;
        QTest::newRow("2") << 2;
        QTest::newRow("100") << 100;
        QTest::newRow("102") << 102;
    }

    void otherIndexesOpenNothing()
    {
        QFETCH(int, index);
        const MultiOutputConfig before = config();
        const bool opened = runEditor(QString(), index, [](Editor&) {}, QDialogButtonBox::Cancel);
        QVERIFY(!opened);
        QVERIFY(log->calls.isEmpty());
        QCOMPARE(config(), before);
    }

    void index101WithAScreenNameEditsTheScreen()
    {
        QString title;
        runEditor(kScreen, 101, [&](Editor& e) {
            title = e.dialog->windowTitle();
            e.fields[0]->setValue(20);
        }, QDialogButtonBox::Ok);
        QCOMPARE(title, QStringLiteral("Keystone: Projector"));
        QVERIFY(config().screenKeystones.contains(kScreen));
        QVERIFY(isIdentityKeystone(config().programOutputKeystones[1]));
        QVERIFY(!log->calls.contains(QStringLiteral("outputPattern 1 1")));
    }

    void dialogLayout()
    {
        runEditor(kScreen, -1, [&](Editor& e) {
            QCOMPARE(e.dialog->parentWidget(), Access::keystoneWindow(*window));
            QCOMPARE(e.dialog->size(), uiScaledSize(560, 560));
            QCOMPARE(e.slider->minimum(), 200);
            QCOMPARE(e.slider->maximum(), 1500);
            QCOMPARE(e.size->minimum(), 20.0);
            QCOMPARE(e.size->maximum(), 150.0);
            QCOMPARE(e.size->suffix(), QStringLiteral(" %"));
            QVERIFY(!e.slider->toolTip().isEmpty());
            QCOMPARE(e.slider->toolTip(), e.size->toolTip());
            QCOMPARE(e.fields[0]->suffix(), QStringLiteral(" % X"));
            QCOMPARE(e.fields[1]->suffix(), QStringLiteral(" % Y"));
            QCOMPARE(e.fields[0]->minimum(), -25.0);
            QCOMPARE(e.fields[0]->maximum(), 125.0);
            QCOMPARE(e.fields[0]->decimals(), 1);
            QStringList labels;
            for (QLabel* label : e.dialog->findChildren<QLabel*>())
                labels << label->text();
            for (const char* text : {"Top left", "Top right", "Bottom right", "Bottom left", "Size (aspect locked)"})
                QVERIFY2(labels.contains(QLatin1String(text)), text);
        }, QDialogButtonBox::Cancel);
    }
};

PLOVIS_TEST_MAIN(TestKeystoneEditor)
#include "tst_keystoneeditor.moc"
