// ProgramGpuOutput: the layer model, the compositor tick, the inputs, the monitor throttle,
// the preview presenters and the statistics.

#include "video/programgpuoutput.h"

#include "video/gpudevicecontext.h"
#include "video/levelclamp.h"

#include "audio/ndiprogramaudio.h"

#include "platform/gpu/gpu.h"
#include "platform/swapchain/swapchain.h"

#include <QDebug>
#include <QGuiApplication>

#include <gst/video/video.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

using plovis::platform::GpuTexture;

namespace {

// Both values belong to the process, not to one output. The probe loads the period for every
// buffer it throttles, so a new rate needs no pipeline change. The initial value is 1000000000 /
// 15, which is 15 frames per second.
std::atomic<std::uint64_t> monitorPeriodNs{66666666};
std::atomic<std::uint64_t> monitorFrames{0};

std::int64_t steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A time of 0 or less means "never happened" and gives -1, which callers can tell from an age of
// 0. A time 2500 us ago gives 2, since the division cuts off.
std::int64_t ageMs(std::int64_t thenUs)
{
    return thenUs <= 0 ? -1 : std::max<std::int64_t>(0, (steadyUs() - thenUs) / 1000);
}

// Also checks DSK indexes, and the layer numbers of a mix, where -1 stands for an empty layer. In
// slots_ the decks are entries 0 and 1 and the DSKs entries 2 and 3, so a DSK index needs 2 added
// after this check.
bool validDeck(int index)
{
    return index == 0 || index == 1;
}

// The buffer PTS in stream time when the segment allows, else the PTS; -1 without one.
std::int64_t sampleStreamTime(GstSample* sample)
{
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
        return -1;
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    const GstSegment* segment = gst_sample_get_segment(sample);
    if (segment && segment->format == GST_FORMAT_TIME) {
        // With a segment that starts at 10 s and has stream time 0 there, a PTS of 12 s becomes 2
        // s. A PTS outside the segment has no stream time and falls through to the raw PTS.
        const GstClockTime streamTime = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, pts);
        if (GST_CLOCK_TIME_IS_VALID(streamTime))
            return std::int64_t(streamTime);
    }
    return std::int64_t(pts);
}

// A drawn program frame mapped for reading for as long as anyone holds the texture (the
// presenter's ring slot, this tick's extra outputs); the mapping keeps the buffer referenced,
// so its pool cannot hand it out to be drawn again meanwhile.
std::shared_ptr<GpuTexture> lendFrame(GstBuffer* buffer, const std::shared_ptr<plovis::platform::GpuDevice>& device,
                                      std::uint32_t width, std::uint32_t height)
{
    struct Lent
    {
        GstVideoFrame frame{};
        bool mapped = false;
        std::unique_ptr<GpuTexture> texture;
        ~Lent()
        {
            // The texture wraps the mapped memory, so it has to go before the unmap. The mapped
            // flag keeps the destructor from unmapping a frame whose map call failed.
            texture.reset();
            if (mapped)
                gst_video_frame_unmap(&frame);
        }
    };
    GstVideoInfo info;
    if (!buffer || !gst_video_info_set_format(&info, GST_VIDEO_FORMAT_BGRA, width, height))
        return nullptr;
    auto lent = std::make_shared<Lent>();
    lent->mapped = gst_video_frame_map(&lent->frame, &info, buffer, GST_MAP_READ);
    if (!lent->mapped)
        return nullptr;
    lent->texture = GpuTexture::wrap(device, static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&lent->frame, 0)),
                                     GST_VIDEO_FRAME_WIDTH(&lent->frame), GST_VIDEO_FRAME_HEIGHT(&lent->frame),
                                     GST_VIDEO_FRAME_PLANE_STRIDE(&lent->frame, 0), plovis::platform::GpuFormat::Bgra8);
    if (!lent->texture)
        return nullptr;
    GpuTexture* texture = lent->texture.get();
    // The returned pointer addresses the texture but shares ownership of the whole Lent, so the
    // buffer is unmapped when the last holder lets go, on whichever thread that happens.
    return std::shared_ptr<GpuTexture>(std::move(lent), texture);
}

} // namespace

void setProgramMonitorFrameRate(int framesPerSecond)
{
    // Rates below 2, including zero and negative ones, count as 1 frame per second, so the
    // division is never by zero. 30 gives 33333333 ns. A rate above 1000000000 gives 0, which
    // monitorThrottle() takes as no time slots at all.
    monitorPeriodNs.store(1000000000ull / std::uint64_t(framesPerSecond < 2 ? 1 : framesPerSecond));
}

std::uint64_t programMonitorPeriodNs()
{
    return monitorPeriodNs.load();
}

std::uint64_t programMonitorFrameCount()
{
    return monitorFrames.load();
}

