#pragma once

// The private side of an extra output deck: its sources, the link that carries their samples
// into the output pipelines, the latency job and the deck's own data and steps. Split by
// concern over auxoutputdeck.cpp (object, states, operations), auxoutputdeck_pipelines.cpp
// (source and video output pipelines, link, window, bus) and auxoutputdeck_sound.cpp (sound
// output, device fall-back, latency).
//
// Threads: every member of AuxOutputDeckPrivate runs on the GUI thread. Streaming threads touch
// only an AuxSource's atomics, its preroll and preview (under prerollLock), the link (under its lock)
// and the atomic window handle. Pipelines stop on detached threads that hold shared references
// to what they use; the GUI thread never waits for them.

#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/auxoutputkeystone.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <gst/gst.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace plovis {

inline constexpr int kAuxOutputWidth = 1920;
inline constexpr int kAuxOutputHeight = 1080;
inline constexpr int kAuxPreviewWidth = 320;
inline constexpr int kAuxPreviewHeight = 180;

// Carries samples from the source being shown into the two output pipelines, re-stamped onto
// the outputs' running time. One per deck, shared by the deck and every source it builds.
struct AuxOutputLink
{
    std::mutex lock;  // guards every field below except lastVideoPushMs
    GstElement* videoOutput = nullptr;
    GstElement* videoSrc = nullptr;   // "aux-video-src"
    GstElement* audioOutput = nullptr;
    GstElement* audioSrc = nullptr;   // "aux-audio-src"
    GstCaps* videoCaps = nullptr;     // kept when the outputs close
    GstCaps* audioCaps = nullptr;
    GstBuffer* lastVideoBuffer = nullptr;  // kept when the outputs close
    GstClockTime lastVideoPts = GST_CLOCK_TIME_NONE;
    GstClockTime lastAudioEnd = GST_CLOCK_TIME_NONE;
    std::atomic<qint64> lastVideoPushMs{0};  // system clock, ms

    ~AuxOutputLink();
    // Both require lock to be held.
    void clearOutputs();
    void clearAudioOutput();
    // With lock held. Null sample: the stored last buffer again.
    void pushVideoSample(GstSample* sample);
    // Takes lock itself. clockTime: the sample's system clock time (none = dropped).
    void pushAudioSample(GstSample* sample, GstClockTime clockTime);
};

// One loaded or prepared file: its playbin, which renders into the link in real time.
struct AuxSource
{
    GstElement* playbin = nullptr;      // taken away by releaseSource before destruction
    GstElement* videoSink = nullptr;  // "aux-video"
    QString path;
    qint64 startMs = 0;
    qint64 loopIn = 0;
    qint64 loopOut = -1;
    QString channelTrims;
    bool ready = false;
    bool playWhenReady = false;
    bool failed = false;
    QString error;
    std::atomic<bool> active{false};
    std::atomic<bool> seekPending{false};
    std::shared_ptr<AuxOutputLink> link;
    std::mutex prerollLock;  // guards preroll and preview; never held with link->lock
    GstSample* preroll = nullptr;
    QImage preview;                            // kAuxPreviewWidth x kAuxPreviewHeight
    std::atomic<qint64> previewSlot{-1};       // 100 ms slot of the last preview taken while playing

    ~AuxSource();
    AuxLoopRange loop() const { return {loopIn, loopOut}; }
};

struct AuxLatencyJob
{
    std::atomic<bool> running{false};
    std::atomic<bool> again{false};
    std::atomic<bool> recalculate{false};
};

// A frame of the source's video as the small preview the monitors show (any thread; null when
// the sample cannot be read).
QImage auxPreviewImage(GstSample* sample);

// The process-wide system clock every deck pipeline runs on (any thread).
GstClock* auxSystemClock();
// Detached deck threads (pipeline stops, starts, latency jobs) still running; tests wait for 0.
int auxOutputThreadsRunning();

// Tests: the device sink factory of the sound output (empty = "pulsesink") and the answer to
// whether a chosen device is active again (empty = ask the sound server).
void setAuxAudioSinkFactoryForTesting(const QByteArray& factory);
void setAuxAudioDeviceActiveCheckForTesting(std::function<bool(const QString&)> check);

class AuxOutputDeckPrivate
{
public:
    explicit AuxOutputDeckPrivate(AuxOutputDeck* deck, int index);
    virtual ~AuxOutputDeckPrivate();

    // Tests: the private side of a deck (null for a null deck).
    static AuxOutputDeckPrivate* of(const AuxOutputDeck* deck);

    using State = AuxOutputDeck::State;

    AuxOutputDeck* q;
    int index;
    int outputNumber() const { return index + 2; }

    // Configuration.
    AuxOutputConfig config;

    // Playback.
    State state = State::Idle;
    QString errorText;
    std::shared_ptr<AuxSource> current;
    std::shared_ptr<AuxSource> prepared;
    quint64 holdGeneration = 0;
    quint64 holdCounter = 0;

