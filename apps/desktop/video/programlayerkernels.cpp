/*
 * Blends an ordered list of picture draws and fades over a background colour into 32-bit pixels,
 * and optionally writes the same blend without the background. composeProgram clamps the input,
 * chooses a kernel and spreads the rows over a pool. The reference kernel works out each pixel in
 * doubles; the fused kernel prepares the column geometry once per call, builds a list of active
 * layers for each row and runs it through vector code with a scalar tail. Both accumulate
 * premultiplied colour in 0..255 and alpha in 0..1, starting from zero, so the background fills
 * whatever share of alpha is left at the end.
 */
#include "video/programlayerkernels.h"

#include "app/levelclamp.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

using plovis::platform::GpuTexture;

namespace {

// Blue lands in the lowest byte and alpha in the highest. Clamping comes before the conversion, so
// it stays in the range of a byte; with the default rounding mode halves go to the even number,
// 126.5 to 126 and 127.5 to 128.
std::uint32_t packPixel(double b, double g, double r, double a)
{
    auto channel = [](double value) {
        return std::uint32_t(std::nearbyint(clampOrLow(value, 0.0, 255.0)));
    };
    return channel(b) | channel(g) << 8 | channel(r) << 16 | channel(a) << 24;
}

// The interval is half open, so two layers that share an edge never both claim a pixel. Origin 10
// with extent 4 covers pixels 10 to 13, whose centres are 10.5 to 13.5.
bool coversCentre(double centre, double origin, double extent)
{
    return centre >= origin && centre < origin + extent;
}

bool usableImage(const LayerImage& image)
{
    // The pitch test ensures that a row of width pixels at 4 bytes each fits in its stride, which
    // the samplers rely on when they index bytes.
    return image.pixels && image.width > 0 && image.height > 0 && image.rowPitch >= image.width * 4;
}

// The same colour in two forms: floats for blending, and a packed opaque pixel for filling rows
// that no draw touches.
struct Background
{
    float b, g, r;
    std::uint32_t pixel;
};

// The top byte of the input is ignored. 0x102030 gives b 48, g 32, r 16 and the pixel 0xff102030.
Background backgroundOf(std::uint32_t rgb)
{
    const std::uint32_t b = rgb & 0xff, g = (rgb >> 8) & 0xff, r = (rgb >> 16) & 0xff;
    return {float(b), float(g), float(r), b | g << 8 | r << 16 | 0xff000000u};
}

} // namespace

// Coordinates count pixels from the centre of the first one, so whole numbers hit a pixel exactly.
// The image must have passed usableImage.
std::array<double, 4> sampleBilinear(const LayerImage& image, double tx, double ty)
{
    const double fx0 = std::floor(tx), fy0 = std::floor(ty);
    const double fx = tx - fx0, fy = ty - fy0;
    auto clampIndex = [](double index, int size) { return int(clampOrLow(index, 0.0, double(size - 1))); };
    // Indexes are clamped but the weights are not. At tx = -0.25 the floor is -1 and the weight
    // 0.75, yet both columns become 0, so the edge pixel is repeated and not blended with anything
    // outside.
    const int x0 = clampIndex(fx0, image.width), x1 = clampIndex(fx0 + 1, image.width);
    const int y0 = clampIndex(fy0, image.height), y1 = clampIndex(fy0 + 1, image.height);
    const std::uint8_t* row0 = image.pixels + std::size_t(y0) * std::size_t(image.rowPitch);
    const std::uint8_t* row1 = image.pixels + std::size_t(y1) * std::size_t(image.rowPitch);
    std::array<double, 4> result{};
    for (int c = 0; c < 4; ++c) {
        const double top = row0[x0 * 4 + c] * (1 - fx) + row0[x1 * 4 + c] * fx;
        const double bottom = row1[x0 * 4 + c] * (1 - fx) + row1[x1 * 4 + c] * fx;
        result[std::size_t(c)] = top * (1 - fy) + bottom * fy;
    }
    return result;
}

// ---------------------------------------------------------------- reference

