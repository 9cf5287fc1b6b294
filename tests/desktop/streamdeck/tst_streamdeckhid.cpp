/*
 * Checks the HID backend and its devices against a simulated panel, from listing panels to
 * opening, writing, reading and closing. Most tests build a Rig, which plugs a simulated panel
 * into a simulated bus, enumerates it and creates devices from the result. The test then drives a
 * device from the main thread and compares what the panel received, or which signals a spy
 * collected, with the expected sequence. Writes are held on the bus where a test needs several
 * requests to be pending at once. Timing of enumeration passes is driven by a manual clock, and a
 * separate transport replaces the bus for the input flood.
 */
#include "streamdeck/simulated/simulatedstreamdeck.h"
#include "streamdeck/streamdeckhid.h"
#include "streamdeck/streamdeckreports.h"

#include "platform/hid/hidsocket.h"
#include "platform/hid/simulatedhidbus.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

using namespace plovis::streamDeck;
using plovis::platform::SimulatedHidBus;
using plovis::platform::SimulatedWrites;
using Kind = SimulatedStreamDeck::ReportKind;

namespace {

constexpr int kXl = 3;
constexpr int kNeo = 1;
const QString kPath = QStringLiteral("sim/deck");

// The enumeration thread's clock, moved by the test: a pass waits until the test advances it.
class ManualClock final : public EnumerationClock
{
public:
    // Called on the enumeration thread while the test changes the time from its own, which is why
    // nowMs is atomic.
    std::chrono::steady_clock::time_point now() override
    {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load()));
    }
    // Returns true when asked to stop and false when the deadline is reached. Stop is tested
    // first, so it wins when both hold.
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   std::chrono::steady_clock::time_point deadline, const std::function<bool()>& stop) override
    {
        // Published before the wait begins, so a test can poll it to learn that a pass is over and
        // its next deadline is fixed. Moving the clock earlier could shift that deadline.
        lastDeadlineMs = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.time_since_epoch()).count();
        while (!stop()) {
            if (now() >= deadline)
                return false;
            // Changing nowMs notifies nobody, so the wait ends every millisecond to look at the
            // clock again. It also releases the lock meanwhile, which lets another thread take it
            // to request a stop.
            wake.wait_for(lock, std::chrono::milliseconds(1));
        }
        return true;
    }
    std::atomic<qint64> nowMs{0};
    // Stays at -1 until the first wait, a value no deadline in these tests has.
    std::atomic<qint64> lastDeadlineMs{-1};
};

// Members are destroyed in reverse order, so the backend goes before the panel and the bus. Tests
// declare their device after the rig, so it is destroyed before all of them.
struct Rig
{
    explicit Rig(int family, plovis::platform::HidReportLengths lengths = {})
        : bus(std::make_shared<SimulatedHidBus>()), panel(std::make_shared<SimulatedStreamDeck>(family))
    {
        plovis::platform::SimulatedNodeSpec spec = panel->nodeSpec(kPath, panel);
        // An output length of zero means "keep the panel's own lengths". A caller that wants to
        // change only the feature length must therefore still pass a non-zero output length, as
        // featureReportsFitted does.
        if (lengths.output)
            spec.lengths = lengths;
        bus->plug(spec);
        // The panel has to be plugged in by now; with an empty list, value(0) would give a default
        // DeviceInfo without a path.
        info = enumerateStreamDeckDevices(*bus).value(0);
        backend = createHidBackend(bus);
    }
    std::unique_ptr<Device> device()
    {
        // Each call makes a new device for the same panel, from whichever backend the rig holds at
        // that moment.
        return backend->createDevice(info);
    }

    std::shared_ptr<SimulatedHidBus> bus;
    std::shared_ptr<SimulatedStreamDeck> panel;
    DeviceInfo info;
    std::unique_ptr<Backend> backend;
};

// Reduces the log to its kinds, one entry per report, so an image sent in three reports shows up
// three times.
QList<Kind> kinds(const QList<SimulatedStreamDeck::Received>& received)
{
    QList<Kind> result;
    for (const auto& entry : received)
        result.append(entry.kind);
    return result;
}