    // Picture.
    bool black = false;
    bool idleBlank = true;
    double fadeLevel = 0.0;
    bool keystoneEditing = false;
    bool editingNdiKeystone = false;

    // Sound.
    bool audioMuted = false;
    bool onDefaultDevice = false;
    bool audioSilenced = false;
    bool audioReopenPending = false;
    QElapsedTimer sinceAudioReopen;

    // Outputs.
    GstElement* videoOutput = nullptr;
    GstElement* audioOutput = nullptr;
    std::shared_ptr<AuxKeystoneShader> keystoneShader;
    std::shared_ptr<AuxKeystoneShader> ndiKeystoneShader;
    GstElement* volumeElement = nullptr;
    qint64 outputLatencyMs = 0;
    QPointer<QWidget> outputWindow;
    std::shared_ptr<std::atomic<quintptr>> windowHandle = std::make_shared<std::atomic<quintptr>>(0);
    bool deviceCheckRunning = false;  // a device check is on its thread

    std::shared_ptr<AuxOutputLink> link = std::make_shared<AuxOutputLink>();
    std::shared_ptr<std::atomic<int>> videoTeardowns = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<AuxLatencyJob> latencyJob = std::make_shared<AuxLatencyJob>();

    QTimer* pollTimer = nullptr;
    QTimer* keepAliveTimer = nullptr;
    QTimer* deviceCheckTimer = nullptr;

    // Object and operations (auxoutputdeck.cpp).
    void setState(State s);
    bool hasScreenTarget() const;
    void configure(const AuxOutputConfig& next);
    bool ensureOutput();
    void ensureOutputRetry();
    bool load(const QString& path, bool play, qint64 startMs, const AuxLoopRange& loop, const QString& channelTrims);
    void prepare(const QString& path, qint64 startMs, const AuxLoopRange& loop, const QString& channelTrims);
    void attachSource(const std::shared_ptr<AuxSource>& source);
    void releaseSource(std::shared_ptr<AuxSource>& ref);
    void startPreroll(const std::shared_ptr<AuxSource>& source);
    void seekSource(const std::shared_ptr<AuxSource>& source, qint64 ms, bool flushing);
    void applyChannelTrims(const std::shared_ptr<AuxSource>& source, const QString& text);
    void poll();
    void pollSource(std::shared_ptr<AuxSource>& ref, bool isCurrent);
    void play();
    void pause();
    void seek(qint64 ms);
    void holdFor(qint64 ms);
    void stepFrames(int frames);
    void stop();
    qint64 positionMs() const;
    qint64 durationMs() const;
    QImage grabOutputDeckFrame() const;

    // Pipelines (auxoutputdeck_pipelines.cpp).
    std::shared_ptr<AuxSource> buildOutputDeckSource(const QString& path, qint64 startMs, const AuxLoopRange& loop,
                                                     const QString& channelTrims);
    bool openOutputDeckVideo();
    void closeVideoOutput();
    QString buildVideoOutputDescription();
    void ensureOutputWindow();
    void updateKeystoneUniforms();
    void setKeystoneUniforms(AuxKeystoneShader* shader, const KeystoneCorners& corners, bool screenShader);
    void applyScaling();
    void refreshOutputFrame();
    void keepOutputAlive();
    void pollOutputBus();
    QString targetsDescription() const;

    // Sound and latency (auxoutputdeck_sound.cpp).
    void openOutputDeckAudio();
    void closeAudioOutput();
    QString buildAudioOutputDescription() const;
    void updateAudioVolume();
    void pollAudioBus();
    void handleAudioDeviceFailure(const QString& message);
    void checkChosenAudioDevice();
    void finishChosenAudioDeviceCheck(bool active);
    void requestLatencyUpdate(bool recalculate);
    void finishLatencyJob(GstClockTime latency, GstElement* jobVideoOutput);
};

// Starts a detached deck thread (counted by auxOutputThreadsRunning).
void startAuxThread(std::function<void()> work);
// Stops a pipeline to NULL and drops it on a detached thread; `keep` is dropped after it.
// A pipeline that does not stop is kept for good, with keep; label names it in the warning.
void stopAuxPipelineDetached(GstElement* pipeline, const QString& label, std::shared_ptr<void> keep = {},
                             std::function<void()> after = {});
// The text of an ERROR or WARNING message (fallback when it has none) and its debug string.
QString auxBusMessageText(GstMessage* message, const QString& fallback, QString* debug = nullptr);
// The element of that name inside the bin (nested bins searched), with a reference; or null.
GstElement* findAuxElement(GstElement* bin, const char* name);

} // namespace plovis

namespace plovis {
class AuxOutputDeck::Impl : public AuxOutputDeckPrivate
{
public:
    using AuxOutputDeckPrivate::AuxOutputDeckPrivate;
};
} // namespace plovis
