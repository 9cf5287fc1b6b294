/*
 * Walks the decoder configuration record unit by unit and hands each one to referenceFrames(),
 * keeping the largest count. The fields of a parameter set have variable lengths, so those before
 * the count must be consumed in exact order even where their values go unused. A record that ends
 * early, or a set that cannot be read, stops the walk with what was found so far.
 */
#include "media/h264parameters.h"

#include "media/nalbitreader_p.h"

#include <algorithm>
#include <cstdint>

namespace plovis {

namespace {

// A wrong answer here shifts every later field, since only these profiles carry the chroma and
// scaling fields.
bool hasChromaFields(std::uint32_t profile)
{
    for (const std::uint32_t high : {100u, 110u, 122u, 244u, 44u, 83u, 86u, 118u, 128u, 138u, 139u, 134u, 135u}) {
        if (profile == high)
            return true;
    }
    return false;
}

void skipScalingList(NalBitReader& reader, int size)
{
    int last = 8, next = 8;
    // Once next is 0 the list has no more deltas in the stream: from last = 8, a first delta of -8
    // gives 0, and nothing further is read.
    for (int j = 0; j < size && !reader.failed(); ++j) {
        if (next != 0) // delta_scale is -128..127 in a valid stream; any value wraps alike
            next = int(((std::int64_t(last) + reader.se()) % 256 + 256) % 256);
        last = next == 0 ? last : next;
    }
}

std::optional<int> referenceFrames(const QByteArray& nal)
{
    if (nal.isEmpty() || (std::uint8_t(nal[0]) & 0x1f) != 7)
        return std::nullopt;
    NalBitReader reader(nal, 1);
    const std::uint32_t profile = reader.bits(8);
    reader.bits(16); // constraint flags, level
    reader.ue();     // seq_parameter_set_id
    if (hasChromaFields(profile)) {
        const std::uint32_t chroma = reader.ue();
        if (chroma == 3)
            reader.bits(1);
        reader.ue();
        reader.ue();
        reader.bits(1);
        if (reader.bits(1)) { // scaling matrices
            for (int i = 0; i < (chroma == 3 ? 12 : 8) && !reader.failed(); ++i) {
                if (reader.bits(1))
                    skipScalingList(reader, i < 6 ? 16 : 64);
            }
        }
    }
    reader.ue(); // log2_max_frame_num_minus4
    const std::uint32_t order = reader.ue();
    if (order == 0) {
        reader.ue();
    } else if (order == 1) {
        reader.bits(1);
        reader.se();
        reader.se();
        // The standard allows at most 255 entries; the check also bounds the loop below.
        const std::uint32_t cycle = reader.ue();
        if (cycle > 255)
            return std::nullopt;
        for (std::uint32_t i = 0; i < cycle && !reader.failed(); ++i)
            reader.se();
    }
    const std::uint32_t references = reader.ue();
    if (reader.failed())
        return std::nullopt;
    // Clamped so that the conversion to int cannot overflow.
    return int(std::min<std::uint32_t>(references, 1024));
}

} // namespace

std::optional<int> h264ReferenceFrames(const QByteArray& record)
{
    // version, profile, compatibility, level, length size, then the count of parameter sets.
    if (record.size() < 7 || record[0] != 1)
        return std::nullopt;
    const int sets = std::uint8_t(record[5]) & 0x1f;
    qsizetype at = 6;
    std::optional<int> most;
    for (int i = 0; i < sets; ++i) {
        if (at + 2 > record.size())
            break;
        // Big-endian: bytes 0x00 0x19 give 25, so a first unit starts at 8 and the next length at
        // 33.
        const qsizetype length = (qsizetype(std::uint8_t(record[at])) << 8) | std::uint8_t(record[at + 1]);
        at += 2;
        if (at + length > record.size())
            break;
        const std::optional<int> references = referenceFrames(record.mid(at, length));
        if (!references)
            return most;
        most = std::max(most.value_or(0), *references);
        at += length;
    }
    return most;
}

} // namespace plovis
