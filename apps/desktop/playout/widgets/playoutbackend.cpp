#include "playout/widgets/playoutbackend.h"

#include "video/levelclamp.h"

#include <gst/gst.h>

#include <cmath>
#include <limits>

namespace {

GstElement* onAirPipeline(DualDeckBackend& backend)
{
    if (!backend.isStarted())
        return nullptr;
    const int deck = backend.onAirDeckIndex();
    return deck < 0 ? nullptr : backend.deckPipeline(deck);
}

} // namespace

PlayoutBackend::PlayoutBackend(std::unique_ptr<DualDeckBackend> backend)
    : backend_(std::move(backend))
{
}

PlayoutBackend::~PlayoutBackend() = default;

bool PlayoutBackend::releaseStandbyPlayer()
{
    if (releaseFailures_ > 0) {
        --releaseFailures_;
        releaseError_ = QStringLiteral("The standby player could not be released.");
        return false;
    }
    releaseError_.clear();
    return backend_->releaseStandbyPlayer();
}

bool PlayoutBackend::pauseOnAir()
{
    GstElement* pipeline = onAirPipeline(*backend_);
    if (!pipeline)
        return false;
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    // Settle the state so that the engine's playing test sees PAUSED at once.
    gst_element_get_state(pipeline, nullptr, nullptr, 500 * GST_MSECOND);
    return true;
}

bool PlayoutBackend::seekOnAir(std::int64_t positionMs)
{
    GstElement* pipeline = onAirPipeline(*backend_);
    if (!pipeline || positionMs < 0 || positionMs > std::numeric_limits<std::int64_t>::max() / GST_MSECOND)
        return false;
    return gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                   GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                   gint64(positionMs) * GST_MSECOND);
}

bool PlayoutBackend::setOnAirRate(double rate)
{
    GstElement* pipeline = onAirPipeline(*backend_);
    if (!pipeline || !std::isfinite(rate) || rate <= 0.0)
        return false;
    gint64 position = 0;
    if (!gst_element_query_position(pipeline, GST_FORMAT_TIME, &position))
        return false;
    return gst_element_seek(pipeline, rate, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET, position,
                            GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
}

int PlayoutBackend::restoreOnAirFrame()
{
    return backend_->isStarted() && backend_->onAirDeckIndex() >= 0 ? 0 : 2;
}

void PlayoutBackend::setFtbCoverageWithAudio(double coverage, bool withAudio)
{
    ftbVideoCoverage_ = coverage;
    if (withAudio)
        ftbAudioCoverage_ = coverage;
}

bool PlayoutBackend::setItemVideoLevel(float level)
{
    itemVideoLevel_ = clampUnit(level);
    return backend_->isStarted();
}
