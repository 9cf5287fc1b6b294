/*
 * Runs the controller against simulated panels on a simulated HID bus and checks its callbacks,
 * log lines, status and the images that reach the panels. A test plugs panels, writes the settings
 * file, makes the controller and calls reloadSettings(); panels are then found when the test calls
 * list() on the backend. Input goes either through the bus, which needs the event loop to turn, or
 * through report(), which reaches the controller at once and suits tests on a fake clock. The
 * callbacks record into calls_ and then run an optional hook, through which a test acts from
 * inside an input event.
 */
#include "streamdeck/simulated/simulatedstreamdeck.h"
#include "streamdeck/streamdeckcontroller.h"
#include "streamdeck/streamdeckconfig.h"
#include "streamdeck/streamdeckhid.h"
#include "streamdeck/streamdeckimages.h"

#include "app/applog.h"
#include "app/applog_p.h"
#include "platform/hid/simulatedhidbus.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <QScopeGuard>

#include <atomic>
#include <memory>
#include <thread>

using namespace plovis;
using namespace plovis::streamDeck;
using plovis::platform::SimulatedHidBus;

namespace {

// Family numbers as streamDeckFamily() takes them and as connectedFamily() returns them.
constexpr int kMini = 0;
constexpr int kNeo = 1;
constexpr int kXl = 3;
constexpr int kPlus = 4;

// Lists only when the test says so; devices are the HID layer's own, on the simulated bus.
class ListingBackend final : public Backend
{
public:
    // The inner HID backend is used for creating devices and is not started, so no list arrives
    // that the test did not ask for.
    explicit ListingBackend(std::shared_ptr<SimulatedHidBus> bus) : bus_(bus), hid_(createHidBackend(bus)) {}
    // Starting and stopping are counted and have no other effect, so list() still emits after
    // stop(). That is how a late list is imitated.
    void start() override { ++starts; }
    void stop() override { ++stops; }
    std::unique_ptr<Device> createDevice(const DeviceInfo& info) override
    {
        // Counts attempts to open a panel, including those that fail later.
        ++creates;
        std::unique_ptr<Device> device = hid_->createDevice(info);
        // Ownership goes to the caller; the QPointer turns null on deletion, which shows when the
        // controller has let the device go.
        devices.append(device.get());
        return device;
    }
    bool allDevicesGone() const
    {
        // An empty list also gives true, so check creates first when a device is expected to have
        // existed.
        return std::all_of(devices.begin(), devices.end(), [](const QPointer<Device>& d) { return d.isNull(); });
    }
    // Reads the bus at the moment of the call. Plugging or unplugging alone is not announced as a
    // list; the second argument says whether the vendor's own software is running.
    void list(bool elgato = false) { emit devicesEnumerated(enumerateStreamDeckDevices(*bus_), elgato); }

    int starts = 0;
    int stops = 0;
    int creates = 0;
    // In order of creation, with deleted devices left in place as null, so last() is the newest
    // device and not necessarily a live one.
    QList<QPointer<Device>> devices;

private:
    std::shared_ptr<SimulatedHidBus> bus_;
    std::unique_ptr<Backend> hid_;
};

// What the controller asked the application to do, in the order it asked; init() empties it for
// each test.
struct Calls
{
    QStringList actions;
    QList<QPair<QString, int>> turns;
    QStringList resets;
};

} // namespace

class TestStreamDeckController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void disabledAtStartOpensNothing();
    void enablingOpensAndPaintsEveryPanel();
    void miniKeyRunsItsAction();
    void neoTouchKeysPage();
    void plusDialsAndDrags_data();
    void plusDialsAndDrags();
    void onePageLayoutNeverPages();
    void fewerPagesClampThePage();
    void unplug_data();
    void unplug();
    void repeatedOpenFailuresWarnOnce();
    void elgatoSoftwareChanges();
    void staleListsIgnored();
    void stopIsFinal();
    void removedInsideItsOwnReport_data();
    void removedInsideItsOwnReport();
    void removeAllPanelsOverlapsTheStops();
    void aFloodingPanelSetsOffFewActions();
    void aLongKeyFloodLeavesTheEarlierShowsLogs();
    void fastDialTurnsAreSummed_data();
    void fastDialTurnsAreSummed();
    void aLongDialFloodLeavesTheEarlierShowsLogs();

private:
    void writeConfig(bool enabled, const QJsonObject& layouts = {}, int brightness = 70);
    QString plug(int family, const QString& path);
    // The path must have been plugged in this test, since an unknown one gives a null pointer to
    // dereference. Plugging the same path again puts a new panel in its place.
    SimulatedStreamDeck& panel(const QString& path) { return *panels_.value(path); }
    void makeController();
    void connectPanel(int family, const QString& path);
    // Hands `report` to the controller as the panel's device would, at once on this thread.
    void report(const QByteArray& report);

    QTemporaryDir dir_;
    std::shared_ptr<SimulatedHidBus> bus_;
    QMap<QString, std::shared_ptr<SimulatedStreamDeck>> panels_;
    // Owned by controller_ and valid as long as the controller lives.
    ListingBackend* backend_ = nullptr;
    std::unique_ptr<StreamDeckController> controller_;
    Calls calls_;
    // Handed out by the state callback. A test changes it and waits for the controller to ask
    // again; nothing announces the change.
    DeckState state_;
    // Run from inside the controller's callback, after the call was recorded, so a hook can remove
    // the panel whose event is being handled.
    std::function<void(const QString&)> onAction_;
    std::function<void(const QString&, int)> onTurn_;
};

void TestStreamDeckController::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Points the application at the temporary file that writeConfig() writes, so reloadSettings()
    // reads the test's values and not the user's.
    qApp->setProperty("plovis.settingsFile", dir_.filePath(QStringLiteral("user.ini")));
}

