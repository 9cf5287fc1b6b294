// The playlist panel's hot paths: the application-wide key filter on events it does not want
// (every event of the program passes it; no peer: a filter that returns at once is a floor whose
// ratio says nothing; aim: at most 20 ns of CPU an event), selectItem in a 10,000-clip playlist
// (aim: under 5 ms), the list rebuild of 10,000 clips in list and tile mode (aim: under 100 ms;
// beside a plain QListWidget rebuilt with the same texts), scrolling them (frames per second,
// beside a plain QListWidget), one drag move over 10,000 clips beside a linear gap walk, and one
// clock tick. Run offscreen:
// QT_QPA_PLATFORM=offscreen ORVANE_NTP_SERVER=off bench/bench_playlistpanel

#include "desktop/playlist/support/playlistmodeltestaccess.h"
#include "desktop/playlist/support/playlisttestdata.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlistview/widgets/playlistlistwidget.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playlistview/widgets/playlistpanelclock.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QListWidget>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QTranslator>

#include <memory>

class PlaylistPanelTestAccess
{
public:
    static void reloadItems(PlaylistPanel& p) { p.reloadItems(); }
    static void updateClock(PlaylistPanel& p) { p.clockRow->update(); }
    static void setTileView(PlaylistPanel& p, bool tile) { p.setTileView(tile); }
    static QListWidget* list(PlaylistPanel& p) { return reinterpret_cast<QListWidget*>(p.list); }
};

namespace {

struct Setup {
    explicit Setup(int clips)
        : model(plovis::test::newModelWithPlaylists({plovis::test::testHeader(1)}, 1))
    {
        plovis::test::appendTestClips(*model, 1, 1, clips);
        panel = std::make_unique<PlaylistPanel>(model.get(), nullptr, false, nullptr, false, &operations);
        panel->resize(900, 900);
        panel->show();
    }
    std::unique_ptr<PlaylistModel> model;
    ControllerOperations operations;
    std::unique_ptr<PlaylistPanel> panel;
};

std::unique_ptr<QEvent> eventOfKind(int kind)
{
    switch (kind) {
    case 0: return std::make_unique<QTimerEvent>(1);
    case 1: return std::make_unique<QPaintEvent>(QRect(0, 0, 10, 10));
    case 2:
        return std::make_unique<QMouseEvent>(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton,
                                             Qt::NoButton, Qt::NoModifier);
    default: return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    }
}

void BM_KeyFilterNonKeyEventNoPeer(benchmark::State& state)
{
    Setup setup(10);
    QObject* filter = setup.panel.get();
    const std::unique_ptr<QEvent> event = eventOfKind(int(state.range(0)));
    QObject target;
    for (auto _ : state)
        benchmark::DoNotOptimize(filter->eventFilter(&target, event.get()));
}
// 0 timer, 1 paint, 2 mouse move, 3 a letter key press (a key, but not one the filter takes).
BENCHMARK(BM_KeyFilterNonKeyEventNoPeer)->DenseRange(0, 3)->Unit(benchmark::kNanosecond);

void BM_SelectItem10000(benchmark::State& state)
{
    Setup setup(10000);
    quint64 id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(setup.panel->selectItem(id));
        id = id % 10000 + 997;  // jumps across the playlist
        if (id > 10000)
            id -= 10000;
    }
}
BENCHMARK(BM_SelectItem10000)->Unit(benchmark::kMicrosecond);

