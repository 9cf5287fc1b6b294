#include "multioutput/widgets/auxoutputdeck_p.h"

#include "app/clocktime.h"

#include <QLoggingCategory>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

Q_DECLARE_LOGGING_CATEGORY(lcAuxOutput)

namespace plovis {

namespace {

constexpr qint64 kStartToleranceMs = 20;

bool sameLoop(const std::shared_ptr<AuxSource>& source, const AuxLoopRange& loop)
{
    return source->loop().sameAs(loop);
}

GstState currentState(GstElement* element, GstState* pending = nullptr)
{
    GstState state = GST_STATE_VOID_PENDING, next = GST_STATE_VOID_PENDING;
    gst_element_get_state(element, &state, &next, 0);
    if (pending)
        *pending = next;
    return state;
}

} // namespace

// ---------------------------------------------------------------- construction

AuxOutputDeckPrivate::AuxOutputDeckPrivate(AuxOutputDeck* deck, int deckIndex)
    : q(deck)
    , index(deckIndex)
    , video(*this)
    , sound(*this)
    , latency(*this)
{
    pollTimer = new QTimer(deck);
    pollTimer->setInterval(30);
    QObject::connect(pollTimer, &QTimer::timeout, deck, [this] { poll(); });
}

AuxOutputDeckPrivate::~AuxOutputDeckPrivate() = default;

AuxOutputDeckPrivate* AuxOutputDeckPrivate::of(const AuxOutputDeck* deck)
{
    if (!deck)
        return nullptr;
    return reinterpret_cast<AuxOutputDeckPrivate*>(deck->property(kAuxOutputDeckPrivateProperty).value<quintptr>());
}

// ---------------------------------------------------------------- states and configuration

void AuxOutputDeckPrivate::setState(State s)
{
    if (s == state)
        return;
    state = s;
    qCInfo(lcAuxOutput).noquote() << "STATE AUX OUTPUT" << outputNumber() << int(s) << q->sourcePath();
    emit q->stateChanged();
}

bool AuxOutputDeckPrivate::hasScreenTarget() const
{
    return config.target == 0 && config.screen != QLatin1String(kNoOutputScreen);
}

void AuxOutputDeckPrivate::configure(const AuxOutputConfig& next)
{
    const bool reopen = next.enabled != config.enabled || next.target != config.target
                        || next.screen != config.screen || next.ndiName != config.ndiName
                        || next.audioDeviceId != config.audioDeviceId || next.audioEnabled != config.audioEnabled;
    if (next.audioDeviceId != config.audioDeviceId || next.audioEnabled != config.audioEnabled) {
        sound.onDefaultDevice = false;
        sound.audioSilenced = false;
    }
    config = next;
    if (reopen) {
        video.close();
        if (video.outputWindow && (!hasScreenTarget() || !config.enabled))
            video.outputWindow->hide();
        if (config.enabled) {
            if (current || keystoneEditing)
                ensureOutput();
        } else {
            releaseSource(prepared);
            releaseSource(current);
            idleBlank = true;
            setState(State::Idle);
        }
    } else {
        video.updateKeystoneUniforms();
        video.applyScaling();
        video.refreshOutputFrame();
    }
    if (config.enabled && hasScreenTarget())
        video.ensureOutputWindow();
}

bool AuxOutputDeckPrivate::ensureOutput()
{
    if (video.videoOutput)
        return true;
    if (!config.enabled)
        return false;
    if (video.videoTeardowns->load() > 0) {
        QTimer::singleShot(20, q, [this] { ensureOutputRetry(); });
        return true;
    }
    if (!video.open()) {
        setState(State::Error);
        return false;
    }
    return true;
}

void AuxOutputDeckPrivate::ensureOutputRetry()
{
    if (!video.videoOutput && config.enabled && (current || keystoneEditing) && ensureOutput())
        video.refreshOutputFrame();
}

// ---------------------------------------------------------------- sources

bool AuxOutputDeckPrivate::load(const QString& path, bool play, qint64 startMs, const AuxLoopRange& loop,
                                const QString& channelTrims)
{
    errorText.clear();
    holdGeneration = 0;
    if (!config.enabled || path.isEmpty()) {
        releaseSource(prepared);
        releaseSource(current);
        idleBlank = true;
        video.updateKeystoneUniforms();
        video.refreshOutputFrame();
        setState(State::Idle);
        return false;
    }
    if (!ensureOutput())
        return false;
    const qint64 start = std::max<qint64>(0, startMs);
    std::shared_ptr<AuxSource> source;
    if (prepared && !prepared->failed && prepared->path == path && sameLoop(prepared, loop)) {
        source = std::move(prepared);
        prepared.reset();
    } else {
        releaseSource(prepared);
        source = AuxSource::build(path, start, loop, channelTrims, link, outputNumber());
    }
    releaseSource(current);
    if (source->failed) {
        errorText = source->error;
        current = source;
        setState(State::Error);
        return false;
    }
    attachSource(source);
    applyChannelTrims(current, channelTrims);
    source->playWhenReady = play;
    State next = State::Loading;
    const qint64 sourceStart = source->startFor(start);
    if (source->ready) {
        if (std::llabs(sourceStart - source->startMs) > kStartToleranceMs)
            seekSource(source, sourceStart, true);
        next = State::Paused;
        if (play) {
            gst_element_set_state(source->playbin, GST_STATE_PLAYING);
            next = State::Playing;
        }
    } else {
        source->startMs = sourceStart;
        source->seekPending = sourceStart > 0 || loop.isValid();
        GstState pending = GST_STATE_VOID_PENDING;
        if (currentState(source->playbin, &pending) == GST_STATE_NULL && pending == GST_STATE_VOID_PENDING)
            startPreroll(source);
    }
    setState(next);
    return true;
}

void AuxOutputDeckPrivate::attachSource(const std::shared_ptr<AuxSource>& source)
{
    current = source;
    idleBlank = false;
    video.updateKeystoneUniforms();
    GstSample* kept = nullptr;
    {
        std::lock_guard lock(source->prerollLock);
        if (source->preroll && !source->seekPending)
            kept = gst_sample_ref(source->preroll);
        source->active = true;
    }
    if (kept) {
        {
            std::lock_guard lock(link->lock);
            link->pushVideoSample(kept);
        }
        QImage image = auxPreviewImage(kept);
        gst_sample_unref(kept);
        std::lock_guard lock(source->prerollLock);
        source->preview = std::move(image);
    }
}

void AuxOutputDeckPrivate::releaseSource(std::shared_ptr<AuxSource>& ref)
{
    if (!ref)
        return;
    std::shared_ptr<AuxSource> source = std::move(ref);
    ref.reset();
    source->active = false;
    if (GstElement* playbin = source->playbin) {
        source->playbin = nullptr;
        stopAuxPipelineDetached(playbin, QStringLiteral("AUX OUTPUT %1 source").arg(outputNumber()), source);
    }
}

void AuxOutputDeckPrivate::startPreroll(const std::shared_ptr<AuxSource>& source)
{
    if (!source || !source->playbin)
        return;
    gst_element_set_state(source->playbin, GST_STATE_PAUSED);
    pollTimer->start();
}

void AuxOutputDeckPrivate::prepare(const QString& path, qint64 startMs, const AuxLoopRange& loop,
                                   const QString& channelTrims)
{
    if (!config.enabled || path.isEmpty()) {
        releaseSource(prepared);
        return;
    }
    const qint64 start = std::max<qint64>(0, startMs);
    if (prepared && prepared->path == path && sameLoop(prepared, loop) && !prepared->failed) {
        applyChannelTrims(prepared, channelTrims);
        const qint64 sourceStart = prepared->startFor(start);
        if (std::llabs(prepared->startMs - sourceStart) <= kStartToleranceMs)
            return;
        if (prepared->ready)
            seekSource(prepared, sourceStart, true);
        prepared->startMs = sourceStart;
        return;
    }
    releaseSource(prepared);
    prepared = AuxSource::build(path, start, loop, channelTrims, link, outputNumber());
    if (!prepared->failed)
        startPreroll(prepared);
}

void AuxOutputDeckPrivate::seekSource(const std::shared_ptr<AuxSource>& source, qint64 ms, bool flushing)
{
    if (!source || !source->playbin)
        return;
    const AuxLoopRange loop = source->loop();
    int flags = GST_SEEK_FLAG_ACCURATE;
    if (flushing)
        flags |= GST_SEEK_FLAG_FLUSH;
    qint64 start = source->startFor(ms);
    GstSeekType stopType = GST_SEEK_TYPE_NONE;
    gint64 stop = GST_CLOCK_TIME_NONE;
    if (loop.isValid()) {
        start = std::min(std::max({ms, qint64(0), loop.inMs}), loop.outMs - 1);
        flags |= GST_SEEK_FLAG_SEGMENT;
        stopType = GST_SEEK_TYPE_SET;
        stop = clockTimeFromMs(loop.outMs);
    }
    gst_element_seek(source->playbin, 1.0, GST_FORMAT_TIME, GstSeekFlags(flags), GST_SEEK_TYPE_SET,
                     clockTimeFromMs(start), stopType, stop);
}

void AuxOutputDeckPrivate::applyChannelTrims(const std::shared_ptr<AuxSource>& source, const QString& text)
{
    if (!source || !source->playbin || text == source->channelTrims)
        return;
    source->channelTrims = text;
    if (GstElement* trim = findAuxElement(source->playbin, "aux-channel-trim")) {
        g_object_set(trim, "input-gains", text.toUtf8().constData(), nullptr);
        gst_object_unref(trim);
    }
}

// ---------------------------------------------------------------- polling

void AuxOutputDeckPrivate::poll()
{
    sound.pollAudioBus();
    video.pollOutputBus();
    pollSource(current, true);
    pollSource(prepared, false);
    const bool sourcePipeline = (current && current->playbin) || (prepared && prepared->playbin);
    if (!video.videoOutput && !sourcePipeline)
        pollTimer->stop();
}

void AuxOutputDeckPrivate::pollSource(std::shared_ptr<AuxSource>& ref, bool isCurrent)
{
    if (!ref || !ref->playbin)
        return;
    std::shared_ptr<AuxSource> source = ref;  // a handler below may replace ref
    GstBus* bus = gst_element_get_bus(source->playbin);
    bool failed = false;
    while (GstMessage* message = gst_bus_pop(bus)) {
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            // One end per pass: a second end of stream of the same pass (the bus can hold two
            // on a busy machine) is not a second end; play and seek leave Ended first.
            if (isCurrent && state != State::Ended) {
                gst_element_set_state(source->playbin, GST_STATE_PAUSED);
                setState(State::Ended);
                emit q->ended();
            }
            break;
        case GST_MESSAGE_ERROR: {
            QString debug;
            const QString text = auxBusMessageText(message, QStringLiteral("error"), &debug);
            qCWarning(lcAuxOutput).noquote() << "AUX OUTPUT" << outputNumber()
                                             << (isCurrent ? "source" : "prepared source") << text << debug;
            source->error = text;
            failed = true;
            if (isCurrent) {
                errorText = text;
                setState(State::Error);
            }
            break;
        }
        case GST_MESSAGE_SEGMENT_DONE:
            if (source->loop().isValid())
                seekSource(source, source->loopIn, false);
            break;
        case GST_MESSAGE_ASYNC_DONE:
            if (!source->ready) {
                source->ready = true;
                if (source->startMs > 0 || source->loop().isValid())
                    seekSource(source, source->startMs, true);
                source->seekPending = false;
                if (isCurrent) {
                    if (source->playWhenReady) {
                        gst_element_set_state(source->playbin, GST_STATE_PLAYING);
                        setState(State::Playing);
                    } else {
                        setState(State::Paused);
                    }
                }
            }
            break;
        default:
            break;
        }
        gst_message_unref(message);
        if (failed || !source->playbin)
            break;
    }
    gst_object_unref(bus);
    if (!failed)
        return;
    if (!isCurrent) {
        releaseSource(ref);
        return;
    }
    // The failed source stays current (its path is still asked for) without a pipeline.
    source->failed = true;
    std::shared_ptr<AuxSource> second = source;
    source->active = false;
    if (GstElement* playbin = source->playbin) {
        source->playbin = nullptr;
        stopAuxPipelineDetached(playbin, QStringLiteral("AUX OUTPUT %1 source").arg(outputNumber()), second);
    }
}

