// The preview output controller on three offscreen screens: which screens get a window, what the
// engine is handed and when, which overlay images are kept and how much of them a counter change
// redraws, the NDI preview's name, suppression and shutdown.
#include "networkvideo/previewndistate.h"
#include "previewoutput/widgets/previewoutputcontroller.h"
#include "support/offscreenscreens.h"
#include "support/userfolders.h"
#include "video/previewoutputcompositor.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <optional>
#include <vector>

using plovis::PreviewOutputController;
using plovis::PreviewOutputTarget;
using plovis::PreviewScreen;

namespace {

// Runs a PreviewOutputController against real widgets on the offscreen screens and observes it in
// three places: the recorded handler calls, the two shared overlay slots and the shared NDI state.
// makeController shows a controller window, applies the settings and waits until the controller
// has started; the tests then change settings, windows or the screen list. Slots and NDI state
// live outside the controller, so init clears the dirty rectangles and cleanup shuts the
// controller down between cases. Changes made through a controller method are checked at once,
// while window moves and screen changes are waited for, with this constant as the upper limit.
constexpr int kGenerousMs = 10000;

// Returns null for an unknown name. The callers use the result unchecked, so they may pass only
// names from the screen list at the end of the file.
QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

void placeOn(QWidget* widget, const QString& screenName)
{
    QScreen* screen = screenNamed(screenName);
    // windowHandle() is null until the native window exists; asking for winId() creates it, so the
    // screen can be set before the widget is shown.
    widget->winId();
    widget->windowHandle()->setScreen(screen);
    // Keeps the widget wholly inside its screen: on PreviewB (1920,0 1920x1080) it lands at
    // 2020,100 with a size of 1720x880.
    widget->setGeometry(screen->geometry().adjusted(100, 100, -100, -100));
}

// A copy of a slot's state taken under its mutex, so that tests can compare it without holding the
// lock.
struct SlotState
{
    bool used = false;
    bool hasPixels = false;
    QRect dirty;
};

SlotState slotState(int index)
{
    PreviewOverlaySlot& slot = previewOverlaySlot(index);
    QMutexLocker lock(&slot.mutex);
    // The result is built before the lock is released, so the three values belong to the same
    // moment.
    return {slot.hasImage, !slot.image.isNull(), slot.dirtyRect};
}

// What the engine does after an upload: nothing new in the slot.
void consumeSlots()
{
    for (int index = 0; index < 2; ++index) {
        PreviewOverlaySlot& slot = previewOverlaySlot(index);
        QMutexLocker lock(&slot.mutex);
        // Only the dirty rectangle is reset; the image and its flag stay. A rectangle found later
        // therefore comes from a redraw after this call.
        slot.dirtyRect = QRect();
    }
}

// Only the first letter of an entry counts: "C+g" becomes PreviewC with guides, and "Z" becomes
// PreviewZ, which matches no screen. Order and duplicates are kept.
QList<PreviewOutputScreen> screensOf(const QStringList& spec)
{
    // "B" or "B+g" (with guides), screen names "PreviewA".."PreviewC".
    QList<PreviewOutputScreen> screens;
    for (const QString& entry : spec)
        screens.append({QStringLiteral("Preview") + entry.left(1), entry.endsWith(QLatin1String("+g"))});
    return screens;
}

// One run of the target handler, with its own copy of the list.
struct HandlerCall
{
    std::vector<PreviewOutputTarget> targets;
    QStringList aliveWindows;  // preview windows still existing while the handler ran
};

QStringList aliveWindowScreens(const QList<QPointer<QWidget>>& windows)
{
    QStringList names;
    // A QPointer turns null when its window is destroyed, so closed windows drop out; the rest
    // keep the order in which they were first seen.
    for (const QPointer<QWidget>& window : windows) {
        if (window)
            names.append(window->property("screenName").toString());
    }
    return names;
}

} // namespace

class PreviewOutputControllerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> controllerWindow;
    // Stays empty unless a case puts a program output on a screen.
    std::unique_ptr<QWidget> programWindow;
    std::unique_ptr<PreviewOutputController> controller;
    QList<HandlerCall> calls;
    // Grows during a test and is emptied in init; entries of destroyed windows remain as null
    // pointers.
    QList<QPointer<QWidget>> seenWindows;

    void makeController(const PreviewOutputSettings& settings, const QString& controllerScreen = QStringLiteral("PreviewA"))
    {
        controllerWindow = std::make_unique<QWidget>();
        placeOn(controllerWindow.get(), controllerScreen);
        // The window has to be visible, or the controller would not start and the wait below would
        // run out.
        controllerWindow->show();
        controller = std::make_unique<PreviewOutputController>(
            controllerWindow.get(), [this](const std::vector<PreviewOutputTarget>& targets) {
                // Tag new windows first, so that the list of living windows taken on the next line
                // includes them.
                remember();
                calls.append({targets, aliveWindowScreens(seenWindows)});
            });
        controller->applySettings(settings);
        QVERIFY(QTest::qWaitFor([this] { return controller->isStarted(); }, kGenerousMs));
        // Picks up windows that were not yet listed when the handler last ran.
        remember();
    }

    // Every window the controller made, tagged with its screen, so the handler can tell which
    // of them were still alive when it ran.
    void remember()
    {
        // The handler calls this too, and the member is still empty until make_unique has
        // returned.
        if (!controller)
            return;
        const QMap<QString, QWidget*> open = controller->windows();
        for (auto it = open.cbegin(); it != open.cend(); ++it) {
            // This runs many times over the same windows; the property marks those already
            // recorded, so each is appended once. A recreated window has no mark and gets its own
            // entry.
            if (!it.value()->property("screenName").isValid()) {
                it.value()->setProperty("screenName", it.key());
                seenWindows.append(it.value());
            }
        }
    }

    // QMap keys come out sorted, so expected lists are in name order whatever the order of the
    // ticked screens.
    QStringList openScreens() const { return controller->windows().keys(); }

