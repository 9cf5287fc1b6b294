// The guide controller and its overlays offscreen: the submenu from the settings, off by default,
// hidden with both timers stopped when nothing is to be shown, counters without guides, clipped
// and minimised widgets, resizes followed on the next turn, the counter handler before the save,
// and the adaptive recolouring against a fake presented picture.

#include "gst/video/video_surface_registry.h"
#include "previewguides/previewguidedrawing.h"
#include "previewguides/previewguidesettings.h"
#include "previewguides/widgets/previewguidecontroller.h"
#include "previewguides/widgets/previewguideoverlay.h"

#include "support/userfolders.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QTest>
#include <QTranslator>
#include <QWindow>

#include <memory>

using plovis::PreviewGuideController;
using plovis::PreviewGuideOverlay;

namespace {

// The path is a property that main() sets on the application object, so this needs a running
// QApplication and is read anew at each call.
QString settingsPath()
{
    return qApp->property("plovis.settingsFile").toString();
}

// Call this before building a Rig, whose controller reads the file while it is constructed. The
// QSettings object is destroyed on return, which writes out pending values. A failed QVERIFY here
// leaves just this helper, not the calling test.
void storeSettings(const PreviewGuideSettings& settings)
{
    QSettings store(settingsPath(), QSettings::IniFormat);
    QVERIFY(writePreviewGuideSettings(store, settings));
}

// Gives nullptr for an unknown name. The menu itself must exist, so the Rig accessors built on
// this need a Rig with a menu.
QAction* actionNamed(QMenu* menu, const QString& name)
{
    for (QAction* action : menu->actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// Guide entries are recognised by being checkable and having no object name, since the other
// toggles used here are named. The result keeps the menu order, which the tests index: entry 4 is
// the safe areas. Giving a guide action a name would drop it from this list.
QList<QAction*> guideActions(QMenu* menu)
{
    QList<QAction*> actions;
    for (QAction* action : menu->actions()) {
        if (action->isCheckable() && action->objectName().isEmpty())
            actions.append(action);
    }
    return actions;
}

// A controller window with the three previews, the ON AIR one inside a frame that can clip it.
struct Rig
{
    // The window owns the menu and the preview widgets through Qt parenthood, so the raw pointers
    // below need no deletion of their own.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QMenu* viewMenu = new QMenu(window.get());
    QWidget* edit = new QWidget(window.get());
    QWidget* frame = new QWidget(window.get());
    QWidget* onAir = new QWidget(frame);
    QWidget* aux = new QWidget(window.get());
    // Declared last and therefore destroyed first, while the window and the preview widgets still
    // exist.
    std::unique_ptr<PreviewGuideController> controller;

    explicit Rig(bool withMenu = true)
    {
        viewMenu->setObjectName(QStringLiteral("viewMenu"));
        window->setGeometry(100, 100, 900, 500);
        // Each preview is two pixels larger than a 16:9 picture, as the overlay is inset by one
        // pixel on each side: 322x182 leaves 320x180, 482x272 leaves 480x270 and 242x137 leaves
        // 240x135.
        edit->setGeometry(10, 10, 322, 182);
        frame->setGeometry(400, 10, 482, 272);
        onAir->setGeometry(0, 0, 482, 272);
        aux->setGeometry(10, 300, 242, 137);
        window->show();
        // The window is exposed before the controller is built, so the overlays start out with
        // visible widgets. On a timeout QVERIFY returns from the constructor and the controller
        // stays null.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        controller = std::make_unique<PreviewGuideController>(withMenu ? viewMenu : nullptr, edit, onAir);
        controller->attachOverlay(aux);
    }

    QMenu* menu() const { return controller->menu(); }
    QAction* onAirToggle() const { return actionNamed(menu(), QStringLiteral("previewGuidesOnAirAction")); }
    QAction* editToggle() const { return actionNamed(menu(), QStringLiteral("previewGuidesEditAction")); }
    // The argument is the counter's mask value (1, 2, 4, 8), not its position in the menu.
    QAction* counter(int bit) const { return actionNamed(menu(), QStringLiteral("previewCounterAction%1").arg(bit)); }
    PreviewGuideOverlay* onAirOverlay() const { return controller->onAirOverlay(); }
    // value(0) gives nullptr instead of asserting when no overlay is attached.
    PreviewGuideOverlay* auxOverlay() const { return controller->attachedOverlays().value(0); }
};

// Draws the overlay without its window background, so untouched pixels stay transparent. The final
// conversion undoes the premultiplied alpha: white at alpha 170 is held as 170 per channel and
// reads as 255 again afterwards, which the colour checks need.
QImage rendered(PreviewGuideOverlay* overlay)
{
    QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Builds an opaque picture with four bytes per pixel and no row padding; 96x54 gives 384 bytes per
// row and 20736 in total. The three colour bytes are equal, so their order does not matter.
plovis::PresentedSurfacePicture greyPicture(int grey, int width, int height)
{
    plovis::PresentedSurfacePicture picture;
    picture.width = width;
    picture.height = height;
    picture.bytesPerLine = width * 4;
    picture.pixels.resize(std::size_t(picture.bytesPerLine) * std::size_t(height));
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
        picture.pixels[i] = std::uint8_t(grey);
        picture.pixels[i + 1] = std::uint8_t(grey);
        picture.pixels[i + 2] = std::uint8_t(grey);
        picture.pixels[i + 3] = 255;
    }
    return picture;
}

const QList<PreviewCounterRow> kRows{{QStringLiteral("REMAIN"), QStringLiteral("00:00:10.00"), false}};

} // namespace

class TestPreviewGuideController : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so every case starts from the
    // default settings unless it stores its own. A missing file is no error.
    void init() { QFile::remove(settingsPath()); }

    void menuFromDefaultsShowsNothing()
    {
        Rig rig;
        QMenu* menu = rig.menu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("previewGuidesMenu"));
        QCOMPARE(menu->title(), QStringLiteral("Preview Guides"));
        // The guides submenu has to be the last entry of the view menu.
        QCOMPARE(rig.viewMenu->actions().last()->menu(), menu);
        QCOMPARE(guideActions(menu).size(), 7);
        QCOMPARE(guideActions(menu)[4]->text(), QStringLiteral("Action / Title Safe (93% / 90%)"));
        QCOMPARE(rig.onAirToggle()->text(), QStringLiteral("Show on ON AIR Preview (OUT 1-3 in MULTI)"));
        QCOMPARE(rig.counter(8)->text(), QStringLiteral("ON AIR Preview: Same as REMAIN TIMER"));
        QVERIFY(actionNamed(menu, QStringLiteral("previewGuidesAdaptiveAction"))->isChecked());
        // 81 is 64 + 16 + 1: the centre mark, the safe areas and the 4:3 frame. The guides are
        // preselected, yet nothing shows because both preview toggles start off.
        QCOMPARE(rig.controller->guideMask(), 81);
        QCOMPARE(rig.controller->counterMask(), 0);
        for (PreviewGuideOverlay* overlay : {rig.controller->editOverlay(), rig.onAirOverlay(), rig.auxOverlay()}) {
            QVERIFY(overlay);
            QCOMPARE(overlay->objectName(), QStringLiteral("previewGuideOverlay"));
            QVERIFY(overlay->isHidden());
            QVERIFY(!overlay->isFollowing());
            QVERIFY(!overlay->isCapturing());
            // The overlay lies on top of the preview, so without this flag it would take the mouse
            // clicks meant for the widget below.
            QVERIFY(overlay->windowFlags().testFlag(Qt::WindowTransparentForInput));
            QCOMPARE(overlay->parentWidget(), rig.window.get());
        }
        // Building the menu wrote nothing.
        QVERIFY(!QFile::exists(settingsPath()));
    }