void TestStreamDeckController::init()
{
    bus_ = std::make_shared<SimulatedHidBus>();
    panels_.clear();
    calls_ = {};
    state_ = {};
    // Hooks capture locals of the test that set them, so they must not live on into the next test.
    onAction_ = {};
    onTurn_ = {};
    // The folder is shared by the tests of this run, so settings left by the test before are
    // removed.
    QFile::remove(dir_.filePath(QStringLiteral("user.ini")));
}

void TestStreamDeckController::cleanup()
{
    // Destroying the controller destroys the backend with it, so the plain pointer is cleared
    // right after. This also runs when a test has failed half way.
    controller_.reset();
    backend_ = nullptr;
}

void TestStreamDeckController::writeConfig(bool enabled, const QJsonObject& layouts, int brightness)
{
    QJsonObject config = defaultStreamDeckConfig();
    config.insert(QStringLiteral("enabled"), enabled);
    config.insert(QStringLiteral("brightness"), brightness);
    // An empty object leaves each family on its default layout.
    config.insert(QStringLiteral("layouts"), layouts);
    // The settings object is local: it writes the file when it is destroyed on return, before the
    // caller reloads.
    QSettings store(dir_.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
    store.setValue(QStringLiteral("streamDeck/control"), config.toVariantMap());
}

QString TestStreamDeckController::plug(int family, const QString& path)
{
    auto deck = std::make_shared<SimulatedStreamDeck>(family);
    // The bus and panels_ share the same panel, so a test can build its reports and look at what
    // was written to it. The controller learns of it at the next list().
    bus_->plug(deck->nodeSpec(path, deck));
    panels_.insert(path, deck);
    return path;
}

void TestStreamDeckController::makeController()
{
    auto backend = std::make_unique<ListingBackend>(bus_);
    // Taken before the unique_ptr is moved into the controller, as it is null afterwards.
    backend_ = backend.get();
    // The members are filled by position: state, key action, dial turn, dial reset. Changing the
    // order in StreamDeckCallbacks changes which lambda gets which call.
    StreamDeckCallbacks callbacks{
        [this] { return state_; },
        [this](const QString& id) {
            // Recorded before the hook runs, so the call counts even when the hook takes the panel
            // away.
            calls_.actions.append(id);
            if (onAction_)
                onAction_(id);
        },
        [this](const QString& id, int ticks) {
            calls_.turns.append({id, ticks});
            if (onTurn_)
                onTurn_(id, ticks);
        },
        [this](const QString& id) { calls_.resets.append(id); }};
    // No settings are read yet; the test calls reloadSettings() when its log capture and spies are
    // in place.
    controller_ = std::make_unique<StreamDeckController>(std::move(backend), std::move(callbacks));
}

// A controller with control on and one panel connected and painted.
void TestStreamDeckController::connectPanel(int family, const QString& path)
{
    plug(family, path);
    // A second call in the same test reuses the controller and settings, which is how two panels
    // get connected.
    if (!controller_) {
        writeConfig(true);
        makeController();
        controller_->reloadSettings();
    }
    backend_->list();
    // Waits for the first image of the last key as the sign that the panel is painted. A failure
    // here returns from this helper alone, so callers check currentTestFailed() before going on.
    QTRY_COMPARE_WITH_TIMEOUT(panel(path).completedKeyImages(streamDeckFamily(family).keyCount - 1), 1, 10000);
}

void TestStreamDeckController::disabledAtStartOpensNothing()
{
    plug(kXl, QStringLiteral("a"));
    writeConfig(false);
    makeController();
    plovis::test::LogCapture log;
    controller_->reloadSettings();
    QVERIFY(log.contains(QStringLiteral("STREAMDECK settings enabled=0 brightness=70")));
    // A list that arrives while control is off must not open the panel it names.
    backend_->list();
    QCOMPARE(backend_->starts, 0);
    QCOMPARE(backend_->creates, 0);
    const StreamDeckController::Status status = controller_->status();
    QVERIFY(!status.enabled);
    QVERIFY(status.devices.isEmpty());
    QVERIFY(status.errors.isEmpty());
    // With no panel connected the optional is empty.
    QVERIFY(!controller_->connectedFamily());
}

void TestStreamDeckController::enablingOpensAndPaintsEveryPanel()
{
    // Plugged in the opposite order to their paths, so the check on connectedFamily() shows that
    // sorting decides and not the order of plugging.
    plug(kNeo, QStringLiteral("b-neo"));
    plug(kMini, QStringLiteral("a-mini"));
    writeConfig(true, {}, 40);
    makeController();
    QSignalSpy statusChanged(controller_.get(), &StreamDeckController::statusChanged);
    plovis::test::LogCapture log;
    controller_->reloadSettings();
    QCOMPARE(backend_->starts, 1);
    // The change of settings and the list are each reported before the call returns, hence plain
    // comparisons; the opening finishes later and has to be waited for.
    QCOMPARE(statusChanged.size(), 1);
    backend_->list();
    QCOMPARE(statusChanged.size(), 2);
    QTRY_COMPARE(controller_->status().devices.size(), 2);
    QVERIFY(statusChanged.size() >= 4); // the list, then each opened
    QCOMPARE(*controller_->connectedFamily(), kMini); // "a-mini" sorts first
    for (const DeviceInfo& info : controller_->status().devices) {
        // The product id is written as four hex digits padded with zeros, so 0x80 would read as
        // 0080.
        QVERIFY(log.contains(QStringLiteral("STREAMDECK connected %1 (PID 0x%2)")
                                 .arg(info.modelName)
                                 .arg(info.productId, 4, 16, QLatin1Char('0'))));
    }

    // Each panel shows its own family's default page, every key, and the neo its display.
    for (const QString& path : {QStringLiteral("a-mini"), QStringLiteral("b-neo")}) {
        const StreamDeckFamily& family = panel(path).family();
        const QJsonObject layout = streamDeckLayoutFor(defaultStreamDeckConfig(), family.number);
        const QJsonArray page = layout.value(QStringLiteral("pages")).toArray().at(0).toArray();
        const int pages = int(layout.value(QStringLiteral("pages")).toArray().size());
        for (int key = 0; key < family.keyCount; ++key) {
            // The expected tile is rendered and encoded here for the empty state and page 0, then
            // compared byte for byte with what the panel received.
            const QImage tile = renderKeyTile(page.at(key).toString(QStringLiteral("None")), DeckState{},
                                              DeckPageInfo{0, pages}, family.keyImageSize);
            QTRY_COMPARE(panel(path).keyImageBytes(key), encodeKeyImage(family, tile));
        }
        QTRY_COMPARE(panel(path).brightness(), 40);
    }
    QTRY_COMPARE(panel(QStringLiteral("b-neo")).lcdImageBytes(),
                 encodeLcdImage(streamDeckFamily(kNeo), renderInfoLcd(DeckState{}, streamDeckFamily(kNeo).lcdSize)));

    // Only changed tiles go out again: a new ON AIR state repaints the keys that show it.
    SimulatedStreamDeck& mini = panel(QStringLiteral("a-mini"));
    const StreamDeckFamily& family = mini.family();
    const QJsonArray page = streamDeckLayoutFor(defaultStreamDeckConfig(), kMini)
                                .value(QStringLiteral("pages")).toArray().at(0).toArray();
    DeckState onAir;
    onAir.onAir = true;
    onAir.onAirPlaying = true;
    onAir.onAirName = QStringLiteral("clip.mp4");
    onAir.remainingMs = 5000;
    QList<int> changed;
    for (int key = 0; key < family.keyCount; ++key) {
        const QString id = page.at(key).toString();
        // Both renderings use the same page info, so a difference can come from the state alone.
        if (renderKeyTile(id, DeckState{}, {0, 1}, family.keyImageSize) != renderKeyTile(id, onAir, {0, 1}, family.keyImageSize))
            changed.append(key);
    }
    // The two checks keep the test meaningful: some keys have to change and some must not, or the
    // counts at the end would prove nothing.
    QVERIFY(!changed.isEmpty());
    QVERIFY(changed.size() < family.keyCount);
    // The controller is not told; it finds the new state when it next asks through the callback.
    state_ = onAir;
    for (int key : std::as_const(changed))
        QTRY_COMPARE(mini.completedKeyImages(key), 2);
    QTest::qWait(300); // bounded: two more refreshes with the same state send nothing
    // A repainted key has had two images, the first paint and the new state. The others stay at
    // the one from connecting.
    for (int key = 0; key < family.keyCount; ++key)
        QCOMPARE(mini.completedKeyImages(key), changed.contains(key) ? 2 : 1);
}

void TestStreamDeckController::miniKeyRunsItsAction()
{
    const QString path = QStringLiteral("mini");
    connectPanel(kMini, path);
    if (QTest::currentTestFailed())
        return;
    plovis::test::LogCapture log;
    // Key 3 of the default mini page is "SelectNextItem". Pages count from 0 in the layout but
    // from 1 in the log.
    bus_->sendInput(path, panel(path).keysReport({3}));
    QTRY_COMPARE(calls_.actions, QStringList{QStringLiteral("SelectNextItem")});
    QVERIFY(log.contains(QStringLiteral("STREAMDECK key 3 page 1 SelectNextItem")));
    // Held keys fire once; the release does nothing.
    bus_->sendInput(path, panel(path).keysReport({3}));
    bus_->sendInput(path, panel(path).keysReport({}));
    bus_->sendInput(path, panel(path).keysReport({0}));
    // Reports are handled in order, so once key 0 has acted, a total of two proves that the
    // repeated report and the release ran nothing.
    QTRY_COMPARE(calls_.actions.size(), 2);
    QCOMPARE(calls_.actions.last(), QStringLiteral("TakeOnAir"));
}

void TestStreamDeckController::neoTouchKeysPage()
{
    const QString path = QStringLiteral("neo");
    connectPanel(kNeo, path);
    if (QTest::currentTestFailed())
        return;
    // Touch keys are numbered after the picture keys: with eight keys, index 8 is touch key 0 and
    // index 9 is touch key 1.
    const int keys = streamDeckFamily(kNeo).keyCount;
    plovis::test::LogCapture log;
    bus_->sendInput(path, panel(path).keysReport({keys}));
    QTRY_VERIFY(log.contains(QStringLiteral("STREAMDECK page 2/2")));
    QVERIFY(log.contains(QStringLiteral("STREAMDECK touch key 0")));
    bus_->sendInput(path, panel(path).keysReport({}));
    bus_->sendInput(path, panel(path).keysReport({keys + 1}));
    QTRY_VERIFY(log.contains(QStringLiteral("STREAMDECK page 1/2")));
    QVERIFY(log.contains(QStringLiteral("STREAMDECK touch key 1")));
    // Touch keys turn pages themselves and do not go through the action callback.
    QVERIFY(calls_.actions.isEmpty());
}

void TestStreamDeckController::plusDialsAndDrags_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("pageLine");
    QTest::addColumn<QString>("turn");
    QTest::addColumn<QString>("reset");
    // A turn passes on the dial's id with signed ticks, while a push asks for a reset of that id
    // and not for a turn.
    QTest::newRow("dial 1 by -2") << "turn 1 -2" << QString() << "MasterVolume -2" << QString();
    QTest::newRow("push dial 0") << "push 0" << QString() << QString() << "ItemVolume";
    // A push on a dial set to "None" is still logged but resets nothing.
    QTest::newRow("push dial 3 (None)") << "push 3" << QString() << QString() << QString();
    // From page 1 of 2 a drag either way lands on page 2, so going past an end wraps round.
    QTest::newRow("drag right 60") << "drag 100 160" << "STREAMDECK page 2/2" << QString() << QString();
    QTest::newRow("drag left 60") << "drag 160 100" << "STREAMDECK page 2/2" << QString() << QString();
    // A drag from 160 to 101 covers 59, one short of the 60 that turns a page.
    QTest::newRow("drag left 59") << "drag 160 101" << QString() << QString() << QString();
}

