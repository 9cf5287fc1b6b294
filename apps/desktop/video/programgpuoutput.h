#pragma once

// The program compositor: a small GStreamer pipeline that ticks at 60 frames per second on one
// GPU device. A live test source of a few pixels paces the ticks, plovisoverlay makes one BGRA
// frame of the program raster per tick and its "draw" signal lets the compositor render the
// program picture (decks, DSK layers, item fade, FTB, background colour) into it, the program
// presenter shows it in the program window and the pipeline carries it on to the 960x540 ON AIR
// monitor (plovissurfacesink, throttled to 15 fps by default) and to a synchronising fake sink.
// A tick whose picture would not change (nothing ON AIR, a paused clip, the ticks between two
// frames of a 25 fps clip) composes and presents nothing: the overlay sends the last frame on
// again ("repeat"), still counted as rendered; the monitor takes such a repeat once a second.
// Decks and DSK players deliver frames through app sinks attached to four input slots.
//
// One object per dual-deck backend, created on the GUI thread with the two native windows
// (QWindow::winId: the window must have a native handle, also while hidden) and the program
// raster. All operations on the GUI thread unless stated; deck indices 0 (A) and 1 (B), DSK
// indices 0 and 1. Log lines go to standard error (g_printerr), the start line to standard
// output, PROGRAM_FPS to the application log.
//
// It holds three concerns of its own: ProgramLayerModel (the layers the GUI thread sets and the
// tick reads), ProgramMonitorThrottle (the monitor's frame rate) and ProgramRenderStatistics
// (tick counters, render phase, PROGRAM_FPS).

#include "video/outputkeystonerenderer.h"
#include "video/previewoutputcompositor.h"
#include "video/programinputslot.h"
#include "video/programlayermodel.h"
#include "video/programlayerrenderer.h"
#include "video/programmonitorthrottle.h"
#include "video/programoutputhandoff.h"
#include "video/programpresenter.h"
#include "video/programrenderstatistics.h"
#include "video/samplereleaseworker.h"

#include <QImage>
#include <QString>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct ProgramDeckStats
{
    std::uint64_t samplesReceived = 0;
    std::int64_t lastSampleAgeMs = -1;   // -1 never
    std::int64_t frameDurationMs = -1;   // -1 unknown
    bool accepting = false;
    bool endOfStream = false;
    int callbacksRunning = 0;            // -1 when the slot's attach lock was busy
};

struct ProgramRenderStats
{
    bool running = false;
    std::uint64_t renderCount = 0;
    std::uint64_t passThroughCount = 0;  // of renderCount: deck frames sent on as they are
    std::int64_t renderAgeMs = -1;
    std::uint64_t presents = 0;
    QString phaseName;
    std::int64_t phaseAgeMs = 0;
    std::uint32_t renderThreadId = 0;
    std::uint64_t pendingReleases = 0;
    std::uint64_t releaseHandOvers = 0;  // times samples went to the release worker (each wakes it)
    ProgramDeckStats decks[2];
};

struct PresentedDeckFrame
{
    std::uint64_t generation = 0;
    std::int64_t streamTimeNs = -1;
    std::int64_t snapshotTimeUs = 0;
    std::int64_t durationNs = -1;  // the frame's own duration; -1 when the buffer has none
    double rate = 1.0;             // the segment's rate: how fast stream time runs on
};

// Where the picture of a frame first shown at snapshotTimeUs stands at nowUs: its stream time
// plus how long it has been shown, at most its own duration (one tick without one), so that a
// standing picture does not run on. Positions read between two ticks then agree with the
// picture's clock instead of lagging by the time since the last tick.
std::int64_t presentedStreamTimeNs(const PresentedDeckFrame& frame, std::int64_t nowUs);

// Compositors whose stop was not confirmed: kept alive (with pipeline, threads and device) so
// a streaming thread still inside them never touches freed memory.
int retainedProgramOutputCount();
// Tests: tries the stop of every retained compositor again (they stay retained).
void stopRetainedProgramOutputsForTesting();

class ProgramGpuOutput
{
public:
    static constexpr int kAttachTimeoutMs = 5000;
    static constexpr int kStartWaitMs = 5000;

    static std::unique_ptr<ProgramGpuOutput> create(quintptr programWindow, quintptr monitorWindow,
                                                    std::uint32_t width, std::uint32_t height);
    ~ProgramGpuOutput();
    ProgramGpuOutput(const ProgramGpuOutput&) = delete;
    ProgramGpuOutput& operator=(const ProgramGpuOutput&) = delete;

    bool start();
    // True when the stop was confirmed (everything released).
    bool stop();
    // Stops, and frees the object only after a confirmed stop; otherwise it is retained and
    // the holder is cleared all the same.
    static void destroy(std::unique_ptr<ProgramGpuOutput>& holder);
    // The first half of stop: layers cleared, inputs detached, handlers removed.
    bool detach();
    bool isHealthy() const;
    bool fatalErrorText(QString* text);

