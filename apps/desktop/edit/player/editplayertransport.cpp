#include "edit/player/editplayer_p.h"

#include "gst/audio/audio_delay.h"
#include "gst/audio/audio_loudness.h"
#include "video/capturesinkframe.h"

#include <gst/video/videooverlay.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kDefaultFrameMs = 33;
constexpr qint64 kChannelLevelLifetimeNs = 300 * 1000000LL;
constexpr auto kScanSeekFlags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE | GST_SEEK_FLAG_TRICKMODE
                                             | GST_SEEK_FLAG_TRICKMODE_NO_AUDIO);
constexpr auto kAccurate = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
constexpr auto kKeyUnit = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT);

// The element that really shows the frames: the sink itself, or inside an auto-plugging bin
// (autovideosink) the first child that keeps a last sample. A new reference, or null.
GstElement* innerSinkWithProperty(GstElement* sink, const char* property)
{
    if (!sink)
        return nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), property))
        return GST_ELEMENT(gst_object_ref(sink));
    if (!GST_IS_BIN(sink))
        return nullptr;
    GstElement* found = nullptr;
    GstIterator* iterator = gst_bin_iterate_recurse(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(iterator, &item) == GST_ITERATOR_OK) {
        auto* child = GST_ELEMENT(g_value_get_object(&item));
        if (GST_OBJECT_FLAG_IS_SET(child, GST_ELEMENT_FLAG_SINK) && !GST_IS_BIN(child)
            && g_object_class_find_property(G_OBJECT_GET_CLASS(child), property))
            found = GST_ELEMENT(gst_object_ref(child));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(iterator);
    return found;
}

GstElement* overlayOf(GstElement* sink)
{
    if (!sink)
        return nullptr;
    if (GST_IS_VIDEO_OVERLAY(sink))
        return GST_ELEMENT(gst_object_ref(sink));
    return GST_IS_BIN(sink) ? gst_bin_get_by_interface(GST_BIN(sink), GST_TYPE_VIDEO_OVERLAY) : nullptr;
}

} // namespace

bool EditPlayer::Impl::setState(GstState state) const
{
    return playbin && gst_element_set_state(playbin, state) != GST_STATE_CHANGE_FAILURE;
}

qint64 EditPlayer::Impl::queryDurationMs()
{
    if (durationMs > 0)
        return durationMs;
    gint64 duration = 0;
    if (!playbin || !gst_element_query_duration(playbin, GST_FORMAT_TIME, &duration) || duration <= 0)
        return -1;
    durationMs = duration / gint64(GST_MSECOND);
    return durationMs > 0 ? durationMs : (durationMs = -1);
}

qint64 EditPlayer::Impl::positionMs() const
{
    gint64 position = 0;
    if (!ready() || !gst_element_query_position(playbin, GST_FORMAT_TIME, &position) || position < 0)
        return -1;
    return position / gint64(GST_MSECOND);
}

bool EditPlayer::Impl::seek(qint64 ms, GstSeekFlags flags)
{
    bumpGeneration();
    if (!ready())
        return false;
    const qint64 duration = queryDurationMs();
    qint64 target = std::max<qint64>(ms, 0);
    if (duration >= 0)
        target = std::min(target, duration);
    return gst_element_seek_simple(playbin, GST_FORMAT_TIME, flags, gint64(target) * GST_MSECOND);
}

bool EditPlayer::Impl::play()
{
    if (!ready() || !setState(GST_STATE_PLAYING))
        return false;
    playing = true;
    setFeedActive(true);
    return true;
}

bool EditPlayer::Impl::pause()
{
    setFeedActive(false);
    if (!ready() || !setState(GST_STATE_PAUSED))
        return false;
    resetMeters();
    playing = false;
    return true;
}

bool EditPlayer::Impl::stop()
{
    setFeedActive(false);
    if (!ready() || !setState(GST_STATE_READY))
        return false;
    resetMeters();
    playing = false;
    return setState(GST_STATE_PAUSED);
}

bool EditPlayer::Impl::startScan(double rate)
{
    if (!ready() || !std::isfinite(rate) || !(rate > 1.0) || scanning)
        return false;
    const qint64 duration = queryDurationMs();
    const qint64 position = positionMs();
    if (duration <= 0 || position < 0)
        return false;
    const qint64 start = std::min(position, duration);
    if (start >= duration)
        return false;
    if (status == EditPlayerStatusEndOfStream || status == EditPlayerStatusScanEnd) {
        status = EditPlayerStatusNone;
        statusText.clear();
    }
    if (!gst_element_seek(playbin, rate, GST_FORMAT_TIME, kScanSeekFlags, GST_SEEK_TYPE_SET,
                          gint64(start) * GST_MSECOND, GST_SEEK_TYPE_SET, gint64(duration) * GST_MSECOND))
        return false;
    scanning = true;
    scanStartMs = start;
    playing = false;
    setFeedActive(false);
    resetMeters();
    if (setState(GST_STATE_PLAYING))
        return true;
    scanning = false;
    gst_element_seek_simple(playbin, GST_FORMAT_TIME, kKeyUnit, gint64(start) * GST_MSECOND);
    setState(GST_STATE_PAUSED);
    return false;
}

