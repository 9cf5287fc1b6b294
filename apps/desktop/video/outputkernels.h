#pragma once

// Pixel maths of the extra destinations of a program frame: the preview overlay blend and the
// output keystone (with its crosshatch test pattern). Plain frame views and row ranges.

#include "platform/gpu/gpu.h"

#include <array>
#include <cstdint>

// Rows [rowBegin, rowEnd) of out = overlay + frame x (1 - overlay alpha), alpha = frame alpha.
// The overlay (premultiplied BGRA) is sampled bilinearly over the whole frame when its size
// differs. All three must be four-byte formats; out has the frame's size.
void blendOverlayRows(const plovis::platform::GpuTexture& frame, const plovis::platform::GpuTexture& overlay,
                      plovis::platform::GpuTexture& out, int rowBegin, int rowEnd);

// Nine coefficients, row-major: maps output coordinates (0..1, origin top-left) to source
// coordinates.
using Homography = std::array<float, 9>;

inline constexpr Homography kIdentityHomography{1, 0, 0, 0, 1, 0, 0, 0, 1};

bool isFiniteHomography(const Homography& homography);

struct KeystonePass
{
    Homography homography = kIdentityHomography;
    std::uint8_t outsideAlpha = 255;  // alpha of pixels mapped outside the source (colour black)
    bool pattern = false;             // crosshatch in source space instead of the source picture
};

// Rows [rowBegin, rowEnd) of out (the source's size and format). A pixel whose w is not
// positive (or NaN), or whose source point lies outside 0..1, gets the outside colour.
void keystoneRows(const plovis::platform::GpuTexture& source, plovis::platform::GpuTexture& out,
                  const KeystonePass& pass, int rowBegin, int rowEnd);

// The test pattern at a source point: a 16 by 9 grid, a centre cross and two circles.
bool crosshatchAt(double sx, double sy);
