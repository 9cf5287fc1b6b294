#pragma once

// The private side of an extra output deck: the deck's own data (configuration, playback state,
// sources, picture state) and steps, and the objects it holds for its outputs: the video output
// (auxvideooutput.h), the sound output (auxsoundoutput.h) and their common latency
// (auxoutputlatency.h). Sources are auxsource.h, the link into the outputs auxoutputlink.h.
//
// Threads: every member of AuxOutputDeckPrivate and its output objects runs on the GUI thread.
// Streaming threads touch only an AuxSource's atomics, its preroll and preview (under
// prerollLock), the link (under its lock) and the atomic window handle. Pipelines stop on
// detached threads that hold shared references to what they use; the GUI thread never waits for
// them.

#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/auxoutputlatency.h"
#include "multioutput/widgets/auxoutputlink.h"
#include "multioutput/widgets/auxoutputsupport.h"
#include "multioutput/widgets/auxsoundoutput.h"
#include "multioutput/widgets/auxsource.h"
#include "multioutput/widgets/auxvideooutput.h"

#include <QImage>
#include <QTimer>

#include <gst/gst.h>

#include <memory>

namespace plovis {

// The QObject property of a deck that holds its private side (tests reach it through of()).
inline constexpr char kAuxOutputDeckPrivateProperty[] = "plovisAuxOutputDeckPrivate";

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

    std::shared_ptr<AuxOutputLink> link = std::make_shared<AuxOutputLink>();
    QTimer* pollTimer = nullptr;

    // The outputs (after q and index: they make their timers under q).
    AuxVideoOutput video;
    AuxSoundOutput sound;
    AuxOutputLatency latency;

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
};

} // namespace plovis

namespace plovis {
class AuxOutputDeck::Impl : public AuxOutputDeckPrivate
{
public:
    using AuxOutputDeckPrivate::AuxOutputDeckPrivate;
};
} // namespace plovis
