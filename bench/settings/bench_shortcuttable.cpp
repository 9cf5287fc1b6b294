// The shortcut page's load (`reloadShortcutTable`: the settings file read, the bindings merged
// over the defaults and 128 key editors refilled) beside filling 128 plain QLineEdits with the
// same key texts, in the same run; the ratio is what the page's own load costs. The settings
// read alone is a row of its own, so the editors' share shows. Offscreen, in a
// fresh HOME whose settings file holds a stored binding for every action.

#include "settings/widgets/shortcutsettingspage.h"

#include "app/settingsstore.h"
#include "operations/widgets/shortcutbindings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

QStringList keyTexts()
{
    QStringList texts;
    const QJsonObject defaults = defaultShortcutBindings();
    for (const auto& action : orderedControllerActions()) {
        const QJsonArray keys = defaults.value(controllerActionCatalog().at(static_cast<int>(action)).id).toArray();
        for (int k = 0; k < 2; ++k)
            texts << (k < keys.size() ? keys.at(k).toString() : QString());
    }
    return texts;
}

void reloadShortcutTable(benchmark::State& state)
{
    ShortcutSettingsPage page;
    page.resize(800, 600);
    page.show();
    QApplication::processEvents();
    for (auto _ : state) {
        page.reloadShortcutTable();
        QApplication::processEvents();
    }
    state.counters["editors"] = 2.0 * page.rowCount();
}

// The load's settings part alone: the file opened and the bindings read and merged.
void readStoredBindings(benchmark::State& state)
{
    for (auto _ : state) {
        const auto store = openSettingsFile();
        benchmark::DoNotOptimize(readShortcutBindings(*store));
    }
}

void fillPlainLineEdits(benchmark::State& state)
{
    QWidget peer;
    auto* layout = new QVBoxLayout(&peer);
    std::vector<QLineEdit*> edits;
    for (int i = 0; i < 128; ++i) {
        edits.push_back(new QLineEdit(&peer));
        layout->addWidget(edits.back());
    }
    peer.resize(800, 600);
    peer.show();
    QApplication::processEvents();
    const QStringList texts = keyTexts();
    for (auto _ : state) {
        for (size_t i = 0; i < edits.size(); ++i)
            edits[i]->setText(texts.value(int(i)));
        QApplication::processEvents();
    }
    state.counters["editors"] = double(edits.size());
}

} // namespace

BENCHMARK(reloadShortcutTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(readStoredBindings)->Unit(benchmark::kMicrosecond);
BENCHMARK(fillPlainLineEdits)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    {
        QSettings store(settingsFilePath(), QSettings::IniFormat);
        store.setValue(QLatin1String(shortcutBindingsSettingsKey), defaultShortcutBindings().toVariantMap());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
