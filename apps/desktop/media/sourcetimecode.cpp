/*
 * Finds the frame rate and start timecode of source files and turns positions into the times
 * shown. A lookup tries the process-wide cache, then the QuickTime boxes, then a GStreamer
 * discovery if the boxes gave no usable rate, and caches whatever came out. requestSourceTimecode
 * runs that on a small pool of its own and brings the answer back through the application's event
 * loop. The formatting and frame-stepping functions further down are pure arithmetic on
 * milliseconds and share no state.
 */
#include "media/sourcetimecode.h"

#include "media/picturesizeguard.h"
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

constexpr quint64 kRatePartLimit = quint64(1) << 31;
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

// On overflow the sign of the true difference picks the limit, so the result still points the
// right way.
qint64 saturatingDifference(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        return a > b ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

// The lowest qint64 has no positive counterpart, and std::abs on it would overflow.
qint64 saturatingAbs(qint64 value)
{
    return value == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : std::abs(value);
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Lookups get two threads of their own: a crafted file may make each one read a 256 MiB moov,
// and those reads must not take every core nor hold up the global pool's other work.
QThreadPool& lookupPool()
{
    // Never destroyed, like the cache: a lookup may still run while the process ends.
    static QThreadPool* const pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(2);
        return created;
    }();
    return *pool;
}

} // namespace

plovis::SourceTimecodeInfo initSourceTimecodeInfo()
{
    return {};
}

