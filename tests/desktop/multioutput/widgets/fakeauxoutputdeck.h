#pragma once

// A recording stand-in for an extra output deck: every operation is logged as one line
// ("load path play=1 start=1200 loop=0..-1", "seek 500", "stop", …) and the queries answer
// what the test sets. Shared by the multi-output window's tests.

#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/multioutputdeckcolumns.h"
#include "multioutput/widgets/multioutputwindow.h"

#include <QObject>
#include <QStringList>

class FakeAuxOutputDeck : public plovis::AuxOutputDeck
{
public:
    using State = plovis::AuxOutputDeck::State;

    explicit FakeAuxOutputDeck(int index, QObject* parent = nullptr)
        : plovis::AuxOutputDeck(index, parent)
    {
    }

    QStringList calls;
    AuxOutputConfig lastConfig;
    State fakeState = State::Idle;
    QString fakeError;
    QString fakePath;
    qint64 fakeDurationMs = -1;
    qint64 fakePositionMs = -1;
    bool fakeLoopRange = false;
    bool fakeLoadResult = true;
    bool fakePreparedReady = false;
    qint64 fakeLatencyMs = 0;
    QImage fakeFrame;

    void setFakeState(State s)
    {
        if (s == fakeState)
            return;
        fakeState = s;
        emit stateChanged();
    }

    void configure(const AuxOutputConfig& config) override
    {
        lastConfig = config;
        calls << QStringLiteral("configure enabled=%1").arg(config.enabled ? 1 : 0);
    }
    bool load(const QString& path, bool play, qint64 startMs, const plovis::AuxLoopRange& loop,
              const QString& channelTrims) override
    {
        calls << QStringLiteral("load %1 play=%2 start=%3 loop=%4..%5 trims=%6")
                     .arg(path).arg(play ? 1 : 0).arg(startMs).arg(loop.inMs).arg(loop.outMs).arg(channelTrims);
        if (fakeLoadResult)
            fakePath = path;
        return fakeLoadResult;
    }
    void prepare(const QString& path, qint64 startMs, const plovis::AuxLoopRange& loop,
                 const QString& channelTrims) override
    {
        calls << QStringLiteral("prepare %1 start=%2 loop=%3..%4 trims=%5")
                     .arg(path).arg(startMs).arg(loop.inMs).arg(loop.outMs).arg(channelTrims);
    }
    bool isPreparedReady(const QString&, const plovis::AuxLoopRange&) const override { return fakePreparedReady; }
    void discardPrepared() override { calls << QStringLiteral("discardPrepared"); }
    void play() override { calls << QStringLiteral("play"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void seek(qint64 ms) override { calls << QStringLiteral("seek %1").arg(ms); }
    void holdFor(qint64 ms) override { calls << QStringLiteral("holdFor %1").arg(ms); }
    void stepFrames(int frames) override { calls << QStringLiteral("stepFrames %1").arg(frames); }
    void stop() override
    {
        calls << QStringLiteral("stop");
        fakePath.clear();
    }
    void setBlack(bool black) override { calls << QStringLiteral("setBlack %1").arg(black ? 1 : 0); }
    void setFadeLevel(double level) override { calls << QStringLiteral("setFadeLevel %1").arg(level); }
    void setAudioMuted(bool muted) override { calls << QStringLiteral("setAudioMuted %1").arg(muted ? 1 : 0); }
    void setChannelTrims(const QString& trims) override { calls << QStringLiteral("setChannelTrims %1").arg(trims); }
    void setKeystone(const plovis::KeystoneCorners& corners) override
    {
        calls << QStringLiteral("setKeystone %1").arg(formatKeystoneCorners(corners));
    }
    void setNdiKeystone(const plovis::KeystoneCorners& corners) override
    {
        calls << QStringLiteral("setNdiKeystone %1").arg(formatKeystoneCorners(corners));
    }
    void setKeystoneEditing(bool editing, bool ndi) override
    {
        calls << QStringLiteral("setKeystoneEditing %1 ndi=%2").arg(editing ? 1 : 0).arg(ndi ? 1 : 0);
    }
    State state() const override { return fakeState; }
    QString errorText() const override { return fakeError; }
    QString sourcePath() const override { return fakePath; }
    qint64 durationMs() const override { return fakeDurationMs; }
    qint64 positionMs() const override { return fakePositionMs; }
    bool hasLoopRange() const override { return fakeLoopRange; }
    QWidget* videoWindow() const override { return nullptr; }
    QImage grabOutputDeckFrame() const override { return fakeFrame; }
    qint64 outputLatencyMs() const override { return fakeLatencyMs; }
};

namespace plovis {

// Replaces both decks of a window with recording stand-ins (wired like the real ones) and
// hands their current configuration to them.
struct MultiOutputWindowFakeDecks
{
    static std::array<FakeAuxOutputDeck*, 2> install(MultiOutputWindow& window)
    {
        std::array<FakeAuxOutputDeck*, 2> fakes{};
        for (int i = 0; i < MultiOutputWindow::kDeckCount; ++i) {
            delete window.decks[i];
            fakes[i] = new FakeAuxOutputDeck(i, &window);
            window.decks[i] = fakes[i];
            QObject::connect(fakes[i], &AuxOutputDeck::stateChanged, &window, [&window] { window.deckColumns->updateStatus(); });
        }
        window.applyDeckConfigs();
        return fakes;
    }
};

} // namespace plovis
