// One adaptive repaint of a 960x540 guide overlay (every guide, one-pixel lines): the guides
// drawn into a transparent image and recoloured pixel by pixel against the picture beneath,
// beside the peer row, QPainter drawing the same guide image over the same picture with its
// difference composition (the usual way to invert lines against a picture). Compare the two
// rows of one run; the machine is shared.

#include "previewguides/adaptiveguides.h"
#include "previewguides/previewguidedrawing.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr int kAllGuides = kPreviewGuideAllMask;

// A picture with every luma band: a diagonal gradient with a fixed pseudo-random grain.
QImage makePicture()
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 28);
            const int base = (x * 255 / kWidth + y * 255 / kHeight) / 2;
            line[x] = qRgb(std::min(255, base + grain), base, std::max(0, base - grain));
        }
    }
    return picture;
}

QImage drawGuides()
{
    QImage guides(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    guides.fill(Qt::transparent);
    QPainter painter(&guides);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawPreviewGuides(painter, QRectF(0.5, 0.5, kWidth - 1, kHeight - 1), kAllGuides, true, 1);
    return guides;
}

void BM_AdaptiveRepaint(benchmark::State& state)
{
    const QImage picture = makePicture();
    for (auto _ : state) {
        QImage guides = drawGuides();
        recolourAdaptiveGuides(guides, picture);
        benchmark::DoNotOptimize(guides.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_AdaptiveRepaint)->Unit(benchmark::kMicrosecond);

void BM_PainterDifferenceComposition(benchmark::State& state)
{
    const QImage picture = makePicture();
    for (auto _ : state) {
        const QImage guides = drawGuides();
        QImage composed = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&composed);
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.drawImage(0, 0, guides);
        painter.end();
        benchmark::DoNotOptimize(composed.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PainterDifferenceComposition)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