// The whole list rebuilt from the model (a playlist switch), in list (0) and tile (1) mode.
void BM_ReloadItems10000(benchmark::State& state)
{
    Setup setup(10000);
    PlaylistPanelTestAccess::setTileView(*setup.panel, state.range(0) == 1);
    for (auto _ : state) {
        PlaylistPanelTestAccess::reloadItems(*setup.panel);
        PlaylistPanelTestAccess::list(*setup.panel)->doItemsLayout();
    }
}
BENCHMARK(BM_ReloadItems10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer: a plain QListWidget (QStyledItemDelegate) rebuilt with the same 10,000 row texts in
// one addItems call, as a caller who has every text at hand fills it, in list (0) and icon (1)
// mode.
void BM_ReloadPlainList10000(benchmark::State& state)
{
    Setup setup(10000);
    QListWidget* panelList = PlaylistPanelTestAccess::list(*setup.panel);
    QStringList texts;
    for (int row = 0; row < panelList->count(); ++row)
        texts.append(panelList->item(row)->text());
    QListWidget plain;
    plain.setViewMode(state.range(0) == 1 ? QListView::IconMode : QListView::ListMode);
    plain.resize(panelList->size());
    plain.show();
    for (auto _ : state) {
        plain.clear();
        plain.addItems(texts);
        plain.doItemsLayout();
    }
}
BENCHMARK(BM_ReloadPlainList10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Scrolling the 10,000-clip list a page at a time, each step painted: frames per second,
// beside a plain QListWidget with the default delegate and the same texts.
void scrollFrames(benchmark::State& state, QListWidget* list)
{
    QImage frame(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = list->verticalScrollBar();
    list->doItemsLayout();
    int frames = 0;
    for (auto _ : state) {
        const int next = bar->value() + list->viewport()->height();
        bar->setValue(next > bar->maximum() ? 0 : next);
        list->viewport()->render(&frame);
        ++frames;
    }
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

void BM_ScrollPanelList10000(benchmark::State& state)
{
    Setup setup(10000);
    scrollFrames(state, PlaylistPanelTestAccess::list(*setup.panel));
}
BENCHMARK(BM_ScrollPanelList10000)->Unit(benchmark::kMillisecond);

void BM_ScrollPlainList10000(benchmark::State& state)
{
    Setup setup(10000);
    QListWidget plain;
    QListWidget* panelList = PlaylistPanelTestAccess::list(*setup.panel);
    for (int row = 0; row < panelList->count(); ++row)
        plain.addItem(panelList->item(row)->text());
    plain.resize(panelList->size());
    plain.show();
    scrollFrames(state, &plain);
}
BENCHMARK(BM_ScrollPlainList10000)->Unit(benchmark::kMillisecond);

// One drag move over 10,000 clips: the drop gap found at the pointer, the model's move and the
// panel following it (aim: under 2 ms, also with a separator); beside it the plain walk over every
// row's rectangle.
// The clip under the top of the viewport is dragged to the gap in its middle, as an operator
// would. Arg 1 gives one clip (far down) a separator below: the rows then differ in height and
// the list measures each of them on every relayout.
void BM_DragMove10000(benchmark::State& state)
{
    Setup setup(10000);
    if (state.range(0) == 1)
        setup.model->setItemSeparatorBelow(9000, true);
    auto* list = static_cast<PlaylistListWidget*>(PlaylistPanelTestAccess::list(*setup.panel));
    list->doItemsLayout();
    const QPoint source = list->visualItemRect(list->item(0)).center();
    const QPoint pointer(list->viewport()->width() / 2, list->viewport()->height() / 2);
    for (auto _ : state) {
        const quint64 id = list->itemIdAt(source);
        const int gap = list->dropGapAt(pointer);
        if (!setup.model->moveItemToPlaylist(id, 1, gap) || gap < 2) {
            state.SkipWithError("the drag moved nothing");
            break;
        }
    }
}
BENCHMARK(BM_DragMove10000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LinearGapWalk10000(benchmark::State& state)
{
    Setup setup(10000);
    QListWidget* list = PlaylistPanelTestAccess::list(*setup.panel);
    list->doItemsLayout();
    const QPoint pointer(list->viewport()->width() / 2, list->viewport()->height() / 2);
    for (auto _ : state) {
        int gap = list->count();
        for (int row = 0; row < list->count(); ++row) {
            if (pointer.y() < list->visualItemRect(list->item(row)).center().y()) {
                gap = row;
                break;
            }
        }
        benchmark::DoNotOptimize(gap);
    }
}
BENCHMARK(BM_LinearGapWalk10000)->Unit(benchmark::kMicrosecond);

void BM_UpdateClockTick(benchmark::State& state)
{
    Setup setup(10);
    for (auto _ : state)
        PlaylistPanelTestAccess::updateClock(*setup.panel);
}
BENCHMARK(BM_UpdateClockTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("ORVANE_NTP_SERVER"))
        qputenv("ORVANE_NTP_SERVER", "off");
    QApplication app(argc, argv);
    QTranslator translator;
    if (translator.load(QStringLiteral(":/i18n/plovis_en.qm")))
        QCoreApplication::installTranslator(&translator);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
