// The sync link's cryptography beside the same work done straight on OpenSSL in this process,
// in one run:
//   seal+open of 256 KiB frames through FrameCipher   EVP AES-256-GCM seal and open of the same
//                                                      frames (12-byte nonce, 17 bytes of AAD, tag)
//   deriveSyncKey (PBKDF2-HMAC-SHA256, 200000 rounds)  PKCS5_PBKDF2_HMAC with the same parameters
// Frame throughput counts every byte once per pass (a seal and an open are two passes). The
// summary prints ours, the peer and the ratio.

#include "sync/framecipher.h"
#include "sync/synckeys.h"

#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <QByteArray>
#include <QCoreApplication>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace plovis::sync;

namespace {

// Times the sync link's frame cipher and key derivation against plain OpenSSL calls and sets each
// pair side by side. Each of the four benchmarks writes one number into the shared figures object,
// and main prints the summary once they have run, so a ratio needs both halves of its pair in the
// same process. The two frame benchmarks use the same key and plaintext, and the two derivations
// the same pass phrase, so that the ratios compare equal work.
constexpr int kFrameBytes = 256 * 1024;

struct Figures
{
    // Zero means not measured: a benchmark that was filtered out or failed early leaves its field
    // alone, and printSummary then drops the row.
    double frameBytesPerSecond = 0;    // ours, seal and open passes
    double peerBytesPerSecond = 0;     // OpenSSL's EVP, seal and open passes
    double deriveMs = 0;               // ours, one derivation
    double kdfMs = 0;                  // OpenSSL's PBKDF2, one derivation
};
Figures figures;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FrameSealOpen256K(benchmark::State& state)
{
    // 32 bytes make the 256-bit key. Both ciphers get the same one, since what the sender seals
    // must open at the receiver.
    const SyncSecret key(QByteArray(32, 'k').constData(), 32);
    FrameCipher sender, receiver;
    if (!sender.setKey(key) || !receiver.setKey(key)) {
        state.SkipWithError("cannot key the ciphers");
        return;
    }
    QByteArray plaintext(kFrameBytes, Qt::Uninitialized);
    // Fills every byte of the uninitialised buffer. The factor is odd, so each run of 256 bytes
    // holds every byte value once: 7, 138, 13 (269 - 256) and so on. The largest product, about 34
    // million, fits an int.
    for (int i = 0; i < kFrameBytes; ++i)
        plaintext[i] = char(i * 131 + 7);
    // The clock starts after keying and filling, so that the setup does not count against the
    // rate.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const QByteArray frame = sender.seal(FrameCipher::kMediaFrame, plaintext);
        const auto opened = receiver.open(FrameCipher::kMediaFrame, frame);
        // An early return leaves the figure unwritten, so a failed open cannot pass for a fast
        // one.
        if (!opened || opened->size() != kFrameBytes) {
            state.SkipWithError("frame did not open");
            return;
        }
        benchmark::DoNotOptimize(opened->constData());
    }
    const double seconds = secondsSince(start);
    state.SetBytesProcessed(state.iterations() * 2 * kFrameBytes);
    // The library may call this function several times with growing iteration counts until a run
    // lasts the minimum time; each call overwrites the figure and the last one stays. 1000
    // iterations are 524288000 bytes, which in 0.25 s gives about 2097 MB/s.
    figures.frameBytesPerSecond = double(state.iterations()) * 2 * kFrameBytes / seconds;
}
BENCHMARK(BM_FrameSealOpen256K)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