QString formatProgramFpsLine(double intervalSeconds, std::uint64_t inputA, std::uint64_t inputB, std::uint64_t render,
                             std::uint64_t fresh, std::uint64_t present, std::uint64_t baseUpdates)
{
    // The interval has to be above zero; logFrameRate() passes at least 5 seconds. A count of 300
    // over 5 seconds prints as 60.
    auto rate = [&](std::uint64_t count) { return QString::number(double(count) / intervalSeconds); };
    return QStringLiteral("PROGRAM_FPS interval=") + QString::number(intervalSeconds) + QStringLiteral(" inputA=")
        + rate(inputA) + QStringLiteral(" inputB=") + rate(inputB) + QStringLiteral(" render=") + rate(render)
        + QStringLiteral(" fresh=") + rate(fresh) + QStringLiteral(" present=") + rate(present)
        + QStringLiteral(" baseUpdates=") + rate(baseUpdates);
}

QString ProgramGpuOutput::renderPhaseName(int phase)
{
    // The index is the number given to setPhase(), so the order here, the bound of 8 below and the
    // calls in the tick must change together.
    static const char* const names[] = {"idle",   "layers", "snapshot-deck-a", "snapshot-deck-b",
                                        "snapshot-dsk", "render", "publish", "extra-outputs"};
    return phase >= 0 && phase < 8 ? QString::fromLatin1(names[phase]) : QStringLiteral("unknown");
}

void ProgramGpuOutput::setPhase(int phase)
{
    renderPhase_.store(phase);
    phaseStartUs_.store(steadyUs());
}

// ---------------------------------------------------------------- layer model

bool ProgramGpuOutput::acceptsLayerChanges() const
{
    return isHealthy() && !fatalReported_;
}

// Shared by the deck and the DSK mix. Layer numbers are -1 for none, 0 or 1; anything else is
// refused and leaves the mix as it was. All four values change under one lock, so takeLayers()
// cannot pair a new layer with an old level. The two mixes have separate locks, so changing both
// may spread over two ticks.
bool ProgramGpuOutput::setMix(Mix& mix, int first, float firstLevel, int second, float secondLevel)
{
    if (!acceptsLayerChanges() || first < -1 || first > 1 || second < -1 || second > 1)
        return false;
    std::lock_guard lock(mix.lock);
    mix.first = first;
    mix.second = second;
    mix.firstLevel = clampUnit(firstLevel);
    mix.secondLevel = clampUnit(secondLevel);
    return true;
}

bool ProgramGpuOutput::setDeckMix(int firstDeck, float firstLevel, int secondDeck, float secondLevel)
{
    return setMix(deckMix_, firstDeck, firstLevel, secondDeck, secondLevel);
}

bool ProgramGpuOutput::setDskMix(int firstDsk, float firstLevel, int secondDsk, float secondLevel)
{
    return setMix(dskMix_, firstDsk, firstLevel, secondDsk, secondLevel);
}

void ProgramGpuOutput::setItemLevel(float level)
{
    itemLevel_.store(clampUnit(level));
}

void ProgramGpuOutput::setFtbCoverage(float coverage)
{
    ftbCoverage_.store(clampUnit(coverage));
}

void ProgramGpuOutput::setBackgroundColor(std::uint32_t rgb)
{
    // Drops the top byte: 0xff102030 is stored as 0x102030. Without the mask, two values that
    // differ only there would look like different pictures to samePicture().
    backgroundColor_.store(rgb & 0xffffffu);
}

// Leaves the same state as a DSK failure in onOverlayDraw(): an empty DSK mix and the failure flag
// set.
void ProgramGpuOutput::injectDskCompositionFailureForTesting()
{
    {
        std::lock_guard lock(dskMix_.lock);
        dskMix_.first = dskMix_.second = -1;
        dskMix_.firstLevel = dskMix_.secondLevel = 0.0f;
    }
    dskCompositionFailed_.store(true);
}

void ProgramGpuOutput::deckMix(int* first, float* firstLevel, int* second, float* secondLevel)
{
    std::lock_guard lock(deckMix_.lock);
    *first = deckMix_.first;
    *firstLevel = deckMix_.firstLevel;
    *second = deckMix_.second;
    *secondLevel = deckMix_.secondLevel;
}

void ProgramGpuOutput::dskMix(int* first, float* firstLevel, int* second, float* secondLevel)
{
    std::lock_guard lock(dskMix_.lock);
    *first = dskMix_.first;
    *firstLevel = dskMix_.firstLevel;
    *second = dskMix_.second;
    *secondLevel = dskMix_.secondLevel;
}

bool ProgramGpuOutput::takeDskCompositionFailure()
{
    // Reads and clears in one step, so a failure is reported to one caller, and several failures
    // between two calls count as one.
    return dskCompositionFailed_.exchange(false);
}

void ProgramGpuOutput::setOutputKeystone(int output, const Homography& matrix, bool enabled)
{
    // Output 1 is the one number with an effect here. This renderer serves the pictures for the
    // NDI program senders; the presenter has its own keystone and test pattern, set by the two
    // methods below.
    if (output == 1)
        keystoneRenderer_.setKeystone(matrix, enabled);
}