    bool attachDeck(int deck, GstElement* element, GstElement* appSink);
    bool attachDsk(int dsk, GstElement* element, GstElement* appSink);
    bool detachAllInputs();
    bool setDeckMix(int firstDeck, float firstLevel, int secondDeck, float secondLevel);
    // A cut held until `waitDeck` shows its first played frame (a frame of its running clock, not
    // its preroll), at most maxHoldMs: the deck layers and item level on screen stay until then,
    // and the given layers (with the item level set meanwhile) replace them at that tick, so the
    // new clip moves from its first picture at its own rate. setDeckMix drops a held cut.
    bool holdDeckCut(int firstDeck, float firstLevel, int secondDeck, float secondLevel, int waitDeck, int maxHoldMs);
    // The hold runs at most maxHoldMs from now.
    void extendHeldCut(int maxHoldMs);
    // Makes a held cut at the next tick; false when none is held.
    bool makeHeldCut();
    // The deck a held cut waits for; -1 when none (the cut is made, or dropped).
    int heldCutDeck() const { return layers_.heldCutDeck(); }
    // The stream time (ms) of the frame the deck's slot holds, shown or not; -1 when none.
    std::int64_t heldDeckPositionMs(int deck);
    bool setDskMix(int firstDsk, float firstLevel, int secondDsk, float secondLevel);
    void setItemLevel(float level);
    void setFtbCoverage(float coverage);
    void setBackgroundColor(std::uint32_t rgb);
    void setDeckAcceptsFrames(int deck, bool accepts);
    bool releaseDeckFrame(int deck);
    void clearDeckFrame(int deck);
    void clearDskFrame(int dsk);
    bool hasDeckFrame(int deck);
    bool hasDskFrame(int dsk);
    std::int64_t presentedPositionMs(int deck);
    bool takeDskCompositionFailure();
    // Tests: called on the render thread, under the presented lock, each time a tick first shows
    // a frame of a deck (deck, the frame's stream time in ns).
    void setShownHookForTesting(std::function<void(int, std::int64_t)> hook);
    // Tests: what a failed DSK draw in the tick leaves behind (layers removed, failure flagged).
    void injectDskCompositionFailureForTesting();
    // The deck and DSK layers as set (diagnostics and tests).
    void deckMix(int* first, float* firstLevel, int* second, float* secondLevel);
    void dskMix(int* first, float* firstLevel, int* second, float* secondLevel);
    void setOutputKeystone(int output, const Homography& matrix, bool enabled);
    void setOutputTestPattern(int output, bool enabled);
    void setPresenterKeystone(const Homography& matrix, bool enabled);
    void setPresenterTestPattern(bool enabled);
    void setExtraOutputs(const plovis::PreviewOutputTargets& targets);
    ProgramRenderStats renderStats();
    std::uint64_t presentCount() const { return presenter_.presentCount(); }
    std::uint64_t missedPresentCount() const { return presenter_.missedIntervalCount(); }
    std::uint64_t deckFrameGaps(int deck);
    std::function<QImage()> captureMonitorFrame();
    // captureMonitorFrame of the compositor started last and not yet stopping; empty without one.
    static std::function<QImage()> captureRunningMonitorFrame();
    void logFrameRate();
    static QString renderPhaseName(int phase);

    std::uint32_t outputWidth() const { return width_; }
    std::uint32_t outputHeight() const { return height_; }
    std::shared_ptr<plovis::platform::GpuDevice> device() const { return device_; }
    ProgramPresenter& presenter() { return presenter_; }
    int previewPresenterCount();
    bool isStopped() const { return stopped_; }
    GstElement* pipeline() const { return pipeline_; }
    ProgramInputSlot& inputSlot(int index) { return *slots_[std::size_t(index)]; }

    // The compositor tick ("draw" of the overlay), on the pipeline's streaming thread: composes
    // the frame. Once the overlay has let go of it ("drawn", same thread) the frame is lent to
    // the presenter's ring (no copy) and handed to the NDI and preview outputs.
    bool onOverlayDraw(plovis::platform::GpuDevice* device, plovis::platform::GpuTexture* frame);
    void onOverlayDrawn(GstBuffer* buffer);
    // Before each tick's draw ("repeat" of the overlay), same thread: true when the layers would
    // compose the picture of the last composed tick again (the same samples, levels and colours)
    // and nothing needs the frame itself (no NDI, no preview output): the tick then counts as
    // composed, and the last frame goes to the clock and the monitor again while nothing is
    // composed or presented. Otherwise the layers taken here are the ones the draw composes.
    bool onOverlayRepeat();
    // After a "repeat" that said no ("pass" of the overlay), same thread: the deck frame (a
    // reference) that is this tick's whole picture as it is (ProgramLayerRenderer::
    // passThroughSample: one opaque full-frame deck at full level, nothing over it), sent on and
    // lent to the presenter instead of a composed copy; null, and the draw composes the layers.
    GstBuffer* onOverlayPass();

private:
    ProgramGpuOutput(quintptr programWindow, quintptr monitorWindow, std::uint32_t width, std::uint32_t height);

