// Paints a 1920x1080 playlist viewport in list mode (about ten rows) and in tile mode (about a
// hundred tiles), once with the clip delegate and once with QStyledItemDelegate painting the same
// items, in the same run. The Partial rows repaint two list rows apart (the ON AIR clip and the
// next, as a level change does), a clip region that is not one rectangle. Run offscreen:
// QT_QPA_PLATFORM=offscreen bench/bench_playlistitemdelegate

#include "desktop/playlistview/delegatetestsupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QRegion>
#include <QStyleFactory>
#include <QStyledItemDelegate>

#include <memory>

namespace {

using namespace playlist_view;

// The same clip data the delegate's pixel tests paint; the text and icon serve Qt's delegate.
void fill(QListWidget& list, int count)
{
    const QPixmap picture = plovis::test::testThumbnail();
    for (int i = 0; i < count; ++i) {
        plovis::test::ClipLook look;
        look.id = quint64(i) + 1;
        look.row = i + 1;
        look.status = i == 1 ? 2 : 0;
        look.flags = i == 0 ? int(ItemOnAirFlag) : 0;
        look.level = i == 0 ? 1.0 : 0.0;
        look.color = i % 5;
        look.loading = i == 3;
        QListWidgetItem* item = plovis::test::addClip(list, look);
        item->setText(QStringLiteral("Clip %1.mp4").arg(i + 1));
        item->setIcon(QIcon(picture));
    }
}

std::unique_ptr<QListWidget> makeList(bool tiles, bool ownDelegate)
{
    auto list = std::make_unique<QListWidget>();
    if (ownDelegate)
        list->setItemDelegate(createPlaylistItemDelegate(list.get()));
    else
        list->setItemDelegate(new QStyledItemDelegate(list.get()));
    list->setViewMode(tiles ? QListView::IconMode : QListView::ListMode);
    if (tiles) {
        list->setGridSize(uiScaledSize(150, 120));
        list->setIconSize(QSize(120, 68));
        list->setResizeMode(QListView::Adjust);
    } else {
        list->setIconSize(QSize(120, 68));
    }
    list->setSpacing(tiles ? uiScaled(4) : uiScaled(3));
    list->resize(1920, 1080);
    fill(*list, tiles ? 100 : 10);
    list->ensurePolished();
    list->doItemsLayout();
    return list;
}

void paintViewport(benchmark::State& state, bool tiles, bool ownDelegate)
{
    const std::unique_ptr<QListWidget> list = makeList(tiles, ownDelegate);
    QImage target(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        list->viewport()->render(&target);
        benchmark::ClobberMemory();
    }
    state.counters["items"] = list->count();
}

void paintTwoRows(benchmark::State& state, bool ownDelegate)
{
    const std::unique_ptr<QListWidget> list = makeList(false, ownDelegate);
    QImage target(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const QRegion rows = QRegion(list->visualItemRect(list->item(0))) + list->visualItemRect(list->item(2));
    for (auto _ : state) {
        list->viewport()->render(&target, QPoint(), rows);
        benchmark::ClobberMemory();
    }
    state.counters["rects"] = rows.rectCount();
}

void BM_ListClipDelegate(benchmark::State& state) { paintViewport(state, false, true); }
void BM_ListStyledDelegate(benchmark::State& state) { paintViewport(state, false, false); }
void BM_PartialListClipDelegate(benchmark::State& state) { paintTwoRows(state, true); }
void BM_PartialListStyledDelegate(benchmark::State& state) { paintTwoRows(state, false); }
void BM_TileClipDelegate(benchmark::State& state) { paintViewport(state, true, true); }
void BM_TileStyledDelegate(benchmark::State& state) { paintViewport(state, true, false); }
BENCHMARK(BM_ListClipDelegate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListStyledDelegate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartialListClipDelegate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartialListStyledDelegate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileClipDelegate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileStyledDelegate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // A fixed position for the LOADING segment keeps the frames alike.
    setLoadingOverlayClock([] { return qint64(600); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