void ProgramGpuOutput::setOutputTestPattern(int output, bool enabled)
{
    if (output == 1)
        keystoneRenderer_.setTestPattern(enabled);
}

void ProgramGpuOutput::setPresenterKeystone(const Homography& matrix, bool enabled)
{
    presenter_.setKeystone(matrix, enabled);
}

void ProgramGpuOutput::setPresenterTestPattern(bool enabled)
{
    presenter_.setTestPattern(enabled);
}

// ---------------------------------------------------------------- inputs

bool ProgramGpuOutput::attachInput(int slotIndex, GstElement* element, GstElement* appSink, int timeoutMs)
{
    if (!acceptsLayerChanges() || !element || !appSink || !GST_IS_APP_SINK(appSink))
        return false;
    ProgramInputSlot& slot = *slots_[std::size_t(slotIndex)];
    GstAppSink* sink = GST_APP_SINK(appSink);
    // Attaching the same sink again succeeds without a detach, so its stream goes on undisturbed.
    if (slot.isAttachedSink(sink))
        return true;
    // The old sink has to be off the slot before the new one goes in. If the detach fails, nothing
    // is installed and the caller gets false.
    if (!slot.detach(true, timeoutMs))
        return false;
    // The element gets the device context before the slot takes over its sink.
    setGpuDeviceContext(element, device_);
    return slot.install(sink);
}

bool ProgramGpuOutput::attachDeck(int deck, GstElement* element, GstElement* appSink)
{
    if (!validDeck(deck))
        return false;
    // The sink moves off the other deck, whose held frame stays on screen until replaced.
    ProgramInputSlot& other = *slots_[std::size_t(1 - deck)];
    // One sink must not feed two deck slots. The health check comes before the detach in this
    // chain, so an output that would refuse the attach anyway does not take the sink off the other
    // deck.
    if (appSink && GST_IS_APP_SINK(appSink) && other.sink() == GST_APP_SINK(appSink) && acceptsLayerChanges()
        && !other.detach(false, kAttachTimeoutMs))
        return false;
    return attachInput(deck, element, appSink, kAttachTimeoutMs);
}

bool ProgramGpuOutput::attachDsk(int dsk, GstElement* element, GstElement* appSink)
{
    return validDeck(dsk) && attachInput(2 + dsk, element, appSink, kAttachTimeoutMs);
}

bool ProgramGpuOutput::detachAllInputs()
{
    bool ok = true;
    // The detach stands left of && on purpose: with the operands swapped, the first failure would
    // skip the detach of all later slots.
    for (auto& slot : slots_)
        ok = slot->detach(true, 0) && ok;
    return ok;
}

void ProgramGpuOutput::setDeckAcceptsFrames(int deck, bool accepts)
{
    if (validDeck(deck))
        slots_[std::size_t(deck)]->setAccepting(accepts);
}

bool ProgramGpuOutput::releaseDeckFrame(int deck)
{
    return validDeck(deck) && slots_[std::size_t(deck)]->releaseFrame(kAttachTimeoutMs);
}

void ProgramGpuOutput::clearDeckFrame(int deck)
{
    if (validDeck(deck))
        slots_[std::size_t(deck)]->clearFrame();
}

void ProgramGpuOutput::clearDskFrame(int dsk)
{
    if (!validDeck(dsk))
        return;
    // A failure not yet fetched by takeDskCompositionFailure() is dropped here, for either DSK,
    // because the flag is shared by both.
    dskCompositionFailed_.store(false);
    slots_[std::size_t(2 + dsk)]->clearFrame();
}

bool ProgramGpuOutput::hasDeckFrame(int deck)
{
    return validDeck(deck) && slots_[std::size_t(deck)]->hasFrame();
}

bool ProgramGpuOutput::hasDskFrame(int dsk)
{
    return validDeck(dsk) && slots_[std::size_t(2 + dsk)]->hasFrame();
}

std::uint64_t ProgramGpuOutput::deckFrameGaps(int deck)
{
    return validDeck(deck) ? slots_[std::size_t(deck)]->frameGaps() : 0;
}

std::int64_t ProgramGpuOutput::presentedPositionMs(int deck)
{
    if (!validDeck(deck))
        return -1;
    // The record is copied under its lock and judged afterwards, so the render thread is not held
    // up by the slot query. A deck that was never drawn, or a sample without a usable time, gives
    // -1. A stream time of 1234567890 ns gives 1234.
    PresentedDeckFrame record;
    {
        std::lock_guard lock(presentedLock_);
        record = presented_[deck];
    }
    if (record.streamTimeNs < 0 || record.snapshotTimeUs <= 0)
        return -1;
    if (slots_[std::size_t(deck)]->generation() != record.generation)
        return -1;  // the held frame was released or replaced through a release since that tick
    return record.streamTimeNs / 1000000;
}