void composeProgramRowsReference(const ProgramComposition& composition, int rowBegin, int rowEnd)
{
    GpuTexture* frame = composition.frame;
    if (!frame)
        return;
    const int width = frame->width();
    const Background background = backgroundOf(composition.backgroundColor);
    const double bg[3] = {background.b, background.g, background.r};
    for (int py = rowBegin; py < rowEnd; ++py) {
        auto* out = reinterpret_cast<std::uint32_t*>(frame->row(py));
        auto* transparent = composition.transparent
            ? reinterpret_cast<std::uint32_t*>(composition.transparent->row(py)) : nullptr;
        for (int px = 0; px < width; ++px) {
            // Passes run in list order, each one blending over what the earlier ones left here.
            double t[4] = {0, 0, 0, 0};  // colour 0..255 premultiplied, alpha 0..1
            for (int i = 0; i < composition.passCount; ++i) {
                const LayerPass& pass = composition.passes[std::size_t(i)];
                if (pass.kind == LayerPass::Kind::Fade) {
                    // A fade scales the colour and alpha gathered so far; draws later in the list
                    // are not affected.
                    for (double& value : t)
                        value *= pass.factor;
                    continue;
                }
                const double cx = px + 0.5, cy = py + 0.5;
                if (!usableImage(pass.image) || !coversCentre(cx, pass.x, pass.w) || !coversCentre(cy, pass.y, pass.h))
                    continue;
                // Maps the output pixel centre to the picture and back to index coordinates. For a
                // 1920 wide picture drawn 960 wide at x = 0, pixel 0 gives 0.5 / 960 * 1920 - 0.5
                // = 0.5, halfway between source columns 0 and 1.
                const auto s = sampleBilinear(pass.image, (cx - pass.x) / pass.w * pass.image.width - 0.5,
                                              (cy - pass.y) / pass.h * pass.image.height - 0.5);
                const double sampledAlpha = s[3] / 255.0;
                double colour[3] = {s[0], s[1], s[2]};
                double alpha = sampledAlpha * pass.level;
                bool blend = true;
                // An opaque draw multiplies its colour by its own alpha and then covers with the
                // level alone. A sample of 200 at alpha 0.5 and level 1 yields 100 with full cover
                // and hides what lay beneath, where a texture draw would let half of it through.
                if (pass.shader == LayerShader::Opaque) {
                    for (double& value : colour)
                        value *= sampledAlpha;
                    alpha = pass.level;
                    blend = pass.level < 1.0f;
                }
                for (int c = 0; c < 3; ++c)
                    t[c] = blend ? colour[c] * alpha + t[c] * (1 - alpha) : colour[c];
                t[3] = blend ? alpha + t[3] * (1 - alpha) : alpha;
            }
            const double rest = 1 - t[3];
            out[px] = packPixel(t[0] + bg[0] * rest, t[1] + bg[1] * rest, t[2] + bg[2] * rest, 255);
            // This output keeps premultiplied colour together with its alpha, so it can be laid
            // over another background later.
            if (transparent)
                transparent[px] = packPixel(t[0], t[1], t[2], t[3] * 255);
        }
    }
}

// ---------------------------------------------------------------- fused

namespace {

// Shared by all threads. The fused kernel reads it once per call, so a change never switches the
// level in the middle of a band.
std::atomic<FusedKernelLevel> fusedLevelSetting{FusedKernelLevel::Best};

// Pictures are read row by row, several at the same column at once. Left alone, the hardware
// prefetcher keeps up with these streams only for some placements of the pictures: with the
// pictures in separate mmap'd blocks a little under 8 MB apart (glibc's placement of 1080p
// frames in a fresh process) the render took 1.5-2x the CPU time it takes with the same
// pictures on the heap. Asking for the lines half a page ahead of the reads makes every
// placement as fast as the best one.
constexpr int kPrefetchBytes = 2048;

inline void prefetchAhead(const std::uint8_t* pixels)
{
    // The address may lie past the picture; a prefetch never faults, but the pointer is formed
    // as an integer so that no out-of-range pointer exists.
    const auto address = reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(pixels) + kPrefetchBytes);
#if defined(__SSE__)
    _mm_prefetch(address, _MM_HINT_T0);
#else
    __builtin_prefetch(address);
#endif
}