bool EditPlayer::Impl::endScan(bool play, bool toEnd, qint64* positionOut)
{
    if (!ready() || !scanning)
        return false;
    const qint64 duration = queryDurationMs();
    qint64 target = toEnd ? duration : positionMs();
    if (!toEnd && target < 0)
        target = scanStartMs;
    target = std::clamp<qint64>(target, 0, std::max<qint64>(duration, 0));
    scanning = false;
    scanStartMs = 0;
    if (status == EditPlayerStatusScanEnd) {
        status = EditPlayerStatusNone;
        statusText.clear();
    }
    const bool sought = gst_element_seek(playbin, 1.0, GST_FORMAT_TIME, kAccurate, GST_SEEK_TYPE_SET,
                                         gint64(target) * GST_MSECOND, duration > 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                                         duration > 0 ? gint64(duration) * GST_MSECOND : gint64(GST_CLOCK_TIME_NONE));
    if (positionOut)
        *positionOut = target;
    if (sought && setState(play ? GST_STATE_PLAYING : GST_STATE_PAUSED)) {
        playing = play;
        setFeedActive(play);
        if (!play)
            resetMeters();
        return true;
    }
    setState(GST_STATE_PAUSED);
    setFeedActive(false);
    playing = false;
    resetMeters();
    return false;
}

bool EditPlayer::Impl::isPlaying() const
{
    if (!ready())
        return false;
    GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(playbin, &current, &pending, 0);
    return current == GST_STATE_PLAYING || pending == GST_STATE_PLAYING;
}

bool EditPlayer::Impl::frameRate(int* numerator, int* denominator) const
{
    if (!ready() || !videoPad)
        return false;
    GstCaps* caps = gst_pad_get_current_caps(videoPad);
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

qint64 EditPlayer::Impl::frameDurationMs() const
{
    int n = 0, d = 0;
    if (!frameRate(&n, &d))
        return kDefaultFrameMs;
    const auto ns = qint64(std::llround(1e9 * d / n));
    return std::max<qint64>((ns + 500000) / 1000000, 1);
}

qint64 EditPlayer::Impl::stepTargetMs(qint64 position, int frames) const
{
    int n = 0, d = 0;
    if (!frameRate(&n, &d))
        return std::max<qint64>(position + kDefaultFrameMs * frames, 0);
    const qint64 index = std::llround(double(std::max<qint64>(position, 0)) * n / (double(d) * 1000.0));
    const qint64 targetFrame = std::max<qint64>(index + frames, 0);
    // The first millisecond at or after the frame's start.
    return (targetFrame * 1000 * d + n - 1) / n;
}

std::function<QImage()> EditPlayer::Impl::captureFrame() const
{
    if (!loaded || (pendingStop && !pendingStop->finished()) || preparation || !pendingPath.isEmpty() || shutDown)
        return {};
    GstElement* sink = innerSinkWithProperty(videoSink, "last-sample");
    auto capture = captureSinkFrame(sink);
    if (sink)
        gst_object_unref(sink);
    return capture;
}

std::array<double, 16> EditPlayer::Impl::channelLevelsNow() const
{
    if (editSteadyNanoseconds() - channelLevelsTime <= kChannelLevelLifetimeNs)
        return channelLevels;
    std::array<double, 16> silent;
    silent.fill(-60.0);
    return silent;
}

bool EditPlayer::Impl::setAspectCrop()
{
    if (!playbin)
        return false;
    GstElement* sinkBin = nullptr;
    g_object_get(playbin, "video-sink", &sinkBin, nullptr);
    if (!sinkBin)
        return false;
    GstElement* crop = GST_IS_BIN(sinkBin) ? gst_bin_get_by_name(GST_BIN(sinkBin), "edit-aspect-crop") : nullptr;
    GstElement* scale = GST_IS_BIN(sinkBin) ? gst_bin_get_by_name(GST_BIN(sinkBin), "edit-scale-convert") : nullptr;
    const bool fill = aspectMode == 2;
    if (crop)
        g_object_set(crop, "aspect-ratio", fill ? 16 : 0, fill ? 9 : 1, nullptr);
    if (scale)
        g_object_set(scale, "add-borders", gboolean(aspectMode != 1), nullptr);
    const bool applied = crop && scale;
    if (crop)
        gst_object_unref(crop);
    if (scale)
        gst_object_unref(scale);
    gst_object_unref(sinkBin);
    return applied;
}

bool EditPlayer::Impl::setAspectMode(int mode)
{
    if (mode == aspectMode)
        return true;
    aspectMode = mode;
    if (pendingStop || !playbin)
        return true;
    if (!setAspectCrop())
        return false;
    // A paused frame shows the new aspect only once it is decoded again.
    if (ready() && !playing && !scanning) {
        const qint64 position = positionMs();
        if (position >= 0)
            seek(position, kAccurate);
    }
    return true;
}

void EditPlayer::Impl::setWindowHandle()
{
    if (!videoWindow || shutDown || pendingStop)
        return;
    const WId id = videoWindow->winId();
    windowId.store(id);
    GstElement* overlay = overlayOf(videoSink);
    if (!overlay)
        return;
    if (id != 0) {
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(overlay), guintptr(id));
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(overlay));
    }
    gst_object_unref(overlay);
}