    using TickLayers = ProgramLayerModel::TickLayers;
    struct PreviewPresenterEntry
    {
        std::unique_ptr<ProgramPresenter> presenter;
        quintptr window = 0;
        bool guides = false;
    };

    bool startSteps();
    bool buildPipeline();
    bool waitForPlaying();
    bool waitForFirstPresent();
    bool pollBus(QString* text);
    void removeHandlers();
    bool attachInput(int slot, GstElement* element, GstElement* appSink, int timeoutMs);
    bool acceptsLayerChanges() const;
    void startPreviewOutputs(const plovis::PreviewOutputTargets& targets);
    void handOffExtraOutputs(plovis::platform::GpuTexture* frame, const ProgramPresenter::DeckTimestamps& timestamps,
                             std::int64_t timecode);
    void takeLayers(TickLayers* layers);
    void releaseLayers(TickLayers* layers);
    void finishTick(TickLayers& layers, bool dskFailed, std::int64_t timecode,
                    std::shared_ptr<plovis::platform::GpuDevice> device);
    bool extraOutputsIdle();
    void refreshPresenterDisplayState();
    static GstBusSyncReply handleProgramBusSync(GstBus* bus, GstMessage* message, gpointer self);
    static gboolean drawThunk(GstElement* overlay, gpointer device, gpointer frame, guint64 pts, guint64 duration,
                              gpointer self);
    static gboolean repeatThunk(GstElement* overlay, guint64 pts, guint64 duration, gpointer self);
    static gpointer passThunk(GstElement* overlay, guint64 pts, guint64 duration, gpointer self);
    static void drawnThunk(GstElement* overlay, gpointer buffer, gpointer self);

    const quintptr programWindow_;
    const quintptr monitorWindow_;
    const std::uint32_t width_;
    const std::uint32_t height_;
    ProgramLayerRenderer renderer_;
    ProgramPresenter presenter_;
    std::mutex extraOutputsLock_;  // guards previewPresenters_; the render thread only try-locks it
    std::vector<PreviewPresenterEntry> previewPresenters_;
    std::mutex targetsLock_;       // guards previewTargets_
    plovis::PreviewOutputTargets previewTargets_;
    std::int64_t adapterLuid_ = 0;
    plovis::PreviewOutputCompositor previewCompositor_;
    OutputKeystoneRenderer keystoneRenderer_;
    SampleReleaseWorker releaseWorker_;
    std::array<std::unique_ptr<ProgramInputSlot>, 4> slots_;
    ProgramLayerModel layers_;

    std::shared_ptr<plovis::platform::GpuDevice> device_;
    GstElement* pipeline_ = nullptr;
    GstElement* overlay_ = nullptr;
    GstElement* monitorQueue_ = nullptr;
    GstElement* monitorSink_ = nullptr;
    GstBus* bus_ = nullptr;
    GstPad* monitorPad_ = nullptr;
    gulong probeId_ = 0;
    gulong drawHandlerId_ = 0;
    gulong repeatHandlerId_ = 0;
    gulong passHandlerId_ = 0;
    gulong drawnHandlerId_ = 0;

    // Render thread only: the layers "repeat" took for this tick's draw, and those of the last
    // composed tick (their samples held, so that an equal pointer is the same picture).
    TickLayers nextLayers_;
    TickLayers composedLayers_;
    std::uint64_t tickSerial_ = 0;  // render thread: one per takeLayers, so each tick moves every input on once
    // Render thread only: what the draw leaves for "drawn" to publish.
    struct DrawnFrame
    {
        bool pending = false;
        ProgramPresenter::DeckTimestamps timestamps{-1, -1};
        std::int64_t timecode = 0;
        std::shared_ptr<plovis::platform::GpuDevice> device;  // the draw's
    };
    DrawnFrame drawn_;

    ProgramMonitorThrottle throttle_;  // the thread that pushes into the monitor queue (the tick's) only
    ProgramRenderStatistics statistics_;

    std::mutex presentedLock_;  // guards presented_ and shownHook_
    PresentedDeckFrame presented_[2];
    std::function<void(int, std::int64_t)> shownHook_;
    std::int64_t displayStateRefreshNs_ = 0;
    std::atomic<bool> rendererFailed_{false};

    bool startAttempted_ = false;
    bool startResult_ = false;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    bool stopped_ = false;
    bool handlersRemoved_ = false;
    bool fatalReported_ = false;
};
