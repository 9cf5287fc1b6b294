#include "edit/player/editplayertransport.h"

#include "app/clocktime.h"
#include "edit/player/editplayer_p.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kDefaultFrameMs = 33;
constexpr auto kScanSeekFlags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE | GST_SEEK_FLAG_TRICKMODE
                                             | GST_SEEK_FLAG_TRICKMODE_NO_AUDIO);
constexpr auto kAccurate = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
constexpr auto kKeyUnit = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT);

} // namespace

EditPlayerTransport::EditPlayerTransport(EditPlayer::Impl& core_)
    : core(core_)
{
}

void EditPlayerTransport::reset()
{
    playingFlag = false;
    scanningFlag = false;
    durationMs = -1;
    scanStartMs = 0;
}

bool EditPlayerTransport::setState(GstState state) const
{
    return core.playbin && gst_element_set_state(core.playbin, state) != GST_STATE_CHANGE_FAILURE;
}

qint64 EditPlayerTransport::queryDurationMs()
{
    if (durationMs > 0)
        return durationMs;
    gint64 duration = 0;
    if (!core.playbin || !gst_element_query_duration(core.playbin, GST_FORMAT_TIME, &duration) || duration <= 0)
        return -1;
    durationMs = duration / gint64(GST_MSECOND);
    return durationMs > 0 ? durationMs : (durationMs = -1);
}

qint64 EditPlayerTransport::positionMs() const
{
    gint64 position = 0;
    if (!core.ready() || !gst_element_query_position(core.playbin, GST_FORMAT_TIME, &position) || position < 0)
        return -1;
    const qint64 clockMs = position / gint64(GST_MSECOND);
    if (playingFlag || scanningFlag)
        return clockMs;
    // Paused out of play, the clock stops between frames and the sink prerolls the frame it was
    // waiting for, which starts after the clock (while the pause is in flight it still holds the
    // frame before). The position is the time of the frame on screen, so the display and a frame
    // step start from the picture. Sound running on past the last frame keeps the clock's time.
    const qint64 shownMs = core.picture.shownFrameMs();
    if (shownMs >= 0 && (shownMs > clockMs || clockMs - shownMs < frameDurationMs()))
        return shownMs;
    return clockMs;
}

bool EditPlayerTransport::seek(qint64 ms, GstSeekFlags flags)
{
    core.bumpGeneration();
    if (!core.ready())
        return false;
    const qint64 duration = queryDurationMs();
    qint64 target = std::max<qint64>(ms, 0);
    if (duration >= 0)
        target = std::min(target, duration);
    // An accurate seek to the end would land after the last frame and show none: the end of a
    // clip with video is its last frame.
    int n = 0, d = 0;
    if ((flags & GST_SEEK_FLAG_ACCURATE) && duration > 0 && frameRate(&n, &d)) {
        const qint64 lastFrame = (duration - 1) * n / (qint64(d) * 1000);
        target = std::min(target, (lastFrame * 1000 * d + n - 1) / n);
    }
    return gst_element_seek_simple(core.playbin, GST_FORMAT_TIME, flags, clockTimeFromMs(target));
}

bool EditPlayerTransport::seekKeyUnit(qint64 ms)
{
    return seek(ms, kKeyUnit);
}

bool EditPlayerTransport::seekAccurate(qint64 ms)
{
    return seek(ms, kAccurate);
}

void EditPlayerTransport::resumeAt(qint64 positionMs, bool play)
{
    if (positionMs < 0)
        return;
    seek(positionMs, kAccurate);
    if (play)
        this->play();
}

bool EditPlayerTransport::play()
{
    if (!core.ready() || !setState(GST_STATE_PLAYING))
        return false;
    playingFlag = true;
    core.setFeedActive(true);
    return true;
}

bool EditPlayerTransport::pause()
{
    core.setFeedActive(false);
    if (!core.ready() || !setState(GST_STATE_PAUSED))
        return false;
    core.audio.resetMeters();
    playingFlag = false;
    return true;
}

bool EditPlayerTransport::stop()
{
    core.setFeedActive(false);
    if (!core.ready() || !setState(GST_STATE_READY))
        return false;
    core.audio.resetMeters();
    playingFlag = false;
    return setState(GST_STATE_PAUSED);
}

