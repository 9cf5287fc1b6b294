#pragma once

// Keystone correction of an output picture: the four corners where the picture's corners must
// land, their stored text form, the identity test and the output-to-source homography that the
// renderers take. Free functions without state; any thread.

#include <QPointF>
#include <QString>

#include <array>

namespace plovis {

// Normalised output coordinates: (0, 0) top-left, (1, 1) bottom-right, each within -0.5..1.5.
// Index 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left. Default: the identity keystone.
struct KeystoneCorners
{
    std::array<QPointF, 4> corners{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};

    friend bool operator==(const KeystoneCorners&, const KeystoneCorners&) = default;
};

} // namespace plovis

// Row-major 3 x 3 matrix h00 .. h22 mapping an output point to the source point shown there.
using KeystoneHomography = std::array<float, 9>;

inline constexpr KeystoneHomography kIdentityKeystoneHomography{1, 0, 0, 0, 1, 0, 0, 0, 1};

bool isIdentityKeystone(const plovis::KeystoneCorners& corners);
// The identity keystone for any text that is not exactly eight numbers within -0.5..1.5.
plovis::KeystoneCorners parseKeystoneCorners(const QString& text);
// "x0,y0,x1,y1,x2,y2,x3,y3", four decimals each.
QString formatKeystoneCorners(const plovis::KeystoneCorners& corners);
// The identity homography for the identity keystone and for a degenerate one.
KeystoneHomography keystoneHomography(const plovis::KeystoneCorners& corners);
// GLSL ES 1.00 fragment shader: uniforms tex, h00..h22, hatch, blank, fade; varying v_texcoord.
const char* keystoneFragmentShader();
