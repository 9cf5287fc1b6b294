#include "media/sourcetimecode.h"

#include "media/picturesizelimit.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace {

constexpr qint64 kMaxMoovPayload = 268435456; // 256 MiB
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
    if (size < quint64(headerSize) || size > quint64(remaining))
        return std::nullopt;
    return BoxHeader{qint64(size), headerSize};
}

struct Cache
{
    QMutex mutex;
    QHash<QString, plovis::SourceTimecodeInfo> entries;
};

Cache& cache()
{
    // Never destroyed: pool tasks may still insert while the process ends.
    static Cache* const instance = new Cache;
    return *instance;
}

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
bool readTrack(QFile& file, const QByteArray& moov, const QuickTimeBox& trak, plovis::SourceTimecodeInfo& info,
               bool startFound)
{
    const std::optional<QuickTimeBox> mdia = findChildBox(moov, trak, "mdia");
    if (!mdia)
        return false;
    const std::optional<QuickTimeBox> hdlr = findChildBox(moov, *mdia, "hdlr");
    const std::optional<QuickTimeBox> mdhd = findChildBox(moov, *mdia, "mdhd");
    const std::optional<QuickTimeBox> minf = findChildBox(moov, *mdia, "minf");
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
        const quint64 timeScale = readU32(header + (header[0] == 1 ? 20 : 12));
        const std::optional<QuickTimeBox> stts = findChildBox(moov, *stbl, "stts");
        if (!stts || stts->payloadSize < 16)
            return false;
        const quint64 delta = readU32(data + stts->payloadOffset + 12);
        if (usableRatePart(timeScale) && usableRatePart(delta))
            setReducedRate(info, timeScale, delta);
        return false;
    }
    if (handler != "tmcd" || startFound)
        return false;
    const std::optional<QuickTimeBox> stsd = findChildBox(moov, *stbl, "stsd");
    if (!stsd || stsd->payloadSize < 41)
        return false;
    const char* description = data + stsd->payloadOffset;
    if (QByteArray(description + 12, 4) != "tmcd")
        return false;
    const quint32 flags = readU32(description + 28);
    const quint64 timeScale = readU32(description + 32);
    const quint64 frameDuration = readU32(description + 36);
    info.dropFrame = (flags & 1) != 0;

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

qint64 saturatingDifference(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        return a > b ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

qint64 saturatingAbs(qint64 value)
{
    return value == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : std::abs(value);
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

bool QuickTimeBox::is(const char (&name)[5]) const
{
    return std::memcmp(type, name, 4) == 0;
}

plovis::SourceTimecodeInfo initSourceTimecodeInfo()
{
    return {};
}

QByteArray readMoovPayload(QFile& file)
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
    end = std::min<qint64>(end, buffer.size());
    while (begin >= 0 && end - begin >= 8) {
        const std::optional<BoxHeader> header =
            decodeHeader(buffer.constData() + begin, end - begin, end - begin);
        if (!header)
            return;
        QuickTimeBox box;
        std::memcpy(box.type, buffer.constData() + begin + 4, 4);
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
                            if (box.is(type))
                                found = box;
                            return !found;
                        });
    return found;
}

plovis::SourceTimecodeInfo readQuickTimeTimecode(const QString& path)
{
    plovis::SourceTimecodeInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QByteArray moov = readMoovPayload(file);
    if (moov.isEmpty())
        return info;
    // A moov may hold millions of boxes: walk it without keeping them, and stop once the rate
    // and the start are known (later tracks can change neither).
    bool startFound = false;
    forEachQuickTimeBox(moov, 0, moov.size(), [&](const QuickTimeBox& box) {
        if (box.is("trak"))
            startFound = readTrack(file, moov, box, info, startFound) || startFound;
        return !(startFound && info.hasUsableRate());
    });
    return info;
}

void probeDiscovererFrameRate(const QString& path, plovis::SourceTimecodeInfo& info)
{
    if (!gst_is_initialized())
        return;
    // The discoverer decodes a picture whole, and a picture gives no rate.
    if (!plovis::oversizedPictureMessage(path).isEmpty())
        return;
    GstDiscoverer* discoverer = gst_discoverer_new(5 * GST_SECOND, nullptr);
    if (!discoverer)
        return;
    gchar* uri = gst_filename_to_uri(path.toUtf8().constData(), nullptr);
    if (uri) {
        GstDiscovererInfo* result = gst_discoverer_discover_uri(discoverer, uri, nullptr);
        if (result) {
            GList* streams = gst_discoverer_info_get_video_streams(result);
            for (GList* item = streams; item; item = item->next) {
                auto* video = GST_DISCOVERER_VIDEO_INFO(item->data);
                const guint numerator = gst_discoverer_video_info_get_framerate_num(video);
                const guint denominator = gst_discoverer_video_info_get_framerate_denom(video);
                if (gst_discoverer_video_info_is_image(video) || numerator == 0 || denominator == 0)
                    continue;
                if (numerator < kBelow2Pow31 && denominator < kBelow2Pow31) {
                    info.fpsNum = qint32(numerator);
                    info.fpsDen = qint32(denominator);
                }
                break;
            }
            gst_discoverer_stream_info_list_free(streams);
            g_object_unref(result);
        }
        g_free(uri);
    }
    g_object_unref(discoverer);
}

