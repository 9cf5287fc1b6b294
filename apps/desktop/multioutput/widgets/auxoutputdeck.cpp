#include "multioutput/widgets/auxoutputdeck.h"

namespace plovis {

class AuxOutputDeck::Impl
{
public:
    int index = 0;
};

AuxOutputDeck::AuxOutputDeck(int index, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
{
    d->index = index;
}

AuxOutputDeck::~AuxOutputDeck() = default;

int AuxOutputDeck::index() const { return d->index; }
void AuxOutputDeck::configure(const AuxOutputConfig&) {}
bool AuxOutputDeck::load(const QString&, bool, qint64, const AuxLoopRange&, const QString&) { return false; }
void AuxOutputDeck::prepare(const QString&, qint64, const AuxLoopRange&, const QString&) {}
bool AuxOutputDeck::isPreparedReady(const QString&, const AuxLoopRange&) const { return false; }
void AuxOutputDeck::discardPrepared() {}
void AuxOutputDeck::play() {}
void AuxOutputDeck::pause() {}
void AuxOutputDeck::seek(qint64) {}
void AuxOutputDeck::holdFor(qint64) {}
void AuxOutputDeck::stepFrames(int) {}
void AuxOutputDeck::stop() {}
void AuxOutputDeck::setBlack(bool) {}
void AuxOutputDeck::setFadeLevel(double) {}
void AuxOutputDeck::setAudioMuted(bool) {}
void AuxOutputDeck::setChannelTrims(const QString&) {}
void AuxOutputDeck::setKeystone(const KeystoneCorners&) {}
void AuxOutputDeck::setNdiKeystone(const KeystoneCorners&) {}
void AuxOutputDeck::setKeystoneEditing(bool, bool) {}
AuxOutputDeck::State AuxOutputDeck::state() const { return State::Idle; }
QString AuxOutputDeck::errorText() const { return {}; }
QString AuxOutputDeck::sourcePath() const { return {}; }
qint64 AuxOutputDeck::durationMs() const { return -1; }
qint64 AuxOutputDeck::positionMs() const { return -1; }
bool AuxOutputDeck::hasLoopRange() const { return false; }
QWidget* AuxOutputDeck::videoWindow() const { return nullptr; }
QImage AuxOutputDeck::grabOutputDeckFrame() const { return {}; }
qint64 AuxOutputDeck::outputLatencyMs() const { return 0; }

} // namespace plovis
