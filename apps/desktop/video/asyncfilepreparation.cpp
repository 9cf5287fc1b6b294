/*
 * Loads a media file into a GStreamer element on a worker thread and leaves the outcome for
 * another thread to poll. launch takes a reference to the element and posts run, which executes
 * the work, copies its Result into the object and only then sets finished_; start is launch with
 * prepareFile as the work. The result fields are plain members, so finished_ is what makes them
 * readable from other threads. The work polls the cancel flag and the deadline through
 * stopRequested; a call that blocks inside it is not interrupted.
 */
#include "video/asyncfilepreparation.h"

#include "app/clocktime.h"
#include "media/picturesizelimit.h"
#include "video/preparationworkers.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

std::atomic<bool> startFault{false};

using Result = AsyncFilePreparation::Result;

constexpr GstClockTime kErrorMessageWaitNs = 250 * GST_MSECOND;

// Takes the first ERROR waiting on the element's bus (for up to wait) into result: its text,
// code 2 for a missing or unreadable resource, else 3. False when none came.
bool takeBusError(GstElement* element, GstClockTime wait, Result* result)
{
    GstBus* bus = gst_element_get_bus(element);
    if (!bus)
        return false;
    // Messages of other types that wait ahead of the ERROR are discarded by this filtered pop, so
    // nothing else can read them afterwards.
    GstMessage* message = gst_bus_timed_pop_filtered(bus, wait, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (!message)
        return false;
    result->code = AsyncFilePreparation::Failed;
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    if (error) {
        if (error->message)
            result->message = QString::fromUtf8(error->message);
        if (error->domain == GST_RESOURCE_ERROR
            && (error->code == GST_RESOURCE_ERROR_NOT_FOUND || error->code == GST_RESOURCE_ERROR_OPEN_READ
                || error->code == GST_RESOURCE_ERROR_READ))
            result->code = AsyncFilePreparation::Offline;
        g_error_free(error);
    }
    gst_message_unref(message);
    return true;
}

// Code 3 with the default text, or the first waiting ERROR's text (code 2 for a missing or
// unreadable resource).
Result preparationFailureFromBus(GstElement* element, const char* defaultMessage, Result result)
{
    result.code = AsyncFilePreparation::Failed;
    result.message = QString::fromUtf8(defaultMessage);
    // A bin fails its state change before it forwards the child's ERROR to its own bus, so the
    // text may arrive a moment after the failure: wait briefly rather than report the default.
    takeBusError(element, kErrorMessageWaitNs, &result);
    return result;
}

std::int64_t nsToMs(gint64 ns)
{
    // Rounds towards zero: a duration of 10,000,900,000 ns counts as 10000 ms.
    return ns / 1000000;
}

} // namespace

// The deadline runs from construction, so time spent queued for a worker counts as well. A
// negative timeout becomes 0, which has expired at once, since QDeadlineTimer takes -1 as never.
AsyncFilePreparation::AsyncFilePreparation(int timeoutMs)
    : deadline_(std::max(0, timeoutMs), Qt::CoarseTimer)
{
}

void AsyncFilePreparation::setStartFaultForTesting(bool fail)
{
    startFault.store(fail);
}

std::shared_ptr<AsyncFilePreparation> AsyncFilePreparation::start(GstElement* element, Request request, int timeoutMs)
{
    return launch(
        element,
        [request](GstElement* target, AsyncFilePreparation& preparation) {
            return prepareFile(target, request, preparation);
        },
        timeoutMs);
}

std::shared_ptr<AsyncFilePreparation> AsyncFilePreparation::launch(GstElement* element, Work work, int timeoutMs)
{
    std::shared_ptr<AsyncFilePreparation> preparation(new AsyncFilePreparation(timeoutMs));
    // The reference is taken before posting because run may finish on the worker before post
    // returns. run drops it, or the branch below does when nothing was posted.
    if (element)
        gst_object_ref(element);
    const bool posted = !startFault.load()
        && PreparationWorkers::instance().post(
            [preparation, element, work = std::move(work)]() mutable { run(preparation, element, std::move(work)); });
    if (!posted) {
        if (element)
            gst_object_unref(element);
        preparation->message_ = QStringLiteral("Could not start the media preparation worker.");
        preparation->finished_.store(true);
    }
    return preparation;
}

void AsyncFilePreparation::run(std::shared_ptr<AsyncFilePreparation> self, GstElement* element, Work work)
{
    Result result;
    // An exception that escaped here would skip the store to finished_, and waitFinished would not
    // return.
    try {
        result = work(element, *self);
    } catch (...) {
        result = Result{};
        result.message = QStringLiteral("Media preparation failed.");
    }
    self->code_ = result.code;
    self->message_ = result.message;
    self->hasVideo_ = result.hasVideo;
    self->hasAudio_ = result.hasAudio;
    self->stillImage_ = result.stillImage;
    if (element)
        gst_object_unref(element);
    // Sampled once at the end: the deadline keeps running, so asking later would make a
    // preparation that ended in time look late.
    self->timedOut_ = self->deadline_.hasExpired();
    {
        // Setting the flag under the mutex keeps a waiter from testing it, missing the notify and
        // then sleeping for good.
        std::lock_guard lock(self->mutex_);
        self->finished_.store(true);
    }
    self->finishedCondition_.notify_all();
}

void AsyncFilePreparation::waitFinished()
{
    std::unique_lock lock(mutex_);
    finishedCondition_.wait(lock, [this] { return finished_.load(); });
}

std::function<void()> AsyncFilePreparation::retire(std::shared_ptr<AsyncFilePreparation> preparation)
{
    if (!preparation)
        return {};
    // The flag is set in this call already, so the work can stop before the returned function is
    // run.
    preparation->cancelled_.store(true);
    return [preparation] { preparation->waitFinished(); };
}