plovis::SourceTimecodeInfo readSourceTimecodeInfo(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (const std::optional<plovis::SourceTimecodeInfo> cached = cachedSourceTimecode(path))
        return *cached;
    plovis::SourceTimecodeInfo info = readQuickTimeTimecode(path);
    if (!info.hasUsableRate())
        probeDiscovererFrameRate(path, info);
    QMutexLocker lock(&cache().mutex);
    cache().entries.insert(path, info);
    return info;
}

std::optional<plovis::SourceTimecodeInfo> cachedSourceTimecode(const QString& path)
{
    QMutexLocker lock(&cache().mutex);
    const auto found = cache().entries.constFind(path);
    if (found == cache().entries.constEnd())
        return std::nullopt;
    return *found;
}

void requestSourceTimecode(const QString& path, QObject* context, SourceTimecodeCallback callback)
{
    if (path.isEmpty() || !context || !callback)
        return;
    if (const std::optional<plovis::SourceTimecodeInfo> cached = cachedSourceTimecode(path)) {
        callback(*cached);
        return;
    }
    QPointer<QObject> guarded(context);
    QThreadPool::globalInstance()->start(
        [path, guarded, callback = std::move(callback)] {
            const plovis::SourceTimecodeInfo info = readSourceTimecodeInfo(path);
            QCoreApplication* application = QCoreApplication::instance();
            if (!application)
                return;
            QMetaObject::invokeMethod(
                application,
                [guarded, callback, info] {
                    if (guarded)
                        callback(info);
                },
                Qt::QueuedConnection);
        },
        0);
}

QString formatCentisecondTime(qint64 ms)
{
    const qint64 centiseconds = std::max<qint64>(ms, 0) / 10;
    const qint64 seconds = centiseconds / 100;
    const qint64 hours = seconds / 3600;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(twoDigits(hours), twoDigits(seconds / 60 - 60 * hours), twoDigits(seconds % 60),
             twoDigits(centiseconds - 100 * seconds));
}

QString formatSmpteTimecode(qint64 ms, const plovis::SourceTimecodeInfo& info, bool includeStart)
{
    if (!info.hasUsableRate())
        return formatCentisecondTime(ms);
    const double rate = double(info.fpsNum) / double(info.fpsDen);
    const qint64 nominal = std::llround(rate);
    if (nominal <= 0)
        return formatCentisecondTime(ms);
    // Far beyond any real position; keeps the frame count and the drop-frame additions in range.
    constexpr double kFrameLimit = 4.0e18;
    const double exactFrames = std::floor(double(std::max<qint64>(ms, 0)) * rate / 1000.0 + 0.001);
    qint64 frames = qint64(std::min(exactFrames, kFrameLimit));
    if (includeStart && info.startFrame)
        frames += std::clamp<qint64>(*info.startFrame, 0, std::numeric_limits<quint32>::max());

    QChar separator = QLatin1Char(':');
    if (info.dropFrame && (nominal == 30 || nominal == 60)) {
        separator = QLatin1Char(';');
        const qint64 dropped = nominal == 30 ? 2 : 4;
        const qint64 tenMinutes = 600 * nominal - 9 * dropped;
        const qint64 minute = 60 * nominal - dropped;
        const qint64 blocks = frames / tenMinutes;
        const qint64 rest = frames % tenMinutes;
        frames += 9 * dropped * blocks;
        if (rest > dropped)
            frames += dropped * ((rest - dropped) / minute);
    }
    const qint64 seconds = frames / nominal;
    const qint64 frame = frames % nominal;
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(twoDigits((seconds / 3600) % 24), twoDigits((seconds / 60) % 60), twoDigits(seconds % 60),
             QString(separator), twoDigits(frame));
}

int nextTimecodeDisplayMode(int mode)
{
    switch (mode) {
    case DeckTimeRemaining:
        return DeckTimeElapsed;
    case DeckTimeElapsed:
        return DeckTimeSourceTimecode;
    default:
        return DeckTimeRemaining;
    }
}

TimecodeDisplayValue timecodeDisplayValue(qint64 position, qint64 start, qint64 end, bool remaining)
{
    TimecodeDisplayValue result;
    if (position < start) {
        result.beforeStart = true;
        result.valueMs = saturatingDifference(start, position);
        return result;
    }
    result.pastEnd = position > end;
    result.valueMs = remaining ? saturatingAbs(saturatingDifference(end, position))
                               : saturatingDifference(position, start);
    return result;
}