    void onAirToggleShowsGuidesOnOnAirAndAttached()
    {
        Rig rig;
        // One toggle drives both the ON AIR overlay and the attached ones; the edit overlay has a
        // toggle of its own and must stay hidden.
        rig.onAirToggle()->setChecked(true);
        QVERIFY(rig.onAirOverlay()->isVisible());
        QVERIFY(rig.auxOverlay()->isVisible());
        QVERIFY(rig.controller->editOverlay()->isHidden());
        QVERIFY(rig.onAirOverlay()->isFollowing());
        QCOMPARE(rig.onAirOverlay()->guideMask(), 81);
        // The visible part of the widget inset by one pixel.
        QCOMPARE(rig.onAirOverlay()->geometry(),
                 QRect(rig.onAir->mapToGlobal(QPoint(1, 1)), rig.onAir->size() - QSize(2, 2)));
        // With nothing clipped the video rectangle fills the overlay and starts at its origin:
        // 482x272 less the inset gives 480x270.
        QCOMPARE(rig.onAirOverlay()->videoRect(), QRect(QPoint(0, 0), rig.onAir->size() - QSize(2, 2)));
        // The toggle is saved at once, without waiting for the controller to be destroyed.
        QCOMPARE(readPreviewGuideSettings().onAir, true);
    }