// The part of a draw that is the same for every row, worked out once per kernel call. Either the
// direct fields or the column tables apply, never both.
struct PreparedDraw
{
    // Points into the composition of the current call. The scratch outlives that call, so the
    // pointer must be set again by prepareDraw before it is used.
    const LayerPass* pass = nullptr;
    bool direct = false;     // rows straight from the picture (same width, no offset, no scale)
    int directRowOffset = 0; // picture row = output row - offset
    float k = 0;             // level / 255: scales 0..255 alpha to 0..1
    // Scaled draws: per output column the two source columns and the weight, or -1 outside.
    std::vector<int> column0, column1;
    std::vector<float> columnWeight;
};

// One pass as seen by a single output row. A fade uses only factor; a draw uses k with either
// direct or planes, whose pointers stay valid only while the scratch is not resized.
struct ActiveLayer
{
    bool fade = false;
    float factor = 1;
    float k = 0;
    const std::uint8_t* direct = nullptr;  // picture row, or null for planes
    const float* planes[4] = {nullptr, nullptr, nullptr, nullptr};
};

struct FusedScratch
{
    std::vector<PreparedDraw> draws;
    std::vector<float> planes;  // 4 planes of width floats per draw
};

// The comparisons are exact on purpose, because any scaling or fractional offset needs resampling.
// y may be negative or lie beyond the frame, as the row loop checks the bounds; its limit keeps
// the conversion to int in range.
bool isDirect(const LayerPass& pass, int width)
{
    return pass.shader == LayerShader::Texture && pass.image.width == width && pass.w == double(width)
        && pass.x == 0.0 && pass.h == double(pass.image.height) && pass.y == std::floor(pass.y)
        && std::abs(pass.y) < 65536;
}

void prepareDraw(PreparedDraw& draw, const LayerPass& pass, int width)
{
    draw.pass = &pass;
    draw.k = pass.level / 255.0f;
    draw.direct = isDirect(pass, width);
    if (draw.direct) {
        draw.directRowOffset = int(pass.y);
        return;
    }
    // The tables are reused between calls, so they are reset to -1 first; otherwise columns
    // outside this draw would keep entries of an earlier one.
    draw.column0.assign(std::size_t(width), -1);
    draw.column1.assign(std::size_t(width), -1);
    draw.columnWeight.assign(std::size_t(width), 0.0f);
    for (int px = 0; px < width; ++px) {
        const double cx = px + 0.5;
        if (!coversCentre(cx, pass.x, pass.w))
            continue;
        // The same mapping as in the reference. A picture 2 wide drawn 4 wide at x = 2 gives
        // output column 2 the position -0.25, so source columns 0 and 0, and column 3 the position
        // 0.25, so columns 0 and 1 with weight 0.25.
        const double tx = (cx - pass.x) / pass.w * pass.image.width - 0.5;
        const double x0 = std::floor(tx);
        draw.column0[std::size_t(px)] = int(clampOrLow(x0, 0.0, double(pass.image.width - 1)));
        draw.column1[std::size_t(px)] = int(clampOrLow(x0 + 1, 0.0, double(pass.image.width - 1)));
        // The weight is taken from the unclamped floor, which keeps it in 0..1 at the edges as
        // well.
        draw.columnWeight[std::size_t(px)] = float(tx - x0);
    }
}