void TestStreamDeckController::plusDialsAndDrags()
{
    QFETCH(QString, input);
    QFETCH(QString, pageLine);
    QFETCH(QString, turn);
    QFETCH(QString, reset);
    const QString path = QStringLiteral("plus");
    connectPanel(kPlus, path);
    if (QTest::currentTestFailed())
        return;
    SimulatedStreamDeck& deck = panel(path);
    plovis::test::LogCapture log;
    // The row's first word names the kind of report and the rest are its numbers: dial and ticks,
    // dial, or start and end x. The y stays at 50, so the drags are level.
    const QStringList words = input.split(QLatin1Char(' '));
    if (words[0] == QLatin1String("turn"))
        bus_->sendInput(path, deck.dialTurnReport(words[1].toInt(), words[2].toInt()));
    else if (words[0] == QLatin1String("push"))
        bus_->sendInput(path, deck.dialPushReport({words[1].toInt()}));
    else
        bus_->sendInput(path, deck.touchDragReport(words[1].toInt(), 50, words[2].toInt(), 50));
    // A key press after it marks the point where the first report has been handled.
    bus_->sendInput(path, deck.keysReport({7}));
    QTRY_VERIFY(log.contains(QStringLiteral("STREAMDECK key 7 page")));
    if (words[0] == QLatin1String("push"))
        QVERIFY(log.contains(QStringLiteral("STREAMDECK dial %1 push ").arg(words[1])));
    // Checks both ways: no page line when none is expected. The marker's "key 7 page" does not
    // match, because "page" has to follow "STREAMDECK" directly.
    QCOMPARE(!log.matching(QStringLiteral("STREAMDECK page ")).isEmpty(), !pageLine.isEmpty());
    if (!pageLine.isEmpty())
        QVERIFY(log.contains(pageLine));
    QStringList turns;
    for (const auto& [id, ticks] : calls_.turns)
        turns.append(QStringLiteral("%1 %2").arg(id).arg(ticks));
    // Compares the full list, so an extra turn fails as well as a missing one. The key 7 marker
    // may run an action but adds nothing here.
    QCOMPARE(turns, turn.isEmpty() ? QStringList() : QStringList{turn});
    QCOMPARE(calls_.resets, reset.isEmpty() ? QStringList() : QStringList{reset});
}