// ---------------------------------------------------------------- transport

void AuxOutputDeckPrivate::play()
{
    if (holdGeneration != 0 || !current || !current->playbin)
        return;
    if (!current->ready) {
        current->playWhenReady = true;
        return;
    }
    if (state == State::Ended)
        seek(current->loop().isValid() ? current->loopIn : 0);
    gst_element_set_state(current->playbin, GST_STATE_PLAYING);
    setState(State::Playing);
}

void AuxOutputDeckPrivate::pause()
{
    holdGeneration = 0;
    if (!current || !current->playbin)
        return;
    if (!current->ready) {
        current->playWhenReady = false;
        return;
    }
    gst_element_set_state(current->playbin, GST_STATE_PAUSED);
    if (state == State::Playing)
        setState(State::Paused);
}

void AuxOutputDeckPrivate::seek(qint64 ms)
{
    if (holdGeneration != 0 && current && current->playbin) {
        holdGeneration = 0;
        gst_element_set_state(current->playbin, GST_STATE_PLAYING);
    }
    if (!current || !current->playbin)
        return;
    if (current->ready) {
        seekSource(current, ms, true);
        if (state == State::Ended)
            setState(State::Paused);
    } else {
        current->startMs = current->startFor(ms);
    }
}

void AuxOutputDeckPrivate::holdFor(qint64 ms)
{
    if (!current || !current->playbin || state != State::Playing || ms <= 0)
        return;
    gst_element_set_state(current->playbin, GST_STATE_PAUSED);
    holdGeneration = ++holdCounter;
    const quint64 id = holdGeneration;
    QTimer::singleShot(int(std::min<qint64>(ms, 2000)), Qt::PreciseTimer, q, [this, id] {
        if (holdGeneration != id)
            return;
        holdGeneration = 0;
        if (current && current->playbin && state == State::Playing)
            gst_element_set_state(current->playbin, GST_STATE_PLAYING);
    });
}

