/*
 * Turns four picture corners into the matrix a shader needs to draw the corrected picture, and
 * converts the corners to and from their stored text. The corners first give a source-to-output
 * projection, which is then inverted, because the shader starts from an output pixel and looks up
 * its source point. Every step that cannot give a usable result falls back to the identity, so
 * callers need no error path.
 */
#include "multioutput/keystonecorners.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

// Parsing enforces these bounds; formatting and the homography take the corners as they come.
constexpr double kCornerMin = -0.5;
constexpr double kCornerMax = 1.5;
// Below this a solve counts as degenerate (parallelogram test, denominators, determinant).
constexpr double kSolveEpsilon = 1e-12;

// QPointF's fuzzy comparison, one coordinate at a time.
bool fuzzyEqual(double value, double reference)
{
    // A relative test against zero would accept only an exact zero, so an absolute tolerance
    // applies here.
    if (value == 0.0 || reference == 0.0)
        return std::abs(value - reference) <= 1e-12;
    return std::abs(value - reference) * 1e12 <= std::min(std::abs(value), std::abs(reference));
}

using Matrix3 = std::array<double, 9>;

// The projective map of the source's unit square onto the corners' quadrilateral; false when
// the quadrilateral is degenerate.
bool squareToQuad(const plovis::KeystoneCorners& keystone, Matrix3& map)
{
    const auto& c = keystone.corners;
    const double x0 = c[0].x(), y0 = c[0].y(), x1 = c[1].x(), y1 = c[1].y();
    const double x2 = c[2].x(), y2 = c[2].y(), x3 = c[3].x(), y3 = c[3].y();
    const double sx = x0 - x1 + x2 - x3;
    const double sy = y0 - y1 + y2 - y3;
    // Both sums vanish when the diagonals share a midpoint, as in a parallelogram. The map is then
    // affine, with bottom row 0, 0, 1. A parallelogram collapsed to a line also passes here and is
    // rejected later by the determinant test in invert.
    if (std::abs(sx) < kSolveEpsilon && std::abs(sy) < kSolveEpsilon) {
        map = {x1 - x0, x2 - x1, x0, y1 - y0, y2 - y1, y0, 0, 0, 1};
        return true;
    }
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double den = dx1 * dy2 - dx2 * dy1;
    if (std::abs(den) < kSolveEpsilon)
        return false;
    // g and h carry the perspective. Corners (0.25,0), (0.75,0), (1,1), (0,1) give sx 0.5, sy 0
    // and den -1, so g is 0 and h is -0.5. Source point (1,1) then has x 0.5 over w 0.5, which
    // lands on x = 1 as required.
    const double g = (sx * dy2 - dx2 * sy) / den;
    const double h = (dx1 * sy - sx * dy1) / den;
    map = {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1};
    return true;
}

// Inverts through the adjugate and leaves the output untouched when the determinant is too close
// to zero to divide by.
bool invert(const Matrix3& m, Matrix3& inverse)
{
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const Matrix3 adjugate{e * i - f * h, c * h - b * i, b * f - c * e,
                           f * g - d * i, a * i - c * g, c * d - a * f,
                           d * h - e * g, b * g - a * h, a * e - b * d};
    const double determinant = a * adjugate[0] + b * adjugate[3] + c * adjugate[6];
    if (std::abs(determinant) < kSolveEpsilon)
        return false;
    for (std::size_t k = 0; k < inverse.size(); ++k)
        inverse[k] = adjugate[k] / determinant;
    return true;
}

} // namespace

// Tolerates rounding noise around the default corners, unlike the exact operator== of the struct.
bool isIdentityKeystone(const plovis::KeystoneCorners& corners)
{
    const plovis::KeystoneCorners identity;
    for (std::size_t i = 0; i < corners.corners.size(); ++i) {
        if (!fuzzyEqual(corners.corners[i].x(), identity.corners[i].x())
            || !fuzzyEqual(corners.corners[i].y(), identity.corners[i].y()))
            return false;
    }
    return true;
}

