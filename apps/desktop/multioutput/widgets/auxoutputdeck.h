#pragma once

// The player of one extra output (index 0 = OUT2, 1 = OUT3): one source pipeline per loaded or
// prepared file, joined to the output pipelines (full-screen window and/or NDI sender with
// keystone correction, and the sound on a chosen device) so a file can be replaced or a second
// one prerolled without touching the outputs. Public members are GUI thread only; streaming
// threads stay inside the private part. The operations are virtual so that the window's tests can
// drive a recording stand-in.

#include "multioutput/deckfollowplan.h"
#include "multioutput/keystonecorners.h"
#include "multioutput/multioutputconfig.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace plovis {

class AuxOutputDeck : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle = 0, Loading = 1, Paused = 2, Playing = 3, Ended = 4, Error = 5 };
    Q_ENUM(State)

    AuxOutputDeck(int index, QObject* parent = nullptr);
    ~AuxOutputDeck() override;

    int index() const;

    virtual void configure(const AuxOutputConfig& config);
    // Asked whether a failed chosen audio device may fall back to the default; empty = yes.
    std::function<bool()> followDefaultCheck;

    // False when the deck is off, the path is empty, the outputs cannot open or the source
    // cannot be built; true when the source is attached (ready or loading).
    virtual bool load(const QString& path, bool play, qint64 startMs, const AuxLoopRange& loop,
                      const QString& channelTrims);
    virtual void prepare(const QString& path, qint64 startMs, const AuxLoopRange& loop, const QString& channelTrims);
    virtual bool isPreparedReady(const QString& path, const AuxLoopRange& loop) const;
    virtual void discardPrepared();

    virtual void play();
    virtual void pause();
    virtual void seek(qint64 ms);
    virtual void holdFor(qint64 ms);
    virtual void stepFrames(int frames);
    // Stops playback and shows black.
    virtual void stop();

    virtual void setBlack(bool black);
    // 0 = no fade, 1 = black and silent (the program's fade-to-black coverage).
    virtual void setFadeLevel(double level);
    virtual void setAudioMuted(bool muted);
    virtual void setChannelTrims(const QString& channelTrims);
    virtual void setKeystone(const KeystoneCorners& corners);
    virtual void setNdiKeystone(const KeystoneCorners& corners);
    virtual void setKeystoneEditing(bool editing, bool ndi);

    virtual State state() const;
    virtual QString errorText() const;
    // Path of the current source (also of a failed one); empty without a source.
    virtual QString sourcePath() const;
    virtual qint64 durationMs() const;
    virtual qint64 positionMs() const;
    virtual bool hasLoopRange() const;
    // The output window while it exists.
    virtual QWidget* videoWindow() const;
    // A copy of the latest preview picture; null when there is none.
    virtual QImage grabOutputDeckFrame() const;
    // Latency of the output pipelines in ms; 0 until measured.
    virtual qint64 outputLatencyMs() const;

signals:
    void stateChanged();
    void ended();

private:
    class Impl;
    friend class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace plovis
