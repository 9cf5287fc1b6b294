// The controller's playlist file paths at 1,000 clips, each beside the bare Qt operation it is
// built on, measured in the same run:
// - ExportPlaylist: the File menu export (snapshot, background write, hand-back on the GUI
//   thread through the queue's 20 ms poll, message) beside WritePlaylistFile (the job alone) and
//   BareSaveFile (QSaveFile writing the same bytes).
// - RestoreCompletion: finishPlaylistRestore applying a read 1,000-clip document beside
//   BareFromJson (QJsonDocument::fromJson of the file's bytes).
// - EditWithUnsavedCheckBesideJsonTreeAppend: one clip added to an opened and saved project of
//   9,999 clips with the unsaved-changes check of the window title that follows every edit,
//   beside the same clip appended to the JSON tree of the same file.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench/bench_controller

#include "controller/playlistexchange.h"
#include "controller/projectsession.h"

#include "app/backgroundioqueue.h"
#include "app/widgets/userinfocenter.h"
#include "playlist/playlistfiles.h"
#include "playlist/playlistmodel.h"
#include "support/userfolders.h"

#include "../playlist/playlistpeers.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace {

constexpr int kClips = 1000;

struct Setup
{
    Setup()
    {
        for (int i = 0; i < kClips; ++i) {
            const quint64 id =
                model.addPendingItem(QStringLiteral("/media/show/clip%1.mp4").arg(i), model.activePlaylistNumber());
            model.completeItemAnalysis(id, 1, 5000 + i);
        }
        path = dir.filePath(QStringLiteral("export.json"));
        ProjectSession::Services session{&window, &target, &info, &queue, [] { return false; }, {}};
        projects = std::make_unique<ProjectSession>(std::move(session));
        exchange = std::make_unique<PlaylistExchange>(PlaylistExchange::Services{
            &window, &model, projects.get(), &queue, &info, [] { return false; },
            [this](const QString&) { return path; }, {}});
    }

    void waitForQueue()
    {
        while (!queue.isIdle())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }

    QTemporaryDir dir;
    QWidget window;
    PlaylistModel model;  // exported
    PlaylistModel target; // restored into
    UserInfoCenter info;
    BackgroundIoQueue queue;
    QString path;
    std::unique_ptr<ProjectSession> projects;
    std::unique_ptr<PlaylistExchange> exchange;
};

// The export of the 1,000 clips as written to disk.
QByteArray exportedBytes(Setup& s)
{
    QString error;
    writePlaylistFile(s.path, s.model.toDocument(), &error, false);
    QFile source(s.path);
    source.open(QIODevice::ReadOnly);
    return source.readAll();
}

// Made on first use, gone before the application object.
std::unique_ptr<Setup> shared;

Setup& setup()
{
    if (!shared)
        shared = std::make_unique<Setup>();
    return *shared;
}

void BM_ExportPlaylist(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        s.exchange->exportPlaylist();
        s.waitForQueue();
    }
    state.counters["clips"] = kClips;
}
BENCHMARK(BM_ExportPlaylist)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WritePlaylistFile(benchmark::State& state)
{
    Setup& s = setup();
    const PlaylistDocument document = s.model.toDocument();
    for (auto _ : state) {
        QString error;
        if (!writePlaylistFile(s.path, document, &error, false))
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(BM_WritePlaylistFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSaveFile(benchmark::State& state)
{
    Setup& s = setup();
    const QByteArray bytes = exportedBytes(s);
    const QString bare = s.dir.filePath(QStringLiteral("bare.json"));
    for (auto _ : state) {
        QSaveFile file(bare);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        benchmark::DoNotOptimize(file.commit());
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_BareSaveFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestoreCompletion(benchmark::State& state)
{
    Setup& s = setup();
    QString error;
    writePlaylistFile(s.path, s.model.toDocument(), &error, false);
    const std::optional<LoadedPlaylistFile> loaded = loadPlaylistFile(s.path, &error);
    if (!loaded) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto record = std::make_shared<ProjectSession::PendingPlaylistRestore>();
        record->path = s.path;
        record->source = PlaylistRestoreSource::Import;
        record->sequence = s.projects->restoreRequestCounter();
        record->revisionAtRequest = s.projects->contentRevision();
        record->loaded = loaded;
        state.ResumeTiming();
        s.projects->finishPlaylistRestore(record);
    }
    if (s.target.toDocument().items.size() != kClips)
        state.SkipWithError("the document was not applied");
}
BENCHMARK(BM_RestoreCompletion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareFromJson(benchmark::State& state)
{
    Setup& s = setup();
    const QByteArray bytes = exportedBytes(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
}
BENCHMARK(BM_BareFromJson)->Unit(benchmark::kMillisecond)->UseRealTime();

// One edit as the program makes it: the model's change and the window title's unsaved-changes
// check that follows it (once per event-loop turn), in a project of 9,999 clips that was opened
// and saved; beside the same clip appended to the JSON tree of the same file. The clip is
// removed again untimed; the model's first edit after the import is made before any is timed.
void BM_EditWithUnsavedCheckBesideJsonTreeAppend(benchmark::State& state)
{
    constexpr int kProjectClips = 9999;
    QTemporaryDir dir;
    QWidget window;
    PlaylistModel model;
    UserInfoCenter info;
    BackgroundIoQueue queue;
    ProjectSession projects(ProjectSession::Services{&window, &model, &info, &queue, [] { return false; }, {}});
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    QFile(clip).open(QIODevice::WriteOnly);
    PlaylistModel source;
    for (int i = 0; i < kProjectClips; ++i) {
        const quint64 id = source.addPendingItem(clip, source.activePlaylistNumber());
        source.completeItemAnalysis(id, 1, 5000 + i);
    }
    const QString project = dir.filePath(QStringLiteral("show.orvane"));
    QString error;
    const std::optional<LoadedPlaylistFile> loaded =
        writePlaylistFile(project, source.toDocument(), &error) ? loadPlaylistFile(project, &error) : std::nullopt;
    if (!loaded || !model.importPlaylistDocument(loaded->document, &error, &loaded->offlineItemIds)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    projects.rememberSavedDocument();
    PlaylistItemRequest request;
    request.filePath = clip;
    request.mediaType = PlaylistMediaType::Video;
    request.settings.outPointMs = 30000;
    request.playlistNumber = model.activePlaylistNumber();
    const QList<PlaylistItemRequest> requests{request};
    quint64 added = model.addItems(requests).value(0);
    QJsonDocument json;
    plovis::bench::reportBeside(
        state,
        [&] {
            added = model.addItems(requests).value(0);
            projects.updateWindowTitle();
            if (added == 0 || !window.windowTitle().endsWith(QStringLiteral(" *")))
                qFatal("the edit did not read as unsaved");
        },
        [&] { plovis::bench::appendClipsToJsonTree(json, requests); },
        [&] {
            if (added != 0)
                model.removeItem(added);
            added = 0;
            QCoreApplication::processEvents();
            json = plovis::bench::readJsonFile(project);
        },
        15);
}
BENCHMARK(BM_EditWithUnsavedCheckBesideJsonTreeAppend)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    plovis::test::isolateUserFolders(); // the export remembers its folder in the settings
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared.reset();
    return 0;
}