plovis::KeystoneCorners parseKeystoneCorners(const QString& text)
{
    // Empty fields are dropped before the count, so a trailing comma does not change the number of
    // parts.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 8)
        return {};
    // The C locale keeps the decimal point independent of the user's language; a decimal comma
    // would clash with the separator.
    const QLocale c = QLocale::c();
    std::array<double, 8> values{};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const double value = c.toDouble(parts.at(i).trimmed(), &ok);
        // Written so that NaN fails the range test.
        if (!ok || !(value >= kCornerMin && value <= kCornerMax))
            return {};
        values[std::size_t(i)] = value;
    }
    plovis::KeystoneCorners corners;
    // Values lie in x, y pairs: corner 2 takes values 4 and 5.
    for (std::size_t i = 0; i < corners.corners.size(); ++i)
        corners.corners[i] = QPointF(values[2 * i], values[2 * i + 1]);
    return corners;
}

// QString::number ignores the user's locale, so the parser can read this back. Four decimals round
// the corners: 0.12346 returns as 0.1235.
QString formatKeystoneCorners(const plovis::KeystoneCorners& corners)
{
    QStringList numbers;
    numbers.reserve(8);
    for (const QPointF& corner : corners.corners) {
        numbers << QString::number(corner.x(), 'f', 4) << QString::number(corner.y(), 'f', 4);
    }
    return numbers.join(QLatin1Char(','));
}

KeystoneHomography keystoneHomography(const plovis::KeystoneCorners& corners)
{
    if (isIdentityKeystone(corners))
        return kIdentityKeystoneHomography;
    Matrix3 map{};
    Matrix3 inverse{};
    if (!squareToQuad(corners, map) || !invert(map, inverse))
        return kIdentityKeystoneHomography;
    // A zero last entry means the horizon runs through the output's top-left corner: no
    // normalised form exists, so the picture is shown uncorrected rather than as NaN.
    const double last = inverse[8];
    // This entry is the divisor w at output point (0, 0). Scaling the whole matrix by it makes h22
    // equal 1 without moving any mapped point.
    if (last == 0.0)
        return kIdentityKeystoneHomography;
    KeystoneHomography result{};
    for (std::size_t k = 0; k < result.size(); ++k) {
        // The check follows the narrowing because a finite double can still become infinite as a
        // float.
        result[k] = float(inverse[k] / last);
        if (!std::isfinite(result[k]))
            return kIdentityKeystoneHomography;
    }
    return result;
}

// Output points with w at or below zero, or whose source lies outside the picture, stay black;
// testing w first also avoids a division by zero. blank takes precedence over hatch, which
// replaces the picture with the test pattern, and fade darkens either one, reaching black at 1.
// The pattern is computed from source coordinates, so it is warped exactly as the picture would
// be.
const char* keystoneFragmentShader()
{
    // Drawn by a filter stage over a full-frame quad; the homography maps output to source.
    static constexpr char kShader[] = R"(#version 100
#ifdef GL_ES
precision highp float;
#endif
varying vec2 v_texcoord;
uniform sampler2D tex;
uniform float h00;
uniform float h01;
uniform float h02;
uniform float h10;
uniform float h11;
uniform float h12;
uniform float h20;
uniform float h21;
uniform float h22;
uniform float hatch;
uniform float blank;
uniform float fade;

// 16 x 9 grid, centre cross and two circles, in source coordinates.
float testPattern(vec2 uv)
{
    vec2 g = uv * vec2(16.0, 9.0);
    vec2 f = abs(g - floor(g + 0.5));
    if (f.x < 0.014 || f.y < 0.014)
        return 1.0;
    if (abs(uv.x - 0.5) < 0.0012 || abs(uv.y - 0.5) < 0.0021)
        return 1.0;
    float d = length(vec2((uv.x - 0.5) * 16.0 / 9.0, uv.y - 0.5));
    if (abs(d - 0.45) < 0.0022 || abs(d - 0.15) < 0.0022)
        return 1.0;
    return 0.0;
}

void main()
{
    float x = v_texcoord.x;
    float y = v_texcoord.y;
    float w = h20 * x + h21 * y + h22;
    vec3 colour = vec3(0.0);
    if (blank <= 0.5 && w > 0.0) {
        vec2 uv = vec2((h00 * x + h01 * y + h02) / w, (h10 * x + h11 * y + h12) / w);
        if (uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0) {
            if (hatch > 0.5)
                colour = vec3(testPattern(uv));
            else
                colour = texture2D(tex, uv).rgb;
        }
    }
    gl_FragColor = vec4(colour * (1.0 - clamp(fade, 0.0, 1.0)), 1.0);
}
)";
    // The array is static, so the pointer stays valid after the return and must not be freed.
    return kShader;
}