// ---------------------------------------------------------------- the tick

gboolean ProgramGpuOutput::drawThunk(GstElement*, gpointer device, gpointer frame, guint64, guint64, gpointer self)
{
    return static_cast<ProgramGpuOutput*>(self)->onOverlayDraw(static_cast<plovis::platform::GpuDevice*>(device),
                                                               static_cast<GpuTexture*>(frame));
}

gboolean ProgramGpuOutput::repeatThunk(GstElement*, guint64, guint64, gpointer self)
{
    return static_cast<ProgramGpuOutput*>(self)->onOverlayRepeat();
}

void ProgramGpuOutput::drawnThunk(GstElement*, gpointer buffer, gpointer self)
{
    static_cast<ProgramGpuOutput*>(self)->onOverlayDrawn(static_cast<GstBuffer*>(buffer));
}

// Compares samples by pointer. That is enough because composedLayers_ keeps its samples held, so a
// new sample cannot turn up at the address of an old one. Generations are left out, as they do not
// affect the picture. Any new input to the render call has to be added here, or a change of it
// would be taken for a repeat.
bool ProgramGpuOutput::TickLayers::samePicture(const TickLayers& other) const
{
    return std::equal(std::begin(samples), std::end(samples), std::begin(other.samples))
        && std::equal(std::begin(decks), std::end(decks), std::begin(other.decks))
        && std::equal(std::begin(dsks), std::end(dsks), std::begin(other.dsks))
        && std::equal(std::begin(deckLevels), std::end(deckLevels), std::begin(other.deckLevels))
        && std::equal(std::begin(dskLevels), std::end(dskLevels), std::begin(other.dskLevels))
        && itemLevel == other.itemLevel && ftbCoverage == other.ftbCoverage
        && backgroundColor == other.backgroundColor && transparentWanted == other.transparentWanted;
}

void ProgramGpuOutput::takeLayers(TickLayers* layers)
{
    // Stored once, by the first tick; renderStats() reports it as the render thread.
    if (renderThread_.load() == 0)
        renderThread_.store(std::uint32_t(syscall(SYS_gettid)));
    setPhase(1);
    // Fills samples by layer, not by deck: entries 0 and 1 are the deck layers, 2 and 3 the DSK
    // layers. With first = 1 and second = 0 in the deck mix, samples[0] comes from slot 1 and
    // samples[1] from slot 0. A layer without a deck, or with level 0, borrows nothing and keeps a
    // null sample.
    TickLayers& t = *layers;
    {
        std::lock_guard lock(deckMix_.lock);
        t.decks[0] = deckMix_.first, t.decks[1] = deckMix_.second;
        t.deckLevels[0] = deckMix_.firstLevel, t.deckLevels[1] = deckMix_.secondLevel;
    }
    {
        std::lock_guard lock(dskMix_.lock);
        t.dsks[0] = dskMix_.first, t.dsks[1] = dskMix_.second;
        t.dskLevels[0] = dskMix_.firstLevel, t.dskLevels[1] = dskMix_.secondLevel;
    }
    for (int layer = 0; layer < 2; ++layer) {
        if (validDeck(t.decks[layer]) && t.deckLevels[layer] > 0.0f) {
            setPhase(t.decks[layer] == 0 ? 2 : 3);
            t.samples[layer] = slots_[std::size_t(t.decks[layer])]->borrow(&t.generations[layer]);
        }
    }
    setPhase(4);
    for (int layer = 0; layer < 2; ++layer) {
        if (validDeck(t.dsks[layer]) && t.dskLevels[layer] > 0.0f)
            t.samples[2 + layer] = slots_[std::size_t(2 + t.dsks[layer])]->borrow(nullptr);
    }
    t.itemLevel = itemLevel_.load();
    t.ftbCoverage = ftbCoverage_.load();
    t.backgroundColor = backgroundColor_.load();
    const std::uint32_t senderMask = programNdiGeneration() ? programNdiSenderMask() : 0;
    // Bits 1 to 3 of the mask ask for the transparent picture; bit 0 alone does not. A mask of 1
    // gives false, a mask of 5 gives true. Without a running generation the mask counts as 0.
    t.transparentWanted = (senderMask & 0xeu) != 0;
    t.taken = true;
}

// Gives the borrowed samples to the release worker, so the tick does not drop them itself. The
// reset afterwards leaves no stale pointers, so a second call on the same layers cannot release a
// sample twice.
void ProgramGpuOutput::releaseLayers(TickLayers* layers)
{
    releaseWorker_.release(layers->samples, 4);
    *layers = TickLayers{};
}

// The NDI senders and the preview outputs take every tick's frame; a repeat would starve them.
bool ProgramGpuOutput::extraOutputsIdle()
{
    if (programNdiGeneration() != 0 || previewNdiGeneration() != 0)
        return false;
    // A lock held elsewhere counts as busy: the list may be changing, and drawing one frame too
    // many costs less than making the tick wait.
    std::unique_lock lock(extraOutputsLock_, std::try_to_lock);
    return lock.owns_lock() && previewPresenters_.empty();
}

