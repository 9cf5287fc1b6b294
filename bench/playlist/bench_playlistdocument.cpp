// A playlist document of 10000 clips (the reader's limit) in eight playlists: reading,
// validating and writing it, beside QJsonDocument's parse and indented write of the same text;
// opening, importing and saving it as a project file, each beside QJsonDocument on the same file;
// merging it into a model of 10000 clips as the sync link does; the timeline of the longest
// chain; and edits of a model at the clip limit, each beside a peer: one added clip beside the
// same edit of a one-clip model, 8000 clips in one request beside storing their records in a bare
// hash. Clip paths name no existing file, as on a machine whose media is still being
// transferred; the merge then tests only the clips it adds or re-points.

#include "playlist/documentvalidation.h"
#include "playlist/playlistfiles.h"
#include "playlist/playlistdocumentreader.h"
#include "playlist/playlistdocumentwriter.h"
#include "playlist/playlistmodel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace {

constexpr int kClips = 10000;
constexpr int kPlaylists = 8;

// Clips 1..10000, spread over playlists 1..8 in blocks, each clip playing its 30 s and moving
// on to the next; every 100th clip jumps back to the first clip of its playlist.
PlaylistDocument largeDocument()
{
    PlaylistDocument document;
    for (int number = 1; number <= kPlaylists; ++number) {
        PlaylistInfo info;
        info.number = number;
        info.name = QStringLiteral("Playlist %1").arg(number);
        document.playlists.append(info);
    }
    const int perPlaylist = kClips / kPlaylists;
    for (int index = 0; index < kClips; ++index) {
        PlaylistItem item;
        item.id = quint64(index) + 1;
        item.playlistNumber = index / perPlaylist + 1;
        item.row = index % perPlaylist + 1;
        item.filePath = QStringLiteral("/srv/media/event/reel-%1/clip-%2.mov").arg(index / 500).arg(index);
        item.displayName = QStringLiteral("Clip %1").arg(index);
        item.mediaType = PlaylistMediaType::Video;
        item.settings.outPointMs = 30000;
        item.settings.startMode = PlaylistStartMode::Play;
        item.settings.endMode = PlaylistEndMode::Next;
        if (index % 100 == 99) {
            item.settings.endMode = PlaylistEndMode::Goto;
            item.settings.gotoTargetItemId = quint64(index / perPlaylist) * perPlaylist + 1;
        }
        document.items.append(item);
    }
    document.nextItemId = kClips + 1;
    return document;
}

std::unique_ptr<PlaylistModel> modelOf(const PlaylistDocument& document)
{
    auto model = std::make_unique<PlaylistModel>(nullptr, [](const QString&) { return true; }, 10000);
    const QSet<quint64> offline;
    if (!model->importPlaylistDocument(document, nullptr, &offline))
        qFatal("the benchmark document does not import");
    return model;
}