void TestStreamDeckController::onePageLayoutNeverPages()
{
    // Key 0 asks for the next page and key 1 for the previous one, though the layout has a single
    // page.
    QJsonObject neo{{"pages", QJsonArray{QJsonArray{"PageNext", "PagePrevious", "None", "None", "None", "None", "None", "None"}}}};
    plug(kNeo, QStringLiteral("neo"));
    writeConfig(true, {{"neo", neo}});
    makeController();
    controller_->reloadSettings();
    backend_->list();
    QTRY_COMPARE(panel(QStringLiteral("neo")).completedKeyImages(7), 1);
    plovis::test::LogCapture log;
    const int keys = streamDeckFamily(kNeo).keyCount;
    // Presses key 0, key 1 and the first touch key with a release after each, then key 2. That
    // last press marks the point where the earlier ones have been handled.
    for (const QList<int>& pressed : {QList<int>{0}, QList<int>{}, QList<int>{1}, QList<int>{}, QList<int>{keys}, QList<int>{}, QList<int>{2}})
        bus_->sendInput(QStringLiteral("neo"), panel(QStringLiteral("neo")).keysReport(pressed));
    QTRY_VERIFY(log.contains(QStringLiteral("STREAMDECK key 2 page 1 None")));
    QVERIFY(log.matching(QStringLiteral("STREAMDECK page ")).isEmpty());
}

void TestStreamDeckController::fewerPagesClampThePage()
{
    const QString path = QStringLiteral("neo");
    connectPanel(kNeo, path);
    if (QTest::currentTestFailed())
        return;
    const int keys = streamDeckFamily(kNeo).keyCount;
    plovis::test::LogCapture log;
    bus_->sendInput(path, panel(path).keysReport({keys}));
    QTRY_VERIFY(log.contains(QStringLiteral("STREAMDECK page 2/2")));
    QJsonObject neo{{"pages", QJsonArray{QJsonArray{"TakeOnAir", "None", "None", "None", "None", "None", "None", "None"}}}};
    writeConfig(true, {{"neo", neo}});
    // The panel stays connected and stands on page 2 when the new layout of one page arrives. Its
    // index has to come back into range before a key is looked up.
    controller_->reloadSettings();
    bus_->sendInput(path, panel(path).keysReport({}));
    bus_->sendInput(path, panel(path).keysReport({0}));
    QTRY_VERIFY(log.contains(QStringLiteral("STREAMDECK key 0 page 1 TakeOnAir")));
}

void TestStreamDeckController::unplug_data()
{
    QTest::addColumn<bool>("disconnectFirst");
    // The failed read and the list are separate sources, and either may report the removal first.
    // Both orders must end with the panel gone and one log line.
    QTest::newRow("disconnect, then the list") << true;
    QTest::newRow("the list, then the disconnect") << false;
}

