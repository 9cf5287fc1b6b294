/*
 * Hands program audio buffers to a set of registered callbacks, each with a timecode in units of
 * 100 ns. forwardProgramAudio checks that someone is sending, takes the current time and lets
 * ndiBufferTimecode shift it to the moment the buffer is due.
 */
#include "audio/ndiprogramaudio.h"

#include "app/settingsstore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <chrono>

namespace {

ProgramAudioNdiTaps& tapsStore()
{
    static ProgramAudioNdiTaps taps;
    return taps;
}

} // namespace

void setProgramAudioNdiTaps(const ProgramAudioNdiTaps& taps)
{
    tapsStore() = taps;
}

const ProgramAudioNdiTaps& programAudioNdiTaps()
{
    return tapsStore();
}

bool ndiOutputsEnabled()
{
    const QByteArray json = openSettingsFile()->value(QStringLiteral("ndiOutputs/config")).toString().toUtf8();
    const QJsonObject registry = QJsonDocument::fromJson(json).object();
    const QJsonValue enabled = registry.value(QLatin1String("enabled"));
    // A missing setting, unreadable JSON or a value that is not a boolean counts as enabled.
    return enabled.isBool() ? enabled.toBool() : true;
}

qint64 ndiTimecodeNow()
{
    using namespace std::chrono;
    // The wall clock is read once and steady time added to it, so later changes of the system time
    // cause no jump.
    static const qint64 wallAtStart = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    static const steady_clock::time_point steadyAtStart = steady_clock::now();
    return wallAtStart + duration_cast<nanoseconds>(steady_clock::now() - steadyAtStart).count() / 100;
}

qint64 ndiBufferTimecode(GstPad* pad, GstBuffer* buffer, GstElement* pipeline, qint64 now)
{
    if (!pad || !buffer || !pipeline || !GST_BUFFER_PTS_IS_VALID(buffer))
        return now;
    // The segment is needed to turn the buffer's timestamp into running time; without it the
    // result is simply now.
    GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    if (!event)
        return now;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    GstClockTime runningTime = GST_CLOCK_TIME_NONE;
    if (segment && segment->format == GST_FORMAT_TIME)
        runningTime = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    gst_event_unref(event);
    const GstClockTime baseTime = gst_element_get_base_time(pipeline);
    GstClock* clock = gst_element_get_clock(pipeline);
    if (!GST_CLOCK_TIME_IS_VALID(runningTime) || !GST_CLOCK_TIME_IS_VALID(baseTime) || !clock) {
        if (clock)
            gst_object_unref(clock);
        return now;
    }
    const qint64 clockNow = qint64(gst_clock_get_time(clock));
    gst_object_unref(clock);
    // Running time plus base time is the due time on the pipeline clock. Due at 105.00 s with the
    // clock at 104.98 s gives 20,000,000 ns, so 200,000 units are added; a late buffer gets an
    // earlier timecode than now.
    return now + (qint64(runningTime) + qint64(baseTime) - clockNow) / 100;
}

bool forwardProgramAudio(const ProgramAudioNdiTaps& taps, GstPad* pad, GstBuffer* buffer, GstElement* pipeline,
                         int channels, int tap)
{
    // An empty sending callback counts as sending.
    if (!buffer || !taps.pushProgramAudio || (taps.sending && !taps.sending()))
        return false;
    const qint64 now = taps.timecodeNow ? taps.timecodeNow() : ndiTimecodeNow();
    taps.pushProgramAudio(buffer, ndiBufferTimecode(pad, buffer, pipeline, now), channels, tap);
    return true;
}
