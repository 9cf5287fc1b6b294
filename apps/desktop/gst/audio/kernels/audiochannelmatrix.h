#pragma once

// Plain value types of the 16-channel routing: matrices are indexed [input][output], both
// 0-based, with linear gains. No GStreamer or Qt types, so kernels, tests and the stored
// routing share them.

#include <array>

using AudioChannelMatrix = std::array<std::array<float, 16>, 16>;
using AudioChannelGains = std::array<float, 16>;

// Cells [0][0] and [1][1] at 1.0: stereo straight through.
AudioChannelMatrix stereoIdentityMatrix();