// Key images as the order they arrived in, one entry per series.
QList<int> keySeries(const QList<SimulatedStreamDeck::Received>& received)
{
    QList<int> keys;
    // -2 stands for "the previous report was no key image".
    int last = -2;
    for (const auto& entry : received) {
        // A series starts when the key differs from the previous report's key: reports for keys 0,
        // 0, 0, 7, 7, 7 give {0, 7}. Two images sent back to back for one key merge into one
        // entry, so counting images needs completedKeyImages.
        if (entry.kind == Kind::KeyImage && entry.key != last)
            keys.append(entry.key);
        // A report of another kind ends the series, so the same key after it is listed again.
        last = entry.kind == Kind::KeyImage ? entry.key : -2;
    }
    return keys;
}

// A panel flooding key reports: its reads hand out `reports` in order, then wait for stop.
// `consumed` is set once the reader asks for one more, so everything has been taken by then.
class FloodTransport final : public plovis::platform::HidTransport
{
public:
    explicit FloodTransport(const plovis::platform::SimulatedNodeSpec& spec) : spec_(spec) {}

    // Lists one node with the ids of the given spec, so the normal enumeration recognises it as a
    // panel.
    QList<plovis::platform::HidNodeInfo> enumerate() override { return {{spec_.path, spec_.vendorId, spec_.productId}}; }
    plovis::platform::HidOpenResult open(const QString&, quint16, quint16) override
    {
        plovis::platform::HidOpenResult result;
        result.status = plovis::platform::HidOpenResult::Status::Opened;
        // The connection keeps a plain reference to this transport, which therefore has to outlive
        // it. The flood test holds the transport in a variable declared before the backend and the
        // device.
        result.connection = std::make_unique<Connection>(*this);
        return result;
    }
    bool isVendorSoftwareRunning() override { return false; }

    bool waitConsumed(int timeoutMs)
    {
        std::unique_lock lock(mutex);
        // The predicate is tested before sleeping, so a reader that finished before this call is
        // noticed too. The result is false on a time-out.
        return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return consumed; });
    }

    // Filled without the mutex, so adding a report while a reader is running could reallocate the
    // storage under it.
    std::vector<QByteArray> reports; // set before the device opens

private:
    class Connection final : public plovis::platform::HidConnection
    {
    public:
        explicit Connection(FloodTransport& owner) : owner_(owner) {}
        plovis::platform::HidReportLengths lengths() const override { return owner_.spec_.lengths; }
        ReadStatus read(QByteArray& report, QString&) override
        {
            std::unique_lock lock(owner_.mutex);
            // Reports are handed out without any delay, as fast as the reader asks.
            if (next_ < owner_.reports.size()) {
                report = owner_.reports[next_++];
                return ReadStatus::Report;
            }
            owner_.consumed = true;
            // One condition variable serves both the test in waitConsumed and the blocked reader,
            // so every notification goes to all waiters and each checks its own predicate.
            owner_.changed.notify_all();
            // The wait releases the mutex, without which stop() could never set the flag that ends
            // it.
            owner_.changed.wait(lock, [this] { return stopped_; });
            return ReadStatus::Stopped;
        }
        WriteStatus write(const QByteArray&) override { return stopped() ? WriteStatus::Stopped : WriteStatus::Written; }
        bool sendFeature(const QByteArray&, QString&) override { return true; }
        void stop() override
        {
            // The flag changes under the mutex so that the reader cannot miss the notification
            // between testing its predicate and going to sleep.
            std::lock_guard lock(owner_.mutex);
            stopped_ = true;
            owner_.changed.notify_all();
        }

    private:
        // Takes the mutex itself, so it must not be called with the mutex already held; std::mutex
        // is not recursive.
        bool stopped()
        {
            std::lock_guard lock(owner_.mutex);
            return stopped_;
        }
        FloodTransport& owner_;
        // Belongs to the connection, so a new connection would start again from the first report.
        std::size_t next_ = 0;
        bool stopped_ = false;
    };

    plovis::platform::SimulatedNodeSpec spec_;
    std::mutex mutex;
    std::condition_variable changed;
    bool consumed = false;
};

// The fill character tells images apart in the comparisons. The default size needs three XL
// reports, so tests cover images split over pages.
QByteArray imageBytes(char fill, int size = 2500)
{
    return QByteArray(size, fill);
}