    void nothingToShowStopsBothTimers()
    {
        PreviewGuideSettings settings;
        settings.onAir = true;
        // The preview toggle is on but no guide is selected, so the overlay has nothing to draw
        // and must not keep its timers running.
        settings.guides = 0;
        storeSettings(settings);
        Rig rig;
        QCOMPARE(rig.controller->guideMask(), 0);
        QVERIFY(rig.onAirOverlay()->isHidden());
        QVERIFY(!rig.onAirOverlay()->isFollowing());
        QVERIFY(!rig.onAirOverlay()->isCapturing());
        // One guide on: it shows and follows.
        guideActions(rig.menu())[5]->setChecked(true);
        QVERIFY(rig.onAirOverlay()->isVisible());
        QVERIFY(rig.onAirOverlay()->isFollowing());
        guideActions(rig.menu())[5]->setChecked(false);
        QVERIFY(rig.onAirOverlay()->isHidden());
        QVERIFY(!rig.onAirOverlay()->isFollowing());
    }

    void countersWithoutGuides()
    {
        Rig rig;
        QList<int> modes;
        rig.controller->setCounterProvider([&modes](int mode) { modes.append(mode); });
        // Registering the provider calls it straight away with the current mask, so the caller
        // needs no separate first query.
        QCOMPARE(modes, QList<int>{0});
        rig.counter(2)->setChecked(true);
        QCOMPARE(modes, (QList<int>{0, 2}));
        rig.controller->setOnAirCounters(kRows);
        // The ON AIR guides are still off here, so the counter rows alone are enough to show the
        // overlay and start following.
        QVERIFY(rig.onAirOverlay()->isVisible());
        QVERIFY(rig.onAirOverlay()->isFollowing());
        QCOMPARE(rig.onAirOverlay()->counters(), kRows);
        // Counter rows go to the ON AIR overlay and not to attached ones, unlike the guides.
        QVERIFY(rig.auxOverlay()->isHidden());
        QVERIFY(rig.controller->editOverlay()->isHidden());
        // Counter cells are drawn, no guides.
        const QImage image = rendered(rig.onAirOverlay());
        // The layout is computed again from the same rectangle, rows and largest text size to find
        // the cell. The text size is 6 % of 270, or 16.2, and the inner margin half of that, so a
        // point 3 pixels in lies on the cell's fill, clear of the text.
        const QRectF cell = previewCounterLayout(QRectF(rig.onAirOverlay()->videoRect()), kRows, 30).cells[0];
        QVERIFY(qAlpha(image.pixel(int(cell.left() + 3), int(cell.center().y()))) > 0);
        QCOMPARE(qAlpha(image.pixel(image.width() / 2, 3)), 0);

        // Every counter off: the rows handed on are empty and the overlay hides.
        rig.counter(2)->setChecked(false);
        // The caller may go on delivering rows after the last counter is switched off. The
        // controller drops them because its mask is 0.
        rig.controller->setOnAirCounters(kRows);
        QVERIFY(rig.onAirOverlay()->counters().isEmpty());
        QVERIFY(rig.onAirOverlay()->isHidden());
        QVERIFY(!rig.onAirOverlay()->isFollowing());
    }

