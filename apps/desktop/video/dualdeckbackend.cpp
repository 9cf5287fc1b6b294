/*
 * Passes the playout controller's calls to one engine object and decides what becomes of that
 * object when the facade goes. Destruction asks the engine to stop but does not wait. An engine
 * whose stop is already confirmed is freed with the facade, one still stopping is handed to a
 * polling object on the application's thread, and an engine in neither state goes into a list that
 * is never emptied. The split is needed because other threads may still use the engine until its
 * stop is confirmed. The free functions hold rules for CUE requests, pending events, the status
 * line and delay conversion.
 */
#include "video/dualdeckbackend.h"

#include "video/fakedualdeckbackend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

using Impl = DualDeckBackend::Impl;

// At 25 ms a stop gets up to about 1400 polls before kRetirementLimitMs gives it up.
constexpr int kRetirementPollMs = 25;
// Beyond the orderly shutdown's own deadline: a stop still open then is given up.
constexpr qint64 kRetirementLimitMs = 35000;

// Guards retainedImpls, which is filled by retain() and read by retainedDualDeckBackendCount(),
// possibly on different threads.
std::mutex retainedMutex;
// Never freed: GStreamer threads may still use what a retained Impl holds.
auto* retainedImpls = new std::vector<std::unique_ptr<Impl>>;
// Counts the retirements that still hold an Impl: up in the ImplRetirement constructor, down in
// finish(). It is atomic so that it can be read without retainedMutex.
std::atomic<int> retiringImpls{0};

// Takes ownership for the rest of the process. The lock matters because a backend destroyed off
// the application's thread comes straight here from its destructor.
void retain(std::unique_ptr<Impl> impl)
{
    std::lock_guard lock(retainedMutex);
    retainedImpls->push_back(std::move(impl));
}

// An Impl whose backend went while its stop was under way. Its GUI-thread steps and its release
// need the GUI thread, so it is polled there (stop again until the worker runs, then whether it
// finished) and freed there once confirmed. Unconfirmed, given up, or still open when the
// application goes, it is retained.
class ImplRetirement final : public QObject
{
public:
    // Being a child of the application object, the retirement is deleted with it, which runs
    // finish(false) and retains the Impl. A QObject must live in its parent's thread, so the
    // caller checks the thread before making one. The deadline runs from construction, not from
    // the first poll.
    explicit ImplRetirement(std::unique_ptr<Impl> impl)
        : QObject(QCoreApplication::instance())
        , impl_(std::move(impl))
        , deadline_(kRetirementLimitMs)
    {
        ++retiringImpls;
        timer_.setInterval(kRetirementPollMs);
        connect(&timer_, &QTimer::timeout, this, &ImplRetirement::poll);
        timer_.start();
    }
    // After a completed poll() this finds impl_ empty and does nothing; otherwise the application
    // is going and the Impl is retained unconfirmed.
    ~ImplRetirement() override { finish(false); }

private:
    void poll()
    {
        // Despite its name this call answers whether the stop finished, and it may itself call
        // stop() again to move a waiting stop on. Whether the finished stop also succeeded is
        // asked below through shutdownConfirmed().
        const bool finished = impl_->isShutdownConfirmed();
        // Polling goes on only while the stop is open, can still end on its own and has time left.
        // A stop that finishes after the deadline but before this poll still counts as finished.
        if (!finished && impl_->shutdownUnderway() && !deadline_.hasExpired())
            return;
        if (!finished)
            qWarning().noquote() << "The dual-deck backend's stop did not finish; its release is skipped";
        // finish() stops the timer and empties impl_, so no later poll can reach a null Impl while
        // deleteLater() waits for the event loop.
        finish(finished && impl_->shutdownConfirmed());
        deleteLater();
    }

    // Ends the retirement once. A second call, from the destructor after poll(), returns at the
    // empty impl_, so retiringImpls is not lowered twice.
    void finish(bool confirmed)
    {
        timer_.stop();
        if (!impl_)
            return;
        if (confirmed)
            impl_.reset();
        else
            retain(std::move(impl_));
        // Lowered last: the Impl has been freed or retained by the time it leaves this count.
        --retiringImpls;
    }

    std::unique_ptr<Impl> impl_;
    QDeadlineTimer deadline_;
    QTimer timer_;
};

} // namespace

// A negative Out means none, so In 5000 with Out -1 passes, while In 5000 with Out 5000 is refused
// as an empty range. NaN and infinite rates fail the isfinite test; rate 0 fails the comparison
// after it.
bool isAcceptableCueRequest(const DeckCueRequest& request)
{
    return request.sourceKind == 0 && !request.filePath.isEmpty() && request.inMs >= 0
        && (request.outMs < 0 || request.outMs > request.inMs) && std::isfinite(request.rate) && request.rate > 0;
}