void TestStreamDeckController::unplug()
{
    QFETCH(bool, disconnectFirst);
    const QString path = QStringLiteral("xl");
    connectPanel(kXl, path);
    if (QTest::currentTestFailed())
        return;
    plovis::test::LogCapture log;
    QSignalSpy statusChanged(controller_.get(), &StreamDeckController::statusChanged);
    if (disconnectFirst) {
        bus_->unplug(path);
        // The loss is noticed by the device's own read and reaches the controller through the
        // event loop, so it is waited for.
        QTRY_VERIFY(controller_->status().devices.isEmpty());
        QCOMPARE(log.matching(QStringLiteral("STREAMDECK disconnected Stream Deck XL device removed")).size(), 1);
        // The panel is already gone from the controller, so the list finds nothing to remove and
        // must not log it a second time.
        backend_->list();
        QVERIFY(!log.contains(QStringLiteral("STREAMDECK device removed:")));
    } else {
        // Gone from the list before its failed read is heard: removed at once, its late signals unheard.
        bus_->unplug(path);
        backend_->list();
        // A plain check with no event loop in between: the list alone has to take the panel out.
        QVERIFY(controller_->status().devices.isEmpty());
        QVERIFY(log.contains(QStringLiteral("STREAMDECK device removed: Stream Deck XL")));
        // Lets the signals of the failed read arrive, which must not be taken for a second
        // removal.
        QCoreApplication::processEvents();
        QVERIFY(!log.contains(QStringLiteral("STREAMDECK disconnected")));
    }
    QVERIFY(statusChanged.size() >= 1);
    QCoreApplication::processEvents();
    QCOMPARE(log.matching(QStringLiteral("STREAMDECK")).size(), 1);
}

void TestStreamDeckController::repeatedOpenFailuresWarnOnce()
{
    plug(kXl, QStringLiteral("xl"));
    bus_->setOpenError(QStringLiteral("xl"), QStringLiteral("Permission denied (errno 13)"));
    writeConfig(true);
    makeController();
    controller_->reloadSettings();
    plovis::test::LogCapture log;
    for (int pass = 1; pass <= 3; ++pass) {
        // The panel is still on the bus and its last entry is gone, so each list tries again:
        // three passes make three devices and three "opening" lines.
        backend_->list();
        QCOMPARE(backend_->creates, pass);
        // The error stays a single entry however often the opening fails; the texts do not pile
        // up.
        QTRY_COMPARE(controller_->status().errors.size(), 1);
        QCOMPARE(log.matching(QStringLiteral("STREAMDECK opening")).size(), pass);
        // The failed entry goes on the next turn, so the next list opens the panel again.
        QTRY_VERIFY(backend_->allDevicesGone());
    }
    const auto warnings = log.matching(QStringLiteral("STREAMDECK open failed"));
    QCOMPARE(warnings.size(), 1);
    // The warning carries the reason given by the bus, and the same text without the log prefix is
    // what the status shows.
    QCOMPARE(warnings[0].text, QStringLiteral("STREAMDECK open failed Stream Deck XL: Permission denied (errno 13)"));
    QCOMPARE(controller_->status().errors,
             QStringList{QStringLiteral("Stream Deck XL: Permission denied (errno 13)")});
    bus_->unplug(QStringLiteral("xl"));
    // Once the panel is missing from a list, its error is dropped as well.
    backend_->list();
    QVERIFY(controller_->status().errors.isEmpty());
}

void TestStreamDeckController::elgatoSoftwareChanges()
{
    writeConfig(true);
    makeController();
    controller_->reloadSettings();
    plovis::test::LogCapture log;
    // The log follows changes and not lists: true, true, false, false gives one line for running
    // and one for no longer running.
    backend_->list(true);
    backend_->list(true);
    backend_->list(false);
    backend_->list(false);
    QCOMPARE(log.matching(QStringLiteral("StreamDeck.exe) is running")).size(), 1);
    QCOMPARE(log.matching(QStringLiteral("software is no longer running")).size(), 1);
    backend_->list(true);
    QVERIFY(controller_->status().elgatoSoftwareRunning);
    writeConfig(false);
    controller_->reloadSettings();
    // Turning control off clears the flag, since no further lists are followed that could correct
    // it.
    QVERIFY(!controller_->status().elgatoSoftwareRunning);
    QCOMPARE(backend_->stops, 1);
}

void TestStreamDeckController::staleListsIgnored()
{
    plug(kXl, QStringLiteral("xl"));
    writeConfig(true);
    makeController();
    controller_->reloadSettings();
    writeConfig(false);
    controller_->reloadSettings();
    // The backend emits here despite having been told to stop, as a list already under way could.
    backend_->list(); // a list that comes after control was turned off
    QCOMPARE(backend_->creates, 0);
    writeConfig(true);
    controller_->reloadSettings();
    // Control is still on in the settings this time, so it is the stop alone that makes the list
    // be ignored.
    controller_->stop();
    backend_->list();
    QCOMPARE(backend_->creates, 0);
}

void TestStreamDeckController::stopIsFinal()
{
    const QString path = QStringLiteral("xl");
    connectPanel(kXl, path);
    if (QTest::currentTestFailed())
        return;
    plovis::test::LogCapture log;
    QSignalSpy statusChanged(controller_.get(), &StreamDeckController::statusChanged);
    controller_->stop();
    // The second call must do nothing: one log line, one stop of the backend and no second reset
    // of the panel.
    controller_->stop();
    QCOMPARE(log.matching(QStringLiteral("STREAMDECK stopped")).size(), 1);
    // Stopping does not emit statusChanged, so listeners must not wait for it at shutdown.
    QCOMPARE(statusChanged.size(), 0);
    QCOMPARE(panel(path).resetCount(), 2); // the reset at close leaves the panel's own idle screen
    QCOMPARE(backend_->stops, 1);
    // A reload after the stop is ignored even though the settings still say enabled, so starts
    // stays at 1.
    controller_->reloadSettings();
    QVERIFY(!log.contains(QStringLiteral("STREAMDECK settings")));
    QCOMPARE(backend_->starts, 1);
}

void TestStreamDeckController::removedInsideItsOwnReport_data()
{
    QTest::addColumn<bool>("replugged");
    QTest::newRow("the action turns control off") << false;
    QTest::newRow("the panel goes and comes back during the action") << true;
}