    void counterHandlerRunsBeforeTheSave()
    {
        Rig rig;
        QList<int> storedAtCall;
        // The provider reads the settings file from within the call, which records what was on
        // disk at that moment.
        rig.controller->setCounterProvider([&storedAtCall](int) {
            storedAtCall.append(readPreviewGuideSettings().onAirCounters);
        });
        int changes = 0;
        rig.controller->setChangeHandler([&changes] { ++changes; });
        // Unlike the counter provider, the change handler is not called when it is registered.
        QCOMPARE(changes, 0);
        rig.counter(1)->setChecked(true);
        rig.counter(4)->setChecked(true);
        // Each call saw the settings before its own toggle was saved.
        QCOMPARE(storedAtCall, (QList<int>{0, 0, 1}));
        // Both toggles are saved in the end: 1 + 4 = 5.
        QCOMPARE(readPreviewGuideSettings().onAirCounters, 5);
        QCOMPARE(changes, 2);
    }

    void settingsRoundTrip()
    {
        PreviewGuideSettings settings;
        settings.edit = true;
        settings.adaptive = false;
        // 1024 belongs to no known guide. It must be dropped on loading, which leaves 32 + 8 = 40.
        settings.guides = 32 | 8 | 1024;
        settings.onAirCounters = 9;
        storeSettings(settings);
        Rig rig;
        QVERIFY(rig.editToggle()->isChecked());
        QCOMPARE(rig.controller->guideMask(), 40);
        QCOMPARE(rig.controller->counterMask(), 9);
        QVERIFY(rig.controller->editOverlay()->isVisible());
        QVERIFY(!rig.controller->editOverlay()->isAdaptive());
        // Any toggle here saves the whole set, so the stored mask loses its unknown bit as well.
        rig.onAirToggle()->setChecked(true);
        QSettings store(settingsPath(), QSettings::IniFormat);
        QCOMPARE(store.value(QStringLiteral("previewGuides/guides")).toInt(), 40);
    }

    void clippedWidgetCoversOnlyTheVisiblePart()
    {
        Rig rig;
        rig.onAirToggle()->setChecked(true);
        // Half of the widget scrolled out of its frame to the left and above.
        rig.onAir->move(-200, -100);
        // The overlay follows on the next turn of the event loop, so its geometry is still the old
        // one until events are processed.
        QCoreApplication::processEvents();
        PreviewGuideOverlay* overlay = rig.onAirOverlay();
        // The inset picture starts at -199 in the frame and is 480 wide, so its right edge is at
        // 281. The frame cuts it at 0, which leaves 281 = 480 - 200 + 1 pixels; in height -99 +
        // 270 leaves 171.
        QCOMPARE(overlay->geometry(), QRect(rig.frame->mapToGlobal(QPoint(0, 0)), QSize(480 - 200 + 1, 270 - 100 + 1)));
        // The guides keep their place relative to the whole widget.
        QCOMPARE(overlay->videoRect(), QRect(QPoint(-199, -99), QSize(480, 270)));
        // Entirely outside: hidden.
        rig.onAir->move(-600, 0);
        QCoreApplication::processEvents();
        QVERIFY(overlay->isHidden());
        rig.onAir->move(0, 0);
        QCoreApplication::processEvents();
        QVERIFY(overlay->isVisible());
    }

    void minimisedAndHiddenWindows()
    {
        Rig rig;
        rig.onAirToggle()->setChecked(true);
        PreviewGuideOverlay* overlay = rig.onAirOverlay();
        QVERIFY(overlay->isVisible());
        rig.window->showMinimized();
        // The change of window state may arrive later than the call, so this polls instead of
        // checking once.
        QTRY_VERIFY(overlay->isHidden());
        rig.window->showNormal();
        QTRY_VERIFY(overlay->isVisible());
        rig.onAir->hide();
        QCoreApplication::processEvents();
        QVERIFY(overlay->isHidden());
        rig.onAir->show();
        QCoreApplication::processEvents();
        QVERIFY(overlay->isVisible());
        // The widget destroyed: hidden at the next follow.
        delete rig.onAir;
        // The widget's destructor has already taken it out of its frame, so tearing down the
        // window does not delete it twice. The overlay belongs to the window and has to cope with
        // its widget being gone.
        rig.onAir = nullptr;
        QTRY_VERIFY(overlay->isHidden());
    }