// Resamples one output row of a scaled draw into four float planes (B, G, R, A in 0..255);
// false when the row lies outside the draw.
bool resampleRow(const PreparedDraw& draw, int py, int width, float* planes)
{
    // The planes lie one after another, each width floats long, so channel c of column px is at c
    // * width + px. When the row is outside the draw nothing is written, and the caller must not
    // use the planes.
    const LayerPass& pass = *draw.pass;
    const double cy = py + 0.5;
    if (!coversCentre(cy, pass.y, pass.h))
        return false;
    const double ty = (cy - pass.y) / pass.h * pass.image.height - 0.5;
    const double y0 = std::floor(ty);
    const float fy = float(ty - y0);
    const int r0 = int(clampOrLow(y0, 0.0, double(pass.image.height - 1)));
    const int r1 = int(clampOrLow(y0 + 1, 0.0, double(pass.image.height - 1)));
    const std::uint8_t* row0 = pass.image.pixels + std::size_t(r0) * std::size_t(pass.image.rowPitch);
    const std::uint8_t* row1 = pass.image.pixels + std::size_t(r1) * std::size_t(pass.image.rowPitch);
    for (int px = 0; px < width; ++px) {
        const int c0 = draw.column0[std::size_t(px)];
        if (c0 < 0) {
            for (int c = 0; c < 4; ++c)
                planes[c * width + px] = 0.0f;  // alpha 0 leaves T as it is
            continue;
        }
        const int c1 = draw.column1[std::size_t(px)];
        const float fx = draw.columnWeight[std::size_t(px)];
        for (int c = 0; c < 4; ++c) {
            const float top = row0[c0 * 4 + c] * (1 - fx) + row0[c1 * 4 + c] * fx;
            const float bottom = row1[c0 * 4 + c] * (1 - fx) + row1[c1 * 4 + c] * fx;
            planes[c * width + px] = top * (1 - fy) + bottom * fy;
        }
    }
    return true;
}

// Rounds by the current mode, as the vector conversions do, so pixels in the scalar tail do not
// round differently from the rest of the row.
std::uint32_t packFloat(float b, float g, float r, float a)
{
    auto channel = [](float value) {
        return std::uint32_t(std::lrint(clampOrLow(value, 0.0f, 255.0f)));
    };
    return channel(b) | channel(g) << 8 | channel(r) << 16 | channel(a) << 24;
}

// One pixel of the fused pass, scalar (tails and CPUs without SSE2).
void composePixel(const ActiveLayer* layers, int count, int px, const Background& bg, std::uint32_t* out,
                  std::uint32_t* transparent)
{
    float t[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const ActiveLayer& layer = layers[i];
        if (layer.fade) {
            for (float& value : t)
                value *= layer.factor;
            continue;
        }
        float s[4];
        // Direct rows are read as interleaved bytes and scaled rows as separate float planes;
        // after this both are the same four values in 0..255.
        if (layer.direct) {
            for (int c = 0; c < 4; ++c)
                s[c] = layer.direct[px * 4 + c];
        } else {
            for (int c = 0; c < 4; ++c)
                s[c] = layer.planes[c][px];
        }
        // k already contains the division by 255: alpha 128 at level 0.5 gives 128 * 0.5 / 255,
        // about 0.251. The picture's colour is not premultiplied, so it is multiplied by this
        // alpha here.
        const float alpha = s[3] * layer.k, rest = 1 - alpha;
        for (int c = 0; c < 3; ++c)
            t[c] = s[c] * alpha + t[c] * rest;
        t[3] = alpha + t[3] * rest;
    }
    const float rest = 1 - t[3];
    out[px] = packFloat(t[0] + bg.b * rest, t[1] + bg.g * rest, t[2] + bg.r * rest, 255.0f);
    if (transparent)
        transparent[px] = packFloat(t[0], t[1], t[2], t[3] * 255.0f);
}

#if defined(__SSE2__)