void TestStreamDeckController::removedInsideItsOwnReport()
{
    // A key whose action removes its own panel (turning control off, or a dialog whose event
    // loop sees the panel go and come back): the device is closed inside its own input signal
    // but deleted only later, and the rest of the report never reaches the new entry.
    QFETCH(bool, replugged);
    const QString path = QStringLiteral("xl");
    connectPanel(kXl, path);
    if (QTest::currentTestFailed())
        return;
    // Watches the first device without owning it, which tells closed and deleted apart.
    const QPointer<Device> device = backend_->devices.value(0);
    QVERIFY(device);
    bool aliveInsideTheSignal = false;
    bool acted = false;
    onAction_ = [&](const QString&) {
        // Lets the removal happen once. A wrongly delivered second key would still be counted in
        // calls_ but would not remove the new panel as well.
        if (std::exchange(acted, true))
            return;
        if (replugged) {
            // The first list drops the old entry and the second opens a new one on the same path,
            // while the old panel's report is still being handled. Matching by path alone would
            // give the rest of the report to the new entry.
            bus_->unplug(path);
            backend_->list();
            plug(kXl, path);
            backend_->list();
        } else {
            writeConfig(false);
            controller_->reloadSettings();
        }
        // Read after the removal but still inside the device's signal. Deleting the device at this
        // point would pull it away under its own emit.
        aliveInsideTheSignal = !device.isNull();
    };
    // Two keys in one report: the second must not run once the first removed the panel.
    bus_->sendInput(path, panel(path).keysReport({0, 1}));
    // Ends as soon as one action has run, so it cannot rule out a second; the comparison after the
    // events are processed does that.
    QTRY_COMPARE(calls_.actions.size(), 1);
    QVERIFY(aliveInsideTheSignal);
    QTRY_VERIFY(device.isNull()); // deleted on a later turn
    if (replugged)
        QTRY_COMPARE(controller_->status().devices.size(), 1);
    else
        QVERIFY(controller_->status().devices.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(calls_.actions, QStringList{QStringLiteral("TakeOnAir")});
}

void TestStreamDeckController::removeAllPanelsOverlapsTheStops()
{
    connectPanel(kXl, QStringLiteral("a"));
    connectPanel(kMini, QStringLiteral("b"));
    // The second list names both panels, and the one already open must remain the same entry.
    QTRY_COMPARE(controller_->status().devices.size(), 2);
    // Each reset at close waits on the hold; both can only be waiting at once when the second
    // device was told to stop before the first was waited for.
    bus_->holdWrites(QStringLiteral("a"), true);
    bus_->holdWrites(QStringLiteral("b"), true);
    std::atomic<bool> bothWaiting{false};
    // stop() blocks this thread until the writes go through, so another thread has to let go of
    // them.
    std::thread releaser([&] {
        const bool a = bus_->waitForHeldWrite(QStringLiteral("a"), 10000);
        // If the first device were waited for before the second was told to stop, the second write
        // would not come. The wait then times out after ten seconds, both holds are released and
        // the test fails instead of hanging.
        const bool b = a && bus_->waitForHeldWrite(QStringLiteral("b"), 10000);
        bothWaiting = a && b;
        bus_->holdWrites(QStringLiteral("a"), false);
        bus_->holdWrites(QStringLiteral("b"), false);
    });
    controller_->stop();
    // The thread uses locals by reference, so it must end before they are read and go out of
    // scope.
    releaser.join();
    QVERIFY(bothWaiting);
    QCOMPARE(panel(QStringLiteral("a")).resetCount(), 2);
    QCOMPARE(panel(QStringLiteral("b")).resetCount(), 2);
}

void TestStreamDeckController::report(const QByteArray& bytes)
{
    QVERIFY(!backend_->devices.isEmpty() && backend_->devices.last());
    // Emits the signal of the newest device directly, past the bus and the reading side. The
    // controller has handled the report when this returns, so a test can move its clock between
    // two reports.
    emit backend_->devices.last()->inputReport(bytes);
}

// A panel whose keys flood (a stuck contact, a faulty panel): only a few presses a second become
// actions, the panel is named once as flooding, and once when calm again with the count dropped;
// then presses act again. On the test's clock.
void TestStreamDeckController::aFloodingPanelSetsOffFewActions()
{
    const QString path = QStringLiteral("mini");
    connectPanel(kMini, path);
    if (QTest::currentTestFailed())
        return;
    qint64 clockMs = 50'000;
    // Set after connecting, because the controller does not exist before. From here time moves
    // only when the test changes clockMs.
    controller_->setClockForTesting([&clockMs] { return clockMs; });
    plovis::test::LogCapture log;
    const SimulatedStreamDeck& deck = panel(path);
    // Three seconds of presses of every key, 500 a second.
    for (int i = 0; i < 3000; ++i) {
        // Even steps press a key and odd ones release it, one millisecond apart. That makes 1,500
        // presses in three seconds, going through the six keys in turn: i = 0 presses key 0, i = 2
        // key 1.
        clockMs = 50'000 + i;
        report(i % 2 == 0 ? deck.keysReport({(i / 2) % 6}) : deck.keysReport({}));
    }
    // Ten presses a second get through for three seconds, so 30 of the 1,500 act. The log has one
    // key line for each of them and none for the dropped ones.
    QCOMPARE(calls_.actions.size(), 3 * 10);
    QCOMPARE(log.matching(QStringLiteral("floods its input")).size(), 1);
    QCOMPARE(log.matching(QStringLiteral("STREAMDECK key ")).size(), 3 * 10);
    // The flood has not ended yet as far as the controller knows; calm is announced with a later
    // press.
    QCOMPARE(log.matching(QStringLiteral("input calm again")).size(), 0);
    // Quiet for two seconds: the next press acts and the panel is named calm.
    clockMs += 2000;
    report(deck.keysReport({3}));
    QCOMPARE(calls_.actions.size(), 3 * 10 + 1);
    QCOMPARE(calls_.actions.last(), QStringLiteral("SelectNextItem"));
    // 1,500 presses less the 30 that acted leaves 1,470 dropped; releases are not counted.
    QVERIFY(log.contains(QStringLiteral(" input calm again; %1 inputs were dropped").arg(1500 - 30)));
    // An operator's pace is never bounded: five presses a second.
    calls_.actions.clear();
    // Releases key 3, which the press above left held; a key has to come up before it can count as
    // pressed again.
    report(deck.keysReport({}));
    for (int i = 0; i < 50; ++i) {
        clockMs += 200;
        report(deck.keysReport({i % 6}));
        report(deck.keysReport({}));
    }
    // Presses 200 ms apart are five a second, half the bound, so all 50 act and no new flood is
    // named.
    QCOMPARE(calls_.actions.size(), 50);
    QCOMPARE(log.matching(QStringLiteral("floods its input")).size(), 1);
}

// Nine logs of earlier shows in the folder, the newest an hour old; the names of those made.
static QStringList earlierShowLogs(const QString& logs)
{
    // Each failure returns the names made so far, so callers check for nine before relying on the
    // result.
    QStringList earlier;
    if (!QDir().mkpath(logs))
        return earlier;
    for (int i = 0; i < 9; ++i) {
        const QString name = QStringLiteral("orvane-20200101-000000-000-show%1-0000.jsonl").arg(i);
        QFile file(QDir(logs).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("{}\n") != 3)
            return earlier;
        file.close();
        // The file is closed after writing and opened again to set its time, so the write cannot
        // change the time afterwards. File 0 becomes one hour old and file 8 nine hours.
        if (!file.open(QIODevice::ReadWrite)
            || !file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600 * (i + 1)), QFileDevice::FileModificationTime))
            return earlier;
        earlier.append(name);
    }
    return earlier;
}

