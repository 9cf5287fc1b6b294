#pragma once

// The frame size a Theora stream states in its identification header, read before its decoder
// sees the header: the decoder makes its reference pictures of that size as it reads the header,
// before it tells its output, whatever size the container states.

#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace plovis {

struct TheoraFrame
{
    QSize size;     // the coded frame, whole macroblocks (the picture is a window inside it)
    QString chroma; // "4:2:0", "4:2:2" or "4:4:4"
};

// The frame an identification header packet states; empty for any other packet or a short one.
std::optional<TheoraFrame> theoraIdentificationFrame(const std::uint8_t* data, std::size_t size);

} // namespace plovis