// Blocks for up to the five-second timeout. Only the rate is ever written, so a start frame or
// drop-frame flag read from the boxes survives, and on failure info is left as it was.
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
    plovis::guardPictureSizes(discoverer);
    gchar* uri = gst_filename_to_uri(path.toUtf8().constData(), nullptr);
    if (uri) {
        GstDiscovererInfo* result = gst_discoverer_discover_uri(discoverer, uri, nullptr);
        if (result) {
            GList* streams = gst_discoverer_info_get_video_streams(result);
            for (GList* item = streams; item; item = item->next) {
                auto* video = GST_DISCOVERER_VIDEO_INFO(item->data);
                const guint numerator = gst_discoverer_video_info_get_framerate_num(video);
                const guint denominator = gst_discoverer_video_info_get_framerate_denom(video);
                // Still images and streams without a rate are passed over. The first stream that
                // has one decides, even if its parts are too large to be stored.
                if (gst_discoverer_video_info_is_image(video) || numerator == 0 || denominator == 0)
                    continue;
                if (numerator < kRatePartLimit && denominator < kRatePartLimit) {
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

// Blocking. The cache lock is not held during the read, so lookups of other paths go on meanwhile.
// Results without a rate are cached too, so such a file is not probed again on every request.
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

// With a cached answer the callback runs at once, before this function returns; otherwise it runs
// later on the application object's thread. Callers must cope with both.
void requestSourceTimecode(const QString& path, QObject* context, SourceTimecodeCallback callback)
{
    if (path.isEmpty() || !context || !callback)
        return;
    if (const std::optional<plovis::SourceTimecodeInfo> cached = cachedSourceTimecode(path)) {
        callback(*cached);
        return;
    }
    QPointer<QObject> guarded(context);
    lookupPool().start(
        [path, guarded, callback = std::move(callback)] {
            const plovis::SourceTimecodeInfo info = readSourceTimecodeInfo(path);
            QCoreApplication* application = QCoreApplication::instance();
            if (!application)
                return;
            // The context is tested in the queued call rather than on the pool thread, so one
            // deleted while the lookup ran is noticed just before the callback would use it.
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

// True means that the pool's tasks are done, not that their callbacks have run: those are queued
// and still need the event loop.
bool waitForSourceTimecodeLookups(int timeoutMs)
{
    return lookupPool().waitForDone(timeoutMs);
}

// Cuts off rather than rounds, and shows negative times as zero: 3723456 ms gives 01:02:03.45.
// Hours do not wrap.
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
    // Timecode counts whole frames per second, so 30000/1001 is counted as 30; a rate that rounds
    // to 0 can't be counted and falls back to plain time.
    const qint64 nominal = std::llround(rate);
    if (nominal <= 0)
        return formatCentisecondTime(ms);
    // Far beyond any real position; keeps the frame count and the drop-frame additions in range.
    constexpr double kFrameLimit = 4.0e18;
    // The small addition makes up for floating-point error: 1001 ms at 30000/1001 is exactly frame
    // 30, but the product could come out just below it and be floored to 29.
    const double exactFrames = std::floor(double(std::max<qint64>(ms, 0)) * rate / 1000.0 + 0.001);
    qint64 frames = qint64(std::min(exactFrames, kFrameLimit));
    if (includeStart && info.startFrame)
        frames += std::clamp<qint64>(*info.startFrame, 0, std::numeric_limits<quint32>::max());

    QChar separator = QLatin1Char(':');
    if (info.dropFrame && (nominal == 30 || nominal == 60)) {
        separator = QLatin1Char(';');
        // Drop-frame skips numbers, not pictures: 2 (or 4 at 60) at the start of each minute
        // except every tenth. At 30, ten minutes hold 17982 frames and a dropping minute 1798.
        // Frame 1800 has 0 full blocks and (1800 - 2) / 1798 = 1 drop, so it becomes 1802 and
        // reads 00:01:00;02; frame 17982 becomes 18000 and reads 00:10:00;00.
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
    // With the start included this is a time of day and wraps at 24 hours; without it, it is a
    // length and keeps counting.
    const qint64 hours = includeStart ? (seconds / 3600) % 24 : seconds / 3600;
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(twoDigits(hours), twoDigits((seconds / 60) % 60), twoDigits(seconds % 60),
             QString(separator), twoDigits(frame));
}

int nextTimecodeDisplayMode(int mode)
{
    switch (mode) {
    case DeckTimeRemaining:
        return DeckTimeElapsed;
    case DeckTimeElapsed:
        return DeckTimeSourceTimecode;
    // Source timecode goes back to remaining, as does any unknown mode.
    default:
        return DeckTimeRemaining;
    }
}

// Before the start, the value is the wait until the start, whatever `remaining` says. After the
// end, remaining time turns into a positive overrun: with start 1000, end 5000 and position 6000,
// pastEnd is set and the value is 1000, or 5000 when elapsed time is asked for.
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

// 128-bit arithmetic is needed because a large position times the rate exceeds 64 bits. Without a
// usable rate a frame counts as 33 ms. Results are held between 0 and the largest qint64.
qint64 stepPositionByFrames(qint64 ms, int frames, qint32 fpsNum, qint32 fpsDen)
{
    using Wide = __int128;
    const auto clamped = [](Wide value) {
        return static_cast<qint64>(std::clamp<Wide>(value, 0, std::numeric_limits<qint64>::max()));
    };
    if (fpsNum <= 0 || fpsDen <= 0)
        return clamped(Wide(ms) + Wide(33) * frames);
    // The frame the position lies in, to the nearest (the position is never negative here).
    const Wide scale = Wide(fpsDen) * 1000;
    const Wide scaled = Wide(std::max<qint64>(ms, 0)) * fpsNum;
    // Rounds half up: at 30000/1001, 33 ms is 0.99 frames and counts as frame 1, where cutting off
    // would give 0.
    const Wide frame = (2 * scaled + scale) / (2 * scale);
    const Wide target = std::max<Wide>(0, frame + frames);
    // The first millisecond at or after the target frame's start.
    const Wide numerator = target * scale;
    // Rounding up keeps the result from falling into the previous frame: one step on from 33 ms
    // aims at frame 2, which starts at 66.73 ms, and returns 67.
    return clamped((numerator + fpsNum - 1) / fpsNum);
}
