// The Filler Content list with 500 clips in tile mode: one rebuild after a model change, and a
// viewport paint at each step of a scroll from top to bottom; each beside a plain QListWidget with
// Qt's default delegate holding 500 items with the same texts and thumbnail, in the same run.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench/bench_medialibrary

#include "media/widgets/medialibrarypanel.h"
#include "playlist/playlistmodel.h"
#include "support/playlisttestdata.h"
#include "support/userfolders.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>

#include <memory>

namespace {

constexpr int kClips = 500;
constexpr int kLibrary = 2;

QPixmap thumbnailPicture()
{
    QPixmap picture(240, 136);
    picture.fill(QColor(40, 90, 160));
    QPainter painter(&picture);
    painter.fillRect(QRect(20, 20, 120, 60), QColor(220, 180, 40));
    return picture;
}

struct Library {
    std::unique_ptr<PlaylistModel> model = plovis::test::newModelWithPlaylists(
        {plovis::test::testHeader(1), plovis::test::testHeader(kLibrary, true)}, 1);
    std::unique_ptr<plovis::MediaLibraryPanel> panel;
    QListWidget* list = nullptr;

    Library()
    {
        for (int i = 0; i < kClips; ++i) {
            PlaylistItem clip = plovis::test::testClip(quint64(i) + 1, kLibrary);
            clip.settings.outPointMs = 60000 + i * 1000;
            PlaylistModelTestAccess::appendItem(*model, clip);
        }
        panel = std::make_unique<plovis::MediaLibraryPanel>(model.get(), nullptr, nullptr);
        panel->resize(300, 900);
        list = panel->findChild<QListWidget*>(QStringLiteral("mediaLibraryList"));
        panel->show();
        QCoreApplication::processEvents();
        // The store is left out (it would ask a thumbnailer): every row gets the same picture.
        const QIcon icon(thumbnailPicture());
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setIcon(icon);
    }
};

void fillPlain(QListWidget& list)
{
    const QIcon icon(thumbnailPicture());
    for (int i = 0; i < kClips; ++i) {
        auto* item = new QListWidgetItem(QStringLiteral("clip%1").arg(i + 1), &list);
        item->setIcon(icon);
        item->setToolTip(QStringLiteral("clip%1 (1:00)\n/media/clip%1.mp4").arg(i + 1));
    }
}

// The peer: a plain QListWidget of the same size in icon mode with the same texts and picture.
std::unique_ptr<QListWidget> plainList()
{
    auto list = std::make_unique<QListWidget>();
    list->setViewMode(QListView::IconMode);
    list->setResizeMode(QListView::Adjust);
    list->setGridSize(QSize(141, 108));
    list->setIconSize(QSize(120, 68));
    list->resize(300, 900);
    fillPlain(*list);
    list->show();
    QCoreApplication::processEvents();
    return list;
}


void BM_LibraryRebuild(benchmark::State& state)
{
    Library library;
    int round = 0;
    for (auto _ : state) {
        // One model change, then the turn that runs its gathered rebuild.
        library.model->setItemDisplayName(1, QStringLiteral("renamed %1").arg(++round));
        QCoreApplication::processEvents();
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = library.list->count();
}

void BM_PlainListRefill(benchmark::State& state)
{
    const std::unique_ptr<QListWidget> list = plainList();
    for (auto _ : state) {
        list->clear();
        fillPlain(*list);
        QCoreApplication::processEvents();
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = list->count();
}

// Every scroll step from top to bottom, the viewport painted at each.
void scrollThrough(benchmark::State& state, QListWidget* list)
{
    QImage target(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = list->verticalScrollBar();
    const int step = std::max(1, bar->pageStep() / 4);
    int frames = 0;
    for (auto _ : state) {
        for (int value = bar->minimum(); value <= bar->maximum(); value += step) {
            bar->setValue(value);
            list->viewport()->render(&target);
            ++frames;
        }
        bar->setValue(bar->minimum());
        benchmark::ClobberMemory();
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}

void BM_LibraryScrollTiles(benchmark::State& state)
{
    Library library;
    scrollThrough(state, library.list);
}

void BM_PlainListScrollTiles(benchmark::State& state)
{
    const std::unique_ptr<QListWidget> list = plainList();
    scrollThrough(state, list.get());
}

BENCHMARK(BM_LibraryRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainListRefill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryScrollTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainListScrollTiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The panel stores its view mode: never in the user's own settings.
    plovis::test::isolateUserFolders();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
