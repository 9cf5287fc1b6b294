// libFuzzer target: any bytes as a JPEG stream, as an H.264 and an HEVC decoder configuration
// record, as VP8 and VP9 buffers (cut as the JPEG stream is, so a stream's layout carries from
// one to the next), as AV1 OBUs and as a Theora identification header.
// The frame scan must stay inside its input, refuse only sizes beyond the limit and read the
// same frame headers however the bytes are cut into chunks; the record reader must stay inside
// the record and give a count within its clamp.

#include "media/av1sequenceheader.h"
#include "media/h264parameters.h"
#include "media/h265parameters.h"
#include "media/jpegframescan.h"
#include "media/picturesizelimit.h"
#include "media/theoraidentification.h"
#include "media/vpxframeheader.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "media header fuzz: %s\n", what);
    std::abort();
}

// The pictures a VP8 or VP9 reader states must be sizes and layouts the bitstreams can code.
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
    // The first byte cuts the rest into chunks of 1 to 256 bytes.
    const std::size_t chunk = std::size_t(data[0]) + 1;
    ++data;
    --size;
    plovis::JpegFrameScan whole;
    whole.feed(data, size);
    plovis::JpegFrameScan cut;
    for (std::size_t at = 0; at < size; at += chunk)
        cut.feed(data + at, std::min(chunk, size - at));
    if (whole.refusedSize() != cut.refusedSize() || (!whole.refusedSize() && whole.frames() != cut.frames()))
        broken("chunks read differently");
    if (const std::optional<QSize> refused = whole.refusedSize(); refused && plovis::pictureSizeAllowed(*refused))
        broken("an allowed size refused");

    const QByteArray record(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<int> references = plovis::h264ReferenceFrames(record); references && (*references < 0 || *references > 1024))
        broken("reference count outside its clamp");
    if (const std::optional<int> buffered = plovis::hevcDecodedPictureBuffer(record); buffered && (*buffered < 1 || *buffered > 16))
        broken("decoded picture buffer outside its clamp");

    for (const bool vp9 : {true, false}) {
        plovis::VpxFrameHeader reader(vp9 ? plovis::VpxFrameHeader::Codec::Vp9 : plovis::VpxFrameHeader::Codec::Vp8);
        // Each buffer copied to memory of exactly its length, so a read past it is caught.
        for (std::size_t at = 0; at < size; at += chunk) {
            const std::size_t length = std::min(chunk, size - at);
            std::vector<std::uint8_t> buffer(data + at, data + at + length);
            check(reader.read(buffer.data(), buffer.size()), vp9);
        }
        std::vector<std::uint8_t> all(data, data + size);
        check(reader.read(all.data(), all.size()), vp9);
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
