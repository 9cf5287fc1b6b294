// Cost of the PFL ring on both sides: the writer publishing one buffer (on the EDIT player's
// streaming thread) and the reader rendering one device period, with the ring kept in a steady
// state (the reader drains what the writer wrote).

#include "libs/pfl-ring/pflringreader.h"
#include "libs/pfl-ring/pflringwriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace plovis;

constexpr std::int64_t kStartNs = 10000000000LL;

std::unique_ptr<PflSharedBlock> listeningBlock()
{
    auto block = std::make_unique<PflSharedBlock>();
    initialisePflSharedBlock(*block);
    block->listen = 1;
    block->feedActive = 1;
    return block;
}

// Writer: one buffer of state.range(0) frames into a drained ring.
void BM_WriteBuffer(benchmark::State& state)
{
    auto block = listeningBlock();
    const auto frames = static_cast<std::size_t>(state.range(0));
    std::vector<float> audio(frames * 2, 0.25f);
    std::int64_t dueNs = kStartNs;
    for (auto _ : state) {
        const PflWriteResult result = writePflAudio(*block, audio.data(), audio.size() * sizeof(float), dueNs);
        benchmark::DoNotOptimize(result);
        block->consumerIndex = block->producerIndex; // a drained ring: a few ns
        dueNs += std::int64_t(frames) * 1000000000LL / 48000;
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(frames));
}
BENCHMARK(BM_WriteBuffer)->Arg(480)->Arg(1024)->Arg(4800)->Arg(30720);

// Writer and reader together: 40 ms of audio written 10 ms at a time, then one 40 ms device
// period (1920 frames) rendered from it; the writer's share is BM_WriteBuffer/480 x 4.
void BM_WriteAndRenderPeriod(benchmark::State& state)
{
    auto block = listeningBlock();
    PflRingReader reader;
    constexpr std::size_t kPeriodFrames = 1920;
    std::vector<float> slotAudio(480 * 2, 0.25f);
    std::vector<float> out(kPeriodFrames * 2);
    std::int64_t writtenUntilNs = kStartNs;
    std::int64_t playNs = kStartNs + 80000000;
    for (auto _ : state) {
        while (writtenUntilNs < playNs - 80000000 + 60000000) {
            writePflAudio(*block, slotAudio.data(), slotAudio.size() * sizeof(float), writtenUntilNs);
            writtenUntilNs += 10000000;
        }
        reader.render(*block, out.data(), kPeriodFrames, playNs);
        benchmark::DoNotOptimize(out.data());
        playNs += 40000000;
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kPeriodFrames));
}
BENCHMARK(BM_WriteAndRenderPeriod);

} // namespace

BENCHMARK_MAIN();
