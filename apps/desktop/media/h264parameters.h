#pragma once

// The reference pictures an H.264 stream asks its decoder to keep, read from the sequence
// parameter sets of its decoder configuration record ("codec_data" of stream-format avc). A
// decoder keeps every one of them as a whole decoded picture (and as many again for reordering
// where the stream does not say otherwise), whatever the stream's level allows.

#include <QByteArray>

#include <optional>

namespace plovis {

// The largest max_num_ref_frames of the record's sequence parameter sets; empty when the record
// or its first parameter set cannot be read.
std::optional<int> h264ReferenceFrames(const QByteArray& decoderConfiguration);

} // namespace plovis