// The XL's key image as its reports carry it, written out from the device's report layout: 1016
// bytes a report after the header 0x02 0x07, key, last, the length and the page (16-bit little
// endian each), padded with zeros to the report length.
QList<QByteArray> xlKeyImageReports(int key, const QByteArray& image, int reportLength = 1024)
{
    QList<QByteArray> reports;
    // `at` is the offset of the page in the image: 2500 bytes give pages 0, 1 and 2 at offsets 0,
    // 1016 and 2032. An empty image gives no reports.
    for (int page = 0, at = 0; at < image.size(); ++page, at += 1016) {
        const int length = std::min<int>(1016, int(image.size()) - at);
        QByteArray report(reportLength, '\0');
        report[0] = 0x02;
        report[1] = 0x07;
        report[2] = char(key);
        // Only the page that reaches the end of the image is marked: for 2500 bytes that is the
        // third, where 2032 + 468 equals the size.
        report[3] = char(at + length == image.size() ? 1 : 0);
        // The low byte goes first: 1016 is 0x03F8 and is stored as F8 03, and 468 is 0x01D4,
        // stored as D4 01.
        report[4] = char(length & 0xFF);
        report[5] = char(length >> 8);
        report[6] = char(page & 0xFF);
        report[7] = char(page >> 8);
        // Replaces exactly as many bytes as it inserts, so the report keeps its length and the
        // rest of a short page stays zero.
        report.replace(8, length, image.mid(at, length));
        reports.append(report);
    }
    return reports;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table of
// rows for the slot it is named after.
class TestStreamDeckHid : public QObject
{
    Q_OBJECT

private slots:
    void listsComeEveryTwoSeconds();
    void stopThenStartListsAtOnce();
    void listsOnlyKnownPanels();
    void hidrawListsNothingWithoutPanels();
    void openReportsTheOutcome_data();
    void openReportsTheOutcome();
    void resetAndBlankComeFirst_data();
    void resetAndBlankComeFirst();
    void keyImagesCoalesce();
    void batchOrder();
    void reportFitting();
    void oversizeReportWarnedOnce();
    void featureReportsFitted_data();
    void featureReportsFitted();
    void inputReportsSkipEmptyReads();
    void repeatedKeyStatesAreDropped();
    void inputFloodReachesTheGuiBounded();
    void resetAtClose_data();
    void resetAtClose();
    void closeIsFinal();
};

void TestStreamDeckHid::listsComeEveryTwoSeconds()
{
    auto bus = std::make_shared<SimulatedHidBus>();
    auto clock = std::make_shared<ManualClock>();
    clock->nowMs = 10000;
    std::unique_ptr<Backend> backend = createHidBackend(bus, clock);
    QSignalSpy lists(backend.get(), &Backend::devicesEnumerated);
    backend->start();
    // The first list has to come without the clock moving.
    QTRY_COMPARE(lists.size(), 1);
    QVERIFY(lists.at(0).at(0).value<QList<DeviceInfo>>().isEmpty());
    QCOMPARE(lists.at(0).at(1).toBool(), false);
    // 10000 plus the two-second interval. This must be seen before the clock is moved, as it shows
    // that the thread is waiting on this deadline.
    QTRY_COMPARE(clock->lastDeadlineMs.load(), 12000);

    clock->nowMs = 11999;
    QTest::qWait(50); // bounded look for a pass that must not come
    QCOMPARE(lists.size(), 1);
    // Set before the clock reaches the deadline, so the pass released by the next line is sure to
    // see it.
    bus->setVendorSoftwareRunning(true);
    clock->nowMs = 12000;
    QTRY_COMPARE(lists.size(), 2);
    QCOMPARE(lists.at(1).at(1).toBool(), true);
    QTRY_COMPARE(clock->lastDeadlineMs.load(), 14000);
    backend->stop();
}

void TestStreamDeckHid::stopThenStartListsAtOnce()
{
    auto bus = std::make_shared<SimulatedHidBus>();
    auto clock = std::make_shared<ManualClock>();
    std::unique_ptr<Backend> backend = createHidBackend(bus, clock);
    QSignalSpy lists(backend.get(), &Backend::devicesEnumerated);
    backend->start();
    // A second thread started here would bring a list of its own and upset the counts below.
    backend->start(); // running: nothing
    QTRY_COMPARE(lists.size(), 1);
    backend->stop();
    // Stopping twice must be harmless and must not prevent the next start.
    backend->stop();
    backend->start();
    // The clock never moved: only a fresh thread's first pass can bring this list.
    QTRY_COMPARE(lists.size(), 2);
    backend->stop();
}

void TestStreamDeckHid::listsOnlyKnownPanels()
{
    SimulatedHidBus bus;
    // Both ids have to match: the second node shares only the vendor with this one, the third only
    // the product.
    bus.plug({QStringLiteral("a"), 0x0FD9, 0x006C, {512, 1024, 32}, nullptr});
    bus.plug({QStringLiteral("b"), 0x0FD9, 0x7777, {512, 1024, 32}, nullptr}); // not in the model table
    bus.plug({QStringLiteral("c"), 0x046D, 0x006C, {512, 1024, 32}, nullptr}); // other vendor
    const QList<DeviceInfo> devices = enumerateStreamDeckDevices(bus);
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices[0].path, QStringLiteral("a"));
    QCOMPARE(devices[0].family, kXl);
    QCOMPARE(devices[0].modelName, QStringLiteral("Stream Deck XL"));
}

