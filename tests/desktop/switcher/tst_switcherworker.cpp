// The worker thread and its proxies with a scripted driver: queued calls that return at once,
// skipped requests while not ready, synchronous and asynchronous readiness, redaction of every
// relayed text, and a thread that ends without being joined.

#include "switcher/switcherdevice.h"
#include "switcher/switcherworker.h"
#include "support/testmain.h"
#include "platform/midi/simulatedmidi.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace plovis;

namespace {

constexpr int kWaitMs = 10000;

std::atomic_int selectCalls{0};
std::atomic_int driversAlive{0};
std::atomic_bool driverInWorkerThread{false};

class ScriptedDriver final : public SwitcherDevice
{
public:
    ScriptedDriver(bool async, bool openResult) : async(async), openResult(openResult) { ++driversAlive; }
    ~ScriptedDriver() override { --driversAlive; }
    bool open(QString* error) override
    {
        driverInWorkerThread = QThread::currentThread() != QCoreApplication::instance()->thread();
        emit diagnosticEvent("DRIVER", "login s3cret@10.9.8.7 line\x01");
        if (!openResult) {
            *error = "Refused by 10.9.8.7.";
            return false;
        }
        if (async)
            QTimer::singleShot(300, this, [this] { emit connectionOpened(true, "Up at 10.9.8.7"); });
        return true;
    }
    bool opensAsynchronously() const override { return async; }
    void close() override {}
    bool selectProgramInput(int sourceNumber, QString* error) override
    {
        ++selectCalls;
        if (sourceNumber == 9) {
            *error = "No input 9 (password s3cret).";
            return false;
        }
        return true;
    }
    bool setFadeToBlack(bool, QString*) override { return true; }

private:
    bool async;
    bool openResult;
};

SwitcherControlSettings settingsWithPassword()
{
    SwitcherControlSettings s;
    s.enabled = true;
    s.model = SwitcherModel::V160Hd;
    SwitcherConnectionSettings c;
    c.host = "10.9.8.7";
    c.password = "s3cret";
    s.setConnection(c);
    return s;
}

} // namespace

class TestSwitcherWorker : public QObject {
    Q_OBJECT

private slots:
    void init() { selectCalls = 0; }
    void cleanup() { setSwitcherDriverFactoryForTesting({}); }

    void readiness_data()
    {
        QTest::addColumn<bool>("async");
        QTest::addColumn<bool>("openResult");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("detail");
        QTest::newRow("synchronous") << false << true << true << "Ready";
        QTest::newRow("asynchronous") << true << true << true << "Up at [address omitted]";
        QTest::newRow("failed open") << false << false << false << "Refused by [address omitted].";
    }
    void readiness()
    {
        QFETCH(bool, async);
        QFETCH(bool, openResult);
        setSwitcherDriverFactoryForTesting([=](const SwitcherControlSettings&, bool) { return new ScriptedDriver(async, openResult); });
        auto worker = std::make_shared<SwitcherWorker>();
        std::unique_ptr<SwitcherDevice> proxy(createWorkerSwitcherDevice(worker, settingsWithPassword(), false, nullptr));
        QSignalSpy opened(proxy.get(), &SwitcherDevice::connectionOpened);
        QSignalSpy diagnostics(proxy.get(), &SwitcherDevice::diagnosticEvent);
        QSignalSpy errors(proxy.get(), &SwitcherDevice::errorOccurred);
        QVERIFY(proxy->open(nullptr));
        // Posted behind the open: the driver is not ready yet (asynchronous) or at all (failed).
        QVERIFY(proxy->selectProgramInput(2, nullptr));
        QVERIFY(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kWaitMs));
        QVERIFY(driverInWorkerThread);
        QTEST(opened.first().at(0).toBool(), "ready");
        QTEST(opened.first().at(1).toString(), "detail");
        QCOMPARE(opened.size(), 1);
        QCOMPARE(diagnostics.first().at(1).toString(), QStringLiteral("login [password omitted]@[address omitted] line<01>"));
        QFETCH(bool, ready);
        const bool skippedFirst = async || !ready;
        bool sawSkip = false;
        for (const auto& row : diagnostics)
            sawSkip = sawSkip || (row.at(0).toString() == "SKIPPED" && row.at(1).toString() == "Input request skipped: connection not ready.");
        QCOMPARE(sawSkip, skippedFirst);
        if (ready) {
            QVERIFY(proxy->selectProgramInput(9, nullptr));
            QVERIFY(QTest::qWaitFor([&] { return !errors.isEmpty(); }, kWaitMs));
            QCOMPARE(errors.first().at(0).toString(), QStringLiteral("No input 9 (password [password omitted])."));
        }
        QVERIFY(proxy->setFadeToBlack(true, nullptr));
        proxy->close();
        QVERIFY(!proxy->selectProgramInput(1, nullptr));
        QVERIFY(!proxy->setFadeToBlack(false, nullptr));
        proxy.reset();
        QVERIFY(QTest::qWaitFor([] { return driversAlive == 0; }, kWaitMs));
        worker->stop();
        worker->stop();
        QVERIFY(QTest::qWaitFor([&] { return worker->isFinished(); }, kWaitMs));
    }

    // A USB MIDI model gets its driver; without its port the open fails with the driver's text.
    void usbMidiModelWithoutItsPort()
    {
        plovis::platform::SimulatedMidi noPorts;
        plovis::platform::setMidiBackend(&noPorts);
        const auto restore = qScopeGuard([] { plovis::platform::setMidiBackend(nullptr); });
        auto worker = std::make_shared<SwitcherWorker>();
        SwitcherControlSettings s;
        s.enabled = true;
        s.model = SwitcherModel::V8Hd;
        std::unique_ptr<SwitcherDevice> proxy(createWorkerSwitcherDevice(worker, s, false, nullptr));
        QSignalSpy opened(proxy.get(), &SwitcherDevice::connectionOpened);
        QVERIFY(proxy->open(nullptr));
        QVERIFY(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kWaitMs));
        QCOMPARE(opened.first().at(0).toBool(), false);
        QCOMPARE(opened.first().at(1).toString(), QStringLiteral("V-8HD MIDI output was not found."));
    }

    // The proxy's calls are posted: an unreachable peer never blocks the caller; the driver's
    // signals of a given-up worker are not delivered.
    void closeThenDestroyDeletesOnce()
    {
        setSwitcherDriverFactoryForTesting([](const SwitcherControlSettings&, bool) { return new ScriptedDriver(true, true); });
        auto worker = std::make_shared<SwitcherWorker>();
        auto* proxy = createWorkerSwitcherDevice(worker, settingsWithPassword(), false, nullptr);
        QSignalSpy opened(proxy, &SwitcherDevice::connectionOpened);
        QVERIFY(proxy->open(nullptr));
        proxy->close();
        delete proxy;
        QVERIFY(QTest::qWaitFor([] { return driversAlive == 0; }, kWaitMs));
        QCOMPARE(selectCalls.load(), 0);
        std::weak_ptr<SwitcherWorker> weak = worker;
        worker.reset(); // the last release stops the thread
        QVERIFY(weak.expired());
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSwitcherWorker)
#include "tst_switcherworker.moc"
