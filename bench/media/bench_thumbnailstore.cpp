// The memory the thumbnail store holds for 10,000 clips with distinct 240 x 136 thumbnails, and
// the cost of storing them, beside the peer: the same images inserted into a QCache of the same
// byte budget (the store's default limit, each image's cost its bytes), which drops the least
// recently used past it as the store does. The resident set
// is read from /proc/self/statm before and after; the store's row also gives the process's RSS
// after beside its RSS with the idle project (the 10,000-clip model loaded, nothing stored),
// and the bytes of pictures the store keeps within its limit.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench/bench_thumbnailstore

#include "media/playlistthumbnailstore.h"
#include "playlist/playlistmodel.h"

#include <benchmark/benchmark.h>

#include <QCache>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <fstream>

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int kClips = 10000;

qint64 residentBytes()
{
    // /proc files report size 0, so read them as a stream.
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * sysconf(_SC_PAGESIZE);
}

// Every clip names the same real file (the model checks that it exists); each gets its own image.
std::unique_ptr<PlaylistModel> modelWithClips(const QString& file)
{
    auto model = std::make_unique<PlaylistModel>(nullptr, [](const QString&) { return true; }, 1000);
    QList<PlaylistItemRequest> requests;
    for (int i = 0; i < kClips; ++i) {
        PlaylistItemRequest request;
        request.filePath = file;
        request.mediaType = PlaylistMediaType::Video;
        request.playlistNumber = 1;
        requests.append(request);
    }
    model->addItems(requests);
    return model;
}

void BM_StoreDistinctThumbnails(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("clip.mp4"));
    QFile(file).open(QIODevice::WriteOnly);
    const std::unique_ptr<PlaylistModel> model = modelWithClips(file);
    const QList<quint64> ids = [&] {
        QList<quint64> list;
        for (int i = 0; i < model->itemCount(1); ++i)
            list.append(model->itemIdAt(1, i));
        return list;
    }();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<PlaylistThumbnailStore>(model.get(), false, nullptr);
        malloc_trim(0);
        const qint64 before = residentBytes();
        state.ResumeTiming();
        for (int i = 0; i < ids.size(); ++i) {
            QImage image(240, 136, QImage::Format_RGBA8888);
            image.fill(QColor::fromRgb(i % 256, (i / 256) % 256, 90));
            store->storeThumbnail(ids.at(i), image, QString());
        }
        state.PauseTiming();
        const qint64 grown = residentBytes() - before;
        state.counters["distinctImages"] = store->distinctImageCount();
        state.counters["keptMiB"] = double(store->keptThumbnailBytes()) / (1024.0 * 1024.0);
        state.counters["residentMiB"] = double(grown) / (1024.0 * 1024.0);
        state.counters["bytesPerThumbnail"] = double(grown) / ids.size();
        state.counters["rssIdleMiB"] = double(before) / (1024.0 * 1024.0);
        state.counters["rssPerIdle"] = double(before + grown) / double(before);
        store.reset();
        // Freed pages go back to the system, so the next row's growth is its own.
        malloc_trim(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreDistinctThumbnails)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peer: the same images in a QCache bounded by the store's byte budget, cost = bytes, by
// clip ID; no model and no signals.
void BM_StoreDistinctThumbnailsPeerByteBoundedQCache(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto images = std::make_unique<QCache<quint64, QImage>>(PlaylistThumbnailStore::defaultKeptThumbnailBytes);
        malloc_trim(0);
        const qint64 before = residentBytes();
        state.ResumeTiming();
        for (int i = 0; i < kClips; ++i) {
            auto* image = new QImage(240, 136, QImage::Format_RGBA8888);
            image->fill(QColor::fromRgb(i % 256, (i / 256) % 256, 90));
            images->insert(quint64(i) + 1, image, image->sizeInBytes());
        }
        state.PauseTiming();
        const qint64 grown = residentBytes() - before;
        state.counters["distinctImages"] = double(images->size());
        state.counters["keptMiB"] = double(images->totalCost()) / (1024.0 * 1024.0);
        state.counters["residentMiB"] = double(grown) / (1024.0 * 1024.0);
        state.counters["bytesPerThumbnail"] = double(grown) / kClips;
        images.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreDistinctThumbnailsPeerByteBoundedQCache)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
