/*
 * Walks the size-and-type boxes of a QuickTime/MP4 file and draws a frame rate, a drop-frame flag
 * and a start frame from its tracks. The moov payload is loaded into memory once, and boxes are
 * then only offsets into that buffer, so nested boxes are walked without copying. Each track may
 * fill in what earlier ones left open: the first usable rate stays, and so does the first start
 * frame. The device is needed again after the moov is loaded, because the start frame lies in the
 * media data outside it.
 */
#include "media/quicktimeboxes.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

namespace {


constexpr qint64 kMaxMoovPayload = 268435456; // 256 MiB
// Keeps both rate parts within qint32, which is what setReducedRate casts them to.
constexpr quint64 kBelow2Pow31 = quint64(1) << 31;

quint32 readU32(const char* data)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

quint64 readU64(const char* data)
{
    return (quint64(readU32(data)) << 32) | readU32(data + 4);
}

// A box header at data[0..available): its total size and header size, or nothing when the box
// does not fit (size 0 extends to the end of the range).
struct BoxHeader
{
    qint64 size = 0;
    qint64 headerSize = 0;
};

// `available` is how many bytes can be read at data, `remaining` how far the box may reach; they
// differ when only 16 bytes of a file were read. A 32-bit size of 1 means the real size follows as
// 64 bits at offset 8, which makes the header 16 bytes long.
std::optional<BoxHeader> decodeHeader(const char* data, qint64 available, qint64 remaining)
{
    if (available < 8)
        return std::nullopt;
    quint64 size = readU32(data);
    qint64 headerSize = 8;
    if (size == 1) {
        if (available < 16)
            return std::nullopt;
        size = readU64(data + 8);
        headerSize = 16;
    } else if (size == 0) {
        size = quint64(remaining);
    }
    // A size below its own header would let a walker stand still or step back; one past the range
    // would lead it outside the buffer. Passing both checks also means that the size fits qint64.
    if (size < quint64(headerSize) || size > quint64(remaining))
        return std::nullopt;
    return BoxHeader{qint64(size), headerSize};
}

// Neither part may be zero; callers check with usableRatePart first. 25000 and 1000 become 25/1,
// while 30000 and 1001 share no divisor and stay as they are.
void setReducedRate(plovis::SourceTimecodeInfo& info, quint64 numerator, quint64 denominator)
{
    const quint64 divisor = std::gcd(numerator, denominator);
    info.fpsNum = qint32(numerator / divisor);
    info.fpsDen = qint32(denominator / divisor);
}

bool usableRatePart(quint64 value)
{
    return value != 0 && value < kBelow2Pow31;
}

// One track of the moov payload; updates info and tells whether a start was found.
bool readTrack(QIODevice& file, const QByteArray& moov, const QuickTimeBox& trak, plovis::SourceTimecodeInfo& info,
               bool startFound)
{
    const std::optional<QuickTimeBox> mdia = findChildBox(moov, trak, "mdia");
    if (!mdia)
        return false;
    const std::optional<QuickTimeBox> hdlr = findChildBox(moov, *mdia, "hdlr");
    const std::optional<QuickTimeBox> mdhd = findChildBox(moov, *mdia, "mdhd");
    const std::optional<QuickTimeBox> minf = findChildBox(moov, *mdia, "minf");
    // The handler type is the four bytes at payload offset 8, hence at least 12 bytes.
    if (!hdlr || hdlr->payloadSize < 12 || !minf)
        return false;
    const std::optional<QuickTimeBox> stbl = findChildBox(moov, *minf, "stbl");
    if (!stbl)
        return false;
    const char* data = moov.constData();
    const QByteArray handler(data + hdlr->payloadOffset + 8, 4);

    if (handler == "vide") {
        if (info.hasUsableRate() || !mdhd || mdhd->payloadSize < 24)
            return false;
        const char* header = data + mdhd->payloadOffset;
        // Version 1 of mdhd stores its two dates in 8 bytes each instead of 4, which moves the
        // time scale from offset 12 to 20. The 24 bytes required above cover both layouts.
        const quint64 timeScale = readU32(header + (header[0] == 1 ? 20 : 12));
        const std::optional<QuickTimeBox> stts = findChildBox(moov, *stbl, "stts");
        if (!stts || stts->payloadSize < 16)
            return false;
        // The duration of the first stts entry stands for the whole track: a time scale of 30000
        // with a delta of 1001 gives 30000/1001 frames per second.
        const quint64 delta = readU32(data + stts->payloadOffset + 12);
        if (usableRatePart(timeScale) && usableRatePart(delta))
            setReducedRate(info, timeScale, delta);
        // A video track gives only a rate, so it never reports a start.
        return false;
    }
    if (handler != "tmcd" || startFound)
        return false;
    const std::optional<QuickTimeBox> stsd = findChildBox(moov, *stbl, "stsd");
    // Offsets count from the stsd payload: 8 bytes of version and entry count, then the first
    // sample entry with its format at 12, flags at 28, time scale at 32 and frame duration at 36.
    if (!stsd || stsd->payloadSize < 41)
        return false;
    const char* description = data + stsd->payloadOffset;
    if (QByteArray(description + 12, 4) != "tmcd")
        return false;
    const quint32 flags = readU32(description + 28);
    const quint64 timeScale = readU32(description + 32);
    const quint64 frameDuration = readU32(description + 36);
    info.dropFrame = (flags & 1) != 0;

    // The first chunk offset is an absolute position in the file, as 32 bits in stco or 64 bits in
    // co64; co64 is looked at only when stco is absent or too short.
    std::optional<qint64> chunkOffset;
    const std::optional<QuickTimeBox> stco = findChildBox(moov, *stbl, "stco");
    if (stco && stco->payloadSize >= 12) {
        chunkOffset = readU32(data + stco->payloadOffset + 8);
    } else if (const std::optional<QuickTimeBox> co64 = findChildBox(moov, *stbl, "co64");
               co64 && co64->payloadSize >= 16) {
        const quint64 offset = readU64(data + co64->payloadOffset + 8);
        if (offset <= quint64(std::numeric_limits<qint64>::max()))
            chunkOffset = qint64(offset);
    }
    // The first sample of the timecode track is a big-endian 32-bit frame number. If it can't be
    // read, the start stays unset, but the rate below is still taken and a later timecode track
    // may supply the start.
    bool found = false;
    if (chunkOffset && *chunkOffset >= 0 && file.seek(*chunkOffset)) {
        const QByteArray sample = file.read(4);
        if (sample.size() == 4) {
            info.startFrame = readU32(sample.constData());
            found = true;
        }
    }
    if (!info.hasUsableRate() && usableRatePart(timeScale) && usableRatePart(frameDuration))
        setReducedRate(info, timeScale, frameDuration);
    return found;
}

} // namespace

