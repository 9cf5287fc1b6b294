#pragma once

// The report lengths a HID report descriptor declares, as the system's HID class driver gives
// them: per kind the longest report in bytes plus the report id byte (also when the descriptor
// uses no report ids), 0 for a kind without reports. hidraw gives the raw descriptor but not
// the lengths, so this parser stands in. Plain C++ (the fuzz target builds it alone); any thread.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace plovis::platform {

struct HidDescriptorLengths
{
    std::uint32_t input = 0;
    std::uint32_t output = 0;
    std::uint32_t feature = 0;
};

// None for a malformed descriptor: an item running past the end, a Pop without a Push, nesting
// beyond 16 levels, a report id of 0, or a report longer than 65535 bytes.
std::optional<HidDescriptorLengths> parseHidReportDescriptor(const std::uint8_t* data, std::size_t size);

} // namespace plovis::platform
