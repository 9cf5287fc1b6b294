// The ON AIR panel's share of the 16 ms meter poll, on the GUI thread in the controller skin:
// one meter update (both meters, the input indicator, the limiter lamp and the loudness) and
// the paint it causes. Counted on every widget of the audio strip: paint events, polish events
// and style polishes (repolishes), per update. With unchanged values all three must stay 0.

#include "app/widgets/controllerskin.h"
#include "audio/widgets/audiometerwidget.h"
#include "audiolevels/leveldisplaynotifier.h"
#include "audiolevels/leveldisplaysettings.h"
#include "playout/widgets/programpanel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QProxyStyle>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Style polishes of the watched widgets: a repolish unpolishes and polishes through the
// application style, which the skin's style sheet style wraps.
class CountingStyle : public QProxyStyle
{
public:
    using QProxyStyle::polish;
    void polish(QWidget* widget) override
    {
        if (watched.contains(widget))
            ++polishes;
        QProxyStyle::polish(widget);
    }

    QSet<const QWidget*> watched;
    long polishes = 0;
};

CountingStyle* countingStyle = nullptr;

// Paint and polish events of the strip's widgets, and which widgets painted.
class EventCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            ++paintsByName[watched->objectName().isEmpty() ? QString::fromLatin1(watched->metaObject()->className())
                                                            : watched->objectName()];
        } else if (event->type() == QEvent::Polish || event->type() == QEvent::PolishRequest) {
            ++polishEvents;
        }
        return false;
    }

    long paints = 0;
    long polishEvents = 0;
    QHash<QString, long> paintsByName;
};

struct Levels
{
    double peak;
    double rms;
    bool signal;
};

struct Strip
{
    Strip()
    {
        panel.resize(panel.width(), 1000);
        strip = panel.findChild<QWidget*>(QStringLiteral("programMasterAudioStrip"));
        QList<QWidget*> widgets = strip->findChildren<QWidget*>();
        widgets.append(strip);
        for (QWidget* widget : widgets) {
            widget->installEventFilter(&counter);
            countingStyle->watched.insert(widget);
        }
        // A fake clock: every update is 16 ms after the one before.
        for (AudioMeterWidget* meter : panel.findChildren<AudioMeterWidget*>())
            meter->setTimeSource([this] { return nowNs; });
        panel.show();
        QApplication::processEvents();
    }

    ~Strip()
    {
        for (const QWidget* widget : strip->findChildren<QWidget*>())
            countingStyle->watched.remove(widget);
        countingStyle->watched.remove(strip);
    }

    // One tick of the audio controller's poll as the panel receives it, and the paint it causes.
    void update(const Levels& levels)
    {
        nowNs += 16'000'000;
        panel.setItemMeterLevels(levels.peak, levels.peak - 1.0, 0, levels.rms, levels.rms - 1.0);
        panel.setMasterMeterLevels(levels.peak, levels.peak, 0, levels.rms, levels.rms);
        panel.setInputSignal(levels.signal, false);
        panel.setLimiterActive(false);
        panel.setMeterLoudness(levels.rms, levels.rms);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }

    void reset()
    {
        counter.paints = 0;
        counter.polishEvents = 0;
        counter.paintsByName.clear();
        countingStyle->polishes = 0;
    }

    ProgramPanel panel{nullptr, nullptr};
    QWidget* strip = nullptr;
    EventCounter counter;
    qint64 nowNs = 1'000'000'000;
};

void report(benchmark::State& state, Strip& strip, long updates)
{
    const double n = updates > 0 ? double(updates) : 1.0;
    state.counters["paints_per_update"] = double(strip.counter.paints) / n;
    state.counters["polish_events_per_update"] = double(strip.counter.polishEvents) / n;
    state.counters["repolishes_per_update"] = double(countingStyle->polishes) / n;
    if (qEnvironmentVariableIsSet("ORVANE_BENCH_VERBOSE")) {
        for (auto it = strip.counter.paintsByName.cbegin(); it != strip.counter.paintsByName.cend(); ++it)
            std::fprintf(stderr, "  %s painted %.2f per update\n", qPrintable(it.key()), double(it.value()) / n);
    }
}