// 400 s of a panel flooding mixed keys at a real panel's 1,000 reports a second, each press
// running an operation that logs its request and result as the operations do. The trail of what
// was done stays small enough that the nine earlier shows' logs all survive retention. Both the
// panel's input bound and the log's folding run on the test's clock.
void TestStreamDeckController::aLongKeyFloodLeavesTheEarlierShowsLogs()
{
    const QString logs = dir_.filePath(QStringLiteral("logs"));
    const QStringList earlier = earlierShowLogs(logs);
    QCOMPARE(earlier.size(), 9);
    // The two clock functions share ownership of the counter, so it lives as long as either is
    // installed. It is atomic so that logging may read it from another thread.
    auto clockMs = std::make_shared<std::atomic<qint64>>(1'000'000);
    setLogFoldingClockForTesting([clockMs] { return clockMs->load(); });
    // Covers the early returns too, so later tests log with the real clock. Logging is shut down
    // before its clock is taken away.
    const auto restore = qScopeGuard([] {
        shutdownLogging();
        setLogFoldingClockForTesting({});
    });
    // Comes after the folding clock is set, so the log runs on the test's time from its first
    // line.
    initLogging(logs);
    const QString path = QStringLiteral("mini");
    quint64 requestId = 0;
    onAction_ = [&requestId](const QString& id) {
        ++requestId;
        qInfo().noquote() << QStringLiteral("OP request id=%1 action=%2 requestedAt=2026-06-01T09:50:00.000Z source=STREAMDECK "
                                            "args=QList() context=playlist=1 selected=%1 onAir=%1 edit=0 dsk=0")
                                 .arg(requestId)
                                 .arg(id);
        qInfo().noquote() << QStringLiteral("OP result id=%1 status=Invoked elapsedMs=0").arg(requestId);
    };
    connectPanel(kMini, path);
    if (QTest::currentTestFailed())
        return;
    // Both bounds now follow one counter, which still holds its starting value.
    controller_->setClockForTesting([clockMs] { return clockMs->load(); });
    const SimulatedStreamDeck& deck = panel(path);
    const qint64 start = clockMs->load();
    // One report per step of one millisecond: 400,000 reports are 400 seconds of test time.
    for (int i = 0; i < 400'000; ++i) {
        clockMs->store(start + i);
        // Every third report is a release, and the others hold two different keys: i = 0 gives 0
        // and 1, i = 3 gives 3 and 4. The report after each press names the same two keys again,
        // so it is a hold and not a new press.
        const QList<int> keys = i % 3 == 2 ? QList<int>{} : QList<int>{(i * 7) % 6, (i * 5 + 1) % 6};
        report(deck.keysReport(keys));
    }
    // The controller goes before logging is shut down, so whatever it still logs is in the file
    // when the file is read.
    controller_.reset();
    shutdownLogging();
    for (const QString& name : std::as_const(earlier))
        QVERIFY2(QFileInfo::exists(QDir(logs).filePath(name)), qPrintable(name));
    QStringList parts = QDir(logs).entryList({QStringLiteral("orvane-*.jsonl")}, QDir::Files, QDir::Name);
    for (const QString& name : std::as_const(earlier))
        parts.removeAll(name);
    // Leaving out the earlier shows, one file remains: the flood did not make the log start
    // another part.
    QCOMPARE(parts.size(), 1);
    // The flood is named once in the file, and what it did is there whole.
    QFile file(QDir(logs).filePath(parts.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    int floodNamed = 0, requests = 0;
    while (!file.atEnd()) {
        const QString message =
            QJsonDocument::fromJson(file.readLine()).object().value(QLatin1String("message")).toString();
        // Adds 1 for a line that matches and 0 otherwise. Both the start and the inner text have
        // to match, since the panel's name stands between them.
        floodNamed += message.startsWith(QLatin1String("STREAMDECK ")) && message.contains(QLatin1String(" floods its input"));
        requests += message.startsWith(QLatin1String("OP request id="));
    }
    QCOMPARE(floodNamed, 1);
    // Each operation that ran must have its own line in the file: folding may shorten repeats
    // elsewhere but not the record of what was done.
    QCOMPARE(quint64(requests), requestId);
    // Without this the test would pass with no action run at all.
    QVERIFY(requestId > 0);
}

// A dial turned at an operator's pace steps once per report, with the report's ticks; reports
// faster than a step every 100 ms are summed into fewer steps, and no tick is lost. On the test's
// clock.
void TestStreamDeckController::fastDialTurnsAreSummed_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("reports");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("maximumSteps");
    // Reports 150 ms apart are slower than the step interval, so each of the 20 makes its own step
    // of -2.
    QTest::newRow("operator pace") << 150 << 20 << -2 << 20;
    // Fifty reports 20 ms apart run from 0 to 980 ms. One step every 100 ms gives about ten, and
    // the limit leaves room for one more.
    QTest::newRow("fast spin") << 20 << 50 << 1 << 11;
    // 3,000 reports over three seconds give about thirty steps, again with room for one more.
    QTest::newRow("flood") << 1 << 3000 << 1 << 31;
}

void TestStreamDeckController::fastDialTurnsAreSummed()
{
    QFETCH(int, intervalMs);
    QFETCH(int, reports);
    QFETCH(int, ticks);
    QFETCH(int, maximumSteps);
    const QString path = QStringLiteral("plus");
    connectPanel(kPlus, path);
    if (QTest::currentTestFailed())
        return;
    qint64 clockMs = 50'000;
    controller_->setClockForTesting([&clockMs] { return clockMs; });
    const SimulatedStreamDeck& deck = panel(path);
    for (int i = 0; i < reports; ++i) {
        report(deck.dialTurnReport(1, ticks));
        // The clock moves after the report, so the first turn comes at the starting time and the
        // loop ends one interval past the last turn.
        clockMs += intervalMs;
    }
    QVERIFY2(calls_.turns.size() <= maximumSteps, qPrintable(QString::number(calls_.turns.size())));
    // At this pace nothing may be summed: the count equals the reports and the last step has the
    // ticks of one report.
    if (intervalMs >= 100) {
        QCOMPARE(calls_.turns.size(), reports);
        QCOMPARE(calls_.turns.last(), qMakePair(QStringLiteral("MasterVolume"), ticks));
    }
    // The next turn after a quiet step interval carries what was summed.
    clockMs += 100;
    // Ticks held back are passed on with a later turn and not by a timer, so this extra report is
    // needed before adding up.
    report(deck.dialTurnReport(1, ticks));
    int total = 0;
    for (const auto& [id, steps] : std::as_const(calls_.turns)) {
        QCOMPARE(id, QStringLiteral("MasterVolume"));
        total += steps;
    }
    // One more than the loop sent, for the turn just made. The fast spin gives 51 and the
    // operator's pace 21 times -2, which is -42.
    QCOMPARE(total, (reports + 1) * ticks);
}

// 400 s of a dial flooding turns at a real panel's 1,000 reports a second, each volume step
// running an operation that logs its request and result as the operations do: the nine earlier
// shows' logs all survive retention. The dial's steps and the log's folding run on the test's clock.
void TestStreamDeckController::aLongDialFloodLeavesTheEarlierShowsLogs()
{
    // A folder of its own, because the temporary directory is shared and the key flood test leaves
    // its files there.
    const QString logs = dir_.filePath(QStringLiteral("dial-logs"));
    const QStringList earlier = earlierShowLogs(logs);
    QCOMPARE(earlier.size(), 9);
    auto clockMs = std::make_shared<std::atomic<qint64>>(1'000'000);
    setLogFoldingClockForTesting([clockMs] { return clockMs->load(); });
    const auto restore = qScopeGuard([] {
        shutdownLogging();
        setLogFoldingClockForTesting({});
    });
    initLogging(logs);
    quint64 requestId = 0;
    onTurn_ = [&requestId](const QString&, int steps) {
        ++requestId;
        qInfo().noquote() << QStringLiteral("OP request id=%1 action=AdjustMasterVolume requestedAt=2026-06-01T09:50:00.000Z "
                                            "source=STREAMDECK args=QList(QVariant(int, %2)) context=playlist=1 selected=1 "
                                            "onAir=1 edit=0 dsk=0")
                                 .arg(requestId)
                                 .arg(steps * 10);
        qInfo().noquote() << QStringLiteral("OP result id=%1 status=Invoked elapsedMs=0").arg(requestId);
    };
    const QString path = QStringLiteral("plus");
    connectPanel(kPlus, path);
    if (QTest::currentTestFailed())
        return;
    controller_->setClockForTesting([clockMs] { return clockMs->load(); });
    const SimulatedStreamDeck& deck = panel(path);
    const qint64 start = clockMs->load();
    for (int i = 0; i < 400'000; ++i) {
        clockMs->store(start + i);
        // Three reports add up to -1 + 2 + 2 = 3, so the direction changes constantly but the sums
        // do not cancel to zero over a step interval.
        report(deck.dialTurnReport(1, i % 3 == 0 ? -1 : 2));
    }
    // As in the key flood, the controller is destroyed first and logging is closed before the
    // files are looked at.
    controller_.reset();
    shutdownLogging();
    for (const QString& name : std::as_const(earlier))
        QVERIFY2(QFileInfo::exists(QDir(logs).filePath(name)), qPrintable(name));
    // Proves that steps reached the hook and were logged; otherwise the survival of the old files
    // would say nothing.
    QVERIFY(requestId > 0);
}

PLOVIS_TEST_GUI_MAIN(TestStreamDeckController)
#include "tst_streamdeckcontroller.moc"
