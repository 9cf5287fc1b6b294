#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/auxoutputdeck_p.h"

#include <QLoggingCategory>
#include <QWidget>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcAuxOutput, "orvane.multioutput.deck")

namespace plovis {

AuxOutputDeck::AuxOutputDeck(int index, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>(this, index))
{
    setProperty(kAuxOutputDeckPrivateProperty, QVariant::fromValue(quintptr(static_cast<AuxOutputDeckPrivate*>(d.get()))));
}

AuxOutputDeck::~AuxOutputDeck()
{
    d->releaseSource(d->prepared);
    d->releaseSource(d->current);
    d->video.close();
    // The deletion waits for the event loop, which may have ended already: hide it now.
    if (d->video.outputWindow) {
        d->video.outputWindow->hide();
        d->video.outputWindow->deleteLater();
    }
}

// ---------------------------------------------------------------- public operations

int AuxOutputDeck::index() const { return d->index; }
void AuxOutputDeck::configure(const AuxOutputConfig& config) { d->configure(config); }

bool AuxOutputDeck::load(const QString& path, bool play, qint64 startMs, const AuxLoopRange& loop,
                         const QString& channelTrims)
{
    return d->load(path, play, startMs, loop, channelTrims);
}

void AuxOutputDeck::prepare(const QString& path, qint64 startMs, const AuxLoopRange& loop, const QString& channelTrims)
{
    d->prepare(path, startMs, loop, channelTrims);
}

bool AuxOutputDeck::isPreparedReady(const QString& path, const AuxLoopRange& loop) const
{
    return d->prepared && !d->prepared->failed && d->prepared->path == path && d->prepared->loop().sameAs(loop)
           && d->prepared->ready;
}

void AuxOutputDeck::discardPrepared() { d->releaseSource(d->prepared); }
void AuxOutputDeck::play() { d->play(); }
void AuxOutputDeck::pause() { d->pause(); }
void AuxOutputDeck::seek(qint64 ms) { d->seek(ms); }
void AuxOutputDeck::holdFor(qint64 ms) { d->holdFor(ms); }
void AuxOutputDeck::stepFrames(int frames) { d->stepFrames(frames); }
void AuxOutputDeck::stop() { d->stop(); }

void AuxOutputDeck::setBlack(bool black)
{
    if (black == d->black)
        return;
    d->black = black;
    d->video.updateKeystoneUniforms();
    if (d->sound.volumeElement)
        g_object_set(d->sound.volumeElement, "mute", gboolean(black), nullptr);
    if (d->state != State::Playing)
        d->video.refreshOutputFrame();
}

void AuxOutputDeck::setFadeLevel(double level)
{
    const double x = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
    if (std::abs(x - d->fadeLevel) < 0.001)
        return;
    d->fadeLevel = x;
    d->video.updateKeystoneUniforms();
    d->sound.updateAudioVolume();
    if (d->state != State::Playing)
        d->video.refreshOutputFrame();
}

void AuxOutputDeck::setAudioMuted(bool muted)
{
    if (muted == d->audioMuted)
        return;
    d->audioMuted = muted;
    d->sound.updateAudioVolume();
}

void AuxOutputDeck::setChannelTrims(const QString& channelTrims) { d->applyChannelTrims(d->current, channelTrims); }

void AuxOutputDeck::setKeystone(const KeystoneCorners& corners)
{
    d->config.keystone = corners;
    d->video.updateKeystoneUniforms();
    if (d->state != State::Playing)
        d->video.refreshOutputFrame();
}

void AuxOutputDeck::setNdiKeystone(const KeystoneCorners& corners)
{
    d->config.ndiKeystone = corners;
    d->video.updateKeystoneUniforms();
    if (d->state != State::Playing)
        d->video.refreshOutputFrame();
}

void AuxOutputDeck::setKeystoneEditing(bool editing, bool ndi)
{
    d->keystoneEditing = editing;
    d->editingNdiKeystone = ndi;
    if (editing)
        d->ensureOutput();
    d->video.updateKeystoneUniforms();
    d->video.refreshOutputFrame();
}

AuxOutputDeck::State AuxOutputDeck::state() const { return d->state; }
QString AuxOutputDeck::errorText() const { return d->errorText; }
QString AuxOutputDeck::sourcePath() const { return d->current ? d->current->path : QString(); }
qint64 AuxOutputDeck::durationMs() const { return d->durationMs(); }
qint64 AuxOutputDeck::positionMs() const { return d->positionMs(); }
bool AuxOutputDeck::hasLoopRange() const { return d->current && d->current->loop().isValid(); }
QWidget* AuxOutputDeck::videoWindow() const { return d->video.outputWindow.data(); }
QImage AuxOutputDeck::grabOutputDeckFrame() const { return d->grabOutputDeckFrame(); }
qint64 AuxOutputDeck::outputLatencyMs() const { return d->latency.outputLatencyMs; }

} // namespace plovis
