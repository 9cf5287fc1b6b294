// The Stream Deck panel path, in one run, each beside a floor of a plain pipe moving the same
// bytes: an input report from a simulated panel through the reader thread, the GUI thread's
// decoding and the key's page to the triggerAction callback, beside one 512-byte pipe write and
// read across two threads; and output reports per second from the device's writer thread into a
// panel that answers at once, beside 1024-byte pipe writes and reads. The floors decode, look up
// and dispatch nothing: they are what moving the bytes between threads costs at least, not
// another way to do the work, so read the rows' own times, not their ratio to a floor.

#include "platform/hid/simulatedhidbus.h"
#include "streamdeck/simulated/simulatedstreamdeck.h"
#include "streamdeck/streamdeckconfig.h"
#include "streamdeck/streamdeckcontroller.h"
#include "streamdeck/streamdeckhid.h"
#include "streamdeck/streamdeckreports.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <thread>
#include <unistd.h>

using namespace plovis::streamDeck;

namespace {

constexpr int kXl = 3;
const QString kPath = QStringLiteral("bench/xl");

// Lists the bus once when the controller starts it.
class OnceBackend final : public Backend
{
public:
    explicit OnceBackend(std::shared_ptr<plovis::platform::SimulatedHidBus> bus) : bus_(bus), hid_(createHidBackend(bus)) {}
    void start() override { emit devicesEnumerated(enumerateStreamDeckDevices(*bus_), false); }
    void stop() override {}
    std::unique_ptr<Device> createDevice(const DeviceInfo& info) override { return hid_->createDevice(info); }

private:
    std::shared_ptr<plovis::platform::SimulatedHidBus> bus_;
    std::unique_ptr<Backend> hid_;
};

template<typename Condition>
bool spinUntil(Condition condition)
{
    for (int i = 0; i < 10'000'000; ++i) {
        if (condition())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return false;
}

void BM_InputReportToTriggerAction(benchmark::State& state)
{
    QTemporaryDir dir;
    qApp->setProperty("plovis.settingsFile", dir.filePath(QStringLiteral("user.ini")));
    {
        QJsonObject config = defaultStreamDeckConfig();
        config.insert(QStringLiteral("enabled"), true);
        QSettings(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("streamDeck/control"), config.toVariantMap());
    }
    auto bus = std::make_shared<plovis::platform::SimulatedHidBus>();
    auto panel = std::make_shared<SimulatedStreamDeck>(kXl);
    bus->plug(panel->nodeSpec(kPath, panel));
    int triggered = 0;
    plovis::StreamDeckController controller(std::make_unique<OnceBackend>(bus),
                                            {{}, [&](const QString&) { ++triggered; }, {}, {}});
    controller.reloadSettings();
    if (!spinUntil([&] { return !controller.status().devices.isEmpty() && panel->completedKeyImages(31) > 0; })) {
        state.SkipWithError("the panel did not connect");
        return;
    }
    // Key 8 ("SelectPreviousItem"): a key whose tile does not follow the state.
    const QByteArray down = panel->keysReport({8});
    const QByteArray up = panel->keysReport({});
    // The presses come a tenth of a second apart on the controller's clock: the flood bound lets
    // ten a second become actions, and the figure is the path's, not the bound's.
    qint64 clockMs = 0;
    controller.setClockForTesting([&] { return clockMs; });
    for (auto _ : state) {
        clockMs += 101;
        const int before = triggered;
        bus->sendInput(kPath, down);
        if (!spinUntil([&] { return triggered != before; })) {
            state.SkipWithError("a key press set off no action");
            break;
        }
        bus->sendInput(kPath, up);
    }
    state.SetItemsProcessed(state.iterations());
    controller.stop();
}
BENCHMARK(BM_InputReportToTriggerAction)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor: the same report's bytes written on one thread, read on another.
void BM_PipeFloorInputReport(benchmark::State& state)
{
    int toReader[2];
    int back[2];
    if (::pipe(toReader) != 0 || ::pipe(back) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    std::thread reader([&] {
        char buffer[512];
        for (;;) {
            size_t got = 0;
            while (got < sizeof buffer) {
                const ssize_t n = ::read(toReader[0], buffer + got, sizeof buffer - got);
                if (n <= 0)
                    return;
                got += size_t(n);
            }
            const char done = 1;
            if (::write(back[1], &done, 1) != 1)
                return;
        }
    });
    char report[512] = {1};
    for (auto _ : state) {
        if (::write(toReader[1], report, sizeof report) != ssize_t(sizeof report))
            break;
        char done = 0;
        if (::read(back[0], &done, 1) != 1)
            break;
    }
    ::close(toReader[1]);
    reader.join();
    ::close(toReader[0]);
    ::close(back[0]);
    ::close(back[1]);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("floor: bytes moved between threads only");
}
BENCHMARK(BM_PipeFloorInputReport)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Writer reports per second: 32 key images of 3 reports each per iteration, into a panel that
// takes every report at once.
void BM_WriterReportsIntoPanel(benchmark::State& state)
{
    auto bus = std::make_shared<plovis::platform::SimulatedHidBus>();
    auto panel = std::make_shared<SimulatedStreamDeck>(kXl);
    bus->plug(panel->nodeSpec(kPath, panel));
    std::unique_ptr<Backend> backend = createHidBackend(bus);
    std::unique_ptr<Device> device = backend->createDevice(enumerateStreamDeckDevices(*bus).value(0));
    device->open();
    const QByteArray image(2500, 'j'); // three 1024-byte reports
    const int reportsPerImage = int(buildKeyImageReports(streamDeckFamily(kXl), 0, image).size());
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int key = 0; key < 32; ++key)
            device->setKeyImage(key, image);
        while (panel->completedKeyImages(31) < round)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * 32 * reportsPerImage);
    state.counters["reports/s"] = benchmark::Counter(double(state.iterations()) * 32 * reportsPerImage, benchmark::Counter::kIsRate);
    device->close(false);
}
BENCHMARK(BM_WriterReportsIntoPanel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same number of 1024-byte blocks through a pipe to a reading thread.
void BM_PipeFloorOutputReports(benchmark::State& state)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    std::thread reader([&] {
        char buffer[1024];
        while (::read(fds[0], buffer, sizeof buffer) > 0) {
        }
    });
    const int reports = 32 * 3;
    char report[1024] = {2};
    for (auto _ : state) {
        for (int i = 0; i < reports; ++i) {
            if (::write(fds[1], report, sizeof report) != ssize_t(sizeof report))
                break;
        }
    }
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    state.SetItemsProcessed(state.iterations() * reports);
    state.counters["reports/s"] = benchmark::Counter(double(state.iterations()) * reports, benchmark::Counter::kIsRate);
    state.SetLabel("floor: bytes moved between threads only");
}
BENCHMARK(BM_PipeFloorOutputReports)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Every key press logs a line; the rows measure the path, not the terminal.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