void TestStreamDeckHid::hidrawListsNothingWithoutPanels()
{
    // This machine has no panel: the real backend lists an empty set each pass, without a word.
    plovis::test::LogCapture log;
    // Cleared before the backend is created, so the result does not depend on the environment the
    // test is started from.
    unsetenv("ORVANE_HID_SOCKET");
    std::unique_ptr<Backend> backend = createHidBackend();
    QSignalSpy lists(backend.get(), &Backend::devicesEnumerated);
    backend->start();
    // This backend runs on real time, so the second pass takes a while; the longer time-out leaves
    // room on a slow machine. Two lists are awaited because one would only cover the first pass.
    QTRY_COMPARE_WITH_TIMEOUT(lists.size(), 2, 15000);
    backend->stop();
    for (const QList<QVariant>& list : lists)
        QVERIFY(list.at(0).value<QList<DeviceInfo>>().isEmpty());
    QVERIFY(log.matching(QStringLiteral("STREAMDECK")).isEmpty());
}

void TestStreamDeckHid::openReportsTheOutcome_data()
{
    // `failure` picks the fault to arrange, with empty meaning none, and `detail` is the exact
    // text openFailed must carry.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("detail");
    QTest::newRow("opened") << QString() << QString();
    QTest::newRow("open refused") << "refused" << "Permission denied (errno 13)";
    QTest::newRow("no usable lengths") << "capabilities" << "HID capabilities unavailable";
    QTest::newRow("no thread") << "thread" << plovis::platform::systemErrorText(EAGAIN);
}

void TestStreamDeckHid::openReportsTheOutcome()
{
    QFETCH(QString, failure);
    QFETCH(QString, detail);
    // The fault is put in place after the rig has enumerated the panel, so only opening is
    // affected.
    Rig rig(kXl);
    if (failure == QLatin1String("refused"))
        rig.bus->setOpenError(kPath, detail);
    else if (failure == QLatin1String("capabilities"))
        rig.bus->setCapabilitiesUnavailable(kPath, true);
    else if (failure == QLatin1String("thread"))
        failNextDeviceThreadStartForTests();
    plovis::test::LogCapture log;
    std::unique_ptr<Device> device = rig.device();
    QSignalSpy opened(device.get(), &Device::opened);
    QSignalSpy failed(device.get(), &Device::openFailed);
    device->open();
    QCOMPARE(opened.size() + failed.size(), 0); // the outcome comes later, on the event loop
    if (failure.isEmpty()) {
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(log.contains(QStringLiteral("STREAMDECK opened Stream Deck XL input=512 output=1024 feature=32")));
    } else {
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), detail);
    }
    // Closing after either outcome, then running the event loop once more, must not bring a second
    // outcome signal.
    device->close(true);
    QCoreApplication::processEvents();
    QCOMPARE(opened.size() + failed.size(), 1);
}

void TestStreamDeckHid::resetAndBlankComeFirst_data()
{
    QTest::addColumn<bool>("overSocket");
    QTest::newRow("in-process") << false;
    QTest::newRow("over a socket") << true;
}

