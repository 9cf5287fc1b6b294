/*
 * Computes output pixels on the CPU, row range by row range, for the overlay blend and the
 * keystone. Both walk the output and look up the input that belongs to each pixel, so no output
 * pixel in the range is left unwritten. Rows depend only on the inputs, so separate ranges can be
 * computed independently.
 */
#include "video/outputkernels.h"

#include "app/levelclamp.h"

#include "video/programlayerkernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using plovis::platform::GpuTexture;

namespace {

LayerImage imageOf(const GpuTexture& texture)
{
    return LayerImage{texture.data(), texture.width(), texture.height(), texture.rowPitch()};
}

std::uint8_t blendChannel(unsigned overlay, unsigned frame, unsigned overlayAlpha)
{
    // The overlay colour is already multiplied by its alpha, so only the frame is scaled; the 127
    // rounds to nearest. Overlay 64 with alpha 128 over frame 200 gives 64 + (25400 + 127) / 255 =
    // 164. The clamp below catches overlay colours larger than their alpha allows.
    const unsigned value = overlay + (frame * (255 - overlayAlpha) + 127) / 255;
    return std::uint8_t(std::min(value, 255u));
}

} // namespace

void blendOverlayRows(const GpuTexture& frame, const GpuTexture& overlay, GpuTexture& out, int rowBegin, int rowEnd)
{
    const int width = frame.width();
    const bool sameSize = overlay.width() == frame.width() && overlay.height() == frame.height();
    const LayerImage overlayImage = imageOf(overlay);
    for (int y = rowBegin; y < rowEnd; ++y) {
        const std::uint8_t* source = frame.row(y);
        std::uint8_t* target = out.row(y);
        if (sameSize) {
            const std::uint8_t* over = overlay.row(y);
            int x = 0;
            for (; x < width; ++x) {
                // Most of an overlay is transparent: copy runs of four such pixels at once.
                if (x % 4 == 0 && x + 4 <= width) {
                    std::uint64_t a, b;
                    std::memcpy(&a, over + x * 4, 8);
                    std::memcpy(&b, over + x * 4 + 8, 8);
                    // Colour bytes are tested along with alpha, since a pixel with zero alpha but
                    // some colour still adds light to the frame.
                    if ((a | b) == 0) {
                        std::memcpy(target + x * 4, source + x * 4, 16);
                        // Together with the loop's own increment this moves on by four pixels, to
                        // the next multiple of four.
                        x += 3;
                        continue;
                    }
                }
                const std::uint8_t* o = over + x * 4;
                const std::uint8_t* f = source + x * 4;
                std::uint8_t* t = target + x * 4;
                for (int c = 0; c < 3; ++c)
                    t[c] = blendChannel(o[c], f[c], o[3]);
                t[3] = f[3];
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width, v = (y + 0.5) / frame.height();
            // Pixel centres are mapped, not corners: for a 960 wide overlay on a 1920 wide frame,
            // x = 1 samples at 1.5 / 1920 * 960 - 0.5 = 0.25.
            const auto o = sampleBilinear(overlayImage, u * overlay.width() - 0.5, v * overlay.height() - 0.5);
            const std::uint8_t* f = source + x * 4;
            std::uint8_t* t = target + x * 4;
            const double rest = 1.0 - o[3] / 255.0;
            for (int c = 0; c < 3; ++c)
                t[c] = std::uint8_t(std::nearbyint(clampOrLow(o[std::size_t(c)] + f[c] * rest, 0.0, 255.0)));
            t[3] = f[3];
        }
    }
}

bool isFiniteHomography(const Homography& homography)
{
    return std::all_of(homography.begin(), homography.end(), [](float value) { return std::isfinite(value); });
}

bool crosshatchAt(double sx, double sy)
{
    // Lines lie where these reach whole numbers, so sx = 0.25 (gx = 4) is on one. The tolerance is
    // a fraction of a cell, about 1.7 pixels to each side at 1920 by 1080.
    const double gx = sx * 16.0, gy = sy * 9.0;
    if (std::abs(gx - std::round(gx)) < 0.014 || std::abs(gy - std::round(gy)) < 0.014)
        return true;
    if (std::abs(sx - 0.5) < 0.0012 || std::abs(sy - 0.5) < 0.0021)
        return true;
    // Scaling x by 16:9 measures both axes in picture heights, so the circles are round on a 16:9
    // picture.
    const double d = std::hypot((sx - 0.5) * (16.0 / 9.0), sy - 0.5);
    return std::abs(d - 0.45) < 0.0022 || std::abs(d - 0.15) < 0.0022;
}

void keystoneRows(const GpuTexture& source, GpuTexture& out, const KeystonePass& pass, int rowBegin, int rowEnd)
{
    const int width = out.width(), height = out.height();
    const LayerImage image = imageOf(source);
    double h[9];
    for (int i = 0; i < 9; ++i)
        h[i] = pass.homography[std::size_t(i)];
    const std::uint32_t outside = std::uint32_t(pass.outsideAlpha) << 24;
    for (int y = rowBegin; y < rowEnd; ++y) {
        auto* target = reinterpret_cast<std::uint32_t*>(out.row(y));
        const double v = (y + 0.5) / height;
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width;
            // The homography's divisor. It must be positive before the divisions below; with the
            // identity it is 1 everywhere.
            const double w = h[6] * u + h[7] * v + h[8];
            // Written so that NaN fails every test and lands outside.
            if (!(w > 0.0)) {
                target[x] = outside;
                continue;
            }
            const double sx = (h[0] * u + h[1] * v + h[2]) / w;
            const double sy = (h[3] * u + h[4] * v + h[5]) / w;
            if (!(sx >= 0.0 && sx <= 1.0 && sy >= 0.0 && sy <= 1.0)) {
                target[x] = outside;
                continue;
            }
            if (pass.pattern) {
                target[x] = crosshatchAt(sx, sy) ? 0xffffffffu : 0xff000000u;
                continue;
            }
            const auto s = sampleBilinear(image, sx * source.width() - 0.5, sy * source.height() - 0.5);
            // Channel c goes back to byte c of the little-endian pixel, so the source's channel
            // order is kept, alpha included.
            std::uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c)
                pixel |= std::uint32_t(std::nearbyint(clampOrLow(s[std::size_t(c)], 0.0, 255.0))) << (8 * c);
            target[x] = pixel;
        }
    }
}
