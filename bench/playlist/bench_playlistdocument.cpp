// A playlist document of 10000 clips (the reader's limit) in eight playlists: reading,
// validating and writing it in memory, beside QJsonDocument's parse and indented write of the
// same text; opening a project file as the program does (load and import together) and saving
// it, each beside QJsonDocument on the same file; the first clip added after opening and 8000
// clips added in one request, each beside the same clips' objects appended to the document's
// JSON tree. Rows without an outside peer (NoPeer): the parts alone, the export, merging the
// document into a model of 10000 clips as the sync link does, the timeline of the longest
// chain, and one added clip at 1 and 9999 clips (the program against itself). The project files
// opened and saved name clip files that exist; elsewhere clip paths name no existing file, as on
// a machine whose media is still being transferred, and the merge then tests only the clips it
// adds or re-points.

#include "playlist/documentvalidation.h"
#include "playlist/playlistfiles.h"
#include "playlist/playlistdocumentreader.h"
#include "playlist/playlistdocumentwriter.h"
#include "playlist/playlistmodel.h"

#include "playlistpeers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using plovis::bench::appendClipsToJsonTree;
using plovis::bench::readJsonFile;
using plovis::bench::reportBeside;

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

std::unique_ptr<PlaylistModel> newModel()
{
    return std::make_unique<PlaylistModel>(nullptr, [](const QString&) { return true; }, 10000);
}

std::unique_ptr<PlaylistModel> modelOf(const PlaylistDocument& document)
{
    auto model = newModel();
    const QSet<quint64> offline;
    if (!model->importPlaylistDocument(document, nullptr, &offline))
        qFatal("the benchmark document does not import");
    return model;
}