// The row kernel is written once (programlayerrow.inc) over a few vector operations and built
// for each instruction set below; both builds avoid fused multiply-add, so they agree exactly.
namespace sse2 {

using Vec = __m128;
using Pixels = __m128i;
constexpr int kLanes = 4;

inline Vec zero() { return _mm_setzero_ps(); }
inline Vec splat(float value) { return _mm_set1_ps(value); }
inline Vec add(Vec a, Vec b) { return _mm_add_ps(a, b); }
inline Vec sub(Vec a, Vec b) { return _mm_sub_ps(a, b); }
inline Vec mul(Vec a, Vec b) { return _mm_mul_ps(a, b); }
inline Vec loadPlane(const float* source) { return _mm_loadu_ps(source); }
// True only when all four lanes compare equal to zero; negative zero counts as zero and NaN does
// not.
inline bool allZero(Vec value) { return _mm_movemask_ps(_mm_cmpeq_ps(value, _mm_setzero_ps())) == 0xf; }
inline Pixels loadPixels(const std::uint8_t* source) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(source)); }
inline void storePixels(std::uint32_t* target, Pixels pixels) { _mm_storeu_si128(reinterpret_cast<__m128i*>(target), pixels); }

// Every alpha byte equals the given one (0 or 255).
inline bool alphaAll(Pixels pixels, std::uint32_t alpha)
{
    const __m128i mask = _mm_set1_epi32(int(0xff000000u));
    // Only the top byte of each pixel survives the mask, so the colours cannot influence the
    // result. All 16 mask bits set means all four pixels matched.
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(pixels, mask), _mm_set1_epi32(int(alpha << 24)))) == 0xffff;
}

template <int Shift>
inline Vec channel(Pixels pixels)
{
    const __m128i shifted = _mm_srli_epi32(pixels, Shift);
    // The logical shift by 24 already leaves the alpha byte alone in its lane; the other channels
    // still carry higher bytes that must be masked off.
    return _mm_cvtepi32_ps(Shift == 24 ? shifted : _mm_and_si128(shifted, _mm_set1_epi32(0xff)));
}

// Rounds and saturates the channels into BGRA bytes: bytes b r g a per lane group, then a
// transpose into b g r a per pixel.
inline Pixels pack(Vec b, Vec g, Vec r, Vec a)
{
    // Packing in the order b, r, g, a yields b0..b3 r0..r3 g0..g3 a0..a3. Interleaving the two
    // halves by bytes gives b0 g0 b1 g1 and so on, then r0 a0 r1 a1; interleaving again by 16-bit
    // pairs gives b0 g0 r0 a0 b1 g1 r1 a1.
    const __m128i planar = _mm_packus_epi16(_mm_packs_epi32(_mm_cvtps_epi32(b), _mm_cvtps_epi32(r)),
                                            _mm_packs_epi32(_mm_cvtps_epi32(g), _mm_cvtps_epi32(a)));
    const __m128i pairs = _mm_unpacklo_epi8(planar, _mm_srli_si128(planar, 8));
    return _mm_unpacklo_epi16(pairs, _mm_srli_si128(pairs, 8));
}

#include "video/programlayerrow.inc"

} // namespace sse2

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {

using Vec = __m256;
using Pixels = __m256i;
// Everything in this namespace is compiled for AVX2, so it may run only after cpuHasAvx2 has
// returned true.
constexpr int kLanes = 8;

inline Vec zero() { return _mm256_setzero_ps(); }
inline Vec splat(float value) { return _mm256_set1_ps(value); }
inline Vec add(Vec a, Vec b) { return _mm256_add_ps(a, b); }
inline Vec sub(Vec a, Vec b) { return _mm256_sub_ps(a, b); }
inline Vec mul(Vec a, Vec b) { return _mm256_mul_ps(a, b); }
inline Vec loadPlane(const float* source) { return _mm256_loadu_ps(source); }
inline bool allZero(Vec value) { return _mm256_movemask_ps(_mm256_cmp_ps(value, _mm256_setzero_ps(), _CMP_EQ_OQ)) == 0xff; }
inline Pixels loadPixels(const std::uint8_t* source) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source)); }
inline void storePixels(std::uint32_t* target, Pixels pixels) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), pixels); }

inline bool alphaAll(Pixels pixels, std::uint32_t alpha)
{
    const __m256i mask = _mm256_set1_epi32(int(0xff000000u));
    // Here the mask has 32 bits, one per byte, so a full match reads as -1 in an int.
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(pixels, mask), _mm256_set1_epi32(int(alpha << 24)))) == -1;
}