QByteArray readMoovPayload(QIODevice& file)
{
    const qint64 fileSize = file.size();
    if (fileSize < 8)
        return {};
    qint64 offset = 0;
    while (offset + 8 <= fileSize) {
        if (!file.seek(offset))
            return {};
        const QByteArray header = file.read(16);
        const std::optional<BoxHeader> box = decodeHeader(header.constData(), header.size(), fileSize - offset);
        if (!box)
            return {};
        // Other top-level boxes are skipped by seeking, so media data ahead of the moov is not
        // read. An empty or too large moov ends the search; no later one is tried.
        if (header.mid(4, 4) == "moov") {
            const qint64 payloadSize = box->size - box->headerSize;
            if (payloadSize <= 0 || payloadSize > kMaxMoovPayload || !file.seek(offset + box->headerSize))
                return {};
            return file.read(payloadSize);
        }
        offset += box->size;
    }
    return {};
}

void forEachQuickTimeBox(const QByteArray& buffer, qint64 begin, qint64 end,
                         const std::function<bool(const QuickTimeBox&)>& visit)
{
    // The end is cut to the buffer, so callers may pass a larger one. Each step moves on by at
    // least 8 bytes because decodeHeader refuses smaller sizes, so the loop ends.
    end = std::min<qint64>(end, buffer.size());
    while (begin >= 0 && end - begin >= 8) {
        const std::optional<BoxHeader> header =
            decodeHeader(buffer.constData() + begin, end - begin, end - begin);
        if (!header)
            return;
        QuickTimeBox box;
        std::memcpy(box.type, buffer.constData() + begin + 4, 4);
        // Offsets count from the start of the buffer, not from the parent, so a box can itself be
        // passed as the parent in findChildBox with the same buffer.
        box.payloadOffset = begin + header->headerSize;
        box.payloadSize = header->size - header->headerSize;
        if (!visit(box))
            return;
        begin += header->size;
    }
}

QList<QuickTimeBox> parseQuickTimeBoxes(const QByteArray& buffer, qint64 begin, qint64 end)
{
    QList<QuickTimeBox> boxes;
    forEachQuickTimeBox(buffer, begin, end, [&boxes](const QuickTimeBox& box) {
        boxes.append(box);
        return true;
    });
    return boxes;
}

std::optional<QuickTimeBox> findChildBox(const QByteArray& buffer, const QuickTimeBox& parent, const char (&type)[5])
{
    std::optional<QuickTimeBox> found;
    forEachQuickTimeBox(buffer, parent.payloadOffset, parent.payloadOffset + parent.payloadSize,
                        [&found, &type](const QuickTimeBox& box) {
                            // Only direct children are compared, since the walk jumps over each
                            // payload; returning false after the first match makes that one win
                            // over later duplicates.
                            if (box.is(type))
                                found = box;
                            return !found;
                        });
    return found;
}

plovis::SourceTimecodeInfo readQuickTimeTimecode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readQuickTimeTimecode(file);
}

plovis::SourceTimecodeInfo readQuickTimeTimecode(QIODevice& file)
{
    plovis::SourceTimecodeInfo info;
    const QByteArray moov = readMoovPayload(file);
    if (moov.isEmpty())
        return info;
    // A moov may hold millions of boxes: walk it without keeping them, and stop once the rate
    // and the start are known (later tracks can change neither).
    bool startFound = false;
    forEachQuickTimeBox(moov, 0, moov.size(), [&](const QuickTimeBox& box) {
        // readTrack must stand left of the ||: the other way round, tracks after a found start
        // would be skipped and a video track there could no longer give the rate.
        if (box.is("trak"))
            startFound = readTrack(file, moov, box, info, startFound) || startFound;
        return !(startFound && info.hasUsableRate());
    });
    return info;
}