bool AsyncFilePreparation::playerUnresponsive() const
{
    // Running work is judged by the live deadline, finished work by the value run stored. With a
    // 5000 ms limit, Failed after 6000 ms gives true, Offline after 6000 ms gives false, and a
    // cancelled preparation gives false in either case.
    if (cancelled_.load())
        return false;
    if (!finished_.load())
        return deadline_.hasExpired();
    return timedOut_ && code_ != Offline;
}

Result AsyncFilePreparation::prepareFile(GstElement* element, const Request& request, AsyncFilePreparation& preparation)
{
    Result result;
    const QFileInfo file(request.path);
    // Checked before the cancel flag, so a missing file or a directory gives Offline even when the
    // deadline has passed.
    if (!file.exists() || !file.isFile()) {
        result.code = Offline;
        return result;
    }
    if (!element || preparation.stopRequested())
        return result;
    // Any deck would decode a picture whole, frozen or not: refuse it before the decoder does.
    if (QString refusal = plovis::oversizedPictureMessage(request.path); !refusal.isEmpty()) {
        result.message = std::move(refusal);
        return result;
    }
    Request effective = request;
    if (request.handleStillImages) {
        // MatchContent goes by the data and not the file name, so a picture with a misleading
        // suffix is still found.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(request.path, QMimeDatabase::MatchContent);
        result.stillImage = type.name().startsWith(QLatin1String("image/"));
        if (preparation.stopRequested())
            return result;
        GstElement* filter = nullptr;
        if (result.stillImage) {
            filter = gst_element_factory_make("imagefreeze", nullptr);
            if (!filter) {
                result.message = QStringLiteral("Could not create the still image filter.");
                return result;
            }
            // imagefreeze repeats one picture without end, so In and Out are dropped. The rate
            // stays, and one other than 1.0 still leads to a seek.
            effective.inMs = 0;
            effective.outMs = -1;
        }
        // Set even when null, which removes a freeze filter left by an earlier picture on the same
        // element.
        g_object_set(element, "video-filter", filter, nullptr);
    }
    // The path goes in as a property, never into a pipeline description.
    const QByteArray uri = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded(QUrl::FullyEncoded);
    g_object_set(element, "uri", uri.constData(), nullptr);
    if (gst_element_set_state(element, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return preparationFailureFromBus(element, "Could not prepare the media pipeline.", result);
    // In 0, no Out and rate 1.0 need no seek. sought tells that case from a seek already sent,
    // whose position must still be checked.
    bool seekDone = effective.inMs == 0 && effective.outMs < 0 && effective.rate == 1.0;
    bool sought = false;
    // A flushing seek makes the pipeline preroll again, so the same loop waits for the first
    // PAUSED and for the one after the seek.
    for (;;) {
        if (preparation.stopRequested()) {
            result.code = Failed;
            result.message.clear();
            return result;
        }
        GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
        const GstStateChangeReturn state = gst_element_get_state(element, &current, &pending, 50 * GST_MSECOND);
        if (state == GST_STATE_CHANGE_FAILURE)
            return preparationFailureFromBus(element, "Could not prepare the media pipeline.", result);
        // An error on a streaming thread (a demuxer meeting a truncated file) does not always end
        // the bin's state change: waiting on would run into the deadline and report the file
        // offline. Looked at after the wait, so that a stream refused before a sink prerolled on
        // its end (a picture beyond the size limit) is never taken for ready.
        Result failure = result;
        failure.message = QStringLiteral("Could not prepare the media pipeline.");
        if (takeBusError(element, 0, &failure))
            return failure;
        if (state != GST_STATE_CHANGE_SUCCESS || current != GST_STATE_PAUSED || pending != GST_STATE_VOID_PENDING)
            continue;
        gint videoStreams = 0, audioStreams = 0;
        g_object_get(element, "n-video", &videoStreams, "n-audio", &audioStreams, nullptr);
        result.hasVideo = videoStreams > 0;
        result.hasAudio = audioStreams > 0;
        if (!result.hasVideo && !result.hasAudio) {
            result.message = QStringLiteral("No playable video or audio streams were found.");
            return result;
        }
        if (seekDone) {
            gint64 position = 0;
            // After a seek the position must lie within 250 ms of In: for In 5000, a position of
            // 4800 ms is ready and 4700 ms is polled again.
            if (!sought || (gst_element_query_position(element, GST_FORMAT_TIME, &position)
                            && std::llabs(nsToMs(position) - effective.inMs) <= 250)) {
                result.code = Ready;
                return result;
            }
            // A settled pipeline answers gst_element_get_state at once, so without this pause the
            // loop would spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        gint64 duration = 0;
        // An unknown or zero duration skips the check. For 10000 ms, In 9999 and Out 10000 pass,
        // while In 10000 or Out 10001 is refused.
        if (gst_element_query_duration(element, GST_FORMAT_TIME, &duration) && duration >= 1
            && (effective.inMs >= nsToMs(duration) || (effective.outMs >= 0 && effective.outMs > nsToMs(duration)))) {
            result.message = QStringLiteral("The In or Out point exceeds the media duration.");
            return result;
        }
        if (!gst_element_seek(element, effective.rate, GST_FORMAT_TIME,
                              GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET,
                              clockTimeFromMs(effective.inMs), effective.outMs >= 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                              effective.outMs >= 0 ? clockTimeFromMs(effective.outMs) : GST_CLOCK_TIME_NONE)) {
            result.message = QStringLiteral("Could not prepare the In/Out points.");
            return result;
        }
        seekDone = true;
        sought = true;
    }
}
