#include "multioutput/widgets/auxoutputlatency.h"

#include "multioutput/widgets/auxoutputdeck_p.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcAuxOutput)

namespace plovis {

namespace {

std::optional<GstClockTime> queryMinLatency(GstElement* element)
{
    GstQuery* query = gst_query_new_latency();
    std::optional<GstClockTime> result;
    if (gst_element_query(element, query)) {
        gboolean live = FALSE;
        GstClockTime minimum = 0, maximum = 0;
        gst_query_parse_latency(query, &live, &minimum, &maximum);
        if (GST_CLOCK_TIME_IS_VALID(minimum))
            result = minimum;
    }
    gst_query_unref(query);
    return result;
}

// none: the pipeline goes back to computing its own latency.
void setPipelineLatency(GstElement* pipeline, GstClockTime latency)
{
    if (gst_pipeline_get_latency(GST_PIPELINE(pipeline)) == latency)
        return;
    gst_pipeline_set_latency(GST_PIPELINE(pipeline), latency);
    gst_bin_recalculate_latency(GST_BIN(pipeline));
}

} // namespace

AuxOutputLatency::AuxOutputLatency(AuxOutputDeckPrivate& deck)
    : d(deck)
{
}

void AuxOutputLatency::requestLatencyUpdate(bool recalculate)
{
    if (!d.video.videoOutput)
        return;
    bool expected = false;
    if (!latencyJob->running.compare_exchange_strong(expected, true)) {
        latencyJob->again = true;
        if (recalculate)
            latencyJob->recalculate = true;
        return;
    }
    GstElement* video = GST_ELEMENT(gst_object_ref(d.video.videoOutput));
    GstElement* audio = d.sound.audioOutput ? GST_ELEMENT(gst_object_ref(d.sound.audioOutput)) : nullptr;
    QPointer<AuxOutputDeck> deck(d.q);
    AuxOutputLatency* self = this;
    auto job = latencyJob;
    startAuxThread([video, audio, recalculate, deck, self, job] {
        if (recalculate) {
            gst_bin_recalculate_latency(GST_BIN(video));
            if (audio)
                gst_bin_recalculate_latency(GST_BIN(audio));
        }
        const std::optional<GstClockTime> v = queryMinLatency(video);
        const std::optional<GstClockTime> a = audio ? queryMinLatency(audio) : std::nullopt;
        GstClockTime latency = GST_CLOCK_TIME_NONE;
        if (v || a)
            latency = std::max(v.value_or(0), a.value_or(0));
        if (GST_CLOCK_TIME_IS_VALID(latency)) {
            if (audio) {
                setPipelineLatency(video, latency);
                setPipelineLatency(audio, latency);
            } else {
                setPipelineLatency(video, GST_CLOCK_TIME_NONE);
            }
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [deck, self, job, video, audio, latency] {
                job->running = false;
                if (deck)
                    self->finishLatencyJob(latency, video);
                startAuxThread([video, audio] {
                    gst_object_unref(video);
                    if (audio)
                        gst_object_unref(audio);
                });
            },
            Qt::QueuedConnection);
    });
}

void AuxOutputLatency::finishLatencyJob(GstClockTime latency, GstElement* jobVideoOutput)
{
    if (jobVideoOutput == d.video.videoOutput && GST_CLOCK_TIME_IS_VALID(latency)) {
        const qint64 ms = qint64(latency / GST_MSECOND);
        if (ms != outputLatencyMs) {
            outputLatencyMs = ms;
            qCInfo(lcAuxOutput).noquote() << "AUX OUTPUT" << d.outputNumber() << "output latency" << ms << "ms";
        }
    }
    if (latencyJob->again.exchange(false))
        requestLatencyUpdate(latencyJob->recalculate.exchange(false));
}

} // namespace plovis
