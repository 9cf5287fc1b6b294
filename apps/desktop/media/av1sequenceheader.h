#pragma once

// The largest frame an AV1 stream's sequence header allows, read before its decoder sees it: no
// frame of the sequence is larger, and libaom and dav1d make their pictures from the frame
// headers before they tell their output, whatever size the container states.

#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace plovis {

struct Av1Sequence
{
    QSize largestFrame;
    QString chroma; // "4:2:0", "4:2:2" or "4:4:4" (monochrome counts as 4:2:0)
    int bitDepth = 8;
};

// The first sequence header among the OBUs of the bytes (a temporal unit of stream-format
// obu-stream, each OBU with its size field or the last one without); empty without one or when
// it cannot be read.
std::optional<Av1Sequence> av1SequenceHeader(const std::uint8_t* data, std::size_t size);

} // namespace plovis
