#include "playout/playoutbackend.h"

#include "app/levelclamp.h"

PlayoutBackend::PlayoutBackend(std::unique_ptr<DualDeckBackend> backend)
    : backend_(std::move(backend))
{
}

PlayoutBackend::~PlayoutBackend() = default;

bool PlayoutBackend::releaseStandbyPlayer()
{
    if (releaseFailures_ > 0) {
        --releaseFailures_;
        releaseError_ = QStringLiteral("The standby player could not be released.");
        return false;
    }
    releaseError_.clear();
    return backend_->releaseStandbyPlayer();
}

void PlayoutBackend::setFtbCoverage(double coverage)
{
    setFtbCoverageWithAudio(coverage, true);
}

void PlayoutBackend::setFtbCoverageWithAudio(double coverage, bool withAudio)
{
    backend_->setFtbCoverageWithAudio(coverage, withAudio);
    if (withAudio)
        ftbAudioCoverage_ = clampUnit(coverage);
}

void PlayoutBackend::setFtbAudioCoverage(double coverage)
{
    backend_->setFtbAudioCoverage(coverage);
    ftbAudioCoverage_ = clampUnit(coverage);
}
