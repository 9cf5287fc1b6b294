// The preview output's overlay image on a counter tick: a new counter value redraws only the
// counter band of the 1920x1080 image, beside a change of the number of rows, which redraws it
// whole (the peer row of the same run). The image is the one with guides (the 4:3 frame with
// its shade and the rule of thirds) and two or three counter cells; each iteration alternates
// two states, so every one of them paints.

#include "previewoutput/widgets/previewoutputcontroller.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace {

// The NDI preview with guides keeps image 1 in use without any window. The controller window
// stays hidden, so the controller never starts and nothing is sent.
struct Overlays
{
    QWidget controllerWindow;
    std::unique_ptr<plovis::PreviewOutputController> withGuides;

    Overlays()
    {
        PreviewOutputSettings guides;
        guides.ndiEnabled = true;
        guides.ndiGuides = true;
        withGuides = std::make_unique<plovis::PreviewOutputController>(&controllerWindow, nullptr);
        withGuides->applySettings(guides);
        withGuides->setGuideMask(1 | 32);
    }

    void setRows(const QList<PreviewCounterRow>& rows) { withGuides->setOnAirCounters(rows); }
};

const QList<PreviewCounterRow> kTwoRows{{QStringLiteral("REM"), QStringLiteral("00:10.00"), false},
                                        {QStringLiteral("TC"), QStringLiteral("10:00:00:00"), false}};
const QList<PreviewCounterRow> kTwoRowsNextValue{{QStringLiteral("REM"), QStringLiteral("00:09.96"), false},
                                                 {QStringLiteral("TC"), QStringLiteral("10:00:00:01"), false}};
const QList<PreviewCounterRow> kThreeRows{kTwoRows.at(0), kTwoRows.at(1),
                                          {QStringLiteral("TOTAL"), QStringLiteral("01:00:00"), false}};

void BM_CounterValueBandRedraw(benchmark::State& state)
{
    Overlays overlays;
    overlays.setRows(kTwoRows);
    bool next = false;
    for (auto _ : state) {
        overlays.setRows(next ? kTwoRowsNextValue : kTwoRows);
        next = !next;
    }
}
BENCHMARK(BM_CounterValueBandRedraw)->Unit(benchmark::kMicrosecond);

void BM_CounterRowsFullRedraw(benchmark::State& state)
{
    Overlays overlays;
    overlays.setRows(kTwoRows);
    bool more = false;
    for (auto _ : state) {
        overlays.setRows(more ? kTwoRows : kThreeRows);
        more = !more;
    }
}
BENCHMARK(BM_CounterRowsFullRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    app.setProperty("plovis.settingsFile", folder.filePath(QStringLiteral("user.ini")));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