template <int Shift>
inline Vec channel(Pixels pixels)
{
    const __m256i shifted = _mm256_srli_epi32(pixels, Shift);
    return _mm256_cvtepi32_ps(Shift == 24 ? shifted : _mm256_and_si256(shifted, _mm256_set1_epi32(0xff)));
}

// As the SSE2 pack, within each 128-bit half.
inline Pixels pack(Vec b, Vec g, Vec r, Vec a)
{
    // These instructions do not cross the middle of the register, but neither do the pixels: lanes
    // 0 to 3 stay in the lower half and 4 to 7 in the upper, so the result is in order without a
    // permute.
    const __m256i planar = _mm256_packus_epi16(_mm256_packs_epi32(_mm256_cvtps_epi32(b), _mm256_cvtps_epi32(r)),
                                               _mm256_packs_epi32(_mm256_cvtps_epi32(g), _mm256_cvtps_epi32(a)));
    const __m256i pairs = _mm256_unpacklo_epi8(planar, _mm256_srli_si256(planar, 8));
    return _mm256_unpacklo_epi16(pairs, _mm256_srli_si256(pairs, 8));
}

#include "video/programlayerrow.inc"

} // namespace avx2
#pragma GCC pop_options

bool cpuHasAvx2()
{
    // The CPU is asked once and the answer kept, as the row loop calls this for each composed row.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

#endif

} // namespace

void composeProgramRowsFused(const ProgramComposition& composition, int rowBegin, int rowEnd)
{
    GpuTexture* frame = composition.frame;
    if (!frame)
        return;
    // Every draw is blended as a texture draw here, so a composition with an opaque draw belongs
    // to the reference kernel; composeProgram sees to that.
    const int width = frame->width();
    const Background bg = backgroundOf(composition.backgroundColor);
    const FusedKernelLevel fusedLevel = fusedLevelSetting.load(std::memory_order_relaxed);
    (void)fusedLevel;
    // One scratch per thread lets bands run in parallel without locking, and its vectors keep
    // their capacity from call to call.
    thread_local FusedScratch scratch;
    scratch.draws.resize(std::size_t(composition.passCount));
    int scaledDraws = 0;
    for (int i = 0; i < composition.passCount; ++i) {
        const LayerPass& pass = composition.passes[std::size_t(i)];
        if (pass.kind == LayerPass::Kind::Draw && usableImage(pass.image)) {
            prepareDraw(scratch.draws[std::size_t(i)], pass, width);
            // Counts exactly the draws that can take a block of planes in the row loop, so the
            // plane index there stays within the buffer.
            scaledDraws += scratch.draws[std::size_t(i)].direct ? 0 : 1;
        }
    }
    // Sized before the rows start, because the active layers hold pointers into it and a resize
    // would leave them dangling. Two scaled draws at width 1920 need 2 * 4 * 1920 = 15360 floats.
    scratch.planes.resize(std::size_t(scaledDraws) * 4 * std::size_t(width));

    // The array has a fixed size, so passCount must not exceed kMaxProgramPasses; composeProgram
    // clamps it.
    ActiveLayer layers[kMaxProgramPasses];
    for (int py = rowBegin; py < rowEnd; ++py) {
        auto* out = reinterpret_cast<std::uint32_t*>(frame->row(py));
        auto* transparent = composition.transparent
            ? reinterpret_cast<std::uint32_t*>(composition.transparent->row(py)) : nullptr;
        int count = 0, draws = 0, plane = 0;
        for (int i = 0; i < composition.passCount; ++i) {
            const LayerPass& pass = composition.passes[std::size_t(i)];
            // This is the next free entry, and count grows only when the pass takes part in the
            // row. A skipped draw leaves its entry to be overwritten by the next pass.
            ActiveLayer& layer = layers[count];
            if (pass.kind == LayerPass::Kind::Fade) {
                layer = ActiveLayer{};
                layer.fade = true;
                layer.factor = pass.factor;
                ++count;
                continue;
            }
            if (!usableImage(pass.image))
                continue;
            const PreparedDraw& draw = scratch.draws[std::size_t(i)];
            layer = ActiveLayer{};
            layer.k = draw.k;
            if (draw.direct) {
                // With y = -10, output row 0 reads picture row 10. Rows above or below the picture
                // are skipped, and the draw adds nothing to them.
                const int sourceRow = py - draw.directRowOffset;
                if (sourceRow < 0 || sourceRow >= pass.image.height)
                    continue;
                layer.direct = pass.image.pixels + std::size_t(sourceRow) * std::size_t(pass.image.rowPitch);
            } else {
                float* planes = scratch.planes.data() + std::size_t(plane++) * 4 * std::size_t(width);
                if (!resampleRow(draw, py, width, planes))
                    continue;
                for (int c = 0; c < 4; ++c)
                    layer.planes[c] = planes + c * width;
            }
            ++count;
            ++draws;
        }
        // Without a draw the accumulator stays zero whatever the fades do, so the row is plain
        // background, and fully transparent in the second output.
        if (draws == 0) {
            std::fill(out, out + width, bg.pixel);
            if (transparent)
                std::memset(transparent, 0, std::size_t(width) * 4);
            continue;
        }
        // Each stage starts at the column the one before it returned, so the widest code goes
        // first and the scalar loop finishes whatever remains.
        int px = 0;
#if defined(__SSE2__)
#if defined(__x86_64__) || defined(__i386__)
        if (fusedLevel == FusedKernelLevel::Best && cpuHasAvx2())
            px = avx2::composeRow(layers, count, px, width, bg, out, transparent);
#endif
        if (fusedLevel != FusedKernelLevel::Scalar)
            px = sse2::composeRow(layers, count, px, width, bg, out, transparent);
#endif
        for (; px < width; ++px)
            composePixel(layers, count, px, bg, out, transparent);
    }
}

