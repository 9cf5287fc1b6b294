#pragma once

// The player of one extra output (index 0 = OUT2, 1 = OUT3): one source pipeline per loaded or
// prepared file, joined to the output pipelines (full-screen window and/or NDI sender with
// keystone correction, and the sound on a chosen device) so a file can be replaced or a second
// one prerolled without touching the outputs. Public members are GUI thread only; streaming
// threads stay inside the private part.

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

    void configure(const AuxOutputConfig& config);
    // Asked whether a failed chosen audio device may fall back to the default; empty = yes.
    std::function<bool()> followDefaultCheck;

    // False when the deck is off, the path is empty, the outputs cannot open or the source
    // cannot be built; true when the source is attached (ready or loading).
    bool load(const QString& path, bool play, qint64 startMs, const AuxLoopRange& loop,
              const QString& channelTrims);
    void prepare(const QString& path, qint64 startMs, const AuxLoopRange& loop, const QString& channelTrims);
    bool isPreparedReady(const QString& path, const AuxLoopRange& loop) const;
    void discardPrepared();

    void play();
    void pause();
    void seek(qint64 ms);
    void holdFor(qint64 ms);
    void stepFrames(int frames);
    // Black: releases both sources and blanks the outputs.
    void stop();

    void setBlack(bool black);
    // 0 = no fade, 1 = black and silent (the program's fade-to-black coverage).
    void setFadeLevel(double level);
    void setAudioMuted(bool muted);
    void setChannelTrims(const QString& channelTrims);
    void setKeystone(const KeystoneCorners& corners);
    void setNdiKeystone(const KeystoneCorners& corners);
    void setKeystoneEditing(bool editing, bool ndi);

    State state() const;
    QString errorText() const;
    // Path of the current source (also of a failed one); empty without a source.
    QString sourcePath() const;
    qint64 durationMs() const;
    qint64 positionMs() const;
    bool hasLoopRange() const;
    // The output window while it exists.
    QWidget* videoWindow() const;
    // A copy of the latest preview picture; null when there is none.
    QImage grabOutputDeckFrame() const;
    // Latency of the output pipelines in ms; 0 until measured.
    qint64 outputLatencyMs() const;

signals:
    void stateChanged();
    void ended();

private:
    class Impl;
    friend class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace plovis
