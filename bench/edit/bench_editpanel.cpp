// The EDIT panel's share of the 33 ms EDIT tick on the GUI thread in the controller skin: the
// position, both meters' readings, the loudness and the input lamp, and the paint they cause.
// Counted on every widget of the panel: paint events, polish events and style polishes per
// tick; with unchanged values all three must stay 0. Also how often the pictures under the
// widgets that paint alone are taken again per tick (their ground does not change: ideally 0).
// With moving values the panel stands beside a bare AudioMeterWidget and QLabel given the same
// values in the same run.

#include "app/widgets/controllerskin.h"
#include "audio/widgets/audiometerwidget.h"
#include "edit/widgets/editpanel.h"
#include "edit/widgets/opaquebackdrop.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProxyStyle>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// A repolish unpolishes and polishes through the application style under the skin's sheet.
class PolishCountingStyle : public QProxyStyle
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

PolishCountingStyle* style = nullptr;

class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        else if (event->type() == QEvent::Polish || event->type() == QEvent::PolishRequest)
            ++polishEvents;
        return false;
    }

    long paints = 0;
    long polishEvents = 0;
};

struct Tick
{
    qint64 positionMs;
    double peak;
    bool signal;
};

// Watches root and everything below it; time is a fake 33 ms clock for the meters.
struct Watched
{
    explicit Watched(QWidget* root)
        : root(root)
    {
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.append(root);
        for (QWidget* widget : widgets) {
            widget->installEventFilter(&counter);
            style->watched.insert(widget);
        }
        for (AudioMeterWidget* meter : root->findChildren<AudioMeterWidget*>())
            meter->setTimeSource([this] { return nowNs; });
        root->show();
        QApplication::processEvents();
    }
    ~Watched() { style->watched.clear(); }

    void settle()
    {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    long retakes() const
    {
        long sum = 0;
        for (const OpaqueBackdrop* backdrop : root->findChildren<OpaqueBackdrop*>())
            sum += backdrop->retakes();
        return sum;
    }
    void reset()
    {
        retakesBefore = retakes();
        counter.paints = 0;
        counter.polishEvents = 0;
        style->polishes = 0;
    }
    void report(benchmark::State& state, long ticks) const
    {
        const double n = ticks > 0 ? double(ticks) : 1.0;
        state.counters["paints_per_tick"] = double(counter.paints) / n;
        state.counters["polish_events_per_tick"] = double(counter.polishEvents) / n;
        state.counters["repolishes_per_tick"] = double(style->polishes) / n;
        state.counters["retakes_per_tick"] = double(retakes() - retakesBefore) / n;
    }

    QWidget* root;
    PaintCounter counter;
    qint64 nowNs = 0;
    long retakesBefore = 0;
};

struct Panel : Watched
{
    Panel()
        : Watched(makePanel())
    {
    }
    ~Panel() { delete root; }

    static QWidget* makePanel()
    {
        auto* panel = new EditPanel(nullptr, nullptr, nullptr);
        panel->setFile(QStringLiteral("clip.mov"), QStringLiteral("/nonexistent/clip.mov"));
        panel->setDuration(600000);
        PlaylistItemSettings settings;
        panel->setSessionState(settings, true, true, {}, {});
        panel->setTransportEnabled(true);
        return panel;
    }

    void update(const Tick& tick)
    {
        nowNs += 33'000'000;
        auto* panel = static_cast<EditPanel*>(root);
        panel->setPosition(tick.positionMs);
        panel->setLevels(tick.peak, tick.peak - 1.0, false, tick.peak - 6.0, tick.peak - 7.0);
        panel->setLoudness(tick.peak - 6.0);
        panel->setInputSignal(tick.signal, false);
        settle();
    }
};

// The same values on the widgets a panel would need at least.
// Built before it is watched, so its meter and label count their paints like the panel's.
struct Bare : Watched
{
    Bare()
        : Watched(makeBare())
        , meter(root->findChild<AudioMeterWidget*>())
        , label(root->findChild<QLabel*>())
    {
    }
    ~Bare() { delete root; }

    static QWidget* makeBare()
    {
        auto* root = new QWidget;
        auto* layout = new QVBoxLayout(root);
        layout->addWidget(new AudioMeterWidget(root));
        layout->addWidget(new QLabel(root));
        root->resize(120, 400);
        return root;
    }

    void update(const Tick& tick)
    {
        nowNs += 33'000'000;
        meter->setLevels(tick.peak, tick.peak - 1.0, false, tick.peak - 6.0, tick.peak - 7.0);
        meter->setLoudness(tick.peak - 6.0);
        label->setText(QString::number(tick.positionMs));
        settle();
    }

    AudioMeterWidget* meter = nullptr;
    QLabel* label = nullptr;
};

Tick moving(long tick)
{
    return {1000 + tick * 33, -40.0 + double(tick % 36), true};
}

void BM_EditTickUnchanged(benchmark::State& state)
{
    Panel panel;
    const Tick steady{4200, -12.0, true};
    // Let the bars settle and the peak holds expire (20 s of ticks).
    for (int tick = 0; tick < 600; ++tick)
        panel.update(steady);
    panel.reset();
    long ticks = 0;
    for (auto _ : state) {
        panel.update(steady);
        ++ticks;
    }
    panel.report(state, ticks);
}
BENCHMARK(BM_EditTickUnchanged)->Unit(benchmark::kMicrosecond);

void BM_EditTickMoving(benchmark::State& state)
{
    Panel panel;
    for (long tick = 0; tick < 100; ++tick)
        panel.update(moving(tick));
    panel.reset();
    long ticks = 0;
    for (auto _ : state) {
        panel.update(moving(ticks));
        ++ticks;
    }
    panel.report(state, ticks);
}
BENCHMARK(BM_EditTickMoving)->Unit(benchmark::kMicrosecond);

// The peer row: a bare meter and label given the same moving values.
void BM_BareMeterAndLabelMoving(benchmark::State& state)
{
    Bare bare;
    QApplication::processEvents();
    for (long tick = 0; tick < 100; ++tick)
        bare.update(moving(tick));
    bare.reset();
    long ticks = 0;
    for (auto _ : state) {
        bare.update(moving(ticks));
        ++ticks;
    }
    bare.report(state, ticks);
}
BENCHMARK(BM_BareMeterAndLabelMoving)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    app.setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("user.ini")));
    // The texts the operator sees, as the tick builds them (without them every tick warns).
    QTranslator english;
    if (!english.load(QStringLiteral(":/i18n/plovis_en.qm"))) {
        std::fprintf(stderr, "English texts missing\n");
        return 1;
    }
    QCoreApplication::installTranslator(&english);
    style = new PolishCountingStyle;
    QApplication::setStyle(style);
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