void TestStreamDeckHid::resetAndBlankComeFirst()
{
    QFETCH(bool, overSocket);
    Rig rig(kXl);
    QTemporaryDir socketDir;
    // Serves the rig's own bus, so over the socket the same simulated panel receives the reports.
    // It is started only for the socket row.
    plovis::platform::HidSocketServer server(*rig.bus);
    if (overSocket) {
        const QString socketPath = socketDir.filePath(QStringLiteral("hid.sock"));
        QVERIFY(server.start(socketPath));
        // The backend has to be replaced before rig.device() is called, since the device is
        // created by it. The device info from the first enumeration stays in use.
        rig.backend = createHidBackend(plovis::platform::createSocketHidTransport(socketPath));
    }
    rig.bus->holdWrites(kPath, true);
    std::unique_ptr<Device> device = rig.device();
    // Requested before open(), so the device has to keep both values until its writer runs.
    device->setKeyImage(4, imageBytes('b'));
    device->setBrightness(55);
    device->open();
    QVERIFY(rig.bus->waitForHeldWrite(kPath, 10000)); // the writer waits on its first report
    rig.bus->holdWrites(kPath, false);
    QTRY_COMPARE(rig.panel->completedKeyImages(4), 1);
    const QList<Kind> order = kinds(rig.panel->received());
    // Brightness was requested after the image but goes out before it. Only four entries are
    // compared because the image fills three reports.
    QCOMPARE(order.mid(0, 4), (QList<Kind>{Kind::Reset, Kind::Blank, Kind::Brightness, Kind::KeyImage}));
    QCOMPARE(rig.panel->brightness(), 55);
    QCOMPARE(rig.panel->keyImageBytes(4), imageBytes('b'));
    device->close(false);
}

void TestStreamDeckHid::keyImagesCoalesce()
{
    Rig rig(kXl);
    std::unique_ptr<Device> device = rig.device();
    QSignalSpy opened(device.get(), &Device::opened);
    device->open();
    QTRY_COMPARE(opened.size(), 1);
    // Without this wait the hold below could catch the blank report instead of the image for key
    // 0.
    QTRY_COMPARE(rig.panel->received().size(), 2); // reset, blank
    rig.bus->holdWrites(kPath, true);
    device->setKeyImage(0, imageBytes('x')); // the writer takes this one and waits on the hold
    QVERIFY(rig.bus->waitForHeldWrite(kPath, 10000));
    // With the writer blocked on key 0, these three requests compete for one pending place per
    // key, and only the last may be sent.
    device->setKeyImage(7, imageBytes('1'));
    device->setKeyImage(7, imageBytes('2'));
    device->setKeyImage(7, imageBytes('3'));
    rig.bus->holdWrites(kPath, false);
    QTRY_COMPARE(rig.panel->keyImageBytes(7), imageBytes('3'));
    // This count is what shows that '1' and '2' were never sent in full; keySeries would merge
    // them with '3'.
    QCOMPARE(rig.panel->completedKeyImages(7), 1);
    QCOMPARE(keySeries(rig.panel->received()), (QList<int>{0, 7}));
    device->close(false);
}

void TestStreamDeckHid::batchOrder()
{
    Rig rig(kNeo);
    std::unique_ptr<Device> device = rig.device();
    rig.bus->holdWrites(kPath, true);
    device->open();
    QVERIFY(rig.bus->waitForHeldWrite(kPath, 10000));
    // Requested in the opposite of the expected order, LCD, key 5, key 2, brightness, so that
    // arrival in the right order cannot come from request order.
    device->setLcdImage(imageBytes('l', 100), QRect(0, 0, 248, 58));
    device->setKeyImage(5, imageBytes('5'));
    device->setKeyImage(2, imageBytes('2'));
    device->setBrightness(30);
    rig.bus->holdWrites(kPath, false);
    // The LCD image is expected last, so once it is there the whole batch has arrived.
    QTRY_VERIFY(!rig.panel->lcdImageBytes().isEmpty());
    const QList<SimulatedStreamDeck::Received> received = rig.panel->received();
    QList<Kind> compact;
    for (Kind kind : kinds(received)) {
        // Only runs of key images are folded into one entry. A repeated reset, blank or brightness
        // stays visible and fails the comparison.
        if (compact.isEmpty() || compact.last() != kind || kind != Kind::KeyImage)
            compact.append(kind);
    }
    QCOMPARE(compact, (QList<Kind>{Kind::Reset, Kind::Blank, Kind::Brightness, Kind::KeyImage, Kind::LcdImage}));
    QCOMPARE(keySeries(received), (QList<int>{2, 5}));
    device->close(false);
}