bool EditPlayerTransport::startScan(double rate)
{
    if (!core.ready() || !std::isfinite(rate) || !(rate > 1.0) || scanningFlag)
        return false;
    const qint64 duration = queryDurationMs();
    const qint64 position = positionMs();
    if (duration <= 0 || position < 0)
        return false;
    const qint64 start = std::min(position, duration);
    if (start >= duration)
        return false;
    core.clearEndStatus(true);
    if (!gst_element_seek(core.playbin, rate, GST_FORMAT_TIME, kScanSeekFlags, GST_SEEK_TYPE_SET,
                          gint64(start) * GST_MSECOND, GST_SEEK_TYPE_SET, gint64(duration) * GST_MSECOND))
        return false;
    scanningFlag = true;
    scanStartMs = start;
    playingFlag = false;
    core.setFeedActive(false);
    core.audio.resetMeters();
    if (setState(GST_STATE_PLAYING))
        return true;
    scanningFlag = false;
    gst_element_seek_simple(core.playbin, GST_FORMAT_TIME, kKeyUnit, gint64(start) * GST_MSECOND);
    setState(GST_STATE_PAUSED);
    return false;
}

bool EditPlayerTransport::endScan(bool play, bool toEnd, qint64* positionOut)
{
    if (!core.ready() || !scanningFlag)
        return false;
    const qint64 duration = queryDurationMs();
    qint64 target = toEnd ? duration : positionMs();
    if (!toEnd && target < 0)
        target = scanStartMs;
    target = std::clamp<qint64>(target, 0, std::max<qint64>(duration, 0));
    scanningFlag = false;
    scanStartMs = 0;
    core.clearEndStatus(false);
    const bool sought = gst_element_seek(core.playbin, 1.0, GST_FORMAT_TIME, kAccurate, GST_SEEK_TYPE_SET,
                                         gint64(target) * GST_MSECOND, duration > 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                                         duration > 0 ? gint64(duration) * GST_MSECOND : gint64(GST_CLOCK_TIME_NONE));
    if (positionOut)
        *positionOut = target;
    if (sought && setState(play ? GST_STATE_PLAYING : GST_STATE_PAUSED)) {
        playingFlag = play;
        core.setFeedActive(play);
        if (!play)
            core.audio.resetMeters();
        return true;
    }
    setState(GST_STATE_PAUSED);
    core.setFeedActive(false);
    playingFlag = false;
    core.audio.resetMeters();
    return false;
}

bool EditPlayerTransport::isPlaying() const
{
    if (!core.ready())
        return false;
    GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(core.playbin, &current, &pending, 0);
    return current == GST_STATE_PLAYING || pending == GST_STATE_PLAYING;
}

bool EditPlayerTransport::frameRate(int* numerator, int* denominator) const
{
    if (!core.ready() || !core.videoPad)
        return false;
    GstCaps* caps = gst_pad_get_current_caps(core.videoPad);
    if (!caps)
        return false;
    int n = 0, d = 0;
    const GstStructure* structure = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    const bool known = structure && gst_structure_get_fraction(structure, "framerate", &n, &d) && n > 0 && d > 0;
    gst_caps_unref(caps);
    if (!known)
        return false;
    *numerator = n;
    *denominator = d;
    return true;
}

qint64 EditPlayerTransport::frameDurationMs() const
{
    int n = 0, d = 0;
    if (!frameRate(&n, &d))
        return kDefaultFrameMs;
    const auto ns = qint64(std::llround(1e9 * d / n));
    return std::max<qint64>((ns + 500000) / 1000000, 1);
}

qint64 EditPlayerTransport::stepTargetMs(qint64 position, int frames) const
{
    int n = 0, d = 0;
    if (!frameRate(&n, &d))
        return std::max<qint64>(position + kDefaultFrameMs * frames, 0);
    const qint64 index = std::llround(double(std::max<qint64>(position, 0)) * n / (double(d) * 1000.0));
    const qint64 targetFrame = std::max<qint64>(index + frames, 0);
    // The first millisecond at or after the frame's start.
    return (targetFrame * 1000 * d + n - 1) / n;
}
