#pragma once

// Pixel maths of the program picture, on plain frame views and a row range (no GStreamer).
//
// A composition is an ordered list of passes over a transparent, premultiplied intermediate
// picture T: draws of straight-alpha BGRA layers with the over blend, and group fades that
// multiply T; then the frame gets T.rgb + background x (1 - T.a) with alpha 1.
// The fused kernel does every pass in one walk per pixel (float maths, SIMD where the CPU has
// it) and writes T only when asked for. The reference kernel does the same maths in double
// precision, pass by pass per pixel; the two agree within one step per channel.

#include "platform/gpu/gpu.h"

#include <array>
#include <cstdint>

// A straight-alpha BGRA picture in memory (a mapped sample).
struct LayerImage
{
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int rowPitch = 0;  // bytes
};

enum class LayerShader {
    Texture,  // sampled colour, alpha = sampled alpha x level, over blend
    Opaque,   // colour premultiplied by the sampled alpha, alpha = level; replaces at level 1
};

struct LayerPass
{
    enum class Kind { Draw, Fade };
    Kind kind = Kind::Draw;
    // Draw: the picture stretched over the rectangle (x, y, w, h) in output pixels, sampled
    // bilinearly with clamped edges at pixel centres; pixels whose centre lies outside the
    // rectangle are untouched.
    LayerImage image;
    double x = 0, y = 0, w = 0, h = 0;
    LayerShader shader = LayerShader::Texture;
    float level = 1.0f;   // 0..1
    // Fade: T is multiplied by the factor (0..1).
    float factor = 1.0f;
};

inline constexpr int kMaxProgramPasses = 8;

struct ProgramComposition
{
    std::array<LayerPass, kMaxProgramPasses> passes{};
    int passCount = 0;
    std::uint32_t backgroundColor = 0;  // 0xRRGGBB
    plovis::platform::GpuTexture* frame = nullptr;        // BGRA, written whole
    plovis::platform::GpuTexture* transparent = nullptr;  // T as premultiplied BGRA, or null
};

// Both kernels write rows [rowBegin, rowEnd) of the frame (and of the transparent target).
// The frame and the transparent target must be at least as large as the output they describe;
// the output size is the frame's.
void composeProgramRowsReference(const ProgramComposition& composition, int rowBegin, int rowEnd);
void composeProgramRowsFused(const ProgramComposition& composition, int rowBegin, int rowEnd);

// Instruction sets of the fused kernel: the best the CPU has (AVX2, else SSE2), SSE2 only, or
// plain C++. Process-wide; tests compare each with the reference.
enum class FusedKernelLevel { Best, Sse2, Scalar };
void setFusedKernelLevel(FusedKernelLevel level);

// Runs a whole composition, the fused kernel split across the pool's threads (pool may be null).
// Levels and fade factors are clamped to 0..1 first (NaN gives 0).
void composeProgram(const ProgramComposition& composition, plovis::platform::GpuRowPool* pool,
                    bool reference = false);

// Bilinear sample (clamped edges) of a straight BGRA picture at texel position (tx, ty), where
// texel centres sit at whole numbers. Channels in 0..255, order B, G, R, A.
std::array<double, 4> sampleBilinear(const LayerImage& image, double tx, double ty);
