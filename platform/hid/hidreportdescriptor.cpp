/*
 * Walks a HID report descriptor item by item and adds up the bits declared for each report id,
 * separately for input, output and feature. Global items set the current size, count and id, which
 * Push and Pop save and restore; a main item then adds size times count to the current id's total.
 * After the walk the largest total of each kind becomes a length in bytes.
 */
#include "platform/hid/hidreportdescriptor.h"

#include <array>
#include <map>
#include <vector>

namespace plovis::platform {

namespace {

constexpr std::size_t kMaxGlobalDepth = 16;
constexpr std::uint64_t kMaxReportBits = 65535u * 8u;

struct Globals
{
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint32_t reportId = 0;
};

// Little-endian: the bytes 34 12 give 0x1234. An item without data has the value 0.
std::uint32_t itemValue(const std::uint8_t* data, std::size_t length)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < length; ++i)
        value |= std::uint32_t(data[i]) << (8 * i);
    return value;
}

} // namespace

std::optional<HidDescriptorLengths> parseHidReportDescriptor(const std::uint8_t* data, std::size_t size)
{
    if (!data && size > 0)
        return std::nullopt;
    Globals globals;
    std::vector<Globals> stack;
    // Bits per report id, per kind (0 input, 1 output, 2 feature).
    std::array<std::map<std::uint32_t, std::uint64_t>, 3> bits;

    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t prefix = data[at];
        if (prefix == 0xFE) { // long item: size byte, tag byte, data
            // Compared by subtraction, since at never exceeds size, whereas a sum could wrap.
            if (size - at < 3)
                return std::nullopt;
            const std::size_t dataSize = data[at + 1];
            if (size - at - 3 < dataSize)
                return std::nullopt;
            at += 3 + dataSize;
            continue;
        }
        // Size code 3 means four bytes. The prefix 0x95 splits into tag 9, type 1 and size code 1:
        // a report count in one byte.
        static constexpr std::size_t kSizes[4] = {0, 1, 2, 4};
        const std::size_t dataSize = kSizes[prefix & 0x03];
        if (size - at - 1 < dataSize)
            return std::nullopt;
        const std::uint32_t value = itemValue(data + at + 1, dataSize);
        const int type = (prefix >> 2) & 0x03;
        const int tag = prefix >> 4;
        at += 1 + dataSize;

        if (type == 0) { // main
            int kind = -1;
            if (tag == 0x8)
                kind = 0;
            else if (tag == 0x9)
                kind = 1;
            else if (tag == 0xB)
                kind = 2;
            if (kind >= 0) {
                std::uint64_t& total = bits[kind][globals.reportId];
                // Cannot overflow: the largest product is 2^64 - 2^33 + 1, and the total before it
                // is at most 524280, because larger ones are refused right here.
                total += std::uint64_t(globals.reportSize) * globals.reportCount;
                if (total > kMaxReportBits)
                    return std::nullopt;
            }
        } else if (type == 1) { // global
            switch (tag) {
            case 0x7: globals.reportSize = value; break;
            case 0x9: globals.reportCount = value; break;
            case 0x8:
                if (value == 0)
                    return std::nullopt;
                globals.reportId = value;
                break;
            case 0xA:
                if (stack.size() >= kMaxGlobalDepth)
                    return std::nullopt;
                stack.push_back(globals);
                break;
            case 0xB:
                if (stack.empty())
                    return std::nullopt;
                globals = stack.back();
                stack.pop_back();
                break;
            default: break;
            }
        }
        // Local items and reserved types carry nothing the lengths depend on.
    }

    // The driver counts the report id byte also for a descriptor without report ids.
    HidDescriptorLengths lengths;
    std::uint32_t* targets[3] = {&lengths.input, &lengths.output, &lengths.feature};
    for (int kind = 0; kind < 3; ++kind) {
        std::uint64_t longest = 0;
        bool any = false;
        for (const auto& [id, count] : bits[kind]) {
            // A report of zero bits does not count, so a kind with nothing else keeps length 0
            // rather than 1.
            if (count == 0)
                continue;
            any = true;
            // Rounded up to whole bytes: 12 bits take 2, which with the id byte makes a length of
            // 3.
            longest = std::max(longest, (count + 7) / 8);
        }
        if (any) {
            if (longest + 1 > 65535)
                return std::nullopt;
            *targets[kind] = std::uint32_t(longest + 1);
        }
    }
    return lengths;
}

} // namespace plovis::platform
