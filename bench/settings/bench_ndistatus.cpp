// One tick of the NDI page's 500 ms status timer with nothing changed since the last one (every
// label already shows its text, so none is set): the registry loaded from the settings file and
// the runtime's snapshot taken. No peer: an empty slot invoked the same way was a floor of a few
// instructions, so its ratio said nothing. Aim: at most 50 us of CPU a tick (two ticks a second
// while the page is open: a hundredth of a percent of a core). Offscreen, against a settings
// file of its own with one destination ON AIR, composite and fill on, both senders running.

#include "settings/widgets/networkvideosettingspage.h"

#include "multioutput/ndioutputregistry.h"
#include "networkvideo/programndistate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

NetworkVideoSettingsPage* page = nullptr;

void BM_NdiStatusTickUnchangedNoPeer(benchmark::State& state)
{
    page->updateStatus();
    for (auto _ : state)
        QMetaObject::invokeMethod(page, &NetworkVideoSettingsPage::updateStatus, Qt::DirectConnection);
}
BENCHMARK(BM_NdiStatusTickUnchangedNoPeer)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    app.setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("user.ini")));
    NdiOutputRegistry registry;
    registry.assign(0, registry.addOutput(QStringLiteral("Studio A")));
    saveNdiOutputs(registry);
    {
        QSettings settings(folder.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("networkVideo/fillEnabled"), true);
    }
    {
        ProgramNdiState& ndi = programNdiState();
        std::lock_guard lock(ndi.mutex);
        ndi.status[0] = {QStringLiteral("HOST (Studio A)"), QString(), true, true, 1000};
        ndi.status[1] = {QStringLiteral("HOST (Studio A Fill)"), QString(), true, true, 1000};
    }
    auto owned = std::make_unique<NetworkVideoSettingsPage>();
    owned->statusTimer()->stop();
    page = owned.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