// The three references are the caller's own pending state and are reset even when nothing was
// pending; the result is then 0. Either output pointer may be null.
int takePendingOnAirEvent(OnAirEventCode& event, QString& text, int& deck, QString* textOut, bool* fromAudio)
{
    const OnAirEventCode taken = event;
    if (textOut)
        *textOut = text;
    // Read before deck is reset below. Deck -1 marks the audio output, so an error with -2 (no
    // deck) or with 0 or 1 is not reported as an audio error.
    if (fromAudio)
        *fromAudio = taken == OnAirEventCode::Error && deck == -1;
    event = OnAirEventCode::None;
    text.clear();
    deck = -2;
    return int(taken);
}

int retainedDualDeckBackendCount()
{
    std::lock_guard lock(retainedMutex);
    return int(retainedImpls->size());
}

int retiringDualDeckBackendCount()
{
    return retiringImpls.load();
}

DualDeckBackend::DualDeckBackend(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

// The constructor is private, so std::make_unique cannot reach it here or in createFake().
std::unique_ptr<DualDeckBackend> DualDeckBackend::create(std::unique_ptr<Impl> impl)
{
    return std::unique_ptr<DualDeckBackend>(new DualDeckBackend(std::move(impl)));
}

std::unique_ptr<DualDeckBackend> DualDeckBackend::createFake(std::shared_ptr<FakeDualDeckEngine> engine)
{
    return std::unique_ptr<DualDeckBackend>(new DualDeckBackend(std::make_unique<FakeDualDeckBackend>(std::move(engine))));
}

// Does not block: stop() only sets the shutdown going, and the state it leaves decides who owns
// the Impl next.
DualDeckBackend::~DualDeckBackend()
{
    if (!impl_)
        return;
    impl_->stop();
    if (impl_->shutdownFinished()) {
        // A confirmed Impl stays in impl_ and is freed as this destructor ends. One that finished
        // without confirmation must not be, so it is moved out first.
        if (!impl_->shutdownConfirmed())
            retain(std::move(impl_));
        return;
    }
    // Not waited for here: the stop goes on and the retirement frees the Impl once it is over.
    const QCoreApplication* app = QCoreApplication::instance();
    // The retirement needs a running application object on this same thread for its timer and
    // parent. Without one, or when the stop can no longer finish on its own, nobody could confirm
    // the stop later, so the Impl is retained at once.
    if (impl_->shutdownUnderway() && app && app->thread() == QThread::currentThread())
        new ImplRetirement(std::move(impl_));
    else
        retain(std::move(impl_));
}

// The calls from here on go straight to impl_ with no null or state check; the engine behind it
// decides what a call means before its start or after its stop.
bool DualDeckBackend::isStarted() const { return impl_->isStarted(); }
bool DualDeckBackend::cueFile(const DeckCueRequest& request) { return impl_->cueFile(request); }
bool DualDeckBackend::releaseStandbyPlayer() { return impl_->releaseStandbyPlayer(); }
int DualDeckBackend::cueStatus() const { return impl_->cueStatus(); }
QString DualDeckBackend::lastError() const { return impl_->lastError(); }
bool DualDeckBackend::isCueDeckOffline() const { return impl_->isCueDeckOffline(); }
bool DualDeckBackend::take(bool crossfade, float startVideoLevel, int* errorCode)
{
    return impl_->take(crossfade, startVideoLevel, errorCode);
}
int DualDeckBackend::clearOnAir() { return impl_->clearOnAir(); }
int DualDeckBackend::onAirDeckIndex() const { return impl_->onAirDeckIndex(); }
int DualDeckBackend::cueDeckIndex() const { return impl_->cueDeckIndex(); }
bool DualDeckBackend::onAirDeckHasAudio() const { return impl_->onAirDeckHasAudio(); }
bool DualDeckBackend::isOnAirDeckOffline() const { return impl_->isOnAirDeckOffline(); }
bool DualDeckBackend::isOnAirPlaying() { return impl_->isOnAirPlaying(); }
std::int64_t DualDeckBackend::onAirDurationMs() { return impl_->onAirDurationMs(); }
std::int64_t DualDeckBackend::onAirPositionMs() { return impl_->onAirPositionMs(); }
bool DualDeckBackend::playOnAir() { return impl_->playOnAir(); }
bool DualDeckBackend::setCrossfadeMix(float progress) { return impl_->setCrossfadeMix(progress); }
bool DualDeckBackend::isCrossfading() const { return impl_->isCrossfading(); }
int DualDeckBackend::takePendingError(QString* text, bool* fromAudio) { return impl_->takePendingError(text, fromAudio); }
void DualDeckBackend::reportGpuOutputError() { impl_->reportGpuOutputError(); }
void DualDeckBackend::stop() { impl_->stop(); }
bool DualDeckBackend::isShutdownConfirmed() { return impl_->isShutdownConfirmed(); }
ProgramGpuOutput* DualDeckBackend::gpuOutput() const { return impl_->gpuOutput(); }
GstElement* DualDeckBackend::deckPipeline(int deck) const { return impl_->deckPipeline(deck); }
GstElement* DualDeckBackend::dskPipeline(int deck) const { return impl_->dskPipeline(deck); }

bool DualDeckBackend::pauseOnAir() { return impl_->pauseOnAir(); }
bool DualDeckBackend::seekOnAir(std::int64_t positionMs) { return impl_->seekOnAir(positionMs); }
bool DualDeckBackend::seekCue(std::int64_t positionMs) { return impl_->seekCue(positionMs); }
bool DualDeckBackend::setOnAirRate(double rate) { return impl_->setOnAirRate(rate); }
bool DualDeckBackend::holdOnAirDeck() { return impl_->holdOnAirDeck(); }
int DualDeckBackend::restoreOnAirFrame() { return impl_->restoreOnAirFrame(); }
std::int64_t DualDeckBackend::presentedPositionMs() { return impl_->presentedPositionMs(); }

void DualDeckBackend::applyAudioRouting(const plovis::AudioRoutingConfig& routing) { impl_->applyAudioRouting(routing); }
void DualDeckBackend::setMasterLimiter(bool enabled, double ceilingDb) { impl_->setMasterLimiter(enabled, ceilingDb); }
void DualDeckBackend::setMasterDelay(int frames) { impl_->setMasterDelay(frames); }
void DualDeckBackend::setMasterMuted(bool muted) { impl_->setMasterMuted(muted); }
void DualDeckBackend::setMasterVolume(double linearGain) { impl_->setMasterVolume(linearGain); }
void DualDeckBackend::setOnAirItemDelay(int frames) { impl_->setOnAirItemDelay(frames); }
void DualDeckBackend::setCueItemDelay(int frames) { impl_->setCueItemDelay(frames); }
void DualDeckBackend::setItemVolume(double linearGain) { impl_->setItemVolume(linearGain); }
double DualDeckBackend::itemVolume() const { return impl_->itemVolume(); }
void DualDeckBackend::setOnAirChannelMatrix(const QString& gains) { impl_->setOnAirChannelMatrix(gains); }
void DualDeckBackend::setCueChannelMatrix(const QString& gains) { impl_->setCueChannelMatrix(gains); }
int DualDeckBackend::onAirInputChannelCount() const { return impl_->onAirInputChannelCount(); }
void DualDeckBackend::setFtbAudioCoverage(double coverage) { impl_->setFtbAudioCoverage(coverage); }
void DualDeckBackend::refreshProgramAudioOutput() { impl_->refreshProgramAudioOutput(); }
void DualDeckBackend::setProgramAudioDevice(const QString& deviceId) { impl_->setProgramAudioDevice(deviceId); }
QString DualDeckBackend::programAudioDevice() const { return impl_->programAudioDevice(); }
bool DualDeckBackend::isProgramAudioOutputOpen() const { return impl_->isProgramAudioOutputOpen(); }
QString DualDeckBackend::programAudioOutputStatusText() const { return impl_->programAudioOutputStatusText(); }
DriftFollowStatus DualDeckBackend::driftFollowStatus() const { return impl_->driftFollowStatus(); }
double DualDeckBackend::masterLimiterGainReduction() const { return impl_->masterLimiterGainReduction(); }
LoudnessReading DualDeckBackend::loudness() const { return impl_->loudness(); }
ChannelLevels DualDeckBackend::onAirChannelLevels() const { return impl_->onAirChannelLevels(); }
AudioLevelSnapshot DualDeckBackend::pollAudioLevels() { return impl_->pollAudioLevels(); }

bool DualDeckBackend::cueDsk(const QString& path, std::int64_t inMs, std::int64_t outMs)
{
    return impl_->cueDsk(path, inMs, outMs);
}
bool DualDeckBackend::releaseDskCue() { return impl_->releaseDskCue(); }
bool DualDeckBackend::takeDsk(bool play, bool mixTransition, float opacity)
{
    return impl_->takeDsk(play, mixTransition, opacity);
}
bool DualDeckBackend::clearDsk() { return impl_->clearDsk(); }
bool DualDeckBackend::playDsk() { return impl_->playDsk(); }
bool DualDeckBackend::pauseDsk() { return impl_->pauseDsk(); }
bool DualDeckBackend::pauseDskAtCompletion() { return impl_->pauseDskAtCompletion(); }
bool DualDeckBackend::rewindDsk(bool playAfterRewind) { return impl_->rewindDsk(playAfterRewind); }
bool DualDeckBackend::setDskTransitionMix(float progress) { return impl_->setDskTransitionMix(progress); }
bool DualDeckBackend::setDskOpacity(float opacity) { return impl_->setDskOpacity(opacity); }
bool DualDeckBackend::isDskPlaying() { return impl_->isDskPlaying(); }
int DualDeckBackend::dskState() { return impl_->dskState(); }
int DualDeckBackend::dskCueStatus() { return impl_->dskCueStatus(); }
bool DualDeckBackend::isDskTransitioning() const { return impl_->isDskTransitioning(); }
bool DualDeckBackend::isDskCueOffline() const { return impl_->isDskCueOffline(); }
bool DualDeckBackend::isDskOnAirOffline() const { return impl_->isDskOnAirOffline(); }
std::int64_t DualDeckBackend::dskPositionMs() const { return impl_->dskPositionMs(); }
std::int64_t DualDeckBackend::dskDurationMs() const { return impl_->dskDurationMs(); }
QString DualDeckBackend::dskMessage() const { return impl_->dskMessage(); }
int DualDeckBackend::takeDskError(QString* text) { return impl_->takeDskError(text); }

bool DualDeckBackend::setItemVideoLevel(float level) { return impl_->setItemVideoLevel(level); }
float DualDeckBackend::itemVideoLevel() const { return impl_->itemVideoLevel(); }
// The form without a flag fades the sound along with the picture; the next one lets the caller
// leave the sound out.
void DualDeckBackend::setFtbCoverage(double coverage) { impl_->setFtbCoverage(coverage, true); }
void DualDeckBackend::setFtbCoverageWithAudio(double coverage, bool withAudio) { impl_->setFtbCoverage(coverage, withAudio); }
double DualDeckBackend::ftbCoverage() const { return impl_->ftbCoverage(); }
void DualDeckBackend::setBackgroundColor(const QColor& color) { impl_->setBackgroundColor(color); }
void DualDeckBackend::setOutputKeystone(int output, const Homography& matrix, bool enabled)
{
    impl_->setOutputKeystone(output, matrix, enabled);
}
void DualDeckBackend::setOutputTestPattern(int output, bool on) { impl_->setOutputTestPattern(output, on); }
void DualDeckBackend::setProgramKeystone(const Homography& matrix, bool enabled) { impl_->setProgramKeystone(matrix, enabled); }
void DualDeckBackend::setProgramTestPattern(bool on) { impl_->setProgramTestPattern(on); }
void DualDeckBackend::setExtraOutputs(const plovis::PreviewOutputTargets& targets) { impl_->setExtraOutputs(targets); }

QString DualDeckBackend::statusText() const { return impl_->statusText(); }
ProgramRenderStatus DualDeckBackend::renderStatus() const { return impl_->renderStatus(); }
ProgramOutputTapInfo DualDeckBackend::outputTapInfo() const { return impl_->outputTapInfo(); }
std::uint64_t DualDeckBackend::epoch() const { return impl_->epoch(); }
std::int64_t DualDeckBackend::msSinceOnAirChange() const { return impl_->msSinceOnAirChange(); }

QString formatDualDeckStatusHead(int onAirDeck, int cueDeck, int cueStatus, bool crossfading, bool stopped,
                                 std::uint64_t epoch)
{
    static const char* const words[] = {"empty", "loading", "ready", "error"};
    // The words follow the numbers of DeckCueState. Values outside 0 to 3 are pulled to the
    // nearest end, so -1 reads "empty" and 7 reads "error" instead of indexing past the array.
    const char* word = words[cueStatus < 0 ? 0 : (cueStatus > 3 ? 3 : cueStatus)];
    return QStringLiteral("onAirDeck=%1 cueDeck=%2 cueStatus=%3 crossfade=%4 stopped=%5 epoch=%6")
        .arg(onAirDeck)
        .arg(cueDeck)
        .arg(QLatin1String(word))
        .arg(crossfading ? 1 : 0)
        .arg(stopped ? 1 : 0)
        .arg(epoch);
}

std::int32_t audioDelayFramesToMs(std::int32_t frames)
{
    // The product is formed in 64 bits, since frames * 1000 passes the 32-bit range from 2147484
    // frames on. Dividing last keeps the fraction until the end: 1 frame gives 33, 2 give 66 and 3
    // give 100, not 99.
    return std::int32_t(std::int64_t(frames) * 1000 / 30);
}
