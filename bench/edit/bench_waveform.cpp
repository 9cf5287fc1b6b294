// The EDIT waveform extraction of a generated 10-minute Vorbis file (stereo, 48 kHz) to peaks,
// beside gst-launch-1.0 decoding the same file to 8000 Hz mono into a fake sink, in the same
// run. The "realtime" counter is seconds of audio per second of wall time; compare the two rows
// of one run only (the machine may be shared).

#include "edit/audiowaveformextraction.h"
#include "bench/videooutput/benchmarkmain.h"
#include "support/mediagenerator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

constexpr int kFileMs = 600000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Generated once per run; empty when the encoder is missing.
QString tenMinutes()
{
    const QString path = folder().filePath(QStringLiteral("ten-minutes.ogg"));
    if (QFileInfo::exists(path))
        return path;
    plovis::test::MediaSpec spec;
    spec.kind = plovis::test::MediaSpec::Kind::AudioOnly;
    spec.durationMs = kFileMs;
    return plovis::test::generateMediaFile(path, spec) ? path : QString();
}

void setRealTimeCounter(benchmark::State& state)
{
    state.counters["realtime"] =
        benchmark::Counter(double(state.iterations()) * kFileMs / 1000.0, benchmark::Counter::kIsRate);
}

void BM_WaveformExtraction10Minutes(benchmark::State& state)
{
    const QString file = tenMinutes();
    if (file.isEmpty()) {
        state.SkipWithError("could not generate the 10-minute file");
        return;
    }
    qsizetype peaks = 0;
    for (auto _ : state) {
        peaks = 0;
        bool finished = false;
        extractWaveform(file, std::make_shared<std::atomic_bool>(false), [&](const QList<float>& chunk, bool last) {
            peaks += chunk.size();
            finished = last;
        });
        // 600 s are 18750 peaks of 32 ms.
        if (!finished || peaks < 18700)
            state.SkipWithError("the extraction ended early");
    }
    state.counters["peaks"] = double(peaks);
    setRealTimeCounter(state);
}
BENCHMARK(BM_WaveformExtraction10Minutes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_GstLaunchPeer10Minutes(benchmark::State& state)
{
    const QString file = tenMinutes();
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (file.isEmpty() || tool.isEmpty()) {
        state.SkipWithError("gst-launch-1.0 or the file is missing");
        return;
    }
    const QStringList arguments = {QStringLiteral("-q"),
                                   QStringLiteral("uridecodebin"),
                                   QStringLiteral("uri=") + QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded),
                                   QStringLiteral("!"), QStringLiteral("audioconvert"),
                                   QStringLiteral("!"), QStringLiteral("audioresample"),
                                   QStringLiteral("!"), QStringLiteral("audio/x-raw,rate=8000,channels=1"),
                                   QStringLiteral("!"), QStringLiteral("fakesink"), QStringLiteral("sync=false")};
    for (auto _ : state) {
        QProcess process;
        process.start(tool, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError("gst-launch-1.0 failed");
    }
    setRealTimeCounter(state);
}
BENCHMARK(BM_GstLaunchPeer10Minutes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runOutputBenchmarks<QCoreApplication>(argc, argv);
}