    void resizeFollowedOnTheNextTurn()
    {
        Rig rig;
        rig.onAirToggle()->setChecked(true);
        PreviewGuideOverlay* overlay = rig.onAirOverlay();
        // The frame shrinks together with the widget, so nothing is clipped and the overlay is
        // simply 300x200 less the inset.
        rig.frame->resize(300, 200);
        rig.onAir->resize(300, 200);
        QCoreApplication::processEvents();
        QCOMPARE(overlay->size(), QSize(298, 198));
        // Moving a top-level window sends no move event to its child widgets, whose positions in
        // the parent stay the same. The new screen position is therefore awaited with a retry.
        rig.window->move(150, 130);
        QTRY_COMPARE(overlay->pos(), rig.onAir->mapToGlobal(QPoint(1, 1)));
    }

    void equalCountersChangeNothing()
    {
        Rig rig;
        rig.counter(1)->setChecked(true);
        rig.controller->setOnAirCounters(kRows);
        PreviewGuideOverlay* overlay = rig.onAirOverlay();
        QVERIFY(overlay->isVisible());
        int paints = 0;
        struct PaintCounter : QObject
        {
            int* paints;
            explicit PaintCounter(int* p) : paints(p) {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    ++*paints;
                // Returning false lets the event through, so the overlay still paints while it is
                // being counted.
                return false;
            }
        } counter(&paints);
        // Paints still pending from the first show are flushed before the filter goes in;
        // otherwise they would be counted as repaints.
        QCoreApplication::processEvents();
        overlay->installEventFilter(&counter);
        // A different list object with equal content, so the overlay has to compare the rows
        // themselves to skip the repaint.
        rig.controller->setOnAirCounters(QList<PreviewCounterRow>(kRows));
        QCoreApplication::processEvents();
        QCOMPARE(paints, 0);
        // A single changed digit in the value must bring a repaint, which shows that the filter
        // works and the zero above means something.
        rig.controller->setOnAirCounters({{QStringLiteral("REMAIN"), QStringLiteral("00:00:09.00"), false}});
        QTRY_VERIFY(paints > 0);
        overlay->removeEventFilter(&counter);
    }

    void adaptiveRecolouring_data()
    {
        QTest::addColumn<int>("grey");
        QTest::addColumn<int>("expected");
        // The expected colours follow the bands of the adaptive colour: 100 and 150 lie in the
        // middle band and become white and black, while 20 and 230 are inverted to 255 - 20 = 235
        // and 255 - 230 = 25.
        QTest::newRow("mid-grey below 128: white") << 100 << 255;
        QTest::newRow("mid-grey from 128: black") << 150 << 0;
        QTest::newRow("dark: inverse") << 20 << 235;
        QTest::newRow("bright: inverse") << 230 << 25;
    }
    void adaptiveRecolouring()
    {
        QFETCH(int, grey);
        QFETCH(int, expected);
        PreviewGuideSettings settings;
        settings.onAir = true;
        settings.guides = PreviewGuideThirds;
        storeSettings(settings);
        Rig rig(false);
        // winId() gives the widget a native window, and that id is the key under which the fake
        // picture is registered.
        const quintptr surface = quintptr(rig.onAir->winId());
        // The picture has to be registered before the guides are switched on, because the overlay
        // looks for a capture source just once.
        plovis::setPresentedSurfacePictureForTests(surface, greyPicture(grey, 96, 54));
        // Without a menu nothing is loaded; the state comes straight from the caller.
        PreviewGuideOverlay* overlay = rig.onAirOverlay();
        overlay->setGuideState(true, PreviewGuideThirds, true);
        QVERIFY(overlay->isVisible());
        QVERIFY(overlay->hasCaptureSource());
        QVERIFY(overlay->isCapturing());
        // The first capture is already there when setGuideState returns, so the test can render
        // without waiting for a timer.
        QVERIFY(!overlay->captureImage().isNull());
        const QImage image = rendered(overlay);
        // A vertical third, away from the horizontal ones.
        const int x = int(overlay->videoRect().left() + 0.5 + (overlay->videoRect().width() - 1) / 3.0);
        const QRgb pixel = image.pixel(x, 10);
        // 170 is the alpha of the adaptive thirds pen. One step of tolerance is left for rounding
        // while blending.
        QVERIFY2(std::abs(qAlpha(pixel) - 170) <= 1, qPrintable(QString::number(qAlpha(pixel))));
        // Storing the colour premultiplied at alpha 170 and converting it back can shift a channel
        // slightly, hence the two steps of tolerance.
        QVERIFY2(std::abs(qRed(pixel) - expected) <= 2 && std::abs(qGreen(pixel) - expected) <= 2,
                 qPrintable(QStringLiteral("%1 %2").arg(qRed(pixel)).arg(qGreen(pixel))));
        // Adaptive off: fixed colours and no more capture.
        overlay->setGuideState(true, PreviewGuideThirds, false);
        QVERIFY(!overlay->isCapturing());
        QVERIFY(overlay->captureImage().isNull());
        const QRgb fixed = rendered(overlay).pixel(x, 10);
        // The fixed thirds pen is white at alpha 90, so a leftover adaptive colour would show in
        // the alpha as well.
        QCOMPARE(qAlpha(fixed), 90);
        QCOMPARE(qRed(fixed), 255);
        // The pictures are held outside the Rig, so an empty one is set to keep this picture from
        // reaching a later test whose widget gets the same id.
        plovis::setPresentedSurfacePictureForTests(surface, {});
    }