// Decides whether this tick may reuse the last drawn picture. It takes the layers into
// nextLayers_; on false they stay there for onOverlayDraw(), so the comparison and the drawing
// work on the same samples and levels.
bool ProgramGpuOutput::onOverlayRepeat()
{
    releaseLayers(&nextLayers_);
    takeLayers(&nextLayers_);
    // The presenter's request comes last, so it is taken only if everything else would allow a
    // repeat. After a renderer failure, or without composed layers, there is no picture to repeat.
    if (rendererFailed_.load() || !composedLayers_.taken || !nextLayers_.samePicture(composedLayers_)
        || !extraOutputsIdle() || presenter_.takeFrameRequest()) {
        setPhase(0);
        return false;  // the draw that follows composes these layers
    }
    releaseLayers(&nextLayers_);
    // A repeat counts as a render, so the render rate and the render age show a live tick even
    // while the picture stands still.
    renderCount_.fetch_add(1);
    lastRenderTimeUs_.store(steadyUs());
    setPhase(0);
    return true;
}

bool ProgramGpuOutput::onOverlayDraw(plovis::platform::GpuDevice* device, GpuTexture* frame)
{
    TickLayers layers;
    // Layers taken by onOverlayRepeat() are used up here, and the swap leaves nextLayers_ empty.
    // If that call did not come first or accepted a repeat, the layers are taken now.
    if (nextLayers_.taken)
        std::swap(layers, nextLayers_);
    else
        takeLayers(&layers);
    // Taken once, before rendering, so the program and the preview readback of this frame carry
    // the same timecode.
    const std::int64_t timecode = ndiTimecodeNow();
    setPhase(5);
    renderer_.setTransparentTargetWanted(layers.transparentWanted);
    bool dskFailed = false;
    std::shared_ptr<plovis::platform::GpuDevice> owner = device ? device->shared_from_this() : nullptr;
    GstSample* const* samples = layers.samples;
    const bool rendered = renderer_.init(owner)
        && renderer_.render(frame, samples[0], layers.deckLevels[0], samples[1], layers.deckLevels[1],
                            layers.itemLevel, samples[2], layers.dskLevels[0], samples[3], layers.dskLevels[1],
                            layers.ftbCoverage, layers.backgroundColor, &dskFailed);
    // Both sets of samples are let go, since no tick will reuse them. The failure flag then makes
    // onOverlayRepeat() refuse repeats.
    if (!rendered) {
        releaseLayers(&layers);
        releaseLayers(&composedLayers_);
        rendererFailed_.store(true);
        setPhase(0);
        return false;
    }
    ProgramPresenter::DeckTimestamps timestamps{-1, -1};
    {
        std::lock_guard lock(presentedLock_);
        // With the same deck in both layers, the record comes from the second layer's sample.
        for (int layer = 0; layer < 2; ++layer) {
            GstSample* sample = samples[layer];
            if (!sample)
                continue;
            const int deck = layers.decks[layer];
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            // The presenter gets the raw PTS, while presented_ gets the stream time that
            // presentedPositionMs() reports. Both are filed by deck, not by layer, and a deck
            // without a sample in this tick keeps -1 here and its old record in presented_.
            timestamps[std::size_t(deck)] = buffer && GST_BUFFER_PTS_IS_VALID(buffer) ? std::int64_t(GST_BUFFER_PTS(buffer)) : -1;
            presented_[deck] = PresentedDeckFrame{layers.generations[layer], sampleStreamTime(sample), steadyUs()};
        }
    }
    // The samples stay held as the picture now on screen; the previous ones go.
    releaseLayers(&composedLayers_);
    // The frame was drawn, but its DSK layers failed. They are taken out of the mix so the next
    // tick does not try them again. composedLayers_ stays empty, so that tick has to draw and
    // cannot repeat this picture.
    if (dskFailed) {
        releaseLayers(&layers);
        {
            std::lock_guard lock(dskMix_.lock);
            dskMix_.first = dskMix_.second = -1;
            dskMix_.firstLevel = dskMix_.secondLevel = 0.0f;
        }
        dskCompositionFailed_.store(true);
    } else {
        // Ownership of the samples moves with this copy; the local layers must not be released
        // after it.
        composedLayers_ = layers;
    }
    renderCount_.fetch_add(1);
    lastRenderTimeUs_.store(steadyUs());
    // Kept for onOverlayDrawn(), which gets the buffer but not the timestamps, the timecode or the
    // device.
    drawn_ = DrawnFrame{true, timestamps, timecode, std::move(owner)};
    setPhase(0);
    return true;
}

