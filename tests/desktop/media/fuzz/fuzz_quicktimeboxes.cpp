// libFuzzer target: any bytes as a QuickTime/MP4 file. The walker must stay inside the buffer
// (the sanitizers tell), visit boxes in order without overlap, and the reader must end.

#include "media/quicktimeboxes.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "quicktime box fuzz: %s\n", what);
    std::abort();
}

// Walks a range and each box's payload below it, checking every box lies inside its parent.
void walk(const QByteArray& buffer, qint64 begin, qint64 end, int depth)
{
    qint64 next = begin;
    forEachQuickTimeBox(buffer, begin, end, [&](const QuickTimeBox& box) {
        if (box.payloadOffset < next || box.payloadSize < 0 || box.payloadOffset + box.payloadSize > end)
            broken("box outside its range");
        next = box.payloadOffset + box.payloadSize;
        if (depth < 8)
            walk(buffer, box.payloadOffset, box.payloadOffset + box.payloadSize, depth + 1);
        return true;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    walk(bytes, 0, bytes.size(), 0);
    // Hostile ranges: past the end, negative, reversed.
    walk(bytes, bytes.size(), bytes.size() + 64, 0);
    walk(bytes, -8, bytes.size(), 0);
    walk(bytes, bytes.size() / 2, 0, 0);

    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    const plovis::SourceTimecodeInfo info = readQuickTimeTimecode(device);
    if (info.hasUsableRate() && (info.fpsNum <= 0 || info.fpsDen <= 0))
        broken("unusable rate reported as usable");
    return 0;
}
