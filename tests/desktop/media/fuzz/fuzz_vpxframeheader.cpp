// libFuzzer target: any bytes as VP8 and VP9 buffers, cut into buffers of a few sizes so the
// stream's layout carries from one to the next, and as AV1 OBUs and a Theora identification header. The
// readers must stay inside each buffer and state only sizes and layouts the bitstreams can code.

#include "media/av1sequenceheader.h"
#include "media/theoraidentification.h"
#include "media/vpxframeheader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "VPx frame header fuzz: %s\n", what);
    std::abort();
}

void check(const std::vector<plovis::VpxFrameHeader::StatedPicture>& stated, bool vp9)
{
    const int largest = vp9 ? 65536 : 16383;
    for (const auto& picture : stated) {
        if (picture.size.width() < (vp9 ? 1 : 0) || picture.size.width() > largest
            || picture.size.height() < (vp9 ? 1 : 0) || picture.size.height() > largest)
            broken("a size no header codes");
        if (picture.chroma != QLatin1String("4:2:0") && picture.chroma != QLatin1String("4:2:2")
            && picture.chroma != QLatin1String("4:4:4"))
            broken("an unknown chroma layout");
        if (picture.bitDepth != 8 && picture.bitDepth != 10 && picture.bitDepth != 12)
            broken("an unknown bit depth");
        if (!vp9 && (picture.chroma != QLatin1String("4:2:0") || picture.bitDepth != 8))
            broken("a VP8 layout other than 8-bit 4:2:0");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte cuts the rest into buffers of 1 to 256 bytes.
    const std::size_t chunk = std::size_t(data[0]) + 1;
    ++data;
    --size;
    for (const bool vp9 : {true, false}) {
        plovis::VpxFrameHeader reader(vp9 ? plovis::VpxFrameHeader::Codec::Vp9 : plovis::VpxFrameHeader::Codec::Vp8);
        // Each buffer copied to memory of exactly its length, so a read past it is caught.
        for (std::size_t at = 0; at < size; at += chunk) {
            const std::size_t length = std::min(chunk, size - at);
            std::vector<std::uint8_t> buffer(data + at, data + at + length);
            check(reader.read(buffer.data(), buffer.size()), vp9);
        }
        std::vector<std::uint8_t> whole(data, data + size);
        check(reader.read(whole.data(), whole.size()), vp9);
    }
    const std::vector<std::uint8_t> packet(data, data + size);
    if (const std::optional<plovis::TheoraFrame> frame = plovis::theoraIdentificationFrame(packet.data(), packet.size());
        frame && (frame->size.width() > 65535 * 16 || frame->size.height() > 65535 * 16))
        broken("a Theora frame no header codes");
    if (const std::optional<plovis::Av1Sequence> sequence = plovis::av1SequenceHeader(packet.data(), packet.size());
        sequence && (sequence->largestFrame.width() < 1 || sequence->largestFrame.width() > 65536
                     || sequence->largestFrame.height() < 1 || sequence->largestFrame.height() > 65536
                     || (sequence->bitDepth != 8 && sequence->bitDepth != 10 && sequence->bitDepth != 12)))
        broken("an AV1 sequence no header codes");
    return 0;
}