void TestStreamDeckHid::reportFitting()
{
    // Reports of exactly the device's output length go out unchanged; a longer device length pads.
    Rig exact(kXl);
    std::unique_ptr<Device> device = exact.device();
    device->open();
    device->setKeyImage(3, imageBytes('k'));
    QTRY_COMPARE(exact.panel->completedKeyImages(3), 1);
    QList<QByteArray> sent;
    for (const auto& entry : exact.panel->received()) {
        if (entry.kind == Kind::KeyImage)
            sent.append(entry.bytes);
    }
    QCOMPARE(sent.size(), 3);  // 2500 bytes: 1016, 1016 and 468
    QCOMPARE(sent, xlKeyImageReports(3, imageBytes('k')));
    device->close(false);

    Rig longer(kXl, {512, 1100, 32});
    // Assigning destroys the first device here, while its rig still exists.
    device = longer.device();
    device->open();
    device->setKeyImage(3, imageBytes('k', 100));
    QTRY_COMPARE(longer.panel->completedKeyImages(3), 1);
    // The image fits in one report, so the last one received is the whole image: 1024 bytes
    // followed by 76 zeros.
    QCOMPARE(longer.panel->received().last().bytes, xlKeyImageReports(3, imageBytes('k', 100), 1100).value(0));
    device->close(false);
}

void TestStreamDeckHid::oversizeReportWarnedOnce()
{
    // The only test here whose reports outgrow the device: the warning is once per process.
    Rig rig(kXl, {512, 1023, 32});
    plovis::test::LogCapture log;
    std::unique_ptr<Device> device = rig.device();
    device->open();
    device->setKeyImage(1, imageBytes('a'));
    device->setKeyImage(2, imageBytes('b'));
    // Brightness travels as a feature report, which still fits, so it must arrive even though the
    // output reports are refused.
    device->setBrightness(10);
    QTRY_COMPARE(rig.panel->brightness(), 10);
    device->close(false);
    const auto warnings = log.matching(QStringLiteral("STREAMDECK output report larger than the device report:"));
    // The blank report and the key images are all too long, yet only one warning may appear.
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings[0].text, QStringLiteral("STREAMDECK output report larger than the device report: 1024 > 1023"));
    QCOMPARE(warnings[0].type, QtWarningMsg);
    // Reports that are too long must be dropped whole; a shortened one would still show up here
    // under its kind.
    for (const auto& entry : rig.panel->received())
        QVERIFY(entry.kind != Kind::KeyImage && entry.kind != Kind::Blank);
}

void TestStreamDeckHid::featureReportsFitted_data()
{
    QTest::addColumn<int>("featureLength");
    QTest::addColumn<bool>("brightnessSent");
    QTest::addColumn<QString>("warning");
    // The brightness report is built 32 bytes long, so 64 needs padding, while 16 cuts off a tail
    // that holds only zeros.
    QTest::newRow("padded") << 64 << true << QString();
    QTest::newRow("cut where only zeros go") << 16 << true << QString();
    // Cut to two bytes the brightness report would lose its value: refused, not sent as another command.
    QTest::newRow("cut would drop a value") << 2 << false
                                            << "STREAMDECK brightness failed: feature report longer than the device "
                                               "report: 32 > 2";
    QTest::newRow("no feature report") << 0 << false
                                       << "STREAMDECK brightness failed: the device declares no feature report";
}

