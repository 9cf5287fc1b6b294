#include "video/dualdeckbackend.h"

#include "video/dualdeckengine.h"
#include "video/fakedualdeckengine.h"

#include <cmath>
#include <mutex>
#include <vector>

namespace {

std::mutex retainedMutex;
// Never freed: GStreamer threads may still use what a retained Impl holds.
auto* retainedImpls = new std::vector<std::unique_ptr<DualDeckBackend::Impl>>;

} // namespace

bool isAcceptableCueRequest(const DeckCueRequest& request)
{
    return request.sourceKind == 0 && !request.filePath.isEmpty() && request.inMs >= 0
        && (request.outMs < 0 || request.outMs > request.inMs) && std::isfinite(request.rate) && request.rate > 0;
}

int takePendingOnAirEvent(OnAirEventCode& event, QString& text, int& deck, QString* textOut, bool* fromAudio)
{
    const OnAirEventCode taken = event;
    if (textOut)
        *textOut = text;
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

DualDeckBackend::DualDeckBackend(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

std::unique_ptr<DualDeckBackend> DualDeckBackend::create(QWidget* programWindow, QWidget* monitorHost, bool fourK,
                                                         DualDeckHooks hooks)
{
    return std::unique_ptr<DualDeckBackend>(
        new DualDeckBackend(std::make_unique<DualDeckEngine>(programWindow, monitorHost, fourK, std::move(hooks))));
}

std::unique_ptr<DualDeckBackend> DualDeckBackend::createFake(std::shared_ptr<FakeDualDeckEngine> engine)
{
    return std::unique_ptr<DualDeckBackend>(new DualDeckBackend(std::make_unique<FakeDualDeckImpl>(std::move(engine))));
}

DualDeckBackend::~DualDeckBackend()
{
    if (!impl_)
        return;
    impl_->stop();
    if (!impl_->shutdownFinished() || !impl_->shutdownConfirmed()) {
        std::lock_guard lock(retainedMutex);
        retainedImpls->push_back(std::move(impl_));
    }
}

void DualDeckBackend::setShutdownWorkerStartFaultForTesting(bool fail)
{
    DualDeckEngine::setShutdownWorkerStartFault(fail);
}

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
