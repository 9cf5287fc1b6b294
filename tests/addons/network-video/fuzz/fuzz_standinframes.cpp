// The stand-in runtime's frame stream as a receiver reads it: headers one after another, each
// payload taken only when its checked length is present, plus the hello and the announcement
// file parsers. Any out-of-bounds read or oversized allocation is a finding.

#include "libs/ndi-standin/discovery.h"
#include "libs/ndi-standin/wireformat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wire = plovis::ndi::wire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bool audioOnly = false;
    wire::parseHello(data, size, audioOnly);
    plovis::ndi::discovery::Entry entry;
    plovis::ndi::discovery::parseEntry(std::string(reinterpret_cast<const char*>(data), size), entry);

    std::size_t offset = 0;
    while (offset < size) {
        wire::FrameHeader header;
        if (wire::parseFrameHeader(data + offset, size - offset, header) != wire::ParseResult::Ok)
            break;
        offset += wire::kHeaderBytes;
        const std::uint64_t limit = header.kind == wire::Kind::Video ? wire::kMaxVideoBytes : wire::kMaxAudioBytes;
        if (header.payloadBytes > limit)
            __builtin_trap();
        if (header.payloadBytes > size - offset)
            break;
        std::vector<std::uint8_t> payload(data + offset, data + offset + header.payloadBytes);
        offset += std::size_t(header.payloadBytes);
        // Round trip: what the parser accepted encodes back to the same bytes.
        std::vector<std::uint8_t> again;
        if (header.kind == wire::Kind::Video)
            again = wire::encodeVideo(header.width, header.height, header.width * 4, header.fourcc, header.fpsN,
                                      header.fpsD, header.timecode, payload.data());
        else
            again = wire::encodeAudio(header.sampleRate, header.channels, header.samples, header.samples * 4,
                                      header.timecode, reinterpret_cast<const float*>(payload.data()));
        if (again.size() != wire::kHeaderBytes + payload.size()
            || std::memcmp(again.data() + wire::kHeaderBytes, payload.data(), payload.size()) != 0)
            __builtin_trap();
    }
    return 0;
}
