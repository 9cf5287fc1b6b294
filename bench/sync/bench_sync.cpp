// The sync link's cryptography beside OpenSSL's own command-line tool, in one run:
//   seal+open of 256 KiB frames through FrameCipher   openssl speed -evp aes-256-gcm, 16 KiB blocks
//   deriveSyncKey (PBKDF2-HMAC-SHA256, 200000 rounds)  openssl kdf … PBKDF2, the same parameters
// Frame throughput counts every byte once per pass (a seal and an open are two passes), so it
// compares with the tool's encryption rate; the tool's derivation time includes its process
// start. The summary prints ours, the peer and the ratio.

#include "sync/framecipher.h"
#include "sync/synckeys.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>

using namespace plovis::sync;

namespace {

constexpr int kFrameBytes = 256 * 1024;

struct Figures
{
    double frameBytesPerSecond = 0;    // ours, seal and open passes
    double speedBytesPerSecond = 0;    // openssl speed
    double deriveMs = 0;               // ours, one derivation
    double kdfMs = 0;                  // openssl kdf, one process
};
Figures figures;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QString openssl()
{
    return QStandardPaths::findExecutable(QStringLiteral("openssl"));
}

void BM_FrameSealOpen256K(benchmark::State& state)
{
    const SyncSecret key(QByteArray(32, 'k').constData(), 32);
    FrameCipher sender, receiver;
    if (!sender.setKey(key) || !receiver.setKey(key)) {
        state.SkipWithError("cannot key the ciphers");
        return;
    }
    QByteArray plaintext(kFrameBytes, Qt::Uninitialized);
    for (int i = 0; i < kFrameBytes; ++i)
        plaintext[i] = char(i * 131 + 7);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const QByteArray frame = sender.seal(FrameCipher::kMediaFrame, plaintext);
        const auto opened = receiver.open(FrameCipher::kMediaFrame, frame);
        if (!opened || opened->size() != kFrameBytes) {
            state.SkipWithError("frame did not open");
            return;
        }
        benchmark::DoNotOptimize(opened->constData());
    }
    const double seconds = secondsSince(start);
    state.SetBytesProcessed(state.iterations() * 2 * kFrameBytes);
    figures.frameBytesPerSecond = double(state.iterations()) * 2 * kFrameBytes / seconds;
}
BENCHMARK(BM_FrameSealOpen256K)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

void BM_OpensslSpeedPeer(benchmark::State& state)
{
    const QString tool = openssl();
    if (tool.isEmpty()) {
        state.SkipWithError("openssl not found");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        process.start(tool, {"speed", "-mr", "-seconds", "1", "-bytes", "16384", "-evp", "aes-256-gcm"});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("openssl speed failed");
            return;
        }
        // Machine-readable result: "+F:<n>:<cipher>:<bytes per second>".
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            if (line.startsWith("+F:"))
                figures.speedBytesPerSecond = line.split(':').last().trimmed().toDouble();
        }
    }
    state.counters["bytes_per_second"] = figures.speedBytesPerSecond;
}
BENCHMARK(BM_OpensslSpeedPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_DeriveSyncKey(benchmark::State& state)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const SyncSecret key = deriveSyncKey(QStringLiteral("a pass phrase of the operator"));
        if (key.size() != 32) {
            state.SkipWithError("derivation failed");
            return;
        }
        benchmark::DoNotOptimize(key.data());
    }
    figures.deriveMs = secondsSince(start) * 1000.0 / double(state.iterations());
}
BENCHMARK(BM_DeriveSyncKey)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_OpensslKdfPeer(benchmark::State& state)
{
    const QString tool = openssl();
    if (tool.isEmpty()) {
        state.SkipWithError("openssl not found");
        return;
    }
    const QStringList arguments{"kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt",
                                "pass:a pass phrase of the operator", "-kdfopt", "salt:OrvaneSyncSalt1",
                                "-kdfopt", "iter:200000", "PBKDF2"};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        QProcess process;
        process.start(tool, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("openssl kdf failed");
            return;
        }
    }
    figures.kdfMs = secondsSince(start) * 1000.0 / double(state.iterations());
}
BENCHMARK(BM_OpensslKdfPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void printSummary()
{
    std::printf("\n%-36s %14s %14s %8s %s\n", "", "ours", "openssl", "ratio", "aim");
    if (figures.frameBytesPerSecond > 0 && figures.speedBytesPerSecond > 0)
        std::printf("%-36s %10.0f MB/s %10.0f MB/s %7.2fx %s\n", "AES-256-GCM (256 KiB frames)",
                    figures.frameBytesPerSecond / 1e6, figures.speedBytesPerSecond / 1e6,
                    figures.frameBytesPerSecond / figures.speedBytesPerSecond, ">= 0.80x of the rate");
    if (figures.deriveMs > 0 && figures.kdfMs > 0)
        std::printf("%-36s %11.1f ms %11.1f ms %7.2fx %s\n", "PBKDF2-HMAC-SHA256, 200000 rounds", figures.deriveMs,
                    figures.kdfMs, figures.deriveMs / figures.kdfMs, "<= 1.20x of the time");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