void AuxOutputDeckPrivate::stepFrames(int frames)
{
    if (!current || !current->playbin || frames == 0)
        return;
    if (state == State::Playing)
        pause();
    int numerator = 30, denominator = 1;
    if (current->videoSink) {
        GstPad* pad = gst_element_get_static_pad(current->videoSink, "sink");
        GstCaps* caps = pad ? gst_pad_get_current_caps(pad) : nullptr;
        int n = 0, dd = 0;
        if (caps && gst_caps_get_size(caps) > 0
            && gst_structure_get_fraction(gst_caps_get_structure(caps, 0), "framerate", &n, &dd) && n > 0 && dd > 0) {
            numerator = n;
            denominator = dd;
        }
        if (caps)
            gst_caps_unref(caps);
        if (pad)
            gst_object_unref(pad);
    }
    const qint64 frameMs = std::max<qint64>(1, std::llround(1000.0 * denominator / numerator));
    const qint64 p = positionMs();
    if (p < 0)
        return;
    qint64 target = std::max<qint64>(0, p + qint64(frames) * frameMs);
    const qint64 duration = durationMs();
    if (duration > 0)
        target = std::min(target, duration - 1);
    seek(target);
}

void AuxOutputDeckPrivate::stop()
{
    holdGeneration = 0;
    black = false;
    releaseSource(prepared);
    releaseSource(current);
    idleBlank = true;
    if (sound.volumeElement)
        g_object_set(sound.volumeElement, "mute", FALSE, nullptr);
    video.updateKeystoneUniforms();
    video.refreshOutputFrame();
    setState(State::Idle);
}

