#pragma once

// The decoded picture buffer an HEVC stream asks its decoder for, read from the sequence
// parameter sets of its decoder configuration record ("codec_data" of stream-format hvc1 or
// hev1, the hvcC box). The decoder keeps that many whole pictures, and per picture of it much
// side information besides (see hevcDecoderPictures).

#include <QByteArray>

#include <optional>

namespace plovis {

// The largest sps_max_dec_pic_buffering_minus1 + 1 (of the highest sub-layer) of the record's
// sequence parameter sets, at most 16; empty when the record or its first sequence parameter set
// cannot be read.
std::optional<int> hevcDecodedPictureBuffer(const QByteArray& decoderConfiguration);

} // namespace plovis