void BM_ParseDocumentNoPeer(benchmark::State& state)
{
    const QByteArray bytes = serializePlaylistDocument(largeDocument(), false);
    for (auto _ : state) {
        std::optional<PlaylistDocument> document = parsePlaylistDocument(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_ParseDocumentNoPeer)->Unit(benchmark::kMillisecond);

void BM_ValidateDocumentNoPeer(benchmark::State& state)
{
    const PlaylistDocument document = largeDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(validatePlaylistDocument(document));
}
BENCHMARK(BM_ValidateDocumentNoPeer)->Unit(benchmark::kMillisecond);

void BM_SerializeDocumentNoPeer(benchmark::State& state)
{
    const PlaylistDocument document = largeDocument();
    for (auto _ : state) {
        QByteArray bytes = serializePlaylistDocument(document, false);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_SerializeDocumentNoPeer)->Unit(benchmark::kMillisecond);

// What loading a project and saving it again costs, end to end in memory, beside Qt's own parse
// of the same text and its indented write; each frees what it made inside the span.
void BM_ReadValidateWriteBesideQJsonDocumentParseWrite(benchmark::State& state)
{
    const QByteArray bytes = serializePlaylistDocument(largeDocument(), false);
    reportBeside(
        state,
        [&bytes] {
            const std::optional<PlaylistDocument> document = parsePlaylistDocument(bytes);
            if (!document || !validatePlaylistDocument(*document))
                qFatal("the document does not read back");
            QByteArray written = serializePlaylistDocument(*document, false);
            benchmark::DoNotOptimize(written);
        },
        [&bytes] {
            const QJsonDocument json = QJsonDocument::fromJson(bytes);
            if (!json.isObject())
                qFatal("the document does not parse");
            QByteArray written = json.toJson(QJsonDocument::Indented);
            benchmark::DoNotOptimize(written);
        });
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_ReadValidateWriteBesideQJsonDocumentParseWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

// The 10000-clip project on disk, its clip paths already absolute as loading makes them. The
// clips' files exist (empty files in the project's folder, in the same reel folders), so the
// open checks real files as a show's project on its playout machine does.
struct ProjectFile
{
    explicit ProjectFile(PlaylistDocument document = largeDocument())
    {
        const QString media = dir.filePath(QStringLiteral("media"));
        for (PlaylistItem& item : document.items) {
            const QString relative = item.filePath.section(QLatin1Char('/'), -2);
            item.filePath = media + QLatin1Char('/') + relative;
            QDir().mkpath(QFileInfo(item.filePath).absolutePath());
            QFile clip(item.filePath);
            if (!clip.open(QIODevice::WriteOnly))
                qFatal("the benchmark's clip files cannot be made");
        }
        path = dir.filePath(QStringLiteral("show.orvane"));
        if (!writePlaylistFile(path, document))
            qFatal("the benchmark project cannot be written");
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
};

// Opening a project as the program does: loadPlaylistFile (read, parse, validate, paths,
// limits) and the model's import of what it loaded, beside reading the same file and
// QJsonDocument's parse of it. The new model is made untimed; what either side leaves (the
// loaded document and the filled model, the parsed tree) outlives the span and is freed untimed.
void BM_OpenProjectBesideQJsonDocumentParse(benchmark::State& state)
{
    const ProjectFile project;
    std::optional<LoadedPlaylistFile> loaded;
    std::unique_ptr<PlaylistModel> model;
    QJsonDocument json;
    reportBeside(
        state,
        [&] {
            loaded = loadPlaylistFile(project.path);
            if (!loaded || !loaded->offlineItemIds.isEmpty()
                || !model->importPlaylistDocument(loaded->document, nullptr, &loaded->offlineItemIds))
                qFatal("the benchmark project does not open with every clip online");
        },
        [&] {
            json = readJsonFile(project.path);
            if (!json.isObject())
                qFatal("the peer does not parse the project");
        },
        [&] {
            loaded.reset();
            json = QJsonDocument();
            model = newModel();
        },
        7);
    state.counters["bytes"] = double(project.bytes.size());
}
BENCHMARK(BM_OpenProjectBesideQJsonDocumentParse)->Iterations(1)->Unit(benchmark::kMillisecond);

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

void BM_ExportModelNoPeer(benchmark::State& state)
{
    const auto model = modelOf(largeDocument());
    for (auto _ : state) {
        PlaylistDocument document = model->toDocument();
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_ExportModelNoPeer)->Unit(benchmark::kMillisecond);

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
void BM_MergeUnchangedNoPeer(benchmark::State& state)
{
    const PlaylistDocument document = largeDocument();
    const auto model = modelOf(document);
    for (auto _ : state)
        benchmark::DoNotOptimize(model->applySyncedDocument(document));
}
BENCHMARK(BM_MergeUnchangedNoPeer)->Unit(benchmark::kMillisecond);

// Every clip's settings changed and every playlist's order reversed on the leader.
void BM_MergeEverythingChangedNoPeer(benchmark::State& state)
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
BENCHMARK(BM_MergeEverythingChangedNoPeer)->Unit(benchmark::kMillisecond);

// The leader has replaced every clip: 10000 removals and 10000 additions.
void BM_MergeAllReplacedNoPeer(benchmark::State& state)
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
BENCHMARK(BM_MergeAllReplacedNoPeer)->Unit(benchmark::kMillisecond);

// The chain from the first clip of a playlist of 1250 clips, as the ON AIR panel asks for it.
void BM_TimelineNoPeer(benchmark::State& state)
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
BENCHMARK(BM_TimelineNoPeer)->Unit(benchmark::kMillisecond);

void BM_ProjectedEndNoPeer(benchmark::State& state)
{
    const auto model = modelOf(largeDocument());
    TimelineProgress progress;
    progress.remainingMs = 12000;
    for (auto _ : state)
        benchmark::DoNotOptimize(model->projectedEnd(1, progress));
}
BENCHMARK(BM_ProjectedEndNoPeer)->Unit(benchmark::kMicrosecond);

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
void BM_AddOneClipNoPeer(benchmark::State& state)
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
BENCHMARK(BM_AddOneClipNoPeer)->Arg(1)->Arg(kClips - 1)->Unit(benchmark::kMicrosecond);

QList<PlaylistItemRequest> manyRequests(const QString& path, int count)
{
    QList<PlaylistItemRequest> requests;
    for (int index = 0; index < count; ++index)
        requests.append(requestFor(path, index));
    return requests;
}

// The first clip added after opening a project of 9999 clips (the clip limit is 10000), beside
// the same clip appended to the JSON tree of the same file. Opening is untimed.
void BM_FirstEditAfterOpenBesideJsonTreeAppend(benchmark::State& state)
{
    const ProjectFile project(documentOf(kClips - 1));
    const RequestFile file;
    const QList<PlaylistItemRequest> requests{requestFor(file.path(), 0)};
    std::unique_ptr<PlaylistModel> model;
    QJsonDocument json;
    reportBeside(
        state,
        [&] {
            if (model->addItems(requests).size() != 1)
                qFatal("the clip was refused");
        },
        [&] { appendClipsToJsonTree(json, requests); },
        [&] {
            const std::optional<LoadedPlaylistFile> loaded = loadPlaylistFile(project.path);
            model = newModel();
            if (!loaded || !model->importPlaylistDocument(loaded->document, nullptr, &loaded->offlineItemIds))
                qFatal("the benchmark project does not open");
            json = readJsonFile(project.path);
        },
        15);
}
BENCHMARK(BM_FirstEditAfterOpenBesideJsonTreeAppend)->Iterations(1)->Unit(benchmark::kMillisecond);

// 8000 clips in one request into a new model, as a drop of a folder gives them, beside the same
// clips appended to the JSON tree of a new model's document. Both start untimed from nothing.
void BM_AddClipsAtOnceBesideJsonTreeAppend(benchmark::State& state)
{
    const RequestFile file;
    const QList<PlaylistItemRequest> requests = manyRequests(file.path(), int(state.range(0)));
    const QByteArray empty = serializePlaylistDocument(newModel()->toDocument(), false);
    std::unique_ptr<PlaylistModel> model;
    QJsonDocument json;
    reportBeside(
        state,
        [&] {
            if (model->addItems(requests).size() != requests.size())
                qFatal("clips were refused");
        },
        [&] { appendClipsToJsonTree(json, requests); },
        [&] {
            model = newModel();
            json = QJsonDocument::fromJson(empty);
        });
}
BENCHMARK(BM_AddClipsAtOnceBesideJsonTreeAppend)->Arg(8000)->Iterations(1)->Unit(benchmark::kMillisecond);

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