bool EditPlayer::Impl::setChildProperty(const char* elementName, const char* property, const QString& value)
{
    if (pendingStop || !playbin)
        return false;
    GstElement* element = gst_bin_get_by_name(GST_BIN(playbin), elementName);
    if (!element)
        return false;
    g_object_set(element, property, value.toUtf8().constData(), nullptr);
    gst_object_unref(element);
    return true;
}

bool EditPlayer::Impl::setNominalDelayFrames(int frames)
{
    if (pendingStop || !playbin || frames < 0)
        return false;
    GstElement* audioSink = nullptr;
    g_object_get(playbin, "audio-sink", &audioSink, nullptr);
    const bool done = setDelayFrames(audioSink, "edit-nominal-delay", unsigned(frames));
    if (audioSink)
        gst_object_unref(audioSink);
    return done;
}

bool EditPlayer::Impl::setNominalVolume(double gain)
{
    if (pendingStop || !nominalVolumeElement || !std::isfinite(gain) || gain < 0.0)
        return false;
    // The volume element's own ceiling (10): a larger value would be refused with a warning.
    auto* spec = G_PARAM_SPEC_DOUBLE(g_object_class_find_property(G_OBJECT_GET_CLASS(nominalVolumeElement), "volume"));
    if (spec && gain > spec->maximum)
        return false;
    g_object_set(nominalVolumeElement, "volume", gain, nullptr);
    return true;
}

int EditPlayer::Impl::sourceChannelCount() const
{
    if (!playbin)
        return 0;
    GstElement* trim = gst_bin_get_by_name(GST_BIN(playbin), "edit-channel-trim");
    if (!trim)
        return 0;
    int channels = 0;
    GstPad* sinkPad = gst_element_get_static_pad(trim, "sink");
    GstCaps* caps = sinkPad ? gst_pad_get_current_caps(sinkPad) : nullptr;
    if (caps && ready())
        g_object_get(trim, "in-channels", &channels, nullptr);
    if (caps)
        gst_caps_unref(caps);
    if (sinkPad)
        gst_object_unref(sinkPad);
    gst_object_unref(trim);
    return channels;
}

// --- facade ---------------------------------------------------------------------------------

bool EditPlayer::play() { return impl_->play(); }
bool EditPlayer::pause() { return impl_->pause(); }
bool EditPlayer::stop() { return impl_->stop(); }
bool EditPlayer::seekKeyUnit(qint64 ms) { return impl_->seek(ms, kKeyUnit); }
bool EditPlayer::seekAccurate(qint64 ms) { return impl_->seek(ms, kAccurate); }
bool EditPlayer::startScan(double rate) { return impl_->startScan(rate); }
bool EditPlayer::endScan(bool play, bool toEnd, qint64* positionMs) { return impl_->endScan(play, toEnd, positionMs); }
qint64 EditPlayer::durationMs() { return impl_->ready() ? impl_->queryDurationMs() : -1; }
qint64 EditPlayer::positionMs() const { return impl_->positionMs(); }
bool EditPlayer::isPlaying() const { return impl_->isPlaying(); }
qint64 EditPlayer::frameDurationMs() const { return impl_->frameDurationMs(); }
qint64 EditPlayer::stepTargetMs(qint64 positionMs, int frames) const { return impl_->stepTargetMs(positionMs, frames); }
std::function<QImage()> EditPlayer::captureFrame() const { return impl_->captureFrame(); }
std::array<double, 16> EditPlayer::channelLevels() const { return impl_->channelLevelsNow(); }
EditMeterLevels EditPlayer::inputLevels() const { return impl_->inputLevels; }
EditMeterLevels EditPlayer::outputLevels() const { return impl_->outputLevels; }
double EditPlayer::momentaryLoudness() const { return readMomentaryLoudness(impl_->playbin, "edit-loudness"); }
void EditPlayer::setWindowHandle() { impl_->setWindowHandle(); }
bool EditPlayer::setAspectMode(int mode) { return impl_->setAspectMode(mode); }
bool EditPlayer::setChannelTrimGains(const QString& gains) { return impl_->setChildProperty("edit-channel-trim", "input-gains", gains); }
bool EditPlayer::setDownmixMatrix(const QString& matrix) { return impl_->setChildProperty("edit-downmix", "matrix", matrix); }
bool EditPlayer::setNominalDelayFrames(int frames) { return impl_->setNominalDelayFrames(frames); }
bool EditPlayer::setNominalVolume(double gain) { return impl_->setNominalVolume(gain); }
int EditPlayer::sourceChannelCount() const { return impl_->sourceChannelCount(); }
