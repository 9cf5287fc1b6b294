// The controller's diagnostics records on the GUI thread.
//  - ItemRecord: one ITEM record's text through Qt's debug stream, beside CompactJsonPeer, the
//    compact QJsonDocument::toJson of the same clip settings, in the same run (the ratio is what
//    to compare on a shared machine).
//  - DebounceBatch10k: a bulk edit of 10,000 clips: scheduling their records (one timer each,
//    created on the first pass and restarted afterwards), then the event-loop turn in which all
//    10,000 quiet periods end and the records are written (to a handler that drops them).
#include "controller/controllerdiagnostics.h"

#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <atomic>

namespace {

// Set to zero at the start of each firing phase and polled there until it reaches the clip count.
// Atomic because Qt may call a message handler from whichever thread logs.
std::atomic<long> g_records{0};

// Adds one for every message of any type or category and discards the text, so no output cost
// enters the firing time. Relaxed order is enough because the count guards no other data.
void countingHandler(QtMsgType, const QMessageLogContext&, const QString&)
{
    g_records.fetch_add(1, std::memory_order_relaxed);
}

// Both text benchmarks format this one clip, so their times can be compared. The repeat end mode
// and the end crossfade keep their defaults, yet settingsJson still writes them.
PlaylistItem sampleItem()
{
    PlaylistItem item;
    item.id = 1234;
    item.playlistNumber = 2;
    item.filePath = QStringLiteral("/srv/shows/Evening News/2026-12-27/Opening Titles v3.mp4");
    item.displayName = QStringLiteral("Opening Titles v3");
    PlaylistItemSettings& s = item.settings;
    s.inPointMs = 1200;
    s.outPointMs = 93400;
    s.startMode = PlaylistStartMode::Play;
    s.endMode = PlaylistEndMode::Next;
    s.repeatCount = 2;
    s.gotoTargetItemId = 77;
    s.nominalVolumeTenthsDb = -35;
    s.fadeIn = {true, 500};
    s.fadeOut = {true, 1500};
    return item;
}

// Ids go in as strings, since a JSON number held as a double is exact only up to 2^53. An unset
// out point becomes -1; the sample clip gives 93400.
QJsonObject settingsJson(const PlaylistItem& item)
{
    const PlaylistItemSettings& s = item.settings;
    return QJsonObject{{QStringLiteral("id"), QString::number(item.id)},
                       {QStringLiteral("filePath"), item.filePath},
                       {QStringLiteral("displayName"), item.displayName},
                       {QStringLiteral("playlist"), item.playlistNumber},
                       {QStringLiteral("inMs"), s.inPointMs},
                       {QStringLiteral("outMs"), s.outPointMs ? *s.outPointMs : -1},
                       {QStringLiteral("startMode"), int(s.startMode)},
                       {QStringLiteral("endMode"), int(s.endMode)},
                       {QStringLiteral("repeat"), s.repeatCount},
                       {QStringLiteral("repeatEnd"), int(s.repeatEndMode)},
                       {QStringLiteral("goto"), QString::number(s.gotoTargetItemId)},
                       {QStringLiteral("volumeTenthsDb"), s.nominalVolumeTenthsDb},
                       {QStringLiteral("fadeIn"), s.fadeIn.enabled},
                       {QStringLiteral("fadeInMs"), s.fadeIn.durationMs},
                       {QStringLiteral("fadeOut"), s.fadeOut.enabled},
                       {QStringLiteral("fadeOutMs"), s.fadeOut.durationMs},
                       {QStringLiteral("crossfade"), s.endCrossfade.enabled},
                       {QStringLiteral("crossfadeMs"), s.endCrossfade.durationMs}};
}

void ItemRecord(benchmark::State& state)
{
    const PlaylistItem item = sampleItem();
    for (auto _ : state)
        benchmark::DoNotOptimize(itemRecordText(item));
}
BENCHMARK(ItemRecord);

// The object tree is built inside the loop too, so the time covers collecting the fields as well
// as serializing them, as itemRecordText does both from the same struct.
void CompactJsonPeer(benchmark::State& state)
{
    const PlaylistItem item = sampleItem();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument(settingsJson(item)).toJson(QJsonDocument::Compact));
}
BENCHMARK(CompactJsonPeer);

// Each pass has three steps: schedule all ids (timed), sleep through the quiet period (untimed),
// then run events until every record has reached countingHandler (timed).
void DebounceBatch10k(benchmark::State& state)
{
    constexpr int kClips = 10000;
    // Clips need files that exist; empty ones do.
    QTemporaryDir media;
    PlaylistModel model;
    QList<PlaylistItemRequest> requests;
    for (int i = 0; i < kClips; ++i) {
        PlaylistItemRequest request;
        request.filePath = media.filePath(QStringLiteral("clip-%1.mp4").arg(i));
        QFile(request.filePath).open(QIODevice::WriteOnly);
        request.mediaType = PlaylistMediaType::Video;
        requests << request;
    }
    const QList<quint64> ids = model.addItems(requests);
    // The firing loop below waits for kClips records; with fewer ids it would never end.
    if (ids.size() != kClips) {
        state.SkipWithError("the clips could not be added");
        return;
    }
    // Holds a pointer to the model and is declared after it, so it is destroyed first.
    ControllerDiagnostics diagnostics({&model, {}});
    const QtMessageHandler previous = qInstallMessageHandler(countingHandler);
    double scheduleSeconds = 0;
    double fireSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (quint64 id : ids)
            diagnostics.scheduleItemRecord(id);
        const qint64 scheduled = timer.nsecsElapsed();
        // Outside the timing: the quiet period itself.
        QThread::msleep(ControllerDiagnostics::kItemRecordQuietMs + 30);
        // Cleared after the sleep, so messages logged while scheduling do not count as fired
        // records.
        g_records = 0;
        timer.restart();
        while (g_records.load() < kClips)
            QCoreApplication::processEvents();
        const qint64 fired = timer.nsecsElapsed();
        scheduleSeconds += scheduled / 1e9;
        fireSeconds += fired / 1e9;
        // Nanoseconds to seconds, without the sleep: 4,000,000 ns scheduling plus 20,000,000 ns
        // firing reports 0.024 s.
        state.SetIterationTime((scheduled + fired) / 1e9);
    }
    qInstallMessageHandler(previous);
    // Mean per pass in milliseconds: 0.020 s summed over 5 passes gives 4.
    state.counters["schedule_ms"] = benchmark::Counter(scheduleSeconds * 1e3 / double(state.iterations()));
    state.counters["fire_ms"] = benchmark::Counter(fireSeconds * 1e3 / double(state.iterations()));
}
// Manual time makes the library use the value from SetIterationTime. With the count fixed at 5,
// the first pass, which creates the timers, is always one fifth of the mean.
BENCHMARK(DebounceBatch10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
