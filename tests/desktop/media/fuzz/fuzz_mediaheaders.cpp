// libFuzzer target: any bytes as a JPEG stream and as an H.264 and an HEVC decoder configuration
// record.
// The frame scan must stay inside its input, refuse only sizes beyond the limit and read the
// same frame headers however the bytes are cut into chunks; the record reader must stay inside
// the record and give a count within its clamp.

#include "media/h264parameters.h"
#include "media/h265parameters.h"
#include "media/jpegframescan.h"
#include "media/picturesizelimit.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "media header fuzz: %s\n", what);
    std::abort();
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
    return 0;
}