void BM_ParseDocument(benchmark::State& state)
{
    const QByteArray bytes = serializePlaylistDocument(largeDocument(), false);
    for (auto _ : state) {
        std::optional<PlaylistDocument> document = parsePlaylistDocument(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

void BM_ValidateDocument(benchmark::State& state)
{
    const PlaylistDocument document = largeDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(validatePlaylistDocument(document));
}
BENCHMARK(BM_ValidateDocument)->Unit(benchmark::kMillisecond);

void BM_SerializeDocument(benchmark::State& state)
{
    const PlaylistDocument document = largeDocument();
    for (auto _ : state) {
        QByteArray bytes = serializePlaylistDocument(document, false);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_SerializeDocument)->Unit(benchmark::kMillisecond);

// What loading a project and saving it again costs, end to end in memory.
void BM_ReadValidateWrite(benchmark::State& state)
{
    const QByteArray bytes = serializePlaylistDocument(largeDocument(), false);
    for (auto _ : state) {
        const std::optional<PlaylistDocument> document = parsePlaylistDocument(bytes);
        if (!document || !validatePlaylistDocument(*document))
            state.SkipWithError("the document does not read back");
        QByteArray written = serializePlaylistDocument(*document, false);
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_ReadValidateWrite)->Unit(benchmark::kMillisecond);

// The peer of BM_ReadValidateWrite: Qt's own parse of the same text and its indented write.
void BM_QJsonDocumentParseWrite(benchmark::State& state)
{
    const QByteArray bytes = serializePlaylistDocument(largeDocument(), false);
    for (auto _ : state) {
        const QJsonDocument json = QJsonDocument::fromJson(bytes);
        if (!json.isObject())
            state.SkipWithError("the document does not parse");
        QByteArray written = json.toJson(QJsonDocument::Indented);
        benchmark::DoNotOptimize(written);
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_QJsonDocumentParseWrite)->Unit(benchmark::kMillisecond);

// Ours beside the peer on the same file in one run: each timed three times, alternately, and
// the medians and their ratio (ours / peer) reported as counters.
void reportBeside(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& peer,
                  const std::function<void()>& untimedBefore = {})
{
    const auto timed = [&untimedBefore](const std::function<void()>& run) {
        if (untimedBefore)
            untimedBefore();
        QElapsedTimer timer;
        timer.start();
        run();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    for (auto _ : state) {
        std::array<double, 3> oursMs{};
        std::array<double, 3> peerMs{};
        for (int trial = 0; trial < 3; ++trial) {
            oursMs[trial] = timed(ours);
            peerMs[trial] = timed(peer);
        }
        std::sort(oursMs.begin(), oursMs.end());
        std::sort(peerMs.begin(), peerMs.end());
        state.counters["ours_ms"] = oursMs[1];
        state.counters["peer_ms"] = peerMs[1];
        state.counters["ratio"] = oursMs[1] / peerMs[1];
    }
}

// The 10000-clip project on disk, its clip paths already absolute as loading makes them.
struct ProjectFile
{
    ProjectFile()
    {
        path = dir.filePath(QStringLiteral("show.orvane"));
        if (!writePlaylistFile(path, largeDocument()))
            qFatal("the benchmark project cannot be written");
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
};

QJsonDocument readJsonFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll());
}

// Opening a project: loadPlaylistFile (read, parse, validate, paths, limits) beside reading the
// same file and QJsonDocument's parse of it.
void BM_LoadPlaylistFileBesideQJsonDocumentParse(benchmark::State& state)
{
    const ProjectFile project;
    reportBeside(
        state,
        [&project] {
            if (!loadPlaylistFile(project.path))
                qFatal("the benchmark project does not load");
        },
        [&project] { benchmark::DoNotOptimize(readJsonFile(project.path)); });
    state.counters["bytes"] = double(project.bytes.size());
}
BENCHMARK(BM_LoadPlaylistFileBesideQJsonDocumentParse)->Iterations(1)->Unit(benchmark::kMillisecond);

// The model's import of the loaded document (validation, records, limits) beside
// QJsonDocument's parse of the file's text; the new model is made untimed.
void BM_ImportBesideQJsonDocumentParse(benchmark::State& state)
{
    const ProjectFile project;
    const std::optional<LoadedPlaylistFile> loaded = loadPlaylistFile(project.path);
    std::unique_ptr<PlaylistModel> model;
    reportBeside(
        state,
        [&] {
            if (!model->importPlaylistDocument(loaded->document, nullptr, &loaded->offlineItemIds))
                qFatal("the benchmark project does not import");
        },
        [&project] { benchmark::DoNotOptimize(QJsonDocument::fromJson(project.bytes)); },
        [&model] { model = std::make_unique<PlaylistModel>(nullptr, [](const QString&) { return true; }, 10000); });
}
BENCHMARK(BM_ImportBesideQJsonDocumentParse)->Iterations(1)->Unit(benchmark::kMillisecond);

// Saving: writePlaylistFile (limits, text, atomic save) beside QJsonDocument's indented text of
// the parsed file written through the same kind of save file.
void BM_WritePlaylistFileBesideQJsonDocumentWrite(benchmark::State& state)
{
    const ProjectFile project;
    const PlaylistDocument document = loadPlaylistFile(project.path)->document;
    const QJsonDocument json = QJsonDocument::fromJson(project.bytes);
    const QString target = project.dir.filePath(QStringLiteral("saved.orvane"));
    reportBeside(
        state,
        [&] {
            if (!writePlaylistFile(target, document))
                qFatal("the benchmark project cannot be saved");
        },
        [&] {
            QSaveFile file(target);
            file.open(QIODevice::WriteOnly);
            file.write(json.toJson(QJsonDocument::Indented));
            if (!file.commit())
                qFatal("the peer cannot save");
        });
}
BENCHMARK(BM_WritePlaylistFileBesideQJsonDocumentWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ExportModel(benchmark::State& state)
{
    const auto model = modelOf(largeDocument());
    for (auto _ : state) {
        PlaylistDocument document = model->toDocument();
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_ExportModel)->Unit(benchmark::kMillisecond);

// Each merge into a new model of `base`; building and destroying it is not timed.
void mergeIntoFreshModels(benchmark::State& state, const PlaylistDocument& base,
                          const PlaylistDocument& leader)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto model = modelOf(base);
        state.ResumeTiming();
        benchmark::DoNotOptimize(model->applySyncedDocument(leader));
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

// The leader's document equals this machine's content: the usual repeated sync.
void BM_MergeUnchanged(benchmark::State& state)
{
    const PlaylistDocument document = largeDocument();
    const auto model = modelOf(document);
    for (auto _ : state)
        benchmark::DoNotOptimize(model->applySyncedDocument(document));
}
BENCHMARK(BM_MergeUnchanged)->Unit(benchmark::kMillisecond);

// Every clip's settings changed and every playlist's order reversed on the leader.
void BM_MergeEverythingChanged(benchmark::State& state)
{
    const PlaylistDocument base = largeDocument();
    PlaylistDocument changed = base;
    QList<PlaylistItem> reordered;
    for (int number = 1; number <= kPlaylists; ++number) {
        QList<PlaylistItem> block;
        for (const PlaylistItem& item : std::as_const(changed.items)) {
            if (item.playlistNumber == number)
                block.prepend(item);
        }
        for (qsizetype row = 0; row < block.size(); ++row) {
            block[row].row = int(row) + 1;
            block[row].settings.nominalVolumeTenthsDb = -30;
        }
        reordered += block;
    }
    changed.items = reordered;
    mergeIntoFreshModels(state, base, changed);
}
BENCHMARK(BM_MergeEverythingChanged)->Unit(benchmark::kMillisecond);

// The leader has replaced every clip: 10000 removals and 10000 additions.
void BM_MergeAllReplaced(benchmark::State& state)
{
    const PlaylistDocument base = largeDocument();
    PlaylistDocument replaced = base;
    for (PlaylistItem& item : replaced.items) {
        item.id += kClips;
        if (item.settings.gotoTargetItemId != 0)
            item.settings.gotoTargetItemId += kClips;
    }
    mergeIntoFreshModels(state, base, replaced);
}
BENCHMARK(BM_MergeAllReplaced)->Unit(benchmark::kMillisecond);

// The chain from the first clip of a playlist of 1250 clips, as the ON AIR panel asks for it.
void BM_Timeline(benchmark::State& state)
{
    const auto model = modelOf(largeDocument());
    qsizetype entries = 0;
    for (auto _ : state) {
        const TimelineResult result = model->buildTimeline(1, std::nullopt, false);
        entries = result.entries.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_Timeline)->Unit(benchmark::kMillisecond);

void BM_ProjectedEnd(benchmark::State& state)
{
    const auto model = modelOf(largeDocument());
    TimelineProgress progress;
    progress.remainingMs = 12000;
    for (auto _ : state)
        benchmark::DoNotOptimize(model->projectedEnd(1, progress));
}
BENCHMARK(BM_ProjectedEnd)->Unit(benchmark::kMicrosecond);

// Requests name one real, empty file: the request check looks at the file system.
class RequestFile
{
public:
    RequestFile() { QFile(path()).open(QIODevice::WriteOnly); }
    QString path() const { return m_dir.filePath(QStringLiteral("clip.mov")); }

private:
    QTemporaryDir m_dir;
};

PlaylistItemRequest requestFor(const QString& path, int index)
{
    PlaylistItemRequest request;
    request.filePath = path;
    request.displayName = QStringLiteral("Clip %1").arg(index);
    request.mediaType = PlaylistMediaType::Video;
    request.settings.outPointMs = 30000;
    request.playlistNumber = 1;
    return request;
}

PlaylistDocument documentOf(int clips)
{
    PlaylistDocument document = largeDocument();
    document.items.resize(clips);
    return document;
}

// addItems of one clip into a model of state.range(0) clips; the clip is removed again untimed.
// The model's first edit after the import, which counts every clip once, is not timed.
void BM_AddOneClip(benchmark::State& state)
{
    const RequestFile file;
    const auto model = modelOf(documentOf(int(state.range(0))));
    const QList<PlaylistItemRequest> requests{requestFor(file.path(), 0)};
    model->removeItem(model->addItems(requests).value(0));
    for (auto _ : state) {
        const QList<quint64> added = model->addItems(requests);
        state.PauseTiming();
        if (added.size() != 1)
            state.SkipWithError("the clip was refused");
        model->removeItem(added.value(0));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddOneClip)->Arg(1)->Arg(kClips - 1)->Unit(benchmark::kMicrosecond);

// The first edit after loading the 10000-clip document, where every clip is counted once.
void BM_FirstEditAfterImport(benchmark::State& state)
{
    const RequestFile file;
    const PlaylistDocument document = documentOf(kClips - 1);
    const QList<PlaylistItemRequest> requests{requestFor(file.path(), 0)};
    for (auto _ : state) {
        state.PauseTiming();
        auto model = modelOf(document);
        state.ResumeTiming();
        benchmark::DoNotOptimize(model->addItems(requests));
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstEditAfterImport)->Unit(benchmark::kMillisecond);

QList<PlaylistItemRequest> manyRequests(const QString& path, int count)
{
    QList<PlaylistItemRequest> requests;
    for (int index = 0; index < count; ++index)
        requests.append(requestFor(path, index));
    return requests;
}

// 8000 clips in one request into a new model, as a drop of a folder gives them.
void BM_AddClipsAtOnce(benchmark::State& state)
{
    const RequestFile file;
    const QList<PlaylistItemRequest> requests = manyRequests(file.path(), int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<PlaylistModel>(nullptr, [](const QString&) { return true; }, 10000);
        state.ResumeTiming();
        const QList<quint64> added = model->addItems(requests);
        state.PauseTiming();
        if (added.size() != requests.size())
            state.SkipWithError("clips were refused");
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddClipsAtOnce)->Arg(8000)->Unit(benchmark::kMillisecond);

// The peer: the same records stored in a bare hash and list, with no checks and no signals.
void BM_AddClipsAtOncePeerBareHash(benchmark::State& state)
{
    const RequestFile file;
    const QList<PlaylistItemRequest> requests = manyRequests(file.path(), int(state.range(0)));
    for (auto _ : state) {
        QHash<quint64, PlaylistItem> items;
        QList<quint64> order;
        quint64 id = 1;
        for (const PlaylistItemRequest& request : requests) {
            PlaylistItem record = itemFromRequest(request, 1);
            record.id = id++;
            order.append(record.id);
            items.insert(record.id, record);
        }
        benchmark::DoNotOptimize(items);
        benchmark::DoNotOptimize(order);
    }
}
BENCHMARK(BM_AddClipsAtOncePeerBareHash)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The model's timers need a Qt application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
