// The costs of the footer's load indicators on the live machine, each beside a bare read of
// /proc/stat in the same run (compare the ratios; the machine is shared):
// - one SystemLoadSampler::sample (aim: under 2 ms wall, under 1 ms CPU);
// - updateLoadIndicators with the same sample again (aim: under 0.3 ms): texts set, no
//   re-polish, no tooltip change;
// - the sampler thread's stop: the widget's destructor while the thread sleeps (aim: joined
//   within 150 ms; one 100 ms sleep at most).

#include "hostservices/systemloadsampler.h"
#include "hostservices/widgets/systemloadwidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QThread>
#include <QTranslator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

void BM_BareProcStatRead(benchmark::State& state)
{
    char buffer[16384];
    for (auto _ : state) {
        const int fd = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
        ssize_t total = 0;
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            total += n;
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_BareProcStatRead);

void BM_OneSample(benchmark::State& state)
{
    plovis::SystemLoadSampler sampler;
    for (auto _ : state)
        benchmark::DoNotOptimize(sampler.sample());
}
BENCHMARK(BM_OneSample)->Unit(benchmark::kMicrosecond);

void BM_UpdateLoadIndicatorsUnchanged(benchmark::State& state)
{
    SystemLoadWidget widget(nullptr, [] { return plovis::SystemLoadSample{}; });
    const SystemLoadNames names{QStringLiteral("CPU"), QStringLiteral("GPU"), QStringLiteral("RAM"),
                                QStringLiteral("VRAM"), QStringLiteral("DISK")};
    plovis::SystemLoadSample sample;
    sample.cpuSystem = 93;
    sample.cpuProcess = 4;
    sample.ramSystem = 41;
    sample.ramProcess = 2;
    sample.diskBusiest = 3;
    sample.processIoRate = 0.4;
    sample.diskDetail = QStringLiteral("nvme0n1: 3.0%  R 0.1 MB/s  W 0.2 MB/s");
    updateLoadIndicators(widget.loadLabels(), names, sample);
    for (auto _ : state)
        updateLoadIndicators(widget.loadLabels(), names, sample);
}
BENCHMARK(BM_UpdateLoadIndicatorsUnchanged)->Unit(benchmark::kMicrosecond);

// Destroying the widget while its sampler sleeps: the time the destructor blocks.
void BM_SamplerStop(benchmark::State& state)
{
    double longestMs = 0.0;
    for (auto _ : state) {
        auto* widget = new SystemLoadWidget(nullptr, [] { return plovis::SystemLoadSample{}; });
        QThread::msleep(250);  // well inside one of the sampler's 100 ms sleeps
        const auto start = std::chrono::steady_clock::now();
        delete widget;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        longestMs = std::max(longestMs, seconds * 1000.0);
        state.SetIterationTime(seconds);
    }
    state.counters["longest_ms"] = longestMs;
}
BENCHMARK(BM_SamplerStop)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
