// Two per-event and per-tick costs of the controller window (compare the ratios of one run; the
// machine is shared):
// - the keypad entry's application-wide event filter on an event that is no key: no peer (a
//   filter that does nothing is a floor of a few instructions, whatever ratio it gives says
//   nothing); aim: at most 10 ns of CPU, a type test and a return;
// - one word clock tick (synced, blinking: the text changes every tick), beside a plain QLabel
//   given the same updates each tick: the values formatted, the text of two alternating texts,
//   the tool tip and the fixed width set.

#include "controller/controllernumpadentry.h"
#include "controller/footerstatus.h"

#include "app/widgets/userinfocenter.h"
#include "operations/controlleroperations.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTranslator>

#include <cstdio>

namespace {

QMouseEvent moveEvent()
{
    return QMouseEvent(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
}

void BM_KeypadFilterNonKeyEventNoPeer(benchmark::State& state)
{
    ControllerOperations operations;
    UserInfoCenter center;
    QWidget window;
    ControllerNumpadEntry entry(&operations, &window, &center);
    QMouseEvent event = moveEvent();
    for (auto _ : state)
        benchmark::DoNotOptimize(entry.eventFilter(&window, &event));
}
BENCHMARK(BM_KeypadFilterNonKeyEventNoPeer);

// The peer: what plain code would set on a plain label each tick, without comparing first.
void BM_PlainLabelWordClockUpdates(benchmark::State& state)
{
    QLabel label;
    label.setTextFormat(Qt::RichText);
    const QString texts[2] = {QStringLiteral("WC <span style=\"color:#3ddc68\">\u25CF</span>"),
                              QStringLiteral("WC <span style=\"color:#1f5f33\">\u25CF</span>")};
    const double ppm = 12.5;
    const double errorMs = 1.25;
    int next = 0;
    for (auto _ : state) {
        const QString values =
            QStringLiteral("%1 ppm, %2 ms").arg(QString::number(ppm, 'f', 1), QString::number(errorMs, 'f', 2));
        label.setText(texts[next]);
        label.setToolTip(QStringLiteral("<b>Word clock</b><br>Synced: ") + values);
        label.setFixedWidth(label.fontMetrics().horizontalAdvance(QStringLiteral("WC \u25CF")) + 8);
        next ^= 1;
    }
}
BENCHMARK(BM_PlainLabelWordClockUpdates);

void BM_WordClockTick(benchmark::State& state)
{
    QLabel label;
    WordClockLamp lamp = WordClockLamp::Green;
    DriftFollowStatus status;
    status.valid = status.active = status.synced = true;
    status.errorMs = 1.25;
    status.ppm = 12.5;
    status.progress = 1.0;
    qint64 nowMs = 1'700'000'000'000;
    for (auto _ : state) {
        updateWordClockStatus(&label, lamp, status, nowMs);
        nowMs += 1000;  // the green dot changes every tick
    }
}
BENCHMARK(BM_WordClockTick);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    app.setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("user.ini")));
    // The texts the operator sees, as the tick builds them.
    QTranslator english;
    if (!english.load(QStringLiteral(":/i18n/plovis_en.qm"))) {
        std::fprintf(stderr, "English texts missing\n");
        return 1;
    }
    QCoreApplication::installTranslator(&english);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