// The same frames sealed and opened on two EVP contexts keyed once, as the cipher keeps them.
void BM_OpensslGcmSealOpen256KPeer(benchmark::State& state)
{
    const QByteArray key(32, 'k');
    QByteArray plaintext(kFrameBytes, Qt::Uninitialized);
    for (int i = 0; i < kFrameBytes; ++i)
        plaintext[i] = char(i * 131 + 7);
    unsigned char nonce[12] = {};
    // The bytes not listed are zero. Both contexts must be fed the same 17 bytes, or the tag check
    // on opening fails.
    unsigned char aad[17] = {'O', 'R', 'S', '1', 'M'};
    unsigned char tag[16];
    QByteArray sealed(kFrameBytes, Qt::Uninitialized), opened(kFrameBytes, Qt::Uninitialized);
    auto* in = reinterpret_cast<const unsigned char*>(plaintext.constData());
    auto* middle = reinterpret_cast<unsigned char*>(sealed.data());
    auto* out = reinterpret_cast<unsigned char*>(opened.data());
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    EVP_CIPHER_CTX* seal = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* open = EVP_CIPHER_CTX_new();
    // Sets cipher and key once, without a nonce. The && chain stops at the first failure, so a
    // context that could not be allocated is never initialised.
    bool ok = seal && open && EVP_EncryptInit_ex(seal, EVP_aes_256_gcm(), nullptr, keyBytes, nullptr) == 1
        && EVP_DecryptInit_ex(open, EVP_aes_256_gcm(), nullptr, keyBytes, nullptr) == 1;
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t counter = 0;
    for (auto _ : state) {
        // Leaves the loop instead of returning, so that the contexts are still freed below.
        if (!ok)
            break;
        ++counter;
        // The 8-byte counter fills bytes 4 to 11 of the 12-byte nonce. It goes up before each
        // frame because GCM must not see a nonce twice under one key.
        std::memcpy(nonce + 4, &counter, sizeof counter);
        int written = 0, final = 0;
        // Cipher and key are null here, so only the nonce changes and the key set up before the
        // loop stays. The order matters: the AAD goes in before the data, the tag is read after
        // the sealing final call, and on opening it is set before the final call, which verifies
        // it.
        ok = EVP_EncryptInit_ex(seal, nullptr, nullptr, nullptr, nonce) == 1
            && EVP_EncryptUpdate(seal, nullptr, &written, aad, sizeof aad) == 1
            && EVP_EncryptUpdate(seal, middle, &written, in, kFrameBytes) == 1
            && EVP_EncryptFinal_ex(seal, middle + written, &final) == 1
            && EVP_CIPHER_CTX_ctrl(seal, EVP_CTRL_GCM_GET_TAG, 16, tag) == 1
            && EVP_DecryptInit_ex(open, nullptr, nullptr, nullptr, nonce) == 1
            && EVP_DecryptUpdate(open, nullptr, &written, aad, sizeof aad) == 1
            && EVP_DecryptUpdate(open, out, &written, middle, kFrameBytes) == 1
            && EVP_CIPHER_CTX_ctrl(open, EVP_CTRL_GCM_SET_TAG, 16, tag) == 1
            && EVP_DecryptFinal_ex(open, out + written, &final) == 1;
        benchmark::DoNotOptimize(out);
    }
    const double seconds = secondsSince(start);
    // Freed before the result is checked, so the failure path releases them too; freeing a null
    // context does nothing.
    EVP_CIPHER_CTX_free(seal);
    EVP_CIPHER_CTX_free(open);
    if (!ok) {
        state.SkipWithError("EVP AES-256-GCM failed");
        return;
    }
    state.SetBytesProcessed(state.iterations() * 2 * kFrameBytes);
    figures.peerBytesPerSecond = double(state.iterations()) * 2 * kFrameBytes / seconds;
}
BENCHMARK(BM_OpensslGcmSealOpen256KPeer)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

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
    // Mean wall time of one derivation: 0.5 s over the 10 fixed iterations gives 50 ms.
    figures.deriveMs = secondsSince(start) * 1000.0 / double(state.iterations());
}
BENCHMARK(BM_DeriveSyncKey)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_OpensslPbkdf2Peer(benchmark::State& state)
{
    const QByteArray pass("a pass phrase of the operator");
    const QByteArray salt("OrvaneSyncSalt1");
    unsigned char key[32];
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // 32 bytes are exactly one SHA-256 output, so the 200000 rounds run once; a longer key
        // would run them again for each further block.
        if (PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                              int(salt.size()), 200000, EVP_sha256(), int(sizeof key), key)
            != 1) {
            state.SkipWithError("PBKDF2 failed");
            return;
        }
        benchmark::DoNotOptimize(key);
    }
    figures.kdfMs = secondsSince(start) * 1000.0 / double(state.iterations());
}
BENCHMARK(BM_OpensslPbkdf2Peer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Both ratios are ours over OpenSSL's but read in opposite ways: for rates higher is better (1600
// over 2000 MB/s is 0.80x), for times lower is better (60 over 50 ms is 1.20x). The aims are only
// printed and do not change the exit code.
void printSummary()
{
    std::printf("\n%-36s %14s %14s %8s %s\n", "", "ours", "OpenSSL", "ratio", "aim");
    if (figures.frameBytesPerSecond > 0 && figures.peerBytesPerSecond > 0)
        std::printf("%-36s %10.0f MB/s %10.0f MB/s %7.2fx %s\n", "AES-256-GCM (256 KiB frames)",
                    figures.frameBytesPerSecond / 1e6, figures.peerBytesPerSecond / 1e6,
                    figures.frameBytesPerSecond / figures.peerBytesPerSecond, ">= 0.80x of the rate");
    if (figures.deriveMs > 0 && figures.kdfMs > 0)
        std::printf("%-36s %11.1f ms %11.1f ms %7.2fx %s\n", "PBKDF2-HMAC-SHA256, 200000 rounds", figures.deriveMs,
                    figures.kdfMs, figures.deriveMs / figures.kdfMs, "<= 1.20x of the time");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so whatever is left is a mistyped argument and
    // ends the program before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