// ---------------------------------------------------------------- queries

qint64 AuxOutputDeckPrivate::positionMs() const
{
    if (!current || !current->playbin)
        return -1;
    gint64 position = -1;
    if (!gst_element_query_position(current->playbin, GST_FORMAT_TIME, &position) || position < 0)
        return -1;
    const qint64 ms = position / GST_MSECOND;
    if (state != State::Playing || holdGeneration != 0)
        return ms;
    qint64 shown = ms - latency.outputLatencyMs;
    const AuxLoopRange loop = current->loop();
    if (loop.isValid() && shown < loop.inMs)
        shown += loop.outMs - loop.inMs;
    return std::max<qint64>(0, shown);
}

qint64 AuxOutputDeckPrivate::durationMs() const
{
    if (!current || !current->playbin)
        return -1;
    gint64 duration = -1;
    if (!gst_element_query_duration(current->playbin, GST_FORMAT_TIME, &duration) || duration < 0)
        return -1;
    return duration / GST_MSECOND;
}

QImage AuxOutputDeckPrivate::grabOutputDeckFrame() const
{
    if (!current || !current->playbin)
        return {};
    if (black) {
        QImage image(kAuxPreviewWidth, kAuxPreviewHeight, QImage::Format_RGB32);
        image.fill(Qt::black);
        return image;
    }
    std::lock_guard lock(current->prerollLock);
    return current->preview;
}

} // namespace plovis