void composeProgram(const ProgramComposition& given, plovis::platform::GpuRowPool* pool, bool reference)
{
    if (!given.frame)
        return;
    // Levels and factors outside 0..1 (or NaN) would push colours out of range and break the
    // kernels' shortcuts; clamp them here as the renderer does, whoever built the composition.
    ProgramComposition composition = given;
    // Done first, as the loop and the search below use passCount as their bound into passes. The
    // work is on a copy, so the caller's composition stays unchanged.
    composition.passCount = std::clamp(composition.passCount, 0, kMaxProgramPasses);
    for (int i = 0; i < composition.passCount; ++i) {
        LayerPass& pass = composition.passes[std::size_t(i)];
        pass.level = clampUnit(pass.level);
        pass.factor = clampUnit(pass.factor);
    }
    // A single opaque draw sends the whole composition to the reference kernel, since the order of
    // blending does not allow splitting the passes between two kernels.
    const bool needsReference = std::any_of(
        composition.passes.begin(), composition.passes.begin() + composition.passCount,
        [](const LayerPass& pass) { return pass.kind == LayerPass::Kind::Draw && pass.shader == LayerShader::Opaque; });
    const int rows = composition.frame->height();
    // An explicit request for the reference runs on the calling thread, even when a pool is given.
    if (reference) {
        composeProgramRowsReference(composition, 0, rows);
        return;
    }
    // A band writes only its own output rows and merely reads the pictures, so bands can run in
    // any order. The lambda refers to locals of this function and relies on parallelRows returning
    // only after all bands are done.
    auto kernel = [&](int begin, int end) {
        if (needsReference)
            composeProgramRowsReference(composition, begin, end);
        else
            composeProgramRowsFused(composition, begin, end);
    };
    if (pool)
        pool->parallelRows(rows, kernel);
    else
        kernel(0, rows);
}

void setFusedKernelLevel(FusedKernelLevel level)
{
    // Applies to kernel calls that start later; bands of a frame already under way may still use
    // the earlier level.
    fusedLevelSetting.store(level);
}
