#include "media/theoraidentification.h"

#include <cstring>

namespace plovis {

std::optional<TheoraFrame> theoraIdentificationFrame(const std::uint8_t* data, std::size_t size)
{
    // Packet type 0x80 and "theora", the version (3 bytes), the frame in macroblocks (16 bits
    // each), then picture, frame rate, aspect, colour space, bit rate; the pixel format sits in
    // bits 11 and 12 of the 16 bits at byte 40.
    constexpr std::size_t kLength = 42;
    if (!data || size < kLength || data[0] != 0x80 || std::memcmp(data + 1, "theora", 6) != 0)
        return std::nullopt;
    const int width = ((data[10] << 8) | data[11]) * 16;
    const int height = ((data[12] << 8) | data[13]) * 16;
    const int format = (((data[40] << 8) | data[41]) >> 3) & 0x3;
    const QString chroma = format == 3   ? QStringLiteral("4:4:4")
                           : format == 2 ? QStringLiteral("4:2:2")
                                         : QStringLiteral("4:2:0");
    return TheoraFrame{QSize(width, height), chroma};
}

} // namespace plovis