private slots:
    void init()
    {
        calls.clear();
        seenWindows.clear();
        consumeSlots();
    }

    void cleanup()
    {
        // settingsRoundTrip creates no controller, hence the check.
        if (controller)
            controller->shutdown();
        // The controller goes before the window whose raw pointer it was given.
        controller.reset();
        programWindow.reset();
        controllerWindow.reset();
        // A screen list injected by one case must not reach the next.
        PreviewOutputController::setScreenSourceForTests({});
    }

    void windowsTargetsAndImagesFollowTheSettings_data()
    {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<bool>("ndi");
        QTest::addColumn<bool>("ndiGuides");
        QTest::addColumn<QString>("programScreen");  // empty: no program window
        QTest::addColumn<QStringList>("windows");
        // One flag for each expected target, in the same order as the windows column.
        QTest::addColumn<QList<bool>>("targetGuides");
        // Slot 0 is the image without guides, slot 1 the one with them; each is expected only if a
        // shown screen or the NDI preview uses it.
        QTest::addColumn<bool>("slot0");
        QTest::addColumn<bool>("slot1");

        QTest::newRow("nothing ticked, NDI off: no window, both images released")
            << QStringList() << false << false << QString() << QStringList() << QList<bool>() << false << false;
        QTest::newRow("the controller sits on the only ticked screen")
            << QStringList{"A"} << false << false << QString() << QStringList() << QList<bool>() << false << false;
        QTest::newRow("the program window sits on the ticked screen")
            << QStringList{"B"} << false << false << QStringLiteral("PreviewB") << QStringList() << QList<bool>()
            << false << false;
        QTest::newRow("a ticked screen that is not connected")
            << QStringList{"Z"} << false << false << QString() << QStringList() << QList<bool>() << false << false;
        // Ticked as C, B but expected as B, C: targets follow the screen names, so the flags read
        // false, true.
        QTest::newRow("two screens with different guides use both images")
            << QStringList{"C+g", "B"} << false << false << QString() << QStringList{"PreviewB", "PreviewC"}
            << QList<bool>{false, true} << true << true;
        // Both entries count for the images, only the later one for the target.
        QTest::newRow("a screen ticked twice: the later guides flag wins")
            << QStringList{"B", "B+g"} << false << false << QString() << QStringList{"PreviewB"} << QList<bool>{true}
            << true << true;
        // NDI needs an image but neither a window nor a target, so both lists stay empty.
        QTest::newRow("NDI alone without guides draws image 0 only")
            << QStringList() << true << false << QString() << QStringList() << QList<bool>() << true << false;
        QTest::newRow("NDI alone with guides draws image 1 only")
            << QStringList() << true << true << QString() << QStringList() << QList<bool>() << false << true;
    }

    void windowsTargetsAndImagesFollowTheSettings()
    {
        QFETCH(QStringList, ticked);
        QFETCH(bool, ndi);
        QFETCH(bool, ndiGuides);
        QFETCH(QString, programScreen);
        QFETCH(QStringList, windows);
        QFETCH(QList<bool>, targetGuides);
        QFETCH(bool, slot0);
        QFETCH(bool, slot1);

        if (!programScreen.isEmpty()) {
            // Created before the controller, so that its screen is already taken when the first
            // windows are chosen. The test passes the controller no pointer to it; the object name
            // is the only mark it sets.
            programWindow = std::make_unique<QWidget>();
            programWindow->setObjectName(QStringLiteral("programVideoWindow"));
            placeOn(programWindow.get(), programScreen);
            programWindow->show();
        }
        PreviewOutputSettings settings;
        settings.screens = screensOf(ticked);
        settings.ndiEnabled = ndi;
        settings.ndiGuides = ndiGuides;
        makeController(settings);

        QCOMPARE(openScreens(), windows);
        QVERIFY(!calls.isEmpty());
        const std::vector<PreviewOutputTarget>& targets = calls.last().targets;
        // Equal sizes are checked first because the loop indexes both lists. The casts give
        // QCOMPARE two operands of one type.
        QCOMPARE(int(targets.size()), int(targetGuides.size()));
        // Values come in key order, so index i means the same screen here, in the targets and in
        // the expected names.
        const QList<QWidget*> open = controller->windows().values();
        for (int i = 0; i < int(targets.size()); ++i) {
            QCOMPARE(targets.at(std::size_t(i)).guides, targetGuides.at(i));
            auto* surface = open.at(i)->findChild<QWidget*>(QStringLiteral("previewOutputSurface"));
            QVERIFY(surface);
            // The engine is handed the native handle of the inner surface, not that of the
            // top-level window.
            QCOMPARE(targets.at(std::size_t(i)).window, quintptr(surface->winId()));
            // The preview covers its whole screen, unlike the inset windows made by placeOn.
            QCOMPARE(open.at(i)->geometry(), screenNamed(windows.at(i))->geometry());
        }
        QCOMPARE(slotState(0).used, slot0);
        QCOMPARE(slotState(1).used, slot1);
        // A released image holds no pixels; a kept one is the full 1920x1080 picture.
        QCOMPARE(slotState(0).hasPixels, slot0);
        QCOMPARE(slotState(1).hasPixels, slot1);
        if (slot0)
            QCOMPARE(slotState(0).dirty, QRect(0, 0, 1920, 1080));
    }

    void nothingShowsBeforeTheControllerWindowIsVisible()
    {
        controllerWindow = std::make_unique<QWidget>();
        placeOn(controllerWindow.get(), QStringLiteral("PreviewA"));
        controller = std::make_unique<PreviewOutputController>(
            controllerWindow.get(), [this](const std::vector<PreviewOutputTarget>& t) { calls.append({t, {}}); });
        PreviewOutputSettings settings;
        settings.screens = screensOf({"B"});
        // Applying settings is not enough to start: with the controller window hidden there is no
        // window and no handler call, not even one with an empty list.
        controller->applySettings(settings);
        QTest::qWait(1200);  // two polls with the window hidden
        QVERIFY(!controller->isStarted());
        QVERIFY(calls.isEmpty());
        QVERIFY(openScreens().isEmpty());
        controllerWindow->show();
        // Showing the window is the only trigger; the settings applied earlier take effect without
        // a second call.
        QVERIFY(QTest::qWaitFor([this] { return openScreens() == QStringList{"PreviewB"}; }, kGenerousMs));
    }

    void movingTheControllerWindowOpensAndClosesThePreview()
    {
        PreviewOutputSettings settings;
        settings.screens = screensOf({"B"});
        // The controller starts on the very screen that is ticked, so no preview may open there
        // yet.
        makeController(settings, QStringLiteral("PreviewB"));
        QVERIFY(openScreens().isEmpty());
        placeOn(controllerWindow.get(), QStringLiteral("PreviewA"));
        // Nothing tells the controller about the move; it has to notice by itself while the event
        // loop runs.
        QVERIFY(QTest::qWaitFor([this] { return openScreens() == QStringList{"PreviewB"}; }, kGenerousMs));
        // The program output moving onto the ticked screen takes it away again.
        programWindow = std::make_unique<QWidget>();
        programWindow->setObjectName(QStringLiteral("programVideoWindow"));
        placeOn(programWindow.get(), QStringLiteral("PreviewB"));
        programWindow->show();
        QVERIFY(QTest::qWaitFor([this] { return openScreens().isEmpty(); }, kGenerousMs));
        QVERIFY(calls.last().targets.empty());
    }

    void unpluggedScreensCloseAfterTheShorterListAndComeBack()
    {
        QList<PreviewScreen> screens;
        for (QScreen* screen : QGuiApplication::screens())
            screens.append({screen->name(), screen->geometry(), screen});
        QList<PreviewScreen> fake = screens;
        // The lambda reads the list by reference, so editing it later acts like plugging or
        // unplugging a screen. It is set before the controller exists, so the first window choice
        // already uses it.
        PreviewOutputController::setScreenSourceForTests([&fake] { return fake; });
        PreviewOutputSettings settings;
        settings.screens = screensOf({"B", "C"});
        makeController(settings);
        QCOMPARE(openScreens(), (QStringList{"PreviewB", "PreviewC"}));

        fake.removeIf([](const PreviewScreen& s) { return s.name == QLatin1String("PreviewC"); });
        // Taken before the event loop runs again, so the handler call caused by the removal is
        // still to come.
        const int before = int(calls.size());
        QVERIFY(QTest::qWaitFor([this] { return openScreens() == QStringList{"PreviewB"}; }, kGenerousMs));
        // The handler got the list without C while C's window still existed.
        QCOMPARE(int(calls.size()), before + 1);
        QCOMPARE(int(calls.last().targets.size()), 1);
        // With the next check this fixes the order: the shorter list goes out while C's window
        // still exists, and only then is the window destroyed. The other way round, the engine
        // would still hold a handle to a window that is gone.
        QVERIFY(calls.last().aliveWindows.contains(QStringLiteral("PreviewC")));
        QVERIFY(!aliveWindowScreens(seenWindows).contains(QStringLiteral("PreviewC")));

        fake = screens;
        QVERIFY(QTest::qWaitFor([this] { return openScreens() == QStringList{"PreviewB", "PreviewC"}; }, kGenerousMs));
        QCOMPARE(PreviewOutputSettings::load().screens.size(), 0);  // the settings were never written
        // Unplugging does not untick a screen: the controller keeps both entries, which is how C
        // could come back above.
        QCOMPARE(controller->settings().screens, screensOf({"B", "C"}));
    }

    void aResolutionChangeRecreatesTheWindow()
    {
        QList<PreviewScreen> fake;
        for (QScreen* screen : QGuiApplication::screens())
            fake.append({screen->name(), screen->geometry(), screen});
        PreviewOutputController::setScreenSourceForTests([&fake] { return fake; });
        PreviewOutputSettings settings;
        settings.screens = screensOf({"C"});
        makeController(settings);
        const QPointer<QWidget> first = controller->windows().value(QStringLiteral("PreviewC"));
        QVERIFY(first);
        const QPointer<QWidget> untouched = first;
        for (PreviewScreen& screen : fake) {
            if (screen.name == QLatin1String("PreviewC"))
                screen.geometry.setSize(QSize(1024, 768));
        }
        // The old window must be destroyed, not resized; the pointer turns null only in that case.
        QVERIFY(QTest::qWaitFor([&] { return !untouched; }, kGenerousMs));
        QWidget* second = controller->windows().value(QStringLiteral("PreviewC"));
        QVERIFY(second);
        // The new size comes from the injected list, since the real screen is still 1280x720.
        QCOMPARE(second->geometry().size(), QSize(1024, 768));
    }

    void audioOnlyClosesEverythingAndRestoresIt()
    {
        PreviewOutputSettings settings;
        settings.screens = screensOf({"B+g"});
        settings.ndiEnabled = true;
        settings.ndiName = QStringLiteral("Stage");
        makeController(settings);
        QCOMPARE(openScreens(), QStringList{"PreviewB"});
        // No waiting after this call: windows, targets, images and NDI state must all have changed
        // when it returns.
        controller->setSuppressed(true);
        QVERIFY(openScreens().isEmpty());
        QVERIFY(calls.last().targets.empty());
        QVERIFY(!slotState(0).used && !slotState(1).used);
        {
            // The lock ends with this block, so it is not held while setSuppressed(false) changes
            // the state again.
            std::lock_guard lock(previewNdiState().mutex);
            QVERIFY(!previewNdiState().enabled);
        }
        controller->setSuppressed(false);
        // Everything returns from the settings the controller kept; they are not applied a second
        // time.
        QCOMPARE(openScreens(), QStringList{"PreviewB"});
        QCOMPARE(int(calls.last().targets.size()), 1);
        // Both images are needed again: B uses the one with guides, the NDI preview the one
        // without.
        QVERIFY(slotState(0).used && slotState(1).used);
        std::lock_guard lock(previewNdiState().mutex);
        QVERIFY(previewNdiState().enabled);
        QCOMPARE(previewNdiState().name, QStringLiteral("Stage"));
    }

    void theNdiPreviewName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sent");
        QTest::newRow("empty") << QString() << QStringLiteral("Orvane-NDI-PREVIEW");
        // Blanks and tabs are trimmed before the name is tested for emptiness, so this gives the
        // same fallback as an empty name.
        QTest::newRow("blanks only") << QStringLiteral(" \t  ") << QStringLiteral("Orvane-NDI-PREVIEW");
        // Only the ends are trimmed; the blank inside the name stays.
        QTest::newRow("trimmed") << QStringLiteral("  Hall B ") << QStringLiteral("Hall B");
    }

    void theNdiPreviewName()
    {
        QFETCH(QString, stored);
        QFETCH(QString, sent);
        PreviewOutputSettings settings;
        settings.ndiEnabled = true;
        settings.ndiName = stored;
        makeController(settings);
        std::lock_guard lock(previewNdiState().mutex);
        QVERIFY(previewNdiState().enabled);
        QCOMPARE(previewNdiState().name, sent);
    }

    void counterChangesRedrawOnlyWhatTheyMust_data()
    {
        QTest::addColumn<QList<PreviewCounterRow>>("next");
        QTest::addColumn<QRect>("redrawn");
        const QList<PreviewCounterRow> start{{"REM", "00:10", false}, {"TC", "01:00:00:00", false}};
        // The empty rectangle is what consumeSlots leaves behind, so it means that no drawing took
        // place.
        QTest::newRow("equal rows redraw nothing") << start << QRect();
        // Same number of rows, one changed: only the band is redrawn, the bottom 324 of 1080 lines
        // (756 + 324 = 1080), or 30 percent of the picture.
        QTest::newRow("a new value redraws the counter band")
            << QList<PreviewCounterRow>{{"REM", "00:09", true}, {"TC", "01:00:00:00", false}}
            << QRect(0, 756, 1920, 324);
        // A different number of rows goes past the band and redraws the full picture, even though
        // the first two rows are unchanged.
        QTest::newRow("one more row redraws everything")
            << QList<PreviewCounterRow>{{"REM", "00:10", false}, {"TC", "01:00:00:00", false}, {"", "3", false}}
            << QRect(0, 0, 1920, 1080);
        QTest::newRow("one row fewer redraws everything")
            << QList<PreviewCounterRow>{{"REM", "00:10", false}} << QRect(0, 0, 1920, 1080);
    }

    void counterChangesRedrawOnlyWhatTheyMust()
    {
        QFETCH(QList<PreviewCounterRow>, next);
        QFETCH(QRect, redrawn);
        PreviewOutputSettings settings;
        // One screen without guides and one with them keep both images in use, so both slots can
        // be checked.
        settings.screens = screensOf({"B", "C+g"});
        makeController(settings);
        controller->setOnAirCounters({{"REM", "00:10", false}, {"TC", "01:00:00:00", false}});
        // Clears the rectangle left by the first drawing and the starting rows; otherwise it would
        // hide how little the next change redraws.
        consumeSlots();
        controller->setOnAirCounters(next);
        QCOMPARE(slotState(0).dirty, redrawn);
        QCOMPARE(slotState(1).dirty, redrawn);
        // A guide mask change redraws everything; the same mask again nothing.
        consumeSlots();
        controller->setGuideMask(32);
        QCOMPARE(slotState(1).dirty, QRect(0, 0, 1920, 1080));
        consumeSlots();
        controller->setGuideMask(32);
        QCOMPARE(slotState(1).dirty, QRect());
    }

    // Guides only in image 1, counters in both, two-pixel lines at 1920x1080.
    void theImagesCarryGuidesAndCounters()
    {
        PreviewOutputSettings settings;
        settings.screens = screensOf({"B", "C+g"});
        makeController(settings);
        controller->setGuideMask(32);  // rule of thirds: a vertical line at x = 640
        controller->setOnAirCounters({{"REM", "00:10", false}});
        // Each pixel takes four bytes with alpha last, so x = 640 is read at byte 2563 of its
        // line. Zero means nothing was drawn there.
        const auto alphaAt = [](int slot, int x, int y) {
            PreviewOverlaySlot& overlay = previewOverlaySlot(slot);
            QMutexLocker lock(&overlay.mutex);
            return int(overlay.image.scanLine(y)[std::size_t(x) * 4 + 3]);
        };
        const auto litInBand = [](int slot) {
            PreviewOverlaySlot& overlay = previewOverlaySlot(slot);
            QMutexLocker lock(&overlay.mutex);
            int lit = 0;
            for (int y = 756; y < 1080; ++y) {
                for (int x = 0; x < 1920; ++x)
                    lit += overlay.image.scanLine(y)[std::size_t(x) * 4 + 3] != 0;
            }
            return lit;
        };
        // A two-pixel line around x = 640 (1920 / 3) may fall on 639 or 640, so either is
        // accepted; 643 must already be clear, which limits the width.
        QVERIFY(alphaAt(1, 640, 100) > 0 || alphaAt(1, 639, 100) > 0);
        QCOMPARE(alphaAt(1, 643, 100), 0);
        QCOMPARE(alphaAt(0, 640, 100), 0);
        QCOMPARE(alphaAt(0, 639, 100), 0);
        // Image 0 has no guides, so its lit pixels come from the counters alone; the count for
        // image 1 also includes guide lines crossing the band.
        QVERIFY(litInBand(0) > 1000);
        QVERIFY(litInBand(1) > 1000);
        // A band-only redraw keeps the thirds line crossing the band.
        controller->setOnAirCounters({{"REM", "00:09", false}});
        QVERIFY(alphaAt(1, 640, 1000) > 0 || alphaAt(1, 639, 1000) > 0);
        controller->setOnAirCounters({});
        // Only image 0 can be empty here, because image 1 still shows its guides in the band.
        QCOMPARE(litInBand(0), 0);
    }

    void shutdownOnceAndForAll()
    {
        PreviewOutputSettings settings;
        settings.screens = screensOf({"B"});
        settings.ndiEnabled = true;
        makeController(settings);
        const QPointer<QWidget> window = controller->windows().value(QStringLiteral("PreviewB"));
        QVERIFY(window);
        controller->shutdown();
        // The window is already destroyed when shutdown returns, not left for a later event.
        QVERIFY(!window);
        QVERIFY(calls.last().targets.empty());
        QVERIFY(!slotState(0).used && !slotState(1).used);
        // Counted after the first shutdown: its own empty list is included, and none of the calls
        // below may add another.
        const int handled = int(calls.size());
        controller->shutdown();
        controller->applySettings(settings);
        controller->setSuppressed(false);
        controller->reconcileWindows();
        QTest::qWait(700);  // a poll after the shutdown changes nothing either
        QCOMPARE(int(calls.size()), handled);
        QVERIFY(openScreens().isEmpty());
        std::lock_guard lock(previewNdiState().mutex);
        QVERIFY(!previewNdiState().enabled);
    }

    void settingsRoundTrip()
    {
        PreviewOutputSettings settings;
        // One name appears twice with different flags: saving must keep order and duplicates, not
        // merge them by name.
        settings.screens = {{QStringLiteral("HDMI-1"), true}, {QStringLiteral("DP-2"), false},
                            {QStringLiteral("HDMI-1"), false}};
        settings.ndiGuides = true;
        settings.ndiEnabled = true;  // the registry's keys: not written here
        settings.ndiName = QStringLiteral("X");
        settings.save();
        const PreviewOutputSettings loaded = PreviewOutputSettings::load();
        QCOMPARE(loaded.screens, settings.screens);
        QVERIFY(loaded.ndiGuides);
        // Set to true above and false after loading, which shows that save leaves this key out.
        QVERIFY(!loaded.ndiEnabled);
        QVERIFY(loaded.ndiName.isEmpty());
        // Stored settings outlive this test, so the defaults are put back; the unplugging test
        // expects to load an empty screen list.
        PreviewOutputSettings{}.save();
    }
};

// Three screens side by side without overlap, at x = 0, 1920 and 3840. PreviewC is smaller, so a
// window given the wrong screen's size is noticed, and the scale of 1 makes widget coordinates
// equal to pixels.
PLOVIS_TEST_MAIN_WITH_SCREENS(PreviewOutputControllerTest, R"({"screens": [
            {"name": "PreviewA", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "PreviewB", "x": 1920, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "PreviewC", "x": 3840, "y": 0, "width": 1280, "height": 720, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
        ]})")

#include "tst_previewoutputcontroller.moc"