    void noPresentedSurfaceKeepsFixedColours()
    {
        Rig rig(false);
        PreviewGuideOverlay* overlay = rig.auxOverlay();
        overlay->setGuideState(true, PreviewGuideThirds, true);
        QVERIFY(overlay->isVisible());
        // No picture is registered for this widget, so the overlay shows with its fixed colours
        // and does not start the capture timer.
        QVERIFY(!overlay->hasCaptureSource());
        QVERIFY(!overlay->isCapturing());
        // The one attempt is not repeated, even once a picture appears.
        plovis::setPresentedSurfacePictureForTests(quintptr(rig.aux->winId()), greyPicture(100, 8, 8));
        // The same state is set again on purpose: a call that changes nothing must not trigger a
        // second search for a source.
        overlay->setGuideState(true, PreviewGuideThirds, true);
        QVERIFY(!overlay->isCapturing());
        plovis::setPresentedSurfacePictureForTests(quintptr(rig.aux->winId()), {});
    }

    void stopHidesForGood()
    {
        Rig rig;
        rig.onAirToggle()->setChecked(true);
        PreviewGuideOverlay* overlay = rig.onAirOverlay();
        overlay->stop();
        QVERIFY(overlay->isHidden());
        QVERIFY(!overlay->isFollowing());
        // After stop() both ways back are tried, a direct refresh and a resize of the owner window
        // that would normally make the overlay follow.
        overlay->refreshVisibility();
        rig.window->resize(800, 450);
        QCoreApplication::processEvents();
        QVERIFY(overlay->isHidden());
    }

    void destructorDeletesOverlays()
    {
        Rig rig;
        // The overlays are children of the window, which outlives the controller here. The guarded
        // pointers turn null only if the controller deletes them itself.
        QPointer<PreviewGuideOverlay> onAir = rig.onAirOverlay();
        QPointer<PreviewGuideOverlay> aux = rig.auxOverlay();
        rig.controller.reset();
        QVERIFY(!onAir);
        QVERIFY(!aux);
    }

    void withoutMenuOrWidgets()
    {
        // With null arguments the controller has no menu, no overlays and an empty mask, and the
        // calls below must all return without touching a widget.
        PreviewGuideController controller(nullptr, nullptr, nullptr);
        QVERIFY(!controller.menu());
        QVERIFY(!controller.onAirOverlay());
        QCOMPARE(controller.guideMask(), 0);
        controller.retranslate();
        controller.setOnAirCounters(kRows);
        controller.attachOverlay(nullptr);
        QVERIFY(controller.attachedOverlays().isEmpty());
    }
};

// The test has its own main() because it needs the settings path as a property and a loaded
// translation before the first controller is built.
int main(int argc, char** argv)
{
    const QString home = plovis::test::isolateUserFolders();
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set earlier. A value already given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed 96 dpi keeps fonts sized in points from changing with the screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    app.setProperty("plovis.settingsFile", QDir(home).filePath(QStringLiteral("user.ini")));
    QTranslator english;
    // The tests compare menu texts in English, so a missing translation ends the run before the
    // first test instead of failing on texts.
    if (!english.load(QStringLiteral(":/i18n/plovis_en.qm")))
        return 1;
    QCoreApplication::installTranslator(&english);
    TestPreviewGuideController test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_previewguidecontroller.moc"
