// libFuzzer target: any bytes as a HID report descriptor. The parser reads only inside the
// buffer (the sanitizers watch that), and every length it accepts fits the 16-bit lengths a
// device reports.

#include "platform/hid/hidreportdescriptor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto lengths = plovis::platform::parseHidReportDescriptor(data, size);
    if (!lengths)
        return 0;
    for (std::uint32_t length : {lengths->input, lengths->output, lengths->feature}) {
        if (length > 65535 || length == 1) {
            std::fprintf(stderr, "hid descriptor fuzz: length %u out of range\n", unsigned(length));
            std::abort();
        }
    }
    return 0;
}
