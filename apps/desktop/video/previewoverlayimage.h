#pragma once

#include "platform/gpu/gputexture.h"

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <vector>

// A premultiplied BGRA picture in system memory, byte order B, G, R, A: the layout of a
// QImage in Format_ARGB32_Premultiplied on little-endian machines, so the controller can paint
// it through a QImage that wraps pixels() without copying.
struct PreviewOverlayImage
{
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    std::vector<std::uint8_t> pixels;

    // A transparent picture; null when the size is outside 1..16384.
    static PreviewOverlayImage create(int width, int height);
    // Also null when a line is shorter than the width or the pixels do not hold every line, so
    // an upload never reads past them.
    bool isNull() const
    {
        return width <= 0 || height <= 0 || width > plovis::platform::kGpuMaxTextureSize || bytesPerLine < width * 4
            || pixels.size() < std::size_t(bytesPerLine) * std::size_t(height);
    }
    QRect rect() const { return QRect(0, 0, width, height); }
    std::uint8_t* scanLine(int y) { return pixels.data() + std::size_t(y) * std::size_t(bytesPerLine); }
    const std::uint8_t* scanLine(int y) const { return pixels.data() + std::size_t(y) * std::size_t(bytesPerLine); }
};