void ProgramGpuOutput::onOverlayDrawn(GstBuffer* buffer)
{
    if (!drawn_.pending)
        return;
    // Emptied at once, so one draw is published one time even if the callback comes again without
    // a new draw.
    const DrawnFrame drawn = std::exchange(drawn_, DrawnFrame{});
    setPhase(6);
    // The frame is shown from the ring slot it is lent to: the presenter copies it once, into
    // the back buffer, and lets go of it then.
    std::shared_ptr<GpuTexture> frame = lendFrame(buffer, drawn.device, width_, height_);
    if (!frame)
        g_printerr("Program frame could not be mapped for the presenter\n");
    // A frame that cannot be mapped is treated like a fatal presenter: the composed samples go and
    // the renderer counts as failed.
    if (!frame || presenter_.publishFrame(frame, drawn.timestamps) == ProgramPresenter::PublishFatal) {
        releaseLayers(&composedLayers_);
        rendererFailed_.store(true);
        setPhase(0);
        return;
    }
    setPhase(7);
    handOffExtraOutputs(frame.get(), drawn.timestamps, drawn.timecode);
    setPhase(0);
}

void ProgramGpuOutput::handOffExtraOutputs(GpuTexture* frame, const ProgramPresenter::DeckTimestamps& timestamps,
                                           std::int64_t timecode)
{
    // Sends the frame on to the NDI program senders first, then to the preview presenters and the
    // NDI preview. A mask of 1 runs the keystone pass for the composite alone; a mask of 6 runs it
    // for the transparent picture alone and leaves the composite as drawn.
    GpuTexture* composite = frame;
    GpuTexture* alpha = renderer_.transparentTarget();
    if (const std::uint64_t generation = programNdiGeneration()) {
        const std::uint32_t mask = programNdiSenderMask();
        if (mask & 1u)
            composite = keystoneRenderer_.apply(frame, 0);
        if ((mask & 0xeu) && alpha)
            alpha = keystoneRenderer_.apply(alpha, 1);
        (void)generation;
    }
    readbackForNdi(NdiReadbackKind::Program, composite, alpha, timecode);

    // startPreviewOutputs() may hold this lock. The tick must not wait for it, so the previews
    // miss this frame while the program readback above has already been made.
    std::unique_lock lock(extraOutputsLock_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    const std::uint64_t previewGeneration = previewNdiGeneration();
    if (previewGeneration == 0 && previewPresenters_.empty()) {
        // With no preview consumer the readback is still called, with null pictures.
        readbackForNdi(NdiReadbackKind::Preview, nullptr, nullptr, 0);
        return;
    }
    GpuTexture* pictures[2] = {nullptr, nullptr};
    // Composes each variant at most once per frame, and only on demand. Consumers with the same
    // guides setting share the result, which matters because another apply() for that slot would
    // overwrite the picture already handed out. The two variants use different slots, so both
    // pointers stay valid together.
    auto picture = [&](bool guides) {
        GpuTexture*& cached = pictures[guides ? 1 : 0];
        if (!cached)
            cached = previewCompositor_.apply(frame, guides ? 1 : 0);
        return cached;
    };
    for (PreviewPresenterEntry& entry : previewPresenters_) {
        if (entry.presenter && !entry.presenter->isFatal())
            entry.presenter->publish(picture(entry.guides), timestamps);
    }
    GpuTexture* previewSource = previewGeneration ? picture(ndiGuidesEnabled()) : nullptr;
    readbackForNdi(NdiReadbackKind::Preview, previewSource, nullptr, timecode);
}

// ---------------------------------------------------------------- monitor throttle

GstPadProbeReturn ProgramGpuOutput::monitorThrottle(GstPad*, GstPadProbeInfo* info, gpointer self)
{
    // Runs for the events and buffers of the monitor branch and drops buffers the monitor does not
    // need. Buffers without a valid time, or outside the segment, pass without being counted or
    // changing the throttle state.
    auto* output = static_cast<ProgramGpuOutput*>(self);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        switch (GST_EVENT_TYPE(event)) {
        case GST_EVENT_SEGMENT: {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(event, &segment);
            if (segment && segment->format == GST_FORMAT_TIME)
                gst_segment_copy_into(segment, &output->throttleSegment_);
            else
                gst_segment_init(&output->throttleSegment_, GST_FORMAT_TIME);
            break;
        }
        case GST_EVENT_FLUSH_STOP:
        case GST_EVENT_STREAM_START:
        case GST_EVENT_EOS:
            gst_segment_init(&output->throttleSegment_, GST_FORMAT_TIME);
            break;
        default:
            return GST_PAD_PROBE_OK;
        }
        // Reached after a new segment, flush, stream start or end of stream: the next buffer is
        // then dropped neither as a repeat nor for its time slot. Other events return earlier and
        // keep the state.
        output->lastRunningTime_ = GST_CLOCK_TIME_NONE;
        output->lastTimeSlot_ = GST_CLOCK_TIME_NONE;
        output->lastPassedNs_ = GST_CLOCK_TIME_NONE;
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer)
        return GST_PAD_PROBE_OK;
    // No real slot equals GST_CLOCK_TIME_NONE, so the first buffer after a gap passes the slot
    // check. lastPassedNs_ stays, so a repeat can still be dropped by the one-second rule.
    if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT)) {
        output->lastRunningTime_ = GST_CLOCK_TIME_NONE;
        output->lastTimeSlot_ = GST_CLOCK_TIME_NONE;
    }
    GstClockTime time = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(time))
        time = GST_BUFFER_DTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(time))
        return GST_PAD_PROBE_OK;
    const GstClockTime running = gst_segment_to_running_time(&output->throttleSegment_, GST_FORMAT_TIME, time);
    if (!GST_CLOCK_TIME_IS_VALID(running))
        return GST_PAD_PROBE_OK;
    GstClock* clock = gst_system_clock_obtain();
    // Throttling goes by the system clock at arrival, not by the buffer's timestamp, so a burst of
    // buffers with well spaced timestamps is still thinned out.
    const std::uint64_t now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    // A repeat of the picture the monitor shows already: once a second is enough to keep the
    // window and its last sample fresh. A repeat of a picture the throttle held back is shown.
    const bool repeat = GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DROPPABLE);
    if (repeat && output->monitorShowsLastPicture_ && output->lastPassedNs_ != GST_CLOCK_TIME_NONE
        && now - output->lastPassedNs_ < GST_SECOND)
        return GST_PAD_PROBE_DROP;
    // One buffer passes per time slot. With a period of 66666666 ns, times of 200 ms and 210 ms
    // both fall in slot 3, so the second is dropped; 270 ms falls in slot 4 and passes. A period
    // of 0 skips the check, which also avoids a division by zero.
    if (const std::uint64_t period = monitorPeriodNs.load()) {
        const std::uint64_t slot = now / period;
        if (slot == output->lastTimeSlot_) {
            // Dropping a new picture turns this false, so a later repeat of it is not held back by
            // the one-second rule. Dropping a repeat keeps the value, because the monitor misses
            // nothing new.
            output->monitorShowsLastPicture_ = output->monitorShowsLastPicture_ && repeat;
            return GST_PAD_PROBE_DROP;
        }
        output->lastTimeSlot_ = slot;
    }
    output->monitorShowsLastPicture_ = true;
    output->lastPassedNs_ = now;
    output->lastRunningTime_ = running;
    monitorFrames.fetch_add(1);
    return GST_PAD_PROBE_OK;
}