void setMeterUnit(int unit)
{
    LevelDisplaySettings settings = plovis::LevelDisplayNotifier::instance().settings();
    if (settings.unit == unit)
        return;
    settings.unit = unit;
    saveLevelDisplaySettings(settings);
}

// Arg: the meter unit (0 dBFS, the loudness unit repaints on loudness).
void BM_MeterUpdateUnchanged(benchmark::State& state)
{
    setMeterUnit(int(state.range(0)));
    Strip strip;
    const Levels steady{-12.0, -18.0, true};
    // Let the bars settle and the peak holds expire (20 s of poll ticks).
    for (int tick = 0; tick < 1250; ++tick)
        strip.update(steady);
    strip.reset();
    long updates = 0;
    for (auto _ : state) {
        strip.update(steady);
        ++updates;
    }
    report(state, strip, updates);
    setMeterUnit(MeterUnitDbfs);
}
BENCHMARK(BM_MeterUpdateUnchanged)->Arg(MeterUnitDbfs)->Arg(MeterUnitLoudness)->Unit(benchmark::kMicrosecond);

// For comparison: levels that rise on every tick (a 1 dB step, so the bars and the reading
// repaint; the indicator and the limiter lamp do not change, so nothing is repolished).
void BM_MeterUpdateMoving(benchmark::State& state)
{
    Strip strip;
    const auto rising = [](long tick) {
        const double peak = -40.0 + double(tick % 36);
        return Levels{peak, peak - 6.0, true};
    };
    for (long tick = 0; tick < 100; ++tick)
        strip.update(rising(tick));
    strip.reset();
    long updates = 0;
    for (auto _ : state) {
        strip.update(rising(updates));
        ++updates;
    }
    report(state, strip, updates);
}
BENCHMARK(BM_MeterUpdateMoving)->Unit(benchmark::kMicrosecond);

// Layout requests and paints anywhere in the panel.
class PanelEventCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++layoutRequests;
        else if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

    long layoutRequests = 0;
    long paints = 0;
};

// The time side of the 100 ms ON AIR poll with a clip playing: position and remaining time that
// change at every poll, in the remaining mode and with the REMAIN TIMER's label repainted each
// time. Counted on the whole panel: layout requests (0: a new time relays out nothing) and paints.
void BM_TimeUpdateMoving(benchmark::State& state)
{
    ProgramPanel panel{nullptr, nullptr};
    panel.resize(panel.width(), 1000);
    panel.setFile(QStringLiteral("clip.mov"), QStringLiteral("/media/clip.mov"));
    panel.setPlaybackState(true, true);
    panel.setDurationMs(600000);
    panel.show();
    QApplication::processEvents();
    PanelEventCounter counter;
    QList<QWidget*> widgets = panel.findChildren<QWidget*>();
    widgets.append(&panel);
    qint64 positionMs = 0;
    const auto poll = [&] {
        positionMs += 100;
        panel.setPositionMs(positionMs % 600000);
        panel.setRemainingMs(600000 - positionMs % 600000);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    };
    for (int tick = 0; tick < 20; ++tick)
        poll();
    for (QWidget* widget : widgets)
        widget->installEventFilter(&counter);
    long updates = 0;
    for (auto _ : state) {
        poll();
        ++updates;
    }
    const double n = updates > 0 ? double(updates) : 1.0;
    state.counters["layout_requests_per_update"] = double(counter.layoutRequests) / n;
    state.counters["paints_per_update"] = double(counter.paints) / n;
}
BENCHMARK(BM_TimeUpdateMoving)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    app.setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("user.ini")));
    countingStyle = new CountingStyle;
    QApplication::setStyle(countingStyle);
    QString error;
    if (!applyControllerSkin(&app, defaultControllerSkinKey(), &error)) {
        std::fprintf(stderr, "controller skin: %s\n", qPrintable(error));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