void TestStreamDeckHid::featureReportsFitted()
{
    QFETCH(int, featureLength);
    QFETCH(bool, brightnessSent);
    QFETCH(QString, warning);
    Rig rig(kXl, {512, 1024, quint16(featureLength)});
    plovis::test::LogCapture log;
    std::unique_ptr<Device> device = rig.device();
    device->open();
    device->setBrightness(80);
    device->setKeyImage(0, imageBytes('z', 10)); // written after the brightness: a marker that it was handled
    QTRY_COMPARE(rig.panel->completedKeyImages(0), 1);
    device->close(false);
    // Stays empty if no brightness report reached the panel.
    QByteArray brightness;
    for (const auto& entry : rig.panel->received()) {
        if (entry.kind == Kind::Brightness)
            brightness = entry.bytes;
    }
    QCOMPARE(!brightness.isEmpty(), brightnessSent);
    if (brightnessSent) {
        QByteArray expected = buildBrightnessFeatureReport(streamDeckFamily(kXl), 80);
        // Works in both directions: 64 appends zeros to the 32 bytes, 16 drops the tail.
        expected.resize(featureLength, '\0');
        QCOMPARE(brightness, expected);
    } else {
        QVERIFY2(log.contains(warning), qPrintable(warning));
    }
}

void TestStreamDeckHid::inputReportsSkipEmptyReads()
{
    Rig rig(kXl);
    std::unique_ptr<Device> device = rig.device();
    QSignalSpy opened(device.get(), &Device::opened);
    QSignalSpy reports(device.get(), &Device::inputReport);
    device->open();
    QTRY_COMPARE(opened.size(), 1);
    // Input is sent only once the bus has a connection that can receive it.
    QTRY_COMPARE(rig.bus->openConnections(kPath), 1);
    // The empty report must neither be handed on nor end the reading, so the key report after it
    // is the only one to arrive.
    rig.bus->sendInput(kPath, QByteArray());
    rig.bus->sendInput(kPath, rig.panel->keysReport({5}));
    QTRY_COMPARE(reports.size(), 1);
    QCOMPARE(reports.at(0).at(0).toByteArray(), rig.panel->keysReport({5}));
    device->close(false);
}

// A key report carries the whole key state: one that repeats the last changes nothing and is
// not handed on; a change back is.
void TestStreamDeckHid::repeatedKeyStatesAreDropped()
{
    Rig rig(kXl);
    std::unique_ptr<Device> device = rig.device();
    QSignalSpy opened(device.get(), &Device::opened);
    QSignalSpy reports(device.get(), &Device::inputReport);
    device->open();
    QTRY_COMPARE(opened.size(), 1);
    QTRY_COMPARE(rig.bus->openConnections(kPath), 1);
    // Seven reports give three signals. The first empty state is dropped as well, since it matches
    // a panel with no key down; then {5}, {} and {5, 6} are the changes.
    for (const QList<int>& keys : QList<QList<int>>{{}, {5}, {5}, {5}, {}, {}, {5, 6}})
        rig.bus->sendInput(kPath, rig.panel->keysReport(keys));
    QTRY_COMPARE(reports.size(), 3);
    QCOMPARE(reports.at(0).at(0).toByteArray(), rig.panel->keysReport({5}));
    QCOMPARE(reports.at(1).at(0).toByteArray(), rig.panel->keysReport({}));
    QCOMPARE(reports.at(2).at(0).toByteArray(), rig.panel->keysReport({5, 6}));
    device->close(false);
}

// A panel that sends far faster than the GUI thread takes: while the GUI thread is busy, the
// reader keeps at most a bounded queue, and the newest state still arrives last.
void TestStreamDeckHid::inputFloodReachesTheGuiBounded()
{
    // Supplies only the node's ids and the report bytes here; it is not plugged into a bus.
    auto panel = std::make_shared<SimulatedStreamDeck>(kXl);
    auto flood = std::make_shared<FloodTransport>(panel->nodeSpec(kPath, panel));
    constexpr int kReports = 200000;
    const QByteArray one = panel->keysReport({1});
    const QByteArray two = panel->keysReport({2});
    for (int i = 0; i < kReports; ++i)
        flood->reports.push_back(i % 2 ? two : one); // every report an edge
    // Differs from both alternating states, so its arrival shows that the final state was not
    // lost.
    const QByteArray last = panel->keysReport({7});
    flood->reports.push_back(last);
    std::unique_ptr<Backend> backend = createHidBackend(flood);
    const DeviceInfo info = enumerateStreamDeckDevices(*flood).value(0);
    QVERIFY(!info.path.isEmpty());
    std::unique_ptr<Device> device = backend->createDevice(info);
    QSignalSpy reports(device.get(), &Device::inputReport);
    device->open();
    // The GUI thread takes nothing until the reader has been through the whole flood.
    QVERIFY(flood->waitConsumed(60000));
    // Only here does the event loop run again and deliver what the reader has queued.
    QTRY_VERIFY(!reports.isEmpty() && reports.last().at(0).toByteArray() == last);
    qInfo("%d key reports flooded, %d handed to the GUI thread", kReports + 1, int(reports.size()));
    // 200001 changes went in and at most 64 signals may come out, so intermediate states have to
    // be given up while the newest is kept.
    QVERIFY(reports.size() <= 64);
    device->close(false);
}

