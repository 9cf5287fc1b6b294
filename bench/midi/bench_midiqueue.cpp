// The MIDI input path, in one run: queueing one message (fixed arrays under one mutex) beside a
// std::mutex + std::deque queue doing the same classification; taking a full snapshot (1024
// notes, buttons and relatives and 2048 absolute entries) beside draining a deque of the same
// messages; and the time from a port's bytes to the bound button handler through a running
// MidiControlInput (its drain runs every 10 ms; the press lands just after the drain that took the release, so expect about one period). The
// machine may be shared: compare the rows of one run, not runs.

#include "app/settingsstore.h"
#include "midi/midicontrolconfig.h"
#include "midi/midicontrolinput.h"
#include "midi/midiinputqueues.h"
#include "operations/controlleroperations.h"
#include "platform/midi/simulatedmidi.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <mutex>

namespace {

MidiPacked pack(int status, int first, int second)
{
    return MidiPacked(status) | MidiPacked(first) << 8 | MidiPacked(second) << 16;
}

// The obvious queue: every accepted message appended to a deque under a mutex.
struct DequeQueue {
    std::mutex mutex;
    std::deque<MidiPacked> messages;
    void queue(MidiPacked packed)
    {
        if (!isAcceptedMidiMessage(packed))
            return;
        std::lock_guard lock(mutex);
        messages.push_back(packed);
    }
    std::deque<MidiPacked> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(messages, {});
    }
};

void BM_QueueMessage(benchmark::State& state)
{
    auto queues = std::make_unique<MidiInputQueues>();
    auto snapshot = std::make_unique<MidiQueueSnapshot>();
    int i = 0;
    for (auto _ : state) {
        queueMidiMessage(*queues, pack(0xB0 | (i & 15), (i >> 4) & 127, i & 127));
        if (++i % 1000 == 0)
            takeQueuedMidi(*queues, *snapshot);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueueMessage);

void BM_DequeQueueMessage(benchmark::State& state)
{
    DequeQueue queue;
    int i = 0;
    for (auto _ : state) {
        queue.queue(pack(0xB0 | (i & 15), (i >> 4) & 127, i & 127));
        if (++i % 1000 == 0)
            benchmark::DoNotOptimize(queue.take());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DequeQueueMessage);

void fill(MidiInputQueues& queues)
{
    for (int i = 0; i < kMidiQueueCapacity; ++i) {
        queueMidiMessage(queues, pack(0x90, i & 127, 1 + (i % 127)));
        queueMidiMessage(queues, pack(0xB0, 0, (i & 1) ? 127 : 0));  // button on controller 0
        queueMidiMessage(queues, pack(0xB0, 1, 1));                  // relative on controller 1
    }
    for (int i = 0; i < kMidiControllerCount; ++i)
        queueMidiMessage(queues, pack(0xB0 | (i / 128), i % 128, 64));
}

void BM_FullSnapshotDrain(benchmark::State& state)
{
    auto queues = std::make_unique<MidiInputQueues>();
    MidiControllerKinds kinds;
    kinds.fill(MidiControllerKind::Absolute);
    kinds[0] = MidiControllerKind::Button;
    kinds[1] = MidiControllerKind::Relative;
    installMidiControllerKinds(*queues, kinds);
    auto snapshot = std::make_unique<MidiQueueSnapshot>();
    for (auto _ : state) {
        state.PauseTiming();
        fill(*queues);
        state.ResumeTiming();
        takeQueuedMidi(*queues, *snapshot);
        benchmark::DoNotOptimize(snapshot->absoluteCount);
    }
}
BENCHMARK(BM_FullSnapshotDrain);

void BM_DequeFullDrain(benchmark::State& state)
{
    DequeQueue queue;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 3 * kMidiQueueCapacity + kMidiControllerCount; ++i)
            queue.queue(pack(0xB0 | ((i / 128) & 15), i % 128, 64));
        state.ResumeTiming();
        benchmark::DoNotOptimize(queue.take());
    }
}
BENCHMARK(BM_DequeFullDrain);

// Bytes injected on a simulated port to the button handler's call, through the 10 ms drain.
void BM_MessageToDispatch(benchmark::State& state)
{
    QTemporaryDir dir;
    qApp->setProperty("plovis.settingsFile", dir.filePath(QStringLiteral("user.ini")));
    plovis::platform::SimulatedMidi midi;
    const int port = midi.addInputPort(QStringLiteral("Bench"));
    plovis::platform::setMidiBackend(&midi);
    {
        QSettings settings(settingsFilePath(), QSettings::IniFormat);
        const QJsonObject bindings{{"TakeOnAir", QJsonObject{{"type", "note"}, {"channel", 1}, {"number", 36}}}};
        settings.setValue(kMidiSettingsKey,
                          QJsonObject{{"enabled", true},
                                      {"device", QString::fromUtf8(QJsonDocument(QJsonArray{"Bench", 0})
                                                                       .toJson(QJsonDocument::Compact))},
                                      {"bindings", bindings}}
                              .toVariantMap());
    }
    bool handled = false;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    {
        ControllerOperations operations; // without it no binding may act
        plovis::MidiControlInput input(&operations, [&](const QString&) { handled = true; });
        QElapsedTimer wait;
        wait.start();
        while (!midi.inputOpen(port) && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        int received = 0;
        QObject::connect(&input, &plovis::MidiControlInput::received, [&] { ++received; });
        for (auto _ : state) {
            handled = false;
            // Alternating press and release: only presses reach the handler.
            midi.inject(port, QByteArray::fromHex("902464"));
            while (!handled)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
            state.PauseTiming();
            const int before = received;
            midi.inject(port, QByteArray::fromHex("902400"));
            while (received == before)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
            state.ResumeTiming();
        }
    }
    qInstallMessageHandler(nullptr);
    plovis::platform::setMidiBackend(nullptr);
}
BENCHMARK(BM_MessageToDispatch)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
