// The Stream Deck settings page's 500 ms refresh with the XL chosen (32 tiles drawn and set as
// icons, the status line checked) beside the controller's own refresh of the same state (32
// tiles drawn and compared with the last images; nothing changed, so nothing is encoded). The
// "repolishes" counter must stay at 0: an unchanged status never restyles the label. The machine
// may be shared: compare the rows of one run ("tiles/s"), not runs.

#include "streamdeck/streamdeckconfig.h"
#include "streamdeck/streamdeckmodels.h"
#include "streamdeck/streamdecktiles.h"
#include "streamdeck/widgets/streamdecksettingspage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace plovis::streamDeck;

namespace {

constexpr int kXl = 3;

void BM_SettingsPageXlRefresh(benchmark::State& state)
{
    plovis::StreamDeckSettingsPage page;
    auto* model = page.findChild<QComboBox*>(QStringLiteral("streamDeckModel"));
    model->setCurrentIndex(model->findData(QStringLiteral("xl")));
    page.refreshNowForTests();
    const int before = page.statusRepolishCountForTests();
    for (auto _ : state)
        page.refreshNowForTests();
    state.counters["tiles/s"] = benchmark::Counter(double(state.iterations()) * 32, benchmark::Counter::kIsRate);
    state.counters["repolishes"] = page.statusRepolishCountForTests() - before;
}
BENCHMARK(BM_SettingsPageXlRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ControllerXlRefreshPeer(benchmark::State& state)
{
    const StreamDeckFamily& xl = streamDeckFamily(kXl);
    const QJsonArray page = streamDeckLayoutFor(defaultStreamDeckConfig(), kXl).value("pages").toArray().at(0).toArray();
    DeckState deck;
    deck.standbyName = QStringLiteral("Opening.mp4");
    deck.standbyReady = true;
    QList<QImage> lastSent(xl.keyCount);
    for (int key = 0; key < xl.keyCount; ++key)
        lastSent[key] = renderKeyTile(page.at(key).toString(QStringLiteral("None")), deck, {0, 1}, xl.keyImageSize);
    qint64 changed = 0;
    for (auto _ : state) {
        for (int key = 0; key < xl.keyCount; ++key) {
            const QImage tile = renderKeyTile(page.at(key).toString(QStringLiteral("None")), deck, {0, 1}, xl.keyImageSize);
            if (tile != lastSent.at(key))
                ++changed;
        }
    }
    state.counters["tiles/s"] = benchmark::Counter(double(state.iterations()) * xl.keyCount, benchmark::Counter::kIsRate);
    state.counters["changed"] = double(changed);
}
BENCHMARK(BM_ControllerXlRefreshPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    QApplication app(argc, argv);
    app.setProperty("plovis.settingsFile", home.filePath(QStringLiteral("user.ini")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