void TestStreamDeckHid::resetAtClose_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("reset");
    // Counts the reset sent on opening too: 2 means one at opening and one at closing, 1 means
    // that closing sent none.
    QTest::addColumn<int>("resets");
    QTest::newRow("healthy, reset") << "nothing" << true << 2;
    QTest::newRow("healthy, no reset") << "nothing" << false << 1;
    QTest::newRow("after a write time-out") << "timeout" << true << 1;
    QTest::newRow("after a disconnect") << "unplug" << true << 1;
}

void TestStreamDeckHid::resetAtClose()
{
    QFETCH(QString, before);
    QFETCH(bool, reset);
    Rig rig(kXl);
    plovis::test::LogCapture log;
    std::unique_ptr<Device> device = rig.device();
    QSignalSpy opened(device.get(), &Device::opened);
    QSignalSpy disconnected(device.get(), &Device::disconnected);
    device->open();
    QTRY_COMPARE(opened.size(), 1);
    // The opening reset and blank have to be through before a fault is arranged, or the fault
    // would hit them instead.
    QTRY_COMPARE(rig.panel->received().size(), 2);
    if (before == QLatin1String("timeout")) {
        rig.bus->setWriteTimeoutMs(20);
        rig.bus->setWrites(kPath, SimulatedWrites::NoAnswer);
        // Gives the writer something to send, as the time-out only shows on a write.
        device->setKeyImage(0, imageBytes('t'));
        QTRY_VERIFY(log.contains(QStringLiteral("STREAMDECK write timed out")));
    } else if (before == QLatin1String("unplug")) {
        // The node stays for the feature call, as a panel whose reads fail may still take one.
        auto spec = rig.panel->nodeSpec(kPath, rig.panel);
        rig.bus->unplug(kPath);
        QTRY_COMPARE(disconnected.size(), 1);
        QCOMPARE(disconnected.at(0).at(0).toString(), QStringLiteral("device removed"));
        // With the node back, a reset could reach the panel again, so a count of 1 shows that
        // close did not send one.
        rig.bus->plug(spec);
    }
    device->close(reset);
    // Compared without retrying, so the reset has to be done by the time close() returns.
    QTEST(rig.panel->resetCount(), "resets");
}

void TestStreamDeckHid::closeIsFinal()
{
    Rig rig(kXl);
    std::unique_ptr<Device> never = rig.device();
    never->close(true); // never opened: nothing to join or close
    never->open();      // after close: nothing
    QCoreApplication::processEvents();
    QCOMPARE(rig.bus->openCount(kPath), 0);

    std::unique_ptr<Device> device = rig.device();
    QSignalSpy opened(device.get(), &Device::opened);
    device->open();
    device->open();
    QTRY_COMPARE(opened.size(), 1);
    // The second open() must not create a second connection.
    QCOMPARE(rig.bus->openCount(kPath), 1);
    device->close(true);
    device->close(true);
    // One reset from opening and one from the first close; the second close adds none.
    QCOMPARE(rig.panel->resetCount(), 2);
    // After close, both the image and the reopening must be ignored: the open count stays at 1 and
    // no image arrives.
    device->setKeyImage(0, imageBytes('q'));
    device->open();
    QCoreApplication::processEvents();
    QCOMPARE(rig.bus->openCount(kPath), 1);
    QCOMPARE(rig.panel->completedKeyImages(0), 0);
}

// The include below is needed because the Q_OBJECT class is declared in a .cpp file, so its
// generated code has to be compiled in here.
PLOVIS_TEST_GUI_MAIN(TestStreamDeckHid)
#include "tst_streamdeckhid.moc"
