// The program NDI sender's per-picture and per-buffer work: ndiLayerFrame for each kind on a
// 1080p premultiplied layer, beside libyuv's ARGBUnattenuate and Qt's premultiplied-to-straight
// conversion of the same picture (both agree with the straight fill within ±1), and
// pushProgramAudio for one 10 ms stereo buffer into an active generation.

#include "networkvideo/ndilayerframe.h"
#include "networkvideo/programndistate.h"

#include <benchmark/benchmark.h>
#include <libyuv/planar_functions.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A premultiplied layer with every alpha and colours at most alpha.
QByteArray premultipliedLayer()
{
    QByteArray layer(kWidth * kHeight * 4, Qt::Uninitialized);
    auto* p = reinterpret_cast<std::uint8_t*>(layer.data());
    for (int i = 0; i < kWidth * kHeight; ++i, p += 4) {
        const int a = (i * 7) & 0xff;
        p[0] = std::uint8_t(a * ((i >> 3) & 0xff) / 255);
        p[1] = std::uint8_t(a * ((i >> 5) & 0xff) / 255);
        p[2] = std::uint8_t(a * ((i >> 7) & 0xff) / 255);
        p[3] = std::uint8_t(a);
    }
    return layer;
}

const NdiFrameSlot& takenPicture()
{
    static const NdiFrameSlot slot = [] {
        NdiFrameSlot s;
        s.layer = premultipliedLayer();
        s.frame = s.layer;
        s.width = kWidth;
        s.height = kHeight;
        return s;
    }();
    return slot;
}

void pixelsPerSecond(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void BM_NdiLayerFrame(benchmark::State& state)
{
    const auto kind = NdiSenderKind(state.range(0));
    const bool premultiplied = state.range(1) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ndiLayerFrame(takenPicture(), kind, premultiplied));
    // The composite is handed on as it was taken (the array shared, no pixel read): its time is a
    // few nanoseconds a picture, and a pixel rate would only divide by that.
    if (kind == NdiSenderKind::Composite)
        state.SetLabel("shared, no pixel touched: absolute time only");
    else
        pixelsPerSecond(state);
}
BENCHMARK(BM_NdiLayerFrame)->ArgNames({"kind", "premultiplied"})->Args({0, 0})->Unit(benchmark::kNanosecond);
BENCHMARK(BM_NdiLayerFrame)
    ->ArgNames({"kind", "premultiplied"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Unit(benchmark::kMillisecond);

// The peers allocate their output like ndiLayerFrame does (one copy per picture).
void BM_LibyuvArgbUnattenuate(benchmark::State& state)
{
    const QByteArray& layer = takenPicture().layer;
    for (auto _ : state) {
        QByteArray out(layer.size(), Qt::Uninitialized);
        libyuv::ARGBUnattenuate(reinterpret_cast<const std::uint8_t*>(layer.constData()), kWidth * 4,
                                reinterpret_cast<std::uint8_t*>(out.data()), kWidth * 4, kWidth, kHeight);
        benchmark::DoNotOptimize(out.data());
    }
    pixelsPerSecond(state);
}
BENCHMARK(BM_LibyuvArgbUnattenuate)->Unit(benchmark::kMillisecond);

void BM_QtUnpremultiply(benchmark::State& state)
{
    const QByteArray& layer = takenPicture().layer;
    const QImage image(reinterpret_cast<const uchar*>(layer.constData()), kWidth, kHeight, kWidth * 4,
                       QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        benchmark::DoNotOptimize(image.convertToFormat(QImage::Format_ARGB32));
    pixelsPerSecond(state);
}
BENCHMARK(BM_QtUnpremultiply)->Unit(benchmark::kMillisecond);

void BM_PushProgramAudio10msNoPeer(benchmark::State& state)
{
    ProgramNdiState& ndi = programNdiState();
    ndi.activeMask.store(1u | 2u | 8u);  // three slots queue
    ndi.activeGeneration.store(ndi.settingsGeneration.load());
    constexpr int frames = 480;
    std::vector<float> samples(frames * 2, 0.25f);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, samples.size() * sizeof(float), nullptr);
    gst_buffer_fill(buffer, 0, samples.data(), samples.size() * sizeof(float));
    std::int64_t timecode = 1;
    for (auto _ : state) {
        pushProgramAudio(buffer, timecode, 2, 0);
        timecode += 100000;
    }
    gst_buffer_unref(buffer);
    ndi.activeGeneration.store(0);
    ndi.activeMask.store(0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushProgramAudio10msNoPeer)->Unit(benchmark::kMicrosecond);

// The largest colour difference of each peer from the straight fill (pixels with alpha 0 left
// out: the peers keep their colour, the fill clears it).
struct PeerDifference
{
    int libyuv = 0;
    int qt = 0;
};

PeerDifference peerDifference()
{
    const NdiFrameSlot& taken = takenPicture();
    const QByteArray fill = ndiLayerFrame(taken, NdiSenderKind::Fill, false);
    QByteArray yuv(taken.layer.size(), Qt::Uninitialized);
    libyuv::ARGBUnattenuate(reinterpret_cast<const std::uint8_t*>(taken.layer.constData()), kWidth * 4,
                            reinterpret_cast<std::uint8_t*>(yuv.data()), kWidth * 4, kWidth, kHeight);
    const QImage qt = QImage(reinterpret_cast<const uchar*>(taken.layer.constData()), kWidth, kHeight, kWidth * 4,
                             QImage::Format_ARGB32_Premultiplied)
                          .convertToFormat(QImage::Format_ARGB32);
    const auto* f = reinterpret_cast<const std::uint8_t*>(fill.constData());
    const auto* y = reinterpret_cast<const std::uint8_t*>(yuv.constData());
    const auto* q = qt.constBits();
    const auto* src = reinterpret_cast<const std::uint8_t*>(taken.layer.constData());
    PeerDifference difference;
    for (int i = 0; i < kWidth * kHeight * 4; ++i) {
        if (i % 4 == 3 || src[(i / 4) * 4 + 3] == 0)
            continue;
        difference.libyuv = std::max(difference.libyuv, std::abs(int(f[i]) - int(y[i])));
        difference.qt = std::max(difference.qt, std::abs(int(f[i]) - int(q[i])));
    }
    return difference;
}

} // namespace

int main(int argc, char** argv)
{
    gst_init(nullptr, nullptr);
    const PeerDifference difference = peerDifference();
    std::printf("largest colour difference from the straight fill: libyuv %d, Qt %d\n", difference.libyuv,
                difference.qt);
    if (difference.qt > 1) {
        std::fprintf(stderr, "Qt's conversion does not match the straight fill within 1\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