// ---------------------------------------------------------------- preview presenters

void ProgramGpuOutput::setExtraOutputs(const plovis::PreviewOutputTargets& targets)
{
    startPreviewOutputs(targets);
}

int ProgramGpuOutput::previewPresenterCount()
{
    std::lock_guard lock(extraOutputsLock_);
    return int(previewPresenters_.size());
}

void ProgramGpuOutput::startPreviewOutputs(const plovis::PreviewOutputTargets& targets)
{
    {
        // The targets are remembered even when there is no device or pipeline yet and the method
        // returns without starting anything.
        std::lock_guard lock(targetsLock_);
        previewTargets_ = targets;
    }
    if (!device_ || !pipeline_)
        return;
    // Works in three steps: sort the presenters under the lock, stop and start them without it,
    // then add the new ones under it. Starting or destroying a presenter under the lock would make
    // handOffExtraOutputs() skip the previews for as long as that takes.
    std::vector<PreviewPresenterEntry> retired;
    plovis::PreviewOutputTargets toStart;
    {
        std::lock_guard lock(extraOutputsLock_);
        std::vector<PreviewPresenterEntry> staying;
        for (PreviewPresenterEntry& entry : previewPresenters_) {
            const auto target = std::find_if(targets.begin(), targets.end(), [&](const plovis::PreviewOutputTarget& t) {
                return t.window == entry.window;
            });
            if (target != targets.end() && entry.presenter && !entry.presenter->isFatal()) {
                // A change of guides on the same window needs no restart; the next frame simply
                // picks the other picture.
                entry.guides = target->guides;
                staying.push_back(std::move(entry));
            } else {
                retired.push_back(std::move(entry));
            }
        }
        previewPresenters_ = std::move(staying);
        for (const plovis::PreviewOutputTarget& target : targets) {
            const bool running = std::any_of(previewPresenters_.begin(), previewPresenters_.end(),
                                             [&](const PreviewPresenterEntry& entry) { return entry.window == target.window; });
            // The same window listed twice gets one presenter, with the settings of its first
            // entry in toStart.
            const bool queued = std::any_of(toStart.begin(), toStart.end(), [&](const plovis::PreviewOutputTarget& t) {
                return t.window == target.window;
            });
            if (!running && !queued)
                toStart.append(target);
        }
    }
    // Destroyed before new ones start: a window whose presenter had turned fatal is in both lists,
    // and its old presenter must be gone before the replacement is created.
    retired.clear();
    std::vector<PreviewPresenterEntry> started;
    for (const plovis::PreviewOutputTarget& target : toStart) {
        if (!target.window || !plovis::platform::swapChainSystem().windowExists(target.window))
            continue;
        DisplayTarget display = resolveWindowDisplay(target.window);
        if (!display.monitor || !display.found) {
            qWarning().noquote() << "PREVIEW_OUTPUT display not found for window";
            continue;
        }
        // The comparison needs the display's own adapter, so it has to come before the next line
        // overwrites that with the adapter of this output.
        display.crossAdapter = display.adapterLuid != adapterLuid_;
        display.adapterLuid = adapterLuid_;
        auto presenter = std::make_unique<ProgramPresenter>(width_, height_, target.window);
        if (presenter->createSharedTextures(device_, display) && presenter->startThread())
            started.push_back(PreviewPresenterEntry{std::move(presenter), target.window, target.guides});
        else
            qWarning().noquote() << "PREVIEW_OUTPUT presenter could not start";
    }
    std::lock_guard lock(extraOutputsLock_);
    for (PreviewPresenterEntry& entry : started)
        previewPresenters_.push_back(std::move(entry));
    qInfo().noquote().nospace() << "PREVIEW_OUTPUT screens=" << previewPresenters_.size();
}

