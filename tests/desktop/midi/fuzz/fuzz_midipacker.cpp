// libFuzzer target: the bytes as a port's byte stream, in chunks of varying size. Every packed
// message has a channel status and data bytes below 128, and the same stream fed whole and in
// chunks gives the same messages.

#include "midi/midibytepacker.h"
#include "midi/midiinputqueues.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "midi packer fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<MidiPacked> whole;
    MidiBytePacker packer;
    packer.feed(data, size, [&](MidiPacked packed) { whole.push_back(packed); });
    std::vector<MidiPacked> chunked;
    MidiBytePacker second;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t chunk = 1 + data[at] % 7;
        const std::size_t n = chunk < size - at ? chunk : size - at;
        second.feed(data + at, n, [&](MidiPacked packed) { chunked.push_back(packed); });
        at += n;
    }
    if (whole != chunked)
        fail("chunks change the messages");
    for (MidiPacked packed : whole) {
        const std::uint32_t status = packed & 0xFF;
        if (status < 0x80 || status >= 0xF0 || ((packed >> 8) & 0xFF) > 127 || ((packed >> 16) & 0xFF) > 127
            || (packed >> 24) != 0)
            fail("a malformed message");
        // Whatever the packer hands on decodes without surprises.
        const MidiMessage message = decodeMidiMessage(packed);
        if (!message.type.isEmpty() && (message.channel < 1 || message.channel > 16))
            fail("a channel outside 1..16");
    }
    return 0;
}
