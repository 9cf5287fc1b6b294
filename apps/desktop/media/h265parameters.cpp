#include "media/h265parameters.h"

#include "media/nalbitreader_p.h"

#include <algorithm>
#include <cstdint>

namespace plovis {

namespace {

constexpr int kSequenceParameterSet = 33;
// HEVC allows at most 16 pictures in the buffer; a larger count is no valid stream.
constexpr std::uint32_t kMostBufferedPictures = 16;

// profile_tier_level with its general profile (always present in a sequence parameter set).
void skipProfileTierLevel(NalBitReader& reader, std::uint32_t subLayers)
{
    reader.skip(96); // general profile space, tier, profile, compatibility, constraints, level
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    for (std::uint32_t i = 0; i < subLayers; ++i) {
        profilePresent[i] = reader.bits(1);
        levelPresent[i] = reader.bits(1);
    }
    if (subLayers > 0)
        reader.skip(int(2 * (8 - subLayers)));
    for (std::uint32_t i = 0; i < subLayers; ++i) {
        if (profilePresent[i])
            reader.skip(88);
        if (levelPresent[i])
            reader.skip(8);
    }
}

std::optional<int> decodedPictureBuffer(const QByteArray& nal)
{
    if (nal.size() < 2 || ((std::uint8_t(nal[0]) >> 1) & 0x3f) != kSequenceParameterSet)
        return std::nullopt;
    NalBitReader reader(nal, 2);
    reader.bits(4); // sps_video_parameter_set_id
    const std::uint32_t subLayers = reader.bits(3); // sps_max_sub_layers_minus1, at most 6
    reader.bits(1);
    if (subLayers > 6)
        return std::nullopt;
    skipProfileTierLevel(reader, subLayers);
    reader.ue(); // sps_seq_parameter_set_id
    if (reader.ue() == 3) // chroma_format_idc
        reader.bits(1);
    reader.ue(); // width and height in luma samples
    reader.ue();
    if (reader.bits(1)) { // conformance window
        for (int i = 0; i < 4; ++i)
            reader.ue();
    }
    reader.ue(); // bit depths, luma and chroma
    reader.ue();
    reader.ue(); // log2_max_pic_order_cnt_lsb_minus4
    const bool everySubLayer = reader.bits(1);
    std::uint32_t buffered = 0;
    for (std::uint32_t i = everySubLayer ? 0 : subLayers; i <= subLayers; ++i) {
        buffered = std::max(buffered, reader.ue() + 1); // sps_max_dec_pic_buffering_minus1
        reader.ue();                                    // sps_max_num_reorder_pics
        reader.ue();                                    // sps_max_latency_increase_plus1
    }
    if (reader.failed())
        return std::nullopt;
    return int(std::min(buffered, kMostBufferedPictures));
}

} // namespace

std::optional<int> hevcDecodedPictureBuffer(const QByteArray& record)
{
    // 22 bytes of profile, level, chroma, bit depth and frame rate fields, then the count of
    // parameter set arrays; each array: its NAL unit type, a count and length-prefixed units.
    if (record.size() < 23 || record[0] != 1)
        return std::nullopt;
    const int arrays = std::uint8_t(record[22]);
    qsizetype at = 23;
    std::optional<int> most;
    for (int array = 0; array < arrays; ++array) {
        if (at + 3 > record.size())
            break;
        const int type = std::uint8_t(record[at]) & 0x3f;
        const int units = (int(std::uint8_t(record[at + 1])) << 8) | std::uint8_t(record[at + 2]);
        at += 3;
        for (int unit = 0; unit < units; ++unit) {
            if (at + 2 > record.size())
                return most;
            const qsizetype length = (qsizetype(std::uint8_t(record[at])) << 8) | std::uint8_t(record[at + 1]);
            at += 2;
            if (at + length > record.size())
                return most;
            if (type == kSequenceParameterSet) {
                const std::optional<int> buffered = decodedPictureBuffer(record.mid(at, length));
                if (!buffered)
                    return most;
                most = std::max(most.value_or(0), *buffered);
            }
            at += length;
        }
    }
    return most;
}

} // namespace plovis