// ---------------------------------------------------------------- statistics

ProgramRenderStats ProgramGpuOutput::renderStats()
{
    // The counters are read one after another while the tick goes on, so they may be a frame
    // apart. An age of -1 means no render or sample yet, and a frame duration of 0 in the slot is
    // reported as -1; the phase age is raised to at least 0.
    ProgramRenderStats stats;
    stats.running = running_.load() && !stopping_.load();
    stats.renderCount = renderCount_.load();
    stats.renderAgeMs = ageMs(lastRenderTimeUs_.load());
    stats.presents = presenter_.presentCount();
    stats.phaseName = renderPhaseName(renderPhase_.load());
    stats.phaseAgeMs = std::max<std::int64_t>(0, ageMs(phaseStartUs_.load()));
    stats.renderThreadId = renderThread_.load();
    stats.pendingReleases = releaseWorker_.pendingCount();
    for (int deck = 0; deck < 2; ++deck) {
        ProgramInputSlot& slot = *slots_[std::size_t(deck)];
        ProgramDeckStats& out = stats.decks[deck];
        out.samplesReceived = slot.samplesReceived();
        out.lastSampleAgeMs = ageMs(slot.lastSampleTimeUs());
        out.frameDurationMs = slot.frameDurationNs() ? std::int64_t(slot.frameDurationNs() / 1000000) : -1;
        out.accepting = slot.isAccepting();
        out.endOfStream = slot.endOfStream();
        out.callbacksRunning = slot.callbacksRunningOrBusy();
    }
    return stats;
}

void ProgramGpuOutput::logFrameRate()
{
    const std::int64_t now = steadyNs();
    const double interval = double(now - rateIntervalStartNs_) / 1e9;
    // Returning here leaves the baselines alone, so the interval keeps growing until it reaches 5
    // seconds.
    if (interval < 5.0 || stopping_.load())
        return;
    // The order follows the parameters of formatProgramFpsLine(): consumedCount() prints as fresh
    // and freshPresentCount() as baseUpdates. The same array becomes the next baseline, so frames
    // counted while the line is being logged fall into the next interval and are not lost.
    const std::array<std::uint64_t, 6> counters{slots_[0]->samplesReceived(), slots_[1]->samplesReceived(),
                                                renderCount_.load(),          presenter_.consumedCount(),
                                                presenter_.presentCount(),    presenter_.freshPresentCount()};
    qInfo().noquote() << formatProgramFpsLine(interval, counters[0] - rateBaselines_[0], counters[1] - rateBaselines_[1],
                                              counters[2] - rateBaselines_[2], counters[3] - rateBaselines_[3],
                                              counters[4] - rateBaselines_[4], counters[5] - rateBaselines_[5]);
    rateBaselines_ = counters;
    rateIntervalStartNs_ = now;
}

void ProgramGpuOutput::refreshPresenterDisplayState()
{
    const std::int64_t now = steadyNs();
    // Runs at most once a second, however often it is called. Without a program window the time
    // stamp stays as it was, so the first call with a window is not delayed.
    if (now - displayStateRefreshNs_ < 1000000000 || !programWindow_)
        return;
    displayStateRefreshNs_ = now;
    const auto display = plovis::platform::gpuSystem().displayForWindow(programWindow_);
    std::uint32_t numerator = 0, denominator = 0;
    if (display)
        queryDisplayRefreshRate(display->deviceName, &numerator, &denominator);
    // The cast gives null for an application without a GUI, or for none at all, and then the state
    // is not asked for and foreground is false.
    const bool foreground = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
    // A window without a display passes an empty name and a rate of 0/0.
    presenter_.setDisplayState(display ? display->deviceName : QString(), numerator, denominator, foreground);
}
